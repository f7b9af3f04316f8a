// Surfaces on the GL device (EGL surfaceless): drawing into a surface and reading it back (top row
// first, the marker at (0, 0) stays at (0, 0)), rectangles partly outside, every surface format
// through the buffer built-ins' services, depth written and read back as floats, and a surface
// drawn with every Surface_Draw* form, checked pixel by pixel and against a reference picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/buffer/BufferServices.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 96, H = 64;

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

struct V16 {
  float x, y, z;
  uint32_t c;
};

// A filled rectangle of one colour into whatever is bound, in view coordinates.
void Fill(float x0, float y0, float x1, float y1, uint32_t c) {
  auto* v = static_cast<V16*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 6));
  const V16 q[6] = {{x0, y0, 0, c}, {x1, y0, 0, c}, {x0, y1, 0, c}, {x1, y0, 0, c}, {x1, y1, 0, c}, {x0, y1, 0, c}};
  std::memcpy(v, q, sizeof q);
}

GPUTexture* ColourOf(int32_t s) { return Texture_GetRecord(Surface_GetTexture(s))->texture; }
GPUTexture* DepthOf(int32_t s) { return Texture_GetRecord(Surface_GetDepthTexture(s))->texture; }

class SurfacesGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    GR_Draw_ResetToDefaults();
    ASSERT_TRUE(Start_Frame());
    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetViewArea(0, 0, W, H, 0);
    g_RenderStateManager.SetTexFilterAll(false);
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  }
  void TearDown() override {
    if (!GR_D3D_Device) return;
    while (Surface_GetStackDepth() > 0) Surface_ResetTarget();
    Surface_FreeAll();
    End_Frame(false);
    Texture_FreeAll();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
  }
  std::vector<uint8_t> px;
};

// A 2 x 2 marker drawn at (0, 0) of a surface is texel row 0, column 0 of its read-back; the rows
// below and columns right of it stay clear. A rectangle half outside reads its outside part as zero.
TEST_F(SurfacesGL, MarkerAtTheOriginReadsBackThereAndOutsideReadsZero) {
  const int32_t s = Surface_Create(16, 8, -1, 6);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(Surface_SetTarget(0, s, -1));
  GR_Draw_Clear_Alpha(0x0000FF, 1.0);  // red (0xBBGGRR), opaque
  Fill(0, 0, 2, 2, Rgba(255, 255, 255, 255));
  ASSERT_TRUE(Surface_ResetTarget());
  uint8_t* block = Graphics_ReadTextureRegion(ColourOf(s), 0, 0, 16, 8);
  ASSERT_NE(block, nullptr);
  auto at = [&](int x, int y) { return block + (size_t(y) * 16 + x) * 4; };
  EXPECT_EQ(at(0, 0)[1], 255);
  EXPECT_EQ(at(1, 1)[1], 255);
  EXPECT_EQ(at(2, 0)[1], 0);
  EXPECT_EQ(at(0, 2)[1], 0);
  EXPECT_EQ(at(15, 7)[0], 255);
  std::free(block);

  // Four columns left of the surface and two rows below it.
  block = Graphics_ReadTextureRegion(ColourOf(s), -4, 4, 8, 6);
  ASSERT_NE(block, nullptr);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = block + (size_t(y) * 8 + x) * 4;
      const bool inside = x >= 4 && y < 4;
      EXPECT_EQ(p[3], inside ? 255 : 0) << x << "," << y;
    }
  std::free(block);
  // The same through a screenshot: the bitmap's outside texels are transparent black.
  std::unique_ptr<TBitmap> shot(GR_Surface_Screenshot_Part(s, -2, -1, 4, 3));
  ASSERT_NE(shot, nullptr);
  int32_t stride = 0;
  const uint8_t* p = shot->Lock(0, nullptr, &stride);
  EXPECT_EQ(p[0 * 4 + 3], 0);                 // (-2, -1)
  EXPECT_EQ(p[stride + 2 * 4 + 1], 255);      // (0, 0): the marker
  EXPECT_EQ(p[2 * stride + 3 * 4 + 0], 255);  // (1, 1): the marker is white
}

