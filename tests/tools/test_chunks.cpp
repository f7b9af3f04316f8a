// Round trips: a description is written with the chunk writers and read back with the independent
// reader of DataWinReader.cpp, chunk by chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "tools/DataWinReader.h"
#include "tools/datawin/Assembler.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/Png.h"

using namespace kztools;

namespace {

// Assembles one code entry into the game and returns its index, which is how scripts, events,
// rooms and instances refer to code. The format version is taken from the header, so that must be
// set first. Literals go into the game's own pool, which keeps their indices valid across entries.
int32_t AddCode(CGame& g, const std::string& name, const std::string& text) {
  SAsmOptions opt;
  opt.formatVersion = g.header.formatVersion;
  SAsmOutput out;
  std::string err;
  EXPECT_TRUE(Asm_Assemble(text, g.strings, opt, out, err)) << err;
  out.code.name = name;
  g.code.push_back(out.code);
  return static_cast<int32_t>(g.code.size() - 1);
}

// Builds the description shared by the tests below. Records refer to each other by index, so the
// order in which they are added is part of what the tests expect. Values are mostly non-default
// and differ from each other, so that a swapped or skipped field shows up.
CGame MakeGame(int version = 17) {
  CGame g;
  g.header.formatVersion = version;
  g.header.projectName = "proj";
  g.header.displayName = "Display";
  g.header.configName = "Release";
  g.header.gameId = 4242;
  g.header.windowWidth = 800;
  g.header.windowHeight = 600;
  g.header.windowFlags = 0x11;
  // No two bytes are alike, so exchanged halves or a wrong byte order would be noticed.
  g.header.featureMask = 0x0123456789ABCDEFull;
  g.header.gameSpeed = 45.5f;
  // One bit below 32 and one above, so both halves of the 64-bit flags have to survive.
  g.options.flags = (1ull << 21) | (1ull << 33);
  g.options.windowColour = 0x00FF00;
  g.options.constants = {{"@@DrawColour", "0xFF0000"}, {"key", "value"}};
  // The four entries get indices 0 to 3 in this order; the tests below expect the event code as 2
  // and the room code as 3.
  int32_t s0 = AddCode(g, "vxl_Script_scr_a", "push.v self.x\npush.s \"hi\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\nret.v");
  int32_t s1 = AddCode(g, "vxl_Script_scr_b", "call.i scr_a/0\npop.v.v global.g\nexit.i");
  int32_t ev = AddCode(g, "vxl_Object_obj_a_Create_0", "push.i 1\npop.v.i self.x");
  int32_t rc = AddCode(g, "vxl_RoomCC_rm_a_Create", "push.v global.g\npopz.v");
  // The third field marks a constructor. It ends up as the top bit of the code word, so scr_b with
  // code 1 is read back as 0x80000001.
  g.scripts = {{"scr_a", s0, false}, {"scr_b", s1, true}};
  g.globalScripts = {s1};
  SObject a;
  a.name = "obj_a";
  a.sprite = 0;
  a.depth = -5;
  a.solid = true;
  a.physics.enabled = true;
  a.physics.density = 2.5f;
  a.physics.friction = 0.75f;
  a.physics.vertices = {{0, 0}, {4, 0}, {4, 4}};
  // Listed out of type order on purpose: {3, 2} stands before {2, 5}, and the objects test expects
  // them back sorted. Code -1 stands for an event without code.
  a.events = {{0, 0, ev}, {3, 2, -1}, {2, 5, ev}, {4, 1, ev}};
  SObject b;
  b.name = "obj_b";
  // Makes obj_a the parent of obj_b. The rejection test relies on this link to close a cycle.
  b.parent = 0;
  b.visible = false;
  b.persistent = true;
  b.managed = true;
  b.mask = 0;
  g.objects = {a, b};
  SRoom r;
  r.name = "rm_a";
  r.caption = "Room A";
  r.width = 1024;
  r.height = 768;
  r.speed = 50;
  r.code = rc;
  r.enableViews = true;
  r.clearDisplay = false;
  r.physics = true;
  r.gravityX = 1.5f;
  SView v;
  v.visible = true;
  v.viewW = 320;
  v.follow = 1;
  r.views = {v};
  SInstance i1;
  i1.x = 10;
  i1.y = -20;
  i1.object = 0;
  // The higher id comes first in the instance list, so the explicit creation order below differs
  // from the list order and the two can't be confused.
  i1.id = 100007;
  i1.code = ev;
  i1.colour = 0x80FF0000;
  i1.angle = 90;
  SInstance i2;
  i2.object = 1;
  i2.id = 100003;
  r.instances = {i1, i2};
  r.creationOrder = std::vector<int32_t>{100003, 100007};
  SRoom r2;
  r2.name = "rm_b";
  g.rooms = {r, r2};
  // Reversed against the room array, so a writer that ignored the order and wrote 0, 1 would fail.
  g.header.roomOrder = {1, 0};
  g.paths = {{"pth", 1, false, 3, {{1, 2, 100}, {3, 4, 50}}}};
  g.timelines = {{"tl", {{0, ev}, {30, -1}}}};
  STexture tex;
  std::vector<uint8_t> rgba(2 * 3 * 4, 0xFF);
  EXPECT_TRUE(Png_EncodeRGBA(rgba, 2, 3, tex.image));
  tex.width = 2;
  tex.height = 3;
  tex.count = 1;
  // The second texture has no image bytes, only a size and group, and stands for one kept outside
  // the file.
  g.textures = {tex, STexture{{}, 64, 32, 1, 0, 2, {}}};
  // The second entry counts from 1 to 10, so each of its ten fields can be checked by position.
  g.pageEntries = {{0, 0, 2, 3, 0, 0, 2, 3, 2, 3, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}};
  SSprite sp;
  sp.name = "spr";
  sp.width = 2;
  sp.height = 3;
  sp.bboxRight = 1;
  sp.bboxBottom = 2;
  sp.originX = 1;
  sp.collisionKind = 1;
  // Frames are indices into pageEntries here; in the file they become offsets of those entries.
  sp.frames = {0, 1};
  g.sprites = {sp};
  return g;
}

}  // namespace

