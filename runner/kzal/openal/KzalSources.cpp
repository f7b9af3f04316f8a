/*
 * Carries out the source and buffer calls on the current context and does nothing without one.
 * Starting an initial or stopped source only parks it as pending; BufferNewData later moves the
 * stream's chunks into its queue and, once it has a current buffer, gives it its pending state and
 * adds it to the active set that is mixed. Played buffers leave the head of the queue in
 * Source_UnqueueProcessed, which hands them back to the stream. The public calls take the context
 * lock themselves, while BufferNewData and Source_UnqueueProcessed work on a context passed in and
 * rely on their caller for it.
 */
#include "runner/kzal/openal/KzalSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/kzal/openal/KzalCheck.h"

namespace {

// Runs body(context, source) under the context lock for a listed source; nothing when there is no
// current context or no such source.
template <typename F>
void WithSource(int32_t id, F&& body)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    // An unknown id is ignored and no error is set here, unlike in kzalSourceRestart, kzalSourcep
    // and the getters, which set KZAL_INVALID_NAME.
    if (ALSource* s = ALContext_FindSource(c, id)) body(c, s);
}

// Used for fresh starts and for resuming from pause. The sample position is left alone, so a
// resumed source goes on where it was paused.
void ResetForStart(AudioContext* c, ALSource* s)
{
    s->listenerMask = uint32_t(c->startListenerMask);
    s->startTime = KZAL_NextStartTime();
    s->firstMix = true;
    s->framesThisBlock = 0;
}

// A fresh start stays out of the active set until BufferNewData finds a current buffer. A paused
// source resumes at once, without waiting for its linked group. For a source already waiting, only
// the state it will take changes, which undoes a pause requested in the meantime.
void Play(AudioContext* c, ALSource* s)
{
    switch (s->state) {
        case KZAL_INITIAL:
        case KZAL_STOPPED:
            s->state = KZAL_PENDING_START;
            s->pendingState = KZAL_PLAYING;
            ResetForStart(c, s);
            break;
        case KZAL_PAUSED:
            s->state = KZAL_PLAYING;
            ResetForStart(c, s);
            ALContext_AddActive(c, s);
            break;
        case KZAL_PENDING_START: s->pendingState = KZAL_PLAYING; break;
        default: break;  // playing, stopping
    }
}

void Pause(AudioContext* c, ALSource* s)
{
    ALContext_RemoveActive(c, s);
    // A waiting source stays pending. When its data arrives, TakePendingState makes it paused and
    // keeps it out of the active set.
    if (s->state == KZAL_PLAYING)
        s->state = KZAL_PAUSED;
    else if (s->state == KZAL_PENDING_START)
        s->pendingState = KZAL_PAUSED;
}

void Stop(AudioContext* c, ALSource* s)
{
    ALContext_RemoveActive(c, s);
    switch (s->state) {
        case KZAL_PLAYING:
        case KZAL_PAUSED:
        case KZAL_PENDING_START:
        case KZAL_STOPPING: ALContext_StopSource(c, s); break;
        default: break;
    }
}

// Result 0 means a fade has begun and the source still sounds; 1 means it was stopped at once, as
// for a paused source or one already at gain 0. For an initial, stopped or already fading source
// the result is left unwritten, so callers should preset it.
void FadeStop(AudioContext* c, ALSource* s, uint8_t* result)
{
    if (s->state == KZAL_PLAYING && s->currentGain != 0.0f) {
        // This state also protects the fade: kzalSourcef ignores new gains while it lasts, so the
        // target stays 0.
        s->state = KZAL_STOPPING;
        s->targetGain = 0.0f;
        if (result) *result = 0;
    } else if (s->state == KZAL_PLAYING || s->state == KZAL_PAUSED || s->state == KZAL_PENDING_START) {
        Stop(c, s);
        if (result) *result = 1;
    }
}

// Appends a buffer to the tail of the source's queue; the head becomes current when there is none.
// A buffer already in a queue is skipped (its queue links can hold only one queue).
void QueueOne(ALSource* s, ALBuffer* b)
{
    if (b->queued) return;
    b->queued = true;
    // The old tail is linked to b before queueTail moves on; otherwise the earlier buffers would
    // lose their way to it.
    b->queuePrev = s->queueTail;
    b->queueNext = nullptr;
    if (s->queueTail)
        s->queueTail->queueNext = b;
    else
        s->queueHead = b;
    s->queueTail = b;
    s->buffersQueued += 1;
}

