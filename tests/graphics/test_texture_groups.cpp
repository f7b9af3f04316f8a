// Texture groups on the null device: the TGIN table, writer-built dynamic groups whose PNG, fioq,
// 2zoq, GIF and JPEG pages lie in files beside the game, loaded synchronously and in the background
// (decoded on the job workers), the load and unload rules, failures, drawing that loads a page, and
// the debug overlay's list.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/ConsoleCapture.h"
#include "function/BuiltinCall.h"
#include "graphics/TextureFixture.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Debug.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/platform/JobManager.h"
#include "runner/run/Console.h"
#include "tools/datawin/TextureEncode.h"

namespace {

namespace fs = std::filesystem;

// Groups of the fixture's game, in table order.
enum : int32_t { kDefault, kDynamic, kEmpty, kFlat, kMissing, kBadIndex, kEscape, kInternal };
constexpr int kPages = 5;  // PNG, fioq, 2zoq, GIF, JPEG

// A page of one colour per kind: (40 k, 200 - 30 k, 60).
std::vector<uint8_t> PageRgba(int k) { return SolidRgba(8, 4, uint8_t(40 * k), uint8_t(200 - 30 * k), 60); }

std::vector<uint8_t> Encode(int k) {
  const auto px = PageRgba(k);
  std::string why;
  switch (k) {
    case 0: return PngOf(px, 8, 4);
    case 1: return kztools::Qoi_Encode(px, 8, 4);
    case 2: return kztools::Qoi_EncodeBz2(px, 8, 4);
    case 3: return kztools::Gif_Encode(px, 8, 4, &why);
    default: return kztools::Jpeg_Encode(px, 8, 4, 95);
  }
}

int g_decodes = 0;
bool CountingDecode(GPUTexture* t, GPUTextureTexels* out) {
  ++g_decodes;
  return Graphics_DecodeTextureSource(t, out);
}

class TextureGroups : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    root = fs::path(KZ_TEST_BINARY_DIR) / "texture_groups" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root / "bundle");
    fs::create_directories(root / "save");
    File_SetRoots((root / "bundle").string().c_str(), (root / "save").string().c_str());
    g_decodes = 0;
    Graphics_SetTextureDecodeHook(CountingDecode);
  }
  void TearDown() override {
    JobManager_Global().Shutdown();
    Graphics_SetTextureDecodeHook(Graphics_DecodeTextureSource);
    File_SetRoots(nullptr, nullptr);
    TextureGroup_SetTextDrawer(nullptr);
    TextureTest::TearDown();
    TextureGroup_FreeAll();
  }

  // TXTR: 0 a page inside the data file; 1-5 the dynamic group's pages (file numbers 0-4); 6 the
  // flat group's page; 7 a page whose file is missing; 8 the escaping group's page; 9 the internal
  // group's page.
  kztools::CGame Game() {
    kztools::CGame g = GameWithTextures();
    kztools::STexture inside;
    inside.width = 8;
    inside.height = 4;
    inside.image = PngOf(PageRgba(0), 8, 4);
    g.textures.push_back(inside);
    for (int k = 0; k < kPages + 4; ++k) {
      kztools::STexture t;
      t.width = 8;
      t.height = 4;
      t.group = uint32_t(k < kPages ? k : 0);
      if (k != kPages + 1) t.pageFile = Encode(k < kPages ? k : 0);
      g.textures.push_back(t);
    }
    auto group = [&](const char* name, int32_t type, std::optional<std::string> dir, std::vector<int32_t> textures) {
      kztools::STextureGroup tg;
      tg.name = name;
      tg.type = type;
      tg.directory = std::move(dir);
      tg.extension = ".page";
      tg.textures = std::move(textures);
      g.textureGroups.push_back(tg);
    };
    group("Default", 0, std::nullopt, {0});
    group("tg_dyn", 1, "pages", {1, 2, 3, 4, 5});
    group("tg_empty", 1, "pages", {});
    group("tg_flat", 1, std::string(), {6});
    group("tg_missing", 1, "pages", {7});
    group("tg_bad", 1, "pages", {9999});
    group("tg_escape", 1, "../outside", {8});
    group("__KZ__internal", 1, "pages", {9});
    g.textureGroups[0].sprites = {};
    g.textureGroups[1].fonts = {7, 8};
    return g;
  }
  // Builds the game, writes its page files into the bundle and loads it.
  void LoadGame(const kztools::CGame& g) {
    for (const auto& page : kztools::DataWin_BuildPageFiles(g)) {
      const fs::path p = root / "bundle" / page.name;
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(page.bytes.data()), std::streamsize(page.bytes.size()));
    }
    ASSERT_TRUE(Load(g));
  }
  static TextureRecord* Page(int txtr) { return Texture_GetRecord(Texture_IndexOfTXTREntry(txtr)); }
  // The first texel of a page's own texture, decoded from its source (what its device texture
  // would get).
  static std::vector<uint8_t> FirstTexel(TextureRecord* r) {
    GPUTextureTexels px;
    if (!r || !r->texture || !Graphics_DecodeTextureSource(r->texture, &px)) return {};
    std::vector<uint8_t> out(px.data, px.data + 4);
    if (px.owned) free(const_cast<uint8_t*>(px.data));
    return out;
  }
  // Frames until the group's status reaches `status` (the job workers run meanwhile).
  bool PumpUntil(int32_t group, int32_t status) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TextureGroup_GetStatus(group) != status && std::chrono::steady_clock::now() < limit) {
      TextureLoadManager_Get().Update();
      JobManager_Global().TimingWait(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return TextureGroup_GetStatus(group) == status;
  }
  fs::path root;
};

