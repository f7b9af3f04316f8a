#include "runner/value/ValueSave.h"
#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueHooks.h"
#include "runner/platform/MemoryManager.h"
#include <cstring>
#include <new>

namespace {

constexpr int kMaxDepth = 256;

void WriteNumber(IBuffer* b, int type, double d)
{
    RValue v;
    RValue_InitReal(&v, d);
    b->Write(type, &v);
}

void WriteBits(IBuffer* b, int64_t bits)
{
    RValue v;
    RValue_InitInt64(&v, bits);
    b->Write(eBuffer_U64, &v);
}

// The arrays being written, outermost first: an array met again inside itself is written as
// undefined (the format has no sharing, so a cycle would never end), and so is an array nested
// deeper than the reader accepts.
struct WritePath {
    const ScriptArray* arrays[kMaxDepth];
    int depth = 0;
    bool Holds(const ScriptArray* a) const
    {
        for (int i = 0; i < depth; ++i)
            if (arrays[i] == a) return true;
        return false;
    }
};

void WriteValue(const RValue* v, IBuffer* b, WritePath& path)
{
    uint32_t kind = RValue_Kind(v);
    if (kind == VALUE_ARRAY && v->arr && (path.depth >= kMaxDepth || path.Holds(v->arr))) kind = VALUE_UNDEFINED;
    WriteNumber(b, eBuffer_U32, double(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        WriteNumber(b, eBuffer_F64, v->val);
        break;
    case VALUE_STRING:
        if (v->str && v->str->text) {
            b->Write(eBuffer_String, v);
        } else {
            RValue empty;
            RValue_SetConstString(&empty, "");
            b->Write(eBuffer_String, &empty);
        }
        break;
    case VALUE_ARRAY: {
        if (!v->arr) break;
        int64_t n = g_ValueArrayHooks.length ? g_ValueArrayHooks.length(v->arr) : 0;
        RValue* elements = g_ValueArrayHooks.elements ? g_ValueArrayHooks.elements(v->arr) : nullptr;
        if (!elements || n < 0) n = 0;
        if (n > INT32_MAX) n = INT32_MAX;
        WriteNumber(b, eBuffer_S32, double(n));
        path.arrays[path.depth++] = v->arr;
        for (int64_t i = 0; i < n; ++i) WriteValue(&elements[i], b, path);
        --path.depth;
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        WriteBits(b, v->v64);
        break;
    case VALUE_INT32:
        WriteNumber(b, eBuffer_S32, double(v->v32));
        break;
    default:
        break;
    }
}

// An integer read back from the buffer, whatever numeric kind the buffer gave it.
bool ReadInteger(IBuffer* b, int type, int64_t* out)
{
    RValue v;
    if (b->Read(type, &v) != 0) return false;
    switch (RValue_Kind(&v)) {
    case VALUE_INT32: *out = v.v32; return true;
    case VALUE_INT64: *out = v.v64; return true;
    case VALUE_REAL:
        if (!(v.val >= -9223372036854775808.0 && v.val < 9223372036854775808.0)) return false;
        *out = int64_t(v.val);
        return true;
    default: return false;
    }
}

// Elements are read into a growing scratch block first, so a corrupt count cannot make the reader
// allocate more than the data actually holds; the array is made once they are all read.
bool ReadValue(RValue* value, IBuffer* b, int depth)
{
    RValue_SetUndefined(value);
    int64_t kind;
    if (!ReadInteger(b, eBuffer_S32, &kind)) return false;
    uint32_t k = uint32_t(kind) & kKindMask;
    switch (k) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        RValue d;
        if (b->Read(eBuffer_F64, &d) != 0 || RValue_Kind(&d) != VALUE_REAL) return false;
        value->val = d.val;
        value->kind = k;
        return true;
    }
    case VALUE_STRING: {
        char* text = b->ReadString();
        if (!text) return false;
        // A text that ran into the end of the data had no terminator: the save was cut there.
        if (b->Type() != eBuffer_Wrap && b->Tell() > b->Size()) {
            MemoryManager_Free(text);
            return false;
        }
        RValue_SetStringAdopt(value, text, uint32_t(std::strlen(text)));
        return true;
    }
    case VALUE_ARRAY: {
        if (depth >= kMaxDepth || !g_ValueArrayHooks.create || !g_ValueArrayHooks.elements) return false;
        int64_t count;
        if (!ReadInteger(b, eBuffer_S32, &count) || count < 0) return false;
        RValue* scratch = nullptr;
        int64_t read = 0, capacity = 0;
        bool ok = true;
        for (; read < count; ++read) {
            if (read == capacity) {
                capacity = capacity ? capacity * 2 : 8;
                auto* grown = static_cast<RValue*>(
                    MemoryManager_Realloc(scratch, uint64_t(capacity) * sizeof(RValue), __FILE__, __LINE__));
                if (!grown) {
                    ok = false;
                    break;
                }
                scratch = grown;
            }
            new (&scratch[read]) RValue();
            if (!ReadValue(&scratch[read], b, depth + 1)) {
                ++read;
                ok = false;
                break;
            }
        }
        if (ok) {
            g_ValueArrayHooks.create(value, count);
            RValue* elements = value->Kind() == VALUE_ARRAY && value->arr ? g_ValueArrayHooks.elements(value->arr)
                                                                          : nullptr;
            if (!elements && count > 0) ok = false;
            for (int64_t i = 0; ok && i < count; ++i) elements[i] = static_cast<RValue&&>(scratch[i]);
        }
        for (int64_t i = 0; i < read; ++i) scratch[i].~RValue();
        MemoryManager_Free(scratch);
        return ok;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: {
        int64_t bits;
        if (!ReadInteger(b, eBuffer_U64, &bits)) return false;
        value->v64 = bits;
        value->kind = k;
        return true;
    }
    case VALUE_INT32: {
        int64_t n;
        if (!ReadInteger(b, eBuffer_S32, &n)) return false;
        value->v64 = int64_t(uint32_t(int32_t(n)));
        value->kind = VALUE_INT32;
        return true;
    }
    case VALUE_NULL: case VALUE_UNSET:
        value->v64 = 0;
        value->kind = k;
        return true;
    case VALUE_VEC3: case VALUE_UNDEFINED: case VALUE_OBJECT: case VALUE_VEC4: case VALUE_VEC44:
    case VALUE_ACCESSOR: case VALUE_ITERATOR:
        // Structs, methods, instances and the other kinds that carry no data come back undefined:
        // their kind with a zero payload would be a null object.
        return true;
    default:
        return false;
    }
}

} // namespace

void RValue_Serialise(const RValue* value, IBuffer* buffer)
{
    WritePath path;
    WriteValue(value, buffer, path);
}

bool RValue_DeSerialise(RValue* value, IBuffer* buffer) { return ReadValue(value, buffer, 0); }
