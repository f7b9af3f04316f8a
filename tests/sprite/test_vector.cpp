// Vector sprites: the SWF and SVG readers on hand-built blocks (header forms, part header sizes,
// items dropped for bad indices, every truncation refused), gradient sampling and the colour
// transform by hand; then writer-built sprites on the null device: the loaded record, vertices of
// a placed square, frame wrapping, clip masks through the stencil states, tiling, the vertex
// limit of a part, and ".kzs" files from the bundle and the save area.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/ConsoleCapture.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/Matrix.h"
#include "runner/instance/Instance.h"
#include "runner/sprite/VectorData.h"
#include "runner/sprite/VectorRender.h"
#include "sprite/SpriteFixture.h"
#include "tools/datawin/VectorWrite.h"

namespace {

namespace fs = std::filesystem;

// A little-endian word list built by hand (independent of the writer).
struct Words {
  std::vector<uint8_t> b;
  Words& U(uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
    return *this;
  }
  Words& F(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U(v);
  }
  Words& Bytes(size_t n, uint8_t value = 0xAB) {
    b.insert(b.end(), n, value);
    return *this;
  }
  Words& Pad() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
  // An empty timeline: kept word, `frames` frames of no objects, no masks.
  Words& Timeline(uint32_t frames) {
    U(7).U(frames).F(0).F(200).F(0).F(100).U(0).U(0).U(0);
    for (uint32_t i = 0; i < frames; ++i) U(0).F(0).F(0).F(0).F(0);
    return *this;
  }
};

TEST(VectorRead, HeaderFormsAndPartHeaderSizes) {
  // 0x80000010: 16 bytes of JPEG tables and a format word; 5: five bytes (padded to 8), format 4.
  VectorSWFData d;
  std::string err;
  Words a;
  a.U(0x80000010u).U(6).Bytes(16).U(0).Timeline(2);
  ASSERT_TRUE(Vector_ReadSWF(a.b.data(), a.b.size(), &d, &err)) << err;
  EXPECT_EQ(d.format, 6u);
  EXPECT_EQ(d.jpegTables.size(), 16u);
  EXPECT_EQ(d.frames.size(), 2u);
  EXPECT_FLOAT_EQ(d.maxX, 10.f);  // 200 twentieths
  Words b;
  b.U(5).Bytes(5).Pad().U(0).Timeline(3);
  ASSERT_TRUE(Vector_ReadSWF(b.b.data(), b.b.size(), &d, &err)) << err;
  EXPECT_EQ(d.format, 4u);
  EXPECT_EQ(d.jpegTables.size(), 5u);
  EXPECT_EQ(d.frames.size(), 3u);

  // One shape with one part of one vertex; the part header has 9, 11 or 13 words by format, and
  // the timeline after it reads right only when the header was measured right.
  for (uint32_t format : {4u, 5u, 6u}) {
    Words w;
    w.U(0x80000000u).U(format).U(1);
    w.U(1).U(42).F(0).F(1).F(0).F(1).U(1);  // shape item: id, bounds, one subshape
    w.U(0).U(0).U(1);                         // no fills, no line colours, one part
    w.U(0).U(uint32_t(-1)).U(uint32_t(-1)).U(1).U(0).U(0).U(0).U(0).U(0);
    if (format >= 5) w.U(0).U(1);
    if (format >= 6) w.U(0).U(0);
    w.F(3).F(4);
    if (format >= 5) w.F(0.5f).F(0.25f);
    w.Timeline(1);
    ASSERT_TRUE(Vector_ReadSWF(w.b.data(), w.b.size(), &d, &err)) << format << err;
    ASSERT_EQ(d.items.size(), 1u);
    const VectorPart& p = d.items[0].shape.subshapes[0].parts[0];
    EXPECT_EQ(p.vertices, (std::vector<float>{3, 4})) << format;
    EXPECT_EQ(p.aaVertices.size(), format >= 5 ? 2u : 0u) << format;
    EXPECT_EQ(d.frames.size(), 1u) << format;
  }
}

TEST(VectorRead, BadIndicesDropTheirItem) {
  Words w;
  w.U(0x80000000u).U(6).U(1);
  w.U(1).U(9).F(0).F(1).F(0).F(1).U(1).U(1).U(0).U(1);
  w.U(1).U(0xFF0000FFu);  // a solid fill
  // Three vertices, two colours (fewer than the vertices), triangles (0 1 2) and (0 1 7), aa edges
  // (0 1) and (1 2) with only two fringe offsets.
  w.U(0).U(0).U(uint32_t(-1)).U(3).U(2).U(0).U(2).U(0).U(0).U(2).U(2).U(0).U(0);
  w.F(0).F(0).F(1).F(0).F(0).F(1);
  w.U(1).U(2);
  w.U(0).U(1).U(2).U(0).U(1).U(0x10007);  // the high half is ignored: index 7
  w.U(0).U(1).U(1).U(2);
  w.F(1).F(0).F(0).F(1);
  // A frame with an object naming item 0 and one naming item 5 (there is none).
  w.U(0).U(1).F(0).F(1).F(0).F(1).U(0).U(0).U(0);
  w.U(2).F(0).F(0).F(0).F(0);
  for (uint32_t item : {0u, 5u}) {
    w.U(1).U(item).U(1).U(0);
    for (int k = 0; k < 8; ++k) w.U(256);
    for (int k = 0; k < 4; ++k) w.F(0);
    w.F(1).F(0).F(0).F(0).F(1).F(0).F(0).F(0).F(1);
  }
  VectorSWFData d;
  std::string err;
  ASSERT_TRUE(Vector_ReadSWF(w.b.data(), w.b.size(), &d, &err)) << err;
  const VectorPart& p = d.items[0].shape.subshapes[0].parts[0];
  EXPECT_EQ(p.triangles, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_TRUE(p.vertexColours.empty());
  EXPECT_EQ(p.aaEdges, (std::vector<uint16_t>{0, 1}));
  ASSERT_EQ(d.frames[0].objects.size(), 2u);
  EXPECT_TRUE(d.frames[0].objects[0].present);
  EXPECT_FALSE(d.frames[0].objects[1].present);
  // Colour terms are stored blue, green, red, alpha.
  EXPECT_EQ(d.frames[0].objects[0].a[0], 256);
}

kztools::SVectorDesc SquareDesc(bool svg, uint32_t format, int frames = 1) {
  kztools::SVectorDesc d;
  d.svg = svg;
  d.format = format;
  kztools::SVectorShape s;
  kztools::SVectorSubshape sub;
  kztools::SVectorFill f;
  f.colour = 0xFF0000FFu;
  sub.fills.push_back(f);
  kztools::SVectorFill g;
  g.kind = 2;
  g.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
  sub.fills.push_back(g);
  sub.lineColours.push_back(0xFF00FF00u);
  kztools::SVectorPart p;
  p.fill = 0;
  p.line = 0;
  p.vertices = {0, 0, 10, 0, 10, 10, 0, 10};
  p.triangles = {0, 1, 2, 2, 3, 0};
  p.lineVertices = {0, 0, 10, 0, 10, 1, 0, 1};
  p.lineTriangles = {0, 1, 2, 2, 3, 0};
  kztools::Vector_DeriveFringes(p);
  sub.parts.push_back(p);
  s.subshapes.push_back(sub);
  d.shapes.push_back(s);
  for (int k = 0; k < frames && !svg; ++k) {
    kztools::SVectorObject o;
    o.matrix[4] = float(k) * 100.f;  // frame k places the square k x 100 pixels to the right
    d.frames.push_back({o});
  }
  return d;
}

TEST(VectorRead, EveryTruncationIsRefused) {
  for (bool svg : {false, true}) {
    kztools::SVectorDesc desc = SquareDesc(svg, svg ? 1 : 6, 2);
    const std::vector<uint8_t> full = svg ? kztools::Vector_EncodeSVG(desc) : kztools::Vector_EncodeSWF(desc);
    std::string err;
    VectorSWFData swf;
    VectorSVGData svgData;
    auto read = [&](size_t n) {
      return svg ? Vector_ReadSVG(full.data(), n, &svgData, &err) : Vector_ReadSWF(full.data(), n, &swf, &err);
    };
    ASSERT_TRUE(read(full.size())) << err;
    for (size_t n = 0; n < full.size(); ++n) EXPECT_FALSE(read(n)) << svg << " " << n;
    EXPECT_FALSE(err.empty());
  }
  std::string err;
  VectorSWFData d;
  EXPECT_FALSE(Vector_ReadSWF(nullptr, 100, &d, &err));
  // A count that cannot fit the block is refused before anything is allocated for it.
  Words w;
  w.U(0).U(0xFFFFFFF0u);
  EXPECT_FALSE(Vector_ReadSWF(w.b.data(), w.b.size(), &d, &err));
}

TEST(VectorRead, GradientSamplesAndColourTransform) {
  VectorFill g;
  g.ratios = {0, 255};
  g.colours = {0xFF0000FFu, 0xFFFF0000u};  // red to blue
  VectorFill one;
  one.ratios = {100};
  one.colours = {0x80112233u};
  VectorFill steps;
  steps.ratios = {64, 64, 192};
  steps.colours = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u};
  const struct {
    const VectorFill* g;
    int32_t t;
    uint32_t want;
  } cases[] = {
      {&g, 128, 0xFE7F007Fu},  // f = 128: floor(255 x 128 / 256) of each end (alpha 127 + 127)
      {&g, 0, 0xFF0000FFu},     {&g, 255, 0xFFFF0000u},  {&g, 300, 0xFFFF0000u}, {&g, -5, 0xFF0000FFu},
      {&one, 0, 0x80112233u},   {&one, 255, 0x80112233u},
      {&steps, 10, 0xFF000000u},  // below the first ratio
      {&steps, 64, 0xFF000000u},  // equal ratios: f = 0, the earlier colour
      {&steps, 128, 0xFE007F7Fu}, {&steps, 250, 0xFF00FF00u},
  };
  for (const auto& c : cases) EXPECT_EQ(VectorGradient_Sample(*c.g, c.t), c.want) << std::hex << c.want;
  EXPECT_EQ(VectorGradient_Sample(VectorFill(), 10), 0u);

  // Alpha 0.5 (byte 127) with terms A = 256, B = 0: alpha = (fill alpha x 127) >> 8.
  const int32_t v[4] = {255, 255, 255, 127}, a[4] = {256, 256, 256, 256}, zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(Vector_TransformColour(0xC8FFFFFFu, v, a, zero) >> 24, (200u * 127u) >> 8);
  // Terms clamp to 0 .. 255 per channel.
  const int32_t mul[4] = {512, 0, 256, 256}, add[4] = {0, 10, -300, 0};
  EXPECT_EQ(Vector_TransformColour(0xFF808080u, v, mul, add), 0x7E000AFEu);
  // Terms at the ends of the int32 range: the product and the sum do not wrap round.
  const int32_t big[4] = {INT32_MAX, INT32_MAX, INT32_MIN, 0}, bigAdd[4] = {INT32_MAX, 0, INT32_MIN, INT32_MAX};
  EXPECT_EQ(Vector_TransformColour(0xFFFFFFFFu, v, big, bigAdd), 0xFF00FFFFu);
}

// ---- sprites on the null device ----

class VectorSprite : public SpriteTest {
 protected:
  static kztools::SSprite VectorSpriteOf(const char* name, kztools::SVectorDesc d) {
    kztools::SSprite s = SpriteOf(name, {}, 1, 1);
    s.version = 3;
    s.vectorType = d.svg ? 3 : 1;
    s.vectorVersion = d.format;
    s.vectorData = d.svg ? kztools::Vector_EncodeSVG(d) : kztools::Vector_EncodeSWF(d);
    s.bboxLeft = 1, s.bboxTop = 2, s.bboxRight = 5, s.bboxBottom = 6;
    return s;
  }
  std::vector<TV16> Drawn16() { return AllVertices<TV16>(Flushed()); }
  CSprite* S(int i) { return Sprite_GetByIndex(i); }
};

TEST_F(VectorSprite, LoadsAndDrawsPlacedShapes) {
  kztools::CGame g = GameWithTextures();
  g.sprites = {VectorSpriteOf("spr_swf", SquareDesc(false, 6, 3)), VectorSpriteOf("spr_svg", SquareDesc(true, 1))};
  ASSERT_TRUE(Load(g));
  Graphics_SetViewArea(0, 0, 640, 480, 0);
  CSprite* swf = S(0);
  ASSERT_EQ(swf->type, SPRITE_SWF);
  EXPECT_EQ(swf->frameCount, 3);
  // No masks: the size is the timeline's right and bottom bound; the record's box is kept.
  EXPECT_EQ(swf->width, 210);
  EXPECT_EQ(swf->height, 10);
  EXPECT_FLOAT_EQ(swf->bboxLeft, 1.f);
  EXPECT_FLOAT_EQ(swf->bboxBottom, 6.f);
  float bounds[4];
  swf->GetFrameBounds(2, bounds);
  EXPECT_FLOAT_EQ(bounds[0], 200.f);
  EXPECT_FLOAT_EQ(bounds[2], 210.f);
  CSprite* svg = S(1);
  ASSERT_EQ(svg->type, SPRITE_SVG);
  EXPECT_EQ(svg->frameCount, 1);
  EXPECT_EQ(svg->width, 10);

  // A 3-frame sprite drawn with frame 4 shows frame 1 (its square 100 pixels right). Without
  // anti-aliasing: the square's two triangles and the line's two, no fringes.
  const struct {
    double frame;
    float x0;
  } cases[] = {{0, 20}, {4, 120}, {-1, 220}};
  for (const auto& c : cases) {
    Mark();
    swf->Draw(c.frame, 20, 30, 1, 1, 0, 0xFFFFFF, 1);
    const auto v = Drawn16();
    ASSERT_EQ(v.size(), 12u) << c.frame;
    EXPECT_NEAR(v[0].x, c.x0, 1e-3) << c.frame;
    EXPECT_NEAR(v[0].y, 30, 1e-3);
    EXPECT_NEAR(v[1].x, c.x0 + 10, 1e-3);
    // Solid red through colour vector (255, 255, 255, 255): (255 x 255) >> 8 = 254.
    EXPECT_EQ(v[0].c, 0xFE0000FEu);
  }
  // Scaled by 2 and turned 90 degrees counter-clockwise about the origin: (10, 0) goes to (0, -20).
  Mark();
  swf->Draw(0, 50, 50, 2, 2, 90, 0xFFFFFF, 0.5f);
  auto v = Drawn16();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_NEAR(v[1].x, 50, 1e-3);
  EXPECT_NEAR(v[1].y, 30, 1e-3);
  EXPECT_EQ(v[0].c >> 24, (255u * 127u) >> 8);
  // SVG: terms A = 255.
  Mark();
  svg->Draw(0, 5, 5, 1, 1, 0, 0xFFFFFF, 1);
  v = Drawn16();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_NEAR(v[0].x, 5, 1e-3);
  EXPECT_EQ(v[0].c & 0xFF, uint32_t((((255 * 255) >> 8) * 255) >> 8));
}

TEST_F(VectorSprite, BitmapFillsRepeatOrClampByTheirFlags) {
  for (uint32_t flags : {2u, 3u}) {
    kztools::SVectorDesc d = SquareDesc(false, 6);
    kztools::SVectorBitmap b;
    b.id = 5;
    b.width = b.height = 2;
    b.data.assign(16, 0xFF);
    d.bitmaps.push_back(b);
    kztools::SVectorSubshape& sub = d.shapes[0].subshapes[0];
    kztools::SVectorFill f;
    f.kind = 3;
    f.bitmapId = 5;
    f.flags = flags;
    sub.fills.push_back(f);
    sub.parts[0].fill = 2;
    sub.parts[0].line = -1;
    kztools::CGame g = GameWithTextures();
    g.sprites = {VectorSpriteOf("spr_bitmap", d)};
    ASSERT_TRUE(Load(g));
    Graphics_SetViewArea(0, 0, 640, 480, 0);
    Mark();
    S(0)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const auto v = AllVertices<TV24>(Flushed());
    ASSERT_EQ(v.size(), 6u) << flags;
    // Texture coordinates: the untransformed position (200 twentieths) over the bitmap's 2 texels.
    EXPECT_FLOAT_EQ(v[1].u, 100.f);
    EXPECT_EQ(dev->LastSamplerDesc().addressU, flags == 2 ? EGpuAddress::Wrap : EGpuAddress::Clamp) << flags;
    // A textured fill's colour comes from the colour vector alone: (256 x 255) >> 8.
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
  }
}

TEST_F(VectorSprite, BitmapDecodeChecksItsSizes) {
  CSprite s;
  const struct {
    const char* name;
    uint32_t format;
    int32_t w, h;
    size_t data, palette;
    bool texture;
  } cases[] = {
      {"32-bit, whole", 6, 2, 2, 16, 0, true},
      {"32-bit, a byte short", 9, 2, 2, 15, 0, false},
      {"palette, rows padded to 4", 5, 3, 2, 8, 4, true},
      {"palette, last row short", 8, 3, 2, 7, 4, false},
      {"palette, indices past the palette", 5, 3, 1, 4, 0, true},
      {"no size", 6, 0, 2, 16, 0, false},
      {"unknown format", 10, 2, 2, 16, 0, false},
  };
  for (const auto& c : cases) {
    VectorBitmap b;
    b.format = c.format;
    b.width = c.w;
    b.height = c.h;
    b.data.assign(c.data, 7);  // palette index 7: past a one-entry palette, a transparent texel
    b.palette.assign(c.palette, 0x40);
    s.DecodeSWFBitmap(&b, nullptr, 0);
    EXPECT_EQ(b.texture >= 0, c.texture) << c.name;
    if (b.texture >= 0) {
      EXPECT_EQ(b.width, c.w) << c.name;
      Texture_Free(b.texture);
    }
  }
}

TEST_F(VectorSprite, FringesOnlyWithAntiAliasing) {
  kztools::CGame g = GameWithTextures();
  g.sprites = {VectorSpriteOf("spr_swf", SquareDesc(false, 6))};
  ASSERT_TRUE(Load(g));
  Graphics_SetViewArea(0, 0, 640, 480, 0);
  const VectorShape& shape = S(0)->vectorSWF->items[0].shape;
  const VectorPart& part = shape.subshapes[0].parts[0];
  ASSERT_EQ(part.aaEdges.size(), 8u);  // the square's four outside edges
  Matrix4x4 world;
  Matrix_Identity(&world);
  const int32_t a[4] = {256, 256, 256, 256}, b[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
  VectorRenderParams p;
  p.world = &world;
  p.a = a, p.b = b, p.c = c;
  p.fringeScale = 2;
  Mark();
  p.fringes = false;
  EXPECT_EQ(VectorShape_Render(S(0), shape, p), 4);
  EXPECT_EQ(Drawn16().size(), 12u);
  Mark();
  p.fringes = true;
  // Fill: 4 edges x 2 + 2; line: 4 edges x 2 + 2.
  EXPECT_EQ(VectorShape_Render(S(0), shape, p), 20);
  const auto v = Drawn16();
  ASSERT_EQ(v.size(), 60u);
  // The first fringe quad: inner a, inner b, outer a; the outer vertex lies 2 units outside the
  // edge (the mitred corner offset scaled by 2) and carries alpha C = 0.
  EXPECT_EQ(v[0].c >> 24, 0xFEu);
  EXPECT_EQ(v[2].c >> 24, 0u);
  const float d = std::hypot(v[2].x - v[0].x, v[2].y - v[0].y);
  EXPECT_NEAR(d, 2.f * std::sqrt(2.f), 1e-3);
}

TEST_F(VectorSprite, ClipDepthMasksTheDepthsItCovers) {
  kztools::SVectorDesc d = SquareDesc(false, 6);
  d.frames.clear();
  // Depth 2 is a mask up to depth 5; depth 3 is inside it; depth 6 is drawn after it is removed.
  kztools::SVectorObject mask, inside, above;
  mask.depth = 2, mask.clipDepth = 5;
  inside.depth = 3;
  above.depth = 6;
  d.frames.push_back({mask, inside, above});
  kztools::CGame g = GameWithTextures();
  g.sprites = {VectorSpriteOf("spr_clip", d)};
  ASSERT_TRUE(Load(g));
  Graphics_SetViewArea(0, 0, 640, 480, 0);
  Mark();
  S(0)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  const auto& all = Flushed();
  // mask (stencil +1, no colour), inside (stencil equal 1), mask again (stencil -1), above (no
  // stencil); a first state change of the process may split the mask's own batch, so the last four.
  ASSERT_GE(all.size(), 4u);
  const std::vector<GpuNullDrawRecord> draws(all.end() - 4, all.end());
  EXPECT_TRUE(draws[0].depthStencil.stencilEnable);
  EXPECT_EQ(draws[0].depthStencil.front.passOp, EGpuStencilOp::Incr);
  EXPECT_EQ(draws[0].writeMask, 0);
  EXPECT_EQ(draws[1].depthStencil.front.func, EGpuCompare::Equal);
  EXPECT_EQ(draws[1].stencilRef, 1u);
  EXPECT_EQ(draws[1].writeMask, 15);
  EXPECT_EQ(draws[2].depthStencil.front.passOp, EGpuStencilOp::Decr);
  EXPECT_EQ(draws[2].writeMask, 0);
  EXPECT_FALSE(draws[3].depthStencil.stencilEnable);
  EXPECT_EQ(draws[3].writeMask, 15);
  // Everything the draw changed is put back.
  EXPECT_EQ(g_RenderStateManager.GetState(RS_STENCILENABLE), 0u);
  EXPECT_EQ(g_RenderStateManager.GetState(RS_COLORWRITEENABLE), 15u);
}

TEST_F(VectorSprite, TilingCoversTheView) {
  kztools::SVectorDesc d = SquareDesc(false, 6);
  d.shapes[0].subshapes[0].parts[0].vertices = {0, 0, 32, 0, 32, 10, 0, 10};
  kztools::CGame g = GameWithTextures();
  g.sprites = {VectorSpriteOf("spr_tile", d)};
  ASSERT_TRUE(Load(g));
  Graphics_SetViewArea(0, 0, 640, 480, 0);
  ASSERT_EQ(S(0)->width, 32);
  const struct {
    bool h, v;
    size_t tiles;
  } cases[] = {{true, false, 5}, {false, true, 1 * 11}, {false, false, 1}, {true, true, 5 * 11}};
  for (const auto& c : cases) {
    Mark();
    S(0)->DrawTiled(0, 7, 3, 1, 1, c.h, c.v, 0, 0, 100, 100, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn16().size(), c.tiles * 12) << c.h << c.v;
  }
  Mark();
  S(0)->DrawTiled(0, 7, 3, 0, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1);
  EXPECT_TRUE(Drawn16().empty());
  // A tiny scale makes more tiles than any window shows (65,537 by 65,537 here): nothing is drawn.
  // A small scale with a sane count (64 by 201) still tiles the view.
  Mark();
  S(0)->DrawTiled(0, 7, 3, 1e-6f, 1e-6f, true, true, 0, 0, 100, 100, 0xFFFFFF, 1);
  EXPECT_TRUE(Drawn16().empty());
  Mark();
  S(0)->DrawTiled(0, 7, 3, 0.05f, 0.05f, true, true, 0, 0, 100, 100, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn16().size(), 64u * 201u * 12u);
}

// The plain draw puts the frame at its origin, white and opaque; the stretched draw ignores the
// origin and scales the frame to the asked size with the given alpha.
TEST_F(VectorSprite, PlainAndStretchedDraws) {
  kztools::CGame g = GameWithTextures();
  g.sprites = {VectorSpriteOf("spr_swf", SquareDesc(false, 6)), VectorSpriteOf("spr_svg", SquareDesc(true, 1))};
  ASSERT_TRUE(Load(g));
  Graphics_SetViewArea(0, 0, 640, 480, 0);
  // Every vertex of one draw has the colour of the same vertex of another.
  const auto expectSameColours = [](const auto& got, const auto& want, int k) {
    ASSERT_EQ(got.size(), want.size()) << k;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].c, want[i].c) << k << " " << i;
  };
  for (int k = 0; k < 2; ++k) {
    CSprite* s = S(k);
    ASSERT_EQ(s->width, 10) << k;
    ASSERT_EQ(s->height, 10) << k;
    s->xOrigin = 4;
    s->yOrigin = 2;
    Mark();
    s->DrawSimple(0, 20, 30);
    auto v = Drawn16();
    ASSERT_EQ(v.size(), 12u) << k;
    EXPECT_NEAR(v[0].x, 16, 1e-3) << k;
    EXPECT_NEAR(v[0].y, 28, 1e-3) << k;
    EXPECT_NEAR(v[1].x, 26, 1e-3) << k;
    // An instance's plain draw is the same at the instance's position.
    {
      auto* inst = new CInstance(20, 30, 100001, -1, false);
      GC_AddPermanentRoot(inst);
      inst->sprite_index = k;
      Mark();
      s->DrawInstanceSimple(inst);
      const auto plain = Drawn16();
      ASSERT_EQ(plain.size(), v.size()) << k;
      for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(plain[i].x, v[i].x, 1e-3) << k << " " << i;
      GC_RemovePermanentRoot(inst);
    }
    // The colours of a white, opaque transformed draw.
    Mark();
    s->Draw(0, 20, 30, 1, 1, 0, 0xFFFFFF, 1);
    const auto opaque = Drawn16();
    ASSERT_NO_FATAL_FAILURE(expectSameColours(v, opaque, k));
    Mark();
    s->DrawStretched(0, 20, 30, 20, 30, 0xFFFFFF, 0.5f);
    v = Drawn16();
    ASSERT_EQ(v.size(), 12u) << k;
    EXPECT_NEAR(v[0].x, 20, 1e-3) << k;
    EXPECT_NEAR(v[0].y, 30, 1e-3) << k;
    EXPECT_NEAR(v[1].x, 40, 1e-3) << k;
    EXPECT_NEAR(v[2].y, 60, 1e-3) << k;
    Mark();
    s->Draw(0, 20, 30, 2, 3, 0, 0xFFFFFF, 0.5f);
    const auto half = Drawn16();
    ASSERT_NO_FATAL_FAILURE(expectSameColours(v, half, k));
    EXPECT_LT(half[0].c >> 24, opaque[0].c >> 24) << k;
    // An alpha beyond any int draws opaque, one that is no number transparent (as alpha 0).
    Mark();
    s->Draw(0, 20, 30, 1, 1, 0, 0xFFFFFF, 1e10f);
    ASSERT_NO_FATAL_FAILURE(expectSameColours(Drawn16(), opaque, k + 10));
    Mark();
    s->Draw(0, 20, 30, 1, 1, 0, 0xFFFFFF, 0);
    const auto clear = Drawn16();
    Mark();
    s->Draw(0, 20, 30, 1, 1, 0, 0xFFFFFF, std::nanf(""));
    ASSERT_NO_FATAL_FAILURE(expectSameColours(Drawn16(), clear, k + 20));
    Mark();
    s->DrawStretched(0, 20, 30, 0, 30, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn16().empty()) << k;
  }
}

