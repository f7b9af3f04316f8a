// The back end end to end on the GL device (EGL surfaceless): render states through the
// render-state manager, the batcher and the built-in pipelines draw into the screen target (the
// back buffer itself: without a window nothing is copied at the present), and the read-back frame
// (also written as PNG) matches
// pixels computed from the blend, alpha-test, fog, lighting and stencil rules within kTolerance
// (2 per channel, the rasteriser's rounding).
#include <gtest/gtest.h>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 64, H = 64;

struct V16 {
  float x, y, z;
  uint32_t c;
};
struct V24 {
  float u, v;
  uint32_t c;
  float x, y, z;
};
struct V36 {
  float x, y, z, nx, ny, nz;
  uint32_t c;
  float u, v;
};

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

void Quad16(float x0, float y0, float x1, float y1, uint32_t c, float z = 0) {
  auto* v = static_cast<V16*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 6));
  const V16 q[6] = {{x0, y0, z, c}, {x1, y0, z, c}, {x0, y1, z, c}, {x1, y0, z, c}, {x1, y1, z, c}, {x0, y1, z, c}};
  memcpy(v, q, sizeof q);
}

class GraphicsGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    ASSERT_NE(GR_D3D_Device, nullptr);
  }
  void TearDown() override {
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
  }
};

