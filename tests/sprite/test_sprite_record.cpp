// Sprite records from writer-built data files (plain and extended forms, stored masks, nine-slice
// data), the reader's checks against corrupt records, and the sprite table's lookups, names and
// slots.
#include <array>
#include <cmath>

#include "common/ConsoleCapture.h"
#include "sprite/SpriteFixture.h"

namespace {

class SpriteRecord : public SpriteTest {};

TEST_F(SpriteRecord, PlainRecordsAndTheirFrameLists) {
  kztools::CGame g = GameWithPages({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  kztools::SSprite a = SpriteOf("spr_three", {0, 1, 2}, 10, 20, 5, 5);
  a.transparent = false;
  a.smooth = true;
  a.bboxMode = 2;
  a.collisionKind = 2;
  kztools::SSprite zero = SpriteOf("spr_zero_form", {2, 1});
  zero.zeroCountForm = true;
  kztools::SSprite empty = SpriteOf("spr_empty", {});
  g.sprites = {a, zero, empty};
  ASSERT_TRUE(Load(g));
  ASSERT_EQ(Sprite_Count(), 3);
  const CSprite* s = Sprite_GetByIndex(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frameCount, 3);
  EXPECT_EQ(s->type, SPRITE_BITMAP);
  EXPECT_TRUE(s->fromDataFile);
  EXPECT_FALSE(s->ownsEntries);
  EXPECT_FALSE(s->transparent);
  EXPECT_TRUE(s->smooth);
  EXPECT_EQ(s->bboxMode, 2);
  EXPECT_EQ(s->collisionKind, 2);
  EXPECT_EQ(s->width, 10);
  EXPECT_EQ(s->bboxRight, 9.0f);
  EXPECT_EQ(s->bboxBottom, 19.0f);
  // A 10 x 20 sprite with origin (5, 5): the far corners are sqrt(5^2 + 15^2) = 15.8 away.
  EXPECT_EQ(s->cullRadius, 16);
  EXPECT_EQ(s->speed, 30.0f);
  EXPECT_EQ(s->entries[1]->page, s->entries[0]->page + 1);
  // The frame count 0 form reads the count from the next word.
  const CSprite* z = Sprite_GetByIndex(1);
  EXPECT_EQ(z->frameCount, 2);
  EXPECT_EQ(z->entries[0], s->entries[2]);
  EXPECT_EQ(Sprite_GetByIndex(2)->frameCount, 0);
  // Frame bounds: an entry's drawn area; all zero for a frame equal to the frame count.
  float b[4];
  s->GetFrameBounds(1, b);
  EXPECT_EQ(b[2], 16.0f);
  EXPECT_EQ(b[3], 16.0f);
  s->GetFrameBounds(3, b);
  EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0.0f);
  // Frames are floored and wrap: -1 is the last, 5.7 the third; a frame the sprite has (the draws'
  // usual case) is its whole part, up to just below the count.
  const struct {
    double frame;
    int32_t index;
  } frames[] = {{-1, 2}, {5.7, 2}, {0, 0}, {-0.0, 0}, {1.9, 1}, {2.9999, 2}, {3, 0}, {-0.5, 2}, {NAN, 0}, {INFINITY, 0}};
  for (const auto& c : frames) EXPECT_EQ(s->FrameIndex(c.frame), c.index) << c.frame;
  EXPECT_EQ(s->GetTexture(4), TPE_ToScriptValue(s->entries[1]));
}

TEST_F(SpriteRecord, StoredMasksOnePerFrameOrShared) {
  kztools::CGame g = GameWithPages({{255, 0, 0, 255}});
  auto mask = [](uint8_t fill) { return std::vector<uint8_t>(16 * 2, fill); };
  kztools::SSprite each = SpriteOf("spr_each", {0, 0, 0, 0});
  each.masks = {mask(0x01), mask(0x02), mask(0x03), mask(0x04)};
  kztools::SSprite shared = SpriteOf("spr_shared", {0, 0, 0, 0});
  shared.masks = {mask(0x80)};
  kztools::SSprite two = SpriteOf("spr_two_of_four", {0, 0, 0, 0});
  two.masks = {mask(0x10), mask(0x20)};
  kztools::SSprite none = SpriteOf("spr_none", {0});
  g.sprites = {each, shared, two, none};
  ASSERT_TRUE(Load(g));
  const CSprite* e = Sprite_GetByIndex(0);
  EXPECT_EQ(e->storedMaskCount, 4);
  EXPECT_TRUE(e->separateMasks);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(e->GetCollisionMask(f).bits[0], uint8_t(f + 1)) << f;
  EXPECT_EQ(e->GetCollisionMask(-1).bits[0], 4);
  // A count of 1 with 4 frames: the same mask for every frame; 2 of 4 counts as shared as well.
  for (int idx : {1, 2}) {
    const CSprite* s = Sprite_GetByIndex(idx);
    EXPECT_FALSE(s->separateMasks) << idx;
    for (int f = 0; f < 4; ++f) EXPECT_EQ(s->GetCollisionMask(f).bits, s->GetCollisionMask(0).bits) << idx;
  }
  EXPECT_EQ(Sprite_GetByIndex(3)->GetCollisionMask(0).bits, nullptr);
  // The mask addresses its pixels from its box: pixel (7, 0) is bit 0x01 of byte 0.
  const SpriteMask m = Sprite_GetByIndex(0)->GetCollisionMask(0);
  EXPECT_TRUE(CSprite::PointInMask(7, 0, m));
  EXPECT_FALSE(CSprite::PointInMask(6, 0, m));
  EXPECT_FALSE(CSprite::PointInMask(16, 0, m));  // outside the box
}

TEST_F(SpriteRecord, ExtendedRecordsWithSpeedAndNineSlices) {
  kztools::CGame g = GameWithPages({{255, 0, 0, 255}});
  kztools::SSprite v1 = SpriteOf("spr_v1", {0, 0});
  v1.version = 1;
  v1.speed = 12.5f;
  v1.speedType = 1;
  kztools::SSprite v2 = SpriteOf("spr_v2", {0});
  v2.version = 2;
  v2.speed = 4;
  v2.masks = {std::vector<uint8_t>(32, 0xFF)};
  kztools::SSprite v3 = SpriteOf("spr_v3", {0});
  v3.version = 3;
  v3.nineSlice = kztools::SNineSlice{3, 4, 5, 6, false, {1, 2, 3, 4, 0}};
  kztools::SSprite v3on = SpriteOf("spr_v3_enabled", {0});
  v3on.version = 3;
  v3on.nineSlice = kztools::SNineSlice{2, 2, 2, 2, true, {0, 0, 0, 0, 1}};
  g.sprites = {v1, v2, v3, v3on};
  ASSERT_TRUE(Load(g));
  const CSprite* a = Sprite_GetByIndex(0);
  EXPECT_EQ(a->frameCount, 2);
  EXPECT_EQ(a->speed, 12.5f);
  EXPECT_EQ(a->speedType, 1);
  EXPECT_EQ(a->nineSlice, nullptr);
  const CSprite* b = Sprite_GetByIndex(1);
  EXPECT_EQ(b->speed, 4.0f);
  EXPECT_EQ(b->storedMaskCount, 1);
  const CSprite* c = Sprite_GetByIndex(2);
  ASSERT_NE(c->nineSlice, nullptr);
  EXPECT_FALSE(c->nineSlice->enabled);
  EXPECT_EQ(c->nineSlice->left, 3);
  EXPECT_EQ(c->nineSlice->bottom, 6);
  EXPECT_EQ(c->nineSlice->tileModes[3], 4);
  EXPECT_TRUE(c->nineSlice->cache.dirty);
  EXPECT_EQ(c->nineSlice->objectKind, OBJECT_KIND_NINESLICE);
  EXPECT_STREQ(c->nineSlice->className, "NineSlice");
  ASSERT_NE(c->proxy, nullptr);
  EXPECT_EQ(c->proxy->objectKind, 7);
  EXPECT_TRUE(Sprite_GetByIndex(3)->nineSlice->enabled);
  EXPECT_EQ(Sprite_GetByIndex(3)->nineSlice->tileModes[4], 1);
}

// Every offset, count and mask size is checked against the data file: each corrupt record fails
// the load with a line naming the SPRT chunk, and nothing reads outside the image.
TEST_F(SpriteRecord, CorruptRecordsAreRefused) {
  struct Case {
    const char* name;
    void (*patch)(std::vector<uint8_t>&);
  };
  static const Case cases[] = {
      {"record outside the file",
       [](std::vector<uint8_t>& f) {
         for (size_t at = 8; at + 8 <= f.size(); at += 8 + GetU32(f, uint32_t(at + 4)))
           if (std::memcmp(&f[at], "SPRT", 4) == 0) PutU32(f, uint32_t(at + 12), 0xFFFFFF00u);
       }},
      {"name outside the file", [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0), 0xFFFFFF00u); }},
      {"frame list past the end", [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0) + 56, 0x7FFFFFF0u); }},
      {"page entry outside the file",
       [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0) + 60, 0xFFFFFF00u); }},
      {"stored masks past the end",
       [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0) + 64, 0x10000u); }},
      {"masks of an inverted box",
       [](std::vector<uint8_t>& f) {
         const uint32_t r = SpriteRecordOffset(f, 0);
         PutU32(f, r + 12, 12);  // left 12 > right 11
         PutU32(f, r + 16, 11);
       }},
      {"negative width", [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0) + 4, uint32_t(-4)); }},
      {"box mode 7", [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0) + 40, 7); }},
      {"frame count below -1", [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 0) + 56, uint32_t(-2)); }},
      {"unknown sprite type", [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 1) + 64, 9); }},
      {"nine-slice data outside the file",
       [](std::vector<uint8_t>& f) { PutU32(f, SpriteRecordOffset(f, 1) + 80, 0xFFFFFF00u); }},
  };
  for (const Case& c : cases) {
    kztools::CGame g = GameWithPages({{255, 0, 0, 255}});
    kztools::SSprite plain = SpriteOf("spr_plain", {0});
    plain.masks = {std::vector<uint8_t>(32, 0xFF)};
    kztools::SSprite ext = SpriteOf("spr_extended", {0});
    ext.version = 3;
    ext.nineSlice = kztools::SNineSlice{};
    g.sprites = {plain, ext};
    CConsoleCapture console(false);
    EXPECT_FALSE(Load(g, c.patch)) << c.name;
    EXPECT_TRUE(console.Has("SPRT chunk")) << c.name << ": " << console.Get();
    Sprite_ResetTable();
  }
}

