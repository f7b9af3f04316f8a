// Textures, textured quads and primitives drawn on the GL device (EGL surfaceless): texels at places
// worked out from the shape and placement rules (per channel within kTolerance), block-compressed
// pages sampled at the mip level their size asks for, and each scene's whole frame against its
// reference picture in tests/data/graphics_gl/ (a regression guard; KZ_UPDATE_EXPECTED=1 rewrites
// it, and the frame is kept in the build folder either way).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/GLDevices.h"
#include "common/GpuAvailability.h"
#include "common/PngBuilder.h"
#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/object/Object.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/datafile/DataFile.h"
#include "runner/sprite/Primitives.h"
#include "tools/datawin/TextureEncode.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 320, H = 200;

std::vector<std::string>& Messages() {
  static std::vector<std::string> m;
  return m;
}

struct Rgb {
  int r, g, b;
};

class TexturesGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    Messages().clear();
    Graphics_SetMessageSink([](const char* t) { Messages().push_back(t); });
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    GR_Draw_Init_Circle_Tables();
    GR_Draw_ResetToDefaults();
    ASSERT_TRUE(Start_Frame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  }
  void TearDown() override {
    if (!GR_D3D_Device) return;
    End_Frame(false);
    Texture_FreeAll();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    Graphics_SetMessageSink(nullptr);
  }
  // Reads the frame, keeps it in the build folder and compares it with the reference picture.
  void Read(const char* name) {
    px = Graphics_ReadScreen(0, 0, W, H);
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    const std::string got = std::string(KZ_TEST_BINARY_DIR) + "/" + name + ".png";
    const std::string ref = std::string(KZ_SOURCE_DIR) + "/tests/data/graphics_gl/" + name + ".png";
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
  void ExpectAt(const char* what, int x, int y, Rgb c, int tolerance = kTolerance) {
    const uint8_t* p = &px[(size_t(y) * W + x) * 4];
    EXPECT_NEAR(p[0], c.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[1], c.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[2], c.b, tolerance) << what << " at " << x << "," << y;
  }
  std::vector<uint8_t> px;
};

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kYellow{255, 255, 0};
uint32_t Script(Rgb c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

// Shapes land where their rules put them: the primitive offset (1, 1), the whole-edge nudge, the
// circle tables at precisions 4, 24 and 64, round corners, the health bar's share and colours.
TEST_F(TexturesGL, PrimitivesScene) {
  GR_Draw_Set_Color(Script(kRed));
  GR_Draw_Rectangle(0, 0, 9, 9, false);  // covers 0 to 10.01
  GR_Draw_Set_Color(Script(kGreen));
  GR_Draw_Rectangle(14, 0, 23, 9, true);
  GR_Draw_Rectangle_Color(28, 0, 47, 19, Script(kRed), Script(kGreen), Script(kBlue), Script(kWhite), false);
  // Precision 4 is a diamond, 24 and 64 close to the circle.
  GR_Draw_Set_Color(Script(kYellow));
  GR_Draw_Set_Circle_Precision(4);
  GR_Draw_Circle(60, 10, 10, false);
  GR_Draw_Set_Circle_Precision(24);
  GR_Draw_Circle(84, 10, 10, false);
  GR_Draw_Set_Circle_Precision(64);
  GR_Draw_Circle(108, 10, 10, false);
  GR_Draw_Circle_Color(132, 10, 10, Script(kWhite), Script(kBlue), true);
  GR_Draw_Set_Circle_Precision(24);
  GR_Draw_Ellipse_Color(0, 30, 30, 45, Script(kBlue), Script(kGreen), false);
  GR_Draw_Set_Color(Script(kWhite));
  GR_Draw_Roundrect(36, 30, 65, 49, 16, 16, false);
  GR_Draw_Roundrect_Color(70, 30, 99, 49, 10, 10, Script(kRed), Script(kRed), true);
  GR_Draw_Set_Color(Script({128, 128, 255}));
  GR_Draw_Button(104, 30, 127, 49, 1);
  GR_Draw_Button(132, 30, 155, 49, 0);
  GR_Draw_Set_Color(Script(kGreen));
  GR_Draw_Arrow(0, 60, 40, 60, 10);
  GR_Draw_Line_Width_Color(50, 60, 90, 60, 6, Script(kRed), Script(kBlue));
  GR_Draw_Triangle_Color(100, 55, 130, 55, 100, 75, Script(kRed), Script(kGreen), Script(kBlue), false);
  GR_Draw_Triangle(135, 55, 155, 55, 135, 75, true);
  // Health bars of 40 x 8 at 0, 50 and 150 (back grey, min red, mid green, max blue).
  const uint32_t grey = Script({64, 64, 64});
  const double amounts[3] = {0, 50, 150};
  for (int i = 0; i < 3; ++i)
    GR_Draw_Healthbar(0, 80 + 12 * float(i), 39, 87 + 12 * float(i), amounts[i], grey, Script(kRed),
                      Script(kGreen), Script(kBlue), 0, true, true);
  // A textured script primitive: a 2 x 2 texture over a 32 x 32 fan, drawn without filtering.
  const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF};
  const int tex = Texture_CreateFromMemory(2, 2, reinterpret_cast<const uint8_t*>(texels), 16, 6);
  g_RenderStateManager.SetTexFilterAll(false);
  GR_Draw_Set_Color(Script(kWhite));  // vertex colours multiply the texels
  GR_Draw_Primitive_Begin(PR_TRIANGLEFAN, tex);
  GR_Draw_Vertex_Texture(60, 80, 0, 0);
  GR_Draw_Vertex_Texture(92, 80, 1, 0);
  GR_Draw_Vertex_Texture(92, 112, 1, 1);
  GR_Draw_Vertex_Texture(60, 112, 0, 1);
  GR_Draw_Primitive_End();
  Read("primitives");

  ExpectAt("filled rectangle", 5, 5, kRed);
  ExpectAt("right of the filled rectangle", 11, 5, kBlack);
  ExpectAt("inside an outline", 19, 5, kBlack);
  // Corner colours: each corner region takes its own colour.
  const uint8_t* tl = &px[(size_t(1) * W + 29) * 4];
  EXPECT_GT(tl[0], 200);
  EXPECT_LT(tl[1], 40);
  const uint8_t* br = &px[(size_t(18) * W + 46) * 4];
  EXPECT_GT(br[2], 200);
  EXPECT_LT(br[0], 40);
  // Circles round (61, 11), (85, 11), (109, 11) with radius 10: the texel centred 6.5 right and
  // below the centre is 9.2 away, outside the diamond (13 > 10) and inside the 24- and 64-gons.
  ExpectAt("diamond centre", 60, 10, kYellow);
  ExpectAt("outside the diamond", 67, 17, kBlack);
  ExpectAt("inside the 24-gon", 91, 17, kYellow);
  ExpectAt("inside the 64-gon", 115, 17, kYellow);
  ExpectAt("outside every circle", 121, 21, kBlack);
  ExpectAt("inside an outline circle", 133, 11, kBlack);
  // Round rectangle of radius 16: the corner texel lies outside the arc, the middle is filled.
  ExpectAt("round corner", 37, 31, kBlack);
  ExpectAt("round rectangle", 51, 40, kWhite);
  ExpectAt("inside an outline round rectangle", 85, 40, kBlack);
  // Raised button: light upper-left, dark lower-right, the face in the draw colour.
  ExpectAt("raised button light", 105, 31, kWhite);
  ExpectAt("raised button dark", 127, 49, {128, 128, 128});
  ExpectAt("raised button face", 115, 40, {128, 128, 255});
  ExpectAt("sunken button dark", 133, 31, {128, 128, 128});
  // The arrow's line and the triangle corners.
  ExpectAt("arrow head", 37, 61, kGreen);
  ExpectAt("solid triangle near its red corner", 102, 57, kRed, 40);
  // Health bars: 0 shows the back only, 50 half in the mid colour, 150 all in the max colour.
  ExpectAt("empty bar", 20, 84, {64, 64, 64});
  ExpectAt("half bar", 10, 96, kGreen);
  ExpectAt("half bar back", 30, 96, {64, 64, 64});
  ExpectAt("full bar", 30, 108, kBlue);
  // The textured fan: one texel per quarter.
  ExpectAt("texture top-left", 68, 88, kRed);
  ExpectAt("texture top-right", 84, 88, kGreen);
  ExpectAt("texture bottom-left", 68, 104, kBlue);
  ExpectAt("texture bottom-right", 84, 104, kYellow);
}

