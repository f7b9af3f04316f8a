// Sprites on the GL device (EGL surfaceless): every CSprite::Draw* form and the nine-slice tile
// modes drawn into a frame whose texels are checked where the placement rules put them (per channel
// within kTolerance) and which is compared whole with its reference picture in
// tests/data/sprite_gl/ (a regression guard; KZ_UPDATE_EXPECTED=1 rewrites it); and the building
// operations that read frames back from the GPU (generating bitmaps, merging, duplicating, the
// placeholder image).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "common/SpriteBuilders.h"
#include "gpu/GpuTestPng.h"
#include "graphics/TextureFixture.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/TextureReadback.h"
#include "runner/sprite/Primitives.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 320, H = 200;

std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kYellow{255, 255, 0}, kGrey{128, 128, 128};

// Pixels of a w x h image, each from a function of (x, y).
template <class F>
std::vector<uint8_t> Image(int w, int h, F colour) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<uint8_t, 4> c = colour(x, y);
      std::copy(c.begin(), c.end(), px.begin() + (size_t(y) * size_t(w) + size_t(x)) * 4);
    }
  return px;
}
std::array<uint8_t, 4> Opaque(Rgb c) { return {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255}; }

class SpriteGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    Errors().clear();
    previous_ = VM_SetErrorHandler([](const char* m) { Errors().push_back(m); });
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    GR_Draw_Init_Circle_Tables();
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
  static void AddPage(kztools::CGame& g, const std::vector<uint8_t>& rgba, int w, int h) {
    kztools::STexture t;
    t.image = PngOf(rgba, uint32_t(w), uint32_t(h));
    t.width = uint32_t(w);
    t.height = uint32_t(h);
    g.textures.push_back(t);
  }
  static kztools::SPageEntry Entry(int texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, int fw,
                                   int fh) {
    kztools::SPageEntry e;
    e.srcX = int16_t(sx), e.srcY = int16_t(sy), e.srcW = int16_t(sw), e.srcH = int16_t(sh);
    e.drawX = int16_t(dx), e.drawY = int16_t(dy), e.drawW = int16_t(dw), e.drawH = int16_t(dh);
    e.frameW = int16_t(fw), e.frameH = int16_t(fh);
    e.texture = uint16_t(texture);
    return e;
  }
  static kztools::SSprite SpriteOf(const char* name, std::vector<int32_t> frames, int w, int h, int ox = 0, int oy = 0) {
    kztools::SSprite s;
    s.name = name;
    s.width = w, s.height = h;
    s.bboxRight = w - 1, s.bboxBottom = h - 1;
    s.originX = ox, s.originY = oy;
    s.frames = std::move(frames);
    return s;
  }
  // Reads the frame, keeps it in the build folder and compares it with the reference picture.
  void Read(const char* name) {
    VertexBuilder_Flush();
    px = Graphics_ReadScreen(0, 0, W, H);
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    const std::string got = std::string(KZ_TEST_BINARY_DIR) + "/" + name + ".png";
    const std::string ref = std::string(KZ_SOURCE_DIR) + "/tests/data/sprite_gl/" + name + ".png";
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
  void ExpectAt(const char* what, int x, int y, Rgb c) {
    const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
    EXPECT_NEAR(p[0], c.r, kTolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[1], c.g, kTolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[2], c.b, kTolerance) << what << " at " << x << "," << y;
  }
  // A frame's bitmap pixel as 0xAARRGGBB.
  static uint32_t At(const CBitmap32* b, int x, int y) { return b->Pixel(x, y); }

  std::vector<uint8_t> px;

 private:
  VMErrorHandler previous_ = nullptr;
  KZObjectBase* global_ = nullptr;
  bool started_ = false;
};

