// Engine-side bodies of the instance commands that work on the current room's instances through
// the collision world: creation, position destroy and change, nearest and furthest, place and
// shape tests, contact and bounce motion, snapping and wrapping, finding and counting.
//
// Self must be an instance for the motion, place and bounce commands: another script object is
// reported as "current self is not an instance" and the command does nothing. Queries return the
// first matching instance or null; a list form appends every match to `list` instead.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class KZObjectBase;

// instance_create_depth: "Creating instance for non-existing object: N" when the object is
// missing; else the room creates the instance, runs pre-create, copies `vars` (a struct, may be
// null) and runs create. Null when nothing was created. An instance made by a sequence instance
// (owner) is in the sequence, marked as made by it and linked to it before its pre-create runs.
CInstance* Command_CreateInstanceAtDepth(int32_t object, float x, float y, float depth, KZObjectBase* vars,
                                         KZObjectBase* owner = nullptr);
// instance_create_layer by layer id (the layer module's hook decides whether it exists).
CInstance* Command_CreateInstanceOnLayer(int32_t object, float x, float y, int32_t layer, KZObjectBase* vars,
                                         KZObjectBase* owner = nullptr);

void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t object, bool performEvents);

CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
// The n-th live instance of target in iteration order (instance_find); null past the end.
CInstance* Command_InstanceFind(int32_t target, int32_t n, KZObjectBase* self = nullptr, KZObjectBase* other = nullptr);
// Every live instance the target names (self and other included), in iteration order.
void Command_InstanceCollect(int32_t target, KZObjectBase* self, KZObjectBase* other, std::vector<CInstance*>& out);
bool Command_InstanceExists(int32_t target, KZObjectBase* self, KZObjectBase* other);

CInstance* Command_InstancePlace(KZObjectBase* self, float x, float y, int32_t target,
                                 std::vector<CInstance*>* list = nullptr);
bool Command_PlaceMeeting(KZObjectBase* self, int32_t target, float x, float y);
bool Command_PlaceEmpty(KZObjectBase* self, float x, float y, int32_t target);
bool Command_PlaceFree(KZObjectBase* self, float x, float y);
// Live instances of the collision space whose mask covers the point (precise).
CInstance* Command_InstancePosition(float x, float y, int space, int32_t target,
                                    std::vector<CInstance*>* list = nullptr);
CInstance* Command_CollisionPoint(KZObjectBase* self, float x, float y, int32_t target, bool precise, bool notme,
                                  std::vector<CInstance*>* list = nullptr);
CInstance* Command_CollisionRectangle(KZObjectBase* self, float x1, float y1, float x2, float y2, int space,
                                      int32_t target, bool precise, bool notme,
                                      std::vector<CInstance*>* list = nullptr);
CInstance* Command_CollisionEllipse(KZObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme, std::vector<CInstance*>* list = nullptr);
CInstance* Command_CollisionLine(KZObjectBase* self, float x1, float y1, float x2, float y2, int space,
                                 int32_t target, bool precise, bool notme, std::vector<CInstance*>* list = nullptr);

void Command_MoveBounce(KZObjectBase* self, bool advanced, bool all);
void Command_MoveContact(KZObjectBase* self, float direction, float maximum, bool all);
void Command_MoveOutside(KZObjectBase* self, float direction, float maximum, bool all);
void Command_MoveTowardsPoint(KZObjectBase* self, float x, float y, float speed);
void Command_MoveSnap(KZObjectBase* self, float h, float v);
// move_wrap: an instance that left the room on a wrapped axis re-enters from the other side,
// `margin` beyond the edge.
void Command_MoveWrap(KZObjectBase* self, bool horizontal, bool vertical, float margin);

// distance_to_point / distance_to_object: from the instance's box to the point or to the nearest
// box of the target's live instances (0 when they overlap); 1000000 when there is none.
double Command_DistanceToPoint(KZObjectBase* self, double x, double y);
float Command_DistanceToObject(KZObjectBase* self, int32_t target);

// The collision space of an instance: 2, 1 or 0 by its layer flags.
int Collision_GetTreeIndex(const CInstance* instance);
