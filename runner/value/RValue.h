// runner/value: script values, strings, conversions, operators, number text, value text and saving.
//
// RValue: the one value type of the script language. Every variable, argument, array element,
// built-in result and constant is an RValue: a 64-bit payload, a flags word and a kind word.
//
// Invariants:
//  - only the low 24 bits of the kind word are the kind; every kind test masks with kKindMask;
//  - string, array and object values (kinds 1, 2, 6) hold references: a string one count of its
//    SharedString, an array one count of its ScriptArray when copy-on-write arrays are on (the
//    array module decides, through its hooks), an object none (the collector owns it);
//  - a pointer value with flag bit 3 owns the object it points to (RValue_Release deletes it);
//  - values are main-thread data; the only cross-thread effect is a string count drop.
#pragma once
#include "runner/value/SharedString.h"
#include <cstddef>
#include <cstdint>

struct ScriptArray;
class KZObjectBase;

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0xFFFFFF,
};
constexpr uint32_t kKindMask = 0xFFFFFF;
// Kinds that hold a reference: 1 << kind AND this mask.
constexpr uint32_t kReleaseMask = 0x46;
// Flag bit 3: the pointer value owns its object.
constexpr uint32_t kValueFlagOwned = 0x8;
// Flag bit 4: the pointer value was made by a by-reference element read and points at that element;
// only such pointers are followed by the array built-ins (a pointer made from a number never is).
constexpr uint32_t kValueFlagElementRef = 0x10;
// Flag bit 5 (with bit 4): the element pointer was handed to script code (array_get's by-reference
// read), which may keep it while the array moves its items: it is followed only while the array
// module still knows it (Array_ElementRefLive).
constexpr uint32_t kValueFlagElementHandedOut = 0x20;

// Base of objects that a pointer value may own (flag bit 3): released through the virtual destructor.
class IOwnedObject {
public:
    virtual ~IOwnedObject() = default;
};

struct RValue {
    union {
        double val;        // real, bool (1.0 / 0.0)
        int32_t v32;       // int32 (low half)
        int64_t v64;       // int64, ref (tag << 32 | index)
        void* ptr;         // pointer
        SharedString* str; // string (may be null)
        ScriptArray* arr;  // array (may be null)
        KZObjectBase* obj; // object, accessor (may be null)
    };
    uint32_t flags;
    uint32_t kind;

    // A default value is undefined.
    RValue() : v64(0), flags(0), kind(VALUE_UNDEFINED) {}
    RValue(const RValue& other);
    RValue(RValue&& other) noexcept : v64(other.v64), flags(other.flags), kind(other.kind)
    {
        other.v64 = 0;
        other.flags = 0;
        other.kind = VALUE_UNDEFINED;
    }
    RValue& operator=(const RValue& other);
    RValue& operator=(RValue&& other) noexcept;
    ~RValue();

    uint32_t Kind() const { return kind & kKindMask; }
};
static_assert(sizeof(RValue) == 16, "RValue is 16 bytes");
static_assert(offsetof(RValue, flags) == 8, "RValue flags at byte 8");
static_assert(offsetof(RValue, kind) == 12, "RValue kind at byte 12");

inline uint32_t RValue_Kind(const RValue* v) { return v->kind & kKindMask; }
inline bool RValue_HoldsReference(const RValue* v)
{
    uint32_t k = v->kind & kKindMask;
    return k < 32 && ((1u << k) & kReleaseMask) != 0;
}

// ---- lifetime -------------------------------------------------------------------------------

