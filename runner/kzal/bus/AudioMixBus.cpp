/*
 * Runs a two-level mix: each created bus passes its buffer through its effect slots and then a
 * gain stage, the results are summed into the main bus, and that is processed likewise and added
 * to the output. The manager owns the buses and keeps effects by id, while slots share ownership
 * of them. Its lock covers changes to the bus list, the slots and the effect map. PrepareBuffers
 * has to size the buffers before Render, and neither takes the lock itself.
 */
#include "runner/kzal/bus/AudioMixBus.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "runner/kzal/bus/AudioEffects.h"
#include "runner/kzal/main/AudioEmitter.h"

namespace {
std::atomic<AudioBusManager*> g_mainMixBus{nullptr};
}

AudioBusManager* Audio_MainMixBus() { return g_mainMixBus.load(std::memory_order_acquire); }
// The release store pairs with the acquire load above, so a thread that gets the pointer also sees
// the manager fully built. No ownership is taken.
void Audio_SetMainMixBus(AudioBusManager* m) { g_mainMixBus.store(m, std::memory_order_release); }

std::shared_ptr<AudioEffect> AudioMixBus::GetSlot(uint32_t slot) const
{
    if (slot >= kAudioBusSlots) return {};
    if (m_manager) {
        HostLock lock(m_manager->Lock());
        // The copy is made under the lock and holds its own reference, so the effect outlives a
        // SetSlot that replaces it meanwhile.
        return m_slots[slot];
    }
    return m_slots[slot];
}

void AudioMixBus::SetSlot(uint32_t slot, std::shared_ptr<AudioEffect> effect)
{
    if (slot >= kAudioBusSlots) return;  // the given reference is dropped with the argument
    std::shared_ptr<AudioEffect> old;
    {
        HostLock lock(m_manager->Lock());
        old = std::move(m_slots[slot]);
        m_slots[slot] = std::move(effect);
    }
    // The old effect is released here, outside the lock, when this was its last reference.
}

void AudioMixBus::SetParam(int32_t index, double value)
{
    if (index == 0)
        SetBypass(value != 0.0);
    else if (index == 1)
        SetGain(value);
}

double AudioMixBus::GetParam(int32_t index) const
{
    if (index == 0) return GetBypass() ? 1.0 : 0.0;
    if (index == 1) return GetGain();
    return 0.0;
}

void AudioMixBus::AddEmitter(AudioEmitter* e)
{
    // An emitter is listed at most once, so a single RemoveEmitter is enough to detach it.
    if (!HasEmitter(e)) m_emitters.push_back(e);
}

void AudioMixBus::RemoveEmitter(AudioEmitter* e)
{
    auto it = std::find(m_emitters.begin(), m_emitters.end(), e);
    if (it != m_emitters.end()) m_emitters.erase(it);
}

bool AudioMixBus::HasEmitter(const AudioEmitter* e) const
{
    return std::find(m_emitters.begin(), m_emitters.end(), e) != m_emitters.end();
}

void AudioMixBus::Process(int32_t channels, int32_t frames)
{
    float* data = m_buffer.Data();
    // Slots run in index order, each in place on the previous one's result, so swapping two
    // effects can change the sound.
    for (auto& slot : m_slots)
        if (slot) slot->Process(data, channels, frames);
    m_gainStage.Process(data, channels, frames);
}

AudioBusManager::AudioBusManager() : m_main(0)
{
    // Id 0 belongs to the main bus, so created buses count from 1.
    m_nextId = 1;
    m_main.m_manager = this;
}

AudioBusManager::~AudioBusManager()
{
    // Another manager may have been published since, and its pointer must stay.
    if (Audio_MainMixBus() == this) Audio_SetMainMixBus(nullptr);
}

int32_t AudioBusManager::CreateBus()
{
    HostLock lock(m_lock);
    auto bus = std::make_unique<AudioMixBus>(m_nextId++);
    bus->m_manager = this;
    const int32_t id = bus->Id();
    m_buses.push_back(std::move(bus));
    return id;
}

