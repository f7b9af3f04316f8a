// Decoding tasks and the pool of four decode workers that run them.
//
// A decoding task feeds one voice: it owns a Vorbis stream and fills the chunks of a buffer queue
// that the voice's source drains. Loop, position and stop changes reach it as messages addressed by
// voice id. Task states: 0 new -> 1 opening -> 2 decoding (stream open) or 4 failed; 2 -> 3
// finished once the stream is closed (stop message, or the source let go of the queue) or 4 on a
// decode error. Finished and failed tasks are never run again: they wait in their worker's finished
// list until the layer's tick collects them (DecodeWorkerPool_TakeFinished).
//
// Each worker runs on its own thread (the layer's thread table): a pass takes the new tasks and the
// inbox under the worker's lock, then runs every active task without it; between passes it sleeps
// until 16 ms after the pass began, or until woken (the layer's sub-tick, a new task, a waiting
// frame-locked device). A stop request is noticed within that time.
//
// Threads: the game thread adds tasks, posts messages and collects finished tasks; each worker's
// lists and inbox are guarded by its own lock; a task's stream and messages are touched only by the
// worker that runs it. The few atomics of a task publish its progress for DecodeWorkerPool_IsIdle.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/stream/CompressedAudioStream.h"

class BufferQueue;
struct AudioAsset;
struct AudioVoice;
struct DecodeWorkerPool;

// kind 0 loop state (value 1 or 0), 1 loop start, 2 loop end, 3 seek (seconds), 4 stop.
struct DecodeMessage {
    int32_t kind = 0;
    double value = 0.0;
};
constexpr int32_t kDecodeLoopState = 0;
constexpr int32_t kDecodeLoopStart = 1;
constexpr int32_t kDecodeLoopEnd = 2;
constexpr int32_t kDecodeSeek = 3;
constexpr int32_t kDecodeStop = 4;

constexpr int32_t kTaskNew = 0;
constexpr int32_t kTaskOpening = 1;
constexpr int32_t kTaskDecoding = 2;
constexpr int32_t kTaskFinished = 3;
constexpr int32_t kTaskFailed = 4;

struct DecodingTask {
    std::unique_ptr<CompressedAudioStream> stream;
    BufferQueue* queue = nullptr;  // one reference held by the task
    std::atomic<int32_t> state{kTaskNew};
    std::deque<DecodeMessage> messages;
    int32_t voiceId = -1;
    // Published by the worker for the idle check: the stream's state after the last step, and the
    // messages delivered to the task and not yet applied.
    std::atomic<int32_t> streamState{kStreamClosed};
    std::atomic<int32_t> pendingMessages{0};
};
using DecodingTaskPtr = std::unique_ptr<DecodingTask>;

// A task for a voice that has just been set up (AudioVoice_Init): a buffer queue from the streaming
// system, named after the sound and handed to the voice's source (which takes its own reference);
// a file stream for a streamed sound, else a memory stream over the sound's compressed data; the
// first messages: loop state, loop start, loop end, then a seek to the voice's start offset (or the
// sound's start position when the voice has none) when it is positive.
DecodingTaskPtr DecodingTask_Create(AudioAsset* asset, AudioVoice* voice);
// Releases the task's queue reference, its messages and its stream.
void DecodingTask_Destroy(DecodingTaskPtr task);

struct DecodeWakeUp {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t generation = 0;  // bumped by every wake-up, so none is lost while a pass runs
    bool stopping = false;
};

struct DecodeWorker {
    HostThread thread;
    HostMutex lock;
    std::vector<DecodingTaskPtr> active;
    std::vector<DecodingTaskPtr> newTasks;
    std::vector<DecodingTaskPtr> finished;
    std::deque<std::pair<int32_t, DecodeMessage>> inbox;
    DecodeWorkerPool* owner = nullptr;
};

struct DecodeWorkerPool {
    std::vector<std::unique_ptr<DecodeWorker>> workers;
    HostMutex lock;
    std::shared_ptr<DecodeWakeUp> wakeUp;
};

constexpr int kDecodeWorkerCount = 4;
constexpr int kDecodePassMs = 16;

// Four workers, each with its thread started.
DecodeWorkerPool* DecodeWorkerPool_Create();
// Stops and joins every thread, then destroys every task.
void DecodeWorkerPool_Destroy(DecodeWorkerPool* pool);
// To the worker with the fewest active plus new tasks (the first of equals).
void DecodeWorkerPool_AddTask(DecodeWorkerPool* pool, DecodingTaskPtr task);
// Into the inbox of the worker whose active or new tasks hold the voice; the warning (level 3) when
// its task has finished, the error (level 2) when no worker has it.
void DecodeWorkerPool_PostMessage(DecodeWorkerPool* pool, int32_t voiceId, const DecodeMessage& message);
// Every worker's finished tasks, worker by worker.
std::vector<DecodingTaskPtr> DecodeWorkerPool_TakeFinished(DecodeWorkerPool* pool);
// Wakes every worker for a pass now; nothing when the pool is idle (no pass would change anything).
void DecodeWorkerPool_Wake(DecodeWorkerPool* pool);
// Ours: true when a pass would change nothing a source can hear: no new task, no message waiting,
// and every active task finished, failed, at its stream's end, or with no chunk it could fill.
bool DecodeWorkerPool_IsIdle(DecodeWorkerPool* pool);
// Ours: wakes the workers until the pool is idle or `timeoutMs` have passed (real time); false on
// timeout.
bool DecodeWorkerPool_WaitIdle(DecodeWorkerPool* pool, uint32_t timeoutMs);
// Every task of every list (tests).
size_t DecodeWorkerPool_TaskCount(DecodeWorkerPool* pool);
// Ours: true while a task that is not finished or failed decodes from a memory stream over `data`
// (a sound's compressed bytes): its worker may still open or read the stream, so the memory must
// stay. A stopped voice's task closes at its worker's next pass.
bool DecodeWorkerPool_ReadsData(DecodeWorkerPool* pool, const uint8_t* data);

// One pass of a worker (the thread body calls it; tests may call it on a pool built without
// threads).
void DecodeWorker_Pass(DecodeWorker* worker);
// A pool whose workers have no threads: tests drive it with DecodeWorker_Pass.
DecodeWorkerPool* DecodeWorkerPool_CreateWithoutThreads();
