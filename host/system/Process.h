// Child processes started with an argument vector (never through a shell or one command line).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Starts `program` with `args` (argument 0 is the program itself and is added here) in the folder
// `workingFolder` (empty: this process's folder), with this process's environment and inherited
// descriptors. Returns the child's id, or -1 with errno in *error.
int64_t Process_Spawn(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingFolder, uint32_t* error);
// Whether the child has ended; its exit code (or 128 + signal) in *exitCode when it has. Reaps it.
bool Process_HasEnded(int64_t pid, int* exitCode);
// This process's private memory in bytes (its anonymous resident pages, "RssAnon" of
// /proc/self/status), or -1 when it cannot be read.
int64_t Process_PrivateBytes();
// This process's id.
int64_t Process_Id();
// Whether a native debugger is tracing this process ("TracerPid" of /proc/self/status non-zero).
bool Process_DebuggerAttached();
// Stops in the attached debugger (a breakpoint trap); the process goes on when it resumes.
void Process_BreakIntoDebugger();
