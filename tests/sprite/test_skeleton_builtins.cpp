// The skeleton built-ins as scripts call them, on an instance of a skeleton sprite (the shared
// fixture skeleton) and on an instance of a bitmap sprite, and the pose that the collision box of
// a skeleton instance takes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "function/BuiltinCall.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/run/FrameTimer.h"
#include "skeleton/SkeletonFixture.h"
#include "sprite/SpriteFixture.h"

namespace skeleton_builtins {

double Num(const RValue& v) { return RValue_ToReal(&v); }

// An array result as text: numbers as %g, strings quoted.
std::string ArrayText(const RValue& v) {
  if (v.kind != VALUE_ARRAY || !v.arr) return "<not an array>";
  std::string out;
  for (int32_t i = 0; i < v.arr->length; ++i) {
    const RValue& e = v.arr->items[i];
    char buf[64];
    if (e.kind == VALUE_STRING) std::snprintf(buf, sizeof buf, "'%s'", RValue_StringOrEmpty(&e));
    else std::snprintf(buf, sizeof buf, "%g", RValue_ToReal(&e));
    out += (i ? " " : "") + std::string(buf);
  }
  return out;
}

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

// Without a skeleton state (an instance of a bitmap sprite) every instance-context built-in gives
// its default result; called from a struct each raises the context message naming it.
TEST_F(SkeletonBuiltins, DefaultsWithoutAStateAndTheInstanceContext) {
  const int32_t list = DS_ListCreate();
  RValue sprite;
  Value_SetRef(&sprite, kRefTagSprite, 1);
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* result;  // "%g" of a number, 'text' of a string, [..] of an array, or a kind
  } cases[] = {
      {"skeleton_animation_set", {Str("walk")}, "0"},
      {"skeleton_animation_set_ext", {Str("walk"), Real(1)}, "-1"},
      {"skeleton_animation_get", {}, "''"},
      {"skeleton_animation_get_ext", {Real(0)}, "''"},
      {"skeleton_animation_clear", {Real(0)}, "0"},
      {"skeleton_animation_mix", {Str("a"), Str("b"), Real(1)}, "-1"},
      {"skeleton_animation_get_frame", {Real(0)}, "-1"},
      {"skeleton_animation_set_frame", {Real(0), Real(1)}, "0"},
      {"skeleton_animation_get_position", {Real(0)}, "-1"},
      {"skeleton_animation_set_position", {Real(0), Real(0.5)}, "0"},
      {"skeleton_animation_is_finished", {Real(0)}, "0"},
      {"skeleton_animation_is_looping", {Real(0)}, "0"},
      {"skeleton_animation_get_duration", {Str("walk")}, "0"},
      {"skeleton_animation_get_frames", {Str("walk")}, "0"},
      {"skeleton_animation_get_event_frames", {Str("walk"), Str("blink")}, "[-1]"},
      {"skeleton_skin_set", {Str("alt")}, "-1"},
      {"skeleton_skin_get", {}, "''"},
      {"skeleton_skin_create", {Str("mine"), ArrayOf({})}, "undefined"},
      {"skeleton_attachment_set", {Str("body"), Real(-1)}, "-1"},
      {"skeleton_attachment_get", {Str("body")}, "''"},
      {"skeleton_attachment_exists", {Str("p")}, "undefined"},
      {"skeleton_attachment_create", {Str("p"), sprite, Real(0), Real(0), Real(0), Real(1), Real(1), Real(0)}, "-1"},
      {"skeleton_attachment_destroy", {Str("p")}, "undefined"},
      {"skeleton_slot_colour_set", {Str("body"), Real(0), Real(1)}, "-1"},
      {"skeleton_slot_colour_get", {Str("body")}, "-1"},
      {"skeleton_slot_alpha_get", {Str("body")}, "-1"},
      {"skeleton_slot_data_instance", {Real(list)}, "-1"},
      {"skeleton_bone_data_get", {Str("arm"), Real(list)}, "0"},
      {"skeleton_collision_draw_set", {Real(1)}, "-1"},
      {"skeleton_get_num_bounds", {}, "0"},
      {"skeleton_get_minmax", {}, "[0 0 0 0]"},
      {"skeleton_get_bounds", {Real(0)}, "[0 '']"},
      {"skeleton_find_slot", {Real(0), Real(0), Real(list)}, "[]"},
      // The caller's skeleton is looked at before the list: no state, no list error.
      {"skeleton_slot_data_instance", {Real(list + 50)}, "-1"},
      {"skeleton_find_slot", {Real(0), Real(0), Real(list + 50)}, "[]"},
  };
  auto text = [](const RValue& r) -> std::string {
    switch (r.kind) {
      case VALUE_STRING: return "'" + std::string(RValue_StringOrEmpty(&r)) + "'";
      case VALUE_ARRAY: return "[" + ArrayText(r) + "]";
      case VALUE_UNDEFINED: return "undefined";
      default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", RValue_ToReal(&r));
        return buf;
      }
    }
  };
  KZObjectBase* plainStruct = Struct_NewPlain();
  GC_AddPermanentRoot(plainStruct);
  for (const auto& c : cases) {
    SpriteErrors().clear();
    EXPECT_EQ(text(CallBuiltin(c.name, c.args, plain)), c.result) << c.name;
    EXPECT_TRUE(SpriteErrors().empty()) << c.name;
    CallBuiltin(c.name, c.args, static_cast<CInstance*>(plainStruct));
    ASSERT_FALSE(SpriteErrors().empty()) << c.name;
    EXPECT_EQ(SpriteErrors().back(), std::string(c.name) + "() must be called in an instance context");
  }
  EXPECT_EQ(plain->skeleton, nullptr);
  GC_RemovePermanentRoot(plainStruct);
}