TEST_F(TextureGroups, TableFromTginMappedOntoTheTextures) {
  LoadGame(Game());
  ASSERT_EQ(TextureGroup_Count(), 8);
  int32_t index = -1;
  ASSERT_NE(TextureGroup_Find("TG_DYN", &index), nullptr);  // names compare ignoring case
  EXPECT_EQ(index, kDynamic);
  EXPECT_EQ(TextureGroup_Find("nothing", nullptr), nullptr);
  const TextureGroup* dyn = TextureGroup_Get(kDynamic);
  EXPECT_STREQ(dyn->directory, "pages");
  EXPECT_STREQ(dyn->extension, ".page");
  EXPECT_EQ(TextureGroup_Get(kDefault)->directory, nullptr);
  ASSERT_EQ(dyn->textureCount, kPages);
  for (int k = 0; k < kPages; ++k) {
    EXPECT_EQ(dyn->textures[k], Texture_IndexOfTXTREntry(1 + k));
    EXPECT_EQ(Page(1 + k)->group, kDynamic);
    EXPECT_EQ(Page(1 + k)->internal, 0);
  }
  EXPECT_EQ(Page(9)->internal, 1);
  EXPECT_EQ(TextureGroup_GetListEntry(kDynamic, TGLIST_FONTS, 1), 8);
  EXPECT_EQ(TextureGroup_GetListEntry(kDynamic, TGLIST_FONTS, 2), -1);
  EXPECT_EQ(TextureGroup_FindByTexture(Texture_IndexOfTXTREntry(3)), dyn);
  // Default groups start loaded; dynamic ones start unloaded.
  EXPECT_EQ(TextureGroup_GetStatus(kDefault), 2);
  EXPECT_EQ(TextureGroup_GetStatus(kDynamic), 0);
  EXPECT_EQ(TextureGroup_GetStatus(99), -1);
  // File names: with a directory, without one, none for a name that would leave the folders.
  char name[260];
  ASSERT_TRUE(TextureGroup_FileName(Page(3), name, sizeof name));
  EXPECT_STREQ(name, "pages/tg_dyn_2.page");
  ASSERT_TRUE(TextureGroup_FileName(Page(6), name, sizeof name));
  EXPECT_STREQ(name, "tg_flat_0.page");
  EXPECT_FALSE(TextureGroup_FileName(Page(8), name, sizeof name));
  TextureRecord loose;
  loose.dataIndex = 12;
  ASSERT_TRUE(TextureGroup_FileName(&loose, name, sizeof name));
  EXPECT_STREQ(name, "texture_12.kztex");
}

