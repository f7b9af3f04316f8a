#include "runner/code/ScriptRuntime.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/code/Code_Function.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/GC.h"
#include "runner/gc/NativePrototypes.h"
#include "runner/value/JSNumber.h"
#include "runner/value/NumberText.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/value/ValueText.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/VariableAccess.h"
#include "runner/code/VM_Entry.h"
#include "runner/vm/VM_Exec.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Instance.h"
#include "runner/function/Function_Method.h"
#include "runner/function/Function_Types.h"
#include "runner/json/Json.h"
#include "runner/debug/Profiler.h"
#include "runner/platform/MemoryManager.h"
#include "runner/script/Script.h"

namespace {

KZObjectBase* g_objectProto = nullptr;
KZObjectBase* g_functionProto = nullptr;
// The collector lifetime the root prototype was made in.
uint32_t g_objectProtoLifetime = 0;
// The interpreter's entry; the arguments object is made here and reaches the code through the
// interpreter's own argument handling.
void RunByteCode(CInstance* self, CInstance* other, RValue* result, CCode* code, KZObjectBase* locals, int32_t argc,
                 RValue* args, RValue*)
{
    VM_ExecuteCode(&code->desc, reinterpret_cast<KZObjectBase*>(self), reinterpret_cast<KZObjectBase*>(other), result,
                   locals, argc, args);
}
JSInterpretedCall g_interpreted = RunByteCode;
constexpr int32_t kReservedSlot = 99999;

bool IsDigits(const char* s)
{
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

bool IsPrimitiveKind(uint32_t k)
{
    return k == VALUE_REAL || k == VALUE_STRING || k == VALUE_UNDEFINED || k == VALUE_INT32 || k == VALUE_INT64 ||
           k == VALUE_NULL || k == VALUE_BOOL || k == VALUE_REF;
}

// The hook serving an object: its own or its nearest prototype's.
template <class H> H FindHook(KZObjectBase* o, H KZObjectBase::*member)
{
    for (; o; o = o->prototype)
        if (o->*member) return o->*member;
    return nullptr;
}


void SetObject(RValue* v, KZObjectBase* o)
{
    v->obj = o;
    v->flags = 0;
    v->kind = VALUE_OBJECT;
}

// The backing object of "Array" and "Arguments" objects (slot 1).
KZObjectBase* Backing(KZObjectBase* o)
{
    RValue* b = o->FindMapVar(1);
    if (o->slots && o->numSlots > 1) b = &o->slots[1];
    return (b && b->Kind() == VALUE_OBJECT) ? b->obj : nullptr;
}

bool HasClass(KZObjectBase* o, const char* name) { return o && o->className && std::strcmp(o->className, name) == 0; }

bool CallToStringHook(KZObjectBase* object, RValue* out)
{
    RValue fn;
    fn.kind = VALUE_UNSET;
    JS_GetProperty(object, &fn, "toString");
    // The hooks copy the member bit for bit: the copy holds no reference of its own to release.
    const bool callable = JS_IsCallable(&fn);
    if (callable) JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(object), out, &fn, 0, nullptr);
    fn.kind = VALUE_UNSET;
    return callable;
}

int ToNumberHook(RValue* out, KZObjectBase* object, bool allowInt64)
{
    // An instance stands for its id wherever a number is wanted.
    if (object->objectKind == OBJECT_KIND_INSTANCE) {
        RValue_SetReal(out, double(static_cast<CInstance*>(object)->id));
        return JS_OK;
    }
    RValue v;
    SetObject(&v, object);
    RValue prim;
    prim.kind = VALUE_UNSET;
    int st = F_JS_ToPrimitive(&prim, &v, 0);
    if (st != JS_OK) return st;
    return F_JS_ToNumber(out, &prim, allowInt64);
}

void AppendMember(std::string& text, bool& first, int32_t slot, RValue* value)
{
    if (!value || value->Kind() == VALUE_UNSET || slot == kReservedSlot) return;
    const char* name = Variable_GetName(slot);
    if (!name || std::strncmp(name, "@@", 2) == 0) return;
    if (!first) text += ", ";
    first = false;
    text += name;
    text += " : ";
    if (value->Kind() == VALUE_UNDEFINED) {
        text += "undefined";
        return;
    }
    if (value->Kind() == VALUE_OBJECT && value->obj && value->obj->objectKind == OBJECT_KIND_STRUCT &&
        RValue_IsVisited(value->obj)) {
        text += "\"Warning: recursive struct found\"";
        return;
    }
    char start[256];
    start[0] = 0;
    char* buffer = start;
    char* cursor = start;
    int32_t capacity = sizeof start;
    {
        // Members print as elements of a container do, so a string member shows its quotes.
        RValuePrintNesting nested;
        RValue_AppendText(&cursor, &buffer, &capacity, value, start);
    }
    text += buffer;
    if (buffer != start) KZ_FREE(buffer);
}

template <class F> void ForEachMember(KZObjectBase* o, F&& f)
{
    if (o->slots)
        for (int32_t i = 0; i < o->numSlots; ++i) f(i, &o->slots[i]);
    if (o->varMap) o->varMap->ForEach([&](SlotMap::Entry& e) { f(e.key, e.value); });
}

} // namespace

