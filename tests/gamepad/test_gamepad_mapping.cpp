// The controller mapping database: the line format both ways, the values a line may hold, what is
// skipped or reported, lookups (newest line first, GUID fallbacks) and the standard values computed
// from raw inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/ConsoleCapture.h"
#include "runner/file/FileResolve.h"
#include "runner/io/GamepadMapping.h"

namespace {

// GamepadMapping_ParseString hands back a raw pointer. This deleter lets a unique_ptr own it, so
// the mapping is freed even when an ASSERT leaves the test early.
struct MappingDeleter {
    void operator()(GamepadMapping* m) const { delete m; }
};
using Owned = std::unique_ptr<GamepadMapping, MappingDeleter>;

Owned Parse(const char* line) { return Owned(GamepadMapping_ParseString(line)); }

// The tests use this number directly as an index into a mapping's entries, so the name passed in
// has to be a key the parser knows. A key with a sign, such as "-leftx", has an entry of its own
// apart from "leftx".
int32_t Key(const char* name) { return GamepadMapping_KeyNumber(name); }

class MappingDbTest : public ::testing::Test {
protected:
    // The database outlives a single test. It is emptied before and after, so that counts, the
    // head and lookups depend on nothing but the lines a test adds itself.
    void SetUp() override { GamepadMappingDB_Clear(); }
    void TearDown() override { GamepadMappingDB_Clear(); }
};

TEST(GamepadMappingTest, LineRoundTripPutsPlatformAfterNameAndEndsWithComma)
{
    // The input ends with the platform and has no closing comma. The written form moves the
    // platform in front of the keys and adds the comma, so the text comes back in one canonical
    // form and not byte for byte.
    const Owned m = Parse("030000005e0400008e02000010010000,Pad One,a:b0,platform:Windows");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->guid, "030000005e0400008e02000010010000");
    EXPECT_EQ(m->name, "Pad One");
    EXPECT_EQ(m->platform, kMapPlatformWindows);
    EXPECT_EQ(m->entries[Key("a")].kind, kMapButton);
    EXPECT_EQ(m->entries[Key("a")].number, 0);
    EXPECT_EQ(GamepadMapping_ToString(m.get()), "030000005e0400008e02000010010000,Pad One,platform:Windows,a:b0,");

    // Every value form survives a round trip; keys come out in key order, whatever the input order.
    const char* line = "g,N,platform:linux,a:b1,dpup:h0.1,leftx:a0,-leftx:-a0,+lefty:+a1,righty:a11~,misc6:b40,";
    const Owned all = Parse("g,N,righty:a11~,leftx:a0,a:b1,-leftx:-a0,+lefty:+a1,dpup:h0.1,misc6:b40,platform:linux");
    ASSERT_TRUE(all);
    EXPECT_EQ(GamepadMapping_ToString(all.get()), line);
    // Parsing the written text and writing it again has to give the same line, which shows the
    // canonical form is stable once it is reached.
    const Owned again = Parse(GamepadMapping_ToString(all.get()).c_str());
    EXPECT_EQ(GamepadMapping_ToString(again.get()), line);
}

TEST(GamepadMappingTest, ValuesGiveKindNumberMaskAndFlags)
{
    struct Case {
        const char* key;
        const char* value;
        int32_t kind, number, mask, flags;
    };
    // A value's leading sign or trailing ~ becomes a flag, and the digits become the number. The
    // mask belongs to hats: h2.8 gives number 2 and mask 8, while buttons and axes keep -1 there.
    // The sign in a key like -leftx picks the entry and sets no flag by itself.
    const Case cases[] = {
        {"dpup", "h0.1", kMapHat, 0, 1, 0},
        {"-leftx", "-a0", kMapAxis, 0, -1, kMapNegativeHalf},
        {"lefttrigger", "+a2", kMapAxis, 2, -1, kMapPositiveHalf},
        {"rightx", "a11~", kMapAxis, 11, -1, kMapInverted},
        {"b", "b17", kMapButton, 17, -1, 0},
        {"LeftShoulder", "b4", kMapButton, 4, -1, 0},  // keys in any case
        {"dpleft", "h2.8", kMapHat, 2, 8, 0},
    };
    for (const Case& c : cases) {
        const std::string line = std::string("g,n,") + c.key + ":" + c.value + ",";
        const Owned m = Parse(line.c_str());
        ASSERT_TRUE(m) << line;
        const GamepadMappingEntry& e = m->entries[Key(c.key)];
        EXPECT_EQ(e.kind, c.kind) << line;
        EXPECT_EQ(e.number, c.number) << line;
        EXPECT_EQ(e.hatMask, c.mask) << line;
        EXPECT_EQ(e.flags, c.flags) << line;
    }
}

