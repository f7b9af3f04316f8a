// The runtime error report of script code. Every script error found by the runtime (a bad argument,
// an impossible conversion, an invalid operand) goes through VM_Error. In a loaded game the report
// raises a script exception and does not return; until that machinery exists the report hands the
// formatted message to a settable handler. Routines that report always return a fixed fallback
// value when the report does return, so a handler that merely records is safe.
#pragma once

// Receives the formatted message (at most 1023 bytes). May throw; may return.
using VMErrorHandler = void (*)(const char* message);

// Reports a runtime error with printf-style formatting (truncated to 1023 bytes).
// While reports are muted it only sets the error-seen flag.
void VM_Error(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The same report with the text as the whole message (no formatting).
void VM_ErrorText(const char* text);

// Installs the handler that receives reports; returns the previous one. nullptr restores the
// default, which prints "ERROR!!! :: <message>" on standard error and returns.
VMErrorHandler VM_SetErrorHandler(VMErrorHandler handler);

// The error-mute flag: while set, a report only sets the error-seen flag.
bool VM_IsErrorMuted();
void VM_SetErrorMuted(bool muted);
// The error-seen flag: set by every report made while muted. Inline: every event run resets it.
extern bool g_VM_ErrorSeen;
inline bool VM_GetErrorSeen() { return g_VM_ErrorSeen; }
inline void VM_SetErrorSeen(bool seen) { g_VM_ErrorSeen = seen; }
// Runs f with reports muted and says whether it made none; the mute and error-seen flags are as
// they were afterwards.
template <typename F>
bool VM_RunsWithoutError(F&& f)
{
    const bool muted = VM_IsErrorMuted(), seen = VM_GetErrorSeen();
    VM_SetErrorMuted(true);
    VM_SetErrorSeen(false);
    f();
    const bool clean = !VM_GetErrorSeen();
    VM_SetErrorMuted(muted);
    VM_SetErrorSeen(seen);
    return clean;
}
