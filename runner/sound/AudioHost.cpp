#include "runner/sound/AudioHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/system/FileSystem.h"
#include "runner/kzal/host/KzalHost.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Mutex.h"
#include "runner/platform/Thread.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"

namespace {

void* HostAlloc(size_t size) { return MemoryManager_Alloc(size ? size : 1, __FILE__, __LINE__, true); }

// The memory manager's aligned blocks are not cleared: clear them here, as every block of the
// layer is expected to start zeroed.
void* HostAllocAligned(size_t alignment, size_t size)
{
    void* p = MemoryManager_AllocAligned(size ? size : 1, int(alignment), __FILE__, __LINE__);
    if (p) memset(p, 0, size ? size : 1);
    return p;
}

void HostFree(void* p) { MemoryManager_Free(p); }

// Paths are UTF-8 and the system opens UTF-8 names as they are.
int32_t HostOpen(const char* path, void* user, KZAL_FileOpenedFn onOpened, KZAL_FileFailedFn onFailed)
{
    // Group files are found by a fixed name beside the game: a FIFO or device there is refused
    // rather than waited on.
    bool notRegular = false;
    FILE* f = path ? FileSystem_OpenStream(path, "rb", &notRegular) : nullptr;
    if (notRegular) KZ_ERROR_PRINTF("%s: not a regular file\n", path);
    if (!f) return onFailed(user);
    return onOpened(f, user);
}
int HostClose(void* h) { return fclose(static_cast<FILE*>(h)); }
size_t HostRead(void* buffer, size_t itemSize, size_t count, void* h)
{
    return fread(buffer, itemSize, count, static_cast<FILE*>(h));
}
int HostSeek(void* h, int64_t offset, int origin)
{
    return fseeko(static_cast<FILE*>(h), off_t(offset), origin) == 0 ? 0 : -1;
}
long HostTell(void* h) { return ftell(static_cast<FILE*>(h)); }

void HostLog(int, const char* format, ...)
{
    char text[1024] = {};
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    KZ_DEBUG_PRINTF("%s", text);
}

void* HostMutexCreate() { return new Mutex(""); }
void HostMutexDestroy(void* h) { delete static_cast<Mutex*>(h); }
void HostMutexLock(void* h) { static_cast<Mutex*>(h)->Lock(); }
void HostMutexUnlock(void* h) { static_cast<Mutex*>(h)->Unlock(); }

struct StartRecord {
    KZAL_ThreadFn fn;
    void* arg;
};

int64_t Trampoline(void* p)
{
    StartRecord s = *static_cast<StartRecord*>(p);
    delete static_cast<StartRecord*>(p);
    s.fn(s.arg);
    return 0;
}

// The CThread record is the handle; it is stored before the thread starts. A thread that cannot be
// started leaves the record (joining it later does nothing) and frees the start record.
void HostThreadCreate(void** out, KZAL_ThreadFn fn, void* arg)
{
    auto* t = new CThread();
    *out = t;
    auto* start = new StartRecord{fn, arg};
    if (!t->Start(&Trampoline, start, CThread::kNormal, "")) delete start;
}

void HostThreadJoin(void* h)
{
    auto* t = static_cast<CThread*>(h);
    if (!t) return;
    t->RequestStop();  // sets the terminate flag, then wakes the thread
    t->Join();
    t->Destroy();
    delete t;
}

void HostSleep(uint32_t ms) { Timing_Sleep(int64_t(ms) * 1000, false); }

bool HostShouldStop(void* h) { return h && static_cast<CThread*>(h)->IsTerminateRequested(); }

int64_t HostClock(void*) { return Timing_GetClock().NowMicroseconds() * 1000; }

}  // namespace

int32_t AudioHost_Install()
{
    static const KZAL_AllocatorFunctions alloc = {HostAlloc, HostAllocAligned, HostFree};
    static const KZAL_FilesystemFunctions files = {HostOpen, HostClose, HostRead, HostSeek, HostTell};
    static const KZAL_LoggingFunctions log = {HostLog};
    static const KZAL_MutexFunctions mutex = {HostMutexCreate, HostMutexDestroy, HostMutexLock, HostMutexUnlock};
    static const KZAL_ThreadFunctions thread = {HostThreadCreate, HostThreadJoin, HostSleep, HostShouldStop};
    int32_t first = 0;
    auto check = [&](int32_t status) {
        if (status != 0) {
            KZ_DEBUG_PRINTF("Error: %s", KZAL_GetLastError());
            if (first == 0) first = status;
        }
    };
    check(KZAL_SetAllocatorFunctions(&alloc));
    check(KZAL_SetFilesystemFunctions(&files));
    check(KZAL_SetLoggingFunctions(&log));
    check(KZAL_SetMutexFunctions(&mutex));
    check(KZAL_SetThreadFunctions(&thread));
    KZAL_SetClockFunction(HostClock, nullptr);
    return first;
}

void AudioHost_Uninstall()
{
    KZAL_SetAllocatorFunctions(nullptr);
    KZAL_SetFilesystemFunctions(nullptr);
    KZAL_SetLoggingFunctions(nullptr);
    KZAL_SetMutexFunctions(nullptr);
    KZAL_SetThreadFunctions(nullptr);
    KZAL_SetClockFunction(nullptr, nullptr);
}
