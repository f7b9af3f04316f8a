// Instance geometry for collisions: the axis-aligned bounding box computed from the mask sprite
// with scale, rotation and origin (or through its nine slices), rotated boxes with separating-axis
// tests, and the tests of a body against a point, a rectangle, an ellipse, a line and another body.
//
// Two box conventions exist, chosen by the game's integer-collision option: integer boxes hold whole
// numbers with inclusive right and bottom edges (tolerance 1); real boxes have exclusive right and
// bottom edges, and a real overlap only counts when it contains a pixel centre on both axes.
//
// A body names its mask sprite (the instance's mask, or its sprite when it has none). The cheap box
// and rotated-box steps run here; a precise mask then decides through the sprite module's per-pixel
// tests (runner/sprite/SpriteCollide.h), with the instance position (and the query) rounded to the
// nearest integer, halves to even, in integer mode. A skeleton sprite with the skeleton collision
// kind takes its box from its posed bounding boxes and is tested against their polygons
// (runner/animation/SkeletonInstance.h); with another kind it collides by its box.
#pragma once
#include <cstdint>
#include <vector>

class CSkeletonInstance;
class CSprite;

// Instance flags that collisions read and write.
constexpr uint32_t kCollFlagDestroyed = 0x1;
constexpr uint32_t kCollFlagBoxStale = 0x8;
constexpr uint32_t kCollFlagPreciseMask = 0x200;
constexpr uint32_t kCollFlagDestroyPending = 0x100000;

// The collision-relevant state of an instance.
struct CCollisionBody {
    float x = 0, y = 0;
    float xscale = 1, yscale = 1, angle = 0;  // angle in degrees, counter-clockwise
    float imageIndex = 0;
    const CSprite* mask = nullptr;  // the mask sprite
    CSkeletonInstance* skeleton = nullptr;  // the skeleton state when the mask collides by its skeleton
    uint32_t flags = kCollFlagBoxStale;
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The four corners of a scaled and rotated mask rectangle: top-left, top-right, bottom-right,
// bottom-left of the unrotated mask.
struct RotatedBox {
    float x[4], y[4];
    bool Overlaps(const RotatedBox& other) const;
    bool OverlapsLine(float x1, float y1, float x2, float y2) const;
    // The ellipse is turned into a circle of radius |ry| by scaling x by |ry / rx|.
    bool OverlapsEllipse(float cx, float cy, float rx, float ry) const;
    bool Contains(float px, float py) const;
};

// The game's integer-collision option.
bool Collision_IntegerMode();

// Recomputes the box and the precise-mask flag and clears the stale flag. False when the box came
// out NaN or infinite (the caller reports it and leaves the collision tree alone) or when there is
// no mask (the box is then the point (x, y)).
bool Collision_ComputeBoundingBox(CCollisionBody& b, bool integerMode);
// Recomputes the box when it is stale. Every test below starts with it.
void Collision_Prepare(CCollisionBody& b, bool integerMode);
RotatedBox Collision_RotatedBox(const CCollisionBody& b);

bool Collision_Point(CCollisionBody& b, float x, float y, bool precise, bool integerMode);
bool Collision_Rectangle(CCollisionBody& b, float x1, float y1, float x2, float y2, bool precise, bool integerMode);
bool Collision_Ellipse(CCollisionBody& b, float x1, float y1, float x2, float y2, bool precise, bool integerMode);
bool Collision_Line(CCollisionBody& b, float x1, float y1, float x2, float y2, bool precise, bool integerMode);
bool Collision_Instance(CCollisionBody& a, CCollisionBody& b, bool updateBoxes, bool integerMode);
