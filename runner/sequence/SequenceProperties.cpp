#include "runner/sequence/SequenceProperties.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/sequence/AnimCurve.h"
#include <cstring>

namespace {
using Accessor = KZObjectBase::NativeAccessor;

// Registration order is behaviour (the prototypes' variable order), so each list keeps its order.
Accessor kSequence[] = {{"name", nullptr, nullptr},          {"loopmode", nullptr, nullptr},
                        {"playbackSpeed", nullptr, nullptr}, {"playbackSpeedType", nullptr, nullptr},
                        {"length", nullptr, nullptr},        {"xorigin", nullptr, nullptr},
                        {"yorigin", nullptr, nullptr},       {"volume", nullptr, nullptr},
                        {"messageEventKeyframes", nullptr, nullptr}, {"momentKeyframes", nullptr, nullptr},
                        {"tracks", nullptr, nullptr}};

#define KZ_TRACK_PROPERTIES                                                                                   \
    {"type", nullptr, nullptr}, {"name", nullptr, nullptr}, {"subType", nullptr, nullptr},                    \
        {"traits", nullptr, nullptr}, {"tracks", nullptr, nullptr}, {"visible", nullptr, nullptr},            \
        {"enabled", nullptr, nullptr}, {"linked", nullptr, nullptr}, {"linkedTrack", nullptr, nullptr},       \
        {"keyframes", nullptr, nullptr}

Accessor kTrack[] = {KZ_TRACK_PROPERTIES};
Accessor kRealTrack[] = {KZ_TRACK_PROPERTIES, {"interpolation", nullptr, nullptr}};
Accessor kColourTrack[] = {KZ_TRACK_PROPERTIES, {"interpolation", nullptr, nullptr}};
Accessor kAudioEffectTrack[] = {KZ_TRACK_PROPERTIES, {"interpolation", nullptr, nullptr}};
Accessor kClipMaskTrack[] = {KZ_TRACK_PROPERTIES, {"mask", nullptr, nullptr}, {"subject", nullptr, nullptr}};
#undef KZ_TRACK_PROPERTIES

Accessor kKeyframe[] = {{"frame", nullptr, nullptr},    {"length", nullptr, nullptr}, {"stretch", nullptr, nullptr},
                        {"disabled", nullptr, nullptr}, {"channels", nullptr, nullptr}};
Accessor kKey[] = {{"channel", nullptr, nullptr}};
Accessor kGraphicKey[] = {{"channel", nullptr, nullptr}, {"spriteIndex", nullptr, nullptr}};
Accessor kInstanceKey[] = {{"channel", nullptr, nullptr}, {"objectIndex", nullptr, nullptr}};
Accessor kParticleKey[] = {{"channel", nullptr, nullptr}, {"particleSystemIndex", nullptr, nullptr}};
Accessor kSequenceKey[] = {{"channel", nullptr, nullptr}, {"sequence", nullptr, nullptr}};
Accessor kSpriteFramesKey[] = {{"channel", nullptr, nullptr}, {"imageIndex", nullptr, nullptr}};
Accessor kBoolKey[] = {{"channel", nullptr, nullptr}, {"value", nullptr, nullptr}};
Accessor kStringKey[] = {{"channel", nullptr, nullptr}, {"value", nullptr, nullptr}};
Accessor kTextKey[] = {{"channel", nullptr, nullptr},    {"text", nullptr, nullptr},
                       {"wrap", nullptr, nullptr},       {"alignmentV", nullptr, nullptr},
                       {"alignmentH", nullptr, nullptr}, {"fontIndex", nullptr, nullptr}};
Accessor kAudioKey[] = {{"channel", nullptr, nullptr},
                        {"soundIndex", nullptr, nullptr},
                        {"emitterIndex", nullptr, nullptr},
                        {"playbackMode", nullptr, nullptr}};
Accessor kRealKey[] = {{"channel", nullptr, nullptr}, {"value", nullptr, nullptr}, {"curve", nullptr, nullptr}};
Accessor kAudioEffectKey[] = {{"channel", nullptr, nullptr}, {"value", nullptr, nullptr}, {"curve", nullptr, nullptr}};
Accessor kColourKey[] = {{"channel", nullptr, nullptr},
                         {"color", nullptr, nullptr},
                         {"colour", nullptr, nullptr},
                         {"curve", nullptr, nullptr}};
Accessor kMessageEventKey[] = {{"channel", nullptr, nullptr}, {"events", nullptr, nullptr}};

Accessor kAnimCurve[] = {{"name", reinterpret_cast<void*>(AnimCurve_GetName), reinterpret_cast<void*>(AnimCurve_SetName)},
                         {"channels", reinterpret_cast<void*>(AnimCurve_GetChannels),
                          reinterpret_cast<void*>(AnimCurve_SetChannels)}};
Accessor kAnimCurveChannel[] = {
    {"name", reinterpret_cast<void*>(AnimCurveChannel_GetName), reinterpret_cast<void*>(AnimCurveChannel_SetName)},
    {"type", reinterpret_cast<void*>(AnimCurveChannel_GetType), reinterpret_cast<void*>(AnimCurveChannel_SetType)},
    {"iterations", reinterpret_cast<void*>(AnimCurveChannel_GetIterations),
     reinterpret_cast<void*>(AnimCurveChannel_SetIterations)},
    {"points", reinterpret_cast<void*>(AnimCurveChannel_GetPoints), reinterpret_cast<void*>(AnimCurveChannel_SetPoints)}};
Accessor kCurvePoint[] = {
    {"posx", reinterpret_cast<void*>(CurvePoint_GetPosX), reinterpret_cast<void*>(CurvePoint_SetPosX)},
    {"value", reinterpret_cast<void*>(CurvePoint_GetValue), reinterpret_cast<void*>(CurvePoint_SetValue)}};

struct Row {
    const char* className;
    const char* prototypeName;
    Accessor* accessors;
    int32_t count;
    KZObjectBase* prototype;
    uint32_t run; // the collector run that made the prototype
};

template <size_t N> constexpr int32_t Count(Accessor (&)[N]) { return int32_t(N); }
#define KZ_ROW(cls, proto, table) {cls, proto, table, Count(table), nullptr, 0}

// Indexed by SequencePropertyRow.
Row g_rows[SEQ_ROW_COUNT] = {
    KZ_ROW("Sequence", "SequencePrototype", kSequence),
    KZ_ROW("SequenceTrack", "SequenceTrackPrototype", kTrack),
    KZ_ROW("SequenceRealTrack", "SequenceRealTrackPrototype", kRealTrack),
    KZ_ROW("SequenceColourTrack", "SequenceColourPrototype", kColourTrack),
    KZ_ROW("SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype", kAudioEffectTrack),
    KZ_ROW("SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", kClipMaskTrack),
    KZ_ROW("SequenceKeyframe", "SequenceKeyframePrototype", kKeyframe),
    KZ_ROW("SequenceKeyframeData", "SequenceKeyframeDataPrototype", kKey),
    KZ_ROW("SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype", kGraphicKey),
    KZ_ROW("SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype", kInstanceKey),
    KZ_ROW("SequenceParticleKeyframeData", "SequenceParticleKeyframeDataPrototype", kParticleKey),
    KZ_ROW("SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype", kSequenceKey),
    KZ_ROW("SequenceSpriteFramesKeyframeData", "SequenceSpriteFramesKeyframeDataPrototype", kSpriteFramesKey),
    KZ_ROW("SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype", kBoolKey),
    KZ_ROW("SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype", kStringKey),
    KZ_ROW("SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype", kTextKey),
    KZ_ROW("SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype", kAudioKey),
    KZ_ROW("SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype", kRealKey),
    KZ_ROW("SequenceAudioEffectKeyframeData", "SequenceAudioEffectKeyframeDataPrototype", kAudioEffectKey),
    KZ_ROW("SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype", kColourKey),
    KZ_ROW("SequenceMessageEventKeyframeData", "SequenceMessageEventKeyframeDataPrototype", kMessageEventKey),
    KZ_ROW("AnimationCurve", "AnimationCurvePrototype", kAnimCurve),
    KZ_ROW("AnimationCurveChannel", "AnimationCurveChannelPrototype", kAnimCurveChannel),
    KZ_ROW("CurvePoint", "CurvePointPrototype", kCurvePoint),
};
#undef KZ_ROW

bool ValidRow(SequencePropertyRow row) { return row >= 0 && row < SEQ_ROW_COUNT; }
} // namespace