bool InRange(float x, float lo, float hi) { return x >= lo && x <= hi; }  // NaN fails
// A NaN fails here too, but infinity passes, so the offset setters depend on FramesFromSeconds to
// limit the result.
bool NonNegative(float x) { return x >= 0.0f; }

// frequency * seconds truncated, compared with the length before any conversion (the product can
// exceed every integer type).
uint32_t FramesFromSeconds(double frequency, double seconds, uint32_t length)
{
    // For example, 48000 Hz * 0.25 s gives frame 12000, but in a buffer of 10000 frames the result
    // is 10000, one past the last frame. Zero, negative and NaN products give 0.
    const double v = frequency * seconds;
    if (!(v > 0.0)) return 0;
    if (v >= double(length)) return length;
    return uint32_t(v);
}

// The same conversion without a buffer length: it saturates at the largest 32-bit value and leaves
// the real limit to the loop setters.
uint32_t TruncFrames(double frequency, double seconds)
{
    const double v = frequency * seconds;
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return uint32_t(v);
}

// Keeps the start at least one frame before the end: with a loop end of 400, a request for frame
// 500 is stored as 399. A stored end of 0 counts as the buffer's length.
void SetLoopStart(ALBuffer* b, double seconds)
{
    const uint32_t t = TruncFrames(b->frequency, seconds);
    const uint32_t end = b->loopEnd ? b->loopEnd : b->length;
    // The test for an end below 2 keeps 0 - 1 from wrapping to the largest unsigned value.
    const uint32_t endMinus1 = end < 2 ? 0 : end - 1;
    b->loopStart = std::min(endMinus1, t);
}

// Zero, negative or NaN seconds select the whole length. Otherwise the end is held between
// loopStart + 1 and the length: with 1000 frames and a start of 400, a request for 100 gives 401
// and one for 5000 gives 1000.
void SetLoopEnd(ALBuffer* b, double seconds)
{
    uint32_t t = TruncFrames(b->frequency, seconds);
    if (t == 0) t = b->length;
    // Added in 64 bits so that the largest possible start cannot wrap to 0.
    const uint64_t startPlus1 = uint64_t(b->loopStart) + 1;
    const uint32_t floor = uint32_t(std::min<uint64_t>(b->length, startPlus1));
    b->loopEnd = std::min(b->length, std::max(t, floor));
}

// The samples are freed only if the buffer was given ownership of them. The caller must have
// unlinked the buffer from its queue and from the context's list first.
void FreeBuffer(ALBuffer* b)
{
    if (b->ownsData) KZAL_Free(const_cast<void*>(b->data));
    delete b;
}

// Stores buffer data after the checks of the buffer-data calls. False (with the error set) when
// refused.
bool StoreData(AudioContext* c, ALBuffer* b, uint32_t format, const void* data, int32_t size, int32_t frequency)
{
    if (!b || size <= 0) {
        ALContext_SetError(c, KZAL_INVALID_VALUE);
        return false;
    }
    // This check must come before the frame size is used: an unknown code gives 0 bytes per frame,
    // and the remainder below would divide by zero.
    if (!Format_IsBufferDataFormat(format)) {
        ALContext_SetError(c, KZAL_INVALID_ENUM);
        return false;
    }
    // Only whole frames are accepted: for 16-bit stereo a frame is 4 bytes, so 4002 bytes are
    // refused, while 4000 give a length of 1000 frames.
    const int32_t frameBytes = Format_Channels(format) * Format_BytesPerSample(format);
    // A rate of 0 or less would stall the resampler and divide the offset queries by zero.
    if (size % frameBytes != 0 || frequency <= 0 || !data) {
        ALContext_SetError(c, KZAL_INVALID_VALUE);
        return false;
    }
    // Owned samples are freed when other data replaces them. Storing the same pointer again keeps
    // the memory, but ownership is dropped either way and has to be given again with
    // kzalBufferOwnData.
    if (b->ownsData && b->data != data) KZAL_Free(const_cast<void*>(b->data));
    b->ownsData = false;
    // Only the pointer is kept, so the samples must stay alive for as long as the buffer refers to
    // them.
    b->data = data;
    b->size = uint32_t(size);
    b->format = format;
    b->frequency = frequency;
    // New data resets the loop to the whole buffer, so loop points have to be set after the data.
    b->loopStart = 0;
    b->length = uint32_t(size / frameBytes);
    b->loopEnd = b->length;
    // The old map described the previous samples; kzalBufferStreamChunk sets a new one after this
    // succeeds.
    b->positionMap = nullptr;
    b->positionMapCount = 0;
    return true;
}

}  // namespace

