// The bus engine: every source is mixed into a bus; a bus runs up to eight effects in slot order
// over its float buffer, then its own gain stage, and every bus is summed into the main bus, whose
// result is the output of the mix.
//
// One AudioBusManager exists per running audio layer (made by the layer's start-up, destroyed at
// shutdown); it holds the main bus (id 0), the other buses in creation order and the scratch
// buffer the mixer resamples sources into. The mixer (runner/kzal/openal/AudioMixer.h) reaches it
// through Audio_MainMixBus().
//
// Locks: the manager lock guards the bus list, the emitter lists and the effect slots. The mixer
// holds it for the whole mix and then takes the context lock: the order is always manager lock,
// then context lock. FindBus and the bypass and gain accessors read without the lock (their fields
// are relaxed atomics).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runner/kzal/bus/AudioBuffer.h"
#include "runner/kzal/bus/AudioEffect.h"
#include "runner/kzal/host/KzalHost.h"

struct AudioEmitter;  // the audio layer's emitter record (sound records and voices)

constexpr int32_t kAudioBusSlots = 8;

class AudioMixBus {
public:
    explicit AudioMixBus(int32_t id) : m_id(id) {}
    AudioMixBus(const AudioMixBus&) = delete;
    AudioMixBus& operator=(const AudioMixBus&) = delete;

    int32_t Id() const { return m_id; }

    // Shared reference to the effect in a slot; empty for a slot above 7.
    std::shared_ptr<AudioEffect> GetSlot(uint32_t slot) const;
    // Slots 0 to 7: replaces the slot's reference under the manager lock (the old effect goes when
    // its last reference does). Any other slot only drops the given reference.
    void SetSlot(uint32_t slot, std::shared_ptr<AudioEffect> effect);

    bool GetBypass() const { return m_bypass.load(std::memory_order_relaxed); }
    void SetBypass(bool bypass) { m_bypass.store(bypass, std::memory_order_relaxed); }
    // The gain stage's target gain.
    double GetGain() const { return m_gainStage.TargetGain(); }
    // Clamped to [0, largest double]; target and current together, so it takes effect at once.
    void SetGain(double gain) { m_gainStage.SetGain(gain); }
    // Bus parameter 0 is bypass (any non-zero value sets it), 1 is gain; others are ignored.
    void SetParam(int32_t index, double value);
    double GetParam(int32_t index) const;

    // Emitter membership (kept by the emitters' bus moves; the manager lock must be held).
    void AddEmitter(AudioEmitter* emitter);
    void RemoveEmitter(AudioEmitter* emitter);
    bool HasEmitter(const AudioEmitter* emitter) const;
    size_t EmitterCount() const { return m_emitters.size(); }
    const std::vector<AudioEmitter*>& Emitters() const { return m_emitters; }

    AudioBuffer& Buffer() { return m_buffer; }
    GainEffect& GainStage() { return m_gainStage; }

private:
    friend class AudioBusManager;
    // Runs the slots 0 to 7 (non-empty ones) and then the gain stage over the bus buffer.
    void Process(int32_t channels, int32_t frames);

    int32_t m_id;
    std::atomic<bool> m_bypass{false};
    GainEffect m_gainStage;
    std::array<std::shared_ptr<AudioEffect>, kAudioBusSlots> m_slots;
    AudioBuffer m_buffer;
    std::vector<AudioEmitter*> m_emitters;
    class AudioBusManager* m_manager = nullptr;
};

class AudioBusManager {
public:
    AudioBusManager();
    ~AudioBusManager();
    AudioBusManager(const AudioBusManager&) = delete;
    AudioBusManager& operator=(const AudioBusManager&) = delete;

    HostMutex& Lock() { return m_lock; }
    AudioMixBus& MainBus() { return m_main; }

