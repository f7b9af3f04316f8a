/*
 * Gives sequence tracks their ids, finds them again by id, and maintains what hangs from each:
 * tags, owned curves, a keyframe store and a doubly linked list of sub-tracks. A track enters the
 * registry while it is constructed, and PreFree must run before its memory goes, because the
 * destructor does not touch the registry. A link tag starts as a bare id; the registry turns it
 * into a track on first use, and the keyframe store a linked track works on is found by walking
 * such links. Stores of collected objects are paired with GC_WriteBarrier, and VisitChildren
 * reports what a marked track keeps alive.
 */
#include "runner/sequence/SequenceTracks.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/SharedString.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/SequenceProperties.h"

namespace {
// Stays null until the first track is constructed, so code that only looks things up tests it
// instead of calling Registry(), which would create the map.
IntKeyMap<CSequenceBaseTrack*>* g_registry = nullptr;
int32_t g_trackCounter = 0;

IntKeyMap<CSequenceBaseTrack*>& Registry()
{
    if (!g_registry) g_registry = new IntKeyMap<CSequenceBaseTrack*>(8);
    return *g_registry;
}
} // namespace

CSequenceBaseTrack* Sequence_FindTrack(int32_t id)
{
    // Looking up an id never creates the map. Find gives the address of the stored value, hence
    // the second dereference below.
    if (!g_registry) return nullptr;
    CSequenceBaseTrack** t = g_registry->Find(id);
    return t ? *t : nullptr;
}

int32_t Sequence_TrackRegistryCount() { return g_registry ? g_registry->count : 0; }
int32_t Sequence_NextTrackId() { return g_trackCounter; }

void Sequence_ResetTracks()
{
    delete g_registry;
    // Cleared so that the next Registry() call makes a new map instead of using the deleted one.
    g_registry = nullptr;
    // A track that outlived this reset would keep an id that is handed out again.
    g_trackCounter = 0;
}

// ---- CSequenceBaseTrack --------------------------------------------------------------------------

CSequenceBaseTrack::CSequenceBaseTrack(int32_t trackType, int32_t storeClass)
    : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_TRACK), id(g_trackCounter++), type(trackType)
{
    // Only the pointer is stored here: the derived constructors have not run yet, so the registry
    // already knows a track that is still being built.
    Registry().Insert(id, this);
    if (storeClass >= 0) {
        keyframes = Sequence_CreateKeyframeStore(SequenceKeyClass(storeClass));
        // The barrier takes the holder first and the object just stored in it second, as in the
        // rest of this file.
        GC_WriteBarrier(this, keyframes);
    }
}

// Frees the plain heap memory only: the curve array but not the curves in it, the tag records and
// the name.
CSequenceBaseTrack::~CSequenceBaseTrack()
{
    KZ_FREE(ownedCurves);
    if (tags) {
        // The map holds bare pointers, so the records are deleted one by one before the map
        // itself.
        tags->ForEach([](IntKeyMap<TrackTag*>::Entry& e) { delete e.value; });
        delete tags;
    }
    KZ_FREE(name);
}

// Called from the constructors of the concrete classes, where a virtual call reaches the class
// under construction. A class with a property row of its own therefore has to override this, as
// the clip-mask track does.
void CSequenceBaseTrack::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_TRACK); }

IKeyframeStore** CSequenceBaseTrack::GetKeyframeStoreSlot() { return &keyframes; }
IKeyframeStore* CSequenceBaseTrack::GetKeyframeStore() { return keyframes; }

int32_t CSequenceBaseTrack::GetNumKeyframes()
{
    IKeyframeStore* store = GetLinkedTrack() ? GetEffectiveKeyframeStore() : GetKeyframeStore();
    return store ? store->GetNumKeyframes() : 0;
}

CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack()
{
    auto* link = static_cast<TagLink*>(FindTag(TAG_LINK));
    if (!link) return nullptr;
    // Only a hit is cached. If the id is not registered yet the field stays null and the next call
    // looks again, so a link may name a track that is made later.
    if (!link->linkedTrack) {
        link->linkedTrack = Sequence_FindTrack(link->linkedTrackId);
        // From here on this track keeps its target alive (it is marked through the link).
        GC_WriteBarrier(this, link->linkedTrack);
    }
    return link->linkedTrack;
}

