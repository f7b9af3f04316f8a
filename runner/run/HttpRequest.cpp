// HTTP requests as asynchronous request records (see HttpRequest.h).
#include "runner/run/HttpRequest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "host/http/HttpTransfer.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/run/Console.h"

namespace {

// Up-front reservation for an announced length: past it the block grows as the body arrives, so a
// head that announces gigabytes costs nothing until they come.
constexpr int64_t kHttpMaxReserve = int64_t(64) << 20;

// Pairs a thread with the record it works on. The record is not owned here, but it must stay alive
// until the thread is joined, because ThreadProc writes to it up to its last statement.
struct ThreadEntry {
    std::thread thread;
    HTTP_REQ_CONTEXT_WIN32* record;
};
std::vector<ThreadEntry> s_threads;  // main thread only
// Raised only by HTTP_StopAll and polled by running transfers through RecordSink::ShouldAbort. It
// is one flag for the whole process, so it cannot stop a single request.
std::atomic<bool> s_abort{false};
bool s_used = false;
// A plain int, unlike the stall limit below, because no request thread reads it: each record
// carries the timeout its caller passed in.
int32_t s_connectTimeout = 60000;
// Atomic because ThreadProc reads it on the request's own thread while the main thread may be
// setting it.
std::atomic<int32_t> s_stallSeconds{kHttpDefaultStallSeconds};
std::atomic<int64_t> s_maxResponse{kHttpDefaultMaxResponse};

// The copy lets a request thread read the text after the starting call has returned. Null stays
// null, which ThreadProc turns into an empty string. The memory comes from malloc, so it has to go
// back through std::free.
char* DupRequestText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

// Passes the events of a transfer on to the record. Refusals by ReadResponseHead and AppendBody
// (bound passed, out of memory) travel back to the transfer as false.
class RecordSink final : public IHttpTransferSink {
public:
    explicit RecordSink(HTTP_REQ_CONTEXT_WIN32* record) : m_record(record) {}
    void OnOpened() override
    {
        // The custom request set its status before opening (6 for "POST", 5 for "GET", else 1).
        if (m_record->m_Kind != HttpRequestKind::kRequest) m_record->m_Status.store(kAsyncStatusSent);
    }
    bool OnResponse(int32_t httpStatus, const std::string& headerText, int64_t contentLength) override
    {
        return m_record->ReadResponseHead(httpStatus, headerText, contentLength);
    }
    bool OnBody(const uint8_t* bytes, size_t length) override { return m_record->AppendBody(bytes, length); }
    bool ShouldAbort() override { return s_abort.load(std::memory_order_relaxed); }

private:
    HTTP_REQ_CONTEXT_WIN32* m_record;
};

// The thread of one request. The body to send is copied out of the block first: the response
// overwrites the block from its start.
void ThreadProc(HTTP_REQ_CONTEXT_WIN32* r)
{
    HttpTransferRequest request;
    request.url = r->m_pURL ? r->m_pURL : "";
    request.connectTimeoutMs = r->m_ConnectTimeout;
    request.stallSeconds = s_stallSeconds.load(std::memory_order_relaxed);
    std::vector<uint8_t> body;
    // This vector has to outlive Http_Perform, since the request holds only a pointer into it.
    if (r->m_PostLength > 0 && r->m_pData) body.assign(r->m_pData, r->m_pData + r->m_PostLength);
    request.body = body.data();
    request.bodyLength = body.size();
    switch (r->m_Kind) {
    case HttpRequestKind::kGet:
        request.kind = HttpKind::kGet;
        break;
    case HttpRequestKind::kPost:
        request.kind = HttpKind::kPost;
        break;
    case HttpRequestKind::kRequest: {
        // The cast holds because only the HTTP_REQ_CONTEXT_FULL constructor sets kRequest, and
        // KindOfWaiting gives the same kind back after a wait.
        HTTP_REQ_CONTEXT_FULL* f = static_cast<HTTP_REQ_CONTEXT_FULL*>(r);
        request.kind = HttpKind::kRequest;
        request.method = f->m_pMethod ? f->m_pMethod : "";
        request.headerText = f->m_pHeaders ? f->m_pHeaders : "";
        request.noCookies = f->m_NoCookies;
        // The comparison is exact and case-sensitive: "PUT" or "post" matches neither branch, and
        // the status stays as it was when the thread began.
        if (request.method == "POST")
            r->m_Status.store(kAsyncStatusSentPost);
        else if (request.method == "GET")
            r->m_Status.store(kAsyncStatusSent);
        break;
    }
    }
    RecordSink sink(r);
    const HttpTransferResult result = Http_Perform(request, sink);
    if (result.ok)
        r->m_Done.store(1);
    else
        r->SetError(result.error.c_str());
    // Must remain the last write to the record. The release pairs with the acquire load in
    // HTTP_ReapThreads, which makes the error text and the data block written above visible to the
    // main thread.
    r->m_ThreadEnded.store(true, std::memory_order_release);
}

// Inverse of WaitingStatus: a queued request keeps its kind in its status, and the two functions
// must be changed together.
HttpRequestKind KindOfWaiting(int32_t status)
{
    return status == kAsyncStatusWaitPost   ? HttpRequestKind::kPost
           : status == kAsyncStatusWaitGet ? HttpRequestKind::kGet
                                            : HttpRequestKind::kRequest;
}

int32_t WaitingStatus(HttpRequestKind kind)
{
    return kind == HttpRequestKind::kPost  ? kAsyncStatusWaitPost
           : kind == HttpRequestKind::kGet ? kAsyncStatusWaitGet
                                           : kAsyncStatusWaitRequest;
}

bool IsWaiting(int32_t status)
{
    return status == kAsyncStatusWaitPost || status == kAsyncStatusWaitGet || status == kAsyncStatusWaitRequest;
}

// The oldest waiting request: the one nearest the end of the list (the list is newest first).
HTTP_REQ_CONTEXT_WIN32* OldestWaiting()
{
    AsyncListLock hold;
    HTTP_REQ_CONTEXT_WIN32* found = nullptr;
    // The walk does not stop at the first match; each later match replaces the earlier one, so the
    // last one found is the oldest. The cast requires that only HTTP records carry one of the
    // three waiting statuses.
    for (HTTP_REQ_CONTEXT* r = Async_ListHead(); r; r = r->m_pNext)
        if (r->m_Active && IsWaiting(r->m_Status.load())) found = static_cast<HTTP_REQ_CONTEXT_WIN32*>(r);
    return found;
}

// Asked before a record is made, so a failure leaves nothing to unlink or clean up.
bool SessionReady()
{
    if (Http_Initialise()) return true;
    HTTP_PrintError("InternetOpen", "libcurl could not be initialised");
    return false;
}

void Start(HTTP_REQ_CONTEXT_WIN32* r)
{
    // The record may be touched only after false. After true its thread may already be running, or
    // the record may have been deleted because no thread could be made.
    if (!HTTP_StartThread(r)) r->m_Status.store(WaitingStatus(r->m_Kind));
}

}  // namespace