// Page entries rotated and mirrored, trimmed parts and both tiled draws, on a page of four quarters
// (red, green / blue, yellow).
TEST_F(TexturesGL, QuadsScene) {
  std::vector<uint32_t> quarters(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      quarters[size_t(y * 8 + x)] = (x < 4) ? (y < 4 ? 0xFF0000FF : 0xFFFF0000) : (y < 4 ? 0xFF00FF00 : 0xFF00FFFF);
  const int page = Texture_CreateFromMemory(8, 8, reinterpret_cast<const uint8_t*>(quarters.data()), 256, 6);
  g_RenderStateManager.SetTexFilterAll(false);
  TexturePageEntry whole{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, uint16_t(page)};
  // Mirrored in x and turned a quarter about its centre at (20, 20), doubled: texel (u, v) lands at
  // (20 + 2 (v - 4), 20 + 2 (u - 4)), the page transposed.
  TPE_DrawExt(&whole, 4, 4, 20, 20, -2, 2, float(M_PI / 2), 0xFFFFFF, 1);
  // The same unturned and unmirrored at (44, 12), for comparison.
  TPE_DrawExt(&whole, 0, 0, 44, 12, 2, 2, 0, 0xFFFFFF, 1);
  // A trimmed entry: the page's right half sits at (4, 0) of an 8 x 8 frame; the part (2, 2, 4, 4)
  // starts 2 left of it and keeps (4, 2) to (6, 6) of the frame: page texels (4, 2) to (6, 6).
  TexturePageEntry trimmed{4, 0, 4, 8, 4, 0, 4, 8, 8, 8, uint16_t(page)};
  TPE_DrawPart(&trimmed, 2, 2, 4, 4, 70, 12, 4, 4, 0, 0xFFFFFF, 1);
  // Tiled: the whole page over [0, 160) x [40, 56) from x = 3, and the entry over the cull rectangle.
  Texture_DrawTiled(page, 0, 0, 3, 40, 1, 2, true, false, 0, 40, 160, 16, 0xFFFFFF, 1);
  Graphics_SetCullRect(0, 64, 160, 16, 0);
  TPE_DrawTiled(&whole, 0, 0, 5, 64, 2, 2, true, false, 0xFFFFFF, 1);
  Read("quads");

  ExpectAt("turned top-left quarter", 14, 14, kRed);
  ExpectAt("turned: green lands below", 14, 26, kGreen);
  ExpectAt("turned: blue lands right", 26, 14, kBlue);
  ExpectAt("turned bottom-right", 26, 26, kYellow);
  ExpectAt("plain: green right", 56, 16, kGreen);
  ExpectAt("plain: blue below", 48, 24, kBlue);
  // The part: 2 x 4 page texels scaled by 4 from (70 + 2 x 4, 12): (78..86, 12..28), top half green
  // (page rows 2-3), bottom half yellow (rows 4-5).
  ExpectAt("left of the part", 76, 16, kBlack);
  ExpectAt("part, green rows", 80, 14, kGreen);
  ExpectAt("part, yellow rows", 84, 26, kYellow);
  ExpectAt("right of the part", 88, 16, kBlack);
  // Tiles every 8 from x = 3 (and so from -5): columns 3-6 red, 7-10 green at rows 40-47.
  ExpectAt("first tile", 1, 42, kGreen);
  ExpectAt("tile red", 4, 42, kRed);
  ExpectAt("tile green", 8, 42, kGreen);
  ExpectAt("tile blue", 4, 50, kBlue);
  ExpectAt("a later tile", 152, 42, kGreen);
  // Entry tiles of 16 from x = 5 (cull left -0.999): red at 5-12, green 13-20.
  ExpectAt("entry tile red", 6, 66, kRed);
  ExpectAt("entry tile green", 14, 66, kGreen);
  ExpectAt("entry tile before x", 0, 66, kGreen);
}

// Hand-made solid blocks per mip level: the level a quad's size asks for is the one sampled, for
// BC1, BC3 and BC7 pages whose chain comes from the file.
TEST_F(TexturesGL, BlockCompressedPagesSampleTheirFileMips) {
  struct Level {
    uint16_t c565;     // BC1 / BC3 colour
    uint8_t bc7[4];    // BC7 colour (each channel odd, so one p-bit holds it)
    Rgb expect565, expect7;
  };
  const Level levels[5] = {
      {0xF800, {255, 1, 1, 255}, kRed, {255, 1, 1}},          {0x07E0, {1, 255, 1, 255}, kGreen, {1, 255, 1}},
      {0x001F, {1, 1, 255, 255}, kBlue, {1, 1, 255}},         {0xFFE0, {255, 255, 1, 255}, kYellow, {255, 255, 1}},
      {0xFFFF, {255, 255, 255, 255}, kWhite, {255, 255, 255}},
  };
  const int blocks[5] = {16, 4, 1, 1, 1};  // 16 x 16 down to 1 x 1
  auto bc1 = [](uint16_t c, uint8_t* out) {
    out[0] = uint8_t(c), out[1] = uint8_t(c >> 8), out[2] = uint8_t(c), out[3] = uint8_t(c >> 8);
    std::memset(out + 4, 0, 4);
  };
  auto bc7 = [](const uint8_t c[4], uint8_t* out) {
    // Mode 6 with both endpoints c: 7-bit values c >> 1 and p-bits 1; every index 0.
    std::memset(out, 0, 16);
    int pos = 0;
    auto put = [&](uint32_t v, int bits) {
      for (int i = 0; i < bits; ++i, ++pos)
        if (v >> i & 1) out[pos / 8] |= uint8_t(1 << (pos % 8));
    };
    put(1u << 6, 7);
    for (int ch = 0; ch < 4; ++ch) put(c[ch] >> 1, 7), put(c[ch] >> 1, 7);
    put(1, 1);
    put(1, 1);
  };
  g_RenderStateManager.SetSamplerState(0, SS_MIPFILTER, 0);  // nearest level
  const uint32_t formats[3] = {1, 5, 16};
  for (int f = 0; f < 3; ++f) {
    std::vector<uint8_t> chain;
    for (int l = 0; l < 5; ++l)
      for (int b = 0; b < blocks[l]; ++b) {
        uint8_t blk[16];
        if (formats[f] == 1) {
          bc1(levels[l].c565, blk);
          chain.insert(chain.end(), blk, blk + 8);
        } else if (formats[f] == 5) {
          blk[0] = blk[1] = 255;
          std::memset(blk + 2, 0, 6);
          bc1(levels[l].c565, blk + 8);
          chain.insert(chain.end(), blk, blk + 16);
        } else {
          bc7(levels[l].bc7, blk);
          chain.insert(chain.end(), blk, blk + 16);
        }
      }
    const auto dds = kztools::Dds_Wrap(chain, 16, 16, formats[f], 5);
    auto* file = static_cast<uint8_t*>(std::malloc(dds.size()));
    std::memcpy(file, dds.data(), dds.size());
    const int tex = Texture_CreateFromFileData(file, uint32_t(dds.size()));
    ASSERT_GE(tex, 0);
    // Drawn 16, 8 and 4 texels wide: levels 0, 1 and 2.
    const float x = 8.0f + 40.0f * float(f);
    Texture_DrawExt(tex, 0, 0, x, 8, 1, 1, 0, 0xFFFFFF, 1);
    Texture_DrawExt(tex, 0, 0, x, 32, 0.5f, 0.5f, 0, 0xFFFFFF, 1);
    Texture_DrawExt(tex, 0, 0, x, 48, 0.25f, 0.25f, 0, 0xFFFFFF, 1);
  }
  Read("compressed");
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(formats[f]);
    const int x = 8 + 40 * f;
    for (int l = 0; l < 3; ++l) {
      const int y = l == 0 ? 16 : l == 1 ? 35 : 49;
      const int cx = x + (l == 0 ? 8 : l == 1 ? 4 : 2);
      ExpectAt("mip level", cx, y, formats[f] == 16 ? levels[l].expect7 : levels[l].expect565);
    }
  }
}