TEST_F(GraphicsGL, FrameThroughBatcherMatchesComputedPixels) {
  GPUTexture* depth = Graphics_CreateTexture(W, H, 0, GPUTEX_KIND_DEPTH, 8);
  GPUTexture* tex = Graphics_CreateTexture(2, 1, 0, 0, 6);
  const uint32_t texels[2] = {Rgba(255, 255, 255, 128), Rgba(255, 255, 255, 129)};
  memcpy(tex->cpuCopy, texels, 8);
  RenderStateManager& rsm = g_RenderStateManager;

  ASSERT_TRUE(Start_Frame());
  SetRenderTarget(0, Graphics_GetScreenTarget(), depth);
  Graphics_Clear(Rgba(128, 128, 128, 255), 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  // Row 0-31: blend kinds 0, 1 and 3, then the alpha test.
  Quad16(0, 0, 16, 32, Rgba(255, 0, 0, 128));
  rsm.SetBlendModeKind(1);
  Quad16(16, 0, 32, 32, Rgba(255, 0, 0, 128));
  rsm.SetBlendModeKind(3);
  Quad16(32, 0, 48, 32, Rgba(255, 0, 128, 255));
  rsm.SetBlendModeKind(0);
  rsm.SetState(RS_ALPHABLENDENABLE, 0);
  rsm.SetState(RS_ALPHATESTENABLE, 1);
  rsm.SetState(RS_ALPHAREF, 128);
  auto* t = static_cast<V24*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, tex, 24, 4));
  t[0] = {0, 0, 0xFFFFFFFF, 48, 0, 0};
  t[1] = {1, 0, 0xFFFFFFFF, 64, 0, 0};
  t[2] = {0, 1, 0xFFFFFFFF, 48, 32, 0};
  t[3] = {1, 1, 0xFFFFFFFF, 64, 32, 0};
  rsm.SetState(RS_ALPHATESTENABLE, 0);
  rsm.SetState(RS_ALPHABLENDENABLE, 1);
  // Row 32-47: fog halfway at view depth 50 (the camera sits at z -16000), then a lit mesh with
  // every light off, which shows the ambient colour.
  rsm.SetState(RS_FOGENABLE, 1);
  rsm.SetState(RS_FOGCOLOR, 0xFF0000);  // blue
  rsm.SetStateFloat(RS_FOGSTART, 0.0f);
  rsm.SetStateFloat(RS_FOGEND, 100.0f);
  Quad16(0, 32, 32, 48, Rgba(255, 0, 0, 255), 50.0f - 16000.0f);
  rsm.SetState(RS_FOGENABLE, 0);
  const float ambient[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  StateManager_SetAmbient(ambient);
  rsm.SetLighting(true);
  auto* m = static_cast<V36*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, nullptr, 36, 4));
  const uint32_t red = Rgba(255, 0, 0, 255);
  m[0] = {32, 32, 0, 0, 0, -1, red, 0, 0};
  m[1] = {48, 32, 0, 0, 0, -1, red, 0, 0};
  m[2] = {48, 48, 0, 0, 0, -1, red, 0, 0};
  m[3] = {32, 48, 0, 0, 0, -1, red, 0, 0};
  rsm.SetLighting(false);
  // Row 48-63: a stencil mask on the left quarter, then green where the stencil is 1.
  rsm.SetState(RS_STENCILENABLE, 1);
  rsm.SetState(RS_STENCILPASS, 3);
  rsm.SetState(RS_STENCILREF, 1);
  rsm.SetState(RS_COLORWRITEENABLE, 0);
  Quad16(0, 48, 16, 64, Rgba(255, 255, 255, 255));
  rsm.SetState(RS_COLORWRITEENABLE, 15);
  rsm.SetState(RS_STENCILPASS, 1);
  rsm.SetState(RS_STENCILFUNC, 3);
  Quad16(0, 48, 64, 64, Rgba(0, 255, 0, 255));
  rsm.SetState(RS_STENCILENABLE, 0);
  SetRenderTarget(0, Graphics_GetScreenTarget(), nullptr);
  ASSERT_TRUE(End_Frame(true));

  std::vector<uint8_t> px(W * H * 4);
  ASSERT_EQ(GR_D3D_Context->ReadTexture(GR_D3D_Device->GetBackBuffer(), 0, 0, W, H, px.data()), GPU_OK);
  const std::string path = std::string(KZ_TEST_BINARY_DIR) + "/graphics_frame.png";
  EXPECT_TRUE(TestPng_Write(path, W, H, px));

  const float s = 128 / 255.0f, g = 128 / 255.0f;
  auto q = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  struct Region {
    const char* what;
    int x, y;
    std::array<int, 4> rgba;
  };
  const Region regions[] = {
      {"normal blend", 8, 16, {q(s + g * (1 - s)), q(g * (1 - s)), q(g * (1 - s)), q(s * s + (1 - s))}},
      {"additive blend", 24, 16, {255, q(g), q(g), 255}},
      {"subtractive blend", 40, 16, {0, q(g), q(g * (1 - s)), 0}},
      {"alpha 128 discarded", 52, 16, {128, 128, 128, 255}},
      {"alpha 129 drawn", 60, 16, {255, 255, 255, 129}},
      {"fog halfway", 16, 40, {128, 0, 128, 255}},
      {"lit, all lights off", 40, 40, {64, 128, 191, 255}},
      {"untouched", 56, 40, {128, 128, 128, 255}},
      {"stencil pass", 8, 56, {0, 255, 0, 255}},
      {"stencil fail", 40, 56, {128, 128, 128, 255}},
  };
  for (const Region& r : regions) {
    const uint8_t* p = &px[(r.y * W + r.x) * 4];
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_NEAR(p[ch], r.rgba[ch], kTolerance) << r.what << " channel " << ch << " (see " << path << ")";
  }
  Graphics_FreeTexture(tex);
  Graphics_FreeTexture(depth);
}

}  // namespace