void kzalGenSources(int32_t count, int32_t* ids)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || count <= 0 || !ids) return;
    HostLock lock(c->lock);
    for (int32_t i = 0; i < count; ++i) {
        ALSource* s;
        if (!c->freedSources.empty()) {
            s = c->freedSources.back();  // keeps its id and settings
            c->freedSources.pop_back();
        } else {
            s = new ALSource();
            s->id = c->nextSourceId++;
            // Added once per object: a reused source is still in this list, because
            // kzalDeleteSources does not take it out.
            c->sourceById.push_back(s);
        }
        s->listed = true;
        c->sources.push_back(s);
        ids[i] = s->id;
    }
}

void kzalDeleteSources(int32_t count, const int32_t* ids)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || count <= 0 || !ids) return;
    HostLock lock(c->lock);
    for (int32_t i = 0; i < count; ++i) {
        ALSource* s = ALContext_FindSource(c, ids[i]);
        if (!s) continue;
        s->listed = false;
        c->sources.erase(std::remove(c->sources.begin(), c->sources.end(), s), c->sources.end());
        // The object is kept for the next kzalGenSources instead of being deleted, so pointers to
        // it from the active set stay valid.
        c->freedSources.push_back(s);  // stays in the active set: callers stop sources first
    }
}

void kzalSourcePlay(int32_t id) { WithSource(id, Play); }
// Each id takes and releases the lock on its own, so a block may be mixed between two of them.
// Sources that must start on the same block need KZAL_LINKED_START.
void kzalSourcePlayv(int32_t n, const int32_t* ids)
{
    for (int32_t i = 0; i < n; ++i) kzalSourcePlay(ids[i]);
}
void kzalSourcePause(int32_t id) { WithSource(id, Pause); }
void kzalSourcePausev(int32_t n, const int32_t* ids)
{
    for (int32_t i = 0; i < n; ++i) kzalSourcePause(ids[i]);
}
void kzalSourceStop(int32_t id) { WithSource(id, Stop); }
void kzalSourceStopv(int32_t n, const int32_t* ids)
{
    for (int32_t i = 0; i < n; ++i) kzalSourceStop(ids[i]);
}
void kzalSourceFadeStop(int32_t id, uint8_t* result)
{
    WithSource(id, [&](AudioContext* c, ALSource* s) { FadeStop(c, s, result); });
}
void kzalSourceFadeStopv(int32_t n, const int32_t* ids, uint8_t* results)
{
    // The results array may be null; otherwise entry i belongs to id i.
    for (int32_t i = 0; i < n; ++i) kzalSourceFadeStop(ids[i], results ? results + i : nullptr);
}

// Rewinds the source and sends it back to waiting for data, remembering the state it had: a
// playing source plays again once it has a buffer, and a paused one comes back paused.
void kzalSourceRestart(int32_t id)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    ALSource* s = ALContext_FindSource(c, id);
    if (!s) {
        ALContext_SetError(c, KZAL_INVALID_NAME);
        return;
    }
    if (s->stream) s->stream->Reset();
    // Counting the whole queue as processed makes the next call empty it and hand each buffer back
    // to the stream. A current buffer that was not queued stays in place and simply starts again
    // from frame 0.
    s->buffersProcessed = s->buffersQueued;
    Source_UnqueueProcessed(c, s);
    s->samplePosition = 0;
    s->sampleFraction = 0;
    // A source that is already waiting keeps its pending state. Copying its state here would make
    // "pending" the state to take next, and it would not get out of waiting.
    if (s->state != KZAL_PENDING_START) {
        ALContext_RemoveActive(c, s);
        s->pendingState = s->state;
        s->state = KZAL_PENDING_START;
    }
}

