// Sprites added while the game runs: sprite_add from PNG, JPEG, GIF and raw pixel blocks, data
// URIs, strips, the save area before the bundle, and failures that keep nothing; sprite_add_ext's
// background loads and their image-loaded events (success, a missing file, a sprite deleted while
// its image decodes, the frames the decode cuts); downloads over a loopback HTTP server; and the
// extension's entry.
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "common/ConsoleCapture.h"
#include "common/ImageBuilders.h"
#include "common/PngBuilder.h"
#include "common/LoopbackHttp.h"
#include "runner/function/Function_Http.h"
#include "runner/run/HttpBridge.h"
#include "runner/variable/Variable_Instance.h"
#include "graphics/TextureFixture.h"
#include "runner/ds/DS_Map.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/SpriteLoadRequest.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/Base64.h"
#include "runner/platform/JobManager.h"
#include "runner/value/ValueConvert.h"
#include "sprite/SpriteFixture.h"
#include "tools/datawin/TextureEncode.h"

namespace {

namespace fs = std::filesystem;

// Per process: ctest runs the cases of this file side by side.
const std::string kBundle = std::string(KZ_TEST_BINARY_DIR) + "/sprite_add_bundle_" + std::to_string(getpid()) + "/";
const std::string kSave = std::string(KZ_TEST_BINARY_DIR) + "/sprite_add_save_" + std::to_string(getpid()) + "/";

// A w x h image: column x opaque red when `opaque(x)`, else fully transparent.
template <class F>
std::vector<uint8_t> Columns(int w, int h, F opaque) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (opaque(x, y)) {
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = 255, p[3] = 255;
      }
  return px;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Event {
  int32_t subtype;
  std::string filename;
  double id, httpStatus, status;
};

class SpriteAdd : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    fs::remove_all(kBundle);
    fs::remove_all(kSave);
    fs::create_directories(kBundle);
    fs::create_directories(kSave);
    File_SetRoots(kBundle.c_str(), kSave.c_str());
    JobManager_Global().Init();
    AsyncCompletion_Clear();
  }
  void TearDown() override {
    Sprite_SetHttpGet(nullptr);
    TextureLoadManager_Get().Clear();
    JobManager_Global().Shutdown();
    AsyncCompletion_Clear();
    File_SetRoots(nullptr, nullptr);
    fs::remove_all(kBundle);
    fs::remove_all(kSave);
    SpriteTest::TearDown();
  }
  // The queued image-loaded events, read from their maps while each event runs (the poll
  // destroys the maps after their events).
  static std::vector<Event>& Seen() {
    static std::vector<Event> seen;
    return seen;
  }
  static void Record(int32_t subtype) {
    Event e{subtype, "", -9, -9, -9};
    if (CDS_Map* m = DS_GetMap(g_AsyncLoadMap)) {
      auto get = [&](const char* k) -> const RValue* {
        RValue key;
        RValue_InitUndefined(&key);
        RValue_SetString(&key, k);
        const DSMapNode* n = m->Find(&key);
        RValue_Free(&key);
        return n ? &n->value : nullptr;
      };
      if (const RValue* v = get("filename")) e.filename = RValue_StringOrEmpty(v);
      if (const RValue* v = get("id")) e.id = RValue_AsReal(v);
      if (const RValue* v = get("http_status")) e.httpStatus = RValue_AsReal(v);
      if (const RValue* v = get("status")) e.status = RValue_AsReal(v);
    }
    Seen().push_back(e);
  }
  static std::vector<Event> Events() {
    Seen().clear();
    AsyncCompletion_SetDispatch(Record);
    Async_Poll();
    AsyncCompletion_SetDispatch(nullptr);
    std::vector<Event> out;
    for (const Event& e : Seen())
      if (e.subtype != 62) out.push_back(e);  // progress events of downloads are not image events
    return out;
  }
  // Runs the manager's frames until an image-loaded event is queued (or time runs out).
  static void RunFramesUntilEvent() {
    for (int i = 0; i < 2000 && AsyncCompletion_Count() == 0; ++i) {
      TextureLoadManager_Get().Update();
      if (AsyncCompletion_Count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static std::vector<uint8_t> Strip96() {
    // Three 32-pixel frames; frame k is opaque in columns [k * 32 + 4, k * 32 + 4 + 8 + k).
    return PngOf(Columns(96, 32, [](int x, int y) {
                   const int k = x / 32, c = x % 32;
                   return y >= 2 && y < 30 && c >= 4 && c < 12 + k;
                 }),
                 96, 32);
  }
};

TEST_F(SpriteAdd, ImageFilesAndDataUris) {
  WriteFile(kBundle + "strip.png", Strip96());
  WriteFile(kBundle + "photo.jpg", Jpeg_Encode(std::vector<uint8_t>(24 * 16 * 3, 200), 24, 16, 3));
  CGifBuilder gif;
  gif.screenW = gif.w = 20;
  gif.screenH = gif.h = 10;
  gif.palette = {1, 2, 3};
  gif.raster.assign(200, 0);
  WriteFile(kBundle + "anim.gif", gif.Build());
  std::vector<uint8_t> raw = {0x13, 0xAB, 0xA1, 0x5C, 0, 0, 0, 3, 0, 0, 2, 0, 0, 0, 0, 0};
  raw.resize(raw.size() + 3 * 2 * 4, 0xFF);
  WriteFile(kBundle + "block.raw", raw);
  std::vector<uint8_t> cut = raw;
  cut.resize(cut.size() - 1);
  WriteFile(kBundle + "cut.raw", cut);
  WriteFile(kBundle + "junk.png", {'n', 'o', 'p', 'e'});
  const std::vector<uint8_t> png = PngOf(SolidRgba(6, 4, 0, 255, 0), 6, 4);
  std::vector<char> b64(png.size() * 2 + 8);
  ASSERT_TRUE(Base64_Encode(png.data(), int(png.size()), b64.data(), int(b64.size())));
  const std::string uri = std::string("data:image/png;base64,") + b64.data();

  const struct {
    std::string name;
    int32_t count;
    int32_t frames, width, height;  // frames -1: the add fails
  } cases[] = {
      {"strip.png", 3, 3, 32, 32},
      {"strip.png", 5, 5, 19, 32},  // the last column belongs to no frame
      {"strip.png", 0, 1, 96, 32},
      {"strip.png", -3, 1, 96, 32},  // a negative count is one frame too
      {"strip.png", 96, 96, 1, 32},
      {"strip.png", 97, 97, 0, 32},  // narrower than its frame count: empty 0-pixel frames
      {"strip.png", 16385, -1, 0, 0},  // more frames than any image has columns
      {"strip.png", 2147483647, -1, 0, 0},
      {"photo.jpg", 1, 1, 24, 16},
      {"anim.gif", 1, 1, 20, 10},
      {"block.raw", 1, 1, 3, 2},
      {uri, 2, 2, 3, 4},
      {"data:image/png;base64", 1, -1, 0, 0},  // no comma
      {"cut.raw", 1, -1, 0, 0},                // shorter than its pixels
      {"junk.png", 1, -1, 0, 0},               // no known signature
      {"absent.png", 1, -1, 0, 0},
      {"strip.kzs", 1, -1, 0, 0},              // vector sprite files are not loaded here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40) + " x" + std::to_string(c.count));
    const int32_t before = Sprite_Count();
    const int32_t i = Sprite_Add(c.name.c_str(), c.count, false, false, false, false, 1, 2, false);
    if (c.frames < 0) {
      EXPECT_EQ(i, -1);
      EXPECT_EQ(Sprite_Count(), before);  // slot, sprite and name given back
      EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(before)).c_str()), -1);
      continue;
    }
    ASSERT_EQ(i, before);
    const CSprite* s = Sprite_GetByIndex(i);
    EXPECT_EQ(s->frameCount, c.frames);
    EXPECT_EQ(s->width, c.width);
    EXPECT_EQ(s->height, c.height);
    EXPECT_EQ(s->xOrigin, 1);
    EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(i)).c_str()), i);
  }
  // Texels keep their colours: the strip is opaque red where it is visible.
  const CSprite* strip = Sprite_GetByIndex(0);
  ASSERT_FALSE(strip->bitmaps.empty());
  EXPECT_EQ(strip->bitmaps[0]->Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(strip->bitmaps[0]->Pixel(0, 5) >> 24, 0u);
  // A name in both places is read from the save area.
  WriteFile(kSave + "strip.png", PngOf(SolidRgba(10, 7, 0, 0, 255), 10, 7));
  const int32_t saved = Sprite_Add("strip.png", 1, false, false, false, false, 0, 0, false);
  EXPECT_EQ(Sprite_GetByIndex(saved)->width, 10);
  // Replacing keeps the index and name.
  EXPECT_TRUE(Sprite_Replace(saved, "photo.jpg", 1, true, false, false, true, 0, 0));
  EXPECT_EQ(Sprite_GetByIndex(saved)->width, 24);
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(saved)).c_str()), saved);
  EXPECT_FALSE(Sprite_Replace(saved, "absent.png", 1, true, false, false, true, 0, 0));
}

