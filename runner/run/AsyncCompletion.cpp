// Asynchronous request records and the per-frame poller (see AsyncCompletion.h).
#include "runner/run/AsyncCompletion.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/platform/Mutex.h"
#include "runner/run/EventPasses.h"
#include "runner/run/HttpRequest.h"
#include "runner/variable/Variable_Instance.h"

namespace {

std::atomic<int32_t> s_nextId{0};
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "the extension slot reads the counter as a plain 32-bit integer");

HTTP_REQ_CONTEXT* s_head = nullptr;
HTTP_REQ_CONTEXT* s_tail = nullptr;  // the last record, so appends cost nothing
void (*s_dispatch)(int32_t) = nullptr;
// Pass numbers of the poller: a record visited in pass p carries p; a record pushed at the head
// while pass p runs is given p so that it waits for the next pass.
uint64_t s_pass = 0;
bool s_inPass = false;
HTTP_REQ_CONTEXT* s_callbackRecord = nullptr;  // whose process or clean-up callback runs now

char* Dup(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

// Payload of a map event: the map, the subtype, the buffer to delete after it (-1 for none), and
// whether the map went to the poller (which destroys it after the event).
struct MapEventPayload {
    int32_t map;
    int32_t subtype;
    int32_t buffer;
    bool handedOver;
};

// Completion records of AsyncCompletion_Post: the event map is {"id", "status"}.
struct CompletionPayload {
    int32_t subtype;
    int32_t status;
};

int32_t CompletionProcess(HTTP_REQ_CONTEXT* record, void* user, int32_t* outMap)
{
    const CompletionPayload* c = static_cast<const CompletionPayload*>(user);
    const DSMapPair pairs[] = {{"id", double(record->m_ID), nullptr}, {"status", double(c->status), nullptr}};
    *outMap = DS_MapCreateFromPairs(2, pairs);
    return c->subtype;
}

void CompletionCleanup(HTTP_REQ_CONTEXT* record)
{
    delete static_cast<CompletionPayload*>(record->m_pUserData);
    record->m_pUserData = nullptr;
}

HTTP_REQ_CONTEXT* PostMap(int32_t map, int32_t buffer, int32_t subtype)
{
    MapEventPayload* payload = new MapEventPayload{map, subtype, buffer, false};
    AsyncListLock hold;
    HTTP_REQ_CONTEXT* r =
        new HTTP_REQ_CONTEXT(nullptr, 0, AsyncMapEvent_Process, AsyncMapEvent_Cleanup, payload, true);
    r->m_Status.store(kAsyncStatusFinished);
    return r;
}

// The serial of the map in a slot (0 when there is none).
uint64_t SerialOf(int32_t map)
{
    DSLockScope ds;
    const CDS_Map* m = DS_GetMap(map);
    return m ? m->serial : 0;
}

// Destroys an event's map after the event, unless the script freed it during the event (a map it
// made since may hold the slot).
void DestroyEventMap(int32_t map, uint64_t serial)
{
    DSLockScope ds;
    const CDS_Map* m = DS_GetMap(map);
    if (m && m->serial == serial) DS_MapDestroy(map);
}

void Fire(int32_t subtype, int32_t map)
{
    g_AsyncLoadMap = map;
    if (s_dispatch)
        s_dispatch(subtype);
    else
        Async_DispatchEvent(subtype);
}

// The progress map of a receiving request; fired on every pass while the status stays 3.
void FireProgress(HTTP_REQ_CONTEXT* r)
{
    const DSMapPair pairs[] = {
        {"id", double(r->m_ID), nullptr},
        {"status", 1.0, nullptr},
        {"url", 0.0, r->m_pURL ? r->m_pURL : ""},
        {"contentLength", double(r->m_ContentLength.load()), nullptr},
        {"sizeDownloaded", double(r->m_Received.load()), nullptr},
    };
    const int32_t map = DS_MapCreateFromPairs(5, pairs);
    const uint64_t serial = SerialOf(map);
    Fire(kAsyncEventHttp, map);
    if (map >= 0) DestroyEventMap(map, serial);
    g_AsyncLoadMap = -1;
}

// A finished record: out of the list, its event, its clean-up, deleted. Returns whether an event ran.
bool Complete(HTTP_REQ_CONTEXT* r)
{
    Async_Unlink(r);
    g_AsyncLoadMap = -1;
    int32_t map = -1;
    bool fired = false;
    if (r->m_pProcess) {
        s_callbackRecord = r;
        const int32_t subtype = r->m_pProcess(r, r->m_pUserData, &map);
        s_callbackRecord = nullptr;
        const uint64_t serial = SerialOf(map);
        if (subtype >= 60) {
            Fire(subtype, map);
            fired = true;
        }
        if (map >= 0) DestroyEventMap(map, serial);
    }
    g_AsyncLoadMap = -1;
    if (r->m_pCleanup) {
        s_callbackRecord = r;
        r->m_pCleanup(r);
        s_callbackRecord = nullptr;
    }
    delete r;
    return fired;
}

}  // namespace

