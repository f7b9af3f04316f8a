// Dynamic sprite building on the null device: what assignment, merging and the frame operations do
// that needs no pixels read back (the GL tests read frames back).
#include <array>

#include "common/SpriteBuilders.h"
#include "sprite/SpriteFixture.h"
#include "tools/datawin/TextureEncode.h"

namespace {

class SpriteBuild : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    kztools::CGame g = GameWithPages({{255, 0, 0, 255}, {0, 255, 0, 255}}, 32, 32);
    // Texture 2: a page of rgba4 texels.
    kztools::STexture raw;
    raw.image = kztools::Raw_Encode(SolidRgba(8, 8, 255, 255, 255), 8, 8, 1);
    raw.width = raw.height = 8;
    g.textures.push_back(raw);
    kztools::SPageEntry e;
    e.srcW = e.srcH = e.drawW = e.drawH = e.frameW = e.frameH = 8;
    e.texture = 2;
    g.pageEntries.push_back(e);
    kztools::SSprite a = SpriteOf("spr_pages", {0, 1}, 32, 32, 16, 16);
    a.collisionKind = 1;
    a.masks = {std::vector<uint8_t>(32 * 4, 0xFF)};
    a.version = 3;
    a.nineSlice = kztools::SNineSlice{4, 5, 6, 7, true, {1, 0, 0, 0, 2}};
    g.sprites = {a, SpriteOf("spr_rgba4", {2}, 8, 8)};
    ASSERT_TRUE(Load(g));
  }
};

TEST_F(SpriteBuild, AssigningFromTheDataFileSharesItsEntries) {
  CSprite* source = Sprite_GetByIndex(0);
  const int32_t copy = Sprite_AddEmpty();
  ASSERT_TRUE(Sprite_Assign(copy, 0));
  CSprite* c = Sprite_GetByIndex(copy);
  EXPECT_EQ(c->frameCount, 2);
  EXPECT_EQ(c->width, 32);
  EXPECT_EQ(c->xOrigin, 16);
  EXPECT_EQ(c->entries, source->entries);
  EXPECT_FALSE(c->ownsEntries);
  EXPECT_TRUE(c->textures.empty());
  EXPECT_FALSE(c->fromDataFile);
  // The copy collides like its source, through the same stored masks, and has its own nine slices.
  EXPECT_EQ(c->GetCollisionMask(1).bits, source->GetCollisionMask(1).bits);
  ASSERT_NE(c->nineSlice, nullptr);
  EXPECT_NE(c->nineSlice, source->nineSlice);
  EXPECT_EQ(c->nineSlice->bottom, 7);
  EXPECT_EQ(c->nineSlice->tileModes[4], 2);
  EXPECT_TRUE(c->nineSlice->enabled);
  // Freeing the copy leaves the source's entries as they were.
  const TexturePageEntry before = *source->entries[1];
  EXPECT_TRUE(Sprite_Delete(copy));
  EXPECT_EQ(std::memcmp(source->entries[1], &before, sizeof before), 0);
  EXPECT_EQ(source->frameCount, 2);
}

TEST_F(SpriteBuild, VectorAndSkeletonSourcesAreNotAssigned) {
  const int32_t copy = Sprite_AddEmpty();
  CSprite* c = Sprite_GetByIndex(copy);
  c->width = 5;
  for (int type : {SPRITE_SWF, SPRITE_SKELETON, SPRITE_SVG}) {
    Sprite_GetByIndex(0)->type = type;
    Sprite_Assign(copy, 0);
    EXPECT_EQ(c->width, 5) << type;
    EXPECT_EQ(c->frameCount, 0) << type;
  }
  Sprite_GetByIndex(0)->type = SPRITE_BITMAP;
}

TEST_F(SpriteBuild, MergingIntoADataFileSpriteIsRefused) {
  CSprite* dest = Sprite_GetByIndex(1);
  const CSprite* source = Sprite_GetByIndex(0);
  dest->AddFromSprite(source);
  EXPECT_TRUE(ErrorSeen("sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically"));
  EXPECT_EQ(dest->frameCount, 1);
  EXPECT_EQ(dest->width, 8);
  EXPECT_EQ(source->frameCount, 2);
  // A destination without frames has taken the source's size before the refusal.
  dest->frameCount = 0;
  dest->AddFromSprite(source);
  EXPECT_EQ(dest->width, 32);
  EXPECT_EQ(dest->frameCount, 0);
}

// A sprite merged with itself gets its own frames once more, as copies it owns.
TEST_F(SpriteBuild, MergingASpriteWithItselfDoublesItsFrames) {
  const int32_t copy = Sprite_AddEmpty();
  ASSERT_TRUE(Sprite_Assign(copy, 0));
  CSprite* c = Sprite_GetByIndex(copy);
  c->AddFromSprite(c);
  EXPECT_EQ(c->frameCount, 4);
  ASSERT_EQ(c->entries.size(), 4u);
  EXPECT_TRUE(c->ownsEntries);
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(c->entries[i], nullptr) << i;
    EXPECT_NE(c->entries[i], Sprite_GetByIndex(0)->entries[i % 2]) << i;
  }
  EXPECT_EQ(c->entries[2]->drawW, c->entries[0]->drawW);
  EXPECT_EQ(Sprite_GetByIndex(0)->frameCount, 2);
  EXPECT_TRUE(Sprite_Delete(copy));
}

