/*
 * Holds the table that ties each native sequence and animation-curve class to its class name,
 * prototype name and script-visible properties. A constructor calls SequenceProperties_Setup with
 * its row, which hands the row's accessor list to InitNativeClass, and objects of one row share
 * the prototype kept there. That prototype counts only for the collector run that made it, so each
 * row also records the run number. Routines can be swapped by name only before the row has a
 * prototype in the current run. SequenceProperties_Reset drops the prototypes but leaves the
 * accessor lists as they are.
 */
#include "runner/sequence/SequenceProperties.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequencePropertyRoutines.h"
#include <cstring>

namespace {
using Accessor = KZObjectBase::NativeAccessor;

// Registration order is behaviour (the prototypes' variable order), so each list keeps its order.
Accessor kSequence[] = {
    {"name", reinterpret_cast<void*>(SequenceProp_GetName), reinterpret_cast<void*>(SequenceProp_SetName)},
    {"loopmode", reinterpret_cast<void*>(SequenceProp_GetLoopMode), reinterpret_cast<void*>(SequenceProp_SetLoopMode)},
    {"playbackSpeed", reinterpret_cast<void*>(SequenceProp_GetPlaybackSpeed), reinterpret_cast<void*>(SequenceProp_SetPlaybackSpeed)},
    {"playbackSpeedType", reinterpret_cast<void*>(SequenceProp_GetPlaybackSpeedType), reinterpret_cast<void*>(SequenceProp_SetPlaybackSpeedType)},
    {"length", reinterpret_cast<void*>(SequenceProp_GetLength), reinterpret_cast<void*>(SequenceProp_SetLength)},
    {"xorigin", reinterpret_cast<void*>(SequenceProp_GetXOrigin), reinterpret_cast<void*>(SequenceProp_SetXOrigin)},
    {"yorigin", reinterpret_cast<void*>(SequenceProp_GetYOrigin), reinterpret_cast<void*>(SequenceProp_SetYOrigin)},
    {"volume", reinterpret_cast<void*>(SequenceProp_GetVolume), reinterpret_cast<void*>(SequenceProp_SetVolume)},
    {"messageEventKeyframes", reinterpret_cast<void*>(SequenceProp_GetMessageEventKeyframes), reinterpret_cast<void*>(SequenceProp_SetMessageEventKeyframes)},
    {"momentKeyframes", reinterpret_cast<void*>(SequenceProp_GetMomentKeyframes), reinterpret_cast<void*>(SequenceProp_SetMomentKeyframes)},
    {"tracks", reinterpret_cast<void*>(SequenceProp_GetTracks), reinterpret_cast<void*>(SequenceProp_SetTracks)}};
// The last six entries have no setter routine; the first five have both.
Accessor kSequenceInstance[] = {
    {"sequence", reinterpret_cast<void*>(InstanceProp_GetSequence), reinterpret_cast<void*>(InstanceProp_SetSequence)},
    {"headPosition", reinterpret_cast<void*>(InstanceProp_GetHeadPosition), reinterpret_cast<void*>(InstanceProp_SetHeadPosition)},
    {"headDirection", reinterpret_cast<void*>(InstanceProp_GetHeadDirection), reinterpret_cast<void*>(InstanceProp_SetHeadDirection)},
    {"speedScale", reinterpret_cast<void*>(InstanceProp_GetSpeedScale), reinterpret_cast<void*>(InstanceProp_SetSpeedScale)},
    {"volume", reinterpret_cast<void*>(InstanceProp_GetVolume), reinterpret_cast<void*>(InstanceProp_SetVolume)},
    {"paused", reinterpret_cast<void*>(InstanceProp_GetPaused), nullptr},
    {"finished", reinterpret_cast<void*>(InstanceProp_GetFinished), nullptr},
    {"activeTracks", reinterpret_cast<void*>(InstanceProp_GetActiveTracks), nullptr},
    {"elementID", reinterpret_cast<void*>(InstanceProp_GetElementID), nullptr},
    {"async_load", reinterpret_cast<void*>(InstanceProp_GetAsyncLoad), nullptr},
    {"event_data", reinterpret_cast<void*>(InstanceProp_GetEventData), nullptr}};
// The ten properties common to the track tables, kept in one macro so that their order cannot
// drift apart. Each use expands to separate entries, so a routine replaced in one table leaves the
// others unchanged. An entry added here shifts the index of whatever a table lists after the
// macro.
#define KZ_TRACK_PROPERTIES \
    {"type", reinterpret_cast<void*>(TrackProp_GetType), nullptr}, \
    {"name", reinterpret_cast<void*>(TrackProp_GetName), reinterpret_cast<void*>(TrackProp_SetName)}, \
    {"subType", reinterpret_cast<void*>(TrackProp_GetSubType), nullptr}, \
    {"traits", reinterpret_cast<void*>(TrackProp_GetTraits), reinterpret_cast<void*>(TrackProp_SetTraits)}, \
    {"tracks", reinterpret_cast<void*>(TrackProp_GetTracks), reinterpret_cast<void*>(TrackProp_SetTracks)}, \
    {"visible", reinterpret_cast<void*>(TrackProp_GetVisible), reinterpret_cast<void*>(TrackProp_SetVisible)}, \
    {"enabled", reinterpret_cast<void*>(TrackProp_GetEnabled), reinterpret_cast<void*>(TrackProp_SetEnabled)}, \
    {"linked", reinterpret_cast<void*>(TrackProp_GetLinked), nullptr}, \
    {"linkedTrack", reinterpret_cast<void*>(TrackProp_GetLinkedTrack), nullptr}, \
    {"keyframes", reinterpret_cast<void*>(TrackProp_GetKeyframes), reinterpret_cast<void*>(TrackProp_SetKeyframes)}
Accessor kTrack[] = {KZ_TRACK_PROPERTIES};
// The shared entries take indexes 0 to 9, so interpolation is index 10 and the count is 11.
Accessor kRealTrack[] = {KZ_TRACK_PROPERTIES, {"interpolation", reinterpret_cast<void*>(TrackProp_GetInterpolation), reinterpret_cast<void*>(TrackProp_SetInterpolation)}};
// Same contents as kRealTrack but a separate array, because SequenceProperties_SetRoutines writes
// into a row's own list.
Accessor kColourTrack[] = {KZ_TRACK_PROPERTIES, {"interpolation", reinterpret_cast<void*>(TrackProp_GetInterpolation), reinterpret_cast<void*>(TrackProp_SetInterpolation)}};
Accessor kAudioEffectTrack[] = {KZ_TRACK_PROPERTIES, {"interpolation", reinterpret_cast<void*>(TrackProp_GetInterpolation), reinterpret_cast<void*>(TrackProp_SetInterpolation)}};
// Two extra entries, mask at index 10 and subject at 11, give a count of 12.
Accessor kClipMaskTrack[] = {KZ_TRACK_PROPERTIES, {"mask", reinterpret_cast<void*>(TrackProp_GetMask), reinterpret_cast<void*>(TrackProp_SetMask)}, {"subject", reinterpret_cast<void*>(TrackProp_GetSubject), reinterpret_cast<void*>(TrackProp_SetSubject)}};
#undef KZ_TRACK_PROPERTIES

Accessor kKeyframe[] = {{"frame", reinterpret_cast<void*>(KeyframeProp_GetFrame), reinterpret_cast<void*>(KeyframeProp_SetFrame)}, {"length", reinterpret_cast<void*>(KeyframeProp_GetLength), reinterpret_cast<void*>(KeyframeProp_SetLength)}, {"stretch", reinterpret_cast<void*>(KeyframeProp_GetStretch), reinterpret_cast<void*>(KeyframeProp_SetStretch)}, {"disabled", reinterpret_cast<void*>(KeyframeProp_GetDisabled), reinterpret_cast<void*>(KeyframeProp_SetDisabled)}, {"channels", reinterpret_cast<void*>(KeyframeProp_GetChannels), reinterpret_cast<void*>(KeyframeProp_SetChannels)}};
// The plain key row. CMomentEventKey ends up with it too, since that class does not override
// SetupProperties.
Accessor kKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}};
// Rows do not inherit from one another: InitNativeClass receives just the one list, so channel is
// repeated as the first entry of every key table.
Accessor kGraphicKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"spriteIndex", reinterpret_cast<void*>(KeyProp_GetSpriteIndex), reinterpret_cast<void*>(KeyProp_SetSpriteIndex)}};
Accessor kInstanceKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"objectIndex", reinterpret_cast<void*>(KeyProp_GetObjectIndex), reinterpret_cast<void*>(KeyProp_SetObjectIndex)}};
Accessor kParticleKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"particleSystemIndex", reinterpret_cast<void*>(KeyProp_GetParticleSystemIndex), reinterpret_cast<void*>(KeyProp_SetParticleSystemIndex)}};
Accessor kSequenceKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"sequence", reinterpret_cast<void*>(KeyProp_GetSequence), reinterpret_cast<void*>(KeyProp_SetSequence)}};
Accessor kSpriteFramesKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"imageIndex", reinterpret_cast<void*>(KeyProp_GetImageIndex), reinterpret_cast<void*>(KeyProp_SetImageIndex)}};
// The script name value leads to different routines by key class: the bool pair here, the string
// pair in kStringKey and the real pair in kRealKey and kAudioEffectKey. A table must therefore
// stay with the row of its own class.
Accessor kBoolKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"value", reinterpret_cast<void*>(KeyProp_GetBoolValue), reinterpret_cast<void*>(KeyProp_SetBoolValue)}};
Accessor kStringKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"value", reinterpret_cast<void*>(KeyProp_GetStringValue), reinterpret_cast<void*>(KeyProp_SetStringValue)}};
// alignmentV and alignmentH are two script names for parts of the single alignment field of
// CTextTrackKey. With horizontal 1 in the low byte and vertical 2 from bit 8, the field holds 2 *
// 256 + 1 = 513.
Accessor kTextKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"text", reinterpret_cast<void*>(KeyProp_GetText), reinterpret_cast<void*>(KeyProp_SetText)}, {"wrap", reinterpret_cast<void*>(KeyProp_GetWrap), reinterpret_cast<void*>(KeyProp_SetWrap)}, {"alignmentV", reinterpret_cast<void*>(KeyProp_GetAlignmentV), reinterpret_cast<void*>(KeyProp_SetAlignmentV)}, {"alignmentH", reinterpret_cast<void*>(KeyProp_GetAlignmentH), reinterpret_cast<void*>(KeyProp_SetAlignmentH)}, {"fontIndex", reinterpret_cast<void*>(KeyProp_GetFontIndex), reinterpret_cast<void*>(KeyProp_SetFontIndex)}};
Accessor kAudioKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"soundIndex", reinterpret_cast<void*>(KeyProp_GetSoundIndex), reinterpret_cast<void*>(KeyProp_SetSoundIndex)}, {"emitterIndex", reinterpret_cast<void*>(KeyProp_GetEmitterIndex), reinterpret_cast<void*>(KeyProp_SetEmitterIndex)}, {"playbackMode", reinterpret_cast<void*>(KeyProp_GetPlaybackMode), reinterpret_cast<void*>(KeyProp_SetPlaybackMode)}};
Accessor kRealKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"value", reinterpret_cast<void*>(KeyProp_GetRealValue), reinterpret_cast<void*>(KeyProp_SetRealValue)}, {"curve", reinterpret_cast<void*>(KeyProp_GetCurve), reinterpret_cast<void*>(KeyProp_SetCurve)}};
// Uses the same value and curve routines as kRealKey, so those routines have to serve both key
// classes, each of which declares its own value field.
Accessor kAudioEffectKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"value", reinterpret_cast<void*>(KeyProp_GetRealValue), reinterpret_cast<void*>(KeyProp_SetRealValue)}, {"curve", reinterpret_cast<void*>(KeyProp_GetCurve), reinterpret_cast<void*>(KeyProp_SetCurve)}};
// Both spellings lead to the same routines and both count as properties, giving four entries.
// SequenceProperties_SetRoutines matches one name, so replacing the colour routines for scripts
// takes a call for each spelling.
Accessor kColourKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"color", reinterpret_cast<void*>(KeyProp_GetColour), reinterpret_cast<void*>(KeyProp_SetColour)}, {"colour", reinterpret_cast<void*>(KeyProp_GetColour), reinterpret_cast<void*>(KeyProp_SetColour)}, {"curve", reinterpret_cast<void*>(KeyProp_GetCurve), reinterpret_cast<void*>(KeyProp_SetCurve)}};
Accessor kMessageEventKey[] = {{"channel", reinterpret_cast<void*>(KeyProp_GetChannel), reinterpret_cast<void*>(KeyProp_SetChannel)}, {"events", reinterpret_cast<void*>(KeyProp_GetEvents), reinterpret_cast<void*>(KeyProp_SetEvents)}};

