// Precise sprite collision: whether a sprite frame, placed as an instance is placed (position,
// scale, angle), touches another placed frame, a point, a rectangle, a line, an ellipse, or one tile
// of a tilemap, pixel by pixel.
//
// The instance collision routines call these after their own box and rotated-box checks, so every
// test walks only the overlap of the boxes and stops at the first hit.
//
// Two numeric modes: the integer mode (the game's inclusive-box option; the callers round the
// instance position, and for point, rectangle and line tests the query, to the nearest integer,
// halves to even) samples integer pixel positions; the sub-pixel mode samples pixel centres at exact
// float positions. A room point (X, Y) maps into the frame relative to a reference point (rx, ry):
//   u = ((X - rx) cos t + (Y - ry) sin t) / xscale + xOrigin
//   v = ((Y - ry) cos t - (X - rx) sin t) / yscale + yOrigin,   t = -angle in radians.
// A sprite without frames never collides; in the one-sprite tests a frame without a mask collides
// at once, in the two-sprite test it accepts every sample that passes its range checks. A zero or
// non-finite scale gives no collision (no sample can map into the frame).
//
// Main thread only.
#pragma once
#include <cstdint>

class CSprite;
struct SpriteMask;

struct SpritePlacement {
  float x = 0, y = 0;
  float xscale = 1, yscale = 1;
  float angle = 0;  // degrees
};

// A box in room coordinates (the instance's bbox_left .. bbox_bottom).
struct SpriteRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// One tile: its room rectangle and the texels of its corners (top-left, top-right, bottom-right,
// bottom-left) in the tile set's image, set by the caller from the tile index and its flip, mirror
// and rotate bits.
struct TileQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u[4] = {0, 0, 0, 0}, v[4] = {0, 0, 0, 0};
};

bool SpriteCollide_Instances(const CSprite* s1, double frame1, const SpriteRect& box1, const SpritePlacement& p1,
                             const CSprite* s2, double frame2, const SpriteRect& box2, const SpritePlacement& p2,
                             bool integerMode);
bool SpriteCollide_Point(const CSprite* s, double frame, const SpritePlacement& p, float x, float y, bool integerMode);
bool SpriteCollide_Rectangle(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p, float x1,
                             float y1, float x2, float y2, bool integerMode);
// The caller passes x1 <= x2.
bool SpriteCollide_Line(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p, float x1,
                        float y1, float x2, float y2, bool integerMode);
// One form: the caller rounds the position; the ellipse is inscribed in (x1, y1)-(x2, y2).
bool SpriteCollide_Ellipse(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p, float x1,
                           float y1, float x2, float y2);

// Tile tests: `tileMask` is the tile set's mask (null: lying on the tile is enough).
bool TileCollide_Instance(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p,
                          const TileQuad& tile, const SpriteMask* tileMask);
bool TileCollide_Rectangle(const SpriteMask* tileMask, const TileQuad& tile, float x1, float y1, float x2, float y2);
bool TileCollide_Ellipse(const SpriteMask* tileMask, const TileQuad& tile, float x1, float y1, float x2, float y2);
// The caller passes x1 <= x2 when the line is wider than it is tall.
bool TileCollide_Line(const SpriteMask* tileMask, const TileQuad& tile, float x1, float y1, float x2, float y2);
