// Code inspection: code positions, line tables, source lines and the byte-code listing (see
// DebugCode.h).
#include "runner/debug/DebugCode.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/platform/UTF8.h"
#include "runner/run/Console.h"
#include "runner/vm/VM_Exec.h"
#include "runner/gc/VariableNames.h"

// Two string tables feed the listing: operand type 6 indexes g_VMStrings and type 7 indexes
// g_VMDebugStrings. The breakpoint code points the second at an expression's own strings while
// that expression runs, then puts the old table back.
extern const char* const* g_VMStrings;
extern int32_t g_VMStringCount;
extern const char* const* g_VMDebugStrings;
extern int32_t g_VMDebugStringCount;

namespace {

// ---- line tables ----

struct LineEntry {
    int32_t position;
    int32_t line;
    const std::string* file; // null: no "#line" name (names live in the table's own list)
};

// The entries hold raw pointers to the names in `files`. Each name sits in its own heap
// allocation, so the pointers survive both the growth of `files` and the move of the table into
// the cache.
struct LineTable {
    std::vector<LineEntry> entries;
    std::vector<std::unique_ptr<std::string>> files;
};

struct PointerKeyHash {
    size_t operator()(const char* p) const { return Hash_PointerKey(p); }
};
// Keyed by the text's address and not by its contents: a different text placed later at the same
// address would be answered from the old table unless the cache was cleared first.
std::unordered_map<const char*, LineTable, PointerKeyHash> s_lineTables;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A "#line NAME N" directive starting one character into the line at `lineStart`: the name and N.
bool ReadDirective(const char* lineStart, std::string* name, int32_t* number)
{
    // The first character is tested before anything after it is read, so an empty line or the end
    // of the text stops here. The name then starts at index 7: one arbitrary character plus the
    // six of "#line ".
    if (!lineStart[0] || lineStart[0] == '\n' || std::strncmp(lineStart + 1, "#line ", 6) != 0) return false;
    const char* p = lineStart + 7;
    const char* nameStart = p;
    while (*p && !IsBlank(*p)) ++p;
    // A name that is empty, or that ends at a newline or at the end of the text, makes this no
    // directive, so the number must stand on the same line.
    if (p == nameStart || (*p != ' ' && *p != '\t')) return false;
    name->assign(nameStart, size_t(p - nameStart));
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    *number = int32_t(std::strtol(p, nullptr, 10));
    return true;
}

LineTable BuildLineTable(const char* text)
{
    LineTable t;
    t.entries.push_back(LineEntry{0, 1, nullptr});
    int32_t line = 1;
    const std::string* name = nullptr;
    int32_t position = 0;
    for (const char* p = text; *p;) {
        const char* at = p;
        const uint32_t c = UTF8_GetChar(&p);
        // A decoder that did not advance would loop here forever, so the walk ends instead.
        if (p == at) break;
        if (c == '\n') {
            std::string file;
            int32_t n = 0;
            if (ReadDirective(p, &file, &n)) {
                t.files.push_back(std::make_unique<std::string>(file));
                name = t.files.back().get();
                // One less than N, because the increment below applies to this line too. With N =
                // 10 the entry added here, which covers the directive's own line, gets 10 and the
                // following line gets 11.
                line = n - 1;
            }
            ++line;
            t.entries.push_back(LineEntry{position, line, name});
        }
        ++position;
    }
    // The closing entry marks where the text ends. Debug_MapSourceLine needs an entry after the
    // one it picks, so without this the last line would never be found.
    t.entries.push_back(LineEntry{position, line, nullptr});
    return t;
}

const LineTable& TableOf(const char* text)
{
    // The returned reference stays good while other texts are added, since an unordered_map does
    // not move its elements, but it dies with Debug_ClearLineTables.
    auto it = s_lineTables.find(text);
    if (it == s_lineTables.end()) it = s_lineTables.emplace(text, BuildLineTable(text)).first;
    return it->second;
}

// ---- the listing ----

const char* Suffix(int32_t type)
{
    switch (type) {
    case 0: return ".d";
    case 1: return ".f";
    case 2: return ".i";
    case 3: return ".l";
    case 4: return ".b";
    case 5: return ".v";
    case 6: return ".s";
    case 7: return ".ds";
    case 8: return ".~";
    case 9: return ".u";
    case 15: return ".e";
    default: return "";
    }
}

// The top byte selects the name. For 255 the low 16 bits, read as signed, select it instead:
// 0xFFF6 is -10, "isnullish".
const char* Mnemonic(uint32_t word)
{
    const uint32_t op = word >> 24;
    switch (op) {
    case 5: return "popv";
    case 7: return "conv";
    case 8: return "mul";
    case 9: return "div";
    case 10: return "rem";
    case 11: return "mod";
    case 12: return "add";
    case 13: return "sub";
    case 14: return "and";
    case 15: return "or";
    case 16: return "xor";
    case 17: return "neg";
    case 18: return "not";
    case 19: return "shl";
    case 20: return "shr";
    case 21: return "set";
    case 69: return "pop";
    case 128: return "pushv";
    case 132: return "push.i";
    case 134: return "dup";
    case 153:
    case 217: return "call";
    case 156: return "ret";
    case 157: return "exit";
    case 158: return "popz";
    case 182: return "b";
    case 183: return "bt";
    case 184: return "bf";
    case 186: return "pushenv";
    case 187: return "popenv";
    case 192: return "push";
    case 193: return "push.l";
    case 194: return "push.g";
    case 195: return "push.b";
    case 255:
        switch (int16_t(word & 0xFFFF)) {
        case -11: return "pushref";
        case -10: return "isnullish";
        case -9: return "restorearef";
        case -8: return "savearef";
        case -7: return "setstatic";
        case -6: return "isstaticok";
        case -5: return "setowner";
        case -4: return "pushac";
        case -3: return "popaf";
        case -2: return "pushaf";
        case -1: return "chkindex";
        default: return "break";
        }
    default: return "unknown";
    }
}

void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& s, const char* format, ...)
{
    char buf[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so the count is capped at the
    // 4095 characters that buf can really hold. A formatting error appends nothing.
    if (n > 0) s.append(buf, size_t(std::min(n, int(sizeof buf) - 1)));
}

void PadTo(std::string& s, int32_t* column, int32_t to)
{
    while (*column < to) {
        s += ' ';
        ++*column;
    }
}

// Copies the bytes out because an operand follows a 4-byte instruction word and need not be
// aligned for an 8-byte type.
template <class T> T Operand(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The argument text of an instruction whose operand lies at `operand` (null: none present).
void AppendArgument(std::string& s, uint32_t word, const uint8_t* operand, int32_t offset)
{
    const uint32_t op = word >> 24;
    const int32_t type = int32_t((word >> 16) & 0x0F);
    // This opcode lacks the 0x40 bit and has no operand bytes: its value is the signed low half of
    // the word, so 0xFFFF prints as -1.
    if (op == 0x84) {
        Append(s, "%d", int(int16_t(word & 0xFFFF)));
        return;
    }
    if (op & 0x40) {
        if (!operand) return;
        switch (type) {
        case 0: Append(s, "%f", Operand<double>(operand)); break;
        case 1: Append(s, "%f", double(Operand<float>(operand))); break;
        case 2: {
            const int32_t v = Operand<int32_t>(operand);
            const char* name = nullptr;
            // Only opcode 0xD9 has its operand shown as a function name. The range checks come
            // before the table is indexed, and a value outside it prints as a plain number.
            if (op == 0xD9 && v >= 0 && v < 100000 && v < g_BuiltinFunctionCount) name = g_BuiltinFunctions[v].name;
            if (name) Append(s, "%s", name);
            else Append(s, "%d", v);
            break;
        }
        case 3: Append(s, "%" PRId64, Operand<int64_t>(operand)); break;
        case 4: Append(s, "%s", Operand<int32_t>(operand) == 1 ? "true" : "false"); break;
        case 5: {
            const uint32_t a = Operand<uint32_t>(operand);
            if (a & 0x20000000u) {
                const int32_t slot = int32_t(a & 0x07FFFFFFu);
                Append(s, "$%s$", Variable_GetName(slot));
            } else {
                Append(s, "$unknown$");
            }
            break;
        }
        case 6: {
            const int32_t i = Operand<int32_t>(operand);
            Append(s, "\"%s\"", i >= 0 && i < g_VMStringCount && g_VMStrings ? g_VMStrings[i] : "");
            break;
        }
        case 7: {
            const int32_t i = Operand<int32_t>(operand);
            Append(s, "\"%s\"", i >= 0 && i < g_VMDebugStringCount && g_VMDebugStrings ? g_VMDebugStrings[i] : "");
            break;
        }
        // VM_ArgumentSize gives this type no bytes, so `operand` already points at the next
        // instruction and must not be read. The value comes from the word itself.
        case 15: Append(s, "%d", int(int16_t(word & 0xFFFF))); break;
        default: break;
        }
        return;
    }
    // A branch distance is a signed 23-bit count of words from the instruction itself. At offset
    // 0x20 a field of 0x7FFFFE becomes -2, and the target printed is 0x00000018.
    if (op & 0x20) {
        int32_t field = int32_t(word & 0x7FFFFF);
        if (field & 0x400000) field -= 0x800000;
        Append(s, "0x%08x", uint32_t(offset + field * 4));
    }
}

} // namespace

// For the table {4, 0, 0, 12, 5} and offset 8 there are two pairs. The search rules out the one at
// 12 and returns the one at 0. A negative count is taken as no pairs, and an odd last word is
// ignored.
bool Debug_FindCodePosition(const int32_t* table, int32_t codeOffset, DebugCodePosition* out)
{
    if (!table) return false;
    int32_t words;
    std::memcpy(&words, table, sizeof words);
    const int32_t pairs = words > 0 ? words / 2 : 0;
    // Binary search for the last record at or before the offset.
    int32_t lo = 0, hi = pairs;
    // Records below `lo` start at or before the offset and records from `hi` on start after it.
    // When the two meet, lo - 1 is the answer, or there is none if lo is 0.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t at;
        std::memcpy(&at, table + 1 + 2 * mid, sizeof at);
        if (at <= codeOffset) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return false;
    std::memcpy(out, table + 1 + 2 * (lo - 1), sizeof *out);
    return true;
}

int32_t Debug_MapSourceLine(const DebugCodePosition* position, const char* sourceText, std::string* fileName)
{
    if (!position || !sourceText) return -1;
    const std::vector<LineEntry>& e = TableOf(sourceText).entries;
    const int32_t p = position->sourcePosition;
    // The entry covering p: the last whose position is <= p, when the next one starts after p.
    auto it = std::upper_bound(e.begin(), e.end(), p, [](int32_t v, const LineEntry& x) { return v < x.position; });
    if (it == e.begin() || it == e.end()) return -1;
    const LineEntry& hit = *(it - 1);
    if (fileName && hit.file) *fileName = *hit.file;
    return hit.line;
}

// The next call overwrites the buffer, so a caller that keeps the text must copy it. A negative
// position gives the first line.
const char* Debug_GetSourceLineText(const DebugCodePosition* position, const char* sourceText)
{
    static char line[256];
    if (!position || !sourceText) return "<unknown source line>";
    // The byte where the position's code point starts (the last one for a position past the end).
    const char* p = sourceText;
    const char* last = sourceText;
    for (int32_t i = 0; *p && i <= position->sourcePosition; ++i) {
        last = p;
        UTF8_GetChar(&p);
    }
    const char* start = last;
    while (start > sourceText && start[-1] != '\n') --start;
    size_t n = 0;
    while (start[n] && start[n] != '\n' && n < sizeof line - 1) ++n;
    std::memcpy(line, start, n);
    line[n] = '\0';
    return line;
}

void Debug_ClearLineTables() { s_lineTables.clear(); }

int32_t Debug_LineOfCodeOffset(const int32_t* table, const char* sourceText, int32_t codeOffset)
{
    DebugCodePosition position;
    if (!Debug_FindCodePosition(table, codeOffset, &position)) return -1;
    return Debug_MapSourceLine(&position, sourceText);
}

// These sizes must match what AppendArgument reads for each type, and they also decide how far the
// listing steps.
int32_t VM_ArgumentSize(int32_t type)
{
    switch (type) {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7: return 4;
    default: return 0;
    }
}

// The length is at least 4 even when nothing could be listed, which keeps a caller's loop moving
// forward.
std::string VM_ListInstruction(const uint8_t* code, int32_t size, int32_t offset, int32_t* length)
{
    std::string s;
    uint32_t word = 0;
    if (offset < 0 || offset + 4 > size) {
        *length = 4;
        return s;
    }
    std::memcpy(&word, code + offset, 4);
    const uint32_t op = word >> 24;
    const uint32_t types = (word >> 16) & 0xFF;
    int32_t n = 4 + ((op & 0x40) ? VM_ArgumentSize(int32_t(types & 0x0F)) : 0);
    const bool operandPresent = offset + n <= size;
    // With the operand cut off only the word is consumed, and the next call starts on the bytes
    // after it.
    if (!operandPresent) n = 4;
    *length = n;
    Append(s, "[%08" PRIxPTR "] %08x : ", reinterpret_cast<uintptr_t>(code + offset), uint32_t(offset));
    // Columns are counted from the offset field: eight digits and " : " make 11. The address
    // before it is left out, as its width varies. The longest instruction, 12 bytes, ends at
    // column 35, just short of the mnemonics at 36.
    int32_t column = 11;
    for (int32_t i = 0; i < n; ++i) {
        Append(s, "%02x", code[offset + i]);
        column += 2;
    }
    PadTo(s, &column, 36);
    const char* m = Mnemonic(word);
    s += m;
    column += int32_t(std::strlen(m));
    // The bits 0x80 and 0x20 tell how many types an opcode shows: one for pushes and calls (only
    // 0x80 set), two for conversions, arithmetic and pop (neither set), none once 0x20 is set, as
    // for branches.
    if ((op & 0xA0) == 0x80) {
        s += Suffix(int32_t(types & 0x0F));
        column += 2;
    } else if ((op & 0xA0) == 0) {
        s += Suffix(int32_t(types & 0x0F));
        s += Suffix(int32_t((types >> 4) & 0x0F));
        column += 4;
    }
    PadTo(s, &column, 46);
    AppendArgument(s, word, operandPresent && (op & 0x40) ? code + offset + 4 : nullptr, offset);
    s += '\n';
    return s;
}

void VM_ListCode(const char* name, const VMBuffer* code, tagIConsole* console)
{
    if (!code || !code->code || !console) return;
    console->Output("%s\n", name ? name : "");
    for (int32_t at = 0; at < code->size;) {
        int32_t length = 4;
        const std::string line = VM_ListInstruction(code->code, code->size, at, &length);
        // The line goes through "%s" because string constants in it may contain percent signs.
        console->Output("%s", line.c_str());
        at += length;
    }
}

// Addresses within the same 256-byte block share a hash, so lookups rely on the comparison of the
// full pointers to tell them apart.
uint32_t Hash_PointerKey(const void* pointer) { return uint32_t(reinterpret_cast<uintptr_t>(pointer) >> 8) + 1; }
bool Equal_PointerKey(const void* key, const void* function) { return key == function; }
