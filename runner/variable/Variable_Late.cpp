// The late registrations of the global group: the platform variables (real values for Linux), and
// the rollback and live-wallpaper variables, whose state belongs to modules that install hooks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/utsname.h>

#include "runner/run/RunnerWindow.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Hooks.h"

// A function-local static is built on the first call, so hooks can be installed at any point of
// start-up. The getters below look their hook up on every read, so one installed later takes
// effect at the next read.
BuiltinVariableHooks& Variable_BuiltIn_Hooks()
{
    static BuiltinVariableHooks hooks;
    return hooks;
}

// The leading "major.minor" of a kernel release text.
double Variable_BuiltIn_ParseKernelVersion(const char* release)
{
    if (!release) return -1;
    char* end = nullptr;
    // strtol leaves end at the first character it did not take, which exposes missing digits and a
    // missing dot. "5.15.0-91" yields 5, then 15, the rest is ignored, and the result is 5 * 65536
    // + 15 = 327695.
    long major = std::strtol(release, &end, 10);
    // With major capped at 0x7FFF and minor at 0xFFFF the sum stays within 2147483647, and minor
    // cannot carry into the major part.
    if (end == release || *end != '.' || major < 0 || major > 0x7FFF) return -1;
    const char* m = end + 1;
    long minor = std::strtol(m, &end, 10);
    if (end == m || minor < 0 || minor > 0xFFFF) return -1;
    return double(major * 65536 + minor);
}

double Variable_BuiltIn_OsVersion()
{
    struct utsname u;
    if (uname(&u) != 0) return -1;
    return Variable_BuiltIn_ParseKernelVersion(u.release);
}

namespace {

void SetLateReal(RValue* out, double d)
{
    out->flags = 0;
    out->kind = VALUE_REAL;
    out->val = d;
}
void Int64(RValue* out, int64_t n)
{
    out->flags = 0;
    out->kind = VALUE_INT64;
    out->v64 = n;
}

// ---- platform ----

bool Get_os_type(CInstance*, int32_t, RValue* out)
{
    SetLateReal(out, kOsTypeLinux);
    return true;
}
bool Get_os_device(CInstance*, int32_t, RValue* out)
{
    SetLateReal(out, -1);
    return true;
}
bool Get_os_version(CInstance*, int32_t, RValue* out)
{
    // Set by the first read, so uname runs once; the -1 of a failure is kept for the rest of the
    // run too.
    static const double version = Variable_BuiltIn_OsVersion();
    SetLateReal(out, version);
    return true;
}
bool Get_os_browser(CInstance*, int32_t, RValue* out)
{
    SetLateReal(out, -1);
    return true;
}
// The game window's client area; 0 before the window exists.
bool Get_browser_width(CInstance*, int32_t, RValue* out)
{
    SetLateReal(out, RunnerWindow_GetWindow() ? Window_GetClientWidth() : 0);
    return true;
}
bool Get_browser_height(CInstance*, int32_t, RValue* out)
{
    SetLateReal(out, RunnerWindow_GetWindow() ? Window_GetClientHeight() : 0);
    return true;
}

// ---- rollback: without the module (or a session) the reset values ----

bool Get_rollback_current_frame(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().rollbackCurrentFrame;
    Int64(out, f ? f() : 0);
    return true;
}
bool Get_rollback_confirmed_frame(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().rollbackConfirmedFrame;
    // -1 keeps "nothing confirmed" apart from a confirmed frame 0.
    Int64(out, f ? f() : -1);
    return true;
}
bool Get_rollback_event_id(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().rollbackEventId;
    Int64(out, f ? f() : 0);
    return true;
}
// A struct value; it holds no object before the first event.
bool Get_rollback_event_param(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().rollbackEventParam;
    RValue_Free(out);
    RValue_InitObject(out, f ? f() : nullptr);
    return true;
}
bool Get_rollback_game_running(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().rollbackRunning;
    out->flags = 0;
    out->kind = VALUE_BOOL;
    out->val = (f && f()) ? 1.0 : 0.0;
    return true;
}
bool Get_rollback_api_server(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().rollbackApiHost;
    const char* host = f ? f() : nullptr;
    // A missing hook, a null host and an empty host all end at the default. The local string keeps
    // the joined text alive until RValue_InitString returns.
    std::string text = std::string("https://") + (host && *host ? host : kRollbackDefaultApiHost);
    RValue_Free(out);
    RValue_InitString(out, text.c_str());
    return true;
}

// ---- live wallpaper: reading a value that was never set is reported ----

bool Get_wallpaper_config(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().wallpaperConfig;
    // The hook fills out itself and returns whether it had a value; a missing hook takes the same
    // error path.
    if (f && f(out)) return true;
    VM_Error("wallpaper_config: no configuration has been set");
    return false;
}
bool Get_wallpaper_subscription_data(CInstance*, int32_t, RValue* out)
{
    auto f = Variable_BuiltIn_Hooks().wallpaperSubscriptionData;
    if (f && f(out)) return true;
    VM_Error("wallpaper_subscription_data: no subscription data has been received");
    return false;
}

// The script name and the getter come from one token, so a getter must be named Get_ plus the
// exact variable name.
#define ADD(name) Variable_BuiltIn_Add(#name, Get_##name, nullptr)

} // namespace

void Variable_BuiltIn_AddLate()
{
    // The index follows the order of these lines: inserting one shifts the index of those behind
    // it, which compiled code relies on.
    ADD(os_type);
    ADD(os_device);
    ADD(os_version);
    ADD(os_browser);
    ADD(browser_width);
    ADD(browser_height);
    ADD(rollback_current_frame);
    ADD(rollback_confirmed_frame);
    ADD(rollback_event_id);
    ADD(rollback_event_param);
    ADD(rollback_game_running);
    ADD(rollback_api_server);
    ADD(wallpaper_config);
    ADD(wallpaper_subscription_data);
}
