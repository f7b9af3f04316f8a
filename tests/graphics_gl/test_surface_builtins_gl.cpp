// The surface built-ins on the GL device: a pixel read back in every surface format, a saved PNG
// read back texel for texel, and surface_copy placing (and clipping) the source's texels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "function/BuiltinCall.h"
#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/value/Error.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/ScriptArray.h"

namespace {

constexpr int W = 64, H = 48;

std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}

double Num(const RValue& v) { return RValue_Kind(&v) == VALUE_REAL || RValue_Kind(&v) == VALUE_BOOL ? v.val : -999; }

class SurfaceBuiltinsGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    Errors().clear();
    previous_ = VM_SetErrorHandler([](const char* m) { Errors().push_back(m); });
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    GR_Draw_ResetToDefaults();
    Variable_InitNameTables(0, 16);
    GC_Init();
    global_ = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global_, false);
    Code_Function_Free();
    Graphics_RegisterBuiltins();
    ASSERT_TRUE(Start_Frame());
    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetViewArea(0, 0, W, H, 0);
    g_RenderStateManager.SetTexFilterAll(false);
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    File_SetRoots(nullptr, nullptr);
    while (Surface_GetStackDepth() > 0) Surface_ResetTarget();
    Surface_FreeAll();
    Code_Function_Free();
    GC_Shutdown();
    End_Frame(false);
    Texture_FreeAll();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    VM_SetErrorHandler(previous_);
    GR_Draw_ResetToDefaults();
  }
  // A surface of the format, cleared to (colour 0xBBGGRR, alpha).
  RValue Cleared(int w, int h, int format, double colour, double alpha) {
    RValue s = CallBuiltin("surface_create", {Real(w), Real(h), Real(format)});
    EXPECT_EQ(Num(CallBuiltin("surface_set_target", {s})), 1) << format;
    CallBuiltin("draw_clear_alpha", {Real(colour), Real(alpha)});
    CallBuiltin("surface_reset_target", {});
    return s;
  }
  static std::vector<double> Reals(RValue v) {
    std::vector<double> out;
    if (RValue_Kind(&v) != VALUE_ARRAY || !v.arr) return out;
    for (int32_t i = 0; i < v.arr->length; ++i) out.push_back(Array_ElementRef(&v, i)->val);
    return out;
  }

  bool started_ = false;
  KZObjectBase* global_ = nullptr;
  VMErrorHandler previous_ = nullptr;
};