void kzalSourcef(int32_t id, int32_t param, float x)
{
    // Each case stores its value only if the range check passes and leaves the outcome in ok, so
    // refused values share the one error after the switch.
    WithSource(id, [&](AudioContext* c, ALSource* s) {
        bool ok = true;
        switch (param) {
            case KZAL_CONE_INNER_ANGLE: if ((ok = InRange(x, 0, 360))) s->coneInnerAngle = x; break;
            case KZAL_CONE_OUTER_ANGLE: if ((ok = InRange(x, 0, 360))) s->coneOuterAngle = x; break;
            case KZAL_PITCH: if ((ok = NonNegative(x))) s->pitch = x; break;
            // Sets the target only; reading KZAL_GAIN returns the current gain, which may still
            // differ. During a fade-out a valid gain is dropped without an error.
            case KZAL_GAIN:
                if ((ok = NonNegative(x)) && s->state != KZAL_STOPPING) s->targetGain = x;
                break;
            case KZAL_MIN_GAIN: if ((ok = InRange(x, 0, 1))) s->minGain = x; break;
            case KZAL_MAX_GAIN: if ((ok = InRange(x, 0, 1))) s->maxGain = x; break;
            case KZAL_REFERENCE_DISTANCE: if ((ok = NonNegative(x))) s->referenceDistance = x; break;
            case KZAL_ROLLOFF_FACTOR: if ((ok = NonNegative(x))) s->rolloffFactor = x; break;
            case KZAL_CONE_OUTER_GAIN: if ((ok = InRange(x, 0, 1))) s->coneOuterGain = x; break;
            case KZAL_MAX_DISTANCE: if ((ok = NonNegative(x))) s->maxDistance = x; break;
            // A valid offset is dropped without an error when there is no current buffer, so the
            // buffer has to be set first.
            case KZAL_SEC_OFFSET:
                if ((ok = NonNegative(x)) && s->currentBuffer) {
                    ALBuffer* b = s->currentBuffer;
                    s->samplePosition = FramesFromSeconds(double(b->frequency), double(x), b->length);
                }
                break;
            // With a frequency of 1 the seconds conversion simply counts frames: 1500.7 becomes
            // frame 1500, limited to the buffer's length.
            case KZAL_SAMPLE_OFFSET:
                if ((ok = NonNegative(x)) && s->currentBuffer)
                    s->samplePosition = FramesFromSeconds(1.0, double(x), s->currentBuffer->length);
                break;
            case KZAL_BYTE_OFFSET: ok = NonNegative(x); break;
            case KZAL_DOPPLER_FACTOR: if ((ok = InRange(x, 0, 1))) s->dopplerFactor = x; break;
            default: ALContext_SetError(c, KZAL_INVALID_ENUM); return;
        }
        if (!ok) ALContext_SetError(c, KZAL_INVALID_VALUE);
    });
}

void kzalSource3f(int32_t id, int32_t param, float x, float y, float z)
{
    WithSource(id, [&](AudioContext* c, ALSource* s) {
        float* dst;
        switch (param) {
            case KZAL_POSITION: dst = s->position; break;
            case KZAL_DIRECTION: dst = s->direction; break;
            case KZAL_VELOCITY: dst = s->velocity; break;
            default: ALContext_SetError(c, KZAL_INVALID_ENUM); return;
        }
        dst[0] = x;
        dst[1] = y;
        dst[2] = z;
    });
}

void kzalSourcei(int32_t id, int32_t param, int32_t v)
{
    WithSource(id, [&](AudioContext* c, ALSource* s) {
        // In the switch below, an accepted value returns, while a refused one breaks out to the
        // shared KZAL_INVALID_VALUE at the end. A new case must therefore return on success.
        const bool isBool = v == 0 || v == 1;
        switch (param) {
            case KZAL_SOURCE_RELATIVE:
                if (!isBool) break;
                s->relative = v != 0;
                return;
            case KZAL_LOOPING:
                if (!isBool) break;
                s->looping = v != 0;
                return;
            case KZAL_BUFFER: {
                // Refused while playing, paused, waiting or fading. An id of 0 or one that is not
                // found clears the current buffer.
                if (s->state != KZAL_INITIAL && s->state != KZAL_STOPPED) break;
                ALBuffer* b = v ? ALContext_FindBuffer(c, uint32_t(v)) : nullptr;
                s->currentBuffer = b;
                s->samplePosition = 0;
                s->sampleFraction = 0;
                if (!b) s->buffersProcessed = 0;
                return;
            }
            case KZAL_SOURCE_TYPE:
                if (v != KZAL_STATIC && v != KZAL_STREAMING && v != KZAL_UNDETERMINED) break;
                s->sourceType = v;
                return;
            case KZAL_LINKED_START: {
                ALSource* m = ALContext_FindSource(c, v);
                if (!m) break;
                // A source belongs to one group at a time, so it leaves its old master before
                // joining another. Naming the source itself as master only takes it out of its
                // group.
                if (s->master) {
                    auto& set = s->master->linked;
                    set.erase(std::remove(set.begin(), set.end(), s), set.end());
                    s->master = nullptr;
                }
                if (m != s) {
                    s->master = m;
                    // The list must hold a source once: a second TakePendingState on it would
                    // replace its new state with the cleared pending value, 0.
                    if (std::find(m->linked.begin(), m->linked.end(), s) == m->linked.end()) m->linked.push_back(s);
                }
                return;
            }
            case KZAL_REPORT_PROCESSED:
                if (!isBool) break;
                s->reportProcessed = v != 0;
                return;
            case KZAL_DISTANCE_MODEL: s->distanceModel = v; return;
            case KZAL_FLAT: s->flat = v != 0; return;
            default: ALContext_SetError(c, KZAL_INVALID_ENUM); return;
        }
        ALContext_SetError(c, KZAL_INVALID_VALUE);
    });
}

