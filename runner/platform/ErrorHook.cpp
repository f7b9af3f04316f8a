#include "runner/platform/ErrorHook.h"
#include <atomic>
#include <cstdio>

namespace {
// Constant-initialised, so a report made from a static constructor finds the default.
std::atomic<ErrorHook_ReportFn> g_report{nullptr};
}

ErrorHook_ReportFn ErrorHook_SetReport(ErrorHook_ReportFn fn) { return g_report.exchange(fn); }

void ErrorHook_Report(const char* message)
{
    if (ErrorHook_ReportFn fn = g_report.load()) {
        fn(message);
        return;
    }
    std::fputs(message, stderr);
    std::fflush(stderr);
}
