/*
 * Holds sequences in a growable slot table, where a sequence's slot is its index. Creating one
 * puts it in the lowest free slot and roots it with the collector; removing it empties the slot
 * and drops the root, leaving the memory to the collector. Removal leaves holes, so lookups scan
 * up to the capacity, not the count, and skip null slots. The object listing walks tracks,
 * sub-tracks and nested sequences, using the path stack to stop at cycles.
 */
#include "runner/sequence/Sequence.h"
#include "runner/value/SharedString.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/SequenceProperties.h"
#include "runner/sequence/SequenceTracks.h"
#include <algorithm>
#include <cstring>

namespace {
const char* const kEventVariables[] = {"event_create",     "event_destroy",   "event_clean_up",     "event_step",
                                       "event_step_begin", "event_step_end", "event_async_system", "event_broadcast_message"};
} // namespace

CSequence::CSequence() : CSequenceBaseClass(OBJECT_KIND_SEQUENCE)
{
    SequenceProperties_Setup(this, SEQ_ROW_SEQUENCE);
    for (const char* v : kEventVariables) AddReal(v, -1.0, kMemberEnumerable | kMemberConfigurable | kMemberWritable);
    messageEventKeyframes = new CKeyFrameStore<CMessageEventKey>();
    GC_WriteBarrier(this, messageEventKeyframes);
    momentKeyframes = new CKeyFrameStore<CMomentEventKey>();
    GC_WriteBarrier(this, momentKeyframes);
}

// Only the name is freed here; tracks and keyframe stores are collector objects, reported through
// VisitChildren.
CSequence::~CSequence() { KZ_FREE(name); }

void CSequence::SetName(const char* text)
{
    KZ_FREE(name);
    name = String_Dup(text);
}

// The track's old links are overwritten without mending its former neighbours, so it must not be
// in another list.
void CSequence::AppendTrack(CSequenceBaseTrack* track)
{
    if (!track) return;
    track->parent = nullptr;
    track->next = nullptr;
    track->prev = lastTrack;
    if (lastTrack) {
        lastTrack->next = track;
        // Neighbours point at each other, so the collector is told of both new references.
        GC_WriteBarrier(lastTrack, track);
        GC_WriteBarrier(track, lastTrack);
    } else {
        firstTrack = track;
    }
    lastTrack = track;
    GC_WriteBarrier(this, track);
}

// lastTrack needs no visit of its own, being the end of the chain that starts at firstTrack.
void CSequence::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    Visit(fn, ctx, messageEventKeyframes);
    Visit(fn, ctx, momentKeyframes);
    for (CSequenceBaseTrack* t = firstTrack; t; t = t->next) Visit(fn, ctx, t);
}

// ---- the table -----------------------------------------------------------------------------------

namespace {
struct SequenceTable {
    CSequence** slots = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
} g_sequences;
} // namespace

CSequence* SequenceManager::CreateSequence()
{
    auto* sequence = new CSequence();
    SequenceTable& t = g_sequences;
    if (t.count == t.capacity) {
        // Capacity runs 1, 2, 4, 8 and so on.
        int32_t grown = t.capacity ? t.capacity * 2 : 1;
        t.slots = static_cast<CSequence**>(KZ_REALLOC(t.slots, sizeof(CSequence*) * uint64_t(grown)));
        // Reallocation leaves the added slots uninitialised, and a non-null slot counts as
        // occupied.
        for (int32_t i = t.capacity; i < grown; ++i) t.slots[i] = nullptr;
        t.capacity = grown;
    }
    // A free slot is certain here because count is below capacity. With capacity 4 and slots 0, 1
    // and 3 taken, nothing grows and the new sequence gets index 2, so the index of a destroyed
    // sequence can be reused.
    for (int32_t i = 0; i < t.capacity; ++i) {
        if (!t.slots[i]) {
            t.slots[i] = sequence;
            sequence->index = i;
            t.count++;
            break;
        }
    }
    GC_AddPermanentRoot(sequence);
    return sequence;
}

void SequenceManager::DestroySequence(CSequence* sequence)
{
    // Null would match a free slot below and wrongly lower the count.
    if (!sequence) return;
    SequenceTable& t = g_sequences;
    for (int32_t i = 0; i < t.capacity; ++i) {
        if (t.slots[i] == sequence) {
            // The others are not moved up, so their indices stay valid.
            t.slots[i] = nullptr;
            t.count--;
            GC_RemovePermanentRoot(sequence);
            return;
        }
    }
}

