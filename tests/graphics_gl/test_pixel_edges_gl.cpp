// Points and rectangles drawn through the primitive layer on the GL device (EGL surfaceless) at
// exact pixel edges: the pixels lit are the ones the shapes' placement rules and the device's pixel
// rule give, worked out by hand in each case. The device's rule: a shape owns the pixel centres on
// its top and left edges; a point is the square of one pixel about it; a line lights each pixel
// whose diamond (the centre's points nearer than half a pixel, with its bottom and right corners)
// it leaves, so one along a row boundary lights the row above it and one along a column boundary
// the column left of it.
#include <gtest/gtest.h>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/sprite/Primitives.h"

namespace {

constexpr int W = 32, H = 24;
using Pixels = std::vector<std::pair<int, int>>;

// The border of the pixel rectangle (x0, y0) to (x1, y1), inclusive.
Pixels Ring(int x0, int y0, int x1, int y1) {
  Pixels p;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (x == x0 || x == x1 || y == y0 || y == y1) p.emplace_back(x, y);
  return p;
}

class PixelEdgesGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    GR_Draw_Init_Circle_Tables();
    GR_Draw_ResetToDefaults();
    ASSERT_TRUE(Start_Frame());
  }
  void TearDown() override {
    if (!GR_D3D_Device) return;
    End_Frame(false);
    Texture_FreeAll();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
  }
  // The pixels the draw lights in white on black, top row first.
  Pixels Lit(const std::function<void()>& draw) {
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
    GR_Draw_Set_Color(0xFFFFFF);
    draw();
    const std::vector<uint8_t> px = Graphics_ReadScreen(0, 0, W, H);
    Pixels lit;
    if (px.size() != size_t(W) * H * 4) return lit;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (px[(size_t(y) * W + x) * 4] > 128) lit.emplace_back(x, y);
    return lit;
  }
};