void SequenceProperties_Setup(KZObjectBase* object, SequencePropertyRow row)
{
    if (!object || !ValidRow(row)) return;
    Row& r = g_rows[row];
    // A prototype of an earlier collector run went with that collector.
    if (r.run != g_GC.initCount) r.prototype = nullptr;
    object->InitNativeClass(&r.prototype, r.className, r.prototypeName, r.accessors, r.count);
    r.run = g_GC.initCount;
}

KZObjectBase* SequenceProperties_Prototype(SequencePropertyRow row)
{
    return ValidRow(row) && g_rows[row].run == g_GC.initCount ? g_rows[row].prototype : nullptr;
}

bool SequenceProperties_SetRoutines(SequencePropertyRow row, const char* name, BuiltinRoutine getter, BuiltinRoutine setter)
{
    if (!ValidRow(row) || !name || SequenceProperties_Prototype(row)) return false;
    Row& r = g_rows[row];
    for (int32_t i = 0; i < r.count; ++i) {
        if (std::strcmp(r.accessors[i].name, name) == 0) {
            r.accessors[i].getter = reinterpret_cast<void*>(getter);
            r.accessors[i].setter = reinterpret_cast<void*>(setter);
            return true;
        }
    }
    return false;
}

int32_t SequenceProperties_Count(SequencePropertyRow row) { return ValidRow(row) ? g_rows[row].count : 0; }

const char* SequenceProperties_Name(SequencePropertyRow row, int32_t i)
{
    if (!ValidRow(row) || i < 0 || i >= g_rows[row].count) return nullptr;
    return g_rows[row].accessors[i].name;
}

void SequenceProperties_Reset()
{
    for (Row& r : g_rows) r.prototype = nullptr;
}
