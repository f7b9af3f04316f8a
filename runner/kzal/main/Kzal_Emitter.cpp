// Emitter and listener entries of the audio layer.
#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/AudioListener.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"

namespace {

const char kEmitterText[] = "Index did not map to an existing audio emitter\n";
const char kEmitterBusText[] = "Handle did not map to an existing audio bus\n";
const char kListenerText[] = "Index did not map to an existing audio listener\n";

int32_t EmitterLookup(int32_t index, AudioEmitter** out)
{
    *out = Audio_FindEmitter(index);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kEmitterText);
}

// The active, non-stopping voices on an emitter.
template <typename F>
void ForLiveVoices(AudioEmitter* e, F&& body)
{
    for (size_t i = 0; i < e->voices.size(); ++i) {
        AudioVoice* v = e->voices[i];
        if (v && v->emitter == e && v->active && !v->stopping) body(v);
    }
}

int32_t ListenerCheck(int32_t index, AudioListener** out)
{
    *out = Kzal_Layer().listener;
    if (!*out) return KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio listener has not been initialised\n");
    if (index != 0) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kListenerText);
    return KZAL_OK;
}

}  // namespace

// ---- Emitters ----

int32_t KZAL_EmitterCreate(int32_t* index)
{
    if (!index) return KZAL_ReportMissing();
    *index = AudioEmitter_Create();
    return KZAL_OK;
}

int32_t KZAL_EmitterExists(int32_t index, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = Audio_FindEmitter(index) ? 1 : 0;
    return KZAL_OK;
}

int32_t KZAL_EmitterFree(int32_t index)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    ForLiveVoices(e, [](AudioVoice* v) { Audio_StopSoundNoise(v, false); });
    AudioEmitter_MoveToMain(Audio_MainMixBus(), e);
    e->active = 0;
    return KZAL_OK;
}

int32_t KZAL_EmitterSetPosition(int32_t index, double x, double y, double z)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    e->position[0] = float(x);
    e->position[1] = float(y);
    e->position[2] = float(z);
    return KZAL_OK;
}

int32_t KZAL_EmitterSetVelocity(int32_t index, double x, double y, double z)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    e->velocity[0] = float(x);
    e->velocity[1] = float(y);
    e->velocity[2] = float(z);
    return KZAL_OK;
}

int32_t KZAL_EmitterGetPosition(int32_t index, float* xyz)
{
    if (!xyz) return KZAL_ReportMissing();
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    for (int i = 0; i < 3; ++i) xyz[i] = e->position[i];
    return KZAL_OK;
}

int32_t KZAL_EmitterGetVelocity(int32_t index, float* xyz)
{
    if (!xyz) return KZAL_ReportMissing();
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    for (int i = 0; i < 3; ++i) xyz[i] = e->velocity[i];
    return KZAL_OK;
}

int32_t KZAL_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    e->falloffRef = float(reference);
    e->falloffMax = float(maximum);
    e->falloffFactor = float(factor);
    ForLiveVoices(e, [e](AudioVoice* v) {
        const int32_t src = AudioVoice_SourceId(v);
        kzalSourcef(src, KZAL_REFERENCE_DISTANCE, e->falloffRef);
        Audio_CheckALError("Setting source reference distance", __FILE__, "KZAL_EmitterSetFalloff", __LINE__);
        kzalSourcef(src, KZAL_MAX_DISTANCE, e->falloffMax);
        Audio_CheckALError("Setting source max distance", __FILE__, "KZAL_EmitterSetFalloff", __LINE__);
        kzalSourcef(src, KZAL_ROLLOFF_FACTOR, e->falloffFactor);
        Audio_CheckALError("Setting source rolloff factor", __FILE__, "KZAL_EmitterSetFalloff", __LINE__);
    });
    return KZAL_OK;
}

int32_t KZAL_EmitterSetGain(int32_t index, double gain)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    e->gain = gain > 0.0 ? float(gain) : 0.0f;
    ForLiveVoices(e, [](AudioVoice* v) { Audio_PushVoiceGain(v); });
    return KZAL_OK;
}

int32_t KZAL_EmitterSetPitch(int32_t index, double pitch)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    if (pitch < 2.2250738585072014e-308) pitch = 2.2250738585072014e-308;  // NaN is kept: the voices' clip takes it
    e->pitch = float(pitch);
    ForLiveVoices(e, [](AudioVoice* v) { Audio_PushVoicePitch(v); });
    return KZAL_OK;
}