// ---- runtime objects ----

// The two prototypes belong to the collector's lifetime they were made in: a collector shut down
// and started again (a new game, a test) freed them, and what this file still points at is then
// made anew (the root) or absent until set again (the method prototype).
namespace {
uint32_t g_functionProtoLifetime = 0;
inline KZObjectBase* LiveObjectPrototype()
{
    return g_objectProto && g_objectProtoLifetime == GC_GetLifetimeId() ? g_objectProto : nullptr;
}
inline KZObjectBase* LiveFunctionPrototype()
{
    return g_functionProto && g_functionProtoLifetime == GC_GetLifetimeId() ? g_functionProto : nullptr;
}
} // namespace

KZObjectBase* JS_GetObjectPrototype() { return LiveObjectPrototype(); }
KZObjectBase* JS_GetFunctionPrototype() { return LiveFunctionPrototype(); }
void JS_SetFunctionPrototype(KZObjectBase* prototype)
{
    g_functionProto = prototype;
    g_functionProtoLifetime = GC_GetLifetimeId();
}

void JS_ResetRuntimeObjects()
{
    g_objectProto = nullptr;
    g_functionProto = nullptr;
}

KZObjectBase* JS_CreateObjectPrototype()
{
    if (KZObjectBase* live = LiveObjectPrototype()) return live;
    KZObjectBase* p = KZObjectBase_Alloc(g_VM_VariableSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    p->prototype = nullptr;
    p->className = "Object";
    p->objectKind = OBJECT_KIND_PROTOTYPE;
    p->flags |= kObjFlagExtensible;
    p->getHook = JS_StandardGetHook;
    GC_AddPermanentRoot(p);
    g_objectProto = p;
    g_objectProtoLifetime = GC_GetLifetimeId();
    CScriptRef* fn = JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false);
    GC_AddPermanentRoot(fn);
    RValue v;
    SetObject(&v, fn);
    p->AddValue("toString", &v, 6);
    GC_WriteBarrier(p, fn);
    KZObjectBase_LinkNativePrototypes(p);
    return p;
}

namespace {
// A new struct becomes a runtime object: the root prototype, class "Object", the standard get hook;
// stored in out.
inline KZObjectBase* InitNewObject(KZObjectBase* o, KZObjectBase* proto, RValue* out)
{
    o->prototype = proto;
    o->className = "Object";
    o->getHook = JS_StandardGetHook;
    // The barrier's own first test, made here because every struct passes it: outside marking and
    // a promotion pass, a struct no older than its prototype (the usual case) needs nothing.
    if (GC_BarrierPhase() || o->generation > proto->generation) GC_WriteBarrier(o, proto);
    SetObject(out, o);
    return o;
}
} // namespace

KZObjectBase* JS_NewObject(RValue* out)
{
    KZObjectBase* proto = LiveObjectPrototype();
    if (!proto) proto = JS_CreateObjectPrototype();
    return InitNewObject(KZObjectBase_Alloc(g_VM_VariableSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false), proto, out);
}

KZObjectBase* JS_NewObjectLiteral(RValue* out, LiteralLayout& layout, const RValue* pairs, int32_t count, uint32_t memberFlags)
{
    KZObjectBase* proto = LiveObjectPrototype();
    if (!proto) proto = JS_CreateObjectPrototype();
    KZObjectBase* o = KZObjectBase_AllocLiteral(g_VM_VariableSlotCount, layout, pairs, count, memberFlags,
                                                {proto, "Object", JS_StandardGetHook});
    SetObject(out, o);
    return o;
}

