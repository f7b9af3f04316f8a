// The script side of audio buses and effects: the structs scripts see as a bus (AudioBusStruct,
// object kind 26) and as an effect (AudioEffectStruct and the EQ's EQEffectStruct, kind 27), and
// the wrappers of the runner's audio interface that make and drive them.
//
// Buses. Every bus the engine makes through Audio_BusCreate gets a struct, recorded by engine id;
// the main bus (engine id 0) gets one at audio start-up (Audio_Init), kept alive as a permanent
// root and read by the built-in variable `audio_bus_main`. A bus struct has the properties `bypass`
// and `gain` (read from the engine) and `effects`, eight slots of effect structs. Placing an effect
// struct in a slot makes an engine effect for that placement from the struct's current values;
// every later change of the struct's parameters goes to all of its engine effects. Clearing or
// replacing a slot lets the engine effect go. A bus struct freed by the collector destroys its
// engine bus (never the main bus); its emitters move to the main bus.
//
// Effects. audio_effect_create(type [, init struct]) makes an effect struct of type 0 to 11 with
// the properties `type` (read only), `bypass` and one per parameter (AudioEffect.h's table; the
// filters' cutoff or frequency is kept to at most 0.45 x the device's rate). The EQ (type 10) holds
// eight child filter structs (`locut`, `loshelf`, `eq1` to `eq4`, `hishelf`, `hicut`, read only);
// its engine effect runs one engine effect of each child. An effect struct freed by the collector
// releases its engine effects.
//
// Collector: a bus struct keeps the effect structs in its slots alive, an EQ struct its children.
// Engine calls made when a struct is freed happen in its PreFree, on the main thread.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/gc/ScriptObject.h"

struct AudioEffectParamInfo;
class AudioEffectStruct;

class AudioBusStruct final : public KZObjectBase {
public:
    static constexpr int32_t kSlots = 8;

    // A struct for engine bus `busId`: parameters at their defaults (bypass 0, gain 1), empty slots.
    explicit AudioBusStruct(int32_t busId);
    ~AudioBusStruct() override;

    int32_t busId;
    double params[2] = {0.0, 1.0};  // bypass, gain: the values last set through SetParam
    AudioEffectStruct* effects[kSlots] = {};

    // Clamped to the bus parameter table's row (above the maximum gives the maximum, then unless
    // above the minimum the minimum), floored for bypass, stored, and sent to the engine.
    void SetParam(int32_t index, double value);
    // The struct in the slot, or null (also for a slot above 7).
    AudioEffectStruct* GetEffect(uint32_t slot) const;
    // Slot 0 to 7 (nothing for another): the engine slot's effect (if any) is cleared and its struct
    // forgets it; the new struct (or none) is stored; a struct gets a new engine effect for the slot.
    void SetEffect(uint32_t slot, AudioEffectStruct* effect);

    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void ForEachReference(void (*fn)(KZObjectBase* child, void* ctx), void* ctx) override;
    void PreFree() override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;

private:
    bool m_released = false;
};

class AudioEffectStruct : public KZObjectBase {
public:
    ~AudioEffectStruct() override;

    int32_t type;
    std::vector<double> params;      // one per row of the type's table
    std::vector<int32_t> engineIds;  // one engine effect per bus-slot placement

    // Asks the engine for an effect of the struct's type with its current values: its id, recorded
    // in engineIds, or -1 (nothing recorded) when the engine refused.
    virtual int32_t CreateEngineEffect();
    // Clamped to the row (filters' row 1: to [row minimum, 0.45 x device rate], not floored),
    // floored when the row is integer, stored, and sent to every engine effect of the struct.
    virtual void SetParam(int32_t index, double value);
    // When the id is the struct's, releases that engine effect and forgets the id.
    virtual void ForgetEngineEffect(int32_t id);
    // The type's parameter table and its row count.
    const AudioEffectParamInfo* GetParamTable(int32_t* count) const;

    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void ForEachReference(void (*fn)(KZObjectBase* child, void* ctx), void* ctx) override;
    void PreFree() override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;

protected:
    explicit AudioEffectStruct(int32_t type);
    friend AudioEffectStruct* AudioEffectStruct_Create(int32_t type, KZObjectBase* init);
// Forgets the effect classes' prototypes (part of Audio_ResetBusStructs).
void AudioEffectStruct_ResetPrototypes();
    virtual void ReleaseEngineEffects();
    bool m_released = false;
};