void kzalSourcep(int32_t id, int32_t param, void* p)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    ALSource* s = ALContext_FindSource(c, id);
    if (!s) {
        ALContext_SetError(c, KZAL_INVALID_NAME);
        return;
    }
    if (param == KZAL_BUS) {
        // No reference is taken on the bus, so it must outlive its use here or be replaced first.
        s->bus = static_cast<AudioMixBus*>(p);
    } else if (param == KZAL_STREAM) {
        auto* stream = static_cast<IKzalSourceStream*>(p);
        // The source holds one reference to its stream, so setting the same stream again must not
        // add another. A null pointer detaches the stream and only releases the old one.
        if (stream == s->stream) return;
        if (stream) stream->AddRef();
        // The reference to a previous stream is released here rather than left to the next stop,
        // so replacing a stream never leaks the old one.
        if (s->stream) s->stream->Release();
        s->stream = stream;
    } else {
        ALContext_SetError(c, KZAL_INVALID_ENUM);
    }
}

void kzalSourced(int32_t id, int32_t param, double seconds)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    ALSource* s = ALContext_FindSource(c, id);
    if (!s) return;
    if (param != KZAL_LOOP_START && param != KZAL_LOOP_END) {
        ALContext_SetError(c, KZAL_INVALID_ENUM);
        return;
    }
    // Loop points are stored in the buffer, not the source, so they hold for every source that
    // plays it.
    ALBuffer* b = s->currentBuffer;
    if (!b) return;
    // Each setter limits itself by the other point, so order matters: to move a loop from 100-200
    // to 500-600, set the end first, since a start set first would be cut to 199.
    if (param == KZAL_LOOP_START)
        SetLoopStart(b, seconds);
    else
        SetLoopEnd(b, seconds);
}

void kzalSourceListenerMask(int32_t id, int32_t mask)
{
    WithSource(id, [&](AudioContext*, ALSource* s) { s->listenerMask = uint32_t(mask); });
}

// For a streamed buffer with a position map, gives the time within the stream instead of within
// the buffer. At 48000 Hz, with an entry placing stream frame 0 at buffer frame 4000, position
// 28000 gives (0 + 28000 - 4000) / 48000 = 0.5 s.
double Source_OffsetSeconds(const ALSource* s)
{
    const ALBuffer* b = s->currentBuffer;
    if (!b || s->state == KZAL_INITIAL || s->state == KZAL_STOPPED || s->state == KZAL_STOPPING) return 0.0;
    if (b->frequency <= 0) return 0.0;
    if (s->sourceType != KZAL_STATIC && b->positionMap && b->positionMapCount) {
        const KzalPositionMapEntry* e = &b->positionMap[0];
        // The scan runs to the end and the last match wins, so the entries must be in rising
        // bufferFrame order. If none matches, the first entry is used.
        for (uint32_t i = 0; i < b->positionMapCount; ++i)
            if (b->positionMap[i].bufferFrame <= s->samplePosition) e = &b->positionMap[i];
        // Converting to double before subtracting avoids an unsigned wrap when the position lies
        // before the entry.
        return (double(e->streamFrame) + double(s->samplePosition) - double(e->bufferFrame)) / b->frequency;
    }
    return double(s->samplePosition) / b->frequency;
}