CScriptRef* JS_CreateBuiltinFunction(BuiltinRoutine routine, int32_t length, bool isConstructor)
{
    CScriptRef* f = new CScriptRef(g_VM_VariableSlotCount, VALUE_UNSET);
    f->prototype = LiveFunctionPrototype();
    if (f->prototype) GC_WriteBarrier(f, f->prototype);
    f->flags |= kObjFlagExtensible;
    f->className = "Function";
    f->getHook = JS_StandardGetHook;
    f->hasHook = JS_DeleteHook;
    f->putHook = [](KZObjectBase* o, const char* name, RValue* value, int32_t thr) {
        JS_DefineOwnProperty(o, name, value, thr != 0);
    };
    f->builtin = routine;
    f->callHook = reinterpret_cast<void*>(&JS_FunctionInstanceofHook);
    if (isConstructor) f->constructHook = reinterpret_cast<void*>(&JS_NewObject);
    f->AddInt("length", length, 0);
    return f;
}

// ---- hooks ----

void JS_StandardGetHook(KZObjectBase* object, RValue* out, const char* name)
{
    out->kind = VALUE_UNSET;
    if (!object->varMap && !object->slots) return;
    int32_t slot = Variable_GetOrAddSlot(name);
    RValue* box = nullptr;
    if (object->slots) box = slot >= 0 && slot < object->numSlots ? &object->slots[slot] : nullptr;
    else box = object->FindMapVar(slot);
    if (box) std::memcpy(static_cast<void*>(out), box, sizeof(RValue));
}

void JS_ArrayGetHook(KZObjectBase* object, RValue* out, const char* name)
{
    if (IsDigits(name)) {
        KZObjectBase* b = Backing(object);
        long index = std::strtol(name, nullptr, 10);
        if (b && index < b->numSlots && b->slots) {
            RValue_Assign(out, &b->slots[index]);
            return;
        }
    }
    JS_StandardGetHook(object, out, name);
}

void JS_DeleteHook(KZObjectBase* object, RValue* out, const char* name, int32_t strict)
{
    RValue_Free(out);
    out->kind = VALUE_BOOL;
    out->flags = 0;
    if ((HasClass(object, "Array") || HasClass(object, "Arguments")) && IsDigits(name)) {
        KZObjectBase* b = Backing(object);
        long index = std::strtol(name, nullptr, 10);
        bool inside = b && b->slots && index < b->numSlots;
        if (inside) RValue_SetUndefined(&b->slots[index]);
        out->val = inside ? 1.0 : 0.0;
        return;
    }
    int32_t slot = Variable_FindSlot(name);
    RValue* box = slot < 0 ? nullptr : (object->slots ? (slot < object->numSlots ? &object->slots[slot] : nullptr)
                                                      : object->FindMapVar(slot));
    if (!box) {
        out->val = 1.0;
        return;
    }
    if (!(box->flags & kMemberConfigurable)) {
        out->val = 0.0;
        if (strict) VM_Error("Trying to delete a non-configurable variable in a strict mode script.");
        return;
    }
    RValue_Free(box);
    box->kind = VALUE_UNSET;
    box->flags = 0;
    box->v64 = 0;
    out->val = 1.0;
}

int JS_FunctionInstanceofHook(KZObjectBase* function, const RValue* value)
{
    if (value->Kind() != VALUE_OBJECT || !value->obj) return 0;
    RValue* protoSlot = function->slots && function->numSlots > 0 ? &function->slots[0] : function->FindMapVar(0);
    if (!protoSlot || protoSlot->Kind() != VALUE_OBJECT || !protoSlot->obj) return 2;
    for (KZObjectBase* p = value->obj->prototype; p; p = p->prototype)
        if (p == protoSlot->obj) return 1;
    return 0;
}

// Printed as "{ a : 1, b : undefined }". The object is on the printer's visited set while its
// members print, so a struct that holds itself prints a warning instead of recursing.
void Struct_DefaultToString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    KZObjectBase* o = reinterpret_cast<KZObjectBase*>(self);
    std::string text = "{ ";
    if (o) {
        bool first = true;
        RValue_MarkVisited(o);
        ForEachMember(o, [&](int32_t slot, RValue* v) { AppendMember(text, first, slot, v); });
        // A property of a runner-backed class (kept in the class's shared prototype) prints the
        // value a script read of it gives: its getter's, with the printed object as self.
        for (KZObjectBase* p = o->prototype; p; p = p->prototype)
            ForEachMember(p, [&](int32_t slot, RValue* v) {
                if (!v || v->Kind() != VALUE_OBJECT || !v->obj || v->obj->objectKind != OBJECT_KIND_PROPERTY) return;
                if (!Array_IsPropertyAccessor(v)) {
                    AppendMember(text, first, slot, v);
                    return;
                }
                RValue property = *v, member;
                Array_GetElement(&member, &property, o, kArrayWholeValue, false, false);
                AppendMember(text, first, slot, &member);
                RValue_Free(&member);
            });
        RValue_UnmarkVisited(o);
    }
    text += " }";
    RValue_SetString(&result, text.c_str());
}

