// The script face of the sequence classes: for each class row, its script class name, its shared
// prototype's name and its native properties in registration order. Prototypes are made once per
// run on first use (InitNativeClass) and reset at the start of a run.
//
// The property routines of curves, channels and points live with the curves
// (AnimCurve_Properties.cpp), the keyframe store's "keyframes" accessor with the stores, and those
// of the other rows in SequenceProperties_Objects.cpp (sequences, tracks, sequence instances),
// SequenceProperties_Keys.cpp (keyframes, keyframe data) and SequenceProperties_Node.cpp
// (evaluation nodes). A property without a setter is read-only ("Unable to set property").
#pragma once
#include "runner/code/Builtin.h"
#include <cstdint>

class KZObjectBase;

enum SequencePropertyRow : int32_t {
    SEQ_ROW_SEQUENCE = 0,
    SEQ_ROW_TRACK,
    SEQ_ROW_REAL_TRACK,
    SEQ_ROW_COLOUR_TRACK,
    SEQ_ROW_AUDIO_EFFECT_TRACK,
    SEQ_ROW_CLIP_MASK_TRACK,
    SEQ_ROW_KEYFRAME,
    SEQ_ROW_KEY,
    SEQ_ROW_GRAPHIC_KEY,
    SEQ_ROW_INSTANCE_KEY,
    SEQ_ROW_PARTICLE_KEY,
    SEQ_ROW_SEQUENCE_KEY,
    SEQ_ROW_SPRITE_FRAMES_KEY,
    SEQ_ROW_BOOL_KEY,
    SEQ_ROW_STRING_KEY,
    SEQ_ROW_TEXT_KEY,
    SEQ_ROW_AUDIO_KEY,
    SEQ_ROW_REAL_KEY,
    SEQ_ROW_AUDIO_EFFECT_KEY,
    SEQ_ROW_COLOUR_KEY,
    SEQ_ROW_MESSAGE_EVENT_KEY,
    SEQ_ROW_ANIMCURVE,
    SEQ_ROW_ANIMCURVE_CHANNEL,
    SEQ_ROW_CURVE_POINT,
    SEQ_ROW_SEQUENCE_INSTANCE,
    SEQ_ROW_EVAL_NODE,
    SEQ_ROW_COUNT,
};

// InitNativeClass with the row's class name, prototype name and properties.
void SequenceProperties_Setup(KZObjectBase* object, SequencePropertyRow row);
// The row's shared prototype (null until an object of the row was set up in this run).
KZObjectBase* SequenceProperties_Prototype(SequencePropertyRow row);
// Installs the getter and setter of one property of a row (the script-property layer). Only
// before the row's prototype is made; false when the row has no such property or it is made.
bool SequenceProperties_SetRoutines(SequencePropertyRow row, const char* name, BuiltinRoutine getter,
                                    BuiltinRoutine setter);
// The number of properties of a row and the name of property i (tests, the property layer).
int32_t SequenceProperties_Count(SequencePropertyRow row);
const char* SequenceProperties_Name(SequencePropertyRow row, int32_t i);
// Forgets every prototype (start of a run, after the collector was reset).
void SequenceProperties_Reset();
