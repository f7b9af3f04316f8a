// Where the platform layer sends its reports before the runner's consoles and error report exist.
// The runtime error report and the consoles install themselves here at start-up; until then the
// defaults print on the standard streams. Both hooks may be called from any thread.
#pragma once

// The runtime error report: receives one complete message. It may return or throw.
using ErrorHook_ReportFn = void (*)(const char* message);
// Console output: console 0 is the info console, 1 the error console.
using ErrorHook_ConsoleFn = void (*)(int console, const char* text);

enum { ERRORHOOK_INFO = 0, ERRORHOOK_ERROR = 1 };

// Install a hook; null restores the default. Returns the previous hook (null when it was the default).
ErrorHook_ReportFn ErrorHook_SetReport(ErrorHook_ReportFn fn);
ErrorHook_ConsoleFn ErrorHook_SetConsole(ErrorHook_ConsoleFn fn);

// Hands a message to the runtime error report (default: standard error).
void ErrorHook_Report(const char* message);
// Prints printf-style text on a console (default: info on standard output, error on standard error).
void ErrorHook_Print(int console, const char* format, ...) __attribute__((format(printf, 2, 3)));
