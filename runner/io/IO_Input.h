// The input variables scripts read and write (keyboard_key, keyboard_lastkey, keyboard_lastchar,
// keyboard_string, mouse_button, mouse_lastbutton): getters and setters over the frame state of
// IO_State.h. Setters out of range do nothing.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

int32_t IO_GetMouseButton();
// 1 to 5; other values do nothing.
void IO_SetMouseButton(int32_t button);
int32_t IO_GetMouseLastButton();
void IO_SetMouseLastButton(int32_t button);
int32_t IO_GetCurrentKey();
// 0 to 255; other values keep the old key.
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
// Any value; the pending held key is zeroed so the next frame reports keyboard_key 0.
void IO_SetLastKey(int32_t key);
// The last character (a UTF-16 unit).
uint32_t IO_GetLastChar();
void IO_SetLastChar(uint32_t code);
// The keyboard string as UTF-8.
std::string IO_GetInputString();
// Decodes UTF-8 and keeps at most 1024 characters; frame and pending string both.
void IO_SetInputString(const char* text);
// Back to the start state (no button, no key, no text).
void IO_ResetInput();
