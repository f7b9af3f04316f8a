// Text on the GL device (EGL surfaceless): the built-in font; DejaVu Sans added at run time, aligned,
// with a gradient and transformed; and a writer-built SDF font with an outline and a drop shadow.
// Each frame is checked where the rules put ink (per channel within kTolerance, read from the frame
// without our metrics) and compared whole with its reference picture in tests/data/text_gl/ (a
// regression guard; KZ_UPDATE_EXPECTED=1 rewrites it).
#include <gtest/gtest.h>

#include <memory>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "font/FontFixture.h"
#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/DrawState.h"
#include "runner/sprite/Primitives.h"
#include "tools/datawin/FontRaster.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 320, H = 200;

struct Rgb {
  int r, g, b;
};

class TextGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    previous_ = VM_SetErrorHandler([](const char*) {});
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    GR_Draw_ResetToDefaults();
    Variable_InitNameTables(0, 16);
    GC_Init();
    global_ = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global_, false);
    ASSERT_TRUE(Start_Frame());
    Graphics_SetViewArea(0, 0, float(W), float(H), 0);
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    GR_Text_Reset();
    Font_ResetTable();
    Shader_FreeAll();
    Sprite_ResetTable();
    GC_Shutdown();
    End_Frame(false);
    Texture_FreeAll();
    EmbeddedImage_Clear();
    Game_Unload();
    Path_FreeAll();
    Object_FreeAll();
    Room_Free();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    VM_SetErrorHandler(previous_);
    GR_Draw_ResetToDefaults();
  }
  bool Load(const kztools::CGame& game) {
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    Game_Unload();
    DataFile_SetImageCopy(bytes.data(), uint32_t(bytes.size()));
    return Code_Load(DataImage_Start(), DataImage_Size()) && LoadGameData();
  }
  void Read(const char* name) {
    VertexBuilder_Flush();
    px = Graphics_ReadScreen(0, 0, W, H);
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    const std::string got = std::string(KZ_TEST_BINARY_DIR) + "/" + name + ".png";
    const std::string ref = std::string(KZ_SOURCE_DIR) + "/tests/data/text_gl/" + name + ".png";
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
  Rgb At(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  bool Lit(int x, int y) const {
    const Rgb c = At(x, y);
    return c.r + c.g + c.b > 3 * 40;
  }
  // The lit columns' extent [left, right] within the rows [top, bottom]; left > right when none.
  std::pair<int, int> LitColumns(int top, int bottom) const {
    int left = W, right = -1;
    for (int y = top; y <= bottom; ++y)
      for (int x = 0; x < W; ++x)
        if (Lit(x, y)) left = std::min(left, x), right = std::max(right, x);
    return {left, right};
  }

  std::vector<uint8_t> px;

 private:
  VMErrorHandler previous_ = nullptr;
  KZObjectBase* global_ = nullptr;
  bool started_ = false;
};

// The built-in font: readable glyphs of the whole printable range.
TEST_F(TextGL, BuiltinFont) {
  GR_Text_SetFont(-1);
  GR_Text_Draw(8, 8, "Hello, world! 0123456789", -1, -1);
  std::string ascii;
  for (char c = 32; c < 127; ++c) ascii += c;
  GR_Text_Draw(8, 40, ascii.substr(0, 32).c_str(), -1, -1);
  GR_Text_Draw(8, 60, ascii.substr(32, 32).c_str(), -1, -1);
  GR_Text_Draw(8, 80, ascii.substr(64).c_str(), -1, -1);
  GR_Draw_Set_Color(0x00FFFF);
  GR_Text_Draw(8, 110, "draw colour: yellow", -1, -1);
  Read("builtin");
  // Ink only where text was drawn; 24 characters of 9 pixels on the first line.
  const auto first = LitColumns(8, 24);
  EXPECT_GE(first.first, 8);
  EXPECT_LE(first.second, 8 + 24 * 9);
  EXPECT_GT(first.second, 8 + 22 * 9);
  EXPECT_EQ(LitColumns(130, H - 1).second, -1);
  bool yellow = false;
  for (int x = 8; x < 180 && !yellow; ++x)
    for (int y = 110; y < 126 && !yellow; ++y) {
      const Rgb c = At(x, y);
      yellow = c.r > 200 && c.g > 200 && c.b < 40;
    }
  EXPECT_TRUE(yellow);
}

// DejaVu Sans from the system's fonts: left, centre and right aligned on x = 160; a red-to-blue
// gradient; a line turned a quarter.
TEST_F(TextGL, FileFontAlignedGradientTransformed) {
  const int32_t font = Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127);
  ASSERT_GE(font, 0);
  GR_Text_SetFont(font);
  GR_Draw_Line(160, 0, 160, 4);  // a marker above the aligned lines
  GR_Text_SetHAlign(TEXT_LEFT);
  GR_Text_Draw(160, 8, "Left", -1, -1);
  GR_Text_SetHAlign(TEXT_CENTRE);
  GR_Text_Draw(160, 32, "Centred", -1, -1);
  GR_Text_SetHAlign(TEXT_RIGHT);
  GR_Text_Draw(160, 56, "Right", -1, -1);
  GR_Text_SetHAlign(TEXT_LEFT);
  GR_Text_DrawColour(20, 90, "MMMMMMMM", -1, -1, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1);
  GR_Text_DrawTransformed(280, 190, "Up", -1, -1, 2, 2, 90);
  Read("file_font");
  const auto left = LitColumns(10, 26), centre = LitColumns(34, 50), right = LitColumns(58, 74);
  EXPECT_GE(left.first, 160);
  EXPECT_LT(left.first, 164);
  EXPECT_LE(right.second, 161);
  EXPECT_GT(right.second, 155);
  EXPECT_NEAR((centre.first + centre.second) / 2.0, 160, 3);
  // The gradient: red at the left of the line, blue at its right.
  Rgb l{0, 0, 0}, r{0, 0, 0};
  const auto g = LitColumns(92, 108);
  for (int y = 92; y <= 108; ++y) {
    const Rgb a = At(g.first + 3, y), b = At(g.second - 3, y);
    if (a.r > l.r) l = a;
    if (b.b > r.b) r = b;
  }
  EXPECT_GT(l.r, l.b + 100);
  EXPECT_GT(r.b, r.r + 100);
  // Turned a quarter counter-clockwise: the text runs up the screen, taller than wide, its glyphs'
  // tops towards the left, so the line lies right of its origin x = 280.
  const auto up = LitColumns(120, H - 1);
  int top = H, bottom = -1;
  for (int y = 120; y < H; ++y)
    for (int x = 250; x < W; ++x)
      if (Lit(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GT(bottom - top, up.second - up.first);
  EXPECT_GE(up.first, 279);
  EXPECT_LE(bottom, 190);
}

// An SDF font from the writer: white core, red outline, a blue drop shadow moved right and down,
// drawn first (the core covers it).
TEST_F(TextGL, SdfOutlineAndDropShadow) {
  kztools::SRasterOptions o;
  o.size = 24;
  o.first = 32;
  o.last = 127;
  o.sdfSpread = 8;
  kztools::SRasterFont r;
  std::string err;
  ASSERT_TRUE(kztools::Font_Rasterise(ReadFileBytes(kDejaVuSans), o, r, err)) << err;
  kztools::CGame g = GameWithTextures();
  kztools::STexture t;
  kztools::Png_EncodeRGBA(r.rgba, r.pageWidth, r.pageHeight, t.image);
  t.width = r.pageWidth;
  t.height = r.pageHeight;
  g.textures.push_back(t);
  kztools::SPageEntry e;
  e.srcW = e.drawW = e.frameW = int16_t(r.pageWidth);
  e.srcH = e.drawH = e.frameH = int16_t(r.pageHeight);
  g.pageEntries.push_back(e);
  kztools::SFont f;
  f.name = "fnt_sdf";
  f.fontName = "DejaVu Sans";
  f.size = 24;
  f.sdfSpread = 8;
  f.lineHeight = r.lineHeight;
  f.ascender = r.ascender;
  f.pageEntry = 0;
  for (const auto& rg : r.glyphs) {
    kztools::SFontGlyph fg;
    fg.code = rg.code;
    fg.x = rg.x, fg.y = rg.y, fg.w = rg.w, fg.h = rg.h, fg.shift = rg.shift, fg.offset = rg.offset;
    fg.yOffset = rg.yOffset;
    fg.kerning = rg.kerning;
    f.glyphs.push_back(fg);
  }
  g.fonts.push_back(f);
  ASSERT_TRUE(Load(g));
  ROzovAV* font = Font_GetByIndex(0);
  ASSERT_TRUE(font && font->sdf);
  FontEffectParams& fx = font->effects;
  fx.enabled = true;
  fx.outlineEnable = true;
  fx.outlineDistance = 3;
  fx.outlineColour = 0x0000FF;
  fx.dropShadowEnable = true;
  fx.dropShadowOffsetX = 6;
  fx.dropShadowOffsetY = 6;
  fx.dropShadowColour = 0xFF0000;
  fx.dropShadowSoftness = 4;
  GR_Text_SetFont(0);
  GR_Text_DrawTransformed(20, 20, "I SDF", -1, -1, 3, 3, 0);
  GR_Text_Draw(20, 150, "small SDF text", -1, -1);
  Read("sdf");
  // Along a row through the stem of the large I: outline (red), core (white), outline, shadow (blue).
  const int y = 70;
  int x = 0;
  while (x < 120 && !Lit(x, y)) ++x;
  ASSERT_LT(x, 120);
  const Rgb edge = At(x + 1, y);
  EXPECT_GT(edge.r, edge.g + 60) << "outline at " << x;
  int core = x;
  while (core < 120 && !(At(core, y).r > 200 && At(core, y).g > 200 && At(core, y).b > 200)) ++core;
  ASSERT_LT(core, 120) << "no white core";
  int after = core;
  while (after < 120 && At(after, y).g > 200) ++after;
  bool outline = false, shadow = false;
  for (int k = after; k < after + 20 && k < W; ++k) {
    const Rgb c = At(k, y);
    outline = outline || (c.r > 150 && c.b < 100);
    shadow = shadow || (outline && c.b > 100 && c.r < 100);
  }
  EXPECT_TRUE(outline);
  EXPECT_TRUE(shadow);
}

}  // namespace