// The peak resident memory of the process since the last reset (VmHWM; writing "5" to clear_refs
// resets it), in MiB.
int64_t PeakMiB(bool reset) {
  if (reset) std::ofstream("/proc/self/clear_refs") << "5";
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) / 1024;
  return -1;
}

// A real 16384 x 16384 PNG (a few hundred KB; 1 GiB as RGBA) is four times what a sprite takes:
// sprite_add and sprite_add_ext refuse it from its header, with the sprite limit's message, and the
// peak resident memory stays far below what decoding it would take (the decoder is never asked for
// its texels).
TEST_F(SpriteAdd, ImagesAboveTheSpriteLimitAreRefusedFromTheirHeader) {
  WriteFile(kBundle + "huge.png", PngBlankGrey(16384, 16384));
  const std::string message = "Sprite image of 16384 x 16384 pixels refused: above 67108864 pixels";
  CConsoleCapture console;
  const int32_t before = Sprite_Count();
  const int64_t start = PeakMiB(true);
  EXPECT_EQ(Sprite_Add("huge.png", 1, false, false, false, false, 0, 0, false), -1);
  EXPECT_EQ(Sprite_Count(), before);
  EXPECT_TRUE(console.Has(message)) << console.Get();
  const int32_t i = Sprite_AddExt("huge.png", 1, 0, 0, false);
  ASSERT_GE(i, 0);
  RunFramesUntilEvent();
  const auto ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -5);
  EXPECT_NE(console.Get().find(message, console.Get().find(message) + 1), std::string::npos) << console.Get();
  const int64_t peak = PeakMiB(false);
  ASSERT_GE(start, 0);
  EXPECT_LT(peak - start, 256) << "peak " << peak << " MiB from " << start << " MiB";
}

