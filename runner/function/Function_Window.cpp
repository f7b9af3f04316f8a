// The window built-ins: script-facing argument handling over the window operations of
// runner/run/RunnerWindow.h. The graphics module's table registers the window built-ins; show_message
// opens the interaction group.
#include "runner/function/Function_Window.h"
#include "runner/debug/DebugEvents.h"
#include "runner/debug/Debugger.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/function/BuiltinArgs.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/Surface.h"
#include "runner/io/IO_State.h"
#include "runner/run/RunDraw.h"
#include "runner/value/Error.h"
#include "runner/code/Code_Function.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

using R = RValue;

// The window's flags answer the reals 1 and 0; only the mouse lock answers a bool.

void F_window_center(R& r, CInstance*, CInstance*, int32_t, R*) { Window_Center(); RValue_SetUndefined(&r); }
void F_window_get_fullscreen(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Window_GetFullscreen() ? 1 : 0); }
void F_window_set_fullscreen(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetFullscreen(KZGB(a, 0));
}
void F_window_enable_borderless_fullscreen(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetBorderlessFullscreen(KZGB(a, 0));
}
void F_window_get_borderless_fullscreen(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetReal(&r, Window_GetBorderlessFullscreen() ? 1 : 0);
}
void F_window_get_width(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetClientWidth()); }
void F_window_get_height(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetClientHeight()); }
void F_window_get_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetX()); }
void F_window_get_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetY()); }
void F_window_set_position(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> in(argc, given);
    const R* a = in.args;
    Window_SetPosition(KZGI32(a, 0), KZGI32(a, 1));
}
void F_window_set_size(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> in(argc, given);
    const R* a = in.args;
    Window_SetSize(KZGI32(a, 0), KZGI32(a, 1));
}
void F_window_set_rectangle(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<4> in(argc, given);
    const R* a = in.args;
    Window_SetRectangle(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3));
}
void F_window_get_showborder(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Window_GetShowBorder() ? 1 : 0); }
void F_window_set_showborder(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetShowBorder(KZGB(a, 0));
}
void F_window_minimise(R&, CInstance*, CInstance*, int32_t, R*) { Window_Minimise(); }
void F_window_restore(R&, CInstance*, CInstance*, int32_t, R*) { Window_Restore(); }
void F_window_get_caption(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetString(&r, Window_GetCaption()); }
void F_window_set_caption(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetCaption(KZGS(a, 0));
}
void F_window_get_colour(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetColour()); }
void F_window_set_colour(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetColour(KZGI32(a, 0));
}
void F_window_get_cursor(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetCursor()); }
void F_window_set_cursor(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetCursor(KZGI32(a, 0));
}
void F_window_mouse_get_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseX()); }
void F_window_mouse_get_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseY()); }
void F_window_mouse_set(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> in(argc, given);
    const R* a = in.args;
    Window_SetMousePosition(KZGI32(a, 0), KZGI32(a, 1));
}
void F_window_mouse_get_delta_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseDeltaX()); }
void F_window_mouse_get_delta_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseDeltaY()); }
void F_window_mouse_get_locked(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, Window_GetMouseLocked()); }
void F_window_mouse_set_locked(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetMouseLocked(KZGB(a, 0));
}
void F_window_set_min_width(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetMinWidth(KZGI32(a, 0));
}
void F_window_set_max_width(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetMaxWidth(KZGI32(a, 0));
}
void F_window_set_min_height(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetMinHeight(KZGI32(a, 0));
}
void F_window_set_max_height(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    Window_SetMaxHeight(KZGI32(a, 0));
}

// The view-mouse getters return 0 when the view port is unusable (the conversion writes nothing).
void F_window_view_mouse_get_x(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    RValue_SetInt32(&r, Window_GetViewMouseX(KZGI32(a, 0)));
}
void F_window_view_mouse_get_y(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> in(argc, given);
    const R* a = in.args;
    RValue_SetInt32(&r, Window_GetViewMouseY(KZGI32(a, 0)));
}
void F_window_views_mouse_get_x(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetInt32(&r, Window_GetMouseRoomX(0));
}
void F_window_views_mouse_get_y(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetInt32(&r, Window_GetMouseRoomY(0));
}
void F_window_get_visible_rects(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<4> in(argc, given);
    const R* a = in.args;
    const std::vector<double> rects = Window_GetVisibleRects(KZGR(a, 0), KZGR(a, 1), KZGR(a, 2), KZGR(a, 3));
    Array_CreateFromReals(&r, (int32_t)rects.size(), rects.data());
}

void F_window_get_visible(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Window_GetVisible() ? 1 : 0); }

// ---- Screen read-back ----