// ---- calls ----

void JS_SetInterpretedCall(JSInterpretedCall call) { g_interpreted = call ? call : RunByteCode; }
bool JS_InterpretedCallIsDefault() { return g_interpreted == RunByteCode; }

int JS_CallFunction(CInstance* self, CInstance* other, RValue* result, CScriptRef* function, int32_t argc, RValue* args)
{
    if (function->script && function->script->code && g_interpreted) {
        CCode* code = function->script->code;
        // A function without locals and without a captured scope needs no locals object: making
        // and freeing one per call is most of the cost of calling a small function many times (a
        // sort's comparison).
        const bool captured = function->heldValue.Kind() == VALUE_OBJECT && function->heldValue.obj;
        const bool wantsLocals = captured || !code->code || code->code->localsCount >= 1;
        KZObjectBase* locals = g_VM_MaxLocalCount > 0 && wantsLocals ? VM_NewLocals(g_VM_MaxLocalCount) : nullptr;
        if (locals && captured) locals->prototype = function->heldValue.obj; // the captured scope
        // The member is read directly; a missing one is created unset and counts as 0.
        RValue* lengthBox = KZObjectBase_GetVarRefByName(function, "length");
        int32_t length = (!lengthBox || lengthBox->Kind() == VALUE_UNSET) ? 0 : int32_t(RValue_ToReal(lengthBox));
        // Fewer arguments than the function declares: a padded block, the rest undefined.
        PaddedArguments padded(argc, args, length);
        args = padded.values;
        argc = padded.count;
        RValue argumentsObject;
        bool wantsArguments = (code->codeFlags & 1) != 0;
        if (wantsArguments) JS_CreateArgumentsObject(&argumentsObject, function, argc, args, false);
        {
            ProfilerScope region(kProfilerKindCode, uint32_t(code->index));
            g_interpreted(self, other, result, code, locals, argc, args, wantsArguments ? &argumentsObject : nullptr);
        }
        // Locals that the code does not keep (flag bit 1) nor reach through an arguments object go at once.
        if (locals && !(code->codeFlags & 3)) GC_FreeObject(locals, true);
    } else if (function->builtin) {
        GCWriteScope scope(reinterpret_cast<KZObjectBase*>(self));
        // While profiling, a built-in of the table called through a method value is a region of its
        // own (the runtime's internal function objects are not in the table and open none).
        // A built-in of the table reads undefined past the arguments given, up to its declared
        // count: a method value can be called with fewer.
        int32_t declared = -1;
        const int32_t index = function->BuiltinIndex(&declared);
        ProfilerScope region(kProfilerKindBuiltin, uint32_t(index), g_ProfilerActive && index >= 0);
        Code_CallBuiltinPadded(function->builtin, declared, *result, self, other, argc, args);
    } else {
        void* fn = function->function;
        if (!fn && function->script && function->script->entry) fn = function->script->entry->function;
        if (fn) {
            GCWriteScope scope(reinterpret_cast<KZObjectBase*>(self));
            RValue* small[16];
            RValue** ptrs = small;
            struct Block {
                RValue** p = nullptr;
                ~Block() { KZ_FREE(p); }
            } block;
            if (argc > 16) ptrs = block.p = static_cast<RValue**>(KZ_ALLOC(sizeof(RValue*) * uint64_t(argc)));
            for (int32_t i = 0; i < argc; ++i) ptrs[i] = &args[i];
            reinterpret_cast<CompiledScriptFn>(fn)(self, other, *result, argc, ptrs);
        }
    }
    return g_VM_ExceptionUnwinding ? JS_UNWINDING : JS_OK;
}

int JS_CallMethod(CInstance* self, CInstance* other, RValue* result, RValue* method, int32_t argc, RValue* args)
{
    if (method->Kind() != VALUE_OBJECT || !method->obj || method->obj->objectKind != OBJECT_KIND_METHOD) return JS_FAIL;
    CScriptRef* f = static_cast<CScriptRef*>(method->obj);
    if (f->boundSelf.Kind() == VALUE_OBJECT && f->boundSelf.obj)
        return JS_CallFunction(reinterpret_cast<CInstance*>(f->boundSelf.obj), self, result, f, argc, args);
    return JS_CallFunction(self, other, result, f, argc, args);
}