// One clear colour, exactly representable in every format: r 0xFF, g 0x33, b 0x99 and alpha 0xCC
// (1.0, 0.2, 0.6, 0.8). Each format keeps the channels it has and reports them in its own form.
TEST_F(SurfaceBuiltinsGL, PixelsOfEverySurfaceFormat) {
  constexpr double kColour = 0x9933FF, kAlpha = 0.8;
  struct Case {
    int format;
    double ext;                  // the real of surface_getpixel_ext (-1: an array)
    double plain;                // the real of surface_getpixel
    std::vector<double> floats;  // the array of surface_getpixel_ext (and its first three)
    double tolerance;
  };
  const Case cases[] = {
      {6, double(0xCC9933FFu), double(0x9933FF), {}, 0},   // rgba8unorm: 0xAABBGGRR, getpixel drops alpha
      {11, double(0xCC9933FFu), double(0x9933FF), {}, 0},  // rgba4unorm: nibbles widened back
      {12, 255, 255, {}, 0},                               // r8unorm: the red byte
      {13, double(0x33FF), double(0x33FF), {}, 0},         // rg8unorm: the 16-bit texel (r low)
      {9, -1, -1, {1, 0, 0, 0}, 1e-3},                     // r16float
      {10, -1, -1, {1, 0, 0, 0}, 1e-6},                    // r32float
      {14, -1, -1, {1, 0.2, 0.6, 0.8}, 1e-3},              // rgba16float
      {15, -1, -1, {1, 0.2, 0.6, 0.8}, 1e-6},              // rgba32float
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    if (Num(CallBuiltin("surface_format_is_supported", {Real(c.format)})) != 1) {
      ADD_FAILURE() << "format not supported as a render target";
      continue;
    }
    RValue s = Cleared(5, 3, c.format, kColour, kAlpha);
    RValue ext = CallBuiltin("surface_getpixel_ext", {s, Real(3), Real(2)});
    RValue plain = CallBuiltin("surface_getpixel", {s, Real(3), Real(2)});
    if (c.ext >= 0) {
      EXPECT_EQ(Num(ext), c.ext);
      EXPECT_EQ(Num(plain), c.plain);
    } else {
      const std::vector<double> got = Reals(ext), cut = Reals(plain);
      ASSERT_EQ(got.size(), 4u);
      ASSERT_EQ(cut.size(), 3u);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[size_t(i)], c.floats[size_t(i)], c.tolerance) << i;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(cut[size_t(i)], got[size_t(i)]) << i;
    }
    // Outside the surface nothing is read: 0.
    EXPECT_EQ(Num(CallBuiltin("surface_getpixel_ext", {s, Real(5), Real(0)})), 0);
    CallBuiltin("surface_free", {s});
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A saved surface reads back as the same texels (alpha as stored); only rgba8unorm saves.
TEST_F(SurfaceBuiltinsGL, SaveWritesThePngOfTheTexels) {
  RValue s = Cleared(6, 4, 6, 0x0000FF, 1.0);  // opaque red
  ASSERT_EQ(Num(CallBuiltin("surface_set_target", {s})), 1);
  CallBuiltin("draw_set_alpha", {Real(0.6)});
  CallBuiltin("draw_rectangle_colour", {Real(2), Real(1), Real(4), Real(2), Real(0xFF0000), Real(0xFF0000),
                                        Real(0xFF0000), Real(0xFF0000), Real(0)});
  CallBuiltin("draw_set_alpha", {Real(1)});
  CallBuiltin("surface_reset_target", {});
  // What the GPU holds, pixel by pixel, through getpixel_ext.
  std::vector<uint32_t> held;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) held.push_back(uint32_t(Num(CallBuiltin("surface_getpixel_ext", {s, Real(x), Real(y)}))));
  EXPECT_EQ(held[0], 0xFF0000FFu);
  EXPECT_NE(held[1 * 6 + 3], held[0]);  // the rectangle is there

  // The name is the script's: a file of the save area (here the test's build folder).
  const std::string folder = std::string(KZ_TEST_BINARY_DIR) + "/";
  File_SetRoots(folder.c_str(), folder.c_str());
  const std::string path = folder + "surface_save.png";
  std::remove(path.c_str());
  CallBuiltin("surface_save", {s, Str("surface_save.png")});
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(TestPng_Read(path, &w, &h, &rgba));
  ASSERT_EQ(w, 6u);
  ASSERT_EQ(h, 4u);
  for (size_t i = 0; i < held.size(); ++i) {
    const uint32_t px = uint32_t(rgba[i * 4]) | uint32_t(rgba[i * 4 + 1]) << 8 | uint32_t(rgba[i * 4 + 2]) << 16 |
                        uint32_t(rgba[i * 4 + 3]) << 24;
    EXPECT_EQ(px, held[i]) << i;
  }

  // A part reaching outside the surface: the file has the size asked for, the surface's texels in
  // their place and transparent black around them. Far outside on the right only one row of the
  // file is held at a time. A part that misses the surface writes no file.
  const struct {
    int x, y, w, h;
  } parts[] = {{-2, -1, 9, 7}, {3, 2, 100000, 3}, {6, 0, 2, 2}, {-5, -5, 5, 9}};
  for (const auto& p : parts) {
    const std::string name = "surface_save_part.png";
    std::remove((folder + name).c_str());
    CallBuiltin("surface_save_part", {s, Str(name.c_str()), Real(p.x), Real(p.y), Real(p.w), Real(p.h)});
    const bool overlaps = p.x < 6 && p.y < 4 && p.x + p.w > 0 && p.y + p.h > 0;
    if (!overlaps) {
      EXPECT_EQ(std::fopen((folder + name).c_str(), "rb"), nullptr) << p.x;
      continue;
    }
    ASSERT_TRUE(TestPng_Read(folder + name, &w, &h, &rgba)) << p.x;
    ASSERT_EQ(w, uint32_t(p.w));
    ASSERT_EQ(h, uint32_t(p.h));
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < std::min(p.w, 12); ++x) {
        const int sx = p.x + x, sy = p.y + y;
        const uint32_t want = sx >= 0 && sx < 6 && sy >= 0 && sy < 4 ? held[size_t(sy * 6 + sx)] : 0u;
        const size_t i = (size_t(y) * p.w + x) * 4;
        const uint32_t px = uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16 |
                            uint32_t(rgba[i + 3]) << 24;
        EXPECT_EQ(px, want) << p.x << " " << x << "," << y;
      }
    // The far right of the wide part is all transparent black.
    for (size_t i = size_t(p.w - 1) * 4; i < rgba.size(); i += size_t(p.w) * 4) EXPECT_EQ(rgba[i + 3], 0) << p.x;
  }
  std::remove((folder + "surface_save_part.png").c_str());

  RValue r8 = Cleared(4, 4, 12, 0xFFFFFF, 1.0);
  const std::string other = folder + "surface_save_r8.png";
  std::remove(other.c_str());
  CallBuiltin("surface_save", {r8, Str("surface_save_r8.png")});
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), "F_SurfaceSave: surface format is surface_r8unorm but must be surface_rgba8unorm");
  EXPECT_EQ(std::fopen(other.c_str(), "rb"), nullptr);
  File_SetRoots(nullptr, nullptr);
}

