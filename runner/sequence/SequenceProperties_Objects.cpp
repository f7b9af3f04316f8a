// Script properties of sequences, tracks and sequence instances, and the helpers every sequence
// property routine shares.
//
// Track lists are plain linked lists walked from their head by evaluation, drawing, the collector's
// mark and the getters, so a write of a `tracks` property must never make one cyclic or make two
// lists share a tail: a track repeated in the array, the owning track itself or a track that holds
// the owner somewhere below it, and a track that still sits in another list are refused with a
// runtime error before anything changes. The tracks of the old list are unlinked first.
#include "runner/gc/WriteBarrier.h"
#include "runner/layer/Layer.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequencePropertyRoutines.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Instance.h"
#include <algorithm>
#include <vector>

using namespace seqprop;

// ---- shared helpers ----------------------------------------------------------------------------

namespace seqprop {
// This is the guard for properties that hold a single value. kArrayWholeValue stands for the
// property without an index, and any other index raises a runtime error. On false the callers
// return at once, so neither the result nor the object is changed.
bool WholeOnly(int64_t index)
{
    if (index == kArrayWholeValue) return true;
    VM_Error("trying to index a property which is not an array");
    return false;
}

// Reads either the whole list as a new script array or one element as an object. With count 3,
// indices 0 to 2 are accepted, while 3 and -1 raise the error and leave the result as it was.
void ReadList(RValue& result, KZObjectBase* const* items, int32_t count, int64_t index)
{
    if (index == kArrayWholeValue) {
        // Whatever the result held is released before it is overwritten. Both successful paths do
        // this, and the error path does not touch it.
        RValue_Free(&result);
        Sequence_MakeObjectArray(&result, items, count);
        return;
    }
    if (index < 0 || index >= count) {
        VM_Error("trying to access index %d from an array with %d elements", int32_t(index), count);
        return;
    }
    RValue_Free(&result);
    RValue_InitObject(&result, items[index]);
}

void SetReal(RValue& result, double value) { RValue_SetReal(&result, value); }

// A null text pointer reads as an empty string, so names that were never set still give the script
// a string.
void SetText(RValue& result, const char* text) { RValue_SetString(&result, text ? text : ""); }

// Writes an int32 value by hand instead of a real. v64 is cleared before v32 is stored, so no bits
// of the earlier value stay beside the 32-bit one.
void SetInt32(RValue& result, int32_t value)
{
    RValue_Free(&result);
    result.v64 = 0;
    result.v32 = value;
    result.flags = 0;
    result.kind = VALUE_INT32;
}

// A null object reads as the real -1, which is how the getters here tell a script that there is no
// such object.
void SetObjectOr(RValue& result, KZObjectBase* object)
{
    if (!object) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    RValue_Free(&result);
    RValue_InitObject(&result, object);
}

// Yields the array only when it has exactly n elements and real storage. Null covers a wrong kind,
// a wrong length and missing items alike, so a caller needs one test before it indexes 0 to n - 1.
// The pointer still belongs to the value.
ScriptArray* ArrayOf(const RValue& value, int32_t n)
{
    if (value.Kind() != VALUE_ARRAY || !value.arr) return nullptr;
    ScriptArray* a = value.arr;
    return a->length == n && a->items ? a : nullptr;
}
} // namespace seqprop

