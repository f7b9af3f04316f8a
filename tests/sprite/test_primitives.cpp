// The drawing primitives on the null device: batch requests (type, format, count), vertex positions
// and colours worked out from the shape rules, the circle tables, health bars, script primitives
// and clears.
#include <cmath>

#include "graphics/TextureFixture.h"
#include "runner/graphics/Colour.h"
#include "runner/sprite/Primitives.h"

namespace {

class Primitives : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    GR_Draw_Init_Circle_Tables();
    GR_Draw_ResetToDefaults();
    GR_Draw_Set_Color(0x0000FF);
  }
  void TearDown() override {
    GR_Draw_Init_Circle_Tables();
    TextureTest::TearDown();
  }
};

TEST_F(Primitives, CirclePrecisionAndTables) {
  const int cases[][2] = {{3, 4}, {30, 28}, {100, 64}, {24, 24}, {-5, 4}, {64, 64}};
  for (const auto& c : cases) {
    GR_Draw_Set_Circle_Precision(c[0]);
    EXPECT_EQ(GR_Draw_Get_Circle_Precision(), c[1]) << c[0];
  }
  GR_Draw_Set_Circle_Precision(24);
  // A filled circle is 24 triangles round the centre; the outline 25 points, the last the first.
  Mark();
  GR_Draw_Circle(50, 40, 10, false);
  GR_Draw_Circle(50, 40, 10, true);
  const auto& d = Flushed();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].topology, EGpuTopology::TriangleList);
  EXPECT_EQ(d[0].stride, 16u);
  const auto fill = DrawVertices<TV16>(d[0]);
  ASSERT_EQ(fill.size(), 72u);
  EXPECT_FLOAT_EQ(fill[0].x, 51);  // the centre, with the primitive offset
  EXPECT_FLOAT_EQ(fill[0].y, 41);
  EXPECT_NEAR(fill[1].x, 61, 1e-4);  // angle 0
  EXPECT_NEAR(fill[2].x, 51 + 10 * std::cos(2 * M_PI / 24), 1e-4);
  EXPECT_NEAR(fill[2].y, 41 + 10 * std::sin(2 * M_PI / 24), 1e-4);
  EXPECT_EQ(fill[0].c, 0xFF0000FFu);  // script red 0x0000FF, opaque
  EXPECT_EQ(d[1].topology, EGpuTopology::LineStrip);
  const auto line = DrawVertices<TV16>(d[1]);
  ASSERT_EQ(line.size(), 25u);
  EXPECT_NEAR(line[24].x, line[0].x, 1e-4);
  EXPECT_NEAR(line[24].y, line[0].y, 1e-4);
  EXPECT_NEAR(line[6].y, 51, 1e-4);  // a quarter turn: straight down (y grows downwards)
}

