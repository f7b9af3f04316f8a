// Bus structs, the bus and emitter-bus wrappers, and the run's bus records.
#include "runner/sound/AudioBuses.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "runner/code/Builtin.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Hooks.h"

namespace {

// Ties the bus structs that scripts hold to engine buses through integer ids. Audio_BusCreate gets
// an id from the engine, wraps it in an AudioBusStruct and records it in g_busById, where
// Audio_EmitterGetBus later finds the struct for an id; the main bus, id 0, is held in g_mainBus
// instead. Script writes go through SetParam and SetEffect, which update both struct and engine,
// while reads of bypass and gain ask the engine. Engine calls need audio enabled and in state 1.
// PreFree destroys the engine bus and drops its record.
KZObjectBase* g_busPrototype = nullptr;
AudioBusStruct* g_mainBus = nullptr;
// Holds plain pointers and roots nothing, so an entry must be erased before its struct is deleted;
// PreFree does this through Audio_BusDestroy.
std::unordered_map<int32_t, AudioBusStruct*> g_busById;

// The bus parameter table: {minimum, maximum, integer}.
struct BusRow {
    double minimum, maximum;
    bool integer;
};
// Indexed by parameter number: row 0 is bypass, row 1 is gain. Gain has no practical upper limit,
// but an infinite value is still brought down to the largest finite double.
constexpr BusRow kBusRows[2] = {{0.0, 1.0, true}, {0.0, std::numeric_limits<double>::max(), false}};

// Steps 1 and 2 of the guard rule.
bool Guard(const char* name)
{
    // Disabled audio refuses the call silently; any state other than 1 refuses it with a warning
    // that names the wrapper.
    if (Audio_IsDisabled()) return false;
    if (Audio_GetState() != 1) {
        KZ_DEBUG_PRINTF("Warning: Prevented call into an uninitialised kzal from %s\n", name);
        return false;
    }
    return true;
}

// A value that is no bus struct reaches the layer as an id nothing maps to (the layer reports it).
int32_t IdOf(const AudioBusStruct* bus) { return bus ? bus->busId : -1; }

AudioBusStruct* AsBus(CInstance* self)
{
    // The kind is checked before the downcast, so a property routine run on some other object gets
    // null and leaves its result untouched.
    auto* o = reinterpret_cast<KZObjectBase*>(self);
    return o && o->objectKind == OBJECT_KIND_AUDIO_BUS ? static_cast<AudioBusStruct*>(o) : nullptr;
}

// ---- Property routines ----

void GetBypass(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // Reads the engine's value, not params[0]; when the guard refuses the call, the wrapper's 0.0
    // makes this false.
    if (AudioBusStruct* bus = AsBus(self)) RValue_SetBool(&result, Audio_BusGetParameter(bus, 0) != 0.0);
}
void SetBypass(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (AudioBusStruct* bus = AsBus(self); bus && args) bus->SetParam(0, RValue_ToBool(&args[0]) ? 1.0 : 0.0);
}
void GetGain(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (AudioBusStruct* bus = AsBus(self)) RValue_SetReal(&result, Audio_BusGetParameter(bus, 1));
}
void SetGain(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (AudioBusStruct* bus = AsBus(self); bus && args) bus->SetParam(1, RValue_ToReal(&args[0]));
}

void SlotValue(RValue* out, AudioEffectStruct* e)
{
    // Releases what the target held before it is overwritten, so the same RValue can be reused.
    RValue_Free(out);
    if (e)
        RValue_InitObject(out, e);
    else
        RValue_InitUndefined(out);
}

// Whole member: a new array of the eight slots; an index above 7: the array error; 0 to 7: the
// slot; a negative index: undefined.
void GetEffects(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    AudioBusStruct* bus = AsBus(self);
    if (!bus) return;
    // A read carries its index in args[0], whereas SetEffects finds it in args[1] behind the
    // value. No arguments at all means the whole member.
    const int64_t index = args ? args[0].v64 : kArrayWholeValue;
    if (index == kArrayWholeValue) {
        // The script gets a fresh array of the current slots, so changing that array does not
        // change the bus; only an indexed write reaches SetEffect.
        Array_MakeValue(&result, GC_GetWriteContainer());
        for (int32_t i = AudioBusStruct::kSlots - 1; i >= 0; --i) {
            RValue element;
            SlotValue(&element, bus->effects[i]);
            Array_StoreElement(&result, &element, nullptr, i);
        }
        return;
    }
    if (index > 7) {
        VM_Error("Invalid index %d for array of size %d.", int32_t(index), AudioBusStruct::kSlots);
        return;
    }
    if (index < 0) {
        RValue_Free(&result);
        RValue_InitUndefined(&result);
        return;
    }
    SlotValue(&result, bus->effects[index]);
}

void SetEffects(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    AudioBusStruct* bus = AsBus(self);
    if (!bus || !args) return;
    const int64_t index = args[1].v64;
    // Tested before the range check, which would otherwise treat the marker as an ordinary index.
    if (index == kArrayWholeValue) {
        VM_Error("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return;
    }
    if (index > 7) {
        VM_Error("Invalid index %d for array of size %d.", int32_t(index), AudioBusStruct::kSlots);
        return;
    }
    const RValue& v = args[0];
    if (v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == OBJECT_KIND_AUDIO_EFFECT) {
        // A negative index with an acceptable value is ignored without an error, while a value of
        // the wrong type raises the error below whatever its sign.
        if (index >= 0) bus->SetEffect(uint32_t(index), static_cast<AudioEffectStruct*>(v.obj));
    } else if (v.Kind() == VALUE_UNDEFINED) {
        if (index >= 0) bus->SetEffect(uint32_t(index), nullptr);
    } else {
        VM_Error("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
    }
}

// The constructor passes the number of rows as a literal 3, so a new row needs that count changed
// too. The casts to void* hide the signatures from the compiler; each routine must keep the
// accessor parameter list.
const KZObjectBase::NativeAccessor kBusProperties[] = {
    {"bypass", reinterpret_cast<void*>(&GetBypass), reinterpret_cast<void*>(&SetBypass)},
    {"gain", reinterpret_cast<void*>(&GetGain), reinterpret_cast<void*>(&SetGain)},
    {"effects", reinterpret_cast<void*>(&GetEffects), reinterpret_cast<void*>(&SetEffects)},
};

}  // namespace

// ---- AudioBusStruct ----

AudioBusStruct::AudioBusStruct(int32_t id) : KZObjectBase(0, VALUE_UNSET), busId(id)
{
    // The kind is set before registration: the collector decides from it how the object is freed.
    objectKind = OBJECT_KIND_AUDIO_BUS;
    GC_RegisterObject(this);
    InitNativeClass(&g_busPrototype, "AudioBus", "AudioBusPrototype", kBusProperties, 3);
}

AudioBusStruct::~AudioBusStruct() = default;

void AudioBusStruct::SetParam(int32_t index, double value)
{
    // An index outside the two rows is ignored, which also protects the params array.
    if (index < 0 || index > 1) return;
    const BusRow& row = kBusRows[index];
    double v = value > row.maximum ? row.maximum : value;
    // Written so that NaN ends up as the minimum, since both comparisons are false for it. A gain
    // of -0.5 becomes 0, and a bypass of 3 becomes 1.
    v = v > row.minimum ? v : row.minimum;
    if (row.integer) v = std::floor(v);
    // Stored before the engine call, so the struct keeps the value even when the guard refuses to
    // send it.
    params[index] = v;
    Audio_BusSetParameter(this, index, v);
}

AudioEffectStruct* AudioBusStruct::GetEffect(uint32_t slot) const { return slot < uint32_t(kSlots) ? effects[slot] : nullptr; }

// A struct placed in two slots (or on two buses) gets one engine effect per placement.
void AudioBusStruct::SetEffect(uint32_t slot, AudioEffectStruct* effect)
{
    if (slot >= uint32_t(kSlots)) return;
    // Without running audio only the struct reference changes; no engine effect is cleared or
    // made.
    const bool running = !Audio_IsDisabled() && Audio_GetState() == 1;
    if (running) {
        int32_t old = -1;
        // The engine is asked which effect sits in the slot because the struct may own several
        // engine effects, one per placement, and only this one may be released.
        Audio_CheckError(KZAL_BusGetEffect(busId, int32_t(slot), &old));
        if (old >= 0) {
            // The slot is emptied before the struct releases the effect, so the bus does not still
            // refer to an effect that is gone.
            Audio_CheckError(KZAL_BusClearEffect(busId, int32_t(slot)));
            if (effects[slot]) effects[slot]->ForgetEngineEffect(old);
        }
    }
    effects[slot] = effect;
    // Tells the collector about the new reference; it has to follow each store into effects.
    GC_WriteBarrier(this, effect);
    if (effect && running) {
        // Placing the same struct again also comes here: its old engine effect has just been let
        // go and a new one is made from the current values.
        const int32_t id = effect->CreateEngineEffect();
        if (id >= 0) Audio_CheckError(KZAL_BusSetEffect(busId, int32_t(slot), id));
    }
}

bool AudioBusStruct::Mark(uint32_t* markBits, int32_t bitCount)
{
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    // Mark and ForEachReference must report the same slots; an effect held only by a bus would
    // otherwise be missed by one of them.
    for (AudioEffectStruct* e : effects)
        if (e) GC_QueueForMark(e, false);
    return true;
}

void AudioBusStruct::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    for (AudioEffectStruct* e : effects)
        if (e) fn(e, ctx);
}

// The effect structs in the slots are not touched: they live on through whoever else holds them.
void AudioBusStruct::PreFree()
{
    // Free calls PreFree itself, so the flag keeps a second run from destroying the engine bus
    // twice.
    if (!m_released) {
        m_released = true;
        // Runs while g_mainBus is still set, because Audio_BusDestroy compares against it to spare
        // the main bus.
        Audio_BusDestroy(this);
        if (g_mainBus == this) g_mainBus = nullptr;
    }
    KZObjectBase::PreFree();
}

void AudioBusStruct::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void AudioBusStruct::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    // Unlike Free, does not run PreFree and so makes no engine call; the engine bus is let go only
    // if PreFree ran beforehand.
    FreeMembers(recycleMap, list);
    delete this;
}

