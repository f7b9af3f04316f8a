#include "runner/code/VM_Entry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runner/gc/CHashMap.h"
#include "runner/vm/VM_Exec.h"
#include "runner/value/Error.h"
#include "runner/code/CodeLink.h"
#include "runner/debug/Profiler.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/datafile/Options.h"
#include "runner/script/Script.h"

namespace {
ScriptTraceFrame* g_ownTraceHead = nullptr;

// The static-struct cache: function index - 100000 -> static struct (null results cached too).
using StaticStructCache = CHashMap<int32_t, KZObjectBase*, CHashIntTraits<int32_t>>;
StaticStructCache* g_staticStructs = nullptr;

// Argument blocks up to this many values live on the machine stack; larger ones on the heap.
constexpr int kStackArgs = 32;

struct HeapBlockDeleter {
    void operator()(void* p) const { KZ_FREE(p); }
};

void ReportNotMethod() { VM_Error("argument is not a method, unable to call"); }
} // namespace

ScriptTraceFrame** g_ppScriptTraceHead = &g_ownTraceHead;
int32_t g_VM_VariableSlotCount = 0;
int32_t g_VM_MaxLocalCount = 0;
int32_t g_VM_BreakpointCount = 0;

void ScriptTrace_SetHeadAddress(ScriptTraceFrame** head) { g_ppScriptTraceHead = head ? head : &g_ownTraceHead; }

namespace {
void (*g_lineRefresher)() = nullptr;
void (*g_nameRefresher)() = nullptr;
}
void ScriptTrace_SetLineRefresher(void (*refresh)()) { g_lineRefresher = refresh; }
void ScriptTrace_RefreshLines()
{
    if (g_lineRefresher) g_lineRefresher();
}
void ScriptTrace_SetNameRefresher(void (*refresh)()) { g_nameRefresher = refresh; }
void ScriptTrace_RefreshNames()
{
    if (g_nameRefresher) g_nameRefresher();
}

int ScriptTrace_FormatFrame(const ScriptTraceFrame* frame, char* out, size_t size)
{
    const char* name = frame->name ? frame->name : "";
    int n = frame->line < 0 ? std::snprintf(out, size, "%s", name)
                            : std::snprintf(out, size, "%s (line %d)", name, frame->line);
    if (n < 0) return 0;
    return size && size_t(n) >= size ? int(size - 1) : n;
}

// The arguments are copied bit for bit (no references taken, none released): built-in routines take
// a contiguous array, and the caller still owns the values. The current built-in is restored by a
// scope guard, so an error that unwinds out of the routine leaves it as it was before the call.
RValue* VM_CallBuiltin(CInstance* self, CInstance* other, RValue* result, int argc, int index, RValue** args)
{
    alignas(RValue) unsigned char stackBlock[kStackArgs * sizeof(RValue)];
    std::unique_ptr<void, HeapBlockDeleter> heapBlock;
    RValue* array = reinterpret_cast<RValue*>(stackBlock);
    if (argc > kStackArgs) {
        heapBlock.reset(KZ_ALLOC(sizeof(RValue) * uint64_t(argc)));
        array = static_cast<RValue*>(heapBlock.get());
    }
    for (int i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(array + i), args[i], sizeof(RValue));
    RValue_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    const BuiltinFunction* record = &g_BuiltinFunctions[index];
    CurrentBuiltinScope scope(record);
    ProfilerScope region(kProfilerKindBuiltin, uint32_t(index));
    record->routine(*result, self, other, argc, argc > 0 ? array : nullptr);
    return result;
}

bool VM_IsValidFunctionIndex(int32_t n)
{
    if (n < 0) return false;
    if (n < g_BuiltinFunctionCount) return true;
    return n >= kFunctionIndexScript && n < kFunctionIndexExtension && Script_Exists(n);
}

namespace {
// What every call of a method object starts with: result undefined, and a bound method's self (and
// other, as the game option says) taken from its binding.
void EnterMethod(const CScriptRef* ref, CInstance*& self, CInstance*& other, RValue& result)
{
    RValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNDEFINED;
    if (ref->boundSelf.Kind() == VALUE_OBJECT && ref->boundSelf.obj) {
        if (Options_Get().methodCallsSetOther) other = self;
        self = reinterpret_cast<CInstance*>(ref->boundSelf.obj);
    }
}
}  // namespace

