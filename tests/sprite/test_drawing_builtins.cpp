// The drawing built-ins through the built-in registry on the null device: colours and their direct
// forms, the draw state's mappings and clears, each shape and primitive built-in reaching its
// drawing routine with decoded arguments, the sprite forms' refusals, missing-sprite messages,
// frame choice and current drawing instance, the surface built-ins' checks and the texture
// information built-ins. Expected values are worked out by hand from the rules.
#include <algorithm>
#include <cmath>
#include <string>

#include "function/BuiltinCall.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Draw.h"
#include "runner/function/Function_Game.h"
#include "runner/function/Function_SpriteDraw.h"
#include "runner/function/Function_TextureInfo.h"
#include "runner/function/ValueBuilders.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/Surface.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/room/Room_Class.h"
#include "runner/run/RunDraw.h"
#include "runner/sprite/Primitives.h"
#include "runner/value/ValueConvert.h"
#include "sprite/SpriteFixture.h"

namespace {

void RegisterOnce() {
  static bool done = false;
  if (!done) Graphics_RegisterBuiltins();
  done = true;
}

double Num(const RValue& v) { return RValue_ToReal(&v); }

RValue Undef() { return RValue(); }

std::vector<double> Reals(const RValue& v) {
  std::vector<double> out;
  if (v.kind != VALUE_ARRAY || !v.arr) return out;
  for (int32_t i = 0; i < v.arr->length; ++i) out.push_back(v.arr->items[i].val);
  return out;
}

// A 64 x 16 page cut into four 16 x 16 frames: sprite 0 draws them (frame k starts at u = k / 4).
class DrawingBuiltins : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    RegisterOnce();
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
    g.sprites = {SpriteOf("spr_strip", {0, 1, 2, 3}), SpriteOf("spr_other", {0})};
    ASSERT_TRUE(Load(g));
    Graphics_SetViewArea(0, 0, 64, 48, 0);
    GR_Draw_Init_Circle_Tables();
    GR_Draw_ResetToDefaults();
    GR_Draw_Set_Color(0x0000FF);
    Mark();
  }
  void TearDown() override {
    GR_Draw_Init_Circle_Tables();
    GR_Text_SetHAlign(0);
    Graphics_SetTextureGlobalScale(1);
    SpriteTest::TearDown();
  }
  std::vector<TV24> Drawn() { return AllVertices<TV24>(Flushed()); }
  static std::string LastError() { return SpriteErrors().empty() ? "" : SpriteErrors().back(); }
};

TEST_F(DrawingBuiltins, ColourTableAndDirectForms) {
  const struct {
    const char* name;
    std::vector<double> args;
    double expected;
  } cases[] = {
      {"make_colour_rgb", {255, 128, 0}, 33023},
      {"make_color_rgb", {300, 0, 0}, 300},  // no clamping: red spills into green
      {"colour_get_red", {-1}, 255},
      {"color_get_blue", {double(0x1FF0000)}, 255},  // bit 24 ignored
      {"colour_get_green", {double(0x00AB00)}, 0xAB},
      {"make_colour_hsv", {0, 255, 255}, 255},
      {"make_colour_hsv", {85, 255, 255}, 65280},
      {"make_color_hsv", {255, 255, 255}, 255},  // hue 255 is hue 0
      {"make_colour_hsv", {77, 0, 128}, 8421504},
      {"colour_get_hue", {65280}, 85},
      {"colour_get_hue", {16711680}, 170},
      {"colour_get_hue", {255}, 0},
      {"colour_get_saturation", {8421504}, 0},
      {"colour_get_value", {0}, 0},
      {"merge_colour", {0, 16777215, 0.5}, 8421504},
      {"merge_color", {0x123456, 0xFFFFFF, 0}, 0x123456},
      {"merge_colour", {0x123456, 0xABCDEF, 1}, 0xABCDEF},
      // Channels outside 0 .. 255 keep their low 8 bits: 2 * 255 = 510 -> 254, -255 -> 1.
      {"merge_colour", {0, 0xFFFFFF, 2}, 0xFEFEFE},
      {"merge_colour", {0, 0x0000FF, -1}, 0x000001},
      {"merge_colour", {0x0000FF, 0, 2}, 0x000001},
  };
  for (const auto& c : cases) {
    std::vector<RValue> args;
    for (double d : c.args) args.push_back(Real(d));
    EXPECT_DOUBLE_EQ(Num(CallBuiltin(c.name, args)), c.expected) << c.name << " " << c.args[0];
  }
  EXPECT_EQ(Builtin_ColourGetRed(-1), 255);
  EXPECT_EQ(Builtin_ColourGetGreen(0x00AB00), 0xAB);
  EXPECT_EQ(Builtin_ColourGetBlue(0x1FF0000), 255);
  EXPECT_EQ(Builtin_MakeColourRGB(255, 128, 0), 33023);
  EXPECT_EQ(Builtin_MakeColourRGB(300, 0, 0), 300);
  EXPECT_TRUE(SpriteErrors().empty());
}

