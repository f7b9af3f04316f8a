// The null device's fill accounting: the pixels a draw covers after the viewport transform, clipped
// to the target and the scissor, worked out by hand for triangles placed in target pixels (the
// 64 x 48 view maps room units one to one), and a pass per run of work into one target.
#include "graphics/GraphicsFixture.h"
#include "runner/graphics/DrawState.h"

namespace {

struct FillVertex {
  float x, y, z;
  uint32_t colour;
};

class FillCount : public NullGraphicsTest {
 protected:
  void SetUp() override {
    NullGraphicsTest::SetUp();
    Mark();
    dev->SetCountFill(true);
    dev->TakePasses();
  }
  // One draw of the triangles `xy` (x, y pairs, three corners per triangle).
  void Triangles(std::initializer_list<float> xy) {
    const std::vector<float> p(xy);
    auto* v = static_cast<FillVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, uint32_t(p.size() / 2)));
    for (size_t i = 0; i + 1 < p.size(); i += 2) v[i / 2] = {p[i], p[i + 1], 0, 0xFFFFFFFF};
    VertexBuilder_Flush();
  }
};

TEST_F(FillCount, CoveredPixelsClipToTheTargetAndTheScissor) {
  const struct {
    const char* what;
    std::initializer_list<float> xy;
    int scissor[4];  // x, y, w, h
    double pixels;
  } cases[] = {
      {"the whole target", {0, 0, 64, 0, 64, 48, 64, 48, 0, 48, 0, 0}, {0, 0, 64, 48}, 64 * 48},
      {"half off the left edge", {-32, 0, 32, 0, 32, 48, 32, 48, -32, 48, -32, 0}, {0, 0, 64, 48}, 32 * 48},
      {"beyond the bottom right corner", {48, 40, 80, 40, 80, 60, 80, 60, 48, 60, 48, 40}, {0, 0, 64, 48}, 16 * 8},
      {"a right triangle", {0, 0, 10, 0, 0, 10}, {0, 0, 64, 48}, 50},
      {"the whole target in a 16 x 16 scissor", {0, 0, 64, 0, 64, 48, 64, 48, 0, 48, 0, 0}, {8, 8, 16, 16}, 256},
      {"two overlapping quads: each counted", {0, 0, 8, 0, 8, 8, 8, 8, 0, 8, 0, 0, 4, 4, 12, 4, 12, 12, 12, 12, 4, 12, 4, 4},
       {0, 0, 64, 48}, 128},
      {"outside the target", {100, 100, 110, 100, 110, 110}, {0, 0, 64, 48}, 0},
  };
  for (const auto& c : cases) {
    Graphics_SetScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
    Triangles(c.xy);
    const std::vector<GpuNullPass> passes = dev->TakePasses();
    ASSERT_EQ(passes.size(), 1u) << c.what;
    EXPECT_EQ(passes[0].draws, 1u) << c.what;
    EXPECT_NEAR(passes[0].drawnPixels, c.pixels, 1e-3) << c.what;
    EXPECT_EQ(passes[0].fullDraws, c.pixels >= 0.9 * 64 * 48 ? 1u : 0u) << c.what;
  }
}

TEST_F(FillCount, APassPerTargetWithItsClearsAndDraws) {
  // Two draws and a clear into the screen target, then a draw into a 32 x 16 target, then the
  // screen again: three passes, the clear counted at the whole target's size.
  GR_Draw_Clear(0xFF000000);
  Triangles({0, 0, 10, 0, 0, 10});
  Triangles({0, 0, 20, 0, 0, 20});
  GPUTexture* t = Graphics_CreateTexture(32, 16, 0, GPUTEX_KIND_RENDER_TARGET, 6);
  ASSERT_NE(t, nullptr);
  PushRenderTarget();
  SetRenderTarget(0, t, nullptr);
  Graphics_SetViewport(0, 0, 32, 16);
  Graphics_SetScissor(0, 0, 32, 16);
  Graphics_SetViewArea(0, 0, 32, 16, 0);
  Triangles({0, 0, 32, 0, 32, 16});
  RestoreRenderTarget();
  Graphics_SetViewport(0, 0, 64, 48);
  Graphics_SetScissor(0, 0, 64, 48);
  Graphics_SetViewArea(0, 0, 64, 48, 0);
  Triangles({0, 0, 4, 0, 0, 4});
  const std::vector<GpuNullPass> passes = dev->TakePasses();
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(passes[0].clears, 1u);
  EXPECT_EQ(passes[0].clearedPixels, 64 * 48);
  EXPECT_EQ(passes[0].draws, 2u);
  EXPECT_NEAR(passes[0].drawnPixels, 50 + 200, 1e-3);
  EXPECT_EQ(passes[1].width, 32u);
  EXPECT_EQ(passes[1].height, 16u);
  EXPECT_NEAR(passes[1].drawnPixels, 256, 1e-3);
  EXPECT_EQ(passes[2].width, 64u);
  EXPECT_NEAR(passes[2].drawnPixels, 8, 1e-3);
  Graphics_FreeTexture(t);
}

}  // namespace
