// The streaming system's parts on their own: buffer queues and their pool, decoding tasks on a pool
// of workers driven pass by pass (no threads), the voice-count rule, and the debug signal buffer.
#include "KzalFixture.h"
#include "runner/kzal/stream/BufferQueue.h"
#include "runner/kzal/stream/DebugSignalBuffer.h"
#include "runner/kzal/stream/DecodeWorker.h"
#include "runner/kzal/stream/VorbisStream.h"

using namespace kzaltest;

namespace {

// A current context (the queues' buffers live there) for one test.
struct ContextScope {
    AudioContext* ctx = AudioContext_Create(nullptr);
    ContextScope() { AudioContext_SetCurrent(ctx); }
    ~ContextScope()
    {
        AudioContext_SetCurrent(nullptr);
        AudioContext_Destroy(ctx);
    }
};

// A task over an Ogg fixture in memory, holding a queue that a pretend source also holds.
struct TaskRig {
    BufferQueuePool* pool = BufferQueuePool_Create();
    std::vector<uint8_t> ogg;
    BufferQueue* queue = nullptr;
    DecodingTask* task = nullptr;  // owned by the worker pool once added

    DecodingTaskPtr Make(const std::string& fixture, int32_t voiceId)
    {
        ogg = OggFixture(fixture);
        auto t = std::make_unique<DecodingTask>();
        queue = BufferQueuePool_Acquire(pool);
        BufferQueue_AddRef(queue);  // the task
        BufferQueue_AddRef(queue);  // the source
        t->queue = queue;
        t->voiceId = voiceId;
        t->stream = std::make_unique<VorbisMemoryStream>(ogg.data(), ogg.size());
        task = t.get();
        return t;
    }
    ~TaskRig() { BufferQueuePool_Destroy(pool); }
};

}  // namespace

// A fresh queue hands out chunk 0, then chunk 1, then nothing until a chunk comes back; with one
// holder left nothing is handed out and submitted chunks go back to the free list; an unknown buffer
// id changes nothing; the last release resets the queue into the pool.
TEST(BufferQueue, ChunksTravelBetweenTheLists)
{
    ContextScope scope;
    BufferQueuePool* pool = BufferQueuePool_Create();
    BufferQueue* q = BufferQueuePool_Acquire(pool);
    EXPECT_EQ(pool->freeQueues.size(), 63u);
    BufferQueue_AddRef(q);
    EXPECT_EQ(BufferQueue_TakeFreeChunk(q), nullptr);  // one holder: nothing to fill for
    BufferQueue_AddRef(q);
    PcmChunk* a = BufferQueue_TakeFreeChunk(q);
    PcmChunk* b = BufferQueue_TakeFreeChunk(q);
    EXPECT_EQ(a, &q->chunks[0]);
    EXPECT_EQ(b, &q->chunks[1]);
    EXPECT_EQ(BufferQueue_TakeFreeChunk(q), nullptr);
    EXPECT_NE(q->chunks[0].bufferId, q->chunks[1].bufferId);
    EXPECT_TRUE(kzalIsBuffer(q->chunks[0].bufferId));
    EXPECT_EQ(q->chunks[0].data + 16384, q->chunks[1].data);

    a->used = 100;
    BufferQueue_Submit(q, a);
    EXPECT_EQ(BufferQueue_TakeQueued(q), a);
    EXPECT_EQ(BufferQueue_TakeQueued(q), nullptr);
    BufferQueue_ReturnByBufferId(q, 9999);
    EXPECT_TRUE(q->freeChunks.empty());
    BufferQueue_ReturnByBufferId(q, a->bufferId);
    EXPECT_EQ(a->used, 0u);
    ASSERT_EQ(q->freeChunks.size(), 1u);

    b->used = 10;
    BufferQueue_Submit(q, b);
    BufferQueue_ReclaimQueued(q);  // a seek of the source
    EXPECT_EQ(q->freeChunks.size(), 2u);
    EXPECT_EQ(b->used, 0u);

    BufferQueue_Release(q);  // the source lets go
    PcmChunk* c = q->freeChunks.front();
    EXPECT_EQ(BufferQueue_TakeFreeChunk(q), nullptr);
    c->used = 5;
    q->freeChunks.pop_front();
    BufferQueue_Submit(q, c);  // straight back, cleared
    EXPECT_TRUE(q->queuedChunks.empty());
    EXPECT_EQ(c->used, 0u);
    EXPECT_EQ(q->freeChunks.size(), 2u);
    BufferQueue_Release(q);
    EXPECT_EQ(BufferQueue_RefCount(q), 0);
    EXPECT_EQ(pool->freeQueues.size(), 64u);
    EXPECT_EQ(pool->freeQueues.back(), q);
    BufferQueuePool_Destroy(pool);
}