// ---- records ----

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* url, int32_t blockSize, AsyncProcessCallback process,
                                               AsyncCleanupCallback cleanup, void* userData, int32_t connectTimeout,
                                               const void* body, int32_t bodyLength)
    : HTTP_REQ_CONTEXT(url, blockSize, process, cleanup, userData, false), m_ConnectTimeout(connectTimeout),
      m_MaxResponse(s_maxResponse.load(std::memory_order_relaxed))
{
    // The body to send is put at the start of the same block that later receives the response.
    // With a 131072-byte block, a 1000-byte body is copied in place, while a 200000-byte one goes
    // through SetBlock. m_PostLength is set only once the bytes are stored, so ThreadProc does not
    // read past them.
    if (body && bodyLength > 0) {
        if (bodyLength > m_BlockSize || !m_pData) {
            if (SetBlock(body, bodyLength, bodyLength)) m_PostLength = bodyLength;
        } else {
            std::memcpy(m_pData, body, size_t(bodyLength));
            m_PostLength = bodyLength;
        }
    }
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() { std::free(m_pErrorText); }

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url, int32_t blockSize, AsyncProcessCallback process,
                                             AsyncCleanupCallback cleanup, void* userData, int32_t connectTimeout,
                                             const void* body, int32_t bodyLength, const char* method,
                                             const char* headers, bool noCookies)
    : HTTP_REQ_CONTEXT_WIN32(url, blockSize, process, cleanup, userData, connectTimeout, body, bodyLength),
      m_pMethod(DupRequestText(method)), m_pHeaders(DupRequestText(headers)), m_NoCookies(noCookies)
{
    m_Kind = HttpRequestKind::kRequest;
}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL()
{
    std::free(m_pMethod);
    std::free(m_pHeaders);
}

