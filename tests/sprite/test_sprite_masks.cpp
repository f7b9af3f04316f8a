// Bounding boxes and collision masks: mask layout, building from bitmaps and by kind, the box modes,
// run-length masks, stored masks addressed with their own box, instance boxes for scales (plain
// and nine-slice), and the cell tests of tilemaps.
#include <gtest/gtest.h>

#include <cmath>

#include "common/SpriteBuilders.h"
#include "gc/GCTestSupport.h"
#include "runner/datafile/Options.h"
#include "runner/function/Function_Sprite.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "sprite/SpriteFixture.h"

namespace {

// The mask of frame f as rows of text over the box.
std::vector<std::string> Picture(const CSprite& s, int f) {
  const SpriteMask m = s.GetCollisionMask(f);
  std::vector<std::string> rows;
  for (int y = m.top; y <= m.bottom; ++y) {
    std::string row;
    for (int x = m.left; x <= m.right; ++x) row += CSprite::PointInMask(x, y, m) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(SpriteMasks, LayoutOfABoxOf9By3) {
  CSprite s;
  Sprite_MakeFromPictures(s, {{"........X", ".........", "X........"}});
  s.bboxRight = 8, s.bboxBottom = 2;
  s.BuildMasksFromBitmaps();
  ASSERT_EQ(s.masks.size(), 1u);
  EXPECT_EQ(s.MaskRowBytes(), 2);
  EXPECT_EQ(s.masks[0].size, 6);
  // Pixel (8, 0) is bit 0x80 of byte 1; pixel (0, 2) bit 0x80 of byte 4.
  EXPECT_EQ(s.masks[0].bits[1], 0x80);
  EXPECT_EQ(s.masks[0].bits[4], 0x80);
  EXPECT_EQ(s.masks[0].bits[0] | s.masks[0].bits[2] | s.masks[0].bits[3] | s.masks[0].bits[5], 0);
  // No masks for sprites that are not precise or not transparent.
  s.collisionKind = COLLISION_BOX;
  s.BuildMasksFromBitmaps();
  EXPECT_TRUE(s.masks.empty());
  EXPECT_TRUE(CSprite::PointInMask(3, 1, s.GetCollisionMask(0)));  // no mask: the box decides
}

TEST(SpriteMasks, CollisionMaskKindsAndBoxModes) {
  CSprite s;
  Sprite_MakeFromPictures(s, {{"..........", "...X......", "..........", ".....+...."}});
  // Automatic: the union of the pixels above the tolerance.
  s.SetCollisionMask(true, BBOX_AUTOMATIC, 0, 0, 0, 0, MASK_PRECISE, 0);
  EXPECT_EQ(s.bboxLeft, 3);
  EXPECT_EQ(s.bboxTop, 1);
  EXPECT_EQ(s.bboxRight, 5);
  EXPECT_EQ(s.bboxBottom, 3);
  EXPECT_EQ(Picture(s, 0), (std::vector<std::string>{"X..", "...", "..X"}));
  // A box mode outside 0 to 2 is the automatic one, and the sprite keeps that mode.
  for (int32_t mode : {-1, 3, 7}) {
    s.SetCollisionMask(true, BBOX_MANUAL, 0, 0, 9, 3, MASK_PRECISE, 0);
    s.SetCollisionMask(true, mode, 0, 0, 9, 3, MASK_PRECISE, 0);
    EXPECT_EQ(s.bboxMode, BBOX_AUTOMATIC) << mode;
    EXPECT_EQ(s.bboxLeft, 3) << mode;
    EXPECT_EQ(s.bboxBottom, 3) << mode;
  }
  // A tolerance of 0x80 drops the half-transparent pixel.
  s.SetCollisionMask(true, BBOX_AUTOMATIC, 0, 0, 0, 0, MASK_PRECISE, 0x80);
  EXPECT_EQ(s.bboxRight, 3);
  EXPECT_EQ(s.bboxBottom, 1);
  // A manual ellipse box of (0, 0, 9, 9) sets the centre and clears the four corners.
  s.SetCollisionMask(true, BBOX_MANUAL, 0, 0, 9, 9, MASK_ELLIPSE, 0);
  std::vector<std::string> e = Picture(s, 0);
  ASSERT_EQ(e.size(), 10u);
  EXPECT_EQ(e[4][4], 'X');
  EXPECT_EQ(e[5][5], 'X');
  EXPECT_EQ(e[0][0], '.');
  EXPECT_EQ(e[0][9], '.');
  EXPECT_EQ(e[9][0], '.');
  EXPECT_EQ(e[9][9], '.');
  EXPECT_EQ(e[0][4], 'X');  // the top of the ellipse: (4 - 4.5)^2 / 25 < 1
  // A diamond in the same box (|dx| + |dy| < 1 with radii 5): row 4 spans columns 1 to 8, the
  // top row has nothing (0.1 + 0.9 is not below 1), the next row its middle.
  s.SetCollisionMask(true, BBOX_MANUAL, 0, 0, 9, 9, MASK_DIAMOND, 0);
  e = Picture(s, 0);
  EXPECT_EQ(e[4], ".XXXXXXXX.");
  EXPECT_EQ(e[0], "..........");
  EXPECT_EQ(e[1], "....XX....");
  // A manual box too wide to address as a mask (20,000,001 columns) keeps no mask bits, for either
  // kind: the box decides alone.
  for (int32_t kind : {MASK_ELLIPSE, MASK_DIAMOND}) {
    s.SetCollisionMask(true, BBOX_MANUAL, 0, 0, 20000000, 1, kind, 0);
    EXPECT_EQ(s.bboxRight, 20000000);
    EXPECT_EQ(s.GetCollisionMask(0).bits, nullptr) << kind;
    EXPECT_TRUE(CSprite::PointInMask(15000000, 1, s.GetCollisionMask(0))) << kind;
  }
  // Manual precise boxes are clamped to the frame.
  s.SetCollisionMask(true, BBOX_MANUAL, -5, -5, 50, 2, MASK_PRECISE, 0);
  EXPECT_EQ(s.bboxLeft, 0);
  EXPECT_EQ(s.bboxTop, 0);
  EXPECT_EQ(s.bboxRight, 9);
  EXPECT_EQ(s.bboxBottom, 2);
  // Full image, and a rectangle leaves no run-time masks.
  s.SetCollisionMask(true, BBOX_FULL, 0, 0, 0, 0, MASK_RECTANGLE, 0);
  EXPECT_EQ(s.bboxRight, 9);
  EXPECT_EQ(s.bboxBottom, 3);
  EXPECT_TRUE(s.masks.empty());
  EXPECT_EQ(s.GetCollisionMask(0).bits, nullptr);
  // Frames that are all clear give the automatic box (0, 0, 0, 0).
  CSprite clear;
  Sprite_MakeFromPictures(clear, {{"....", "...."}, {"....", "...."}});
  clear.SetCollisionMask(true, BBOX_AUTOMATIC, 0, 0, 0, 0, MASK_PRECISE, 0);
  EXPECT_EQ(clear.bboxRight + clear.bboxBottom + clear.bboxLeft + clear.bboxTop, 0);
}

TEST(SpriteMasks, SharedMasksAddFrameZero) {
  CSprite s;
  Sprite_MakeFromPictures(s, {{"X..", "..."}, {"...", "..X"}, {"...", ".X."}});
  s.SetCollisionMask(false, BBOX_FULL, 0, 0, 0, 0, MASK_PRECISE, 0);
  ASSERT_EQ(s.masks.size(), 3u);
  EXPECT_TRUE(s.separateMasks);  // not changed by the call
  EXPECT_EQ(Picture(s, 0), (std::vector<std::string>{"X..", "..."}));
  EXPECT_EQ(Picture(s, 1), (std::vector<std::string>{"X..", "..X"}));
  EXPECT_EQ(Picture(s, 2), (std::vector<std::string>{"X..", ".X."}));
}

class SpriteMaskBuiltin : public SpriteTest {};

// The script's alpha tolerance (0 to 255) decides which pixels count for the box and the mask.
TEST_F(SpriteMaskBuiltin, ToleranceDropsPixelsAtOrBelowIt) {
  const int32_t index = Sprite_AddEmpty();
  CSprite* s = Sprite_GetByIndex(index);
  ASSERT_NE(s, nullptr);
  Sprite_MakeFromPictures(*s, {{"......", ".X....", "......", "....+."}});
  const struct {
    double tolerance;
    float right, bottom;
  } cases[] = {{0, 4, 3}, {0x7F, 4, 3}, {0x80, 1, 1}, {200, 1, 1}};
  for (const auto& c : cases) {
    RValue args[9];
    const double values[9] = {double(index), 1, BBOX_AUTOMATIC, 0, 0, 0, 0, MASK_PRECISE, c.tolerance};
    for (int i = 0; i < 9; ++i) RValue_SetReal(&args[i], values[i]);
    RValue result;
    F_SpriteCollisionMask(result, nullptr, nullptr, 9, args);
    EXPECT_EQ(s->bboxLeft, 1) << c.tolerance;
    EXPECT_EQ(s->bboxTop, 1) << c.tolerance;
    EXPECT_EQ(s->bboxRight, c.right) << c.tolerance;
    EXPECT_EQ(s->bboxBottom, c.bottom) << c.tolerance;
    EXPECT_TRUE(CSprite::PointInMask(1, 1, s->GetCollisionMask(0))) << c.tolerance;
  }
  EXPECT_TRUE(SpriteErrors().empty());
}

// A manual box reaching past the bitmap: columns and rows outside it stay clear (no read before
// the pixels, no wrap into the next row).
TEST(SpriteMasks, BoxesBeyondTheBitmapReadNothingOutside) {
  CSprite s;
  Sprite_MakeFromPictures(s, {{"...X", "X...", "...."}});
  s.bboxMode = BBOX_MANUAL;
  s.SetBBox(-2, -1, 5, 3);
  ASSERT_EQ(s.masks.size(), 1u);
  EXPECT_EQ(Picture(s, 0), (std::vector<std::string>{"........", ".....X..", "..X.....", "........", "........"}));
}

// Stored masks keep the box they were written with when the game sets another box.
TEST(SpriteMasks, StoredMasksKeepTheirOwnBox) {
  // A 16 x 2 box: row 0 all solid, row 1 only pixel 15.
  const uint8_t stored[4] = {0xFF, 0xFF, 0x00, 0x01};
  CSprite s;
  Sprite_MakeBox(s, 16, 2, 0, 0, COLLISION_PRECISE);
  s.storedMasks = stored;
  s.storedMaskCount = 1;
  s.storedLeft = 0, s.storedTop = 0, s.storedRight = 15, s.storedBottom = 1;
  s.entries.push_back(nullptr);  // drawn from (foreign) entries: no run-time masks are made
  s.bboxMode = BBOX_MANUAL;
  s.SetBBox(4, 0, 7, 1);
  const SpriteMask m = s.GetCollisionMask(0);
  EXPECT_EQ(m.right, 15);
  EXPECT_TRUE(CSprite::PointInMask(15, 1, m));
  EXPECT_FALSE(CSprite::PointInMask(4, 1, m));
  EXPECT_TRUE(CSprite::PointInMask(12, 0, m));
  s.entries.clear();
  s.storedMasks = nullptr;
  s.storedMaskCount = 0;
}

TEST(SpriteMasks, RunLengthStreams) {
  CSprite s;
  Sprite_MakeBox(s, 16, 2, 0, 0, COLLISION_PRECISE);
  // 0x87 (8 set), 0x07 (8 clear): one byte 0xFF and the next 0x00; runs continue across rows.
  const uint8_t a[] = {0x87, 0x07, 0x83};
  // A stream that runs on far past the mask stops at its last byte.
  std::vector<uint8_t> b(200, 0xFF);
  const uint8_t* streams[] = {a, b.data()};
  const uint32_t sizes[] = {sizeof a, uint32_t(b.size())};
  s.BuildMasksFromRLE(streams, sizes, 2);
  ASSERT_EQ(s.masks.size(), 2u);
  EXPECT_EQ(s.masks[0].bits[0], 0xFF);
  EXPECT_EQ(s.masks[0].bits[1], 0x00);
  EXPECT_EQ(s.masks[0].bits[2], 0xF0);
  EXPECT_EQ(s.masks[0].bits[3], 0x00);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.masks[1].bits[k], 0xFF);
  s.collisionKind = COLLISION_BOX;
  s.BuildMasksFromRLE(streams, sizes, 2);
  EXPECT_TRUE(s.masks.empty());
}

TEST(SpriteMasks, AutomaticBoxAndCullRadius) {
  CSprite s;
  Sprite_MakeFromPictures(s, {{".....", "..X..", "....."}, {".....", ".....", "....X"}}, 1, 1);
  s.UpdateBBox();
  EXPECT_EQ(s.bboxLeft, 2);
  EXPECT_EQ(s.bboxTop, 1);
  EXPECT_EQ(s.bboxRight, 4);
  EXPECT_EQ(s.bboxBottom, 2);
  // From origin (1, 1) the far corner (5, 3) is sqrt(16 + 4) = 4.47 away.
  EXPECT_EQ(s.cullRadius, 5);
  s.SetBBoxMode(BBOX_FULL);
  EXPECT_EQ(s.bboxRight, 4);
  EXPECT_EQ(s.bboxLeft, 0);
  s.SetBBoxMode(9);  // ignored
  EXPECT_EQ(s.bboxMode, BBOX_FULL);
}

TEST(SpriteMasks, InstanceBoxesForScales) {
  Options_Get().inclusiveBoxes = false;
  CSprite s;
  Sprite_MakeBox(s, 32, 32, 16, 16);
  const struct {
    float xs, ys;
    bool inclusive;
    float l, t, r, b;
  } cases[] = {
      {-2, 1, false, -32, -16, 32, 16},
      {1, 1, false, -16, -16, 16, 16},
      {1, -0.5f, false, -16, -8, 16, 8},
      {1, 1, true, -16, -16, 15, 15},
  };
  for (const auto& c : cases) {
    Options_Get().inclusiveBoxes = c.inclusive;
    float box[4];
    s.ComputeBBox(c.xs, c.ys, box);
    EXPECT_EQ(box[0], c.l);
    EXPECT_EQ(box[1], c.t);
    EXPECT_EQ(box[2], c.r);
    EXPECT_EQ(box[3], c.b);
  }
  Options_Get().inclusiveBoxes = false;
}

class SpriteMaskNineSlice : public GCTest {};

// Through nine slices a box edge in a border keeps its distance from the frame's edge; one in the
// centre scales with the centre.
TEST_F(SpriteMaskNineSlice, BoxesMapThroughTheSlices) {
  Options_Get().inclusiveBoxes = false;
  CSprite s;
  Sprite_MakeBox(s, 32, 32);
  s.bboxLeft = 4, s.bboxTop = 16, s.bboxRight = 27, s.bboxBottom = 31;
  auto* ns = new CNineSliceData();
  ns->left = ns->top = ns->right = ns->bottom = 8;
  ns->enabled = true;
  s.SetNineSlice(ns);
  float box[4];
  // At scale 3: target 96; left 4 stays 4; right 28 (in the right border, 4 from the edge) maps to
  // 92; top 16 (centre, half way) maps to 8 + 0.5 x 80 = 48; bottom 32 maps to 96.
  s.ComputeBBox(3, 3, box);
  EXPECT_FLOAT_EQ(box[0], 4);
  EXPECT_FLOAT_EQ(box[1], 48);
  EXPECT_FLOAT_EQ(box[2], 92);
  EXPECT_FLOAT_EQ(box[3], 96);
  s.SetNineSlice(nullptr);
}

TEST(SpriteMasks, CellTests) {
  const float cell[4] = {10, 10, 20, 20};
  EXPECT_TRUE(Collision_EllipseInCell(cell, 0, 0, 24, 24));
  EXPECT_FALSE(Collision_EllipseInCell(cell, 0, 0, 10, 10));  // only the corner (10, 10), outside
  EXPECT_TRUE(Collision_EllipseInCell(cell, 18, 18, 30, 30));
  EXPECT_TRUE(Collision_LineInCell(cell, 0, 15, 30, 15));
  EXPECT_FALSE(Collision_LineInCell(cell, 0, 25, 30, 25));
  EXPECT_TRUE(Collision_LineInCell(cell, 15, 0, 15, 30));   // steep: walks the rows
  EXPECT_TRUE(Collision_LineInCell(cell, 12, 12, 12, 12));  // a point
  EXPECT_FALSE(Collision_LineInCell(cell, 20, 12, 20, 12));  // a point on the right edge is outside
}

}  // namespace