// A skeleton whose data do not read leaves the sprite in the table and reports it, with the
// reader's own error, inside a frame of two rows of 77 '!' above and below.
TEST_F(SpriteRecord, UnreadableSkeletonIsReportedInAFrame) {
  kztools::CGame g = GameWithPages({{255, 0, 0, 255}});
  kztools::SSprite bad = SpriteOf("spr_bad_skeleton", {0});
  bad.version = 3;
  bad.skeleton = true;
  bad.skeletonJson = R"({"bones": [{"name": "b", "parent": "x"}]})";
  bad.skeletonAtlas = "page.png\nsize: 16,16\n";
  g.sprites = {bad};
  CConsoleCapture console(true);
  ASSERT_TRUE(Load(g));
  ASSERT_TRUE(Sprite_Exists(0));
  const std::string rule(77, '!');
  const std::string text = console.Get();
  const std::string expected = rule + "\n" + rule + "\nSpine Error Detected: spr_bad_skeleton - ";
  const size_t at = text.find(expected);
  ASSERT_NE(at, std::string::npos) << text;
  const size_t end = text.find('\n', at + expected.size());
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(text.find("Parent bone not found", at), std::string::npos) << text;
  EXPECT_EQ(text.compare(end + 1, 2 * (rule.size() + 1), rule + "\n" + rule + "\n"), 0) << text;
}