namespace {

// The texture the drawing goes to now: the bound colour target, else the screen.
GPUTexture* CurrentColourTarget() {
    GPUTexture* t = Graphics_GetRenderTarget(0);
    return t ? t : Graphics_GetScreenTarget();
}

// The pixel of the current target under room position (x, y): through the current view's camera
// into its port, scaled as the ports are drawn, when the view has one, else the rounded position.
void View_RoomToPixel(double x, double y, int32_t* px, int32_t* py) {
    const int32_t rx = (int32_t)std::lround(x), ry = (int32_t)std::lround(y);
    Window_MapViewToTarget(Run_GetViewCurrent(), (float)rx, (float)ry, px, py);
}

// The full texel at room (x, y) as a script value; false (result the real 0) when nothing was read.
bool GetPixelExt(R& r, const R* a) {
    RValue_SetReal(&r, 0);
    int32_t px, py;
    View_RoomToPixel(KZGR(a, 0), KZGR(a, 1), &px, &py);
    GPUTexture* t = CurrentColourTarget();
    uint8_t* texel = t ? Graphics_ReadTextureRegion(t, px, py, 1, 1) : nullptr;
    if (!texel) return false;
    const bool ok = Texel_ToValue(&r, texel, t->format) == 1;
    std::free(texel);
    return ok;
}

// Reads a rectangle of the screen (already inside the client area) and writes it as a PNG with
// every pixel opaque; a screen in another format than rgba8unorm raises `formatMessage`.
void SaveScreenRect(const char* file, int32_t x, int32_t y, int32_t w, int32_t h, const char* formatMessage) {
    GPUTexture* screen = Graphics_GetScreenTarget();
    if (!screen) return;
    // The screen target may be smaller than the client area (a resize still pending): the read
    // stays inside it.
    w = std::min(w, screen->width - x);
    h = std::min(h, screen->height - y);
    if (w <= 0 || h <= 0 || x < 0 || y < 0) return;
    if (screen->format != 6) {
        VM_Error(formatMessage, Surface_GetFormatName(screen->format));
        return;
    }
    std::vector<uint8_t> px = Graphics_ReadScreen(x, y, w, h);
    if (px.size() != (size_t)w * (size_t)h * 4) return;
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    write_png_file(file, px.data(), w, h);
}

}  // namespace

void F_draw_getpixel_ext(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> a(argc, given);
    GetPixelExt(r, a.args);
}

// The colour without alpha: a real keeps its low 24 bits, an array its first three elements.
void F_draw_getpixel(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<2> a(argc, given);
    if (!GetPixelExt(r, a.args)) return;
    if (RValue_Kind(&r) == VALUE_ARRAY) {
        if (Array_GetValueLength(&r) > 3) {
            double rgb[3];
            for (int32_t i = 0; i < 3; ++i) rgb[i] = RValue_AsReal(Array_GetElementNoCheck(&r, i));
            RValue_Free(&r);
            Array_CreateFromReals(&r, 3, rgb);
        }
        return;
    }
    RValue_SetReal(&r, (double)((uint32_t)(int64_t)RValue_AsReal(&r) & 0xFFFFFFu));
}

void F_screen_save(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    const char* file = KZGS(a.args, 0);
    const WindowIntRect rc = Window_GetAppSurfaceRect();
    SaveScreenRect(file, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   "screen_save() trying to save screen from surface with unsupported format %s");
}

void F_screen_save_part(R&, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<5> a(argc, given);
    const char* file = KZGS(a.args, 0);
    int64_t x = KZGI32(a.args, 1), y = KZGI32(a.args, 2), w = KZGI32(a.args, 3), h = KZGI32(a.args, 4);
    // Clipped to the client area (64-bit: the corners may be anywhere in the 32-bit range).
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    w = std::min<int64_t>(w, (int64_t)Window_GetClientWidth() - x);
    h = std::min<int64_t>(h, (int64_t)Window_GetClientHeight() - y);
    if (w <= 0 || h <= 0) return;
    SaveScreenRect(file, (int32_t)x, (int32_t)y, (int32_t)w, (int32_t)h,
                   "screen_save_part() trying to save screen from surface with unsupported format %s");
}

// Window settings of other systems: accepted and ignored; the getters answer 0.
void F_window_noop(R&, CInstance*, CInstance*, int32_t, R*) {}
void F_window_noop_zero(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 0); }

namespace {

void F_show_message(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    // While a debugger is connected, its thread keeps serving it as long as the box holds the game.
    const bool debugger = Debug_IsConnected();
    if (debugger) {
        if (Debug_EventsEnabled()) Debug_AddEvent(1, "Show modal dialog");
        Debug_StartThread();
    }
    RValue_SetInt32(&r, Win32_ShowMessage(KZGS(a.args, 0)));
    if (debugger) Debug_StopThread();
    // Keys held while the box was open are not seen as held afterwards.
    IO_Clear();
}

struct WindowEntry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
};

// The first of the interaction family (messages, questions and high scores).
const WindowEntry kInteractionFunctions[] = {
    {"show_message", F_show_message, 1},
};

}  // namespace

void Function_Window_RegisterMessages() {
    for (const WindowEntry& e : kInteractionFunctions) Code_Function_Add(e.name, e.routine, e.argc, false);
}