// Every kind loads synchronously to status 3 (fetched); each page decodes to its own colour.
TEST_F(TextureGroups, SynchronousLoadOfEveryPageKind) {
  LoadGame(Game());
  TextureLoadManager& m = TextureLoadManager_Get();
  ASSERT_TRUE(m.LoadGroup(kDynamic, true, false));
  EXPECT_EQ(TextureGroup_GetStatus(kDynamic), 3);
  EXPECT_EQ(m.textureRequests.count, 0);
  for (int k = 0; k < kPages; ++k) {
    SCOPED_TRACE(k);
    TextureRecord* r = Page(1 + k);
    ASSERT_NE(r->texture, nullptr);
    EXPECT_FALSE(r->borrowed);
    EXPECT_EQ(r->heldWidth, 8);
    EXPECT_FLOAT_EQ(r->texelHeight, 0.25f);
    ASSERT_NE(r->texture->resources, nullptr);
    const auto want = PageRgba(k);
    const auto got = FirstTexel(r);
    ASSERT_EQ(got.size(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], k == 4 ? 8 : 0) << c;  // JPEG is lossy
  }
  // A loaded group is loaded: true without a request. Unloading frees the pages.
  EXPECT_TRUE(m.LoadGroup(kDynamic, true, false));
  ASSERT_TRUE(m.UnloadGroup(kDynamic));
  EXPECT_EQ(Page(1)->texture, nullptr);
  EXPECT_EQ(TextureGroup_GetStatus(kDynamic), 0);
}

// In the background the files are read and decoded on the workers: the main thread only makes the
// device textures from the decoded pixels (the main-thread decoder is never asked).
TEST_F(TextureGroups, BackgroundLoadDecodesOnTheWorkers) {
  LoadGame(Game());
  JobManager_Global().Init();
  TextureLoadManager& m = TextureLoadManager_Get();
  ASSERT_TRUE(m.LoadGroup(kDynamic, true, true));
  EXPECT_EQ(TextureGroup_GetStatus(kDynamic), 1);
  EXPECT_EQ(m.textureRequests.count, kPages);
  // A second load while the first is queued makes no request.
  EXPECT_FALSE(m.LoadGroup(kDynamic, true, true));
  EXPECT_EQ(m.groupRequests.count, 1);
  ASSERT_TRUE(PumpUntil(kDynamic, 3));
  for (int i = 0; i < 3; ++i) m.Update();
  EXPECT_EQ(m.groupRequests.count, 0);
  EXPECT_EQ(m.textureRequests.count, 0);
  EXPECT_EQ(g_decodes, 0);
  for (int k = 0; k < kPages; ++k) EXPECT_NE(Page(1 + k)->texture->resources, nullptr) << k;
}

TEST_F(TextureGroups, LoadRulesAndFailures) {
  LoadGame(Game());
  TextureLoadManager& m = TextureLoadManager_Get();
  CapturedDebug().clear();
  // A Default group is loaded already: its message and true.
  EXPECT_TRUE(m.LoadGroup(kDefault, true, false));
  EXPECT_TRUE(Logged("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - "
                     "\"Default\" is of type Default\n"));
  EXPECT_FALSE(m.UnloadGroup(kDefault));
  EXPECT_TRUE(Logged("TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be unloaded\n"));
  EXPECT_FALSE(m.LoadGroup(42, true, false));
  EXPECT_TRUE(Logged("TextureLoadManager::LoadGroup(): Texture group with index 42 not found\n"));
  // An empty group is loaded and fetched once its status is computed.
  EXPECT_TRUE(m.LoadGroup(kEmpty, true, false));
  EXPECT_EQ(TextureGroup_GetStatus(kEmpty), 3);
  // A group without a directory finds "<group>_<n><ext>".
  EXPECT_TRUE(m.LoadGroup(kFlat, false, false));
  EXPECT_NE(Page(6)->texture, nullptr);
  // A missing file: load error -1 and a failed group request.
  EXPECT_FALSE(m.LoadGroup(kMissing, true, false));
  EXPECT_EQ(Page(7)->loadError, -1);
  EXPECT_EQ(TextureGroup_Get(kMissing)->loadError, 1);
  // A name leaving the game's folders is never looked up.
  EXPECT_FALSE(m.LoadGroup(kEscape, true, false));
  EXPECT_EQ(Page(8)->loadError, -1);
  // A listed index that is no texture: the synchronous load ends (failed) instead of waiting.
  EXPECT_FALSE(m.LoadGroup(kBadIndex, true, false));
  EXPECT_EQ(m.groupRequests.count, 0);
}

