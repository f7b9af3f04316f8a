// The keyboard, mouse and gesture-setting built-ins (see Function_Input.h).
#include "runner/function/Function_Input.h"

#include <cmath>

#include "host/window/Window.h"
#include "host/window/WindowEvents.h"
#include "runner/io/IO_GestureSettings.h"
#include "runner/io/IO_Record.h"
#include "runner/io/IO_State.h"
#include "runner/io/IO_VirtualKey.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RealCast.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

// Keys keyboard_key_press pressed and nobody released yet: released at shutdown.
bool s_pendingRelease[kIOKeyCount] = {};
// Holds what the script last asked for, not what the window reports: show and hide set it even
// when there is no window.
bool s_virtualKeyboardShown = true;

using KeyTable = bool (*)(int32_t);
using ButtonTable = bool (*)(int32_t, int32_t);

// The yes-or-no queries answer the real numbers 1 and 0, as the other built-ins do.
void SetYesNo(R& r, bool b) { RValue_SetReal(&r, b ? 1.0 : 0.0); }

// Shared by the keyboard queries, which differ only in the table they pass. Key 0 asks whether no
// key is set in that table and key 1 whether at least one is; other keys are looked up by their
// own code.
bool KeyTest(KeyTable table, int32_t key)
{
    if (key == 0 || key == 1) {
        bool any = false;
        // The scan stops at the first key found. With only key 65 set, any becomes true at k = 65,
        // so key 1 answers true and key 0 answers false.
        for (int32_t k = 0; k < kIOKeyCount && !any; ++k) any = table(k);
        return key == 0 ? !any : any;
    }
    // The range is tested before the table is called, so a negative key or one from kIOKeyCount
    // upwards answers false without a lookup.
    return key >= 2 && key < kIOKeyCount && table(key);
}

// A device outside 0 to 9 holds no button: "no button" (0) is true for it, everything else false.
bool ButtonTest(ButtonTable table, int32_t device, int32_t button)
{
    // For example, device 12 with button 0 answers true, and with button -1 or 1 it answers false.
    if (device < 0 || device >= kIODevices) return button == 0;
    if (button == 0 || button == -1) {
        bool any = false;
        // Buttons count from 1, which leaves 0 free for "no button" and -1 for "any button". The
        // table takes the button first and the device second, the reverse of this function's own
        // order.
        for (int32_t b = 1; b <= kIOButtons && !any; ++b) any = table(b, device);
        return button == 0 ? !any : any;
    }
    return button >= 1 && button <= kIOButtons && table(button, device);
}

// Puts a key event into the window's queue and leaves the key tables alone, so a query made
// straight afterwards doesn't see the change yet. Without a window the event is dropped.
void PostKey(int32_t vk, bool down)
{
    IWindow* w = RunnerWindow_GetWindow();
    if (!w) return;
    WindowEvent e;
    e.type = down ? WindowEvent::kKeyDown : WindowEvent::kKeyUp;
    e.vk = vk;
    w->PostEvent(e);
}

void F_keyboard_check(R& r, CInstance*, CInstance*, int32_t, R* a) { SetYesNo(r, KeyTest(IO_KeyDown, KZGI32(a, 0))); }
void F_keyboard_check_pressed(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Key 0 here means that no key has its pressed state set, which can be true while a key is
    // still held: held keys are in the table keyboard_check uses.
    SetYesNo(r, KeyTest(IO_KeyPressed, KZGI32(a, 0)));
}
void F_keyboard_check_released(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetYesNo(r, KeyTest(IO_KeyReleased, KZGI32(a, 0)));
}

// Asks the window layer's hook for the key instead of the tables KeyTest reads, so the simulated
// presses, the key map and the clears aren't consulted here. Key 0 has no "no key" meaning in this
// query and answers false.
void F_keyboard_check_direct(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t key = KZGI32(a, 0);
    const IOWindowHooks& h = IO_GetWindowHooks();
    bool down = false;
    // With no hook installed the answer stays false for every key.
    if (h.systemKeyDown) {
        if (key == 1) {
            // Any-key looks at codes 8 to 254 only. A code from 2 to 7 doesn't count towards it,
            // though asking for that code by itself still reaches the hook.
            for (int32_t k = 8; k <= 254 && !down; ++k) down = h.systemKeyDown(k);
        } else if (key > 0 && key < kIOKeyCount) {
            down = h.systemKeyDown(key);
        }
    }
    SetYesNo(r, down);
}

