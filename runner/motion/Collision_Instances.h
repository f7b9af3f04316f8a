// Room instances in the collision world: each instance gets a collider when it first takes part in
// collisions (moved, created, placed, queried), whose state the world pulls from the instance
// before it reads it and whose computed box it pushes back (bbox_* and the stale, precise and
// in-tree flags). The instance core reaches this module only through g_InstanceServices, which
// Collision_InstallInstanceServices fills.
//
// The per-frame collision pass (Collision_HandleCollision) and the place and shape queries of the
// engine commands work on these colliders; masks are the sprites of the sprite table.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/motion/Collision_Queries.h"
#include "runner/motion/Collision_World.h"

class CInstance;

// Installs the collision hooks of the instance core and the box hook of the bbox variables.
void Collision_InstallInstanceServices();
CCollisionWorld& Collision_World();
// The scene of the current room (targets: -3 the room's active list, ids, object lists).
ICollisionScene& Collision_Scene();

// The instance's collider, made on first use with the instance's current state.
CCollider* Collision_ColliderOf(CInstance* instance);
inline CInstance* Collision_InstanceOf(const CCollider* c) { return c ? static_cast<CInstance*>(c->user) : nullptr; }

// The per-frame pass: boxes refreshed, pairs found in the trees, both collision events run.
void Collision_HandleCollision();
// Empties the trees and both lists (room end, game restart); instances keep their colliders.
void Collision_ResetTrees();
// While a rollback session runs, managed instances stay out of the trees and every search meets
// them in the room's order (see CCollisionWorld::SetTreeExcluded); Include puts them back. Both
// rebuild the current room's trees.
void Collision_ExcludeManaged();
void Collision_IncludeManaged();
// Drops every collider and empties the world (shutdown and test tear-down).
void Collision_Shutdown();

// Whether two instances' masks meet (updateBoxes: bring both boxes up to date first); an
// instance never meets itself.
bool Collision_Instance(CInstance* a, CInstance* b, bool updateBoxes);
