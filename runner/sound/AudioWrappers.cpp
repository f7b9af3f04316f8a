// The wrappers of sync groups, buffer sounds, play queues, audio input and the script-struct and
// map forms of the play request and of listener and input records.
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/ds/DS.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioGuard.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

// Checks script arguments, calls the audio layer for sync groups, buffer sounds, play queues and
// input, and turns script structs into play requests and layer records into ds_maps. Plain calls
// go straight through the guard helpers, while the buffer calls check their arguments first and
// raise script errors. The state shared here is each buffer's async reference count: a successful
// buffer sound or queued range adds one, and freeing the sound or calling Audio_ReleaseBufferRef
// takes one away. Map builders return -1 when their record cannot be fetched.
constexpr int32_t kBufferU8 = 1;
constexpr int32_t kBufferS16 = 4;
constexpr double kSmallestPitch = 2.2250738585072014e-308;

// The checks a buffer argument shares between buffer sounds and queued sounds; the buffer, or null
// after the script error.
IBuffer* CheckedBuffer(const char* prefix, int32_t bufferId)
{
    // Unknown id, then grow type, then no used bytes: the first failing test picks the message.
    // Callers pass the returned buffer's raw data pointer to the layer, so they must stop on null.
    IBuffer* b = Buffer_Get(bufferId);
    if (!b) {
        VM_Error("%s: invalid buffer id: %d\n", prefix, bufferId);
        return nullptr;
    }
    if (b->Type() == eBuffer_Grow) {
        VM_Error("%s: unsupported buffer type (buffer_grow)\n", prefix);
        return nullptr;
    }
    if (b->UsedSize() == 0) {
        VM_Error("%s: buffer with index %d is empty\n", prefix, bufferId);
        return nullptr;
    }
    return b;
}

// Both ends are accepted: 8000 and 48000 pass, 7999 and 48001 do not.
bool RateOk(int32_t rate) { return rate >= 8000 && rate <= 48000; }

void ReleaseAsyncRef(int32_t bufferId)
{
    // The buffer may already be gone when its sound or range ends; then there is no count left to
    // lower.
    IBuffer* b = Buffer_Get(bufferId);
    if (!b) return;
    // The count drops before the test: 1 becomes 0 silently, while 0 becomes -1, prints the
    // message and is put back to 0.
    if (--b->m_AsyncRefCount < 0) {
        KZ_DEBUG_PRINTF("Decrementing buffer ref count to less than zero\n");
        b->m_AsyncRefCount = 0;
    }
}

bool Member(KZObjectBase* s, const char* name, RValue* out)
{
    // A null struct counts as having no members, and `out` stays untouched on false, so callers
    // use it only after true.
    if (!s || !JS_HasProperty(s, name)) return false;
    JS_GetProperty(s, out, name);  // a bit copy: not ours to release
    return true;
}

double MemberReal(const RValue& v) { return RValue_AsReal(&v); }

}  // namespace

void Audio_ReleaseBufferRef(int32_t bufferId) { ReleaseAsyncRef(bufferId); }

// ---- Sync groups ----