TEST_F(SpriteBuild, FramesOfAnotherFormatAreNotRead) {
  CBitmap32* b = Sprite_GetByIndex(1)->GenerateBitmapDataForFrame(0);
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(ErrorSeen("GenerateBitmapDataForFrame() - can't use texture with format surface_rgba4unorm, must be surface_rgba8unorm"));
  // Out of range, or not a bitmap sprite: null without an error.
  SpriteErrors().clear();
  EXPECT_EQ(Sprite_GetByIndex(0)->GenerateBitmapDataForFrame(2), nullptr);
  EXPECT_EQ(Sprite_GetByIndex(0)->GenerateBitmapDataForFrame(-1), nullptr);
  EXPECT_TRUE(SpriteErrors().empty());
}

// Sprites made from bitmaps: one texture and one owned entry per frame, the box from the pixels,
// masks built; a frame added later is resized to the sprite and its alpha can come from another.
TEST_F(SpriteBuild, SpritesFromBitmaps) {
  const int32_t i = Sprite_AddEmpty();
  CSprite* s = Sprite_GetByIndex(i);
  std::unique_ptr<CBitmap32> pic(Bitmap_FromRows({"....", ".XX.", ".XX.", "...."}));
  std::unique_ptr<TBitmap> t(pic->ToTBitmap());
  s->CreateFromBitmap(t.get(), true, true, false, true, 2, 2, true);
  EXPECT_EQ(s->index, i);
  EXPECT_STREQ(s->name, "__newsprite2");
  EXPECT_EQ(s->frameCount, 1);
  ASSERT_EQ(s->textures.size(), 1u);
  EXPECT_GE(s->textures[0], 0);
  ASSERT_EQ(s->entries.size(), 1u);
  EXPECT_TRUE(s->ownsEntries);
  EXPECT_EQ(s->entries[0]->page, uint16_t(s->textures[0]));
  EXPECT_EQ(s->entries[0]->drawW, 4);
  EXPECT_EQ(s->bboxLeft, 1);
  EXPECT_EQ(s->bboxRight, 2);
  ASSERT_EQ(s->masks.size(), 1u);
  EXPECT_EQ(s->masks[0].bits[0], 0xC0);  // the box is 2 x 2, both rows solid
  // A 2 x 2 frame added to the 4 x 4 sprite is resized to 4 x 4.
  std::unique_ptr<CBitmap32> small(Bitmap_FromRows({"X.", ".."}));
  std::unique_ptr<TBitmap> ts(small->ToTBitmap());
  s->AddFromBitmap(ts.get(), false, false, true);
  EXPECT_EQ(s->frameCount, 2);
  ASSERT_EQ(s->bitmaps.size(), 2u);
  EXPECT_EQ(s->bitmaps[1]->GetWidth(), 4);
  EXPECT_EQ(s->bitmaps[1]->Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s->bitmaps[1]->Pixel(2, 0), 0u);
  EXPECT_EQ(s->bboxLeft, 0);  // the union with the new frame's pixels
  EXPECT_EQ(s->entries.size(), 2u);
  // The frame back as a 32-bit TBitmap; alpha taken from another sprite's grey levels.
  std::unique_ptr<TBitmap> back(s->GetFrameTBitmap(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 4);
  EXPECT_EQ(s->GetFrameTBitmap(2), nullptr);
  const int32_t m = Sprite_AddEmpty();
  std::unique_ptr<CBitmap32> grey(new CBitmap32(4, 4, 0x404040));
  std::unique_ptr<TBitmap> tg(grey->ToTBitmap());
  Sprite_GetByIndex(m)->CreateFromBitmap(tg.get(), false, false, false, true, 0, 0, true);
  s->SetAlphaFromSprite(Sprite_GetByIndex(m));
  EXPECT_EQ(s->bitmaps[0]->Pixel(1, 1) >> 24, 0x40u);
  EXPECT_EQ(s->bitmaps[1]->Pixel(1, 1) >> 24, 0x40u);
  // Sprites drawn from data-file pages refuse alpha from sprites and lend none.
  Sprite_GetByIndex(0)->SetAlphaFromSprite(Sprite_GetByIndex(m));
  EXPECT_TRUE(ErrorSeen("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"));
  s->SetAlphaFromSprite(Sprite_GetByIndex(0));
  EXPECT_TRUE(ErrorSeen("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"));
}

}  // namespace

namespace {
// An automatic collision box trims each frame's own entry to its visible pixels; doing it again
// (the pixels unchanged) gives the same entry rather than moving the source once more.
TEST_F(SpriteBuild, TrimmingEntriesTwiceKeepsTheSource) {
  CSprite* s = Sprite_GetByIndex(Sprite_AddEmpty());
  std::unique_ptr<CBitmap32> pic(Bitmap_FromRows({"......", "......", "..X...", "...X..", "......"}));
  std::unique_ptr<TBitmap> t(pic->ToTBitmap());
  s->CreateFromBitmap(t.get(), true, false, false, true, 0, 0, true);
  ASSERT_EQ(s->entries.size(), 1u);
  for (int pass = 0; pass < 2; ++pass) {
    s->SetCollisionMask(true, BBOX_AUTOMATIC, 0, 0, 0, 0, MASK_PRECISE, 0);
    const TexturePageEntry* e = s->entries[0];
    EXPECT_EQ(e->srcX, 2) << pass;
    EXPECT_EQ(e->srcY, 2) << pass;
    EXPECT_EQ(e->drawX, 2) << pass;
    EXPECT_EQ(e->drawY, 2) << pass;
    EXPECT_EQ(e->srcW, 2) << pass;
    EXPECT_EQ(e->drawH, 2) << pass;
  }
}
}  // namespace