// A background load: event 60 with status 0 once the frames are cut; the strip's frames are the
// boxes of their visible pixels.
TEST_F(SpriteAdd, BackgroundLoadReportsSuccess) {
  WriteFile(kBundle + "strip.png", Strip96());
  const int32_t i = Sprite_AddExt("strip.png", 3, 5, 6, true);
  ASSERT_GE(i, 0);
  EXPECT_EQ(Sprite_GetByIndex(i)->frameCount, 0);  // nothing yet
  RunFramesUntilEvent();
  const auto ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].subtype, 60);
  EXPECT_EQ(ev[0].filename, "strip.png");
  EXPECT_EQ(ev[0].id, i);
  EXPECT_EQ(ev[0].httpStatus, 200);
  EXPECT_EQ(ev[0].status, 0);
  const CSprite* s = Sprite_GetByIndex(i);
  ASSERT_EQ(s->frameCount, 3);
  EXPECT_EQ(s->width, 32);
  EXPECT_EQ(s->xOrigin, 5);
  for (int k = 0; k < 3; ++k) {
    const TexturePageEntry* e = s->entries[size_t(k)];
    EXPECT_EQ(e->srcX, k * 32 + 4) << k;
    EXPECT_EQ(e->srcW, 8 + k) << k;
    EXPECT_EQ(e->drawX, 4) << k;
    EXPECT_EQ(e->drawY, 2) << k;
    EXPECT_EQ(e->srcH, 28) << k;
    EXPECT_EQ(e->frameW, 32) << k;
  }
  EXPECT_FLOAT_EQ(s->bboxLeft, 4);
  EXPECT_FLOAT_EQ(s->bboxRight, 13);
  EXPECT_FLOAT_EQ(s->bboxBottom, 29);
}

// A data address holds its image in the name: it is decoded at once, not looked up as a file.
TEST_F(SpriteAdd, BackgroundLoadOfADataAddress) {
  const std::vector<uint8_t> png = PngOf(SolidRgba(6, 4, 0, 255, 0), 6, 4);
  std::vector<char> b64(png.size() * 2 + 8);
  ASSERT_TRUE(Base64_Encode(png.data(), int(png.size()), b64.data(), int(b64.size())));
  const std::string uri = std::string("data:image/png;base64,") + b64.data();
  const int32_t i = Sprite_AddExt(uri.c_str(), 2, 0, 0, false);
  ASSERT_GE(i, 0);
  ASSERT_EQ(Sprite_GetByIndex(i)->frameCount, 2);
  EXPECT_EQ(Sprite_GetByIndex(i)->width, 3);
  auto ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].id, i);
  EXPECT_EQ(ev[0].status, 0);
  // One that does not decode fails as an undecodable file does.
  const int32_t before = Sprite_Count();
  EXPECT_EQ(Sprite_AddExt("data:image/png;base64,AAAA", 1, 0, 0, false), -1);
  EXPECT_EQ(Sprite_Count(), before);
  ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].id, -1);
  EXPECT_EQ(ev[0].status, -4);
}

