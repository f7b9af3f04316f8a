// Skeleton sprites added in the background (sprite_add_ext of a ".json" file): the texts and page
// images read through the request's page states, with and without the page decodes, reported by
// the image-loaded event; and the failures: no page files (-3), a missing text (-4), the sprite
// deleted while its pages load (-2), a page name that leaves the skeleton's folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/sprite/SpriteSkeletonAsync.h"
#include "runner/value/ValueConvert.h"
#include "sprite/SpriteFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoot = std::string(KZ_TEST_BINARY_DIR) + "/skeleton_async_" + std::to_string(getpid()) + "/";

void Copy(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Outcome {
  double id = -9, status = -9;
  std::string filename;
};

class SkeletonAsync : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    fs::remove_all(kRoot);
    fs::create_directories(kRoot + "bundle");
    fs::create_directories(kRoot + "save");
    File_SetRoots((kRoot + "bundle/").c_str(), (kRoot + "save/").c_str());
    JobManager_Global().Init();
    AsyncCompletion_Clear();
    const std::string walker = std::string(KZ_SOURCE_DIR) + "/examples/skeletons/walker";
    for (const char* ext : {".json", ".atlas", ".png"}) Copy(walker + ext, kRoot + "bundle/sk/walker" + ext);
  }
  void TearDown() override {
    TextureLoadManager_Get().Clear();
    JobManager_Global().Shutdown();
    AsyncCompletion_Clear();
    File_SetRoots(nullptr, nullptr);
    fs::remove_all(kRoot);
    SpriteTest::TearDown();
  }
  static std::vector<Outcome>& Seen() {
    static std::vector<Outcome> seen;
    return seen;
  }
  static void Record(int32_t subtype) {
    Outcome o;
    if (subtype != 60) return;
    if (CDS_Map* m = DS_GetMap(g_AsyncLoadMap)) {
      auto get = [&](const char* k) -> const RValue* {
        RValue key;
        RValue_InitUndefined(&key);
        RValue_SetString(&key, k);
        const DSMapNode* n = m->Find(&key);
        RValue_Free(&key);
        return n ? &n->value : nullptr;
      };
      if (const RValue* v = get("filename")) o.filename = RValue_StringOrEmpty(v);
      if (const RValue* v = get("id")) o.id = RValue_AsReal(v);
      if (const RValue* v = get("status")) o.status = RValue_AsReal(v);
    }
    Seen().push_back(o);
  }
  // Runs the manager's frames until the image-loaded event is queued; the events seen.
  static std::vector<Outcome> RunUntilEvent() {
    for (int i = 0; i < 3000 && AsyncCompletion_Count() == 0; ++i) {
      TextureLoadManager_Get().Update();
      if (AsyncCompletion_Count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Seen().clear();
    AsyncCompletion_SetDispatch(Record);
    Async_Poll();
    AsyncCompletion_SetDispatch(nullptr);
    return Seen();
  }
};

TEST_F(SkeletonAsync, PagesReadAndDecodedInTheBackground) {
  for (bool decode : {false, true}) {
    const int32_t i = Sprite_AddExt("sk/walker.json", 1, 0, 0, decode);
    ASSERT_GE(i, 0) << decode;
    EXPECT_NE(Sprite_GetByIndex(i)->type, SPRITE_SKELETON);  // nothing built yet
    const auto ev = RunUntilEvent();
    ASSERT_EQ(ev.size(), 1u) << decode;
    EXPECT_EQ(ev[0].status, 0) << decode;
    EXPECT_EQ(ev[0].id, i);
    EXPECT_EQ(ev[0].filename, "sk/walker.json");
    const CSprite* s = Sprite_GetByIndex(i);
    ASSERT_EQ(s->type, SPRITE_SKELETON) << decode;
    ASSERT_TRUE(s->skeletonData && s->skeletonData->IsValid());
    EXPECT_EQ(s->frameCount, 0x7FFFFFFF);
    EXPECT_EQ(s->bboxMode, BBOX_FULL);
    EXPECT_GE(s->skeletonData->GetAtlasTextureID(0), 0) << decode;
    EXPECT_FALSE(s->skeletonData->ListBones().empty());
  }
}

TEST_F(SkeletonAsync, Failures) {
  const std::string atlas = ReadText(kRoot + "bundle/sk/walker.atlas");
  const std::string json = ReadText(kRoot + "bundle/sk/walker.json");
  // An atlas without page files: nothing to load, -3.
  WriteText(kRoot + "bundle/none/a.atlas", "\n");
  WriteText(kRoot + "bundle/none/a.json", json);
  // The atlas beside the JSON is missing: -4.
  WriteText(kRoot + "bundle/half/a.json", json);
  const int32_t none = Sprite_AddExt("none/a.json", 1, 0, 0, false);
  auto ev = RunUntilEvent();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -3);
  EXPECT_EQ(ev[0].id, none);
  const int32_t half = Sprite_AddExt("half/a.json", 1, 0, 0, false);
  ev = RunUntilEvent();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -4);
  EXPECT_EQ(ev[0].id, half);
  // Deleted before its pages are read: -2 at the next checked step.
  const int32_t gone = Sprite_AddExt("sk/walker.json", 1, 0, 0, true);
  ASSERT_TRUE(Sprite_Delete(gone));
  ev = RunUntilEvent();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, -2);
  // A page name leaving the folder is not read: the skeleton loads with no texture for that page.
  std::string bad = atlas;
  bad.replace(bad.find("walker.png"), 10, "../walker.png");
  WriteText(kRoot + "bundle/bad/a.atlas", bad);
  WriteText(kRoot + "bundle/bad/a.json", json);
  Copy(kRoot + "bundle/sk/walker.png", kRoot + "bundle/walker.png");
  const int32_t b = Sprite_AddExt("bad/a.json", 1, 0, 0, false);
  ev = RunUntilEvent();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].status, 0);
  EXPECT_EQ(Sprite_GetByIndex(b)->skeletonData->GetAtlasTextureID(0), -1);
}

TEST(SkeletonAsyncNames, PageNamesAreTheFirstLineOfEachBlock) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"a.png\nsize: 4,4\nbody\n  xy: 0, 0\n\nb.png\nsize: 8,8\nhead\n  xy: 1, 1\n", {"a.png", "b.png"}},
      {"\r\n\r\n  one.png \r\nsize: 2,2\r\n", {"one.png"}},
      {"", {}},
      {"\n\n\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SkeletonAsync_PageNames(c.text), c.names) << c.text;
}

}  // namespace