TEST(GamepadMappingTest, BadValuesAreReportedAndUnknownKeysSkippedSilently)
{
    CConsoleCapture out;
    // The four bad values fail in different ways: an unknown letter, no digits, a hat without its
    // mask, and text left over after the ~. The hint's value holds a second colon, which must not
    // upset the pairs that follow.
    const Owned m = Parse("g,n,a:x3,b:b,x:h1,y:a2~~,foo:b1,hint:!SDL_X:=1,start:b9,platform:android,dpup,back:b2");
    ASSERT_TRUE(m);
    EXPECT_TRUE(out.Has("Unable to parse gamepad mapping value - x3"));
    EXPECT_TRUE(out.Has("Unable to parse gamepad mapping value - b"));
    EXPECT_TRUE(out.Has("Unable to parse gamepad mapping value - h1"));
    EXPECT_TRUE(out.Has("Unable to parse gamepad mapping value - a2~~"));
    EXPECT_FALSE(out.Has("foo"));
    EXPECT_FALSE(out.Has("SDL_X"));
    // A value that fails to parse leaves its entry unmapped. It does not reject the line, since
    // start and platform further along are still read.
    for (const char* k : {"a", "b", "x", "y"}) EXPECT_EQ(m->entries[Key(k)].kind, kMapNone) << k;
    EXPECT_EQ(m->entries[Key("start")].number, 9);
    EXPECT_EQ(m->platform, kMapPlatformAndroid);
    // "dpup" has no colon: the list ends there.
    EXPECT_EQ(m->entries[Key("back")].kind, kMapNone);
    // An unknown platform name is Windows.
    EXPECT_EQ(Parse("g,n,platform:Amiga,")->platform, kMapPlatformWindows);
}

TEST_F(MappingDbTest, TextLinesCommentsAndUnparsableLines)
{
    CConsoleCapture out;
    // The text mixes CRLF and LF endings, has an empty line in the middle, and its last line has
    // no line ending at all. That last line must still be parsed, which is why Two is expected at
    // the head.
    const std::string text = "# comment\r\n"
                             "00000000000000000000000000000001,One,a:b0,platform:Linux,\r\n\r\n"
                             "only,one comma\n"
                             "00000000000000000000000000000002,Two,a:b1,platform:Linux,";
    // The result counts the mappings added. The comment, the empty line and the line with a single
    // comma add nothing to it.
    EXPECT_EQ(GamepadMappingDB_ParseText(text.data(), text.size()), 2);
    EXPECT_TRUE(out.Has("Unable to parse mapping string - only,one comma\n"));
    ASSERT_NE(GamepadMappingDB_Head(), nullptr);
    EXPECT_EQ(GamepadMappingDB_Head()->name, "Two");
    EXPECT_EQ(GamepadMappingDB_ParseText(nullptr, 0), 0);
}

TEST_F(MappingDbTest, NewestLineWinsAndOtherPlatformsAreNotMatched)
{
    // New repeats Old's GUID with capital E digits, so finding New shows that letter case is
    // ignored. Win is newer still and has the same GUID, but its platform rules it out.
    const std::string text = "030000005e0400008e02000010010000,Old,a:b0,platform:Linux,\n"
                             "030000005E0400008E02000010010000,New,a:b5,platform:Linux,\n"
                             "030000005e0400008e02000010010000,Win,a:b7,platform:Windows,\n"
                             "0300aaaa5e040000d102000000000000,Crc,a:b1,platform:Linux,\n"
                             "03000000de000000ad00000000000000,Ver,a:b2,platform:Linux,\n";
    ASSERT_EQ(GamepadMappingDB_ParseText(text.data(), text.size()), 5);
    GamepadMapping* m = GamepadMappingDB_Find("030000005e0400008e02000010010000");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, "New");
    // Not found exactly: the CRC digits are ignored, then the version digits too.
    ASSERT_NE(GamepadMappingDB_Find("030012345e040000d102000000000000"), nullptr);
    // The query has 1234 where the stored line has aaaa, in digits 5 to 8 of the GUID. The
    // remaining digits agree, so the first fallback finds it.
    EXPECT_EQ(GamepadMappingDB_Find("030012345e040000d102000000000000")->name, "Crc");
    ASSERT_NE(GamepadMappingDB_Find("03000000de000000ad00000011110000"), nullptr);
    // Here digits 25 to 28 are 1111 against 0000, which takes the second fallback. The query below
    // differs in ad against ae, a part neither fallback ignores, and so finds nothing.
    EXPECT_EQ(GamepadMappingDB_Find("03000000de000000ad00000011110000")->name, "Ver");
    EXPECT_EQ(GamepadMappingDB_Find("03000000de000000ae00000000000000"), nullptr);
}

