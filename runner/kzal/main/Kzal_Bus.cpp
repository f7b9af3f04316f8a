// Bus and effect entries of the audio layer.
#include <algorithm>

#include "runner/kzal/bus/AudioEffects.h"
#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioContext.h"

namespace {

const char kBusText[] = "Handle did not map to an existing audio bus\n";
const char kEffectText[] = "Handle did not map to an existing audio effect\n";

// Every bus and effect entry first needs the bus manager.
int32_t Manager(AudioBusManager** out)
{
    *out = Audio_MainMixBus();
    // The manager is null until the mixer is set up. As with the lookups below, a nonzero status
    // means *out must not be used.
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio mixer has not been initialised\n");
}

int32_t BusLookup(AudioBusManager* m, int32_t id, AudioMixBus** out)
{
    *out = m->FindBus(id);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kBusText);
}

// The caller receives a shared reference, so the effect stays alive for the rest of the call even
// if its id is released meanwhile.
int32_t EffectLookup(AudioBusManager* m, int32_t id, std::shared_ptr<AudioEffect>* out)
{
    *out = m->FindEffect(id);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kEffectText);
}

// The indices of the active emitters routed to the bus, in slot order.
std::vector<int32_t> EmitterIdsOn(const AudioMixBus* bus)
{
    std::vector<int32_t> ids;
    // The emitter table is scanned and matched by bus pointer, while KZAL_BusGetNumEmitters asks
    // the bus for its own count. Callers should therefore rely on the written count, not on the
    // earlier number.
    const std::vector<AudioEmitter*>& table = AudioEmitter_Table();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] && table[i]->active && table[i]->bus == bus) ids.push_back(int32_t(i));
    return ids;
}

}  // namespace

void KZAL_GetDeviceFormat(int32_t* rate, int32_t* channels)
{
    // Both pointers must be non-null. Rate and channels fall back separately: a device with 44100
    // and 0 channels gives 44100 and 2, and no context at all gives 48000 and 2.
    AudioContext* c = AudioContext_GetCurrent();
    const ALCdevice_struct* d = c ? c->device : nullptr;
    *rate = d && d->frequency > 0 ? int32_t(d->frequency) : 48000;
    *channels = d && d->outputChannels > 0 ? d->outputChannels : 2;
}

// ---- Buses ----

int32_t KZAL_BusCreate(int32_t* busId)
{
    if (!busId) return KZAL_ReportMissing();
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    *busId = m->CreateBus();
    return KZAL_OK;
}

// Sources still pointing at the bus (voices that left their emitter's slots) are sent to the main
// bus first, under the manager lock and then the context lock, so no block mixes into a bus that
// is going.
int32_t KZAL_BusDestroy(int32_t busId)
{
    if (busId == 0) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Cannot free main audio bus\n");
    AudioBusManager* m = Audio_MainMixBus();
    // Without a mixer there are no buses left to free, so this succeeds where the other bus
    // entries report an error. That lets teardown code call it late.
    if (!m) return KZAL_OK;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    {
        HostLock busLock(m->Lock());
        // The context lock covers only the rerouting and is released at the end of this block.
        // Code that needs both locks must take them in this same order, or two threads could each
        // wait for the other.
        if (AudioContext* c = AudioContext_GetCurrent()) {
            HostLock ctxLock(c->lock);
            for (ALSource* src : c->sourceById)
                if (src && src->bus == bus) src->bus = &m->MainBus();
        }
        // Runs while the manager lock is still held but after every source has left the bus, so
        // DestroyBus must cope with being called under that lock.
        m->DestroyBus(bus);
    }
    return KZAL_OK;
}

int32_t KZAL_BusClearEmitters(int32_t busId)
{
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    // Clearing means moving emitters to the main bus, which has no meaning for the main bus
    // itself.
    if (bus == &m->MainBus()) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Cannot clear emitters on the main audio bus\n");
    // The list is copied first because moving an emitter takes it off this bus, which would upset
    // a loop running over the bus's own list.
    const std::vector<AudioEmitter*> emitters = bus->Emitters();
    for (AudioEmitter* e : emitters) m->MoveEmitterToMain(e);
    return KZAL_OK;
}

int32_t KZAL_BusGetNumEmitters(int32_t busId, int32_t* count)
{
    if (!count) return KZAL_ReportMissing();
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    *count = int32_t(bus->EmitterCount());
    return KZAL_OK;
}

int32_t KZAL_BusGetEmitterIds(int32_t busId, int32_t* out, int32_t capacity, int32_t* written)
{
    if (!out || !written) return KZAL_ReportMissing();
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    const std::vector<int32_t> ids = EmitterIdsOn(bus);
    // A negative capacity counts as 0 and surplus ids are dropped: 4 emitters with a capacity of 2
    // give 2 ids and *written 2.
    const int32_t n = std::min<int32_t>(int32_t(ids.size()), std::max(capacity, 0));
    std::copy(ids.begin(), ids.begin() + n, out);
    *written = n;
    return KZAL_OK;
}

