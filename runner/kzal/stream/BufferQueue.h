// Buffer queues: where a decoding task (worker thread) and a streaming source (render thread) meet.
//
// A queue holds two 16 KB PCM chunks, each tied to its own source-layer buffer, travelling between
// a free list (chunks the decoder may fill) and a queued list (filled chunks the source has not
// taken yet); a chunk the source has taken is on neither list until the source gives its buffer
// back. The task and the source share the queue through an atomic reference count: with both
// holding it (2) the chunks flow; once one lets go (1) no free chunk is handed out and submitted
// chunks go straight back to the free list; when the last lets go (0) the queue is reset and goes
// back to its pool.
//
// The pool starts with 64 queues and is resized with the voice count (AudioStreamingSystem.h),
// which happens only while no queue is in use; a queue made because the free list was empty stays
// in the pool until the next resize.
//
// Locks: each queue's lists are guarded by its own lock; the pool's free list by the pool lock,
// which a released queue takes after leaving its own. The source side calls in with the context
// lock held (context lock, then queue lock; the worker takes only the queue lock).
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/openal/AudioContext.h"

class BufferQueuePool;

constexpr uint64_t kBufferQueueChunkBytes = 16384;

class BufferQueue final : public IKzalSourceStream {
public:
    BufferQueuePool* pool = nullptr;
    uint8_t* memory = nullptr;  // 2 x 16384 bytes, zero-filled
    std::deque<PcmChunk*> freeChunks;
    std::deque<PcmChunk*> queuedChunks;
    std::vector<PcmChunk> chunks;
    HostMutex lock;
    std::atomic<int64_t> refCount{0};
    // Ours: chunks taken for filling and not yet submitted or given back (the frame-locked WAV
    // device waits until no queue has work left; BufferQueue_HasWork).
    int32_t filling = 0;
    // Ours: per chunk, its markers as the source layer's position map (filled when the source takes
    // the chunk, read by the source under the context lock until it gives the buffer back).
    std::vector<KzalPositionMapEntry> positionMaps[2];

    // IKzalSourceStream (the source's side, context lock held).
    void AddRef() override;
    void Release() override;
    void Reset() override;
    void TakeBackBuffer(int32_t bufferId) override;
    bool NextFilledChunk(KzalStreamChunk* chunk) override;
};

BufferQueue* BufferQueue_Create(BufferQueuePool* pool);
void BufferQueue_Destroy(BufferQueue* queue);
void BufferQueue_AddRef(BufferQueue* queue);
void BufferQueue_Release(BufferQueue* queue);
int64_t BufferQueue_RefCount(const BufferQueue* queue);
void BufferQueue_NameBuffers(BufferQueue* queue, const char* name);
PcmChunk* BufferQueue_TakeFreeChunk(BufferQueue* queue);
void BufferQueue_Submit(BufferQueue* queue, PcmChunk* chunk);
void BufferQueue_GiveBack(BufferQueue* queue, PcmChunk* chunk);
PcmChunk* BufferQueue_TakeQueued(BufferQueue* queue);
void BufferQueue_ReclaimQueued(BufferQueue* queue);
void BufferQueue_ReturnByBufferId(BufferQueue* queue, int32_t bufferId);
// Ours: true while the decoder could fill a chunk now (both holders present and a chunk free) or is
// filling one.
bool BufferQueue_HasWork(BufferQueue* queue);

class BufferQueuePool {
public:
    std::deque<BufferQueue*> freeQueues;
    std::vector<BufferQueue*> allQueues;
    HostMutex lock;
};

BufferQueuePool* BufferQueuePool_Create();
BufferQueue* BufferQueuePool_Acquire(BufferQueuePool* pool);
void BufferQueuePool_Resize(BufferQueuePool* pool, size_t n);
void BufferQueuePool_Destroy(BufferQueuePool* pool);