void kzalGetSourcef(int32_t id, int32_t param, float* out)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    ALSource* s = ALContext_FindSource(c, id);
    if (!s) {
        ALContext_SetError(c, KZAL_INVALID_NAME);
        return;
    }
    if (!out) {
        ALContext_SetError(c, KZAL_INVALID_VALUE);
        return;
    }
    // Frame offsets read 0 in other states, pending included, while the seconds offset follows the
    // rules of Source_OffsetSeconds.
    const bool positioned = s->state == KZAL_PLAYING || s->state == KZAL_PAUSED;
    switch (param) {
        case KZAL_CONE_INNER_ANGLE: *out = s->coneInnerAngle; break;
        case KZAL_CONE_OUTER_ANGLE: *out = s->coneOuterAngle; break;
        case KZAL_PITCH: *out = s->pitch; break;
        case KZAL_GAIN: *out = s->currentGain; break;
        case KZAL_MIN_GAIN: *out = s->minGain; break;
        case KZAL_MAX_GAIN: *out = s->maxGain; break;
        case KZAL_REFERENCE_DISTANCE: *out = s->referenceDistance; break;
        case KZAL_ROLLOFF_FACTOR: *out = s->rolloffFactor; break;
        case KZAL_CONE_OUTER_GAIN: *out = s->coneOuterGain; break;
        case KZAL_MAX_DISTANCE: *out = s->maxDistance; break;
        case KZAL_SEC_OFFSET: *out = float(Source_OffsetSeconds(s)); break;
        case KZAL_SAMPLE_OFFSET: *out = positioned ? float(s->samplePosition) : 0.0f; break;
        case KZAL_BYTE_OFFSET: *out = 0.0f; break;
        case KZAL_DOPPLER_FACTOR: *out = s->dopplerFactor; break;
        default: ALContext_SetError(c, KZAL_INVALID_ENUM); break;
    }
}

void kzalGetSourcei(int32_t id, int32_t param, int32_t* out)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    ALSource* s = ALContext_FindSource(c, id);
    if (!s) {
        ALContext_SetError(c, KZAL_INVALID_NAME);
        return;
    }
    if (!out) {
        ALContext_SetError(c, KZAL_INVALID_VALUE);
        return;
    }
    // Truncated float fields saturate instead of overflowing (the largest distance is 3.4e38).
    auto trunc = [](double v) -> int32_t {
        // Only a NaN differs from itself. It and out-of-range values must be caught before the
        // cast, which is undefined for them in C++.
        if (!(v == v)) return 0;
        if (v >= 2147483647.0) return 2147483647;
        if (v <= -2147483648.0) return int32_t(-2147483647 - 1);
        return int32_t(v);
    };
    const bool positioned = s->state == KZAL_PLAYING || s->state == KZAL_PAUSED;
    switch (param) {
        case KZAL_SOURCE_RELATIVE: *out = s->relative; break;
        case KZAL_CONE_INNER_ANGLE: *out = trunc(s->coneInnerAngle); break;
        case KZAL_CONE_OUTER_ANGLE: *out = trunc(s->coneOuterAngle); break;
        case KZAL_LOOPING: *out = s->looping; break;
        // Tells only whether a buffer is set, not which one.
        case KZAL_BUFFER: *out = s->currentBuffer ? 1 : 0; break;
        case KZAL_SOURCE_STATE: *out = s->state; break;
        case KZAL_BUFFERS_QUEUED: *out = s->buffersQueued; break;
        case KZAL_BUFFERS_PROCESSED: *out = s->buffersProcessed; break;
        case KZAL_PENDING_STATE: *out = s->pendingState; break;
        case KZAL_REFERENCE_DISTANCE: *out = trunc(s->referenceDistance); break;
        case KZAL_ROLLOFF_FACTOR: *out = trunc(s->rolloffFactor); break;
        case KZAL_MAX_DISTANCE: *out = trunc(s->maxDistance); break;
        case KZAL_SEC_OFFSET: *out = trunc(Source_OffsetSeconds(s)); break;
        case KZAL_SAMPLE_OFFSET: *out = positioned ? int32_t(s->samplePosition) : 0; break;
        case KZAL_BYTE_OFFSET: *out = 0; break;
        case KZAL_SOURCE_TYPE: *out = s->sourceType; break;
        // A group's master has no master of its own, so it reads -1 just like an unlinked source.
        case KZAL_LINKED_START: *out = s->master ? s->master->id : -1; break;
        case KZAL_REPORT_PROCESSED: *out = s->reportProcessed; break;
        case KZAL_DOPPLER_FACTOR: *out = trunc(s->dopplerFactor); break;
        case KZAL_DISTANCE_MODEL: *out = s->distanceModel; break;
        default: ALContext_SetError(c, KZAL_INVALID_ENUM); break;
    }
}