namespace {

// Texel rows keep their order through a render target and a 1:1 copy; a custom format of
// position, colour and texture coordinates draws through the same pipeline as the 24-byte layout.
TEST_F(GraphicsGL, SurfaceCopyAndCustomFormatKeepTheirPictures) {
  GPUTexture* surf = Graphics_CreateTexture(8, 8, 0, GPUTEX_KIND_RENDER_TARGET, 6);
  GPUTexture* tex = Graphics_CreateTexture(2, 2, 0, 0, 6);
  const uint32_t texels[4] = {Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255), Rgba(0, 0, 255, 255), Rgba(255, 255, 0, 255)};
  memcpy(tex->cpuCopy, texels, sizeof texels);
  uint32_t fmt = 0;
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_COLOUR);
  VertexFormat_Add(VFA_TEXTCOORD);
  ASSERT_EQ(VertexFormat_End(&fmt), nullptr);

  ASSERT_TRUE(Start_Frame());
  Graphics_Clear(Rgba(0, 0, 0, 255), 1.0f, 0, CLEAR_COLOUR);
  // Into the surface: the 2x2 texture stretched over it, through the 24-byte layout.
  PushRenderTarget();
  SetRenderTarget(0, surf, nullptr);
  Graphics_SetViewport(0, 0, 8, 8);
  Graphics_SetViewArea(0, 0, 8, 8, 0);
  auto* t = static_cast<V24*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, tex, 24, 4));
  t[0] = {0, 0, 0xFFFFFFFF, 0, 0, 0};
  t[1] = {1, 0, 0xFFFFFFFF, 8, 0, 0};
  t[2] = {0, 1, 0xFFFFFFFF, 0, 8, 0};
  t[3] = {1, 1, 0xFFFFFFFF, 8, 8, 0};
  RestoreRenderTarget();
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetViewArea(0, 0, W, H, 0);
  // The surface copied 1:1 at (4, 4); the texture again at (32, 4) through the custom format.
  Graphics_DrawTextureToTarget(4, 4, surf, 0, 0, 8, 8);
  struct VC {
    float x, y, z;
    uint32_t c;
    float u, v;
  };
  auto* c = static_cast<VC*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, tex, fmt, 4));
  c[0] = {32, 4, 0, 0xFFFFFFFF, 0, 0};
  c[1] = {40, 4, 0, 0xFFFFFFFF, 1, 0};
  c[2] = {32, 12, 0, 0xFFFFFFFF, 0, 1};
  c[3] = {40, 12, 0, 0xFFFFFFFF, 1, 1};
  ASSERT_TRUE(End_Frame(true));
  std::vector<uint8_t> px(W * H * 4);
  ASSERT_EQ(GR_D3D_Context->ReadTexture(GR_D3D_Device->GetBackBuffer(), 0, 0, W, H, px.data()), GPU_OK);
  TestPng_Write(std::string(KZ_TEST_BINARY_DIR) + "/graphics_copy.png", W, H, px);
  for (int ox : {4, 32}) {
    SCOPED_TRACE(ox);
    const int probes[4][2] = {{ox + 1, 5}, {ox + 6, 5}, {ox + 1, 10}, {ox + 6, 10}};
    for (int i = 0; i < 4; ++i) {
      const uint8_t* p = &px[(probes[i][1] * W + probes[i][0]) * 4];
      EXPECT_EQ(p[0], texels[i] & 0xFF) << i;
      EXPECT_EQ(p[1], (texels[i] >> 8) & 0xFF) << i;
      EXPECT_EQ(p[2], (texels[i] >> 16) & 0xFF) << i;
    }
  }
  EXPECT_EQ(px[(20 * W + 20) * 4], 0);  // outside both: the clear colour
  Graphics_FreeTexture(tex);
  Graphics_FreeTexture(surf);
  VertexFormat_FreeAll();
}

}  // namespace

