// The JSON description: a full game, the demo game, and the errors that outside input must give
// (clear messages and exit codes, never a crash).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/DataWinReader.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"
#include "tools/datawin/Png.h"

using namespace kztools;
namespace fs = std::filesystem;

namespace {

// Empties the directory first so that output of an earlier run cannot satisfy a check. Each test
// that calls this must pass its own name, or one would delete the files of another.
fs::path TempDir(const std::string& name) {
  fs::path dir = fs::path(KZ_TEST_BINARY_DIR) / "tools_json" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// Writes an image that is transparent black except for alpha 255 in the given rectangle. Both
// corners are inclusive and must lie inside w x h, as the index is not checked. The function
// returns void because ASSERT_TRUE needs that; a failed assertion leaves this helper but not the
// test that called it.
void WritePng(const fs::path& p, uint32_t w, uint32_t h, int opaqueX0, int opaqueY0, int opaqueX1, int opaqueY1) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
  for (int y = opaqueY0; y <= opaqueY1; ++y)
    for (int x = opaqueX0; x <= opaqueX1; ++x) rgba[(y * w + x) * 4 + 3] = 255;
  std::vector<uint8_t> png;
  ASSERT_TRUE(Png_EncodeRGBA(rgba, w, h, png));
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Parses text that must be refused and hands back the message. The check is an EXPECT, so a
// description that is wrongly accepted is reported and the caller still gets a string to search.
std::string ParseError(const std::string& json, const std::string& dir = "") {
  CGame g;
  SJsonLoad load;
  std::string err;
  EXPECT_FALSE(GameJson_Parse(json, dir, g, load, err)) << json;
  return err;
}

// Shared by the read-back, debug file and command tests. Indexes, instance ids and bytecode
// positions asserted there follow from the order and the instructions used here, so an edit to
// this text usually means new expected numbers below.
const char* kFullGame = R"({
  "format": 17, "name": "full", "display_name": "Full Game", "game_id": 77, "debug": true,
  "window": {"width": 400, "height": 300, "flags": 1},
  "speed": 50,
  "options": {"flags": ["show_cursor", "copy_on_write", 21], "window_colour": "0x102030",
              "constants": {"@@SleepMargin": "5"}},
  "sprites": [{"name": "spr_box", "png": "box.png", "origin": [4, 2]}],
  "scripts": [
    {"name": "scr_add", "args": 2, "asm": ["push.v arguments.argument0", "push.v arguments.argument1", "add.v.v", "ret.v",
                                            ".entry scr_inner", "pushi.e 3", "ret.i"]},
    {"name": "scr_ctor", "constructor": true, "asm": "exit.i"}
  ],
  "global_scripts": [{"name": "init", "asm": "push.i 1\npop.v.i global.ready"}],
  "paths": [{"name": "pth", "smooth": true, "closed": false, "points": [[0, 0], [10, 0, 50]]}],
  "timelines": [{"name": "tl", "moments": [{"time": 0, "asm": "pushi.e 1\npopz.i"}, {"time": 10}]}],
  "objects": [
    {"name": "obj_parent", "events": [{"type": "draw", "subtype": 64, "asm": "exit.i"}]},
    {"name": "obj_child", "parent": "obj_parent", "sprite": "spr_box", "depth": -10, "solid": true,
     "physics": {"density": 2, "vertices": [[0, 0], [1, 1]]},
     "events": [
       {"type": "create", "asm": "push.i @spr_box\npop.v.i self.s\ncall.i scr_add/2\npopz.v"},
       {"type": "collision", "subtype": "obj_parent", "asm": "exit.i"},
       {"type": 2, "subtype": 3, "asm": "exit.i"}
     ]}
  ],
  "rooms": [
    {"name": "rm_one", "caption": "One", "width": 400, "height": 300, "speed": 50,
     "creation_code": "push.i 5\npop.v.i global.level",
     "views_enabled": true,
     "views": [{"view": [0, 0, 200, 150], "port": [0, 0, 400, 300], "follow": "obj_child"}],
     "instances": [
       {"object": "obj_child", "x": 16, "y": 32, "colour": "0xFF0000", "alpha": 0.5,
        "creation_code": "push.i 1\npop.v.i self.z"},
       {"object": "obj_parent", "id": 100050}
     ],
     "creation_order": [100050, 100000]},
    {"name": "rm_two"}
  ],
  "room_order": ["rm_two", "rm_one"],
  "options_ini": {"DEFAULT": {"Debug": true, "Trace": 0}, "Windows": {"SleepMargin": "4"}},
  "debug_file": true
})";

}  // namespace