// ---- The run's buses ----

void Audio_CreateMainBusStruct()
{
    // Id 0 is used without asking the engine to create a bus, and the struct is not entered in
    // g_busById.
    g_mainBus = new AudioBusStruct(0);
    GC_AddPermanentRoot(g_mainBus);
    Variable_BuiltIn_Hooks().mainBus = &Audio_GetMainBus;
}

KZObjectBase* Audio_GetMainBus() { return g_mainBus; }

AudioBusStruct* Audio_BusStructFromId(int32_t busId)
{
    // The main bus is compared first because the map has no entry for it.
    if (g_mainBus && g_mainBus->busId == busId) return g_mainBus;
    auto it = g_busById.find(busId);
    return it != g_busById.end() ? it->second : nullptr;
}

void Audio_ForgetBusStruct(int32_t busId) { g_busById.erase(busId); }

void Audio_ResetBusStructs()
{
    // Pointers are only dropped here, never deleted: the structs belong to the collector. A null
    // prototype lets the next run build its own.
    g_busPrototype = nullptr;
    AudioEffectStruct_ResetPrototypes();
    g_mainBus = nullptr;
    g_busById.clear();
    // The hook is cleared only when it is this module's own function, so another one installed
    // there stays.
    if (Variable_BuiltIn_Hooks().mainBus == &Audio_GetMainBus) Variable_BuiltIn_Hooks().mainBus = nullptr;
}