// Every surface format writes and reads back its own texels through the buffer services, and the
// write of a rectangle lands where it is asked.
TEST_F(SurfacesGL, EveryFormatThroughTheBufferServices) {
  const BufferSurfaceServices& bs = Buffer_GetSurfaceServices();
  for (uint32_t format : {6u, 9u, 10u, 11u, 12u, 13u, 14u, 15u}) {
    SCOPED_TRACE(format);
    const int32_t s = Surface_Create(5, 3, -1, format);
    ASSERT_GE(s, 0);
    ASSERT_NE(bs.colourFormat, nullptr);
    int32_t w = 0, h = 0, b = 0;
    ASSERT_TRUE(bs.colourFormat(s, &w, &h, &b));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    const int32_t want = format == 6 || format == 10 ? 4 : format == 14 ? 8 : format == 15 ? 16 : (format == 12 ? 1 : 2);
    ASSERT_EQ(b, want);
    // Bytes a half-float reads back unchanged: small exponents, no NaNs or denormals.
    std::vector<uint8_t> bytes(size_t(w) * h * b);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 7 + 1) % 32 + ((i & 1) ? 0x30 : 0x10));
    ASSERT_TRUE(bs.writeColour(s, bytes.data(), bytes.size()));
    std::vector<uint8_t> back(bytes.size(), 0xEE);
    ASSERT_TRUE(bs.readColour(s, back.data(), back.size()));
    EXPECT_EQ(back, bytes);
    Surface_Free(s, false);
  }
}

// Depth written as floats reads back within one depth step (2^-24) plus the float's own rounding;
// fewer floats than texels are refused.
TEST_F(SurfacesGL, DepthWrittenAndReadBackAsFloats) {
  const int32_t s = Surface_Create(7, 5, -1, 6);
  ASSERT_TRUE(Surface_HasDepth(s));
  std::vector<float> values(35);
  for (size_t i = 0; i < values.size(); ++i) values[i] = float(i) / 34.0f;
  values[3] = 1.5f;   // clamped to 1
  values[4] = -2.0f;  // clamped to 0
  EXPECT_FALSE(Graphics_WriteDepthTexture(values.data(), 34, DepthOf(s)));
  ASSERT_TRUE(Graphics_WriteDepthTexture(values.data(), values.size(), DepthOf(s)));
  float* back = Graphics_ReadDepthTexture(DepthOf(s));
  ASSERT_NE(back, nullptr);
  const double step = std::ldexp(1.0, -24), rounding = std::ldexp(1.0, -25);
  for (size_t i = 0; i < values.size(); ++i) {
    const double want = i == 3 ? 1.0 : i == 4 ? 0.0 : double(values[i]);
    EXPECT_NEAR(double(back[i]), want, step + rounding) << i;
  }
  std::free(back);
  EXPECT_EQ(Graphics_ReadDepthTexture(ColourOf(s)), nullptr);
}

// A page uploaded in bands of rows (as queued page loads do over several frames) holds every row
// where it belongs, the last band cut at the bottom.
TEST_F(SurfacesGL, PagesUploadInBandsOfRows) {
  constexpr int kW = 5, kH = 11;
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 3 + 1);
  GPUTexture* t = Graphics_CreateTexture(0, 0, 0, 0, 6);
  t->width = kW;
  t->height = kH;
  ASSERT_TRUE(Graphics_BeginTextureUpload(t, kW, kH));
  for (int y = 0; y < kH; y += 4) Graphics_UploadTextureRows(t, px.data() + size_t(y) * kW * 4, y, 4);
  Graphics_EndTextureUpload(t);
  EXPECT_NE(t->flags & GPUTEX_DEVICE_CREATED, 0u);
  uint8_t* back = Graphics_ReadTextureRegion(t, 0, 0, kW, kH);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(back, back + px.size()), px);
  std::free(back);
  Graphics_FreeTexture(t);
}

