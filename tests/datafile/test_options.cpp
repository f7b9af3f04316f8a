// Game options: defaults, the OPTN chunk and the pre-graphics ini settings.
#include <map>
#include <string>

#include "runner/datafile/Options.h"
#include "tests/datafile/LoadFixture.h"

using namespace loadtest;

namespace {
// Loads game options from data files built in memory and checks what the runner keeps, then does
// the same for settings read from an ini. The options, the command line switches and the windowed
// flag are global and outlive a test, so SetUp puts them back to a known state before each one.
// The chunk tests go through LoadOptions or patched bytes and then read Options_Get; the ini tests
// skip the data file and hand a CMapIni straight to Options_ReadPreGraphics.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Options_Get() = CGameOptions();
        Options_SetCommandLine(COptionsCommandLine());
        DataFile_SetInAWindow(false);
    }
    void TearDown() override { UnloadAll(); }

    // Replaces the sample game's whole options block, so fields a test leaves alone have the
    // SOptions defaults. The result reports only whether the second pass succeeded; the loaded
    // values stay in the global options.
    bool LoadOptions(const kztools::SOptions& options) {
        kztools::CGame g = SampleGame();
        g.options = options;
        return LoadBytes(kztools::DataWin_BuildOrThrow(g)).secondPass;
    }
};

// The outer vector keeps sections in the order written, which the index-based calls rely on.
// Returned pointers point into these strings, so changing sections can invalidate them.
class CMapIni : public IOptionsIni {
public:
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> sections;
    int GetSectionCount() const override { return (int)sections.size(); }
    const char* GetSectionName(int i) const override { return sections[(size_t)i].first.c_str(); }
    // A missing section and a missing key both give null. Only the first section with a matching
    // name is searched.
    const char* GetValue(const char* section, const char* key) const override {
        for (const auto& s : sections) {
            if (s.first != section) continue;
            auto it = s.second.find(key);
            return it == s.second.end() ? nullptr : it->second.c_str();
        }
        return nullptr;
    }
};
}  // namespace

TEST_F(OptionsTest, FlagsAndDrawColour) {
    kztools::SOptions o;
    // The shifts need a 64-bit one because bit 32 does not fit in a 32-bit value.
    o.flags = (1ull << 21) | (1ull << 27) | (1ull << 30) | (1ull << 32) | (1ull << 15);
    o.windowColour = 0x123456;
    // Three constants go in and two remain, so the later ones move down: @@VersionMinor ends at
    // index 0 and @@VersionRevision at index 1.
    o.constants = {{"@@DrawColour", "0xFF0000"}, {"@@VersionMinor", "7"}, {"@@VersionRevision", "12"}};
    ASSERT_TRUE(LoadOptions(o));
    const CGameOptions& g = Options_Get();
    EXPECT_TRUE(g.abortOnAllErrors);
    EXPECT_TRUE(g.drawColourSet);
    EXPECT_EQ(g.drawColour, 0xFF0000u);  // blue in 0xBBGGRR
    EXPECT_TRUE(g.inclusiveBoxes);
    EXPECT_TRUE(g.pauseWhenInactive);
    EXPECT_FALSE(g.showCursor);
    EXPECT_FALSE(g.altEnterFullscreen);
    EXPECT_FALSE(g.copyOnWriteArrays);
    EXPECT_FALSE(g.strictJSON);
    EXPECT_TRUE(g.strictNumberParsing);
    EXPECT_FALSE(g.methodCallsSetOther);
    EXPECT_TRUE(g.audioErrorsAreScriptErrors);
    EXPECT_EQ(g.windowColour, 0x123456u);
    EXPECT_EQ(g.versionMinor, 7);
    EXPECT_EQ(g.versionRevision, 12);
    EXPECT_EQ(g.sleepMargin, 10);
    // The draw colour is applied, not kept; the version constants are kept.
    ASSERT_EQ(Options_GetConstantCount(), 2);
    EXPECT_STREQ(Options_GetConstantName(0), "@@VersionMinor");
    EXPECT_STREQ(Options_GetConstantValue(1), "12");
    EXPECT_EQ(Options_GetConstantName(2), nullptr);
}

TEST_F(OptionsTest, DrawColourPrefixGivesTheBase) {
    // A leading zero means octal, so "010" gives 8 and not 10.
    for (auto [text, value] : std::vector<std::pair<const char*, uint32_t>>{{"255", 255}, {"0x10", 16}, {"010", 8}}) {
        kztools::SOptions o;
        o.constants = {{"@@DrawColour", text}};
        ASSERT_TRUE(LoadOptions(o));
        EXPECT_EQ(Options_Get().drawColour, value) << text;
    }
}

