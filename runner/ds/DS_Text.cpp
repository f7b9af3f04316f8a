// The containers' text form (see DS_Text.h): values, the six container bodies and the legacy map
// text.
#include "runner/ds/DS_Text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_Internal.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Queues.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/run/Console.h"
#include "runner/support/Support_Stream.h"

using namespace ds_detail;

namespace {

// ---- writing ------------------------------------------------------------------------------------

// The arrays being written, outermost first: an array met again inside itself is a cycle.
using ArrayPath = std::vector<const ScriptArray*>;

// How many of an array's elements are written: none for an array that holds itself (directly or
// further down: following it would never end, however many times it holds itself) and none for an
// array nested as deep as a reader accepts, which is written as an empty array.
int32_t WrittenLength(const ScriptArray* a, const ArrayPath& path)
{
    if (!a || !a->items || a->length <= 0) return 0;
    if (path.size() >= size_t(kDSMaxNesting)) {
        KZ_DEBUG_PRINTF("WriteValue: arrays nested deeper than %d are written empty\n", kDSMaxNesting);
        return 0;
    }
    if (std::find(path.begin(), path.end(), a) != path.end()) {
        KZ_DEBUG_PRINTF("WriteValue: an array that holds itself is written empty\n");
        return 0;
    }
    return a->length;
}

void WriteValueAt(CStream* s, const RValue* v, ArrayPath& path)
{
    const uint32_t kind = v->kind & kKindMask;
    s->WriteInteger(int32_t(kind));
    switch (kind) {
    case VALUE_REAL:
        s->WriteDouble(v->val);
        break;
    case VALUE_BOOL:
        s->WriteDouble(v->val != 0.0 ? 1.0 : 0.0);
        break;
    case VALUE_STRING: {
        const char* text = RValue_StringOrNull(v);
        const int32_t n = text ? int32_t(std::strlen(text)) : 0;
        s->WriteInteger(n);
        if (n > 0) s->WriteBytes(text, n);
        break;
    }
    case VALUE_ARRAY: {
        const ScriptArray* a = v->arr;
        const int32_t n = WrittenLength(a, path);
        s->WriteInteger(n);
        if (n == 0) break;
        path.push_back(a);
        for (int32_t i = 0; i < n; ++i) WriteValueAt(s, &a->items[i], path);
        path.pop_back();
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        s->WriteInt64(v->v64);
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        s->WriteInteger(v->v32);
        break;
    default:
        KZ_DEBUG_PRINTF("Attempting to WriteValue for unsupported type %d\n", int32_t(v->kind));
        break;
    }
}

// ---- reading ------------------------------------------------------------------------------------

int64_t Left(const CStream* s) { return s->GetSize() - s->GetPosition(); }

// The fewest bytes one value takes in a mode: its kind (and in legacy mode a double and a length).
int64_t MinValueBytes(int32_t mode) { return mode == eDSRead_Legacy ? 16 : 4; }

// Whether n values (per item `per` of them) can still be in the stream.
bool CountFits(const CStream* s, int64_t n, int32_t mode, int64_t per = 1)
{
    return n >= 0 && n <= Left(s) / (per * MinValueBytes(mode));
}

// A string payload: int32 length, then the bytes. A length beyond the bytes left is refused; a
// missing length (the stream ended) reads as the empty string.
bool ReadText(CStream* s, RValue* out)
{
    const int32_t n = s->ReadInteger();
    if (n < 0 || n > Left(s)) return false;
    auto* text = static_cast<char*>(KZ_ALLOC(uint64_t(n) + 1));
    s->ReadBytes(text, n);
    text[n] = 0;
    RValue_SetStringAdopt(out, text, uint32_t(std::strlen(text)));
    return true;
}

bool ReadValueAt(RValue* out, CStream* s, int32_t mode, int32_t depth);

// A new array of n values read in the mode (the holder is the write container of its elements).
bool ReadArray(RValue* out, CStream* s, int32_t mode, int32_t depth, int32_t n)
{
    // An empty array at the nesting bound is what the writer leaves there.
    if ((n != 0 && depth >= kDSMaxNesting) || !CountFits(s, n, mode)) return false;
    ScriptArray* a = Array_MakeValue(out, nullptr);
    if (n > 0) {
        RValue zero;
        RValue_InitReal(&zero, 0.0);
        Array_StoreElement(out, &zero, nullptr, n - 1); // one growth to the full length
    }
    for (int32_t i = 0; i < n; ++i) {
        RValue element;
        if (!ReadValueAt(&element, s, mode, depth + 1)) return false;
        GCWriteScope scope(a->holder);
        RValue_Assign(&a->items[i], &element);
    }
    return true;
}

// Arrays of the first and second generations: rows of arrays. The second generation turns a
// single row into a one-dimensional array.
bool ReadRows(RValue* out, CStream* s, int32_t mode, int32_t depth)
{
    const int32_t rows = s->ReadInteger();
    if (mode == eDSRead_Second && rows == 1) return ReadArray(out, s, mode, depth, s->ReadInteger());
    if ((rows != 0 && depth >= kDSMaxNesting) || !CountFits(s, rows, mode)) return false;
    ScriptArray* a = Array_MakeValue(out, nullptr);
    if (rows > 0) {
        RValue zero;
        RValue_InitReal(&zero, 0.0);
        Array_StoreElement(out, &zero, nullptr, rows - 1);
    }
    for (int32_t r = 0; r < rows; ++r) {
        RValue row;
        if (!ReadArray(&row, s, mode, depth + 1, s->ReadInteger())) return false;
        GCWriteScope scope(a->holder);
        RValue_Assign(&a->items[r], &row);
    }
    return true;
}

bool ReadValueAt(RValue* out, CStream* s, int32_t mode, int32_t depth)
{
    RValue_SetUndefined(out);
    const int32_t kind = s->ReadInteger();
    if (mode == eDSRead_Legacy) {
        const double d = s->ReadDouble();
        RValue text;
        if (!ReadText(s, &text)) return false;
        if (kind == VALUE_STRING) RValue_Assign(out, &text);
        else RValue_SetReal(out, d);
        return true;
    }
    if (mode == eDSRead_First) {
        switch (kind) {
        case VALUE_REAL:
            RValue_SetReal(out, s->ReadDouble());
            return true;
        case VALUE_STRING:
            return ReadText(s, out);
        case VALUE_ARRAY:
            return ReadRows(out, s, mode, depth);
        default:
            return true;
        }
    }
    switch (kind) {
    case VALUE_REAL:
        RValue_SetReal(out, s->ReadDouble());
        return true;
    case VALUE_BOOL:
        // As the writer writes it: 1 or 0 (a foreign payload would hash as another key).
        RValue_SetBool(out, s->ReadDouble() != 0.0);
        return true;
    case VALUE_STRING:
        return ReadText(s, out);
    case VALUE_ARRAY:
        if (mode == eDSRead_Second) return ReadRows(out, s, mode, depth);
        return ReadArray(out, s, mode, depth, s->ReadInteger());
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        out->v64 = s->ReadInt64();
        out->flags = 0;
        out->kind = uint32_t(kind);
        return true;
    case VALUE_UNDEFINED:
        return true;
    case VALUE_INT32:
        out->v64 = 0;
        out->v32 = s->ReadInteger();
        out->flags = 0;
        out->kind = VALUE_INT32;
        return true;
    default:
        KZ_DEBUG_PRINTF("Attempting to ReadValue for unsupported type %d\n", kind);
        return true;
    }
}

// n values into out; false when the stream breaks a bound.
bool ReadValues(CStream* s, int32_t mode, int64_t n, std::vector<RValue>& out)
{
    if (!CountFits(s, n, mode)) return false;
    out.resize(size_t(n));
    for (RValue& v : out)
        if (!ReadValueAt(&v, s, mode, 0)) return false;
    return true;
}

// Decodes a text and checks its version against base + 1 .. base + 3; the mode to read with.
bool OpenText(CStream& s, const char* text, int32_t base, bool legacy, int32_t* mode)
{
    s.FromHexString(text);
    const int32_t version = s.ReadInteger();
    if (version < base + 1 || version > base + 3) return false;
    *mode = legacy ? eDSRead_Legacy : version - base;
    return true;
}

// A new block of exactly n values holding copies of vs (real 0 when n is 0: no block).
RValue* NewBlock(const std::vector<RValue>& vs, DS_GCProxy*& proxy, int32_t kind, void* container)
{
    if (vs.empty()) return nullptr;
    auto* block = static_cast<RValue*>(KZ_ALLOC(vs.size() * sizeof(RValue)));
    ZeroValues(block, int64_t(vs.size()));
    for (size_t i = 0; i < vs.size(); ++i) StoreValue(&block[i], &vs[i], proxy, kind, container);
    return block;
}

} // namespace

void DS_WriteValue(CStream* stream, const RValue* value)
{
    ArrayPath path;
    WriteValueAt(stream, value, path);
}

bool DS_ReadValue(RValue* out, CStream* stream, int32_t mode) { return ReadValueAt(out, stream, mode, 0); }

char* DS_StreamToText(const CStream* stream)
{
    char* text = stream->ToHexString();
    if (!text) {
        text = static_cast<char*>(KZ_ALLOC(1));
        text[0] = 0;
    }
    return text;
}

// ---- lists --------------------------------------------------------------------------------------

char* CDS_List::WriteToString() const
{
    CStream s;
    s.WriteInteger(303);
    s.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) DS_WriteValue(&s, &items[i]);
    return DS_StreamToText(&s);
}

