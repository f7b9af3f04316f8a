// The script-facing skeleton state: instance collisions of skeletons against skeletons and masks,
// the slots at a point, attachments made from sprite frames (replaced, copied, destroyed) and bone
// state written through world positions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/SpriteBuilders.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/motion/Collision_Geometry.h"
#include "runner/run/FrameTimer.h"
#include "runner/sprite/Sprite.h"
#include "runner/value/RValue.h"
#include "skeleton/SkeletonFixture.h"

namespace {

// A bounding-box triangle on the root: y-down, (-20, 0), (20, 0) and the tip (0, -20) about the
// skeleton position.
const char kTriangle[] = R"({"bones": [{"name": "root"}], "slots": [{"name": "hit", "bone": "root", "attachment": "box"}],
    "skins": [{"name": "default", "attachments": {"hit": {"box": {"type": "boundingbox", "vertexCount": 3,
    "vertices": [-20, 0, 20, 0, 0, 20]}}}}]})";

class SkeletonScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Skeleton_Init();
        g_FrameTimer.SetFPS(10);
    }
    void TearDown() override {
        g_FrameTimer.SetFPS(30);
        sprite_.skeletonData = nullptr;  // owned by the test
    }
    std::unique_ptr<CSkeletonSprite> Load(const char* json) {
        std::vector<uint8_t> b(json, json + std::strlen(json));
        Skeleton_Scramble(b.data(), b.size());
        std::vector<uint8_t> a(skelfix::kAtlas, skelfix::kAtlas + std::strlen(skelfix::kAtlas));
        Skeleton_Scramble(a.data(), a.size());
        b.insert(b.end(), a.begin(), a.end());
        auto s = std::make_unique<CSkeletonSprite>();
        EXPECT_TRUE(s->LoadFromData(b.data(), uint32_t(b.size()), uint32_t(std::strlen(json)), uint32_t(a.size()), 0,
                                    64, 32, &entry_))
            << CSkeletonSprite::LastError();
        return s;
    }
    // The skeleton sprite colliding by its skeleton.
    void UseAsSkeletonSprite(CSkeletonSprite* s) {
        sprite_.type = SPRITE_SKELETON;
        sprite_.collisionKind = COLLISION_SKELETON;
        sprite_.frameCount = 0x7FFFFFFF;
        sprite_.skeletonData = s;
    }
    static std::vector<std::string> Names(int32_t list) {
        std::vector<std::string> out;
        CDS_List* l = DS_GetList(list);
        for (int32_t i = 0; l && i < l->GetCount(); ++i) {
            const char* t = RValue_StringOrNull(l->GetItem(i));
            out.emplace_back(t ? t : "?");
        }
        return out;
    }
    TexturePageEntry entry_{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 7};
    CSprite sprite_;
};

CCollisionBody Body(const CSprite* mask, CSkeletonInstance* skeleton, float x, float y) {
    CCollisionBody b;
    b.x = x;
    b.y = y;
    b.mask = mask;
    b.skeleton = skeleton;
    return b;
}

}  // namespace

