/*
 * Moves PCM chunks round a cycle of free, filling, queued and playing, and recycles whole queues
 * through the pool. The decoder takes a free chunk and submits it filled; the source takes it
 * through NextFilledChunk and later returns it by buffer id. Each step looks at the reference
 * count under the queue's lock to decide whether chunks still flow. Lists hold pointers into the
 * queue's own chunk array, so a chunk changes lists without its samples being copied.
 */
#include "runner/kzal/stream/BufferQueue.h"

#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"

// Layer errors at buffer creation and deletion name the queue by a fixed source name and line,
// not by the build's path to this file.
namespace {
constexpr const char kErrorSource[] = "KZAL/src/BufferQueue";
constexpr int kCreateLine = 15;
constexpr int kDestroyLine = 47;
}  // namespace

// ---- The source's side ----

void BufferQueue::AddRef() { BufferQueue_AddRef(this); }
void BufferQueue::Release() { BufferQueue_Release(this); }
void BufferQueue::Reset() { BufferQueue_ReclaimQueued(this); }
void BufferQueue::TakeBackBuffer(int32_t bufferId) { BufferQueue_ReturnByBufferId(this, bufferId); }

bool BufferQueue::NextFilledChunk(KzalStreamChunk* out)
{
    PcmChunk* c = BufferQueue_TakeQueued(this);
    if (!c) return false;
    // Each chunk has its own map, so taking the second chunk leaves alone the map that the source
    // may still be reading for the first. The pointer handed out stays good until this same chunk
    // is taken again.
    std::vector<KzalPositionMapEntry>& map = positionMaps[c == &chunks[0] ? 0 : 1];
    map.clear();
    for (const PcmChunkMarker& m : c->markers) map.push_back({uint32_t(m.frame), int64_t(m.streamPosition)});
    out->bufferId = c->bufferId;
    out->format = uint32_t(c->format);
    out->frequency = c->sampleRate;
    out->size = int32_t(c->used);
    out->data = c->data;
    out->positionMap = map.data();
    out->positionMapCount = uint32_t(map.size());
    return true;
}

// ---- Queues ----

BufferQueue* BufferQueue_Create(BufferQueuePool* pool)
{
    auto* q = new BufferQueue();
    q->pool = pool;
    // One block serves both chunks: chunk 0 starts at byte 0 and chunk 1 at byte 16384.
    q->memory = static_cast<uint8_t*>(KZAL_Alloc(size_t(2 * kBufferQueueChunkBytes)));
    int32_t ids[2] = {0, 0};
    kzalGenBuffers(2, ids);
    Audio_CheckALError("Generating buffers", kErrorSource, "BufferQueue", kCreateLine);
    // The array gets its final size before any address is taken; growing it later would leave the
    // pointers in the lists dangling.
    q->chunks.resize(2);
    for (size_t i = 0; i < 2; ++i) {
        PcmChunk_Init(&q->chunks[i], q->memory + i * kBufferQueueChunkBytes, kBufferQueueChunkBytes, ids[i]);
        q->freeChunks.push_back(&q->chunks[i]);
    }
    return q;
}

void BufferQueue_Destroy(BufferQueue* q)
{
    if (!q) return;
    int32_t ids[2] = {q->chunks[0].bufferId, q->chunks[1].bufferId};
    kzalDeleteBuffers(2, ids);
    Audio_CheckALError("Deleting buffers", kErrorSource, "~BufferQueue", kDestroyLine);
    KZAL_Free(q->memory);
    delete q;
}

void BufferQueue_AddRef(BufferQueue* q) { q->refCount.fetch_add(1); }

void BufferQueue_Release(BufferQueue* q)
{
    // fetch_sub answers the count before the subtraction, so 1 means the last holder has just
    // left, while 2 leaves one holder and nothing more to do here.
    if (q->refCount.fetch_sub(1) != 1) return;
    {
        HostLock lock(q->lock);
        // The free list is rebuilt from the chunk array rather than from the queued list, which
        // also recovers chunks that were on neither list.
        q->freeChunks.clear();
        q->queuedChunks.clear();
        for (PcmChunk& c : q->chunks) {
            PcmChunk_Clear(&c);
            q->freeChunks.push_back(&c);
        }
        q->filling = 0;
        q->refCount.store(0);
    }
    // The queue becomes visible to the next Acquire only after its reset is complete.
    HostLock poolLock(q->pool->lock);
    q->pool->freeQueues.push_back(q);
}

int64_t BufferQueue_RefCount(const BufferQueue* q) { return q->refCount.load(); }