int32_t KZAL_EmitterSetListenerMask(int32_t index, uint32_t mask)
{
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    e->listenerMask = mask;
    ForLiveVoices(e, [mask](AudioVoice* v) {
        v->listenerMask = mask;
        kzalSourceListenerMask(AudioVoice_SourceId(v), int32_t(mask));
    });
    return KZAL_OK;
}

int32_t KZAL_EmitterGetGain(int32_t index, float* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    *out = e->gain;
    return KZAL_OK;
}

int32_t KZAL_EmitterGetPitch(int32_t index, float* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    *out = e->pitch;
    return KZAL_OK;
}

int32_t KZAL_EmitterGetListenerMask(int32_t index, uint32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    *out = e->listenerMask;
    return KZAL_OK;
}

int32_t KZAL_EmitterSetBus(int32_t index, int32_t busId)
{
    AudioBusManager* m = Audio_MainMixBus();
    if (!m) return KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio mixer has not been initialised\n");
    AudioMixBus* bus = m->FindBus(busId);
    if (!bus) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kEmitterBusText);
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    AudioEmitter_MoveToBus(m, e, bus);
    return KZAL_OK;
}

int32_t KZAL_EmitterGetBus(int32_t index, int32_t* busId)
{
    if (!busId) return KZAL_ReportMissing();
    AudioEmitter* e;
    if (int32_t s = EmitterLookup(index, &e)) return s;
    if (!e->bus) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kEmitterBusText);
    *busId = e->bus->Id();
    return KZAL_OK;
}

// ---- Listeners ----

int32_t KZAL_ListenerGetCount(int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = 1;
    return KZAL_OK;
}

int32_t KZAL_ListenerGetInfo(int32_t index, KzalListenerInfo* out)
{
    if (!out) return KZAL_ReportMissing();
    if (index != 0) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kListenerText);
    out->name = "default";
    out->mask = 1u << index;
    out->index = index;
    return KZAL_OK;
}

int32_t KZAL_ListenerGetData(int32_t index, KzalListenerData* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioListener* l;
    if (int32_t s = ListenerCheck(index, &l)) return s;
    for (int i = 0; i < 3; ++i) {
        out->values[i] = l->Position()[i];
        out->values[3 + i] = l->Velocity()[i];
        out->values[6 + i] = l->At()[i];
        out->values[9 + i] = l->Up()[i];
    }
    return KZAL_OK;
}

int32_t KZAL_ListenerSetPosition(int32_t index, double x, double y, double z)
{
    AudioListener* l;
    if (int32_t s = ListenerCheck(index, &l)) return s;
    l->SetPosition(float(x), float(y), float(z));
    return KZAL_OK;
}

int32_t KZAL_ListenerSetVelocity(int32_t index, double x, double y, double z)
{
    AudioListener* l;
    if (int32_t s = ListenerCheck(index, &l)) return s;
    l->SetVelocity(float(x), float(y), float(z));
    return KZAL_OK;
}

int32_t KZAL_ListenerSetOrientation(int32_t index, double ax, double ay, double az, double ux, double uy, double uz)
{
    AudioListener* l;
    if (int32_t s = ListenerCheck(index, &l)) return s;
    l->SetOrientation(float(ax), float(ay), float(az), float(ux), float(uy), float(uz));
    return KZAL_OK;
}

int32_t KZAL_ListenerGetGain(int32_t index, float* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioListener* l;
    if (int32_t s = ListenerCheck(index, &l)) return s;
    *out = l->Gain();
    return KZAL_OK;
}

int32_t KZAL_ListenerSetGain(int32_t index, double gain)
{
    AudioListener* l;
    if (int32_t s = ListenerCheck(index, &l)) return s;
    l->SetGain(gain > 0.0 ? float(gain) : 0.0f);
    return KZAL_OK;
}

int32_t KZAL_ListenerGetGlobalMask(uint32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = Kzal_Layer().globalListenerMask;
    return KZAL_OK;
}

int32_t KZAL_ListenerSetGlobalMask(uint32_t mask)
{
    Kzal_Layer().globalListenerMask = mask;
    return KZAL_OK;
}
