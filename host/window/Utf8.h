// Decoding of the UTF-8 text the platform's text input delivers (keyboard, IME, compose keys).
// The text comes from outside the program, so every sequence is checked: truncated, overlong,
// surrogate and out-of-range sequences are skipped, never read past the end.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes up to len bytes of s (stopping early at a NUL byte), calling fn(codepoint, user) for each
// valid code point. Returns the number of code points delivered.
size_t Window_DecodeUtf8(const char* s, size_t len, void (*fn)(uint32_t codepoint, void* user), void* user);