bool HTTP_REQ_CONTEXT_WIN32::ReadResponseHead(int32_t httpStatus, const std::string& headerText,
                                              int64_t contentLength)
{
    m_HttpStatus.store(httpStatus);
    {
        // The headers go into the record's own map only: after a game end (or a script's destroy)
        // its slot may hold a map the game has made since.
        DSLockScope ds;
        const CDS_Map* headers = DS_GetMap(m_ResponseHeaders);
        // A missing map is let through so that HTTP_ParseResponseHeaders prints its message; a map
        // with another serial is skipped silently. The parser takes the DS lock again while it is
        // held here, so that lock has to be recursive.
        if (!headers || headers->serial == m_ResponseHeadersSerial)
            HTTP_ParseResponseHeaders(m_ResponseHeaders, headerText.data(), headerText.size());
    }
    m_Status.store(kAsyncStatusReceiving, std::memory_order_release);
    if (contentLength < 0) return true;
    // Checked before the narrowing below: the bound is at most 0x7FFFFFFE, so an accepted length
    // fits in an int32. An unknown length (negative) has already returned and is bounded only by
    // AppendBody.
    if (contentLength > m_MaxResponse) return false;
    m_ContentLength.store(int32_t(contentLength));
    // An announced 1000000 bytes asks for 1000001, whereas 200 MiB asks for only 64 MiB and leaves
    // the rest to AppendBody.
    const int64_t want = contentLength + 1 < kHttpMaxReserve ? contentLength + 1 : kHttpMaxReserve;
    if (m_BlockSize < want) {
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_pData, size_t(want)));
        // A failed realloc leaves the old block valid, so m_pData and m_BlockSize are changed only
        // after success.
        if (!grown) return false;
        m_pData = grown;
        m_BlockSize = int32_t(want);
    }
    return true;
}

bool HTTP_REQ_CONTEXT_WIN32::AppendBody(const uint8_t* bytes, size_t length)
{
    const int64_t received = m_Received.load();
    const int64_t need = received + int64_t(length);
    if (need > m_MaxResponse) return false;  // counted as it arrives: the bound is never passed
    if (need > m_BlockSize || !m_pData) {
        // Grows by half until the piece fits: from 131072, a need of 200000 passes 196608 and
        // stops at 294912.
        int64_t size = m_BlockSize > 0 ? m_BlockSize : kHttpBlockSize;
        while (size < need) size = size * 3 / 2;
        // The cap still covers the need, which was checked against m_MaxResponse above. At the
        // highest bound it gives 0x7FFFFFFF, the largest value m_BlockSize can hold.
        if (size > m_MaxResponse + 1) size = m_MaxResponse + 1;
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_pData, size_t(size)));
        if (!grown) return false;
        m_pData = grown;
        m_BlockSize = int32_t(size);
    }
    std::memcpy(m_pData + received, bytes, length);
    // Published after the copy, so a reader that acquires this count finds that many bytes already
    // in the block.
    m_Received.store(int32_t(need), std::memory_order_release);
    return true;
}

