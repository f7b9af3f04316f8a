// Per-event object lists and collision pairs, precomputed once the objects are loaded.
//
// For every event type (0-14) and subtype (0-255) the list of objects that have that event (own or
// inherited), in ascending object index, so that the event passes visit only those objects. The
// same pass marks the objects that take part in collision events (flag 0x8) and, when the game
// needs it (managed objects, physics, or bit 57 of the header's feature word), fills the set of
// object pairs with a collision event between them.
#pragma once
#include <cstdint>

constexpr int kObjectListTypes = 15;
constexpr int kObjectListSubtypes = 256;

struct CObjectList {
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t* objects = nullptr;
};

void ObjectLists_Build();
void ObjectLists_BuildType(int32_t type, int32_t highestSubtype);
void ObjectLists_BuildCollisionPairs();
void ObjectLists_Free();

// The list of (type, subtype); null outside the table.
const CObjectList* ObjectLists_Get(int32_t type, int32_t subtype);
// Whether any object listens to some subtype of the type (false outside the table).
bool ObjectLists_AnyOfType(int32_t type);
// The collision-pair set: whether objects a and b have a collision event between them (either
// way), and the number of pairs.
bool ObjectLists_HasCollisionPair(int32_t a, int32_t b);
int32_t ObjectLists_GetPairCount();
// Calls fn(a, b, context) once for every pair of the set, a >= b (either may be -1).
void ObjectLists_ForEachCollisionPair(void (*fn)(int32_t a, int32_t b, void* context), void* context);
// The key of an unordered pair: (max << 32) | min.
uint64_t ObjectLists_PairKey(int32_t a, int32_t b);