// ---- the record ----

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int32_t blockSize, AsyncProcessCallback process,
                                   AsyncCleanupCallback cleanup, void* userData, bool append, int32_t fixedId)
{
    AsyncListLock hold;
    DSLockScope ds;
    if (blockSize > 0) {
        m_pData = static_cast<uint8_t*>(std::malloc(size_t(blockSize)));
        if (m_pData) std::memset(m_pData, 0xFF, size_t(blockSize));
    }
    m_BlockSize = m_pData ? blockSize : 0;
    if (append && s_head) {
        s_tail->m_pNext = this;
        s_tail = this;
    } else {
        m_pNext = s_head;
        s_head = this;
        if (!s_tail) s_tail = this;
        if (s_inPass) m_PassSeen = s_pass;
    }
    m_pProcess = process;
    m_pCleanup = cleanup;
    m_pUserData = userData;
    m_pURL = Dup(url);
    m_ID = fixedId >= 0 ? fixedId : s_nextId.fetch_add(1);
    m_ResponseHeaders = DS_MapCreateFromPairs(0, nullptr);
    if (const CDS_Map* headers = DS_GetMap(m_ResponseHeaders)) m_ResponseHeadersSerial = headers->serial;
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    AsyncListLock hold;
    std::free(m_pData);
    m_pData = nullptr;
    std::free(m_pURL);
    m_pURL = nullptr;
    if (m_ResponseHeaders != -1) {
        DSLockScope ds;
        const CDS_Map* headers = DS_GetMap(m_ResponseHeaders);
        if (headers && headers->serial == m_ResponseHeadersSerial) DS_MapDestroy(m_ResponseHeaders);
        m_ResponseHeaders = -1;
    }
}

int32_t HTTP_REQ_CONTEXT::EventResponseHeaders()
{
    DSLockScope ds;
    const CDS_Map* headers = DS_GetMap(m_ResponseHeaders);
    if (headers && headers->serial == m_ResponseHeadersSerial) return m_ResponseHeaders;
    m_ResponseHeaders = DS_MapCreateFromPairs(0, nullptr);
    headers = DS_GetMap(m_ResponseHeaders);
    m_ResponseHeadersSerial = headers ? headers->serial : 0;
    return m_ResponseHeaders;
}

bool HTTP_REQ_CONTEXT::SetBlock(const void* bytes, int32_t length, int32_t blockSize)
{
    if (blockSize < length) blockSize = length;
    uint8_t* block = blockSize > 0 ? static_cast<uint8_t*>(std::malloc(size_t(blockSize))) : nullptr;
    if (blockSize > 0 && !block) return false;
    if (length > 0) std::memcpy(block, bytes, size_t(length));
    if (blockSize > length) std::memset(block + length, 0, size_t(blockSize - length));
    std::free(m_pData);
    m_pData = block;
    m_BlockSize = blockSize;
    return true;
}

// ---- the list ----

Mutex& Async_HttpMutex()
{
    static Mutex* m = new Mutex("HttpMutex");  // never destroyed: threads may post during exit
    return *m;
}
AsyncListLock::AsyncListLock() { Async_HttpMutex().Lock(); }
AsyncListLock::~AsyncListLock() { Async_HttpMutex().Unlock(); }

int32_t Async_PeekRequestId() { return s_nextId.load(); }
int32_t Async_NextRequestId() { return s_nextId.fetch_add(1); }
int32_t* Async_RequestIdAddress() { return reinterpret_cast<int32_t*>(&s_nextId); }

HTTP_REQ_CONTEXT* Async_ListHead() { return s_head; }

HTTP_REQ_CONTEXT* Async_FindRecord(int32_t id)
{
    AsyncListLock hold;
    for (HTTP_REQ_CONTEXT* r = s_head; r; r = r->m_pNext)
        if (r->m_ID == id) return r;
    return nullptr;
}

bool Async_Unlink(HTTP_REQ_CONTEXT* record)
{
    AsyncListLock hold;
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT** p = &s_head; *p; previous = *p, p = &(*p)->m_pNext) {
        if (*p == record) {
            *p = record->m_pNext;
            if (s_tail == record) s_tail = previous;
            record->m_pNext = nullptr;
            return true;
        }
    }
    return false;
}

int32_t Async_CountRecords()
{
    AsyncListLock hold;
    int32_t n = 0;
    for (HTTP_REQ_CONTEXT* r = s_head; r; r = r->m_pNext) ++n;
    return n;
}

// ---- map events ----

HTTP_REQ_CONTEXT* Async_PostMapEvent(int32_t map, int32_t subtype) { return PostMap(map, -1, subtype); }
HTTP_REQ_CONTEXT* Async_PostMapEventWithBuffer(int32_t map, int32_t buffer, int32_t subtype)
{
    return PostMap(map, buffer, subtype);
}

