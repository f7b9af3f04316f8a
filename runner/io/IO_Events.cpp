#include "runner/io/IO_Events.h"

#include <cstring>
#include <string>

#include "runner/instance/Instance.h"
#include "runner/io/IO_Input.h"
#include "runner/run/EventPasses.h"

namespace {

// What the window reported since the last poll, and this frame's state.
struct InputState {
    bool keyHeld[kIOKeyCount] = {};
    bool keyWentDown[kIOKeyCount] = {};  // since the last poll
    bool keyWentUp[kIOKeyCount] = {};
    bool keyPressed[kIOKeyCount] = {};   // this frame
    bool keyReleased[kIOKeyCount] = {};
    bool buttonHeld[kIOMouseButtons] = {};
    bool buttonWentDown[kIOMouseButtons] = {};
    bool buttonWentUp[kIOMouseButtons] = {};
    bool buttonPressed[kIOMouseButtons] = {};
    bool buttonReleased[kIOMouseButtons] = {};
    bool wheelUpPending = false, wheelDownPending = false;
    bool wheelUp = false, wheelDown = false;
    bool anyPressed = false, anyReleased = false;
    int32_t mouseX = 0, mouseY = 0;
    int32_t modifiers = 0;
};
InputState s_in;
IOPointTest s_pointTest = nullptr;
IOPointerSource s_pointer = nullptr;
IOPointerSource s_windowPointer = nullptr;

// Mouse-over state (the instance's 16-bit field): bits 0-1 the state (1 over, 2 not over), bits 2-3
// the change since the previous pass.
int16_t& MouseOverState(CInstance* i) { return i->reservedC; }

bool ValidKey(int32_t key) { return key >= 0 && key < kIOKeyCount; }
bool ValidButton(int32_t b) { return b >= 1 && b < kIOMouseButtons; }

bool PointHits(CInstance* i, float x, float y)
{
    if (s_pointTest) return s_pointTest(i, x, y);
    if (i->sprite_index < 0 && i->mask_index < 0) return false;
    return x >= i->bbox_left && x <= i->bbox_right && y >= i->bbox_top && y <= i->bbox_bottom;
}

void PointerPosition(float* x, float* y)
{
    if (s_pointer) {
        s_pointer(x, y);
        return;
    }
    if (s_windowPointer) {
        s_windowPointer(x, y);
        return;
    }
    *x = 0;
    *y = 0;
}

}  // namespace

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat)
{
    if (!ValidKey(key)) return;
    s_in.modifiers = modifiers;
    if (!s_in.keyHeld[key] && !repeat) s_in.keyWentDown[key] = true;
    s_in.keyHeld[key] = true;
    IO_SetCurrentKey(key);
    IO_SetLastKey(key);
}

void IO_OnKeyUp(int32_t key, int32_t modifiers)
{
    if (!ValidKey(key)) return;
    s_in.modifiers = modifiers;
    if (s_in.keyHeld[key]) s_in.keyWentUp[key] = true;
    s_in.keyHeld[key] = false;
    if (IO_GetCurrentKey() == key) IO_SetCurrentKey(0);
}

