/*
 * Turns a play request into start parameters, decides whether the start is refused, and loads
 * accepted parameters into a reusable voice record and its source. PlayRequest_Validate belongs
 * before AudioVoice_Init, which fills the record and then lets ConfigureSource read the derived
 * gain, pitch, offset and bus back from it. Later loop changes are clipped, stored in the record
 * and sent on by one of two routes: a message to the decode worker for a decoded voice, a source
 * property for the others.
 */
#include "runner/kzal/main/AudioVoice.h"

#include <cmath>

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"

namespace {

// Voice ids count up for the whole run: never reset, so an id is never given twice.
uint32_t g_nextVoiceId = 400001;

// Layer errors name this code by a fixed source name and line per step, not by the build's path to
// this file, so that the report reads the same on every machine.
constexpr const char kVoiceErrorSource[] = "KZAL/src/Audio_Noise";
// The line argument is a fixed number chosen at the call, not __LINE__, so moving code does not
// change the reported number.
#define KZ_VOICE_CHECK(step, function, line) Audio_CheckALError(step, kVoiceErrorSource, function, line)

// The sound is looked up by id at every use rather than kept as a pointer, so callers must cope
// with null. The cast undoes the one in AudioVoice_Init, which turns a sound id of -1 into a large
// unsigned value.
AudioAsset* AssetOf(const AudioVoice* v) { return Audio_FindAsset(int32_t(v->soundId)); }

bool Usable(const AudioVoice* v) { return v->active && !v->stopping && v->slot >= 0; }

}  // namespace

void PlayRequest_FromParams(AudioStartParams* p, const SoundPlayParams& r)
{
    *p = AudioStartParams();
    p->kind = r.kind;
    p->position[0] = r.x;
    p->position[1] = r.y;
    p->position[2] = r.z;
    p->falloffRef = r.falloffRef;
    p->falloffMax = r.falloffMax;
    p->falloffFactor = r.falloffFactor;
    p->soundId = r.sound;
    // A failed lookup leaves null here or in the emitter below; PlayRequest_Validate is what turns
    // that into a refusal.
    p->asset = Audio_FindAsset(r.sound);
    p->emitterIndex = r.emitter;
    p->emitter = Audio_FindEmitter(r.emitter);
    p->priority = float(r.priority);
    p->loop = r.loop ? 1 : 0;
    p->gain = float(r.gain);
    p->offset = float(r.offset);
    p->pitch = float(r.pitch);
    p->listenerMask = r.listenerMask;
}

void PlayRequest_Init(AudioStartParams* p, int32_t soundId, float priority, bool loop)
{
    *p = AudioStartParams();
    // Fields not set here keep the defaults of the struct: kind 0 places the voice at the
    // listener, and offset -1 selects the sound's own start position.
    p->soundId = soundId;
    p->asset = Audio_FindAsset(soundId);
    p->priority = priority;
    p->loop = loop ? 1 : 0;
}

bool PlayRequest_Validate(const AudioStartParams& p)
{
    // True means refuse. A missing sound is refused without a message, while the cases below each
    // log one.
    if (!p.asset) return true;
    if (!AudioGroup_Manager().IsLoaded(int32_t(p.asset->group))) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Audio group for %s (%d) is not loaded\n", p.asset->name.c_str(),
                   int32_t(p.asset->group));
        return true;
    }
    // The request's emitter was looked up among the active ones: a freed emitter is not found.
    if (p.kind == 2 && !p.emitter) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: No emitter found for index %d\n", p.emitterIndex);
        return true;
    }
    if (p.kind == 2 && !p.emitter->active) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Emitter %d is inactive\n", p.emitterIndex);
        return true;
    }
    return false;
}

uint32_t AudioVoice_PeekNextId() { return g_nextVoiceId; }

void AudioVoice_Init(AudioVoice* v, const AudioStartParams& p)
{
    v->stopping = 0;
    // The id is taken before the source is set up, and it is the same value AudioVoice_PeekNextId
    // gave just before.
    v->voiceId = g_nextVoiceId++;
    v->soundId = uint32_t(p.soundId);
    v->priority = p.priority;
    // A play queue's voice is never marked as looping, even when the request asks for it.
    v->loop = p.loop && !(p.asset && p.asset->isPlayQueue) ? 1 : 0;
    // The gain rule of every gain setter: below 0 or not a number is silence (the source refuses
    // such a gain and would keep the one its last voice left).
    v->gain.Set(p.gain > 0.0f ? p.gain : 0.0f, 0.0);
    v->startOffset = p.offset;
    v->pitch = p.pitch;
    v->listenerMask = p.listenerMask;
    // The record is reused, so other kinds must clear the emitter; one left from the last sound
    // would still scale gain and pitch and choose the bus.
    v->emitter = p.kind == 2 ? p.emitter : nullptr;
    // Without a sound both points are 0, and a loop end of 0 stands for the end of the sound.
    v->loopStart = p.asset ? p.asset->loopStart : 0.0;
    v->loopEnd = p.asset ? p.asset->loopEnd : 0.0;
    // A play queue reserves its voice here without starting it: the slot's last sound must not
    // leave the voice marked as decoded (a stop would then go to the decoder).
    v->decoded = p.asset && p.asset->NeedsDecoder() ? 1 : 0;
    if (p.kind == 2 && p.emitter) p.emitter->AddVoice(v);
    // This comes last because it reads gain, pitch, start offset, bus and loop points from the
    // record filled above.
    ConfigureSource(v, p);
}