// A page found in the save area is read from there before the bundle.
TEST_F(TextureGroups, SaveAreaFirst) {
  LoadGame(Game());
  const auto blue = PngOf(SolidRgba(8, 4, 0, 0, 255), 8, 4);
  ASSERT_TRUE(File_SaveToSaveArea("tg_flat_0.page", blue.data(), int32_t(blue.size())));
  ASSERT_TRUE(TextureLoadManager_Get().LoadGroup(kFlat, false, false));
  const auto texel = FirstTexel(Page(6));
  ASSERT_EQ(texel.size(), 4u);
  EXPECT_EQ(texel[2], 255);
  EXPECT_EQ(texel[0], 0);
}

// Unloading while a page decodes: the request is cancelled; when the decode reports back its pixels
// are freed and no texture is made. The worker's side is played by the test for a fixed order.
TEST_F(TextureGroups, UnloadDuringDecodeMakesNoTexture) {
  LoadGame(Game());
  TextureLoadManager& m = TextureLoadManager_Get();
  auto* r = new TextureLoadRequest;
  r->id = m.NextTextureRequestId();
  r->textureIndex = Texture_IndexOfTXTREntry(1);
  r->alsoFetch = 1;
  m.UpdateTextureRequest(r, true);  // queued
  const auto file = Encode(0);
  r->fileData = Owned(file);
  r->fileSize = uint32_t(file.size());
  r->state = TEXREQ_DECODING;  // as if its decode job were running
  ASSERT_TRUE(m.UnloadGroup(kDynamic));
  EXPECT_TRUE(r->cancelled);
  auto* pixels = static_cast<uint8_t*>(malloc(8 * 4 * 4));
  m.OnImageDecoded(pixels, 8, 4, r->id);
  EXPECT_EQ(r->state, TEXREQ_CREATE_PIXELS);
  m.Update();
  m.Update();
  EXPECT_EQ(m.textureRequests.count, 0);
  EXPECT_EQ(Page(1)->texture, nullptr);
  EXPECT_EQ(Page(1)->loadError, 0);
  // A completion for a request that is gone frees what it brings.
  m.OnImageDecoded(static_cast<uint8_t*>(malloc(16)), 2, 2, 12345);
  m.OnFileLoaded(static_cast<uint8_t*>(malloc(16)), 16, 12345);
}

// Drawing a page of a dynamic group that is not loaded asks for its group (fetching) and lends
// the fallback meanwhile; the frames' updates load it.
TEST_F(TextureGroups, DrawingADynamicPageLoadsItOnFirstUse) {
  kztools::CGame g = Game();
  g.pageEntries.push_back({0, 0, 8, 4, 0, 0, 8, 4, 8, 4, 0});
  g.embeddedImages = {{"fallbacktexture", 0}};
  LoadGame(g);
  JobManager_Global().Init();
  const int page = Texture_IndexOfTXTREntry(2);
  Mark();
  EXPECT_FALSE(Texture_DrawSimple(page, 0, 0));  // still loading: a texture-index draw draws nothing
  EXPECT_EQ(TextureLoadManager_Get().groupRequests.count, 1);
  EXPECT_EQ(TextureGroup_GetStatus(kDynamic), 1);
  ASSERT_TRUE(PumpUntil(kDynamic, 3));
  EXPECT_TRUE(Texture_DrawSimple(page, 0, 0));
  EXPECT_EQ(Flushed().size(), 1u);
}