// The expected list has no ACRV because MakeGame adds no curves. An empty string from
// DataWin_CheckOrder means the order is accepted.
TEST(Chunks, CanonicalOrderAndContainer) {
  CGame g = MakeGame();
  kzread::File f(DataWin_BuildOrThrow(g));
  std::vector<std::string> expect = {"GEN8", "OPTN", "SPRT", "PATH", "SCPT", "GLOB", "TMLN", "OBJT",
                                     "ROOM", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR"};
  EXPECT_EQ(f.Order(), expect);
  for (const std::string& tag : expect) EXPECT_EQ(f.Get(tag).size % 4, 0u) << tag;
  EXPECT_EQ(DataWin_CheckOrder(expect), "");
}

TEST(Chunks, OutputIsDeterministic) {
  // Fixtures built twice (or on two machines) are the same bytes.
  EXPECT_EQ(DataWin_BuildOrThrow(MakeGame()), DataWin_BuildOrThrow(MakeGame()));
  // The debug file comes from a separate build function, so it is compared on its own, again from
  // two fresh descriptions.
  EXPECT_EQ(DataWin_BuildDebugFile(MakeGame()), DataWin_BuildDebugFile(MakeGame()));
}

TEST(Chunks, HeaderAndOptionsRoundTrip) {
  CGame g = MakeGame();
  kzread::File f(DataWin_BuildOrThrow(g));
  kzread::Header h = kzread::ReadHeader(f);
  EXPECT_EQ(h.release, 1);
  EXPECT_EQ(h.version, 17);
  EXPECT_EQ(h.config, "Release");
  EXPECT_EQ(h.project, "proj");
  EXPECT_EQ(h.display, "Display");
  EXPECT_EQ(h.gameId, 4242u);
  // MakeGame never sets this field; 100007 is the highest instance id in its rooms.
  EXPECT_EQ(h.lastInstance, 100007u);
  EXPECT_EQ(h.width, 800u);
  EXPECT_EQ(h.height, 600u);
  EXPECT_EQ(h.flags, 0x11u);
  EXPECT_EQ(h.features, 0x0123456789ABCDEFull);
  EXPECT_EQ(h.roomOrder, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(h.speed, 45.5f);
  kzread::Options o = kzread::ReadOptions(f);
  EXPECT_LT(o.marker, 0);
  EXPECT_EQ(o.version, 2);
  EXPECT_EQ(o.flags, (1ull << 21) | (1ull << 33));
  EXPECT_EQ(o.colour, 0x00FF00u);
  ASSERT_EQ(o.constants.size(), 2u);
  EXPECT_EQ(o.constants[0].first, "@@DrawColour");
  EXPECT_EQ(o.constants[0].second, "0xFF0000");
  // The same description is built again with only the debug flag changed, which turns the release
  // byte from 1 to 0.
  g.header.debug = true;
  EXPECT_EQ(kzread::ReadHeader(kzread::File(DataWin_BuildOrThrow(g))).release, 0);
}

TEST(Chunks, HeaderLayoutFollowsTheFormatVersion) {
  // The room order moves with the version; fields of later versions are absent in earlier ones.
  for (int v : {7, 8, 9, 10, 11, 12, 13, 14, 15, 17}) {
    CGame g = MakeGame(v);
    // Code is dropped for the version sweep, and with it each reference to it. An index left in a
    // script, event, room, instance or timeline would point past the empty code list.
    g.code.clear();
    g.scripts.clear();
    g.globalScripts.clear();
    for (auto& o : g.objects) o.events.clear();
    for (auto& r : g.rooms) {
      r.code = -1;
      for (auto& i : r.instances) i.code = -1;
    }
    g.timelines.clear();
    kzread::File f(DataWin_BuildOrThrow(g));
    kzread::Header h = kzread::ReadHeader(f);
    EXPECT_EQ(h.version, v);
    EXPECT_EQ(h.roomOrder, (std::vector<uint32_t>{1, 0})) << v;
    EXPECT_EQ(h.project, "proj") << v;
    // For a field the version lacks, the reader gives a fixed value instead. Version 8, for
    // example, has the width 800 but an empty display name and a feature mask with all bits set.
    EXPECT_EQ(h.width, v >= 8 ? 800u : 0u) << v;
    EXPECT_EQ(h.display, v >= 10 ? "Display" : "") << v;
    EXPECT_EQ(h.features, v >= 12 ? 0x0123456789ABCDEFull : ~0ull) << v;
    if (v >= 14) {
      EXPECT_EQ(h.speed, 45.5f);
    }
    // Objects carry the physics block from version 6 and friction from version 9.
    auto objs = kzread::ReadObjects(f);
    ASSERT_TRUE(objs[0].has_value());
    EXPECT_EQ(objs[0]->depth, -5);
    EXPECT_EQ(objs[0]->physicsVertices, v >= 6 ? 3u : 0u);
    // Versions 7 and 8 have the physics block but no friction in it, so 0.2 is expected there in
    // place of the 0.75 set by MakeGame.
    EXPECT_EQ(objs[0]->friction, v >= 9 ? 0.75f : v >= 6 ? 0.2f : 0.0f) << v;
  }
}

TEST(Chunks, StringsAreAlignedRecordsAndNamesPointPastTheLength) {
  CGame g = MakeGame();
  // Adds the shortest possible text and one of 15 characters, so that the alignment checks see
  // different amounts of text.
  g.strings.Intern("");
  g.strings.Intern("odd length text");
  kzread::File f(DataWin_BuildOrThrow(g));
  std::vector<std::string> strs = kzread::ReadStrings(f);  // checks alignment, lengths and NULs
  // The instructions of push.s hold pool indices, so the pool has to open the string chunk in its
  // own order. Names used by other chunks may only follow it, which is why the file can have more
  // strings than the pool but not fewer.
  std::vector<std::string> pool = g.strings.All();
  ASSERT_GE(strs.size(), pool.size());
  for (size_t i = 0; i < pool.size(); ++i) EXPECT_EQ(strs[i], pool[i]);  // literal indices hold
  // Names from several chunks, and those of a called function and a variable, must be in the same
  // string chunk.
  for (const char* name : {"proj", "obj_a", "rm_a", "Room A", "spr", "tl", "pth", "scr_b", "show_debug_message", "x"})
    EXPECT_NE(std::find(strs.begin(), strs.end(), name), strs.end()) << name;
}

TEST(Chunks, ScriptsGlobalsObjectsRoundTrip) {
  CGame g = MakeGame();
  kzread::File f(DataWin_BuildOrThrow(g));
  auto scripts = kzread::ReadScripts(f);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].name, "scr_a");
  EXPECT_EQ(scripts[0].code, 0u);
  EXPECT_EQ(scripts[1].code, 0x80000001u);  // constructor bit
  EXPECT_EQ(kzread::ReadGlob(f), (std::vector<int32_t>{1}));
  auto objs = kzread::ReadObjects(f);
  ASSERT_EQ(objs.size(), 2u);
  const kzread::Object& a = *objs[0];
  EXPECT_EQ(a.name, "obj_a");
  EXPECT_EQ(a.sprite, 0);
  EXPECT_TRUE(a.solid);
  EXPECT_TRUE(a.visible);
  EXPECT_TRUE(a.physics);
  EXPECT_EQ(a.density, 2.5f);
  // Neither parent nor mask is set on obj_a, and both read as -1. For obj_b the value 0 is a real
  // index, so 0 can't be used to mean none.
  EXPECT_EQ(a.parent, -1);
  EXPECT_EQ(a.mask, -1);
  std::vector<std::tuple<int, int, int>> evs;
  for (auto& e : a.events) evs.emplace_back(e.type, e.subtype, e.code);
  // Events come back ordered by type, so {2, 5} now precedes {3, 2}. The code index 2 is the
  // Create entry, and the event without code keeps its -1.
  EXPECT_EQ(evs, (std::vector<std::tuple<int, int, int>>{{0, 0, 2}, {2, 5, 2}, {3, 2, -1}, {4, 1, 2}}));
  const kzread::Object& b = *objs[1];
  EXPECT_EQ(b.parent, 0);
  EXPECT_EQ(b.mask, 0);
  EXPECT_FALSE(b.visible);
  EXPECT_TRUE(b.persistent);
  EXPECT_TRUE(b.managed);
  EXPECT_TRUE(b.events.empty());
}

