/*
 * Manages the emitter records, the voices attached to them and the bus each one feeds. Creating an
 * emitter revives an inactive record or appends one, and Reset detaches old voices and routes it
 * to the main bus. Every bus change passes through AudioEmitter_MoveToBus, which updates the bus
 * lists under the manager's lock and then has SetBus redirect the sources.
 */
#include "runner/kzal/main/AudioEmitter.h"

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"

namespace {
std::vector<AudioEmitter*> g_emitters;
}  // namespace

void AudioEmitter::Reset()
{
    for (int i = 0; i < 3; ++i) position[i] = velocity[i] = 0.0f;
    falloffRef = 100.0f;
    falloffMax = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    listenerMask = Kzal_Layer().globalListenerMask;
    // A slot can still hold a voice that has since moved to another emitter, so the back pointer
    // is cleared only when it names this one.
    for (AudioVoice* v : voices)
        if (v && v->emitter == this) v->emitter = nullptr;
    voices.clear();
    AudioEmitter_MoveToMain(Audio_MainMixBus(), this);
}

int32_t AudioEmitter::AddVoice(AudioVoice* voice)
{
    for (size_t i = 0; i < voices.size(); ++i) {
        // Reusing slots of finished voices keeps the list from growing with each start. The
        // voice's own emitter field is not set here.
        if (!voices[i] || !voices[i]->active) {
            voices[i] = voice;
            return int32_t(i);
        }
    }
    voices.push_back(voice);
    return int32_t(voices.size() - 1);
}

void AudioEmitter::RemoveVoice(AudioVoice* voice)
{
    for (AudioVoice*& v : voices)
        if (v == voice) v = nullptr;
    if (voice && voice->emitter == this) voice->emitter = nullptr;
}

void AudioEmitter::SetBus(AudioMixBus* b)
{
    bus = b;
    for (AudioVoice* v : voices) {
        if (!v || v->emitter != this) continue;
        const int32_t source = AudioVoice_SourceId(v);
        // A voice without a source has nothing to redirect.
        if (source <= 0) continue;
        kzalSourcep(source, KZAL_BUS, b);
        Audio_CheckALError("Setting source bus", __FILE__, "SetBus", __LINE__);
    }
}

std::vector<AudioEmitter*>& AudioEmitter_Table() { return g_emitters; }

AudioEmitter* Audio_FindEmitter(int32_t index)
{
    if (index < 0 || size_t(index) >= g_emitters.size()) return nullptr;
    AudioEmitter* e = g_emitters[size_t(index)];
    return e && e->active ? e : nullptr;
}

int32_t AudioEmitter_Create()
{
    for (size_t i = 0; i < g_emitters.size(); ++i) {
        if (!g_emitters[i]->active) {
            g_emitters[i]->Reset();
            g_emitters[i]->active = 1;
            return int32_t(i);
        }
    }
    auto* e = new AudioEmitter();
    g_emitters.push_back(e);
    e->Reset();
    e->active = 1;
    return int32_t(g_emitters.size() - 1);
}

void AudioEmitter_FreeAll()
{
    AudioBusManager* m = Audio_MainMixBus();
    for (AudioEmitter* e : g_emitters) {
        // The bus must forget the emitter before the record is deleted, or its list would keep a
        // dangling pointer.
        if (m && e->bus) {
            HostLock lock(m->Lock());
            e->bus->RemoveEmitter(e);
        }
        for (AudioVoice* v : e->voices)
            if (v && v->emitter == e) v->emitter = nullptr;
        delete e;
    }
    g_emitters.clear();
}

void AudioEmitter_MoveToBus(AudioBusManager* m, AudioEmitter* e, AudioMixBus* bus)
{
    // This early exit also prevents a second entry in the same bus's list.
    if (!e || e->bus == bus) return;
    if (m) {
        HostLock lock(m->Lock());
        if (e->bus) e->bus->RemoveEmitter(e);
        if (bus) bus->AddEmitter(e);
    }
    e->SetBus(bus);
}

void AudioEmitter_MoveToMain(AudioBusManager* m, AudioEmitter* e)
{
    AudioEmitter_MoveToBus(m, e, m ? &m->MainBus() : nullptr);
}
