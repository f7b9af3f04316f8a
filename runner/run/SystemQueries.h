// Operating-system queries for scripts: screen density, language and region, the network state,
// the graphics adapter, the machine identifier, whether the system paused the game, and opening a
// URL or a file in the user's browser. The platform is reported as Linux throughout (os_type 6,
// os_version the kernel's major << 16 | minor, see runner/variable/Variable_Late.cpp).
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

float OS_GetDpiX();
float OS_GetDpiY();
// At most 15 characters each.
std::string OS_GetLanguage();
std::string OS_GetRegion();
double OS_GetVersion();
double OS_GetType();
bool OS_IsNetworkConnected();
// The machine identifier: a digest of this machine's id and the game's id, never the id itself
// (host/system/MachineId.h); "NOT SUPPORTED" when there is none.
std::string OS_GetMachineId();
// A new map describing the graphics adapter (os_get_info adds "udid" and "is64bit").
int32_t OS_GetDeviceInfo();

// The pause event: the window's loss of focus registers it; OS_CheckPause, once per frame in the
// input phase, turns it into the paused-this-frame flag for exactly one frame.
void OS_RegisterPauseEvent();
void OS_CheckPause();
bool OS_IsPaused();
// Both flags cleared (game start, tests).
void OS_ResetPause();

// The URL as it goes to the browser: backslashes become slashes, and every run of slashes shrinks
// to one except the two right after a ':' (a URL that starts with "//" loses its first slash).
std::string OS_FoldUrl(const std::string& url);
// Opens the folded URL in the user's browser: 0 when started, 1 (with a console line) when not.
double OpenURL(const char* url);
// url_open's routine: a name without ':' or with ':' as its second character names a file, which
// must exist in the save area or the bundle (else the script error "Protocol missing from URL.
// ..."); names beginning "file:/" or "javascript:" (any case) are refused with "Requested URI
// protocol is not supported."; anything else goes to OpenURL. The result is 0 or 1.
double OS_OpenUrlOrFile(const char* name);
// Tests: receives the URL in place of the browser; returns what OpenURL answers.
void OS_SetOpenUrlHook(double (*hook)(const char* url));

// Orientation and power saving do nothing on this platform.
void OS_SetAllowedOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
int32_t OS_GetOrientation();
void OS_SetPowerSave(bool enabled);