namespace {

// Lighting is per vertex, so each mesh below has all corners lit alike and shows one flat colour
// that can be computed by hand: a directional light, a point light in range, and a second point
// light just out of range that must add nothing.
TEST_F(GraphicsGL, LitMeshesMatchComputedLighting) {
  RenderStateManager& rsm = g_RenderStateManager;
  auto fan = [](float x0, float y0, float x1, float y1) {
    auto* m = static_cast<V36*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, nullptr, 36, 4));
    const uint32_t white = Rgba(255, 255, 255, 255);
    m[0] = {x0, y0, 0, 0, 0, -1, white, 0, 0};
    m[1] = {x1, y0, 0, 0, 0, -1, white, 0, 0};
    m[2] = {x1, y1, 0, 0, 0, -1, white, 0, 0};
    m[3] = {x0, y1, 0, 0, 0, -1, white, 0, 0};
  };
  ASSERT_TRUE(Start_Frame());
  Graphics_Clear(Rgba(0, 0, 0, 255), 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  StateManager_SetAmbient(ambient);
  rsm.SetLighting(true);
  // The normal (0, 0, -1) faces the camera; a light travelling along (0, 0.6, 0.8) meets it at 0.8.
  GraphicsLightRecord dir;
  dir.enabled = true;
  dir.kind = 0;
  dir.vector[0] = 0.0f;
  dir.vector[1] = 0.6f;
  dir.vector[2] = 0.8f;
  dir.colour[0] = 1.0f;
  dir.colour[1] = 0.5f;
  dir.colour[2] = 0.25f;
  dir.colour[3] = 1.0f;
  StateManager_SetLight(0, dir);
  fan(0, 0, 32, 32);
  VertexBuilder_Flush();
  StateManager_SetLight(0, GraphicsLightRecord{});
  // Point lights 20 units in front of the centre of a 16 x 16 quad: every corner is
  // sqrt(8^2 + 8^2 + 20^2) = 22.98 away and is lit by 20 / 22.98 = 0.870.
  GraphicsLightRecord point;
  point.enabled = true;
  point.kind = 1;
  point.vector[0] = 48.0f;
  point.vector[1] = 16.0f;
  point.vector[2] = -20.0f;
  point.range = 100.0f;
  point.colour[1] = 1.0f;
  point.colour[3] = 1.0f;
  StateManager_SetLight(1, point);
  GraphicsLightRecord outOfRange = point;
  outOfRange.range = 22.9f;
  outOfRange.colour[0] = 1.0f;
  outOfRange.colour[1] = 0.0f;
  StateManager_SetLight(2, outOfRange);
  fan(40, 8, 56, 24);
  VertexBuilder_Flush();
  StateManager_SetLight(1, GraphicsLightRecord{});
  StateManager_SetLight(2, GraphicsLightRecord{});
  rsm.SetLighting(false);
  ASSERT_TRUE(End_Frame(true));

  std::vector<uint8_t> px = Graphics_ReadScreen(0, 0, W, H);
  ASSERT_EQ(px.size(), size_t(W * H * 4));
  auto q = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  const double f = 20.0 / std::sqrt(8.0 * 8 + 8 * 8 + 20 * 20);
  struct Region {
    const char* what;
    int x, y;
    std::array<int, 3> rgb;
  };
  const Region regions[] = {
      {"directional", 16, 16, {q(0.8 + 0.1), q(0.4 + 0.1), q(0.2 + 0.1)}},
      {"point in range, second out of range", 48, 16, {q(0.1), q(f + 0.1), q(0.1)}},
      {"unlit background", 48, 48, {0, 0, 0}},
  };
  for (const Region& r : regions) {
    const uint8_t* p = &px[(r.y * W + r.x) * 4];
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], r.rgb[ch], kTolerance) << r.what << " channel " << ch;
  }
}

// The last-frame switch writes the frame as it was presented, read from the back buffer the frame was
// drawn into; the screen pixel reader gives script colours.
TEST_F(GraphicsGL, LastFrameIsWrittenAsPngAtShutdown) {
  EXPECT_TRUE(Graphics_ScreenIsBackBuffer());
  ASSERT_TRUE(Start_Frame());
  Graphics_Clear(Rgba(10, 20, 30, 255), 1.0f, 0, CLEAR_COLOUR);
  Quad16(0, 0, 32, 64, Rgba(200, 100, 50, 255));
  ASSERT_TRUE(End_Frame(true));
  uint32_t colour = 1;
  EXPECT_TRUE(Graphics_GetScreenPixel(8, 8, &colour));
  EXPECT_EQ(colour, 0x3264C8u);  // 0x00BBGGRR
  EXPECT_FALSE(Graphics_GetScreenPixel(W + 5, 0, &colour));
  EXPECT_EQ(colour, 0u);

  const std::string path = std::string(KZ_TEST_BINARY_DIR) + "/graphics_last_frame.png";
  std::remove(path.c_str());
  Graphics_SetLastFramePngPath(path.c_str());
  Graphics_Shutdown();
  Graphics_SetLastFramePngPath(nullptr);
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> png;
  ASSERT_TRUE(TestPng_Read(path, &w, &h, &png));
  ASSERT_EQ(w, uint32_t(W));
  ASSERT_EQ(h, uint32_t(H));
  const uint8_t* left = &png[(40 * W + 8) * 4];
  const uint8_t* right = &png[(40 * W + 56) * 4];
  EXPECT_EQ((std::array<int, 4>{left[0], left[1], left[2], left[3]}), (std::array<int, 4>{200, 100, 50, 255}));
  EXPECT_EQ((std::array<int, 4>{right[0], right[1], right[2], right[3]}), (std::array<int, 4>{10, 20, 30, 255}));
  // An unwritable path is reported, not fatal.
  EXPECT_FALSE(GpuPng_WriteRGBA("/nonexistent-dir/x.png", 1, 1, png.data(), 4));
  EXPECT_FALSE(GpuPng_WriteRGBA(path.c_str(), 2, 2, png.data(), 4));
}

}  // namespace

