// Skeleton sprites from scrambled data-file texts, and per-instance playback, bounds and collision.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/motion/Collision_Geometry.h"
#include "runner/run/FrameTimer.h"
#include "runner/sprite/Sprite.h"
#include "skeleton/SkeletonFixture.h"

namespace {

// The data-file block: scrambled JSON, scrambled atlas, then 12-byte page records.
std::vector<uint8_t> Block(const std::string& json, const std::string& atlas,
                           const std::vector<std::array<int32_t, 3>>& pages = {}) {
    std::vector<uint8_t> b(json.begin(), json.end());
    Skeleton_Scramble(b.data(), b.size());
    std::vector<uint8_t> a(atlas.begin(), atlas.end());
    Skeleton_Scramble(a.data(), a.size());
    b.insert(b.end(), a.begin(), a.end());
    for (const auto& p : pages)
        for (int32_t v : p)
            for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    return b;
}

class SkeletonSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Skeleton_Init();
        g_FrameTimer.SetFPS(10);  // one frame = 0.1 s
    }
    void TearDown() override { g_FrameTimer.SetFPS(30); }
    CSkeletonSprite* LoadFixture(const char* json = skelfix::kJson) {
        auto* s = new CSkeletonSprite();
        auto b = Block(json, skelfix::kAtlas);
        ok_ = s->LoadFromData(b.data(), uint32_t(b.size()), uint32_t(std::strlen(json)),
                              uint32_t(std::strlen(skelfix::kAtlas)), 0, 64, 32, &entry_);
        return s;
    }
    TexturePageEntry entry_{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 7};
    bool ok_ = false;
};

}  // namespace

TEST_F(SkeletonSpriteTest, ScrambledTextsReadAndListInDataOrder) {
    std::unique_ptr<CSkeletonSprite> s(LoadFixture());
    ASSERT_TRUE(ok_) << CSkeletonSprite::LastError();
    ASSERT_TRUE(s->IsValid());
    EXPECT_TRUE(s->IsPremultiplied());  // the page says "pma: true"
    using V = std::vector<std::string>;
    EXPECT_EQ(s->ListBones(), V({"root", "hip", "arm"}));
    EXPECT_EQ(s->ListSlots(), V({"body", "clip", "head", "hitbox"}));
    EXPECT_EQ(s->ListSkins(), V({"default", "alt"}));
    EXPECT_EQ(s->ListAnimations().front(), "walk");
    // Two skins hold "body" for the body slot: listed once; head has two attachments, sorted.
    EXPECT_EQ(s->GetSlotAttachmentNames("body"), V({"body"}));
    EXPECT_EQ(s->GetSlotAttachmentNames("head"), V({"head", "head2"}));
    EXPECT_EQ(s->GetSlotAttachmentNames("nope"), V());
    EXPECT_EQ(s->GetAtlasTextureID(0), 7);
}

// Three atlas pages, two page records: the third page reuses the last record (and its entry).
TEST_F(SkeletonSpriteTest, MultiPageRecordsAndPageTextureIds) {
    const std::string atlas = "p0.png\nsize: 4,4\na\n  xy: 0, 0\n  size: 4, 4\n\np1.png\nsize: 4,4\nb\n  xy: 0, 0\n"
                              "  size: 4, 4\n\np2.png\nsize: 4,4\nc\n  xy: 0, 0\n  size: 8, 8\n";
    const std::string json = R"({"bones": [{"name": "r"}]})";
    TexturePageEntry e0{}, e1{};
    e0.page = 3;
    e1.page = 5;
    auto b = Block(json, atlas, {{16, 8, 0}, {32, 64, 0}});
    CSkeletonSprite s;
    ASSERT_TRUE(s.LoadFromDataPages(b.data(), uint32_t(b.size()), uint32_t(json.size()), uint32_t(atlas.size()), 2,
                                    {&e0, &e1}))
        << CSkeletonSprite::LastError();
    ASSERT_EQ(s.GetNumAtlasPages(), 3);
    EXPECT_EQ(s.atlas->pages[0]->width, 16);
    EXPECT_EQ(s.atlas->pages[2]->height, 64);
    EXPECT_FLOAT_EQ(s.atlas->FindRegion("c")->u2, 8.f / 32.f);  // normalised by the record's size
    const struct {
        int32_t n, id;
    } ids[] = {{0, 3}, {1, 5}, {2, 5}, {-1, 3}, {3, 3}, {99, 3}};
    for (auto c : ids) EXPECT_EQ(s.GetAtlasTextureID(c.n), c.id) << c.n;
}