TEST(GameJson, FullDescriptionBuildsAndReadsBack) {
  fs::path dir = TempDir("full");
  // The opaque part spans x 1 to 5 and y 2 to 4 of an 8 x 6 image. All four edges of the box
  // differ from those of the image, so a box taken from the image size would be noticed.
  WritePng(dir / "box.png", 8, 6, 1, 2, 5, 4);
  CGame g;
  SJsonLoad load;
  std::string err;
  ASSERT_TRUE(GameJson_Parse(kFullGame, dir.string(), g, load, err)) << err;
  EXPECT_TRUE(load.debugFile);
  // The picture is the one outside file that the description refers to.
  ASSERT_EQ(load.dependencies.size(), 1u);
  kzread::File f(DataWin_BuildOrThrow(g));

  kzread::Header h = kzread::ReadHeader(f);
  // "debug": true in the description reads back as release 0.
  EXPECT_EQ(h.release, 0);
  EXPECT_EQ(h.display, "Full Game");
  // The rooms keep their described order in the file, and the play order is a separate list of
  // indexes: rm_two is 1 and rm_one is 0.
  EXPECT_EQ(h.roomOrder, (std::vector<uint32_t>{1, 0}));
  // The highest id in use, here the explicit 100050 and not the automatic 100000.
  EXPECT_EQ(h.lastInstance, 100050u);
  EXPECT_EQ(h.speed, 50.0f);
  kzread::Options o = kzread::ReadOptions(f);
  // The two named flags account for two of these bits. The plain number 21 in the list is a bit
  // position, not a mask.
  EXPECT_EQ(o.flags, (1ull << 4) | (1ull << 29) | (1ull << 21));
  EXPECT_EQ(o.colour, 0x102030u);

  auto sprites = kzread::ReadSprites(f);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].width, 8);
  EXPECT_EQ(sprites[0].height, 6);
  // The automatic box is the box of the opaque pixels.
  EXPECT_EQ(sprites[0].left, 1);
  EXPECT_EQ(sprites[0].top, 2);
  EXPECT_EQ(sprites[0].right, 5);
  EXPECT_EQ(sprites[0].bottom, 4);
  EXPECT_EQ(sprites[0].ox, 4);
  auto pages = kzread::ReadPageEntries(f);
  ASSERT_EQ(pages.size(), 1u);
  // A frame is stored as the file position of its page entry, so it is compared with an offset and
  // not with index 0.
  EXPECT_EQ(sprites[0].frames[0], pages[0].offset);
  EXPECT_EQ(pages[0].v[4 - 2], 8);  // source width
  auto tex = kzread::ReadTextures(f);
  ASSERT_EQ(tex.size(), 1u);
  EXPECT_EQ(tex[0].width, 8u);
  EXPECT_EQ(tex[0].data.size(), tex[0].size);

  auto scripts = kzread::ReadScripts(f);
  // Two scripts are described, but the .entry line inside scr_add makes a third record, which
  // comes after the described ones.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0].name, "scr_add");
  // The constructor mark is the top bit of the code word, so scripts[1].code cannot be used as an
  // index without masking it off.
  EXPECT_EQ(scripts[1].code & 0x80000000u, 0x80000000u);
  EXPECT_EQ(scripts[2].name, "scr_inner");
  auto code = kzread::ReadCode(f);
  EXPECT_EQ(code[scripts[0].code].name, "vxl_Script_scr_add");
  EXPECT_EQ(code[scripts[0].code].argWord & 0x1FFF, 2);
  // The inner function has no bytecode of its own. It shares the start of scr_add and differs by
  // its entry offset.
  EXPECT_EQ(code[scripts[2].code].codePos, code[scripts[0].code].codePos);
  // The two pushes take two words each, 16 bytes, then add and ret take one word each, so
  // scr_inner begins at byte 24.
  EXPECT_EQ(code[scripts[2].code].entryOffset, 4u * 2 * 2 + 4 + 4);
  auto glob = kzread::ReadGlob(f);
  ASSERT_EQ(glob.size(), 1u);
  EXPECT_EQ(code[glob[0]].name, "vxl_GlobalScript_init");

  auto objs = kzread::ReadObjects(f);
  ASSERT_EQ(objs.size(), 2u);
  const kzread::Object& child = *objs[1];
  EXPECT_EQ(child.parent, 0);
  EXPECT_EQ(child.sprite, 0);
  EXPECT_EQ(child.depth, -10);
  EXPECT_EQ(child.physicsVertices, 2u);
  // The events come back sorted by type: create, then type 2, then the collision of type 4,
  // although the description puts the collision second. Code that looks events up by their
  // described position would pick the wrong one.
  ASSERT_EQ(child.events.size(), 3u);
  EXPECT_EQ(code[child.events[0].code].name, "vxl_Object_obj_child_Create_0");
  EXPECT_EQ(child.events[1].type, 2);
  EXPECT_EQ(child.events[1].subtype, 3);
  EXPECT_EQ(child.events[2].type, 4);
  EXPECT_EQ(child.events[2].subtype, 0);  // the collision names obj_parent
  EXPECT_EQ(code[objs[0]->events[0].code].name, "vxl_Object_obj_parent_Draw_64");

  auto rooms = kzread::ReadRooms(f);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(code[rooms[0].code].name, "vxl_RoomCC_rm_one_Create");
  // Words 3 and 7 are the widths of the view and port rectangles, and word 13 is the index of the
  // followed object, 1 for obj_child.
  EXPECT_EQ(rooms[0].views[0].w[3], 200);
  EXPECT_EQ(rooms[0].views[0].w[7], 400);
  EXPECT_EQ(rooms[0].views[0].w[13], 1);
  ASSERT_EQ(rooms[0].instances.size(), 2u);
  // The first instance gives no id and receives 100000. The same number goes into the name of its
  // creation code.
  EXPECT_EQ(rooms[0].instances[0].id, 100000);
  // Alpha takes the top byte: 0.5 * 255 is 127.5, stored as 128 or 0x80. The 24 colour bits below
  // it are unchanged.
  EXPECT_EQ(rooms[0].instances[0].colour, 0x80FF0000u);
  EXPECT_EQ(code[rooms[0].instances[0].code].name, "vxl_RoomCC_rm_one_100000_Create");
  // The explicit creation_order wins over the order in which the instances are listed.
  EXPECT_EQ(rooms[0].creationOrder, (std::vector<int32_t>{100050, 100000}));
  // rm_two gives nothing but a name, so this is the default width.
  EXPECT_EQ(rooms[1].width, 640);

  auto tls = kzread::ReadTimelines(f);
  ASSERT_EQ(tls[0].moments.size(), 2u);
  // The moment at time 10 has no asm, and -1 marks that it has no code entry.
  EXPECT_EQ(tls[0].moments[1].code, -1);
  auto paths = kzread::ReadPaths(f);
  // The first point leaves out its third number, which then defaults to 100.
  EXPECT_EQ(paths[0].points[0].speed, 100.0f);

  // The create event pushes the sprite's index and calls the script by name.
  std::map<std::string, int32_t> funcs = {{"scr_add", 100000}};
  // Call operands hold no usable function number until they are resolved against a table of names,
  // so the check works on a linked copy.
  kzread::File linked(kzread::ResolveFunctions(f, funcs));
  uint32_t createPos = code[child.events[0].code].codePos;
  EXPECT_EQ(linked.U32(createPos + 4), 0u);  // @spr_box
  // The push takes bytes 0 to 7 and the pop 8 to 15. The call starts at 16, which puts its operand
  // at 20.
  EXPECT_EQ(linked.U32(createPos + 20), 100000u);

  // Booleans are written as 1 or 0, texts without quotes, and a blank line closes each section,
  // the last one too.
  EXPECT_EQ(DataWin_BuildOptionsIni(g), "[DEFAULT]\nDebug=1\nTrace=0\n\n[Windows]\nSleepMargin=4\n\n");
}