void HTTP_REQ_CONTEXT_WIN32::SetError(const char* text)
{
    // Text past 511 characters is cut. If the allocation fails the pointer stays null, and
    // HTTP_ReapThreads then prints no error line.
    if (!m_pErrorText) m_pErrorText = static_cast<char*>(std::calloc(512, 1));
    if (m_pErrorText) std::snprintf(m_pErrorText, 512, "%s", text ? text : "");
}

// ---- starting ----

bool HTTP_Get(const char* url, AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData,
              int32_t connectTimeout)
{
    if (!SessionReady()) return false;
    HTTP_REQ_CONTEXT_WIN32* r = new HTTP_REQ_CONTEXT_WIN32(url, kHttpBlockSize, process, cleanup, userData,
                                                           connectTimeout, nullptr, 0);
    // The kind must be set before Start: the thread chooses its transfer by it, and a request that
    // has to wait takes its waiting status from it.
    r->m_Kind = HttpRequestKind::kGet;
    Start(r);
    return true;
}

bool HTTP_Post(const char* url, const char* body, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
               void* userData, int32_t connectTimeout)
{
    if (!SessionReady()) return false;
    const size_t length = body ? std::strlen(body) : 0;
    // Clamped before the conversion, since a longer size_t would not fit the int32 length.
    const int32_t bodyLength = length > size_t(INT32_MAX) ? INT32_MAX : int32_t(length);
    HTTP_REQ_CONTEXT_WIN32* r = new HTTP_REQ_CONTEXT_WIN32(url, kHttpBlockSize, process, cleanup, userData,
                                                           connectTimeout, body, bodyLength);
    r->m_Kind = HttpRequestKind::kPost;
    Start(r);
    return true;
}

bool HTTP_Request(const char* url, const char* method, const char* headers, const void* body,
                  AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData, int32_t connectTimeout,
                  int32_t bodyLength, bool noCookies)
{
    if (!SessionReady()) return false;
    // Only a negative length measures the body as text, stopping at its first zero byte. Binary
    // data needs its real length, and 0 sends no body.
    if (bodyLength < 0) {
        const size_t length = body ? std::strlen(static_cast<const char*>(body)) : 0;
        bodyLength = length > size_t(INT32_MAX) ? INT32_MAX : int32_t(length);
    }
    if (!body) bodyLength = 0;
    HTTP_REQ_CONTEXT_FULL* r = new HTTP_REQ_CONTEXT_FULL(url, kHttpBlockSize, process, cleanup, userData,
                                                         connectTimeout, body, bodyLength, method, headers, noCookies);
    Start(r);
    return true;
}

bool HTTP_StartThread(HTTP_REQ_CONTEXT_WIN32* record)
{
    // Refusing leaves the record untouched, so the caller can mark it as waiting.
    if (int32_t(s_threads.size()) >= kHttpMaxThreads) return false;
    // Cleared before the thread exists; clearing it afterwards could wipe out the mark of a thread
    // that ended quickly, and the reaper would then pass over it forever.
    record->m_ThreadEnded.store(false);
    try {
        s_threads.push_back({std::thread(ThreadProc, record), record});
    } catch (const std::system_error& e) {
        HTTP_PrintError("Create Http Thread", e.what());
        // No event will come: what the caller handed to the record goes back through its clean-up.
        if (record->m_pCleanup) record->m_pCleanup(record);
        HTTP_RemoveRequest(record);
    }
    return true;
}

// ---- the reaper ----