void F_keyboard_get_numlock(R& r, CInstance*, CInstance*, int32_t, R*)
{
    IWindow* w = RunnerWindow_GetWindow();
    // Without a window the answer is 0, the same as for a toggle that is off.
    SetYesNo(r, w && w->GetNumLock());
}

// The toggle changes in this program's keyboard state only, never in other programs'.
void F_keyboard_set_numlock(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const bool on = KZGB(a, 0);
    IWindow* w = RunnerWindow_GetWindow();
    // Acts only on a real change: setting the state it already has posts no key events, so a
    // script may call this every frame.
    if (w && w->GetNumLock() != on) {
        w->SetNumLock(on);
        // A full press and release, so that the key doesn't stay down in the key tables. It needs
        // no s_pendingRelease entry for the same reason.
        PostKey(144, true);
        PostKey(144, false);
    }
    RValue_SetUndefined(&r);
}

// The key arrives through the runner's own event queue in a later frame, like a real key.
void F_keyboard_key_press(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t key = KZGI32(a, 0);
    // Codes outside 1 to 254 are ignored without an error, which also keeps the index below within
    // s_pendingRelease.
    if (key >= 1 && key <= 254) {
        PostKey(key, true);
        // Remembered so that Input_ReleasePendingKeys can send the matching key-up if the script
        // never does. Pressing the same key twice still leaves one release to send.
        s_pendingRelease[key] = true;
    }
    RValue_SetUndefined(&r);
}

void F_keyboard_key_release(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t key = KZGI32(a, 0);
    if (key >= 1 && key <= 254) {
        // The release is posted whether or not keyboard_key_press pressed the key before.
        PostKey(key, false);
        s_pendingRelease[key] = false;
    }
    RValue_SetUndefined(&r);
}

void F_keyboard_set_map(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    IO_SetKeyMap(KZGI32(a, 0), KZGI32(a, 1));
    RValue_SetUndefined(&r);
}
void F_keyboard_get_map(R& r, CInstance*, CInstance*, int32_t, R* a) { RValue_SetReal(&r, IO_GetKeyMap(KZGI32(a, 0))); }
void F_keyboard_unset_map(R& r, CInstance*, CInstance*, int32_t, R*)
{
    // Takes no key argument: the whole map is reset, not a single entry.
    IO_ResetKeyMap();
    RValue_SetUndefined(&r);
}

void F_keyboard_clear(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t key = KZGI32(a, 0);
    // Waiting window messages are handled before the clear. In the other order a key press already
    // in the queue would be applied afterwards and set the key again.
    Run_ProcessMessages();
    IO_ClearKey(key);
    RValue_SetUndefined(&r);
}

void F_io_clear(R& r, CInstance*, CInstance*, int32_t, R*)
{
    // The same order as in keyboard_clear, here for all the input state that IO_Clear resets.
    Run_ProcessMessages();
    IO_Clear();
    RValue_SetUndefined(&r);
}

void F_mouse_check_button(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The mouse built-ins without a device argument read device 0. ButtonTest gives button 0 and
    // -1 their special meanings.
    SetYesNo(r, ButtonTest(IO_ButtonDown, 0, KZGI32(a, 0)));
}
void F_mouse_check_button_pressed(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetYesNo(r, ButtonTest(IO_ButtonPressed, 0, KZGI32(a, 0)));
}
void F_mouse_check_button_released(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetYesNo(r, ButtonTest(IO_ButtonReleased, 0, KZGI32(a, 0)));
}
void F_mouse_wheel_up(R& r, CInstance*, CInstance*, int32_t, R*) { SetYesNo(r, IO_WheelUp(0)); }
void F_mouse_wheel_down(R& r, CInstance*, CInstance*, int32_t, R*) { SetYesNo(r, IO_WheelDown(0)); }

void F_mouse_clear(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t button = KZGI32(a, 0);
    // As with the keys, queued button events have to be taken in before the clear, or they would
    // undo it.
    Run_ProcessMessages();
    // -1 clears each button from 1 to kIOButtons. Another value goes to IO_ClearButton as it
    // stands, so the "no button" reading of 0 in the queries has no counterpart here.
    if (button == -1) {
        for (int32_t b = 1; b <= kIOButtons; ++b) IO_ClearButton(b, 0);
    } else {
        IO_ClearButton(button, 0);
    }
    RValue_SetUndefined(&r);
}