// Drops what the value holds: a string count (payload becomes null), an array reference, an owned
// pointer's object. Kind and flags stay.
void RValue_Release(RValue* v);
// Frees the value: RValue_Release for string, array and object kinds. Strings, the common case,
// are released inline.
inline void RValue_Free(RValue* v)
{
    if ((v->kind & kKindMask) == VALUE_STRING) {
        if (v->str) SharedString_Release(v->str);
        v->str = nullptr;
    } else if (RValue_HoldsReference(v)) {
        RValue_Release(v);
    }
}
// Second half of a copy whose flags and kind are already copied: copies the payload and takes the
// reference of string, array and object kinds.
void RValue_AddRefForCopy(RValue* dst, const RValue* src);
// Construction by copy (dst holds nothing yet).
void RValue_InitCopySlow(RValue* dst, const RValue* src);
inline void RValue_InitCopy(RValue* dst, const RValue* src)
{
    if ((src->kind & kKindMask) == VALUE_STRING) {
        dst->flags = src->flags;
        dst->kind = src->kind;
        dst->str = src->str;
        if (src->str) SharedString_AddRef(src->str);
        return;
    }
    RValue_InitCopySlow(dst, src);
}
// Second half of an assignment (dst's old content already freed).
void RValue_CopyFrom(RValue* dst, const RValue* src);
// Assignment; assigning a value to itself changes nothing.
RValue* RValue_Assign(RValue* dst, const RValue* src);

// ---- setters (free the old content first) and initialisers (dst holds nothing yet) ------------

void RValue_SetReal(RValue* v, double d);
void RValue_SetInt32(RValue* v, int32_t n); // a real value
void RValue_SetFloat(RValue* v, float f);   // a real value
void RValue_SetInt64(RValue* v, int64_t n);
void RValue_SetBool(RValue* v, bool b);
void RValue_SetUndefined(RValue* v);

void RValue_InitUnset(RValue* v);
void RValue_InitUndefined(RValue* v);
void RValue_InitReal(RValue* v, double d);
void RValue_InitInt32(RValue* v, int32_t n); // a real value
void RValue_InitBool(RValue* v, int32_t b);  // true when the low byte is non-zero
void RValue_InitInt64(RValue* v, int64_t n);
void RValue_InitObject(RValue* v, KZObjectBase* object); // no write barrier
void RValue_InitPointer(RValue* v, void* p);
// A ref value from a compiled asset constant (asset type << 24 | index); asset type 14 is an
// instance.
void RValue_InitRef(RValue* v, uint32_t assetConstant);

// ---- strings -----------------------------------------------------------------------------------

// Frees the old content, then a new record with a copy of text (null text: null text, length 0).
void RValue_SetString(RValue* v, const char* text);
// The same on a value that holds nothing yet.
void RValue_InitString(RValue* v, const char* text);
// A new record over constant text (not copied, never freed); frees nothing first.
void RValue_SetConstString(RValue* v, const char* text);
// Frees the old content, then a new record with its own copy of the record's text.
void RValue_SetStringFromRecord(RValue* v, const SharedString* record);
// Frees the old content, then a new record that adopts a text block of the memory manager.
void RValue_SetStringAdopt(RValue* v, char* text, uint32_t len);

// The text of a string value with a record (the text may be null), else null.
inline const char* RValue_StringOrNull(const RValue* v)
{
    return (RValue_Kind(v) == VALUE_STRING && v->str) ? v->str->text : nullptr;
}
// The same, with the empty text in place of null.
inline const char* RValue_StringOrEmpty(const RValue* v)
{
    const char* t = RValue_StringOrNull(v);
    return t ? t : "";
}

// ---- names -------------------------------------------------------------------------------------

// The typeof name of the value's kind ("number", "string", ...; "method" or "struct" for objects;
// "unknown" for unset and unknown kinds).
const char* RValue_KindName(const RValue* v);
// The name of a reference type tag, "unknown" when none.
const char* RValue_RefTypeName(int64_t tag);
// The tag of a reference type name (exact), -1 when none.
int64_t RValue_RefTypeFromName(const char* name);

constexpr int64_t kRefTagInstance = 0x4000001;
constexpr int64_t kRefTagObject = 0x1000000;
constexpr int64_t kRefTagScript = 0x1000005;

// ---- a compiled script's own argument list -----------------------------------------------------

struct ScriptArguments {
    RValue** args; // count pointers followed by count values, one block
    int32_t count;
};
// count = max(argc, declared); the first argc values are copies of args, the rest undefined.
void ScriptArguments_Init(ScriptArguments* list, int32_t argc, const RValue* args, int32_t declared);
// Frees every value, marks it undefined and frees the block.
void ScriptArguments_Free(ScriptArguments* list);