namespace {
// Property routines receive their object typed as CInstance, although here it is a sequence, a
// track or a sequence instance. The cast checks nothing, so T must match the class whose property
// the routine serves.
template <class T> T* ObjectsSelf(CInstance* self) { return reinterpret_cast<T*>(self); }

// Compares by address along the next links. A null head is an empty list and gives false; the walk
// relies on the list ending in null.
bool Listed(const CSequenceBaseTrack* first, const CSequenceBaseTrack* track)
{
    for (const CSequenceBaseTrack* t = first; t; t = t->next)
        if (t == track) return true;
    return false;
}

// Whether `target` is `root` or lies anywhere below it (sub-track lists, depth first).
bool HoldsTrack(CSequenceBaseTrack* root, const CSequenceBaseTrack* target)
{
    // A stack of pending tracks replaces recursion, so deep nesting does not use up the call
    // stack. There is no record of visited tracks: the loop ends because the sub-track lists form
    // a tree, which the checks on each write keep true. The root is tested too, so a track counts
    // as holding itself.
    std::vector<CSequenceBaseTrack*> pending{root};
    while (!pending.empty()) {
        CSequenceBaseTrack* t = pending.back();
        pending.pop_back();
        if (t == target) return true;
        for (CSequenceBaseTrack* c = t->firstSubTrack; c; c = c->next) pending.push_back(c);
    }
    return false;
}

// Whether a track sits in some track list: linked to a neighbour, in its parent's sub-tracks, or
// the only top-level track of a sequence of the table.
bool InSomeList(const CSequenceBaseTrack* track)
{
    // A neighbour link is the cheap proof of membership. A track alone in its list has both links
    // null, so the tests after this one have to look at the lists themselves.
    if (track->next || track->prev) return true;
    // A parent link alone proves nothing, because a track can carry a parent without being in that
    // parent's list. The list is therefore walked to confirm it.
    if (track->parent && Listed(track->parent->firstSubTrack, track)) return true;
    // Top-level tracks carry no link to their sequence, so the table is searched slot by slot, and
    // empty slots are skipped. This is the costly step, which is why it comes last.
    for (int32_t i = 0; i < SequenceManager::Capacity(); ++i) {
        CSequence* s = SequenceManager::GetSequenceFromID(i);
        if (s && Listed(s->firstTrack, track)) return true;
    }
    return false;
}

// The checks of a `tracks` write. ownerTrack is the track whose sub-tracks are written (null for a
// sequence); current is the head of the list being replaced. False (after any report) when the
// write must not happen.
bool CheckTrackArray(const RValue* args, CSequenceBaseTrack* ownerTrack, CSequenceBaseTrack* current,
                     std::vector<CSequenceBaseTrack*>& out)
{
    // A property write has the new value in args[0] and the index in args[1]; a read has its index
    // in args[0]. Mixing up the two layouts would test the wrong argument.
    if (IndexArg(args, 1) != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the tracks property");
        return false;
    }
    const RValue& value = args[0];
    // A value that is not an array is ignored without a report, and the old list stays in place.
    if (value.Kind() != VALUE_ARRAY || !value.arr) return false;
    const ScriptArray* a = value.arr;
    // An empty array needs no storage and passes, which lets a script clear the list by writing an
    // empty array.
    if (a->length > 0 && !a->items) {
        VM_Error("Invalid array passed to tracks property");
        return false;
    }
    // All entries are checked before the caller unlinks anything, so a bad third entry leaves the
    // old list whole even though the first two were accepted.
    for (int32_t i = 0; i < a->length; ++i) {
        const RValue& e = a->items[i];
        KZObjectBase* o = e.Kind() == VALUE_OBJECT ? e.obj : nullptr;
        if (!o || o->objectKind != OBJECT_KIND_SEQUENCE_TRACK) {
            VM_Error("Entry %d in array passed to tracks property is not a track", i);
            return false;
        }
        auto* t = static_cast<CSequenceBaseTrack*>(o);
        // Linking [A, B, A] would first set B->next to A and then A->next to B, a cycle that no
        // list walk would leave. The second A is refused at entry 2.
        if (std::find(out.begin(), out.end(), t) != out.end()) {
            VM_Error("Entry %d in array passed to tracks property repeats an earlier entry", i);
            return false;
        }
        // If C is a sub-track of P, writing [P] to C's tracks is refused, because a search from P
        // reaches C. Sequences pass a null owner and skip this, since a sequence cannot lie below
        // a track.
        if (ownerTrack && HoldsTrack(t, ownerTrack)) {
            VM_Error("Entry %d in array passed to tracks property is the track itself or holds it", i);
            return false;
        }
        // Tracks of the list being replaced are exempt, because they are unlinked before the new
        // links are made. That is what lets a script reorder or drop tracks by writing back an
        // edited copy of the array.
        if (!Listed(current, t) && InSomeList(t)) {
            VM_Error("Entry %d in array passed to tracks property is in another track list", i);
            return false;
        }
        out.push_back(t);
    }
    return true;
}

// Unlinks every track of a list; the parent link goes only where it named `parent`.
void UnlinkList(CSequenceBaseTrack* first, const CSequenceBaseTrack* parent)
{
    for (CSequenceBaseTrack* t = first; t;) {
        // The next pointer is saved first because the following line clears it, and the walk would
        // otherwise stop after one track.
        CSequenceBaseTrack* next = t->next;
        t->next = t->prev = nullptr;
        if (parent && t->parent == parent) t->parent = nullptr;
        t = next;
    }
}

// Links a track at the head of a list (first/last), with the write barriers of the new links.
void LinkAtHead(KZObjectBase* owner, CSequenceBaseTrack*& first, CSequenceBaseTrack*& last, CSequenceBaseTrack* t)
{
    // first and last are references to the owner's own fields, so the owner is updated in place.
    // The track must already be unlinked, since its old links are overwritten here. Linking A, B
    // and C in turn gives the order C, B, A.
    t->prev = nullptr;
    t->next = first;
    if (first) {
        first->prev = t;
        // Neighbours refer to each other in both directions, so each of the two new references
        // gets its own barrier.
        GC_WriteBarrier(t, first);
        GC_WriteBarrier(first, t);
    } else {
        // The first track linked into an empty list becomes its last and stays so, because later
        // ones are put in front of it.
        last = t;
    }
    first = t;
    GC_WriteBarrier(owner, t);
}

// An enumerated write: the value when it lies in 0 .. largest, else the console line and false.
bool EnumValue(const RValue* args, uint32_t largest, const char* what, int32_t& out)
{
    // Comparing as unsigned catches negative values with the same test: -1 becomes 4294967295,
    // which is above any largest value used here. On refusal out is untouched, so callers can pass
    // the field itself and ignore the return value.
    int32_t v = RValue_ToInt32(&args[0]);
    if (uint32_t(v) > largest) {
        KZ_DEBUG_PRINTF("Trying to set %s to out-of-bounds value %f\n", what, RValue_ToReal(&args[0]));
        return false;
    }
    out = v;
    return true;
}

// A whole-only float write; false when refused.
bool FloatArg(const RValue* args, float& out)
{
    // On refusal out is left alone, so setters without limits pass their field directly. Setters
    // that clamp read into a local and must test the return value before using it.
    if (!args || !WholeOnly(IndexArg(args, 1))) return false;
    out = float(RValue_AsReal(&args[0]));
    return true;
}

// The copy belongs to the caller; the name setters store it and release it with KZ_FREE at the
// next rename.
char* CopyText(const RValue* args) { return String_Dup(KZGS(args, 0)); }
} // namespace