TEST_F(OptionsTest, OlderFormatKeepsDefaultsAndOtherVersionsFail) {
    kztools::CGame g = SampleGame();
    auto bytes = kztools::DataWin_BuildOrThrow(g);
    auto optn = kztools::DataWin_FindChunk(bytes, "OPTN");
    ASSERT_TRUE(optn);
    for (uint32_t marker : {0u, 5u}) {
        auto older = bytes;
        // Overwrites the first word of the chunk in a fresh copy; both 0 and 5 there select the
        // older format.
        ASSERT_TRUE(kztools::Corrupt_PatchU32(older, optn->data, marker));
        // Start from values that differ from the defaults, otherwise the checks below would pass
        // even if the load reset nothing.
        Options_Get().abortOnAllErrors = true;
        Options_Get().sleepMargin = 99;
        EXPECT_TRUE(LoadBytes(older).secondPass);
        EXPECT_FALSE(Options_Get().abortOnAllErrors);  // reset to the default, not read
        EXPECT_EQ(Options_Get().sleepMargin, 10);
        EXPECT_EQ(Options_GetConstantCount(), 0);
    }
    auto v3 = bytes;
    // The version is the second word, four bytes in; the first word stays as built, so the load
    // gets as far as the version check.
    ASSERT_TRUE(kztools::Corrupt_PatchU32(v3, optn->data + 4, 3));
    CConsoleCapture cap;
    EXPECT_FALSE(LoadBytes(v3).secondPass);
    EXPECT_TRUE(cap.Has("OPTN chunk: version 3 is not supported"));
}

TEST_F(OptionsTest, WallpaperModeNeverLeavesTheSandbox) {
    kztools::SOptions o;
    o.flags = 1ull << 28;
    ASSERT_TRUE(LoadOptions(o));
    EXPECT_TRUE(Options_Get().allowLeavingSandbox);
    COptionsCommandLine cl;
    cl.wallpaper = true;
    Options_SetCommandLine(cl);
    // The same file is loaded again with bit 28 still set, so the changed result comes from the
    // wallpaper switch alone.
    ASSERT_TRUE(LoadOptions(o));
    EXPECT_FALSE(Options_Get().allowLeavingSandbox);
}

TEST_F(OptionsTest, PreGraphicsSettings) {
    Options_ReadPreGraphics(nullptr);  // nothing without a file
    CMapIni ini;
    ini.sections = {{"Windows", {{"SleepMargin", "-5"}, {"VertexBufferMethod", "1"}, {"AlternateSyncMethod", "1"}}}};
    Options_ReadPreGraphics(&ini);
    // Negative margins are clamped, so -5 becomes 0.
    EXPECT_EQ(Options_Get().sleepMargin, 0);
    EXPECT_TRUE(Options_Get().vertexBufferMultiple);
    EXPECT_TRUE(Options_Get().manualVSync);

    // The first read left 0, true and true behind; without this reset the checks below would see
    // those values.
    Options_Get() = CGameOptions();
    COptionsCommandLine cl;
    // With these switches set, the same ini values are ignored and the defaults stay.
    cl.sleepMargin = cl.noVB = cl.manualVSync = true;
    Options_SetCommandLine(cl);
    Options_ReadPreGraphics(&ini);
    EXPECT_EQ(Options_Get().sleepMargin, 10);
    EXPECT_FALSE(Options_Get().vertexBufferMultiple);
    EXPECT_FALSE(Options_Get().manualVSync);

    Options_Get() = CGameOptions();
    Options_SetCommandLine(COptionsCommandLine());
    // 7 matches no vertex buffer method, so all three flags stay off, while the margin beside it
    // is still read.
    ini.sections[0].second = {{"SleepMargin", "4"}, {"VertexBufferMethod", "7"}};
    Options_ReadPreGraphics(&ini);
    EXPECT_EQ(Options_Get().sleepMargin, 4);
    EXPECT_FALSE(Options_Get().vertexBufferShared || Options_Get().vertexBufferMultiple ||
                 Options_Get().vertexBufferNone);
}

TEST_F(OptionsTest, PreGraphicsInitCallsTheLibraryOfEverySection) {
    // Static so that the lambda below can use it without a capture. It survives a repeated run of
    // the test, hence the clear.
    static std::vector<std::string> calls;
    calls.clear();
    CMapIni ini;
    ini.sections = {{"ext1", {{"PreGraphicsInitFile", "a.so"}, {"PreGraphicsInitArg", "x"}}},
                    {"Windows", {}},
                    {"ext2", {{"PreGraphicsInitFile", "missing.so"}}}};
    Options_SetPreGraphicsInitCall([](const char* files, const char* fn, const char* arg) {
        calls.push_back(std::string(files) + "|" + fn + "|" + arg);
        // Only a.so reports success, which makes the ext2 call take the failure path.
        return strcmp(files, "a.so") == 0;
    });
    CConsoleCapture cap;
    Options_ReadPreGraphics(&ini);
    // The hook is global, so it is removed before the first ASSERT, which could return early and
    // leave it installed.
    Options_SetPreGraphicsInitCall(nullptr);
    // Three sections give two calls, because "Windows" names no init file.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "a.so|PreGraphicsInitialisation|x");
    // A section without PreGraphicsInitArg passes an empty string, not null.
    EXPECT_EQ(calls[1], "missing.so|PreGraphicsInitialisation|");
    EXPECT_TRUE(cap.Has("Failed to initialized extension, tried files: missing.so.\n"));
    EXPECT_FALSE(cap.Has("tried files: a.so"));
}