TEST_F(Primitives, RectanglesAndRoundRectangles) {
  Mark();
  GR_Draw_Rectangle(0, 0, 10, 10, false);
  // The offset moves only the second corner, before the corners are ordered.
  GR_Draw_Rectangle(10, 10, 0, 0, false);
  auto v = AllVertices<TV24>(Flushed());
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].x, 0);
  EXPECT_FLOAT_EQ(v[1].x, 11.01f);  // (10 + 1) is whole: + 0.01
  EXPECT_FLOAT_EQ(v[2].y, 11.01f);
  EXPECT_FLOAT_EQ(v[4].x, 0);
  EXPECT_FLOAT_EQ(v[6].x, 1);
  EXPECT_FLOAT_EQ(v[7].x, 10.01f);
  Mark();
  GR_Draw_Rectangle_Color(0, 0, 4.5f, 2, 1, 2, 3, 4, true);
  const auto& d = Flushed();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].topology, EGpuTopology::LineStrip);
  v = DrawVertices<TV24>(d[0]);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_FLOAT_EQ(v[1].x, 5.5f);  // not whole: no nudge
  EXPECT_FLOAT_EQ(v[2].y, 3.01f);
  const uint32_t expected[5] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000001};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[size_t(i)].colour, expected[i]);
  EXPECT_EQ(d[1].topology, EGpuTopology::PointList);
  EXPECT_EQ(DrawVertices<TV24>(d[1]).size(), 4u);

  // A box smaller than the radius uses the box for the corner: the arcs meet the edges.
  Mark();
  GR_Draw_Roundrect(0, 0, 6, 4, 10, 10, false);
  GR_Draw_Roundrect(0, 0, 6, 4, 10, 10, true);
  const auto& rd = Flushed();
  ASSERT_EQ(rd.size(), 2u);
  const auto fill = DrawVertices<TV24>(rd[0]);
  ASSERT_EQ(fill.size(), (24u + 4u) * 3u);
  const auto outline = DrawVertices<TV24>(rd[1]);
  ASSERT_EQ(outline.size(), 24u + 5u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& p : outline) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  EXPECT_NEAR(minX, 1, 1e-4);     // left + offset
  EXPECT_NEAR(maxX, 7.01f, 1e-4);  // 6.01 + offset
  EXPECT_NEAR(minY, 1, 1e-4);
  EXPECT_NEAR(maxY, 5.01f, 1e-4);
  EXPECT_NEAR(outline.back().x, outline[0].x, 1e-5);  // closed
  EXPECT_FLOAT_EQ(fill[0].x, 4.005f);  // every triangle starts at the centre
  EXPECT_FLOAT_EQ(fill[3].x, 4.005f);
}