// The source belongs to the slot and still carries the settings of its last sound, so each setting
// that matters to the new one is written again. A sound that needs the decoder is tested first,
// then a play queue; everything else, including no sound at all, is set up as static.
void ConfigureSource(AudioVoice* v, const AudioStartParams& p)
{
    const int32_t src = AudioVoice_SourceId(v);
    const AudioAsset* a = p.asset;
    int32_t notify = 0, notifyLine = 235;
    if (a && a->NeedsDecoder()) {
        kzalSourcei(src, KZAL_SOURCE_TYPE, KZAL_STREAMING);
        KZ_VOICE_CHECK("Setting source type", "ConfigureSource", 247);
        // The source itself must not loop here: looping of a decoded voice is controlled through
        // messages to the decode worker.
        kzalSourcei(src, KZAL_LOOPING, 0);
        KZ_VOICE_CHECK("Setting source loop state", "ConfigureSource", 249);
        kzalSourcei(src, KZAL_BUFFER, 0);
        KZ_VOICE_CHECK("Setting source buffer", "ConfigureSource", 251);
        notifyLine = 253;
    } else if (a && a->isPlayQueue) {
        kzalSourcei(src, KZAL_SOURCE_TYPE, KZAL_STREAMING);
        KZ_VOICE_CHECK("Setting source type", "ConfigureSource", 239);
        // Only play queues ask for processed-buffer reports, since their played ranges are
        // recycled and may be announced as events.
        notify = 1;
        notifyLine = 241;
    } else {
        kzalSourcei(src, KZAL_SOURCE_TYPE, KZAL_STATIC);
        KZ_VOICE_CHECK("Setting source type", "ConfigureSource", 223);
        // A sound that has no buffer yet gives 0, which also removes the buffer of the slot's last
        // sound.
        kzalSourcei(src, KZAL_BUFFER, a && a->alBuffer > 0 ? a->alBuffer : 0);
        KZ_VOICE_CHECK("Setting source buffer", "ConfigureSource", 225);
        kzalSourcef(src, KZAL_SEC_OFFSET, AudioVoice_GetStartOffset(v));
        KZ_VOICE_CHECK("Setting source offset", "ConfigureSource", 227);
        kzalSourcei(src, KZAL_LOOPING, p.loop ? 1 : 0);
        KZ_VOICE_CHECK("Setting source loop state", "ConfigureSource", 229);
        kzalSourced(src, KZAL_LOOP_START, v->loopStart);
        KZ_VOICE_CHECK("Setting source loop start", "ConfigureSource", 231);
        kzalSourced(src, KZAL_LOOP_END, v->loopEnd);
        KZ_VOICE_CHECK("Setting source loop end", "ConfigureSource", 233);
    }
    // Written for every kind of sound, so that a source which last served a play queue stops
    // reporting.
    kzalSourcei(src, KZAL_REPORT_PROCESSED, notify);
    KZ_VOICE_CHECK("Setting buffer notifications", "ConfigureSource", notifyLine);
    kzalSourcef(src, KZAL_GAIN, AudioVoice_GetGain(v));
    KZ_VOICE_CHECK("Setting source gain", "ConfigureSource", 257);
    kzalSourcef(src, KZAL_PITCH, AudioVoice_GetPitch(v));
    KZ_VOICE_CHECK("Setting source pitch", "ConfigureSource", 259);
    kzalSourcep(src, KZAL_BUS, AudioVoice_GetBus(v));
    KZ_VOICE_CHECK("Setting source bus", "ConfigureSource", 261);
    // The listener mask is handed to the context instead of being set as a source property.
    AudioContext_SetStartListenerMask(int32_t(v->listenerMask));

    switch (p.kind) {
        case 0:
            kzalSourcef(src, KZAL_MAX_DISTANCE, 100000.0f);
            KZ_VOICE_CHECK("Setting source max distance", "ConfigureSource", 269);
            // A position of zero relative to the listener keeps a plain sound at the listener
            // wherever the listener moves, so it is neither panned nor weakened by distance.
            kzalSourcei(src, KZAL_SOURCE_RELATIVE, 1);
            KZ_VOICE_CHECK("Setting source relative", "ConfigureSource", 271);
            kzalSource3f(src, KZAL_POSITION, 0, 0, 0);
            KZ_VOICE_CHECK("Setting source position", "ConfigureSource", 273);
            kzalSource3f(src, KZAL_VELOCITY, 0, 0, 0);
            KZ_VOICE_CHECK("Setting source velocity", "ConfigureSource", 275);
            break;
        case 1:
        case 2: {
            const AudioEmitter* e = p.kind == 2 ? p.emitter : nullptr;
            // Without its emitter a kind 2 voice has no place to take, so the spatial settings
            // stay untouched; PlayRequest_Validate refuses such a start beforehand.
            if (p.kind == 2 && !e) break;
            // The steps add to this base: the rolloff step reports 289 for a point (279 + 10) and
            // 305 for an emitter (295 + 10).
            const int at = e ? 295 : 279;  // the error-report lines of the two kinds' steps
            // An emitter voice takes its falloff, position and velocity from the emitter and
            // ignores those in the start parameters. A point has no velocity of its own and gets
            // zero.
            kzalSourcef(src, KZAL_MAX_DISTANCE, e ? e->falloffMax : p.falloffMax);
            KZ_VOICE_CHECK("Setting source max distance", "ConfigureSource", at);
            kzalSourcei(src, KZAL_SOURCE_RELATIVE, 0);
            KZ_VOICE_CHECK("Setting source relative", "ConfigureSource", at + 2);
            const float* pos = e ? e->position : p.position;
            kzalSource3f(src, KZAL_POSITION, pos[0], pos[1], pos[2]);
            KZ_VOICE_CHECK("Setting source position", "ConfigureSource", at + 4);
            if (e)
                kzalSource3f(src, KZAL_VELOCITY, e->velocity[0], e->velocity[1], e->velocity[2]);
            else
                kzalSource3f(src, KZAL_VELOCITY, 0, 0, 0);
            KZ_VOICE_CHECK("Setting source velocity", "ConfigureSource", at + 6);
            kzalSourcef(src, KZAL_REFERENCE_DISTANCE, e ? e->falloffRef : p.falloffRef);
            KZ_VOICE_CHECK("Setting source reference distance", "ConfigureSource", at + 8);
            kzalSourcef(src, KZAL_ROLLOFF_FACTOR, e ? e->falloffFactor : p.falloffFactor);
            KZ_VOICE_CHECK("Setting source rolloff factor", "ConfigureSource", at + 10);
            kzalSourcei(src, KZAL_DISTANCE_MODEL, Audio_GetALDistanceModel());
            KZ_VOICE_CHECK("Setting source distance model", "ConfigureSource", at + 12);
            break;
        }
        default: break;
    }
}