// surface_copy puts the whole source at (x, y) of the destination, texel for texel and without
// blending (a half-transparent source texel replaces the destination's), clipped at its edges.
TEST_F(SurfaceBuiltinsGL, CopyPlacesTheSourceTexels) {
  RValue src = Cleared(4, 3, 6, 0x0000FF, 0.5);  // red at alpha 0.5
  ASSERT_EQ(Num(CallBuiltin("surface_set_target", {src})), 1);
  CallBuiltin("draw_rectangle_colour", {Real(0), Real(0), Real(0), Real(0), Real(0xFF0000), Real(0xFF0000),
                                        Real(0xFF0000), Real(0xFF0000), Real(0)});  // blue texel (0, 0)
  CallBuiltin("surface_reset_target", {});
  const uint32_t red = uint32_t(Num(CallBuiltin("surface_getpixel_ext", {src, Real(1), Real(1)})));
  const uint32_t blue = uint32_t(Num(CallBuiltin("surface_getpixel_ext", {src, Real(0), Real(0)})));
  EXPECT_EQ(red & 0xFFFFFFu, 0x0000FFu);
  EXPECT_NEAR(double(red >> 24), 128, 1);
  EXPECT_EQ(blue & 0xFFFFFFu, 0xFF0000u);

  RValue dst = Cleared(8, 6, 6, 0x00FF00, 1.0);  // opaque green
  CallBuiltin("surface_copy", {dst, Real(3), Real(2), src});
  CallBuiltin("surface_copy", {dst, Real(6), Real(5), src});  // only its top-left 2 x 1 lands
  const struct {
    int x, y;
    uint32_t want;
  } cases[] = {
      {3, 2, blue}, {4, 2, red},          {6, 4, red},           {2, 2, 0xFF00FF00u}, {7, 4, 0xFF00FF00u},
      {3, 1, 0xFF00FF00u}, {6, 5, blue},  {7, 5, red},           {5, 5, 0xFF00FF00u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(uint32_t(Num(CallBuiltin("surface_getpixel_ext", {dst, Real(c.x), Real(c.y)}))), c.want)
        << c.x << "," << c.y;
  CallBuiltin("surface_copy", {dst, Real(0), Real(0), Real(12345)});
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), "Trying to use non-existing surface.");
}

// A source rectangle reaching past the source copies only the texels the source has: the rest of
// the destination keeps its own, and a cut left or top edge moves the landing place with it.
TEST_F(SurfaceBuiltinsGL, CopyPartPastTheSourceKeepsTheDestination) {
  RValue src = Cleared(4, 4, 6, 0x0000FF, 1.0);  // opaque red
  const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u;
  const struct {
    double x, y, xs, ys, ws, hs;
    int left, top, right, bottom;  // the destination texels that turn red, bounds included
  } cases[] = {
      {1, 1, 2, 2, 100, 100, 1, 1, 2, 2},  // past the right and bottom edges
      {0, 0, -2, -3, 4, 4, 2, 3, 3, 3},    // before the left and top edges
      {0, 0, 3, 3, -2, -2, 9, 9, -1, -1},  // a negative size copies nothing
  };
  for (const auto& c : cases) {
    RValue dst = Cleared(4, 4, 6, 0x00FF00, 1.0);
    CallBuiltin("surface_copy_part",
                {dst, Real(c.x), Real(c.y), src, Real(c.xs), Real(c.ys), Real(c.ws), Real(c.hs)});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        EXPECT_EQ(uint32_t(Num(CallBuiltin("surface_getpixel_ext", {dst, Real(x), Real(y)}))), inside ? red : green)
            << c.xs << "," << c.ys << " at " << x << "," << y;
      }
  }
  EXPECT_TRUE(Errors().empty());
}

