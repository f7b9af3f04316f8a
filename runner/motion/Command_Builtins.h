// The script built-ins of the instance, place, collision and motion commands; the game module's table
// (BuiltinTables.h) registers them.
#pragma once
#include "runner/function/FunctionTable.h"

class KZObjectBase;

KZ_BUILTIN(F_InstanceCreateDepth);
KZ_BUILTIN(F_InstanceCreateLayer);
KZ_BUILTIN(F_InstanceDestroy);
// The direct-call forms compiled code calls without the built-in dispatcher: instance_destroy with
// its arguments converted to an integer id (default -1) and a flag (default true), and
// instance_number's count (with its -1 and -2 rules) as an integer.
void Builtin_InstanceDestroy(CInstance* self, CInstance* other, int32_t argc, RValue** argv);
int32_t Builtin_InstanceNumber(CInstance* self, CInstance* other, int32_t target);
// place_free's direct-call form: whether the instance placed at (x, y) meets no solid instance.
bool Builtin_PlaceFree(CInstance* instance, float x, float y);

// instance_create_layer with a layer name: the current room's layer of that name, else the error
// "instance_create_layer :: specified layer \"name\" does not exist" (or, for a missing object,
// the missing-object error) and no instance.
CInstance* Command_CreateInstanceOnNamedLayer(int32_t object, float x, float y, const char* layerName,
                                              KZObjectBase* vars);
KZ_BUILTIN(F_PositionDestroy);
KZ_BUILTIN(F_InstanceChange);
KZ_BUILTIN(F_PositionChange);
KZ_BUILTIN(F_InstanceNearest);
KZ_BUILTIN(F_InstanceFurthest);
KZ_BUILTIN(F_InstanceNumber);
KZ_BUILTIN(F_InstancePlace);
KZ_BUILTIN(F_PlaceMeeting);
KZ_BUILTIN(F_InstancePosition);
KZ_BUILTIN(F_PositionEmpty);
KZ_BUILTIN(F_CollisionPoint);
KZ_BUILTIN(F_PositionMeeting);
KZ_BUILTIN(F_CollisionRectangle);
KZ_BUILTIN(F_CollisionCircle);
KZ_BUILTIN(F_CollisionEllipse);
KZ_BUILTIN(F_CollisionLine);
KZ_BUILTIN(F_PlaceEmpty);
KZ_BUILTIN(F_PlaceFree);
KZ_BUILTIN(F_MoveBounceAll);
KZ_BUILTIN(F_MoveBounceSolid);
KZ_BUILTIN(F_MoveContactAll);
KZ_BUILTIN(F_MoveContactSolid);
KZ_BUILTIN(F_MoveOutsideAll);
KZ_BUILTIN(F_MoveOutsideSolid);
KZ_BUILTIN(F_MoveTowardsPoint);
KZ_BUILTIN(F_MoveSnap);
KZ_BUILTIN(F_MoveWrap);
KZ_BUILTIN(F_InstanceFind);
KZ_BUILTIN(F_InstanceExists);
KZ_BUILTIN(F_DistanceToPoint);
KZ_BUILTIN(F_DistanceToObject);
KZ_BUILTIN(F_ActivateAll);
KZ_BUILTIN(F_ActivateObject);
KZ_BUILTIN(F_ActivateRegion);
KZ_BUILTIN(F_DeactivateAll);
KZ_BUILTIN(F_DeactivateObject);
KZ_BUILTIN(F_DeactivateRegion);

// Destroys every live instance the target selects (-1 self, -2 other, -3 all, an object with its
// descendants, an instance id): with perform, the destroy and clean-up events run once; without,
// only the clean-up event. Deactivated and destroyed instances are left alone.
void Instance_DestroyMatching(CInstance* self, CInstance* other, int32_t target, bool perform, bool skipDeferral);
