// The window built-ins: script-facing argument handling over the window operations of
// runner/run/RunnerWindow.h. The graphics module's table registers the window built-ins; show_message
// opens the interaction group.
#include "runner/io/IO_State.h"
#include "runner/function/Function_Window.h"
#include "runner/code/Code_Function.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

using R = RValue;

void F_window_center(R& r, CInstance*, CInstance*, int32_t, R*) { Window_Center(); RValue_SetUndefined(&r); }
void F_window_get_fullscreen(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, Window_GetFullscreen()); }
void F_window_set_fullscreen(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetFullscreen(KZGB(a, 0)); }
void F_window_enable_borderless_fullscreen(R&, CInstance*, CInstance*, int32_t, R* a) {
    Window_SetBorderlessFullscreen(KZGB(a, 0));
}
void F_window_get_borderless_fullscreen(R& r, CInstance*, CInstance*, int32_t, R*) {
    RValue_SetBool(&r, Window_GetBorderlessFullscreen());
}
void F_window_get_width(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetClientWidth()); }
void F_window_get_height(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetClientHeight()); }
void F_window_get_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetX()); }
void F_window_get_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetY()); }
void F_window_set_position(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetPosition(KZGI32(a, 0), KZGI32(a, 1)); }
void F_window_set_size(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetSize(KZGI32(a, 0), KZGI32(a, 1)); }
void F_window_set_rectangle(R&, CInstance*, CInstance*, int32_t, R* a) {
    Window_SetRectangle(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3));
}
void F_window_get_showborder(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, Window_GetShowBorder()); }
void F_window_set_showborder(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetShowBorder(KZGB(a, 0)); }
void F_window_minimise(R&, CInstance*, CInstance*, int32_t, R*) { Window_Minimise(); }
void F_window_restore(R&, CInstance*, CInstance*, int32_t, R*) { Window_Restore(); }
void F_window_get_caption(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetString(&r, Window_GetCaption()); }
void F_window_set_caption(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetCaption(KZGS(a, 0)); }
void F_window_get_colour(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetColour()); }
void F_window_set_colour(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetColour(KZGI32(a, 0)); }
void F_window_get_cursor(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetCursor()); }
void F_window_set_cursor(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetCursor(KZGI32(a, 0)); }
void F_window_mouse_get_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseX()); }
void F_window_mouse_get_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseY()); }
void F_window_mouse_set(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetMousePosition(KZGI32(a, 0), KZGI32(a, 1)); }
void F_window_mouse_get_delta_x(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseDeltaX()); }
void F_window_mouse_get_delta_y(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetInt32(&r, Window_GetMouseDeltaY()); }
void F_window_mouse_get_locked(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, Window_GetMouseLocked()); }
void F_window_mouse_set_locked(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetMouseLocked(KZGB(a, 0)); }
void F_window_set_min_width(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetMinWidth(KZGI32(a, 0)); }
void F_window_set_max_width(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetMaxWidth(KZGI32(a, 0)); }
void F_window_set_min_height(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetMinHeight(KZGI32(a, 0)); }
void F_window_set_max_height(R&, CInstance*, CInstance*, int32_t, R* a) { Window_SetMaxHeight(KZGI32(a, 0)); }

// The view-mouse getters return 0 when the view port is unusable (the conversion writes nothing).
void F_window_view_mouse_get_x(R& r, CInstance*, CInstance*, int32_t, R* a) {
    int32_t x = 0, y = 0;
    Window_GetViewMouse(KZGI32(a, 0), &x, &y);
    RValue_SetInt32(&r, x);
}
void F_window_view_mouse_get_y(R& r, CInstance*, CInstance*, int32_t, R* a) {
    int32_t x = 0, y = 0;
    Window_GetViewMouse(KZGI32(a, 0), &x, &y);
    RValue_SetInt32(&r, y);
}
void F_window_views_mouse_get_x(R& r, CInstance*, CInstance*, int32_t, R*) {
    int32_t x, y;
    Window_GetMouseRoom(0, &x, &y);
    RValue_SetInt32(&r, x);
}
void F_window_views_mouse_get_y(R& r, CInstance*, CInstance*, int32_t, R*) {
    int32_t x, y;
    Window_GetMouseRoom(0, &x, &y);
    RValue_SetInt32(&r, y);
}
void F_window_get_visible_rects(R& r, CInstance*, CInstance*, int32_t, R* a) {
    const std::vector<double> rects = Window_GetVisibleRects(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3));
    Array_CreateFromReals(&r, (int32_t)rects.size(), rects.data());
}

namespace {

void F_show_message(R& r, CInstance*, CInstance*, int32_t, R* a) {
    RValue_SetInt32(&r, Win32_ShowMessage(KZGS(a, 0)));
    // Keys held while the box was open are not seen as held afterwards.
    IO_Clear();
}

struct Entry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
};

// The first of the interaction family (messages, questions and high scores).
const Entry kInteractionFunctions[] = {
    {"show_message", F_show_message, 1},
};

}  // namespace

void Function_Window_RegisterMessages() {
    for (const Entry& e : kInteractionFunctions) Code_Function_Add(e.name, e.routine, e.argc, false);
}
