// Place tests and contact motion over the collision trees: place_meeting / instance_place,
// place_empty, place_free, collision_rectangle / collision_line, move_contact, move_outside,
// move_bounce, instance_nearest / instance_furthest.
//
// A target names the instances a query considers: -3 all, 100000 and above an instance id, any
// other value an object index (the instances of the object and of its descendants). The scene
// (ICollisionScene) answers what the instance code knows: which instances a target names, and
// whether an instance matches a target. An object target is made tracked (its instances put into
// the trees) the first time a query asks about it; an id target is tested directly.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/instance/VariableAccess.h"
#include "runner/motion/Collision_World.h"

class ICollisionScene {
public:
    virtual ~ICollisionScene() {}
    // The instances the target names, in list order (-3: the room's active list; an object: its
    // inherited-instance list; an id: that instance when it exists).
    virtual void Collect(int32_t target, std::vector<CCollider*>& out) = 0;
    // The same instances with only their places and state flags brought up to date, for the
    // searches that read nothing else (nearest and furthest).
    virtual void CollectPlaces(int32_t target, std::vector<CCollider*>& out) { Collect(target, out); }
    // -3: any; an id: equal ids; an object: the instance's object or one of its ancestors.
    virtual bool Matches(const CCollider* c, int32_t target) = 0;
    // The collider of the instance with this id (made on first use) without bringing it up to
    // date; null when there is none.
    virtual CCollider* FindId(int32_t id) {
        std::vector<CCollider*> one;
        Collect(id, one);
        return one.empty() ? nullptr : one.front();
    }
    // Marks the object (and its descendants; every object for -3) as asked about by a collision
    // query, so that its instances stay in the trees. Colliders without objects of their own need
    // nothing: the query marks the colliders it collected.
    virtual void TrackObject(int32_t) {}
};

// kTargetAll (-3) and kFirstInstanceId (100000) are the target numbers of variable access.

// The first instance of target that self, moved to (x, y), meets; every one when `list` is given
// (the result is then null). Self's position and box are restored exactly.
CCollider* Command_InstancePlace(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y,
                                 int32_t target, std::vector<CCollider*>* list = nullptr);
bool Command_PlaceMeeting(CCollisionWorld& w, ICollisionScene& s, CCollider* self, int32_t target, float x, float y);
// True when self at (x, y) meets no instance of target.
bool Command_PlaceEmpty(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y, int32_t target);
// True when self at (x, y) meets no solid instance.
bool Command_PlaceFree(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x, float y);

CCollider* Command_CollisionRectangle(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x1, float y1,
                                      float x2, float y2, int space, int32_t target, bool precise, bool notme,
                                      std::vector<CCollider*>* list = nullptr);
CCollider* Command_CollisionLine(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x1, float y1, float x2,
                                 float y2, int space, int32_t target, bool precise, bool notme,
                                 std::vector<CCollider*>* list = nullptr);
// The ellipse inscribed in the box, over the instances of every collision space (each tree in turn).
CCollider* Command_CollisionEllipse(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float x1, float y1,
                                    float x2, float y2, int32_t target, bool precise, bool notme,
                                    std::vector<CCollider*>* list = nullptr);
// Whether a line crosses a tree node's box (integer pixel cells: max + 1 is exclusive).
bool Line_IntersectsBox(float x1, float y1, float x2, float y2, float minX, float minY, float maxX, float maxY);

// Moves in unit steps along `direction` until the next step would collide (at most `maximum`
// steps, 1000 when maximum <= 0); nothing when already in contact.
void Command_MoveContact(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float direction, float maximum,
                         bool all);
// Moves in unit steps until free (at most `maximum`, 1000 when <= 0); nothing when already free.
void Command_MoveOutside(CCollisionWorld& w, ICollisionScene& s, CCollider* self, float direction, float maximum,
                         bool all);
// Bounces self off what it would meet: the speed components (plain) or the direction (advanced).
// `speed`/`direction` of the advanced form are read from and written to the given pointers; the
// plain form reverses self->hspeed / vspeed.
void Command_MoveBounce(CCollisionWorld& w, ICollisionScene& s, CCollider* self, bool advanced, bool all,
                        float speed, float* direction);

CCollider* Command_InstanceNearest(ICollisionScene& s, float x, float y, int32_t target);
CCollider* Command_InstanceFurthest(ICollisionScene& s, float x, float y, int32_t target);
