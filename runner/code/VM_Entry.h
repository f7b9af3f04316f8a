// The calling contract between compiled units and the runner.
//
// Compiled scripts, object events and room creation code never call built-ins, function values or
// the object model directly: they go through the entry points below. Every unit keeps a
// ScriptTraceFrame in its own machine stack frame, linked in front of the trace head while it
// runs; error reports and the exception's stack trace read the chain from the head.
//
// Exception safety: a script error leaves through a native exception (KZVXLException, see
// Exceptions.h) that unwinds through units and built-ins. Every save/restore pair in this module
// (trace frame, current built-in, write container, pending-constructor counter) is a scope guard,
// so an exception caught further out finds them back at the values they had when it entered.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runner/code/Builtin.h"
#include "runner/value/RValue.h"

class KZObjectBase;
class CInstance;
class CCode;
struct CScript;

// ---- compiled unit signatures ----

// Script units (vxl_Script_*, vxl_GlobalScript_*): set result to undefined first, read argument i
// through args[i] when i < argc, return result.
using CompiledScriptFn = RValue& (*)(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Event units (vxl_Object_*) and room creation units (vxl_RoomCC_*).
using CompiledEventFn = void (*)(CInstance* self, CInstance* other);

// ---- the call-stack trace ----

struct ScriptTraceFrame {
    ScriptTraceFrame* next;
    const char* name;
    int32_t line; // negative: no line
};

// Where the trace head lives. The compiled-code link may hand the runner the address of its own
// head (CodeLink.h); by default it is a variable of this module.
extern ScriptTraceFrame** g_ppScriptTraceHead;
inline ScriptTraceFrame* ScriptTrace_Head() { return *g_ppScriptTraceHead; }
void ScriptTrace_SetHeadAddress(ScriptTraceFrame** head); // null restores the module's own

inline ScriptTraceFrame* ScriptTraceFrame_Push(ScriptTraceFrame* frame, const char* name, int32_t line)
{
    frame->name = name;
    frame->line = line;
    frame->next = *g_ppScriptTraceHead;
    *g_ppScriptTraceHead = frame;
    return frame;
}
inline void ScriptTraceFrame_Pop(ScriptTraceFrame* frame) { *g_ppScriptTraceHead = frame->next; }

// What a compiled unit keeps in its frame: pushes on construction, pops on every exit (also when an
// exception passes through). Set `frame.line` before each statement.
struct ScriptTraceScope {
    ScriptTraceFrame frame;
    ScriptTraceScope(const char* name, int32_t line) { ScriptTraceFrame_Push(&frame, name, line); }
    ~ScriptTraceScope() { ScriptTraceFrame_Pop(&frame); }
    ScriptTraceScope(const ScriptTraceScope&) = delete;
    ScriptTraceScope& operator=(const ScriptTraceScope&) = delete;
};

// Byte-code frames keep no line while they run: the interpreter installs a refresher that sets the
// line of each of its frames from its code's line table (when the code has one), and the readers of
// the trace (call stacks, error reports) call ScriptTrace_RefreshLines first.
void ScriptTrace_SetLineRefresher(void (*refresh)());
void ScriptTrace_RefreshLines();
// Byte-code frames keep no name either while calls and returns switch their code: the line refresh
// sets it too, and the name refresher sets it alone for a reader that must not look up lines (the
// crash report, in a signal handler: the interpreter's name refresher only reads its runs' records).
void ScriptTrace_SetNameRefresher(void (*refresh)());
void ScriptTrace_RefreshNames();

// The text of one frame: "%s (line %d)", or the bare name for a negative line. Returns the length
// written (truncated to size).
int ScriptTrace_FormatFrame(const ScriptTraceFrame* frame, char* out, size_t size);

// ---- current built-in ----

// Makes a record the current built-in for the scope, then restores the previous one.
struct CurrentBuiltinScope {
    const BuiltinFunction* saved;
    explicit CurrentBuiltinScope(const BuiltinFunction* f) : saved(Code_SetCurrentBuiltin(f)) {}
    ~CurrentBuiltinScope() { Code_SetCurrentBuiltin(saved); }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;
};

// ---- calls ----

// Calls built-in `index` of the registry (trusted: the loader resolved it) with a plain array copy
// of the arguments; presets result to undefined. Returns result.
RValue* VM_CallBuiltin(CInstance* self, CInstance* other, RValue* result, int argc, int index, RValue** args);
// Calls a method value, or a function given by its index (built-in or 100000 + script). Returns
// result (unchanged after a reported error).
RValue* VM_CallMethod(CInstance* self, CInstance* other, RValue* result, int argc, RValue* method, RValue** args);
// The part of VM_CallMethod for a method object of a compiled function, called in place: self and
// other as it sets them for the method's binding, result undefined before the call; the function
// and its binding are read before it runs and the value is not read again (no copy of it is
// needed). With `instead`, that function runs in the method's function's place, with the method's
// binding. False, with nothing called and result untouched, for any other value.
bool VM_CallCompiledMethod(CInstance* self, CInstance* other, const RValue& method, RValue& result, int argc,
                           RValue** args, CompiledScriptFn instead = nullptr);
// Whether n names a callable function: 0 <= n < built-in count, or a script 100000 + i that exists.
bool VM_IsValidFunctionIndex(int32_t n);

// ---- making values ----

// out becomes a method of a compiled function, bound to `boundSelf` when not null. The old content
// of out is not released.
void VM_MakeMethod(RValue* out, void* function, KZObjectBase* boundSelf);
// out becomes a new empty struct / method object (old content not released).
KZObjectBase* VM_NewStruct(RValue* out);
KZObjectBase* VM_NewScriptRef(RValue* out);
// The static struct of function index (scripts only, cached); null for built-ins and unknowns.
KZObjectBase* VM_GetStaticStruct(int32_t functionIndex);
// The one static struct of a code record and its script record (either may be null, not both): the
// code record owns it and the script record mirrors it (a script without a code record keeps its
// own). A struct either side has is taken by both; else a new one is made (Code_CreateStaticStruct)
// and given `name` as its class name when one is given.
KZObjectBase* VM_SharedStaticStruct(CCode* code, CScript* script, const char* name);
void VM_ResetStaticStructCache();
// Constructor guard: first statement of every constructor body.
void VM_BeginConstructor(KZObjectBase* self, KZObjectBase* staticStruct);
// VM_NewLocals (a new "Locals" struct) is the interpreter's (VM_Exec.h).

// The pending-constructor counter (raised to 1 by `new` for the duration of a constructor call).
// One counter for compiled constructors and the interpreter's (VM_Exec.h).
extern int32_t g_VMPendingConstructors;
inline int32_t& g_VM_PendingConstructor = g_VMPendingConstructors;
struct PendingConstructorScope {
    int32_t saved;
    PendingConstructorScope() : saved(g_VM_PendingConstructor) { g_VM_PendingConstructor = 1; }
    ~PendingConstructorScope() { g_VM_PendingConstructor = saved; }
    PendingConstructorScope(const PendingConstructorScope&) = delete;
    PendingConstructorScope& operator=(const PendingConstructorScope&) = delete;
};

// Slot counts of new structs and method objects (the variable table of the data file or the link
// announces them), and the largest local count for interpreted calls.
extern int32_t g_VM_VariableSlotCount;
extern int32_t g_VM_MaxLocalCount;

// ---- small services ----

void VM_Free(void* block);
char* String_Itoa(int value, char* buffer, int radix);
void Runtime_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* Runtime_EmptyText();
int String_BoundedLength(const char* text, int max);
// target = target's text followed by text's text, as a new string with count 1; the previous string
// of target is released afterwards (so `a += a` reads before it frees).
void String_AppendAssign(RValue* target, const RValue* text);
// Start-up step "VM Init": resets the interpreter's breakpoint table (VM_Exec.h) to free entries
// (state 0, no code address) and its count.
void VM_Init();
extern int32_t g_VM_BreakpointCount;