// The animation-curve classes use the same rows and set-up as the sequence classes, so the run
// check and the reset cover their prototypes as well.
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

// One native class as scripts see it. The names, list and count are fixed at compile time, while
// prototype and run change as collector runs come and go.
struct Row {
    const char* className;
    const char* prototypeName;
    // Not const, because SequenceProperties_SetRoutines replaces routines in place.
    Accessor* accessors;
    int32_t count;
    // Counts only while run equals g_GC.initCount; otherwise it may point to an object that went
    // with an earlier collector.
    KZObjectBase* prototype;
    uint32_t run; // the collector run that made the prototype
};

// The size is taken from the array type, so the count follows the list when entries are added. It
// needs a real array with a known bound, not a pointer, and that holds for
// g_SequenceNodeProperties as well.
template <size_t N> constexpr int32_t Count(Accessor (&)[N]) { return int32_t(N); }
// A row starts with a null prototype, so it reads as not set up whatever value g_GC.initCount has,
// even 0.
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
    KZ_ROW("SequenceInstance", "SequenceInstancePrototype", kSequenceInstance),
    KZ_ROW("SequenceEvalNode", "SequenceEvalNodePrototype", g_SequenceNodeProperties),
};
#undef KZ_ROW

// Guards the indexing of g_rows in the functions below that take a row. SEQ_ROW_COUNT itself is
// refused, as it lies one past the last row.
bool ValidRow(SequencePropertyRow row) { return row >= 0 && row < SEQ_ROW_COUNT; }
} // namespace