TEST_F(DrawingBuiltins, DrawStateMapsOutOfRangeValues) {
  const int precision[][2] = {{0, 4}, {4, 4}, {5, 4}, {63, 60}, {64, 64}, {65, 64}, {1000, 64}};
  for (const auto& p : precision) {
    CallBuiltin("draw_set_circle_precision", {Real(p[0])});
    EXPECT_EQ(Num(CallBuiltin("draw_get_circle_precision", {})), p[1]) << p[0];
  }
  const double alpha[][2] = {{0.999, 254.0 / 255}, {2, 1}, {-0.5, 0}, {0.5, 127.0 / 255}};
  for (const auto& a : alpha) {
    CallBuiltin("draw_set_alpha", {Real(a[0])});
    EXPECT_DOUBLE_EQ(Num(CallBuiltin("draw_get_alpha", {})), a[1]) << a[0];
  }
  // The colour keeps its low 24 bits whatever the alpha; the alpha byte stays in the draw colour.
  CallBuiltin("draw_set_colour", {Real(double(0x7F123456))});
  EXPECT_EQ(Num(CallBuiltin("draw_get_color", {})), 0x123456);
  EXPECT_EQ(GR_Draw_Get_Color(), 0x7F123456u);
  const int halign[][2] = {{1, 1}, {2, 2}, {5, 0}, {-1, 0}};
  for (const auto& h : halign) {
    CallBuiltin("draw_set_halign", {Real(h[0])});
    EXPECT_EQ(Num(CallBuiltin("draw_get_halign", {})), h[1]) << h[0];
  }
  Builtin_DrawSetHAlign(2);
  EXPECT_EQ(GR_Text_GetHAlign(), 2);
  CallBuiltin("draw_set_swf_aa_level", {Real(3)});
  CallBuiltin("draw_set_svg_aa_level", {Real(-1)});
  EXPECT_EQ(Num(CallBuiltin("draw_get_swf_aa_level", {})), 1);
  EXPECT_EQ(Num(CallBuiltin("draw_get_svg_aa_level", {})), 0);
  EXPECT_EQ(Num(CallBuiltin("draw_enable_skeleton_blendmodes", {Real(1)})), -1);
  EXPECT_EQ(Num(CallBuiltin("draw_get_enable_skeleton_blendmodes", {})), 1);
  CallBuiltin("draw_enable_skeleton_blendmodes", {Real(0)});
  EXPECT_TRUE(SpriteErrors().empty());
}

TEST_F(DrawingBuiltins, ClearsAndTheirRefusals) {
  const struct {
    std::vector<RValue> args;
    uint64_t colourClears;
    const char* error;
  } cases[] = {
      {{Real(0xFF), Real(0.5)}, 1, nullptr},
      {{Undef(), Undef(), Real(0.5)}, 0, nullptr},
      {{Undef(), Undef(), Undef(), Real(3)}, 0, nullptr},
      {{}, 0, nullptr},
      {{Real(0xFF)}, 0, "draw_clear_ext() - argument alpha must be specified if argument col is not undefined"},
      {{Undef(), Real(1)}, 0, "draw_clear_ext() - argument col must be specified if argument alpha is not undefined"},
  };
  for (const auto& c : cases) {
    SpriteErrors().clear();
    dev->ResetCalls();
    CallBuiltin("draw_clear_ext", c.args);
    EXPECT_EQ(Calls(EGpuCall::ClearRenderTarget), c.colourClears) << c.args.size();
    EXPECT_EQ(LastError(), c.error ? c.error : "");
  }
  SpriteErrors().clear();
  CallBuiltin("draw_clear_depth", {Real(1), Real(2)});
  EXPECT_EQ(LastError(), "draw_clear_depth() - should be passed a single parameter");
  CallBuiltin("draw_clear_stencil", {});
  EXPECT_EQ(LastError(), "draw_clear_stencil() - should be passed a single parameter");
  dev->ResetCalls();
  CallBuiltin("draw_clear", {Real(0)});
  CallBuiltin("draw_clear_alpha", {Real(0), Real(0)});
  EXPECT_EQ(Calls(EGpuCall::ClearRenderTarget), 2u);
}