TEST_F(VectorSprite, PartsOverTheVertexLimitAreSkipped) {
  VectorShape shape;
  shape.subshapes.resize(1);
  VectorSubshape& sub = shape.subshapes[0];
  VectorFill f;
  f.kind = VECTOR_FILL_SOLID;
  f.colour = 0xFFFFFFFFu;
  sub.fills.push_back(f);
  // Exactly 65536 vertices draws; 65537 is skipped with the message; long triangle lists go in runs.
  for (size_t n : {size_t(65536), size_t(65537)}) {
    VectorPart p;
    p.fill = 0;
    p.vertices.assign(n * 2, 1.f);
    for (uint16_t k = 0; k < 6000; ++k)
      for (uint16_t i : {uint16_t(k), uint16_t(k + 1), uint16_t(k + 2)}) p.triangles.push_back(i);
    sub.parts.push_back(std::move(p));
  }
  Matrix4x4 world;
  Matrix_Identity(&world);
  VectorRenderParams params;
  params.world = &world;
  CConsoleCapture console;
  Mark();
  EXPECT_EQ(VectorShape_Render(nullptr, shape, params), 6000);
  EXPECT_EQ(Drawn16().size(), 18000u);
  EXPECT_TRUE(console.Has("SWF/Vector subshape has too many verts!!"));
}

