// Per-event object lists and the collision-pair set.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/run/Console.h"

namespace {
// Indexed [type][subtype]. The lists hold object indices in ascending order because both builders
// walk the sorted result of ObjectsInOrder. A rebuild resets only the counts, so the arrays are
// reused until ObjectLists_Free.
CObjectList s_lists[kObjectListTypes][kObjectListSubtypes];
// Used as a set: the stored value is just 1, and the key comes from ObjectLists_PairKey, so (a, b)
// and (b, a) share one key.
CHashMap<uint64_t, uint8_t, CHashU64Traits> s_pairs{8};
// ObjectLists_AnyOfType's answers, while known.
bool s_anyOfType[kObjectListTypes] = {};
// Code that changes a list's count must clear this, or ObjectLists_AnyOfType goes on answering
// from the old lists.
bool s_anyOfTypeKnown = false;

// Lists grow by 5 slots whenever they are full.
void Append(CObjectList& list, int32_t object) {
    // With capacity 5 and count 5 the array grows to 10 before the sixth index is stored. Pointers
    // into the array may be stale after that.
    if (list.count == list.capacity) {
        const int32_t capacity = list.capacity + 5;
        int32_t* grown = (int32_t*)realloc(list.objects, sizeof(int32_t) * (size_t)capacity);
        if (!grown) abort();
        list.objects = grown;
        list.capacity = capacity;
    }
    list.objects[list.count++] = object;
}

// The objects in ascending index. Walking these instead of every index up to the count keeps the
// build proportional to the objects present when the table has large holes.
std::vector<CObject*> ObjectsInOrder() {
    std::vector<CObject*> objects;
    Object_ForEach([&objects](CObject* o) { objects.push_back(o); });
    std::sort(objects.begin(), objects.end(), [](CObject* a, CObject* b) { return a->index < b->index; });
    return objects;
}

// Objects with a code-carrying event (type, 0), in ascending index.
void BuildWithCode(const std::vector<CObject*>& objects, int32_t type) {
    s_anyOfTypeKnown = false;
    // Subtypes other than 0 are emptied too, so nothing from an earlier build survives under this
    // type.
    for (int s = 0; s < kObjectListSubtypes; ++s) s_lists[type][s].count = 0;
    for (CObject* o : objects) {
        CEvent* e = o->FindEvent(type, 0);
        if (e && e->code >= 0) Append(s_lists[type][0], o->index);
    }
}

void BuildType(const std::vector<CObject*>& objects, int32_t type, int32_t highestSubtype) {
    if (type < 0 || type >= kObjectListTypes) return;
    // The bound is inclusive, so it is cut to the last valid subtype. A negative one skips the
    // filling loop and leaves the type's lists empty.
    if (highestSubtype >= kObjectListSubtypes) highestSubtype = kObjectListSubtypes - 1;
    s_anyOfTypeKnown = false;
    for (int s = 0; s < kObjectListSubtypes; ++s) s_lists[type][s].count = 0;
    for (int32_t s = 0; s <= highestSubtype; ++s) {
        for (CObject* o : objects) {
            CEvent* e = o->FindEvent(type, s);
            if (e && (e->code >= 0 || type == ev_alarm)) Append(s_lists[type][s], o->index);
        }
    }
}

int64_t Microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

uint64_t ObjectLists_PairKey(int32_t a, int32_t b) {
    // The larger index goes in the upper half, so 3 and 7 give 0x0000000700000003 in either order.
    // The casts to unsigned keep a negative index from spreading its sign bits over the other
    // half.
    const uint32_t hi = (uint32_t)(a > b ? a : b), lo = (uint32_t)(a > b ? b : a);
    return ((uint64_t)hi << 32) | lo;
}

// Alarm events are listed even without code (the alarm still counts down); other types need code.
void ObjectLists_BuildType(int32_t type, int32_t highestSubtype) { BuildType(ObjectsInOrder(), type, highestSubtype); }

void ObjectLists_Build() {
    // One sorted snapshot serves the event lists below, so the table is not gathered and sorted
    // again for each type.
    const std::vector<CObject*> objects = ObjectsInOrder();
    BuildWithCode(objects, ev_create);
    BuildWithCode(objects, ev_destroy);
    BuildType(objects, ev_alarm, 12);
    BuildType(objects, ev_step, 16);
    s_anyOfTypeKnown = false;
    // A collision event's subtype is the index of the other object. Those go into s_pairs, so the
    // lists of this type are only emptied.
    for (int s = 0; s < kObjectListSubtypes; ++s) s_lists[ev_collision][s].count = 0;
    BuildType(objects, ev_keyboard, 128);
    BuildType(objects, ev_mouse, 128);
    BuildType(objects, ev_other, 128);
    BuildType(objects, ev_draw, 77);
    BuildType(objects, ev_keypress, 128);
    BuildType(objects, ev_keyrelease, 128);
    BuildType(objects, ev_gesture, 128);
    BuildWithCode(objects, ev_precreate);
    ObjectLists_BuildCollisionPairs();
}

void ObjectLists_BuildCollisionPairs() {
    const int64_t start = Microseconds();
    // Pairs are stored only if managed objects exist, bit 57 of the feature mask is set or some
    // object uses physics. Otherwise the set stays empty, while the collision flags are still set.
    bool build = Object_AnyManaged() || ((Game_GetHeader().featureMask >> 57) & 1u) != 0;
    Object_ForEach([&build](CObject* o) { build |= o->usesPhysics; });
    s_pairs.Clear();
    int32_t colliding = 0;
    for (CObject* o : ObjectsInOrder()) {
        const int32_t i = o->index;
        bool any = false;
        o->events.ForEach([&](CEventMap::Entry& e) {
            // The event key packs the type in its upper 32 bits and the subtype, here the other
            // object's index, in its lower 32.
            if ((int32_t)(e.key >> 32) != ev_collision) return;
            const int32_t j = (int32_t)(uint32_t)e.key;
            any = true;
            o->flags |= kObjectCollides;
            // The other object is flagged as well, even if it has no collision event of its own.
            // An index with no object is skipped here but can still enter the pair set.
            if (CObject* other = Object_Find(j)) other->flags |= kObjectCollides;
            if (build) s_pairs.Insert(ObjectLists_PairKey(i, j), 1);
        });
        if (any && build) ++colliding;
    }
    const int64_t elapsed = Microseconds() - start;
    KZ_DEBUG_PRINTF("CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d "
                    "resizes %d final size %d\n",
                    elapsed / 1e6, (long long)elapsed, Object_GetCount(), 0, colliding, 0, s_pairs.count);
}

void ObjectLists_Free() {
    s_anyOfTypeKnown = false;
    for (auto& type : s_lists)
        for (CObjectList& l : type) {
            free(l.objects);
            l = CObjectList();
        }
    s_pairs.Clear();
}

// Asked once a frame by the update for a few types: each type's answer is kept from a scan of its
// subtypes until the lists are built again (the builders and ObjectLists_Free forget them all).
bool ObjectLists_AnyOfType(int32_t type) {
    if (type < 0 || type >= kObjectListTypes) return false;
    if (!s_anyOfTypeKnown) {
        // The first question after a rebuild scans all types at once, so later ones cost a single
        // array read.
        for (int32_t t = 0; t < kObjectListTypes; ++t) {
            s_anyOfType[t] = false;
            for (const CObjectList& l : s_lists[t]) s_anyOfType[t] = s_anyOfType[t] || l.count > 0;
        }
        s_anyOfTypeKnown = true;
    }
    return s_anyOfType[type];
}

// Null means out of range; a valid slot without objects gives a list with count 0. The pointer
// refers to the live table, so its contents change with the next build.
const CObjectList* ObjectLists_Get(int32_t type, int32_t subtype) {
    if (type < 0 || type >= kObjectListTypes || subtype < 0 || subtype >= kObjectListSubtypes) return nullptr;
    return &s_lists[type][subtype];
}

// The order of the arguments does not matter. The answer is false for any pair when the last build
// stored none.
bool ObjectLists_HasCollisionPair(int32_t a, int32_t b) { return s_pairs.Contains(ObjectLists_PairKey(a, b)); }
int32_t ObjectLists_GetPairCount() { return s_pairs.count; }

// The callback gets the larger index first: the pair of 3 and 7 arrives as (7, 3).
void ObjectLists_ForEachCollisionPair(void (*fn)(int32_t a, int32_t b, void* context), void* context) {
    s_pairs.ForEach([&](CHashMap<uint64_t, uint8_t, CHashU64Traits>::Entry& e) {
        fn(int32_t(uint32_t(e.key >> 32)), int32_t(uint32_t(e.key)), context);
    });
}