// A layer error pending when a queue makes or deletes its buffers is reported with the queue's own
// source name, function and line.
TEST(BufferQueue, LayerErrorsNameTheQueue)
{
    ContextScope scope;
    BufferQueuePool* pool = BufferQueuePool_Create();
    audiotest::LogCatcher log;
    kzalListener3f(KZAL_ORIENTATION, 0, 0, 0);  // leaves an invalid-enum error pending
    for (int i = 0; i < 65; ++i) BufferQueuePool_Acquire(pool);  // the 65th queue is made now
    EXPECT_EQ(log.Count("After: Generating buffers\n    In file: KZAL/src/BufferQueue\n    In function: "
                        "BufferQueue\n    On line: 15\n"),
              1u)
        << log.Get();
    kzalListener3f(KZAL_ORIENTATION, 0, 0, 0);
    BufferQueuePool_Resize(pool, 64);  // deletes the 65th
    EXPECT_EQ(log.Count("After: Deleting buffers\n    In file: KZAL/src/BufferQueue\n    In function: "
                        "~BufferQueue\n    On line: 47\n"),
              1u)
        << log.Get();
    BufferQueuePool_Destroy(pool);
}

// The pool grows when its free list is empty and keeps what it grew; a resize leaves exactly n free
// queues.
TEST(BufferQueue, PoolGrowsAndResizes)
{
    ContextScope scope;
    BufferQueuePool* pool = BufferQueuePool_Create();
    std::vector<BufferQueue*> taken;
    for (int i = 0; i < 65; ++i) taken.push_back(BufferQueuePool_Acquire(pool));
    EXPECT_EQ(pool->allQueues.size(), 65u);
    EXPECT_TRUE(pool->freeQueues.empty());
    for (BufferQueue* q : taken) {
        BufferQueue_AddRef(q);
        BufferQueue_Release(q);
    }
    EXPECT_EQ(pool->freeQueues.size(), 65u);
    BufferQueuePool_Resize(pool, 32);
    EXPECT_EQ(pool->allQueues.size(), 32u);
    EXPECT_EQ(pool->freeQueues.size(), 32u);
    EXPECT_EQ(pool->allQueues.front(), taken.front());
    BufferQueuePool_Destroy(pool);
}

// 9.206's voice-count rule, through the layer: the queues the pool keeps and four new workers.
TEST(Streaming, VoiceCountResizesTheQueuePool)
{
    Layer layer("voicecount");
    const int32_t level = layer.AddSound("level", DcWav(48000));
    layer.Start();
    // A playing sync group and a fed play queue hold voices across the change: the group stops and
    // the queue hands its ranges back, and neither touches the deleted voices afterwards (ASan).
    int32_t group = -1, track = -1, queue = -1, voice = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(1, &group), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(group, level, &track), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupPlay(group), KZAL_OK);
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &queue), KZAL_OK);
    const std::vector<uint8_t> range(960, 1);
    ASSERT_EQ(KZAL_QueueBuffer(queue, range.data(), 5, 0, 960, &voice), KZAL_OK);
    layer.Frame();
    AudioStreamingSystem* s = AudioStreamingSystem_Get();
    ASSERT_TRUE(s != nullptr);
    EXPECT_EQ(s->bufferQueues->allQueues.size(), 64u);
    const struct {
        int32_t voices;
        size_t queues;
    } rows[] = {{48, 32}, {200, 100}, {20, 20}, {64, 32}, {32, 32}, {33, 32}};
    for (const auto& r : rows) {
        ASSERT_EQ(KZAL_EngineSetNumVoices(r.voices), KZAL_OK);
        EXPECT_EQ(s->bufferQueues->allQueues.size(), r.queues) << r.voices;
        EXPECT_EQ(s->bufferQueues->freeQueues.size(), r.queues) << r.voices;
        EXPECT_EQ(s->decodeWorkers->workers.size(), 4u);
        EXPECT_EQ(AudioStreamingSystem_GetVoiceCount(), uint64_t(r.voices));
        layer.Frame();
    }
    uint8_t playing = 1;
    ASSERT_EQ(KZAL_SyncGroupIsPlaying(group, &playing), KZAL_OK);
    EXPECT_EQ(playing, 0);
    AudioQueueEvent e{};
    int32_t written = 0;
    ASSERT_EQ(KZAL_QueueGetEvents(&e, 1, &written), KZAL_OK);
    ASSERT_EQ(written, 1);
    EXPECT_EQ(e.bufferId, 5);
    int32_t count = -1;
    ASSERT_EQ(KZAL_QueueGetNumBuffers(queue, &count), KZAL_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(KZAL_QueueBuffer(queue, range.data(), 6, 0, 960, &voice), KZAL_OK);  // a new voice
    EXPECT_GT(Layer::Play(queue), 0);
}

