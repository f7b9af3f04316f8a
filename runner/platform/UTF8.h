// UTF-8 coding of script texts. Texts are UTF-8 without validation: the lead byte alone decides a
// sequence's length (below 0x80 one byte, 0xF0 to 0xF7 four, else three when bit 5 is set, else
// two). Decoding never reads past a text's terminating zero: a sequence cut short by the
// terminator decodes as U+FFFD and leaves the cursor on the terminator.
#pragma once
#include <cstdint>

// Writes 1 to 4 bytes (for code points below 0x80, 0x800, 0x10000, else 4); answers the count.
int UTF8_Encode(char* buffer, uint32_t codePoint);
// The same at a cursor, which advances past the written bytes.
void UTF8_PutChar(char** cursor, uint32_t codePoint);
// Decodes the code point at *cursor and advances past it; 0 (cursor unmoved) at the terminator.
uint32_t UTF8_GetChar(const char** cursor);
uint32_t UTF8_GetChar(char** cursor);
// Decodes the code point at text without moving.
uint32_t UTF8_PeekChar(const char* text);
// Number of code points: bytes that are not continuation bytes (0x80 to 0xBF).
int UTF8_Length(const char* text);
// Simple case mapping of one code point by the Unicode tables of the "C.UTF-8" locale, whatever
// locale the process runs under: a lower-case letter to its upper case (ToUpper), an upper-case one
// to its lower case (ToLower); anything else, and every code point above U+FFFF, unchanged.
uint32_t UTF8_ToUpper(uint32_t codePoint);
uint32_t UTF8_ToLower(uint32_t codePoint);
// Code point by code point after lower-casing both (UTF8_ToLower); at the first pair that differs,
// or at the end of a, answers a's code point minus b's (as they stand, not lower-cased).
int UTF8_CompareNoCase(const char* a, const char* b);
// Compares at most n code points exactly: the difference of the first differing pair, else 0.
int UTF8_CompareN(const char* a, const char* b, int n);
// The last position whose code point is c1 or c2, searching backwards from the terminator (which
// a 0 argument matches); null when there is none.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);
