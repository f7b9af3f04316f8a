// The shared runner block (see SharedBlock.h).
#include "runner/run/SharedBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

SharedRunnerBlock s_local;
bool s_localReady = false;
SharedRunnerBlock* s_block = nullptr;
bool s_mapped = false;
bool s_ownsWindow = true;

SharedRunnerBlock* LocalBlock() {
    if (!s_localReady) {
        SharedBlock_SetDefaults(&s_local);
        s_localReady = true;
    }
    return &s_local;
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
void SharedBlock_Open() {
    if (std::getenv(kSharedBlockEnvVar)) {
        // No mapping can be made from a handle in this build (error 6: an invalid handle).
        std::printf("Unable to map inherited SharedRunnerBlock (error %u)!\n", 6u);
        std::fflush(stdout);
        std::exit(1);
    }
    s_localReady = false;
    s_block = LocalBlock();
    s_mapped = false;
    s_ownsWindow = true;
}

SharedRunnerBlock* SharedBlock_Get() { return s_block ? s_block : LocalBlock(); }
bool SharedBlock_IsMapped() { return s_mapped; }
bool SharedBlock_OwnsWindow() { return s_ownsWindow; }

void SharedBlock_ExportHandle() {
    if (!s_mapped) return;
}

void SharedBlock_ClearHandle() { unsetenv(kSharedBlockEnvVar); }