bool VM_CallCompiledMethod(CInstance* self, CInstance* other, const RValue& method, RValue& result, int argc,
                           RValue** args, CompiledScriptFn instead)
{
    if (method.Kind() != VALUE_OBJECT || !method.obj || method.obj->objectKind != OBJECT_KIND_METHOD) return false;
    const CScriptRef* ref = static_cast<const CScriptRef*>(method.obj);
    if (!ref->function) return false;
    const CompiledScriptFn function = instead ? instead : reinterpret_cast<CompiledScriptFn>(ref->function);
    EnterMethod(ref, self, other, result);
    function(self, other, result, argc, args);
    return true;
}

RValue* VM_CallMethod(CInstance* self, CInstance* other, RValue* result, int argc, RValue* method, RValue** args)
{
    RValue made; // a method made from a function index lives for this call
    uint32_t k = method->Kind();
    if (k == VALUE_REF && (method->v64 >> 32) != kRefTagScript) {
        ReportNotMethod();
        return result;
    }
    if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF) {
        int32_t n = RValue_ToInt32(method);
        if (!VM_IsValidFunctionIndex(n) || !g_ValueObjectHooks.makeMethod) {
            VM_Error("attempting to call invalid function with script index %d", n);
            ReportNotMethod();
            return result;
        }
        g_ValueObjectHooks.makeMethod(&made, double(n));
        method = &made;
        k = method->Kind();
    }
    if (k != VALUE_OBJECT || !method->obj || method->obj->objectKind != OBJECT_KIND_METHOD) {
        ReportNotMethod();
        return result;
    }
    if (VM_CallCompiledMethod(self, other, *method, *result, argc, args)) return result;
    CScriptRef* ref = static_cast<CScriptRef*>(method->obj);
    EnterMethod(ref, self, other, *result);
    // Proper value copies: the callee may keep them (an arguments object, a captured value).
    struct Copies {
        RValue* values = nullptr;
        int count = 0;
        ~Copies()
        {
            for (int i = 0; i < count; ++i) values[i].~RValue();
            KZ_FREE(values);
        }
    } copies;
    if (argc > 0) {
        copies.values = static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * uint64_t(argc)));
        for (; copies.count < argc; ++copies.count) new (&copies.values[copies.count]) RValue(*args[copies.count]);
    }
    JS_CallFunction(self, other, result, ref, argc, copies.values);
    return result;
}

void VM_MakeMethod(RValue* out, void* function, KZObjectBase* boundSelf)
{
    CScriptRef* ref = new CScriptRef(g_VM_VariableSlotCount, VALUE_UNSET);
    out->obj = ref;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    if (boundSelf) {
        ref->boundSelf.obj = boundSelf;
        ref->boundSelf.flags = 0;
        ref->boundSelf.kind = VALUE_OBJECT;
        GC_WriteBarrier(ref, boundSelf);
    }
    ref->function = function;
    if (CScript* script = Script_FindByFunction(function)) {
        if (script->codeIndex & int32_t(0x80000000u)) ref->flags |= 4;
        ref->staticStruct = VM_SharedStaticStruct(script->code, script, script->name);
        ref->script = script;
        GC_WriteBarrier(ref, script->staticStruct);
    }
}

