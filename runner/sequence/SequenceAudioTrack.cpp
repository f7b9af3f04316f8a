// Audio tracks and audio-effect tracks: sounds of audio keys on the instance's emitters, the bus of
// an audio track and the effects in its slots.
#include "runner/kzal/bus/AudioEffect.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/run/Console.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceAudio.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sound/AudioBuses.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/Error.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int32_t kBusSlots = AudioBusStruct::kSlots;

// Effect type by subType 35-45.
constexpr int32_t kEffectTypes[] = {
    kAudioEffect_Bitcrusher, kAudioEffect_Compressor, kAudioEffect_Delay,  kAudioEffect_Gain,
    kAudioEffect_HiShelf,    kAudioEffect_HPF2,       kAudioEffect_LoShelf, kAudioEffect_LPF2,
    kAudioEffect_PeakEQ,     kAudioEffect_Reverb1,    kAudioEffect_Tremolo};

// The tables of the twelve effect types in the tracks' form, made once.
std::vector<SequenceAudioParam> g_effectTables[kAudioEffect_Count];

// A type's table is filled on the first request for it, and later calls hand out the same storage,
// so the returned pointer stays good as long as nothing adds to a filled table. A type outside 0
// to kAudioEffect_Count - 1 gives an empty result.
SequenceAudioParamTable EffectParams(KZObjectBase* effect)
{
    const int32_t type = static_cast<AudioEffectStruct*>(effect)->type;
    if (type < 0 || type >= kAudioEffect_Count) return {};
    std::vector<SequenceAudioParam>& table = g_effectTables[type];
    if (table.empty())
        for (int32_t i = 0; i < AudioEffect_ParamCount(type); ++i)
            if (const AudioEffectParamInfo* p = AudioEffect_ParamInfo(type, i))
                table.push_back({p->name, p->minimum, p->maximum, p->defaultValue, p->integer});
    return {table.data(), int32_t(table.size())};
}

// The audio track's bus, made on first need; null when the audio layer gives none.
AudioBusStruct* TrackBus(CSequenceAudioTrack* track, bool create)
{
    if (!track->bus && create)
        if (AudioBusStruct* bus = Audio_BusCreate()) track->SetBus(bus);
    return static_cast<AudioBusStruct*>(track->bus);
}

// Voice -1 means that the entry plays nothing. Setting it here is what lets EvaluateAudioTrack
// start the sound again within the same step after a reversal.
void StopSound(AudioTrackEntry& entry, AudioBusStruct* bus)
{
    Audio_SoundStop(entry.voice);
    entry.voice = -1;
    if (bus) Audio_BusClearEmitters(bus);
}

// The effects of the track's audio-effect children into slots 7, 6, ... in child order; the
// slots below the last one filled are emptied and the emitter is routed to the bus.
void AssignEffects(CSequenceAudioTrack* track, int32_t emitter)
{
    // The highest slot still free; it counts down as effects are placed.
    int32_t next = kBusSlots - 1;
    for (CSequenceBaseTrack* c = track->firstSubTrack; c; c = c->next) {
        if (c->type != TRACK_TYPE_AUDIO_EFFECT) continue;
        auto* effect = static_cast<AudioEffectStruct*>(static_cast<CSequenceAudioEffectTrack*>(c)->effect);
        if (!effect) continue;
        // The bus is made only once a child with an effect turns up, so a track without effects
        // gets none from here and leaves at the null test after the loop.
        AudioBusStruct* bus = TrackBus(track, true);
        if (!bus) return;
        if (next < 0) {
            // A runtime error: in a game it ends the step here, the effects already placed stay.
            VM_Error("Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                     kBusSlots);
            // When VM_Error returns, next is -1 here: the clearing loop below does nothing and the
            // emitter is still routed to the bus.
            break;
        }
        // The slot is compared first, since this runs at each evaluation of a sounding key and an
        // unchanged effect needs no new SetEffect.
        if (bus->GetEffect(uint32_t(next)) != effect) bus->SetEffect(uint32_t(next), effect);
        --next;
    }
    AudioBusStruct* bus = TrackBus(track, false);
    if (!bus) return;
    // With two effects placed in slots 7 and 6, next is 5 and slots 5 to 0 are emptied, which
    // drops effects left by children that are gone or moved up.
    for (int32_t s = next; s >= 0; --s)
        if (bus->GetEffect(uint32_t(s))) bus->SetEffect(uint32_t(s), nullptr);
    if (Audio_EmitterGetBus(emitter) != bus) Audio_EmitterSetBus(emitter, bus);
}
} // namespace

