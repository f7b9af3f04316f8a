// Decodes arbitrary bytes as a script text: every UTF-8 routine must stay inside the text (the
// text sits in a block of exactly its size, so any read past the terminator is caught).
#include "runner/platform/UTF8.h"
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz_utf8 {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte (when present) picks the code points searched for and the compare length.
    uint8_t control = size ? data[0] : 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char* s = text.data();
    size_t length = std::strlen(s);

    int points = 0;
    for (const char* c = s; *c;) {
        const char* before = c;
        uint32_t cp = UTF8_GetChar(&c);
        if (c <= before || c > s + length) __builtin_trap();   // always moves forward, never past the end
        if (UTF8_PeekChar(before) != cp) __builtin_trap();
        char encoded[4];
        if (UTF8_Encode(encoded, cp) < 1) __builtin_trap();
        ++points;
    }
    // The lead-byte count and the decode loop may differ on malformed text, but both stay bounded.
    int counted = UTF8_Length(s);
    if (counted < 0 || size_t(counted) > length || points > int(length)) __builtin_trap();

    const char* found = UTF8_FindLastOf(s, control, uint32_t(control) << 4);
    if (found && (found < s || found > s + length)) __builtin_trap();
    const char* half = s + length / 2;
    UTF8_CompareNoCase(s, half);
    UTF8_CompareNoCase(half, s);
    UTF8_CompareN(s, half, control);
    return 0;
}

}  // namespace fuzz_utf8
