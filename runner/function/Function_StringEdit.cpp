// String editing (copy, delete, insert, replace, repeat, case, filters, trimming) and joining,
// splitting and walking strings.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/code/ScriptRuntime.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_String.h"
#include "runner/function/StringText.h"
#include "runner/gc/ScriptArray.h"
#include "runner/platform/UTF8.h"
#include "runner/value/ArgGetters.h"

using namespace string_text;

namespace {

// An optional argument: given and not undefined.
inline bool StringEditGiven(int32_t argc, const RValue* args, int32_t i)
{
    // The index is tested against argc before the slot is read, so a short argument list is never
    // read past its end; an explicit undefined counts as left out.
    return i < argc && RValue_Kind(&args[i]) != VALUE_UNDEFINED;
}

// ---- editing ----------------------------------------------------------------------------------------

// The replacement scan of string_replace and string_replace_all: matches at character starts, never
// overlapping, the replacement text never rescanned.
void Replace(RValue& result, RValue* args, int32_t argc, bool all, const char* name)
{
    BuiltinArgs<3> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const char* sub = KZGS(in.args, 1);
    const char* with = KZGS(in.args, 2);
    const size_t len = std::strlen(s);
    const size_t n = std::strlen(sub);
    // An empty search text has nothing to match, so the text comes back unchanged.
    if (n == 0) {
        SetResult(result, s, len);
        return;
    }
    const size_t withLen = std::strlen(with);
    const char* end = s + len;
    const char* done = s; // copied up to here
    Output out;
    out.Reserve(int64_t(len) + 1, name);
    // For replace_all of "aa" by "b" in "aaa", the match at offset 0 writes "b" and moves p and
    // done to 2; the single "a" left cannot match and is copied as the tail, giving "ba".
    // Searching s and not the output is what keeps inserted text from matching again.
    for (const char* p = s; (p = FindAtCharStart(p, end, sub, n)) != nullptr;) {
        out.Append(done, size_t(p - done), name);
        out.Append(with, withLen, name);
        p += n;
        done = p;
        if (!all) break;
    }
    out.Append(done, size_t(end - done), name);
    out.Finish(result);
}

// Case change of every code point up to U+FFFF that has the other case; the rest is copied as it
// stands (a sequence cut short by the end decodes as U+FFFD).
void ChangeCase(RValue& result, RValue* args, int32_t argc, uint32_t (*map)(uint32_t), const char* name)
{
    BuiltinArgs<1> in(argc, args);
    const char* s = KZGS(in.args, 0);
    Output out;
    char bytes[4];
    for (const char* p = s; *p;) {
        const char* from = p;
        uint32_t cp = UTF8_GetChar(&p);
        if (cp > 0xFFFF) {
            out.Append(from, size_t(p - from), name);
            continue;
        }
        out.Append(bytes, size_t(UTF8_Encode(bytes, map(cp))), name);
    }
    out.Finish(result);
}

// Keeps the characters whose first byte passes keep (multi-byte characters never do).
void Filter(RValue& result, RValue* args, int32_t argc, bool (*keep)(unsigned char), const char* name)
{
    BuiltinArgs<1> in(argc, args);
    const char* s = KZGS(in.args, 0);
    Output out;
    for (const char* p = s; *p;) {
        const char* next = Next(p);
        if (keep(static_cast<unsigned char>(*p))) out.Append(p, size_t(next - p), name);
        p = next;
    }
    out.Finish(result);
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(unsigned char c) { return IsLetter(c) || IsDigit(c); }

// Wider than the ASCII blanks: no-break spaces, the zero-width characters U+200B to U+200D, the
// word joiner U+2060 and the byte order mark U+FEFF count too, so a trim also removes marks that
// take no room on screen.
bool IsWhitespace(uint32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 || cp == 0x180E ||
           (cp >= 0x2000 && cp <= 0x200D) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x2060 || cp == 0x3000 || cp == 0xFEFF;
}

// The vectors run in parallel, lengths[i] being the byte length of items[i]. The pointers are
// borrowed from the array's strings, so the array must stay alive and unchanged while the list is
// in use.
struct TrimList {
    std::vector<const char*> items;
    std::vector<size_t> lengths;
};

// Reads the list argument of a two-argument trim: every element a string, empty ones left out
// (they match without consuming anything and would never let the trim end). False after an error.
bool ReadTrimList(RValue* args, const char* name, TrimList* list)
{
    ScriptArray* array = KZGArray(args, 1);
    if (!array) return false;
    const int32_t n = Array_GetLength(array);
    for (int32_t i = 0; i < n; ++i) {
        const RValue* e = Array_GetItemAddress(array, i);
        // Stricter than the text arguments: a number in the list raises an error and is not read
        // as its printed text. One bad element fails the whole trim.
        if (e->Kind() != VALUE_STRING) {
            VM_Error("%s :: argument1 should be an array of strings", name);
            return false;
        }
        const char* t = RValue_StringOrEmpty(e);
        const size_t len = std::strlen(t);
        if (!len) continue;
        list->items.push_back(t);
        list->lengths.push_back(len);
    }
    return true;
}

// Trims [*b, *e) at the front (start) and/or the back (end).
void TrimWhitespace(const char** b, const char** e, bool start, bool end)
{
    if (start) {
        // The front scan stops at the terminating zero and not at *e, so the range passed in must
        // end where the string ends, as it does in Trim.
        for (const char* p = *b; *p;) {
            const char* q = p;
            if (!IsWhitespace(UTF8_GetChar(&q))) break;
            p = q;
            *b = p;
        }
    }
    // UTF-8 is decoded forwards, so the back edge is found by walking the range and remembering
    // where the last character to keep ended: in "ab  " keep goes to 1, then 2, and stays there
    // over both blanks. With only whitespace it stays at *b and the range becomes empty.
    if (end) {
        const char* keep = *b; // the end of the last character that is not whitespace
        for (const char* p = *b; p < *e && *p;) {
            const char* q = p;
            uint32_t cp = UTF8_GetChar(&q);
            if (q == p) break;
            if (!IsWhitespace(cp)) keep = q;
            p = q;
        }
        *e = keep;
    }
}

// Takes list entries off the chosen ends for as long as one matches, comparing bytes, case
// included. It ends because each match consumes at least one byte, which holds only while
// ReadTrimList leaves out empty entries.
void TrimList_Apply(const TrimList& list, const char** b, const char** e, bool start, bool end)
{
    const size_t count = list.items.size();
    if (start) {
        for (size_t i = 0; i < count;) {
            if (size_t(*e - *b) >= list.lengths[i] && std::memcmp(*b, list.items[i], list.lengths[i]) == 0) {
                *b += list.lengths[i];
                // The search returns to the first entry after each match, so entries can
                // alternate: with "a" and "b" on "abax" it removes "a", "b", "a" and stops at "x".
                i = 0;
            } else {
                ++i;
            }
        }
    }
    if (end) {
        for (size_t i = 0; i < count;) {
            // The length test comes first, so *e - lengths[i] never points before *b, even after a
            // front trim has moved it.
            if (size_t(*e - *b) >= list.lengths[i] &&
                std::memcmp(*e - list.lengths[i], list.items[i], list.lengths[i]) == 0) {
                *e -= list.lengths[i];
                i = 0;
            } else {
                ++i;
            }
        }
    }
}

// b and e mark the kept part inside the original text; trimming moves only these two pointers, and
// SetResult builds the result from what lies between them. A second argument, when present,
// replaces the whitespace rule by the list.
void Trim(RValue& result, RValue* args, int32_t argc, bool start, bool end, const char* name, const char* countError)
{
    if (argc != 1 && argc != 2) {
        VM_Error("%s", countError);
        return;
    }
    const char* s = KZGS(args, 0);
    const char* b = s;
    const char* e = s + std::strlen(s);
    if (argc == 1) {
        TrimWhitespace(&b, &e, start, end);
    } else {
        TrimList list;
        if (!ReadTrimList(args, name, &list)) return;
        TrimList_Apply(list, &b, &e, start, end);
    }
    SetResult(result, b, size_t(e - b));
}

// ---- splitting ----------------------------------------------------------------------------------------

struct Piece {
    // Points into a text that lives elsewhere and is not terminated at the piece's end, so len
    // must always go with it, and the text must stay alive until StorePieces has run.
    const char* text;
    size_t len;
};

// Stores the pieces into a new array in result (the last first, so the array is sized once).
void StorePieces(RValue& result, const std::vector<Piece>& pieces)
{
    Array_MakeValue(&result, nullptr);
    // k is tested and then lowered, so the unsigned index runs 2, 1, 0 for three pieces, and with
    // no pieces the array stays empty.
    for (size_t k = pieces.size(); k-- > 0;) {
        RValue piece;
        piece.str = SharedString_CreateN(pieces[k].text, uint32_t(pieces[k].len));
        piece.kind = VALUE_STRING;
        Array_StoreElement(&result, &piece, nullptr, int32_t(k));
    }
}

// An array holding argument 0 itself.
void SingleValue(RValue& result, const RValue* value)
{
    Array_MakeValue(&result, nullptr);
    Array_StoreElement(&result, value, nullptr, 0);
}

struct SplitOptions {
    bool removeEmpty = false;
    int64_t maxSplits = 2147483647;
    bool maxGiven = false;
};

SplitOptions ReadSplitOptions(int32_t argc, RValue* args)
{
    SplitOptions o;
    if (StringEditGiven(argc, args, 2)) o.removeEmpty = KZGB(args, 2);
    if (StringEditGiven(argc, args, 3)) {
        o.maxGiven = true;
        // A real: one beyond what 64 bits hold (1e300, infinity) or NaN, which no count of splits
        // reaches, leaves the splits unlimited; a fraction is truncated.
        const double d = KZGR(args, 3);
        // The order of the tests matters: NaN fails every comparison, so it is caught first, and
        // values from 9.2e18 up are taken out before the cast, which is undefined beyond 64 bits.
        // So 2.7 gives 2, 0.5 and -3 give 0, and infinity gives INT64_MAX.
        o.maxSplits = std::isnan(d) || d >= 9.2e18 ? INT64_MAX : d <= 0.0 ? 0 : int64_t(d);
    }
    return o;
}

// Two delimiters side by side, or one at either end, make a piece with to equal to from: "a,,b"
// gives "a", "" and "b", or just "a" and "b" with removeEmpty. The callers count the split either
// way, so dropped pieces use up the limit as well.
inline void AddPiece(std::vector<Piece>& pieces, const char* from, const char* to, bool removeEmpty)
{
    if (to == from && removeEmpty) return;
    pieces.push_back(Piece{from, size_t(to - from)});
}

} // namespace

// ---- editing built-ins --------------------------------------------------------------------------

void F_string_copy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const int64_t index = KZGI32(in.args, 1);
    const int64_t count = KZGI32(in.args, 2);
    // The 1-based index becomes a number of characters to step over; 1, 0 and negative values
    // start at the front. For "hello", 2, 3 the first Skip passes "h" and the second "ell", which
    // is the result. An index past the end gives an empty text.
    const char* from = Skip(s, index > 1 ? index - 1 : 0);
    const char* to = Skip(from, count > 0 ? count : 0);
    SetResult(result, from, size_t(to - from));
}