int JS_CallMethodOnSelf(CInstance* self, RValue* result, RValue* method, int32_t argc, RValue* args)
{
    if (method->Kind() != VALUE_OBJECT || !method->obj || method->obj->objectKind != OBJECT_KIND_METHOD) return JS_FAIL;
    CScriptRef* f = static_cast<CScriptRef*>(method->obj);
    if (f->boundSelf.Kind() == VALUE_OBJECT && f->boundSelf.obj)
        return JS_CallFunction(reinterpret_cast<CInstance*>(f->boundSelf.obj), self, result, f, argc, args);
    return JS_CallFunction(self, self, result, f, argc, args);
}

namespace {
// Runs an accessor's function (getter: no argument; setter: the value) with self as self and other.
void CallAccessor(KZObjectBase* self, RValue* out, RValue* fnValue, RValue* arg)
{
    uint32_t fk = fnValue->Kind();
    if ((fk != VALUE_OBJECT && fk != VALUE_ACCESSOR) || !fnValue->obj) {
        if (fnValue->Kind() == VALUE_UNSET || fnValue->Kind() == VALUE_UNDEFINED) RValue_SetUndefined(out);
        return;
    }
    CInstance* s = reinterpret_cast<CInstance*>(self);
    KZObjectBase* fo = fnValue->obj;
    if (fo->objectKind == OBJECT_KIND_METHOD) {
        JS_CallFunction(s, s, out, static_cast<CScriptRef*>(fo), arg ? 1 : 0, arg);
        return;
    }
    RValue* cpp = KZObjectBase_FindVarByName(fo, "[[Call_Cpp_Builtin]]");
    if (cpp && cpp->Kind() == VALUE_PTR && cpp->ptr) {
        using NativeFn = void (*)(KZObjectBase*, int32_t, RValue*);
        reinterpret_cast<NativeFn>(cpp->ptr)(self, arg ? 1 : 0, arg ? arg : out);
    }
}
RValue* AccessorSlot(RValue* property, int32_t i)
{
    if (property->Kind() != VALUE_OBJECT || !property->obj || property->obj->objectKind != OBJECT_KIND_ACCESSOR) return nullptr;
    KZObjectBase* p = property->obj;
    return p->slots && i < p->numSlots ? &p->slots[i] : p->FindMapVar(i);
}
} // namespace

void JS_CallGetter(KZObjectBase* self, RValue* out, RValue* property)
{
    RValue* getter = AccessorSlot(property, 0);
    if (!getter) return;
    if (getter->Kind() == VALUE_UNSET) {
        RValue_SetUndefined(out);
        return;
    }
    GCWriteScope scope(self);
    CallAccessor(self, out, getter, nullptr);
}

void JS_CallSetter(KZObjectBase* self, RValue* value, RValue* property)
{
    RValue* setter = AccessorSlot(property, 1);
    if (!setter || setter->Kind() == VALUE_UNSET) return;
    RValue scratch;
    GCWriteScope scope(self);
    CallAccessor(self, &scratch, setter, value);
}