void HTTP_ReapThreads()
{
    for (size_t i = 0; i < s_threads.size();) {
        HTTP_REQ_CONTEXT_WIN32* r = s_threads[i].record;
        if (!r->m_ThreadEnded.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        // The join must come before the move below, because assigning over a std::thread that is
        // still joinable terminates the process.
        s_threads[i].thread.join();
        if (r->m_pErrorText && s_used) KZ_DEBUG_PRINTF("HttpError:%s\n", r->m_pErrorText);
        r->m_Status.store(kAsyncStatusFinished, std::memory_order_release);
        // The last entry fills the gap and i is not advanced, so the moved entry is examined next.
        // With three entries and the first ended, entry 2 moves to slot 0 and is checked there.
        s_threads[i] = std::move(s_threads.back());
        s_threads.pop_back();
    }
    // Every free thread takes the oldest waiting request (two ends in one poll start two).
    while (int32_t(s_threads.size()) < kHttpMaxThreads) {
        HTTP_REQ_CONTEXT_WIN32* w = OldestWaiting();
        if (!w) break;
        // Read from the status before the next line overwrites it.
        w->m_Kind = KindOfWaiting(w->m_Status.load());
        // Set before the thread starts: a later store could overwrite the status the thread writes
        // itself. It also keeps OldestWaiting from choosing this record again.
        w->m_Status.store(kAsyncStatusRunning);
        HTTP_StartThread(w);
    }
}

void HTTP_RemoveRequest(HTTP_REQ_CONTEXT* record)
{
    AsyncListLock hold;
    // Deleted only if Async_Unlink succeeds, with the list lock held across both steps. The
    // virtual destructor also frees the error text, method and headers of the derived records.
    if (Async_Unlink(record)) delete record;
}

void HTTP_PrintError(const char* operation, const char* message)
{
    KZ_DEBUG_PRINTF("%s: %s\n", operation ? operation : "", message ? message : "");
}

void HTTP_ParseResponseHeaders(int32_t map, const char* text, size_t length)
{
    DSLockScope hold;
    if (!DS_GetMap(map)) {
        KZ_DEBUG_PRINTF("Unable to find ResponseHeaders map\n");
        return;
    }
    size_t start = 0;
    while (start < length) {
        while (start < length && (text[start] == '\r' || text[start] == '\n')) ++start;
        size_t end = start;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        // Empty only when nothing but line breaks was left at the end of the text.
        if (end > start) {
            const std::string piece(text + start, end - start);
            const size_t sep = piece.find(": ");
            // A status line such as "HTTP/1.1 200 OK" has no ": " and is skipped, as is "X:1"
            // without the space. "X: a: b" gives key "X" and value "a: b".
            if (sep != std::string::npos) {
                const std::string key = piece.substr(0, sep);
                const std::string value = piece.substr(sep + 2);
                DS_MapAddString(map, key.c_str(), value.c_str());
            }
        }
        start = end;
    }
}

void HTTP_SetUsed(bool used) { s_used = used; }
void HTTP_SetMaxResponseBytes(int64_t bytes)
{
    s_maxResponse.store(bytes < 1024 ? 1024 : bytes > kHttpMaxResponseCeiling ? kHttpMaxResponseCeiling : bytes);
}
int64_t HTTP_GetMaxResponseBytes() { return s_maxResponse.load(); }
void HTTP_SetConnectTimeout(int32_t milliseconds)
{
    s_connectTimeout = milliseconds < 1 ? 1 : milliseconds > 600000 ? 600000 : milliseconds;
}
int32_t HTTP_GetConnectTimeout() { return s_connectTimeout; }
void HTTP_SetStallTimeout(int32_t seconds) { s_stallSeconds.store(seconds < 1 ? 1 : seconds); }
int32_t HTTP_GetStallTimeout() { return s_stallSeconds.load(); }
int32_t HTTP_RunningThreads() { return int32_t(s_threads.size()); }

void HTTP_StopAll()
{
    // The flag must stay up until every thread is joined, or a transfer that has not polled yet
    // would run on. It is lowered at the end so that later requests can run.
    s_abort.store(true);
    for (ThreadEntry& e : s_threads) {
        e.thread.join();
        e.record->m_Status.store(kAsyncStatusFinished, std::memory_order_release);
    }
    // Safe to clear only after the joins, since destroying a joinable std::thread terminates the
    // process.
    s_threads.clear();
    s_abort.store(false);
}