void F_string_delete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* s = KZGS(in.args, 0);
    int64_t i = KZGI32(in.args, 1);
    const int64_t count = KZGI32(in.args, 2);
    const size_t len = std::strlen(s);
    const int64_t L = UTF8_Length(s);
    // An empty text has no last character for the clamp below to land on: L - 1 would be -1.
    if (L == 0) {
        SetResult(result, s, len);
        return;
    }
    // From here i is 0-based, 0 and 1 both meaning the first character; negative values are left
    // to count from the end.
    if (i > 0) --i;
    // For "hello" (L = 5), index -2 gives 3, the second "l"; 9 is cut to 4, the last character,
    // and -9 to 0.
    const int64_t start = i >= 0 ? std::min(i, L - 1) : std::max(i + L, int64_t(0));
    int64_t first, n;
    if (count >= 0) {
        first = start;
        n = std::min(count, L - start);
    } else {
        // A negative count ends at start and reaches back: "hello", 4, -2 has start 3, n 2 and
        // first 2, so "ll" goes and "heo" is left. In 64 bits even the lowest 32-bit count can be
        // negated.
        n = std::min(-count, start + 1);
        first = start - n + 1;
    }
    const char* a = Skip(s, first);
    const char* b = Skip(a, n);
    Output out;
    out.Append(s, size_t(a - s), "string_delete");
    out.Append(b, len - size_t(b - s), "string_delete");
    out.Finish(result);
}

