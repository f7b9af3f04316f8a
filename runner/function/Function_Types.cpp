// Type tests, class queries, conversions and handle_parse (see Function_Types.h).
#include "runner/function/Function_Types.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "runner/value/ArgGetters.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/code/CodeLink.h"
#include "runner/code/Code_Function.h"
#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/RValue.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/value/ValueConvert.h"
#include "runner/code/VM_Entry.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/VertexBuffer.h"
#include "runner/debug/DebugRef.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/TimeSource.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/script/Script.h"
#include "runner/variable/Variable_Instance.h"

namespace {

constexpr int64_t kRefTagDbgRef = 0x4000002;
constexpr int64_t kTypesRefTagParticleSystem = 0x4000004;
constexpr int64_t kRefTagParticleType = 0x4000010;
constexpr int64_t kRefTagBuffer = 0x8000001;
constexpr int64_t kTypesRefTagVertexBuffer = 0x8000002;
constexpr int64_t kTypesRefTagVertexFormat = 0x8000003;
constexpr const char kScriptPrefix[] = "vxl_Script_";
constexpr size_t kScriptPrefixLength = sizeof(kScriptPrefix) - 1;

// The slot counts of the kinds kept in numbered slots: the module's own count (debug references,
// the buffer table's length, the vertex buffer slots, the next surface id), or the one a module
// installs (particle systems and types, which have no count until their module lands).
int32_t VertexBufferSlots() { return int32_t(g_VertexBufferCount); }
struct SlotCount {
    int64_t tag;
    int32_t (*standard)();
    int32_t (*count)();
};
SlotCount g_slotCounts[] = {{kRefTagDbgRef, DbgRef_Count, nullptr},
                            {kTypesRefTagParticleSystem, nullptr, nullptr},
                            {kRefTagParticleType, nullptr, nullptr},
                            {kRefTagBuffer, Buffer_TableLength, nullptr},
                            {kTypesRefTagVertexBuffer, VertexBufferSlots, nullptr},
                            {kRefTagSurface, Surface_NextId, nullptr}};

void SetBool(RValue& r, bool b) { RValue_SetBool(&r, b); }

// A name without the compiled-code prefix of script names, so the names of script records, code
// records and static structs compare alike.
const char* PlainName(const char* name)
{
    if (name && std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0) return name + kScriptPrefixLength;
    return name;
}

bool SameName(const char* a, const char* b)
{
    a = PlainName(a);
    b = PlainName(b);
    return a && b && std::strcmp(a, b) == 0;
}

// Runs a number read with the error report muted; the mute and error-seen flags are restored.
double ReadRealQuietly(const RValue* args, int index)
{
    const bool muted = VM_IsErrorMuted();
    const bool seen = VM_GetErrorSeen();
    VM_SetErrorMuted(true);
    double d = KZGR(args, index);
    VM_SetErrorMuted(muted);
    VM_SetErrorSeen(seen);
    return d;
}

// The ds type number ds_exists takes for a ds reference tag.
int32_t DsTypeOf(int64_t tag)
{
    switch (tag) {
    case 0x2000002: return 1; // ds_map
    case 0x2000001: return 2; // ds_list
    case 0x2000010: return 3; // ds_stack
    case 0x2000008: return 4; // ds_queue
    case 0x2000004: return 5; // ds_grid
    case 0x2000020: return 6; // ds_priority
    default: return 0;
    }
}

// Asks the registered ds_exists built-in; with no data-structure module there is none, and no data
// structure exists.
bool DsExists(int64_t tag, int32_t index)
{
    int32_t f = -1;
    if (!Code_Function_Find("ds_exists", &f) || f < 0 || f >= g_BuiltinFunctionCount) return false;
    RValue args[2];
    args[0].kind = VALUE_REF;
    args[0].v64 = int64_t((uint64_t(tag) << 32) | uint32_t(index));
    RValue_SetReal(&args[1], double(DsTypeOf(tag)));
    RValue* pointers[2] = {&args[0], &args[1]};
    RValue result;
    VM_CallBuiltin(nullptr, nullptr, &result, 2, f, pointers);
    return RValue_ToReal(&result) != 0.0;
}

// The name the constructor argument (argument 1) of is_instanceof stands for, or null.
const char* ConstructorName(RValue* args)
{
    RValue* value = &args[1];
    if (RValue_Kind(value) == VALUE_OBJECT) {
        KZObjectBase* o = value->obj;
        if (!o || o->objectKind != OBJECT_KIND_METHOD) return nullptr;
        CScriptRef* ref = static_cast<CScriptRef*>(o);
        CScript* script = ref->script ? ref->script : Script_FindByFunction(ref->function);
        return script ? script->name : nullptr;
    }
    int32_t d = KZGI32(args, 1);
    if (d == -1) return nullptr;
    if (d >= 0 && d < g_BuiltinFunctionCount) return g_BuiltinFunctions[d].name;
    if (d & 0x1000000) return nullptr;
    CScript* script = nullptr;
    if (d >= kFunctionIndexScript) {
        script = Script_Get(d - kFunctionIndexScript);
    } else if (d >= 0) {
        CompiledFunctionEntry* unit = CompiledCodeLink_Unit(d);
        if (unit) script = Script_FindByFunction(unit->function);
    }
    return script ? script->name : nullptr;
}

} // namespace

