/*
 * Keeps the reference counting of script values right while they are copied, moved, overwritten
 * and dropped. A copy takes a reference through TakeReference or the inline string path, a free
 * drops it, and a move hands it over without touching a count. Array and object references go
 * through hook tables, and a hook that is null is skipped. The setters, except
 * RValue_SetConstString, free the old content first, while the initialisers write over memory that
 * holds nothing yet. The rest maps kinds and reference tags to names and builds a script call's
 * argument block from the same copy and free functions.
 */
#include "runner/platform/MemoryManager.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueHooks.h"
#include <cstring>

RValue::RValue(const RValue& other) { RValue_InitCopy(this, &other); }

RValue& RValue::operator=(const RValue& other)
{
    RValue_Assign(this, &other);
    return *this;
}

// Declared early because the move assignment below needs it before its definition.
static inline void HintOldGeneration(const RValue* dst);

RValue& RValue::operator=(RValue&& other) noexcept
{
    // Without this test a self-move would free the content and then reset the value to undefined.
    if (this != &other) {
        RValue_Free(this);
        // Must run before the next lines overwrite the payload and kind, since the hint reads the
        // old ones from this value.
        if (other.Kind() == VALUE_UNDEFINED) HintOldGeneration(this);
        v64 = other.v64;
        flags = other.flags;
        kind = other.kind;
        // The source no longer owns the reference, so its destructor finds an undefined value and
        // drops nothing.
        other.v64 = 0;
        other.flags = 0;
        other.kind = VALUE_UNDEFINED;
    }
    return *this;
}

RValue::~RValue() { RValue_Free(this); }

// ---- lifetime -------------------------------------------------------------------------------

void RValue_Release(RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_STRING:
        if (v->str) SharedString_Release(v->str);
        // The null payload keeps a second release of the same value from dropping another count.
        v->str = nullptr;
        break;
    case VALUE_ARRAY:
        // Unlike the string case, the payload stays in place, because HintOldGeneration may read
        // it after the free.
        if (v->arr && g_ValueArrayHooks.released) g_ValueArrayHooks.released(v->arr);
        break;
    // RValue_Free does not lead here: kReleaseMask 0x46 has bits 1, 2 and 6 set, not bit 3. An
    // owned object is deleted by a direct call to RValue_Release.
    case VALUE_PTR:
        if ((v->flags & kValueFlagOwned) && v->ptr) {
            delete static_cast<IOwnedObject*>(v->ptr);
            v->ptr = nullptr;
        }
        break;
    // Object values pass RValue_Free's mask and end here with nothing to drop, since the collector
    // owns them.
    default:
        break;
    }
}

// Takes the reference that a copy of src's payload stands for, without touching any kind or flags.
static inline void TakeReference(const RValue* src)
{
    switch (RValue_Kind(src)) {
    case VALUE_STRING:
        if (src->str) SharedString_AddRef(src->str);
        break;
    case VALUE_ARRAY:
        if (src->arr && g_ValueArrayHooks.copied) g_ValueArrayHooks.copied(src->arr);
        break;
    case VALUE_OBJECT:
        if (src->obj && g_ValueObjectHooks.copied) g_ValueObjectHooks.copied(src->obj);
        break;
    default:
        break;
    }
}

void RValue_AddRefForCopy(RValue* dst, const RValue* src)
{
    dst->v64 = src->v64;
    TakeReference(src);
}

// The inline RValue_InitCopy handles strings itself and sends the other kinds here.
void RValue_InitCopySlow(RValue* dst, const RValue* src)
{
    dst->flags = src->flags;
    dst->kind = src->kind;
    RValue_AddRefForCopy(dst, src);
}

// Storing undefined over an array or object tells the collector which generation lost a reference.
// The old payload is read after the old content was freed (a released array or object keeps it).
static inline void HintOldGeneration(const RValue* dst)
{
    switch (RValue_Kind(dst)) {
    case VALUE_ARRAY:
        if (dst->arr && g_ValueArrayHooks.hintGeneration) g_ValueArrayHooks.hintGeneration(dst->arr);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        if (dst->obj && g_ValueObjectHooks.hintGeneration) g_ValueObjectHooks.hintGeneration(dst->obj);
        break;
    default:
        break;
    }
}

void RValue_CopyFrom(RValue* dst, const RValue* src)
{
    // dst must still carry its old kind and payload at this point, so the hint comes before the
    // copy overwrites them.
    if (RValue_Kind(src) == VALUE_UNDEFINED) HintOldGeneration(dst);
    RValue_InitCopy(dst, src);
}