TEST_F(DrawingBuiltins, ShapesReachTheirRoutines) {
  using T = EGpuTopology;
  const struct {
    const char* name;
    std::vector<double> args;
    std::vector<std::pair<T, uint32_t>> draws;  // topology and vertex count of each draw
  } cases[] = {
      {"draw_point", {1, 2}, {{T::PointList, 1}}},
      {"draw_point_colour", {1, 2, 0xFF00}, {{T::PointList, 1}}},
      {"draw_line", {0, 0, 10, 10}, {{T::LineList, 2}}},
      {"draw_line_color", {0, 0, 10, 10, 1, 2}, {{T::LineList, 2}}},
      {"draw_line_width", {0, 0, 10, 0, 4}, {{T::TriangleList, 6}}},
      {"draw_line_width", {5, 5, 5, 5, 4}, {}},  // zero length draws nothing
      {"draw_line_width_colour", {0, 0, 10, 0, 4, 1, 2}, {{T::TriangleList, 6}}},
      {"draw_rectangle", {0, 0, 10, 10, 0}, {{T::TriangleList, 6}}},
      {"draw_rectangle", {0, 0, 10, 10, 1}, {{T::LineStrip, 5}, {T::PointList, 4}}},
      {"draw_rectangle_colour", {0, 0, 10, 10, 1, 2, 3, 4, 0.6}, {{T::LineStrip, 5}, {T::PointList, 4}}},
      {"draw_roundrect", {0, 0, 30, 30, 1}, {{T::LineStrip, 24 + 5}}},
      {"draw_roundrect_ext", {0, 0, 30, 30, 8, 8, 0.2}, {{T::LineStrip, 24 + 5}}},  // float > 0: outline
      {"draw_roundrect_colour", {0, 0, 30, 30, 1, 2, 0}, {{T::TriangleList, 3 * (24 + 4)}}},
      {"draw_roundrect_colour_ext", {0, 0, 30, 30, 8, 8, 1, 2, 0}, {{T::TriangleList, 3 * (24 + 4)}}},
      {"draw_triangle", {0, 0, 10, 0, 0, 10, 0.4}, {{T::LineStrip, 4}}},               // 0.4 > 0: outline
      {"draw_triangle_colour", {0, 0, 10, 0, 0, 10, 1, 2, 3, 0.4}, {{T::TriangleList, 3}}},  // 0.4: filled
      {"draw_circle", {20, 20, 5, 0}, {{T::TriangleList, 72}}},
      {"draw_circle_colour", {20, 20, 5, 1, 2, 1}, {{T::LineStrip, 25}}},
      {"draw_ellipse", {0, 0, 20, 10, 1}, {{T::LineStrip, 25}}},
      {"draw_ellipse_colour", {0, 0, 20, 10, 1, 2, 0}, {{T::TriangleList, 72}}},
      {"draw_arrow", {0, 0, 20, 0, 5}, {{T::LineList, 2}, {T::TriangleList, 3}}},
      {"draw_arrow", {3, 3, 3, 3, 5}, {}},
      {"draw_button", {0, 0, 20, 20, 1}, {{T::TriangleList, 12}}},
  };
  for (const auto& c : cases) {
    std::vector<RValue> args;
    for (double d : c.args) args.push_back(Real(d));
    dev->ClearDraws();
    CallBuiltin(c.name, args);
    const auto& d = Flushed();
    std::vector<std::pair<T, uint32_t>> got;
    for (const auto& r : d) {
      // Consecutive draws of one topology may share a batch: split only on a change of topology.
      got.push_back({r.topology, r.vertexCount});
    }
    EXPECT_EQ(got, c.draws) << c.name << " " << c.args.back();
  }
  // Colours: the draw colour with its alpha for the plain forms, each colour's low 24 bits with the
  // draw alpha for the colour forms; draw_circle centres the box on (x, y).
  CallBuiltin("draw_set_alpha", {Real(0.5)});
  dev->ClearDraws();
  CallBuiltin("draw_line_colour", {Real(0), Real(0), Real(4), Real(0), Real(double(0x12345678)), Real(0xFF)});
  auto v = AllVertices<TV16>(Flushed());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].c, 0x7F345678u);
  EXPECT_EQ(v[1].c, 0x7F0000FFu);
  dev->ClearDraws();
  CallBuiltin("draw_circle", {Real(20), Real(30), Real(5), Real(0)});
  v = AllVertices<TV16>(Flushed());
  ASSERT_EQ(v.size(), 72u);
  EXPECT_FLOAT_EQ(v[0].x, 21);  // the centre plus the offset
  EXPECT_FLOAT_EQ(v[0].y, 31);
  EXPECT_NEAR(v[1].x, 26, 1e-4);
  EXPECT_EQ(v[0].c, 0x7F0000FFu);
  EXPECT_TRUE(SpriteErrors().empty());
  CallBuiltin("draw_path", {Real(42), Real(0), Real(0), Real(0)});
  EXPECT_EQ(LastError(), "Trying to drawn non-existing path.");
}

TEST_F(DrawingBuiltins, HealthbarColours) {
  // min red, max blue: mid = merge(red, blue, 0.5) = 0x800080 (127.5 rounds to even 128).
  const struct {
    double amount;
    size_t draws;  // back, back border, bar, bar border
    uint32_t bar;
  } cases[] = {{50, 4, 0xFF800080}, {75, 4, 0xFFC00040}, {120, 4, 0xFFFF0000}, {-5, 2, 0}};
  for (const auto& c : cases) {
    dev->ClearDraws();
    CallBuiltin("draw_healthbar", {Real(0), Real(0), Real(40), Real(8), Real(c.amount), Real(0x00FF00), Real(0x0000FF),
                                   Real(0xFF0000), Real(0), Real(1), Real(1)});
    const auto all = AllVertices<TV24>(Flushed());
    // back: 6 filled + 5 + 4 outline; bar: 6 + 5 + 4
    ASSERT_EQ(all.size(), c.draws == 4 ? 30u : 15u) << c.amount;
    EXPECT_EQ(all[0].colour, 0xFF00FF00u);
    if (c.draws == 4) {
      EXPECT_EQ(all[15].colour, c.bar) << c.amount;
    }
  }
}

