/*
 * Routes the audio layer's memory, file, log, lock, thread and time requests through replaceable
 * function tables, which start out filled with defaults from the C runtime and the standard
 * library. The KZAL_ wrappers call the entry of the table in force, and HostMutex and HostThread
 * reach the mutex and thread tables through those wrappers. The tables are plain globals without a
 * lock, so installing one must not overlap with its use; only the clock is published through an
 * atomic pointer. A setter that refuses a table leaves the old one in force and its message in the
 * calling thread's error text.
 */
#include "runner/kzal/host/KzalHost.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <time.h>

namespace {

// ---- Defaults on the C runtime and the standard library ----

void* DefaultAlloc(size_t size) { return calloc(1, size ? size : 1); }

// The C runtime's calloc already gives the fundamental alignment; a stricter request gets an
// aligned block (freed by free() as well), cleared like every block of the layer.
void* DefaultAllocAligned(size_t alignment, size_t size)
{
    if (alignment <= alignof(std::max_align_t)) return DefaultAlloc(size);
    // A power of two shares no bit with the number below it. 48 & 47 is 32, so an alignment of 48
    // is refused with null.
    if (alignment & (alignment - 1)) return nullptr;
    // C11 asks aligned_alloc for a size that is a multiple of the alignment: 100 bytes at
    // alignment 64 become 163 / 64 * 64 = 128. Size 0 stays 0 here, so the next line asks for one
    // alignment unit instead.
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* p = aligned_alloc(alignment, rounded ? rounded : alignment);
    if (p) memset(p, 0, rounded ? rounded : alignment);
    return p;
}

void DefaultFree(void* p) { free(p); }

int32_t DefaultOpen(const char* path, void* user, KZAL_FileOpenedFn onOpened, KZAL_FileFailedFn onFailed)
{
    // A null path takes the same route as a file that cannot be opened. The callback runs before
    // this function returns, and the open FILE passes to onOpened, so the receiver must close it.
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return onFailed(user);
    return onOpened(f, user);
}
int DefaultClose(void* h) { return fclose(static_cast<FILE*>(h)); }
size_t DefaultRead(void* buffer, size_t itemSize, size_t count, void* h)
{
    return fread(buffer, itemSize, count, static_cast<FILE*>(h));
}
int DefaultSeek(void* h, int64_t offset, int origin)
{
    // The origin is passed on unchanged, which works because 0, 1 and 2 are the platform's
    // SEEK_SET, SEEK_CUR and SEEK_END.
    return fseeko(static_cast<FILE*>(h), static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}
long DefaultTell(void* h) { return ftell(static_cast<FILE*>(h)); }

void DefaultLog(int, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    // Flushed after each message so that the text is not left in the stdout buffer if the process
    // dies.
    fflush(stdout);
}

// Recursive because the layer may lock a mutex again on the thread that holds it; std::mutex does
// not allow that. Each lock needs its own unlock on the same thread.
void* DefaultMutexCreate() { return new std::recursive_mutex(); }
void DefaultMutexDestroy(void* h) { delete static_cast<std::recursive_mutex*>(h); }
void DefaultMutexLock(void* h) { static_cast<std::recursive_mutex*>(h)->lock(); }  // throws std::system_error
void DefaultMutexUnlock(void* h) { static_cast<std::recursive_mutex*>(h)->unlock(); }

// The thread handle of the default table. The joining thread sets stop while the running one polls
// it, hence the atomic.
struct DefaultThreadRecord {
    std::thread thread;
    std::atomic<bool> stop{false};
};
// Carries fn and arg to the new thread on the heap. It has one owner at a time: the thread once
// started, or the catch block when the start fails.
struct DefaultStartRecord {
    KZAL_ThreadFn fn;
    void* arg;
};

void DefaultThreadCreate(void** out, KZAL_ThreadFn fn, void* arg)
{
    auto* rec = new DefaultThreadRecord();
    auto* start = new DefaultStartRecord{fn, arg};
    *out = rec;  // stored before the thread starts: the thread may read its slot at once
    try {
        rec->thread = std::thread([start] {
            // Copied and freed before fn runs, so nothing is left to release however long the
            // thread lives.
            DefaultStartRecord s = *start;
            delete start;
            s.fn(s.arg);
        });
    } catch (const std::system_error&) {
        // The lambda never ran, so its record is freed here. The slot is emptied as well, so a
        // later KZAL_ThreadStop on it does nothing.
        delete start;
        *out = nullptr;
        delete rec;
        throw;  // the runtime's resource error
    }
}

void DefaultThreadJoin(void* h)
{
    auto* rec = static_cast<DefaultThreadRecord*>(h);
    if (!rec) return;
    if (rec->thread.joinable()) {
        rec->stop.store(true);
        rec->thread.join();  // joining from the thread itself throws: a usage error of the caller
    }
    // Freed only after the join, because the thread's loop may read stop through this handle until
    // it ends.
    delete rec;
}

int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Sleeps until the monotonic counter has passed now + ms, in waits of at most ten days each; a
// deadline that would overflow is clamped to the largest value.
void DefaultSleep(uint32_t ms)
{
    const int64_t now = MonotonicNs();
    // Widened before multiplying: in 32 bits the product would overflow from 4295 ms on.
    const int64_t add = int64_t(ms) * 1000000;
    const int64_t deadline = now > std::numeric_limits<int64_t>::max() - add ? std::numeric_limits<int64_t>::max() : now + add;
    constexpr int64_t kTenDays = int64_t(10) * 24 * 3600 * 1000000000;
    for (;;) {
        // The clock is read again after each wait, so a wait that ends early is followed by
        // another. The longest request, about 49.7 days, takes four waits of ten days and one of
        // the remaining 9.7.
        const int64_t t = MonotonicNs();
        if (t >= deadline) return;
        int64_t wait = deadline - t;
        if (wait > kTenDays) wait = kTenDays;
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
}

bool DefaultShouldStop(void* h)
{
    auto* rec = static_cast<DefaultThreadRecord*>(h);
    return rec && rec->stop.load();
}

constexpr KZAL_AllocatorFunctions kDefaultAlloc = {DefaultAlloc, DefaultAllocAligned, DefaultFree};
constexpr KZAL_FilesystemFunctions kDefaultFiles = {DefaultOpen, DefaultClose, DefaultRead, DefaultSeek, DefaultTell};
constexpr KZAL_LoggingFunctions kDefaultLog = {DefaultLog};
constexpr KZAL_MutexFunctions kDefaultMutex = {DefaultMutexCreate, DefaultMutexDestroy, DefaultMutexLock,
                                               DefaultMutexUnlock};
constexpr KZAL_ThreadFunctions kDefaultThread = {DefaultThreadCreate, DefaultThreadJoin, DefaultSleep,
                                                 DefaultShouldStop};

// Copied from constexpr tables, so these are filled before any constructor of a global object
// runs, and such an object can already create a HostMutex.
KZAL_AllocatorFunctions g_alloc = kDefaultAlloc;
KZAL_FilesystemFunctions g_files = kDefaultFiles;
KZAL_LoggingFunctions g_log = kDefaultLog;
KZAL_MutexFunctions g_mutex = kDefaultMutex;
KZAL_ThreadFunctions g_thread = kDefaultThread;

struct ClockSlot {
    KZAL_ClockFn fn;
    void* user;
};
ClockSlot g_clockSlots[2] = {};
// Null means the monotonic default.
std::atomic<ClockSlot*> g_clock{nullptr};
int g_clockNext = 0;

// The last-error text is per thread: a report on the render or a worker thread cannot overwrite
// the text the game thread is about to read.
thread_local char t_lastError[kKzalLastErrorSize] = {};

}  // namespace

int32_t KZAL_SetAllocatorFunctions(const KZAL_AllocatorFunctions* t)
{
    if (!t) {
        g_alloc = kDefaultAlloc;
        return KZAL_OK;
    }
    // Checked before anything is copied, so a table is installed whole or not at all. The wrappers
    // further down rely on this and call the entries without testing them.
    if (!t->alloc || !t->alloc_aligned || !t->free)
        return KZAL_ReportError(KZAL_MISSING, "Required allocator function was not supplied\n");
    g_alloc = *t;
    return KZAL_OK;
}

int32_t KZAL_SetFilesystemFunctions(const KZAL_FilesystemFunctions* t)
{
    if (!t) {
        g_files = kDefaultFiles;
        return KZAL_OK;
    }
    if (!t->open || !t->close || !t->read || !t->seek || !t->tell)
        return KZAL_ReportError(KZAL_MISSING, "Required filesystem function was not supplied\n");
    g_files = *t;
    return KZAL_OK;
}

int32_t KZAL_SetLoggingFunctions(const KZAL_LoggingFunctions* t)
{
    if (!t) {
        g_log = kDefaultLog;
        return KZAL_OK;
    }
    if (!t->log) return KZAL_ReportError(KZAL_MISSING, "Required logging function was not supplied\n");
    g_log = *t;
    return KZAL_OK;
}

int32_t KZAL_SetMutexFunctions(const KZAL_MutexFunctions* t)
{
    if (!t) {
        g_mutex = kDefaultMutex;
        return KZAL_OK;
    }
    if (!t->create || !t->destroy || !t->lock || !t->unlock)
        return KZAL_ReportError(KZAL_MISSING, "Required mutex function was not supplied\n");
    g_mutex = *t;
    return KZAL_OK;
}

int32_t KZAL_SetThreadFunctions(const KZAL_ThreadFunctions* t)
{
    if (!t) {
        g_thread = kDefaultThread;
        return KZAL_OK;
    }
    if (!t->create || !t->join || !t->sleep || !t->should_stop)
        return KZAL_ReportError(KZAL_MISSING, "Required thread function was not supplied\n");
    g_thread = *t;
    return KZAL_OK;
}

// Two slots alternate so a reader that loaded the previous pointer still sees a complete record.
void KZAL_SetClockFunction(KZAL_ClockFn fn, void* user)
{
    if (!fn) {
        g_clock.store(nullptr, std::memory_order_release);
        return;
    }
    ClockSlot* slot = &g_clockSlots[g_clockNext];
    g_clockNext ^= 1;
    slot->fn = fn;
    slot->user = user;
    // The release store comes after both fields are written and pairs with the acquire loads
    // below, so a reader gets fn with its own user. Installs use slot 0, 1, then 0 again, so an
    // old pointer stays intact across one further install, not two.
    g_clock.store(slot, std::memory_order_release);
}

void KZAL_GetClockFunction(KZAL_ClockFn* fn, void** user)
{
    ClockSlot* s = g_clock.load(std::memory_order_acquire);
    // Null stands for the default clock, so handing the pair back to KZAL_SetClockFunction
    // restores either case.
    if (fn) *fn = s ? s->fn : nullptr;
    if (user) *user = s ? s->user : nullptr;
}

int64_t KZAL_ClockNow()
{
    ClockSlot* s = g_clock.load(std::memory_order_acquire);
    return s ? s->fn(s->user) : MonotonicNs();
}

int32_t KZAL_ReportError(int32_t status, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 1023 characters. No argument may point into the last-error text
    // itself, since vsnprintf must not read from the buffer it writes.
    vsnprintf(t_lastError, sizeof t_lastError, format, ap);
    va_end(ap);
    return status;
}

int32_t KZAL_ReportMissing() { return KZAL_ReportError(KZAL_MISSING, "A given parameter was nullptr\n"); }

// Points at the thread's own buffer, which its next report overwrites; copy the text to keep it.
const char* KZAL_GetLastError() { return t_lastError; }

void* KZAL_Alloc(size_t size) { return g_alloc.alloc(size); }
void* KZAL_AllocAligned(size_t alignment, size_t size) { return g_alloc.alloc_aligned(alignment, size); }
void KZAL_Free(void* p)
{
    // Null is stopped here, so a host's free entry need not handle it.
    if (p) g_alloc.free(p);
}

int32_t KZAL_FileOpenAsync(const char* path, void* user, KZAL_FileOpenedFn onOpened, KZAL_FileFailedFn onFailed)
{
    return g_files.open(path, user, onOpened, onFailed);
}
size_t KZAL_FileRead(void* buffer, size_t itemSize, size_t count, void* handle)
{
    return g_files.read(buffer, itemSize, count, handle);
}
int KZAL_FileSeek(void* handle, int64_t offset, int origin) { return g_files.seek(handle, offset, origin); }
int KZAL_FileClose(void* handle) { return g_files.close(handle); }
long KZAL_FileTell(void* handle) { return g_files.tell(handle); }
const KZAL_FilesystemFunctions& KZAL_GetFilesystemFunctions() { return g_files; }

void KZAL_Print(int level, const char* format, ...)
{
    char text[kKzalLastErrorSize];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Formatted here because a variadic call cannot pass its arguments on to another. The result
    // goes through "%s" so that a percent sign in it is not read as a conversion.
    g_log.log(level, "%s", text);
}

void KZAL_LogText(const char* text) { g_log.log(KZAL_LOG_ERROR, "%s", text); }
void KZAL_LogTextArg(const char* format, const char* arg) { KZAL_Print(KZAL_LOG_ERROR, format, arg); }
void KZAL_LogInt(const char* format, int value) { KZAL_Print(KZAL_LOG_HINT, format, value); }
void KZAL_LogALError(int error, const char* errorName, const char* after, const char* file, const char* function,
                     int line)
{
    // Calls the log entry directly, so the block is not cut to the size of the buffer in
    // KZAL_Print.
    g_log.log(KZAL_LOG_ERROR,
              "OpenAL Error: %d (%s)\n    After: %s\n    In file: %s\n    In function: %s\n    On line: %d\n", error,
              errorName, after, file, function, line);
}

void KZAL_MutexCreate(void** slot) { *slot = g_mutex.create(); }
void KZAL_MutexDestroy(void** slot)
{
    if (*slot) g_mutex.destroy(*slot);
    *slot = nullptr;
}
void KZAL_MutexLock(void* handle) { g_mutex.lock(handle); }
void KZAL_MutexUnlock(void* handle) { g_mutex.unlock(handle); }

void KZAL_ThreadCreate(void** slot, KZAL_ThreadFn fn, void* arg) { g_thread.create(slot, fn, arg); }
void KZAL_ThreadStop(void** slot)
{
    void* h = *slot;
    if (!h) return;
    // The slot is emptied only after the join: the thread may be polling ShouldStop through it,
    // and an empty slot would answer false and keep its loop running.
    g_thread.join(h);
    *slot = nullptr;
}
bool KZAL_ThreadStopRequested(void* handle) { return handle ? g_thread.should_stop(handle) : false; }
void KZAL_Sleep(uint32_t ms) { g_thread.sleep(ms); }

HostMutex::HostMutex() { KZAL_MutexCreate(&m_handle); }
HostMutex::~HostMutex() { KZAL_MutexDestroy(&m_handle); }
// Emptying the source leaves one owner; otherwise both destructors would destroy the same mutex.
HostMutex::HostMutex(HostMutex&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
HostMutex& HostMutex::operator=(HostMutex&& o) noexcept
{
    // Without this test a self-move would destroy the mutex it is meant to keep. The target's old
    // mutex must not be held at this point.
    if (this != &o) {
        KZAL_MutexDestroy(&m_handle);
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}
void HostMutex::Lock() { KZAL_MutexLock(m_handle); }
void HostMutex::Unlock() { KZAL_MutexUnlock(m_handle); }

// Overwrites the handle without joining an earlier thread, so a holder in use needs Release first.
void HostThread::Start(KZAL_ThreadFn fn, void* arg) { KZAL_ThreadCreate(&m_handle, fn, arg); }
void HostThread::Release() { KZAL_ThreadStop(&m_handle); }
// Exchanges handles only; both threads keep running, and each is then stopped by the other holder.
void HostThread::Swap(HostThread& o) noexcept
{
    void* t = m_handle;
    m_handle = o.m_handle;
    o.m_handle = t;
}
bool HostThread::ShouldStop() const { return KZAL_ThreadStopRequested(m_handle); }