void Handle_SetSlotCount(int64_t tag, int32_t (*count)())
{
    for (SlotCount& s : g_slotCounts)
        if (s.tag == tag) s.count = count;
}

// The slot tests have no lower bound (a negative index passes them), as the handles that reach
// them come from handle_parse and are checked again by the built-ins that use them.
bool Handle_IsValid(int64_t tag, int32_t index)
{
    if (tag >= kRefTagAssetFirst && tag <= 0x1FFFFFF) return Asset_GetName(index, int32_t(tag - kRefTagAssetFirst)) != nullptr;
    if (tag >= 0x2000001 && tag <= 0x2000020) return DsExists(tag, index);
    if (tag == kRefTagInstance) {
        // Ids from 100000 up to, not including, the id counter (which holds the last id given out):
        // the newest instance's id, the counter itself, parses to no instance (-4).
        return index == -4 || (index >= 100000 && uint32_t(index) < Room_GetNextInstanceId());
    }
    if (tag == kRefTagTimeSource) return TimeSource_Exists(index);
    if (tag == kTypesRefTagVertexFormat) return index < 0 || VertexFormat_Find(uint32_t(index)) != nullptr;
    for (const SlotCount& s : g_slotCounts)
        if (s.tag == tag) {
            int32_t (*count)() = s.count ? s.count : s.standard;
            return index < (count ? count() : 0);
        }
    return true;
}

bool RValue_IsCallable(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT: return JS_IsCallable(value);
    case VALUE_REF:
        if ((uint64_t(value->v64) >> 32) != uint64_t(kRefTagScript)) return false;
        return VM_IsValidFunctionIndex(int32_t(uint32_t(value->v64)));
    case VALUE_REAL:
    case VALUE_BOOL:
        if (!(value->val >= 0.0 && value->val < 2147483648.0)) return false;
        return VM_IsValidFunctionIndex(int32_t(value->val));
    case VALUE_INT32: return VM_IsValidFunctionIndex(value->v32);
    case VALUE_INT64:
        return value->v64 >= 0 && value->v64 <= INT32_MAX && VM_IsValidFunctionIndex(int32_t(value->v64));
    default: return false;
    }
}

// ---- type tests ----

#define KIND_TEST(fn, test)                                                                                             \
    void fn(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)                                        \
    {                                                                                                                   \
        BuiltinArgs<1> in(argc, args);                                                                                  \
        const RValue& v = in.args[0];                                                                                   \
        SetBool(result, (test));                                                                                        \
    }
