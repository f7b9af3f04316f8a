#include "runner/code/InternalBuiltins.h"

#include <cstring>

#include "runner/value/ArgGetters.h"
#include "runner/code/Code_Function.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/gc/VariableNames.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/vm/VM_Exec.h"

namespace {

CCode* (*g_runningCode)() = nullptr;

KZObjectBase* Obj(CInstance* i) { return reinterpret_cast<KZObjectBase*>(i); }
CInstance* Inst(KZObjectBase* o) { return reinterpret_cast<CInstance*>(o); }

void SetObject(RValue& v, KZObjectBase* o)
{
    RValue_Free(&v);
    v.obj = o;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
}

RValue* Arg(int32_t argc, RValue* args, int32_t i) { return i < argc ? &args[i] : nullptr; }

// Calls a constructor or function object on `self` with the arguments; compiled functions take
// pointers to the caller's values, others proper copies that are released afterwards.
void CallOn(CScriptRef* f, KZObjectBase* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue scratch;
    if (f->function) {
        RValue* small[16];
        RValue** ptrs = small;
        struct Block {
            RValue** p = nullptr;
            ~Block() { KZ_FREE(p); }
        } block;
        if (argc > 16) ptrs = block.p = static_cast<RValue**>(KZ_ALLOC(sizeof(RValue*) * uint64_t(argc)));
        for (int32_t i = 0; i < argc; ++i) ptrs[i] = &args[i];
        reinterpret_cast<CompiledScriptFn>(f->function)(Inst(self), other, scratch, argc, ptrs);
        return;
    }
    struct Copies {
        RValue* v = nullptr;
        int32_t n = 0;
        ~Copies()
        {
            for (int32_t i = 0; i < n; ++i) v[i].~RValue();
            KZ_FREE(v);
        }
    } copies;
    if (argc > 0) {
        copies.v = static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * uint64_t(argc)));
        for (; copies.n < argc; ++copies.n) new (&copies.v[copies.n]) RValue(args[copies.n]);
    }
    JS_CallFunction(Inst(self), other, &scratch, f, argc, copies.v);
}