// Accepted without effect, as is browser_input_capture below: scripts that call them run on and
// get undefined.
void F_device_mouse_dbclick_enable(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetUndefined(&r); }
void F_browser_input_capture(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetUndefined(&r); }

// The arguments a script passes are not read. The status turns true even if there was no window to
// start text input on.
void F_keyboard_virtual_show(R& r, CInstance*, CInstance*, int32_t, R*)
{
    if (IWindow* w = RunnerWindow_GetWindow()) w->StartTextInput();
    s_virtualKeyboardShown = true;
    RValue_SetUndefined(&r);
}
void F_keyboard_virtual_hide(R& r, CInstance*, CInstance*, int32_t, R*)
{
    if (IWindow* w = RunnerWindow_GetWindow()) w->StopTextInput();
    s_virtualKeyboardShown = false;
    RValue_SetUndefined(&r);
}
void F_keyboard_virtual_status(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetBool(&r, s_virtualKeyboardShown); }
// The height is a constant 0, also while the status says the keyboard is shown.
void F_keyboard_virtual_height(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 0); }

// ---- gesture settings: times in seconds kept as whole microseconds ----

#define GESTURE_TIME(name, field)                                                                   \
    void F_gesture_##name(R& r, CInstance*, CInstance*, int32_t, R* a)                              \
    {                                                                                               \
        Gesture_Settings().field = Real_TruncToInt64(KZGR(a, 0) * 1000000.0);                       \
        RValue_SetUndefined(&r);                                                                    \
    }                                                                                               \
    void F_gesture_get_##name(R& r, CInstance*, CInstance*, int32_t, R*)                            \
    {                                                                                               \
        RValue_SetReal(&r, double(Gesture_Settings().field) / 1000000.0);                           \
    }
// Defines a setter and a getter for one field, stored without the microsecond scaling of
// GESTURE_TIME. A field belongs to one macro only: mixing them would make the getter answer a
// value a million times off.
#define GESTURE_FLOAT(name, field)                                                                  \
    void F_gesture_##name(R& r, CInstance*, CInstance*, int32_t, R* a)                              \
    {                                                                                               \
        Gesture_Settings().field = KZGF(a, 0);                                                      \
        RValue_SetUndefined(&r);                                                                    \
    }                                                                                               \
    void F_gesture_get_##name(R& r, CInstance*, CInstance*, int32_t, R*)                            \
    {                                                                                               \
        RValue_SetReal(&r, double(Gesture_Settings().field));                                       \
    }

// Each line here defines two functions. For this one, a script's 0.25 is stored as 250000 and read
// back as 0.25; fractions of a microsecond are cut off, so 0.0000015 is stored as 1.
GESTURE_TIME(drag_time, dragTime)
GESTURE_FLOAT(drag_distance, dragDistance)
GESTURE_FLOAT(flick_speed, flickSpeed)
GESTURE_TIME(double_tap_time, doubleTapTime)
GESTURE_FLOAT(double_tap_distance, doubleTapDistance)
GESTURE_FLOAT(pinch_distance, pinchDistance)
GESTURE_FLOAT(pinch_angle_towards, pinchAngleTowards)
GESTURE_FLOAT(pinch_angle_away, pinchAngleAway)
GESTURE_TIME(rotate_time, rotateTime)
GESTURE_FLOAT(rotate_angle, rotateAngle)

void F_gesture_tap_count(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Kept as a yes-or-no setting despite its name: a script that passes 3 reads back 1, not 3.
    Gesture_Settings().tapCount = KZGB(a, 0);
    RValue_SetUndefined(&r);
}
void F_gesture_get_tap_count(R& r, CInstance*, CInstance*, int32_t, R*)
{
    RValue_SetReal(&r, Gesture_Settings().tapCount ? 1 : 0);
}