int32_t KZAL_BusGetParameter(int32_t busId, int32_t param, double* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    if (param != 0 && param != 1) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Attempted to get unknown bus parameter\n");
    *out = bus->GetParam(param);
    return KZAL_OK;
}

int32_t KZAL_BusSetParameter(int32_t busId, int32_t param, double value)
{
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    if (param != 0 && param != 1) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Attempted to set unknown bus parameter\n");
    bus->SetParam(param, value);
    return KZAL_OK;
}

int32_t KZAL_BusGetEffect(int32_t busId, int32_t slot, int32_t* effectId)
{
    if (!effectId) return KZAL_ReportMissing();
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    // The slot is not checked here. The cast turns -1 into 4294967295, so GetSlot has to handle
    // numbers past the last slot. An empty slot gives the id -1 with KZAL_OK.
    const std::shared_ptr<AudioEffect> e = bus->GetSlot(uint32_t(slot));
    *effectId = e ? e->Id() : -1;
    return KZAL_OK;
}

int32_t KZAL_BusSetEffect(int32_t busId, int32_t slot, int32_t effectId)
{
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    std::shared_ptr<AudioEffect> e;
    // An unknown effect id fails before the slot is touched, so the previous effect stays. To
    // empty a slot, use KZAL_BusClearEffect.
    if (int32_t s = EffectLookup(m, effectId, &e)) return s;
    bus->SetSlot(uint32_t(slot), std::move(e));
    return KZAL_OK;
}

int32_t KZAL_BusClearEffect(int32_t busId, int32_t slot)
{
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    // The unsigned cast lets one comparison refuse both ends, as -1 becomes 4294967295. This runs
    // before the bus lookup, so a bad slot is reported ahead of a bad bus.
    if (uint32_t(slot) >= uint32_t(kAudioBusSlots))
        return KZAL_ReportError(KZAL_BAD_VALUE, "Attempted to clear a non-existent effect slot\n");
    AudioMixBus* bus;
    if (int32_t s = BusLookup(m, busId, &bus)) return s;
    // This has to be read before SetSlot overwrites the slot. The clear is done either way, and
    // the error only tells the caller that nothing was there.
    const bool wasEmpty = bus->GetSlot(uint32_t(slot)) == nullptr;
    bus->SetSlot(uint32_t(slot), nullptr);
    if (wasEmpty) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Attempted to clear an empty bus slot\n");
    return KZAL_OK;
}

// ---- Effects ----

int32_t KZAL_EffectCreate(int32_t type, const double* params, int32_t count, int32_t* effectId)
{
    // Null params are accepted as long as count is 0 or less.
    if (!effectId || (!params && count > 0)) return KZAL_ReportMissing();
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    int32_t rate, channels;
    // The effect is created for the device's current rate and channel count, or for 48000 and 2 if
    // no device is open.
    KZAL_GetDeviceFormat(&rate, &channels);
    const int32_t id = m->CreateEffect(type, params, count, rate, channels);
    // A negative id means the type was not recognised, and *effectId is then left unchanged.
    if (id < 0) return KZAL_ReportError(KZAL_BAD_VALUE, "Value does not map to an audio effect type\n");
    *effectId = id;
    return KZAL_OK;
}

int32_t KZAL_EffectSetParameter(int32_t effectId, int32_t index, double value)
{
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    std::shared_ptr<AudioEffect> e;
    if (int32_t s = EffectLookup(m, effectId, &e)) return s;
    e->SetParam(index, value);
    return KZAL_OK;
}

int32_t KZAL_EffectSetSubEffect(int32_t effectId, int32_t input, int32_t subEffectId)
{
    AudioBusManager* m;
    if (int32_t s = Manager(&m)) return s;
    std::shared_ptr<AudioEffect> e, child;
    if (int32_t s = EffectLookup(m, effectId, &e)) return s;
    if (int32_t s = EffectLookup(m, subEffectId, &child)) return s;
    // Only an EQEffect holds sub-effects, in inputs 0 to 7; any other effect is refused.
    auto* eq = dynamic_cast<EQEffect*>(e.get());
    if (!eq) return KZAL_ReportError(KZAL_NOT_ALLOWED, "Audio effect does not take sub-effects\n");
    if (input < 0 || input >= 8) return KZAL_ReportError(KZAL_BAD_VALUE, "Attempted to set a non-existent sub-effect slot\n");
    // Taken only after all checks, just around the slot change, so that it cannot happen while
    // another holder of the manager lock is at work.
    HostLock lock(m->Lock());
    eq->SetSlot(input, child);
    return KZAL_OK;
}

int32_t KZAL_EffectRelease(int32_t effectId)
{
    // Releasing without a mixer, or with an id that is not known, is not reported: the status is
    // KZAL_OK in every case.
    if (AudioBusManager* m = Audio_MainMixBus()) m->ReleaseEffect(effectId);
    return KZAL_OK;
}
