// Script exceptions and the runtime error report.
//
// In a loaded game every script error raised through VM_Error becomes a native KZVXLException that
// carries one value: an exception struct (class "KZVXLException") with "message", "longMessage",
// "script", "line" and "stacktrace". Compiled code cannot catch it; it unwinds to the runner's outer
// catchers (Exceptions_RunGuarded), which hand it to VM_HandleUncaughtException: the game's handler set
// with `exception_unhandled_handler` decides the exit code, or the error display shows the report
// and the process exits with 1. Before the game is loaded a report is shown through the error
// display instead.
//
// Interpreted code has try/catch: the interpreter installs its unwinding through
// Exceptions_SetInterpreter; without an interpreter no frame ever handles a throw.
#pragma once
#include <cstdint>
#include <string>

#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/vm/VM_Errors.h"

class KZObjectBase;
class CInstance;

// The native exception is KZVXLException (VM_Errors.h): thrown by value, caught by reference, it
// owns one reference to the thrown value.

// ---- set-up ----

// Installs the error raise as the report handler of VM_Error and of the platform's error hook;
// the calling thread is the main thread (reports from other threads are printed, never thrown).
void Exceptions_Init();
// A loaded game throws; before that a report goes to the error display.
void Exceptions_SetGameLoaded(bool loaded);
bool Exceptions_IsGameLoaded();

// The error display of the shell: (text, abort). The default writes "ERROR!!! :: %s\n" to the info
// console and, when aborting before the game is loaded, nothing more (the shell installs the
// dialog and the end of the game).
using ErrorDisplayFn = void (*)(const char* text, bool abort);
void Exceptions_SetErrorDisplay(ErrorDisplayFn fn);
// The last text shown through the error display (empty when none).
const char* Error_GetLastText();

// What is running when an error is raised, for the head of the report: the text naming the event
// and object (or the room of room creation code) with the message in its place. Installed by event
// dispatch; null gives a generic head.
using ErrorContextFn = std::string (*)(const char* message);
void Exceptions_SetErrorContext(ErrorContextFn fn);
// The source text of the line a byte-code run is at (offset: a code offset of the run's code), or
// null when its code has none: the report then names the code without a line. Installed by the
// debug tools, which own the line tables.
struct VMExec;
using ErrorSourceLineFn = const char* (*)(VMExec* run, int32_t offset);
void Exceptions_SetSourceLineProvider(ErrorSourceLineFn fn);

// ---- the report ----

// Builds the report text and either throws the exception struct (loaded game, throwing allowed) or
// shows it through the error display.
void Error_Raise(const char* message, bool abort, bool noThrow);
// VM_Error with up to three arguments, returning 0 (the interpreter's form).
int VM_ErrorResult(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The exception struct for a message (also used by tests).
void Exceptions_MakeStruct(RValue* out, const char* message, const char* longMessage);

// ---- throwing ----

extern RValue g_VM_PendingException;
extern bool g_VM_ExceptionPending;
extern bool g_VM_ExceptionUnwinding;

// The script-level throw from native code. An interpreter run with a try record takes it (the run
// loops catch KZVXLException and resume at the record); otherwise an exception struct passes on
// unchanged and any other value is reported as having no handler. VM_HasScriptHandler and
// VM_ThrowReferenceError are the interpreter's (VM_Errors.h).
void VM_ThrowValue(RValue* value);
void VM_UnwindException();
void JS_CreateError(const char* name, KZObjectBase* prototype, RValue* out, int argc, RValue* args);

// The interpreter's try hooks, called by the internal built-ins of the same names.
struct ExceptionInterpreterHooks {
    void (*tryHook)(int32_t catchOffset, int32_t finallyOffset);
    void (*tryUnhook)(CInstance** self, CInstance** other);
    void (*finishCatch)();
};
void Exceptions_SetInterpreter(const ExceptionInterpreterHooks* hooks); // null: none
const ExceptionInterpreterHooks* Exceptions_GetInterpreter();

// ---- the unhandled path ----

// The handler set by `exception_unhandled_handler` (undefined when none).
extern RValue g_VM_UnhandledHandler;
// The runner's exit code.
extern int32_t g_Runner_ExitCode;

// Calls the game's handler or shows the report, then exits the process with the exit code.
[[noreturn]] void VM_HandleUncaughtException(KZVXLException& exception);
// The exit code the unhandled path would use, without exiting (the handler runs).
int32_t VM_UncaughtExceptionExitCode(KZVXLException& exception);

// An outer catcher: runs fn(ctx); a script exception that escapes goes to VM_HandleUncaughtException.
void Exceptions_RunGuarded(void (*fn)(void*), void* ctx);

// Built-ins of this module (registered with the internal built-ins).
void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Throw(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TryHook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TryUnhook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FinishCatch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FinishFinally(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
