// Precise sprite collision: one table of the sprite and tile tests in both numeric modes, with the
// expected answer of each case worked out by hand from the shape, the placement and the sampling
// rule of the test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/SpriteBuilders.h"
#include "runner/sprite/SpriteCollide.h"

namespace {

// The test shape, 4 x 4 with origin (0, 0):
//   X...
//   X...
//   X...
//   XXXX
struct Shapes {
  // Four sprites are built once and shared by the cases through pointers, so a Shapes object has
  // to outlive the table run against it and the cases should leave it unchanged.
  CSprite ell, dot, mirrorDot, centre;
  Shapes() {
    // The ell has no symmetry under a flip or a quarter turn, so a swapped axis or a wrong sign
    // lands on a different texel and changes the answer. Frame texel (0, 0) is the top of the bar
    // and row 3 is the foot.
    Sprite_MakeBox(ell, 4, 4, 0, 0, COLLISION_PRECISE);
    // The outer braces list frames and the inner ones the rows of one frame from top to bottom, so
    // this is a single frame of four rows.
    Sprite_SetMasks(ell, {{"X...", "X...", "X...", "XXXX"}});
    Sprite_MakeBox(dot, 1, 1, 0, 0, COLLISION_BOX);  // no mask: accepts every sample in its box
    // Two columns that differ and an origin on the left edge: mirroring swings the sprite to the
    // left of its position, and the answer tells which column was read.
    Sprite_MakeBox(mirrorDot, 2, 1, 0, 0, COLLISION_PRECISE);
    Sprite_SetMasks(mirrorDot, {{"X."}});
    // The one solid texel is the origin texel (1, 1), so a lookup that is off by a single pixel
    // misses it.
    Sprite_MakeBox(centre, 3, 3, 1, 1, COLLISION_PRECISE);
    Sprite_SetMasks(centre, {{"...", ".X.", "..."}});
  }
};

// The angle is in degrees, counter-clockwise on screen, and the defaults give an unscaled,
// unturned sprite. The position is where the sprite's origin lands, not its top-left corner.
SpritePlacement At(float x, float y, float xs = 1, float ys = 1, float angle = 0) { return {x, y, xs, ys, angle}; }
// The edges are stored as given, and their meaning depends on the mode: a sub-pixel box ends one
// past the last pixel, an integer box ends on it. The 4 pixel wide ell at 10 therefore ends at 14
// or at 13.
SpriteRect Box(float l, float t, float r, float b) { return {l, t, r, b}; }

// One row of a table. The call is held as a closure so that tests with quite different argument
// lists can share one loop.
struct Case {
  const char* name;
  // The shapes come in as a parameter, while boxes, masks and placements are captured by reference
  // from the test body, so the table must not outlive that scope.
  std::function<bool(Shapes&)> test;
  bool hit;
};

TEST(SpriteCollide, OneTableOfCases) {
  Shapes s;
  // Boxes of the ell at (10, 10): sub-pixel (10, 10, 14, 14), integer (10, 10, 13, 13).
  const SpriteRect sub = Box(10, 10, 14, 14), inte = Box(10, 10, 13, 13);
  // Expected answers come from mapping the point back into the frame. For "scaled 2: the bar",
  // (11.9 - 10) / 2 = 0.95 gives column 0 and (17.9 - 10) / 2 = 3.95 gives row 3, which is solid.
  // For the hollow, 12.1 gives 1.05, so column 1, and 15 gives row 2, which is clear. The boxes
  // are passed in by hand, so a case that changes its placement must change its box as well.
  const Case cases[] = {
      // ---- points ----
      {"point on the bar, sub-pixel", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10), 10.5f, 12.5f, false); }, true},
      {"point in the hollow, sub-pixel", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10), 12.5f, 11.5f, false); }, false},
      {"point on the foot, sub-pixel", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10), 13.9f, 13.2f, false); }, true},
      {"point on the bar, integer", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10), 10, 13, true); }, true},
      {"point in the hollow, integer", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10), 12, 12, true); }, false},
      // Turned 90 degrees: frame (u, v) shows at (10 + v, 10 - u); the bar lies along y 9..10.
      {"turned: the bar", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10, 1, 1, 90), 11.5f, 9.5f, false); }, true},
      {"turned: the hollow", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10, 1, 1, 90), 11.5f, 8.5f, false); }, false},
      {"turned: the foot", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10, 1, 1, 90), 13.5f, 7.5f, false); }, true},
      {"scaled 2: the bar", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10, 2, 2), 11.9f, 17.9f, false); }, true},
      {"scaled 2: the hollow", [&](Shapes& s) { return SpriteCollide_Point(&s.ell, 0, At(10, 10, 2, 2), 12.1f, 15, false); }, false},
      // A point exactly on the origin pixel hits in the integer mode (u = xOrigin + 0.5, floored).
      {"origin pixel, integer", [&](Shapes& s) { return SpriteCollide_Point(&s.centre, 0, At(50, 50), 50, 50, true); }, true},
      {"beside the origin pixel, integer", [&](Shapes& s) { return SpriteCollide_Point(&s.centre, 0, At(50, 50), 51, 50, true); }, false},
      // ---- rectangles ----
      {"rectangle over the hollow, sub-pixel", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, sub, At(10, 10), 11, 10, 13, 12.9f, false); }, false},
      {"rectangle reaching the foot, sub-pixel", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, sub, At(10, 10), 11, 10, 13, 13.5f, false); }, true},
      {"rectangle over the hollow, integer", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, inte, At(10, 10), 11, 10, 13, 12, true); }, false},
      {"rectangle reaching the foot, integer", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, inte, At(10, 10), 11, 10, 13, 13, true); }, true},
      // A box edge at 10.7 samples from 10.5: a rectangle starting at 10.7 skips that column.
      {"edge at 10.7, rectangle from 10.7", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, Box(10.7f, 10, 14.7f, 14), At(10.7f, 10), 10.7f, 10, 11.2f, 12, false); }, false},
      {"edge at 10.7, rectangle to 11.6", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, Box(10.7f, 10, 14.7f, 14), At(10.7f, 10), 10.7f, 10, 11.6f, 12, false); }, true},
      {"edge at 10.2, rectangle from 10.2", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, Box(10.2f, 10, 14.2f, 14), At(10.2f, 10), 10.2f, 10, 11, 12, false); }, true},
      // ---- lines ----
      {"vertical line on the bar, sub-pixel", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, sub, At(10, 10), 10.5f, 5, 10.5f, 20, false); }, true},
      {"vertical line in the hollow, sub-pixel", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, sub, At(10, 10), 11.5f, 5, 11.5f, 12.9f, false); }, false},
      {"diagonal crossing the corner, sub-pixel", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, sub, At(10, 10), 10, 14, 14, 10, false); }, true},
      {"zero-length line on the bar, sub-pixel", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, sub, At(10.9f, 10), 10.5f, 11.5f, 10.5f, 11.5f, false); }, true},
      {"vertical line to the foot, integer", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, inte, At(10, 10), 12, 10, 12, 13, true); }, true},
      {"vertical line above the foot, integer", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, inte, At(10, 10), 12, 10, 12, 12, true); }, false},
      {"steep line, integer", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, inte, At(10, 10), 11, 9, 13, 13, true); }, true},
      {"shallow line in the hollow, integer", [&](Shapes& s) { return SpriteCollide_Line(&s.ell, 0, inte, At(10, 10), 11, 10, 13, 12, true); }, false},
      // ---- ellipses (one form) ----
      {"ellipse over the bar", [&](Shapes& s) { return SpriteCollide_Ellipse(&s.ell, 0, inte, At(10, 10), 10, 10, 12, 12); }, true},
      {"ellipse in the hollow", [&](Shapes& s) { return SpriteCollide_Ellipse(&s.ell, 0, inte, At(10, 10), 12, 10, 14, 12); }, false},
      {"ellipse on the turned bar", [&](Shapes& s) { return SpriteCollide_Ellipse(&s.ell, 0, Box(10, 6, 14, 10), At(10, 10, 1, 1, 90), 11, 8, 13, 10); }, true},
      // ---- two sprites ----
      // 1 x 1 solid sprites at the same place collide; one pixel apart they do not.
      {"two dots on one pixel, sub-pixel", [&](Shapes& s) { return SpriteCollide_Instances(&s.dot, 0, Box(10, 10, 11, 11), At(10, 10), &s.dot, 0, Box(10, 10, 11, 11), At(10, 10), false); }, true},
      {"two dots side by side, sub-pixel", [&](Shapes& s) { return SpriteCollide_Instances(&s.dot, 0, Box(10, 10, 11, 11), At(10, 10), &s.dot, 0, Box(11, 10, 12, 11), At(11, 10), false); }, false},
      {"two dots on one pixel, integer", [&](Shapes& s) { return SpriteCollide_Instances(&s.dot, 0, Box(10, 10, 10, 10), At(10, 10), &s.dot, 0, Box(10, 10, 10, 10), At(10, 10), true); }, true},
      {"two dots side by side, integer", [&](Shapes& s) { return SpriteCollide_Instances(&s.dot, 0, Box(10, 10, 10, 10), At(10, 10), &s.dot, 0, Box(11, 10, 11, 10), At(11, 10), true); }, false},
      {"foot meets bar, sub-pixel", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, sub, At(10, 10), &s.ell, 0, Box(13, 13, 17, 17), At(13, 13), false); }, true},
      {"dot in the hollow, sub-pixel", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, sub, At(10, 10), &s.dot, 0, Box(12.5f, 11.5f, 13.5f, 12.5f), At(12.5f, 11.5f), false); }, false},
      {"foot meets bar, integer", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, inte, At(10, 10), &s.ell, 0, Box(13, 13, 16, 16), At(13, 13), true); }, true},
      {"dot on the turned bar", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, Box(10, 6, 14, 10), At(10, 10, 1, 1, 90), &s.dot, 0, Box(11, 9, 12, 10), At(11, 9), false); }, true},
      {"dot in the turned hollow", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, Box(10, 6, 14, 10), At(10, 10, 1, 1, 90), &s.dot, 0, Box(11, 8, 12, 9), At(11, 8), false); }, false},
      // Integer samples of a quarter turn fall on texel edges: these two pick rows where both
      // neighbouring texels answer alike.
      {"dot on the turned foot, integer", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, Box(10, 6, 13, 9), At(10, 10, 1, 1, 90), &s.dot, 0, Box(13, 9, 13, 9), At(13, 9), true); }, true},
      {"dot in the turned hollow, integer", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, Box(10, 6, 13, 9), At(10, 10, 1, 1, 90), &s.dot, 0, Box(11, 8, 11, 8), At(11, 8), true); }, false},
      // A scale of 0 on either sprite never collides.
      {"zero scale", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, sub, At(10, 10, 0, 1), &s.dot, 0, Box(10, 10, 11, 11), At(10, 10), false); }, false},
      {"zero scale on the other", [&](Shapes& s) { return SpriteCollide_Instances(&s.dot, 0, Box(10, 10, 11, 11), At(10, 10), &s.ell, 0, sub, At(10, 10, 1, 0), false); }, false},
      // Mirrored in the integer mode, column i maps through x - 1: "X." at 10 turned left covers
      // pixel 9 with its solid column and pixel 8 with its clear one.
      {"mirrored, solid column", [&](Shapes& s) { return SpriteCollide_Instances(&s.mirrorDot, 0, Box(8, 0, 9, 0), At(10, 0, -1, 1), &s.dot, 0, Box(9, 0, 9, 0), At(9, 0, 1.5f, 1), true); }, true},
      {"mirrored, clear column", [&](Shapes& s) { return SpriteCollide_Instances(&s.mirrorDot, 0, Box(8, 0, 9, 0), At(10, 0, -1, 1), &s.dot, 0, Box(8, 0, 8, 0), At(8, 0, 1.5f, 1), true); }, false},
  };
  // EXPECT rather than ASSERT lets the rest of the table run after a mismatch, and the streamed
  // name tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.test(s), c.hit) << c.name;
}