// A 32 x 32 page of four quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right; the sprite has origin (16, 16).
TEST_F(SpriteGL, EveryDrawForm) {
  kztools::CGame g = GameWithTextures();
  AddPage(g, Image(32, 32, [](int x, int y) { return Opaque(y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite)); }), 32, 32);
  g.pageEntries.push_back(Entry(0, 0, 0, 32, 32, 0, 0, 32, 32, 32, 32));
  g.sprites = {SpriteOf("spr_quad", {0}, 32, 32, 16, 16)};
  ASSERT_TRUE(Load(g));
  CSprite* s = Sprite_GetByIndex(0);
  s->Draw(0, 30, 30, 1, 1, 0, 0xFFFFFF, 1);             // plain, about the origin
  s->Draw(0, 90, 30, 1.5f, 0.75f, 0, 0xFFFFFF, 1);      // scaled
  s->Draw(0, 150, 30, -1, 1, 0, 0xFFFFFF, 1);           // mirrored
  s->Draw(0, 210, 30, 1, 1, 90, 0xFFFFFF, 1);           // a quarter turn counter-clockwise
  s->Draw(0, 270, 30, 1, 1, 0, 0x00FFFF, 1);            // tinted yellow (0xBBGGRR)
  s->Draw(0, 30, 90, 1, 1, 0, 0xFFFFFF, 0.5f);          // half transparent over black
  s->DrawSimple(0, 90, 90);                             // untransformed at the origin
  s->DrawStretched(0, 130, 74, 48, 24, 0xFFFFFF, 1);    // from its top-left corner
  s->DrawPart(0, 8, 8, 16, 16, 190, 74, 2, 2, 0xFFFFFF, 1);  // the middle 16 x 16, doubled
  s->DrawGeneral(0, 0, 0, 32, 32, 240, 74, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF, 1);  // red bottom
  s->DrawPos(0, 280, 74, 310, 80, 316, 106, 276, 100, 0xFFFFFF, 1);
  s->DrawTiled(0, 0, 150, 0.5f, 0.5f, true, false, 0, 0, float(W), float(H), 0xFFFFFF, 1);  // a row of tiles
  Read("draw_forms");
  ExpectAt("plain: red quadrant", 20, 20, kRed);
  ExpectAt("plain: green quadrant", 40, 20, kGreen);
  ExpectAt("plain: blue quadrant", 20, 40, kBlue);
  ExpectAt("plain: white quadrant", 40, 40, kWhite);
  ExpectAt("plain: outside", 48, 30, kBlack);
  ExpectAt("scaled: red reaches 90 - 24", 67, 20, kRed);
  ExpectAt("scaled: nothing at 90 - 25", 64, 20, kBlack);
  ExpectAt("scaled: bottom edge at 30 + 12", 100, 41, kWhite);
  ExpectAt("mirrored: green on the left", 140, 20, kGreen);
  ExpectAt("mirrored: red on the right", 160, 20, kRed);
  ExpectAt("turned: red at the bottom-left", 202, 38, kRed);
  ExpectAt("turned: green at the top-left", 202, 22, kGreen);
  ExpectAt("turned: blue at the bottom-right", 218, 38, kBlue);
  ExpectAt("tinted: white becomes yellow", 280, 40, kYellow);
  ExpectAt("tinted: blue becomes black", 260, 40, kBlack);
  ExpectAt("half alpha: red over black", 20, 80, Rgb{128, 0, 0});
  ExpectAt("simple: top-left at the origin-shifted place", 76, 76, kRed);
  ExpectAt("stretched: right end", 176, 96, kWhite);
  ExpectAt("part: the red corner of the middle", 192, 76, kRed);
  ExpectAt("part: the white corner of the middle", 220, 104, kWhite);
  // Corner colours interpolate over the two triangles: at (268.5, 76.5) the red bottom-right corner
  // weighs 2.5 / 32, at (268.5, 104.5) the white top-left one 1.5 / 32.
  ExpectAt("general: green, nearly untinted", 268, 76, Rgb{0, 235, 0});
  ExpectAt("general: white tinted nearly red", 268, 104, Rgb{255, 12, 12});
  ExpectAt("tiles: the second tile's red", 20, 152, kRed);
  ExpectAt("tiles: the last tile's white", 316, 164, kWhite);
}

