// Effect structs: the twelve script classes of audio effects, the EQ with its children, and the
// engine effects made for their bus-slot placements.
#include <cmath>
#include <string>
#include <vector>

#include "runner/code/Builtin.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/kzal/bus/AudioEffect.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/sound/AudioBuses.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/ValueConvert.h"

namespace {

// Implements the effect structs scripts hold and the engine effects made from them.
// AudioEffectStruct_Create builds a struct and fills it through SetParam, which clamps, stores and
// forwards each value to the engine effects listed in engineIds. Placing the struct on a bus calls
// CreateEngineEffect, which starts a new engine effect from the stored values; emptying the slot
// calls ForgetEngineEffect, and PreFree releases those left. The EQ repeats this for its eight
// child filters and remembers which child effects belong to which EQ effect. The tables here are
// indexed by effect type.
const char* const kClassNames[kAudioEffect_Count] = {
    "BitcrusherEffect", "DelayEffect",   "GainEffect",    "HPF2Effect",    "LPF2Effect", "Reverb1Effect",
    "TremoloEffect",    "PeakEQEffect", "HiShelfEffect", "LoShelfEffect", "EQEffect",   "CompressorEffect"};
// Must keep the order of the effect type numbers, as kClassNames does: the constructor picks the
// name, the prototype name and the prototype slot with the same index.
const char* const kPrototypeNames[kAudioEffect_Count] = {
    "BitcrusherEffectPrototype", "DelayEffectPrototype",   "GainEffectPrototype",    "HPF2EffectPrototype",
    "LPF2EffectPrototype",       "Reverb1EffectPrototype", "TremoloEffectPrototype", "PeakEQEffectPrototype",
    "HiShelfEffectPrototype",    "LoShelfEffectPrototype", "EQEffectPrototype",      "CompressorEffectPrototype"};

// One prototype per type, shared by its structs; the constructor hands InitNativeClass the address
// of the slot.
KZObjectBase* g_prototypes[kAudioEffect_Count] = {};

bool IsFilter(int32_t type)
{
    // Picks the types whose parameter 1 is limited by the device rate in SetParam instead of by
    // the row maximum.
    return type == kAudioEffect_HPF2 || type == kAudioEffect_LPF2 || type == kAudioEffect_PeakEQ ||
           type == kAudioEffect_HiShelf || type == kAudioEffect_LoShelf;
}

bool Running() { return !Audio_IsDisabled() && Audio_GetState() == 1; }

// The output device's rate, 48000 when the device cannot be asked.
double DeviceRate()
{
    int32_t rate = 0;
    // A failed query or a rate of zero falls through to the fixed rate, so the limit derived from
    // it is always positive.
    if (Running() && KZAL_EngineGetSampleRate(&rate) == KZAL_OK && rate > 0) return double(rate);
    return 48000.0;
}

AudioEffectStruct* AsEffect(CInstance* self)
{
    auto* o = reinterpret_cast<KZObjectBase*>(self);
    return o && o->objectKind == OBJECT_KIND_AUDIO_EFFECT ? static_cast<AudioEffectStruct*>(o) : nullptr;
}

// ---- Property routines ----

void GetType(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (AudioEffectStruct* e = AsEffect(self)) RValue_SetInt32(&result, e->type);
}
void GetStructBypass(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (AudioEffectStruct* e = AsEffect(self)) RValue_SetBool(&result, !e->params.empty() && e->params[0] != 0.0);
}
void SetStructBypass(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (AudioEffectStruct* e = AsEffect(self); e && args) e->SetParam(0, RValue_ToBool(&args[0]) ? 1.0 : 0.0);
}
template <int I>
void GetParam(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // Reads the stored value, not the engine's, so it works without running audio. The row number
    // is a template argument because the accessor signature has no place for it.
    if (AudioEffectStruct* e = AsEffect(self)) RValue_SetReal(&result, size_t(I) < e->params.size() ? e->params[I] : 0.0);
}
// The value is taken as a real rounded to float precision.
template <int I>
void SetParam(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Rounding shows up on reading back: a script that sets 0.1 gets 0.10000000149011612.
    if (AudioEffectStruct* e = AsEffect(self); e && args) e->SetParam(I, double(float(RValue_ToReal(&args[0]))));
}
template <int I>
void GetChild(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    AudioEffectStruct* e = AsEffect(self);
    // The type check makes the downcast valid, because AudioEffectStruct_Create builds type EQ
    // only as an EQEffectStruct.
    if (!e || e->type != kAudioEffect_EQ) return;
    RValue_Free(&result);
    if (KZObjectBase* child = static_cast<EQEffectStruct*>(e)->children[I])
        RValue_InitObject(&result, child);
    else
        RValue_InitUndefined(&result);
}

// The position equals the row number. Entry 0 is null because row 0 is bypass, which has its own
// boolean routines; the size must match the limit of 7 in Properties.
void* const kGetParam[7] = {nullptr,
                            reinterpret_cast<void*>(&GetParam<1>),
                            reinterpret_cast<void*>(&GetParam<2>),
                            reinterpret_cast<void*>(&GetParam<3>),
                            reinterpret_cast<void*>(&GetParam<4>),
                            reinterpret_cast<void*>(&GetParam<5>),
                            reinterpret_cast<void*>(&GetParam<6>)};
void* const kSetParam[7] = {nullptr,
                            reinterpret_cast<void*>(&SetParam<1>),
                            reinterpret_cast<void*>(&SetParam<2>),
                            reinterpret_cast<void*>(&SetParam<3>),
                            reinterpret_cast<void*>(&SetParam<4>),
                            reinterpret_cast<void*>(&SetParam<5>),
                            reinterpret_cast<void*>(&SetParam<6>)};
// One entry per EQ child, in the order of kChildNames; there is no matching setter table, which
// makes the children read only.
void* const kGetChild[8] = {reinterpret_cast<void*>(&GetChild<0>), reinterpret_cast<void*>(&GetChild<1>),
                            reinterpret_cast<void*>(&GetChild<2>), reinterpret_cast<void*>(&GetChild<3>),
                            reinterpret_cast<void*>(&GetChild<4>), reinterpret_cast<void*>(&GetChild<5>),
                            reinterpret_cast<void*>(&GetChild<6>), reinterpret_cast<void*>(&GetChild<7>)};

// The property list of a type: `type`, `bypass`, then one per parameter row (the EQ: its children).
const std::vector<KZObjectBase::NativeAccessor>& Properties(int32_t type)
{
    // Each list is built on first use and then left unchanged, also across runs, so the returned
    // reference and its data pointer stay valid.
    static std::vector<KZObjectBase::NativeAccessor> lists[kAudioEffect_Count];
    std::vector<KZObjectBase::NativeAccessor>& list = lists[type];
    if (list.empty()) {
        list.push_back({"type", reinterpret_cast<void*>(&GetType), nullptr});
        list.push_back({"bypass", reinterpret_cast<void*>(&GetStructBypass), reinterpret_cast<void*>(&SetStructBypass)});
        if (type == kAudioEffect_EQ) {
            for (int32_t i = 0; i < EQEffectStruct::kChildren; ++i)
                list.push_back({EQEffectStruct::kChildNames[i], kGetChild[i], nullptr});
        } else {
            // Starts at 1 because row 0 has already been listed as bypass, and stops before 7, the
            // size of the accessor tables.
            for (int32_t i = 1; i < AudioEffect_ParamCount(type) && i < 7; ++i)
                list.push_back({AudioEffect_ParamInfo(type, i)->name, kGetParam[i], kSetParam[i]});
        }
    }
    return list;
}

// Member `name` of the init struct as a real, or false when it has none.
bool InitValue(KZObjectBase* init, const char* name, double* out)
{
    // On false the output is left alone, so callers put the default there first and ignore the
    // result.
    if (!init || !JS_HasProperty(init, name)) return false;
    RValue m;
    JS_GetProperty(init, &m, name);  // a bit copy: not ours to release
    *out = m.Kind() == VALUE_REAL ? m.val : RValue_ToReal(&m);
    // Blanks the borrowed copy so that nothing is released through it when m goes out of scope.
    m.kind = VALUE_UNSET;
    return true;
}

void ReleaseEngine(int32_t id)
{
    // When audio is not running the engine is not called; callers still drop the id from their own
    // lists.
    if (Running()) Audio_CheckError(KZAL_EffectRelease(id));
}

void QueueChild(KZObjectBase* child, void*) { GC_QueueForMark(child, false); }

}  // namespace