// Attaches the class name and shared prototype of a row to an object. A null object or a row
// outside the table is ignored without any report, and the object then stays without its native
// class.
void SequenceProperties_Setup(KZObjectBase* object, SequencePropertyRow row)
{
    if (!object || !ValidRow(row)) return;
    Row& r = g_rows[row];
    // A prototype of an earlier collector run went with that collector.
    if (r.run != g_GC.initCount) r.prototype = nullptr;
    // The prototype goes in by address, so one made during this call is kept in the row for later
    // objects. The stale pointer has to be cleared before this point, or the new object would be
    // tied to a prototype of a collector that is gone.
    object->InitNativeClass(&r.prototype, r.className, r.prototypeName, r.accessors, r.count);
    // Marks the prototype as belonging to the current run. If it was made in run 1 and
    // g_GC.initCount is now 2, the first object clears and remakes it and stores 2; the next
    // object finds 2 equal to 2 and shares it.
    r.run = g_GC.initCount;
}

KZObjectBase* SequenceProperties_Prototype(SequencePropertyRow row)
{
    // Null until the first object of the row is set up in this run. The run is compared as well,
    // so a pointer left from an earlier collector is not handed out.
    return ValidRow(row) && g_rows[row].run == g_GC.initCount ? g_rows[row].prototype : nullptr;
}

