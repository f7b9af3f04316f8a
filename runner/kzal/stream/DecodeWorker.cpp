/*
 * Runs decoding tasks on a fixed set of workers. A task is queued on the least busy worker,
 * adopted at its next pass, opened, decoded into free chunks of its buffer queue and finally moved
 * to a finished list for another thread to collect. Messages travel by voice id through the
 * worker's inbox into the task's own list. Other threads touch a worker's lists only under its
 * lock and follow a task's progress through atomics, which is how the idle check decides whether a
 * wake-up is worth sending.
 */
#include "runner/kzal/stream/DecodeWorker.h"

#include <chrono>
#include <thread>

#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioVoice.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"
#include "runner/kzal/stream/BufferQueue.h"
#include "runner/kzal/stream/VorbisStream.h"

namespace {

// ---- Tasks ----

void Apply(DecodingTask* t, const DecodeMessage& m)
{
    CompressedAudioStream* s = t->stream.get();
    switch (m.kind) {
        case kDecodeLoopState: CompressedAudioStream_SetLooping(s, m.value != 0.0); break;
        case kDecodeLoopStart: CompressedAudioStream_SetLoopStart(s, m.value); break;
        case kDecodeLoopEnd: CompressedAudioStream_SetLoopEnd(s, m.value); break;
        case kDecodeSeek: s->Seek(m.value); break;
        case kDecodeStop: s->Close(); break;
        default: break;
    }
}

// The stream's state is a plain field that belongs to the worker, so it is copied into an atomic
// for the idle check on other threads.
void Publish(DecodingTask* t) { t->streamState.store(t->stream->state); }

void DecodingTask_Start(DecodingTask* t)
{
    t->state.store(kTaskOpening);
    t->stream->Open();
    Publish(t);
}

void DecodingTask_CheckOpen(DecodingTask* t)
{
    // A stream that is still opening matches neither case, and the task is checked again on the
    // next pass.
    const int32_t s = t->stream->state;
    if (s == kStreamOpen) t->state.store(kTaskDecoding);
    else if (s == kStreamFailed) t->state.store(kTaskFailed);
}

void DecodingTask_Process(DecodingTask* t)
{
    // Messages are applied before any decoding, so a seek or loop change shapes the next chunk,
    // and a stream at its end can be reopened in time for the loop below. A stop message closes
    // the stream, which ends the loop with later messages unapplied.
    CompressedAudioStream* s = t->stream.get();
    // The stream's state is published before a message counts as applied, so the idle check never
    // sees the message gone with the stream's old state.
    while (CompressedAudioStream_IsOpen(s) && !t->messages.empty()) {
        const DecodeMessage m = t->messages.front();
        t->messages.pop_front();
        Apply(t, m);
        Publish(t);
        t->pendingMessages.fetch_sub(1);
    }
    // The task holds one reference itself, so a count below 2 means that the source has let go and
    // nobody will play further chunks.
    if (CompressedAudioStream_IsOpen(s) && BufferQueue_RefCount(t->queue) < 2) {
        s->Close();
        Publish(t);
    }
    switch (s->state) {
        case kStreamClosed: t->state.store(kTaskFinished); return;
        case kStreamFailed: t->state.store(kTaskFailed); return;
        case kStreamOpen: break;
        default: return;  // at its end: nothing until a message gives it more
    }
    for (;;) {
        PcmChunk* chunk = BufferQueue_TakeFreeChunk(t->queue);
        // Nothing can be filled for now; the task stays in the decoding state and tries again on a
        // later pass.
        if (!chunk) return;
        s->DecodeInto(chunk);
        Publish(t);
        if (s->state == kStreamOpen) {
            BufferQueue_Submit(t->queue, chunk);
            continue;
        }
        if (s->state == kStreamAtEnd) {
            // A stream that ends exactly at a chunk boundary hands over no empty chunk.
            if (chunk->used > 0)
                BufferQueue_Submit(t->queue, chunk);
            else
                BufferQueue_GiveBack(t->queue, chunk);
            return;
        }
        // The stream failed or closed while decoding. The chunk is returned unplayed, which also
        // lowers the queue's filling count; a closed stream turns into a finished task on the next
        // pass.
        BufferQueue_GiveBack(t->queue, chunk);
        if (s->state == kStreamFailed) t->state.store(kTaskFailed);
        return;
    }
}

// One task's turn within a pass: a new task opens and, once open, decodes in the same pass.
void RunTask(DecodingTask* t)
{
    if (t->state.load() == kTaskNew) DecodingTask_Start(t);
    if (t->state.load() == kTaskOpening) DecodingTask_CheckOpen(t);
    if (t->state.load() == kTaskDecoding) DecodingTask_Process(t);
}

bool TaskIsIdle(DecodingTask* t)
{
    switch (t->state.load()) {
        case kTaskFinished:
        case kTaskFailed: return true;
        case kTaskDecoding: break;
        // New and opening tasks still have work to do.
        default: return false;
    }
    if (t->pendingMessages.load() > 0) return false;
    const int32_t stream = t->streamState.load();
    // A source that let go of the queue: the task closes its stream and finishes on its next pass.
    if ((stream == kStreamOpen || stream == kStreamAtEnd) && BufferQueue_RefCount(t->queue) < 2) return false;
    // A stream at its end counts as idle, and so does an open one whose two chunks are both filled
    // or with the source. An open stream with a free chunk does not.
    return stream != kStreamOpen || !BufferQueue_HasWork(t->queue);
}

// ---- Workers ----

void DecodeWorker_Run(void* arg)
{
    auto* w = static_cast<DecodeWorker*>(arg);
    // This copy keeps the mutex and the condition variable alive for as long as the function runs.
    std::shared_ptr<DecodeWakeUp> wake = w->owner->wakeUp;
    while (!w->thread.ShouldStop()) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> g(wake->mutex);
            // The generation is read before the pass, so a wake-up during the pass isn't lost: if
            // it was 5 here and has become 6, the wait below returns at once.
            seen = wake->generation;
        }
        const auto begun = std::chrono::steady_clock::now();
        DecodeWorker_Pass(w);
        std::unique_lock<std::mutex> g(wake->mutex);
        // The deadline counts from the start of the pass, so passes begin about kDecodePassMs
        // apart, and one that took longer is followed by the next without a pause.
        wake->cv.wait_until(g, begun + std::chrono::milliseconds(kDecodePassMs),
                            [&] { return wake->stopping || wake->generation != seen; });
    }
}