TEST_F(MappingDbTest, FileFromSaveAreaBeforeBundleAndMissingFileAddsNothing)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KZ_TEST_BINARY_DIR) / "gamepad_db";
    // A pads.txt left in the save folder by an earlier run would be picked before the bundled one,
    // and the first count would be 1 instead of 2.
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "bundle");
    File_SetRoots((root / "bundle").string().c_str(), (root / "save").string().c_str());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(root / "bundle" / "pads.txt") << "g1,Bundle,a:b0,platform:linux,\ng2,Bundle2,a:b0,platform:linux,\n";
    EXPECT_EQ(GamepadMappingDB_AddFromFile("pads.txt"), 2);
    std::ofstream(root / "save" / "pads.txt") << "g3,Saved,a:b0,platform:linux,\n";
    // One mapping is added, not three: the saved file replaces the bundled one of the same name
    // and the two are not merged.
    EXPECT_EQ(GamepadMappingDB_AddFromFile("pads.txt"), 1);
    EXPECT_EQ(GamepadMappingDB_Head()->name, "Saved");
    EXPECT_EQ(GamepadMappingDB_AddFromFile("missing.txt"), 0);
}

TEST(GamepadMappingTest, StandardValuesFromRawInputs)
{
    const float axes[3] = {0.0f, 0.0f, 0.5f};
    const float negAxes[3] = {0.0f, 0.0f, -0.5f};
    float buttons[10] = {};
    // Bits 2 and 4 are both held, so h0.2 and h0.4 read as held while h0.1 does not.
    const int32_t hats[1] = {2 | 4};
    struct Case {
        const char* line;
        const char* key;
        const float* axes;
        float expected;
    };
    // A plain axis on a trigger is rescaled from -1..1 to 0..1, so 0.5 gives (0.5 + 1) / 2 = 0.75.
    // A stick keeps the range -1..1, so an input that is out of range counts as 0 and lands on the
    // low end, -1.
    const Case cases[] = {
        {"g,n,leftx:a2,", "leftx", axes, 0.5f},               // whole axis: the raw value
        {"g,n,leftx:a2,", "leftx", negAxes, -0.5f},
        {"g,n,lefttrigger:+a2,", "lefttrigger", negAxes, 0.0f}, // positive half required: passed over
        {"g,n,lefttrigger:+a2,", "lefttrigger", axes, 0.5f},
        {"g,n,lefttrigger:a2,", "lefttrigger", axes, 0.75f},    // whole input onto 0..1
        {"g,n,-leftx:-a2,", "-leftx", negAxes, -0.5f},          // negative half onto -1..0
        {"g,n,+leftx:b9,-leftx:b8,", "leftx", axes, 0.0f},      // "+" half on a button decides
        {"g,n,-leftx:b8,", "leftx", axes, -1.0f},               // a held button on the "-" half: -1
        {"g,n,-leftx:b7,", "leftx", axes, 0.0f},                // released: 0
        {"g,n,-lefty:h0.4,", "-lefty", axes, -1.0f},            // hat held down
        {"g,n,leftx:a7,", "leftx", axes, -1.0f},                // axis out of range: d = 0
        {"g,n,dpright:h0.2,", "dpright", axes, 1.0f},
        {"g,n,dpup:h0.1,", "dpup", axes, 0.0f},
        {"g,n,dpup:h3.1,", "dpup", axes, 0.0f},                 // hat out of range
        {"g,n,a:b0,", "b", axes, 0.0f},                         // nothing mapped
    };
    // Button 8 is the one held button. b9 and b7 therefore stand for released inputs in the table
    // above.
    buttons[8] = 1.0f;
    for (const Case& c : cases) {
        const Owned m = Parse(c.line);
        // The 3, 10 and 1 are the array lengths, and they bound the reads: a7 and h3 lie past them
        // and must not be fetched.
        EXPECT_FLOAT_EQ(getMappedPadValueForMappingInput(m.get(), Key(c.key), c.axes, 3, buttons, 10, hats, 1), c.expected)
            << c.line << " " << c.key;
    }
}

TEST(GamepadMappingTest, MarksTheInputsEntriesRead)
{
    const Owned m = Parse("g,n,a:b0,b:b3,leftx:a1,lefty:a9,dpup:h0.1,");
    // The arrays start all true so that the test also sees the marking functions clear what the
    // mapping does not use. Starting from false would hide a missing reset.
    bool axes[4] = {true, true, true, true}, buttons[4] = {true, true, true, true};
    GamepadMapping_MarkAxes(m.get(), axes, 4);
    GamepadMapping_MarkButtons(m.get(), buttons, 4);
    // a9 lies past the four flags and is dropped without a write. The hat entry marks neither an
    // axis nor a button.
    EXPECT_EQ(std::vector<bool>(axes, axes + 4), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(std::vector<bool>(buttons, buttons + 4), (std::vector<bool>{true, false, false, true}));
}

}  // namespace