// A layer's authored filter (its type, whether it is on, its properties) and instance code entries
// named by the instance's unit number in its room rather than its id.
TEST(GameJson, LayerEffectsAndInstanceUnitsReadBack) {
  CGame g;
  SJsonLoad load;
  std::string err;
  ASSERT_TRUE(GameJson_Parse(R"({
    "objects": [{"name": "obj_a"}],
    "rooms": [{"name": "rm_fx",
      "instances": [
        {"object": "obj_a", "id": 100007, "unit": 0, "pre_create_code": "exit.i", "creation_code": "exit.i"},
        {"object": "obj_a", "id": 100008, "creation_code": "exit.i"},
        {"object": "obj_a", "id": 100009, "unit": 3}],
      "layers": [
        {"name": "Blur", "type": "effect", "depth": 100,
         "effect": {"type": "_filter_blur", "enabled": false, "properties": [
           {"type": 0, "name": "g_Radius", "value": 2.5},
           {"type": 1, "name": "g_Tint", "value": "#FF8040C0"},
           {"type": 2, "name": "g_Noise", "value": "noise"}]}},
        {"name": "Plain", "instances": [100007]}]}]
  })", "", g, load, err)) << err;
  // Going through the built file, and not just the parsed game, checks the writer's layer and
  // instance records as well.
  kzread::File f(DataWin_BuildOrThrow(g));
  auto code = kzread::ReadCode(f);
  auto rooms = kzread::ReadRooms(f);
  ASSERT_EQ(rooms.size(), 1u);
  const kzread::Room& r = rooms[0];
  ASSERT_EQ(r.instances.size(), 3u);
  EXPECT_EQ(r.instances[0].id, 100007);
  // Unit 0 counts as a given unit, so absence must not be represented by 0. Otherwise this name
  // would carry 100007.
  EXPECT_EQ(code[r.instances[0].pre].name, "vxl_RoomCC_rm_fx_0_PreCreate");
  EXPECT_EQ(code[r.instances[0].code].name, "vxl_RoomCC_rm_fx_0_Create");
  EXPECT_EQ(code[r.instances[1].code].name, "vxl_RoomCC_rm_fx_100008_Create");  // no unit: the id
  EXPECT_EQ(r.instances[2].code, -1);  // a unit without code makes no entry

  ASSERT_EQ(r.layerRecords.size(), 2u);
  const kzread::Layer& blur = r.layerRecords[0];
  EXPECT_EQ(blur.name, "Blur");
  // The type word "effect" is stored as the number 6.
  EXPECT_EQ(blur.type, 6);
  EXPECT_EQ(blur.depth, 100);
  EXPECT_EQ(blur.effectType, "_filter_blur");
  EXPECT_FALSE(blur.effectEnabled);
  ASSERT_EQ(blur.properties.size(), 3u);
  EXPECT_EQ(blur.properties[0].type, 0);
  EXPECT_EQ(blur.properties[0].name, "g_Radius");
  // Property values are stored as text whatever their type, so the JSON number 2.5 comes back as a
  // string.
  EXPECT_EQ(blur.properties[0].value, "2.5");
  EXPECT_EQ(blur.properties[1].type, 1);
  EXPECT_EQ(blur.properties[1].value, "#FF8040C0");
  EXPECT_EQ(blur.properties[2].type, 2);
  EXPECT_EQ(blur.properties[2].value, "noise");
  // A layer without one: no type name, no properties, enabled.
  const kzread::Layer& plain = r.layerRecords[1];
  EXPECT_EQ(plain.effectType, "");
  EXPECT_TRUE(plain.effectEnabled);
  EXPECT_TRUE(plain.properties.empty());
}