void F_NewVXLObject(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    KZObjectBase* obj = JS_NewObject(&result);
    RValue ctor;
    RValue* a0 = Arg(argc, args, 0);
    if (a0 && a0->Kind() == VALUE_OBJECT) {
        ctor = *a0;
    } else if (!a0 || a0->Kind() == VALUE_UNSET) {
        VM_ThrowReferenceError("%s", "Trying to find a constructor which does not exist");
        return;
    } else {
        int32_t c = RValue_ToInt32(a0);
        if (c >= kFunctionIndexScript && Script_Exists(c)) {
            // Compiled scripts are named "vxl_Script_<name>", byte-code scripts by their plain name:
            // the global variable takes the plain name either way.
            const char* full = Script_Get(c - kFunctionIndexScript)->name;
            const char* name = !full ? "" : std::strncmp(full, "vxl_Script_", 11) == 0 ? full + 11 : full;
            KZObjectBase* global = GC_GetGlobalObject();
            RValue* existing = global ? KZObjectBase_FindVarByName(global, name) : nullptr;
            if (existing && existing->Kind() != VALUE_UNSET) {
                ctor = *existing;
            } else if (g_ValueObjectHooks.makeMethod) {
                g_ValueObjectHooks.makeMethod(&ctor, double(c));
                if (global) {
                    GCWriteScope scope(global);
                    RValue_Assign(KZObjectBase_GetVarRefByName(global, name), &ctor);
                }
            }
        }
    }
    if (ctor.Kind() != VALUE_OBJECT || !ctor.obj || ctor.obj->objectKind != OBJECT_KIND_METHOD) {
        VM_Error("Trying to construct something that isn't a function");
        return;
    }
    CScriptRef* f = static_cast<CScriptRef*>(ctor.obj);
    if (!(f->flags & 4)) VM_Error("target function for 'new' must be a constructor");
    obj->prototype = f->staticStruct;
    if (f->staticStruct) GC_WriteBarrier(obj, f->staticStruct);
    GCWriteScope container(obj);
    CInstance* other = self;
    if (f->boundSelf.Kind() == VALUE_OBJECT && f->boundSelf.obj) other = Inst(f->boundSelf.obj);
    else GC_WriteBarrier(f, obj);
    if (f->script) {
        obj->className = f->script->name;
        if (obj->prototype) obj->prototype->className = f->script->name;
    }
    PendingConstructorScope pending;
    CallOn(f, obj, other, argc > 0 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void F_NewVXLArray(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    struct OwnerTokenScope {
        int64_t saved = Array_CurrentOwner;
        OwnerTokenScope() { Array_CurrentOwner = 0; }
        ~OwnerTokenScope() { Array_CurrentOwner = saved; }
    } owner;
    KZObjectBase* container = self ? Obj(self) : GC_GetGlobalObject();
    Array_MakeValue(&result, container);
    GCWriteScope scope(container);
    for (int32_t i = argc - 1; i >= 0; --i) Array_SetElement(&result, &args[i], container, i);
}

void F_This(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) { SetObject(result, Obj(self)); }
void F_Other(RValue& result, CInstance*, CInstance* other, int32_t, RValue*) { SetObject(result, Obj(other)); }
void F_Global(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetObject(result, GC_GetGlobalObject()); }

void F_Print(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    KZ_ERROR_PRINTF("%s", argc > 0 ? KZGS(args, 0) : "");
}

void F_Fail(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    VM_ErrorText(argc > 0 ? KZGS(args, 0) : "");
}

void F_Typeof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const char* t = "undefined";
    if (argc > 0) {
        switch (args[0].Kind()) {
        case VALUE_REAL: case VALUE_INT32: case VALUE_INT64: case VALUE_REF: t = "number"; break;
        case VALUE_STRING: t = "string"; break;
        case VALUE_UNDEFINED: case VALUE_UNSET: t = "undefined"; break;
        case VALUE_OBJECT: t = (args[0].obj && args[0].obj->objectKind == OBJECT_KIND_METHOD) ? "function" : "object"; break;
        case VALUE_NULL: t = "object"; break;
        case VALUE_BOOL: t = "boolean"; break;
        default: t = "[[unknown]]"; break;
        }
    }
    RValue_SetString(&result, t);
}

void F_NewFunctionObject(RValue& result, CInstance*, CInstance* other, int32_t argc, RValue* args)
{
    if (argc > 0 && args[0].Kind() == VALUE_OBJECT) {
        KZObjectBase* f = args[0].obj;
        if (!f || f->objectKind != OBJECT_KIND_METHOD) {
            VM_Error("Trying to construct something that isn't a function");
            return;
        }
        CScriptRef* ref = static_cast<CScriptRef*>(f);
        if (!ref->constructHook) {
            VM_Error("Trying to construct something that does not have a constructor");
            return;
        }
        GCWriteScope scope(f);
        using Hook = void (*)(RValue*, KZObjectBase*, CInstance*, int32_t, RValue*);
        using PlainNew = KZObjectBase* (*)(RValue*);
        if (ref->constructHook == reinterpret_cast<void*>(&JS_NewObject)) reinterpret_cast<PlainNew>(ref->constructHook)(&result);
        else reinterpret_cast<Hook>(ref->constructHook)(&result, f, other, argc - 1, args + 1);
        return;
    }
    if (argc == 0 || args[0].Kind() == VALUE_UNSET) {
        VM_ThrowReferenceError("%s", "Trying to find a constructor which does not exist");
        return;
    }
    VM_Error("Trying to construct something which isn't an object");
}

// The argument is released in place: the interpreter passes its own stack slot. (VM_CallBuiltin
// passes bit copies; compiled code never calls this built-in.)
void F_Delete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc > 0) RValue_SetUndefined(&args[0]);
    RValue_SetUndefined(&result);
}

void F_Instanceof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2 || args[1].Kind() == VALUE_UNSET) {
        VM_ThrowReferenceError("%s", "lhs of instanceof does not exist");
        return;
    }
    if (args[0].Kind() == VALUE_UNSET) {
        VM_ThrowReferenceError("%s", "rhs of instanceof does not exist");
        return;
    }
    RValue_SetBool(&result, false);
    if (args[0].Kind() != VALUE_OBJECT) {
        VM_Error("Trying to look for instances of something which isn't an object");
        return;
    }
    KZObjectBase* f = args[0].obj;
    if (!f) return;
    if (f->objectKind != OBJECT_KIND_METHOD) {
        VM_Error("Trying to find instances of something which isn't a function (2)");
        return;
    }
    CScriptRef* ref = static_cast<CScriptRef*>(f);
    if (!ref->callHook) {
        VM_Error("Trying to find instances of something which isn't a function (1)");
        return;
    }
    int r = reinterpret_cast<JSInstanceofHook>(ref->callHook)(f, &args[1]);
    if (r == 2) VM_Error("Left-hand side of instanceof is not an object");
    else RValue_SetBool(&result, r == 1);
}

