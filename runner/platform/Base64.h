// Standard base64 (RFC 4648 alphabet, '=' filling the last group of four).
#pragma once
#include <cstddef>

// Writes 4 characters per 3 bytes (the last group padded with '=') and a terminating zero, so the
// output needs 4 * ceil(n / 3) + 1 bytes. A smaller buffer is reported through the error report;
// nothing is written beyond size (the output is then the empty text when size > 0). Answers
// whether the text was written.
bool Base64_Encode(const void* bytes, int n, char* out, int size);
// Decodes four characters to three bytes, writing at most size bytes; stops at the first '=' or
// the first character outside the alphabet (the terminator included); a final group of 2 or 3
// characters gives 1 or 2 bytes. Answers the number of bytes written.
int Base64_Decode(const char* text, void* out, int size);
// 3 per group before the last group of four, plus the alphabet characters of the last group after
// its first one, up to the first '=' or other character.
int Base64_DecodedLength(const char* text);