// The results the built-ins add of their own, on the fixture skeleton at the game speed of 10
// (the walk lasts 1 s: 10 frames).
TEST_F(SkeletonBuiltins, PositionsSkinsAttachmentsSlotsAndBounds) {
  Sprite_GetByIndex(0)->speed = 10;
  auto call = [&](const char* name, std::vector<RValue> args) { return CallBuiltin(name, std::move(args), inst); };
  CallBuiltin("skeleton_animation_set_frame", {Real(0), Real(5)}, inst);
  EXPECT_DOUBLE_EQ(Num(call("skeleton_animation_get_position", {Real(0)})), 0.5);
  // Positions wrap into 0 <= p < 1 before they become a frame.
  const struct {
    double position, frame;
  } positions[] = {{1.25, 2}, {-0.25, 7}, {1, 0}, {0.99, 9}};
  for (const auto& p : positions) {
    EXPECT_EQ(Num(call("skeleton_animation_set_position", {Real(0), Real(p.position)})), 0);
    EXPECT_NEAR(Num(call("skeleton_animation_get_frame", {Real(0)})), p.frame, 1e-4) << p.position;
  }
  EXPECT_EQ(Num(call("skeleton_animation_clear", {Real(99)})), 0);
  RValue playing = call("skeleton_animation_get", {});
  EXPECT_STREQ(RValue_StringOrEmpty(&playing), "walk");

  // A skin object leaves the result at -1, a name gives 1.
  EXPECT_EQ(Num(call("skeleton_skin_set", {Str("alt")})), 1);
  RValue skin = call("skeleton_skin_create", {Str("mine"), ArrayOf({Str("default")})});
  ASSERT_EQ(skin.kind, VALUE_OBJECT);
  EXPECT_EQ(Num(call("skeleton_skin_set", {skin})), -1);
  RValue worn = call("skeleton_skin_get", {});
  EXPECT_STREQ(RValue_StringOrEmpty(&worn), "mine");
  call("skeleton_skin_set", {Str("default")});

  // -1 clears a slot; a sprite makes its attachment once and shows it.
  EXPECT_EQ(Num(call("skeleton_attachment_set", {Str("body"), Real(-1)})), 1);
  EXPECT_EQ(inst->skeleton->skeleton->FindSlot("body")->attachment, nullptr);
  RValue sprite;
  Value_SetRef(&sprite, kRefTagSprite, 1);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(Num(call("skeleton_attachment_set", {Str("body"), sprite})), 1);
  EXPECT_EQ(inst->skeleton->customAttachments.size(), 1u);
  RValue shown = call("skeleton_attachment_get", {Str("body")});
  EXPECT_STREQ(RValue_StringOrEmpty(&shown), "spr_patch");

  // A white opaque slot and a missing one answer the same colour.
  EXPECT_EQ(Num(call("skeleton_slot_colour_get", {Str("hitbox")})), 4294967295.0);
  EXPECT_EQ(Num(call("skeleton_slot_colour_get", {Str("nothing")})), 4294967295.0);
  EXPECT_EQ(Num(call("skeleton_slot_alpha_get", {Str("nothing")})), 1);

  // One box: index 1 is past the end.
  EXPECT_EQ(Num(call("skeleton_get_num_bounds", {})), 1);
  EXPECT_EQ(ArrayText(call("skeleton_get_bounds", {Real(1)})), "0 ''");
  EXPECT_EQ(ArrayText(call("skeleton_get_bounds", {Real(0)})).substr(0, 7), "4 'box'");

  // draw_skeleton of a bitmap sprite draws nothing.
  dev->ClearDraws();
  EXPECT_EQ(Num(CallBuiltin("draw_skeleton", {Real(1), Str("walk"), Str(""), Real(0), Real(0), Real(0), Real(1), Real(1),
                                               Real(0), Real(0xFFFFFF), Real(1)})),
            -1);
  EXPECT_TRUE(Flushed().empty());
  EXPECT_TRUE(SpriteErrors().empty());

  // With a skeleton, a list that does not exist is the script error.
  for (const char* name : {"skeleton_slot_data_instance", "skeleton_find_slot"}) {
    SpriteErrors().clear();
    const std::vector<RValue> args = std::string(name) == "skeleton_find_slot"
                                         ? std::vector<RValue>{Real(0), Real(0), Real(12345)}
                                         : std::vector<RValue>{Real(12345)};
    call(name, args);
    ASSERT_EQ(SpriteErrors().size(), 1u) << name;
    EXPECT_EQ(SpriteErrors().back(), "Data structure with index does not exist.") << name;
  }
}

}  // namespace skeleton_builtins
