// Helpers shared by the string built-in files (Function_String*.cpp); not a module interface.
//
// Character stepping follows the lead-byte rule every string built-in shares: a byte below 0x80 is
// one character, 0xF0-0xF7 starts four bytes, any other byte of 0x80 or above three when its bit 0x20
// is set and two otherwise (stray continuation bytes included). Texts are NUL-terminated and the
// terminator is never stepped over, even when a lead byte promises more bytes than are left.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/TextBuilder.h"

namespace string_text {

// Longest text a string built-in makes (256 MiB); longer results are refused with a script error
// instead of exhausting memory.
constexpr int64_t kMaxResultBytes = int64_t(1) << 28;

inline int LeadLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    return (lead & 0x20) ? 3 : 2;
}

// The start of the character after the one at p; p itself at the terminator, and the terminator
// when the character is cut short by it.
inline const char* Next(const char* p)
{
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    if (s[0] < 0x80) return s[0] ? p + 1 : p;
    int n = LeadLength(s[0]);
    for (int i = 1; i < n; ++i)
        if (!s[i]) return p + i;
    return p + n;
}

// Steps over up to count characters; *stepped receives how many were stepped (fewer when the
// terminator came first).
inline const char* Skip(const char* p, int64_t count, int64_t* stepped = nullptr)
{
    int64_t k = 0;
    if (count >= 16) {
        // The characters to step over lie within their count's four bytes each: ASCII runs there go
        // 32 or eight bytes at a time (the bytes up to end hold no terminator).
        const char* end = p + strnlen(p, size_t(count < (int64_t(1) << 40) ? count : (int64_t(1) << 40)) * 4);
        while (count - k >= 8 && end - p >= 8) {
            uint64_t w;
            if (count - k >= 32 && end - p >= 32) {
                uint64_t q[4];
                std::memcpy(q, p, 32);
                if (!((q[0] | q[1] | q[2] | q[3]) & 0x8080808080808080ull)) {
                    p += 32;
                    k += 32;
                    continue;
                }
            }
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) {
                p = Next(p);
                ++k;
            } else {
                p += 8;
                k += 8;
            }
        }
    }
    while (k < count && *p) {
        p = Next(p);
        ++k;
    }
    if (stepped) *stepped = k;
    return p;
}

// Steps from p (a character start or the text's end) to the start of the character before it: back
// over continuation bytes (top bits 10) to a byte that is not one, or to the text's first byte.
inline const char* Prev(const char* begin, const char* p)
{
    if (p <= begin) return begin;
    do --p;
    while (p > begin && (static_cast<unsigned char>(*p) & 0xC0) == 0x80);
    return p;
}

// Advances the character start p (by the lead-byte rule) until it reaches or passes target; ASCII
// runs go eight bytes at a time.
inline const char* StepTo(const char* p, const char* target)
{
    while (p < target) {
        if (target - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (!(w & 0x8080808080808080ull)) {
                p += 8;
                continue;
            }
        }
        p = Next(p);
    }
    return p;
}

// The first place at or after the character start p where the n bytes of sub stand at a character
// start, or null. Candidates come from memmem; one inside a character is passed over.
inline const char* FindAtCharStart(const char* p, const char* end, const char* sub, size_t n)
{
    while (size_t(end - p) >= n) {
        const char* c = static_cast<const char*>(memmem(p, size_t(end - p), sub, n));
        if (!c) return nullptr;
        p = StepTo(p, c);
        if (p == c) return c;
    }
    return nullptr;
}

// The pinned records of the empty text (byte 0) and of each ASCII character (bytes 1..127), made
// by the compiler (constant initialisation: no guard, no start-up order): strings are immutable and
// a pinned record is never counted nor freed, so every one-character result of an ASCII text shares
// one instead of allocating a record and a text.
template <size_t... I>
struct ShortAsciiTable {
    char text[sizeof...(I)][2] = {{char(I), '\0'}...};
    SharedString records[sizeof...(I)] = {
        {text[I], kSharedStringPinnedCount, int32_t((I ? 1u : 0u) | kSharedStringConstBit)}...};
};
template <size_t... I>
ShortAsciiTable<I...> ShortAsciiTableOf(std::index_sequence<I...>);
extern decltype(ShortAsciiTableOf(std::make_index_sequence<128>())) g_ShortAsciiStrings;

// The pinned record of the empty text (byte 0) or of one ASCII character (bytes 1..127).
inline SharedString* ShortAsciiString(unsigned char byte) { return &g_ShortAsciiStrings.records[byte & 0x7F]; }

// Sets result to a copy of len bytes of text.
inline void SetResult(RValue& result, const char* text, size_t len)
{
    RValue_Free(&result);
    if (len == 0)
        result.str = ShortAsciiString(0);
    else if (len == 1 && static_cast<unsigned char>(text[0]) - 1u < 0x7Fu)
        result.str = ShortAsciiString(static_cast<unsigned char>(text[0]));
    else
        result.str = SharedString_CreateN(text, uint32_t(len));
    result.flags = 0;
    result.kind = VALUE_STRING;
}

// A text being built in a memory-manager block; freed unless handed to a result (a script error
// raised while building unwinds through here).
class Output {
public:
    Output() = default;
    ~Output() { TextBuilder_Free(&m_b); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for n more bytes; a text beyond kMaxResultBytes or a block that cannot be had raises
    // "<name> :: the result would be too long".
    char* Reserve(int64_t n, const char* name)
    {
        char* end = int64_t(m_b.length) + n <= kMaxResultBytes ? TextBuilder_Reserve(&m_b, n) : nullptr;
        if (!end) VM_Error("%s :: the result would be too long", name);
        return end;
    }
    void Append(const char* text, size_t len, const char* name)
    {
        if (!len) return;
        char* end = Reserve(int64_t(len), name);
        if (!end) return;
        std::memcpy(end, text, len);
        m_b.length += int32_t(len);
        m_b.text[m_b.length] = '\0';
    }
    void Append(const char* text, const char* name) { Append(text, std::strlen(text), name); }
    void Byte(char c, const char* name) { Append(&c, 1, name); }
    int32_t Length() const { return m_b.length; }
    // Drops the last n bytes.
    void Drop(int32_t n)
    {
        if (n > m_b.length) n = m_b.length;
        if (n <= 0) return;
        m_b.length -= n;
        m_b.text[m_b.length] = '\0';
    }
    const char* Text() const { return TextBuilder_Text(&m_b); }
    // Hands the text to result as a new string value (the empty string when nothing was added).
    void Finish(RValue& result)
    {
        int32_t len = m_b.length;
        char* text = TextBuilder_Detach(&m_b);
        if (!text) {
            SetResult(result, "", 0);
            return;
        }
        RValue_SetStringAdopt(&result, text, uint32_t(len));
    }

private:
    TextBuilder m_b{nullptr, 0, 0};
};

} // namespace string_text