// Follows the two-step lookup a debugger needs: the code index selects a slot in the map, and the
// slot selects the file position of the source text. kFullGame covers the special cases, with an
// inner function that shares code and entries of several kinds.
TEST(GameJson, DebugFileMapsEveryCodeEntryToItsSource) {
  fs::path dir = TempDir("dbg");
  WritePng(dir / "box.png", 2, 2, 0, 0, 1, 1);
  CGame g;
  SJsonLoad load;
  std::string err;
  ASSERT_TRUE(GameJson_Parse(kFullGame, dir.string(), g, load, err)) << err;
  kzread::File d(DataWin_BuildDebugFile(g));
  EXPECT_EQ(d.Order(), (std::vector<std::string>{"DBGI", "SCPT", "INST"}));
  uint32_t p = d.Get("DBGI").data;
  uint32_t n = d.U32(p);
  ASSERT_EQ(n, g.code.size());
  // DBGI holds n, then n map words, then m, then m text offsets. The second count is therefore at
  // 4 + 4n and the offsets begin at 8 + 4n.
  uint32_t m = d.U32(p + 4 + 4 * n);
  // Entries that share code still own a slot in the offset table, so the two counts agree even
  // though the map never points at those slots.
  ASSERT_EQ(m, n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = d.U32(p + 4 + 4 * i);
    ASSERT_LT(j, m);
    uint32_t off = d.U32(p + 8 + 4 * n + 4 * j);
    // An entry inside another one's code maps to that code's text.
    const std::string& source =
        g.code[i].sharesWith >= 0 ? g.code[static_cast<size_t>(g.code[i].sharesWith)].source : g.code[i].source;
    if (g.code[i].sharesWith >= 0) {
      EXPECT_EQ(j, static_cast<uint32_t>(g.code[i].sharesWith));
    }
    // Code without source text has offset 0. It must be skipped here, because reading a string at
    // 0 would return the file's own header.
    if (source.empty()) {
      EXPECT_EQ(off, 0u);
      continue;
    }
    // The text is read up to its terminating zero byte, with no length stored beside it in the
    // offset table.
    std::string text(reinterpret_cast<const char*>(&d.Bytes()[off]));
    EXPECT_EQ(text, source);
  }
  // The first word of INST is a count, and it is zero here.
  EXPECT_EQ(d.U32(d.Get("INST").data), 0u);
}