// Follows the links with two cursors, one twice as fast: they meet only when the chain loops.
IKeyframeStore* CSequenceBaseTrack::GetEffectiveKeyframeStore()
{
    // For A -> B -> C the first round moves fast to C and slow to B; the second finds that C has
    // no link and returns C's store. For A -> B -> A the first round leaves fast on A and slow on
    // B, the second brings both to A, and A's own store is returned.
    CSequenceBaseTrack* slow = this;
    CSequenceBaseTrack* fast = this;
    for (;;) {
        CSequenceBaseTrack* a = fast->GetLinkedTrack();
        if (!a) return fast->GetKeyframeStore();
        CSequenceBaseTrack* b = a->GetLinkedTrack();
        if (!b) return a->GetKeyframeStore();
        fast = b;
        slow = slow->GetLinkedTrack();
        // Compared only after both cursors have moved, since they start on the same track.
        if (slow == fast) return GetKeyframeStore();
    }
}

void CSequenceBaseTrack::SetName(const char* text)
{
    // The old name is freed before the copy is made, so text must not point into it.
    KZ_FREE(name);
    name = String_Dup(text);
}

void CSequenceBaseTrack::AddOwnedCurve(CAnimCurve* curve)
{
    if (!curve) return;
    // Capacity goes 0, 1, 2, 4, 8: adding the fifth curve grows the array from 4 to 8. Count never
    // exceeds capacity.
    if (ownedCurveCount == ownedCurveCapacity) {
        int32_t grown = ownedCurveCapacity ? ownedCurveCapacity * 2 : 1;
        ownedCurves = static_cast<CAnimCurve**>(KZ_REALLOC(ownedCurves, sizeof(CAnimCurve*) * uint64_t(grown)));
        ownedCurveCapacity = grown;
    }
    ownedCurves[ownedCurveCount++] = curve;
    GC_WriteBarrier(this, curve);
}

// Takes over the tag: from here on the track's map deletes it.
void CSequenceBaseTrack::SetTag(TrackTag* tag)
{
    if (!tag) return;
    if (!tags) tags = new IntKeyMap<TrackTag*>(8);
    // Find returns the address of the value inside the map, so a replacement is written in place
    // without a second insertion.
    if (TrackTag** old = tags->Find(tag->kind)) {
        // Setting the tag that is already stored must not free it.
        if (*old != tag) delete *old;
        *old = tag;
        return;
    }
    tags->Insert(tag->kind, tag);
}

TrackTag* CSequenceBaseTrack::FindTag(int32_t kind) const
{
    if (!tags) return nullptr;
    TrackTag** t = tags->Find(kind);
    return t ? *t : nullptr;
}

bool CSequenceBaseTrack::RemoveTag(int32_t kind)
{
    if (!tags) return false;
    TrackTag** t = tags->Find(kind);
    if (!t) return false;
    // Deleted through t before Remove, because t points into the map entry that Remove takes away.
    delete *t;
    tags->Remove(kind);
    return true;
}

// The child must not be in another list: its next, prev and parent are overwritten without
// unlinking it from its old neighbours.
void CSequenceBaseTrack::AppendSubTrack(CSequenceBaseTrack* child)
{
    if (!child) return;
    child->parent = this;
    child->next = nullptr;
    child->prev = lastSubTrack;
    GC_WriteBarrier(child, this);
    // First and last are either both null or both set, so testing the last one is enough to detect
    // an empty list.
    if (lastSubTrack) {
        lastSubTrack->next = child;
        GC_WriteBarrier(lastSubTrack, child);
        GC_WriteBarrier(child, lastSubTrack);
    } else {
        firstSubTrack = child;
    }
    // Moved on only now, because the steps above need the former last track as the child's
    // predecessor.
    lastSubTrack = child;
    GC_WriteBarrier(this, child);
}

void CSequenceBaseTrack::SetSubTrackOfType(CSequenceBaseTrack* track, CSequenceBaseTrack* newTrack, int32_t type)
{
    if (!track || !newTrack) return;
    // Holds the address of the pointer that leads to old: the parent's firstSubTrack or a
    // sibling's next. One write through it then replaces old in either place.
    CSequenceBaseTrack** link = &track->firstSubTrack;
    CSequenceBaseTrack* old = track->firstSubTrack;
    while (old && old->type != type) {
        link = &old->next;
        old = old->next;
    }
    if (old) {
        // The new track takes over old's exact place. Replacing type 4 in a list of types 1, 4, 3
        // leaves the order of the neighbours 1 and 3 unchanged.
        newTrack->prev = old->prev;
        newTrack->next = old->next;
        newTrack->parent = track;
        if (old->next) {
            old->next->prev = newTrack;
            GC_WriteBarrier(old->next, newTrack);
            GC_WriteBarrier(newTrack, old->next);
        }
        if (old->prev) GC_WriteBarrier(newTrack, old->prev);
        if (track->lastSubTrack == old) track->lastSubTrack = newTrack;
        *link = newTrack;
        // When link is not the head it is the next field of the preceding sibling, which is
        // newTrack->prev by now, so that sibling is the holder to report.
        if (link != &track->firstSubTrack) GC_WriteBarrier(newTrack->prev, newTrack);
        // Cleared so that a walk starting from the replaced track no longer enters this list.
        old->prev = old->next = nullptr;
    } else {
        newTrack->parent = track;
        newTrack->prev = nullptr;
        // No sub-track has the type, so the new one goes to the front; in an empty list it becomes
        // the last one too.
        newTrack->next = track->firstSubTrack;
        if (track->firstSubTrack) {
            track->firstSubTrack->prev = newTrack;
            GC_WriteBarrier(track->firstSubTrack, newTrack);
            GC_WriteBarrier(newTrack, track->firstSubTrack);
        } else {
            track->lastSubTrack = newTrack;
        }
        track->firstSubTrack = newTrack;
    }
    GC_WriteBarrier(newTrack, track);
    GC_WriteBarrier(track, newTrack);
}

