// The input state the main window's messages leave (see IO_Events.h).
#include "runner/io/IO_Events.h"

#include <cstring>
#include <string>

#include "runner/io/IO_Input.h"

namespace {

constexpr int32_t kKeyCount = 256;
constexpr int32_t kButtonCount = 6;  // index 1-5

struct InputState {
    bool down[kKeyCount];
    bool pressed[kKeyCount];
    bool released[kKeyCount];
    bool button[kButtonCount];
    int32_t mouseX, mouseY;
    bool wheelUp, wheelDown;
    int32_t modifiers;
};
InputState s_in{};

bool ValidKey(int32_t key) { return key >= 0 && key < kKeyCount; }
bool ValidButton(int32_t b) { return b >= 1 && b <= 5; }

}  // namespace

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat) {
    if (!ValidKey(key)) return;
    s_in.modifiers = modifiers;
    if (!s_in.down[key] && !repeat) s_in.pressed[key] = true;
    s_in.down[key] = true;
    IO_SetCurrentKey(key);
    IO_SetLastKey(key);
}

void IO_OnKeyUp(int32_t key, int32_t modifiers) {
    if (!ValidKey(key)) return;
    s_in.modifiers = modifiers;
    if (s_in.down[key]) s_in.released[key] = true;
    s_in.down[key] = false;
    if (IO_GetCurrentKey() == key) IO_SetCurrentKey(0);
}

// Backspace takes the last character off the typed text; other control characters are only the
// last character.
void IO_OnChar(uint32_t c) {
    IO_SetLastChar(c);
    std::string text = IO_GetInputString();
    if (c == 8) {
        // Drop the last UTF-8 sequence.
        while (!text.empty() && (uint8_t(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
    } else if (c >= 32 && c != 127) {
        char buf[5] = {};
        if (c < 0x80) buf[0] = char(c);
        else if (c < 0x800) buf[0] = char(0xC0 | (c >> 6)), buf[1] = char(0x80 | (c & 0x3F));
        else if (c < 0x10000) buf[0] = char(0xE0 | (c >> 12)), buf[1] = char(0x80 | ((c >> 6) & 0x3F)), buf[2] = char(0x80 | (c & 0x3F));
        else if (c < 0x110000)
            buf[0] = char(0xF0 | (c >> 18)), buf[1] = char(0x80 | ((c >> 12) & 0x3F)), buf[2] = char(0x80 | ((c >> 6) & 0x3F)),
            buf[3] = char(0x80 | (c & 0x3F));
        text += buf;
    } else {
        return;
    }
    IO_SetInputString(text.c_str());
}

void IO_OnMouseMove(int32_t x, int32_t y) {
    s_in.mouseX = x;
    s_in.mouseY = y;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    IO_OnMouseMove(x, y);
    if (!ValidButton(button)) return;
    s_in.button[button] = true;
    IO_SetMouseButton(button);
    IO_SetMouseLastButton(button);
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    IO_OnMouseMove(x, y);
    if (!ValidButton(button)) return;
    s_in.button[button] = false;
    if (IO_GetMouseButton() == button) {
        // Another button still held becomes the held one.
        int32_t held = 0;
        for (int32_t b = 1; b <= 5 && !held; ++b)
            if (s_in.button[b]) held = b;
        IO_SetMouseButton(held);
    }
}

void IO_OnWheelUp() { s_in.wheelUp = true; }
void IO_OnWheelDown() { s_in.wheelDown = true; }

void IO_ClearKeyboardState() {
    std::memset(s_in.down, 0, sizeof s_in.down);
    std::memset(s_in.pressed, 0, sizeof s_in.pressed);
    std::memset(s_in.released, 0, sizeof s_in.released);
    s_in.modifiers = 0;
    IO_SetCurrentKey(0);
}

void IO_ClearMouseState(int32_t device) {
    if (device != 0) return;  // only device 0 is fed by the window
    std::memset(s_in.button, 0, sizeof s_in.button);
    s_in.wheelUp = s_in.wheelDown = false;
    IO_SetMouseButton(0);
}

void IO_Clear() {
    IO_ClearKeyboardState();
    IO_ClearMouseState(0);
    IO_ResetInput();
}

bool IO_KeyIsDown(int32_t key) { return ValidKey(key) && s_in.down[key]; }
bool IO_KeyPressed(int32_t key) { return ValidKey(key) && s_in.pressed[key]; }
bool IO_KeyReleased(int32_t key) { return ValidKey(key) && s_in.released[key]; }
bool IO_MouseButtonIsDown(int32_t button) { return ValidButton(button) && s_in.button[button]; }
int32_t IO_GetMouseX() { return s_in.mouseX; }
int32_t IO_GetMouseY() { return s_in.mouseY; }
bool IO_GetWheelUp() { return s_in.wheelUp; }
bool IO_GetWheelDown() { return s_in.wheelDown; }
int32_t IO_GetModifiers() { return s_in.modifiers; }

void IO_EndStep() {
    std::memset(s_in.pressed, 0, sizeof s_in.pressed);
    std::memset(s_in.released, 0, sizeof s_in.released);
    s_in.wheelUp = s_in.wheelDown = false;
}