// A 24 x 24 panel: 8-pixel borders (red corners, green edges), a centre of a white left half and a
// grey right half. Five panels of 64 x 48 with the centre and edges in modes 0 to 4.
TEST_F(SpriteGL, NineSliceTileModes) {
  kztools::CGame g = GameWithTextures();
  AddPage(g, Image(24, 24, [](int x, int y) {
            const bool bx = x < 8 || x >= 16, by = y < 8 || y >= 16;
            if (bx && by) return Opaque(kRed);
            if (bx || by) return Opaque(kGreen);
            return Opaque(x < 12 ? kWhite : kGrey);
          }), 24, 24);
  g.pageEntries.push_back(Entry(0, 0, 0, 24, 24, 0, 0, 24, 24, 24, 24));
  g.sprites = {SpriteOf("spr_panel", {0}, 24, 24)};
  ASSERT_TRUE(Load(g));
  CSprite* s = Sprite_GetByIndex(0);
  auto* ns = new CNineSliceData();
  ns->left = ns->top = ns->right = ns->bottom = 8;
  ns->enabled = true;
  s->SetNineSlice(ns);
  for (int mode = 0; mode < 5; ++mode) {
    for (int& m : ns->tileModes) m = mode;
    ns->cache.dirty = true;
    s->DrawStretched(0, 4 + mode * 64, 10, 56, 40, 0xFFFFFF, 1);
  }
  // A turned, tinted panel through Draw.
  for (int& m : ns->tileModes) m = 0;
  s->Draw(0, 160, 140, 3, 2, 30, 0xFFFF00, 1);
  Read("nineslice");
  // Stretch (x 4..60): corners 8 wide, centre 40 wide: white to 4 + 8 + 20, then grey.
  ExpectAt("stretch: corner", 6, 12, kRed);
  ExpectAt("stretch: top edge", 30, 12, kGreen);
  ExpectAt("stretch: centre white half", 25, 30, kWhite);
  ExpectAt("stretch: centre grey half", 40, 30, kGrey);
  // Repeat (x 68..124): 8-pixel tiles of 4 white and 4 grey from x 76.
  ExpectAt("repeat: first white", 77, 30, kWhite);
  ExpectAt("repeat: first grey", 81, 30, kGrey);
  ExpectAt("repeat: second white", 85, 30, kWhite);
  // Mirror (x 132..188): the second tile (x 148..156) runs grey then white.
  ExpectAt("mirror: first tile white", 141, 30, kWhite);
  ExpectAt("mirror: second tile grey first", 149, 30, kGrey);
  ExpectAt("mirror: second tile white last", 154, 30, kWhite);
  // Single (x 196..252): one 8 x 8 tile at the centre's top-left, the rest empty.
  ExpectAt("single: the tile", 205, 20, kWhite);
  ExpectAt("single: empty beside it", 230, 30, kBlack);
  ExpectAt("single: corner", 198, 12, kRed);
  // Hidden (x 260..316): a hole in the middle, the corners still drawn.
  ExpectAt("hidden: hole", 288, 30, kBlack);
  ExpectAt("hidden: corner", 262, 12, kRed);
}

// A trimmed entry reads back as its whole frame, transparent outside the trimmed block; a page
// stored at half size reads back through its scale.
TEST_F(SpriteGL, FramesReadBackFromTheirPages) {
  kztools::CGame g = GameWithTextures();
  AddPage(g, Image(16, 16, [](int x, int) { return Opaque(x < 8 ? kRed : kBlue); }), 16, 16);
  g.pageEntries.push_back(Entry(0, 0, 0, 8, 8, 4, 6, 8, 8, 16, 16));    // red block at (4, 6) of a 16 x 16 frame
  g.sprites = {SpriteOf("spr_trimmed", {0}, 16, 16)};
  ASSERT_TRUE(Load(g));
  std::unique_ptr<CBitmap32> b(Sprite_GetByIndex(0)->GenerateBitmapDataForFrame(0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), 16);
  EXPECT_EQ(b->GetHeight(), 16);
  EXPECT_EQ(At(b.get(), 4, 6), 0xFFFF0000u);
  EXPECT_EQ(At(b.get(), 11, 13), 0xFFFF0000u);
  EXPECT_EQ(At(b.get(), 3, 6), 0u);
  EXPECT_EQ(At(b.get(), 12, 13), 0u);
  EXPECT_EQ(At(b.get(), 4, 14), 0u);
  // The whole sprite: bitmaps for every frame; the automatic box from them.
  CSprite* s = Sprite_GetByIndex(0);
  s->bboxMode = BBOX_FULL;
  s->SetBBoxMode(BBOX_AUTOMATIC);
  EXPECT_EQ(s->bboxLeft, 4);
  EXPECT_EQ(s->bboxTop, 6);
  EXPECT_EQ(s->bboxRight, 11);
  EXPECT_EQ(s->bboxBottom, 13);
}