void JS_CreateArgumentsObject(RValue* out, CScriptRef* function, int32_t argc, RValue* args, bool noCallee)
{
    KZObjectBase* o = JS_NewObject(out);
    o->className = "Arguments";
    o->getHook = JS_ArrayGetHook;
    o->flags |= kObjFlagExtensible;
    o->AddInt("length", argc, 6);
    RValue len;
    len.kind = VALUE_UNSET;
    if (function) JS_GetProperty(function, &len, "length");
    int32_t length = (len.Kind() == VALUE_UNSET) ? 0 : RValue_ToInt32(&len);
    len.kind = VALUE_UNSET; // a bit copy: not ours to release
    int32_t n = length > argc ? length : argc;
    KZObjectBase* backing = KZObjectBase_Alloc(n, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
    RValue b;
    SetObject(&b, backing);
    b.flags = 6;
    RValue* slot1 = o->GetOrAddVarRef(1);
    std::memcpy(static_cast<void*>(slot1), &b, sizeof(RValue));
    GC_WriteBarrier(o, backing);
    GCWriteScope scope(backing);
    for (int32_t i = 0; i < argc && backing->slots; ++i) {
        RValue_Assign(&backing->slots[i], &args[i]);
        backing->slots[i].flags = 7;
    }
    if (!noCallee && function) {
        RValue c;
        SetObject(&c, function);
        c.flags = 6;
        JS_DefineOwnProperty(o, "callee", &c, false);
    }
}

// ---- members ----

void JS_GetOwnProperty(KZObjectBase* object, RValue* out, const char* name)
{
    out->kind = VALUE_UNSET;
    if (ObjectGetHook h = FindHook(object, &KZObjectBase::getHook)) h(object, out, name);
}

void JS_GetProperty(KZObjectBase* object, RValue* out, const char* name)
{
    out->kind = VALUE_UNSET;
    for (KZObjectBase* o = object; o && out->Kind() == VALUE_UNSET; o = o->prototype)
        if (ObjectGetHook h = FindHook(o, &KZObjectBase::getHook)) h(o, out, name);
}

bool JS_HasProperty(KZObjectBase* object, const char* name)
{
    RValue v;
    JS_GetOwnProperty(object, &v, name);
    if (v.Kind() != VALUE_UNSET) {
        v.kind = VALUE_UNSET; // a bit copy: not ours to release
        return true;
    }
    if (object->prototype) JS_GetProperty(object->prototype, &v, name);
    bool found = v.Kind() != VALUE_UNSET;
    v.kind = VALUE_UNSET;
    return found;
}

void JS_GetPropertyValue(KZObjectBase* object, RValue* out, const char* name)
{
    JS_GetProperty(object, out, name);
    RValue copy = *out; // the hook made a bit copy; hold a real one while the getter runs
    out->kind = VALUE_UNSET;
    if (RValue* g = AccessorSlot(&copy, 0)) {
        if (g->Kind() != VALUE_UNSET) JS_CallGetter(object, out, &copy);
        else RValue_SetUndefined(out);
        return;
    }
    if (copy.Kind() != VALUE_UNSET) RValue_InitCopy(out, &copy);
}

bool JS_SameValue(const RValue* a, const RValue* b)
{
    if (a->Kind() != b->Kind()) return false;
    switch (a->Kind()) {
    case VALUE_REAL:
        if (std::isnan(a->val) && std::isnan(b->val)) return true;
        if (a->val == 0 && b->val == 0) return std::signbit(a->val) == std::signbit(b->val);
        return a->val == b->val;
    case VALUE_STRING:
        return std::strcmp(RValue_StringOrEmpty(a), RValue_StringOrEmpty(b)) == 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_UNSET:
        return true;
    case VALUE_BOOL:
        return (a->val != 0) == (b->val != 0);
    case VALUE_INT32:
        return a->v32 == b->v32;
    default:
        return a->v64 == b->v64;
    }
}

bool JS_IsWritable(KZObjectBase* object, const char* name)
{
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    uint32_t k = own.Kind();
    own.kind = VALUE_UNSET;
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET) {
        RValue inherited;
        inherited.kind = VALUE_UNSET;
        if (object->prototype) JS_GetProperty(object->prototype, &inherited, name);
        uint32_t ik = inherited.Kind();
        uint32_t iflags = inherited.flags;
        bool accessor = AccessorSlot(&inherited, 0) != nullptr;
        inherited.kind = VALUE_UNSET;
        if (ik != VALUE_UNSET && !accessor) return (iflags & kMemberWritable) != 0;
        return object->IsExtensible();
    }
    RValue probe;
    JS_GetOwnProperty(object, &probe, name);
    bool writable;
    if (RValue* setter = AccessorSlot(&probe, 1))
        writable = setter->Kind() != VALUE_UNDEFINED && setter->Kind() != VALUE_UNSET;
    else
        writable = (probe.flags & kMemberWritable) != 0;
    probe.kind = VALUE_UNSET;
    return writable;
}

// Shaped after the ECMAScript validation of property descriptors; the value's flags word is the
// descriptor's attributes.
int JS_DefineOwnProperty(KZObjectBase* object, const char* name, RValue* value, bool throwOnReject)
{
    RValue cur;
    JS_GetOwnProperty(object, &cur, name);
    uint32_t ck = cur.Kind();
    uint32_t c = cur.flags;
    auto store = [&](uint32_t flags) {
        RValue* box = KZObjectBase_GetVarRefByName(object, name);
        if (!box) return;
        GCWriteScope scope(object);
        RValue_Assign(box, value);
        box->flags = flags;
    };
    if (ck == VALUE_UNSET || ck == VALUE_UNDEFINED) {
        cur.kind = VALUE_UNSET;
        if (!object->IsExtensible()) return throwOnReject ? 2 : 0;
        store(value->flags);
        return 1;
    }
    const bool sameValue = JS_SameValue(&cur, value);
    const bool same = sameValue && c == value->flags;
    bool curAccessor = AccessorSlot(&cur, 0) != nullptr;
    cur.kind = VALUE_UNSET;
    if (value->Kind() == VALUE_UNSET || same) return 1;
    uint32_t f = value->flags;
    bool reject = false;
    if (!(c & kMemberConfigurable)) {
        if ((f & kMemberConfigurable) || ((f & kMemberEnumerable) != (c & kMemberEnumerable) && (f & kMemberEnumerable)))
            reject = true;
    }
    bool newAccessor = AccessorSlot(value, 0) != nullptr;
    if (!reject && curAccessor != newAccessor) {
        if (!(c & kMemberConfigurable)) reject = true;
        else f = (f & ~(kMemberEnumerable | kMemberConfigurable)) | (f & c & (kMemberEnumerable | kMemberConfigurable));
    } else if (!reject && curAccessor && newAccessor) {
        VM_Error("these are both accessors i guess??");
    } else if (!reject && !(c & kMemberConfigurable) && !(c & kMemberWritable)) {
        if ((f & kMemberWritable) || !sameValue) reject = true;
    }
    if (reject) return throwOnReject ? 2 : 0;
    store(f);
    return 1;
}