TEST_F(VectorSprite, VectorFilesFromTheBundleAndTheSaveArea) {
  const std::string root = std::string(KZ_TEST_BINARY_DIR) + "/vector_files_" + std::to_string(getpid()) + "/";
  fs::remove_all(root);
  fs::create_directories(root + "bundle");
  fs::create_directories(root + "save");
  File_SetRoots((root + "bundle/").c_str(), (root + "save/").c_str());
  auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  kztools::SVectorDesc one = SquareDesc(false, 4, 1), two = SquareDesc(false, 6, 2);
  write(root + "bundle/a.kzs", kztools::Vector_EncodeSWF(one));
  write(root + "bundle/b.kzs", kztools::Vector_EncodeSWF(one));
  write(root + "save/b.kzs", kztools::Vector_EncodeSWF(two));
  write(root + "bundle/bad.kzs", {1, 2, 3});
  kztools::CGame g = GameWithTextures();
  ASSERT_TRUE(Load(g));
  CSprite s;
  ASSERT_TRUE(s.LoadFromFile("a.kzs", 1, false, false, false, 3, 4, true));
  EXPECT_EQ(s.type, SPRITE_SWF);
  EXPECT_EQ(s.frameCount, 1);
  EXPECT_EQ(s.xOrigin, 3);
  EXPECT_EQ(s.collisionKind, COLLISION_BOX);
  // The box of the artwork; the cull radius reaches its farthest corner from the origin.
  EXPECT_FLOAT_EQ(s.bboxRight, 10.f);
  EXPECT_FLOAT_EQ(s.bboxBottom, 10.f);
  EXPECT_EQ(s.cullRadius, int32_t(std::hypot(7.f, 6.f)));
  ASSERT_TRUE(s.LoadFromFile("b.kzs", 1, false, false, false, 0, 0, true));
  EXPECT_EQ(s.frameCount, 2);  // the save area's copy
  EXPECT_FALSE(s.LoadFromFile("bad.kzs", 1, false, false, false, 0, 0, true));
  EXPECT_FALSE(s.LoadFromFile("missing.kzs", 1, false, false, false, 0, 0, true));
  EXPECT_EQ(s.vectorSWF, nullptr);
  s.Free();
  File_SetRoots(nullptr, nullptr);
  fs::remove_all(root);
}

}  // namespace
