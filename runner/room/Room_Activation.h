// Moving instances between a room's active and deactivated lists after activation changes, the
// activation commands that request those changes, and the per-step animation of the room's layers.
//
// Activation during an event pass only flips the instance's deactivated flag (and records it in
// the pending activation list); CRoom::ApplyActivation, run by the list update after every pass and
// when rooms change, then moves the instances between the lists, files them in or out of their
// objects' instance lists and moves their layer elements.
//
// Layer animation walks the room's layers (runner/layer): offsets by their speeds, background image
// indexes by their image speeds. Sequence elements are stepped by the sequence manager in the same
// update pass, right after. Sprite elements' frames and tilemaps' animation frames are not stepped
// here yet: they keep the frame they were given.
// Main thread only.
#pragma once
#include <cstdint>

class CRoom;
class CInstance;
class KZObjectBase;

// One step of a background's or plain sprite element's image index: speed per frame (speed type 1)
// or per second, then one wrap by the frame count.
float Room_StepImageIndex(float index, float speed, int32_t speedType, float fps, int32_t frames);

// instance_activate_all, instance_activate_object, instance_deactivate_all (notme),
// instance_deactivate_object, and the region forms (inside or outside the rectangle). Targets:
// -1 self, -2 other, -3 all, an object (its descendants too) or an instance id. Destroyed
// instances and those waiting for a deferred destroy are never brought back.
void Command_ActivateAll();
void Instance_ActivateObject(KZObjectBase* self, KZObjectBase* other, int32_t target);
void Command_DeactivateAll(KZObjectBase* self, bool notme);
void Command_DeactivateObject(KZObjectBase* self, KZObjectBase* other, int32_t target);
void Command_ActivateRegion(float left, float top, float width, float height, bool inside);
void Command_DeactivateRegion(KZObjectBase* self, float left, float top, float width, float height, bool inside,
                              bool notme);
