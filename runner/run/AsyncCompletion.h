// Asynchronous request records and their delivery as asynchronous events.
//
// Everything that ends in an asynchronous script event (HTTP requests, dialogs, buffer saves and
// loads, zip extraction, and any module that hands the game a ready-made map) is one
// HTTP_REQ_CONTEXT record in one process-wide list, the async list. A record carries up to three
// callbacks: work (called on every poll until the record is finished), process (builds the
// async_load map and names the event subtype) and clean-up. Once per frame the poller
// (Async_Poll) walks the list, fires the events of finished records and deletes them.
//
// Invariants and locking:
//  - "HttpMutex" (re-entrant) guards the list's links and the creation and destruction of records;
//    the poller holds it for its whole pass, script events included, so a script that starts a
//    request during an event re-enters it on the same thread. Lock order: "HttpMutex" before
//    "DsMutex".
//  - Every record gets the next id of one counter that only counts up, whatever its kind, so a
//    script tells its events apart by "id" alone. A built-in reads Async_PeekRequestId() before it
//    makes its record and returns that id.
//  - status, done, HTTP status, received and content length are atomics: request threads write
//    them while the main thread reads them for progress events. The data block is read by the main
//    thread only once the record's thread has ended (status 7 is set on the main thread).
//  - The map a process callback makes lives only for its event: the poller destroys it right after.
//  - A record visits the poller once per pass. A record pushed at the head during a pass is seen in
//    the next pass; one appended at the tail is seen in the same pass.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

class Mutex;
struct HTTP_REQ_CONTEXT;

// Event subtypes of the asynchronous "other" events.
constexpr int32_t kAsyncEventHttp = 62;
constexpr int32_t kAsyncEventDialog = 63;
constexpr int32_t kAsyncEventSaveLoad = 72;

// Record statuses.
enum : int32_t {
    kAsyncStatusRunning = 1,      // created or running
    kAsyncStatusReceiving = 3,    // a response is arriving (progress events)
    kAsyncStatusSent = 5,         // request opened (GET, and requests other than POST)
    kAsyncStatusSentPost = 6,     // request opened (POST through the custom request)
    kAsyncStatusFinished = 7,     // the next poll fires its event and deletes it
    kAsyncStatusWaitPost = 8,     // waiting for a free request thread: form POST
    kAsyncStatusWaitGet = 9,      //   GET
    kAsyncStatusWaitRequest = 10, //   custom request
};

// (record, user data, out map index) -> event subtype; a subtype below 60 fires no event.
using AsyncProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
using AsyncCleanupCallback = void (*)(HTTP_REQ_CONTEXT* record);
using AsyncWorkCallback = void (*)(HTTP_REQ_CONTEXT* record);

struct HTTP_REQ_CONTEXT {
    // Takes "HttpMutex" then "DsMutex". blockSize > 0 allocates a data block filled with 0xFF.
    // append: at the tail of a non-empty list, else at the head. A fixedId of 0 or more is used as
    // the record's id without advancing the counter (work that took its id earlier).
    HTTP_REQ_CONTEXT(const char* url, int32_t blockSize, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                     void* userData, bool append, int32_t fixedId = -1);
    // Frees the block and the URL and destroys the response-header map (unless a script freed it
    // first: a map that has taken its slot since is left alone). Unlinking is the caller's.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    // Replaces the data block by a copy of `bytes` (blockSize bytes, length copied); false when
    // memory runs out (the old block stays).
    bool SetBlock(const void* bytes, int32_t length, int32_t blockSize);
    // The response-header map for the finished request's event (main thread, under the list's
    // lock). When its map has gone (a game end frees every map while requests are in flight, and a
    // script may destroy it), an empty one of its own takes the place: never a map another part of
    // the game made since in the same slot.
    int32_t EventResponseHeaders();

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    uint8_t* m_pData = nullptr;     // request and response bytes (malloc'd)
    void* m_pUserData = nullptr;
    char* m_pURL = nullptr;
    AsyncProcessCallback m_pProcess = nullptr;
    AsyncCleanupCallback m_pCleanup = nullptr;
    AsyncWorkCallback m_pWork = nullptr;
    bool m_Active = true;
    std::atomic<int32_t> m_Status{kAsyncStatusRunning};
    int32_t m_ID = -1;
    std::atomic<int32_t> m_Done{0};
    std::atomic<int32_t> m_HttpStatus{200};
    int32_t m_ResponseHeaders = -1;  // ds_map index
    uint64_t m_ResponseHeadersSerial = 0;  // that map's serial: a script may free it, and the slot be reused
    int32_t m_Marker = 0;            // 1 for dialog requests
    int32_t m_BlockSize = 0;
    std::atomic<int32_t> m_Received{0};
    std::atomic<int32_t> m_ContentLength{-1};
    uint64_t m_PassSeen = 0;         // the poll pass that last visited it (main thread)
};

