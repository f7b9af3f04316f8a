// The audio layer's one context: listener state, all sources, the set of sources being mixed, the
// ids of sources that finished since the host last looked, the buffer list and the processed-buffer
// record of play queues; and the source and buffer records themselves.
//
// The layer's start-up creates the context, makes it current and opens the output device; at
// shutdown it clears the current context and destroys it. The source, buffer and listener calls
// (KzalSources.h, KzalListener.h) and the mixer (AudioMixer.h) work on the current context under
// its lock.
//
// Locks: the context lock (re-entrant) guards every field from `lock` on; the mixer holds the bus
// manager's lock first, then this one. The current-context pointer is written only at start-up and
// shutdown.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/KZOpenAL.h"

class AudioMixBus;
class ALCdevice_struct;
struct ALSource;

// One entry of a streamed buffer's position map: the buffer frame where a run of stream frames
// starts.
struct KzalPositionMapEntry {
    uint32_t bufferFrame;
    int64_t streamFrame;
};

// A chunk of decoded stream data ready to become a buffer's contents.
struct KzalStreamChunk {
    int32_t bufferId = 0;
    uint32_t format = 0;
    int32_t frequency = 0;
    int32_t size = 0;  // bytes
    const void* data = nullptr;
    const KzalPositionMapEntry* positionMap = nullptr;  // owned by the stream
    uint32_t positionMapCount = 0;
};

// What a streaming source holds under KZAL_STREAM: a counted reference to the object that decodes
// into chunks (the buffer queue of streamed sounds). Called with the context lock held.
class IKzalSourceStream {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // Puts every filled chunk back for refilling (a restart or seek of the source).
    virtual void Reset() = 0;
    // The buffer of this id was played out: its chunk may be refilled.
    virtual void TakeBackBuffer(int32_t bufferId) = 0;
    // The next filled chunk, or false when none is ready.
    virtual bool NextFilledChunk(KzalStreamChunk* chunk) = 0;

protected:
    ~IKzalSourceStream() = default;
};

struct ALBuffer {
    ALBuffer* listNext = nullptr;  // the context's buffer list
    ALBuffer* listPrev = nullptr;
    ALBuffer* queueNext = nullptr;  // the queue of the source that holds it (at most one queue)
    ALBuffer* queuePrev = nullptr;
    bool queued = false;  // in some source's queue
    const void* data = nullptr;
    uint32_t size = 0;  // bytes
    uint32_t format = 0;
    int32_t frequency = 0;
    uint32_t loopStart = 0;  // frames
    uint32_t loopEnd = 0;
    uint32_t length = 0;
    bool ownsData = false;  // data is freed with the buffer through KZAL_Free
    uint32_t id = 0;
    std::string name;
    const KzalPositionMapEntry* positionMap = nullptr;  // streamed buffers only; owned by the stream
    uint32_t positionMapCount = 0;
};

struct ALSource {
    ALBuffer* queueHead = nullptr;
    ALBuffer* queueTail = nullptr;
    IKzalSourceStream* stream = nullptr;  // counted reference
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    bool reportProcessed = false;
    uint32_t listenerMask = 1;
    int32_t id = 0;
    int32_t state = KZAL_INITIAL;
    int32_t pendingState = 0;
    bool firstMix = false;
    bool flat = false;
    float prevGains[10] = {};  // nine channel gains and the pitch factor of the previous mix
    int64_t startTime = 0;     // ns on the layer's clock
    int32_t framesThisBlock = 0;  // frames mixed in the current block when it started inside it
    float pitch = 1.0f;
    float currentGain = 1.0f;
    float targetGain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;
    bool looping = false;
    int32_t distanceModel = KZAL_INVERSE_DISTANCE_CLAMPED;
    uint32_t samplePosition = 0;  // frames in the current buffer
    uint32_t sampleFraction = 0;  // 14 bits
    float dopplerFactor = 1.0f;
    ALBuffer* currentBuffer = nullptr;
    int32_t sourceType = KZAL_UNDETERMINED;
    float lastPitchFactor = 0.0f;
    AudioMixBus* bus = nullptr;  // set to the main bus on first use by the mixer
    ALSource* master = nullptr;  // of a linked start
    std::vector<ALSource*> linked;  // sources whose master this is
    // Bookkeeping of the containers (not part of the visible state).
    int32_t activeIndex = -1;  // index in the context's active set, -1 when not in it
    bool listed = false;       // in the source list (false once deleted)
};

