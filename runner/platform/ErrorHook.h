// Where the platform layer sends runtime error reports before the runner's error report exists.
// The runtime error report installs itself here at start-up; until then (and whenever no hook is
// set) a report is printed on standard error. The hook may be called from any thread.
#pragma once

// The runtime error report: receives one complete message. It may return or throw.
using ErrorHook_ReportFn = void (*)(const char* message);

// Installs a hook; null restores the default. Returns the previous hook (null for the default).
ErrorHook_ReportFn ErrorHook_SetReport(ErrorHook_ReportFn fn);

// Hands a message to the runtime error report.
void ErrorHook_Report(const char* message);