// Messages for a task that is still new wait in the worker's inbox, reach the task on its first pass
// and are applied, in the order posted, once its stream is open (a loop start applied after a loop
// end is clipped against it; the other order would give 9601).
TEST(Streaming, MessagesReachANewTaskInOrder)
{
    ContextScope scope;
    TaskRig rig;
    DecodeWorkerPool* pool = DecodeWorkerPool_CreateWithoutThreads();
    DecodeWorkerPool_AddTask(pool, rig.Make("mono48.ogg", 400123));
    EXPECT_EQ(pool->workers[0]->newTasks.size(), 1u);
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeLoopEnd, 0.1});    // 4800
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeLoopStart, 0.2});  // 9600: clipped to 4799
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeLoopState, 1.0});
    EXPECT_EQ(pool->workers[0]->inbox.size(), 3u);
    EXPECT_FALSE(DecodeWorkerPool_IsIdle(pool));
    DecodeWorker_Pass(pool->workers[0].get());
    EXPECT_EQ(rig.task->state.load(), kTaskDecoding);
    EXPECT_EQ(rig.task->stream->loopEnd, 4800);
    EXPECT_EQ(rig.task->stream->loopStart, 4799);
    EXPECT_TRUE(rig.task->stream->loopOn);
    EXPECT_EQ(rig.task->pendingMessages.load(), 0);
    EXPECT_EQ(rig.queue->queuedChunks.size(), 2u);  // both chunks filled in the same pass
    EXPECT_TRUE(DecodeWorkerPool_IsIdle(pool));

    // The update passes' wake-up leaves the workers asleep while every queue is full, and wakes
    // them once a pass has something to do (here a message).
    uint64_t generation = pool->wakeUp->generation;
    DecodeWorkerPool_Wake(pool);
    EXPECT_EQ(pool->wakeUp->generation, generation);
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeLoopState, 1.0});
    generation = pool->wakeUp->generation;
    DecodeWorkerPool_Wake(pool);
    EXPECT_EQ(pool->wakeUp->generation, generation + 1);
    DecodeWorker_Pass(pool->workers[0].get());
    EXPECT_TRUE(DecodeWorkerPool_IsIdle(pool));

    // A second task goes to the worker with the fewest tasks.
    TaskRig other;
    DecodeWorkerPool_AddTask(pool, other.Make("mono48.ogg", 400124));
    EXPECT_EQ(pool->workers[1]->newTasks.size(), 1u);

    // Stopping closes the stream: the task finishes and waits for the tick. A message for it now is
    // rejected with the warning; once collected, with the error.
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeStop, 1.0});
    DecodeWorker_Pass(pool->workers[0].get());
    EXPECT_EQ(rig.task->state.load(), kTaskFinished);
    ASSERT_EQ(pool->workers[0]->finished.size(), 1u);
    audiotest::LogCatcher log;
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeSeek, 0.0});
    EXPECT_EQ(log.Get(),
              "Warning: Message for sound with id 400123 was rejected as it has finished and is waiting to deinitialise\n");
    std::vector<DecodingTaskPtr> done = DecodeWorkerPool_TakeFinished(pool);
    ASSERT_EQ(done.size(), 1u);
    for (DecodingTaskPtr& t : done) DecodingTask_Destroy(std::move(t));
    audiotest::LogCatcher log2;
    DecodeWorkerPool_PostMessage(pool, 400123, {kDecodeSeek, 0.0});
    EXPECT_EQ(log2.Get(), "Error: Could not find decoding task for sound with id 400123\n");
    DecodeWorkerPool_Destroy(pool);
}

// A stream that ends exactly on a chunk boundary: two full chunks are handed over, then the third
// decode reads nothing and its chunk goes back to the free list, not to the source. A source that
// lets go closes the stream and finishes the task.
TEST(Streaming, AStreamEndingOnAChunkBoundaryHandsOverNoEmptyChunk)
{
    ContextScope scope;
    TaskRig rig;
    DecodeWorkerPool* pool = DecodeWorkerPool_CreateWithoutThreads();
    DecodeWorkerPool_AddTask(pool, rig.Make("chunk8192.ogg", 400200));
    DecodeWorker* w = pool->workers[0].get();
    DecodeWorker_Pass(w);
    ASSERT_EQ(rig.queue->queuedChunks.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        PcmChunk* c = BufferQueue_TakeQueued(rig.queue);
        EXPECT_EQ(c->used, 16384u);
        BufferQueue_ReturnByBufferId(rig.queue, c->bufferId);
    }
    DecodeWorker_Pass(w);
    EXPECT_TRUE(rig.queue->queuedChunks.empty());
    EXPECT_EQ(rig.queue->freeChunks.size(), 2u);
    EXPECT_EQ(rig.task->stream->state, kStreamAtEnd);
    EXPECT_EQ(rig.task->state.load(), kTaskDecoding);
    EXPECT_TRUE(DecodeWorkerPool_IsIdle(pool));

    BufferQueue_Release(rig.queue);  // the source stops
    DecodeWorker_Pass(w);
    EXPECT_EQ(rig.task->state.load(), kTaskFinished);
    DecodeWorkerPool_Destroy(pool);
}