void Sequence_InstallAudioParamTables() { Sequence_AudioServices().effectParams = EffectParams; }

// Starts, restarts, updates or stops the sound of every key in the track's store. The caller must
// already have the track on the path stack, because the cache entry of a key is found by the whole
// path of track, keyframe and key. A key without a cache entry is skipped; none is added here.
void EvaluateAudioTrack(CSequence* sequence, CSequenceInstance* instance, TrackEvalNode* node,
                        const Matrix4x4& transform, CSequenceBaseTrack* t, float head, float previousHead,
                        float direction)
{
    if (!sequence || !instance || !node || !t || t->type != TRACK_TYPE_AUDIO) return;
    auto* track = static_cast<CSequenceAudioTrack*>(t);
    // Cleared first, so that a step without an active key leaves the node naming no emitter and no
    // sound.
    node->emitterIndex = -1;
    node->soundIndex = -1;
    IKeyframeStore* store = track->GetEffectiveKeyframeStore();
    if (!store || store->keyClass != KEY_CLASS_AUDIO) return;
    const float x = transform.m[12], y = transform.m[13];
    const double gain = double(node->gain) * instance->volume * sequence->volume;
    // No keyframe has index -1, so a finished or paused instance or a hidden track stops every
    // sound in the loop below.
    const int32_t active = instance->finished || instance->paused || !track->IsVisible()
                               ? -1
                               : store->FindKeyframeAt(head, sequence->length);
    // The walk covers all keyframes, not just the active one, because the sound of a keyframe the
    // head has left must be stopped too.
    for (int32_t k = 0; k < store->count; ++k) {
        KeyframeBase* keyframe = store->items[k];
        SequencePathScope keyframeScope(keyframe);
        keyframe->channels->ForEach([&](auto& e) {
            auto* key = static_cast<CAudioTrackKey*>(e.value);
            SequencePathScope keyScope(key);
            const int32_t slot = instance->audioCache.Find(SequencePathStack::View());
            if (slot < 0) return;
            AudioTrackEntry& entry = instance->audioCache.ValueAt(slot);
            AudioBusStruct* bus = static_cast<AudioBusStruct*>(track->bus);
            if (k != active) {
                if (entry.voice != -1) StopSound(entry, bus);
                return;
            }
            // A reversal of direction or a jump back (a loop's wrap) restarts the sound.
            if (entry.voice != -1 &&
                (float(entry.direction) * direction < 0.0f || (head - previousHead) * float(entry.direction) < 0.0f))
                StopSound(entry, bus);
            // Also reached right after the stop above. Example: stored direction 1 and a head that
            // wraps from 58 to 2 give (2 - 58) * 1 = -56, so the sound is stopped and starts again
            // here at its new offset.
            if (entry.voice == -1) {
                entry.direction = int32_t(std::trunc(direction));
                // A bus that exists already is attached before the sound starts. A track without
                // one gets it from AssignEffects below, after the start.
                if (bus) Audio_EmitterSetBus(entry.emitter, bus);
                SoundPlayParams play;
                SoundPlayParams_Init(&play);
                play.kind = 2;
                play.emitter = entry.emitter;
                play.sound = key->soundIndex;
                play.priority = 1.0;
                play.loop = key->playbackMode == 1 ? 1 : 0;
                // Forward, the offset is the distance from the keyframe's start; otherwise it is
                // the distance from its last frame back to the head. Example: frame 10, length 20
                // and head 25 give 15 forward and 20 - 1 + 10 - 25 = 4 backward.
                double offset = entry.direction > 0
                                    ? double(head) - keyframe->frame
                                    : std::max(0.0, double(keyframe->length) - 1.0 + keyframe->frame - head);
                const double rate = double(instance->speedScale) * sequence->playbackSpeed;
                // Turns frames into playing time: 15 frames at speedScale 1 and playbackSpeed 60
                // become 0.25. The test keeps a rate of zero out of the division.
                if (rate > 0.0) offset /= rate;
                play.offset = offset;
                Audio_EmitterSetPosition(entry.emitter, x, y, 0.0);
                entry.voice = Audio_SoundPlay(play);
            }
            // If the start gave -1, the settings are skipped and the next evaluation tries to
            // start the sound again.
            if (entry.voice != -1 && Audio_EmitterExists(entry.emitter)) {
                Audio_EmitterSetGain(entry.emitter, gain);
                Audio_EmitterSetPitch(entry.emitter, node->pitch);
                Audio_EmitterSetFalloff(entry.emitter, node->falloffRef, node->falloffMax, node->falloffFactor);
                Audio_EmitterSetPosition(entry.emitter, x, y, 0.0);
                AssignEffects(track, entry.emitter);
            }
            // With several keys in the active keyframe, the node ends up with the values of the
            // last one visited.
            node->emitterIndex = entry.emitter;
            node->soundIndex = entry.voice;
        });
    }
}

