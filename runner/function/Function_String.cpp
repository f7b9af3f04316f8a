// String conversion and formatting, character access and search.
#include "runner/function/Function_String.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/BuiltinRealForm.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Run.h"
#include "runner/function/StringText.h"
#include "runner/gc/ScriptArray.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/UTF8.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueText.h"

using namespace string_text;

namespace {

// Sets result to the value text of v (a string value's own text, shared).
void SetValueText(RValue& result, const RValue* v)
{
    if (v->Kind() == VALUE_STRING) {
        if (&result != v) RValue_Assign(&result, v);
        if (!result.str) SetResult(result, "", 0);
        return;
    }
    char start[256];
    start[0] = '\0';
    struct Text {
        char* buffer;
        char* cursor;
        int32_t capacity;
        char* start;
        ~Text()
        {
            if (buffer != start) MemoryManager_Free(buffer);
        }
    } t{start, start, int32_t(sizeof start), start};
    RValue_AppendText(&t.cursor, &t.buffer, &t.capacity, v, start);
    SetResult(result, t.buffer, size_t(t.cursor - t.buffer));
}

// The placeholder values of string and show_debug_message: the texts of args[first..argc).
std::vector<std::string> ArgumentTexts(RValue* args, int32_t first, int32_t argc)
{
    std::vector<std::string> values;
    values.reserve(size_t(argc - first));
    for (int32_t i = first; i < argc; ++i) values.emplace_back(KZGS(args, i));
    return values;
}

inline void StringSetReal(RValue& result, double d) { RValue_SetReal(&result, d); }

// The n bytes of sub stand at p, inside [p, end).
inline bool MatchAt(const char* p, const char* end, const char* sub, size_t n)
{
    return size_t(end - p) >= n && std::memcmp(p, sub, n) == 0;
}

// Searching backward from the character start p (numbered pos) down to position 1; 0 when nothing
// matches.
double SearchBackward(const char* begin, const char* end, const char* p, int64_t pos, const char* sub, size_t n)
{
    for (;;) {
        if (MatchAt(p, end, sub, n)) return double(pos);
        if (p == begin || pos <= 1) return 0.0;
        p = Prev(begin, p);
        --pos;
    }
}

} // namespace

constinit decltype(string_text::ShortAsciiTableOf(std::make_index_sequence<128>())) string_text::g_ShortAsciiStrings;

// ---- conversion and formatting ------------------------------------------------------------------

// string(value) or string(format, value0, ...). Called with nothing, the missing value reads as
// undefined.
void F_string(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        SetResult(result, "undefined", 9);
        return;
    }
    if (argc > 1 && args[0].Kind() == VALUE_STRING) {
        std::string text = Text_FormatPlaceholders(KZGS(args, 0), ArgumentTexts(args, 1, argc));
        SetResult(result, text.data(), text.size());
        return;
    }
    SetValueText(result, &args[0]);
}

void F_string_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    if (in.args[0].Kind() != VALUE_STRING) {
        VM_Error("string_ext :: argument 0 is not a string");
        return;
    }
    if (in.args[1].Kind() != VALUE_ARRAY) {
        VM_Error("string_ext :: argument 1 is not an array");
        return;
    }
    std::vector<std::string> values;
    if (ScriptArray* array = in.args[1].arr) {
        const int32_t n = Array_GetLength(array);
        values.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) values.emplace_back(KZGS(Array_GetItemAddress(array, i), 0));
    }
    std::string text = Text_FormatPlaceholders(KZGS(in.args, 0), values);
    SetResult(result, text.data(), text.size());
}

