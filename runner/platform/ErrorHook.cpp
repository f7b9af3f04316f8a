#include "runner/platform/ErrorHook.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
// Constant-initialised, so a report made from a static constructor finds the default.
std::atomic<ErrorHook_ReportFn> g_report{nullptr};
std::atomic<ErrorHook_ConsoleFn> g_console{nullptr};
}

ErrorHook_ReportFn ErrorHook_SetReport(ErrorHook_ReportFn fn) { return g_report.exchange(fn); }
ErrorHook_ConsoleFn ErrorHook_SetConsole(ErrorHook_ConsoleFn fn) { return g_console.exchange(fn); }

void ErrorHook_Report(const char* message)
{
    if (ErrorHook_ReportFn fn = g_report.load()) {
        fn(message);
        return;
    }
    std::fputs(message, stderr);
    std::fflush(stderr);
}

// Formats into a stack buffer (no allocation: this runs inside out-of-memory reports).
void ErrorHook_Print(int console, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (ErrorHook_ConsoleFn fn = g_console.load()) {
        fn(console, text);
        return;
    }
    std::FILE* out = console == ERRORHOOK_ERROR ? stderr : stdout;
    std::fputs(text, out);
    std::fflush(out);
}