void CSequenceBaseTrack::PreFree()
{
    // Runs on the main thread before any freeing path (and again from Free): both steps only act
    // while the curve or the registry entry is still there.
    for (int32_t i = 0; i < ownedCurveCount; ++i)
        if (ownedCurves[i] && AnimCurveManager::ContainsCurve(ownedCurves[i])) AnimCurveManager::DestroyCurve(ownedCurves[i]);
    // The entry must still be this very track: after Sequence_ResetTracks the same id can belong
    // to a newer one, which has to stay registered.
    if (g_registry) {
        CSequenceBaseTrack** entry = g_registry->Find(id);
        if (entry && *entry == this) g_registry->Remove(id);
    }
    CSequenceBaseClass::PreFree();
}

void CSequenceBaseTrack::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    for (int32_t i = 0; i < ownedCurveCount; ++i) Visit(fn, ctx, ownedCurves[i]);
    Visit(fn, ctx, parent);
    for (CSequenceBaseTrack* t = firstSubTrack; t; t = t->next) Visit(fn, ctx, t);
    // The track after this one keeps the rest of the list alive in turn.
    Visit(fn, ctx, next);
    // For an unlinked track this is its own store. The call may resolve a link tag for the first
    // time, so a visit can read the registry, fill the tag's cache and run a write barrier.
    Visit(fn, ctx, GetEffectiveKeyframeStore());
    Visit(fn, ctx, GetLinkedTrack());
}

// ---- classes -------------------------------------------------------------------------------------

void CSequenceAudioTrack::SetBus(KZObjectBase* busStruct)
{
    bus = busStruct;
    GC_WriteBarrier(this, busStruct);
}

void CSequenceAudioTrack::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    CSequenceBaseTrack::VisitChildren(fn, ctx);
    // Without this visit the bus struct would not be marked through its track.
    Visit(fn, ctx, bus);
}

void CSequenceClipMaskTrack::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_CLIP_MASK_TRACK); }

CSequenceBaseTrack* Sequence_CreateTrack(int32_t type)
{
    switch (type) {
    case TRACK_TYPE_GRAPHIC: return new CSequenceGraphicTrack();
    case TRACK_TYPE_AUDIO: return new CSequenceAudioTrack();
    case TRACK_TYPE_REAL: return new CSequenceRealTrack();
    case TRACK_TYPE_COLOUR: return new CSequenceColorTrack();
    case TRACK_TYPE_BOOL: return new CSequenceBoolTrack();
    case TRACK_TYPE_STRING: return new CSequenceStringTrack();
    case TRACK_TYPE_SEQUENCE: return new CSequenceSequenceTrack();
    case TRACK_TYPE_CLIP_MASK: return new CSequenceClipMaskTrack();
    case TRACK_TYPE_CLIP_MASK_MASK: return new CSequenceClipMask_MaskTrack();
    case TRACK_TYPE_CLIP_MASK_SUBJECT: return new CSequenceClipMask_SubjectTrack();
    case TRACK_TYPE_GROUP: return new CSequenceGroupTrack();
    case TRACK_TYPE_SPRITE_FRAMES: return new CSequenceSpriteFramesTrack();
    case TRACK_TYPE_INSTANCE: return new CSequenceInstanceTrack();
    case TRACK_TYPE_TEXT: return new CSequenceTextTrack();
    case TRACK_TYPE_PARTICLE: return new CSequenceParticleTrack();
    case TRACK_TYPE_AUDIO_EFFECT: return new CSequenceAudioEffectTrack();
    // The loader takes its types from its model table, and each type listed there has a case
    // above, so it uses the result without a null test.
    default: return nullptr;
    }
}