// Tiles: a 16 x 16 tile at (0, 0) showing a tile-set image whose mask is solid in its top-left
// 8 x 8 quarter only.
TEST(SpriteCollide, TileTests) {
  // The tile cases ignore the shapes; the instance cases at the end of the table use the ell from
  // here.
  Shapes s;
  CSprite set;
  // The tile-set image is built as a sprite just to obtain a mask from it. It is exactly one tile
  // in size, so texture coordinates 0 to 16 span the whole image.
  Sprite_MakeBox(set, 16, 16, 0, 0, COLLISION_PRECISE);
  std::vector<std::string> rows(16, std::string(16, '.'));
  // Rows 0 to 7 get eight solid columns and rows 8 to 15 stay clear. The string must keep its 16
  // characters to match the image width.
  for (int y = 0; y < 8; ++y) rows[size_t(y)] = "XXXXXXXX........";
  Sprite_SetMasks(set, {rows});
  // Fetched after the masks are set, since it describes frame 0 as it stands at this point. The
  // cases pass its address, or null for a tile without a mask, which counts as solid over its
  // whole square.
  const SpriteMask mask = set.GetCollisionMask(0);
  TileQuad plain;
  // Just the far corner is set. The cases rely on the near corner starting out at (0, 0).
  plain.x1 = plain.y1 = 16;
  // Texture coordinates of the four corners, clockwise from the top left: (0, 0), (16, 0), (16,
  // 16), (0, 16). On this tile a room position therefore equals its texel position.
  const float u[4] = {0, 16, 16, 0}, v[4] = {0, 0, 16, 16};
  std::copy(u, u + 4, plain.u);
  std::copy(v, v + 4, plain.v);
  // Copied once u and v are filled in, so the mirrored quad keeps the same square and the same v
  // and differs in u alone.
  TileQuad mirrored = plain;  // the image flipped left to right
  // The left corners now carry u = 16 and the right ones u = 0, so room x shows texel 16 - x. A
  // rectangle at x 12 to 13 reads around columns 3 and 4, which are solid, while x 2 to 4 reads
  // around columns 12 to 14, which are clear.
  const float mu[4] = {16, 0, 0, 16};
  std::copy(mu, mu + 4, mirrored.u);
  // Instances are judged by both masks at once. At (5, 0) the ell's bar covers x 5 to 6, inside
  // the solid quarter, and hits although the sprite's box runs on to 9. At (9, 9) the whole ell
  // lies over clear texels.
  const Case cases[] = {
      {"rectangle on the solid quarter", [&](Shapes&) { return TileCollide_Rectangle(&mask, plain, 2, 2, 4, 4); }, true},
      {"rectangle on the clear part", [&](Shapes&) { return TileCollide_Rectangle(&mask, plain, 10, 10, 12, 12); }, false},
      {"rectangle without a mask", [&](Shapes&) { return TileCollide_Rectangle(nullptr, plain, 10, 10, 12, 12); }, true},
      {"rectangle beside the tile", [&](Shapes&) { return TileCollide_Rectangle(nullptr, plain, 17, 2, 20, 4); }, false},
      {"rectangle on the mirrored tile", [&](Shapes&) { return TileCollide_Rectangle(&mask, mirrored, 12, 2, 13, 3); }, true},
      {"rectangle on the mirrored tile's clear part", [&](Shapes&) { return TileCollide_Rectangle(&mask, mirrored, 2, 2, 4, 4); }, false},
      {"ellipse on the solid quarter", [&](Shapes&) { return TileCollide_Ellipse(&mask, plain, 0, 0, 6, 6); }, true},
      {"ellipse on the clear part", [&](Shapes&) { return TileCollide_Ellipse(&mask, plain, 9, 9, 15, 15); }, false},
      {"line across the top", [&](Shapes&) { return TileCollide_Line(&mask, plain, 0, 3, 15, 3); }, true},
      {"line across the bottom", [&](Shapes&) { return TileCollide_Line(&mask, plain, 0, 12, 15, 12); }, false},
      {"steep line on the right", [&](Shapes&) { return TileCollide_Line(&mask, plain, 10, 0, 10, 15); }, false},
      {"steep line on the left", [&](Shapes&) { return TileCollide_Line(&mask, plain, 3, 15, 3, 0); }, true},
      // On the tile's upper edge (inclusive for lines), the texel moves down by one: column 15.
      {"point on the right edge, masked", [&](Shapes&) { return TileCollide_Line(&mask, plain, 16, 2, 16, 2); }, false},
      {"point on the right edge, no mask", [&](Shapes&) { return TileCollide_Line(nullptr, plain, 16, 2, 16, 2); }, true},
      {"instance over the solid quarter", [&](Shapes& s) { return TileCollide_Instance(&s.ell, 0, Box(0, 0, 4, 4), At(0, 0), plain, &mask); }, true},
      {"instance over the clear part", [&](Shapes& s) { return TileCollide_Instance(&s.ell, 0, Box(9, 9, 13, 13), At(9, 9), plain, &mask); }, false},
      {"instance's bar over the quarter's edge", [&](Shapes& s) { return TileCollide_Instance(&s.ell, 0, Box(5, 0, 9, 4), At(5, 0), plain, &mask); }, true},
      {"instance beside the tile", [&](Shapes& s) { return TileCollide_Instance(&s.ell, 0, Box(20, 0, 24, 4), At(20, 0), plain, nullptr); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(s), c.hit) << c.name;
}

}  // namespace

namespace {

// The sub-pixel sprite-against-sprite rule written out plainly, sample by sample, for comparison.
bool Reference(const CSprite& s1, const SpriteRect& b1, const SpritePlacement& p1, const CSprite& s2,
               const SpriteRect& b2, const SpritePlacement& p2) {
  // Takes a room sample back into the frame by undoing the placement in reverse: subtract the
  // position, turn by the negated angle, divide by the scale, add the origin. With a turn of 90
  // about (10, 10), the sample (11.5, 9.5) has dx = 1.5 and dy = -0.5, which gives u = 0.5 and v =
  // 1.5, a texel on the ell's bar.
  auto inside = [](const CSprite& s, const SpritePlacement& p, float X, float Y) {
    // Angles this close to zero count as unturned and use exactly 1 and 0, so no rounding from the
    // trigonometry can push a sample across a texel edge.
    const bool rot = std::fabs(p.angle) > 1e-5f;
    const float t = -p.angle * 3.14159265358979323846f / 180.0f;
    const float c = rot ? std::cos(t) : 1.0f, sn = rot ? std::sin(t) : 0.0f;
    const float dx = X - p.x, dy = Y - p.y;
    // The scale must not be zero here; the random trials keep it at 0.5 or more. Multiplying by
    // the reciprocal can round differently from a plain division, which matters for a sample that
    // sits right on a texel edge.
    const float u = (dx * c + dy * sn) * (1.0f / p.xscale) + float(s.xOrigin);
    const float v = (dy * c - dx * sn) * (1.0f / p.yscale) + float(s.yOrigin);
    // bboxRight and bboxBottom name the last column and row, hence the + 1 with a strict
    // comparison. The check has to come before the casts below: they cut towards zero, so u = -0.3
    // would otherwise pass as column 0.
    if (!(u >= s.bboxLeft && u < s.bboxRight + 1 && v >= s.bboxTop && v < s.bboxBottom + 1)) return false;
    return CSprite::PointInMask(int32_t(u), int32_t(v), s.GetCollisionMask(0));
  };
  // The samples are limited to the overlap of the two boxes, since a hit needs both sprites at the
  // same spot.
  const float l = std::max(b1.left, b2.left), r = std::min(b1.right, b2.right);
  const float t = std::max(b1.top, b2.top), b = std::min(b1.bottom, b2.bottom);
  // Samples sit on pixel centres and cover each pixel the overlap touches: from 10.7 to 12.2 they
  // are 10.5, 11.5 and 12.5. The outer ones may lie beyond a box, and the inside test then turns
  // them away.
  for (float X = std::floor(l) + 0.5f; X < std::ceil(r); X += 1)
    for (float Y = std::floor(t) + 0.5f; Y < std::ceil(b); Y += 1)
      if (inside(s1, p1, X, Y) && inside(s2, p2, X, Y)) return true;
  return false;
}

// The box of a turned, scaled sprite about its placement.
SpriteRect TurnedBox(const CSprite& s, const SpritePlacement& p) {
  // The angle keeps its sign here, unlike in Reference, because this maps from the frame out to
  // the room instead of back.
  const float a = p.angle * 3.14159265358979323846f / 180.0f, c = std::cos(a), sn = std::sin(a);
  // Scaled distances from the origin to the frame's edges, with + 1 to reach the far side of the
  // last column. A negative scale makes L larger than R, which the min and max below absorb.
  const float L = p.xscale * (s.bboxLeft - s.xOrigin), R = p.xscale * (s.bboxRight + 1 - s.xOrigin);
  const float T = p.yscale * (s.bboxTop - s.yOrigin), B = p.yscale * (s.bboxBottom + 1 - s.yOrigin);
  SpriteRect r;
  // A frame offset (u, v) lands at x + c * u + sn * v. The two terms vary independently, so the
  // extreme of the sum is the sum of the extremes and the four corners need not be compared.
  r.left = p.x + std::min(c * L, c * R) + std::min(sn * T, sn * B);
  r.right = p.x + std::max(c * L, c * R) + std::max(sn * T, sn * B);
  // Vertically the offset is c * v - sn * u, so the largest sine term gives the top. For the ell
  // at (10, 10) turned 90 degrees, L = T = 0 and R = B = 4, which gives left 10, right 14, top 10
  // - 4 = 6 and bottom 10, the box written by hand in the first table.
  r.top = p.y + std::min(c * T, c * B) - std::max(sn * L, sn * R);
  r.bottom = p.y + std::max(c * T, c * B) - std::min(sn * L, sn * R);
  return r;
}

// Random masks and placements (a fixed seed): the walk that skips rows outside the boxes and reads
// the masks unchecked inside them answers as the plain rule does.
TEST(SpriteCollide, AgreesWithThePlainRule) {
  // The order of the draws below decides what each trial looks like, so adding or moving one
  // changes the trials after it.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0, 1);
  int hits = 0;
  for (int trial = 0; trial < 300; ++trial) {
    CSprite s[2];
    SpritePlacement p[2];
    for (int k = 0; k < 2; ++k) {
      // Sizes run from 4 to 23 texels, and the origin drawn below falls inside the frame.
      const int w = 4 + int(unit(rng) * 20), h = 4 + int(unit(rng) * 20);
      Sprite_MakeBox(s[k], w, h, int(unit(rng) * w), int(unit(rng) * h), COLLISION_PRECISE);
      std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
      // Masks stay sparse, at most about 30 percent solid, so overlapping boxes often hold no
      // common solid texel and the masks decide the answer.
      const float density = unit(rng) * 0.3f;
      for (auto& row : rows)
        for (char& ch : row) ch = unit(rng) < density ? 'X' : '.';
      Sprite_SetMasks(s[k], {rows});
      // Positions differ by at most 12 pixels on an axis, which makes overlapping boxes common.
      // Scales run from 0.5 to 2, and about one sprite in five has an angle of exactly 0, so the
      // unturned path is tried along with the turned one.
      p[k] = {50 + unit(rng) * 12, 50 + unit(rng) * 12, 0.5f + unit(rng) * 1.5f, 0.5f + unit(rng) * 1.5f,
              unit(rng) < 0.2f ? 0.0f : unit(rng) * 360};
    }
    // Both sides of the comparison get these same boxes, so a mismatch comes from the sampling and
    // not from the bounds.
    const SpriteRect b0 = TurnedBox(s[0], p[0]), b1 = TurnedBox(s[1], p[1]);
    const bool want = Reference(s[0], b0, p[0], s[1], b1, p[1]);
    hits += want;
    EXPECT_EQ(SpriteCollide_Instances(&s[0], 0, b0, p[0], &s[1], 0, b1, p[1], false), want) << "trial " << trial;
  }
  // Guards the test itself: if nearly all of the 300 trials hit or nearly all missed, agreement
  // would prove little. A change to the ranges above may need these limits looked at again.
  EXPECT_GT(hits, 30);
  EXPECT_LT(hits, 270);
}

// Frames scaled a million times (each texel a million pixels square, 10^12 samples and more under
// the boxes): the tests still find the shape's hits and its hollow, in every mode and turned.
TEST(SpriteCollide, FramesScaledFarUp) {
  Shapes s;
  // A float holds whole numbers exactly up to 2^24, about 16.8 million, so edges such as 4 * S - 1
  // = 3999999 are exact. A much larger scale would round them.
  const float S = 1e6f;
  // Both have their origin at (0, 0), so unturned, texel column k covers x from k * S to (k + 1) *
  // S, and the cases can be read in texels by dropping the factor S.
  const SpritePlacement big = At(0, 0, S, S), turned = At(0, 0, S, S, 90);
  // The sub-pixel box comes out as 0 to 4 * S on both axes. The integer one is written by hand
  // because its edges name the last pixel, one less.
  const SpriteRect sub = TurnedBox(s.ell, big), inte = Box(0, 0, 4 * S - 1, 4 * S - 1);
  // The quarter turn puts the frame above the origin, with y from about -4 * S to 0 and the bar in
  // the strip from -S to 0.
  const SpriteRect turnedBox = TurnedBox(s.ell, turned);
  // The hollow rectangle spans columns 1 to 3 and rows 0 to 2, which are clear, yet covers 2
  // million by 2 million pixels. A miss has no early exit, so a walk over single pixels would not
  // finish in reasonable time. In the "shapes apart" cases the second bar covers x from S to 2 * S
  // and its foot y from 2 * S to 3 * S, which just touch the first ell's bar and foot without
  // overlapping.
  const Case cases[] = {
      {"rectangle on the hollow, sub-pixel", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, sub, big, 1.5f * S, 0.5f * S, 3.5f * S, 2.5f * S, false); }, false},
      {"rectangle on the bar, sub-pixel", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, sub, big, 0.5f * S, 0.5f * S, 1.5f * S, 1.5f * S, false); }, true},
      {"rectangle on the hollow, integer", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, inte, big, 1.5f * S, 0.5f * S, 3.5f * S, 2.5f * S, true); }, false},
      {"rectangle on the foot, integer", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, inte, big, 1.5f * S, 2.5f * S, 3.5f * S, 3.5f * S, true); }, true},
      {"turned: rectangle on the bar", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, turnedBox, turned, 0.5f * S, -0.5f * S, 1.5f * S, -0.2f * S, false); }, true},
      {"turned: rectangle on the hollow", [&](Shapes& s) { return SpriteCollide_Rectangle(&s.ell, 0, turnedBox, turned, 0.5f * S, -2.5f * S, 2.5f * S, -1.5f * S, false); }, false},
      {"ellipse on the hollow", [&](Shapes& s) { return SpriteCollide_Ellipse(&s.ell, 0, inte, big, 1.5f * S, 0.5f * S, 3.5f * S, 2.5f * S); }, false},
      {"ellipse reaching the bar", [&](Shapes& s) { return SpriteCollide_Ellipse(&s.ell, 0, inte, big, 0.2f * S, 0.2f * S, 2 * S, 2 * S); }, true},
      // A second ell half a texel right and one up: the bars overlap; one texel right, nothing does.
      {"bars overlapping, sub-pixel", [&](Shapes& s) { const SpritePlacement q = At(0.5f * S, -S, S, S); return SpriteCollide_Instances(&s.ell, 0, sub, big, &s.ell, 0, TurnedBox(s.ell, q), q, false); }, true},
      {"bars overlapping, integer", [&](Shapes& s) { const SpritePlacement q = At(0.5f * S, -S, S, S); return SpriteCollide_Instances(&s.ell, 0, inte, big, &s.ell, 0, TurnedBox(s.ell, q), q, true); }, true},
      {"shapes apart, sub-pixel", [&](Shapes& s) { const SpritePlacement q = At(S, -S, S, S); return SpriteCollide_Instances(&s.ell, 0, sub, big, &s.ell, 0, TurnedBox(s.ell, q), q, false); }, false},
      {"shapes apart, integer", [&](Shapes& s) { const SpritePlacement q = At(S, -S, S, S); return SpriteCollide_Instances(&s.ell, 0, inte, big, &s.ell, 0, TurnedBox(s.ell, q), q, true); }, false},
      {"turned giants on each other", [&](Shapes& s) { return SpriteCollide_Instances(&s.ell, 0, turnedBox, turned, &s.ell, 0, turnedBox, turned, false); }, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(s), c.hit) << c.name;
}

}  // namespace