void F_Null(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_NULL;
}

void F_NullObject(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetObject(result, nullptr); }

// The first instance (or object) a target number denotes, as a with-iteration over it would
// visit first: self, other, the global object, the room's first instance (all), an instance id or
// an object index.
void F_GetInstance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    int32_t n = argc > 0 ? RValue_ToInt32(&args[0]) : -4;
    CWithIterator it;
    it.Init(n, Obj(self), Obj(other), false);
    SetObject(result, it.Current());
}

// The variable slot of a member name. A struct literal names its members with string constants,
// which arrive as the same records every time: the slot found for a record is kept, with the name,
// and used again when the record and its text are the same (a freed record's address may come
// back with another text, so the text is compared) and the name registry has not started over.
int32_t MemberSlot(const RValue* name)
{
    struct Entry {
        const SharedString* record = nullptr;
        int32_t slot = -1;
        uint32_t epoch = 0;
        char text[40] = {};
    };
    static Entry cache[64];
    const SharedString* rec = name->Kind() == VALUE_STRING ? name->str : nullptr;
    const char* text = rec && rec->text ? rec->text : nullptr;
    if (!text) return Variable_GetOrAddSlot(KZGS(name, 0));
    Entry& e = cache[(reinterpret_cast<uintptr_t>(rec) >> 4) & 63];
    if (e.record == rec && e.slot >= 0 && e.epoch == g_VariableNamesEpoch) {
        // Member names are short: compared here rather than through a library call.
        const char* a = e.text;
        const char* b = text;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) return e.slot;
    }
    int32_t slot = Variable_GetOrAddSlot(text);
    if (std::strlen(text) < sizeof e.text) {
        e.record = rec;
        e.slot = slot;
        e.epoch = g_VariableNamesEpoch;
        std::strcpy(e.text, text);
    }
    return slot;
}

// A literal passes its members in batches of this many (its whole list at once, as a rule).
constexpr int32_t kLiteralBatch = 8;

// The names of literals made before: the records of their name constants with the slots found for
// them and where those members lie in a struct's map. A literal names its members with string
// constants, whose records are pinned (never freed, their text never changing), so a literal made
// again is known by its name records alone, without looking at any text. Kept per first record and
// member count, for the name registry of the time. (A power-of-two size: an entry is found by a
// shift.)
struct alignas(256) LiteralNames {
    uint32_t epoch = 0;
    const SharedString* records[kLiteralBatch] = {};
    LiteralLayout layout; // count: the member count; slots: their slots
};
static_assert(kLiteralBatch <= kLiteralLayoutMembers);
LiteralNames g_literalNames[16];

inline const SharedString* NameRecord(const RValue& name) { return name.Kind() == VALUE_STRING ? name.str : nullptr; }

// By the first value's bits, whatever its kind: a name constant's record address (any other value
// finds an entry whose records it does not match, and none is kept for it).
LiteralNames& LiteralNamesFor(const RValue* args, int32_t count)
{
    return g_literalNames[((args[0].v64 >> 4) + uint32_t(count)) & 15];
}

// Keeps a name list whose records are all pinned (its layout is learnt the next time).
void NoteLiteralSlots(const RValue* args, int32_t count, const int32_t* slots)
{
    LiteralNames names;
    names.epoch = g_VariableNamesEpoch;
    names.layout.count = count;
    for (int32_t i = 0; i < count; ++i) {
        const SharedString* record = NameRecord(args[2 * i]);
        if (!record || !SharedString_IsPinned(record)) return;
        names.records[i] = record;
        names.layout.slots[i] = slots[i];
    }
    LiteralNamesFor(args, count) = names;
}

// Only array and struct values are references the collector must see stored into the new struct
// (through the write container); a literal of plain values needs no container.
inline bool HoldsCollectedReference(const RValue& value)
{
    uint32_t kind = value.Kind();
    return kind == VALUE_ARRAY || kind == VALUE_OBJECT;
}

// A known literal with an array or a struct among its values: the struct is the write container
// while they go in.
[[gnu::noinline]] KZObjectBase* NewKnownLiteralWithReferences(RValue& result, LiteralLayout& layout, const RValue* args, int32_t count)
{
    KZObjectBase* o = JS_NewObject(&result);
    o->ReserveMembers(count);
    GC_PushWriteContainer(o);
    o->AddLiteralPairs(layout, args, count, 7);
    GC_PopWriteContainers(1);
    return o;
}

