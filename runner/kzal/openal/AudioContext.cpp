/*
 * Keeps the state that the audio calls and the mixer share: the current context, its source and
 * buffer records, the active set, and the error and start-time values. A source that ends or is
 * stopped passes through AudioContext_SourceFinished, which resets it and queues its id for
 * AudioContext_TakeFinished or the context's onFinished handler. The Take functions lock the
 * context themselves, while the lookup, active-set and finishing functions rely on the caller
 * holding the lock.
 */
#include "runner/kzal/openal/AudioContext.h"

#include <algorithm>
#include <atomic>

#include "runner/kzal/openal/KzalSources.h"

namespace {
// The current context: a plain pointer written at start-up and shutdown only (atomic so a render
// thread that outlives a test's context reads a defined value).
std::atomic<AudioContext*> g_current{nullptr};
// The process-wide error value; every error is written here and into the context.
std::atomic<int32_t> g_error{0};
std::atomic<int64_t> g_nextStartTime{0};
}  // namespace

AudioContext* AudioContext_Create(void* owner)
{
    auto* c = new AudioContext();
    c->owner = owner;
    c->active.reserve(64);
    c->finishedIds.reserve(256);  // the render thread appends here; keep it from growing per block
    return c;
}

void AudioContext_Destroy(AudioContext* c)
{
    if (!c) return;
    if (g_current.load() == c) g_current.store(nullptr);
    // sourceById keeps deleted records too, so this walk frees each record once, listed or not.
    for (ALSource* s : c->sourceById) {
        if (s->stream) s->stream->Release();
        delete s;
    }
    for (ALBuffer* b = c->bufferHead; b;) {
        ALBuffer* next = b->listNext;
        if (b->ownsData) KZAL_Free(const_cast<void*>(b->data));
        delete b;
        b = next;
    }
    delete c;
}

// Pairs with the release store in AudioContext_SetCurrent: a thread that sees the pointer also
// sees what was written to the context before it was published.
AudioContext* AudioContext_GetCurrent() { return g_current.load(std::memory_order_acquire); }

bool AudioContext_SetCurrent(AudioContext* c)
{
    g_current.store(c, std::memory_order_release);
    return true;
}

void AudioContext_SetStartListenerMask(int32_t mask)
{
    if (AudioContext* c = AudioContext_GetCurrent()) {
        HostLock lock(c->lock);
        c->startListenerMask = mask;
    }
}

void* AudioContext_GetOwner(AudioContext* c) { return c->owner; }
void AudioContext_SetOwner(AudioContext* c, void* owner) { c->owner = owner; }

void KZAL_SetNextStartTime(int64_t ns) { g_nextStartTime.store(ns, std::memory_order_relaxed); }
int64_t KZAL_NextStartTime() { return g_nextStartTime.load(std::memory_order_relaxed); }

void ALContext_SetError(AudioContext* c, int32_t error)
{
    if (c) c->lastError = error;
    g_error.store(error, std::memory_order_relaxed);
}

// Read and clear are one atomic step, so two callers cannot both take the same error; the
// context's lastError stays.
int32_t kzalGetError() { return g_error.exchange(0, std::memory_order_relaxed); }

const char* kzalGetErrorString(int32_t error)
{
    switch (error) {
        case KZAL_NO_ERROR: return "No error";
        case KZAL_INVALID_NAME: return "Invalid name";
        case KZAL_INVALID_ENUM: return "Invalid enum";
        case KZAL_INVALID_VALUE: return "Invalid value";
        case KZAL_INVALID_OPERATION: return "Invalid operation";
        case KZAL_OUT_OF_MEMORY: return "Out of memory";
        default: return "Unknown error";
    }
}

ALSource* ALContext_FindSource(AudioContext* c, int32_t id)
{
    // Ids start at 1: with three records, ids 1 to 3 map to slots 0 to 2, and 0 or 4 gives null. A
    // deleted record keeps its slot, so listed decides whether it is found.
    if (id < 1 || id > int32_t(c->sourceById.size())) return nullptr;
    ALSource* s = c->sourceById[size_t(id) - 1];
    return s->listed ? s : nullptr;
}

ALBuffer* ALContext_FindBuffer(AudioContext* c, uint32_t id)
{
    if (id == 0) return nullptr;
    for (ALBuffer* b = c->bufferHead; b; b = b->listNext)
        if (b->id == id) return b;
    return nullptr;
}

// The active set is a vector with each member's index kept in the source: insertion and removal
// are O(1) and the mixer walks it without hashing.
void ALContext_AddActive(AudioContext* c, ALSource* s)
{
    if (s->activeIndex >= 0) return;
    s->activeIndex = int32_t(c->active.size());
    c->active.push_back(s);
}

void ALContext_RemoveActive(AudioContext* c, ALSource* s)
{
    if (s->activeIndex < 0) return;
    const size_t i = size_t(s->activeIndex);
    ALSource* last = c->active.back();
    // The last member fills the gap: removing A from [A, B, C] leaves [C, B], with C now at index
    // 0. When s is itself the last member, its own index is rewritten here, so the -1 must be
    // stored afterwards.
    c->active[i] = last;
    last->activeIndex = int32_t(i);
    c->active.pop_back();
    s->activeIndex = -1;
}

void AudioContext_SourceFinished(AudioContext* c, ALSource* s)
{
    if (s->sourceType == KZAL_STREAMING) {
        // Counting the whole queue as processed makes the unqueue step give back the unplayed
        // buffers too, while the source still holds its stream.
        s->buffersProcessed = s->buffersQueued;
        Source_UnqueueProcessed(c, s);
        if (s->stream) {
            s->stream->Release();
            s->stream = nullptr;
        }
    } else {
        s->currentBuffer = nullptr;
    }
    s->state = KZAL_STOPPED;
    s->pendingState = 0;
    s->samplePosition = 0;
    s->sampleFraction = 0;
    s->sourceType = KZAL_UNDETERMINED;
    s->bus = nullptr;
    // Links are stored on both sides, so both are cut: s leaves its master's list, and the members
    // of its own list forget s.
    if (s->master) {
        auto& set = s->master->linked;
        set.erase(std::remove(set.begin(), set.end(), s), set.end());
        s->master = nullptr;
    }
    for (ALSource* member : s->linked) member->master = nullptr;
    s->linked.clear();
    ALContext_RemoveActive(c, s);
    c->finishedIds.push_back(s->id);
}

void ALContext_StopSource(AudioContext* c, ALSource* s) { AudioContext_SourceFinished(c, s); }

void AudioContext_TakeFinished(AudioContext* c, std::vector<int32_t>* out)
{
    HostLock lock(c->lock);
    out->insert(out->end(), c->finishedIds.begin(), c->finishedIds.end());
    c->finishedIds.clear();
}

bool AudioContext_TakeProcessedBuffer(AudioContext* c, int32_t sourceId, int32_t* bufferId)
{
    HostLock lock(c->lock);
    auto it = c->processedBuffers.find(sourceId);
    // An unknown source and a used-up record both answer false, leaving *bufferId untouched.
    if (it == c->processedBuffers.end() || it->second.empty()) return false;
    *bufferId = it->second.front();
    it->second.pop_front();
    return true;
}