// The tests that read the value's kind alone (and a struct's own kind) also have a quick form
// (BuiltinRealForm.h) for the usual call, one argument: the same test, nothing around the call.
#define KIND_TEST_QUICK(fn, test)                                                                                       \
    KIND_TEST(fn, test)                                                                                                 \
    static bool fn##_Quick(RValue& result, const RValue* args, int32_t argc)                                           \
    {                                                                                                                   \
        if (argc != 1) return false;                                                                                    \
        const RValue& v = args[0];                                                                                      \
        SetBool(result, (test));                                                                                        \
        return true;                                                                                                    \
    }

KIND_TEST_QUICK(F_is_real, v.kind == VALUE_REAL)
KIND_TEST_QUICK(F_is_string, v.kind == VALUE_STRING)
KIND_TEST_QUICK(F_is_array, v.kind == VALUE_ARRAY)
KIND_TEST_QUICK(F_is_ptr, v.kind == VALUE_PTR)
KIND_TEST_QUICK(F_is_undefined, v.kind == VALUE_UNDEFINED)
KIND_TEST_QUICK(F_is_int32, v.kind == VALUE_INT32)
KIND_TEST_QUICK(F_is_int64, v.kind == VALUE_INT64)
KIND_TEST_QUICK(F_is_bool, v.kind == VALUE_BOOL)
KIND_TEST_QUICK(F_is_handle, v.Kind() == VALUE_REF)
KIND_TEST_QUICK(F_is_numeric, v.Kind() == VALUE_REAL || v.Kind() == VALUE_INT32 || v.Kind() == VALUE_INT64 ||
                                  v.Kind() == VALUE_BOOL || v.Kind() == VALUE_REF)
KIND_TEST_QUICK(F_is_struct, v.kind == VALUE_OBJECT && v.obj && v.obj->objectKind != OBJECT_KIND_INSTANCE)
KIND_TEST(F_is_method, v.kind == VALUE_OBJECT && JS_IsCallable(&v))
KIND_TEST(F_is_callable, RValue_IsCallable(&v))

#undef KIND_TEST_QUICK
#undef KIND_TEST

void Types_RegisterQuickForms()
{
    for (auto [routine, form] : {std::pair<BuiltinRoutine, BuiltinQuickForm>{F_is_real, F_is_real_Quick},
                                 {F_is_string, F_is_string_Quick},
                                 {F_is_array, F_is_array_Quick},
                                 {F_is_ptr, F_is_ptr_Quick},
                                 {F_is_undefined, F_is_undefined_Quick},
                                 {F_is_int32, F_is_int32_Quick},
                                 {F_is_int64, F_is_int64_Quick},
                                 {F_is_bool, F_is_bool_Quick},
                                 {F_is_handle, F_is_handle_Quick},
                                 {F_is_numeric, F_is_numeric_Quick},
                                 {F_is_struct, F_is_struct_Quick}})
        Code_Function_SetQuickForm(routine, form);
}

void F_is_nan(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const RValue* v = &in.args[0];
    const uint32_t k = v->Kind();
    if (k == VALUE_STRING && v->str && v->str->text) {
        double d;
        SetBool(result, !String_ParseNumber(v->str->text, &d));
        return;
    }
    if (k == VALUE_STRING || k == VALUE_ARRAY || k == VALUE_UNDEFINED || k == VALUE_OBJECT) {
        SetBool(result, true);
        return;
    }
    SetBool(result, std::isnan(ReadRealQuietly(in.args, 0)));
}

void F_is_infinity(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    SetBool(result, std::isinf(ReadRealQuietly(in.args, 0)));
}

// ---- class queries ----

void F_instanceof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc != 1) {
        VM_Error("too many arguments to instanceof");
        return;
    }
    if (args[0].Kind() != VALUE_OBJECT || !args[0].obj) return;
    KZObjectBase* o = args[0].obj;
    switch (o->objectKind) {
    case OBJECT_KIND_INSTANCE: RValue_SetString(&result, "instance"); return;
    case OBJECT_KIND_ACCESSOR: RValue_SetString(&result, "accessor"); return;
    case OBJECT_KIND_METHOD: RValue_SetString(&result, "function"); return;
    case OBJECT_KIND_WEAKREF: RValue_SetString(&result, "weakref"); return;
    case OBJECT_KIND_STRUCT: break;
    default: return;
    }
    const char* name = o->prototype ? o->prototype->className : o->className;
    if (!name) {
        RValue_SetString(&result, o == GC_GetGlobalObject() ? "global" : "<unknown>");
        return;
    }
    name = PlainName(name);
    RValue_SetString(&result, std::strncmp(name, "___struct___", 12) == 0 ? "struct" : name);
}