void F_string_insert(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const char* sub = KZGS(in.args, 0);
    const char* s = KZGS(in.args, 1);
    const int64_t index = KZGI32(in.args, 2);
    // An index of 1 or less inserts in front, and one past the end appends, because Skip stops
    // there. "X" into "abc" at 2 gives "aXbc".
    const char* at = Skip(s, index > 1 ? index - 1 : 0);
    Output out;
    out.Append(s, size_t(at - s), "string_insert");
    out.Append(sub, "string_insert");
    out.Append(at, "string_insert");
    out.Finish(result);
}

void F_string_replace(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Replace(result, args, argc, false, "string_replace");
}

void F_string_replace_all(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Replace(result, args, argc, true, "string_replace_all");
}

void F_string_repeat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const int64_t count = KZGI32(in.args, 1);
    const size_t len = std::strlen(s);
    if (count <= 0 || len == 0) {
        SetResult(result, "", 0);
        return;
    }
    // The product is formed in 64 bits and compared before anything is reserved, so an oversized
    // request ends in an error with nothing built.
    if (int64_t(len) * count > kMaxResultBytes) {
        VM_Error("string_repeat :: the result would be too long");
        return;
    }
    Output out;
    out.Reserve(int64_t(len) * count, "string_repeat");
    for (int64_t k = 0; k < count; ++k) out.Append(s, len, "string_repeat");
    out.Finish(result);
}