// Prototypes belong to one collector run: a new run (the collector reset) makes them again.
void AudioEffectStruct_ResetPrototypes()
{
    for (KZObjectBase*& p : g_prototypes) p = nullptr;
}

// ---- AudioEffectStruct ----

AudioEffectStruct::AudioEffectStruct(int32_t t) : KZObjectBase(0, VALUE_UNSET), type(t)
{
    // The kind is set before registration: the collector decides from it how the object is freed.
    objectKind = OBJECT_KIND_AUDIO_EFFECT;
    // Registration comes before the property set-up and the parameter vector, so the object is
    // known to the collector while both are still being filled.
    GC_RegisterObject(this);
    const std::vector<NativeAccessor>& props = Properties(type);
    InitNativeClass(&g_prototypes[type], kClassNames[type], kPrototypeNames[type], props.data(),
                    int32_t(props.size()));
    // The vector gets its final size here and SetParam never grows it. The zeros are not the row
    // defaults; AudioEffectStruct_Create sets those afterwards.
    params.assign(size_t(AudioEffect_ParamCount(type)), 0.0);
}

AudioEffectStruct::~AudioEffectStruct() = default;

const AudioEffectParamInfo* AudioEffectStruct::GetParamTable(int32_t* count) const
{
    if (count) *count = AudioEffect_ParamCount(type);
    // Returns the address of row 0; the count pointer may be null when only the table is wanted.
    return AudioEffect_ParamInfo(type, 0);
}