DecodeWorkerPool* MakePool(bool threads)
{
    auto* p = new DecodeWorkerPool();
    p->wakeUp = std::make_shared<DecodeWakeUp>();
    p->workers.reserve(kDecodeWorkerCount);
    for (int i = 0; i < kDecodeWorkerCount; ++i) {
        auto w = std::make_unique<DecodeWorker>();
        w->owner = p;
        p->workers.push_back(std::move(w));
    }
    // Threads start only after the worker list is complete. Without threads, passes have to be run
    // by calling DecodeWorker_Pass directly.
    if (threads)
        for (auto& w : p->workers) w->thread.Start(&DecodeWorker_Run, w.get());
    return p;
}

bool HasVoice(const std::vector<DecodingTaskPtr>& list, int32_t voiceId)
{
    for (const DecodingTaskPtr& t : list)
        if (t->voiceId == voiceId) return true;
    return false;
}

}  // namespace

DecodingTaskPtr DecodingTask_Create(AudioAsset* asset, AudioVoice* voice)
{
    auto t = std::make_unique<DecodingTask>();
    t->queue = AudioStreamingSystem_AcquireBufferQueue();
    // This is the task's own reference; chunks start to flow once the source holds the second one.
    BufferQueue_AddRef(t->queue);
    BufferQueue_NameBuffers(t->queue, asset->name.c_str());
    t->voiceId = int32_t(voice->voiceId);
    // The stream is only constructed here; opening it is left to the worker. A memory stream reads
    // the asset's compressed data in place, so that data must outlive it.
    if (asset->streamed)
        t->stream = std::make_unique<VorbisFileStream>(asset->path.c_str());
    else
        t->stream = std::make_unique<VorbisMemoryStream>(asset->compressedData, asset->compressedSize);
    kzalSourcep(AudioVoice_SourceId(voice), KZAL_STREAM, static_cast<IKzalSourceStream*>(t->queue));
    Audio_CheckALError("Setting source stream", __FILE__, "DecodingTask_Create", __LINE__);
    // The voice's settings wait as messages because turning seconds into frames needs the sample
    // rate, and messages are applied only to an open stream. They can go straight into the task's
    // list, since no worker owns the task yet.
    t->messages.push_back({kDecodeLoopState, voice->loop ? 1.0 : 0.0});
    t->messages.push_back({kDecodeLoopStart, voice->loopStart});
    t->messages.push_back({kDecodeLoopEnd, voice->loopEnd});
    // An offset of -1 selects the asset's own start position. With an asset start of 2.5, an
    // offset of -1 seeks to 2.5, an offset of 1 seeks to 1 and an offset of 0 sends no seek.
    if (voice->startOffset == -1.0f && asset->startPosition > 0.0f)
        t->messages.push_back({kDecodeSeek, double(asset->startPosition)});
    else if (voice->startOffset > 0.0f)
        t->messages.push_back({kDecodeSeek, double(voice->startOffset)});
    t->pendingMessages.store(int32_t(t->messages.size()));
    return t;
}