void JS_PutProperty(KZObjectBase* object, RValue* value, const char* name, bool strict)
{
    if (!JS_IsWritable(object, name)) {
        if (strict) VM_Error("NoMessage");
        return;
    }
    auto define = [&](uint32_t flags) {
        RValue v = *value;
        v.flags = flags;
        if (ObjectPutHook h = FindHook(object, &KZObjectBase::putHook)) h(object, name, &v, 0);
        else JS_DefineOwnProperty(object, name, &v, false);
    };
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    uint32_t ok = own.Kind();
    bool ownAccessor = AccessorSlot(&own, 0) != nullptr;
    uint32_t ownFlags = own.flags;
    RValue ownCopy;
    if (ownAccessor) ownCopy = own;
    own.kind = VALUE_UNSET;
    if (ok == VALUE_UNSET || ownAccessor) {
        RValue found;
        found.kind = VALUE_UNSET;
        if (ownAccessor) found = ownCopy;
        else if (object->prototype) {
            RValue bits;
            JS_GetProperty(object->prototype, &bits, name);
            if (bits.Kind() != VALUE_UNSET) RValue_InitCopy(&found, &bits);
            bits.kind = VALUE_UNSET;
        }
        if (AccessorSlot(&found, 1)) JS_CallSetter(object, value, &found);
        else define(7);
        return;
    }
    if (HasClass(object, "Array") && IsDigits(name)) {
        KZObjectBase* b = Backing(object);
        long index = std::strtol(name, nullptr, 10);
        if (b && b->slots && index < b->numSlots) {
            GCWriteScope scope(b);
            RValue_Assign(&b->slots[index], value);
            b->slots[index].flags = 6;
            return;
        }
    }
    if (HasClass(object, "Arguments") && IsDigits(name)) {
        KZObjectBase* b = Backing(object);
        long index = std::strtol(name, nullptr, 10);
        if (b && b->slots && index < b->numSlots) {
            GCWriteScope scope(b);
            RValue_Assign(&b->slots[index], value);
            return;
        }
    }
    define(ownFlags);
}

// ---- conversions ----

bool JS_IsCallable(const RValue* value)
{
    uint32_t k = value->Kind();
    if (IsPrimitiveKind(k) || k == VALUE_UNSET) return false;
    if (k == VALUE_OBJECT) return value->obj && value->obj->IsFunction();
    VM_Error("unhandled type for JS_IsCallable %d", int(k));
    return false;
}

int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint)
{
    uint32_t k = value->Kind();
    if (IsPrimitiveKind(k)) {
        RValue_Assign(out, value);
        return JS_OK;
    }
    if (k != VALUE_OBJECT) {
        VM_Error("unhandled type for F_JS_ToPrimitive (%d)", int(k));
        return JS_FAIL;
    }
    KZObjectBase* o = value->obj;
    if (!o) {
        RValue_Assign(out, value);
        return JS_OK;
    }
    bool numberHint = hint == 0 || hint == 7 || hint == 10;
    bool stringFirst = hint == 1 || (!numberHint && HasClass(o, "Date"));
    const char* order[2] = {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : nullptr};
    for (const char* name : order) {
        if (!name) break;
        RValue fn;
        JS_GetPropertyValue(o, &fn, name);
        uint32_t fk = fn.Kind();
        if (fk == VALUE_UNSET) continue;
        if (!JS_IsCallable(&fn)) continue;
        RValue r;
        int st = JS_CallFunction(reinterpret_cast<CInstance*>(o), reinterpret_cast<CInstance*>(o), &r,
                                 static_cast<CScriptRef*>(fn.obj), 0, nullptr);
        if (st == JS_UNWINDING) return st;
        if (IsPrimitiveKind(r.Kind())) {
            RValue_Assign(out, &r);
            return JS_OK;
        }
    }
    if (!stringFirst) {
        RValue_SetReal(out, std::nan(""));
        return JS_OK;
    }
    return JS_FAIL;
}