TEST_F(SkeletonSpriteTest, BadRecordsFailWithTheReadersOwnError) {
    const std::string atlas = skelfix::kAtlas;
    struct Case {
        std::string json;
        uint32_t cut;  // bytes removed from the end of the block
        const char* error;
    } cases[] = {
        {skelfix::kJson, 5, "past the end"},
        {R"({"bones": [{"name": "b", "parent": "x"}]})", 0, "Parent bone not found"},
        {R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "q"}]})", 0, "Slot bone not found"},
    };
    for (const Case& c : cases) {
        auto b = Block(c.json, atlas);
        CSkeletonSprite s;
        EXPECT_FALSE(s.LoadFromData(b.data(), uint32_t(b.size() - c.cut), uint32_t(c.json.size()),
                                    uint32_t(atlas.size()), 0, 64, 32, nullptr));
        const std::string& e = CSkeletonSprite::LastError();
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
        // The previous failure's text is not carried into this one.
        EXPECT_EQ(e.find("Detected"), std::string::npos) << e;
        EXPECT_LE(e.size(), 512u);
    }
}

// walk lasts 1 s = 10 frames at 10 frames per second; hip turns 0 -> 90 degrees over it.
TEST_F(SkeletonSpriteTest, FrameStepsDriveTheAnimation) {
    std::unique_ptr<CSkeletonSprite> s(LoadFixture());
    ASSERT_TRUE(ok_);
    CSkeletonInstance sk(s.get());
    auto trackTime = [&]() { return sk.state->GetCurrent(0)->trackTime; };
    auto hip = [&]() { return sk.skeleton->bones[1]->rotation; };
    struct Step {
        float frame;
        bool recomputed;
        float trackTime, hipRotation;
    } steps[] = {
        {0, true, 0.0f, 0},      // first pose (dirty after the setup)
        {0, false, 0.0f, 0},     // same arguments: nothing recomputed
        {1, true, 0.1f, 9},      {2, true, 0.2f, 18},  // forwards
        {1, true, 0.1f, 9},      // one frame back
        {0, true, 0.0f, 0},      // and another: now at the loop start
        {9, true, 0.9f, 81},     // one more back wraps the looping track to its end
        {8, true, 0.8f, 72},
    };
    for (const Step& st : steps) {
        EXPECT_EQ(sk.Pose(st.frame, 50, 50, 1, 1, 0, nullptr, nullptr), st.recomputed) << st.frame;
        EXPECT_NEAR(trackTime(), st.trackTime, 1e-4) << st.frame;
        EXPECT_NEAR(hip(), st.hipRotation, 1e-3) << st.frame;
    }
    // Forwards through the loop point: 8 -> 9 -> 0 is two single steps, not a jump back.
    sk.Pose(9, 50, 50, 1, 1, 0, nullptr, nullptr);
    sk.Pose(0, 50, 50, 1, 1, 0, nullptr, nullptr);
    EXPECT_NEAR(trackTime(), 1.0f, 1e-4);
    EXPECT_NEAR(hip(), 0, 1e-3);
    EXPECT_FLOAT_EQ(sk.GetAnimationFrames(), 10.f);
    EXPECT_NEAR(sk.GetAnimationFrame(0), 0.f, 1e-4);
    EXPECT_EQ(sk.GetAnimationFrameCount("walk"), 10);
    EXPECT_EQ(sk.GetAnimationFrameCount("missing"), 0);
    std::vector<float> frames;
    ASSERT_TRUE(sk.GetEventFrames("walk", "blink", &frames));
    EXPECT_EQ(frames, std::vector<float>({0.f, 10.f}));
}