class EQEffectStruct final : public AudioEffectStruct {
public:
    static constexpr int32_t kChildren = 8;
    // The children in this order, with their types: locut (HPF2), loshelf (LoShelf), eq1 to eq4
    // (PeakEQ), hishelf (HiShelf), hicut (LPF2).
    static const char* const kChildNames[kChildren];
    static const int32_t kChildTypes[kChildren];

    AudioEffectStruct* children[kChildren] = {};

    // The EQ's engine effect, then one engine effect per child installed as its input i.
    int32_t CreateEngineEffect() override;
    // Forgetting an EQ engine effect also lets go of the children's engine effects made for it.
    void ForgetEngineEffect(int32_t id) override;

    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void ForEachReference(void (*fn)(KZObjectBase* child, void* ctx), void* ctx) override;

private:
    friend AudioEffectStruct* AudioEffectStruct_Create(int32_t type, KZObjectBase* init);
// Forgets the effect classes' prototypes (part of Audio_ResetBusStructs).
void AudioEffectStruct_ResetPrototypes();
    EQEffectStruct();
    void ReleaseEngineEffects() override;
    // For each EQ engine effect, the child engine effects made for it (child order).
    std::vector<std::vector<int32_t>> m_childIds;
};

// A new effect struct of type 0 to 11, parameters from the init struct's members of the rows'
// names (converted to reals, rounded to float precision) or the defaults; null for another type.
// Type 10 builds the EQ and its children (see EQEffectStruct).
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, KZObjectBase* init);
// Forgets the effect classes' prototypes (part of Audio_ResetBusStructs).
void AudioEffectStruct_ResetPrototypes();

// ---- Wrappers of the runner's audio interface (guard rule of AudioInterface.h) ----
// A null bus (a script value that is no bus struct) reaches the layer as an unknown bus id.
// A new bus struct for a new engine bus, or null.
AudioBusStruct* Audio_BusCreate();
// Unless it is the main bus, destroys the engine bus; in every case forgets the struct's id. Silent
// after the layer has closed.
void Audio_BusDestroy(AudioBusStruct* bus);
void Audio_BusClearEmitters(AudioBusStruct* bus);
std::vector<int32_t> Audio_BusGetEmitterIds(AudioBusStruct* bus);
double Audio_BusGetParameter(AudioBusStruct* bus, int32_t param);  // 0 by default
void Audio_BusSetParameter(AudioBusStruct* bus, int32_t param, double value);
void Audio_EmitterSetBus(int32_t emitter, AudioBusStruct* bus);
// The struct of the bus the emitter is routed to, or null.
AudioBusStruct* Audio_EmitterGetBus(int32_t emitter);
// audio_effect_create's work: the struct, or null (type outside 0 to 11, or audio not running).
AudioEffectStruct* Audio_EffectStructCreate(int32_t type, KZObjectBase* init);

// ---- The bus structs of the run ----
// Audio start-up's step 5: the main bus struct, a permanent root; installed as `audio_bus_main`.
void Audio_CreateMainBusStruct();
// The main bus struct, or null without audio.
KZObjectBase* Audio_GetMainBus();
// The main bus struct when the id is its, else the struct recorded for the id, or null.
AudioBusStruct* Audio_BusStructFromId(int32_t busId);
void Audio_ForgetBusStruct(int32_t busId);
// Forgets the run's bus structs and prototypes (a new run, after the collector was reset).
void Audio_ResetBusStructs();