void AudioEffectStruct::SetParam(int32_t index, double value)
{
    const AudioEffectParamInfo* row = AudioEffect_ParamInfo(type, index);
    // An index without a row or beyond the vector is ignored; a negative one turns into a huge
    // size_t and fails the second test.
    if (!row || size_t(index) >= params.size()) return;
    double v;
    if (IsFilter(type) && index == 1) {
        // At a device rate of 48000 the limit is 21600, so a request for 30000 is stored as 21600;
        // at 44100 the limit is 19845.
        const double maximum = 0.45 * DeviceRate();
        v = value > maximum ? maximum : value;
        // The minimum is applied last and therefore wins if the two limits cross. NaN fails both
        // comparisons and also becomes the minimum.
        v = v > row->minimum ? v : row->minimum;
    } else {
        v = value > row->maximum ? row->maximum : value;
        v = v > row->minimum ? v : row->minimum;
        // Floored after clamping, so 2.9 in an integer row is stored as 2 provided the row's
        // limits allow it.
        if (row->integer) v = std::floor(v);
    }
    // Stored before the running check, so a change made without audio is still used by the next
    // CreateEngineEffect.
    params[size_t(index)] = v;
    if (!Running()) return;
    for (int32_t id : engineIds) Audio_CheckError(KZAL_EffectSetParameter(id, index, v));
}

int32_t AudioEffectStruct::CreateEngineEffect()
{
    if (!Running()) return -1;
    int32_t id = -1;
    // The whole vector goes to the engine as starting values, in row order. The id is recorded
    // only on success, so engineIds never holds a refused effect.
    if (Audio_CheckError(KZAL_EffectCreate(type, params.data(), int32_t(params.size()), &id)) != KZAL_OK) return -1;
    engineIds.push_back(id);
    return id;
}

void AudioEffectStruct::ForgetEngineEffect(int32_t id)
{
    for (size_t i = 0; i < engineIds.size(); ++i) {
        // An id that is not this struct's passes through without effect. This matters to
        // AudioBusStruct::SetEffect, which hands over whatever id the engine reports for the slot.
        if (engineIds[i] != id) continue;
        ReleaseEngine(id);
        engineIds.erase(engineIds.begin() + ptrdiff_t(i));
        return;
    }
}

void AudioEffectStruct::ReleaseEngineEffects()
{
    // Covers the placements still left when the struct is freed. PreFree reaches it by virtual
    // call, so an EQ runs its own version.
    for (int32_t id : engineIds) ReleaseEngine(id);
    engineIds.clear();
}

