// The skeleton built-ins as scripts call them, on an instance of a skeleton sprite from the data
// file (the shared fixture skeleton) and on an instance of a bitmap sprite, and the pose that the
// collision box of a skeleton instance takes.
#include <cstring>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "function/BuiltinCall.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/BuiltinTables.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/run/FrameTimer.h"
#include "skeleton/SkeletonFixture.h"
#include "sprite/SpriteFixture.h"

namespace skeleton_builtins {

class SkeletonBuiltins : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    static bool done = false;
    if (!done) Graphics_RegisterBuiltins();
    done = true;
    Skeleton_Init();
    SkeletonInstance_Init();
    g_FrameTimer.SetFPS(10);
    kztools::CGame g = GameWithPages({{255, 255, 255, 255}});
    g.sprites = {SpriteOf("spr_skel", {0}), SpriteOf("spr_patch", {0})};
    ASSERT_TRUE(Load(g));
    const char* json = skelfix::kJson;
    std::vector<uint8_t> b(json, json + std::strlen(json));
    Skeleton_Scramble(b.data(), b.size());
    std::vector<uint8_t> a(skelfix::kAtlas, skelfix::kAtlas + std::strlen(skelfix::kAtlas));
    Skeleton_Scramble(a.data(), a.size());
    b.insert(b.end(), a.begin(), a.end());
    auto* s = new CSkeletonSprite();
    ASSERT_TRUE(s->LoadFromData(b.data(), uint32_t(b.size()), uint32_t(std::strlen(json)), uint32_t(a.size()), 0, 64,
                                32, &entry));
    CSprite* spr = Sprite_GetByIndex(0);
    spr->type = SPRITE_SKELETON;
    spr->frameCount = 0x7FFFFFFF;
    spr->skeletonData = s;
    inst = new CInstance(100, 100, 100001, -1, false);
    GC_AddPermanentRoot(inst);
    inst->sprite_index = 0;
    plain = new CInstance(100, 100, 100002, -1, false);
    GC_AddPermanentRoot(plain);
    plain->sprite_index = 1;
  }
  void TearDown() override {
    g_FrameTimer.SetFPS(30);
    SpriteTest::TearDown();
  }
  TexturePageEntry entry{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 7};
  CInstance* inst = nullptr;
  CInstance* plain = nullptr;
};


// A box computed before the draw poses the frame at the sprite's own playback speed, as the draw
// does: whichever comes first, one frame of a 5-frames-per-second sprite is 0.2 s of animation.
TEST_F(SkeletonBuiltins, CollisionBoxStepsFramesAtTheSpritesSpeed) {
  CSprite* spr = Sprite_GetByIndex(0);
  spr->speed = 5;
  spr->speedType = 0;
  CSkeletonInstance* sk = inst->GetSkeletonInstance();
  ASSERT_NE(sk, nullptr);
  auto trackTime = [&] { return sk->state->GetCurrent(0)->trackTime; };
  float box[4];
  sk->Pose(0, 100, 100, 1, 1, 0, nullptr, spr);
  ASSERT_TRUE(sk->GetBoundingBox(1, 100, 100, 1, 1, 0, box));
  sk->Pose(1, 100, 100, 1, 1, 0, nullptr, spr);
  EXPECT_NEAR(trackTime(), 0.2f, 1e-5);
  sk->Pose(2, 100, 100, 1, 1, 0, nullptr, spr);
  ASSERT_TRUE(sk->GetBoundingBox(2, 100, 100, 1, 1, 0, box));
  EXPECT_NEAR(trackTime(), 0.4f, 1e-5);
}

}  // namespace skeleton_builtins