// ---- Wrappers ----

namespace {
// A bus of the engine's and its struct, recorded by id; none when the engine reports an error.
AudioBusStruct* Audio_NewBusStruct()
{
    int32_t id = -1;
    // The struct is made only after the engine has accepted, so no struct exists for a failed id.
    if (Audio_CheckError(KZAL_BusCreate(&id)) != KZAL_OK) return nullptr;
    auto* bus = new AudioBusStruct(id);
    g_busById[id] = bus;
    return bus;
}
}  // namespace

AudioBusStruct* Audio_BusCreate()
{
    if (!Guard("Audio_BusCreate")) return nullptr;
    return Audio_NewBusStruct();
}

void Audio_BusDestroy(AudioBusStruct* bus)
{
    // Returns before Guard in state 2, so structs freed after the layer has closed print no
    // warnings.
    if (!bus || Audio_IsDisabled() || Audio_GetState() == 2) return;
    if (!Guard("Audio_BusDestroy")) return;
    if (bus != g_mainBus && bus->busId != 0) Audio_CheckError(KZAL_BusDestroy(bus->busId));
    Audio_ForgetBusStruct(bus->busId);
}

void Audio_BusClearEmitters(AudioBusStruct* bus)
{
    if (!Guard("Audio_BusClearEmitters")) return;
    Audio_CheckError(KZAL_BusClearEmitters(IdOf(bus)));
}

std::vector<int32_t> Audio_BusGetEmitterIds(AudioBusStruct* bus)
{
    std::vector<int32_t> ids;
    if (!Guard("Audio_BusGetEmitterIds")) return ids;
    int32_t n = 0;
    if (Audio_CheckError(KZAL_BusGetNumEmitters(IdOf(bus), &n)) != KZAL_OK || n <= 0) return ids;
    ids.resize(size_t(n));
    int32_t written = 0;
    // The second call reports how many ids it wrote; the vector is cut to that number, and an
    // error gives an empty list.
    if (Audio_CheckError(KZAL_BusGetEmitterIds(IdOf(bus), ids.data(), n, &written)) != KZAL_OK) written = 0;
    ids.resize(size_t(written));
    return ids;
}

double Audio_BusGetParameter(AudioBusStruct* bus, int32_t param)
{
    if (!Guard("Audio_BusGetParameter")) return 0.0;
    double out = 0.0;
    Audio_CheckError(KZAL_BusGetParameter(IdOf(bus), param, &out));
    return out;
}

void Audio_BusSetParameter(AudioBusStruct* bus, int32_t param, double value)
{
    if (!Guard("Audio_BusSetParameter")) return;
    Audio_CheckError(KZAL_BusSetParameter(IdOf(bus), param, value));
}

// The bus value itself: a bus struct, else an engine id nothing maps to (the layer reports it).
void Audio_EmitterSetBus(int32_t emitter, AudioBusStruct* bus)
{
    if (!Guard("Audio_EmitterSetBus")) return;
    Audio_CheckError(KZAL_EmitterSetBus(emitter, IdOf(bus)));
}

AudioBusStruct* Audio_EmitterGetBus(int32_t emitter)
{
    if (!Guard("Audio_EmitterGetBus")) return nullptr;
    int32_t id = -1;
    if (Audio_CheckError(KZAL_EmitterGetBus(emitter, &id)) != KZAL_OK) return nullptr;
    return Audio_BusStructFromId(id);
}

AudioEffectStruct* Audio_EffectStructCreate(int32_t type, KZObjectBase* init)
{
    if (!Guard("Audio_EffectStructCreate")) return nullptr;
    return AudioEffectStruct_Create(type, init);
}