TEST(Chunks, RoomsRoundTrip) {
  CGame g = MakeGame();
  kzread::File f(DataWin_BuildOrThrow(g));
  auto rooms = kzread::ReadRooms(f);
  ASSERT_EQ(rooms.size(), 2u);
  const kzread::Room& r = rooms[0];
  EXPECT_EQ(r.name, "rm_a");
  EXPECT_EQ(r.caption, "Room A");
  EXPECT_EQ(r.width, 1024);
  EXPECT_EQ(r.height, 768);
  EXPECT_EQ(r.speed, 50);
  // Index of the room's creation code, the fourth entry added by MakeGame.
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.flags, 1 | 4);  // views on, clear window off, display buffer not cleared
  EXPECT_EQ(r.recordVersion, 4);
  EXPECT_EQ(r.backgrounds, 0u);
  EXPECT_EQ(r.tiles, 0u);
  EXPECT_EQ(r.layers, 0u);
  EXPECT_EQ(r.sequences, 0u);
  EXPECT_EQ(r.physics, 1u);
  EXPECT_EQ(r.gx, 1.5f);
  ASSERT_EQ(r.views.size(), 8u);
  // MakeGame gives one view and the file holds eight. The first differs from the default only
  // where it was set: visible (word 0), width 320 (word 3) and the followed object (word 13). The
  // last is pure default.
  int32_t expectView[14] = {1, 0, 0, 320, 480, 0, 0, 640, 480, 32, 32, -1, -1, 1};
  int32_t defaultView[14] = {0, 0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(r.views[0].w[k], expectView[k]) << k;
  for (int k = 0; k < 14; ++k) EXPECT_EQ(r.views[7].w[k], defaultView[k]) << k;
  ASSERT_EQ(r.instances.size(), 2u);
  EXPECT_EQ(r.instances[0].x, 10);
  EXPECT_EQ(r.instances[0].y, -20);
  EXPECT_EQ(r.instances[0].id, 100007);
  EXPECT_EQ(r.instances[0].code, 2);
  EXPECT_EQ(r.instances[0].colour, 0x80FF0000u);
  EXPECT_EQ(r.instances[0].angle, 90.0f);
  EXPECT_EQ(r.instances[0].pre, -1);
  EXPECT_EQ(r.instances[1].object, 1);
  EXPECT_EQ(r.instances[1].sx, 1.0f);
  // The explicit order is kept even though the instance list starts with 100007.
  EXPECT_EQ(r.creationOrder, (std::vector<int32_t>{100003, 100007}));
  // Without an explicit order the creation order is the instance order.
  EXPECT_TRUE(rooms[1].instances.empty());
  EXPECT_TRUE(rooms[1].creationOrder.empty());
}