namespace {
// Without a factory or a window provider the device comes from a headless EGL context, and the
// start-up line says so with what GL reports.
TEST(GraphicsGLStartup, TheLineNamesTheEglPathAndTheRenderer) {
  std::string err;
  if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
  static std::vector<std::string> lines;
  lines.clear();
  Graphics_SetDebugSink([](const char* t) { lines.push_back(t); });
  Graphics_SetDeviceFactory(nullptr);
  Graphics_SetContextProvider(nullptr);
  Graphics_CreateDevice();
  Graphics_SetDebugSink(nullptr);
  ASSERT_NE(GR_D3D_Device, nullptr);
  const std::string name = GR_D3D_Device->Name();
  Graphics_Shutdown();
  EXPECT_EQ(name.rfind("opengl ", 0), 0u) << name;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "OpenGL: Using EGL surfaceless device (" + name + ")\n"), lines.end())
      << (lines.empty() ? std::string("(no line)") : lines.front());
}
}  // namespace

namespace {
// A game started again in the same process shuts the graphics layer down and makes a new device
// over a context that lives on, and a headless device may have come and gone beside it (its own
// context on the same EGL display). Each device's frame reads back what it drew.
TEST(GraphicsGLRestart, ADeviceMadeAgainOverTheContextDrawsItsFrames) {
  std::string err;
  if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
  struct Run {
    uint32_t background, square;
    int x0, y0;  // the 16 x 16 square's top-left corner
  };
  const Run runs[] = {{Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255), 8, 8},
                      {Rgba(0, 0, 255, 255), Rgba(255, 255, 0, 255), 40, 24},
                      {Rgba(0, 0, 0, 255), Rgba(255, 255, 255, 255), 24, 40}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("device " + std::to_string(i + 1));
    const Run& r = runs[i];
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    ASSERT_NE(GR_D3D_Device, nullptr);
    ASSERT_TRUE(Start_Frame());
    Graphics_Clear(r.background, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
    Quad16(float(r.x0), float(r.y0), float(r.x0 + 16), float(r.y0 + 16), r.square);
    ASSERT_TRUE(End_Frame(true));
    const std::vector<uint8_t> px = Graphics_ReadScreen(0, 0, W, H);
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool in = x >= r.x0 && x < r.x0 + 16 && y >= r.y0 && y < r.y0 + 16;
        const uint32_t c = in ? r.square : r.background;
        const uint8_t* p = &px[(size_t(y) * W + x) * 4];
        for (int k = 0; k < 4; ++k) wrong += std::abs(int(p[k]) - int((c >> (8 * k)) & 0xFF)) > kTolerance;
      }
    EXPECT_EQ(wrong, 0);
    if (i == 0) {
      // The headless fallback: the graphics layer's own EGL context, made and given up again.
      Graphics_SetContextProvider(nullptr);
      Graphics_CreateDevice();
      ASSERT_NE(GR_D3D_Device, nullptr);
      Graphics_Shutdown();
    }
  }
}
}  // namespace
