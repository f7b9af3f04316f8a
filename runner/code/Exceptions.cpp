#include "runner/code/Exceptions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/value/ValueConvert.h"
#include "runner/gc/GC.h"
#include "runner/value/ValueHooks.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/ErrorHook.h"
#include "runner/run/Console.h"
#include "runner/vm/VM_Exec.h"

RValue g_VM_PendingException;
bool g_VM_ExceptionPending = false;
bool g_VM_ExceptionUnwinding = false;
RValue g_VM_UnhandledHandler;
int32_t g_Runner_ExitCode = 0;

namespace {

bool g_gameLoaded = false;
std::string g_lastErrorText;
ErrorContextFn g_context = nullptr;
ErrorSourceLineFn g_sourceLine = nullptr;
const ExceptionInterpreterHooks* g_interp = nullptr;

void DefaultDisplay(const char* text, bool)
{
    if (!VM_IsErrorMuted()) KZ_INFO_PRINTF("ERROR!!! :: %s\n", text);
}
ErrorDisplayFn g_display = DefaultDisplay;

void Error_Display(const char* text, bool abort)
{
    g_lastErrorText = text ? text : "";
    g_display(g_lastErrorText.c_str(), abort);
}

void RaiseHandler(const char* message) { Error_Raise(message, true, false); }

// Script exceptions belong to the main thread. A platform error reported from another thread (a
// job worker, the collector's thread) is printed there instead of unwinding a thread that has no
// catcher.
std::thread::id g_mainThread;
void PlatformReport(const char* message)
{
    if (std::this_thread::get_id() != g_mainThread) {
        KZ_ERROR_PRINTF("ERROR!!! :: %s\n", message ? message : "");
        return;
    }
    VM_ErrorText(message);
}

// The prototype of one exception struct: "[[KZVXLException]]", a runtime prototype whose "toString"
// prints the struct.
KZObjectBase* MakeExceptionPrototype()
{
    RValue v;
    KZObjectBase* proto = JS_NewObject(&v);
    proto->className = "[[KZVXLException]]";
    proto->objectKind = OBJECT_KIND_PROTOTYPE;
    proto->flags |= kObjFlagExtensible;
    proto->getHook = JS_StandardGetHook;
    RValue fn;
    fn.obj = JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false);
    fn.kind = VALUE_OBJECT;
    fn.flags = 0;
    proto->AddValue("toString", &fn, 6);
    GC_WriteBarrier(proto, fn.obj);
    return proto;
}

// The text of a struct member (empty when missing or not a string).
const char* MemberText(KZObjectBase* object, const char* name)
{
    RValue* v = KZObjectBase_FindVarByName(object, name);
    return v ? RValue_StringOrEmpty(v) : "";
}

bool IsExceptionStruct(const RValue* v)
{
    return v->Kind() == VALUE_OBJECT && v->obj && v->obj->className &&
           std::strcmp(v->obj->className, "KZVXLException") == 0;
}

} // namespace

void Exceptions_Init()
{
    VM_SetErrorHandler(RaiseHandler);
    g_mainThread = std::this_thread::get_id();
    ErrorHook_SetReport(PlatformReport);
}

void Exceptions_SetGameLoaded(bool loaded) { g_gameLoaded = loaded; }
bool Exceptions_IsGameLoaded() { return g_gameLoaded; }
void Exceptions_SetErrorDisplay(ErrorDisplayFn fn) { g_display = fn ? fn : DefaultDisplay; }
const char* Error_GetLastText() { return g_lastErrorText.c_str(); }
void Exceptions_SetErrorContext(ErrorContextFn fn) { g_context = fn; }
void Exceptions_SetSourceLineProvider(ErrorSourceLineFn fn) { g_sourceLine = fn; }
void Exceptions_SetInterpreter(const ExceptionInterpreterHooks* hooks) { g_interp = hooks; }
const ExceptionInterpreterHooks* Exceptions_GetInterpreter() { return g_interp; }

void Exceptions_MakeStruct(RValue* out, const char* message, const char* longMessage)
{
    KZObjectBase* e = JS_NewObject(out);
    e->className = "KZVXLException";
    KZObjectBase* proto = MakeExceptionPrototype();
    e->prototype = proto;
    GC_WriteBarrier(e, proto);
    GCWriteScope scope(e);
    e->AddString("message", message, 7);
    e->AddString("longMessage", longMessage, 7);
    ScriptTrace_RefreshLines();
    ScriptTraceFrame* head = ScriptTrace_Head();
    e->AddString("script", head && head->name ? head->name : "unknown", 7);
    e->AddReal("line", head ? double(head->line) : 0.0, 7);
    RValue trace;
    Array_MakeValue(&trace, e);
    int32_t i = 0;
    char text[512];
    for (ScriptTraceFrame* f = head; f; f = f->next, ++i) {
        ScriptTrace_FormatFrame(f, text, sizeof text);
        RValue s;
        RValue_InitString(&s, text);
        Array_SetElement(&trace, &s, e, i);
    }
    e->AddValue("stacktrace", &trace, 7);
}