TEST_F(Primitives, LinesArrowsTrianglesAndButtons) {
  Mark();
  GR_Draw_Line_Width_Color(0, 0, 10, 0, 4, 0x0000FF, 0x00FF00);
  GR_Draw_Line_Width(5, 5, 5, 5, 4);  // zero length: nothing
  GR_Draw_Arrow(5, 5, 5, 5, 3);
  auto v = AllVertices<TV16>(Flushed());
  ASSERT_EQ(v.size(), 6u);
  // The band from (1, 1) to (11, 1), 2 above and below.
  EXPECT_FLOAT_EQ(v[0].x, 1);
  EXPECT_FLOAT_EQ(v[0].y, 3);
  EXPECT_FLOAT_EQ(v[2].y, -1);
  EXPECT_EQ(v[0].c, 0xFF0000FFu);
  EXPECT_EQ(v[1].c, 0xFF00FF00u);
  // Arrow from (0, 0) to (20, 0) with a head of 6: the line, then the head round (21, 1).
  Mark();
  GR_Draw_Arrow(0, 0, 20, 0, 6);
  const auto& d = Flushed();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].topology, EGpuTopology::LineList);
  const auto head = DrawVertices<TV24>(d[1]);
  ASSERT_EQ(head.size(), 3u);
  EXPECT_FLOAT_EQ(head[0].x, 15);
  EXPECT_FLOAT_EQ(head[0].y, 3);
  EXPECT_FLOAT_EQ(head[1].x, 21);
  EXPECT_FLOAT_EQ(head[2].y, -1);
  // An outline triangle closes on its first corner in its first colour.
  Mark();
  GR_Draw_Triangle_Color(0, 0, 4, 0, 0, 4, 1, 2, 3, true);
  v.clear();
  const auto tri = DrawVertices<TV24>(Flushed()[0]);
  ASSERT_EQ(tri.size(), 4u);
  EXPECT_EQ(tri[3].colour, 0xFF000001u);
  EXPECT_FLOAT_EQ(tri[3].x, 1);
  // A raised button: light upper-left triangle, dark lower-right, the face in the draw colour.
  Mark();
  GR_Draw_Button(0, 0, 20, 10, 1);
  const auto b = AllVertices<TV24>(Flushed());
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(b[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(b[3].colour, 0xFF808080u);
  EXPECT_EQ(b[6].colour, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(b[6].x, 2);
}

TEST_F(Primitives, HealthBars) {
  struct Case {
    double amount;
    size_t draws;       // back, border (strip and points), bar, bar border (strip and points)
    uint32_t barColour;
  } const cases[] = {
      {0, 3, 0},
      {50, 6, 0xFF00FF00},    // the mid colour
      {150, 6, 0xFFFF0000},   // full, in the max colour
      {75, 6, 0xFF000000 | Colour_Merge(0x00FF00, 0xFF0000, 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    Mark();
    GR_Draw_Healthbar(0, 0, 100, 10, c.amount, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0, true, true);
    const auto& d = Flushed();
    ASSERT_EQ(d.size(), c.draws);
    EXPECT_EQ(DrawVertices<TV24>(d[0])[0].colour, 0xFF808080u);
    EXPECT_EQ(DrawVertices<TV24>(d[1])[0].colour, 0xFF000000u);
    if (c.draws == 6) {
      const auto bar = DrawVertices<TV24>(d[3]);
      EXPECT_EQ(bar[0].colour, c.barColour);
      EXPECT_FLOAT_EQ(bar[1].x, float(std::min(c.amount, 100.0)) + 1.01f);  // offset, then the whole-edge nudge
    }
  }
  // Direction 3 grows upwards from the bottom.
  Mark();
  GR_Draw_Healthbar(0, 0, 10, 100, 25, 0, 0, 0, 0, 3, false, false);
  const auto bar = DrawVertices<TV24>(Flushed()[0]);
  EXPECT_FLOAT_EQ(bar[0].y, 75);
}

TEST_F(Primitives, ScriptPrimitives) {
  Mark();
  // Kind 4 with 2 vertices, kind 5 with 1: nothing.
  GR_Draw_Primitive_Begin(4, -1);
  GR_Draw_Vertex(0, 0);
  GR_Draw_Vertex(1, 0);
  GR_Draw_Primitive_End();
  GR_Draw_Primitive_Begin(5, -1);
  GR_Draw_Vertex(0, 0);
  GR_Draw_Primitive_End();
  EXPECT_TRUE(Flushed().empty());
  // Kind 3 with 2 vertices: one line; ending twice draws twice.
  Mark();
  GR_Draw_Primitive_Begin(3, -1);
  GR_Draw_Vertex_Color(2, 3, 0x00FF00, 2.0);
  GR_Draw_Vertex(4, 5);
  GR_Draw_Primitive_End();
  GR_Draw_Primitive_End();
  const auto& d = Flushed();
  ASSERT_EQ(d.size(), 2u);
  const auto v = DrawVertices<TV24>(d[0]);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[0].x, 2);  // no primitive offset
  EXPECT_EQ(v[0].colour, 0xFF00FF00u);
  EXPECT_EQ(v[1].colour, 0xFF0000FFu);
  // A vertex alpha outside 0..1 is clamped; one that is not a number draws transparent.
  Mark();
  GR_Draw_Primitive_Begin(3, -1);
  GR_Draw_Vertex_Color(0, 0, 0x00FF00, std::nan(""));
  GR_Draw_Vertex_Color(1, 1, 0x00FF00, -0.5);
  GR_Draw_Primitive_End();
  const auto w = DrawVertices<TV24>(Flushed()[0]);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].colour, 0x0000FF00u);
  EXPECT_EQ(w[1].colour, 0x0000FF00u);
  // A triangle list of 7 vertices draws its 2 whole triangles, so later triangles stay aligned.
  Mark();
  GR_Draw_Primitive_Begin(4, -1);
  for (int i = 0; i < 7; ++i) GR_Draw_Vertex(float(i), 0);
  GR_Draw_Primitive_End();
  EXPECT_EQ(Flushed()[0].vertexCount, 6u);
  // At most 1001 vertices.
  GR_Draw_Primitive_Begin(1, -1);
  for (int i = 0; i < 1005; ++i) GR_Draw_Vertex(0, 0);
  EXPECT_EQ(GR_Draw_Primitive_VertexCount(), 1001);
  // Textures: a loaded index, a handed-out entry (its UVs mapped into the page), and no others.
  const int tex = Solid(16, 8, 0, 0, 0);
  EXPECT_TRUE(GR_Draw_Primitive_Begin(4, tex));
  TexturePageEntry e{8, 4, 4, 4, 0, 0, 4, 4, 4, 4, uint16_t(tex)};
  Mark();
  ASSERT_TRUE(GR_Draw_Primitive_Begin(4, TPE_ToScriptValue(&e)));
  GR_Draw_Vertex_Texture(0, 0, 0, 0);
  GR_Draw_Vertex_Texture(1, 0, 1, 0);
  GR_Draw_Vertex_Texture_Color(1, 1, 1, 1, 0xFFFFFF, 0.5);
  GR_Draw_Primitive_End();
  const auto tv = DrawVertices<TV24>(Flushed()[0]);
  ASSERT_EQ(tv.size(), 3u);
  EXPECT_FLOAT_EQ(tv[0].u, 0.5f);   // (4 x 0 + 8) / 16
  EXPECT_FLOAT_EQ(tv[1].u, 0.75f);  // (4 x 1 + 8) / 16
  EXPECT_FLOAT_EQ(tv[2].v, 1.0f);   // (4 x 1 + 4) / 8
  EXPECT_EQ(tv[2].colour, 0x7FFFFFFFu);
  CapturedDebug().clear();
  EXPECT_FALSE(GR_Draw_Primitive_Begin(4, 5000));
  TexturePageEntry forged = e;
  EXPECT_FALSE(GR_Draw_Primitive_Begin(4, int64_t(reinterpret_cast<uintptr_t>(&forged))));
  ASSERT_EQ(CapturedDebug().size(), 2u);
  EXPECT_EQ(CapturedDebug()[0], "ERR:Illegal texture supplied.");
  TPE_ForgetScriptValue(&e);
}

TEST_F(Primitives, DrawStateAndClears) {
  EXPECT_EQ(GR_Draw_Set_Color(0x123456), 0xFF123456u);
  GR_Draw_Set_Alpha(0.5);
  EXPECT_EQ(GR_Draw_Get_Color(), 0x7F123456u);
  EXPECT_NEAR(GR_Draw_Get_Alpha(), 127.0 / 255.0, 1e-9);
  GR_Draw_Set_Alpha(7);
  EXPECT_EQ(GR_Draw_Get_Alpha_Byte(), 255);
  EXPECT_EQ(GR_Color_Make_RGB(0x1FF, 2, 3), 0x0302FFu);
  // The options' draw colour becomes the default every game starts with.
  GR_Draw_SetOptionsColour(0xFF0000);
  GR_Draw_Set_Color(0x00FF00);
  GR_Draw_ResetToDefaults();
  EXPECT_EQ(GR_Draw_Get_Color(), 0xFFFF0000u);
  GR_Draw_SetOptionsColour(0xFFFFFF);
  // Clear alpha is clamped: 2 gives 255, -1 gives 0.
  GR_Draw_Clear_Alpha(0x00FF00, 2);
  EXPECT_EQ(Graphics_GetLastClearColour(), 0xFF00FF00u);
  GR_Draw_Clear_Alpha(0x00FF00, -1);
  EXPECT_EQ(Graphics_GetLastClearColour(), 0x0000FF00u);
  GR_Draw_Clear(0x80112233);
  EXPECT_EQ(Graphics_GetLastClearColour(), 0x80112233u);
  // Untextured shapes draw with the 1 x 1 white texture of the table.
  ASSERT_NE(Graphics_GetShapeTexture(), nullptr);
  EXPECT_EQ(Graphics_GetShapeTexture()->width, 1);
  EXPECT_EQ(Graphics_GetShapeTexture()->cpuCopy[3], 0xFF);
}

}  // namespace
