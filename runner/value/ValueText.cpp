/*
 * Turns a value into text appended to a caller's growing buffer, and hashes values.
 * RValue_AppendText wraps the caller's buffer pointers in a Printer, whose Print picks the form by
 * kind and comes back to itself through PrintArray for elements, while structs go through the
 * callToString hook. Around a container a ContainerScope raises two counters and marks its address
 * in a sorted set, which stops cycles and runaway depth. Counters and set are plain globals shared
 * by nested printing, so two threads must not print at once.
 */
#include "runner/value/ValueText.h"
#include "runner/buffer/BufferCrc.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/RealText.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueHooks.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// ---- visited set --------------------------------------------------------------------------------

const void** g_visited = nullptr;
int32_t g_visitedCount = 0;
int32_t g_visitedCapacity = 0;
// Above zero, strings print in quotes. Unlike g_nesting it restarts at zero for a toString call.
int32_t g_depth = 0;
// Containers being printed inside one another, whatever toString calls lie between them. Each
// level costs machine stack, so a nesting deeper than kMaxNesting prints a warning in place of the
// rest instead of overflowing the stack (a 100,000-deep array is easy to build).
int32_t g_nesting = 0;
constexpr int32_t kMaxNesting = 512;

// First position whose pointer is not below p.
int32_t LowerBound(const void* p)
{
    // With addresses 10, 20 and 30, p = 25 goes from mid 1 (20 is below) to mid 2 (30 is not) and
    // gives 2; p = 40 gives 3, the count, so callers check the position before reading there. The
    // casts give one order to pointers into unrelated blocks, which a plain < does not promise.
    int32_t lo = 0, hi = g_visitedCount;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (reinterpret_cast<uintptr_t>(g_visited[mid]) < reinterpret_cast<uintptr_t>(p)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Restores the nesting depth and removes the visited mark even when a report inside a container
// unwinds as an exception; a mark left behind would make the container print as recursive forever.
struct ContainerScope {
    // Stays null until Mark, so a scope that ends early with a warning removes no mark: for a
    // recursive container the mark belongs to the outer scope still printing it.
    const void* marked = nullptr;
    ContainerScope()
    {
        ++g_depth;
        ++g_nesting;
    }
    bool TooDeep() const { return g_nesting > kMaxNesting; }
    void Mark(const void* p)
    {
        RValue_MarkVisited(p);
        marked = p;
    }
    ~ContainerScope()
    {
        if (marked) RValue_UnmarkVisited(marked);
        --g_depth;
        --g_nesting;
    }
};

// ---- the growing text buffer -------------------------------------------------------------------

struct Printer {
    // These point at the caller's own variables, so a move made deep inside nested containers is
    // seen at every level.
    char** cursor;
    char** buffer;
    int32_t* capacity;
    const char* fixedStart;

    void Append(const char* text, size_t len)
    {
        // Kept as an offset because the block may move; need also counts the terminator. With
        // capacity 16 and 10 bytes used, 10 more need 21 and the capacity becomes 32; 40 more need
        // 51, which beats the doubled 32.
        size_t used = size_t(*cursor - *buffer);
        size_t need = used + len + 1;
        if (need > size_t(*capacity)) {
            size_t cap = size_t(*capacity) * 2;
            if (cap < need) cap = need;
            if (cap > 0x7FFFFFFF) {
                // A text this long cannot be held; keep what fits.
                if (need > 0x7FFFFFFF) return;
                cap = 0x7FFFFFFF;
            }
            char* moved;
            // The caller's start buffer must not be reallocated, so its text is copied out; the
            // terminator is left behind because it is written again below.
            if (*buffer == fixedStart || *buffer == nullptr) {
                moved = static_cast<char*>(MemoryManager_Alloc(cap, __FILE__, __LINE__, false));
                if (moved && *buffer) std::memcpy(moved, *buffer, used);
            } else {
                moved = static_cast<char*>(MemoryManager_Realloc(*buffer, cap, __FILE__, __LINE__));
            }
            if (!moved) return;
            *buffer = moved;
            *capacity = int32_t(cap);
            *cursor = moved + used;
        }
        std::memcpy(*cursor, text, len);
        *cursor += len;
        **cursor = '\0';
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }

    void Print(const RValue* v);
    void PrintReal(double d);
    void PrintArray(const RValue* v);
    void PrintObject(const RValue* v);
    void PrintRef(const RValue* v);
};

void Printer::PrintReal(double d)
{
    char text[kRealTextSize];
    Append(text, size_t(Real_WriteText(text, d) - text));
}

void Printer::PrintArray(const RValue* v)
{
    // Opened before the test so that this container counts too: 512 nested ones print, the 513th
    // gives the warning.
    ContainerScope scope;
    ScriptArray* array = v->arr;
    if (scope.TooDeep()) {
        Append("\"Warning: nesting too deep\"");
        return;
    }
    if (!array || RValue_IsVisited(array)) {
        Append("\"Warning: recursive array found\"");
        return;
    }
    scope.Mark(array);
    Append("[ ");
    int64_t length = g_ValueArrayHooks.length ? g_ValueArrayHooks.length(array) : 0;
    RValue* elements = g_ValueArrayHooks.elements ? g_ValueArrayHooks.elements(array) : nullptr;
    for (int64_t i = 0; elements && i < length; ++i) {
        if (i > 0) Append(",");
        Print(&elements[i]);
    }
    Append(" ]");
}

void Printer::PrintObject(const RValue* v)
{
    KZObjectBase* object = v->obj;
    if (!object) {
        Append("null");
        return;
    }
    ContainerScope scope;
    if (scope.TooDeep()) {
        Append("\"Warning: nesting too deep\"");
        return;
    }
    if (RValue_IsVisited(object)) {
        Append("\"Warning: recursive struct found\"");
        return;
    }
    scope.Mark(object);
    if (!g_ValueObjectHooks.callToString) return;
    RValue result;
    // Values printed by the toString code must start at depth zero, or their top-level strings
    // would gain quotes. g_nesting and the visited marks stay, so a struct whose toString prints
    // itself still ends in the recursive warning.
    int32_t depth = g_depth;
    g_depth = 0;
    bool called;
    try {
        called = g_ValueObjectHooks.callToString(object, &result);
    } catch (...) {
        g_depth = depth;
        throw;
    }
    g_depth = depth;
    // The returned text goes in without quotes, even inside an array; a result of another kind
    // adds nothing.
    if (called && RValue_Kind(&result) == VALUE_STRING && result.str && result.str->text) Append(result.str->text);
}

void Printer::PrintRef(const RValue* v)
{
    char text[64];
    // The high half of the payload is a tag, the low half an index. 0x0100000500000007 gives tag
    // 0x01000005 and index 7; the tag's top byte is 1, so the lookup is asked for index 7 of type
    // 5. Without a name the index itself is printed.
    int64_t tag = int64_t(uint64_t(v->v64) >> 32);
    int32_t index = int32_t(uint32_t(uint64_t(v->v64)));
    const char* typeName = RValue_RefTypeName(tag);
    const char* assetName = nullptr;
    if ((tag >> 24) == 0x01 && index >= 0 && g_AssetNameLookup)
        assetName = g_AssetNameLookup(index, int32_t(tag & 0xFF));
    Append("ref ");
    Append(typeName);
    Append(" ");
    if (assetName) {
        Append(assetName);
    } else {
        Append(text, size_t(std::to_chars(text, text + sizeof text, index).ptr - text));
    }
}

void Printer::Print(const RValue* v)
{
    char text[64];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
        PrintReal(v->val);
        break;
    case VALUE_STRING:
        // A string without text prints nothing, not even quotes.
        if (v->str && v->str->text) {
            if (g_depth > 0) Append("\"");
            Append(v->str->text, SharedString_Length(v->str));
            if (g_depth > 0) Append("\"");
        }
        break;
    case VALUE_ARRAY:
        PrintArray(v);
        break;
    case VALUE_PTR:
        if (v->ptr) {
            std::snprintf(text, sizeof text, "%p", v->ptr);
            Append(text);
        } else {
            Append("null");
        }
        break;
    case VALUE_UNDEFINED:
        Append("undefined");
        break;
    case VALUE_OBJECT:
        PrintObject(v);
        break;
    case VALUE_INT32:
        Append(text, size_t(std::to_chars(text, text + sizeof text, v->v32).ptr - text));
        break;
    case VALUE_INT64:
        Append(text, size_t(std::to_chars(text, text + sizeof text, v->v64).ptr - text));
        break;
    case VALUE_BOOL:
        Append(v->val != 0.0 ? "1" : "0");
        break;
    case VALUE_REF:
        PrintRef(v);
        break;
    case VALUE_UNSET:
        VM_Error("STRING argument is unset");
        break;
    default: // vec3, vec4, vec44, accessor, null, iterator
        break;
    }
}

} // namespace