TEST(Chunks, PathsTimelinesTexturesSpritesRoundTrip) {
  CGame g = MakeGame();
  kzread::File f(DataWin_BuildOrThrow(g));
  auto paths = kzread::ReadPaths(f);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].name, "pth");
  EXPECT_EQ(paths[0].kind, 1);
  EXPECT_FALSE(paths[0].closed);
  EXPECT_EQ(paths[0].precision, 3);
  ASSERT_EQ(paths[0].points.size(), 2u);
  EXPECT_EQ(paths[0].points[1].speed, 50.0f);
  auto tls = kzread::ReadTimelines(f);
  ASSERT_EQ(tls.size(), 1u);
  EXPECT_EQ(tls[0].name, "tl");
  ASSERT_EQ(tls[0].moments.size(), 2u);
  EXPECT_EQ(tls[0].moments[0].code, 2);
  EXPECT_EQ(tls[0].moments[1].time, 30);
  EXPECT_EQ(tls[0].moments[1].code, -1);
  auto pages = kzread::ReadPageEntries(f);
  ASSERT_EQ(pages.size(), 2u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(pages[1].v[k], k + 1);
  EXPECT_EQ(pages[1].page, 1);
  auto tex = kzread::ReadTextures(f);
  ASSERT_EQ(tex.size(), 2u);
  // The PNG bytes must come through unchanged, without being decoded or compressed again.
  EXPECT_EQ(tex[0].data, g.textures[0].image);  // the PNG file as given
  EXPECT_EQ(tex[0].width, 2u);
  EXPECT_EQ(tex[0].count, 1u);
  EXPECT_EQ(tex[1].dataOffset, 0u);  // external texture
  EXPECT_EQ(tex[1].width, 64u);
  EXPECT_EQ(tex[1].group, 2u);
  auto sprites = kzread::ReadSprites(f);
  ASSERT_EQ(sprites.size(), 1u);
  const kzread::Sprite& s = sprites[0];
  EXPECT_EQ(s.name, "spr");
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 3);
  EXPECT_EQ(s.right, 1);
  EXPECT_EQ(s.bottom, 2);
  EXPECT_EQ(s.ox, 1);
  EXPECT_EQ(s.collision, 1u);
  // The indices 0 and 1 have become file offsets. They are compared with the positions at which
  // the page reader found the entries, so the two chunks have to agree.
  EXPECT_EQ(s.frames, (std::vector<uint32_t>{pages[0].offset, pages[1].offset}));
  EXPECT_EQ(s.masks, 0u);
}