void kzalSourceQueueBuffers(int32_t id, int32_t count, const int32_t* bufferIds)
{
    WithSource(id, [&](AudioContext* c, ALSource* s) {
        for (int32_t i = 0; i < count; ++i) {
            ALBuffer* b = bufferIds[i] ? ALContext_FindBuffer(c, uint32_t(bufferIds[i])) : nullptr;
            if (b) QueueOne(s, b);
        }
        // Queueing leaves a buffer that is already current in place; only a source without one
        // moves to the head of its queue.
        if (!s->currentBuffer) s->currentBuffer = s->queueHead;
    });
}

void kzalDistanceModel(int32_t model)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    // The range test relies on the model codes being consecutive, from 0xD001 to 0xD008.
    if (model == 0 || (model >= KZAL_INVERSE_DISTANCE && model <= KZAL_LINEAR_EXPONENT_DISTANCE))
        c->distanceModel = model;
    else
        ALContext_SetError(c, KZAL_INVALID_VALUE);
}

void Source_UnqueueProcessed(AudioContext* c, ALSource* s)
{
    while (s->buffersProcessed > 0 && s->queueHead) {
        ALBuffer* b = s->queueHead;
        s->queueHead = b->queueNext;
        if (s->queueHead)
            s->queueHead->queuePrev = nullptr;
        else
            s->queueTail = nullptr;
        // The links and the queued mark are cleared before the stream gets the buffer back,
        // because QueueOne skips a buffer that is still marked.
        b->queueNext = b->queuePrev = nullptr;
        b->queued = false;
        // A removed buffer may not stay current, since the stream can refill it. This also makes
        // the source wait for new data after a restart.
        if (s->currentBuffer == b) s->currentBuffer = nullptr;
        s->buffersQueued -= 1;
        s->buffersProcessed -= 1;
        if (s->stream) s->stream->TakeBackBuffer(int32_t(b->id));
        if (s->reportProcessed) c->processedBuffers[s->id].push_back(int32_t(b->id));
    }
    // Drops any count left over once the queue is empty, so that buffers queued later are not
    // taken for played ones.
    if (!s->queueHead) s->buffersProcessed = 0;
}

namespace {
bool ReadyToStart(const ALSource* s) { return s->state == KZAL_PENDING_START && s->currentBuffer; }

void TakePendingState(AudioContext* c, ALSource* s)
{
    // The pending state need not be playing: after a pause or a restart it can be another one, and
    // then the source stays out of the active set.
    s->state = s->pendingState;
    s->pendingState = 0;
    if (s->state == KZAL_PLAYING) ALContext_AddActive(c, s);
}
}  // namespace

void BufferNewData(AudioContext* c, ALSource* s)
{
    if (s->stream) {
        KzalStreamChunk chunk;
        while (s->stream && s->stream->NextFilledChunk(&chunk)) {
            // The samples are stored before the buffer joins the queue, so a newly queued buffer
            // does not offer its old data. The check after it clears the error, so the second
            // check reports only on queueing.
            kzalBufferStreamChunk(chunk);
            Audio_CheckALError("Buffering data", __FILE__, "BufferNewData", __LINE__);
            if (ALBuffer* b = ALContext_FindBuffer(c, uint32_t(chunk.bufferId))) {
                QueueOne(s, b);
                if (!s->currentBuffer) s->currentBuffer = s->queueHead;
            } else {
                ALContext_SetError(c, KZAL_INVALID_NAME);
            }
            Audio_CheckALError("Queueing buffer", __FILE__, "BufferNewData", __LINE__);
        }
    }
    // A source outside any group starts as soon as it has a current buffer.
    if (!s->master && s->linked.empty()) {
        if (ReadyToStart(s)) TakePendingState(c, s);
        return;
    }
    // A linked group is started from one of its members, not from the master's own call. The
    // master and each member must be waiting with a current buffer; one without data holds back
    // the rest.
    if (s->master && ReadyToStart(s)) {
        ALSource* m = s->master;
        if (!ReadyToStart(m)) return;
        for (ALSource* member : m->linked)
            if (!ReadyToStart(member)) return;
        // The group changes state in one pass. No lock is taken here, so the caller must hold the
        // context lock to keep a block from being mixed halfway through.
        TakePendingState(c, m);
        for (ALSource* member : m->linked) TakePendingState(c, member);
    }
}

// ---- Buffers ----

