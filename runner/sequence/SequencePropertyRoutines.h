// The native property routines of the sequence script classes (sequences, tracks, sequence
// instances, keyframes, keyframe data and evaluation nodes) and the small helpers they share.
//
// Calling convention (the property accessor's): a getter receives the element index in args[0]
// (kArrayWholeValue for the whole property) and writes the result; a setter receives the new value
// in args[0] and the index in args[1] and leaves the result alone. Every check of a write runs
// before anything changes, so a refused write leaves the object exactly as it was.
//
// Main thread only.
#pragma once
#include "runner/code/Builtin.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/value/RValue.h"
#include <cstdint>

class CInstance;

#define KZ_SEQ_PROPERTY(cls, name)                                                                           \
    void cls##_Get##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);     \
    void cls##_Set##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define KZ_SEQ_GETTER(cls, name)                                                                             \
    void cls##_Get##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// ---- sequences ----
KZ_SEQ_PROPERTY(SequenceProp, Name);
KZ_SEQ_PROPERTY(SequenceProp, LoopMode);
KZ_SEQ_PROPERTY(SequenceProp, PlaybackSpeed);
KZ_SEQ_PROPERTY(SequenceProp, PlaybackSpeedType);
KZ_SEQ_PROPERTY(SequenceProp, Length);
KZ_SEQ_PROPERTY(SequenceProp, XOrigin);
KZ_SEQ_PROPERTY(SequenceProp, YOrigin);
KZ_SEQ_PROPERTY(SequenceProp, Volume);
KZ_SEQ_PROPERTY(SequenceProp, MessageEventKeyframes);
KZ_SEQ_PROPERTY(SequenceProp, MomentKeyframes);
KZ_SEQ_PROPERTY(SequenceProp, Tracks);

// ---- tracks ----
KZ_SEQ_GETTER(TrackProp, Type);
KZ_SEQ_PROPERTY(TrackProp, Name);
KZ_SEQ_GETTER(TrackProp, SubType);
KZ_SEQ_PROPERTY(TrackProp, Traits);
KZ_SEQ_PROPERTY(TrackProp, Tracks);
KZ_SEQ_PROPERTY(TrackProp, Visible);
KZ_SEQ_PROPERTY(TrackProp, Enabled);
KZ_SEQ_GETTER(TrackProp, Linked);
KZ_SEQ_GETTER(TrackProp, LinkedTrack);
KZ_SEQ_PROPERTY(TrackProp, Keyframes);
KZ_SEQ_PROPERTY(TrackProp, Interpolation);
KZ_SEQ_PROPERTY(TrackProp, Mask);
KZ_SEQ_PROPERTY(TrackProp, Subject);

// ---- sequence instances ----
KZ_SEQ_PROPERTY(InstanceProp, Sequence);
KZ_SEQ_PROPERTY(InstanceProp, HeadPosition);
KZ_SEQ_PROPERTY(InstanceProp, HeadDirection);
KZ_SEQ_PROPERTY(InstanceProp, SpeedScale);
KZ_SEQ_PROPERTY(InstanceProp, Volume);
KZ_SEQ_GETTER(InstanceProp, Paused);
KZ_SEQ_GETTER(InstanceProp, Finished);
KZ_SEQ_GETTER(InstanceProp, ActiveTracks);
KZ_SEQ_GETTER(InstanceProp, ElementID);
KZ_SEQ_GETTER(InstanceProp, AsyncLoad);
KZ_SEQ_GETTER(InstanceProp, EventData);

// ---- keyframes ----
KZ_SEQ_PROPERTY(KeyframeProp, Frame);
KZ_SEQ_PROPERTY(KeyframeProp, Length);
KZ_SEQ_PROPERTY(KeyframeProp, Stretch);
KZ_SEQ_PROPERTY(KeyframeProp, Disabled);
KZ_SEQ_PROPERTY(KeyframeProp, Channels);