void RValue_AppendText(char** cursor, char** buffer, int32_t* capacity, const RValue* value, const char* fixedStart)
{
    Printer printer{cursor, buffer, capacity, fixedStart};
    printer.Print(value);
}

int32_t RValue_MarkVisited(const void* p)
{
    int32_t pos = LowerBound(p);
    // Growing keeps the order, so pos stays valid. The capacity runs 10, 15, 22, 33.
    if (g_visitedCount == g_visitedCapacity) {
        int32_t cap = g_visitedCapacity ? g_visitedCapacity + g_visitedCapacity / 2 : 10;
        auto* grown = static_cast<const void**>(
            MemoryManager_Realloc(g_visited, uint64_t(cap) * sizeof(void*), __FILE__, __LINE__));
        if (!grown) return pos;
        g_visited = grown;
        g_visitedCapacity = cap;
    }
    // An address already in the set is inserted again, so each mark needs its own unmark.
    std::memmove(g_visited + pos + 1, g_visited + pos, size_t(g_visitedCount - pos) * sizeof(void*));
    g_visited[pos] = p;
    ++g_visitedCount;
    return pos;
}

bool RValue_IsVisited(const void* p)
{
    int32_t pos = LowerBound(p);
    return pos < g_visitedCount && g_visited[pos] == p;
}