struct AudioContext {
    int32_t lastError = 0;
    int32_t distanceModel = KZAL_INVERSE_DISTANCE;
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerAt[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    int32_t startListenerMask = 1;
    HostMutex lock;
    std::vector<ALSource*> sources;        // every live source, in list order
    std::vector<ALSource*> sourceById;     // every record made, at id - 1
    std::vector<ALSource*> freedSources;   // deleted records, reused by the next generation
    int32_t nextSourceId = 1;
    std::vector<ALSource*> active;         // the sources the mixer visits (playing or stopping)
    std::vector<int32_t> finishedIds;      // finished since the last hand-over
    std::unordered_map<int32_t, std::deque<int32_t>> processedBuffers;  // play queues' used buffers
    ALBuffer* bufferHead = nullptr;
    ALBuffer* bufferTail = nullptr;
    int32_t nextBufferId = 1;
    void* owner = nullptr;
    ALCdevice_struct* device = nullptr;    // the output device (owned by the layer)
    // Where the finished ids go at the end of each advance (the end-of-playback queue); without a
    // handler they stay in finishedIds. Called with the context lock held, on the render thread.
    void (*onFinished)(void* user, const int32_t* ids, size_t count) = nullptr;
    void* onFinishedUser = nullptr;
};

// ---- Context ----
AudioContext* AudioContext_Create(void* owner);
void AudioContext_Destroy(AudioContext* context);  // null does nothing; frees sources and buffers
AudioContext* AudioContext_GetCurrent();
bool AudioContext_SetCurrent(AudioContext* context);
// With a current context: the listener mask every later start copies into its source.
void AudioContext_SetStartListenerMask(int32_t mask);
void* AudioContext_GetOwner(AudioContext* context);
void AudioContext_SetOwner(AudioContext* context, void* owner);
// Run when a source reaches its end or is stopped (caller holds the context lock): a streaming
// source gives back its queued buffers and drops its stream, any other source forgets its current
// buffer; stopped, position 0, type undetermined, no bus, no master; its linked sources lose their
// master; it leaves the active set; its id is appended to the finished ids.
void AudioContext_SourceFinished(AudioContext* context, ALSource* source);
// Moves the finished ids out (context lock taken here).
void AudioContext_TakeFinished(AudioContext* context, std::vector<int32_t>* out);
// The oldest buffer id a play-queue source has used up, or false (context lock taken here).
bool AudioContext_TakeProcessedBuffer(AudioContext* context, int32_t sourceId, int32_t* bufferId);

// The start time stamp given to every source started until the next update (ns, the layer's
// clock); set once per audio update by the layer's tick.
void KZAL_SetNextStartTime(int64_t ns);
int64_t KZAL_NextStartTime();

// ---- Errors ----
// Records an error in the context (when given) and in the process-wide value.
void ALContext_SetError(AudioContext* context, int32_t error);
// The process-wide error, cleared by the read.
int32_t kzalGetError();
const char* kzalGetErrorString(int32_t error);

// ---- Internal to the core (context lock held) ----
ALSource* ALContext_FindSource(AudioContext* context, int32_t id);
ALBuffer* ALContext_FindBuffer(AudioContext* context, uint32_t id);
void ALContext_AddActive(AudioContext* context, ALSource* source);
void ALContext_RemoveActive(AudioContext* context, ALSource* source);
// Stop at once (the finishing step above).
void ALContext_StopSource(AudioContext* context, ALSource* source);