TEST_F(SpriteAdd, BackgroundLoadFailures) {
  // Found nowhere: -1 and an event with id -1, status -3.
  EXPECT_EQ(Sprite_AddExt("absent.png", 1, 0, 0, false), -1);
  auto ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].id, -1);
  EXPECT_EQ(ev[0].status, -3);
  EXPECT_EQ(ev[0].httpStatus, 0);
  // Deleted while its image decodes: status -2 at the next checked step.
  WriteFile(kBundle + "strip.png", Strip96());
  const int32_t i = Sprite_AddExt("strip.png", 3, 0, 0, false);
  ASSERT_GE(i, 0);
  ASSERT_TRUE(Sprite_Delete(i));
  RunFramesUntilEvent();
  ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -2);
  EXPECT_EQ(ev[0].id, i);
  // Data no decoder knows: -5.
  WriteFile(kBundle + "junk.png", {'j', 'u', 'n', 'k', 0, 0, 0, 0});
  ASSERT_GE(Sprite_AddExt("junk.png", 1, 0, 0, false), 0);
  RunFramesUntilEvent();
  ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -5);
  // More frames than columns cannot be cut: -5 as well, the sprite stays empty.
  WriteFile(kBundle + "tiny.png", PngOf(SolidRgba(2, 2, 1, 2, 3), 2, 2));
  const int32_t tiny = Sprite_AddExt("tiny.png", 5, 0, 0, false);
  RunFramesUntilEvent();
  ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -5);
  EXPECT_EQ(Sprite_GetByIndex(tiny)->frameCount, 0);
}