TEST_F(TextureGroups, DebugListText) {
  LoadGame(Game());
  ASSERT_TRUE(TextureLoadManager_Get().LoadGroup(kDynamic, true, false));
  ASSERT_TRUE(TextureLoadManager_Get().LoadGroup(kFlat, false, false));
  static std::vector<std::string> lines;
  lines.clear();
  TextureGroupTextDrawer d;
  d.draw = [](float x, float y, const char* text, uint32_t outline, uint32_t colour) {
    EXPECT_EQ(outline, 0xFF000000u);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    lines.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + text);
  };
  d.width = [](const char* text) { return float(std::strlen(text) * 30); };  // "tg_missing": 300
  d.lineHeight = 12;
  TextureGroup_SetTextDrawer(&d);
  TextureGroup_DrawDebugInfo();
  // The status column is max(200, each name's width + 20) + 10: the widest name, "__KZ__internal"
  // (14 x 30 + 20 = 440), sets it at 450 though its own line is not drawn.
  const std::vector<std::string> want = {
      "10,100 Texture Group Info", "10,124 Name:", "450,124 Status:",
      "10,136 Default",           "450,136 Loaded",
      "10,148 tg_dyn",            "450,148 Fetched",
      "10,160 tg_empty",          "450,160 Unloaded",
      "10,172 tg_flat",           "450,172 Loaded",
      "10,184 tg_missing",        "450,184 Unloaded",
      "10,196 tg_bad",            "450,196 Unloaded",
      "10,208 tg_escape",         "450,208 Unloaded",
  };
  EXPECT_EQ(lines, want);
}

TEST_F(TextureGroups, MalformedChunksAreRefused) {
  LoadGame(Game());
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
  };
  // Offsets count from the start of the data file: 8 bytes in is inside it, far past is not.
  const Case cases[] = {
      {"version 2", {2, 0}},
      {"more groups than offsets", {1, 3, 8}},
      {"a record outside the file", {1, 1, 0x7FFFFFF0}},
      {"header cut short", {1}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body(c.words.size() * 4);
    memcpy(body.data(), c.words.data(), body.size());
    CChunk chunk;
    chunk.data = body.data();
    chunk.size = uint32_t(body.size());
    CConsoleCapture console;
    EXPECT_FALSE(TGIN_Load(chunk)) << c.what;
    EXPECT_TRUE(console.Has("TGIN chunk")) << c.what;
  }
  EXPECT_EQ(TextureGroup_Count(), 8);  // the table read before stays
}

}  // namespace

// The script built-ins over the groups: their answers and the debug-console lines they print.
TEST_F(TextureGroups, BuiltinsAnswerAndPrintTheirLines) {
  LoadGame(Game());
  JobManager_Global().Init();
  Code_Function_Free();
  Resource_RegisterBuiltins();
  TextureLoadManager& m = TextureLoadManager_Get();
  CapturedDebug().clear();
  auto num = [](const RValue& v) { return v.Kind() == VALUE_REAL ? v.val : -999; };
  const struct {
    const char* builtin;
    const char* name;
    double result;
    const char* line;
  } cases[] = {
      {"texturegroup_load", "Default", 0,
       "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - \"Default\" is of "
       "type Default\n"},
      {"texturegroup_unload", "Default", -1,
       "TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be unloaded\n"},
      {"texturegroup_load", "nothing", -1, "texturegroup_load(): Texture group \"nothing\" not found\n"},
      {"texture_is_ready", "nothing", 0, "texture_is_ready(): Texture group nothing not found\n"},
      {"texture_prefetch", "nothing", -1, "texture_prefetch(): Texture group nothing not found\n"},
      {"texture_flush", "nothing", -1, "texture_flush(): Texture group nothing not found\n"},
      {"texture_is_ready", "tg_dyn", 0, nullptr},
      {"texturegroup_unload", "nothing", -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.builtin) + " " + c.name);
    EXPECT_EQ(num(CallBuiltin(c.builtin, {Str(c.name)})), c.result);
    if (c.line) {
      EXPECT_TRUE(Logged(c.line));
    }
  }
  EXPECT_EQ(num(CallBuiltin("sprite_prefetch_multi", {Real(3)})), -1);
  EXPECT_TRUE(Logged("sprite_prefetch_multi: parameter should be array of sprite indices\n"));

  // A background load: accepted, then refused while pending, then fetched (prefetch by default).
  EXPECT_EQ(num(CallBuiltin("texturegroup_load", {Str("tg_dyn")})), 0);
  EXPECT_EQ(num(CallBuiltin("texturegroup_get_status", {Str("tg_dyn")})), 1);
  EXPECT_EQ(num(CallBuiltin("texturegroup_load", {Str("tg_dyn")})), -1);
  ASSERT_TRUE(PumpUntil(kDynamic, 3));
  EXPECT_EQ(num(CallBuiltin("texture_is_ready", {Str("tg_dyn")})), 1);
  // Flushing the group releases the device textures of its own list only.
  ASSERT_NE(Page(0)->texture, nullptr);
  Graphics_PrefetchTexture(Page(0)->texture);
  CallBuiltin("texture_flush", {Str("tg_dyn")});
  for (int k = 1; k <= kPages; ++k) {
    ASSERT_NE(Page(k)->texture, nullptr) << k;  // the source stays for the next upload
    EXPECT_TRUE(!Page(k)->texture->resources || !Page(k)->texture->resources->texture) << k;
  }
  EXPECT_EQ(num(CallBuiltin("texture_is_ready", {Str("tg_dyn")})), 0);
  EXPECT_EQ(num(CallBuiltin("texture_is_ready", {Real(Texture_IndexOfTXTREntry(0))})), 1);

  // The mode: one argument changes automatic loading only; a missing default sprite becomes -1.
  m.debug = 0;
  m.defaultSprite = 2;
  CallBuiltin("texturegroup_set_mode", {Real(1)});
  EXPECT_EQ(m.implicitLoading, 0);
  EXPECT_EQ(m.debug, 0);
  EXPECT_EQ(m.defaultSprite, 2);
  CallBuiltin("texturegroup_set_mode", {Real(0), Real(1), Real(999)});
  EXPECT_EQ(m.implicitLoading, 1);
  EXPECT_EQ(m.debug, 1);
  EXPECT_EQ(m.defaultSprite, -1);
  EXPECT_TRUE(Logged("texturegroup_mode: Specified sprite 999 does not exist, switching back to default\n"));
  EXPECT_EQ(DebugOverlay_GetWindows() & 0x40000080u, 0x40000080u);
  CallBuiltin("texturegroup_set_mode", {Real(0), Real(0)});
  EXPECT_EQ(DebugOverlay_GetWindows() & 0x80u, 0u);
  m.debug = 0;
  DebugOverlay_ChangeWindows(0, ~0u);
  Code_Function_Free();
}

