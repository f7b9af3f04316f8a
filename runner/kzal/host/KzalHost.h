// The audio layer's host interface.
//
// The audio layer (every `KZAL` name) never calls the runner or the operating system directly for
// memory, files, log output, locks, threads or time. It calls five tables of host functions
// (allocator, file system, logging, mutex, thread) and one clock, installed once before the layer
// starts. Each has a default built on the C runtime and the standard library, in force until a
// table is installed and again after a null table is installed; the runner installs its own at
// start-up (runner/sound/AudioHost.h).
//
// The same header carries the status-code convention of every audio-layer entry, the layer's
// last-error text (one per thread), the fixed logging calls and the two small holders (HostMutex,
// HostThread) through which the rest of the layer uses the tables.
//
// Threads: the setters run before any audio thread exists (start-up, tests); afterwards the
// tables are only read. Objects made through a table are destroyed through the same table, so a
// table is never replaced while the layer runs.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Status codes of every audio-layer entry ----
// On any status other than 0 and 8 the entry has first written a message into the last-error text
// through KZAL_ReportError.
enum : int32_t {
    KZAL_OK = 0,               // success
    KZAL_FAILED = 1,           // the operation failed
    KZAL_NOT_INITIALISED = 2,  // a part of the layer is not initialised
    KZAL_MISSING = 3,          // a required argument or host function is missing
    KZAL_NOT_ALLOWED = 4,      // not allowed in the present state
    KZAL_BAD_HANDLE = 5,       // an index or handle does not map to an object
    KZAL_BAD_INSTANCE = 6,     // an index does not map to a playing sound instance
    KZAL_BAD_VALUE = 7,        // a value is out of range
    KZAL_NOTHING_MORE = 8,     // an event or hand-back queue is empty (not an error)
};

// Log levels of the `log` entry: 1 note, 2 error, 3 warning, 4 hint/note, 5 debug. Neither the
// default nor the runner's log function filters by level.
enum : int {
    KZAL_LOG_NOTE = 1,
    KZAL_LOG_ERROR = 2,
    KZAL_LOG_WARNING = 3,
    KZAL_LOG_HINT = 4,
    KZAL_LOG_DEBUG = 5,
};

// ---- The five host tables (entries in table order) ----

struct KZAL_AllocatorFunctions {
    void* (*alloc)(size_t size);                         // zero-filled block
    void* (*alloc_aligned)(size_t alignment, size_t size);  // zero-filled, aligned block
    void (*free)(void* p);
};

// `open` never returns a handle directly: it calls on_opened(handle, user) when the file opened and
// on_failed(user) when it did not, and returns whatever that callback returns. read, seek, close
// and tell have the shape of the Ogg Vorbis reader's callbacks, which the stream readers pass on.
using KZAL_FileOpenedFn = int32_t (*)(void* handle, void* user);
using KZAL_FileFailedFn = int32_t (*)(void* user);
struct KZAL_FilesystemFunctions {
    int32_t (*open)(const char* path, void* user, KZAL_FileOpenedFn on_opened, KZAL_FileFailedFn on_failed);
    int (*close)(void* handle);
    size_t (*read)(void* buffer, size_t itemSize, size_t count, void* handle);
    int (*seek)(void* handle, int64_t offset, int origin);  // origin 0 start, 1 current, 2 end; 0 on success
    long (*tell)(void* handle);
};

struct KZAL_LoggingFunctions {
    void (*log)(int level, const char* format, ...);
};

// Mutexes must be re-entrant on one thread.
struct KZAL_MutexFunctions {
    void* (*create)();
    void (*destroy)(void* handle);
    void (*lock)(void* handle);
    void (*unlock)(void* handle);
};

using KZAL_ThreadFn = void (*)(void* arg);
struct KZAL_ThreadFunctions {
    // Starts fn(arg) on a new thread. The handle is stored through outHandle before the thread
    // starts, so the thread may read it from the slot at once.
    void (*create)(void** outHandle, KZAL_ThreadFn fn, void* arg);
    // Asks the thread to stop, waits for it to end and frees the handle. Never from the thread itself.
    void (*join)(void* handle);
    // Sleeps at least ms milliseconds on the layer's clock.
    void (*sleep)(uint32_t ms);
    // True once the thread has been asked to stop (polled by the thread's loop).
    bool (*should_stop)(void* handle);
};

// Each setter copies the table (it need not outlive the call); null installs the defaults. A table
// with a missing entry changes nothing and returns status 3 with "Required <kind> function was not
// supplied\n".
int32_t KZAL_SetAllocatorFunctions(const KZAL_AllocatorFunctions* table);
int32_t KZAL_SetFilesystemFunctions(const KZAL_FilesystemFunctions* table);
int32_t KZAL_SetLoggingFunctions(const KZAL_LoggingFunctions* table);
int32_t KZAL_SetMutexFunctions(const KZAL_MutexFunctions* table);
int32_t KZAL_SetThreadFunctions(const KZAL_ThreadFunctions* table);