// ---- sequences ---------------------------------------------------------------------------------

#define KZ_SEQ_GET(cls, prop, type, expr)                                                                    \
    void cls##_Get##prop(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)                 \
    {                                                                                                        \
        if (!WholeOnly(IndexArg(args, 0))) return;                                                           \
        auto* o = ObjectsSelf<type>(self);                                                                          \
        SetReal(result, double(expr));                                                                       \
    }

// Each use expands to a whole getter. The expression sees the object as o and its value is widened
// to double, so enumerations and flags also reach the script as reals.
KZ_SEQ_GET(SequenceProp, LoopMode, CSequence, o->loopmode)
KZ_SEQ_GET(SequenceProp, PlaybackSpeed, CSequence, o->playbackSpeed)
KZ_SEQ_GET(SequenceProp, PlaybackSpeedType, CSequence, o->playbackSpeedType)
KZ_SEQ_GET(SequenceProp, Length, CSequence, o->length)
KZ_SEQ_GET(SequenceProp, XOrigin, CSequence, o->xorigin)
KZ_SEQ_GET(SequenceProp, YOrigin, CSequence, o->yorigin)
KZ_SEQ_GET(SequenceProp, Volume, CSequence, o->volume)

void SequenceProp_GetName(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetText(result, ObjectsSelf<CSequence>(self)->name);
}

