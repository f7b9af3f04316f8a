// What the sequence tracks need of the audio layer's parameter tables: per parameter its name,
// range, default and whether it takes whole numbers. The audio layer installs its tables here
// (the effect struct's table by its type); until then effect tracks find no table, and a row
// without a table entry ramps from 0 and is not rounded.
#pragma once
#include <cstdint>

class KZObjectBase;

struct SequenceAudioParam {
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    bool wholeNumber;
};

struct SequenceAudioParamTable {
    const SequenceAudioParam* entries = nullptr;
    int32_t count = 0;
};

struct SequenceAudioServices {
    // The parameter table of an audio effect struct (AudioEffectStruct::GetParamTable).
    SequenceAudioParamTable (*effectParams)(KZObjectBase* effect) = nullptr;
    // The parameter table of a bus (bypass, then gain). The default is the bus table the audio
    // layer documents: bypass 0..1 default 0 in whole numbers, gain 0..max default 1.
    SequenceAudioParamTable (*busParams)() = nullptr;
};

SequenceAudioServices& Sequence_AudioServices();
// The table for an effect track's target: the bus table for subType 34, else the effect's.
SequenceAudioParamTable Sequence_AudioParamTable(int32_t subType, KZObjectBase* effect);

// ---- audio tracks (SequenceAudioTrack.cpp) ----
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
struct Matrix4x4;
struct TrackEvalNode;

// Installs the audio layer's effect parameter tables as the effect tracks' tables.
void Sequence_InstallAudioParamTables();

// One audio track at one evaluation (its track is on the path stack): the key of the keyframe
// active at head plays on the key's emitter, placed at the track's world position and shaped by
// the node's gain, pitch and falloff; a keyframe that is no longer active stops its sound; a
// reversal or a jump back restarts it. The track's audio-effect children fill its bus's slots
// from 7 down, in child order, and the slots below are emptied.
void EvaluateAudioTrack(CSequence* sequence, CSequenceInstance* instance, TrackEvalNode* node,
                        const Matrix4x4& transform, CSequenceBaseTrack* track, float head,
                        float previousHead, float direction);

// An audio-effect child of `parent` at head (any inherit flag; the node is untouched): subType 34
// drives the parent's bus (bypass, gain), 35-45 make the child's effect once (placed in the
// bus's highest empty slot) and drive its parameters. Nothing when the parent is no audio track or
// the audio layer gives no bus or effect.
void Sequence_ApplyAudioEffectTrack(CSequenceBaseTrack* parent, CSequenceBaseTrack* child, float head, float length);