// string_format(value, total, decimals): "%<width>.<decimals>f" with width = total + decimals (+1
// for the point). The text is measured first and then printed into a block of that size, so large
// magnitudes (1e308 has 309 digits) are never cut; an absurd width is refused rather than
// allocated.
void F_string_format(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    if (in.args[0].Kind() == VALUE_STRING) {
        SetValueText(result, &in.args[0]);
        return;
    }
    const double value = KZGR(in.args, 0);
    int64_t total = KZGI32(in.args, 1);
    int64_t decimals = KZGI32(in.args, 2);
    if (total < 0) total = 0;
    if (decimals < 0) decimals = 0;
    const int64_t width = total + decimals + (decimals > 0 ? 1 : 0);
    if (width > kMaxResultBytes || decimals > kMaxResultBytes) {
        VM_Error("string_format :: the result would be too long");
        return;
    }
    const int length = std::snprintf(nullptr, 0, "%*.*f", int(width), int(decimals), value);
    if (length < 0 || length > kMaxResultBytes) {
        VM_Error("string_format :: the result would be too long");
        return;
    }
    auto* text = static_cast<char*>(MemoryManager_Alloc(uint64_t(length) + 1, __FILE__, __LINE__, false));
    if (!text) {
        VM_Error("string_format :: the result would be too long");
        return;
    }
    std::snprintf(text, size_t(length) + 1, "%*.*f", int(width), int(decimals), value);
    RValue_SetStringAdopt(&result, text, uint32_t(length));
}

void F_typeof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    if (in.args[0].Kind() == VALUE_UNSET) {
        VM_Error("typeof : argument is unset");
        return;
    }
    const char* name = RValue_KindName(&in.args[0]);
    SetResult(result, name, std::strlen(name));
}

// ---- character access -----------------------------------------------------------------------------

void F_string_length(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    StringSetReal(result, double(UTF8_Length(KZGS(in.args, 0))));
}

void F_string_byte_length(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    StringSetReal(result, double(std::strlen(KZGS(in.args, 0))));
}

// Positions below 1 read the first byte, positions past the end the last one; the empty text has no
// byte to read and gives 0.
void F_string_byte_at(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const int64_t n = int64_t(std::strlen(s));
    int64_t i = int64_t(KZGI32(in.args, 1)) - 1;
    if (i < 0) i = 0;
    if (i > n - 1) i = n - 1;
    StringSetReal(result, i < 0 ? 0.0 : double(static_cast<unsigned char>(s[i])));
}

// A zero byte written into the copy ends the text there (texts hold no zero bytes).
void F_string_set_byte_at(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const int64_t n = int64_t(std::strlen(s));
    const int64_t i = int64_t(KZGI32(in.args, 1)) - 1;
    const int32_t byte = KZGI32(in.args, 2);
    if (i < 0 || i >= n) {
        VM_Error("string_set_byte_at : index beyond end of string");
        return;
    }
    std::string copy(s, size_t(n));
    copy[size_t(i)] = char(byte & 0xFF);
    SetResult(result, copy.c_str(), std::strlen(copy.c_str()));
}

namespace {

// How many leading bytes of one string record are known to be ASCII (each byte a character), so
// that stepping a loop through the same string by position costs no scan from its start per step.
// The record is held by a reference while it is remembered: strings are immutable, and a record
// that cannot be freed cannot be replaced by another at the same address.
struct AsciiPrefix {
    SharedString* record = nullptr;
    int64_t known = 0;  // leading bytes checked: all ASCII, none zero
    bool ended = false; // the byte at known is not ASCII or ends the text
    ~AsciiPrefix()
    {
        if (record) SharedString_Release(record);
    }

    // The number of leading ASCII bytes of record's text, checked at least past byte want (fewer
    // when the ASCII run ends first). The record and the position already known: in line.
    int64_t Reach(SharedString* s, int64_t want)
    {
        if (s == record && (known > want || ended)) return known;
        return Extend(s, want);
    }