void SequenceProp_SetName(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    auto* s = ObjectsSelf<CSequence>(self);
    // The new text is copied before the old name is freed, so the name still points at valid text
    // while the argument is being read.
    char* text = CopyText(args);
    KZ_FREE(s->name);
    s->name = text;
}

void SequenceProp_SetLoopMode(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    // Modes 0, 1 and 2 are accepted. For 3 or -1 a console line is printed and the old mode stays.
    EnumValue(args, 2, "loopmode property of sequence", ObjectsSelf<CSequence>(self)->loopmode);
}

void SequenceProp_SetPlaybackSpeedType(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    EnumValue(args, 1, "playbackSpeedType property of sequence", ObjectsSelf<CSequence>(self)->playbackSpeedType);
}

void SequenceProp_SetPlaybackSpeed(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    FloatArg(args, ObjectsSelf<CSequence>(self)->playbackSpeed);
}

void SequenceProp_SetLength(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    float v;
    // Negative lengths are stored as 0, so -5 becomes 0. The local is read only after FloatArg has
    // filled it.
    if (FloatArg(args, v)) ObjectsSelf<CSequence>(self)->length = v < 0.0f ? 0.0f : v;
}

void SequenceProp_SetXOrigin(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    FloatArg(args, ObjectsSelf<CSequence>(self)->xorigin);
}

void SequenceProp_SetYOrigin(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    FloatArg(args, ObjectsSelf<CSequence>(self)->yorigin);
}

void SequenceProp_SetVolume(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    float v;
    // The comparison is written so that NaN fails it and is stored as 0, just like a negative
    // volume.
    if (FloatArg(args, v)) ObjectsSelf<CSequence>(self)->volume = v > 0.0f ? v : 0.0f;
}

namespace {
// Shared by the message event and moment getters, which differ only in the store they pass. A
// missing store reads as -1.
void GetSequenceStore(RValue& result, IKeyframeStore* store, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    if (!store) {
        SetReal(result, -1.0);
        return;
    }
    // The keyframe routine has the shape of a property routine, so the store takes the place of
    // self. The arguments can be forwarded unchanged because their layout is the same.
    KeyframeStore_GetKeyframes(result, reinterpret_cast<CInstance*>(store), nullptr, 1, args);
}

void SetSequenceStore(RValue& result, IKeyframeStore* store, RValue* args)
{
    if (!args) return;
    if (IndexArg(args, 1) != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the keyframes property");
        return;
    }
    // Unlike the getter, which answers -1, a write with no store is an error, because there is
    // nowhere to put the keyframes.
    if (!store) {
        VM_Error("Sequence data is corrupted");
        return;
    }
    KeyframeStore_SetKeyframes(result, reinterpret_cast<CInstance*>(store), nullptr, 2, args);
}
} // namespace

void SequenceProp_GetMessageEventKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    GetSequenceStore(result, ObjectsSelf<CSequence>(self)->messageEventKeyframes, args);
}
void SequenceProp_SetMessageEventKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetSequenceStore(result, ObjectsSelf<CSequence>(self)->messageEventKeyframes, args);
}
void SequenceProp_GetMomentKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    GetSequenceStore(result, ObjectsSelf<CSequence>(self)->momentKeyframes, args);
}
void SequenceProp_SetMomentKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetSequenceStore(result, ObjectsSelf<CSequence>(self)->momentKeyframes, args);
}

