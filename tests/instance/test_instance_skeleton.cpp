// An instance's skeleton states beyond its own sprite's: the state of a skeleton collision mask
// (mask_index) kept in step with the mask sprite, a script-made skin object kept alive by the
// collector while a skeleton state wears it, and the skeleton events of the collision-box pose.
#include <algorithm>
#include <cstring>
#include <memory>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/room/Room_Class.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/variable/Variable_Instance.h"
#include "skeleton/SkeletonFixture.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {

class InstanceSkeletonTest : public InstTest {
protected:
    std::unique_ptr<CSkeletonSprite> Load() {
        Skeleton_Init();
        const char* json = skelfix::kJson;
        std::vector<uint8_t> b(json, json + std::strlen(json));
        Skeleton_Scramble(b.data(), b.size());
        std::vector<uint8_t> a(skelfix::kAtlas, skelfix::kAtlas + std::strlen(skelfix::kAtlas));
        Skeleton_Scramble(a.data(), a.size());
        b.insert(b.end(), a.begin(), a.end());
        auto s = std::make_unique<CSkeletonSprite>();
        EXPECT_TRUE(s->LoadFromData(b.data(), uint32_t(b.size()), uint32_t(std::strlen(json)), uint32_t(a.size()), 0,
                                    64, 32, &entry))
            << CSkeletonSprite::LastError();
        return s;
    }
    CInstance* Make() {
        auto* i = new CInstance(0, 0, 100001, -1, true);
        GC_AddPermanentRoot(i);
        i->AddToIdMap();
        return i;
    }
    TexturePageEntry entry{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 7};
};

}  // namespace

