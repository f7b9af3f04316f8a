// sprite_get_info of a sprite driven by a sequence: the playback values come from the sequence,
// "messages" lists every message of the message track in key order, and "frame_info" one struct
// per key of the sprite-frames track. The bitmap and skeleton members are checked by the golden
// case (tests/vm/golden/sprite_info).
#include <gtest/gtest.h>

#include <string>

#include "runner/function/Function_Sprite.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "sprite/SpriteFixture.h"

namespace {

class SpriteInfo : public SpriteTest {
 protected:
  static const RValue* Member(KZObjectBase* s, const char* name) {
    return s ? s->FindMapVar(Variable_GetOrAddSlot(name)) : nullptr;
  }
  static double Real(KZObjectBase* s, const char* name) {
    const RValue* v = Member(s, name);
    return v ? RValue_AsReal(v) : -999;
  }
  static KZObjectBase* Element(const RValue* array, int32_t i) {
    if (!array || RValue_Kind(array) != VALUE_ARRAY || !array->arr || i >= array->arr->length) return nullptr;
    const RValue& e = array->arr->items[i];
    return RValue_Kind(&e) == VALUE_OBJECT ? e.obj : nullptr;
  }
  static KeyChannelMap* Keys(CTrackKeyBase* key) {
    auto* map = new KeyChannelMap(1);
    map->Insert(key->channel, key);
    return map;
  }
  static CMessageEventKey* Messages(std::initializer_list<const char*> texts) {
    auto* k = new CMessageEventKey();
    k->channel = 0;
    k->eventCount = int32_t(texts.size());
    // The key frees its texts through the memory manager.
    k->events = static_cast<char**>(KZ_ALLOC(sizeof(char*) * texts.size()));
    int32_t i = 0;
    for (const char* t : texts) k->events[i++] = String_Dup(t);
    return k;
  }
};

TEST_F(SpriteInfo, ASequenceDrivenSpriteReportsItsKeys) {
  const int32_t index = Sprite_AddEmpty();
  CSprite* s = Sprite_GetByIndex(index);
  ASSERT_NE(s, nullptr);
  s->speed = 30;
  s->speedType = 0;
  auto* seq = new CSequence();
  seq->playbackSpeed = 12.5f;
  seq->playbackSpeedType = 1;
  auto* track = new CSequenceSpriteFramesTrack();
  IKeyframeStore* frames = Sequence_CreateKeyframeStore(KEY_CLASS_SPRITE_FRAMES);
  *track->GetKeyframeStoreSlot() = frames;
  const struct {
    float at, length;
    int32_t image;
  } keys[] = {{0, 2, 1}, {2, 1, 0}, {5, 3, 2}};
  for (const auto& k : keys) {
    auto* key = new CSpriteFramesTrackKey();
    key->channel = 0;
    key->imageIndex = k.image;
    ASSERT_TRUE(frames->AddKeyframe(k.at, k.length, false, false, Keys(key)));
  }
  seq->AppendTrack(track);
  ASSERT_TRUE(seq->messageEventKeyframes->AddKeyframe(4, 0, false, false, Keys(Messages({"late"}))));
  ASSERT_TRUE(seq->messageEventKeyframes->AddKeyframe(1, 0, false, false, Keys(Messages({"step", "dust"}))));
  s->sequence = seq;

  RValue arg;
  RValue_InitReal(&arg, index);
  RValue result;
  F_SpriteGetInfo(result, nullptr, nullptr, 1, &arg);
  ASSERT_EQ(RValue_Kind(&result), uint32_t(VALUE_OBJECT));
  KZObjectBase* info = result.obj;
  // The sequence's playback speed and unit, not the sprite's own.
  EXPECT_EQ(Real(info, "frame_speed"), 12.5);
  EXPECT_EQ(Real(info, "frame_type"), 1);

  // Messages in key order (the key at 1 first), each key's messages in their order.
  const RValue* messages = Member(info, "messages");
  ASSERT_NE(messages, nullptr);
  ASSERT_EQ(RValue_Kind(messages), uint32_t(VALUE_ARRAY));
  ASSERT_EQ(messages->arr->length, 3);
  const struct {
    double frame;
    const char* text;
  } wantMessages[] = {{1, "step"}, {1, "dust"}, {4, "late"}};
  for (int32_t i = 0; i < 3; ++i) {
    KZObjectBase* m = Element(messages, i);
    EXPECT_EQ(Real(m, "frame"), wantMessages[i].frame) << i;
    const RValue* text = Member(m, "message");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(RValue_StringOrEmpty(text), wantMessages[i].text) << i;
  }

  const RValue* frameInfo = Member(info, "frame_info");
  ASSERT_NE(frameInfo, nullptr);
  ASSERT_EQ(RValue_Kind(frameInfo), uint32_t(VALUE_ARRAY));
  ASSERT_EQ(frameInfo->arr->length, 3);
  for (int32_t i = 0; i < 3; ++i) {
    KZObjectBase* f = Element(frameInfo, i);
    EXPECT_EQ(Real(f, "frame"), keys[i].at) << i;
    EXPECT_EQ(Real(f, "duration"), keys[i].length) << i;
    EXPECT_EQ(Real(f, "image_index"), keys[i].image) << i;
  }

  // sprite_get_speed answers the sequence too, and sprite_set_speed reaches both.
  RValue speed;
  F_SpriteGetSpeed(speed, nullptr, nullptr, 1, &arg);
  EXPECT_EQ(RValue_AsReal(&speed), 12.5);
  RValue set[3];
  RValue_InitReal(&set[0], index);
  RValue_InitReal(&set[1], 24);
  RValue_InitReal(&set[2], 0);
  RValue none;
  F_SpriteSetSpeed(none, nullptr, nullptr, 3, set);
  EXPECT_EQ(seq->playbackSpeed, 24.0f);
  EXPECT_EQ(seq->playbackSpeedType, 0);
  EXPECT_EQ(s->speed, 24.0f);
  F_SpriteGetSpeed(speed, nullptr, nullptr, 1, &arg);
  EXPECT_EQ(RValue_AsReal(&speed), 24);
  s->sequence = nullptr;
}

// A sequence without a message track or frames track gives undefined for each, not empty arrays.
TEST_F(SpriteInfo, ASequenceWithoutTracksGivesUndefined) {
  const int32_t index = Sprite_AddEmpty();
  CSprite* s = Sprite_GetByIndex(index);
  auto* seq = new CSequence();
  seq->messageEventKeyframes = nullptr;
  s->sequence = seq;
  RValue arg;
  RValue_InitReal(&arg, index);
  RValue result;
  F_SpriteGetInfo(result, nullptr, nullptr, 1, &arg);
  ASSERT_EQ(RValue_Kind(&result), uint32_t(VALUE_OBJECT));
  for (const char* name : {"messages", "frame_info", "nineslice"}) {
    const RValue* v = Member(result.obj, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(RValue_Kind(v), uint32_t(VALUE_UNDEFINED)) << name;
  }
  s->sequence = nullptr;
}

}  // namespace

namespace {

// The kind decides the per-kind members: a vector sprite has neither frames nor skeleton members;
// a bitmap sprite whose first frame has no page entry counts no subimages.
TEST_F(SpriteInfo, KindMembers) {
  const struct {
    int32_t type;
    bool firstEntry;
    double subimages;
    bool hasFrames;
  } cases[] = {
      {SPRITE_BITMAP, true, 2, true},
      {SPRITE_BITMAP, false, 0, true},
      {SPRITE_SWF, true, 2, false},
      {SPRITE_SVG, false, 2, false},
  };
  for (const auto& c : cases) {
    const int32_t index = Sprite_AddEmpty();
    CSprite* s = Sprite_GetByIndex(index);
    s->type = c.type;
    s->frameCount = 2;
    for (int f = 0; f < 2; ++f) {
      TexturePageEntry* e = nullptr;
      if (f > 0 || c.firstEntry) {
        e = new TexturePageEntry();
        std::memset(e, 0, sizeof *e);
        e->srcW = e->frameW = 8;
      }
      s->entries.push_back(e);
    }
    s->ownsEntries = true;
    s->ownedEntryCount = 2;
    RValue arg;
    RValue_InitReal(&arg, index);
    RValue result;
    F_SpriteGetInfo(result, nullptr, nullptr, 1, &arg);
    ASSERT_EQ(RValue_Kind(&result), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Real(result.obj, "num_subimages"), c.subimages) << c.type;
    EXPECT_EQ(Member(result.obj, "frames") != nullptr, c.hasFrames) << c.type;
    EXPECT_EQ(Member(result.obj, "num_atlas"), nullptr) << c.type;
    EXPECT_EQ(Member(result.obj, "bones"), nullptr) << c.type;
  }
}

}  // namespace