float AudioVoice_GetGain(const AudioVoice* v)
{
    // A missing sound, emitter or group counts as a factor of 1. For example, a voice at 0.5, a
    // sound at 0.8, no emitter and a group at 0.5 give 0.2.
    float g = v->gain.Value();
    const AudioAsset* a = AssetOf(v);
    if (a) g *= a->gain.Value();
    if (v->emitter) g *= v->emitter->gain;
    if (a) {
        if (AudioGroup* group = AudioGroup_Manager().Find(int32_t(a->group))) g *= group->Gain();
    }
    return g;
}

float AudioVoice_GetPitch(const AudioVoice* v)
{
    const AudioAsset* a = AssetOf(v);
    // With a sound pitch of 2, a voice pitch of 3 and no emitter the product is 6: an ordinary
    // voice keeps it, a decoded one is cut to 4 and logs both messages.
    const float p = (a ? a->pitch : 1.0f) * v->pitch * (v->emitter ? v->emitter->pitch : 1.0f);
    const float hi = v->decoded ? 4.0f : 256.0f;
    float c = p;
    if (!(c >= 0.00390625f)) c = 0.00390625f;  // NaN too
    if (c > hi) c = hi;
    // A value that is not a number differs from everything, so replacing it with the lower limit
    // is reported too.
    if (c != p) {
        KZAL_Print(KZAL_LOG_WARNING, "Warning: Source pitch was clipped to %f\n", double(c));
        if (v->decoded && c == 4.0f)
            KZAL_Print(KZAL_LOG_HINT, "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n");
    }
    return c;
}

float AudioVoice_GetStartOffset(const AudioVoice* v)
{
    // Exactly -1 is the marker for using the sound's start position, and float holds it exactly,
    // so a plain comparison is enough. If the sound is gone as well, the offset is 0.
    if (v->startOffset != -1.0f) return v->startOffset;
    const AudioAsset* a = AssetOf(v);
    return a ? a->startPosition : 0.0f;
}