bool CDS_List::ReadFromString(const char* text, bool legacy)
{
    CStream s;
    int32_t mode;
    if (!OpenText(s, text, 300, legacy, &mode)) return false;
    std::vector<RValue> vs;
    if (!ReadValues(&s, mode, s.ReadInteger(), vs)) return false;
    Clear();
    KZ_FREE(items);
    items = NewBlock(vs, proxy, eDS_List, this);
    capacity = count = int32_t(vs.size());
    return true;
}

// ---- stacks -------------------------------------------------------------------------------------

char* CDS_Stack::WriteToString() const
{
    CStream s;
    s.WriteInteger(103);
    s.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) DS_WriteValue(&s, &items[i]);
    return DS_StreamToText(&s);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy)
{
    CStream s;
    int32_t mode;
    if (!OpenText(s, text, 100, legacy, &mode)) return false;
    std::vector<RValue> vs;
    if (!ReadValues(&s, mode, s.ReadInteger(), vs)) return false;
    Clear();
    items = NewBlock(vs, proxy, eDS_Stack, this);
    capacity = count = int32_t(vs.size());
    return true;
}

// ---- queues -------------------------------------------------------------------------------------

char* CDS_Queue::WriteToString() const
{
    CStream s;
    s.WriteInteger(203);
    s.WriteInteger(tail);
    s.WriteInteger(head);
    s.WriteInteger(capacity);
    for (int32_t i = 0; i < capacity; ++i) DS_WriteValue(&s, &items[i]);
    return DS_StreamToText(&s);
}