    [[gnu::noinline]] int64_t Extend(SharedString* s, int64_t want)
    {
        if (s != record) {
            SharedString_AddRef(s);
            if (record) SharedString_Release(record);
            record = s;
            known = 0;
            ended = false;
        }
        if (known > want || ended) return known;
        const auto* t = reinterpret_cast<const unsigned char*>(s->text);
        const int64_t length = int64_t(SharedString_Length(s));
        // Checks ahead of the position asked for (a loop stepping by one then finds it known), in
        // whole words where the text has them.
        const int64_t goal = std::min(length, std::max(want + 1, known * 2 + 64));
        while (known + 8 <= goal) {
            uint64_t w;
            std::memcpy(&w, t + known, 8);
            // A byte of 0x80 or more, or a zero byte (a text cut short), ends the run.
            if ((w & 0x8080808080808080ull) || ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull)) break;
            known += 8;
        }
        while (known < goal && t[known] - 1u < 0x7Fu) ++known;
        if (known < goal || known == length) ended = true;
        return known;
    }
};

thread_local AsciiPrefix t_asciiPrefix;

} // namespace

void F_string_char_at(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const int64_t want = int64_t(KZGI32(in.args, 1)) - 1;
    const RValue* text = &in.args[0];
    if (text->Kind() == VALUE_STRING && text->str && text->str->text) {
        const int64_t at = want > 0 ? want : 0;
        if (at < t_asciiPrefix.Reach(text->str, at)) {
            SetResult(result, s + at, 1);
            return;
        }
    }
    int64_t stepped = 0;
    const char* p = Skip(s, want > 0 ? want : 0, &stepped);
    if (stepped < want || !*p) {
        SetResult(result, "", 0);
        return;
    }
    SetResult(result, p, size_t(Next(p) - p));
}

namespace {

inline void QuickReal(RValue& result, double d)
{
    result.val = d;
    result.flags = 0;
    result.kind = VALUE_REAL;
}

// Quick forms (BuiltinRealForm.h) for a string argument that is a string value (any other kind is
// printed to text by KZGS, which the routine does), and positions given as reals.

bool Q_string_length(RValue& result, const RValue* args, int32_t argc)
{
    if (argc < 1 || args[0].Kind() != VALUE_STRING) return false;
    QuickReal(result, double(UTF8_Length(RValue_StringOrEmpty(&args[0]))));
    return true;
}

// Only a position inside the known ASCII run of the text: a character of one byte, which has a
// pinned one-character record. Every other position (multi-byte characters, past the end, a
// text with no record) goes to the routine.
bool Q_string_char_at(RValue& result, const RValue* args, int32_t argc)
{
    if (argc < 2 || args[0].Kind() != VALUE_STRING || args[1].Kind() != VALUE_REAL) return false;
    SharedString* str = args[0].str;
    if (!str || !str->text) return false;
    // The position as KZGI32 reads a real.
    const int64_t want = int64_t(int32_t(uint32_t(uint64_t(Real_TruncToInt64(args[1].val))))) - 1;
    const int64_t at = want > 0 ? want : 0;
    if (at >= t_asciiPrefix.Reach(str, at)) return false;
    result.str = ShortAsciiString(static_cast<unsigned char>(str->text[at]));
    result.flags = 0;
    result.kind = VALUE_STRING;
    return true;
}

bool Q_ord(RValue& result, const RValue* args, int32_t argc)
{
    if (argc < 1 || args[0].Kind() != VALUE_STRING) return false;
    QuickReal(result, double(UTF8_PeekChar(RValue_StringOrEmpty(&args[0]))));
    return true;
}

} // namespace

void String_RegisterQuickForms()
{
    Code_Function_SetQuickForm(F_string_length, Q_string_length);
    Code_Function_SetQuickForm(F_string_char_at, Q_string_char_at);
    Code_Function_SetQuickForm(F_ord, Q_ord);
}

// -1 when the position lies beyond the character after the last one; 0 at that character (the end).
void F_string_ord_at(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    StringSetReal(result, -1.0);
    const char* s = KZGS(in.args, 0);
    const int64_t want = int64_t(KZGI32(in.args, 1)) - 1;
    int64_t stepped = 0;
    const char* p = Skip(s, want > 0 ? want : 0, &stepped);
    if (stepped < want) return;
    StringSetReal(result, double(UTF8_PeekChar(p)));
}