bool SequenceProperties_SetRoutines(SequencePropertyRow row, const char* name, BuiltinRoutine getter, BuiltinRoutine setter)
{
    // Refused once the row has a prototype in this run, since that prototype was set up from the
    // old routines and editing the list afterwards would not be a reliable way to change it.
    // Replacements therefore belong between Sequence_Init and the first object of the row.
    if (!ValidRow(row) || !name || SequenceProperties_Prototype(row)) return false;
    Row& r = g_rows[row];
    for (int32_t i = 0; i < r.count; ++i) {
        // Names are compared exactly, with case, and the search stops at the first match.
        if (std::strcmp(r.accessors[i].name, name) == 0) {
            // Both routines are overwritten, so a caller that wants to change just one must pass
            // the current other one again; a null setter leaves the property with no setter
            // routine. The list is static and no reset restores it, so the change also lasts into
            // later runs.
            r.accessors[i].getter = reinterpret_cast<void*>(getter);
            r.accessors[i].setter = reinterpret_cast<void*>(setter);
            return true;
        }
    }
    // No property of that name in the row; nothing was changed.
    return false;
}

// Gives 0 for a row outside the table, so a loop over the names of such a row simply does not run.
int32_t SequenceProperties_Count(SequencePropertyRow row) { return ValidRow(row) ? g_rows[row].count : 0; }

const char* SequenceProperties_Name(SequencePropertyRow row, int32_t i)
{
    // Indexes follow registration order. For the kRealKey row, 0 is channel, 1 is value, 2 is
    // curve, and 3 gives null. The text returned belongs to the table and must not be freed by the
    // caller.
    if (!ValidRow(row) || i < 0 || i >= g_rows[row].count) return nullptr;
    return g_rows[row].accessors[i].name;
}

// Forgets the prototypes so that the next object of each row gets a new one. It also opens the
// rows to SequenceProperties_SetRoutines again.
void SequenceProperties_Reset()
{
    // A prototype of this collector run is still a permanent root: let it go, or each reset
    // without a new collector (a restart of the sequence module alone) leaves one more per row.
    for (Row& r : g_rows) {
        // A prototype from an earlier run is skipped because it went with its collector, and its
        // pointer must not be passed to the present one.
        if (r.prototype && r.run == g_GC.initCount) GC_RemovePermanentRoot(r.prototype);
        // Cleared in both cases. The run number can stay, because SequenceProperties_Setup passes
        // on a null prototype whether or not the numbers match.
        r.prototype = nullptr;
    }
}