TEST_F(SpriteRecord, TableLookupsNamesAndSlots) {
  kztools::CGame g = GameWithPages({{255, 0, 0, 255}});
  g.sprites = {SpriteOf("spr_a", {0}), SpriteOf("spr_b", {0})};
  ASSERT_TRUE(Load(g));
  const struct {
    int32_t index;
    const char* name;
  } names[] = {{0, "spr_a"}, {1, "spr_b"}, {2, "<undefined>"}, {-1, "<undefined>"}};
  for (const auto& c : names) EXPECT_STREQ(Sprite_GetName(c.index), c.name) << c.index;
  EXPECT_EQ(Sprite_Find("spr_b"), 1);
  EXPECT_EQ(Sprite_Find("spr_c"), -1);
  EXPECT_EQ(Sprite_GetByIndex(2), nullptr);
  EXPECT_EQ(Sprite_GetByIndex(-1), nullptr);
  EXPECT_EQ(Sprite_GetFrameCount(1), 1);
  EXPECT_EQ(Sprite_GetFrameCount(7), 0);
  // An empty sprite is named after its index and found by that name.
  const int32_t e = Sprite_AddEmpty();
  EXPECT_EQ(e, 2);
  EXPECT_STREQ(Sprite_GetName(e), "__newsprite2");
  EXPECT_EQ(Sprite_Find("__newsprite2"), 2);
  EXPECT_EQ(Sprite_GetByIndex(e)->frameCount, 0);
  // Deleting empties the slot for good: exists is false, the count stays, a new sprite gets a new
  // index, and the old name is gone.
  EXPECT_TRUE(Sprite_Delete(0));
  EXPECT_FALSE(Sprite_Exists(0));
  EXPECT_FALSE(Sprite_Delete(0));
  EXPECT_EQ(Sprite_Count(), 3);
  EXPECT_EQ(Sprite_CountUsed(), 2);
  EXPECT_STREQ(Sprite_GetName(0), "<undefined>");
  EXPECT_EQ(Sprite_Find("spr_a"), -1);
  EXPECT_EQ(Sprite_AddEmpty(), 3);
  std::vector<int32_t> ids;
  Sprite_ListIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  // Assignment copies the source and keeps the destination's index and name.
  EXPECT_TRUE(Sprite_Assign(3, 1));
  EXPECT_EQ(Sprite_GetByIndex(3)->frameCount, 1);
  EXPECT_EQ(Sprite_GetByIndex(3)->index, 3);
  EXPECT_STREQ(Sprite_GetByIndex(3)->name, "__newsprite3");
  EXPECT_FALSE(Sprite_Assign(3, 0));
  EXPECT_FALSE(Sprite_Assign(9, 1));
}

// Two names whose 31-bit hashes are equal stay two names: each finds its own sprite, and deleting
// one leaves the other's entry alone.
TEST_F(SpriteRecord, NamesSharingAHashStayApart) {
  const char* first = "spr_64232";
  const char* second = "spr_73307";
  ASSERT_EQ(Hash_CString(first) & 0x7FFFFFFFu, Hash_CString(second) & 0x7FFFFFFFu);
  kztools::CGame g = GameWithPages({{255, 0, 0, 255}});
  g.sprites = {SpriteOf(first, {0}), SpriteOf(second, {0})};
  ASSERT_TRUE(Load(g));
  EXPECT_EQ(Sprite_Find(first), 0);
  EXPECT_EQ(Sprite_Find(second), 1);
  EXPECT_TRUE(Sprite_Delete(0));
  EXPECT_EQ(Sprite_Find(first), -1);
  EXPECT_EQ(Sprite_Find(second), 1);
}

}  // namespace