// The frames the decode cuts: a transparent frame gets an empty entry; image count 0 is one frame;
// a width not a multiple of the count drops the leftover columns.
TEST_F(SpriteAdd, DecodedFrames) {
  const std::vector<uint8_t> px = Columns(11, 4, [](int x, int) { return x < 3; });
  struct Case {
    int32_t count, frames, frameW;
  } cases[] = {{0, 1, 11}, {2, 2, 5}, {3, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto* r = new SpriteLoadRequest("x.png", 0, c.count, 0, 0, false);
    const int32_t id = r->id;
    TextureLoadManager_Get().UpdateSpriteRequest(r, true);
    auto* copy = static_cast<uint8_t*>(std::malloc(px.size()));
    std::memcpy(copy, px.data(), px.size());
    Sprite_OnImageDecoded(copy, 11, 4, id);
    ASSERT_EQ(r->state.load(), SPRREQ_BUILD);
    ASSERT_EQ(int32_t(r->entries.size()), c.frames);
    EXPECT_EQ(r->entries[0]->srcW, 3);
    EXPECT_EQ(r->entries[0]->frameW, c.frameW);
    if (c.frames > 1) {
      EXPECT_EQ(r->entries[1]->srcW, 0);  // nothing visible in the second frame
      EXPECT_EQ(r->entries[1]->frameW, c.frameW);
    }
    EXPECT_EQ(r->boxRight, 2);
    TextureLoadManager_Get().Clear();
  }
}

// The same download through the runner's own transfers (the request records' libcurl threads):
// the image-loaded event comes from the records' poll with the server's status.
TEST_F(SpriteAdd, DownloadsThroughTheRequestRecords) {
  loopback::Server server({{"/ok.png", {200, Strip96()}}, {"/gone.png", {404, {'n', 'o'}}}});
  HttpBridge_Install();
  const int32_t ok = Sprite_Add(server.Url("/ok.png").c_str(), 3, false, false, false, false, 0, 0, false);
  const int32_t gone = Sprite_Add(server.Url("/gone.png").c_str(), 1, false, false, false, false, 0, 0, false);
  std::vector<Event> ev;
  for (int i = 0; i < 1000 && ev.size() < 2; ++i) {
    for (const Event& e : Events()) ev.push_back(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Http_SetTransport(nullptr);
  ASSERT_EQ(ev.size(), 2u);
  for (const Event& e : ev) {
    EXPECT_EQ(e.status, 0);
    if (e.id == ok) {
      EXPECT_EQ(e.httpStatus, 200);
      EXPECT_EQ(e.filename, server.Url("/ok.png"));
    } else {
      EXPECT_EQ(e.id, gone);
      EXPECT_EQ(e.httpStatus, 404);
    }
  }
  EXPECT_EQ(Sprite_GetByIndex(ok)->frameCount, 3);
  EXPECT_EQ(Sprite_GetByIndex(gone)->frameCount, 0);
}

// Downloads from a loopback server: sprite_add of a URL answers at once; the image comes with
// event 60; a 404 with a body reports status 0, http_status 404 and leaves the sprite empty.
TEST_F(SpriteAdd, DownloadsOverLoopbackHttp) {
  loopback::Server server({{"/ok.png", {200, Strip96()}}, {"/gone.png", {404, {'n', 'o', 'p', 'e'}}}});
  Sprite_SetHttpGet(loopback::HttpGet);
  const int32_t ok = Sprite_Add(server.Url("/ok.png").c_str(), 3, false, false, false, false, 0, 0, false);
  const int32_t gone = Sprite_Add(server.Url("/gone.png").c_str(), 1, false, false, false, false, 0, 0, false);
  ASSERT_GE(ok, 0);
  ASSERT_GE(gone, 0);
  EXPECT_EQ(Sprite_GetByIndex(ok)->frameCount, 0);
  loopback::Pump();
  auto ev = Events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].id, ok);
  EXPECT_EQ(ev[0].status, 0);
  EXPECT_EQ(ev[0].httpStatus, 200);
  EXPECT_EQ(ev[0].filename, server.Url("/ok.png"));
  EXPECT_EQ(Sprite_GetByIndex(ok)->frameCount, 3);
  EXPECT_EQ(ev[1].id, gone);
  EXPECT_EQ(ev[1].status, 0);
  EXPECT_EQ(ev[1].httpStatus, 404);
  EXPECT_EQ(Sprite_GetByIndex(gone)->frameCount, 0);

  // sprite_add_ext of a URL: decoded in the background; a 404 ends with -4.
  const int32_t ext = Sprite_AddExt(server.Url("/ok.png").c_str(), 3, 0, 0, false);
  const int32_t extGone = Sprite_AddExt(server.Url("/gone.png").c_str(), 1, 0, 0, false);
  loopback::Pump();
  for (int n = 0; n < 2000 && AsyncCompletion_Count() < 2; ++n) {
    TextureLoadManager_Get().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ev = Events();
  ASSERT_EQ(ev.size(), 2u);
  for (const Event& e : ev) {
    if (e.id == ext) {
      EXPECT_EQ(e.status, 0);
    } else {
      EXPECT_EQ(e.id, extGone);
      EXPECT_EQ(e.status, -4);
      EXPECT_EQ(e.httpStatus, 404);
    }
  }
  EXPECT_EQ(Sprite_GetByIndex(ext)->frameCount, 3);
}

// Without an HTTP client a download reports that no bytes arrived.
TEST_F(SpriteAdd, DownloadsWithoutHttp) {
  const int32_t i = Sprite_Add("http://example.invalid/x.png", 1, false, false, false, false, 0, 0, false);
  ASSERT_GE(i, 0);
  const auto ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -1);
  EXPECT_EQ(ev[0].httpStatus, 0);
  EXPECT_EQ(Sprite_GetByIndex(i)->frameCount, 0);
}

// The extension's entry: an empty named sprite and a record the download routine fills.
TEST_F(SpriteAdd, ExtensionRequests) {
  int32_t index = -1;
  SpriteAddRequest* r = Sprite_AddForExtension(&index, 2, 3, 3, 0);
  ASSERT_GE(index, 0);
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(index)).c_str()), index);
  const std::vector<uint8_t> png = Strip96();
  SpriteHttpResult result;
  result.url = "ext://image";
  result.httpStatus = 200;
  result.data = png.data();
  result.size = int32_t(png.size());
  int32_t map = -1;
  EXPECT_EQ(Sprite_OnHttpImage(result, r, &map), 60);
  EXPECT_GE(map, 0);
  DS_MapDestroy(map);
  Sprite_FreeAddRequest(r);
  EXPECT_EQ(Sprite_GetByIndex(index)->frameCount, 3);
  EXPECT_EQ(Sprite_GetByIndex(index)->xOrigin, 2);
}

}  // namespace