void RValue_UnmarkVisited(const void* p)
{
    int32_t pos = LowerBound(p);
    if (pos >= g_visitedCount || g_visited[pos] != p) {
        KZ_ERROR_PRINTF("This should not happen\n");
        return;
    }
    std::memmove(g_visited + pos, g_visited + pos + 1, size_t(g_visitedCount - pos - 1) * sizeof(void*));
    --g_visitedCount;
}

int32_t RValue_PrintDepth() { return g_depth; }
// g_nesting is left alone, so this brings quotes without using up the container limit.
RValuePrintNesting::RValuePrintNesting() { ++g_depth; }
RValuePrintNesting::~RValuePrintNesting() { --g_depth; }

int64_t RValue_Hash(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_STRING:
        if (!v->str) return 0;
        return int64_t(Buffer_Crc32String(v->str->text));
    case VALUE_UNDEFINED:
        return 1;
    case VALUE_INT32:
        return int64_t(v->v32);
    case VALUE_UNSET:
        VM_Error("HASH argument is unset");
        return v->v64;
    default:
        // Reals land here, so their hash is the raw payload, not the truncated number that
        // RValue_Hash32 gives.
        return v->v64;
    }
}

// real -> truncated to int32; string -> CRC-32 of its text (0 for a null record); array -> the low
// half of its element pointer (0 for none); undefined -> 1; unset -> reported, then the low half of
// the payload; every other kind -> the low 32 bits of the payload.
uint32_t RValue_Hash32(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
        return uint32_t(Real_TruncToInt32(v->val));
    case VALUE_STRING:
        return v->str ? Buffer_Crc32String(v->str->text) : 0;
    case VALUE_ARRAY: {
        // The hash follows where the elements are stored, not what they hold, so it changes if
        // they move.
        RValue* elements = (v->arr && g_ValueArrayHooks.elements) ? g_ValueArrayHooks.elements(v->arr) : nullptr;
        return uint32_t(reinterpret_cast<uintptr_t>(elements));
    }
    case VALUE_UNDEFINED:
        return 1;
    case VALUE_UNSET:
        VM_Error("HASH argument is unset");
        return uint32_t(uint64_t(v->v64));
    default:
        return uint32_t(uint64_t(v->v64));
    }
}
