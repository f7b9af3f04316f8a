// The shared runner block (see SharedBlock.h).
#include "runner/run/SharedBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/system/SharedMemory.h"

namespace {

SharedRunnerBlock s_local;
bool s_localReady = false;
SharedRunnerBlock* s_block = nullptr;
bool s_mapped = false;
bool s_ownsWindow = true;
int64_t s_handle = -1;

SharedRunnerBlock* LocalBlock() {
    if (!s_localReady) {
        SharedBlock_SetDefaults(&s_local);
        s_localReady = true;
    }
    return &s_local;
}

// The variable's text as a handle: at most 31 characters, all hexadecimal digits, not empty.
bool ParseHandle(const char* text, int64_t* out) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", text);
    if (!buf[0]) return false;
    uint64_t v = 0;
    for (const char* p = buf; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else return false;
        if (v >> 60) return false;
        v = v * 16 + uint64_t(d);
    }
    if (v > uint64_t(INT64_MAX)) return false;
    *out = int64_t(v);
    return true;
}

}  // namespace

void SharedBlock_SetDefaults(SharedRunnerBlock* b) {
    std::memset(b, 0, sizeof *b);
    b->clientWidth = b->windowWidth = 640;
    b->clientHeight = b->windowHeight = 480;
    b->windowedWidth = b->windowedHeight = -1;
    b->minWidth = b->maxWidth = b->minHeight = b->maxHeight = -1;
    b->active = 1;
}

// An inherited block that cannot be mapped is fatal: the parent already handed its window over and
// waits for this runner to show itself, so going on with defaults would lose that state silently.
// A block that cannot be created only disables the hand-over: the runner goes on with a local one.
// The mapping is never unmapped; reopening (tests, a restart in the same process) keeps the
// earlier one mapped and makes a fresh block.
void SharedBlock_Open() {
    s_ownsWindow = true;
    s_mapped = false;
    if (const char* text = std::getenv(kSharedBlockEnvVar)) {
        int64_t handle = -1;
        uint32_t error = 22;  // EINVAL: not a handle at all
        void* view = ParseHandle(text, &handle) ? SharedMemory_Map(handle, sizeof(SharedRunnerBlock), &error) : nullptr;
        if (!view) {
            std::printf("Unable to map inherited SharedRunnerBlock (error %u)!\n", error);
            std::fflush(stdout);
            std::exit(1);
        }
        s_block = static_cast<SharedRunnerBlock*>(view);
        s_handle = handle;
        s_ownsWindow = false;
        s_mapped = true;
        unsetenv(kSharedBlockEnvVar);
        return;
    }
    uint32_t error = 0;
    int64_t handle = -1;
    bool mapFailed = false;
    void* view = SharedMemory_Create(sizeof(SharedRunnerBlock), &handle, &error, &mapFailed);
    if (!view) {
        if (mapFailed)
            std::printf("Unable to map SharedRunnerBlock (error %u), game_change() will be unavailable\n", error);
        else
            std::printf("Unable to create file mapping for SharedRunnerBlock (error %u), game_change() will be unavailable\n",
                        error);
        s_localReady = false;
        s_block = LocalBlock();
        s_handle = -1;
        return;
    }
    s_block = static_cast<SharedRunnerBlock*>(view);
    SharedBlock_SetDefaults(s_block);
    s_handle = handle;
    s_mapped = true;
}

SharedRunnerBlock* SharedBlock_Get() { return s_block ? s_block : LocalBlock(); }
bool SharedBlock_IsMapped() { return s_mapped; }
bool SharedBlock_OwnsWindow() { return s_ownsWindow; }
int64_t SharedBlock_GetHandle() { return s_mapped ? s_handle : -1; }

void SharedBlock_ExportHandle() {
    if (!s_mapped) return;
    char text[32];
    std::snprintf(text, sizeof text, "%llX", (unsigned long long)s_handle);
    setenv(kSharedBlockEnvVar, text, 1);
}

void SharedBlock_ClearHandle() { unsetenv(kSharedBlockEnvVar); }

void SharedBlock_UseLocal() {
    s_localReady = false;
    s_block = LocalBlock();
    s_mapped = false;
    s_ownsWindow = true;
    s_handle = -1;
}