// The source is copied aside with its reference taken before the destination is freed, so that a
// source that lives inside the destination's old content (an element of the array being replaced,
// a string whose last count the destination held) is never read after it was freed.
RValue* RValue_Assign(RValue* dst, const RValue* src)
{
    if (dst == src) return dst;
    RValue aside;
    aside.v64 = src->v64;
    aside.flags = src->flags;
    aside.kind = src->kind;
    // If dst and src share a string with count 2, this raises it to 3 and the free below brings it
    // back to 2, so it never reaches zero on the way.
    TakeReference(&aside);
    RValue_Free(dst);
    if (RValue_Kind(&aside) == VALUE_UNDEFINED) HintOldGeneration(dst);
    dst->v64 = aside.v64;
    dst->flags = aside.flags;
    dst->kind = aside.kind;
    // Otherwise the destructor of aside would drop the reference dst now relies on.
    aside.kind = VALUE_UNDEFINED; // the reference moved to dst
    return dst;
}

// ---- setters and initialisers ------------------------------------------------------------------

void RValue_SetReal(RValue* v, double d)
{
    // The free has to come first: the payload is a union, so writing the number would destroy the
    // pointer still to be released. The flags word is left as it was.
    RValue_Free(v);
    v->kind = VALUE_REAL;
    v->val = d;
}
void RValue_SetInt32(RValue* v, int32_t n) { RValue_SetReal(v, double(n)); }
void RValue_SetFloat(RValue* v, float f) { RValue_SetReal(v, double(f)); }
void RValue_SetInt64(RValue* v, int64_t n)
{
    // The integer is stored as it is, because a double is exact only up to 2^53.
    RValue_Free(v);
    v->kind = VALUE_INT64;
    v->v64 = n;
}
void RValue_SetBool(RValue* v, bool b)
{
    RValue_Free(v);
    v->kind = VALUE_BOOL;
    v->val = b ? 1.0 : 0.0;
}
void RValue_SetUndefined(RValue* v)
{
    RValue_Free(v);
    v->kind = VALUE_UNDEFINED;
    v->v64 = 0;
}

// Frees nothing, so calling it on a value that holds a reference would lose that reference. It
// clears the flags, which the setters do not.
static inline void Init(RValue* v, uint32_t kind, int64_t bits)
{
    v->v64 = bits;
    v->flags = 0;
    v->kind = kind;
}
void RValue_InitUnset(RValue* v) { Init(v, VALUE_UNSET, 0); }
void RValue_InitUndefined(RValue* v) { Init(v, VALUE_UNDEFINED, 0); }
void RValue_InitReal(RValue* v, double d)
{
    Init(v, VALUE_REAL, 0);
    // Init takes integer bits, so the double is written afterwards through the union.
    v->val = d;
}
void RValue_InitInt32(RValue* v, int32_t n) { RValue_InitReal(v, double(n)); }
void RValue_InitBool(RValue* v, int32_t b)
{
    Init(v, VALUE_BOOL, 0);
    // Just the low byte counts: 256 gives false and 257 gives true.
    v->val = (b & 0xFF) ? 1.0 : 0.0;
}
void RValue_InitInt64(RValue* v, int64_t n) { Init(v, VALUE_INT64, n); }
void RValue_InitObject(RValue* v, KZObjectBase* object)
{
    Init(v, VALUE_OBJECT, 0);
    v->obj = object;
}
void RValue_InitPointer(RValue* v, void* p)
{
    // The zero flags mean the value does not own the object behind p.
    Init(v, VALUE_PTR, 0);
    v->ptr = p;
}
void RValue_InitRef(RValue* v, uint32_t assetConstant)
{
    uint32_t type = assetConstant >> 24;
    // Constant 0x01000005 has type 1 and index 5, giving tag 0x1000001 (sprite) and payload
    // 0x0100000100000005. Type 14 does not follow the pattern and takes the instance tag instead.
    int64_t tag = type == 14 ? kRefTagInstance : int64_t(type | 0x1000000u);
    Init(v, VALUE_REF, int64_t(uint64_t(tag) << 32 | (assetConstant & 0xFFFFFFu)));
}

// ---- strings -----------------------------------------------------------------------------------

// The record is made before the old content is freed, so a text that lives in the old string
// (setting a value from its own text) is copied while it still exists.
void RValue_SetString(RValue* v, const char* text)
{
    SharedString* s = SharedString_InitFromText(text);
    RValue_Free(v);
    v->str = s;
    v->kind = VALUE_STRING;
}

void RValue_InitString(RValue* v, const char* text)
{
    v->flags = 0;
    v->str = SharedString_InitFromText(text);
    v->kind = VALUE_STRING;
}

void RValue_SetConstString(RValue* v, const char* text)
{
    // v must hold no reference here, since the old payload is overwritten without a release.
    v->str = SharedString_CreateConst(text);
    v->kind = VALUE_STRING;
}

void RValue_SetStringFromRecord(RValue* v, const SharedString* record)
{
    // The copy is made before the free because the record may be the one v itself holds.
    SharedString* copy = (record && record->text) ? SharedString_CreateN(record->text, SharedString_Length(record))
                                                   : SharedString_InitFromText(nullptr);
    RValue_Free(v);
    v->str = copy;
    v->kind = VALUE_STRING;
}