void BufferQueue_NameBuffers(BufferQueue* q, const char* name)
{
    for (const PcmChunk& c : q->chunks) kzalBufferName(c.bufferId, name);
}

PcmChunk* BufferQueue_TakeFreeChunk(BufferQueue* q)
{
    HostLock lock(q->lock);
    // Null covers two cases, a missing holder and no free chunk; the decoder stops for this pass
    // in both.
    if (q->refCount.load() < 2 || q->freeChunks.empty()) return nullptr;
    PcmChunk* c = q->freeChunks.front();
    q->freeChunks.pop_front();
    q->filling += 1;
    return c;
}

void BufferQueue_Submit(BufferQueue* q, PcmChunk* c)
{
    HostLock lock(q->lock);
    // The guard keeps the count from going below zero if Release has already reset it.
    if (q->filling > 0) q->filling -= 1;
    if (q->refCount.load() > 1) {
        q->queuedChunks.push_back(c);
    } else {
        PcmChunk_Clear(c);
        q->freeChunks.push_back(c);
    }
}

void BufferQueue_GiveBack(BufferQueue* q, PcmChunk* c)
{
    // Clearing needs no lock, since a chunk being filled is on neither list and belongs to the
    // caller alone.
    PcmChunk_Clear(c);
    HostLock lock(q->lock);
    if (q->filling > 0) q->filling -= 1;
    q->freeChunks.push_back(c);
}

PcmChunk* BufferQueue_TakeQueued(BufferQueue* q)
{
    HostLock lock(q->lock);
    if (q->queuedChunks.empty()) return nullptr;
    PcmChunk* c = q->queuedChunks.front();
    q->queuedChunks.pop_front();
    return c;
}

void BufferQueue_ReclaimQueued(BufferQueue* q)
{
    // Only chunks still waiting are reclaimed; one being filled or held by the source comes back
    // through its own path.
    HostLock lock(q->lock);
    while (!q->queuedChunks.empty()) {
        PcmChunk* c = q->queuedChunks.front();
        q->queuedChunks.pop_front();
        PcmChunk_Clear(c);
        q->freeChunks.push_back(c);
    }
}

void BufferQueue_ReturnByBufferId(BufferQueue* q, int32_t bufferId)
{
    HostLock lock(q->lock);
    // An id that matches neither chunk is ignored.
    for (PcmChunk& c : q->chunks) {
        if (c.bufferId != bufferId) continue;
        PcmChunk_Clear(&c);
        q->freeChunks.push_back(&c);
        return;
    }
}

bool BufferQueue_HasWork(BufferQueue* q)
{
    HostLock lock(q->lock);
    // A chunk leaves the free list and is counted as filling under one lock, so this check can't
    // miss it between the two.
    return q->filling > 0 || (q->refCount.load() >= 2 && !q->freeChunks.empty());
}

// ---- Pool ----

BufferQueuePool* BufferQueuePool_Create()
{
    auto* p = new BufferQueuePool();
    for (int i = 0; i < 64; ++i) {
        BufferQueue* q = BufferQueue_Create(p);
        p->allQueues.push_back(q);
        p->freeQueues.push_back(q);
    }
    return p;
}

BufferQueue* BufferQueuePool_Acquire(BufferQueuePool* p)
{
    HostLock lock(p->lock);
    // The queue comes out with a reference count of zero, and the caller has to add its own
    // reference.
    if (!p->freeQueues.empty()) {
        BufferQueue* q = p->freeQueues.front();
        p->freeQueues.pop_front();
        return q;
    }
    BufferQueue* q = BufferQueue_Create(p);
    p->allQueues.push_back(q);
    return q;
}

void BufferQueuePool_Resize(BufferQueuePool* p, size_t n)
{
    HostLock lock(p->lock);
    // The free list is emptied first because it may point to queues deleted below, then refilled
    // from those that remain. Going from 64 to 32 deletes the last 32 queues in allQueues.
    p->freeQueues.clear();
    while (p->allQueues.size() < n) p->allQueues.push_back(BufferQueue_Create(p));
    while (p->allQueues.size() > n) {
        BufferQueue_Destroy(p->allQueues.back());
        p->allQueues.pop_back();
    }
    for (BufferQueue* q : p->allQueues) p->freeQueues.push_back(q);
}

void BufferQueuePool_Destroy(BufferQueuePool* p)
{
    if (!p) return;
    for (BufferQueue* q : p->allQueues) BufferQueue_Destroy(q);
    delete p;
}