    // Under the manager lock: a new bus (ids from one counter: the main bus 0, then 1, 2, ...,
    // never reused) appended to the bus list. Answers its id.
    int32_t CreateBus();
    // For a bus of the list (never the main bus): under the manager lock, every emitter routed to
    // it moves to the main bus, then the record leaves the list; it is destroyed (its slots release
    // their effects) after the lock is let go, when no block can reach it. False when not listed.
    bool DestroyBus(AudioMixBus* bus);
    // Routes the emitter to the bus (nothing when it is already there): under the manager lock, off
    // its old bus's list and onto the new one's, then the emitter points its voices' sources there.
    void MoveEmitter(AudioEmitter* emitter, AudioMixBus* bus);
    void MoveEmitterToMain(AudioEmitter* emitter) { MoveEmitter(emitter, &m_main); }
    // The main bus when the id is its id, else the first bus of the list with the id, else null.
    AudioMixBus* FindBus(int32_t id);
    const std::vector<std::unique_ptr<AudioMixBus>>& Buses() const { return m_buses; }

    // Sizes (and clears) the scratch buffer to (source channels, frames) and the main bus and every
    // bus to (output channels, frames). Allocates only when a buffer grows.
    void PrepareBuffers(int32_t sourceChannels, int32_t outputChannels, int32_t frames);
    // The render step, after the mixer has added every source into the buffer of its bus:
    //  1. each bus of the list, in creation order: unless bypassed and when it has at least one
    //     emitter, its slots then its gain stage; in any case it is added into the main bus;
    //  2. the main bus, unless bypassed: its slots, then its gain stage (with or without emitters);
    //  3. the main bus is added, sample by sample, into out (channels x frames floats).
    void Render(float* out, int32_t channels, int32_t frames);

    // Tells every registered effect, every effect in a slot and every gain stage about a new output
    // device (each effect once). Takes the manager lock, so no block runs meanwhile.
    void SetEffectsSampleRate(int32_t sampleRate, int32_t channels);
    // The engine effect registry: id -> the effect. The registry holds one reference and every bus
    // slot holding the effect another; an effect goes when the last of them does.
    //   CreateEffect: a new effect of the type from the factory (AudioEffects.h) with the device's
    //     rate and channel count, recorded under its id (replacing any entry of that id); -1 for an
    //     unknown type.
    //   ReleaseEffect: drops the registry's reference. Done under the manager lock, so an EQ that
    //     holds the effect weakly never ends up owning it in the middle of a block.
    int32_t CreateEffect(int32_t type, const double* params, int32_t count, int32_t sampleRate, int32_t channels);
    std::shared_ptr<AudioEffect> FindEffect(int32_t id);
    void ReleaseEffect(int32_t id);
    size_t EffectCount();

    // The scratch buffer the mixer resamples a source into, and into which the final mix is summed.
    AudioBuffer& Scratch() { return m_scratch; }

private:
    HostMutex m_lock;  // first: the mixer takes it before anything else
    int32_t m_nextId = 0;
    AudioMixBus m_main;
    std::vector<std::unique_ptr<AudioMixBus>> m_buses;
    AudioBuffer m_scratch;
    std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> m_effects;
};

// ---- The running layer's bus manager ----
// Null before the layer's buses exist and after shutdown; set by the layer's start-up. The mixer
// leaves its output silent while it is null.
AudioBusManager* Audio_MainMixBus();
void Audio_SetMainMixBus(AudioBusManager* manager);

// ---- The same as free functions (the mixer's and device layer's names) ----
inline AudioMixBus* AudioMixBus_GetBus(AudioBusManager* m) { return m ? &m->MainBus() : nullptr; }
inline AudioBuffer* AudioMixBus_Buffer(AudioMixBus* bus) { return &bus->Buffer(); }
inline AudioBuffer* AudioMixBus_Scratch(AudioBusManager* m) { return &m->Scratch(); }
inline void AudioMixBus_PrepareAll(AudioBusManager* m, int32_t sourceChannels, int32_t channels, int32_t frames)
{
    m->PrepareBuffers(sourceChannels, channels, frames);
}
inline void AudioMixBus_ProcessAll(AudioBusManager* m, float* out, int32_t channels, int32_t frames)
{
    m->Render(out, channels, frames);
}
inline void AudioMixBus_ReconfigureEffects(AudioBusManager* m, int32_t rate, int32_t channels)
{
    m->SetEffectsSampleRate(rate, channels);
}
inline void AudioMixBus_SetGain(AudioMixBus* bus, double gain) { bus->SetGain(gain); }