// ---- keyframe data ----
KZ_SEQ_PROPERTY(KeyProp, Channel);
KZ_SEQ_PROPERTY(KeyProp, SpriteIndex);
KZ_SEQ_PROPERTY(KeyProp, ObjectIndex);
KZ_SEQ_PROPERTY(KeyProp, ParticleSystemIndex);
KZ_SEQ_PROPERTY(KeyProp, ImageIndex);
KZ_SEQ_PROPERTY(KeyProp, SoundIndex);
KZ_SEQ_PROPERTY(KeyProp, EmitterIndex);
KZ_SEQ_PROPERTY(KeyProp, PlaybackMode);
KZ_SEQ_PROPERTY(KeyProp, Sequence);
KZ_SEQ_PROPERTY(KeyProp, BoolValue);
KZ_SEQ_PROPERTY(KeyProp, StringValue);
KZ_SEQ_PROPERTY(KeyProp, Text);
KZ_SEQ_PROPERTY(KeyProp, Wrap);
KZ_SEQ_PROPERTY(KeyProp, AlignmentV);
KZ_SEQ_PROPERTY(KeyProp, AlignmentH);
KZ_SEQ_PROPERTY(KeyProp, FontIndex);
KZ_SEQ_PROPERTY(KeyProp, Events);
KZ_SEQ_PROPERTY(KeyProp, RealValue);
KZ_SEQ_PROPERTY(KeyProp, Curve);
KZ_SEQ_PROPERTY(KeyProp, Colour);

#undef KZ_SEQ_PROPERTY
#undef KZ_SEQ_GETTER

// ---- evaluation nodes ----
// The properties of the evaluation node class in registration order (SequenceProperties_Node.cpp).
constexpr int32_t kSequenceNodePropertyCount = 53;
extern KZObjectBase::NativeAccessor g_SequenceNodeProperties[kSequenceNodePropertyCount];
inline KZObjectBase::NativeAccessor* SequenceNodeProperties_Table() { return g_SequenceNodeProperties; }
inline int32_t SequenceNodeProperties_Count() { return kSequenceNodePropertyCount; }

// ---- shared helpers (SequenceProperties_Objects.cpp) ----
namespace seqprop {
inline int64_t IndexArg(const RValue* args, int32_t i) { return args ? args[i].v64 : kArrayWholeValue; }
// Scalar properties take no element index: reports and answers false for one.
bool WholeOnly(int64_t index);
// An object-list read: the whole list as a new array, or element `index` (reported when outside).
void ReadList(RValue& result, KZObjectBase* const* items, int32_t count, int64_t index);
// The same over a linked list (`next` links): an element read walks to the element without
// building the array.
template <class T> void ReadLinked(RValue& result, T* first, int64_t index)
{
    if (index != kArrayWholeValue && index >= 0) {
        int64_t i = 0;
        for (T* t = first; t; t = t->next, ++i) {
            if (i == index) {
                RValue_Free(&result);
                RValue_InitObject(&result, t);
                return;
            }
        }
    }
    KZObjectBase* items[16];
    int32_t count = 0;
    for (T* t = first; t; t = t->next) ++count;
    if (count <= 16) {
        count = 0;
        for (T* t = first; t; t = t->next) items[count++] = t;
        ReadList(result, items, count, index);
        return;
    }
    KZObjectBase** all = new KZObjectBase*[size_t(count)];
    count = 0;
    for (T* t = first; t; t = t->next) all[count++] = t;
    ReadList(result, all, count, index);
    delete[] all;
}
// A real result; a boolean as 1 or 0.
void SetReal(RValue& result, double value);
void SetText(RValue& result, const char* text);
// A 32-bit integer value (kind 7).
void SetInt32(RValue& result, int32_t value);
// The object as an object value, or the real -1 for none.
void SetObjectOr(RValue& result, KZObjectBase* object);
// The array record of an array value with element storage and exactly n elements, else null.
ScriptArray* ArrayOf(const RValue& value, int32_t n);
} // namespace seqprop