CSequence* SequenceManager::GetSequenceFromID(int32_t index)
{
    return index >= 0 && index < g_sequences.capacity ? g_sequences.slots[index] : nullptr;
}

int32_t SequenceManager::Count() { return g_sequences.count; }
int32_t SequenceManager::Capacity() { return g_sequences.capacity; }

void SequenceManager::FreeAll()
{
    SequenceTable& t = g_sequences;
    for (int32_t i = 0; i < t.capacity; ++i) {
        if (CSequence* s = t.slots[i]) {
            t.slots[i] = nullptr;
            GC_RemovePermanentRoot(s);
        }
    }
    // The slot array and its capacity are kept for reuse; Reset is what releases the array.
    t.count = 0;
    FreeAllInstances();
}

void SequenceManager::Reset()
{
    ResetInstances();
    KZ_FREE(g_sequences.slots);
    // Capacity returns to 0, so the next sequence created takes slot 0.
    g_sequences = SequenceTable();
}

CSequence* SequenceManager::FindSequenceByName(const char* text)
{
    if (!text) return nullptr;
    for (int32_t i = 0; i < g_sequences.capacity; ++i) {
        CSequence* s = g_sequences.slots[i];
        if (s && s->name && strcmp(s->name, text) == 0) return s;
    }
    return nullptr;
}

bool SequenceManager::ContainsSequence(const KZObjectBase* object)
{
    // Without this test, null would be found in any free slot.
    if (!object) return false;
    for (int32_t i = 0; i < g_sequences.capacity; ++i)
        if (g_sequences.slots[i] == object) return true;
    return false;
}

namespace {
void CollectObjects(CSequenceBaseTrack* first, std::vector<int32_t>& out)
{
    for (CSequenceBaseTrack* t = first; t; t = t->next) {
        IKeyframeStore* store = t->keyframes;
        // The key class is checked along with the track type because the cast below relies on it.
        if (store && t->type == TRACK_TYPE_INSTANCE && store->keyClass == KEY_CLASS_INSTANCE) {
            for (int32_t k = 0; k < store->count; ++k)
                store->items[k]->channels->ForEach([&](auto& e) {
                    const int32_t object = static_cast<CInstanceTrackKey*>(e.value)->objectIndex;
                    // An index of -1 names no object. The linear search drops repeats while
                    // keeping first-met order.
                    if (object != -1 && std::find(out.begin(), out.end(), object) == out.end()) out.push_back(object);
                });
        } else if (store && t->type == TRACK_TYPE_SEQUENCE && store->keyClass == KEY_CLASS_SEQUENCE) {
            for (int32_t k = 0; k < store->count; ++k)
                store->items[k]->channels->ForEach([&](auto& e) {
                    CSequence* nested =
                        SequenceManager::GetSequenceFromID(static_cast<CSequenceTrackKey*>(e.value)->sequence);
                    // A sequence that reaches itself would make the walk endless.
                    if (!nested || SequencePathStack::Contains(nested)) return;
                    // The nested sequence is on the path only while it is being walked. Two keys
                    // naming the same sequence therefore walk it twice, and the repeat check
                    // discards the second set of objects.
                    SequencePathScope scope(nested);
                    CollectObjects(nested->firstTrack, out);
                });
        }
        // Sub-tracks are walked whatever the track's type, after its own keys.
        CollectObjects(t->firstSubTrack, out);
    }
}
} // namespace

std::vector<int32_t> SequenceManager::GetObjects(CSequence* sequence)
{
    std::vector<int32_t> out;
    if (!sequence) return out;
    // The starting sequence goes on the path too, so a nested track naming it is skipped.
    SequencePathScope scope(sequence);
    CollectObjects(sequence->firstTrack, out);
    return out;
}

bool Sequence_Exists(int32_t index) { return SequenceManager::GetSequenceFromID(index) != nullptr; }

const char* Sequence_GetName(int32_t index)
{
    CSequence* s = SequenceManager::GetSequenceFromID(index);
    // The pointer still belongs to the sequence, and SetName frees it.
    return s ? s->name : nullptr;
}

int32_t Sequence_FindIndexByName(const char* text)
{
    CSequence* s = SequenceManager::FindSequenceByName(text);
    return s ? s->index : -1;
}

void Sequence_ListIndices(std::vector<int32_t>& out)
{
    for (int32_t i = 0; i < g_sequences.capacity; ++i)
        if (g_sequences.slots[i]) out.push_back(i);
}
