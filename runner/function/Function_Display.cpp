// The display built-ins over the display side of the graphics back end
// (runner/graphics/Graphics_Display.h), its device settings and the main loop's frame pacer.
#include "runner/function/Function_Display.h"

#include "runner/function/BuiltinArgs.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/platform/Timing.h"
#include "runner/run/FramePacing.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

using R = RValue;

void F_display_get_width(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Graphics_GetDesktopWidth()); }
void F_display_get_height(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Graphics_GetDesktopHeight()); }
void F_display_get_frequency(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetReal(&r, (double)Graphics_GetPrimaryRefreshRate());
}
void F_display_get_orientation(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 0); }
void F_display_mouse_get_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Graphics_GetCursorX()); }
void F_display_mouse_get_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Graphics_GetCursorY()); }
// Moves the screen cursor only while the window has the focus (Graphics_SetCursorPos decides).
void F_display_mouse_set(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> a(argc, given);
    Graphics_SetCursorPos(KZGI32(a.args, 0), KZGI32(a.args, 1));
}

// The level (low 8 bits) is kept only when the device supports it, else 0; either way the reset
// is requested for the start of the next frame.
void F_display_reset(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> a(argc, given);
    const int32_t level = KZGI32(a.args, 0) & 0xFF;
    const bool vsync = KZGB(a.args, 1);
    Graphics_SetAntialias(level);
    Graphics_SetVsync(vsync);
    Graphics_SetDeviceResetRequest(1);
}

// 0, 1 and 2 are the methods; anything else leaves the method as it is.
void F_display_set_timing_method(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    const int32_t method = KZGI32(a.args, 0);
    if (method == kTimingMethodSleep || method == kTimingMethodVsync || method == kTimingMethodNone)
        g_FramePacer.timingMethod = method;
}
void F_display_get_timing_method(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetReal(&r, g_FramePacer.timingMethod);
}

// Stored as given (negative included) and read back as an unsigned 32-bit number.
void F_display_set_sleep_margin(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    Timing_StoreSleepMargin(KZGI32(a.args, 0));
}
void F_display_get_sleep_margin(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetReal(&r, (double)(uint32_t)Timing_GetSleepMargin());
}

void F_display_set_ui_visibility(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 0); }