TEST_F(SkeletonSpriteTest, SettingAnimations) {
    std::unique_ptr<CSkeletonSprite> s(LoadFixture());
    ASSERT_TRUE(ok_);
    CSkeletonInstance sk(s.get());
    sk.Pose(3, 0, 0, 1, 1, 0, nullptr, nullptr);
    // No mix from walk to a: the new animation snaps and starts at frame 0.
    EXPECT_FALSE(sk.SetAnimation("a", true, nullptr));
    EXPECT_TRUE(sk.dirty);
    EXPECT_EQ(sk.GetAnimationName(0), "a");
    EXPECT_TRUE(sk.Pose(3, 0, 0, 1, 1, 0, nullptr, nullptr));
    EXPECT_NEAR(sk.skeleton->bones[1]->rotation, 20, 1e-4);
    // With a mix the change crossfades.
    sk.SetMix("a", "b", 0.5f);
    EXPECT_TRUE(sk.SetAnimation("b", true, nullptr));
    EXPECT_FALSE(sk.SetAnimation("missing", true, nullptr));
    EXPECT_EQ(sk.GetAnimationName(0), "b");
    // Other tracks answer false; a bad track is ignored by the setters and gives 0 or false.
    EXPECT_FALSE(sk.SetAnimationExt("walk", 1, false, nullptr));
    EXPECT_EQ(sk.GetAnimationName(1), "walk");
    EXPECT_FALSE(sk.IsLooping(1));
    EXPECT_EQ(sk.GetAnimationName(5), "");
    EXPECT_FLOAT_EQ(sk.GetAnimationFrame(-1), 0);
    // A huge track number is out of range too: the track table does not grow to it.
    EXPECT_FALSE(sk.SetAnimationExt("walk", 1 << 24, true, nullptr));
    EXPECT_EQ(sk.GetAnimationName(1 << 24), "");
    EXPECT_LE(sk.state->tracks.size(), 2u);
    sk.ClearTrack(1, false, 0);
    EXPECT_EQ(sk.GetAnimationName(1), "");
}

// A 40 x 10 hit box around the root, posed at (100, 100); at angle 90 it stands 10 x 40.
TEST_F(SkeletonSpriteTest, BoundsAndCollisionTurnWithTheAngle) {
    const char json[] = R"({"bones": [{"name": "root"}], "slots": [{"name": "hit", "bone": "root", "attachment": "box"}],
        "skins": [{"name": "default", "attachments": {"hit": {"box": {"type": "boundingbox", "vertexCount": 4,
        "vertices": [-20, -5, 20, -5, 20, 5, -20, 5]}}}}]})";
    std::unique_ptr<CSkeletonSprite> s(LoadFixture(json));
    ASSERT_TRUE(ok_) << CSkeletonSprite::LastError();
    CSkeletonInstance sk(s.get());
    float box[4];
    ASSERT_TRUE(sk.GetBoundingBox(0, 100, 100, 1, 1, 0, box));
    EXPECT_FLOAT_EQ(box[0], 80);
    EXPECT_FLOAT_EQ(box[3], 105);
    ASSERT_TRUE(sk.GetBoundingBox(0, 100, 100, 1, 1, 90, box));
    EXPECT_NEAR(box[0], 95, 1e-3);
    EXPECT_NEAR(box[1], 80, 1e-3);
    EXPECT_NEAR(box[2], 105, 1e-3);
    EXPECT_NEAR(box[3], 120, 1e-3);
    struct Case {
        float angle;
        bool point, line, rect, rectAround, ellipse;
    } cases[] = {
        // point (115, 100); line x = 115 top to bottom; rectangle (110, 90)-(130, 110); the
        // rectangle (0, 0)-(200, 106) holds the flat box without meeting an edge or its diagonal
        // (y = 0.53 x passes below), while the standing box crosses its lower edge; ellipse in
        // (112, 96)-(130, 104).
        {0, true, true, true, false, true},
        {90, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sk.CollidePoint(0, 100, 100, 1, 1, c.angle, 115, 100), c.point) << c.angle;
        EXPECT_EQ(sk.CollideLine(0, 100, 100, 1, 1, c.angle, 115, 0, 115, 200), c.line) << c.angle;
        EXPECT_EQ(sk.CollideRectangle(0, 100, 100, 1, 1, c.angle, 110, 90, 130, 110), c.rect) << c.angle;
        EXPECT_EQ(sk.CollideRectangle(0, 100, 100, 1, 1, c.angle, 0, 0, 200, 106), c.rectAround) << c.angle;
        EXPECT_EQ(sk.CollideEllipse(0, 100, 100, 1, 1, c.angle, 112, 96, 130, 104), c.ellipse) << c.angle;
    }
}