Pixels Sorted(Pixels p) {
  std::sort(p.begin(), p.end(),
            [](auto& a, auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
  return p;
}

// A point gets the primitive offset (1, 1): at whole coordinates it lands on the pixel corner
// below and right of (x, y), and the square about it holds the centre of pixel (x, y) on its top
// and left edges. A script point list has no offset.
TEST_F(PixelEdgesGL, PointsLightThePixelOfTheRule) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    Pixels lit;
  };
  const Case cases[] = {
      {"whole coordinates", [] { GR_Draw_Point(5, 5); }, {{5, 5}}},
      {"the top-left pixel", [] { GR_Draw_Point(0, 0); }, {{0, 0}}},
      {"half coordinates: on the next corner", [] { GR_Draw_Point(5.5f, 5.5f); }, {{6, 6}}},
      {"whole x, half y", [] { GR_Draw_Point(9, 2.5f); }, {{9, 3}}},
      {"between edges", [] { GR_Draw_Point(4.25f, 7.75f); }, {{5, 8}}},
      {"coloured point", [] { GR_Draw_Point_Color(12, 12, 0xFFFFFF); }, {{12, 12}}},
      {"script point list at whole coordinates: no offset",
       [] {
         GR_Draw_Primitive_Begin(PR_POINTLIST, -1);
         GR_Draw_Vertex(3, 3);
         GR_Draw_Vertex(20.5f, 10.5f);
         GR_Draw_Primitive_End();
       },
       {{2, 2}, {20, 10}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lit(c.draw), Sorted(c.lit)) << c.what;
}

// An outline rectangle is a line strip round (x1, y1) to (x2 + 1, y2 + 1) (a whole right or bottom
// edge moved on by 0.01) and a point on each corner. Its top edge on a row boundary lights the row
// above it and its left edge the column left of it; the nudged right and bottom edges run inside
// the column x2 + 1 and the row y2 + 1; the corner points fill the ring's corners.
TEST_F(PixelEdgesGL, OutlineRectanglesLightTheRingOfTheRule) {
  struct Case {
    const char* what;
    float x1, y1, x2, y2;
    Pixels lit;
  };
  const Case cases[] = {
      {"whole coordinates", 2, 2, 6, 6, Ring(1, 1, 7, 7)},
      {"half coordinates: no edge on a boundary", 2.5f, 2.5f, 6.5f, 6.5f, Ring(2, 2, 7, 7)},
      {"one pixel: a ring round it", 10, 4, 10, 4, Ring(9, 3, 11, 5)},
      // The offset goes to the second corner before the corners are ordered: (3, 3) to (6.01, 6.01).
      {"corners given right to left, bottom to top", 6, 6, 2, 2, Ring(2, 2, 6, 6)},
      {"only x given right to left", 22, 12, 18, 16, Ring(18, 11, 22, 17)},
      {"along the top-left corner of the target", 0, 0, 4, 4, Ring(-1, -1, 5, 5)},
  };
  for (const Case& c : cases) {
    Pixels want;
    for (const auto& p : c.lit)
      if (p.first >= 0 && p.second >= 0) want.push_back(p);
    EXPECT_EQ(Lit([&] { GR_Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, true); }), Sorted(want)) << c.what;
  }
}

// Thin and wide lines of width 1 along whole coordinates light the same pixels: the thin line runs
// on the row (or column) boundary after the offset and lights the row above (the column left of)
// it; the wide one is a band from half a pixel above to half below, and owns the centres on its
// top (left) edge. Width 2 covers the two rows about the boundary, with no centre on an edge.
TEST_F(PixelEdgesGL, LinesAlongWholeCoordinatesLightTheRowOfTheRule) {
  auto run = [](int x0, int y0, int x1, int y1) {
    Pixels p;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) p.emplace_back(x, y);
    return p;
  };
  struct Case {
    const char* what;
    std::function<void()> draw;
    Pixels lit;
  };
  const Case cases[] = {
      {"thin, across", [] { GR_Draw_Line(2, 5, 8, 5); }, run(3, 5, 8, 5)},
      {"width 1, across", [] { GR_Draw_Line_Width(2, 5, 8, 5, 1); }, run(3, 5, 8, 5)},
      {"width 2, across", [] { GR_Draw_Line_Width(2, 5, 8, 5, 2); }, run(3, 5, 8, 6)},
      {"thin, down", [] { GR_Draw_Line(5, 2, 5, 8); }, run(5, 3, 5, 8)},
      {"width 1, down", [] { GR_Draw_Line_Width(5, 2, 5, 8, 1); }, run(5, 3, 5, 8)},
      {"width 1, across, drawn leftwards", [] { GR_Draw_Line_Width(8, 5, 2, 5, 1); }, run(3, 5, 8, 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(Lit(c.draw), c.lit) << c.what;
}

// An outline triangle is a closed line strip through its corners after the offset, (3, 3), (9, 3)
// and (3, 9): the top edge lights row 2, the left edge column 2, and the slanted edge, which runs
// through the centres of (8, 3) to (3, 8), those pixels; no point fills a corner.
TEST_F(PixelEdgesGL, OutlineTriangleLightsTheLinesOfTheRule) {
  Pixels want;
  for (int i = 3; i <= 8; ++i) want.insert(want.end(), {{i, 2}, {2, i}, {i, 11 - i}});
  EXPECT_EQ(Lit([] { GR_Draw_Triangle(2, 2, 8, 2, 2, 8, true); }), Sorted(want));
}

// A filled rectangle whose edges run through pixel centres owns the centres on its top and left
// edges: (2.5, 3.5) to (7.5, 8.5) after the offset (7.5 and 8.5 are not whole: no nudge) covers
// columns 2 to 6 and rows 3 to 7; with the tie broken the other way it covered rows 4 to 8.
TEST_F(PixelEdgesGL, FilledRectangleOwnsTheCentresOnItsTopAndLeftEdges) {
  Pixels want;
  for (int y = 3; y <= 7; ++y)
    for (int x = 2; x <= 6; ++x) want.emplace_back(x, y);
  EXPECT_EQ(Lit([] { GR_Draw_Rectangle(2.5f, 3.5f, 6.5f, 7.5f, false); }), want);
}

}  // namespace