// Covers three kinds of entry: a full curve, an absent one stored as offset 0, and one that has a
// record but neither name nor channels. The last two must stay distinguishable.
TEST(Chunks, AnimationCurvesRoundTripAfterTheObjects) {
  CGame g = MakeGame();
  EXPECT_FALSE(kzread::File(DataWin_BuildOrThrow(g)).Has("ACRV"));  // optional: only with curves
  SAnimCurve move;
  move.name = "ac_move";
  move.channels.push_back({"x", 0, 16, {{0, 0}, {1, 10}}});
  // A channel without a name, and points of different lengths: six values are stored as given,
  // shorter points are filled up.
  move.channels.push_back({"", 2, 4, {{0, 1, -0.5f, 0.25f, 0.5f, -0.25f}, {1, 2}}});
  SAnimCurve absent;
  absent.absent = true;
  SAnimCurve bare;  // no name, no channels
  g.animCurves = {move, absent, bare};
  kzread::File f(DataWin_BuildOrThrow(g));
  auto order = f.Order();
  // Gives a chunk's place in the file. A missing tag gives the number of chunks, which can't equal
  // the place after OBJT since other chunks follow that one.
  auto at = [&](const char* tag) { return std::find(order.begin(), order.end(), tag) - order.begin(); };
  EXPECT_EQ(at("ACRV"), at("OBJT") + 1);
  auto curves = kzread::ReadAnimCurves(f);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[0].name, "ac_move");
  ASSERT_EQ(curves[0].channels.size(), 2u);
  EXPECT_EQ(curves[0].channels[0].name, "x");
  EXPECT_EQ(curves[0].channels[0].iterations, 16);
  // The point was given as {1, 10}; the four values left out are written as zeros.
  EXPECT_EQ(curves[0].channels[0].points[1], (std::vector<float>{1, 10, 0, 0, 0, 0}));
  EXPECT_EQ(curves[0].channels[1].name, "");
  EXPECT_EQ(curves[0].channels[1].type, 2);
  EXPECT_EQ(curves[0].channels[1].points[0], (std::vector<float>{0, 1, -0.5f, 0.25f, 0.5f, -0.25f}));
  EXPECT_TRUE(curves[1].absent);
  EXPECT_FALSE(curves[2].absent);
  EXPECT_EQ(curves[2].name, "");
  EXPECT_TRUE(curves[2].channels.empty());
}