// A 16 x 16 surface of four coloured quarters drawn with every form. Expected pixels follow from
// the placement rules: origin 0, angles in degrees turning counter-clockwise on screen.
TEST_F(SurfacesGL, EveryDrawForm) {
  const int32_t s = Surface_Create(16, 16, -1, 6);
  std::vector<uint32_t> quarters(256);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      quarters[size_t(y * 16 + x)] = (x < 8) ? (y < 8 ? Rgba(255, 0, 0, 255) : Rgba(0, 0, 255, 255))
                                             : (y < 8 ? Rgba(0, 255, 0, 255) : Rgba(255, 255, 0, 255));
  ASSERT_TRUE(Graphics_WriteTextureRegion(quarters.data(), quarters.size() * 4, ColourOf(s), 0, 0, 16, 16));
  Surface_Draw(s, 0, 0);
  Surface_DrawExt(s, 20, 32, 1, 1, 90, 0xFFFFFF, 1);  // turned a quarter about its top-left: (20..36, 16..32)
  Surface_DrawStretched(s, 40, 0, 32, 8, 0xFFFFFF, 1);
  Surface_DrawGeneral(s, 8, 0, 8, 16, 76, 0, 2, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
  Surface_DrawTiled(s, 4, 40, 0.5f, 0.5f, true, false, 0, 40, 40, 8, 0xFFFFFF, 1);
  ASSERT_TRUE(Surface_DrawPart(s, 4, 4, 8, 8, 60, 40, 2, 2, 0x00FF00, 1));  // tinted green
  VertexBuilder_Flush();
  px = Graphics_ReadScreen(0, 0, W, H);
  ASSERT_EQ(px.size(), size_t(W) * H * 4);
  struct Expect {
    const char* what;
    int x, y, r, g, b;
  };
  const Expect expect[] = {
      {"plain: red quarter", 2, 2, 255, 0, 0},        {"plain: yellow quarter", 12, 12, 255, 255, 0},
      {"turned: red at bottom-left", 22, 30, 255, 0, 0}, {"turned: green above it", 22, 18, 0, 255, 0},
      {"turned: blue right of red", 34, 30, 0, 0, 255}, {"stretched: red", 42, 2, 255, 0, 0},
      {"stretched: green", 70, 2, 0, 255, 0},          {"stretched ends at row 8", 42, 9, 0, 0, 0},
      {"general: green half doubled", 78, 4, 0, 255, 0}, {"general: yellow below", 90, 12, 255, 255, 0},
      {"tiled: red from x 4", 5, 41, 255, 0, 0},       {"tiled: green", 9, 41, 0, 255, 0},
      {"tiled: repeats left of x", 1, 41, 0, 255, 0},  {"tiled: blue row", 5, 46, 0, 0, 255},
      {"part: red tinted to black", 61, 41, 0, 0, 0},  {"part: green kept", 70, 41, 0, 255, 0},
      {"part: yellow tinted green", 70, 50, 0, 255, 0}, {"nothing drawn", 50, 50, 0, 0, 0},
  };
  for (const Expect& e : expect) {
    const uint8_t* p = &px[(size_t(e.y) * W + size_t(e.x)) * 4];
    EXPECT_NEAR(p[0], e.r, kTolerance) << e.what;
    EXPECT_NEAR(p[1], e.g, kTolerance) << e.what;
    EXPECT_NEAR(p[2], e.b, kTolerance) << e.what;
  }
  const std::string got = std::string(KZ_TEST_BINARY_DIR) + "/surface_draws.png";
  const std::string ref = std::string(KZ_SOURCE_DIR) + "/tests/data/graphics_gl/surface_draws.png";
  TestPng_Write(got, W, H, px);
  if (const char* u = std::getenv("KZ_UPDATE_EXPECTED"); u && std::string(u) == "1") {
    TestPng_Write(ref, W, H, px);
    return;
  }
  uint32_t rw = 0, rh = 0;
  std::vector<uint8_t> want;
  ASSERT_TRUE(TestPng_Read(ref, &rw, &rh, &want)) << "no reference picture " << ref;
  ASSERT_EQ(rw, uint32_t(W));
  ASSERT_EQ(rh, uint32_t(H));
  int bad = 0;
  for (size_t i = 0; i < px.size(); ++i) bad += std::abs(int(px[i]) - int(want[i])) > kTolerance;
  EXPECT_EQ(bad, 0) << "channels differing from " << ref << " (this run: " << got << ")";
}

}  // namespace