void SequenceProp_GetTracks(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The index is handed on instead of being refused by WholeOnly, since tracks may be read by
    // element as well as whole.
    ReadLinked(result, ObjectsSelf<CSequence>(self)->firstTrack, IndexArg(args, 0));
}

// The array's tracks each go to the head of the list in array order, so the list holds them
// reversed; their parent links are left alone.
void SequenceProp_SetTracks(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    auto* s = ObjectsSelf<CSequence>(self);
    std::vector<CSequenceBaseTrack*> list;
    if (!CheckTrackArray(args, nullptr, s->firstTrack, list)) return;
    // The null parent tells UnlinkList to leave parent links as they are; only the neighbour links
    // are cleared.
    UnlinkList(s->firstTrack, nullptr);
    // Both ends must be null before relinking. LinkAtHead sets last only when first is null, and a
    // stale head would be chained behind the new tracks. Writing [A, B, C] ends with C as
    // firstTrack and A as lastTrack; an empty array leaves both null.
    s->firstTrack = s->lastTrack = nullptr;
    for (CSequenceBaseTrack* t : list) LinkAtHead(s, s->firstTrack, s->lastTrack, t);
}

// ---- tracks ------------------------------------------------------------------------------------

KZ_SEQ_GET(TrackProp, Type, CSequenceBaseTrack, o->type)
KZ_SEQ_GET(TrackProp, SubType, CSequenceBaseTrack, o->subType)
KZ_SEQ_GET(TrackProp, Visible, CSequenceBaseTrack, o->IsVisible() ? 1 : 0)
KZ_SEQ_GET(TrackProp, Enabled, CSequenceBaseTrack, o->IsEnabled() ? 1 : 0)
KZ_SEQ_GET(TrackProp, Linked, CSequenceBaseTrack, o->GetLinkedTrack() ? 1 : 0)
KZ_SEQ_GET(TrackProp, Interpolation, CSequenceParameterTrack, o->interpolation)

void TrackProp_GetName(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetText(result, ObjectsSelf<CSequenceBaseTrack>(self)->name);
}

void TrackProp_SetName(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    auto* t = ObjectsSelf<CSequenceBaseTrack>(self);
    char* text = CopyText(args);
    KZ_FREE(t->name);
    t->name = text;
    // The sub-type is derived from the name, so this has to follow the assignment; run earlier, it
    // would work from the old name.
    SetSubTypeFromName(t);
}

void TrackProp_GetTraits(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    // Traits are returned as an int32 value, not as a real like the macro getters return.
    SetInt32(result, ObjectsSelf<CSequenceBaseTrack>(self)->traits);
}

void TrackProp_SetTraits(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    ObjectsSelf<CSequenceBaseTrack>(self)->traits = RValue_ToInt32(&args[0]);
}

void TrackProp_GetTracks(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ReadLinked(result, ObjectsSelf<CSequenceBaseTrack>(self)->firstSubTrack, IndexArg(args, 0));
}

// The list takes the array's order: the array is walked from its end, each track linked at the
// head with this track as its parent.
void TrackProp_SetTracks(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    auto* owner = ObjectsSelf<CSequenceBaseTrack>(self);
    std::vector<CSequenceBaseTrack*> list;
    if (!CheckTrackArray(args, owner, owner->firstSubTrack, list)) return;
    // Passing the owner also clears the parent link of the old sub-tracks, so a track dropped from
    // the array no longer names this one. Those that stay get the link back in the loop below.
    UnlinkList(owner->firstSubTrack, owner);
    owner->firstSubTrack = owner->lastSubTrack = nullptr;
    // For [A, B, C] the loop links C, then B, then A at the head, giving A, B, C with C as
    // lastSubTrack.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        LinkAtHead(owner, owner->firstSubTrack, owner->lastSubTrack, *it);
        (*it)->parent = owner;
        // LinkAtHead covers the reference from owner to track; the parent link is a separate
        // reference the other way and needs its own barrier.
        GC_WriteBarrier(*it, owner);
    }
}