// Triangle A at (100, 100) spans x 80..120, y 80..100. Each case places the other body where the
// boxes overlap; only the polygons (or the mask's pixels) decide.
TEST_F(SkeletonScriptTest, SkeletonsCollideWithSkeletonsAndMasks) {
    auto s = Load(kTriangle);
    UseAsSkeletonSprite(s.get());
    CSkeletonInstance ska(s.get()), skb(s.get());
    CSprite solid;  // a 4x4 precise block, origin at its top-left pixel
    Sprite_MakeFromPictures(solid, {{"XXXX", "XXXX", "XXXX", "XXXX"}});
    solid.SetCollisionMask(false, BBOX_AUTOMATIC, 0, 0, 0, 0, MASK_PRECISE, 0);
    CSprite boxOnly;
    Sprite_MakeFromPictures(boxOnly, {{"XXXX", "XXXX", "XXXX", "XXXX"}});
    boxOnly.collisionKind = COLLISION_BOX;
    struct Case {
        const char* what;
        const CSprite* mask;
        bool skeleton;
        float x, y;
        bool hit;
    } cases[] = {
        // B's base (y 90, x 90..130) crosses A, where A spans x 90..110.
        {"skeleton across", &sprite_, true, 110, 90, true},
        // B (base y 85, x 110..150, tip above) stays right of A (x <= 105 for y 80..85).
        {"skeleton beside", &sprite_, true, 130, 85, false},
        {"mask inside the triangle", &solid, false, 98, 92, true},
        // (82..85, 82..85) is in A's box, left of the triangle (x >= 95 at y 85).
        {"mask in the box only", &solid, false, 82, 82, false},
        {"box mask in the box only", &boxOnly, false, 82, 82, true},
    };
    for (const Case& c : cases) {
        CCollisionBody a = Body(&sprite_, &ska, 100, 100);
        CCollisionBody b = Body(c.mask, c.skeleton ? &skb : nullptr, c.x, c.y);
        EXPECT_EQ(Collision_Instance(a, b, true, false), c.hit) << c.what;
        // Either order asks the skeleton.
        EXPECT_EQ(Collision_Instance(b, a, true, false), c.hit) << c.what << " (reversed)";
    }
    sprite_.skeletonData = nullptr;
}

// Slots at a point, top-most first, on the fixture at (100, 100): the body region (32x16 about the
// hip at (100, 90)) spans x 84..116, y 82..98; the hit box spans x 90..110, y 90..110. Turned by
// 90 degrees, (x, y) is drawn at (y, 200 - x): the body spans x 82..98, y 84..116.
TEST_F(SkeletonScriptTest, SlotsAtAPointTopMostFirst) {
    auto s = Load(skelfix::kJson);
    UseAsSkeletonSprite(s.get());
    const int32_t list = DS_ListCreate();
    struct Case {
        float angle, px, py;
        std::vector<std::string> slots;
    } cases[] = {
        {0, 100, 95, {"hitbox", "body"}},
        {0, 88, 85, {"body"}},
        {0, 300, 300, {}},
        {90, 85, 112, {"body"}},
        {90, 110, 85, {}},
    };
    for (const Case& c : cases) {
        CSkeletonInstance::FindSlotsAt(&sprite_, nullptr, nullptr, nullptr, 0, 100, 100, 1, 1, c.angle, c.px, c.py,
                                       list);
        EXPECT_EQ(Names(list), c.slots) << c.angle << " " << c.px << "," << c.py;
    }
    DS_ListDestroy(list);
}