// ---- The layer's clock ----
// Every time the layer reads (mix time, update stamp, mix clock, fades, the silent device's pacing)
// comes from this one clock, in nanoseconds from an arbitrary origin, never going backwards. The
// default reads CLOCK_MONOTONIC; the runner points it at its own clock; the frame-locked WAV device
// points it at frames written / rate while it is open. Null restores the default. Swapped only
// while no audio thread reads it.
using KZAL_ClockFn = int64_t (*)(void* user);
void KZAL_SetClockFunction(KZAL_ClockFn fn, void* user);
int64_t KZAL_ClockNow();
// The installed clock (fn may be null for the default), so a device that replaces it can restore it.
void KZAL_GetClockFunction(KZAL_ClockFn* fn, void** user);

// ---- Errors ----
// Formats the message into the calling thread's last-error text (at most 1023 characters, always
// terminated) and returns the status unchanged.
int32_t KZAL_ReportError(int32_t status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Reports a null pointer given for a required parameter (status KZAL_MISSING).
int32_t KZAL_ReportMissing();
// The calling thread's last-error text: never null, empty until its first report.
const char* KZAL_GetLastError();
// Size of the last-error buffer, terminator included.
constexpr int kKzalLastErrorSize = 1024;

// ---- Calls through the tables ----
void* KZAL_Alloc(size_t size);                       // zero-filled
void* KZAL_AllocAligned(size_t alignment, size_t size);  // zero-filled
void KZAL_Free(void* p);

int32_t KZAL_FileOpenAsync(const char* path, void* user, KZAL_FileOpenedFn on_opened, KZAL_FileFailedFn on_failed);
size_t KZAL_FileRead(void* buffer, size_t itemSize, size_t count, void* handle);
int KZAL_FileSeek(void* handle, int64_t offset, int origin);
int KZAL_FileClose(void* handle);
long KZAL_FileTell(void* handle);
// The installed file table, for the stream readers that hand it on as reader callbacks.
const KZAL_FilesystemFunctions& KZAL_GetFilesystemFunctions();

// The layer's message routine (the `log` entry).
void KZAL_Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Fixed logging calls: a plain text at level 2; one text argument at level 2; one integer argument
// at level 4; the OpenAL-style error block at level 2 ("OpenAL Error: %d (%s)\n    After: %s\n
// In file: %s\n    In function: %s\n    On line: %d\n").
void KZAL_LogText(const char* text);
void KZAL_LogTextArg(const char* format, const char* arg);
void KZAL_LogInt(const char* format, int value);
void KZAL_LogALError(int error, const char* errorName, const char* after, const char* file, const char* function,
                     int line);

void KZAL_MutexCreate(void** slot);
void KZAL_MutexDestroy(void** slot);
void KZAL_MutexLock(void* handle);
void KZAL_MutexUnlock(void* handle);

void KZAL_ThreadCreate(void** slot, KZAL_ThreadFn fn, void* arg);
// Stops and joins the thread in the slot and empties the slot; nothing for an empty slot.
void KZAL_ThreadStop(void** slot);
// False for no thread.
bool KZAL_ThreadStopRequested(void* handle);
void KZAL_Sleep(uint32_t ms);

// ---- Holders ----

// One mutex of the layer, made through the mutex table when its owner is constructed and released
// through it when the owner goes. Movable (the source is left empty); re-entrant.
class HostMutex {
public:
    HostMutex();
    ~HostMutex();
    HostMutex(HostMutex&& other) noexcept;
    HostMutex& operator=(HostMutex&& other) noexcept;
    HostMutex(const HostMutex&) = delete;
    HostMutex& operator=(const HostMutex&) = delete;

    void Lock();
    void Unlock();
    bool Empty() const { return m_handle == nullptr; }

private:
    void* m_handle = nullptr;
};

// Takes a HostMutex for one block.
class HostLock {
public:
    explicit HostLock(HostMutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~HostLock() { m_mutex.Unlock(); }
    HostLock(const HostLock&) = delete;
    HostLock& operator=(const HostLock&) = delete;

private:
    HostMutex& m_mutex;
};

// One thread of the layer: started through the thread table; releasing it (or destroying the
// holder) asks it to stop and joins it.
class HostThread {
public:
    HostThread() = default;
    ~HostThread() { Release(); }
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    void Start(KZAL_ThreadFn fn, void* arg);
    void Release();
    void Swap(HostThread& other) noexcept;
    bool Empty() const { return m_handle == nullptr; }
    // Asked to stop (false for an empty holder). Called from the thread the holder runs.
    bool ShouldStop() const;
    static void Sleep(uint32_t ms) { KZAL_Sleep(ms); }
    void* Handle() const { return m_handle; }

private:
    void* m_handle = nullptr;
};