// With the frame list emptied, the mask count must still be present and read as 0. The page
// entries stay in the file, as nothing requires them to be used.
TEST(Chunks, SpriteWithoutFramesWritesTheSecondCount) {
  CGame g = MakeGame();
  g.sprites[0].frames.clear();
  kzread::File f(DataWin_BuildOrThrow(g));
  auto sprites = kzread::ReadSprites(f);
  EXPECT_TRUE(sprites[0].frames.empty());
  EXPECT_EQ(sprites[0].masks, 0u);
}

TEST(Chunks, CodeEntriesPointAtTheirInstructions) {
  CGame g = MakeGame();
  // A function inside scr_a: a second entry sharing its instructions.
  SCodeEntry inner;
  inner.name = "inner";
  // The new entry brings no bytes of its own and borrows those of entry 0. Its offset of 8 lies
  // just after scr_a's first instruction, push.v with its operand.
  inner.sharesWith = 0;
  inner.entryOffset = 8;
  g.code.push_back(inner);
  kzread::File f(DataWin_BuildOrThrow(g));
  auto code = kzread::ReadCode(f);
  ASSERT_EQ(code.size(), g.code.size());
  // Stops before the last entry, the shared one, whose own byte list is empty; it is checked after
  // the loop.
  for (size_t i = 0; i + 1 < code.size(); ++i) {
    EXPECT_EQ(code[i].name, g.code[i].name);
    EXPECT_EQ(code[i].length, g.code[i].bytes.size());
    EXPECT_EQ(code[i].codePos % 4, 0u);
    // Instruction words equal the assembled ones apart from the reference operands.
    std::vector<uint8_t> bytes(f.Bytes().begin() + code[i].codePos, f.Bytes().begin() + code[i].codePos + code[i].length);
    for (size_t w = 0; w < bytes.size(); w += 4) {
      bool isOperand = false;
      // Reference operands are skipped because the writer replaces them with its own links. In
      // scr_a, push.v at 0 excludes the word at 4 and the call at 20 the word at 24. The operand
      // of push.s is still compared, since literal indices must not change.
      for (auto& u : g.code[i].varUses) isOperand |= (u.pos + 4 == w);
      for (auto& u : g.code[i].funcUses) isOperand |= (u.pos + 4 == w);
      if (!isOperand) {
        EXPECT_EQ(std::memcmp(&bytes[w], &g.code[i].bytes[w], 4), 0) << g.code[i].name << " word " << w;
      }
    }
  }
  EXPECT_EQ(code.back().codePos, code[0].codePos);
  EXPECT_EQ(code.back().length, code[0].length);
  EXPECT_EQ(code.back().entryOffset, 8u);
}

// The version given to MakeGame also reaches the assembler through AddCode, so the instructions
// use the older opcode numbering as well as the older entry layout.
TEST(Chunks, OlderCodeLayoutKeepsInstructionsInPlace) {
  CGame g = MakeGame(14);
  kzread::File f(DataWin_BuildOrThrow(g));
  auto code = kzread::ReadCode(f);
  ASSERT_EQ(code.size(), g.code.size());
  for (size_t i = 0; i < code.size(); ++i) {
    EXPECT_EQ(code[i].name, g.code[i].name);
    EXPECT_EQ(code[i].length, g.code[i].bytes.size());
  }
}