int32_t Audio_SyncGroupCreate(bool looping)
{
    return AudioGuard_Get<int32_t>("Audio_SyncGroupCreate", -1,
                                   [&](int32_t* o) { return KZAL_SyncGroupCreate(looping ? 1 : 0, o); });
}
// Wrappers without a result use AudioGuard_Act, whose lambda only hands back the layer's status;
// those with a result use AudioGuard_Get, whose lambda also fills the out-value.
void Audio_SyncGroupFree(int32_t g) { AudioGuard_Act("Audio_SyncGroupFree", [&] { return KZAL_SyncGroupFree(g); }); }
int32_t Audio_SyncGroupAddSound(int32_t g, int32_t soundId)
{
    return AudioGuard_Get<int32_t>("Audio_SyncGroupAddSound", -1,
                                   [&](int32_t* o) { return KZAL_SyncGroupAddSound(g, soundId, o); });
}
void Audio_SyncGroupPlay(int32_t g) { AudioGuard_Act("Audio_SyncGroupPlay", [&] { return KZAL_SyncGroupPlay(g); }); }
void Audio_SyncGroupPause(int32_t g) { AudioGuard_Act("Audio_SyncGroupPause", [&] { return KZAL_SyncGroupPause(g); }); }
void Audio_SyncGroupResume(int32_t g)
{
    AudioGuard_Act("Audio_SyncGroupResume", [&] { return KZAL_SyncGroupResume(g); });
}
void Audio_SyncGroupStop(int32_t g) { AudioGuard_Act("Audio_SyncGroupStop", [&] { return KZAL_SyncGroupStop(g); }); }
double Audio_SyncGroupGetPlaybackPosition(int32_t g)
{
    // The layer reports the position as a float, which is widened to double on return.
    return AudioGuard_Get<float>("Audio_SyncGroupGetPlaybackPosition", 0.0f,
                                 [&](float* o) { return KZAL_SyncGroupGetPlaybackPosition(g, o); });
}
bool Audio_SyncGroupIsPlaying(int32_t g)
{
    return AudioGuard_Get<uint8_t>("Audio_SyncGroupIsPlaying", 0,
                                   [&](uint8_t* o) { return KZAL_SyncGroupIsPlaying(g, o); }) != 0;
}
bool Audio_SyncGroupIsPaused(int32_t g)
{
    return AudioGuard_Get<uint8_t>("Audio_SyncGroupIsPaused", 0,
                                   [&](uint8_t* o) { return KZAL_SyncGroupIsPaused(g, o); }) != 0;
}

// ---- Buffer sounds and play queues ----

int32_t Audio_BufferSoundCreate(int32_t bufferId, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels)
{
    // The guard comes before the argument checks, so with audio disabled or the layer not running
    // even bad arguments give -1 without a script error.
    if (!AudioGuard_Pass("Audio_BufferSoundCreate")) return -1;
    const char* p = "audio_create_buffer_sound";
    IBuffer* b = CheckedBuffer(p, bufferId);
    if (!b) return -1;
    if (format != kBufferU8 && format != kBufferS16) {
        VM_Error("%s: unsupported format (use buffer_u8 or buffer_s16)\n", p);
        return -1;
    }
    if (!RateOk(rate)) {
        VM_Error("%s: unsupported sample rate (use a value between 8kHz and 48kHz)\n", p);
        return -1;
    }
    if (offset < 0) {
        VM_Error("%s: offset cannot be a negative value\n", p);
        return -1;
    }
    // In 64 bits: offset + length must not wrap past the used size.
    if (int64_t(offset) + int64_t(length) > int64_t(b->UsedSize())) {
        // With 100 used bytes, offset 90 and length 10 reach exactly 100 and pass; length 20
        // reaches 110 and fails.
        VM_Error("%s: not enough data in buffer to create sound with offset %d length %d", p, offset, length);
        return -1;
    }
    if (channels > 2) {
        VM_Error("%s: channels should be audio_mono, audio_stereo, or audio_3d", p);
        return -1;
    }
    // The range check above lets these through: offset 10 with length -5 sums to 5, which fits
    // almost any buffer.
    if (length <= 0) {
        VM_Error("%s: length must be greater than zero", p);
        return -1;
    }
    int32_t sound = -1;
    // The buffer id travels with the data pointer so that KZAL_BufferSoundFree can report it back.
    // The result is judged by `sound`, which stays at -1 unless the layer writes an id.
    Audio_CheckError(KZAL_BufferSoundCreate(b->Data(), bufferId, format == kBufferU8 ? 1 : 2, rate, offset, length,
                                            channels, &sound));
    // Counted only once a sound exists, so a failed creation leaves the count as it was.
    // Audio_BufferSoundFree gives this reference back.
    if (sound >= 0) ++b->m_AsyncRefCount;
    return sound;
}

bool Audio_BufferSoundFree(int32_t soundId)
{
    if (!AudioGuard_Pass("Audio_BufferSoundFree")) return false;
    int32_t bufferId = -1;
    Audio_CheckError(KZAL_BufferSoundFree(soundId, &bufferId));
    // Still -1 when the layer named no buffer for this sound; there is then no reference to drop.
    if (bufferId < 0) return false;
    ReleaseAsyncRef(bufferId);
    return true;
}

