#include "runner/vm/VM_Errors.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/vm/VM_Exec.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool g_VMErrorFlag = false;
bool g_VMWatchEvaluation = false;

const char* VM_CurrentCodeName() { return g_pCurrentExec ? VM_RunName(g_pCurrentExec) : ""; }

// The exception value: a struct of class "KZVXLException". Members are set by name through the
// variable-name registry so scripts read them as ordinary struct members.
void VM_MakeExceptionStruct(RValue* out, const char* message, const char* longMessage, const char* script,
                            int32_t line, char** stackTexts, int32_t count)
{
    RValue_Free(out);
    out->v64 = 0;
    out->flags = 0;
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    s->className = "KZVXLException";
    s->AddString("message", message ? message : "", 7);
    s->AddString("longMessage", longMessage ? longMessage : "", 7);
    s->AddString("script", script ? script : "", 7);
    s->AddReal("line", line, 7);
    RValue arr;
    ScriptArray* a = Array_MakeValue(&arr, s);
    (void)a;
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue t;
        RValue_InitString(&t, stackTexts && stackTexts[i] ? stackTexts[i] : "");
        Array_SetElement(&arr, &t, s, i);
        if (stackTexts && stackTexts[i]) {
            KZ_FREE(stackTexts[i]);
            stackTexts[i] = nullptr;
        }
    }
    s->AddValue("stacktrace", &arr, 7);
    RValue_InitObject(out, s);
}

[[noreturn]] void VM_RaiseError(const char* message)
{
    RValue v;
    VM_MakeExceptionStruct(&v, message, message, VM_CurrentCodeName(), -1, nullptr, 0);
    throw KZVXLException(v);
}

VMErrorHandler VM_InstallErrorRaise()
{
    return VM_SetErrorHandler([](const char* m) { VM_RaiseError(m); });
}

// The error is an error object named "ReferenceError" thrown as a script value: a try block takes
// it as it takes any thrown value; with none anywhere it is reported as having no handler.
[[noreturn]] void VM_ThrowReferenceError(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    RValue text, error;
    RValue_InitString(&text, message);
    JS_CreateError("ReferenceError", nullptr, &error, 1, &text);
    RValue_Free(&text);
    try {
        VM_ThrowValue(&error);
    } catch (...) {
        RValue_Free(&error);
        throw;
    }
    RValue_Free(&error);
    // The throw returns only when the value gave no text to report: the raise still ends here.
    VM_RaiseError(message);
}

int VM_Fatal(VMExec* run, const char* format, ...)
{
    g_VMErrorFlag = true;
    if (g_VMWatchEvaluation) {
        if (run) {
            run->pc = VM_RunCodeSize(run);
            run->abandoned = true;
            return VM_RunCodeSize(run);
        }
        return 0;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (g_VMWatchEvaluation) return run ? VM_RunCodeSize(run) : 0;
    // The runtime error report builds the report (context header, trace) and throws in a loaded
    // game; where it only shows the report (before the game is loaded, or muted) the instruction
    // still cannot go on, so the bare raise follows.
    VM_ErrorText(message);
    VM_RaiseError(message);
}

// ---- TErrStreamConsole -------------------------------------------------------------------------

namespace {
char g_errStreamScratch[16384];
}

TErrStreamConsole::TErrStreamConsole() : capacity(102400)
{
    text = static_cast<char*>(KZ_ALLOC(capacity));
    text[0] = 0;
}

TErrStreamConsole::~TErrStreamConsole() { KZ_FREE(text); }

// Appends formatted text (each piece cut at 16383 characters) and returns where it starts.
char* TErrStreamConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(g_errStreamScratch, sizeof g_errStreamScratch, format, args);
    va_end(args);
    if (n < 0) n = 0;
    if (n >= int(sizeof g_errStreamScratch)) n = int(sizeof g_errStreamScratch) - 1;
    int32_t len = int32_t(strlen(text));
    if (len + n + 2 >= capacity) {
        capacity += n + 1024;
        text = static_cast<char*>(KZ_REALLOC(text, capacity));
    }
    memcpy(text + len, g_errStreamScratch, size_t(n) + 1);
    return text + len;
}