void F_string_upper(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ChangeCase(result, args, argc, UTF8_ToUpper, "string_upper");
}

void F_string_lower(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ChangeCase(result, args, argc, UTF8_ToLower, "string_lower");
}

void F_string_letters(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Filter(result, args, argc, IsLetter, "string_letters");
}

void F_string_digits(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Filter(result, args, argc, IsDigit, "string_digits");
}

void F_string_lettersdigits(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Filter(result, args, argc, IsLetterOrDigit, "string_lettersdigits");
}

// "#" becomes CR LF; "\#" becomes "#" (the backslash dropped).
void F_string_hash_to_newline(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const char* s = KZGS(in.args, 0);
    Output out;
    bool afterBackslash = false;
    for (const char* p = s; *p;) {
        const char* next = Next(p);
        if (*p == '#') {
            if (afterBackslash) {
                out.Drop(1); // the backslash copied just before
                out.Byte('#', "string_hash_to_newline");
            } else {
                out.Append("\r\n", 2, "string_hash_to_newline");
            }
        } else {
            out.Append(p, size_t(next - p), "string_hash_to_newline");
        }
        // Only the character directly before "#" counts, and a backslash does not escape another:
        // two backslashes and "#" lose one backslash and keep the other. The flag is set before p
        // moves on.
        afterBackslash = *p == '\\';
        p = next;
    }
    out.Finish(result);
}

void F_string_trim(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Trim(result, args, argc, true, true, "string_trim", "string_trim :: function expects either 1 or 2 arguments");
}

void F_string_trim_start(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Trim(result, args, argc, true, false, "string_trim_start",
         "string_trim_start:: function expects either 1 or 2 arguments");
}