// Where the shapes put their vertices (draw offset 1, 1): the bar of a health bar grows from the
// side its direction names, a thick line is a square-ended quad around the segment, an arrow head
// is as long as its size and a third as wide either side, a button shades in white and grey.
TEST_F(DrawingBuiltins, ShapeGeometry) {
  const struct {
    double direction;
    float left, top, right, bottom;
  } bars[] = {{0, 0, 0, 20, 8}, {1, 20, 0, 40, 8}, {2, 0, 0, 40, 4}, {3, 0, 4, 40, 8}, {7, 0, 0, 20, 8}};
  for (const auto& b : bars) {
    dev->ClearDraws();
    CallBuiltin("draw_healthbar", {Real(0), Real(0), Real(40), Real(8), Real(50), Real(0), Real(0), Real(0),
                                   Real(b.direction), Real(1), Real(0)});
    const auto v = AllVertices<TV24>(Flushed());
    ASSERT_EQ(v.size(), 12u) << b.direction;
    EXPECT_FLOAT_EQ(v[6].x, b.left) << b.direction;
    EXPECT_FLOAT_EQ(v[6].y, b.top) << b.direction;
    EXPECT_FLOAT_EQ(v[8].x, b.right + 1.01f) << b.direction;  // the second corner takes the offset
    EXPECT_FLOAT_EQ(v[8].y, b.bottom + 1.01f) << b.direction;
  }
  // No back, no border, amount 0: nothing.
  dev->ClearDraws();
  CallBuiltin("draw_healthbar", {Real(0), Real(0), Real(40), Real(8), Real(0), Real(0), Real(0), Real(0), Real(0),
                                 Real(0), Real(0)});
  EXPECT_TRUE(Flushed().empty());

  dev->ClearDraws();
  CallBuiltin("draw_line_width", {Real(0), Real(0), Real(10), Real(0), Real(4)});
  auto line = AllVertices<TV16>(Flushed());
  const float quad[6][2] = {{1, 3}, {11, 3}, {11, -1}, {11, -1}, {1, -1}, {1, 3}};
  ASSERT_EQ(line.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(line[i].x, quad[i][0]) << i;
    EXPECT_FLOAT_EQ(line[i].y, quad[i][1]) << i;
  }

  dev->ClearDraws();
  CallBuiltin("draw_arrow", {Real(0), Real(0), Real(20), Real(0), Real(5)});
  const auto head = AllVertices<TV24>(Flushed());
  ASSERT_EQ(head.size(), 5u);  // the shaft's two, then the head's three
  const float tri[3][2] = {{16, 1 + 5.0f / 3}, {21, 1}, {16, 1 - 5.0f / 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(head[2 + i].x, tri[i][0], 1e-4) << i;
    EXPECT_NEAR(head[2 + i].y, tri[i][1], 1e-4) << i;
  }

  CallBuiltin("draw_set_alpha", {Real(1)});
  for (double up : {1.0, 0.0}) {
    dev->ClearDraws();
    CallBuiltin("draw_button", {Real(0), Real(0), Real(20), Real(20), Real(up)});
    const auto b = AllVertices<TV24>(Flushed());
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(b[0].colour, up ? 0xFFFFFFFFu : 0xFF808080u) << up;
    EXPECT_EQ(b[3].colour, up ? 0xFF808080u : 0xFFFFFFFFu) << up;
    EXPECT_EQ(b[6].colour, 0xFF0000FFu) << up;  // the draw colour (red)
    EXPECT_FLOAT_EQ(b[6].x, 2) << up;
  }
}

TEST_F(DrawingBuiltins, PrimitivesAndTheirTextures) {
  // The drawing primitives raise through the graphics error sink.
  CapturedDebug().clear();
  CallBuiltin("draw_primitive_begin_texture", {Real(4), Real(5)});
  EXPECT_TRUE(Logged("ERR:Illegal texture supplied."));
  // A large number that no getter handed out is not an entry either.
  CapturedDebug().clear();
  CallBuiltin("draw_primitive_begin_texture", {Real(4), Real(123456789)});
  EXPECT_TRUE(Logged("ERR:Illegal texture supplied."));
  // An entry handed out by sprite_get_texture maps u = 1 to the frame's right edge on its page.
  SpriteErrors().clear();
  const RValue tex = CallBuiltin("sprite_get_texture", {Real(0), Real(1)});
  EXPECT_EQ(tex.kind, VALUE_PTR);
  CallBuiltin("draw_primitive_begin_texture", {Real(4), tex});
  for (int i = 0; i < 3; ++i) CallBuiltin("draw_vertex_texture", {Real(i), Real(0), Real(1), Real(1)});
  EXPECT_TRUE(SpriteErrors().empty());
  dev->ClearDraws();
  CallBuiltin("draw_primitive_end", {});
  CallBuiltin("draw_primitive_end", {});  // the store stays: drawn twice
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);  // frame 1 spans u 0.25 .. 0.5
  EXPECT_FLOAT_EQ(v[3].u, 0.5f);
  // Untextured: the draw colour, or the vertex colour with its own alpha.
  CallBuiltin("draw_primitive_begin", {Real(2)});
  CallBuiltin("draw_vertex", {Real(0), Real(0)});
  CallBuiltin("draw_vertex_colour", {Real(5), Real(0), Real(0xFF00), Real(0.5)});
  dev->ClearDraws();
  CallBuiltin("draw_primitive_end", {});
  const auto line = Drawn();
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0].colour, 0xFF0000FFu);
  EXPECT_EQ(line[1].colour, 0x7F00FF00u);
}

