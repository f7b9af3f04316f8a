// Sprite drawing on the null device: the frame each draw picks, culling, the refusals and console
// lines, and the quads of the transforms (origin, scale, mirroring, rotation, colour, alpha) whose
// corners are worked out by hand.
#include <array>
#include <cmath>

#include "common/ConsoleCapture.h"
#include "runner/debug/Profiler.h"
#include "runner/graphics/Transform.h"
#include "runner/instance/Instance.h"
#include "runner/sequence/Sequence.h"
#include "sprite/SpriteFixture.h"

namespace {

// A 64 x 16 strip page cut into four 16 x 16 frames (entries 0-3), a second sprite with a null
// entry, and a 16 x 16 one with origin (8, 8).
class SpriteDraw : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    kztools::CGame g = GameWithTextures();
    kztools::STexture t;
    t.image = PngOf(SolidRgba(64, 16, 255, 255, 255), 64, 16);
    t.width = 64;
    t.height = 16;
    g.textures.push_back(t);
    for (int k = 0; k < 4; ++k) {
      kztools::SPageEntry e;
      e.srcX = int16_t(16 * k);
      e.srcW = e.srcH = e.drawW = e.drawH = e.frameW = e.frameH = 16;
      g.pageEntries.push_back(e);
    }
    g.sprites = {SpriteOf("spr_strip", {0, 1, 2, 3}), SpriteOf("spr_missing", {0, -1}),
                 SpriteOf("spr_centred", {0}, 16, 16, 8, 8)};
    ASSERT_TRUE(Load(g));
    Graphics_SetViewArea(0, 0, 64, 48, 0);
    Mark();
  }
  CSprite* S(int i) { return Sprite_GetByIndex(i); }
  std::vector<TV24> Drawn() { return AllVertices<TV24>(Flushed()); }
};

TEST_F(SpriteDraw, FramesWrapAndEachDrawPicksItsFrame) {
  // Frame k of the strip starts at u = k / 4.
  const struct {
    double frame;
    float u0;
  } cases[] = {{0, 0.0f}, {-1, 0.75f}, {5.7, 0.25f}, {-4.5, 0.75f}, {3.99, 0.75f}};
  for (const auto& c : cases) {
    dev->ClearDraws();
    S(0)->Draw(c.frame, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u) << c.frame;
    EXPECT_FLOAT_EQ(v[0].u, c.u0) << c.frame;
  }
  // A sprite with a sequence attached draws nothing for a negative frame (and its frame otherwise).
  auto* seq = new CSequence();
  S(0)->sequence = seq;
  dev->ClearDraws();
  S(0)->Draw(-1, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  S(0)->DrawSimple(-1, 10, 10);
  S(0)->DrawStretched(-1, 10, 10, 8, 8, 0xFFFFFF, 1);
  EXPECT_TRUE(Drawn().empty());
  S(0)->Draw(1, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size(), 6u);
  S(0)->sequence = nullptr;
}

TEST_F(SpriteDraw, TransformsOfTheQuad) {
  struct Case {
    const char* name;
    float x, y, xs, ys, angle;
    float tlx, tly, brx, bry;  // corners 0 (top-left) and 2 (bottom-right) of the quad
  } cases[] = {
      {"origin", 100, 50, 1, 1, 0, 92, 42, 108, 58},
      {"scaled", 100, 50, 2, 0.5f, 0, 84, 46, 116, 54},
      {"mirrored", 100, 50, -1, 1, 0, 108, 42, 92, 58},
      {"flipped", 100, 50, 1, -1, 0, 92, 58, 108, 42},
      // Turned 90 degrees counter-clockwise on screen: the top-left corner (-8, -8) goes to (-8, 8).
      {"rotated", 100, 50, 1, 1, 90, 92, 58, 108, 42},
  };
  Sprite_SetCulling(false);
  for (const Case& c : cases) {
    dev->ClearDraws();
    S(2)->Draw(0, c.x, c.y, c.xs, c.ys, c.angle, 0xFFFFFF, 1);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u) << c.name;
    EXPECT_NEAR(v[0].x, c.tlx, 1e-3) << c.name;
    EXPECT_NEAR(v[0].y, c.tly, 1e-3) << c.name;
    EXPECT_NEAR(v[2].x, c.brx, 1e-3) << c.name;
    EXPECT_NEAR(v[2].y, c.bry, 1e-3) << c.name;
  }
  // Colour and alpha: 0xBBGGRR in the low bytes, trunc(alpha x 255) on top.
  dev->ClearDraws();
  S(2)->Draw(0, 10, 10, 1, 1, 0, 0x123456, 0.5f);
  EXPECT_EQ(Drawn()[0].colour, 0x7F123456u);
  // The plain forms: DrawSimple at the position minus the origin, white with the draw alpha;
  // DrawStretched from the top-left corner, origin ignored.
  dev->ClearDraws();
  S(2)->DrawSimple(0, 100, 50);
  auto v = Drawn();
  EXPECT_FLOAT_EQ(v[0].x, 92);
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
  dev->ClearDraws();
  S(2)->DrawStretched(0, 100, 50, 32, 8, 0xFFFFFF, 1);
  v = Drawn();
  EXPECT_FLOAT_EQ(v[0].x, 100);
  EXPECT_FLOAT_EQ(v[2].x, 132);
  EXPECT_FLOAT_EQ(v[2].y, 58);
  // DrawPart: the part rectangle at (x, y), no origin; DrawGeneral: corner colours.
  dev->ClearDraws();
  S(2)->DrawPart(0, 4, 4, 8, 8, 20, 20, 1, 1, 0xFFFFFF, 1);
  v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 20);
  EXPECT_FLOAT_EQ(v[2].x, 28);
  EXPECT_FLOAT_EQ(v[0].u, 4.0f / 64.0f);
  dev->ClearDraws();
  S(2)->DrawGeneral(0, 0, 0, 16, 16, 20, 20, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
  v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[1].colour, 0xFF00FF00u);
  dev->ClearDraws();
  S(2)->DrawPos(0, 0, 0, 10, 0, 12, 12, 0, 10, 0xFFFFFF, 1);
  v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[2].x, 12);
}

