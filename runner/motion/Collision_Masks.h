// The collision masks of the game's sprites, by sprite index: what the collision code needs of a
// sprite (its box, origin, collision kind and frame count).
//
// This table stands in for the sprite module until that module exists: it reads only the box,
// origin, collision kind and frame count of each SPRT record, and builds no per-pixel masks (a
// precise sprite from the data file tests as its box; masks with pixels are only made through
// CollisionMasks_Set). The sprite module replaces it by installing its own masks with
// CollisionMasks_Set, or by taking over the SPRT chunk.
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/motion/Collision_Geometry.h"

struct CChunk;

// The mask of a sprite; null when the index names no sprite.
const CCollisionMask* CollisionMasks_Get(int32_t sprite);
// Frame count of a sprite; -1 when it does not exist.
int32_t CollisionMasks_FrameCount(int32_t sprite);
// Installs (replaces) the mask of a sprite index, growing the table.
void CollisionMasks_Set(int32_t sprite, const CCollisionMask& mask);
void CollisionMasks_Clear();
int32_t CollisionMasks_Count();
// The SPRT chunk: count, record offsets (0: no sprite); each record: name, width, height, box
// left, right, bottom, top, transparent, smooth, preload, box mode, collision kind, origin x, y,
// frame count. False (table left holding the records read so far) when a record lies outside the
// data file or holds impossible values.
bool CollisionMasks_LoadChunk(const CChunk& chunk);