TEST(GameJson, DemoGameDescribesItsObject) {
  CGame g;
  SJsonLoad load;
  std::string err;
  // Loads the example from the source tree, so a change to that game has to be matched by the
  // counts and the text expected below.
  ASSERT_TRUE(GameJson_LoadFile(std::string(KZ_SOURCE_DIR) + "/examples/hello/game.json", g, load, err)) << err;
  kzread::File f(DataWin_BuildOrThrow(g));
  auto objs = kzread::ReadObjects(f);
  ASSERT_EQ(objs.size(), 1u);
  ASSERT_EQ(objs[0]->events.size(), 2u);
  auto rooms = kzread::ReadRooms(f);
  ASSERT_EQ(rooms.size(), 1u);
  ASSERT_EQ(rooms[0].instances.size(), 1u);
  // The create event calls show_debug_message with one argument, the step event game_end.
  auto funcs = kzread::ReadFunc(f);
  std::map<std::string, uint32_t> counts;
  // Looking up a name that is absent yields 0 from the map, so a missing function shows up as a
  // failed comparison and not as a crash.
  for (auto& e : funcs) counts[e.name] = e.count;
  EXPECT_EQ(counts["show_debug_message"], 1u);
  EXPECT_EQ(counts["game_end"], 1u);
  auto strs = kzread::ReadStrings(f);
  EXPECT_NE(std::find(strs.begin(), strs.end(), "Hello from the demo game"), strs.end());
}

TEST(GameJson, TextToBytesInOneStep) {
  std::vector<uint8_t> bytes;
  std::string err;
  ASSERT_TRUE(GameJson_BuildDataWin(R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o"}]}]})",
                                    "", bytes, err))
      << err;
  kzread::File f(bytes);
  // The instance names its object as "o", which resolves to index 0.
  EXPECT_EQ(kzread::ReadRooms(f)[0].instances[0].object, 0);
  EXPECT_FALSE(GameJson_BuildDataWin("{", "", bytes, err));
  EXPECT_NE(err.find("JSON syntax error"), std::string::npos);
}