TEST_F(SpriteDraw, CullingAndRefusals) {
  // Far outside the 64 x 48 view: culled while culling is on, drawn when it is off.
  S(0)->Draw(0, 1000, 1000, 1, 1, 0, 0xFFFFFF, 1);
  S(0)->DrawSimple(0, -500, 10);
  EXPECT_TRUE(Drawn().empty());
  Sprite_SetCulling(false);
  S(0)->Draw(0, 1000, 1000, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size(), 6u);
  Sprite_SetCulling(true);
  // A scaled sprite whose edge reaches into the view is kept: the radius grows with the scale.
  dev->ClearDraws();
  S(0)->Draw(0, 80, 10, 3, 3, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size(), 6u);
  // DrawStretched with width 0 or a negative height draws nothing.
  dev->ClearDraws();
  S(0)->DrawStretched(0, 10, 10, 0, 10, 0xFFFFFF, 1);
  S(0)->DrawStretched(0, 10, 10, 10, -3, 0xFFFFFF, 1);
  EXPECT_TRUE(Drawn().empty());
  // A null entry logs the texture-page line with the name and draws nothing.
  {
    CConsoleCapture console;
    S(1)->Draw(1, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(console.Has("Error: Texture page for spr_missing is not loaded\n")) << console.Get();
    EXPECT_TRUE(Drawn().empty());
  }
  // DrawPart on a vector sprite draws nothing and reports nothing.
  {
    CConsoleCapture console;
    S(0)->type = SPRITE_SWF;
    S(0)->DrawPart(0, 0, 0, 8, 8, 10, 10, 1, 1, 0xFFFFFF, 1);
    S(0)->type = SPRITE_BITMAP;
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(console.Get(), "");
    EXPECT_TRUE(SpriteErrors().empty());
  }
}

TEST_F(SpriteDraw, NineSliceSpritesRefuseThePartDraws) {
  auto* ns = new CNineSliceData();
  ns->left = ns->top = ns->right = ns->bottom = 4;
  ns->enabled = true;
  S(2)->SetNineSlice(ns);
  S(2)->DrawPart(0, 0, 0, 8, 8, 10, 10, 1, 1, 0xFFFFFF, 1);
  S(2)->DrawPos(0, 0, 0, 10, 0, 10, 10, 0, 10, 0xFFFFFF, 1);
  S(2)->DrawGeneral(0, 0, 0, 8, 8, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1);
  S(2)->DrawTiled(0, 10, 10, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFF, 1);
  EXPECT_EQ(SpriteErrors().size(), 4u);
  EXPECT_TRUE(ErrorSeen("This function can't be used to draw sprites that have nine-slice drawing enabled"));
  EXPECT_TRUE(Drawn().empty());
  // Draw goes through the nine slices (54 vertices); disabling falls back to the plain quad.
  S(2)->Draw(0, 20, 20, 2, 2, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size(), 54u);
  dev->ClearDraws();
  ns->enabled = false;
  S(2)->Draw(0, 20, 20, 2, 2, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn().size(), 6u);
}

TEST_F(SpriteDraw, InstancesDrawWithTheirOwnValues) {
  auto* inst = new CInstance(30, 20, 100001, -1, false);
  GC_AddPermanentRoot(inst);
  inst->sprite_index = 2;
  inst->image_index = 5;  // the sprite's one frame
  inst->image_xscale = 2;
  inst->image_blend = 0x00FF00;
  inst->image_alpha = 1;
  Sprite_DrawInstanceDefault(inst);
  auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 14);
  EXPECT_FLOAT_EQ(v[2].x, 46);
  EXPECT_EQ(v[0].colour, 0xFF00FF00u);
  // The plain instance draw truncates the image index and draws at the origin-shifted position.
  dev->ClearDraws();
  inst->sprite_index = 0;
  inst->image_index = -1.5f;  // truncated to -1: the last frame
  S(0)->DrawInstanceSimple(inst);
  v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].u, 0.75f);
  // A skeleton sprite's plain instance draw takes the instance's pending frame offset.
  CSprite skeleton;
  skeleton.type = SPRITE_SKELETON;
  skeleton.frameCount = 1;
  inst->pendingImageAdvance = 2;
  skeleton.DrawInstanceSimple(inst);
  EXPECT_EQ(inst->pendingImageAdvance, 0);
  inst->sprite_index = 99;
  dev->ClearDraws();
  Sprite_DrawInstanceDefault(inst);
  EXPECT_TRUE(Drawn().empty());
}

// With the profiler on, the transformed and the plain draws are engine regions of their own.
TEST_F(SpriteDraw, DrawsAreProfiledRegions) {
  Profiler::Init(nullptr, 0);
  Profiler::SetEnabled(true);
  Profiler::BeginFrame();
  S(0)->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  S(0)->DrawSimple(0, 10, 10);
  Profiler::EndFrame();
  bool draw = false, simple = false;
  for (int32_t k = 0; k < Profiler::NodeCount(); ++k) {
    draw |= Profiler::Node(k)->id == ((kProfilerKindEngine << 28) | kProfRegionSpriteDraw);
    simple |= Profiler::Node(k)->id == ((kProfilerKindEngine << 28) | kProfRegionSpriteDrawSimple);
  }
  Profiler::Free();
  EXPECT_TRUE(draw);
  EXPECT_TRUE(simple);
}

}  // namespace