void F_chr(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const uint32_t code = uint32_t(KZGI32(in.args, 0));
    char bytes[4];
    const int n = code ? UTF8_Encode(bytes, code) : 0;
    SetResult(result, bytes, size_t(n));
}

void F_ansi_char(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const char byte = char(KZGI32(in.args, 0) & 0xFF);
    SetResult(result, &byte, byte ? 1 : 0);
}

void F_ord(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    StringSetReal(result, double(UTF8_PeekChar(KZGS(in.args, 0))));
}

// ---- search (the substring comes first, the searched text second) ----------------------------------

void F_string_pos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* sub = KZGS(in.args, 0);
    const char* s = KZGS(in.args, 1);
    const size_t n = std::strlen(sub);
    const char* end = s + std::strlen(s);
    StringSetReal(result, 0.0);
    const char* at = FindAtCharStart(s, end, sub, n);
    if (!at) return;
    int64_t pos = 1;
    for (const char* p = s; p < at; p = Next(p)) ++pos;
    StringSetReal(result, double(pos));
}

void F_string_pos_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* sub = KZGS(in.args, 0);
    const char* s = KZGS(in.args, 1);
    int64_t start = KZGI32(in.args, 2);
    StringSetReal(result, 0.0);
    const size_t n = std::strlen(sub);
    const size_t len = std::strlen(s);
    if (start < 0 || len < n) return;
    if (start == 0) start = 1;
    int64_t stepped = 0;
    const char* p = Skip(s, start - 1, &stepped);
    int64_t pos = stepped + 1;
    const char* end = s + len;
    for (;;) {
        if (MatchAt(p, end, sub, n)) {
            StringSetReal(result, double(pos));
            return;
        }
        if (!*p) return;
        p = Next(p);
        ++pos;
    }
}

void F_string_last_pos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* sub = KZGS(in.args, 0);
    const char* s = KZGS(in.args, 1);
    StringSetReal(result, 0.0);
    const size_t n = std::strlen(sub);
    const size_t len = std::strlen(s);
    if (len == 0 || len < n) return;
    const char* end = s + len;
    StringSetReal(result, SearchBackward(s, end, Prev(s, end), UTF8_Length(s), sub, n));
}

void F_string_last_pos_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* sub = KZGS(in.args, 0);
    const char* s = KZGS(in.args, 1);
    const int64_t start = KZGI32(in.args, 2);
    StringSetReal(result, 0.0);
    const size_t n = std::strlen(sub);
    const size_t len = std::strlen(s);
    if (start < 0 || len < n) return;
    int64_t stepped = 0;
    const char* p = Skip(s, start > 1 ? start - 1 : 0, &stepped);
    StringSetReal(result, SearchBackward(s, s + len, p, stepped + 1, sub, n));
}

// Matches may overlap; an empty substring matches at every character.
void F_string_count(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* sub = KZGS(in.args, 0);
    const char* s = KZGS(in.args, 1);
    const size_t n = std::strlen(sub);
    const char* end = s + std::strlen(s);
    int64_t count = 0;
    if (n == 0) {
        count = UTF8_Length(s);
    } else {
        for (const char* p = s; (p = FindAtCharStart(p, end, sub, n)) != nullptr; p = Next(p)) ++count;
    }
    StringSetReal(result, double(count));
}

void F_string_starts_with(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const char* prefix = KZGS(in.args, 1);
    const size_t n = std::strlen(prefix);
    RValue_SetBool(&result, std::strlen(s) >= n && std::memcmp(s, prefix, n) == 0);
}

void F_string_ends_with(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const char* suffix = KZGS(in.args, 1);
    const size_t n = std::strlen(suffix);
    const size_t len = std::strlen(s);
    RValue_SetBool(&result, len >= n && std::memcmp(s + len - n, suffix, n) == 0);
}