TEST(GameJson, MalformedJsonNamesLineAndColumn) {
  EXPECT_NE(ParseError("{\n  \"name\": \"x\",\n  \"rooms\": [ }").find("line 3"), std::string::npos);
  EXPECT_NE(ParseError("").find("JSON syntax error"), std::string::npos);
  EXPECT_NE(ParseError("{\"name\": \"x\"").find("JSON syntax error"), std::string::npos);
  EXPECT_NE(ParseError("{} trailing").find("extra text"), std::string::npos);
  EXPECT_NE(ParseError("[1, 2]").find("game: expected an object"), std::string::npos);
  // Deep nesting must end in an ordinary error. A parser that recursed without a limit could
  // exhaust the stack on 100000 open brackets.
  EXPECT_NE(ParseError(std::string(100000, '[')).find("JSON syntax error"), std::string::npos);
  CGame g;
  SJsonLoad load;
  std::string err;
  // White space after the closing brace is fine, whereas other text there is refused above.
  EXPECT_TRUE(GameJson_Parse("{}\n\n", "", g, load, err)) << err;
  // Masks need all 64 bits, as hex text or as a plain number. A double has 53 bits of precision
  // and could not hold either value exactly.
  ASSERT_TRUE(GameJson_Parse(R"({"feature_mask": "0xFFFFFFFFFFFFFFFE", "options": {"flags": 18446744073709551615}})", "", g, load, err)) << err;
  EXPECT_EQ(g.header.featureMask, 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(g.options.flags, ~0ull);
}

TEST(GameJson, BadReferencesAndValuesNameTheirPlace) {
  // Each row is a small description and a part of the message it must give, mostly with the path
  // to the faulty value. A few pairs look different but collide: event type "create" and type 0
  // are the same event, and creation and pre-create code of two instances with unit 2 would share
  // one name stem.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"nmae": "x"})", "game: unknown key \"nmae\""},
      {R"({"objects": [{"name": "a", "parent": "nobody"}]})", "game.objects[0].parent: unknown object \"nobody\""},
      {R"({"objects": [{"name": "a", "sprite": 3}]})", "no sprite with index 3"},
      {R"({"objects": [{"name": "a", "parent": "a"}]})", "cannot be its own parent"},
      {R"({"objects": [{"name": "a"}, {"name": "a"}]})", "two objects named a"},
      {R"({"objects": [{"sprite": -1}]})", "needs a \"name\""},
      {R"({"objects": [{"name": "a", "events": [{"type": "blink"}]}]})", "unknown event type \"blink\""},
      {R"({"objects": [{"name": "a", "events": [{"type": "create", "asm": "pusj.i 1"}]}]})",
       "game.objects[0].events[0].asm: line 1: unknown instruction 'pusj'"},
      {R"({"objects": [{"name": "a", "events": [{"type": "create"}, {"type": 0}]}]})", "the same event is given twice"},
      {R"({"objects": [{"name": "a", "events": [{"type": "create", "asm_file": "missing.asm"}]}]})", "cannot read"},
      {R"({"rooms": [{"name": "r", "instances": [{"object": "ghost"}]}]})", "unknown object \"ghost\""},
      {R"({"rooms": [{"name": "r", "instances": [{"x": 1}]}]})", "needs an \"object\""},
      {R"({"objects": [{"name": "a"}], "rooms": [{"name": "r", "instances": [{"object": "a", "id": 5}, {"object": "a", "id": 5}]}]})",
       "instance id 5 is used twice"},
      {R"({"rooms": [{"name": "r", "width": "wide"}]})", "game.rooms[0].width: expected an integer"},
      {R"({"rooms": [{"name": "r", "width": 0}]})", "out of range"},
      {R"({"room_order": ["nowhere"]})", "unknown room \"nowhere\""},
      {R"({"sprites": [{"name": "s"}]})", "needs a \"png\""},
      {R"({"sprites": [{"name": "s", "png": "nope.png"}]})", "cannot read"},
      {R"({"scripts": [{"name": "s"}]})", "needs \"asm\""},
      {R"({"scripts": [{"name": "s", "asm": "x", "asm_file": "y"}]})", "give either"},
      {R"({"scripts": [{"name": "s", "asm": "push.v nobody.x"}]})", "unknown asset 'nobody'"},
      {R"({"timelines": [{"name": "t", "moments": [{"time": 5}, {"time": 5}]}]})", "ascending"},
      {R"({"options": {"flags": ["turbo"]}})", "unknown option flag \"turbo\""},
      {R"({"format": 300})", "out of range"},
      {R"({"debug": "yes"})", "expected true or false"},
      {R"({"paths": [{"name": "p", "points": [[1]]}]})", "a point is [x, y]"},
      {R"({"animation_curves": [{"channels": [{"type": "wobbly"}]}]})",
       "game.animation_curves[0].channels[0].type: a channel type is linear, smooth, bezier or a number"},
      {R"({"animation_curves": [{"channels": [{"points": [[0, 1, 2]]}]}]})", "a curve point is [x, value]"},
      {R"({"animation_curves": [{"chanels": []}]})", "unknown key \"chanels\""},
      {R"({"objects": [{"name": "a", "events": [{"type": "create", "asm": ".entry f\nexit.i"}]}]})",
       ".entry is only allowed in scripts"},
      {R"({"global_scripts": [{"asm": "exit.i"}]})", "needs a \"name\""},
      {R"({"scripts": [{"name": "a", "asm": ".entry f\nexit.i"}, {"name": "b", "asm": ".entry f\nexit.i"}]})",
       "function f is defined twice"},
      {R"({"scripts": [{"name": "a", "asm": ".entry b\nexit.i"}, {"name": "b", "asm": "exit.i"}]})",
       "function b has the name of a script"},
      {R"({"options_ini": {"S": {"k": "a\nb"}}})", "one line"},
      {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": 0, "x": 1e12}]}]})", "32-bit integer range"},
      {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o", "alpha": 2}]}]})", "alpha is between"},
      {R"({"paths": [{"name": "p", "points": [[1e300, 0]]}]})", "number out of range"},
      {R"({"feature_mask": "-1"})", "expected a bit mask"},
      {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [
          {"object": "o", "unit": 2, "creation_code": "exit.i"}, {"object": "o", "unit": 2, "pre_create_code": "exit.i"}]}]})",
       "game.rooms[0].instances[1]: two instances' code would be named vxl_RoomCC_r_2"},
      {R"({"objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": [{"object": "o", "unit": -1}]}]})", "out of range"},
      {R"({"rooms": [{"name": "r", "layers": [{"effect": {"enabled": true}}]}]})",
       "game.rooms[0].layers[0].effect: an effect needs a \"type\""},
      {R"({"rooms": [{"name": "r", "layers": [{"effect": {"type": "_fx", "properties": [{"name": "a", "value": true}]}}]}]})",
       "game.rooms[0].layers[0].effect.properties[0].value: a property value is a text or a number"},
      {R"({"rooms": [{"name": "r", "layers": [{"effect": {"type": "_fx", "propertes": []}}]}]})", "unknown key \"propertes\""},
      {R"({"options": {"flags": "0x1G"}})", "expected a bit mask"},
  };
  // All rows run even after a failure, and the printed JSON tells which row it was.
  for (const Case& c : cases) {
    std::string err = ParseError(c.json);
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.json << "\n -> " << err;
  }
}