void kzalGenBuffers(int32_t count, int32_t* ids)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || count <= 0 || !ids) return;
    HostLock lock(c->lock);
    for (int32_t i = 0; i < count; ++i) {
        auto* b = new ALBuffer();
        // Unlike sources, each buffer is a new object with a new id. The other calls treat id 0 as
        // no buffer.
        b->id = uint32_t(c->nextBufferId++);
        b->listPrev = c->bufferTail;
        if (c->bufferTail)
            c->bufferTail->listNext = b;
        else
            c->bufferHead = b;
        c->bufferTail = b;
        ids[i] = int32_t(b->id);
    }
}

// Callers detach buffers from sources first; a buffer still current or queued on a source is
// detached here all the same, so the render thread can never read a freed buffer.
void kzalDeleteBuffers(int32_t count, const int32_t* ids)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || count <= 0 || !ids) return;
    HostLock lock(c->lock);
    for (int32_t i = 0; i < count; ++i) {
        ALBuffer* b = ids[i] ? ALContext_FindBuffer(c, uint32_t(ids[i])) : nullptr;
        if (!b) continue;
        // Walks sourceById rather than the listed sources, because a deleted source may still be
        // in the active set and refer to this buffer.
        for (ALSource* s : c->sourceById) {
            if (s->currentBuffer == b) {
                s->currentBuffer = nullptr;
                s->samplePosition = 0;
                s->sampleFraction = 0;
            }
            // A buffer does not record which source queued it, so each queue is searched until it
            // is found; clearing the mark then ends the search for the remaining sources.
            if (b->queued) {
                bool inQueue = false;
                for (ALBuffer* q = s->queueHead; q; q = q->queueNext)
                    if (q == b) inQueue = true;
                if (inQueue) {
                    if (b->queuePrev) b->queuePrev->queueNext = b->queueNext;
                    else s->queueHead = b->queueNext;
                    if (b->queueNext) b->queueNext->queuePrev = b->queuePrev;
                    else s->queueTail = b->queuePrev;
                    b->queueNext = b->queuePrev = nullptr;
                    b->queued = false;
                    s->buffersQueued -= 1;
                    // Keeps the processed count within the queue: with 3 queued and 3 processed,
                    // removing one leaves 2 and 2.
                    if (s->buffersProcessed > s->buffersQueued) s->buffersProcessed = s->buffersQueued;
                }
            }
        }
        // The buffer must leave the context's list before it is freed, or its neighbours would
        // keep pointers to deleted memory.
        if (b->listPrev) b->listPrev->listNext = b->listNext;
        else c->bufferHead = b->listNext;
        if (b->listNext) b->listNext->listPrev = b->listPrev;
        else c->bufferTail = b->listPrev;
        FreeBuffer(b);
    }
}

bool kzalIsBuffer(int32_t id)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || id == 0) return false;
    HostLock lock(c->lock);
    return ALContext_FindBuffer(c, uint32_t(id)) != nullptr;
}

void kzalBufferData(int32_t id, uint32_t format, const void* data, int32_t size, int32_t frequency)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    // A missing buffer is passed on as null, and StoreData sets KZAL_INVALID_VALUE for it.
    ALBuffer* b = id ? ALContext_FindBuffer(c, uint32_t(id)) : nullptr;
    StoreData(c, b, format, data, size, frequency);
}

void kzalBufferStreamChunk(const KzalStreamChunk& chunk)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    ALBuffer* b = chunk.bufferId ? ALContext_FindBuffer(c, uint32_t(chunk.bufferId)) : nullptr;
    // The map is set only after StoreData succeeds, since StoreData clears it. Only the pointer is
    // kept, so the map must live as long as the buffer uses it.
    if (StoreData(c, b, chunk.format, chunk.data, chunk.size, chunk.frequency)) {
        b->positionMap = chunk.positionMap;
        b->positionMapCount = chunk.positionMapCount;
    }
}

void kzalBufferName(int32_t id, const char* name)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    if (ALBuffer* b = id ? ALContext_FindBuffer(c, uint32_t(id)) : nullptr) b->name = name ? name : "";
}

void kzalBufferOwnData(int32_t id)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    HostLock lock(c->lock);
    // From here on, replacing the data or deleting the buffer frees the samples with KZAL_Free, so
    // they must come from the matching allocator. Call this after storing the data, which clears
    // the mark.
    if (ALBuffer* b = id ? ALContext_FindBuffer(c, uint32_t(id)) : nullptr) b->ownsData = true;
}

// The end is exclusive: a loop from 100 to 400 has 300 frames. The unsigned subtraction relies on
// the start not exceeding the end, which the loop setters maintain.
uint32_t ALBuffer_LoopLength(const ALBuffer* b) { return b->loopEnd - b->loopStart; }