// An attachment from a frame of a bitmap sprite: its region is the frame's page rectangle and its
// offset the origin less the frame's draw offset; replacing swaps it in the slots showing it, a
// copied state shows its own copy, and destroying clears the slots.
TEST_F(SkeletonScriptTest, AttachmentsFromSpriteFrames) {
    auto s = Load(skelfix::kJson);
    CSkeletonInstance sk(s.get());
    CSprite bmp;
    bmp.name = "spr_patch";
    bmp.type = SPRITE_BITMAP;
    bmp.frameCount = 2;
    TexturePageEntry e0{4, 2, 8, 6, 1, 2, 8, 6, 8, 6, 0}, e1{0, 0, 8, 6, 0, 0, 8, 6, 10, 8, 0};
    bmp.entries = {&e0, &e1};
    ASSERT_EQ(sk.CreateAttachmentFromSprite("patch", &bmp, 2, 5, 6, 2, 3, 30, 0x0000FF, 0.5f, false), 1);  // frame 2 wraps to 0
    const auto* a = static_cast<const kzskel::CRegionAttachment*>(sk.FindCustomAttachment("patch"));
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->x, 4);
    EXPECT_FLOAT_EQ(a->y, 4);
    EXPECT_FLOAT_EQ(a->width, 8);
    EXPECT_FLOAT_EQ(a->height, 6);
    EXPECT_FLOAT_EQ(a->scaleX, 2);
    EXPECT_FLOAT_EQ(a->rotation, 30);
    EXPECT_FLOAT_EQ(a->color.r, 1);
    EXPECT_FLOAT_EQ(a->color.b, 0);
    EXPECT_FLOAT_EQ(a->color.a, 0.5f);
    // Custom attachments are found only by name, for any existing slot.
    EXPECT_STREQ(sk.FindAttachment("body", "patch", true), "patch");
    EXPECT_EQ(sk.FindAttachment("body", "head", true), nullptr);
    EXPECT_STREQ(sk.FindAttachment("head", "head2", false), "head2");
    EXPECT_EQ(sk.FindAttachment("nope", "patch", false), nullptr);

    ASSERT_TRUE(sk.SetAttachment("body", "patch", false));
    ASSERT_TRUE(sk.SetAttachment("head", "patch", true));
    ASSERT_EQ(sk.CreateAttachmentFromSprite("patch", &bmp, 1, 0, 0, 1, 1, 0, -1, 1, true), 1);
    const kzskel::CAttachment* replaced = sk.FindCustomAttachment("patch");
    EXPECT_NE(replaced, a);
    EXPECT_EQ(sk.skeleton->FindSlot("body")->attachment, replaced);
    EXPECT_EQ(sk.skeleton->FindSlot("head")->attachment, replaced);
    EXPECT_EQ(sk.customAttachments.size(), 1u);

    {
        CSkeletonInstance copy(sk);
        const kzskel::CAttachment* own = copy.FindCustomAttachment("patch");
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, replaced);  // the copy owns its attachment: freeing either leaves the other whole
        EXPECT_EQ(copy.skeleton->FindSlot("body")->attachment, own);
    }

    EXPECT_TRUE(sk.DestroyAttachment("patch"));
    EXPECT_EQ(sk.skeleton->FindSlot("body")->attachment, nullptr);
    EXPECT_EQ(sk.GetAttachment("head"), nullptr);
    EXPECT_FALSE(sk.DestroyAttachment("patch"));
    EXPECT_FALSE(sk.SetAttachment("body", "patch", false));

    CSprite empty;  // no page entries: nothing is made
    empty.name = "spr_empty";
    empty.frameCount = 1;
    EXPECT_EQ(sk.CreateAttachmentFromSprite("x", &empty, 0, 0, 0, 1, 1, 0, -1, 1, false), -1);
    bmp.entries.clear();
}

// Bone state through a map: world keys move the bone to that drawn position (turned back by the
// instance angle, here none); without them "x" and "y" are the local position.
TEST_F(SkeletonScriptTest, BoneStateFromWorldOrLocalKeys) {
    auto s = Load(skelfix::kJson);
    CSkeletonInstance sk(s.get());
    sk.Pose(0, 100, 100, 1, 1, 0, nullptr, nullptr);
    const DSMapPair world[2] = {{"worldX", 130, nullptr}, {"worldY", 70, nullptr}};
    const int32_t m = DS_MapCreateFromPairs(2, world);
    ASSERT_TRUE(sk.SetBoneState(nullptr, "arm", m));
    const kzskel::CBone* arm = sk.skeleton->FindBone("arm");
    EXPECT_NEAR(arm->worldX, 130, 1e-3);
    EXPECT_NEAR(arm->worldY, 70, 1e-3);
    DS_MapDestroy(m);

    const DSMapPair local[2] = {{"x", 3, nullptr}, {"y", 4, nullptr}};
    const int32_t m2 = DS_MapCreateFromPairs(2, local);
    ASSERT_TRUE(sk.SetBoneState(nullptr, "hip", m2));
    EXPECT_FLOAT_EQ(sk.skeleton->FindBone("hip")->x, 3);
    EXPECT_FLOAT_EQ(sk.skeleton->FindBone("hip")->y, 4);
    EXPECT_FALSE(sk.SetBoneState(nullptr, "nobone", m2));
    EXPECT_FALSE(sk.SetBoneState(nullptr, "hip", m2 + 1000));
    DS_MapDestroy(m2);
}