TEST_F(DrawingBuiltins, SpriteKindRefusals) {
  const struct {
    const char* name;
    size_t argc;
    bool refusesVector;
  } forms[] = {{"draw_sprite_general", 16, true},       {"draw_sprite_part", 8, true},
               {"draw_sprite_part_ext", 12, true},      {"draw_sprite_pos", 11, true},
               {"draw_sprite_stretched", 6, false},     {"draw_sprite_stretched_ext", 8, false}};
  CSprite* s = Sprite_GetByIndex(0);
  for (const auto& f : forms) {
    for (int32_t kind : {int32_t(SPRITE_SWF), int32_t(SPRITE_SKELETON)}) {
      s->type = kind;
      SpriteErrors().clear();
      dev->ClearDraws();
      std::vector<RValue> args(f.argc, Real(1));
      args[0] = Real(0);
      CallBuiltin(f.name, args);
      std::string expected;
      if (kind == SPRITE_SKELETON)
        expected = std::string(f.name) + ": not supported for skeleton based sprites";
      else if (f.refusesVector)
        expected = std::string(f.name) + ": not supported for vector sprites";
      EXPECT_EQ(LastError(), expected) << f.name << " " << kind;
      EXPECT_TRUE(Drawn().empty()) << f.name;
    }
  }
  s->type = SPRITE_BITMAP;
  // Missing sprites.
  SpriteErrors().clear();
  CallBuiltin("draw_sprite", {Real(9), Real(0), Real(0), Real(0)});
  EXPECT_EQ(LastError(), "Unable to render sprite 9\n");
  CallBuiltin("draw_sprite_pos", std::vector<RValue>(11, Real(9)));
  EXPECT_EQ(LastError(), "Trying to draw non-existing sprite.");
  SpriteErrors().clear();
  Builtin_DrawSprite(nullptr, 7, 0, 0, 0);
  EXPECT_EQ(LastError(), "Unable to render sprite 7\n");
  SpriteErrors().clear();
  EXPECT_EQ(Builtin_DrawSpriteExt(nullptr, 8, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1), 0);
  EXPECT_EQ(LastError(), "Unable to render sprite 8\n");
  // Degenerate and roomless forms draw nothing and raise nothing.
  SpriteErrors().clear();
  dev->ClearDraws();
  CallBuiltin("draw_sprite_stretched", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(10)});
  CRoom* room = g_RunRoom;
  g_RunRoom = nullptr;
  CallBuiltin("draw_sprite_tiled", {Real(99), Real(0), Real(0), Real(0)});
  CallBuiltin("draw_surface_tiled", {Real(99), Real(0), Real(0)});
  g_RunRoom = room;
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(SpriteErrors().empty());
}

TEST_F(DrawingBuiltins, FramesAndTheDrawingInstance) {
  auto* inst = new CInstance(10, 10, 100001, -1, false);
  GC_AddPermanentRoot(inst);
  inst->sprite_index = 0;
  inst->image_index = 2;
  // A negative subimage from an instance takes its image index; from no instance it wraps.
  dev->ClearDraws();
  CallBuiltin("draw_sprite", {Real(0), Real(-1), Real(20), Real(20)}, inst);
  CallBuiltin("draw_sprite", {Real(0), Real(-1), Real(20), Real(20)});
  auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);
  EXPECT_FLOAT_EQ(v[6].u, 0.75f);
  // draw_self adds the pending advance once: frame 3, then frame 2.
  inst->pendingImageAdvance = 1;
  dev->ClearDraws();
  CallBuiltin("draw_self", {}, inst);
  CallBuiltin("draw_self", {}, inst);
  v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].u, 0.75f);
  EXPECT_FLOAT_EQ(v[6].u, 0.5f);
  EXPECT_EQ(Run_GetDrawingInstance(), nullptr);
  // A struct as self draws nothing: it has no sprite_index to read.
  KZObjectBase* plain = Struct_NewPlain();
  GC_AddPermanentRoot(plain);
  dev->ClearDraws();
  CallBuiltin("draw_self", {}, static_cast<CInstance*>(plain));
  Builtin_DrawSelf(static_cast<CInstance*>(plain));
  // The same with instance fields that would name a sprite: the kind alone decides.
  inst->objectKind = OBJECT_KIND_STRUCT;
  CallBuiltin("draw_self", {}, inst);
  inst->objectKind = OBJECT_KIND_INSTANCE;
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(Run_GetDrawingInstance(), nullptr);
  GC_RemovePermanentRoot(plain);
  // The _ext forms put the previous drawing instance back.
  Run_SetDrawingInstance(inst);
  CallBuiltin("draw_sprite_ext", {Real(1), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0), Real(0xFFFFFF), Real(1)},
              inst);
  EXPECT_EQ(Run_GetDrawingInstance(), inst);
  Run_SetDrawingInstance(nullptr);
  EXPECT_TRUE(SpriteErrors().empty());
}

