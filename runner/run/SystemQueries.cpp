// Operating-system queries (see SystemQueries.h).
#include "runner/run/SystemQueries.h"

#include <cctype>
#include <cstring>

#include "host/gpu/GpuDevice.h"
#include "host/system/MachineId.h"
#include "host/system/SystemInfo.h"
#include "runner/datafile/DataFile.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/variable/Variable_Hooks.h"

namespace {

// Two flags, so that an event arriving at any moment becomes visible only from the next
// OS_CheckPause on, not in the middle of a frame.
bool s_pausePending = false;
bool s_pausedThisFrame = false;
double (*s_openHook)(const char*) = nullptr;

// Counts bytes, not characters; shorter text passes unchanged.
std::string Cut15(std::string s)
{
    if (s.size() > 15) s.resize(15);
    return s;
}

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i])) return false;
    return true;
}

// PCI vendor ids named by the GL vendor and renderer strings (0 when none is recognised).
uint32_t VendorId(const std::string& vendor, const std::string& renderer)
{
    // The two strings are joined and lowered so one search covers both. The space in "ati "
    // matters: "Intel Corporation" contains "ati" followed by "o" and would otherwise be reported
    // as 0x1002 before the Intel test is reached.
    std::string all = vendor + " " + renderer;
    for (char& c : all) c = char(std::tolower((unsigned char)c));
    if (all.find("nvidia") != std::string::npos) return 0x10DE;
    if (all.find("amd") != std::string::npos || all.find("ati ") != std::string::npos ||
        all.find("radeon") != std::string::npos)
        return 0x1002;
    if (all.find("intel") != std::string::npos) return 0x8086;
    return 0;
}

// Stores the bare address as a pointer value, null included. Only the key is freed here, since it
// holds a string.
void AddPointer(CDS_Map* m, const char* key, void* p)
{
    RValue k, v;
    RValue_SetString(&k, key);
    v.flags = 0;
    v.kind = VALUE_PTR;
    v.ptr = p;
    m->Add(&k, &v);
    RValue_Free(&k);
}

}  // namespace

float OS_GetDpiX() { return System_GetDpi(true); }
float OS_GetDpiY() { return System_GetDpi(false); }
std::string OS_GetLanguage() { return Cut15(System_GetLanguage()); }
std::string OS_GetRegion() { return Cut15(System_GetRegion()); }
double OS_GetVersion() { return Variable_BuiltIn_OsVersion(); }
double OS_GetType() { return 6.0; }
bool OS_IsNetworkConnected() { return System_IsNetworkUp(); }
// Calls the overload that takes the game id, not itself.
std::string OS_GetMachineId() { return OS_GetMachineId(Game_GetHeader().gameId); }

// Returns the index of the new map. Without a graphics device, info stays as constructed and the
// device and context pointers are null, but the map still gets all its keys.
int32_t OS_GetDeviceInfo()
{
    GpuAdapterInfo info;
    if (GR_D3D_Device) GR_D3D_Device->GetAdapterInfo(&info);
    // Held from the creation of the map until it is filled, so the lookup by index and the
    // additions all happen under one lock.
    DSLockScope hold;
    const int32_t index = DS_MapCreateFromPairs(0, nullptr);
    CDS_Map* m = DS_GetMap(index);
    if (!m) return index;
    m->AddNamedValue("video_adapter_description", 0, info.renderer.c_str());
    m->AddNamedValue("video_adapter_vendorid", VendorId(info.vendor, info.renderer), nullptr);
    m->AddNamedValue("video_adapter_deviceid", 0, nullptr);
    m->AddNamedValue("video_adapter_subsysid", 0, nullptr);
    m->AddNamedValue("video_adapter_revision", 0, nullptr);
    m->AddNamedValue("video_adapter_dedicatedvideomemory", 0, nullptr);
    m->AddNamedValue("video_adapter_dedicatedsystemmemory", 0, nullptr);
    m->AddNamedValue("video_adapter_sharedsystemmemory", 0, nullptr);
    // The graphics device and its context fill the device and context keys; there is no swap chain
    // object of its own.
    AddPointer(m, "video_d3d11_device", GR_D3D_Device);
    AddPointer(m, "video_d3d11_context", GR_D3D_Device ? GR_D3D_Device->GetContext() : nullptr);
    AddPointer(m, "video_d3d11_swapchain", nullptr);
    return index;
}

// ---- pause ----

void OS_RegisterPauseEvent() { s_pausePending = true; }

// Registered once, the first call sets the paused flag and the second clears it. An event
// registered again between the two takes the first branch, so the flag stays set for another
// frame. Several events before one call count as one.
void OS_CheckPause()
{
    if (s_pausePending) {
        KZ_DEBUG_PRINTF("Pause event has been registered for this frame\n");
        s_pausedThisFrame = true;
        s_pausePending = false;
    } else if (s_pausedThisFrame) {
        KZ_DEBUG_PRINTF("Pause event has been unregistered\n");
        s_pausedThisFrame = false;
    }
}

bool OS_IsPaused() { return s_pausedThisFrame; }

void OS_ResetPause()
{
    s_pausePending = false;
    s_pausedThisFrame = false;
}

// ---- URLs ----

std::string OS_FoldUrl(const std::string& url)
{
    std::string s = url;
    for (char& c : s)
        if (c == '\\') c = '/';
    size_t i = 0;
    while ((i = s.find("//", i)) != std::string::npos) {
        if (i > 0 && s[i - 1] == ':') {
            ++i;
            continue;
        }
        s.erase(i, 1);  // look again at the same place: runs shrink to one
    }
    return s;
}

// Null is treated as an empty URL. An installed hook gets the folded text and its result is
// returned as it is, without starting a browser.
double OpenURL(const char* url)
{
    const std::string folded = OS_FoldUrl(url ? url : "");
    if (s_openHook) return s_openHook(folded.c_str());
    if (System_OpenInBrowser(folded)) return 0.0;
    KZ_DEBUG_PRINTF("OpenURL: xdg-open could not be started.\n");
    return 1.0;
}

double OS_OpenUrlOrFile(const char* name)
{
    const std::string text = name ? name : "";
    // A ':' at index 1 is taken for a drive letter, as in "c:\notes.txt", and so for a file name
    // instead of a protocol.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 1) {
        std::string path;
        if (File_ExistsInSaveArea(text.c_str()))
            path = File_ResolveForWrite(text.c_str());
        else if (File_ExistsInBundle(text.c_str()))
            path = File_ResolveForRead(text.c_str());
        else {
            VM_Error("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                     "included file.");
            return 0.0;
        }
        // "file:/" and the absolute path without its first slash: a file URL that the folding of
        // slashes leaves whole.
        if (!path.empty()) return OpenURL(("file:/" + path.substr(path[0] == '/' ? 1 : 0)).c_str());
    }
    // Tests the caller's own text. File URLs built above go straight to OpenURL and do not pass
    // here, so a script can open a file it names but not a "file:/" address it wrote itself.
    if (StartsWithNoCase(text, "file:/") || StartsWithNoCase(text, "javascript:")) {
        VM_Error("Requested URI protocol is not supported.");
        return 0.0;
    }
    return OpenURL(text.c_str());
}

void OS_SetOpenUrlHook(double (*hook)(const char*)) { s_openHook = hook; }

void OS_SetAllowedOrientations(bool, bool, bool, bool) {}
int32_t OS_GetOrientation() { return 0; }
void OS_SetPowerSave(bool) {}
