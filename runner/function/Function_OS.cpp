// The operating-system built-ins (see Function_OS.h).
#include "runner/function/Function_OS.h"

#include <string>

#include "host/window/Window.h"
#include "runner/datafile/DataFile.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/function/FunctionTable.h"
#include "runner/networking/Socket.h"
#include "runner/run/CommandLine.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SystemQueries.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

void F_display_get_dpi_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, OS_GetDpiX()); }
void F_display_get_dpi_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, OS_GetDpiY()); }
void F_os_get_language(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetString(&r, OS_GetLanguage().c_str()); }
void F_os_get_region(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetString(&r, OS_GetRegion().c_str()); }

void F_os_get_config(R& r, CInstance*, CInstance*, int32_t, R*)
{
    // A null name and an empty one are treated alike, so a script never gets an empty
    // configuration name; both read back as "Default".
    const char* name = Game_GetHeader().configName;
    RValue_SetString(&r, (name && *name) ? name : "Default");
}

// The adapter map, with the machine identifier (a digest, never the machine's own id) and the
// word size. The script owns the map.
void F_os_get_info(R& r, CInstance*, CInstance*, int32_t, R*)
{
    // The map is made and the identifier fetched before the lock is taken, so the lock covers just
    // the lookup and the two added entries.
    const int32_t index = OS_GetDeviceInfo();
    const std::string id = OS_GetMachineId();
    {
        DSLockScope hold;
        // If the index finds no map, both entries are skipped, yet the handle built from that
        // index is still returned.
        if (CDS_Map* m = DS_GetMap(index)) {
            // Caps the text at 2047 characters; a shorter identifier passes through whole, since
            // substr from position 0 accepts a string of any length.
            m->AddNamedValue("udid", 0, id.substr(0, 2047).c_str());
            m->AddNamedValue("is64bit", 1, nullptr);
        }
    }
    DS_SetHandle(&r, kRefTagDsMapHandle, index);
}

void F_os_is_network_connected(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    // With no argument the mode is 1; argc is tested first so that a[0] is not read when it was
    // not supplied.
    const int32_t mode = argc >= 1 ? KZGI32(a, 0) : 1;
    // Set before the range check, so the error exit below leaves a defined result of false.
    RValue_SetBool(&r, false);
    // Modes 0 to 3 pass; -1 or 4, for example, raises the error and the network module is not
    // asked.
    if (mode < 0 || mode > 3) {
        VM_Error("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", mode);
        return;
    }
    // The network module answers 2 when connected, else 0, for every mode.
    const int32_t state = Network_GetConnectionState(mode);
    RValue_SetBool(&r, state == 2);
}

void F_os_is_paused(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, OS_IsPaused() ? 1.0 : 0.0); }

void F_window_has_focus(R& r, CInstance*, CInstance*, int32_t, R*)
{
    // Without a window the answer is 0, the same as for a window that lacks focus.
    IWindow* w = RunnerWindow_GetWindow();
    RValue_SetReal(&r, (w && w->HasFocus()) ? 1.0 : 0.0);
}

// Shared by the os_request_permission and os_check_permission rows: the argument is not read and
// the answer is a constant 0.
void F_os_zero(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 0.0); }

void F_os_powersave_enable(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    OS_SetPowerSave(KZGB(a, 0));
}

void F_os_lock_orientation(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // A positive argument pins the current orientation: one comparison at most is true, so an
    // orientation of 2 passes false, false, true, false.
    if (KZGI32(a, 0) > 0) {
        const int32_t o = OS_GetOrientation();
        OS_SetAllowedOrientations(o == 0, o == 1, o == 2, o == 3);
    } else {
        // Zero or a negative argument lifts the lock by allowing all four again.
        OS_SetAllowedOrientations(true, true, true, true);
    }
    RValue_SetReal(&r, 0.0);
}

void F_os_set_orientation_lock(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The two arguments fill the flags that os_lock_orientation pairs with orientations 0 and 1;
    // those for 2 and 3 are passed as false whatever the script gives.
    OS_SetAllowedOrientations(KZGB(a, 0), KZGB(a, 1), false, false);
    RValue_SetReal(&r, 0.0);
}

// url_open and its two wider forms: the URL is the first argument; the others are accepted.
void OpenFrom(R& r, R* a, const char* name)
{
    // This test comes before the argument is looked at, so a refused call raises no type error.
    if (Runner_RefusedInWallpaper(name)) return;
    // Stands as the result when the type check below fails; otherwise the outcome of the open call
    // replaces it.
    RValue_SetReal(&r, 0.0);
    if (RValue_Kind(&a[0]) != VALUE_STRING) {
        VM_Error("Illegal argument type");
        return;
    }
    RValue_SetReal(&r, OS_OpenUrlOrFile(RValue_StringOrEmpty(&a[0])));
}
void F_url_open(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    // The count is checked here because OpenFrom does not receive argc; the two wider forms go
    // straight to it.
    if (argc != 1) {
        RValue_SetReal(&r, 0.0);
        VM_Error("Illegal argument count");
        return;
    }
    OpenFrom(r, a, "url_open");
}
void F_url_open_ext(R& r, CInstance*, CInstance*, int32_t, R* a) { OpenFrom(r, a, "url_open_ext"); }
void F_url_open_full(R& r, CInstance*, CInstance*, int32_t, R* a) { OpenFrom(r, a, "url_open_full"); }
// The answer is constant; the argument is not read.
void F_url_get_domain(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetString(&r, "localhost"); }

constexpr BuiltinRow kOsRows[] = {
    {"display_get_dpi_x", F_display_get_dpi_x, 0},
    {"display_get_dpi_y", F_display_get_dpi_y, 0},
    {"os_get_language", F_os_get_language, 0},
    {"os_get_region", F_os_get_region, 0},
    {"os_get_config", F_os_get_config, 0},
    {"os_get_info", F_os_get_info, 0},
    {"os_is_network_connected", F_os_is_network_connected, 0},
    {"os_is_paused", F_os_is_paused, 0},
    {"window_has_focus", F_window_has_focus, 0},
    {"os_request_permission", F_os_zero, 1},
    {"os_check_permission", F_os_zero, 1},
    {"os_powersave_enable", F_os_powersave_enable, 1},
    {"os_lock_orientation", F_os_lock_orientation, 1},
    {"os_set_orientation_lock", F_os_set_orientation_lock, 2},
    {"url_open", F_url_open, 1},
    {"url_open_ext", F_url_open_ext, 2},
    {"url_open_full", F_url_open_full, 3},
    {"url_get_domain", F_url_get_domain, 1},
};

}  // namespace

// The table is a template argument, which needs an address fixed at compile time; kOsRows has one
// as a constexpr array at namespace scope.
void OS_RegisterBuiltins() { FunctionTable_Register<kOsRows>(); }