TEST_F(DrawingBuiltins, SurfaceChecks) {
  CallBuiltin("surface_create", {Real(0), Real(10)});
  EXPECT_EQ(LastError(), "Can't create a surface with either a width or height with a value less than or equal to zero");
  CallBuiltin("surface_create", {Real(8), Real(8), Real(8)});
  EXPECT_EQ(LastError(), "Surface can't be created with format 8\n");
  // Past the device's largest texture: no surface (the reference of id -1) and no error; a bad
  // format is still refused first.
  SpriteErrors().clear();
  const RValue huge = CallBuiltin("surface_create", {Real(Graphics_GetMaxTextureSize() + 1), Real(8)});
  ASSERT_EQ(huge.kind, VALUE_REF);
  EXPECT_EQ(int32_t(huge.v64), -1);
  EXPECT_EQ(Num(CallBuiltin("surface_exists", {huge})), 0);
  EXPECT_TRUE(SpriteErrors().empty());
  CallBuiltin("surface_create", {Real(Graphics_GetMaxTextureSize() + 1), Real(8), Real(8)});
  EXPECT_EQ(LastError(), "Surface can't be created with format 8\n");
  SpriteErrors().clear();
  const RValue s = CallBuiltin("surface_create", {Real(8), Real(4)});
  ASSERT_EQ(s.kind, VALUE_REF);
  EXPECT_EQ(uint64_t(s.v64) >> 32, 0x8000004u);
  EXPECT_EQ(Num(CallBuiltin("surface_get_format", {s})), 6);
  EXPECT_EQ(Num(CallBuiltin("surface_get_width", {s})), 8);
  EXPECT_EQ(Num(CallBuiltin("surface_get_height", {s})), 4);
  for (int stage = 0; stage < 4; ++stage)
    EXPECT_EQ(Num(CallBuiltin("surface_get_target_ext", {Real(stage)})), -1) << stage;
  EXPECT_EQ(Num(CallBuiltin("surface_get_target_ext", {Real(4)})), -1);
  // In use: neither freed nor resized.
  EXPECT_EQ(Num(CallBuiltin("surface_set_target", {s})), 1);
  EXPECT_EQ(Num(CallBuiltin("surface_get_target", {})), double(int32_t(s.v64)));
  CallBuiltin("surface_free", {s});
  EXPECT_EQ(LastError(),
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
            "stack.");
  EXPECT_EQ(Num(CallBuiltin("surface_exists", {s})), 1);
  EXPECT_EQ(Num(CallBuiltin("surface_reset_target", {})), 1);
  // The stack holds 17 levels.
  SpriteErrors().clear();
  CapturedDebug().clear();
  for (int i = 0; i < kSurfaceStackSize; ++i) EXPECT_EQ(Num(CallBuiltin("surface_set_target", {s})), 1) << i;
  EXPECT_EQ(Num(CallBuiltin("surface_set_target", {s})), 0);
  for (int i = 0; i < kSurfaceStackSize; ++i) CallBuiltin("surface_reset_target", {});
  EXPECT_EQ(Num(CallBuiltin("surface_get_target", {})), -1);
  const struct {
    double w, h;
    bool ok;
  } sizes[] = {{16, 16, true}, {0, 4, false}, {8193, 4, false}};
  for (const auto& z : sizes) {
    SpriteErrors().clear();
    const RValue r = CallBuiltin("surface_resize", {s, Real(z.w), Real(z.h)});
    EXPECT_EQ(LastError(), z.ok ? "" : "Invalid surface dimensions") << z.w;
    if (z.ok) {
      EXPECT_EQ(Num(CallBuiltin("surface_get_width", {s})), z.w);
    }
  }
  // Missing surfaces.
  SpriteErrors().clear();
  CallBuiltin("surface_free", {Undef()});
  CallBuiltin("surface_free", {s});
  EXPECT_TRUE(SpriteErrors().empty());
  EXPECT_EQ(Num(CallBuiltin("surface_exists", {s})), 0);
  EXPECT_EQ(Num(CallBuiltin("surface_get_width", {s})), -1);
  EXPECT_EQ(Num(CallBuiltin("surface_get_texture", {s})), -1);
  for (const char* name : {"draw_surface", "surface_getpixel", "surface_save"}) {
    SpriteErrors().clear();
    CallBuiltin(name, {s, Real(0), Real(0)});
    EXPECT_EQ(LastError(), "Trying to use non-existing surface.") << name;
  }
  CallBuiltin("surface_has_depth", {s});
  EXPECT_EQ(LastError(), "surface_has_depth() - surface does not exist!");
  CallBuiltin("surface_resize", {s, Real(4), Real(4)});
  EXPECT_EQ(LastError(), "Surface does not exist");
  // The application surface before the first frame has made it: the resize waits for it, and the
  // size asked for is the one reported meanwhile.
  RValue app = s;
  app.v64 = int64_t((uint64_t(s.v64) & 0xFFFFFFFF00000000u) | uint32_t(kNoApplicationSurface));
  SpriteErrors().clear();
  EXPECT_EQ(Num(CallBuiltin("surface_resize", {app, Real(3440), Real(1440)})), 1);
  EXPECT_TRUE(SpriteErrors().empty());
  EXPECT_EQ(Num(CallBuiltin("surface_get_width", {app})), 3440);
  CallBuiltin("surface_create_ext", {Str("x"), Real(4), Real(4)});
  EXPECT_EQ(LastError(), "surface_create_ext() not supported");
  // Only rgba8 surfaces are saved.
  const RValue r8 = CallBuiltin("surface_create", {Real(4), Real(4), Real(12)});
  SpriteErrors().clear();
  CallBuiltin("surface_save", {r8, Str("x.png")});
  EXPECT_EQ(LastError(), "F_SurfaceSave: surface format is surface_r8unorm but must be surface_rgba8unorm");
  SpriteErrors().clear();
  CallBuiltin("surface_save_part", {r8, Str("x.png"), Real(0), Real(0), Real(2), Real(2)});
  EXPECT_EQ(LastError(), "F_SurfaceSavePart: surface format is surface_r8unorm but must be surface_rgba8unorm");
  // Every other form that takes a surface refuses the freed one and draws nothing; a copy needs
  // both of its surfaces.
  const RValue one = Real(1);
  const struct {
    const char* name;
    std::vector<RValue> args;
  } missing[] = {
      {"draw_surface_ext", {s, one, one, one, one, one, one, one}},
      {"draw_surface_general", {s, one, one, one, one, one, one, one, one, one, one, one, one, one, one}},
      {"draw_surface_part", {s, one, one, one, one, one, one}},
      {"draw_surface_part_ext", {s, one, one, one, one, one, one, one, one, one, one}},
      {"draw_surface_stretched", {s, one, one, one, one}},
      {"draw_surface_stretched_ext", {s, one, one, one, one, one, one}},
      {"surface_getpixel_ext", {s, one, one}},
      {"surface_save_part", {s, Str("x.png"), one, one, one, one}},
      {"surface_copy", {s, one, one, r8}},
      {"surface_copy", {r8, one, one, s}},
      {"surface_copy_part", {s, one, one, r8, one, one, one, one}},
      {"surface_copy_part", {r8, one, one, s, one, one, one, one}},
  };
  for (const auto& m : missing) {
    SpriteErrors().clear();
    dev->ClearDraws();
    CallBuiltin(m.name, m.args);
    EXPECT_EQ(LastError(), "Trying to use non-existing surface.") << m.name;
    EXPECT_TRUE(Flushed().empty()) << m.name;
  }
  CallBuiltin("surface_free", {r8});
  // The depth option: disabling it is reported back, and it comes back on.
  CallBuiltin("surface_depth_disable", {Real(1)});
  EXPECT_EQ(Num(CallBuiltin("surface_get_depth_disable", {})), 1);
  CallBuiltin("surface_depth_disable", {Real(0)});
  EXPECT_EQ(Num(CallBuiltin("surface_get_depth_disable", {})), 0);
}