bool AudioEffectStruct::Mark(uint32_t* markBits, int32_t bitCount) { return KZObjectBase::Mark(markBits, bitCount); }

void AudioEffectStruct::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
}

// Only the struct's own engine effects: other structs (an EQ's children) may already be gone when
// the collector frees several together.
void AudioEffectStruct::PreFree()
{
    // Free calls PreFree again even if it has already run; the flag keeps the release to a single
    // pass.
    if (!m_released) {
        m_released = true;
        ReleaseEngineEffects();
    }
    KZObjectBase::PreFree();
}

void AudioEffectStruct::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void AudioEffectStruct::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    // Does not run PreFree, so it makes no engine calls; engine effects must have been released by
    // an earlier PreFree.
    FreeMembers(recycleMap, list);
    delete this;
}

// ---- EQEffectStruct ----

const char* const EQEffectStruct::kChildNames[kChildren] = {"locut", "loshelf", "eq1",     "eq2",
                                                            "eq3",   "eq4",     "hishelf", "hicut"};
// Index i means the same child here, in kChildNames, in children, in the defaults of
// AudioEffectStruct_Create and as the input number given to the engine. Reordering one means
// reordering all.
const int32_t EQEffectStruct::kChildTypes[kChildren] = {kAudioEffect_HPF2,   kAudioEffect_LoShelf, kAudioEffect_PeakEQ,
                                                        kAudioEffect_PeakEQ, kAudioEffect_PeakEQ,  kAudioEffect_PeakEQ,
                                                        kAudioEffect_HiShelf, kAudioEffect_LPF2};

// The children stay null until AudioEffectStruct_Create fills them in, which is why the loops over
// children test for null.
EQEffectStruct::EQEffectStruct() : AudioEffectStruct(kAudioEffect_EQ) {}

int32_t EQEffectStruct::CreateEngineEffect()
{
    // The EQ's own effect has to exist first, because the child effects are installed into it by
    // its id.
    const int32_t id = AudioEffectStruct::CreateEngineEffect();
    if (id < 0) return -1;
    // The -1 entries stay for a missing child or one the engine refused, so later code can skip
    // them while positions still match the child index.
    std::vector<int32_t> made(kChildren, -1);
    for (int32_t i = 0; i < kChildren; ++i) {
        if (!children[i]) continue;
        made[size_t(i)] = children[i]->CreateEngineEffect();
        if (made[size_t(i)] >= 0) Audio_CheckError(KZAL_EffectSetSubEffect(id, i, made[size_t(i)]));
    }
    m_childIds.push_back(made);
    // Shifts child i to position i + 1. With EQ effect 20 and child effects 21 to 28 the row is
    // {20, 21, ..., 28}, and the last child, index 7, is at position 8.
    m_childIds.back().insert(m_childIds.back().begin(), id);  // [eq id, child ids...]
    return id;
}

void EQEffectStruct::ForgetEngineEffect(int32_t id)
{
    // Releases the EQ effect before the child effects that were installed in it.
    AudioEffectStruct::ForgetEngineEffect(id);
    for (size_t k = 0; k < m_childIds.size(); ++k) {
        // Only the row of this placement is undone; if the EQ also sits in another slot, the child
        // effects made for that one keep running.
        if (m_childIds[k][0] != id) continue;
        for (int32_t i = 0; i < kChildren; ++i)
            if (children[i] && m_childIds[k][size_t(i) + 1] >= 0) children[i]->ForgetEngineEffect(m_childIds[k][size_t(i) + 1]);
        m_childIds.erase(m_childIds.begin() + ptrdiff_t(k));
        return;
    }
}

void EQEffectStruct::ReleaseEngineEffects()
{
    AudioEffectStruct::ReleaseEngineEffects();
    // Drops only the record. Each child still lists these ids in its own engineIds and releases
    // them when it is freed itself.
    m_childIds.clear();
}

bool EQEffectStruct::Mark(uint32_t* markBits, int32_t bitCount)
{
    // The children are queued only when the base call returns true, and false is passed on to the
    // caller.
    if (!AudioEffectStruct::Mark(markBits, bitCount)) return false;
    for (AudioEffectStruct* c : children)
        if (c) QueueChild(c, nullptr);
    return true;
}