namespace {
// Visible and enabled are stored as the absence of a tag: a track is on when no tag of the kind is
// found. Apart from TAG_INVISIBLE, a kind is taken to mean the disable tag, so callers must pass
// one of those two.
void SetTagState(CSequenceBaseTrack* t, RValue* args, int32_t kind)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    bool on = RValue_ToBool(&args[0]); // visible / enabled
    bool current = t->FindTag(kind) == nullptr;
    // Writing the state the track already has does nothing, so repeated writes of false do not add
    // a second tag.
    if (on == current) return;
    if (on) t->RemoveTag(kind);
    else if (kind == TAG_INVISIBLE) t->SetTag(new TagInvisible());
    else t->SetTag(new TagDisable());
}
} // namespace

void TrackProp_SetVisible(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetTagState(ObjectsSelf<CSequenceBaseTrack>(self), args, TAG_INVISIBLE);
}

void TrackProp_SetEnabled(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetTagState(ObjectsSelf<CSequenceBaseTrack>(self), args, TAG_DISABLE);
}

void TrackProp_GetLinkedTrack(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetObjectOr(result, ObjectsSelf<CSequenceBaseTrack>(self)->GetLinkedTrack());
}

void TrackProp_GetKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Reading and writing both ask for the effective store, so a script reads back from the same
    // store it wrote to. The index is checked by the keyframe routine, not here.
    IKeyframeStore* store = ObjectsSelf<CSequenceBaseTrack>(self)->GetEffectiveKeyframeStore();
    if (!store) {
        SetReal(result, -1.0);
        return;
    }
    KeyframeStore_GetKeyframes(result, reinterpret_cast<CInstance*>(store), nullptr, 1, args);
}

void TrackProp_SetKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    if (IndexArg(args, 1) != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the keyframes property");
        return;
    }
    IKeyframeStore* store = ObjectsSelf<CSequenceBaseTrack>(self)->GetEffectiveKeyframeStore();
    if (!store) {
        VM_Error("Track data is corrupted");
        return;
    }
    KeyframeStore_SetKeyframes(result, reinterpret_cast<CInstance*>(store), nullptr, 2, args);
}

void TrackProp_SetInterpolation(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    // Accepts 0 and 1. The field belongs to parameter tracks, so self must be one.
    EnumValue(args, 1, "interpolation property of track", ObjectsSelf<CSequenceParameterTrack>(self)->interpolation);
}

namespace {
// Looks at direct sub-tracks only and returns the first match, or null when there is none.
CSequenceBaseTrack* FirstOfType(CSequenceBaseTrack* t, int32_t type)
{
    for (CSequenceBaseTrack* c = t->firstSubTrack; c; c = c->next)
        if (c->type == type) return c;
    return nullptr;
}

// The mask / subject write: a track of the type, which must not hold the clip-mask track and must
// not sit in another list (the same guard as the tracks lists).
void SetPart(CSequenceBaseTrack* owner, RValue* args, int32_t type, const char* error)
{
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    const RValue& v = args[0];
    KZObjectBase* o = v.Kind() == VALUE_OBJECT ? v.obj : nullptr;
    // A value that is not an object, a null object, another kind of object and a track of the
    // wrong type all end as the same error, before anything is changed.
    auto* t = o && o->objectKind == OBJECT_KIND_SEQUENCE_TRACK ? static_cast<CSequenceBaseTrack*>(o) : nullptr;
    if (!t || t->type != type) {
        VM_Error("%s", error);
        return;
    }
    // The current part is looked up before the replacement, because afterwards the same search
    // would find the new track.
    CSequenceBaseTrack* old = FirstOfType(owner, type);
    // Writing the part already in place must return here. It sits in the owner's list, so the
    // membership test below would refuse it.
    if (t == old) return;
    if (HoldsTrack(t, owner) || InSomeList(t)) {
        VM_Error("%s", error);
        return;
    }
    CSequenceBaseTrack::SetSubTrackOfType(owner, t, type);
    // The replaced track lets go of its parent only if it still names this owner, so a link that
    // was changed meanwhile is not lost.
    if (old && old->parent == owner) old->parent = nullptr;
    // The owner refers to the new part through its list and the part refers back through its
    // parent link, hence a barrier each way.
    GC_WriteBarrier(owner, t);
    GC_WriteBarrier(t, owner);
}
} // namespace

