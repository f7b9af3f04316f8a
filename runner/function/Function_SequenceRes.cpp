/*
 * Backs the script calls that make, look up, test and destroy sequences and build their keyframes,
 * key data and tracks. Each built-in stores -1 in its result first, then checks its arguments, so
 * a refused call returns with -1 in place and a successful one overwrites it where there is
 * something to hand back. Sequence arguments go through one shared lookup that takes a struct, a
 * name or a number. New keyframes and key data share a mapping from script type numbers to key
 * classes, while tracks pass their type number straight to the track factory.
 */
#include "runner/function/Function_SequenceRes.h"

#include <vector>

#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/object/Object.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceKeys.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// Passed to KZGRef as the expected tag, so that a reference to another kind of asset is not taken
// for a sequence index.
constexpr int64_t kSequenceResRefTagSequenceAsset = 0x1000009;

// Tests the value kind and the null pointer before reading objectKind; the static_casts in this
// file rely on this check having passed.
bool IsKind(const RValue& v, int32_t kind) { return v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == kind; }

// A sequence argument: a sequence struct (the sequence itself, also once it left the table), a
// sequence name, or a sequence index or reference (one outside the table is reported by the read).
CSequence* Sequence_FromValue(const RValue* args)
{
    const RValue& v = args[0];
    // A struct of any other kind yields null here and never falls through to the numeric read
    // below.
    if (v.Kind() == VALUE_OBJECT) return IsKind(v, OBJECT_KIND_SEQUENCE) ? static_cast<CSequence*>(v.obj) : nullptr;
    if (v.Kind() == VALUE_STRING) return SequenceManager::FindSequenceByName(KZGS(args, 0));
    return SequenceManager::GetSequenceFromID(
        KZGRef(args, 0, kSequenceResRefTagSequenceAsset, SequenceManager::Capacity()));
}

// Frees the old value, which for the callers here is the -1 they stored on entry, before the
// result is initialised as an object.
void SequenceResSetObject(RValue& result, KZObjectBase* object)
{
    RValue_Free(&result);
    RValue_InitObject(&result, object);
}

// The key class of a keyframe or keyframe-data type number; false for the unsupported ones.
bool KeyClassOf(int32_t type, SequenceKeyClass* out)
{
    // On an unsupported number out is left unwritten, so a caller may read it only after a true
    // return. The two event classes have no track type constant here and are matched by their
    // plain numbers, 15 and 16.
    switch (type) {
    case TRACK_TYPE_GRAPHIC: *out = KEY_CLASS_GRAPHIC; return true;
    case TRACK_TYPE_AUDIO: *out = KEY_CLASS_AUDIO; return true;
    case TRACK_TYPE_REAL: *out = KEY_CLASS_REAL; return true;
    case TRACK_TYPE_COLOUR: *out = KEY_CLASS_COLOUR; return true;
    case TRACK_TYPE_BOOL: *out = KEY_CLASS_BOOL; return true;
    case TRACK_TYPE_STRING: *out = KEY_CLASS_STRING; return true;
    case TRACK_TYPE_SEQUENCE: *out = KEY_CLASS_SEQUENCE; return true;
    case TRACK_TYPE_SPRITE_FRAMES: *out = KEY_CLASS_SPRITE_FRAMES; return true;
    case TRACK_TYPE_INSTANCE: *out = KEY_CLASS_INSTANCE; return true;
    case 15: *out = KEY_CLASS_MESSAGE_EVENT; return true;
    case 16: *out = KEY_CLASS_MOMENT_EVENT; return true;
    case TRACK_TYPE_TEXT: *out = KEY_CLASS_TEXT; return true;
    case TRACK_TYPE_PARTICLE: *out = KEY_CLASS_PARTICLE; return true;
    default: return false;
    }
}

// Each key class needs its own template instance, so the choice made at run time is spelled out as
// a switch. A class without a case gives null, which the caller reports as an unsupported type.
KeyframeBase* NewKeyframe(SequenceKeyClass keyClass)
{
    switch (keyClass) {
    case KEY_CLASS_GRAPHIC: return new Keyframe<CGraphicTrackKey>();
    case KEY_CLASS_AUDIO: return new Keyframe<CAudioTrackKey>();
    case KEY_CLASS_REAL: return new Keyframe<CRealTrackKey>();
    case KEY_CLASS_COLOUR: return new Keyframe<CColorTrackKey>();
    case KEY_CLASS_BOOL: return new Keyframe<CBoolTrackKey>();
    case KEY_CLASS_STRING: return new Keyframe<CStringTrackKey>();
    case KEY_CLASS_SEQUENCE: return new Keyframe<CSequenceTrackKey>();
    case KEY_CLASS_SPRITE_FRAMES: return new Keyframe<CSpriteFramesTrackKey>();
    case KEY_CLASS_INSTANCE: return new Keyframe<CInstanceTrackKey>();
    case KEY_CLASS_MESSAGE_EVENT: return new Keyframe<CMessageEventKey>();
    case KEY_CLASS_MOMENT_EVENT: return new Keyframe<CMomentEventKey>();
    case KEY_CLASS_TEXT: return new Keyframe<CTextTrackKey>();
    case KEY_CLASS_PARTICLE: return new Keyframe<CParticleTrackKey>();
    default: return nullptr;
    }
}

} // namespace

void F_sequence_create(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, -1.0);
    // Creation can fail with null; the error return then leaves the -1 stored above as the result.
    CSequence* sequence = SequenceManager::CreateSequence();
    if (!sequence) {
        VM_Error("sequence_create() - could not create new sequence");
        return;
    }
    SequenceResSetObject(result, sequence);
}