void RValue_SetStringAdopt(RValue* v, char* text, uint32_t len)
{
    // The new record takes over the text block, so the caller must not free it afterwards.
    SharedString* s = text ? SharedString_Adopt(text, len) : SharedString_InitFromText(nullptr);
    RValue_Free(v);
    v->str = s;
    v->kind = VALUE_STRING;
}

// ---- names -------------------------------------------------------------------------------------

namespace {

// Indexed by RValueKind, so the order must follow the enum. RValue_KindName answers for objects
// before it reaches the "struct" entry.
const char* const kKindNames[] = {
    "number", "string", "array", "ptr", "vec3", "undefined", "struct", "int32",
    "vec4",   "vec44",  "int64", "accessor", "null", "bool", "iterator", "ref",
};

struct RefType {
    const char* name;
    int64_t tag;
};
// Tags of the form 0x10000nn must match what RValue_InitRef builds from an asset type. The size is
// fixed at 32: removing a row without lowering it leaves a null name for strcmp to read.
const RefType kRefTypes[32] = {
    {"instance", 0x4000001},       {"ds_list", 0x2000001},
    {"ds_map", 0x2000002},         {"ds_grid", 0x2000004},
    {"ds_queue", 0x2000008},       {"ds_stack", 0x2000010},
    {"ds_priority", 0x2000020},    {"object", 0x1000000},
    {"sprite", 0x1000001},         {"sound", 0x1000002},
    {"room", 0x1000003},           {"path", 0x1000004},
    {"script", 0x1000005},         {"font", 0x1000006},
    {"timeline", 0x1000007},       {"shader", 0x1000008},
    {"sequence", 0x1000009},       {"animcurve", 0x100000A},
    {"particle_system_resource", 0x100000B}, {"dbgref", 0x4000002},
    {"particle_system_instance", 0x4000004}, {"particle_emitter", 0x4000008},
    {"particle_type", 0x4000010},  {"buffer", 0x8000001},
    {"vertex_buffer", 0x8000002},  {"vertex_format", 0x8000003},
    {"surface", 0x8000004},        {"time_source", 0x8000005},
    {"layer", 0x8000006},          {"flexpanel", 0x8000007},
    {"tilemap", 0x100000C},        {"tileset", 0x100000D},
};

} // namespace

const char* RValue_KindName(const RValue* v)
{
    uint32_t k = RValue_Kind(v);
    if (k == VALUE_OBJECT) return Value_ObjectKind(v->obj) == 3 ? "method" : "struct";
    // The bound also catches VALUE_UNSET, whose kind is 0xFFFFFF.
    if (k < sizeof kKindNames / sizeof kKindNames[0]) return kKindNames[k];
    return "unknown";
}

const char* RValue_RefTypeName(int64_t tag)
{
    // Expects the tag alone, so a ref payload must be shifted right by 32 first.
    for (const RefType& t : kRefTypes)
        if (t.tag == tag) return t.name;
    return "unknown";
}

int64_t RValue_RefTypeFromName(const char* name)
{
    if (!name) return -1;
    for (const RefType& t : kRefTypes)
        if (std::strcmp(t.name, name) == 0) return t.tag;
    return -1;
}

// ---- script arguments --------------------------------------------------------------------------

void ScriptArguments_Init(ScriptArguments* list, int32_t argc, const RValue* args, int32_t declared)
{
    if (argc < 0) argc = 0;
    // With argc 2 and declared 4 the list has 4 values, the last two undefined; with argc 5 and
    // declared 3 all 5 are kept.
    int32_t count = argc > declared ? argc : declared;
    list->count = count;
    list->args = nullptr;
    if (count <= 0) {
        list->count = 0;
        return;
    }
    // For 4 values and 8-byte pointers this is 32 bytes of pointers plus 64 bytes of values.
    size_t bytes = size_t(count) * (sizeof(RValue*) + sizeof(RValue));
    auto* block = static_cast<unsigned char*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    auto** slots = reinterpret_cast<RValue**>(block);
    auto* values = reinterpret_cast<RValue*>(block + size_t(count) * sizeof(RValue*));
    for (int32_t i = 0; i < count; ++i) {
        // The block is raw memory, so the values must be initialised; an assignment would try to
        // free whatever bytes are there.
        if (i < argc) RValue_InitCopy(&values[i], &args[i]);
        else RValue_InitUndefined(&values[i]);
        slots[i] = &values[i];
    }
    list->args = slots;
}

void ScriptArguments_Free(ScriptArguments* list)
{
    if (list->args) {
        // Relies on count and the slots still describing the block that ScriptArguments_Init made.
        for (int32_t i = 0; i < list->count; ++i) {
            RValue_Free(list->args[i]);
            list->args[i]->kind = VALUE_UNDEFINED;
            list->args[i]->v64 = 0;
        }
        // args is the start of the block, so this one call frees the pointers and the values
        // together.
        MemoryManager_Free(list->args);
    }
    // A second call then finds no block and does nothing.
    list->args = nullptr;
    list->count = 0;
}
