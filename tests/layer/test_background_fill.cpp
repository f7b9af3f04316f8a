// A background without a sprite fills the whole target with its colour. When nothing in the states
// could make the quad's pixels differ from the colour itself, the fill is a clear of the target
// (a software renderer fills tiles instead of shading a full-target quad); otherwise it stays the
// quad, drawn with the states as they are except culling and fog, which it switches off. On the
// recording null device.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/GraphicsFixture.h"
#include "runner/graphics/DrawState.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Draw.h"

namespace {

class BackgroundFill : public NullGraphicsTest {
 protected:
  void SetUp() override {
    NullGraphicsTest::SetUp();
    ASSERT_TRUE(Start_Frame());
    Graphics_SetViewArea(0, 0, 64, 48, 0);
    background.visible = true;
    background.sprite_index = -1;
    background.blendColour = 0x284060;
    background.blendAlpha = 1;
  }
  void TearDown() override {
    End_Frame(false);
    NullGraphicsTest::TearDown();
  }

  LayerBackground background;
};

// Each case changes one thing from an opaque colour over the whole screen target with the default
// states, and says whether the fill may still be a clear.
TEST_F(BackgroundFill, ClearsOnlyWhenTheQuadWouldWriteTheColourEverywhere) {
  RenderStateManager& rs = g_RenderStateManager;
  GPUTexture* second = nullptr;
  const struct {
    const char* what;
    bool clears;
    std::function<void()> change;
  } cases[] = {
      {"default states", true, [] {}},
      {"blending off", true, [&] { rs.SetState(RS_ALPHABLENDENABLE, 0); }},
      {"source times one", true, [&] { rs.SetState(RS_SRCBLEND, 2); rs.SetState(RS_SRCBLENDALPHA, 2); }},
      {"partly transparent", false, [&] { background.blendAlpha = 0.5f; }},
      {"additive blending", false, [&] { rs.SetBlendModeKind(1); }},
      {"subtracting equation", false, [&] { rs.SetState(RS_BLENDOP, 1); }},
      {"alpha of the destination kept", false, [&] { rs.SetState(RS_DESTBLENDALPHA, 2); }},
      {"alpha not written", false, [&] { rs.SetState(RS_COLORWRITEENABLE, 7); }},
      {"depth test", false, [&] { rs.SetState(RS_ZENABLE, 1); }},
      {"stencil test", false, [&] { rs.SetState(RS_STENCILENABLE, 1); }},
      {"alpha test", false, [&] { rs.SetState(RS_ALPHATESTENABLE, 1); }},
      {"fog", false, [&] { rs.SetState(RS_FOGENABLE, 1); }},
      {"lighting", false, [&] { rs.SetLighting(true); }},
      {"culling", false, [&] { rs.SetState(RS_CULLMODE, 1); }},
      {"wireframe", false, [&] { rs.SetState(RS_FILLMODE, 2); }},
      {"viewport over part of the target", false, [] { Graphics_SetViewport(0, 0, 32, 48); }},
      {"scissor over part of the target", false, [] { Graphics_SetScissor(0, 8, 64, 40); }},
      {"a second colour target", false, [&] {
         second = Graphics_CreateTexture(64, 48, 0, GPUTEX_KIND_RENDER_TARGET, 6);
         SetRenderTarget(1, second, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rs.PushState();
    background.blendAlpha = 1;
    c.change();
    Mark();
    Layer_DrawBackground(&background, 0, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(Calls(EGpuCall::ClearRenderTarget), c.clears ? 1u : 0u);
    EXPECT_EQ(Calls(EGpuCall::Draw), c.clears ? 0u : 1u);
    // The depth and stencil planes are the quad's to leave alone, and so the clear's.
    EXPECT_EQ(Calls(EGpuCall::ClearDepthStencil), 0u);
    rs.PopState(false);
    Graphics_SetViewport(0, 0, 64, 48);
    if (second) {
      SetRenderTarget(1, nullptr, nullptr);
      Graphics_FreeTexture(second);
      second = nullptr;
    }
  }
}

// A script's alpha is clamped before it becomes the colour's byte: one far above 1 fills opaquely
// (so by a clear), one that is not a number or below 0 draws a transparent quad.
TEST_F(BackgroundFill, AlphaOutsideTheRangeIsClampedBeforeItBecomesAByte) {
  const struct {
    float alpha;
    bool opaque;
  } cases[] = {{1e10f, true}, {256.0f, true}, {-1e10f, false}, {std::nanf(""), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    background.blendAlpha = c.alpha;
    Mark();
    Layer_DrawBackground(&background, 0, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(Calls(EGpuCall::ClearRenderTarget), c.opaque ? 1u : 0u);
    EXPECT_EQ(Calls(EGpuCall::Draw), c.opaque ? 0u : 1u);
  }
}

// A fill drawn as a quad is neither culled nor fogged by states a script set, whatever its cull
// mode; those states are back afterwards.
TEST_F(BackgroundFill, TheQuadIgnoresTheScriptsCullingAndFog) {
  RenderStateManager& rs = g_RenderStateManager;
  background.blendAlpha = 0.5f;  // a quad, not a clear
  Mark();
  Layer_DrawBackground(&background, 0, 0);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  IGpuPixelShader* plain = dev->Draws()[0].ps;
  for (uint32_t cull : {1u, 2u}) {
    SCOPED_TRACE(cull);
    rs.PushState();
    rs.SetState(RS_CULLMODE, cull);
    rs.SetState(RS_FOGENABLE, 1);
    Mark();
    Layer_DrawBackground(&background, 0, 0);
    VertexBuilder_Flush();
    ASSERT_EQ(dev->Draws().size(), 1u);
    EXPECT_EQ(dev->LastRasterizerDesc().cull, EGpuCull::None);
    EXPECT_EQ(dev->Draws()[0].ps, plain);  // no fog in the pixel shader
    EXPECT_EQ(rs.GetState(RS_CULLMODE), cull);
    EXPECT_EQ(rs.GetState(RS_FOGENABLE), 1u);
    rs.PopState(false);
  }
}

}  // namespace