// Sprite records: a strip cut into frames with masks computed from its pixels, frames drawn from
// page entries, the extended record with its speed and nine-slice data, and the refusals.
TEST(GameJson, SpriteStripsFramesMasksAndNineSlices) {
  fs::path dir = TempDir("sprites");
  // 8 x 2: the left frame has its top-left pixel, the right frame its bottom-right one.
  std::vector<uint8_t> rgba(8 * 2 * 4, 0);
  // The index is (y * 8 + x) * 4 + 3, the alpha byte. The opaque pixels are (0, 0) and (7, 1), one
  // in each half, so frames that were swapped or cut at the wrong column would give different
  // masks.
  rgba[(0 * 8 + 0) * 4 + 3] = 255;
  rgba[(1 * 8 + 7) * 4 + 3] = 255;
  std::vector<uint8_t> png;
  ASSERT_TRUE(Png_EncodeRGBA(rgba, 8, 2, png));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the parser opens it.
  std::ofstream(dir / "strip.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const char* json = R"({
    "textures": [{"name": "tex", "file": "strip.png"}],
    "page_entries": [{"name": "pe_right", "texture": "tex", "src": [4, 0, 4, 2]}],
    "sprites": [
      {"name": "spr_strip", "png": "strip.png", "strip": 2, "collision_kind": 1, "bbox_mode": 1},
      {"name": "spr_shared", "png": "strip.png", "strip": 2, "collision_kind": 1, "masks": "shared", "bbox_mode": 1},
      {"name": "spr_listed", "frames": ["pe_right", null], "speed": 12, "speed_type": 1, "zero_count": true},
      {"name": "spr_panel", "frames": ["pe_right"],
       "nineslice": {"left": 1, "top": 2, "right": 3, "bottom": 4, "enabled": false, "tilemode": [1, 2, 3, 4, 0]}}
    ]})";
  CGame g;
  SJsonLoad load;
  std::string err;
  ASSERT_TRUE(GameJson_Parse(json, dir.string(), g, load, err)) << err;
  ASSERT_EQ(g.sprites.size(), 4u);
  const SSprite& strip = g.sprites[0];
  // The width is that of one frame: 8 pixels divided by a strip of 2.
  EXPECT_EQ(strip.width, 4);
  EXPECT_EQ(strip.frames.size(), 2u);
  EXPECT_EQ(g.pageEntries[size_t(strip.frames[1])].srcX, 4);
  // Full box 4 x 2 (one byte a row): frame 0 has bit 0x80 of row 0, frame 1 bit 0x10 of row 1.
  ASSERT_EQ(strip.masks.size(), 2u);
  EXPECT_EQ(strip.masks[0], (std::vector<uint8_t>{0x80, 0x00}));
  // Rows are packed from the high bit. Pixel 7 of the image is column 7 - 4 = 3 of the right
  // frame, and 0x80 >> 3 is 0x10.
  EXPECT_EQ(strip.masks[1], (std::vector<uint8_t>{0x00, 0x10}));
  // Shared masks merge the frames into a single mask that has the pixels of both.
  EXPECT_EQ(g.sprites[1].masks, (std::vector<std::vector<uint8_t>>{{0x80, 0x10}}));
  const SSprite& listed = g.sprites[2];
  // The described page entry keeps index 0 although sprites cut from a png come earlier in the
  // list and add entries of their own. A null frame becomes -1.
  EXPECT_EQ(listed.frames, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(listed.width, 4);
  // No version is given for this sprite; its speed settings raise it to 1, just as the nine-slice
  // data raises spr_panel to 3.
  EXPECT_EQ(listed.version, 1u);
  EXPECT_EQ(listed.speed, 12.0f);
  EXPECT_EQ(listed.speedType, 1u);
  EXPECT_TRUE(listed.zeroCountForm);
  // This sprite asks for no collision kind, and no masks are computed for it.
  EXPECT_TRUE(listed.masks.empty());
  // The automatic box of the right half: its one pixel at (3, 1).
  EXPECT_EQ(listed.bboxLeft, 3);
  EXPECT_EQ(listed.bboxBottom, 1);
  const SSprite& panel = g.sprites[3];
  EXPECT_EQ(panel.version, 3u);
  ASSERT_TRUE(panel.nineSlice.has_value());
  EXPECT_EQ(panel.nineSlice->bottom, 4);
  EXPECT_FALSE(panel.nineSlice->enabled);
  EXPECT_EQ(panel.nineSlice->tileModes[3], 4);
  // The parsed records, with the null frame and the nine-slice data among them, must also be
  // accepted by the writer.
  EXPECT_NO_THROW(DataWin_BuildOrThrow(g));
  // Ends inside the open sprites array, so each case below adds one sprite and the closing
  // brackets.
  const std::string base = R"({"textures": [{"name": "tex", "file": "strip.png"}],
    "page_entries": [{"name": "pe", "texture": "tex"}], "sprites": [)";
  EXPECT_NE(ParseError(base + R"({"name": "s", "png": "strip.png", "frames": ["pe"]}]})", dir.string()).find("either"), std::string::npos);
  EXPECT_NE(ParseError(base + R"({"name": "s", "frames": ["pe"], "masks": "some"}]})", dir.string()).find("masks"), std::string::npos);
  // An explicit version is not raised to fit the data. A nine-slice with version 1 is refused, as
  // is a speed with version 0 on the next line.
  EXPECT_NE(ParseError(base + R"({"name": "s", "frames": ["pe"], "version": 1, "nineslice": {}}]})", dir.string()).find("version 3"), std::string::npos);
  EXPECT_NE(ParseError(base + R"({"name": "s", "frames": ["pe"], "version": 0, "speed": 3}]})", dir.string()).find("version 1"), std::string::npos);
  EXPECT_NE(ParseError(base + R"({"name": "s"}]})", dir.string()).find("frames"), std::string::npos);
}

TEST(GameJson, CorruptPngIsReportedNotDecodedBlindly) {
  fs::path dir = TempDir("badpng");
  // The 8-byte PNG signature is right and the rest is not, so a check of the signature alone would
  // let the file through. The message has to name the file.
  WriteText(dir / "bad.png", "\x89PNG\r\n\x1a\nnot really");
  std::string err = ParseError(R"({"sprites": [{"name": "s", "png": "bad.png"}]})", dir.string());
  EXPECT_NE(err.find("bad.png"), std::string::npos) << err;
}

namespace {

// Returns the exit code taken from the wait status, or -1 when the shell did not exit normally.
// That value matches none of the expected codes, so a crash cannot pass as a clean refusal. Error
// output is dropped because the tests below provoke failures on purpose.
int RunCommand(const std::string& cmd) {
  int status = std::system((cmd + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Fixes the exit codes that build scripts can depend on: 0 for success, 1 for a description that
// is missing or wrong, 2 for a bad command line and 3 when the output cannot be written.
TEST(MkDataWin, ExitCodesAndOutputs) {
  fs::path dir = TempDir("cmd");
  const std::string exe = KZ_MKDATAWIN;
  // The picture lies next to full.json, which refers to it by its bare file name.
  WritePng(dir / "box.png", 4, 4, 0, 0, 3, 3);
  WriteText(dir / "full.json", kFullGame);
  WriteText(dir / "broken.json", "{\"rooms\": [");
  WriteText(dir / "badref.json", R"({"room_order": ["x"]})");
  std::string out = (dir / "out" / "data.win").string();
  // The output directory is made here, since the last check shows that the command fails when it
  // does not exist.
  fs::create_directories(dir / "out");

  EXPECT_EQ(RunCommand(exe + " " + (dir / "full.json").string() + " -o " + out + " --depfile " + out + ".d"), 0);
  ASSERT_TRUE(fs::exists(out));
  std::ifstream in(out, std::ios::binary);
  // The empty braces stand for the end-of-stream iterator, so the whole file is read.
  kzread::File f(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
  EXPECT_EQ(kzread::ReadHeader(f).project, "full");
  // The debug file and options.ini are written beside the output, and the debug file takes its
  // base name: data.win gives data.kzdebug.
  EXPECT_TRUE(fs::exists(dir / "out" / "data.kzdebug"));  // "debug_file": true
  EXPECT_TRUE(fs::exists(dir / "out" / "options.ini"));
  std::ifstream dep(out + ".d");
  std::string depText((std::istreambuf_iterator<char>(dep)), {});
  // With the picture listed as a dependency, a build system can rerun the command when the image
  // changes and not just the JSON.
  EXPECT_NE(depText.find("box.png"), std::string::npos) << depText;

  EXPECT_EQ(RunCommand(exe + " " + (dir / "broken.json").string() + " -o " + out), 1);
  EXPECT_EQ(RunCommand(exe + " " + (dir / "badref.json").string() + " -o " + out), 1);
  EXPECT_EQ(RunCommand(exe + " " + (dir / "missing.json").string() + " -o " + out), 1);
  // The description is good, so the 2 comes from the absent -o alone.
  EXPECT_EQ(RunCommand(exe + " " + (dir / "full.json").string()), 2);
  EXPECT_EQ(RunCommand(exe + " --bogus"), 2);
  EXPECT_EQ(RunCommand(exe), 2);
  EXPECT_EQ(RunCommand(exe + " " + (dir / "full.json").string() + " -o " + (dir / "no" / "such" / "dir" / "d.win").string()), 3);
}