int32_t AsyncMapEvent_Process(HTTP_REQ_CONTEXT*, void* payload, int32_t* outMap)
{
    MapEventPayload* p = static_cast<MapEventPayload*>(payload);
    *outMap = p->map;
    p->handedOver = true;
    return p->subtype;
}

// The poller has destroyed a handed-over map already; destroying its index again could reach a
// map made since in the same slot, so only a map that never reached the poller is destroyed here.
void AsyncMapEvent_Cleanup(HTTP_REQ_CONTEXT* record)
{
    MapEventPayload* p = static_cast<MapEventPayload*>(record->m_pUserData);
    if (!p) return;
    if (!p->handedOver && p->map >= 0) DS_MapDestroy(p->map);
    if (p->buffer >= 0) Buffer_Delete(p->buffer);
    delete p;
    record->m_pUserData = nullptr;
}

void Async_DropMapEvents()
{
    AsyncListLock hold;
    if (s_inPass) return;  // the poller owns the walk; a game end never comes from an event
    HTTP_REQ_CONTEXT* r = s_head;
    while (r) {
        HTTP_REQ_CONTEXT* next = r->m_pNext;
        if (r->m_pProcess == AsyncMapEvent_Process) {
            Async_Unlink(r);
            AsyncMapEvent_Cleanup(r);
            delete r;
        }
        r = next;
    }
}

// ---- the poller ----

void AsyncCompletion_SetDispatch(void (*dispatch)(int32_t)) { s_dispatch = dispatch; }
HTTP_REQ_CONTEXT* Async_CallbackRecord() { return s_callbackRecord; }

int32_t Async_Poll()
{
    HTTP_ReapThreads();
    AsyncListLock hold;
    const uint64_t pass = ++s_pass;
    const bool wasInPass = s_inPass;
    s_inPass = true;
    int32_t events = 0;
    HTTP_REQ_CONTEXT* r = s_head;
    while (r) {
        if (!r->m_Active || r->m_PassSeen == pass) {
            r = r->m_pNext;
            continue;
        }
        r->m_PassSeen = pass;
        if (r->m_pWork) r->m_pWork(r);
        const int32_t status = r->m_Status.load(std::memory_order_acquire);
        if (status == kAsyncStatusReceiving && r->m_pProcess) {
            FireProgress(r);
            ++events;
        } else if (status == kAsyncStatusFinished) {
            if (Complete(r)) ++events;
            r = s_head;  // the event may have changed the list
            continue;
        }
        r = r->m_pNext;
    }
    s_inPass = wasInPass;
    return events;
}

// ---- completions ----

void AsyncCompletion_Post(const AsyncCompletion& completion)
{
    CompletionPayload* payload = new CompletionPayload{completion.subtype, completion.status};
    AsyncListLock hold;
    HTTP_REQ_CONTEXT* r = new HTTP_REQ_CONTEXT(nullptr, 0, CompletionProcess, CompletionCleanup, payload, true,
                                               completion.id >= 0 ? completion.id : Async_NextRequestId());
    r->m_Status.store(kAsyncStatusFinished);
}

int32_t AsyncCompletion_Count()
{
    AsyncListLock hold;
    int32_t n = 0;
    for (HTTP_REQ_CONTEXT* r = s_head; r; r = r->m_pNext)
        if (r->m_Active && r->m_Status.load() == kAsyncStatusFinished) ++n;
    return n;
}

int32_t AsyncCompletion_Drain(const std::function<void(const AsyncCompletion&)>& deliver)
{
    std::vector<AsyncCompletion> taken;
    {
        AsyncListLock hold;
        HTTP_REQ_CONTEXT* r = s_head;
        while (r) {
            HTTP_REQ_CONTEXT* next = r->m_pNext;
            if (r->m_pProcess == CompletionProcess && r->m_Status.load() == kAsyncStatusFinished) {
                const CompletionPayload* c = static_cast<const CompletionPayload*>(r->m_pUserData);
                taken.push_back({c->subtype, r->m_ID, c->status});
                Async_Unlink(r);
                CompletionCleanup(r);
                delete r;
            }
            r = next;
        }
    }
    // Posts are appended at the tail, so the list order is already the posting order.
    for (const AsyncCompletion& c : taken)
        if (deliver) deliver(c);
    return int32_t(taken.size());
}

int32_t AsyncCompletion_DeliverEvents() { return Async_Poll(); }

void AsyncCompletion_Clear()
{
    HTTP_StopAll();
    AsyncListLock hold;
    while (HTTP_REQ_CONTEXT* r = s_head) {
        s_head = r->m_pNext;
        if (!s_head) s_tail = nullptr;
        r->m_pNext = nullptr;
        if (r->m_pCleanup) r->m_pCleanup(r);
        delete r;
    }
}