bool AudioBusManager::DestroyBus(AudioMixBus* bus)
{
    if (!bus || bus == &m_main) return false;
    std::unique_ptr<AudioMixBus> record;
    {
        HostLock lock(m_lock);
        auto it = std::find_if(m_buses.begin(), m_buses.end(), [&](const auto& b) { return b.get() == bus; });
        if (it == m_buses.end()) return false;
        // The list is copied so that the loop stays valid if moving an emitter changes the bus's
        // own list.
        const std::vector<AudioEmitter*> emitters = bus->Emitters();
        for (AudioEmitter* e : emitters) MoveEmitter(e, &m_main);
        record = std::move(*it);
        m_buses.erase(it);
    }
    return true;  // the record (and its slots' references) go here, outside the lock
}

void AudioBusManager::MoveEmitter(AudioEmitter* emitter, AudioMixBus* bus) { AudioEmitter_MoveToBus(this, emitter, bus); }

AudioMixBus* AudioBusManager::FindBus(int32_t id)
{
    if (m_main.Id() == id) return &m_main;
    for (auto& b : m_buses)
        if (b->Id() == id) return b.get();
    return nullptr;
}

void AudioBusManager::PrepareBuffers(int32_t sourceChannels, int32_t outputChannels, int32_t frames)
{
    m_scratch.Resize(sourceChannels, frames);
    // Buses use the output channel count, so Render can add their buffers sample by sample.
    m_main.m_buffer.Resize(outputChannels, frames);
    for (auto& b : m_buses) b->m_buffer.Resize(outputChannels, frames);
}

namespace {
void AddInto(float* dst, const float* src, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) dst[i] += src[i];
}
}  // namespace

void AudioBusManager::Render(float* out, int32_t channels, int32_t frames)
{
    const int64_t n = int64_t(channels) * frames;
    float* main = m_main.m_buffer.Data();
    for (auto& b : m_buses) {
        if (!b->GetBypass() && !b->m_emitters.empty()) b->Process(channels, frames);
        // The buffer is added even when Process was skipped, so a bypassed bus is heard without
        // its effects and gain rather than muted.
        AddInto(main, b->m_buffer.Data(), n);
    }
    if (!m_main.GetBypass()) m_main.Process(channels, frames);
    AddInto(out, main, n);
}

void AudioBusManager::SetEffectsSampleRate(int32_t sampleRate, int32_t channels)
{
    HostLock lock(m_lock);
    // One effect can sit in the map and in several slots, and the set ensures it is told once. The
    // slots are walked too, because they can hold effects that ReleaseEffect has already dropped
    // from the map.
    std::unordered_set<AudioEffect*> told;
    auto tell = [&](AudioEffect* e) {
        if (e && told.insert(e).second) e->OnDeviceChanged(sampleRate, channels);
    };
    for (auto& [id, effect] : m_effects) tell(effect.get());
    auto one = [&](AudioMixBus& bus) {
        for (auto& slot : bus.m_slots) tell(slot.get());
        bus.m_gainStage.OnDeviceChanged(sampleRate, channels);
    };
    one(m_main);
    for (auto& b : m_buses) one(*b);
}

int32_t AudioBusManager::CreateEffect(int32_t type, const double* params, int32_t count, int32_t sampleRate,
                                      int32_t channels)
{
    // The effect is built before the lock is taken, so its allocations do not hold up other users
    // of the lock.
    std::shared_ptr<AudioEffect> effect = AudioEffect_Create(type, params, count, sampleRate, channels);
    if (!effect) return -1;
    const int32_t id = effect->Id();
    HostLock lock(m_lock);
    m_effects[id] = std::move(effect);
    return id;
}

std::shared_ptr<AudioEffect> AudioBusManager::FindEffect(int32_t id)
{
    HostLock lock(m_lock);
    auto it = m_effects.find(id);
    return it != m_effects.end() ? it->second : nullptr;
}

// The effect is destroyed inside the lock when this was its last reference: a block running an EQ
// holds its children only while the lock is held, so it can never be left as the last owner.
void AudioBusManager::ReleaseEffect(int32_t id)
{
    HostLock lock(m_lock);
    // This drops only the map's reference. A slot that still holds the effect keeps it playing,
    // and an unknown id does nothing.
    m_effects.erase(id);
}

size_t AudioBusManager::EffectCount()
{
    HostLock lock(m_lock);
    return m_effects.size();
}