// The live range must lie within the slots read: 0 <= head <= tail <= slot count.
bool CDS_Queue::ReadFromString(const char* text, bool legacy)
{
    CStream s;
    int32_t mode;
    if (!OpenText(s, text, 200, legacy, &mode)) return false;
    const int32_t t = s.ReadInteger();
    const int32_t h = s.ReadInteger();
    const int32_t n = s.ReadInteger();
    if (h < 0 || t < h || t > n) return false;
    std::vector<RValue> vs;
    if (!ReadValues(&s, mode, n, vs)) return false;
    // A slot outside the live range holds no reference (the queue neither marks nor moves those
    // slots as values): what a foreign text has there is dropped, as a dequeue would leave it.
    for (int32_t i = 0; i < n; ++i)
        if ((i < h || i >= t) && RValue_HoldsReference(&vs[size_t(i)])) RValue_SetReal(&vs[size_t(i)], 0.0);
    Clear();
    KZ_FREE(items);
    items = NewBlock(vs, proxy, eDS_Queue, this);
    capacity = n;
    tail = t;
    head = h;
    return true;
}

// ---- priority queues ----------------------------------------------------------------------------

char* CDS_Priority::WriteToString() const
{
    CStream s;
    s.WriteInteger(503);
    s.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) DS_WriteValue(&s, &priorities[i]);
    for (int32_t i = 0; i < count; ++i) DS_WriteValue(&s, &values[i]);
    return DS_StreamToText(&s);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy)
{
    CStream s;
    int32_t mode;
    if (!OpenText(s, text, 500, legacy, &mode)) return false;
    const int32_t n = s.ReadInteger();
    std::vector<RValue> ps, vs;
    if (!CountFits(&s, n, mode, 2) || !ReadValues(&s, mode, n, ps) || !ReadValues(&s, mode, n, vs)) return false;
    Clear();
    priorities = NewBlock(ps, proxy, eDS_Priority, this);
    values = NewBlock(vs, proxy, eDS_Priority, this);
    count = valueCapacity = priorityCapacity = n;
    return true;
}