namespace {

// The report's location line, while byte code runs: the running unit and, when its code has line
// information, its line and the source text of that line (name, line and text all of the code that
// was running, also when the error came from a built-in it called).
std::string ReportLocation(VMExec* run)
{
    if (!run) return std::string();
    const char* name = VM_RunName(run);
    const int32_t runLine = g_VMDebug.lineOf ? g_VMDebug.lineOf(run, run->start) : -1;
    const char* source = runLine > 0 && g_sourceLine ? g_sourceLine(run, run->start) : nullptr;
    char text[1536];
    // Lines count from 0, as the call-stack trace's do (the mapping counts from 1).
    if (source) std::snprintf(text, sizeof text, " at %s (line %d) - %s\n", name, runLine - 1, source);
    else std::snprintf(text, sizeof text, "at %s\n", name);
    return text;
}

} // namespace

// The report: the head naming what runs with the message, a line break, and where byte code was
// when it failed. In a loaded game, unless told not to, it throws the exception struct; otherwise it
// shows the report.
void Error_Raise(const char* message, bool abort, bool noThrow)
{
    if (!message) message = "";
    VMExec* run = g_pCurrentExec;
    std::string report = g_context ? g_context(message)
                                   : std::string("ERROR in action number 1\nof Unknown Event for object <undefined>:\n") + message;
    report += "\n";
    ScriptTrace_RefreshLines();
    report += ReportLocation(run);
    if (!noThrow && g_gameLoaded) {
        RValue v;
        Exceptions_MakeStruct(&v, message, report.c_str());
        throw KZVXLException(v);
    }
    Error_Display(report.c_str(), abort);
}

