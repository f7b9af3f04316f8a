/*
 * Holds the input variables as plain values and the typed text as a list of decoded characters.
 * Setters store what they are given, and text is converted from UTF-8 on the way in and back on
 * the way out.
 */
#include "runner/io/IO_Input.h"

#include <vector>

#include "runner/platform/UTF8.h"

namespace {
constexpr size_t kInputStringMax = 1024;
int32_t s_mouseButton = 0, s_mouseLastButton = 0;
int32_t s_currentKey = 0, s_lastKey = 0;
uint32_t s_lastChar = 0;
std::vector<uint32_t> s_input;
} // namespace

int32_t IO_GetMouseButton() { return s_mouseButton; }
void IO_SetMouseButton(int32_t b) { s_mouseButton = b; }
int32_t IO_GetMouseLastButton() { return s_mouseLastButton; }
void IO_SetMouseLastButton(int32_t b) { s_mouseLastButton = b; }
int32_t IO_GetCurrentKey() { return s_currentKey; }
void IO_SetCurrentKey(int32_t k) { s_currentKey = k; }
int32_t IO_GetLastKey() { return s_lastKey; }
void IO_SetLastKey(int32_t k) { s_lastKey = k; }
uint32_t IO_GetLastChar() { return s_lastChar; }
void IO_SetLastChar(uint32_t c) { s_lastChar = c; }

std::string IO_GetInputString()
{
    std::string out;
    char buf[8];
    for (uint32_t c : s_input) {
        int n = UTF8_Encode(buf, c);
        // A result of zero or less adds nothing; cast directly, a negative one would become a huge
        // length.
        out.append(buf, (size_t)(n > 0 ? n : 0));
    }
    return out;
}

void IO_SetInputString(const char* text)
{
    // Cleared before the null test, so a null text empties the string.
    s_input.clear();
    if (!text) return;
    const char* p = text;
    while (s_input.size() < kInputStringMax) {
        uint32_t c = UTF8_GetChar(&p);
        if (!c) break;
        s_input.push_back(c);
    }
}

void IO_ResetInput()
{
    s_mouseButton = s_mouseLastButton = s_currentKey = s_lastKey = 0;
    s_lastChar = 0;
    s_input.clear();
}