// Each row gives the script name, the function and the argument count, such as 2 for
// keyboard_set_map, which reads a[0] and a[1]. The array is constexpr because
// Input_RegisterBuiltins passes it as a template argument. The device_mouse and virtual_key
// functions with outside linkage further down have no row here.
constexpr BuiltinRow kInputRows[] = {
    {"keyboard_check", F_keyboard_check, 1},
    {"keyboard_check_pressed", F_keyboard_check_pressed, 1},
    {"keyboard_check_released", F_keyboard_check_released, 1},
    {"keyboard_check_direct", F_keyboard_check_direct, 1},
    {"keyboard_get_numlock", F_keyboard_get_numlock, 0},
    {"keyboard_set_numlock", F_keyboard_set_numlock, 1},
    {"keyboard_key_press", F_keyboard_key_press, 1},
    {"keyboard_key_release", F_keyboard_key_release, 1},
    {"keyboard_set_map", F_keyboard_set_map, 2},
    {"keyboard_get_map", F_keyboard_get_map, 1},
    {"keyboard_unset_map", F_keyboard_unset_map, 0},
    {"keyboard_clear", F_keyboard_clear, 1},
    {"io_clear", F_io_clear, 0},
    {"mouse_check_button", F_mouse_check_button, 1},
    {"mouse_check_button_pressed", F_mouse_check_button_pressed, 1},
    {"mouse_check_button_released", F_mouse_check_button_released, 1},
    {"mouse_wheel_up", F_mouse_wheel_up, 0},
    {"mouse_wheel_down", F_mouse_wheel_down, 0},
    {"mouse_clear", F_mouse_clear, 1},
    {"device_mouse_dbclick_enable", F_device_mouse_dbclick_enable, 0},
    {"browser_input_capture", F_browser_input_capture, 1},
    {"keyboard_virtual_show", F_keyboard_virtual_show, 4},
    {"keyboard_virtual_hide", F_keyboard_virtual_hide, 0},
    {"keyboard_virtual_status", F_keyboard_virtual_status, 0},
    {"keyboard_virtual_height", F_keyboard_virtual_height, 0},
};

// Setters first with one argument, then the getters with none. The functions come from the macros
// above, so a new setting needs its macro line and two rows.
constexpr BuiltinRow kGestureRows[] = {
    {"gesture_drag_time", F_gesture_drag_time, 1},
    {"gesture_drag_distance", F_gesture_drag_distance, 1},
    {"gesture_flick_speed", F_gesture_flick_speed, 1},
    {"gesture_double_tap_time", F_gesture_double_tap_time, 1},
    {"gesture_double_tap_distance", F_gesture_double_tap_distance, 1},
    {"gesture_pinch_distance", F_gesture_pinch_distance, 1},
    {"gesture_pinch_angle_towards", F_gesture_pinch_angle_towards, 1},
    {"gesture_pinch_angle_away", F_gesture_pinch_angle_away, 1},
    {"gesture_rotate_time", F_gesture_rotate_time, 1},
    {"gesture_rotate_angle", F_gesture_rotate_angle, 1},
    {"gesture_tap_count", F_gesture_tap_count, 1},
    {"gesture_get_drag_time", F_gesture_get_drag_time, 0},
    {"gesture_get_drag_distance", F_gesture_get_drag_distance, 0},
    {"gesture_get_flick_speed", F_gesture_get_flick_speed, 0},
    {"gesture_get_double_tap_time", F_gesture_get_double_tap_time, 0},
    {"gesture_get_double_tap_distance", F_gesture_get_double_tap_distance, 0},
    {"gesture_get_pinch_distance", F_gesture_get_pinch_distance, 0},
    {"gesture_get_pinch_angle_towards", F_gesture_get_pinch_angle_towards, 0},
    {"gesture_get_pinch_angle_away", F_gesture_get_pinch_angle_away, 0},
    {"gesture_get_rotate_time", F_gesture_get_rotate_time, 0},
    {"gesture_get_rotate_angle", F_gesture_get_rotate_angle, 0},
    {"gesture_get_tap_count", F_gesture_get_tap_count, 0},
};
// Eleven settings with a setter and a getter each make 22 rows. Adding or losing a row stops the
// build until this number is changed with it.
static_assert(sizeof(kGestureRows) / sizeof(kGestureRows[0]) == 22);

}  // namespace

// s_pendingRelease is not touched here; Input_ReleasePendingKeys is what empties it.
void Input_RegisterBuiltins()
{
    FunctionTable_Register<kInputRows>();
    FunctionTable_Register<kGestureRows>();
    // Each run of a game starts with the gesture settings' defaults and the virtual keyboard's
    // status true, whatever a game before it in this process (game_change) set: the new game's
    // window starts with text input on.
    Gesture_ResetSettings();
    s_virtualKeyboardShown = true;
}

// The direct-call form of keyboard_check, with the same meanings for key 0 and key 1 but a plain
// bool as its result.
bool Interaction_KeyboardCheck(int32_t key) { return KeyTest(IO_KeyDown, key); }

