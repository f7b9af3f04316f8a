// Input state that scripts read and write through the built-in variables: the held and last mouse
// button, the held and last key, the last character typed and the typed text. The event pump fills
// it; scripts may overwrite it.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

int32_t IO_GetMouseButton();
void IO_SetMouseButton(int32_t button);
int32_t IO_GetMouseLastButton();
void IO_SetMouseLastButton(int32_t button);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// The last character as a code point.
uint32_t IO_GetLastChar();
void IO_SetLastChar(uint32_t codePoint);
// The typed text, UTF-8.
std::string IO_GetInputString();
// Decodes UTF-8 text and keeps its first 1024 characters.
void IO_SetInputString(const char* text);
// Back to the start state (no button, no key, no text).
void IO_ResetInput();