// A skeleton sprite with the skeleton collision kind: the instance's box comes from its turned
// bounding polygon and the precise tests use the polygon.
TEST_F(SkeletonSpriteTest, InstanceCollisionsUseTheSkeletonPolygons) {
    const char json[] = R"({"bones": [{"name": "root"}], "slots": [{"name": "hit", "bone": "root", "attachment": "box"}],
        "skins": [{"name": "default", "attachments": {"hit": {"box": {"type": "boundingbox", "vertexCount": 3,
        "vertices": [-20, 0, 20, 0, 0, 20]}}}}]})";
    std::unique_ptr<CSkeletonSprite> s(LoadFixture(json));
    ASSERT_TRUE(ok_) << CSkeletonSprite::LastError();
    CSprite spr;
    spr.type = SPRITE_SKELETON;
    spr.collisionKind = COLLISION_SKELETON;
    spr.frameCount = 0x7FFFFFFF;  // as every skeleton sprite
    CSkeletonInstance sk(s.get());
    CCollisionBody b;
    b.x = b.y = 100;
    b.mask = &spr;
    b.skeleton = &sk;
    // y-down: the triangle's tip (0, 20) lies at (100, 80); its box is 80..120 x 80..100.
    ASSERT_TRUE(Collision_ComputeBoundingBox(b, false));
    EXPECT_FLOAT_EQ(b.left, 80);
    EXPECT_FLOAT_EQ(b.top, 80);
    EXPECT_FLOAT_EQ(b.bottom, 100);
    EXPECT_TRUE(b.flags & kCollFlagPreciseMask);  // the polygons are the shape
    EXPECT_TRUE(Collision_Point(b, 100, 90, true, false));
    EXPECT_FALSE(Collision_Point(b, 85, 82, true, false));  // in the box, outside the triangle
    EXPECT_TRUE(Collision_Point(b, 85, 82, false, false));  // the box alone says yes
    EXPECT_TRUE(Collision_Line(b, 90, 0, 90, 200, true, false));
    EXPECT_FALSE(Collision_Line(b, 81, 81, 88, 81, true, false));
    EXPECT_TRUE(Collision_Rectangle(b, 95, 85, 105, 95, true, false));
    EXPECT_FALSE(Collision_Rectangle(b, 81, 81, 86, 84, true, false));
    EXPECT_TRUE(Collision_Ellipse(b, 96, 86, 104, 94, true, false));
    EXPECT_FALSE(Collision_Ellipse(b, 110, 81, 119, 84, true, false));

    // A skeleton without bounding polygons is a point at its position, whatever the sprite's box.
    const char bare[] = R"({"bones": [{"name": "root"}]})";
    std::unique_ptr<CSkeletonSprite> s2(LoadFixture(bare));
    ASSERT_TRUE(ok_) << CSkeletonSprite::LastError();
    spr.bboxLeft = spr.bboxTop = 0;
    spr.bboxRight = spr.bboxBottom = 63;
    CSkeletonInstance sk2(s2.get());
    b.skeleton = &sk2;
    EXPECT_FALSE(Collision_ComputeBoundingBox(b, false));
    EXPECT_EQ(b.left, 100);
    EXPECT_EQ(b.right, 100);
    EXPECT_EQ(b.bottom, 100);
    EXPECT_FALSE(b.flags & kCollFlagPreciseMask);
    EXPECT_FALSE(Collision_Point(b, 110, 110, false, false));
    // Such a point is not precise: the box alone decides, as for any box mask.
    EXPECT_FALSE(Collision_ComputeBoundingBox(b, true));
    EXPECT_TRUE(Collision_Rectangle(b, 90, 90, 110, 110, true, true));
    EXPECT_TRUE(Collision_Line(b, 90, 100, 110, 100, true, true));
}

