// A writer-built room of instances with precise masks: the collision pass raises exactly the
// events the masks imply, in both numeric modes (boxes that overlap only where a disc is clear
// raise nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "runner/datafile/Options.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/object/ObjectLists.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "tests/instance/InstFixture.h"
#include "tools/datawin/Png.h"
#include "tools/datawin/SpriteMasks.h"

namespace {

using namespace insttest;

enum { kDisc, kBlock };

// A 16 x 16 disc of radius 8: a pixel is solid when its centre lies within 8 of (8, 8).
kztools::SImageRGBA Disc() {
  kztools::SImageRGBA img;
  img.width = img.height = 16;
  img.rgba.assign(16 * 16 * 4, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
      if (dx * dx + dy * dy < 64) img.rgba[size_t(y * 16 + x) * 4 + 3] = 255;
    }
  return img;
}

class PreciseRoom : public InstTest, public ::testing::WithParamInterface<std::pair<bool, float>> {
 protected:
  CRoom* room = nullptr;
  std::set<std::pair<int32_t, int32_t>> events;

  void SetUp() override {
    InstTest::SetUp();
    kztools::CGame g;
    g.header.lastInstanceId = 100000;
    const kztools::SImageRGBA disc = Disc();
    kztools::STexture t;
    kztools::Png_EncodeRGBA(disc.rgba, 16, 16, t.image);
    t.width = t.height = 16;
    g.textures.push_back(t);
    kztools::SPageEntry e;
    e.srcW = e.srcH = e.drawW = e.drawH = e.frameW = e.frameH = 16;
    g.pageEntries.push_back(e);
    kztools::SSprite s;
    s.name = "spr_disc";
    s.width = s.height = 16;
    s.bboxRight = s.bboxBottom = 15;
    s.collisionKind = 1;
    s.frames = {0};
    s.masks = kztools::Sprite_BuildMasks(s, g.pageEntries, {disc}, true, 0);
    g.sprites.push_back(s);
    s.name = "spr_block";
    s.collisionKind = 0;
    s.masks.clear();
    g.sprites.push_back(s);
    kztools::SObject d = Obj("obj_disc", {Ev(4, kDisc, 1), Ev(4, kBlock, 1)});
    d.sprite = 0;
    g.objects.push_back(d);
    kztools::SObject b = Obj("obj_block");
    b.sprite = 1;
    g.objects.push_back(b);
    Sprite_InstallModule();
    Collision_InstallInstanceServices();
    Load(g);
    ObjectLists_BuildCollisionPairs();
    room = EnterRoom();
    room->width = room->height = 400;
    EventCode()[1] = [this](CInstance* self, CInstance* other) { events.insert({self->id, other->id}); };
  }
  void TearDown() override {
    Options_Get().inclusiveBoxes = false;
    InstTest::TearDown();
    ObjectLists_Free();
    Collision_Shutdown();
    Sprite_ResetTable();
  }
  CInstance* Make(int object, float x, float y) {
    CInstance* i = CRoom::CreateInstance(room, x, y, object);
    i->instFlags |= kInstCreated;
    return i;
  }
  // A fresh room of the scene, with the corner disc turned by `angle`; the events of one pass.
  std::set<std::pair<int32_t, int32_t>> Pass(bool integer, float angle, std::set<std::pair<int32_t, int32_t>>* want) {
    Options_Get().inclusiveBoxes = integer;
    Collision_ResetTrees();
    room = EnterRoom();
    room->width = room->height = 400;
    events.clear();
    // Corner to corner: the boxes share a 3 x 3 corner where only one disc has a pixel.
    Make(kDisc, 0, 0);
    CInstance* corner = Make(kDisc, 13, 13);
    corner->image_angle = angle;
    corner->instFlags |= kInstBBoxStale;
    // Side by side, 12 apart: the discs overlap.
    const int32_t b1 = Make(kDisc, 100, 0)->id, b2 = Make(kDisc, 112, 0)->id;
    // A block 12 down and right of a disc covers the disc's edge; one 14 away only its clear corner.
    const int32_t c = Make(kDisc, 200, 0)->id, near = Make(kBlock, 212, 12)->id;
    Make(kDisc, 300, 0);
    Make(kBlock, 314, 14);
    *want = {{b1, b2}, {b2, b1}, {c, near}};
    Collision_HandleCollision();
    return events;
  }
};

// Turned by 45 degrees about its top-left origin, the corner disc's centre moves to (24.3, 13):
// 17 from the other's, still apart although their boxes overlap more.
TEST_P(PreciseRoom, EventsFollowThePixels) {
  const auto [integer, angle] = GetParam();
  std::set<std::pair<int32_t, int32_t>> want;
  EXPECT_EQ(Pass(integer, angle, &want), want);
}

INSTANTIATE_TEST_SUITE_P(Modes, PreciseRoom,
                         ::testing::Values(std::make_pair(false, 0.0f), std::make_pair(true, 0.0f),
                                           std::make_pair(false, 45.0f), std::make_pair(true, 45.0f)));

}  // namespace
