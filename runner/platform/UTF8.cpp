#include "runner/platform/UTF8.h"
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return (lead & 0x20) ? 3 : 2;
}

// Decodes one sequence at s; *used receives the bytes consumed (never the terminator).
uint32_t Decode(const unsigned char* s, int* used)
{
    unsigned char lead = s[0];
    int length = SequenceLength(lead);
    if (length == 1) {
        *used = lead ? 1 : 0;
        return lead;
    }
    uint32_t cp = length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (int i = 1; i < length; ++i) {
        if (s[i] == 0) {   // cut short: stop on the terminator
            *used = i;
            return kReplacement;
        }
        cp = (cp << 6) | (s[i] & 0x3Fu);
    }
    *used = length;
    return cp;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The case tables: one "C.UTF-8" locale object made on first use and kept for the run (the
// process locale may be "C", where the wide-character functions know only ASCII). Without that
// locale only ASCII letters map.
locale_t CaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}
}

uint32_t UTF8_ToUpper(uint32_t cp)
{
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    if (cp > 0xFFFF) return cp;
    locale_t l = CaseLocale();
    if (!l || !iswlower_l(wint_t(cp), l)) return cp;
    return uint32_t(towupper_l(wint_t(cp), l));
}

uint32_t UTF8_ToLower(uint32_t cp)
{
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    if (cp > 0xFFFF) return cp;
    locale_t l = CaseLocale();
    if (!l || !iswupper_l(wint_t(cp), l)) return cp;
    return uint32_t(towlower_l(wint_t(cp), l));
}

int UTF8_Encode(char* buffer, uint32_t cp)
{
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

void UTF8_PutChar(char** cursor, uint32_t cp) { *cursor += UTF8_Encode(*cursor, cp); }

uint32_t UTF8_GetChar(const char** cursor)
{
    int used = 0;
    uint32_t cp = Decode(reinterpret_cast<const unsigned char*>(*cursor), &used);
    *cursor += used;
    return cp;
}

uint32_t UTF8_GetChar(char** cursor)
{
    const char* c = *cursor;
    uint32_t cp = UTF8_GetChar(&c);
    *cursor = const_cast<char*>(c);
    return cp;
}

uint32_t UTF8_PeekChar(const char* text)
{
    int used = 0;
    return Decode(reinterpret_cast<const unsigned char*>(text), &used);
}

// Counts continuation bytes eight at a time over the text's own bytes only: the length is found
// first, so no word read reaches past the terminator (or the end of the block holding the text).
int UTF8_Length(const char* text)
{
    size_t n = std::strlen(text);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t continuation = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        // A continuation byte has bit 7 set and bit 6 clear.
        continuation += size_t(__builtin_popcountll(w & ~(w << 1) & 0x8080808080808080ull));
    }
    for (; i < n; ++i) continuation += IsContinuation(s[i]);
    return int(n - continuation);
}

int UTF8_CompareNoCase(const char* a, const char* b)
{
    for (;;) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        if (ca == 0 || UTF8_ToLower(ca) != UTF8_ToLower(cb)) return int(ca) - int(cb);
    }
}

int UTF8_CompareN(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        if (ca != cb) return int(ca) - int(cb);
        if (ca == 0) return 0;
    }
    return 0;
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2)
{
    const char* p = text + std::strlen(text);
    for (;;) {
        uint32_t cp = UTF8_PeekChar(p);
        if (cp == c1 || cp == c2) return p;
        if (p == text) return nullptr;
        do --p;
        while (p > text && IsContinuation(static_cast<unsigned char>(*p)));
    }
}