// sprite_add of a ".json" file: the atlas beside it is read at once; without the atlas (or with
// bad JSON) the name goes on as an image, which fails. A page image named outside the skeleton's
// folder is not read. Names are looked up without case, the ".json" test too.
TEST_F(SkeletonSpriteTest, SkeletonFilesLoadAtOnce) {
    const std::string root = std::string(KZ_TEST_BINARY_DIR) + "/skelfiles";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/bundle/sk");
    std::filesystem::create_directories(root + "/save");
    auto put = [&](const std::string& name, const std::string& text) {
        std::ofstream(root + "/bundle/" + name, std::ios::binary) << text;
    };
    put("sk/walker.json", skelfix::kJson);
    put("sk/walker.atlas", skelfix::kAtlas);
    put("sk/evil.json", skelfix::kJson);
    put("sk/evil.atlas", std::string("../../outside.png") + (skelfix::kAtlas + std::strlen("\ndemo.png")));
    put("sk/lonely.json", skelfix::kJson);
    put("sk/broken.json", "{\"bones\": [");
    put("sk/broken.atlas", skelfix::kAtlas);
    File_SetRoots((root + "/bundle").c_str(), (root + "/save").c_str());
    struct Case {
        const char* name;
        bool loads;
    } cases[] = {{"sk/walker.json", true}, {"sk/WALKER.JSON", true}, {"sk/evil.json", true},
                 {"sk/lonely.json", false}, {"sk/broken.json", false}};
    for (const Case& c : cases) {
        CSprite spr;
        CConsoleCapture log;
        EXPECT_EQ(spr.LoadFromFile(c.name, 1, false, false, false, 0, 0, true), c.loads) << c.name;
        // The loader reports the atlas it read and the default skin; a missing atlas reads nothing.
        EXPECT_EQ(log.Has("Default skin name: default\n"), c.loads) << c.name;
        if (std::strcmp(c.name, "sk/lonely.json") == 0) { EXPECT_FALSE(log.Has("First region name")) << log.Get(); }
        if (!c.loads) continue;
        EXPECT_TRUE(log.Has("First region name: ")) << c.name;
        EXPECT_EQ(spr.type, SPRITE_SKELETON);
        ASSERT_TRUE(spr.skeletonData && spr.skeletonData->IsValid());
        EXPECT_EQ(spr.skeletonData->ListSlots().size(), 4u);
        EXPECT_EQ(spr.frameCount, 0x7FFFFFFF);
        EXPECT_GT(spr.width, 1);
        // Without a device the page decodes to no texture; the refused page never tried.
        EXPECT_EQ(spr.skeletonData->atlas->pages[0]->name,
                  std::string("sk/") + (std::strcmp(c.name, "sk/evil.json") ? "demo.png" : "../../outside.png"));
    }
    File_SetRoots("", "");
}

// A skeleton sprite's size and full-image box come from its setup pose: region corners and mesh
// vertices (bounding boxes do not count), edges truncated; when the current skin attaches nothing
// measurable, the first skin that does decides.
TEST_F(SkeletonSpriteTest, SetupBoundsComeFromTheFirstSkinWithAttachments) {
    const char* json = R"({
"skeleton": {"hash": "h", "spine": "3.8.99"},
"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "x": 0.5}],
"slots": [
  {"name": "body", "bone": "hip", "attachment": "body"},
  {"name": "tail", "bone": "root", "attachment": "tail"},
  {"name": "hit", "bone": "root", "attachment": "box"}
],
"skins": [
  {"name": "default", "attachments": {
    "hit": {"box": {"type": "boundingbox", "vertexCount": 4,
                    "vertices": [-100, -100, 100, -100, 100, 100, -100, 100]}}}},
  {"name": "blue", "attachments": {
    "body": {"body": {"width": 40, "height": 20}},
    "tail": {"tail": {"type": "mesh", "path": "head", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                      "hull": 3, "vertices": [-30.7, 0, -25, 0, -25, 5]}}}}
],
"animations": {}
})";
    CSkeletonSprite* data = LoadFixture(json);
    ASSERT_TRUE(ok_) << CSkeletonSprite::LastError();
    CSprite spr;
    SkeletonSprite_Adopt(&spr, data);  // the sprite owns the data from here
    // Body (40 x 20 about x 0.5) and tail (x from -30.7) in the blue skin: (-30, -10) to (20, 10).
    EXPECT_EQ(spr.width, 50);
    EXPECT_EQ(spr.height, 20);
    EXPECT_EQ(spr.bboxMode, BBOX_FULL);
    EXPECT_EQ(std::vector<float>({spr.bboxLeft, spr.bboxTop, spr.bboxRight, spr.bboxBottom}),
              std::vector<float>({-30, -10, 20, 10}));

    // A skeleton with nothing measurable in any skin: no bounds, a zero box.
    std::unique_ptr<CSkeletonSprite> none(LoadFixture(R"({
"skeleton": {"hash": "h", "spine": "3.8.99"},
"bones": [{"name": "root"}],
"slots": [{"name": "hit", "bone": "root", "attachment": "box"}],
"skins": [{"name": "default", "attachments": {
  "hit": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 9, 0, 9, 9]}}}}],
"animations": {}
})"));
    ASSERT_TRUE(ok_) << CSkeletonSprite::LastError();
    CSkeletonInstance measure(none.get(), 0);
    float box[4] = {1, 1, 1, 1};
    EXPECT_FALSE(CSprite::ComputeSkeletonBBox(measure.skeleton, box));
    EXPECT_EQ(std::vector<float>(box, box + 4), std::vector<float>(4, 0.0f));
    int32_t w = -1, h = -1;
    EXPECT_FALSE(CSprite::ComputeSkeletonSize(measure.skeleton, &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}
