// Child processes over posix_spawn.
#include "host/system/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int64_t Process_Spawn(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingFolder, uint32_t* error)
{
    // The pointers borrow from `program` and `args`, which outlive the call. With args {"-x"} the
    // child gets program, "-x" and the closing null that ends the vector.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    // The child changes folder, not this process, whose other threads may depend on the current
    // one.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
#else
    // Without that file action a requested folder fails with ENOSYS rather than starting the child
    // in the wrong place. An empty folder still works.
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_destroy(&actions);
        if (error) *error = ENOSYS;
        return -1;
    }
#endif
    pid_t pid = -1;
    const int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (r != 0) {
        if (error) *error = uint32_t(r);
        return -1;
    }
    return int64_t(pid);
}

bool Process_HasEnded(int64_t pid, int* exitCode)
{
    int status = 0;
    // WNOHANG makes this a poll: 0 means still running. The child can be collected once, so a
    // later call for the same id takes the failure branch and reports -1.
    const pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
    if (r == 0) return false;
    if (r < 0) {
        if (exitCode) *exitCode = -1;
        return true;
    }
    // A child ended by SIGKILL (9) gives 137.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

namespace {
// The number after `key` in /proc/self/status, or -1.
long long StatusField(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long long value = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0) {
            if (std::sscanf(line + n, "%lld", &value) != 1) value = -1;
            break;
        }
    }
    std::fclose(f);
    return value;
}
} // namespace

int64_t Process_PrivateBytes()
{
    const long long kb = StatusField("RssAnon:");
    // The kernel reports kB: 2048 becomes 2097152.
    return kb < 0 ? -1 : int64_t(kb) * 1024;
}

int64_t Process_Id() { return int64_t(getpid()); }

// An unreadable file gives -1, which counts as not attached.
bool Process_DebuggerAttached() { return StatusField("TracerPid:") > 0; }

void Process_BreakIntoDebugger() { raise(SIGTRAP); }