void F_string_trim_end(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Trim(result, args, argc, false, true, "string_trim_end",
         "string_trim_end :: function expects either 1 or 2 arguments");
}

// ---- joining ------------------------------------------------------------------------------------------

void F_string_concat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        VM_Error("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    Output out;
    for (int32_t i = 0; i < argc; ++i) out.Append(KZGS(args, i), "string_concat");
    out.Finish(result);
}

void F_string_concat_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    if (in.args[0].Kind() != VALUE_ARRAY) {
        VM_Error("string_concat_ext :: argument 0 is not an array");
        return;
    }
    ScriptArray* array = in.args[0].arr;
    const int32_t n = array ? Array_GetLength(array) : 0;
    const double offset = StringEditGiven(argc, args, 1) ? KZGR(args, 1) : 0.0;
    const double length = StringEditGiven(argc, args, 2) ? KZGR(args, 2) : double(n);
    const ArrayRange range = Array_RangeOf(n, offset, length);
    Output out;
    // k counts steps while At gives the element index, so the loop assumes nothing about how the
    // range runs through the array.
    for (int32_t k = 0; k < range.count; ++k)
        out.Append(KZGS(Array_GetItemAddress(array, range.At(k)), 0), "string_concat_ext");
    out.Finish(result);
}

void F_string_join(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        SetResult(result, "", 0);
        return;
    }
    const char* delimiter = KZGS(args, 0);
    const size_t dlen = std::strlen(delimiter);
    Output out;
    for (int32_t i = 1; i < argc; ++i) {
        if (i > 1) out.Append(delimiter, dlen, "string_join");
        out.Append(KZGS(args, i), "string_join");
    }
    out.Finish(result);
}

void F_string_join_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        SetResult(result, "", 0);
        return;
    }
    if (args[1].Kind() != VALUE_ARRAY) {
        VM_Error("string_join_ext :: argument 1 is not an array");
        return;
    }
    const char* delimiter = KZGS(args, 0);
    const size_t dlen = std::strlen(delimiter);
    ScriptArray* array = args[1].arr;
    const int32_t n = array ? Array_GetLength(array) : 0;
    const double offset = StringEditGiven(argc, args, 2) ? KZGR(args, 2) : 0.0;
    const double length = StringEditGiven(argc, args, 3) ? KZGR(args, 3) : double(n);
    const ArrayRange range = Array_RangeOf(n, offset, length);
    Output out;
    for (int32_t k = 0; k < range.count; ++k) {
        // Tests the step and not the index, so a range that starts inside the array does not begin
        // with a delimiter.
        if (k > 0) out.Append(delimiter, dlen, "string_join_ext");
        out.Append(KZGS(Array_GetItemAddress(array, range.At(k)), 0), "string_join_ext");
    }
    out.Finish(result);
}

// ---- splitting --------------------------------------------------------------------------------------

void F_string_split(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    const char* delimiter = KZGS(in.args, 1);
    const SplitOptions o = ReadSplitOptions(argc, args);
    const size_t n = std::strlen(delimiter);
    if ((o.maxGiven && o.maxSplits <= 0) || n == 0) {
        SingleValue(result, &in.args[0]);
        return;
    }
    const char* end = s + std::strlen(s);
    std::vector<Piece> pieces;
    const char* from = s;
    int64_t splits = 0;
    // The limit is tested before each search. "a,b,c" with a limit of 1 stores "a" and leaves the
    // loop with from at "b", so the tail keeps the second comma: "a", "b,c".
    for (const char* p = s; splits < o.maxSplits && (p = FindAtCharStart(p, end, delimiter, n)) != nullptr;) {
        AddPiece(pieces, from, p, o.removeEmpty);
        p += n;
        from = p;
        ++splits;
    }
    // The tail is a piece even when empty: "a," gives "a" and "", and an empty text gives one
    // empty piece, unless removeEmpty drops them.
    AddPiece(pieces, from, end, o.removeEmpty);
    StorePieces(result, pieces);
}