// A page in no group is read from "texture_<TXTR number>.kztex" when first drawn, in the background,
// and draws as itself once there.
TEST_F(TextureGroups, PageOfNoGroupLoadsFromItsOwnFile) {
  kztools::CGame g = Game();
  kztools::STexture loose;
  loose.width = 8;
  loose.height = 4;
  loose.pageFile = Encode(1);
  g.textures.push_back(loose);  // TXTR 10, listed by no group
  LoadGame(g);
  ASSERT_TRUE(fs::exists(root / "bundle" / "texture_10.kztex"));
  JobManager_Global().Init();
  TextureRecord* r = Page(10);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->group, -1);
  const int page = Texture_IndexOfTXTREntry(10);
  EXPECT_FALSE(Texture_DrawSimple(page, 0, 0));  // the load starts; nothing to draw yet
  EXPECT_EQ(TextureLoadManager_Get().textureRequests.count, 1);
  EXPECT_EQ(TextureLoadManager_Get().groupRequests.count, 0);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!r->texture || TextureLoadManager_Get().textureRequests.count) && std::chrono::steady_clock::now() < limit) {
    TextureLoadManager_Get().Update();
    JobManager_Global().TimingWait(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(r->texture, nullptr);
  EXPECT_EQ(r->loadError, 0);
  EXPECT_EQ(FirstTexel(r), (std::vector<uint8_t>{40, 170, 60, 255}));
  Mark();
  EXPECT_TRUE(Texture_DrawSimple(page, 0, 0));
  EXPECT_EQ(Flushed().size(), 1u);
}

// Unloading a group while a draw of one of its pages waits in the batch sends that draw first, so
// no pending vertex names a freed texture.
TEST_F(TextureGroups, UnloadSendsPendingDrawsFirst) {
  LoadGame(Game());
  TextureLoadManager& m = TextureLoadManager_Get();
  ASSERT_TRUE(m.LoadGroup(kDynamic, true, false));
  Mark();
  ASSERT_TRUE(Texture_DrawSimple(Texture_IndexOfTXTREntry(1), 0, 0));
  ASSERT_TRUE(dev->Draws().empty());  // still in the batch
  ASSERT_TRUE(m.UnloadGroup(kDynamic));
  EXPECT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(Page(1)->texture, nullptr);
  EXPECT_EQ(Flushed().size(), 1u);  // nothing was left behind
}
