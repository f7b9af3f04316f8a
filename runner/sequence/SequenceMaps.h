// The containers of the sequence objects: the integer-keyed maps (IntKeyMap), the path-keyed maps
// of a sequence instance's caches (TrackPathMap), and the global stack of objects that every walk
// over sequence tracks pushes and pops (SequencePathStack).
//
// Both map families are CHashMap instantiations (Robin-Hood probing, 31-bit stored hashes, growth
// by doubling above a load of 0.6, backward-shift removal). Their traits compare keys as well as
// hashes, so two integer keys that share a 31-bit hash (k and k ^ 0x80000000 always do) stay
// distinct, and a key whose hash computes to 0 is stored under 1 instead of reading as an empty slot.
//
// A path key is a (count, pointer) view. Lookups hash the live stack in place (no copy); an
// insertion stores an owned copy, which the map frees when the entry is erased or the map dies.
//
// Main thread only: the stack is process-wide scratch that is valid only while a walk runs.
#pragma once
#include "runner/gc/CHashMap.h"
#include "runner/value/RValue.h"
#include <cstdint>

class KZObjectBase;

// key x 0x9E3779B1 + 1 (32-bit wrap-around), bit 31 cleared, 0 mapped to 1.
inline uint32_t Sequence_IntKeyHash(int32_t key)
{
    uint32_t h = (uint32_t(key) * 0x9E3779B1u + 1u) & 0x7FFFFFFFu;
    return h ? h : 1u;
}

struct IntKeyMapTraits {
    static uint32_t Hash(int32_t k) { return Sequence_IntKeyHash(k); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

// Channel maps (capacity 1), tag maps and event maps (capacity 8), the track-id registry.
template <class V> using IntKeyMap = CHashMap<int32_t, V, IntKeyMapTraits>;

// A list of objects in stack order (outermost first). As a map key it is a view; the map owns the
// copies it stores.
struct TrackPath {
    int32_t count = 0;
    KZObjectBase** items = nullptr;

    bool Equals(const TrackPath& other) const;
    // XOR over the items of the low 32 bits v of item k rotated as (v << (31 - s)) | (v >> s),
    // s = (k + 7) mod 32; bit 31 cleared, 0 mapped to 1.
    uint32_t Hash() const;
};
// A heap copy of a path (owned by the caller, freed with TrackPath_Free).
TrackPath TrackPath_Copy(const TrackPath& path);
void TrackPath_Free(TrackPath& path);

struct TrackPathTraits {
    static uint32_t Hash(const TrackPath& p) { return p.Hash(); }
    static bool Equal(const TrackPath& a, const TrackPath& b) { return a.Equals(b); }
};

template <class V> class TrackPathMap {
public:
    using Map = CHashMap<TrackPath, V, TrackPathTraits>;
    using Entry = typename Map::Entry;

    explicit TrackPathMap(int32_t capacity = 8) : map_(capacity) { map_.releaseHook = &ReleasePath; }
    ~TrackPathMap()
    {
        map_.ForEach([](Entry& e) { TrackPath_Free(e.key); });
    }
    TrackPathMap(const TrackPathMap&) = delete;
    TrackPathMap& operator=(const TrackPathMap&) = delete;

    // Inserts or replaces the value of a path. The map stores its own copy of a new path; the
    // caller keeps its own. Returns the value's address (valid until the next change of the map).
    V* Insert(const TrackPath& path, const V& value)
    {
        if (V* existing = map_.Find(path)) {
            *existing = value;
            return existing;
        }
        return map_.Insert(TrackPath_Copy(path), value);
    }
    // Slot of the path (hash and every pointer equal), or -1.
    int32_t Find(const TrackPath& path) const { return map_.FindIndex(path); }
    V& ValueAt(int32_t slot) { return map_.entries[slot].value; }
    const TrackPath& PathAt(int32_t slot) const { return map_.entries[slot].key; }
    // Frees the slot's path and closes the gap (later entries of the cluster move back).
    void EraseAt(int32_t slot)
    {
        ReleasePath(map_.entries[slot]);
        map_.RemoveAt(slot);
    }
    int32_t Count() const { return map_.count; }
    int32_t Capacity() const { return map_.capacity; }
    template <class F> void ForEach(F&& f) { map_.ForEach(f); }

private:
    static void ReleasePath(Entry& e) { TrackPath_Free(e.key); }
    Map map_;
};

// The value records of a sequence instance's three caches.
struct InstanceTrackEntry {
    KZObjectBase* key = nullptr; // the CInstanceTrackKey
    int32_t objectToCreate = -1;
    int32_t instanceId = -1;
    bool owned = false;
};
struct AudioTrackEntry {
    int32_t voice = -1;
    int32_t direction = 1;
    int32_t emitter = -1;
};
struct ParticleTrackEntry {
    KZObjectBase* key = nullptr; // the CParticleTrackKey whose system is live
    int32_t system = -1;
    uint32_t serial = 0;          // that system's serial: its slot may later hold another system
};

// The global walk stack. Push doubles the capacity when full (1 from 0); Pop does nothing when
// empty. Every walk leaves it with the top it found.
struct SequencePathStack {
    static void Push(KZObjectBase* object);
    static void Pop();
    static int32_t Top();
    // The items in use, as a path view (valid until the next push).
    static TrackPath View();
    // A heap copy of the items in use (freed with TrackPath_Free).
    static TrackPath Snapshot();
    // Whether an object is on the stack (walks use it to refuse re-entering a nested sequence).
    static bool Contains(const KZObjectBase* object);
    // Empties the stack and frees its storage (start of a run).
    static void Reset();
};

// Pushes on construction and pops on destruction, so a walk that leaves early (or through a script
// exception) still restores the stack.
struct SequencePathScope {
    explicit SequencePathScope(KZObjectBase* object) { SequencePathStack::Push(object); }
    ~SequencePathScope() { SequencePathStack::Pop(); }
    SequencePathScope(const SequencePathScope&) = delete;
    SequencePathScope& operator=(const SequencePathScope&) = delete;
};

// Makes result a new script array of count object values referring to the objects, in order.
void Sequence_MakeObjectArray(RValue* result, KZObjectBase* const* objects, int32_t count);