AudioMixBus* AudioVoice_GetBus(const AudioVoice* v)
{
    // The emitter's own bus wins, then the main bus; the result is null when there is no main mix
    // bus either.
    if (v->emitter && v->emitter->bus) return v->emitter->bus;
    AudioBusManager* m = Audio_MainMixBus();
    return m ? &m->MainBus() : nullptr;
}

uint32_t AudioVoice_GetListenerMask(const AudioVoice* v) { return v->listenerMask; }
bool AudioVoice_IsLooping(const AudioVoice* v) { return Usable(v) && v->loop; }
double AudioVoice_GetLoopStart(const AudioVoice* v) { return Usable(v) ? v->loopStart : 0.0; }
double AudioVoice_GetLoopEnd(const AudioVoice* v) { return Usable(v) ? v->loopEnd : 0.0; }

void AudioVoice_SetLoopStart(AudioVoice* v, double x)
{
    if (!Usable(v)) return;
    // Negative values and values that are not a number become 0, and the comparison below then
    // sees a difference and logs it.
    double a = x > 0.0 ? x : 0.0;
    if (a != x) {
        KZAL_Print(KZAL_LOG_WARNING, "Warning: Loop start was clipped to %f as it cannot be negative (%f)\n", 0.0, x);
    } else {
        // Without a loop end of its own the sound's duration bounds the start; a duration not
        // known yet (below 0) bounds nothing, as for the loop end, so the start never goes negative.
        const AudioAsset* asset = AssetOf(v);
        // With a loop end of 5, a start of 7 becomes 5. With a loop end of 0 and a duration of 10,
        // a start of 12 becomes 10. Without a loop end and without a sound the bound is 0.
        const double e = v->loopEnd > 0.0 ? v->loopEnd : asset ? asset->duration : 0.0;
        if (e >= 0.0 && a > e) {
            a = e;
            KZAL_Print(KZAL_LOG_WARNING,
                       "Warning: Loop start (%f) was clipped to %f as it cannot be greater than the loop end (%f)\n", x,
                       a, e);
        }
    }
    // The clipped value is stored first, because AudioVoice_GetLoopStart and the lower bound in
    // AudioVoice_SetLoopEnd read it from the record whichever route follows.
    v->loopStart = a;
    if (v->decoded) {
        AudioStreamingSystem_PostMessage(int32_t(v->voiceId), {kDecodeLoopStart, a});
    } else {
        kzalSourced(AudioVoice_SourceId(v), KZAL_LOOP_START, a);
        KZ_VOICE_CHECK("Setting source loop start", "SetLoopStart", 139);
    }
}

void AudioVoice_SetLoopEnd(AudioVoice* v, double x)
{
    if (!Usable(v)) return;
    // Zero or less means no loop end of its own, so the loop start does not bound it. With a loop
    // start of 3, an end of 2 is raised to 3, -1 becomes 0 with a warning, and 0 is stored as it
    // is.
    const double lower = x <= 0.0 ? 0.0 : v->loopStart;
    double c = x > lower ? x : lower;
    if (c != x) {
        KZAL_Print(KZAL_LOG_WARNING,
                   "Warning: Loop end (%f) was clipped to %f as it cannot be less than the loop start (%f)\n", x, c,
                   lower);
    } else {
        // An unknown duration (below 0) cannot bound the loop end.
        const AudioAsset* asset = AssetOf(v);
        // With a duration of 10, an end of 12 becomes 10.
        if (asset && asset->duration >= 0.0 && x > asset->duration) {
            c = asset->duration;
            KZAL_Print(KZAL_LOG_WARNING,
                       "Warning: Loop end (%f) was clipped to %f as it cannot be greater than the duration\n", x, c);
        }
    }
    v->loopEnd = c;
    // A decoded voice loops inside its decoding task, which is found by voice id, so the change is
    // posted there and the source is left alone.
    if (v->decoded) {
        AudioStreamingSystem_PostMessage(int32_t(v->voiceId), {kDecodeLoopEnd, c});
    } else {
        kzalSourced(AudioVoice_SourceId(v), KZAL_LOOP_END, c);
        KZ_VOICE_CHECK("Setting source loop end", "SetLoopEnd", 201);
    }
}

void AudioVoice_SetLoopState(AudioVoice* v, bool on)
{
    if (!Usable(v)) return;
    // The flag is kept in the record because AudioVoice_IsLooping answers from it rather than
    // asking the source or the worker.
    v->loop = on ? 1 : 0;
    if (v->decoded) {
        // The command carries its value as a double, so on and off travel as 1.0 and 0.0.
        AudioStreamingSystem_PostMessage(int32_t(v->voiceId), {kDecodeLoopState, on ? 1.0 : 0.0});
    } else {
        kzalSourcei(AudioVoice_SourceId(v), KZAL_LOOPING, on ? 1 : 0);
        KZ_VOICE_CHECK("Setting source loop state", "SetLoopState", 97);
    }
}