// Has to run while the window still exists: PostKey drops events without one, yet the flags are
// cleared all the same.
void Input_ReleasePendingKeys()
{
    for (int32_t k = 0; k < kIOKeyCount; ++k)
        if (s_pendingRelease[k]) {
            PostKey(k, false);
            // Cleared as the key-up is posted, so a second call finds nothing to release.
            s_pendingRelease[k] = false;
        }
}

void F_device_mouse_check_button(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The script gives the device first and the button second; ButtonTest handles devices out of
    // range, so no check is needed here.
    SetYesNo(r, ButtonTest(IO_ButtonDown, KZGI32(a, 0), KZGI32(a, 1)));
}
void F_device_mouse_check_button_pressed(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetYesNo(r, ButtonTest(IO_ButtonPressed, KZGI32(a, 0), KZGI32(a, 1)));
}
void F_device_mouse_check_button_released(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SetYesNo(r, ButtonTest(IO_ButtonReleased, KZGI32(a, 0), KZGI32(a, 1)));
}
void F_device_mouse_x(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t d = KZGI32(a, 0);
    // A device out of range answers 0 and never reaches the window call. The result is a room
    // position, unlike the raw and GUI forms below.
    RValue_SetReal(&r, d >= 0 && d < kIODevices ? Window_GetMouseRoomX(d) : 0);
}
void F_device_mouse_y(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const int32_t d = KZGI32(a, 0);
    RValue_SetReal(&r, d >= 0 && d < kIODevices ? Window_GetMouseRoomY(d) : 0);
}

void F_virtual_key_add(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetReal(&r, VirtualKey_Add(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4)));
}
void F_virtual_key_delete(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The handle is judged by VirtualKey_DeleteHandle alone: a false answer becomes the script
    // error.
    if (!VirtualKey_DeleteHandle(KZGI32(a, 0))) VM_Error("Illegal virtual key handle");
    RValue_SetUndefined(&r);
}
void F_virtual_key_show(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    if (!VirtualKey_Show(KZGI32(a, 0), true)) VM_Error("Illegal virtual key handle");
    RValue_SetUndefined(&r);
}
void F_virtual_key_hide(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Hiding goes through the same VirtualKey_Show as showing, with false as the flag, so a bad
    // handle is reported in the same way.
    if (!VirtualKey_Show(KZGI32(a, 0), false)) VM_Error("Illegal virtual key handle");
    RValue_SetUndefined(&r);
}
void F_device_mouse_raw_x(R& r, CInstance*, CInstance*, int32_t, R* a) { RValue_SetReal(&r, IO_GetDeviceRawX(KZGI32(a, 0))); }
void F_device_mouse_raw_y(R& r, CInstance*, CInstance*, int32_t, R* a) { RValue_SetReal(&r, IO_GetDeviceRawY(KZGI32(a, 0))); }
// The device's raw window position in GUI space, rounded down to a whole GUI pixel; a device
// outside 0..9 leaves the result undefined.
void PointerToGui(R& r, R* a, bool horizontal)
{
    // Set before the device check so that the early return leaves undefined rather than an old
    // value.
    RValue_SetUndefined(&r);
    const int32_t d = KZGI32(a, 0);
    if (d < 0 || d >= kIODevices) return;
    // Both coordinates are fetched although one is answered, since each transform takes the full
    // window position.
    const float x = float(IO_GetDeviceRawX(d)), y = float(IO_GetDeviceRawY(d));
    const float g = horizontal ? IO_TransformWindowX(x, y) : IO_TransformWindowY(x, y);
    // Floor rounds towards minus infinity, so a pointer just left of the GUI at -0.5 gives -1. A
    // plain cast would give 0 and place it inside.
    RValue_SetReal(&r, std::floor(double(g)));
}
void F_device_mouse_x_to_gui(R& r, CInstance*, CInstance*, int32_t, R* a) { PointerToGui(r, a, true); }
void F_device_mouse_y_to_gui(R& r, CInstance*, CInstance*, int32_t, R* a) { PointerToGui(r, a, false); }

void F_debug_input_record(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    InputRecorder_StartRecording(KZGI32(a, 0));
    RValue_SetUndefined(&r);
}
void F_debug_input_save(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    InputRecorder_Save(KZGS(a, 0));
    RValue_SetUndefined(&r);
}
void F_debug_input_playback(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Playback starts whatever the load did: a recording loaded earlier plays on, and without one
    // each frame says that there is nothing to play.
    InputRecorder_Load(KZGS(a, 0));
    // Has to follow the load, so that a recording just read is the one that plays.
    InputRecorder_StartPlayback();
    RValue_SetUndefined(&r);
}