void EQEffectStruct::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    AudioEffectStruct::ForEachReference(fn, ctx);
    // Has to list the same children as Mark, so both views of the references agree.
    for (AudioEffectStruct* c : children)
        if (c) fn(c, ctx);
}

// ---- Making effect structs ----

AudioEffectStruct* AudioEffectStruct_Create(int32_t type, KZObjectBase* init)
{
    if (type < 0 || type >= kAudioEffect_Count) return nullptr;
    if (type != kAudioEffect_EQ) {
        auto* e = new AudioEffectStruct(type);
        for (int32_t i = 0; i < AudioEffect_ParamCount(type); ++i) {
            const AudioEffectParamInfo* row = AudioEffect_ParamInfo(type, i);
            double v = row->defaultValue;
            // Overwrites the default only if the init struct has a member of the row's name; a
            // struct with just some of the names keeps defaults for the rest.
            InitValue(init, row->name, &v);
            // Going through SetParam applies the same limits to init values as to later script
            // writes.
            e->SetParam(i, double(float(v)));
        }
        return e;
    }

    auto* eq = new EQEffectStruct();
    double bypass = 0.0;
    InitValue(init, "bypass", &bypass);
    // Only bypass is read for the EQ itself; its other init members are looked up by child name
    // below.
    eq->SetParam(0, double(float(bypass)));
    // A child member is taken only when it is an object; the others get the EQ's own settings,
    // flat when an init struct was given at all and a fixed curve when none was.
    const bool given = init != nullptr;
    // Special values mean "leave alone" or "use the maximum", so one table serves filters with and
    // without a gain parameter.
    struct Default {
        double frequency;  // parameter 1; < 0: the row maximum (clamped to the device)
        double q;          // parameter 2 when > 0
        double gainDb;     // parameter 3 when not NaN
        double gainDbWithoutInit;
    };
    const double none = std::nan("");
    // Rows follow the child order. The second child gets frequency 200 and, with no init struct,
    // 12 dB; with an empty init struct it gets 200 and 0 dB.
    const Default defaults[EQEffectStruct::kChildren] = {
        {10, 1, none, none},   {200, 0, 0, 12},   {500, 0, 0, -24},  {1000, 0, 0, 0},
        {2000, 0, 0, 0},       {3000, 0, 0, 0},   {5000, 0, 0, 18},  {-1, 1, none, none}};
    for (int32_t i = 0; i < EQEffectStruct::kChildren; ++i) {
        KZObjectBase* childInit = nullptr;
        if (init && JS_HasProperty(init, EQEffectStruct::kChildNames[i])) {
            RValue m;
            JS_GetProperty(init, &m, EQEffectStruct::kChildNames[i]);  // a bit copy: not ours to release
            // A member that is not an object leaves childInit null, so that child is treated as if
            // it had not been given.
            if (m.Kind() == VALUE_OBJECT) childInit = m.obj;          // still held by the init struct
            m.kind = VALUE_UNSET;
        }
        // Recurses one level only, since kChildTypes contains no EQ. A child with its own init
        // struct takes row defaults for members it lacks, not the values of the table above.
        AudioEffectStruct* child = AudioEffectStruct_Create(EQEffectStruct::kChildTypes[i], childInit);
        eq->children[i] = child;
        if (!childInit && child) {
            const Default& d = defaults[i];
            // For the last child the -1 selects the row maximum, which SetParam then limits to
            // 0.45 of the device rate.
            const double f = d.frequency >= 0 ? d.frequency : AudioEffect_ParamInfo(child->type, 1)->maximum;
            child->SetParam(1, f);
            // A zero leaves parameter 2 at the row default that the recursive call has already
            // set.
            if (d.q > 0) child->SetParam(2, d.q);
            // NaN is not equal to itself, so the test skips the first and last child. The table
            // holds decibels, while the parameter takes the converted linear value.
            if (d.gainDb == d.gainDb) child->SetParam(3, Audio_DbToLin(given ? d.gainDb : d.gainDbWithoutInit));
        }
    }
    // The loop above stores the children as plain pointers, so the collector is told about each of
    // them here, before the EQ is handed out.
    for (AudioEffectStruct* c : eq->children) GC_WriteBarrier(eq, c);
    return eq;
}