// A duplicate of a sprite whose page stores it at half size shows at the same size; one stored at
// double size (a ratio below 1) too; the copy owns its images.
TEST_F(SpriteGL, DuplicatesKeepTheirDisplayedSize) {
  kztools::CGame g = GameWithTextures();
  AddPage(g, Image(32, 32, [](int x, int y) { return Opaque((x / 2 + y / 2) % 2 ? kWhite : kBlue); }), 32, 32);
  g.pageEntries.push_back(Entry(0, 0, 0, 16, 16, 0, 0, 32, 32, 32, 32));  // 16 texels shown as 32
  g.pageEntries.push_back(Entry(0, 0, 0, 32, 32, 0, 0, 16, 16, 16, 16));  // 32 texels shown as 16
  g.sprites = {SpriteOf("spr_half", {0}, 32, 32), SpriteOf("spr_double", {1}, 16, 16)};
  ASSERT_TRUE(Load(g));
  const struct {
    int sprite, shown;
  } cases[] = {{0, 32}, {1, 16}};
  for (const auto& c : cases) {
    const int32_t copy = Sprite_Duplicate(c.sprite);
    ASSERT_GE(copy, 0);
    const CSprite* d = Sprite_GetByIndex(copy);
    ASSERT_EQ(d->entries.size(), 1u);
    EXPECT_TRUE(d->ownsEntries);
    EXPECT_EQ(d->bitmaps.size(), 1u);
    EXPECT_EQ(d->entries[0]->drawW, c.shown) << c.sprite;
    EXPECT_EQ(d->entries[0]->drawH, c.shown) << c.sprite;
    EXPECT_EQ(d->entries[0]->frameW, c.shown) << c.sprite;
    EXPECT_NE(d->entries[0]->page, Sprite_GetByIndex(c.sprite)->entries[0]->page);
  }
  // Drawn side by side, the half-size source and its copy cover the same pixels.
  Sprite_GetByIndex(0)->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  Sprite_GetByIndex(2)->Draw(0, 60, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  px = Graphics_ReadScreen(0, 0, W, H);
  for (int y = 8; y < 44; ++y)
    for (int x = 8; x < 44; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(px[(size_t(y) * W + x) * 4 + k], px[(size_t(y) * W + x + 50) * 4 + k], kTolerance) << x << "," << y;
}

// Merging a 32 x 32 sprite into a 64 x 64 sprite drawn from its own textures doubles the merged
// entries' draw offsets and sizes, over copies of the source's textures.
TEST_F(SpriteGL, MergingScalesTheMergedEntries) {
  const int32_t dest = Sprite_AddEmpty(), src = Sprite_AddEmpty();
  std::unique_ptr<CBitmap32> big(new CBitmap32(64, 64, 0x0000FF));
  std::unique_ptr<TBitmap> tb(big->ToTBitmap());
  CSprite* d = Sprite_GetByIndex(dest);
  d->CreateFromBitmap(tb.get(), false, false, false, true, 0, 0, true);
  for (CBitmap32* b : d->bitmaps) delete b;
  d->bitmaps.clear();  // drawn from its texture alone now
  std::unique_ptr<CBitmap32> small(Bitmap_FromRows(std::vector<std::string>(32, std::string(32, 'X'))));
  std::unique_ptr<TBitmap> ts(small->ToTBitmap());
  CSprite* s = Sprite_GetByIndex(src);
  s->CreateFromBitmap(ts.get(), false, false, false, true, 0, 0, true);
  s->entries[0]->drawX = 2;
  s->entries[0]->drawW = 30;
  d->AddFromSprite(s);
  ASSERT_EQ(d->frameCount, 2);
  ASSERT_EQ(d->entries.size(), 2u);
  EXPECT_EQ(d->entries[1]->drawX, 4);
  EXPECT_EQ(d->entries[1]->drawW, 60);
  EXPECT_EQ(d->entries[1]->drawH, 64);
  ASSERT_EQ(d->textures.size(), 2u);
  EXPECT_EQ(d->entries[1]->page, uint16_t(d->textures[1]));
  EXPECT_NE(d->textures[1], s->textures[0]);
  EXPECT_TRUE(Errors().empty());
  // The merged frame draws white from the copied texture.
  d->Draw(1, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
  Read("merged");
  ExpectAt("merged frame", 130, 130, kWhite);
  ExpectAt("left of its draw offset", 102, 130, kBlack);
}

TEST_F(SpriteGL, ThePlaceholderIsOneCircleFrame) {
  const int32_t i = Sprite_AddEmpty();
  GR_Draw_Set_Color(0x00FF00);
  EXPECT_EQ(Sprite_SetPlaceholderImage(i), i);
  const CSprite* s = Sprite_GetByIndex(i);
  EXPECT_EQ(s->frameCount, 1);
  EXPECT_EQ(s->width, 64);
  EXPECT_EQ(s->height, 64);
  EXPECT_STREQ(s->name, "__newsprite0");
  ASSERT_EQ(s->bitmaps.size(), 1u);
  EXPECT_EQ(s->bitmaps[0]->Pixel(32, 32), 0xFF00FF00u);
  EXPECT_EQ(s->bitmaps[0]->Pixel(1, 1) >> 24, 0u);
  EXPECT_EQ(Sprite_SetPlaceholderImage(99), -1);
}

}  // namespace