TEST_F(DrawingBuiltins, TexelsAsValues) {
  const struct {
    uint32_t format;
    std::vector<uint8_t> bytes;
    double real;
    std::vector<double> array;
  } cases[] = {
      {6, {1, 2, 3, 4}, double(0x04030201u), {}},
      {11, {0x00, 0xFF}, double(0xFF0000FFu), {}},  // texel 0xFF00: alpha and red full
      {12, {200}, 200, {}},
      {13, {0x34, 0x12}, double(0x1234), {}},
      {9, {0x00, 0x3C}, 0, {1, 0, 0, 0}},  // half 1.0
      {14, {0x00, 0x3C, 0x00, 0x40, 0x00, 0x00, 0x00, 0xBC}, 0, {1, 2, 0, -1}},
  };
  for (const auto& c : cases) {
    RValue out;
    ASSERT_EQ(Texel_ToValue(&out, c.bytes.data(), c.format), 1) << c.format;
    if (c.array.empty())
      EXPECT_DOUBLE_EQ(out.val, c.real) << c.format;
    else
      EXPECT_EQ(Reals(out), c.array) << c.format;
    RValue_Free(&out);
  }
  RValue out;
  const uint8_t any[4] = {1, 2, 3, 4};
  EXPECT_EQ(Texel_ToValue(&out, any, 7), -1);
  EXPECT_EQ(out.kind, VALUE_REAL);
  EXPECT_EQ(out.val, 0);
  // Array builders.
  Array_CreateFromReals(&out, 0, nullptr);
  EXPECT_EQ(Array_GetValueLength(&out), 0);
  RValue undef;
  EXPECT_EQ(Array_GetValueLength(&undef), -1);
  Array_AppendValue(&undef, &out);
  EXPECT_EQ(undef.kind, VALUE_UNDEFINED);
  const RValue s = Str("x");
  Array_AppendValue(&out, &s);
  ASSERT_EQ(Array_GetValueLength(&out), 1);
  EXPECT_EQ(out.arr->items[0].kind, VALUE_STRING);
  const ValuePair pairs[] = {{1.5, nullptr}, {0, "t"}};
  Array_CreateFromPairs(&out, 2, pairs);
  ASSERT_EQ(Array_GetValueLength(&out), 2);
  EXPECT_EQ(out.arr->items[0].val, 1.5);
  EXPECT_EQ(out.arr->items[1].kind, VALUE_STRING);
  RValue_Free(&out);
}