// The whole source onto a destination of its size (the device's texel copy): every texel lands as
// it was, the half-transparent ones too.
TEST_F(SurfaceBuiltinsGL, CopyOfAWholeSurfaceOntoOneOfItsSize) {
  RValue src = Cleared(4, 3, 6, 0x0000FF, 0.5);
  ASSERT_EQ(Num(CallBuiltin("surface_set_target", {src})), 1);
  CallBuiltin("draw_rectangle_colour", {Real(3), Real(2), Real(3), Real(2), Real(0xFF0000), Real(0xFF0000),
                                        Real(0xFF0000), Real(0xFF0000), Real(0)});
  CallBuiltin("surface_reset_target", {});
  RValue dst = Cleared(4, 3, 6, 0x00FF00, 1.0);
  CallBuiltin("surface_copy", {dst, Real(0), Real(0), src});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(uint32_t(Num(CallBuiltin("surface_getpixel_ext", {dst, Real(x), Real(y)}))),
                uint32_t(Num(CallBuiltin("surface_getpixel_ext", {src, Real(x), Real(y)}))))
          << x << "," << y;
  EXPECT_EQ(uint32_t(Num(CallBuiltin("surface_getpixel_ext", {dst, Real(3), Real(2)}))) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_NEAR(double(uint32_t(Num(CallBuiltin("surface_getpixel_ext", {dst, Real(0), Real(0)}))) >> 24), 128, 1);
}

}  // namespace

// draw_getpixel_ext reads the texel of the target being drawn to in its own format; draw_getpixel
// keeps the colour without alpha (a real's low 24 bits, an array's first three elements).
TEST_F(SurfaceBuiltinsGL, DrawGetPixelReadsTheCurrentTarget) {
  RValue s = Cleared(8, 4, 6, 0x336699, 0.8);  // alpha 0.8 is 0xCC
  ASSERT_EQ(Num(CallBuiltin("surface_set_target", {s})), 1);
  EXPECT_EQ(uint32_t(Num(CallBuiltin("draw_getpixel_ext", {Real(2), Real(1)}))), 0xCC336699u);
  EXPECT_EQ(uint32_t(Num(CallBuiltin("draw_getpixel", {Real(2.4), Real(0.6)}))), 0x336699u);  // rounded position
  EXPECT_EQ(Num(CallBuiltin("draw_getpixel_ext", {Real(20), Real(1)})), 0);  // outside: nothing read
  CallBuiltin("surface_reset_target", {});

  RValue f = Cleared(4, 4, 15, 0x9933FF, 0.8);  // rgba32float: r 1, g 0.2, b 0.6, a 0.8
  ASSERT_EQ(Num(CallBuiltin("surface_set_target", {f})), 1);
  const std::vector<double> ext = Reals(CallBuiltin("draw_getpixel_ext", {Real(1), Real(1)}));
  const std::vector<double> cut = Reals(CallBuiltin("draw_getpixel", {Real(1), Real(1)}));
  CallBuiltin("surface_reset_target", {});
  ASSERT_EQ(ext.size(), 4u);
  ASSERT_EQ(cut.size(), 3u);
  const double want[4] = {1, 0.2, 0.6, 0.8};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ext[size_t(i)], want[i], 1e-6) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cut[size_t(i)], ext[size_t(i)]) << i;
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// display_reset keeps a level (its low 8 bits) only when the device supports it, else 0, and
// requests the reset either way; the frame start performs it.
TEST_F(SurfaceBuiltinsGL, DisplayResetKeepsOnlySupportedLevels) {
  const uint32_t mask = Graphics_GetMultisampleMask();
  ASSERT_EQ(mask & 0x80u, 0u) << "128 samples supported";
  const struct {
    double level;
    int want;
  } cases[] = {
      {128, 0},                                 // not supported
      {0, 0},
      {double(0x100 | 0x80), 0},                // the bits above the low 8 are dropped
      {4, (mask & 4u) ? 4 : 0},                 // 4 samples where the device has them
  };
  for (const auto& c : cases) {
    Graphics_SetDeviceResetRequest(0);
    CallBuiltin("display_reset", {Real(c.level), Real(1)});
    EXPECT_EQ(Graphics_GetAntialias(), c.want) << c.level;
    EXPECT_TRUE(Graphics_GetVsync());
    EXPECT_EQ(Graphics_GetDeviceResetRequest(), 1) << c.level;
  }
  CallBuiltin("display_reset", {Real(0), Real(0)});
  EXPECT_FALSE(Graphics_GetVsync());
  Graphics_SetDeviceResetRequest(0);
}