// The delimiters are tried in array order at each character start and the first that matches wins
// (not the longest); empty ones never match.
void F_string_split_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const char* s = KZGS(in.args, 0);
    if (in.args[1].Kind() != VALUE_ARRAY) {
        VM_Error("string_split_ext :: argument 1 is not an array");
        return;
    }
    const SplitOptions o = ReadSplitOptions(argc, args);
    if (o.maxGiven && o.maxSplits <= 0) {
        SingleValue(result, &in.args[0]);
        return;
    }
    std::vector<Piece> delimiters;
    if (ScriptArray* array = in.args[1].arr) {
        const int32_t count = Array_GetLength(array);
        for (int32_t i = 0; i < count; ++i) {
            const char* d = KZGS(Array_GetItemAddress(array, i), 0);
            const size_t len = std::strlen(d);
            if (len) delimiters.push_back(Piece{d, len});
        }
    }
    const size_t len = std::strlen(s);
    const char* end = s + len;
    std::vector<Piece> pieces;
    const char* from = s;
    int64_t splits = 0;
    const char* p = s;
    while (*p && splits < o.maxSplits) {
        bool fits = false, matched = false;
        // With "a" listed before "ab", "xabc" splits at "a" into "x" and "bc", and "ab" is never
        // tried there.
        for (const Piece& d : delimiters) {
            if (size_t(end - p) < d.len) continue;
            fits = true;
            if (std::memcmp(p, d.text, d.len) == 0) {
                AddPiece(pieces, from, p, o.removeEmpty);
                p += d.len;
                from = p;
                ++splits;
                matched = true;
                break;
            }
        }
        // Once no delimiter fits in the bytes left, none will fit further on, so the scan ends.
        // With no usable delimiter this happens at once and the whole text is one piece.
        if (!fits) break;
        // After a match p already stands behind the delimiter; stepping again would miss one that
        // follows directly.
        if (!matched) p = Next(p);
    }
    AddPiece(pieces, from, end, o.removeEmpty);
    StorePieces(result, pieces);
}

// ---- walking --------------------------------------------------------------------------------------

void F_string_foreach(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    // Set first, so that the early returns below answer undefined too.
    result.kind = VALUE_UNDEFINED;
    // The text is kept in a value of its own: the callbacks may free the argument's string.
    RValue text;
    RValue_SetString(&text, KZGS(in.args, 0));
    RValue* method = KZGMethod(in.args, 1, self, other);
    if (!method) return;
    RValue function = *method;
    const char* s = RValue_StringOrEmpty(&text);
    // Byte starts of the characters plus the text's end, so character i spans starts[i] to
    // starts[i + 1] with no special case for the last. "aé" gives offsets 0, 1, 3 and n = 2.
    std::vector<const char*> starts;
    for (const char* p = s; *p; p = Next(p)) starts.push_back(p);
    starts.push_back(s + std::strlen(s));
    const int32_t n = int32_t(starts.size() - 1);
    if (n == 0) return;
    double pos = StringEditGiven(argc, args, 2) ? KZGR(args, 2) : 0.0;
    // Turns the 1-based position into an offset; 0 and 1 both mean the first character, and
    // negative values go to Array_RangeOf unchanged.
    if (pos > 0) pos -= 1;
    const double length = StringEditGiven(argc, args, 3) ? KZGR(args, 3) : double(n);
    const ArrayRange range = Array_RangeOf(n, pos, length);
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t i = range.At(k);
        RValue call[2];
        call[0].str = SharedString_CreateN(starts[size_t(i)], uint32_t(starts[size_t(i) + 1] - starts[size_t(i)]));
        call[0].kind = VALUE_STRING;
        // The callback's second argument is the character's 1-based position in the whole text,
        // even when the walk covers only part of it.
        RValue_SetReal(&call[1], double(i + 1));
        RValue ignored;
        JS_CallMethod(self, other, &ignored, &function, 2, call);
    }
}