// A task whose data is not Ogg Vorbis fails with the decoder's text, which the tick reports.
TEST(Streaming, AFailedTaskKeepsItsError)
{
    ContextScope scope;
    TaskRig rig;
    DecodeWorkerPool* pool = DecodeWorkerPool_CreateWithoutThreads();
    DecodingTaskPtr t = rig.Make("mono48.ogg", 400300);
    rig.ogg.assign(64, 'x');
    t->stream = std::make_unique<VorbisMemoryStream>(rig.ogg.data(), rig.ogg.size());
    DecodeWorkerPool_AddTask(pool, std::move(t));
    DecodeWorker_Pass(pool->workers[0].get());
    std::vector<DecodingTaskPtr> done = DecodeWorkerPool_TakeFinished(pool);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]->state.load(), kTaskFailed);
    EXPECT_EQ(done[0]->stream->errorText, "Bitstream/page/packet is not Vorbis data.\n");
    DecodingTask_Destroy(std::move(done[0]));
    DecodeWorkerPool_Destroy(pool);
}

// The debug double buffer: a reader sees the newest block only when it released in between.
TEST(Streaming, DebugSignalBufferHandsOutTheLastCompleteBlock)
{
    DebugSignalBuffer* d = DebugSignalBuffer_Create();
    auto block = [](float v) {
        auto* b = new AudioBuffer();
        b->Resize(2, 4);
        for (int i = 0; i < 8; ++i) b->Data()[i] = v;
        return std::unique_ptr<AudioBuffer>(b);
    };
    DebugSignalBuffer_Write(d, *block(1));
    const AudioBuffer* held = &DebugSignalBuffer_Acquire(d);
    EXPECT_EQ(held->Data()[0], 1.0f);
    DebugSignalBuffer_Write(d, *block(2));
    DebugSignalBuffer_Write(d, *block(3));
    const AudioBuffer* again = &DebugSignalBuffer_Acquire(d);  // not released: the same block
    EXPECT_EQ(again, held);
    EXPECT_EQ(again->Data()[7], 1.0f);
    DebugSignalBuffer_Release(d);
    DebugSignalBuffer_Write(d, *block(4));
    DebugSignalBuffer_Write(d, *block(5));
    const AudioBuffer& newest = DebugSignalBuffer_Acquire(d);
    EXPECT_EQ(newest.Data()[0], 5.0f);
    EXPECT_EQ(newest.Channels(), 2);
    EXPECT_EQ(newest.Frames(), 4);
    DebugSignalBuffer_Release(d);
    DebugSignalBuffer_Destroy(d);
}

// Debug mode through the layer: the mixer hands every block to the streaming system's double
// buffer, and the block a reader acquires is the last one mixed.
TEST(Streaming, DebugModeCapturesTheMixedBlocks)
{
    Layer layer("debugsignal");
    const int32_t s = layer.AddSound("level", DcWav(48000, 8192));
    layer.Start();
    ASSERT_EQ(KZAL_EngineSetDebugMode(1), KZAL_OK);
    ASSERT_GT(Layer::Play(s), 0);
    layer.Frame(2);
    KzalDebugSignal sig{};
    ASSERT_EQ(KZAL_EngineAcquireDebugSignal(&sig), KZAL_OK);
    ASSERT_EQ(sig.channels, 2);
    ASSERT_EQ(sig.frames, int32_t(kBlock));
    for (int i = 0; i < sig.frames * 2; ++i) ASSERT_NEAR(sig.data[i], 0.25 * 0.70710678, 1e-6) << i;
    ASSERT_EQ(KZAL_EngineReleaseDebugSignal(), KZAL_OK);
    ASSERT_EQ(KZAL_EngineSetDebugMode(0), KZAL_OK);
    EXPECT_EQ(KZAL_EngineAcquireDebugSignal(&sig), KZAL_NOT_ALLOWED);
}