// The lock of the list, made on first use.
Mutex& Async_HttpMutex();
struct AsyncListLock {
    AsyncListLock();
    ~AsyncListLock();
    AsyncListLock(const AsyncListLock&) = delete;
    AsyncListLock& operator=(const AsyncListLock&) = delete;
};

// The id the next record will get (not advanced).
int32_t Async_PeekRequestId();
// Takes the next id (work that posts its end later, e.g. zip extraction).
int32_t Async_NextRequestId();
// The counter's address: the extension interface's data slot.
int32_t* Async_RequestIdAddress();

// The head of the list (under the lock), and the record with an id (null when none).
HTTP_REQ_CONTEXT* Async_ListHead();
HTTP_REQ_CONTEXT* Async_FindRecord(int32_t id);
// Unlinks a record from the list (under the lock); false when it is not there.
bool Async_Unlink(HTTP_REQ_CONTEXT* record);
// Records in the list.
int32_t Async_CountRecords();

// ---- map events ----

// Queues an already finished record that fires `subtype` with async_load = map in the next poll;
// posts arrive in posting order. Any thread. The map belongs to the record from then on.
HTTP_REQ_CONTEXT* Async_PostMapEvent(int32_t map, int32_t subtype);
// The same, and the buffer is deleted after the event (it is readable during it).
HTTP_REQ_CONTEXT* Async_PostMapEventWithBuffer(int32_t map, int32_t buffer, int32_t subtype);
// The payload callbacks of those records.
int32_t AsyncMapEvent_Process(HTTP_REQ_CONTEXT* record, void* payload, int32_t* outMap);
void AsyncMapEvent_Cleanup(HTTP_REQ_CONTEXT* record);
// Game end (main thread, outside a poll): the queued map events are unlinked and deleted with
// their maps and buffers, unfired. They belong to the game that ends, and its maps and buffers
// are freed next: a restarted game reuses those slots, so the events would read its containers.
void Async_DropMapEvents();

// ---- the poller ----

// The record whose process or clean-up callback the poller is running now (main thread), else
// null: routines that also take other kinds of request pointer tell the record apart by it.
HTTP_REQ_CONTEXT* Async_CallbackRecord();

// What runs the event (7, subtype) for the instances that answer it. Null: the frame's
// asynchronous dispatch (Async_DispatchEvent).
void AsyncCompletion_SetDispatch(void (*dispatch)(int32_t subtype));
// One pass over the list (main thread): reaps ended HTTP threads, then under "HttpMutex" runs each
// record's work, fires progress events (status 3) and the events of finished records (status 7),
// destroying each event's map and the record after it. Returns how many events ran.
int32_t Async_Poll();

// ---- completions of work that ends off the main thread ----

struct AsyncCompletion {
    int32_t subtype;  // the asynchronous event subtype (kAsyncEventSaveLoad ...)
    int32_t id;       // the request's async id, as returned to the script
    int32_t status;   // the event map's "status"
};

// Queues a finished record (any thread) whose event has the map {"id", "status"}.
void AsyncCompletion_Post(const AsyncCompletion& completion);
// Finished records waiting for the poller.
int32_t AsyncCompletion_Count();
// Hands every queued completion of AsyncCompletion_Post, oldest first, to `deliver` instead of an
// event, and deletes their records. Returns how many were delivered.
int32_t AsyncCompletion_Drain(const std::function<void(const AsyncCompletion&)>& deliver);
// Async_Poll under its older name.
int32_t AsyncCompletion_DeliverEvents();
// Stops the request threads and deletes every record without an event (shutdown, tests).
void AsyncCompletion_Clear();