void IO_OnChar(uint32_t c)
{
    IO_SetLastChar(c);
    std::string text = IO_GetInputString();
    if (c == 8) {
        // Drop the last UTF-8 sequence.
        while (!text.empty() && (uint8_t(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
    } else if (c >= 32 && c != 127 && c < 0x110000) {
        char buf[5] = {};
        if (c < 0x80) {
            buf[0] = char(c);
        } else if (c < 0x800) {
            buf[0] = char(0xC0 | (c >> 6));
            buf[1] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            buf[0] = char(0xE0 | (c >> 12));
            buf[1] = char(0x80 | ((c >> 6) & 0x3F));
            buf[2] = char(0x80 | (c & 0x3F));
        } else {
            buf[0] = char(0xF0 | (c >> 18));
            buf[1] = char(0x80 | ((c >> 12) & 0x3F));
            buf[2] = char(0x80 | ((c >> 6) & 0x3F));
            buf[3] = char(0x80 | (c & 0x3F));
        }
        text += buf;
    } else {
        return;
    }
    IO_SetInputString(text.c_str());
}

void IO_OnMouseMove(int32_t x, int32_t y)
{
    s_in.mouseX = x;
    s_in.mouseY = y;
}

void IO_OnMouseDown(int32_t button)
{
    if (!ValidButton(button)) return;
    if (!s_in.buttonHeld[button]) s_in.buttonWentDown[button] = true;
    s_in.buttonHeld[button] = true;
    IO_SetMouseButton(button);
    IO_SetMouseLastButton(button);
}

// Releasing the held button hands "the held button" to another one still down.
void IO_OnMouseUp(int32_t button)
{
    if (!ValidButton(button)) return;
    if (s_in.buttonHeld[button]) s_in.buttonWentUp[button] = true;
    s_in.buttonHeld[button] = false;
    if (IO_GetMouseButton() == button) {
        int32_t held = 0;
        for (int32_t b = 1; b < kIOMouseButtons && !held; ++b)
            if (s_in.buttonHeld[b]) held = b;
        IO_SetMouseButton(held);
    }
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y)
{
    IO_OnMouseMove(x, y);
    IO_OnMouseDown(button);
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y)
{
    IO_OnMouseMove(x, y);
    IO_OnMouseUp(button);
}

void IO_ClearKeyboardState()
{
    std::memset(s_in.keyHeld, 0, sizeof s_in.keyHeld);
    std::memset(s_in.keyWentDown, 0, sizeof s_in.keyWentDown);
    std::memset(s_in.keyWentUp, 0, sizeof s_in.keyWentUp);
    std::memset(s_in.keyPressed, 0, sizeof s_in.keyPressed);
    std::memset(s_in.keyReleased, 0, sizeof s_in.keyReleased);
    s_in.anyPressed = s_in.anyReleased = false;
    s_in.modifiers = 0;
    IO_SetCurrentKey(0);
}

void IO_ClearMouseState(int32_t device)
{
    if (device != 0) return;
    std::memset(s_in.buttonHeld, 0, sizeof s_in.buttonHeld);
    std::memset(s_in.buttonWentDown, 0, sizeof s_in.buttonWentDown);
    std::memset(s_in.buttonWentUp, 0, sizeof s_in.buttonWentUp);
    std::memset(s_in.buttonPressed, 0, sizeof s_in.buttonPressed);
    std::memset(s_in.buttonReleased, 0, sizeof s_in.buttonReleased);
    s_in.wheelUp = s_in.wheelDown = s_in.wheelUpPending = s_in.wheelDownPending = false;
    IO_SetMouseButton(0);
}

void IO_OnWheelUp() { s_in.wheelUpPending = true; }
void IO_OnWheelDown() { s_in.wheelDownPending = true; }

// A press and release between two polls still counts as pressed and released in the next frame,
// so a quick tap is never lost.
void IO_Poll()
{
    s_in.anyPressed = s_in.anyReleased = false;
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        s_in.keyPressed[k] = s_in.keyWentDown[k];
        s_in.keyReleased[k] = s_in.keyWentUp[k];
        s_in.anyPressed |= s_in.keyPressed[k];
        s_in.anyReleased |= s_in.keyReleased[k];
        s_in.keyWentDown[k] = s_in.keyWentUp[k] = false;
    }
    for (int32_t b = 0; b < kIOMouseButtons; ++b) {
        s_in.buttonPressed[b] = s_in.buttonWentDown[b];
        s_in.buttonReleased[b] = s_in.buttonWentUp[b];
        s_in.buttonWentDown[b] = s_in.buttonWentUp[b] = false;
    }
    s_in.wheelUp = s_in.wheelUpPending;
    s_in.wheelDown = s_in.wheelDownPending;
    s_in.wheelUpPending = s_in.wheelDownPending = false;
}

void IO_Clear()
{
    s_in = InputState();
    IO_ResetInput();
}

bool IO_KeyDown(int32_t key) { return ValidKey(key) && s_in.keyHeld[key]; }
bool IO_KeyPressed(int32_t key) { return ValidKey(key) && s_in.keyPressed[key]; }
bool IO_KeyReleased(int32_t key) { return ValidKey(key) && s_in.keyReleased[key]; }
bool IO_ButtonDown(int32_t b) { return ValidButton(b) && s_in.buttonHeld[b]; }
bool IO_ButtonPressed(int32_t b) { return ValidButton(b) && s_in.buttonPressed[b]; }
bool IO_ButtonReleased(int32_t b) { return ValidButton(b) && s_in.buttonReleased[b]; }
bool IO_WheelUp() { return s_in.wheelUp; }
bool IO_WheelDown() { return s_in.wheelDown; }
int32_t IO_GetMouseX() { return s_in.mouseX; }
int32_t IO_GetMouseY() { return s_in.mouseY; }
int32_t IO_GetModifiers() { return s_in.modifiers; }

void IO_SetPointTest(IOPointTest test) { s_pointTest = test; }
void IO_SetPointerSource(IOPointerSource source) { s_pointer = source; }
void IO_SetWindowPointer(IOPointerSource source) { s_windowPointer = source; }

void Input_PerformKeyEvent(int32_t type, int32_t subtype)
{
    if (!Run_HasListeners(type, subtype)) {
        Run_TakePassStamp();
        return;
    }
    const int64_t stamp = Run_TakePassStamp();
    Run_WalkEventList(type, subtype, stamp, [type, subtype](CInstance* i) { Run_PerformEvent(i, type, subtype); });
}

void Input_PerformMouseEvent(int32_t subtype) { Input_PerformKeyEvent(6, subtype); }

void Input_PerformMouseEventAtPointer(int32_t subtype)
{
    const int64_t stamp = Run_TakePassStamp();
    if (!Run_HasListeners(6, subtype)) return;
    float x = 0, y = 0;
    PointerPosition(&x, &y);
    Run_WalkEventList(6, subtype, stamp, [subtype, x, y](CInstance* i) {
        if (PointHits(i, x, y)) Run_PerformEvent(i, 6, subtype);
    });
}

// Keys 0 to 7 never raise their own events; "no key" (subtype 0) fires in every frame without a
// held key, and key press / key release 0 in every frame without a press / release.
void HandleKeyboard()
{
    bool anyDown = s_in.anyPressed, anyPressed = s_in.anyPressed, anyReleased = s_in.anyReleased;
    for (int32_t k = 0; k < kIOKeyCount; ++k) anyDown |= s_in.keyHeld[k];
    for (int32_t k = 8; k < kIOKeyCount; ++k) {
        if (s_in.keyHeld[k] || s_in.keyPressed[k]) {
            Input_PerformKeyEvent(5, k);
            anyDown = true;
        }
        if (s_in.keyPressed[k]) {
            Input_PerformKeyEvent(9, k);
            anyPressed = true;
        }
        if (s_in.keyReleased[k]) {
            Input_PerformKeyEvent(10, k);
            anyReleased = true;
        }
    }
    Input_PerformKeyEvent(5, anyDown ? 1 : 0);
    Input_PerformKeyEvent(9, anyPressed ? 1 : 0);
    Input_PerformKeyEvent(10, anyReleased ? 1 : 0);
}

// Per button: pressed (local then global), then held (local then global), then released; "no
// button" at the pointer when none is held or pressed; then enter / leave, then the wheel.
void HandleMouse()
{
    for (int32_t b = 1; b <= 3; ++b) {
        if (s_in.buttonPressed[b]) {
            Input_PerformMouseEventAtPointer(3 + b);
            Input_PerformMouseEvent(52 + b);
        }
    }
    bool anyButton = false;
    for (int32_t b = 1; b <= 3; ++b) {
        if (s_in.buttonHeld[b] || s_in.buttonPressed[b]) {
            anyButton = true;
            Input_PerformMouseEventAtPointer(b - 1);
            Input_PerformMouseEvent(49 + b);
        }
    }
    if (!anyButton) Input_PerformMouseEventAtPointer(3);
    for (int32_t b = 1; b <= 3; ++b) {
        if (s_in.buttonReleased[b]) {
            Input_PerformMouseEventAtPointer(6 + b);
            Input_PerformMouseEvent(55 + b);
        }
    }
    Input_UpdateMouseOver();
    if (s_in.wheelUp) Input_PerformMouseEvent(60);
    if (s_in.wheelDown) Input_PerformMouseEvent(61);
}

void Input_UpdateMouseOver()
{
    const bool enter = Run_HasListeners(6, 10), leave = Run_HasListeners(6, 11);
    const int64_t s = Run_TakePassStamp();
    if (enter || leave) {
        float x = 0, y = 0;
        PointerPosition(&x, &y);
        auto update = [s, x, y](CInstance* i) {
            // Stamped so that an instance in both lists is updated once.
            if (i->createdStamp >= s) return;
            i->createdStamp = s;
            const int16_t now = PointHits(i, x, y) ? 1 : 2;
            int16_t& state = MouseOverState(i);
            state = int16_t((((state & 3) ^ now) << 2) | now);
        };
        Run_WalkEventList(6, 10, s - 1, update);
        Run_WalkEventList(6, 11, s - 1, update);
    }
    const int64_t sEnter = Run_TakePassStamp();
    if (enter)
        Run_WalkEventList(6, 10, sEnter, [](CInstance* i) {
            if ((MouseOverState(i) & 5) == 5) Run_PerformEvent(i, 6, 10);
        });
    const int64_t sLeave = Run_TakePassStamp();
    if (leave)
        Run_WalkEventList(6, 11, sLeave, [](CInstance* i) {
            if ((MouseOverState(i) & 10) == 10) Run_PerformEvent(i, 6, 11);
        });
}