// The kept names of a literal whose name list was seen before, or null. valueKinds gathers its
// values' kinds (a bit per kind; kLargeKindBit for a kind past 31).
constexpr uint32_t kLargeKindBit = 1u << 31;
static_assert(VALUE_REF < 31, "every named kind's bit lies below kLargeKindBit");
[[gnu::always_inline]] inline LiteralNames* FindKnownLiteral(const RValue* args, int32_t argc, uint32_t& valueKinds)
{
    if (argc <= 0 || (argc & 1) != 0 || argc > 2 * kLiteralBatch) return nullptr;
    const int32_t count = argc / 2;
    if (count <= 0) __builtin_unreachable(); // (argc is 2 or more)
    LiteralNames& known = LiteralNamesFor(args, count);
    if (known.layout.count != count || known.epoch != g_VariableNamesEpoch) return nullptr;
    uint32_t kinds = 0;
    for (int32_t i = 0; i < count; ++i) {
        // (A kept record is never null: its pointer, compared first, settles most lists.)
        const RValue& name = args[2 * i];
        if (name.str != known.records[i] || name.Kind() != VALUE_STRING) return nullptr;
        const uint32_t k = args[2 * i + 1].Kind();
        kinds |= k < 32 ? 1u << k : kLargeKindBit;
    }
    valueKinds = kinds;
    return &known;
}

// Whether any of the kinds gathered by FindKnownLiteral is an array or a struct.
inline bool HoldsCollectedReference(uint32_t kinds) { return (kinds & ((1u << VALUE_ARRAY) | (1u << VALUE_OBJECT))) != 0; }

// A literal whose name list was seen before: made with its members by the slots and layout kept
// for it. Null (nothing done) for any other. (Both ways end in a call of their own, which leaves
// this one's frame behind.)
KZObjectBase* NewKnownLiteral(RValue& result, const RValue* args, int32_t argc)
{
    uint32_t kinds;
    LiteralNames* known = FindKnownLiteral(args, argc, kinds);
    if (!known) return nullptr;
    if (HoldsCollectedReference(kinds)) return NewKnownLiteralWithReferences(result, known->layout, args, argc / 2);
    return JS_NewObjectLiteral(&result, known->layout, args, argc / 2, 7);
}

void F_NewProperty(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    KZObjectBase* p = KZObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    SetObject(result, p);
    for (int32_t s = 0; s < 2; ++s) {
        RValue* src = Arg(argc, args, s == 0 ? 1 : 0); // slot 0 the getter (argument 1), slot 1 the setter
        if (!src || !p->slots) continue;
        // Only an object is a function here: any other value is stored as no function (a null
        // pointer), never its payload bits, which the collector and a call would take for one.
        const bool object = src->Kind() == VALUE_OBJECT && src->obj;
        p->slots[s].v64 = object ? src->v64 : 0;
        p->slots[s].flags = 0;
        p->slots[s].kind = VALUE_ACCESSOR;
        if (object) GC_WriteBarrier(p, src->obj);
    }
}

// Without a query installed the running code is the interpreter's: its descriptor belongs to a code
// record, whose static struct it points at once made (the constructor's `new` makes it first).
CCode* InterpretedCodeRecord(const VMCodeDesc* d)
{
    for (CCode* c = g_pFirstCode; c; c = c->next)
        if (&c->desc == d) return c;
    return nullptr;
}

KZObjectBase* StaticOfRunningCode()
{
    CCode* c = nullptr;
    if (g_runningCode) {
        c = g_runningCode();
    } else if (VMExec* run = g_pCurrentExec; run && run->code) {
        if (run->code->staticSource && *run->code->staticSource) return *run->code->staticSource;
        c = InterpretedCodeRecord(run->code);
        if (!c) return VM_GetStaticStruct(run);
    }
    if (!c) return nullptr;
    return c->staticStruct ? c->staticStruct : VM_SharedStaticStruct(c, Script_FindByCodeIndex(c->index), c->name);
}

void F_CopyStatic(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    KZObjectBase* mine = StaticOfRunningCode();
    int32_t f = argc > 0 ? RValue_ToInt32(&args[0]) : -1;
    if (f >= kFunctionIndexScript) f -= kFunctionIndexScript;
    CScript* s = Script_Get(f);
    // A script's code record is only set for scripts built from byte code; the static struct the
    // script record caches (the one `new` and static_get use) is the parent's otherwise.
    KZObjectBase* parent = nullptr;
    if (s) parent = s->code && s->code->staticStruct ? s->code->staticStruct : VM_GetStaticStruct(kFunctionIndexScript + f);
    if (mine && parent && parent != mine) {
        mine->prototype = parent;
        GC_WriteBarrier(mine, parent);
    }
}