KZObjectBase* VM_NewStruct(RValue* out)
{
    KZObjectBase* s = KZObjectBase_Alloc(g_VM_VariableSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    out->obj = s;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    return s;
}

KZObjectBase* VM_NewScriptRef(RValue* out)
{
    CScriptRef* ref = new CScriptRef(g_VM_VariableSlotCount, VALUE_UNSET);
    out->obj = ref;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    return ref;
}

KZObjectBase* VM_GetStaticStruct(int32_t functionIndex)
{
    if (functionIndex < kFunctionIndexScript) return nullptr;
    if (!g_staticStructs) g_staticStructs = new StaticStructCache(8);
    int32_t key = functionIndex - kFunctionIndexScript;
    if (KZObjectBase** hit = g_staticStructs->Find(key)) return *hit;
    KZObjectBase* result = nullptr;
    if (CScript* script = Script_Get(key)) {
        result = VM_SharedStaticStruct(script->code, script, nullptr);
    } else {
        for (CCode* c = g_pFirstCode; c; c = c->next) {
            if (c->index == key) {
                result = VM_SharedStaticStruct(c, nullptr, nullptr);
                break;
            }
        }
    }
    g_staticStructs->Insert(key, result);
    return result;
}

KZObjectBase* VM_SharedStaticStruct(CCode* code, CScript* script, const char* name)
{
    // The interpreter makes its statics' struct on the code record too (VM_GetStaticStruct of a run,
    // through the descriptor's staticSource), so the record's is the one every path must agree on.
    KZObjectBase* s = code && code->staticStruct ? code->staticStruct : script ? script->staticStruct : nullptr;
    if (!s) {
        s = Code_CreateStaticStruct();
        if (name) s->className = name;
    }
    if (code) code->staticStruct = s;
    if (script) script->staticStruct = s;
    return s;
}

void VM_ResetStaticStructCache()
{
    delete g_staticStructs;
    g_staticStructs = nullptr;
}

void VM_BeginConstructor(KZObjectBase* self, KZObjectBase* staticStruct)
{
    if (--g_VM_PendingConstructor < 0)
        VM_Error("calling a constructor directly - constructors should only be called using new\n");
    if (self) {
        self->prototype = staticStruct;
        if (staticStruct) GC_WriteBarrier(self, staticStruct);
    }
}


void VM_Free(void* block) { KZ_FREE(block); }

char* String_Itoa(int value, char* buffer, int radix)
{
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return buffer;
    }
    // As the standard itoa: a negative value has a sign only in radix 10; other radices show the
    // two's-complement bits.
    bool negative = radix == 10 && value < 0;
    uint32_t u = negative ? 0u - uint32_t(value) : uint32_t(value);
    char tmp[40];
    int n = 0;
    do {
        uint32_t d = u % uint32_t(radix);
        tmp[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        u /= uint32_t(radix);
    } while (u);
    int p = 0;
    if (negative) buffer[p++] = '-';
    while (n) buffer[p++] = tmp[--n];
    buffer[p] = 0;
    return buffer;
}

void Runtime_DebugPrintf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    KZ_ERROR_PRINTF("%s", text);
}

const char* Runtime_EmptyText() { return ""; }

int String_BoundedLength(const char* text, int max)
{
    if (!text || max <= 0) return 0;
    const void* z = std::memchr(text, 0, size_t(max));
    return z ? int(static_cast<const char*>(z) - text) : max;
}

// The new text is made before the old record is released, so appending a string to itself reads
// valid text. A non-string target or text contributes the empty text.
void String_AppendAssign(RValue* target, const RValue* text)
{
    const SharedString* a = target->Kind() == VALUE_STRING ? target->str : nullptr;
    const SharedString* b = text->Kind() == VALUE_STRING ? text->str : nullptr;
    uint32_t la = (a && a->text) ? SharedString_Length(a) : 0;
    uint32_t lb = (b && b->text) ? SharedString_Length(b) : 0;
    char* block = static_cast<char*>(KZ_ALLOC(uint64_t(la) + lb + 1));
    if (la) std::memcpy(block, a->text, la);
    if (lb) std::memcpy(block + la, b->text, lb);
    block[la + lb] = 0;
    RValue old;
    std::memcpy(static_cast<void*>(&old), target, sizeof(RValue));
    target->str = SharedString_Adopt(block, la + lb);
    target->flags = 0;
    target->kind = VALUE_STRING;
    RValue_Free(&old); // releases the previous record (constant text is never freed)
    old.kind = VALUE_UNDEFINED;
}

void VM_Init()
{
    for (VMBreakpoint& b : g_VMBreakpoints) b = VMBreakpoint{};
    g_VM_BreakpointCount = 0;
}