std::vector<uint8_t> ReadSource(const char* name, uint32_t* w, uint32_t* h) {
  const std::string path = std::string(KZ_SOURCE_DIR) + "/examples/textures/" + name;
  std::vector<uint8_t> rgba;
  EXPECT_TRUE(TestPng_Read(path, w, h, &rgba)) << path;
  return rgba;
}

// The demo's pages of every kind, drawn one to one without blending, show their source pictures:
// exactly for the lossless kinds, within the loss of JPEG and of the block-compressed kinds. The
// pages of its dynamic group (PNG, fioq, 2zoq, GIF and JPEG files beside the data file) are loaded
// with their group and drawn in the third row.
TEST_F(TexturesGL, ExamplePagesDrawAsTheirSources) {
  const std::string file = std::string(KZ_TEST_BINARY_DIR) + "/../examples/textures/data.win";
  ASSERT_TRUE(DataFile_ReadGameFile(file.c_str())) << "build the textures_data target first";
  ASSERT_TRUE(Code_Load(DataImage_Start(), DataImage_Size()));
  ASSERT_TRUE(LoadGameData());
  ASSERT_EQ(Texture_GetTXTRCount(), 16);
  File_SetRoots((std::string(KZ_TEST_BINARY_DIR) + "/../examples/textures/").c_str(), nullptr);
  int32_t group = -1;
  ASSERT_NE(TextureGroup_Find("tg_dynamic", &group), nullptr);
  ASSERT_TRUE(TextureLoadManager_Get().LoadGroup(group, true, false));
  File_SetRoots(nullptr, nullptr);
  struct Page {
    const char* source;
    int meanTolerance;  // 0: every channel exact
  } const pages[15] = {{"page_png.png", 0},     {"page_gif.png", 0},     {"page_jpeg.png", 4},
                       {"page_qoi.png", 0},     {"page_qoi_bz2.png", 0}, {"page_raw.png", 0},
                       {"page_raw.png", -1},    {"page_dds.png", 12},    {"page_dds.png", 12},
                       {"page_dds.png", 8},     {"page_png.png", 0},     {"page_qoi.png", 0},
                       {"page_qoi_bz2.png", 0}, {"page_gif.png", 0},     {"page_jpeg.png", 4}};
  // TXTR entry of each drawn page: the ten pages, then the group's five (entry 10 is the fallback).
  auto entryOf = [](int i) { return i < 10 ? i : i + 1; };
  g_RenderStateManager.SetTexFilterAll(false);
  g_RenderStateManager.SetState(RS_ALPHABLENDENABLE, 0);
  for (int i = 0; i < 15; ++i)
    Texture_DrawSimple(Texture_IndexOfTXTREntry(entryOf(i)), float(64 * (i % 5)), float(64 * (i / 5)));
  Texture_DrawSimple(Texture_IndexOfTXTREntry(10), 304, 192);  // the fallback image, its top half
  g_RenderStateManager.SetState(RS_ALPHABLENDENABLE, 1);
  Read("example_pages");
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(pages[i].source + std::string(" as TXTR entry ") + std::to_string(i));
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> src = ReadSource(pages[i].source, &w, &h);
    ASSERT_EQ(w, 64u);
    long total = 0;
    int exactMisses = 0;
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x) {
        const uint8_t* s = &src[(size_t(y) * 64 + x) * 4];
        const uint8_t* d = &px[((size_t(64 * (i / 5) + y)) * W + 64 * (i % 5) + x) * 4];
        uint8_t want[4] = {s[0], s[1], s[2], s[3]};
        if (pages[i].meanTolerance < 0)
          for (uint8_t& c : want) c = uint8_t((c >> 4) * 17);  // rgba4
        if ((i == 1 || i == 13) && s[3] < 128) {
          // Transparent GIF texels: alpha 0, their colour bled from opaque neighbours.
          exactMisses += d[3] != 0;
          continue;
        }
        for (int c = 0; c < 4; ++c) {
          const int diff = std::abs(int(d[c]) - int(want[c]));
          total += diff;
          exactMisses += pages[i].meanTolerance <= 0 && diff != 0;
        }
      }
    if (pages[i].meanTolerance <= 0)
      EXPECT_EQ(exactMisses, 0);
    else
      EXPECT_LE(double(total) / (64.0 * 64.0 * 4.0), double(pages[i].meanTolerance));
  }
  Texture_FreeAll();
  Game_Unload();
  Path_FreeAll();
  Object_FreeAll();
  Room_Free();
}

// A PNG wider than any texture: one size message for the one attempt to make it, drawn white.
TEST_F(TexturesGL, OversizedPngDrawsWhite) {
  CPngBuilder b;
  b.width = 20000;
  b.height = 10;
  b.colourType = 0;
  for (int i = 0; i < 10; ++i) b.Row(std::vector<uint8_t>(20000, 0));
  const auto png = b.Build();
  auto* file = static_cast<uint8_t*>(std::malloc(png.size()));
  std::memcpy(file, png.data(), png.size());
  const int tex = Texture_CreateFromFileData(file, uint32_t(png.size()));
  ASSERT_GE(tex, 0);
  Texture_DrawExt(tex, 0, 0, 10, 10, 0.002f, 2, 0, 0xFFFFFF, 1);  // 40 x 20 texels of it
  px = Graphics_ReadScreen(0, 0, W, H);
  ASSERT_EQ(px.size(), size_t(W) * H * 4);
  ExpectAt("the white texture in its place", 30, 20, kWhite);
  ExpectAt("outside", 60, 20, kBlack);
  int messages = 0;
  for (const auto& m : Messages()) messages += m.find("Attempting to create a texture of size 20000 x 10") == 0;
  EXPECT_EQ(messages, 1);
}

}  // namespace