// ---- grids --------------------------------------------------------------------------------------

char* CDS_Grid::WriteToString() const
{
    CStream s;
    s.WriteInteger(603);
    s.WriteInteger(width);
    s.WriteInteger(height);
    if (cells)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) DS_WriteValue(&s, Cell(x, y));
    return DS_StreamToText(&s);
}

// Cells come column by column; negative sizes are refused.
bool CDS_Grid::ReadFromString(const char* text, bool legacy)
{
    CStream s;
    int32_t mode;
    if (!OpenText(s, text, 600, legacy, &mode)) return false;
    const int32_t w = s.ReadInteger();
    const int32_t h = s.ReadInteger();
    if (w < 0 || h < 0) return false;
    std::vector<RValue> vs;
    if (!ReadValues(&s, mode, int64_t(w) * h, vs)) return false;
    DS_DetachProxy(proxy);
    if (!SetSize(w, h)) return false;
    // A grid of height 0 has no cells to store, however wide the text says it is (up to 2^31 - 1
    // empty columns to step through).
    if (h == 0) return true;
    size_t i = 0;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) StoreCell(Cell(x, y), &vs[i++]);
    return true;
}

// ---- maps ---------------------------------------------------------------------------------------

char* CDS_Map::WriteToString() const
{
    CStream s;
    s.WriteInteger(403);
    s.WriteInteger(count);
    for (DSMapNode* n = FirstEntry(); n; n = After(n)) {
        DS_WriteValue(&s, &n->key);
        DS_WriteValue(&s, &n->value);
    }
    return DS_StreamToText(&s);
}

namespace {

int HexUpper(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One field of the legacy text, up to ':' or ',' or the end: a string of hex byte pairs, or a real
// of at most 16 digits, most significant first (fewer digits fill the high-order bytes).
bool LegacyField(const char*& p, bool isString, RValue* out)
{
    const char* start = p;
    while (*p && *p != ':' && *p != ',') {
        if (HexUpper(*p) < 0) return false;
        ++p;
    }
    const size_t n = size_t(p - start);
    if (isString) {
        if (n % 2) return false;
        std::string text;
        for (size_t i = 0; i < n; i += 2) text.push_back(char(HexUpper(start[i]) << 4 | HexUpper(start[i + 1])));
        RValue_SetString(out, text.c_str());
        return true;
    }
    if (n > 16) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < n; ++i) bits = bits << 4 | uint64_t(HexUpper(start[i]));
    if (n > 0) bits <<= 4 * (16 - n);
    double d;
    std::memcpy(&d, &bits, 8);
    RValue_SetReal(out, d);
    return true;
}

// "F:key:value" entries separated by ','; F - '0' is 0 to 3 (bit 0 string key, bit 1 string value).
// The whole text is read before any entry is kept.
bool ReadLegacyMap(CDS_Map* map, const char* text)
{
    std::vector<std::pair<RValue, RValue>> entries;
    const char* p = text;
    while (*p) {
        const int bits = *p - '0';
        if (bits < 0 || bits > 3 || p[1] != ':') return false;
        p += 2;
        std::pair<RValue, RValue> e;
        if (!LegacyField(p, (bits & 1) != 0, &e.first) || *p != ':') return false;
        ++p;
        if (!LegacyField(p, (bits & 2) != 0, &e.second)) return false;
        entries.push_back(std::move(e));
        if (*p == ',') ++p;
    }
    // Appended directly: a repeated key gives a second entry.
    for (auto& e : entries) map->Append(&e.first, &e.second, DS_HashKey(&e.first));
    map->repeatsKeys = true;
    return true;
}

} // namespace

bool CDS_Map::ReadFromString(const char* text)
{
    Clear();
    if (!text || !text[0] || !text[1]) return false;
    if (text[1] == ':') return ReadLegacyMap(this, text);
    CStream s;
    int32_t mode;
    if (!OpenText(s, text, 400, false, &mode)) return false;
    const int32_t n = s.ReadInteger();
    std::vector<RValue> vs;
    if (!CountFits(&s, n, mode, 2) || !ReadValues(&s, mode, int64_t(n) * 2, vs)) return false;
    for (int32_t i = 0; i < n; ++i) Add(&vs[size_t(2 * i)], &vs[size_t(2 * i + 1)]);
    return true;
}