void F_SetStatic(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    KZObjectBase* st = StaticOfRunningCode();
    if (self && st) {
        Obj(self)->prototype = st;
        GC_WriteBarrier(Obj(self), st);
    }
}

} // namespace

void F_NewObject(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (NewKnownLiteral(result, args, argc)) return;
    KZObjectBase* o = JS_NewObject(&result);
    o->ReserveMembers((argc + 1) / 2);
    bool references = false;
    for (int32_t i = 1; i < argc && !references; i += 2) references = HoldsCollectedReference(args[i]);
    if (references) GC_PushWriteContainer(o);
    int32_t memberSlots[kLiteralBatch];
    const RValue* values[kLiteralBatch];
    // A whole list of pairs in one batch is kept for the next time (its names pinned records).
    const bool oneBatch = argc > 0 && (argc & 1) == 0 && argc <= 2 * kLiteralBatch;
    for (int32_t i = 0; i < argc;) {
        int32_t n = 0;
        for (; n < kLiteralBatch && i < argc; ++n, i += 2) {
            memberSlots[n] = MemberSlot(&args[i]);
            values[n] = i + 1 < argc ? &args[i + 1] : nullptr;
        }
        if (oneBatch) NoteLiteralSlots(args, n, memberSlots);
        o->AddLiteralMembers(memberSlots, values, n, 7);
    }
    if (references) GC_PopWriteContainers(1);
}

RValue* InternalBuiltins_NewKnownLiteral(RValue* args, int32_t argc, RValue* result)
{
    uint32_t kinds;
    LiteralNames* known = FindKnownLiteral(args, argc, kinds);
    if (!known) return nullptr;
    const int32_t count = argc / 2;
    // Values that hold nothing (numbers, booleans, undefined ...) were copied into the members and
    // need nothing more: the struct takes the last value's place at once.
    constexpr uint32_t kReleased = kReleaseMask | kLargeKindBit;
    if (!(kinds & kReleased)) {
        JS_NewObjectLiteral(&args[argc - 1], known->layout, args, count, 7);
        return &args[argc - 1];
    }
    if (HoldsCollectedReference(kinds)) NewKnownLiteralWithReferences(*result, known->layout, args, count);
    else JS_NewObjectLiteral(result, known->layout, args, count, 7);
    return result;
}

void InternalBuiltins_SetRunningCodeQuery(CCode* (*query)()) { g_runningCode = query; }

void InternalBuiltins_Register()
{
    struct Entry {
        const char* name;
        BuiltinRoutine routine;
        int32_t argc;
    };
    static const Entry table[] = {
        {"@@NewVXLObject@@", F_NewVXLObject, 0},
        {"@@NewVXLArray@@", F_NewVXLArray, 0},
        {"@@This@@", F_This, 0},
        {"@@Global@@", F_Global, 0},
        {"@@try_hook@@", F_TryHook, 2},
        {"@@try_unhook@@", F_TryUnhook, 0},
        {"@@throw@@", F_Throw, 1},
        {"@@finish_catch@@", F_FinishCatch, 0},
        {"@@finish_finally@@", F_FinishFinally, 0},
        {"$PRINT", F_Print, 1},
        {"$FAIL", F_Fail, 1},
        {"$ERROR", F_Fail, 1},
        {"ERROR", F_Fail, 1},
        {"testFailed", F_Fail, 1},
        {"@@typeof@@", F_Typeof, 1},
        {"@@new@@", F_NewFunctionObject, 1},
        {"@@delete@@", F_Delete, 1},
        {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
        {"@@instanceof@@", F_Instanceof, 2},
        {"@@Null@@", F_Null, 0},
        {"@@NullObject@@", F_NullObject, 0},
        {"@@Other@@", F_Other, 0},
        {"@@GetInstance@@", F_GetInstance, 1},
        {"@@GlobalScope@@", F_Global, 0},
        {"@@NewObject@@", F_NewObject, 0},
        {"@@NewProperty@@", F_NewProperty, 0},
        {"@@CopyStatic@@", F_CopyStatic, 1},
        {"@@SetStatic@@", F_SetStatic, 1},
    };
    for (const Entry& e : table) Code_Function_Add(e.name, e.routine, e.argc, false);
}