void TrackProp_GetMask(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetObjectOr(result, FirstOfType(ObjectsSelf<CSequenceBaseTrack>(self), TRACK_TYPE_CLIP_MASK_MASK));
}
void TrackProp_SetMask(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetPart(ObjectsSelf<CSequenceBaseTrack>(self), args, TRACK_TYPE_CLIP_MASK_MASK, "Attempting to set mask track to an invalid value");
}
void TrackProp_GetSubject(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    SetObjectOr(result, FirstOfType(ObjectsSelf<CSequenceBaseTrack>(self), TRACK_TYPE_CLIP_MASK_SUBJECT));
}
void TrackProp_SetSubject(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    SetPart(ObjectsSelf<CSequenceBaseTrack>(self), args, TRACK_TYPE_CLIP_MASK_SUBJECT,
            "Attempting to set subject track to an invalid value");
}

// ---- sequence instances ------------------------------------------------------------------------

KZ_SEQ_GET(InstanceProp, HeadPosition, CSequenceInstance, o->headPosition)
KZ_SEQ_GET(InstanceProp, HeadDirection, CSequenceInstance, o->headDirection)
KZ_SEQ_GET(InstanceProp, SpeedScale, CSequenceInstance, o->speedScale)
KZ_SEQ_GET(InstanceProp, Volume, CSequenceInstance, o->volume)
KZ_SEQ_GET(InstanceProp, Paused, CSequenceInstance, o->paused ? 1 : 0)
KZ_SEQ_GET(InstanceProp, Finished, CSequenceInstance, o->finished ? 1 : 0)
KZ_SEQ_GET(InstanceProp, AsyncLoad, CSequenceInstance, (void(o), g_AsyncLoadMap))
KZ_SEQ_GET(InstanceProp, EventData, CSequenceInstance, (void(o), g_EventDataMap))
#undef KZ_SEQ_GET

void InstanceProp_GetSequence(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!WholeOnly(IndexArg(args, 0))) return;
    auto* inst = ObjectsSelf<CSequenceInstance>(self);
    // A sequence that still exists is returned as an object. If the number finds none, the bare
    // number is returned instead.
    if (CSequence* s = SequenceManager::GetSequenceFromID(inst->sequenceIndex)) {
        SetObjectOr(result, s);
        return;
    }
    SetReal(result, double(inst->sequenceIndex));
}

void InstanceProp_SetSequence(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Accepts a sequence object or a number. A refused value prints a console line instead of
    // raising a runtime error, and the instance keeps its old sequence.
    if (!args || !WholeOnly(IndexArg(args, 1))) return;
    auto* inst = ObjectsSelf<CSequenceInstance>(self);
    const RValue& v = args[0];
    CSequence* s = nullptr;
    if (v.Kind() == VALUE_OBJECT) {
        if (!v.obj) {
            KZ_DEBUG_PRINTF("sequence property - invalid sequence specified\n");
            return;
        }
        if (v.obj->objectKind != OBJECT_KIND_SEQUENCE) {
            KZ_DEBUG_PRINTF("sequence property - specified object is not a sequence\n");
            return;
        }
        s = static_cast<CSequence*>(v.obj);
        // A destroyed sequence keeps the number of a slot that another sequence may hold by now.
        if (!SequenceManager::ContainsSequence(s)) {
            KZ_DEBUG_PRINTF("sequence property - specified sequence does not exist\n");
            return;
        }
    } else {
        s = SequenceManager::GetSequenceFromID(RValue_ToInt32(&v));
        if (!s) {
            KZ_DEBUG_PRINTF("sequence property - specified sequence does not exist\n");
            return;
        }
    }
    // Both paths end here with an existing sequence. Only its number is stored, and the head
    // position is not changed, so it carries over to the new sequence.
    inst->sequenceIndex = s->index;
    GC_WriteBarrier(inst, s);
    KZ_DEBUG_PRINTF("setting sequence ID %d!!!\n", RValue_ToInt32(&v));
}

