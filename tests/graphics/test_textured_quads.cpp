// Textured quads on the null device: the vertices of rotated, mirrored, trimmed and tiled draws
// worked out by hand from the placement rules, corner colours and corner ids.
#include <cmath>

#include "graphics/TextureFixture.h"

namespace {

using Quads = TextureTest;

struct Expect {
  float x, y, u, v;
};

void CheckQuad(const std::vector<TV24>& v, const Expect (&corners)[4], uint32_t colour) {
  ASSERT_EQ(v.size(), 6u);
  const int order[6] = {0, 1, 2, 2, 3, 0};  // TL, TR, BR, BR, BL, TL
  for (int i = 0; i < 6; ++i) {
    const Expect& e = corners[order[i]];
    EXPECT_NEAR(v[size_t(i)].x, e.x, 1e-4) << i;
    EXPECT_NEAR(v[size_t(i)].y, e.y, 1e-4) << i;
    EXPECT_NEAR(v[size_t(i)].u, e.u, 1e-6) << i;
    EXPECT_NEAR(v[size_t(i)].v, e.v, 1e-6) << i;
    EXPECT_EQ(v[size_t(i)].colour, colour) << i;
  }
}

TEST_F(Quads, PageEntryExtRotatedAndMirrored) {
  const int page = Solid(8, 8, 0, 0, 0);
  // The image is the page's (2, 3) 4 x 5 texels, trimmed to sit at (1, 2) in a 6 x 8 frame.
  TexturePageEntry e{2, 3, 4, 5, 1, 2, 4, 5, 6, 8, uint16_t(page)};
  Graphics_SetDrawDepth(7);
  Mark();
  // Origin (3, 4), at (100, 50), x mirrored and doubled, turned a quarter: offsets left 4, top -2,
  // right -4, bottom 3 go to (100 + dy, 50 - dx).
  ASSERT_TRUE(TPE_DrawExt(&e, 3, 4, 100, 50, -2, 1, float(M_PI / 2), 0x123456, 0.5f));
  const auto v = DrawVertices<TV24>(Flushed()[0]);
  const Expect corners[4] = {{98, 46, 0.25f, 0.375f}, {98, 54, 0.75f, 0.375f}, {103, 54, 0.75f, 1}, {103, 46, 0.25f, 1}};
  CheckQuad(v, corners, 0x7F123456);  // alpha 0.5 truncates to 127
  EXPECT_FLOAT_EQ(v[0].z, 7.0f);
  Graphics_SetDrawDepth(0);
  // Unrotated and unscaled it sits at (x + draw x - origin, ...).
  Mark();
  ASSERT_TRUE(TPE_DrawExt(&e, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  const Expect plain[4] = {{11, 12, 0.25f, 0.375f}, {15, 12, 0.75f, 0.375f}, {15, 17, 0.75f, 1}, {11, 17, 0.25f, 1}};
  CheckQuad(DrawVertices<TV24>(Flushed()[0]), plain, 0xFFFFFFFF);
  // A zero draw size becomes 1 in the entry itself.
  e.drawW = 0;
  ASSERT_TRUE(TPE_DrawSimple(&e, 0, 0));
  EXPECT_EQ(e.drawW, 1);
}

TEST_F(Quads, PartsClipToTheTrimmedImage) {
  const int page = Solid(32, 32, 0, 0, 0);
  // The trimmed image: 4 x 4 in the frame at (2, 1), from 8 x 8 source texels at (10, 20).
  TexturePageEntry e{10, 20, 8, 8, 2, 1, 4, 4, 8, 8, uint16_t(page)};
  Mark();
  // The part (0, 0, 5, 3) starts 2 left of the image and 1 above: it shrinks to 3 x 2 at (12, 11).
  ASSERT_TRUE(TPE_DrawPart(&e, 0, 0, 5, 3, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  const float t = 1.0f / 32;
  const Expect corners[4] = {{12, 11, 10 * t, 20 * t}, {15, 11, 16 * t, 20 * t}, {15, 13, 16 * t, 24 * t}, {12, 13, 10 * t, 24 * t}};
  CheckQuad(DrawVertices<TV24>(Flushed()[0]), corners, 0xFFFFFFFF);
  // The general form uses the source texels one to one and rounds its alpha.
  Mark();
  ASSERT_TRUE(TPE_DrawGeneral(&e, 0, 0, 5, 3, 10, 10, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.5f));
  auto v = DrawVertices<TV24>(Flushed()[0]);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[2].u, 13 * t, 1e-6);  // (10 + 0 + 3) texels
  EXPECT_EQ(v[0].colour, 0x800000FFu);      // alpha 127.5 rounds to 128
  EXPECT_EQ(v[1].colour, 0x8000FF00u);
  EXPECT_EQ(v[2].colour, 0x80FF0000u);
  EXPECT_EQ(v[4].colour, 0x80FFFFFFu);
  // A part wholly inside the trimmed-away border draws nothing and succeeds.
  Mark();
  EXPECT_TRUE(TPE_DrawPart(&e, 0, 0, 2, 8, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(Flushed().empty());
  // So does a part whose width or height is not a number (no clip can catch it), in both forms.
  const float sizes[2][2] = {{NAN, 3}, {5, NAN}};
  for (const auto& wh : sizes) {
    Mark();
    EXPECT_TRUE(TPE_DrawPart(&e, 0, 0, wh[0], wh[1], 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_TRUE(TPE_DrawGeneral(&e, 0, 0, wh[0], wh[1], 10, 10, 1, 1, 0, 1, 2, 3, 4, 1));
    EXPECT_TRUE(Flushed().empty()) << wh[0] << " x " << wh[1];
  }
  // Index parts: the rectangle of texels with its top-left at (x, y); the general form truncates alpha.
  Mark();
  ASSERT_TRUE(Texture_DrawGeneral(page, 8, 4, 4, 2, 0, 0, 2, 1, 0, 1, 2, 3, 4, 0.5f));
  v = DrawVertices<TV24>(Flushed()[0]);
  EXPECT_EQ(v[0].colour, 0x7F000001u);
  EXPECT_FLOAT_EQ(v[2].x, 8.0f);
  EXPECT_NEAR(v[2].u, 12 * t, 1e-6);
  // An alpha that is not a number draws transparent in both forms (rounded and truncated).
  Mark();
  ASSERT_TRUE(TPE_DrawGeneral(&e, 0, 0, 5, 3, 10, 10, 1, 1, 0, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, NAN));
  ASSERT_TRUE(Texture_DrawGeneral(page, 8, 4, 4, 2, 0, 0, 2, 1, 0, 1, 1, 1, 1, NAN));
  const auto& clear = Flushed();
  ASSERT_FALSE(clear.empty());
  for (const auto& batch : clear)
    for (const TV24& q : DrawVertices<TV24>(batch)) EXPECT_EQ(q.colour >> 24, 0u);
}

// Corner ids: bit 0 and bit 16 of each corner's colour carry its number.
TEST_F(Quads, CornerIdsMarkTheCorners) {
  const int tex = Solid(4, 4, 0, 0, 0);
  GR_Draw_SetCornerIdMode(true);
  Mark();
  ASSERT_TRUE(Texture_DrawExt(tex, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  ASSERT_TRUE(Texture_DrawExt(tex, 0, 0, 0, 0, 1, 1, 0, 0x204060, 1));
  const auto v = AllVertices<TV24>(Flushed());
  ASSERT_EQ(v.size(), 12u);
  // White: top-left both bits clear, top-right bit 0, bottom-right bit 16, bottom-left both.
  EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
  EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
  EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
  EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
  EXPECT_EQ(v[6].colour, 0xFF204060u);
  EXPECT_EQ(v[7].colour, 0xFF204061u);
  EXPECT_EQ(v[8].colour, 0xFF214060u);
  EXPECT_EQ(v[10].colour, 0xFF214061u);
  // Off again: all four the same.
  GR_Draw_SetCornerIdMode(false);
  uint32_t c[4];
  GR_Draw_Quad_Colors(0xFFFFFF, 0.25, c);
  EXPECT_EQ(c[0], 0x3FFFFFFFu);
  EXPECT_EQ(c[3], 0x3FFFFFFFu);
}

TEST_F(Quads, TiledDraws) {
  const int tex = Solid(4, 4, 0, 0, 0);
  Mark();
  // Columns from x = 5.4 (5), stepped back by whole tiles of 4: -3, 1, 5, 9 cover [0, 10).
  ASSERT_TRUE(Texture_DrawTiled(tex, 0, 0, 5.4f, 0, 1, 1, true, false, 0, 0, 10, 10, 0xFFFFFF, 1));
  const auto& draws = Flushed();
  ASSERT_EQ(draws.size(), 4u);  // one fan each
  const float lefts[4] = {-3, 1, 5, 9};
  for (int i = 0; i < 4; ++i) {
    const auto v = DrawVertices<TV24>(draws[size_t(i)]);
    ASSERT_EQ(v.size(), 6u);  // the fan drawn as two triangles
    EXPECT_FLOAT_EQ(v[0].x, lefts[i]) << i;
  }
  // A negative scale gives no whole tile: nothing.
  Mark();
  EXPECT_FALSE(Texture_DrawTiled(tex, 0, 0, 0, 0, -1, 1, true, true, 0, 0, 10, 10, 0xFFFFFF, 1));
  EXPECT_TRUE(Flushed().empty());

  // Page entries tile over the cull rectangle, all tiles in one batch.
  TexturePageEntry e{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, uint16_t(tex)};
  Graphics_SetCullRect(0, 0, 20, 10, 0);  // (-0.999, -0.999) to (20.999, 10.999)
  Mark();
  ASSERT_TRUE(TPE_DrawTiled(&e, 0, 0, 2, 3, 1, 1, true, false, 0xFFFFFF, 1));
  auto v = DrawVertices<TV24>(Flushed()[0]);
  // (trunc((21.998 + 3) / 4) + 2) = 8 columns; the first starts at -0.999 + fmod(2.999, 4) - 4 = -2.
  ASSERT_EQ(v.size(), 8u * 6u);
  EXPECT_NEAR(v[0].x, -2.0f, 1e-4);
  EXPECT_NEAR(v[6].x, 2.0f, 1e-4);
  EXPECT_NEAR(v[0].y, 3.0f, 1e-4);
  // The two triangles share the top-left to bottom-right diagonal.
  EXPECT_EQ(v[3].x, v[0].x);
  EXPECT_EQ(v[4].x, v[2].x);
  // Under a rotated camera: one untiled image.
  TPE_SetAxisAlignedViewQuery([] { return false; });
  Mark();
  ASSERT_TRUE(TPE_DrawTiled(&e, 0, 0, 2, 3, 1, 1, true, true, 0xFFFFFF, 1));
  v = DrawVertices<TV24>(Flushed()[0]);
  EXPECT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 2.0f);
  EXPECT_FALSE(TPE_DrawTiled(&e, 0, 0, 0, 0, 0.00001f, 1, true, true, 0xFFFFFF, 1));
}

// Scales a script or a loaded save can set to infinity or NaN: no tile count comes of them, so
// nothing is drawn (and no conversion goes out of range on the way).
TEST_F(Quads, TiledDrawsOfNonFiniteScalesDrawNothing) {
  const int tex = Solid(4, 4, 0, 0, 0);
  TexturePageEntry e{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, uint16_t(tex)};
  Graphics_SetCullRect(0, 0, 20, 10, 0);
  const float inf = INFINITY, nan = NAN;
  const struct {
    float xs, ys;
    bool tileH, tileV;
  } cases[] = {{inf, 1, true, false}, {1, inf, false, true}, {inf, inf, true, true}, {inf, 1, false, true},
               {nan, 1, true, true},  {1, nan, true, false}, {3e38f, 1, true, true}};
  for (const auto& c : cases) {
    Mark();
    Texture_DrawTiled(tex, 0, 0, 0, 0, c.xs, c.ys, c.tileH, c.tileV, 0, 0, 10, 10, 0xFFFFFF, 1);
    TPE_DrawTiled(&e, 0, 0, 2, 3, c.xs, c.ys, c.tileH, c.tileV, 0xFFFFFF, 1);
    EXPECT_TRUE(Flushed().empty()) << c.xs << " " << c.ys << " " << c.tileH << c.tileV;
  }
  // A tiny scale makes more tiles than any window shows (5.1 million here, whose vertices would all be
  // held to the end of the frame): nothing either. A small scale with a sane count still draws.
  Mark();
  EXPECT_TRUE(TPE_DrawTiled(&e, 0, 0, 2, 3, 0.0018f, 0.0018f, true, true, 0xFFFFFF, 1));
  EXPECT_TRUE(Flushed().empty());
  Mark();
  EXPECT_TRUE(TPE_DrawTiled(&e, 0, 0, 2, 3, 0.25f, 0.25f, true, true, 0xFFFFFF, 1));
  EXPECT_EQ(AllVertices<TV24>(Flushed()).size(), 23u * 13u * 6u);
  // Texture tiles (surfaces over the room, sprites without page entries) follow the same rule: one
  // texel tiles over 4096 x 2048 (8.4 million tiles) or over an area without end draw nothing; over
  // 64 x 32 they draw one fan per tile.
  const int one = Solid(1, 1, 0, 0, 0);
  Mark();
  EXPECT_TRUE(Texture_DrawTiled(one, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 4096, 2048, 0xFFFFFF, 1));
  EXPECT_TRUE(Texture_DrawTiled(one, 0, 0, 0, 0, 1, 1, true, false, 0, 0, inf, 10, 0xFFFFFF, 1));
  EXPECT_TRUE(Flushed().empty());
  Mark();
  EXPECT_TRUE(Texture_DrawTiled(one, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 64, 32, 0xFFFFFF, 1));
  EXPECT_EQ(Flushed().size(), 64u * 32u);
  // The first tile of an area far out is found without stepping there tile by tile: an area at
  // 1e7 draws the 17 tiles across its width from 9999999; at 1e12, where floats step by 65536, the
  // one tile that stands for them; at infinity none.
  Mark();
  EXPECT_TRUE(Texture_DrawTiled(one, 0, 0, 0, 0, 1, 1, true, false, 1e7f, 0, 16, 1, 0xFFFFFF, 1));
  ASSERT_EQ(Flushed().size(), 17u);
  EXPECT_FLOAT_EQ(DrawVertices<TV24>(Flushed()[0])[0].x, 9999999.0f);
  Mark();
  EXPECT_TRUE(Texture_DrawTiled(one, 0, 0, 0, 0, 1, 1, true, false, 1e12f, 0, 16, 1, 0xFFFFFF, 1));
  EXPECT_EQ(Flushed().size(), 1u);
  Mark();
  EXPECT_TRUE(Texture_DrawTiled(one, 0, 0, 0, 0, 1, 1, true, false, inf, 0, 16, 1, 0xFFFFFF, 1));
  EXPECT_TRUE(Flushed().empty());
}

TEST_F(Quads, PositionsAndSimpleDraws) {
  const int tex = Solid(8, 4, 0, 0, 0);
  TexturePageEntry e{4, 0, 4, 4, 0, 0, 4, 4, 4, 4, uint16_t(tex)};
  GR_Draw_Set_Alpha(0.5);
  Mark();
  ASSERT_TRUE(TPE_DrawPos(&e, 0, 0, 10, 1, 11, 12, -1, 9, 0xFF0000, 1));
  ASSERT_TRUE(Texture_DrawSimple(tex, 3, 4));
  const auto v = AllVertices<TV24>(Flushed());
  ASSERT_EQ(v.size(), 12u);
  const Expect pos[4] = {{0, 0, 0.5f, 0}, {10, 1, 1, 0}, {11, 12, 1, 1}, {-1, 9, 0.5f, 1}};
  CheckQuad(std::vector<TV24>(v.begin(), v.begin() + 6), pos, 0xFFFF0000);
  const Expect simple[4] = {{3, 4, 0, 0}, {11, 4, 1, 0}, {11, 8, 1, 1}, {3, 8, 0, 1}};
  CheckQuad(std::vector<TV24>(v.begin() + 6, v.end()), simple, 0x7FFFFFFF);  // the draw alpha
  EXPECT_FALSE(TPE_DrawExt(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_FALSE(Texture_DrawSimple(tex + 100, 0, 0));
}

}  // namespace