int VM_ErrorResult(const char* format, ...)
{
    if (VM_IsErrorMuted()) {
        VM_SetErrorSeen(true);
        return 0;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    VM_ErrorText(message);
    return 0;
}

void VM_ThrowValue(RValue* value)
{
    RValue_Assign(&g_VM_PendingException, value);
    g_VM_ExceptionPending = true;
    VM_UnwindException();
}

// With an interpreter, a run holding a try record takes the throw. Otherwise an exception struct
// goes on as a native exception, and any other value is reported as having no handler.
void VM_UnwindException()
{
    g_VM_ExceptionUnwinding = false;
    if (VM_HasScriptHandler() || IsExceptionStruct(&g_VM_PendingException)) throw KZVXLException(g_VM_PendingException);
    RValue text;
    text.kind = VALUE_UNSET;
    F_JS_ToString(&text, &g_VM_PendingException);
    if (text.Kind() != VALUE_STRING) return;
    const RValue& p = g_VM_PendingException;
    RValue* callstack = (p.Kind() == VALUE_OBJECT && p.obj) ? KZObjectBase_FindVarByName(p.obj, "callstack") : nullptr;
    if (callstack) {
        RValue cs;
        cs.kind = VALUE_UNSET;
        F_JS_ToString(&cs, callstack);
        std::string a = RValue_StringOrEmpty(&text), b = RValue_StringOrEmpty(&cs);
        VM_Error("Unable to find a handler for exception %s\n%s\n", a.c_str(), b.c_str());
    } else {
        std::string a = RValue_StringOrEmpty(&text);
        VM_Error("Unable to find a handler for exception %s\n", a.c_str());
    }
}


void JS_CreateError(const char* name, KZObjectBase* prototype, RValue* out, int argc, RValue* args)
{
    KZObjectBase* e = JS_NewObject(out);
    if (prototype) {
        e->prototype = prototype;
        GC_WriteBarrier(e, prototype);
    }
    e->flags |= kObjFlagExtensible;
    e->className = "Error";
    GCWriteScope scope(e);
    RValue msg;
    if (argc > 0 && args) {
        msg.kind = VALUE_UNSET;
        F_JS_ToString(&msg, &args[0]);
        if (msg.Kind() != VALUE_STRING) RValue_SetString(&msg, "");
    } else {
        RValue_InitString(&msg, "");
    }
    e->AddValue("message", &msg, 6);
    e->AddString("name", name, 6);
    e->AddString("callstack", "", 6);
    RValue inner;
    KZObjectBase* c = VM_NewStruct(&inner);
    c->prototype = JS_CreateObjectPrototype();
    c->AddObject("constructor", e, 6);
    GC_WriteBarrier(c, e);
    RValue* slot0 = e->GetOrAddVarRef(0);
    RValue_Assign(slot0, &inner);
}


int32_t VM_UncaughtExceptionExitCode(KZVXLException& exception)
{
    int32_t code = 1;
    if (JS_IsCallable(&g_VM_UnhandledHandler)) {
        RValue result;
        RValue_SetReal(&result, 1.0);
        RValue* arg = &exception.value;
        KZObjectBase* global = GC_GetGlobalObject();
        CInstance* g = reinterpret_cast<CInstance*>(global);
        try {
            VM_CallMethod(g, g, &result, 1, &g_VM_UnhandledHandler, &arg);
        } catch (KZVXLException&) {
            // An error inside the handler leaves its result as it stands.
        }
        VM_SetErrorMuted(true);
        code = RValue_ToInt32(&result);
        return code;
    }
    std::string text;
    if (IsExceptionStruct(&exception.value)) {
        KZObjectBase* e = exception.value.obj;
        std::string line(92, '#');
        text = line + "\n" + MemberText(e, "longMessage") + "\n" + line + "\n";
        if (RValue* st = KZObjectBase_FindVarByName(e, "stacktrace"); st && st->Kind() == VALUE_ARRAY && st->arr) {
            for (int32_t i = 0; i < st->arr->length; ++i) {
                text += RValue_StringOrEmpty(&st->arr->items[i]);
                text += "\n";
            }
        }
    } else {
        RValue t;
        t.kind = VALUE_UNSET;
        F_JS_ToString(&t, &exception.value);
        text = std::string(RValue_StringOrEmpty(&t)) + "\n";
    }
    Error_Display(text.c_str(), true);
    return code;
}

void VM_HandleUncaughtException(KZVXLException& exception)
{
    g_Runner_ExitCode = VM_UncaughtExceptionExitCode(exception);
    std::fflush(nullptr);
    std::exit(g_Runner_ExitCode);
}

void Exceptions_RunGuarded(void (*fn)(void*), void* ctx)
{
    try {
        fn(ctx);
    } catch (KZVXLException& e) {
        VM_HandleUncaughtException(e);
    }
}

void F_ExceptionUnhandledHandler(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue value; // undefined when no argument
    if (argc > 0) value = args[0];
    uint32_t k = value.Kind();
    if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF) {
        int32_t n = RValue_ToInt32(&value);
        if (VM_IsValidFunctionIndex(n) && g_ValueObjectHooks.makeMethod) {
            RValue m;
            g_ValueObjectHooks.makeMethod(&m, double(n));
            value = m;
        } else {
            VM_Error("attempting to call invalid function with script index %d", n);
        }
    } else if (k != VALUE_UNDEFINED && !JS_IsCallable(&value)) {
        VM_Error("argument needs to be callable");
    }
    // A counted hold: the handler may be a method other owners keep too (a function index's method
    // is cached and rooted for the run), and dropping the old handler must leave their roots.
    if (g_VM_UnhandledHandler.Kind() == VALUE_OBJECT && g_VM_UnhandledHandler.obj)
        GC_ReleaseRoot(g_VM_UnhandledHandler.obj);
    if (value.Kind() == VALUE_OBJECT && value.obj) GC_HoldRoot(value.obj);
    RValue_Assign(&result, &g_VM_UnhandledHandler);
    RValue_Assign(&g_VM_UnhandledHandler, &value);
}

void F_Throw(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue value;
    if (argc > 0) value = args[0];
    RValue_Assign(&g_VM_PendingException, &value);
    g_VM_ExceptionPending = true;
    VM_UnwindException();
}

void F_TryHook(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!g_interp || !g_interp->tryHook || argc < 2) return;
    g_interp->tryHook(RValue_ToInt32(&args[0]), RValue_ToInt32(&args[1]));
}

void F_TryUnhook(RValue&, CInstance* self, CInstance* other, int32_t, RValue*)
{
    if (g_interp && g_interp->tryUnhook) g_interp->tryUnhook(&self, &other);
}

void F_FinishCatch(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    g_VM_ExceptionPending = false;
    if (g_interp && g_interp->finishCatch) g_interp->finishCatch();
}

void F_FinishFinally(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!g_VM_ExceptionPending) return;
    VM_UnwindException();
    RValue_Free(&result);
    std::memcpy(static_cast<void*>(&result), &g_VM_PendingException, sizeof(RValue));
    // A bit-for-bit copy: the result shares the pending value's reference, as the runtime does; the
    // string count is taken so both owners can release.
    if (result.Kind() == VALUE_STRING && result.str) SharedString_AddRef(result.str);
}