void F_sequence_destroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequence_destroy() - requires a sequence ID or object");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args);
    if (!sequence) {
        VM_Error("sequence_destroy() - specified sequence not valid");
        return;
    }
    // Only sequences made at run time may be destroyed. The test has to come before
    // DestroySequence, as the sequence must not be touched after that call.
    if (sequence->fromDataFile) {
        VM_Error("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    SequenceManager::DestroySequence(sequence);
}

void F_sequence_get(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequence_get() - requires a sequence ID");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args);
    if (!sequence) {
        VM_Error("sequence_get() - specified sequence not valid");
        return;
    }
    // Hands back the sequence struct itself, so a call given a struct returns that same struct,
    // and a call given a name or index turns it into one.
    SequenceResSetObject(result, sequence);
}

void F_sequence_exists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    bool exists;
    // Does not use Sequence_FromValue, which accepts a struct that already left the table. Here a
    // struct counts as existing only while the manager still contains it, and a struct of another
    // kind answers 0. A number is read without the range report, so an index outside the table
    // answers 0 too. A string takes the numeric path and is not looked up by name.
    if (args[0].Kind() == VALUE_OBJECT)
        exists = IsKind(args[0], OBJECT_KIND_SEQUENCE) && SequenceManager::ContainsSequence(args[0].obj);
    else
        exists = SequenceManager::GetSequenceFromID(
                     KZGRef(args, 0, kSequenceResRefTagSequenceAsset, SequenceManager::Capacity(), nullptr, true)) != nullptr;
    RValue_SetReal(&result, exists ? 1.0 : 0.0);
}

void F_sequence_get_objects(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequence_get_objects() - wrong number of arguments");
        return;
    }
    CSequence* sequence = Sequence_FromValue(args);
    // An invalid sequence is not reported here, unlike in the calls above; the script just gets
    // -1.
    if (!sequence) return;
    const std::vector<int32_t> objects = SequenceManager::GetObjects(sequence);
    RValue array;
    Array_MakeValue(&array, nullptr);
    // Stores from the last index down, so the first store already reaches the final length: three
    // objects are written as 2, 1, 0. The test runs before the decrement, which keeps the unsigned
    // counter from wrapping; with no objects the loop is skipped and the array stays empty.
    for (size_t i = objects.size(); i-- > 0;) {
        RValue ref;
        // The tag fills the upper 32 bits and the object index the lower 32. Casting the index to
        // uint32_t first prevents sign extension, which for a negative index would set all the
        // upper bits and destroy the tag.
        ref.v64 = int64_t((uint64_t(kRefTagObject) << 32) | uint64_t(uint32_t(objects[i])));
        ref.kind = VALUE_REF;
        Array_StoreElement(&array, &ref, nullptr, int32_t(i));
    }
    result = std::move(array);
}

void F_sequence_instance_override_object(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 3) {
        VM_Error("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    if (!IsKind(args[0], OBJECT_KIND_SEQUENCE_INSTANCE)) {
        VM_Error("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    auto* instance = static_cast<CSequenceInstance*>(args[0].obj);
    // The instance holds its sequence by index, so the sequence is looked up anew on each call. If
    // the lookup finds none, the call ends without a report and returns -1.
    CSequence* sequence = SequenceManager::GetSequenceFromID(instance->sequenceIndex);
    if (!sequence) return;
    // The object to be replaced is read as an object reference and range checked against the
    // object count; the replacement is read as a plain integer without such a check here.
    const int32_t object = KZGRef(args, 1, kRefTagObject, Object_GetCount());
    const int32_t replacement = KZGI32(args, 2);
    // The walk starts at the sequence, as the first update's does, so that the entries it leaves
    // are found under the same paths. Instances this pass makes itself (keys it does not match, on
    // an instance not yet started) go at depth 0.
    SequencePathScope scope(sequence);
    instance->CreateTrackInstances(sequence->firstTrack, object, replacement, -1);
}

void F_sequence_keyframe_new(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequencekeyframe_new() - requires a type parameter");
        return;
    }
    SequenceKeyClass keyClass;
    // keyClass has no initial value. The conditional reads it only after KeyClassOf succeeded, and
    // both an unknown number and a class without a keyframe type end in the same null test.
    KeyframeBase* keyframe = KeyClassOf(KZGI32(args, 0), &keyClass) ? NewKeyframe(keyClass) : nullptr;
    if (!keyframe) {
        VM_Error("Unsupported keyframe type");
        return;
    }
    SequenceResSetObject(result, keyframe);
}

void F_sequence_keyframedata_new(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequencekeyframedata_new() - requires a type parameter");
        return;
    }
    SequenceKeyClass keyClass;
    // Takes the same type numbers as the keyframe call but makes the key data object, not the
    // keyframe that holds such keys.
    CTrackKeyBase* key = KeyClassOf(KZGI32(args, 0), &keyClass) ? Sequence_CreateKey(keyClass) : nullptr;
    if (!key) {
        VM_Error("Unsupported keyframe type");
        return;
    }
    SequenceResSetObject(result, key);
}

void F_sequence_track_new(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("sequencetrack_new() - requires a type parameter");
        return;
    }
    // The number is a track type and skips KeyClassOf, so which values are supported is decided by
    // Sequence_CreateTrack alone; null means the type was refused.
    CSequenceBaseTrack* track = Sequence_CreateTrack(KZGI32(args, 0));
    if (!track) {
        VM_Error("Unsupported track type");
        return;
    }
    SequenceResSetObject(result, track);
}