// Evaluates one effect child into the audio layer: the bus kind drives two bus parameters, kinds
// 35 to 45 drive an effect that is made on first need and then kept on the child track.
void Sequence_ApplyAudioEffectTrack(CSequenceBaseTrack* parent, CSequenceBaseTrack* child, float head, float length)
{
    // An effect track under anything but an audio track has no bus to work on.
    if (!parent || parent->type != TRACK_TYPE_AUDIO || !child || child->type != TRACK_TYPE_AUDIO_EFFECT) return;
    auto* track = static_cast<CSequenceAudioTrack*>(parent);
    auto* fx = static_cast<CSequenceAudioEffectTrack*>(child);
    const int32_t st = child->subType;
    if (st == kAudioEffectSubTypeBus) {
        AudioBusStruct* bus = TrackBus(track, true);
        if (!bus) return;
        for (int32_t i = 0; i < 2; ++i) {
            // The current value goes in as the starting value, so a channel without a value writes
            // back what the bus already had.
            float v = float(bus->params[i]);
            Sequence_EvaluateLinkedChannel(child, i, head, length, v);
            bus->SetParam(i, v);
        }
        return;
    }
    if (st < 35 || st > 45) return;
    if (!fx->effect) {
        // The index relies on kEffectTypes having the order of the subType numbers: 42 - 35 = 7
        // picks kAudioEffect_LPF2, which matches the name audioEffect_lpf2.
        AudioEffectStruct* effect = Audio_EffectStructCreate(kEffectTypes[st - 35], nullptr);
        if (!effect) return;
        fx->SetEffect(effect);
        if (AudioBusStruct* bus = TrackBus(track, true)) {
            // Takes the highest empty slot, so with 7 and 6 in use the effect goes to 5.
            // AssignEffects puts the slots into child order when a key sounds.
            int32_t slot = kBusSlots - 1;
            while (slot >= 0 && bus->GetEffect(uint32_t(slot))) --slot;
            if (slot >= 0) bus->SetEffect(uint32_t(slot), effect);
            else
                VM_Error("Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                         kBusSlots);
        }
    }
    auto* effect = static_cast<AudioEffectStruct*>(fx->effect);
    // Channel i of the track drives parameter i of the effect, and a channel without a value
    // leaves its parameter as it was.
    for (int32_t i = 0; i < int32_t(effect->params.size()); ++i) {
        float v = float(effect->params[size_t(i)]);
        Sequence_EvaluateLinkedChannel(child, i, head, length, v);
        effect->SetParam(i, v);
    }
}