int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels)
{
    if (!AudioGuard_Pass("Audio_QueueCreate")) return -1;
    // The order differs from Audio_BufferSoundCreate: channels, then rate, then format. With
    // several bad arguments, this decides which message the script sees.
    if (channels > 2) {
        VM_Error("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (!RateOk(rate)) {
        VM_Error("audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return -1;
    }
    if (format != kBufferU8 && format != kBufferS16) {
        VM_Error("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)");
        return -1;
    }
    int32_t queue = -1;
    Audio_CheckError(KZAL_QueueCreate(format == kBufferU8 ? 1 : 2, rate, channels, 1, &queue));
    return queue;
}

int32_t Audio_QueueBuffer(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length)
{
    if (!AudioGuard_Pass("Audio_QueueBuffer")) return -1;
    const char* p = "audio_queue_sound";
    // Format, rate and channels were fixed by Audio_QueueCreate, so only the buffer and its byte
    // range are checked here.
    IBuffer* b = CheckedBuffer(p, bufferId);
    if (!b) return -1;
    if (offset < 0) {
        VM_Error("%s: offset cannot be a negative value\n", p);
        return -1;
    }
    if (int64_t(offset) + int64_t(length) > int64_t(b->UsedSize())) {
        VM_Error("%s: not enough data in buffer to queue sound with offset %d and length %d", p, offset, length);
        return -1;
    }
    if (length <= 0) {
        VM_Error("%s: length must be greater than zero", p);
        return -1;
    }
    int32_t out = -1;
    // Success is judged by the status here. Each accepted range takes its own reference, so
    // queuing one buffer twice raises its count by two.
    if (Audio_CheckError(KZAL_QueueBuffer(queueId, b->Data(), bufferId, offset, length, &out)) != KZAL_OK) return -1;
    ++b->m_AsyncRefCount;
    return out;
}

bool Audio_QueueFree(int32_t queueId)
{
    if (!AudioGuard_Pass("Audio_QueueFree")) return false;
    if (Audio_CheckError(KZAL_QueueFree(queueId)) != KZAL_OK) return false;
    // Runs the tick's queue event step now, after the layer has accepted the free, instead of
    // waiting for the next tick.
    Audio_GenerateQueueEvents();
    return true;
}

int32_t Audio_QueueGetNumBuffers(int32_t queueId)
{
    return AudioGuard_Get<int32_t>("Audio_QueueGetNumBuffers", 0,
                                   [&](int32_t* o) { return KZAL_QueueGetNumBuffers(queueId, o); });
}

// ---- The play request from a script struct ----

void SoundPlayParams_FromStruct(KZObjectBase* s, SoundPlayParams* p)
{
    // Defaults must come first, since each read below only overwrites a member that is present.
    SoundPlayParams_Init(p);
    RValue m;
    if (Member(s, "sound", &m)) p->sound = RValue_AsInt32(&m);
    if (Member(s, "priority", &m)) p->priority = MemberReal(m);
    if (Member(s, "loop", &m)) p->loop = RValue_AsBool(&m) ? 1 : 0;
    if (Member(s, "gain", &m)) {
        const double g = MemberReal(m);
        // Written as "greater than" so that NaN, like a negative gain, ends up as 0.
        p->gain = g > 0.0 ? g : 0.0;
    }
    if (Member(s, "offset", &m)) {
        const double o = MemberReal(m);
        // Only exactly -1 passes through below zero: -0.5 becomes 0 and 2.5 stays 2.5.
        p->offset = o == -1.0 ? o : o > 0.0 ? o : 0.0;
    }
    if (Member(s, "pitch", &m)) {
        const double v = MemberReal(m);
        p->pitch = v > kSmallestPitch ? v : kSmallestPitch;
    }
    // An emitter wins over a position, which is then not read at all. Kind 2 is set even if the
    // emitter does not exist; only its mask is then left out.
    if (Member(s, "emitter", &m)) {
        p->kind = 2;
        p->emitter = RValue_AsInt32(&m);
        if (Audio_EmitterExists(p->emitter)) p->listenerMask = Audio_EmitterGetListenerMask(p->emitter);
    } else if (Member(s, "position", &m)) {
        p->kind = 1;
        // A position that is not an object still selects kind 1, but every read from the null
        // struct fails and the default coordinates and falloff stay.
        KZObjectBase* pos = m.Kind() == VALUE_OBJECT ? m.obj : nullptr;
        RValue c;
        if (Member(pos, "x", &c)) p->x = float(MemberReal(c));
        if (Member(pos, "y", &c)) p->y = float(MemberReal(c));
        if (Member(pos, "z", &c)) p->z = float(MemberReal(c));
        if (Member(pos, "falloff_ref", &c)) p->falloffRef = float(MemberReal(c));
        if (Member(pos, "falloff_max", &c)) p->falloffMax = float(MemberReal(c));
        if (Member(pos, "falloff_fac", &c)) p->falloffFactor = float(MemberReal(c));
        // The struct still owns what `c` last copied; unsetting the kind leaves nothing to release
        // when `c` goes out of scope.
        c.kind = VALUE_UNSET;
    }
    // Read last so that an explicit mask replaces the emitter's. Going through 64 bits keeps bit
    // 31: 4294967295 arrives with all 32 bits set.
    if (Member(s, "listener_mask", &m)) p->listenerMask = uint32_t(RValue_AsInt64(&m));
    m.kind = VALUE_UNSET;
}

// ---- Records as maps ----

int32_t Audio_ListenerGetInfoMap(int32_t index)
{
    KzalListenerInfo info{};
    if (!Audio_ListenerGetInfo(index, &info)) return -1;
    // Each pair is key, number, string, and a null string marks a numeric entry. A missing name
    // therefore becomes "" to remain a string.
    const DSMapPair pairs[] = {{"name", 0, info.name ? info.name : ""},
                               {"mask", double(info.mask), nullptr},
                               {"index", double(info.index), nullptr}};
    return DS_MapCreateFromPairs(3, pairs);
}

int32_t Audio_ListenerGetDataMap(int32_t index)
{
    KzalListenerData d{};
    if (!Audio_ListenerGetData(index, &d)) return -1;
    // The key order must match the order of `values`, as the loop pairs them by index: entry 7
    // stores values[7] under "lookat_y".
    static const char* const kKeys[12] = {"x",        "y",        "z",        "vx",   "vy",   "vz",
                                          "lookat_x", "lookat_y", "lookat_z", "up_x", "up_y", "up_z"};
    DSMapPair pairs[12];
    for (int i = 0; i < 12; ++i) pairs[i] = {kKeys[i], double(d.values[i]), nullptr};
    return DS_MapCreateFromPairs(12, pairs);
}

// ---- Audio input ----

int32_t Audio_InputGetCount()
{
    return AudioGuard_Get<int32_t>("Audio_InputGetCount", 0, [](int32_t* o) { return KZAL_InputGetCount(o); });
}

int32_t Audio_InputGetInfo(int32_t index)
{
    // The name doubles as the existence test: it stays null when the guard stops the call or the
    // layer fails, and no map is made.
    const char* name = AudioGuard_Get<const char*>("Audio_InputGetInfo", nullptr,
                                                   [&](const char** o) { return KZAL_InputGetName(index, o); });
    if (!name) return -1;
    // Only the name comes from the layer; the format, rate and channel entries are constants, the
    // same for each input.
    const DSMapPair pairs[] = {{"name", 0, name},
                               {"index", double(index), nullptr},
                               {"data_format", 4, nullptr},
                               {"sample_rate", 16000, nullptr},
                               {"channels", 0, nullptr}};
    return DS_MapCreateFromPairs(5, pairs);
}

int32_t Audio_InputStart(int32_t index)
{
    return AudioGuard_Get<int32_t>("Audio_InputStart", -1, [&](int32_t* o) { return KZAL_InputStart(index, o); });
}

int32_t Audio_InputStop(int32_t handle)
{
    if (!AudioGuard_Pass("Audio_InputStop")) return -1;
    // Any status other than KZAL_OK becomes -1, the same value as a call stopped by the guard, so
    // the caller cannot tell the two apart.
    return Audio_CheckError(KZAL_InputStop(handle)) == KZAL_OK ? 0 : -1;
}