// Clamped to 0 .. the sequence's length and stored as the previous position too, so the next update
// sees no movement across the jump.
void InstanceProp_SetHeadPosition(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    float v;
    if (!FloatArg(args, v)) return;
    auto* inst = ObjectsSelf<CSequenceInstance>(self);
    // Written as a negated comparison so that NaN becomes 0 along with negative values.
    if (!(v > 0.0f)) v = 0.0f;
    // The upper limit applies only when the sequence can be found. With length 60, a write of 75
    // is stored as 60; without a sequence it stays 75.
    if (CSequence* s = SequenceManager::GetSequenceFromID(inst->sequenceIndex))
        if (!(v < s->length)) v = s->length;
    inst->headPosition = v;
    inst->previousHeadPosition = v;
}

void InstanceProp_SetHeadDirection(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    float v;
    if (!FloatArg(args, v)) return;
    auto* inst = ObjectsSelf<CSequenceInstance>(self);
    // Only the sign matters: 2.5 is stored as 1 and -0.2 as -1. Zero and NaN match neither test,
    // so the direction stays as it was.
    if (v > 0.0f) inst->headDirection = 1.0f;
    else if (v < 0.0f) inst->headDirection = -1.0f;
}

void InstanceProp_SetSpeedScale(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // No limits are applied, so zero and negative scales are stored as given.
    FloatArg(args, ObjectsSelf<CSequenceInstance>(self)->speedScale);
}

void InstanceProp_SetVolume(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    float v;
    if (FloatArg(args, v)) ObjectsSelf<CSequenceInstance>(self)->volume = v > 0.0f ? v : 0.0f;
}

void InstanceProp_GetActiveTracks(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ReadLinked(result, ObjectsSelf<CSequenceInstance>(self)->rootNode, IndexArg(args, 0));
}

namespace {
bool ShowsInstance(const CLayerElementBase* e, int32_t index)
{
    // The type is tested before the downcast, because instanceIndex exists only on sequence
    // elements. A null element, as from a failed lookup by id, gives false.
    return e && e->type == kLayerElementSequence && static_cast<const CLayerSequenceElement*>(e)->instanceIndex == index;
}
} // namespace

// The id of the room element that shows the instance: the remembered id when it still names such
// an element, else found by a walk over the room's layers (and remembered).
void InstanceProp_GetElementID(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The answer starts as -1, so the early returns for a refused index or a missing room, and a
    // search that finds nothing, need not set it again.
    SetReal(result, -1.0);
    if (!WholeOnly(IndexArg(args, 0))) return;
    auto* inst = ObjectsSelf<CSequenceInstance>(self);
    CRoom* room = g_RunRoom;
    if (!room) {
        inst->elementID = -1;
        return;
    }
    // The remembered id is a shortcut that is checked on each read, since the element may be gone
    // or may show another instance by now. When the check fails, the walk below finds the element
    // afresh.
    if (inst->elementID != -1 && ShowsInstance(LayerManager::GetElementFromID(room, inst->elementID), inst->index)) {
        SetReal(result, double(inst->elementID));
        return;
    }
    for (CLayer* layer = room->layers.first; layer; layer = layer->next) {
        for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
            if (ShowsInstance(e, inst->index)) {
                inst->elementID = e->id;
                SetReal(result, double(e->id));
                return;
            }
        }
    }
    // Nothing shows the instance, so the stale id is dropped and the next read goes straight to
    // the walk.
    inst->elementID = -1;
}
