// Crash handling: catches fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) on an alternate
// stack, prints a text report with the script context and a native backtrace, optionally writes the
// same report to a file, and exits the process with code 1.
//
// Everything that runs inside the handler is async-signal-safe: it formats into fixed buffers and
// writes with write(2); it never allocates, takes a lock or calls into the script runtime (a crash
// may have happened inside the allocator or with a runtime lock held). Paths and buffers are
// prepared by Crash_Install.
#pragma once
#include <cstdint>

// Writes the script call stack, one frame per line, to fd. Called from the signal handler, so it may
// only read memory and use the Crash_Write* helpers below (the script runtime's trace list is a
// plain linked list of {previous, unit name, line} and can be walked that way).
using CrashScriptStackFn = void (*)(int fd);
// Returns the name of the function the interpreter is running, or null. Same restrictions.
using CrashFailingFunctionFn = const char* (*)();

struct CrashOptions {
  // File descriptor the report goes to (standard output by default).
  int fd = 1;
  // When set, the report is also written to "<folder>/<uuid>.crash" (folder created one level deep).
  // Empty: no file. Set from -minidumpdir, else the save area.
  const char* dumpFolder = nullptr;
  // Also copy the report into that file (-minidump, -fullminidump).
  bool writeDump = false;
};

// Installs the handlers (idempotent; a second call replaces the options). The alternate signal stack
// is set up for the calling thread; other threads that want stack-overflow reports call
// Crash_PrepareThread. Returns false when the handlers could not be installed.
bool Crash_Install(const CrashOptions& options);
// Restores the previous handlers.
void Crash_Uninstall();
// Gives the calling thread its own alternate signal stack (kept for the thread's life).
void Crash_PrepareThread();

// Ends the process through the crash report on request (a debug command for testing the crash
// handling): the same report as for a fatal signal, with the reason "CrashNow", then exit code 1.
[[noreturn]] void Crash_Now();

void Crash_SetScriptStackWriter(CrashScriptStackFn fn);
void Crash_SetFailingFunction(CrashFailingFunctionFn fn);

// Async-signal-safe output helpers for the hooks above.
void Crash_WriteText(int fd, const char* text);
void Crash_WriteDecimal(int fd, int64_t value);
void Crash_WriteHex(int fd, uint64_t value, int minDigits);