TEST_F(InstanceSkeletonTest, MaskStateFollowsTheMaskSprite) {
    auto data1 = Load(), data2 = Load();
    CSprite mask1, mask2, bitmap;
    for (auto [spr, d] : {std::pair{&mask1, data1.get()}, std::pair{&mask2, data2.get()}}) {
        spr->type = SPRITE_SKELETON;
        spr->collisionKind = COLLISION_SKELETON;
        spr->frameCount = 0x7FFFFFFF;
        spr->skeletonData = d;
    }
    CInstance* i = Make();
    i->instFlags &= ~kInstBBoxStale;
    CSkeletonInstance* first = i->GetMaskSkeleton(&mask1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(i->maskSkeleton, first);
    EXPECT_EQ(first->skeletonData, data1->data);
    EXPECT_TRUE(i->instFlags & kInstBBoxStale);
    i->instFlags &= ~kInstBBoxStale;
    EXPECT_EQ(i->GetMaskSkeleton(&mask1), first);  // in step: kept, box untouched
    EXPECT_FALSE(i->instFlags & kInstBBoxStale);
    CSkeletonInstance* second = i->GetMaskSkeleton(&mask2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->skeletonData, data2->data);
    EXPECT_TRUE(i->instFlags & kInstBBoxStale);
    mask2.collisionKind = COLLISION_PRECISE;  // no longer collides by its skeleton
    EXPECT_EQ(i->GetMaskSkeleton(&mask2), nullptr);
    EXPECT_EQ(i->maskSkeleton, nullptr);
    EXPECT_EQ(i->GetMaskSkeleton(&bitmap), nullptr);
    mask1.skeletonData = mask2.skeletonData = nullptr;  // owned by the test
}

// A worn skin object is a permanent root (one hold per wearer) until no state wears it.
TEST_F(InstanceSkeletonTest, WornSkinObjectsStayRooted) {
    auto data = Load();
    auto st = std::make_unique<CSkeletonInstance>(data.get());
    CSkeletonSkin* skin = st->CreateSkin("mix", {"default", "alt", "ghost"});
    RValue handle;
    SkeletonSkin_ToValue(skin, &handle);
    KZObjectBase* object = handle.obj;
    auto rooted = [&] { return g_pObjectContainer->set->Contains(object); };
    EXPECT_FALSE(rooted());
    st->SetSkinObject(skin);
    EXPECT_TRUE(rooted());
    EXPECT_EQ(st->GetSkinName(), "mix");
    // The combined skin holds the later skin's attachment where both have one.
    EXPECT_EQ(st->skeleton->FindSlot("body")->attachment,
              data->data->FindSkin("alt")->GetAttachment(data->data->FindSlot("body"), "body"));
    {
        CSkeletonInstance copy(*st);  // a second wearer
        EXPECT_EQ(copy.skinObject, skin);
    }
    EXPECT_TRUE(rooted());  // the first still wears it
    EXPECT_EQ(st->skeleton->skin, SkeletonSkin_Skin(skin));
    st->SetSkinByName("alt");  // releases the object
    EXPECT_EQ(st->skinObject, nullptr);
    EXPECT_FALSE(rooted());
    EXPECT_EQ(st->GetSkinName(), "alt");
    RValue_SetUndefined(&handle);
}

// When the animation's frame count changes, the image index and the state's own frame are
// rescaled together, so that the next pose does not take the difference for a step of play.
TEST_F(InstanceSkeletonTest, AFrameCountChangeRescalesTheStatesFrameToo) {
    auto data = Load();
    g_InstanceServices.spriteIsSkeleton = [](int32_t sprite) { return sprite == 5; };
    CInstance* i = Make();
    i->sprite_index = 5;
    i->skeleton = new CSkeletonInstance(data.get(), 5);
    i->skeleton->SetAnimation("walk", true, nullptr);
    const float f = i->skeleton->GetAnimationFrames();
    ASSERT_GT(f, 0);
    i->lastFrameCount = 2 * f;  // the count seen before: twice as many frames
    i->image_index = 10;
    i->skeleton->lastFrame = 10;
    EXPECT_EQ(i->GetImageIndex(), 5.0f);
    EXPECT_EQ(i->skeleton->lastFrame, 5.0f);
    EXPECT_EQ(i->lastFrameCount, f);
}

// An instance colliding by its skeleton: computing its box poses the new frame first (the draw
// then sees no change), and the events the animation fires on the way reach the instance.
TEST_F(InstanceSkeletonTest, EventsOfTheCollisionBoxPoseReachTheInstance) {
    kztools::CGame g;
    kztools::SSprite sprite;
    sprite.name = "spr_rig";
    g.sprites.push_back(sprite);
    g.objects.push_back(Obj("obj_rig", {Ev(7, 59, 1)}));
    InstTest::Load(g);
    SkeletonInstance_Init();  // instances of skeleton sprites get a state
    auto data = Load();
    CSprite* spr = Sprite_GetByIndex(0);
    ASSERT_NE(spr, nullptr);
    spr->type = SPRITE_SKELETON;
    spr->collisionKind = COLLISION_SKELETON;
    spr->frameCount = 0x7FFFFFFF;
    spr->skeletonData = data.get();
    spr->speed = 10;  // frame 6 is 0.6 s into the walk, past its "step" event at 0.5 s
    spr->speedType = 0;
    std::vector<std::string> events;
    EventCode()[1] = [&](CInstance* self, CInstance*) {
        RValue key;
        RValue_SetString(&key, "name");
        CDS_Map* m = DS_GetMap(g_EventDataMap);
        const DSMapNode* n = m ? m->Find(&key) : nullptr;
        events.push_back(std::to_string(self->id) + ":" + (n ? RValue_StringOrEmpty(&n->value) : "?"));
    };
    CInstance* i = CRoom::CreateInstance(EnterRoom(), 0, 0, 0);
    i->sprite_index = 0;
    i->image_index = 6;
    i->Compute_BoundingBox();
    const std::string step = std::to_string(i->id) + ":step";
    EXPECT_NE(std::find(events.begin(), events.end(), step), events.end());
    spr->skeletonData = nullptr;  // owned by the test
    // This fixture's instances have no collision services to free their colliders: the world lets
    // this one go, then the test frees it.
    Collision_Shutdown();
    delete i->collider;
    i->collider = nullptr;
}