int F_JS_ToString(RValue* out, const RValue* value)
{
    if (out->Kind() != VALUE_UNSET) RValue_Free(out);
    out->kind = VALUE_UNSET;
    out->flags = 0;
    double d;
    switch (value->Kind()) {
    case VALUE_REAL: d = value->val; break;
    case VALUE_INT32: d = double(value->v32); break;
    case VALUE_INT64: d = double(value->v64); break;
    case VALUE_REF: d = double(int32_t(value->v64)); break;
    case VALUE_STRING: RValue_InitCopy(out, value); return JS_OK;
    case VALUE_UNDEFINED: RValue_InitString(out, "undefined"); return JS_OK;
    case VALUE_NULL: RValue_InitString(out, "null"); return JS_OK;
    case VALUE_BOOL: RValue_InitString(out, value->val != 0 ? "true" : "false"); return JS_OK;
    case VALUE_OBJECT: {
        RValue prim;
        prim.kind = VALUE_UNSET;
        int st = F_JS_ToPrimitive(&prim, value, 1);
        if (st != JS_OK) return st;
        return F_JS_ToString(out, &prim);
    }
    default: RValue_InitString(out, "[[unknown]]"); return JS_OK;
    }
    char text[256];
    if (!Number_Format(text, &d, 0, sizeof text)) text[0] = 0;
    if (std::strcmp(text, "-0") == 0) text[1] = 0, text[0] = '0';
    RValue_InitString(out, text);
    return JS_OK;
}

// ---- JSON ----

// The JSON module's struct conversion (filters, markers, depth bound and cycles are its affair).
json_object* JS_StructToJson(KZObjectBase* object) { return Json_StructToJson(object); }

void JS_InstallValueHooks()
{
    // The prototypes of runner-backed classes (audio effects and buses, sequences, nine-slices)
    // link to the root prototype, through which their objects print and answer "toString". The
    // root is not made here (one of an earlier collector went with it): its members would name
    // variables before the code does (the audio start-up comes first), changing the order structs
    // list their members in. A class prototype built before it is linked when it is made.
    g_GCServices.rootPrototype = []() -> KZObjectBase* {
        return LiveObjectPrototype();
    };
    // Every method made once the method prototype exists inherits it ("toString" among others).
    // Not made here: its member would be named before the code names its variables.
    g_GCServices.methodPrototype = []() -> KZObjectBase* { return LiveFunctionPrototype(); };
    // The collector's dispose call: the object is self and other, no arguments. A script error
    // raised there is reported as any uncaught one is, never unwound through the collector.
    g_GCServices.callMethod = [](RValue* method, KZObjectBase* self) {
        struct Call {
            RValue* method;
            KZObjectBase* self;
        } call{method, self};
        Exceptions_RunGuarded(
            [](void* p) {
                auto* c = static_cast<Call*>(p);
                RValue result;
                result.kind = VALUE_UNSET;
                JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(c->self), &result, c->method, 0, nullptr);
                RValue_Free(&result);
            },
            &call);
    };
    // Runner-backed objects and accessor objects answer member reads, deletes and definitions as
    // plain structs do.
    g_GCServices.standardHooks = [](KZObjectBase* object) {
        object->getHook = JS_StandardGetHook;
        object->hasHook = JS_DeleteHook;
        object->putHook = [](KZObjectBase* o, const char* name, RValue* value, int32_t thr) {
            JS_DefineOwnProperty(o, name, value, thr != 0);
        };
    };
    g_ValueObjectHooks.toNumber = ToNumberHook;
    g_ValueObjectHooks.callToString = CallToStringHook;
    // A function given by number becomes a method through the `method` built-in's routine, when
    // the number names a built-in or a script.
    g_ValueObjectHooks.namesFunction = RValue_IsCallable;
    // A number or an object or instance reference designates an instance: the first of an
    // object's instances by object index, else the instance with that id.
    g_ValueObjectHooks.findByObjectOrId = [](int64_t number) -> KZObjectBase* {
        return Instance_FindByObjectOrId(int32_t(number));
    };
    g_ValueObjectHooks.makeMethod = Method_MakeFromIndex;
}