TEST_F(DrawingBuiltins, UVsAndTextureScale) {
  // Frame k of the strip: [k/4, 0, (k+1)/4, 1, 0, 0, 1, 1]; subimage 5 wraps to 1, -1 from no instance to 3.
  EXPECT_EQ(Reals(CallBuiltin("sprite_get_uvs", {Real(0), Real(5)})),
            (std::vector<double>{0.25, 0, 0.5, 1, 0, 0, 1, 1}));
  EXPECT_EQ(Reals(CallBuiltin("sprite_get_uvs", {Real(0), Real(-1)})),
            (std::vector<double>{0.75, 0, 1, 1, 0, 0, 1, 1}));
  Sprite_GetByIndex(1)->type = SPRITE_SKELETON;
  CallBuiltin("sprite_get_uvs", {Real(1), Real(0)});
  EXPECT_EQ(LastError(), "sprite_get_uvs: not supported for vector sprites");
  CallBuiltin("sprite_get_texture", {Real(1), Real(0)});
  EXPECT_EQ(LastError(), "sprite_get_texture: not supported for skeleton based sprites");
  Sprite_GetByIndex(1)->type = SPRITE_BITMAP;
  CallBuiltin("sprite_get_texture", {Real(7), Real(0)});
  EXPECT_EQ(LastError(), "Trying to get texture from non-existing sprite.");
  // A texture index (no entry) has the default UVs; an entry's value its own.
  EXPECT_EQ(Reals(CallBuiltin("texture_get_uvs", {Real(0)})), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
  const RValue tex = CallBuiltin("sprite_get_texture", {Real(0), Real(2)});
  EXPECT_EQ(Reals(CallBuiltin("texture_get_uvs", {tex})), (std::vector<double>{0.5, 0, 0.75, 1, 0, 0, 1, 1}));
  const double badScales[] = {3, 0, -4};
  for (double sc : badScales) {
    SpriteErrors().clear();
    CallBuiltin("texture_global_scale", {Real(sc)});
    EXPECT_EQ(LastError(), "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
  }
  EXPECT_EQ(Graphics_GetTextureGlobalScale(), 1);
  CallBuiltin("texture_global_scale", {Real(4)});
  EXPECT_EQ(Graphics_GetTextureGlobalScale(), 4);
  CallBuiltin("sprite_get_convex_hull", {Real(0), Real(1), Real(2)});
  EXPECT_EQ(LastError(), "sprite_get_convex_hull takes 1 or 2 parameters, called with 3\n");
  EXPECT_TRUE(Reals(CallBuiltin("sprite_get_convex_hull", {Real(42)})).empty());
}

// Bitmaps where '#' is opaque.
CBitmap32 BitmapOf(const std::vector<std::string>& rows) {
  const int32_t w = int32_t(rows[0].size()), h = int32_t(rows.size());
  CBitmap32 b(w, h, 0);
  std::fill(b.Pixels(), b.Pixels() + size_t(w) * size_t(h), 0u);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (rows[size_t(y)][size_t(x)] == '#') b.Pixels()[size_t(y) * size_t(w) + size_t(x)] = 0xFFFFFFFFu;
  return b;
}

TEST(ConvexHull, Cases) {
  const struct {
    std::vector<std::string> rows;
    int32_t max;
    std::vector<float> hull;
  } cases[] = {
      {{"....", "...."}, -1, {}},
      {{"....", ".#..", "...."}, -1, {1, 1}},
      {{"....", ".###", "...."}, -1, {3, 1, 1, 1}},  // the right end first
      // A rectangle: its corners from the bottom-right one, anticlockwise on screen.
      {{".....", ".###.", ".###.", "....."}, -1, {3, 2, 3, 1, 1, 1, 1, 2}},
      // Four points down to three: the shortest edge (bottom-right to top-right, length 1) merges.
      {{".....", ".###.", ".###.", "....."}, 3, {3, 1.5f, 1, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    const CBitmap32 b = BitmapOf(c.rows);
    EXPECT_EQ(Sprite_ConvexHull(b, 0, 0, float(b.GetWidth() - 1), float(b.GetHeight() - 1), c.max), c.hull)
        << c.rows.size() << " " << c.max;
  }
  // A manual box reaching outside the image scans only the image.
  const CBitmap32 b = BitmapOf({"##", "##"});
  EXPECT_EQ(Sprite_ConvexHull(b, -5, -5, 100, 100, -1), (std::vector<float>{1, 1, 1, 0, 0, 0, 0, 1}));
}

// A motion-planning grid draws each cell from its corner to the next cell's corner (neighbours
// overlap by the rectangle's one-pixel offset) in red or green with the draw alpha, and leaves the
// draw colour as it was.
TEST_F(DrawingBuiltins, MotionGridCells) {
  const int g = MPGrid_Create(8, 4, 2, 1, 16, 10);
  MPGrid_SetCell(g, 1, 0);
  GR_Draw_Set_Alpha(0.5);
  RValue r, a[1] = {Real(g)};
  F_MPGridDraw(r, nullptr, nullptr, 1, a);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  const struct { size_t i; float x, y; uint32_t colour; } cases[] = {
      {0, 8, 4, 0x7F008000u},  {2, 25.01f, 15.01f, 0x7F008000u},
      {6, 24, 4, 0x7F0000FFu}, {8, 41.01f, 15.01f, 0x7F0000FFu},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(v[c.i].x, c.x) << c.i;
    EXPECT_FLOAT_EQ(v[c.i].y, c.y) << c.i;
    EXPECT_EQ(v[c.i].colour, c.colour) << c.i;
  }
  EXPECT_EQ(GR_Draw_Get_Color() & 0xFFFFFFu, 0x0000FFu);
  MPGrid_DestroyAll();
}

}  // namespace