void DecodingTask_Destroy(DecodingTaskPtr t)
{
    if (!t) return;
    // The queue returns to its pool only when the source has let go as well.
    if (t->queue) BufferQueue_Release(t->queue);
    t->queue = nullptr;
    t->messages.clear();
    t->stream.reset();
}

void DecodeWorker_Pass(DecodeWorker* w)
{
    {
        HostLock lock(w->lock);
        // New tasks are adopted before the inbox is read, because PostMessage accepts messages for
        // tasks still in newTasks and the search below looks only at active ones.
        for (DecodingTaskPtr& t : w->newTasks) w->active.push_back(std::move(t));
        w->newTasks.clear();
        for (const auto& [voiceId, message] : w->inbox) {
            for (DecodingTaskPtr& t : w->active) {
                if (t->voiceId != voiceId) continue;
                t->messages.push_back(message);
                // The count rises under the same lock that guards the inbox, so the idle check
                // sees a message in one place or the other.
                t->pendingMessages.fetch_add(1);
                break;
            }
        }
        w->inbox.clear();
    }
    // The active list changes only on this thread (under the lock), so it is walked without it.
    for (size_t i = 0; i < w->active.size();) {
        DecodingTask* t = w->active[i].get();
        RunTask(t);
        const int32_t state = t->state.load();
        if (state == kTaskFinished || state == kTaskFailed) {
            // Other threads search these lists, so the move takes the lock. The index stays where
            // it is, as erasing shifts the next task into this slot.
            HostLock lock(w->lock);
            w->finished.push_back(std::move(w->active[i]));
            w->active.erase(w->active.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

DecodeWorkerPool* DecodeWorkerPool_Create() { return MakePool(true); }
DecodeWorkerPool* DecodeWorkerPool_CreateWithoutThreads() { return MakePool(false); }

void DecodeWorkerPool_Destroy(DecodeWorkerPool* p)
{
    if (!p) return;
    {
        // The flag is set under the mutex, so a worker that has just tested its wait condition
        // can't fall asleep and miss the notification.
        std::lock_guard<std::mutex> g(p->wakeUp->mutex);
        p->wakeUp->stopping = true;
    }
    p->wakeUp->cv.notify_all();
    // The threads have to be gone before the loop below, which empties the lists without taking
    // the worker locks.
    for (auto& w : p->workers) w->thread.Release();
    for (auto& w : p->workers) {
        for (auto* list : {&w->active, &w->newTasks, &w->finished})
            for (DecodingTaskPtr& t : *list) DecodingTask_Destroy(std::move(t));
    }
    delete p;
}

void DecodeWorkerPool_AddTask(DecodeWorkerPool* p, DecodingTaskPtr task)
{
    DecodeWorker* best = nullptr;
    size_t bestCount = 0;
    for (auto& w : p->workers) {
        size_t n;
        {
            HostLock lock(w->lock);
            // Finished tasks don't count, as they cost the worker nothing more. Counts of 2, 1, 1
            // and 3 choose the second worker, because a tie keeps the earlier one. Each lock is
            // dropped before the next is taken, so a count may be out of date, which affects only
            // the balance.
            n = w->active.size() + w->newTasks.size();
        }
        if (!best || n < bestCount) {
            best = w.get();
            bestCount = n;
        }
    }
    {
        HostLock lock(best->lock);
        best->newTasks.push_back(std::move(task));
    }
    DecodeWorkerPool_Wake(p);
}

void DecodeWorkerPool_PostMessage(DecodeWorkerPool* p, int32_t voiceId, const DecodeMessage& message)
{
    for (auto& w : p->workers) {
        HostLock lock(w->lock);
        // The message waits in the inbox of the worker that owns the voice, since only that
        // worker's thread may touch the task's own list.
        if (HasVoice(w->active, voiceId) || HasVoice(w->newTasks, voiceId)) {
            w->inbox.emplace_back(voiceId, message);
            return;
        }
        if (HasVoice(w->finished, voiceId)) {
            KZAL_Print(KZAL_LOG_WARNING,
                       "Warning: Message for sound with id %d was rejected as it has finished and is waiting to "
                       "deinitialise\n",
                       voiceId);
            return;
        }
    }
    KZAL_Print(KZAL_LOG_ERROR, "Error: Could not find decoding task for sound with id %d\n", voiceId);
}

std::vector<DecodingTaskPtr> DecodeWorkerPool_TakeFinished(DecodeWorkerPool* p)
{
    std::vector<DecodingTaskPtr> out;
    for (auto& w : p->workers) {
        HostLock lock(w->lock);
        // Ownership passes to the caller; each task keeps its queue reference until
        // DecodingTask_Destroy.
        for (DecodingTaskPtr& t : w->finished) out.push_back(std::move(t));
        w->finished.clear();
    }
    return out;
}

void DecodeWorkerPool_Wake(DecodeWorkerPool* p)
{
    // A pool where no pass would change anything a source can hear is left asleep: the wake-up
    // (a futex call per worker, after every update pass) would only have each worker look at a
    // stream whose queue is full and sleep again. A stream whose chunk the mixer has used is no
    // longer idle, so the next call wakes the workers; their timed pass covers the time between.
    if (DecodeWorkerPool_IsIdle(p)) return;
    {
        std::lock_guard<std::mutex> g(p->wakeUp->mutex);
        p->wakeUp->generation += 1;
    }
    p->wakeUp->cv.notify_all();
}

bool DecodeWorkerPool_IsIdle(DecodeWorkerPool* p)
{
    for (auto& w : p->workers) {
        HostLock lock(w->lock);
        if (!w->newTasks.empty() || !w->inbox.empty()) return false;
        // The check takes a queue's lock inside the worker's lock, so code that holds a queue lock
        // must not ask for a worker lock.
        for (DecodingTaskPtr& t : w->active)
            if (!TaskIsIdle(t.get())) return false;
    }
    return true;
}

bool DecodeWorkerPool_WaitIdle(DecodeWorkerPool* p, uint32_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Idleness is tested before the deadline, so even a timeout of 0 gets one real check.
        if (DecodeWorkerPool_IsIdle(p)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        DecodeWorkerPool_Wake(p);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

size_t DecodeWorkerPool_TaskCount(DecodeWorkerPool* p)
{
    size_t n = 0;
    for (auto& w : p->workers) {
        HostLock lock(w->lock);
        // Finished tasks are counted until they are collected.
        n += w->active.size() + w->newTasks.size() + w->finished.size();
    }
    return n;
}

bool DecodeWorkerPool_ReadsData(DecodeWorkerPool* p, const uint8_t* data)
{
    // Null is turned away first because file streams have no source data and would match it.
    if (!p || !data) return false;
    for (auto& w : p->workers) {
        HostLock lock(w->lock);
        for (const auto* list : {&w->newTasks, &w->active}) {
            for (const DecodingTaskPtr& t : *list) {
                const int32_t state = t->state.load();
                // A task that has finished or failed is never run again, so it no longer reads the
                // data even while it is still listed.
                if (state != kTaskFinished && state != kTaskFailed && t->stream && t->stream->sourceData == data)
                    return true;
            }
        }
    }
    return false;
}