void F_is_instanceof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    args = in.args;
    SetBool(result, false);
    const char* wanted = ConstructorName(args);
    if (!wanted) return;
    if (args[0].Kind() != VALUE_OBJECT || !args[0].obj) return;
    KZObjectBase* o = args[0].obj;
    switch (o->objectKind) {
    case OBJECT_KIND_STRUCT:
        for (KZObjectBase* p = o->prototype; p; p = p->prototype)
            if (p->className && SameName(p->className, wanted)) return SetBool(result, true);
        return;
    case OBJECT_KIND_INSTANCE: {
        CObject* object = static_cast<CInstance*>(o)->object;
        SetBool(result, object && SameName(object->name, wanted));
        return;
    }
    case OBJECT_KIND_ACCESSOR: SetBool(result, std::strcmp(wanted, "accessor") == 0); return;
    case OBJECT_KIND_METHOD: SetBool(result, std::strcmp(wanted, "function") == 0); return;
    case OBJECT_KIND_WEAKREF: SetBool(result, std::strcmp(wanted, "weakref") == 0); return;
    default: return;
    }
}

// ---- conversions ----

void F_real(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const RValue* v = &in.args[0];
    RValue_SetReal(&result, v->Kind() == VALUE_REAL ? v->val : RValue_ToReal(v));
}

void F_bool(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    SetBool(result, RValue_ToBool(&in.args[0]));
}

void F_int64(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetInt64(&result, RValue_ToInt64(&in.args[0]));
}

void F_ptr(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    int64_t p = RValue_ToPointer(&in.args[0]);
    RValue_Free(&result);
    RValue_InitPointer(&result, reinterpret_cast<void*>(p));
}

// "ref <type name> <index or asset name>[ ...]": a handle of that type; an index that names nothing
// gives the type's "none" index (-4 for instances, -1 otherwise).
void F_handle_parse(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    const std::string text = KZGS(in.args, 0);
    if (text.compare(0, 4, "ref ") != 0) return;
    const size_t typeEnd = text.find(' ', 4);
    if (typeEnd == std::string::npos) return;
    const int64_t tag = RValue_RefTypeFromName(text.substr(4, typeEnd - 4).c_str());
    if (tag < 0) return;
    std::string indexText = text.substr(typeEnd + 1);
    const size_t more = indexText.find(' ');
    if (more != std::string::npos) indexText.resize(more);
    // The C library's decimal parse (leading digits, 0 when none), held to 32 bits.
    long long parsed = std::strtoll(indexText.c_str(), nullptr, 10);
    int32_t index = parsed > INT32_MAX ? INT32_MAX : parsed < INT32_MIN ? INT32_MIN : int32_t(parsed);
    const char c = indexText.empty() ? '\0' : indexText[0];
    const bool numeric = (c >= '0' && c <= '9') || c == '+' || c == '-';
    if (index == 0 && !numeric && tag >= kRefTagAssetFirst && tag <= 0x1FFFFFF) {
        // A name stands for an asset of the handle's own type: the first asset of any kind with that
        // name may be of another kind (an object named like a room), whose index would name an
        // unrelated asset of this type.
        index = Asset_FindIndexOfType(indexText.c_str(), int32_t(tag - kRefTagAssetFirst));
    }
    if (!Handle_IsValid(tag, index)) index = tag == kRefTagInstance ? -4 : -1;
    result.flags = 0;
    result.kind = VALUE_REF;
    result.v64 = int64_t((uint64_t(tag) << 32) | uint32_t(index));
}