TEST(Chunks, InconsistentDescriptionsAreRejected) {
  struct Case {
    const char* expect;
    // Breaks one thing in an otherwise valid game, so the reported error can only come from that
    // change. In the ancestor case both indices are in range: obj_b already has parent 0, and
    // giving obj_a parent 1 closes the loop 0, 1, 0.
    std::function<void(CGame&)> damage;
  } cases[] = {
      {"sprite index out of range", [](CGame& g) { g.objects[0].sprite = 5; }},
      {"parent index out of range", [](CGame& g) { g.objects[0].parent = 9; }},
      {"its own ancestor", [](CGame& g) { g.objects[0].parent = 1; }},
      {"event code index out of range", [](CGame& g) { g.objects[0].events[0].code = 99; }},
      {"instance object out of range", [](CGame& g) { g.rooms[0].instances[0].object = 7; }},
      {"room order names a room", [](CGame& g) { g.header.roomOrder = {3}; }},
      {"texture page entry names a texture", [](CGame& g) { g.pageEntries[0].texture = 9; }},
      {"frame names a page entry", [](CGame& g) { g.sprites[0].frames = {4}; }},
      {"shares the code of an entry", [](CGame& g) {
         SCodeEntry c;
         c.name = "bad";
         c.sharesWith = 42;
         g.code.push_back(c);
       }},
      {"more than 8 views", [](CGame& g) { g.rooms[0].views.resize(9); }},
  };
  for (const Case& c : cases) {
    // A fresh game for each case, so one kind of damage can't carry over into the next.
    CGame g = MakeGame();
    c.damage(g);
    std::vector<uint8_t> out;
    std::string err;
    EXPECT_FALSE(DataWin_Build(g, {}, out, err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(Chunks, OrderRulesAreChecked) {
  // Each rejected list breaks one rule: a chunk placed before one it must follow, or a tag given
  // twice. The two accepted lists show that ACRV before SEQN, and TGIN and TPAG before TXTR, are
  // fine.
  EXPECT_NE(DataWin_CheckOrder({"VARI", "GEN8"}), "");
  EXPECT_NE(DataWin_CheckOrder({"GEN8", "FUNC", "SCPT"}), "");
  EXPECT_NE(DataWin_CheckOrder({"TXTR", "TPAG"}), "");
  EXPECT_NE(DataWin_CheckOrder({"TXTR", "TGIN"}), "");
  EXPECT_NE(DataWin_CheckOrder({"GEN8", "GEN8"}), "");
  EXPECT_NE(DataWin_CheckOrder({"SEQN", "ACRV"}), "");
  EXPECT_EQ(DataWin_CheckOrder({"ACRV", "SEQN"}), "");
  EXPECT_EQ(DataWin_CheckOrder({"GEN8", "TGIN", "TPAG", "TXTR"}), "");
  CGame g = MakeGame();
  SWriteOptions opt;
  // The build itself must refuse a bad order too, not only the separate check.
  opt.order = {"STRG", "CODE", "VARI", "FUNC", "GEN8"};
  std::vector<uint8_t> out;
  std::string err;
  EXPECT_FALSE(DataWin_Build(g, opt, out, err));
  EXPECT_NE(err.find("GEN8 must come before"), std::string::npos) << err;
  // A sound custom order places the chunks as asked and every offset still resolves.
  opt.order = {"GEN8", "STRG", "SCPT", "FUNC", "CODE", "VARI", "OBJT", "ROOM", "SPRT", "TPAG", "TXTR"};
  ASSERT_TRUE(DataWin_Build(g, opt, out, err)) << err;
  kzread::File f(out);
  // The order list also selects the chunks: OPTN, PATH, GLOB and TMLN have content in MakeGame but
  // aren't listed, and they don't appear in the file.
  EXPECT_EQ(f.Order(), opt.order);
  EXPECT_EQ(kzread::ReadObjects(f)[0]->name, "obj_a");
  // One entry per function called: show_debug_message and scr_a.
  EXPECT_EQ(kzread::ReadFunc(f).size(), 2u);
}

TEST(Chunks, LeavingOutStringsIsAnError) {
  CGame g = MakeGame();
  SWriteOptions opt;
  // Other chunks hold offsets of names in STRG. Without it those offsets have no target, so the
  // build must fail and not write dangling ones.
  opt.omit = {"STRG"};
  std::vector<uint8_t> out;
  std::string err;
  EXPECT_FALSE(DataWin_Build(g, opt, out, err));
  EXPECT_NE(err.find("never written"), std::string::npos) << err;
  // Nothing that remains in the file needs these two, so they can be left out. The same options
  // object is reused, and the assignment replaces the earlier omission of STRG.
  opt.omit = {"OPTN", "TMLN"};
  ASSERT_TRUE(DataWin_Build(g, opt, out, err)) << err;
  kzread::File f(out);
  EXPECT_FALSE(f.Has("OPTN"));
  EXPECT_FALSE(f.Has("TMLN"));
}
