// The data-file reader: container walk, the two passes, the dispatcher, the header and the stored
// chunks, on files built by the data-file writer.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runner/code/CodeLink.h"
#include "runner/datafile/Options.h"
#include "runner/path/Path.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "tests/datafile/LoadFixture.h"
#include "tools/datawin/Assembler.h"
#include "tools/datawin/GameJson.h"

using namespace loadtest;
using kztools::CGame;

namespace {
int s_initCalls = 0;
void CountInit() { ++s_initCalls; }

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_initCalls = 0;
        DataFile_SetInitFunctionsHook(&CountInit);
        DataFile_SetInAWindow(false);
    }
    void TearDown() override {
        UnloadAll();
        DataFile_SetInitFunctionsHook(nullptr);
    }
};
}  // namespace

TEST_F(DataFileTest, FullFileLoadsWithHeaderStringsPathsAndOptions) {
    CConsoleCapture cap;
    const auto bytes = kztools::DataWin_BuildOrThrow(SampleGame());
    SLoadResult r = LoadBytes(bytes);
    EXPECT_TRUE(r.firstPass);
    EXPECT_TRUE(r.secondPass) << cap.Get();
    EXPECT_EQ(s_initCalls, 1);

    const CGameHeader& h = Game_GetHeader();
    EXPECT_TRUE(h.loaded);
    EXPECT_EQ(h.formatVersion, 17);
    EXPECT_FALSE(Game_IsDebugMode());
    EXPECT_TRUE(Game_IsNewFormat());
    EXPECT_STREQ(h.configName, "Default");
    EXPECT_STREQ(h.projectName, "sample");
    EXPECT_STREQ(h.displayName, "Sample Game");
    EXPECT_EQ(h.gameId, 4242u);
    EXPECT_EQ(h.windowWidth, 640u);
    EXPECT_EQ(h.windowFlags & kHeaderFlagFullscreen, 1u);
    EXPECT_FLOAT_EQ(h.gameSpeed, 60.0f);
    ASSERT_EQ(h.roomOrderCount, 2u);
    EXPECT_EQ(Game_GetRoomOrder(0), 0);
    EXPECT_EQ(Game_GetRoomOrder(1), 1);
    EXPECT_EQ(Game_GetRoomOrder(2), -1);

    // Every string of the table is reachable and names the texts the writer put there.
    ASSERT_GT(Strings_GetCount(), 0u);
    bool sawSquare = false;
    for (uint32_t i = 0; i < Strings_GetCount(); ++i) sawSquare |= strcmp(Strings_Get(i), "pth_square") == 0;
    EXPECT_TRUE(sawSquare);
    EXPECT_EQ(Strings_Get(Strings_GetCount()), nullptr);

    ASSERT_EQ(Path_GetCount(), 2);
    EXPECT_STREQ(Path_GetName(0), "pth_square");
    EXPECT_EQ(Path_FindByName("pth_curve"), 1);
    EXPECT_FLOAT_EQ(Path_GetByIndex(0)->GetLength(), 40.0f);
    EXPECT_EQ(Options_Get().sleepMargin, 3);
    EXPECT_EQ(Options_Get().versionMajor, 1);
    ASSERT_EQ(Options_GetConstantCount(), 2);
    EXPECT_STREQ(Options_GetConstantName(1), "level");

    // Chunks whose loaders are not built are skipped and said so; the known first-pass steps print.
    EXPECT_TRUE(cap.Has("Get Header Information\n"));
    EXPECT_TRUE(cap.Has("InitVXLFunctions\n"));
    EXPECT_TRUE(cap.Has("ID_STRG\n"));
    EXPECT_TRUE(cap.Has("LoadGameData()\n"));
    EXPECT_TRUE(cap.Has("Process Chunk: PATH"));
    EXPECT_TRUE(cap.Has("Chunk SCPT ("));
    EXPECT_TRUE(cap.Has("the loader of scripts is not in this runner yet"));
}

TEST_F(DataFileTest, FormSizeOffByOneLoadsNothing) {
    static std::string reported;
    VMErrorHandler old = VM_SetErrorHandler([](const char* message) { reported += message; });
    for (int delta : {1, -1}) {
        reported.clear();
        auto bytes = kztools::DataWin_BuildOrThrow(SampleGame());
        const uint32_t form = (uint32_t)bytes.size() - 8;
        ASSERT_TRUE(kztools::Corrupt_FormSize(bytes, delta));
        SLoadResult r = LoadBytes(bytes);
        EXPECT_FALSE(r.firstPass);
        char expected[128];
        snprintf(expected, sizeof(expected), "Error attempting to load wad file with unexpected size %d szFORM %d\n",
                 (int)bytes.size(), (int)(form + delta));
        EXPECT_EQ(reported, expected);
        // The second pass loads no chunk and fails as well.
        EXPECT_FALSE(r.secondPass);
        EXPECT_FALSE(Game_GetHeader().loaded);
        EXPECT_EQ(s_initCalls, 0);
        EXPECT_EQ(Path_GetCount(), 0);
        EXPECT_EQ(Strings_GetCount(), 0u);
    }
    VM_SetErrorHandler(old);
}

TEST_F(DataFileTest, UnknownChunkFailsTheLoadButTheWalkGoesOn) {
    CConsoleCapture cap;
    kztools::SWriteOptions opt;
    opt.inject.push_back({"ZZZZ", {1, 2, 3, 4}, "PATH"});
    const auto bytes = kztools::DataWin_BuildOrThrow(SampleGame(), opt);
    SLoadResult r = LoadBytes(bytes);
    EXPECT_TRUE(r.firstPass);
    EXPECT_FALSE(r.secondPass);
    char expected[64];
    snprintf(expected, sizeof(expected), "unknown Chunk ZZZZ:%d\n", (int)ChunkTag("ZZZZ"));
    EXPECT_TRUE(cap.Has(expected)) << cap.Get();
    EXPECT_EQ(Path_GetCount(), 2);  // PATH came after the unknown chunk
}

// Chunks whose loader is not built are skipped with one line on the normal output per kind (not
// per chunk, and without -debugoutput); a second load says it again.
TEST_F(DataFileTest, SkippedChunkKindsAreReportedOnce) {
    kztools::SWriteOptions opt;
    opt.inject.push_back({"FUNC", {0, 0, 0, 0}, "PATH"});
    opt.inject.push_back({"FUNC", {0, 0, 0, 0}, "PATH"});
    opt.inject.push_back({"NINE", {0, 0, 0, 0}, "PATH"});
    opt.inject.push_back({"NINE", {0, 0, 0, 0}, "PATH"});
    const auto bytes = kztools::DataWin_BuildOrThrow(SampleGame(), opt);
    auto count = [](const std::string& text, const std::string& line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    for (int load = 0; load < 2; ++load) {
        CConsoleCapture cap(false);
        EXPECT_TRUE(LoadBytes(bytes).secondPass);
        EXPECT_EQ(count(cap.Get(), "Chunk FUNC (4 bytes) skipped: the loader of function-reference chains of the compiled-code link is not in this runner yet\n"), 1u)
            << cap.Get();
        EXPECT_EQ(count(cap.Get(), "Nine-slice resource type not handled yet\n"), 1u) << cap.Get();
    }
}

// The nine-slice notice is a warning: it goes to the error console's log (-debugoutput), not to the
// progress log (-output).
TEST_F(DataFileTest, NineSliceNoticeGoesToTheErrorLog) {
    kztools::SWriteOptions opt;
    opt.inject.push_back({"NINE", {0, 0, 0, 0}, "PATH"});
    const auto bytes = kztools::DataWin_BuildOrThrow(SampleGame(), opt);
    const std::string progress = std::string(KZ_TEST_BINARY_DIR) + "/nine_progress.log";
    const std::string errors = std::string(KZ_TEST_BINARY_DIR) + "/nine_errors.log";
    std::remove(progress.c_str());
    std::remove(errors.c_str());
    Console_SetOutputFile(progress.c_str());
    Console_SetDebugOutputFile(errors.c_str());
    LoadBytes(bytes);
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile(nullptr);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const char* line = "Nine-slice resource type not handled yet\n";
    EXPECT_NE(read(errors).find(line), std::string::npos);
    const std::string progressText = read(progress);
    EXPECT_NE(progressText.find("LoadGameData()"), std::string::npos) << progressText;
    EXPECT_EQ(progressText.find(line), std::string::npos) << progressText;
}

TEST_F(DataFileTest, EmptyChunkIsNotDispatched) {
    static int calls = 0;
    calls = 0;
    ChunkLoader counting = [](const CChunk&) {
        ++calls;
        return true;
    };
    ChunkLoader old = DataFile_SetChunkLoader(ChunkTag("DAFL"), counting);
    kztools::SWriteOptions opt;
    opt.inject.push_back({"DAFL", {}, "PATH"});
    LoadBytes(kztools::DataWin_BuildOrThrow(SampleGame(), opt));
    EXPECT_EQ(calls, 0);
    opt.inject[0].body = {0, 0, 0, 0};
    LoadBytes(kztools::DataWin_BuildOrThrow(SampleGame(), opt));
    EXPECT_EQ(calls, 1);
    DataFile_SetChunkLoader(ChunkTag("DAFL"), old);
}

// Corruptions of every kind end with a false result and a message, never a crash.
TEST_F(DataFileTest, CorruptFilesFailCleanly) {
    using Mutator = bool (*)(std::vector<uint8_t>&);
    struct Case {
        const char* name;
        Mutator mutate;
        bool firstPassFails;
        bool secondPassFails;
        const char* message;
    };
    const Case cases[] = {
        {"chunk past end", [](std::vector<uint8_t>& f) { return kztools::Corrupt_TruncateChunk(f, "PATH", 6); }, true, true,
         "claims"},
        {"stray bytes", [](std::vector<uint8_t>& f) {
             f.insert(f.end(), {1, 2, 3});
             return kztools::Corrupt_PatchU32(f, 4, (uint32_t)f.size() - 8);
         }, true, true, "stray bytes"},
        {"header too short", [](std::vector<uint8_t>& f) { return kztools::Corrupt_SetChunkSize(f, "GEN8", 24); },
         true, true, "GEN8 chunk"},
        {"header name outside", [](std::vector<uint8_t>& f) {
             return kztools::Corrupt_OffsetPastEnd(f, "GEN8", 40, 10);
         }, true, true, "project name offset"},
        {"string outside", [](std::vector<uint8_t>& f) { return kztools::Corrupt_OffsetPastEnd(f, "STRG", 4); }, true,
         false, "STRG chunk: string 0"},
        {"code list count", [](std::vector<uint8_t>& f) {
             auto c = kztools::DataWin_FindChunk(f, "CODE");
             return c && kztools::Corrupt_PatchU32(f, c->data, 0x40000000u);
         }, true, false, "CODE chunk"},
        {"path entry outside", [](std::vector<uint8_t>& f) { return kztools::Corrupt_OffsetPastEnd(f, "PATH", 4); },
         false, true, "PATH chunk: path 0"},
        {"path point count", [](std::vector<uint8_t>& f) {
             auto c = kztools::DataWin_FindChunk(f, "PATH");
             if (!c) return false;
             uint32_t entry = f[c->data + 4] | (f[c->data + 5] << 8) | (f[c->data + 6] << 16) | (f[c->data + 7] << 24);
             return kztools::Corrupt_PatchU32(f, entry + 16, 0x7FFFFFFFu);
         }, false, true, "PATH chunk: path 0"},
        {"options constants", [](std::vector<uint8_t>& f) {
             auto c = kztools::DataWin_FindChunk(f, "OPTN");
             return c && kztools::Corrupt_PatchU32(f, c->data + 60, 1000);
         }, false, true, "OPTN chunk: 1000 constants"},
        {"options constant text", [](std::vector<uint8_t>& f) {
             return kztools::Corrupt_OffsetPastEnd(f, "OPTN", 64, 3);
         }, false, true, "OPTN chunk: constant 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConsoleCapture cap;
        auto bytes = kztools::DataWin_BuildOrThrow(SampleGame());
        ASSERT_TRUE(c.mutate(bytes));
        SLoadResult r = LoadBytes(bytes);
        if (c.firstPassFails) EXPECT_FALSE(r.firstPass);
        else EXPECT_TRUE(r.firstPass);
        // The second pass does not read STRG and CODE's list again: their damage shows in the first.
        EXPECT_EQ(r.secondPass, !c.secondPassFails);
        EXPECT_TRUE(cap.Has(c.message)) << cap.Get();
    }
}

// Line tables are optional debugging aids: a table that does not fit its chunk is reported and the
// tables are dropped, while the rest of the file loads.
TEST_F(DataFileTest, LineTablesLoadOrAreDroppedWhole) {
    auto game = [] {
        kztools::CGame g = SampleGame();
        g.lineTables = true;
        kztools::SCodeEntry code;
        code.name = "vxl_Script_a";
        code.bytes.assign(12, 0);
        code.lines = {0, 0, 4, 2};
        g.code = {code, kztools::SCodeEntry()};
        g.code[1].name = "vxl_Script_b";
        return g;
    };
    {
        SLoadResult r = LoadBytes(kztools::DataWin_BuildOrThrow(game()));
        EXPECT_TRUE(r.firstPass && r.secondPass);
        EXPECT_NE(LineTables_GetOffset(0), 0u);
        EXPECT_EQ(LineTables_GetOffset(1), 0u);  // no table
        EXPECT_EQ(LineTables_GetOffset(2), 0u);  // beyond the list
    }
    const struct {
        const char* name;
        bool (*mutate)(std::vector<uint8_t>&);
    } cases[] = {
        {"offset past the end", [](std::vector<uint8_t>& f) { return kztools::Corrupt_OffsetPastEnd(f, "LINE", 4); }},
        {"odd word count", [](std::vector<uint8_t>& f) {
             auto c = kztools::DataWin_FindChunk(f, "LINE");
             return c && kztools::Corrupt_PatchU32(f, c->data + 12, 3);
         }},
        {"word count too large", [](std::vector<uint8_t>& f) {
             auto c = kztools::DataWin_FindChunk(f, "LINE");
             return c && kztools::Corrupt_PatchU32(f, c->data + 12, 0x40000000u);
         }},
        {"entry count too large", [](std::vector<uint8_t>& f) {
             auto c = kztools::DataWin_FindChunk(f, "LINE");
             return c && kztools::Corrupt_PatchU32(f, c->data, 0x10000000u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConsoleCapture cap;
        auto bytes = kztools::DataWin_BuildOrThrow(game());
        ASSERT_TRUE(c.mutate(bytes));
        SLoadResult r = LoadBytes(bytes);
        EXPECT_TRUE(r.firstPass && r.secondPass);
        EXPECT_TRUE(cap.Has("LINE chunk")) << cap.Get();
        EXPECT_EQ(LineTables_GetOffset(0), 0u);
    }
}

TEST_F(DataFileTest, RoomOrderPositionFollowsTheFormatVersion) {
    struct Case {
        int version;
        bool hasWindow;
        bool hasFeatures;
    };
    for (Case c : {Case{7, false, false}, Case{8, true, false}, Case{9, true, false}, Case{10, true, false},
                   Case{11, true, false}, Case{12, true, true}, Case{13, true, true}, Case{14, true, true},
                   Case{17, true, true}}) {
        SCOPED_TRACE(c.version);
        CGame g = SampleGame();
        g.header.formatVersion = c.version;
        g.header.roomOrder = {1, 0};
        g.header.featureMask = 0x4;
        g.header.debug = true;
        LoadBytes(kztools::DataWin_BuildOrThrow(g));
        const CGameHeader& h = Game_GetHeader();
        ASSERT_TRUE(h.loaded);
        EXPECT_EQ(Game_GetRoomOrder(0), 1);
        EXPECT_EQ(Game_GetRoomOrder(1), 0);
        EXPECT_EQ(h.windowWidth, c.hasWindow ? 640u : 0u);
        EXPECT_EQ(h.featureMask, c.hasFeatures ? 0x4ull : ~0ull);
        EXPECT_FLOAT_EQ(h.gameSpeed, c.version >= 14 ? 60.0f : 30.0f);
        EXPECT_TRUE(Game_IsDebugMode());
        EXPECT_EQ(Game_IsNewFormat(), c.version >= 15);
    }
}

TEST_F(DataFileTest, InAWindowClearsTheFullscreenBit) {
    DataFile_SetInAWindow(true);
    CGame g = SampleGame();
    g.header.windowFlags = 0x1011;
    g.options.flags |= 1;  // start fullscreen
    LoadBytes(kztools::DataWin_BuildOrThrow(g));
    EXPECT_EQ(Game_GetHeader().windowFlags, 0x1010u);
    EXPECT_FALSE(Options_Get().startFullscreen);
    DataFile_SetInAWindow(false);
    LoadBytes(kztools::DataWin_BuildOrThrow(g));
    EXPECT_EQ(Game_GetHeader().windowFlags, 0x1011u);
    EXPECT_TRUE(Options_Get().startFullscreen);
}

// Code older than format version 15 is renumbered in place; operands are left alone.
TEST_F(DataFileTest, OldCodeIsRenumbered) {
    using kztools::Asm_Word;
    CGame g = SampleGame();
    g.header.formatVersion = 14;
    kztools::SCodeEntry code;
    code.name = "vxl_Script_old";
    const uint32_t words[] = {
        Asm_Word(17, 2, 2, 0),         // old comparison 17 -> 21, kind 1
        Asm_Word(22, 0, 0, 0),         // old comparison 22 -> 21, kind 6
        Asm_Word(0x45, 0, 0, 0x1234),  // operand flag, old 5 -> 9, 8-byte operand
        0x11000000u, 0x17000000u,      // the operand: must not change
        Asm_Word(23, 0, 0, 0),         // 23 -> 22
        Asm_Word(0x9F, 0, 0, 0),       // top bits kept, 31 -> 31
        Asm_Word(0x41, 8, 0, 0),       // operand flag with a type whose operand is empty
        Asm_Word(16, 0, 0, 0),         // 16 -> 20
    };
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) code.bytes.push_back((uint8_t)(w >> (8 * b)));
    g.code.push_back(code);
    LoadBytes(kztools::DataWin_BuildOrThrow(g));
    ASSERT_EQ(CodeList_GetCount(), 1u);
    const uint8_t* p = DataImage_At(CodeList_GetOffset(0) + 8, sizeof(words));
    ASSERT_NE(p, nullptr);
    const uint32_t expected[] = {
        (21u << 24) | (0x22u << 16) | (1u << 8), (21u << 24) | (6u << 8), (0x49u << 24) | 0x1234u,
        0x11000000u, 0x17000000u, 22u << 24, 0x9Fu << 24, (0x45u << 24) | (8u << 16), 20u << 24,
    };
    for (size_t i = 0; i < sizeof(words) / 4; ++i) EXPECT_EQ(ReadLE32(p + 4 * i), expected[i]) << "word " << i;
}

// A code list that names one entry twice (or a second CODE chunk that walks the same list) must not
// renumber its instructions twice: each word is converted once, whatever reaches it.
TEST_F(DataFileTest, OldCodeListedTwiceIsRenumberedOnce) {
    using kztools::Asm_Word;
    CGame g = SampleGame();
    g.header.formatVersion = 14;
    kztools::SCodeEntry code;
    code.name = "vxl_Script_old";
    for (uint32_t w : {Asm_Word(17, 2, 2, 0), Asm_Word(5, 0, 0, 0)})
        for (int b = 0; b < 4; ++b) code.bytes.push_back((uint8_t)(w >> (8 * b)));
    g.code = {code, code};
    const std::vector<uint8_t> clean = kztools::DataWin_BuildOrThrow(g);
    const auto codeChunk = kztools::DataWin_FindChunk(clean, "CODE");
    ASSERT_TRUE(codeChunk.has_value());
    const uint32_t first = ReadLE32(clean.data() + codeChunk->data + 4);
    const uint32_t expected[] = {(21u << 24) | (0x22u << 16) | (1u << 8), 9u << 24};
    struct Case {
        const char* name;
        bool twoChunks;
    } cases[] = {{"entry listed twice", false}, {"CODE chunk twice", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = clean;
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, codeChunk->data + 8, first));
        if (c.twoChunks)
            ASSERT_TRUE(kztools::Corrupt_AppendChunk(
                bytes, "CODE", std::vector<uint8_t>(bytes.begin() + codeChunk->data,
                                                    bytes.begin() + codeChunk->data + codeChunk->size)));
        LoadBytes(bytes);
        ASSERT_EQ(CodeList_GetCount(), 2u);
        EXPECT_EQ(CodeList_GetOffset(1), first);
        const uint8_t* p = DataImage_At(first + 8, sizeof(expected));
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(ReadLE32(p + 4 * i), expected[i]) << "word " << i;
    }
}

// The stored lists point into the image: a new image whose chunks are refused must not leave the
// previous image's lists behind (their offsets would read the freed block or the wrong bytes).
TEST_F(DataFileTest, RefusedChunksOfANewImageLeaveNoEarlierList) {
    CGame g = SampleGame();
    kztools::SPageEntry e;
    e.srcW = 16;
    g.pageEntries = {e};
    kztools::STexture t;
    t.width = t.height = 16;
    g.textures.push_back(t);
    kztools::SCodeEntry init;
    init.name = "init";
    g.code.push_back(init);
    g.globalScripts = {0};
    const std::vector<uint8_t> clean = kztools::DataWin_BuildOrThrow(g);
    std::vector<uint8_t> bad = clean;
    for (const char* tag : {"STRG", "CODE", "GLOB", "TPAG"}) {
        const auto c = kztools::DataWin_FindChunk(bad, tag);
        ASSERT_TRUE(c.has_value()) << tag;
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bad, c->data, 0x40000000u)) << tag;
    }
    LoadBytes(clean);
    ASSERT_GT(Strings_GetCount(), 0u);
    ASSERT_GT(CodeList_GetCount(), 0u);
    ASSERT_EQ(Glob_GetCount(), 1u);
    ASSERT_EQ(TexturePages_GetCount(), 1u);
    // A second file read over the first, as a restart does.
    CConsoleCapture cap;
    DataFile_SetImageCopy(bad.data(), (uint32_t)bad.size());
    EXPECT_FALSE(Code_Load(DataImage_Start(), DataImage_Size()));
    EXPECT_FALSE(LoadGameData());
    EXPECT_EQ(Strings_GetCount(), 0u);
    EXPECT_EQ(CodeList_GetCount(), 0u);
    EXPECT_EQ(Glob_GetCount(), 0u);
    EXPECT_EQ(TexturePages_GetCount(), 0u);
}

TEST_F(DataFileTest, StoredListsAndTexturePages) {
    CGame g = SampleGame();
    kztools::SPageEntry e;
    e.srcW = 16;
    e.texture = 0;
    g.pageEntries = {e, e};
    kztools::STexture t;
    t.width = t.height = 16;
    g.textures.push_back(t);
    kztools::SCodeEntry init;
    init.name = "init";
    g.code.push_back(init);
    g.globalScripts = {0};
    LoadBytes(kztools::DataWin_BuildOrThrow(g));
    ASSERT_EQ(TexturePages_GetCount(), 2u);
    EXPECT_EQ(ReadLE16(TexturePages_Get(1) + 4), 16);
    EXPECT_EQ(TexturePages_Get(2), nullptr);
    ASSERT_EQ(Glob_GetCount(), 1u);
    EXPECT_EQ(Glob_Get(0), 0);
    EXPECT_EQ(Glob_Get(1), -1);
}

TEST_F(DataFileTest, ImageHelpersCheckEveryOffset) {
    const uint8_t bytes[] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'a', 'b', 0, 'c', 'd'};
    DataFile_SetImageCopy(bytes, sizeof(bytes));
    EXPECT_STREQ(DataImage_Name(8), "ab");
    EXPECT_EQ(DataImage_Name(0), nullptr);
    EXPECT_EQ(DataImage_Name(11), nullptr);  // no terminator before the end
    EXPECT_EQ(DataImage_Name(13), nullptr);
    EXPECT_EQ(DataImage_Name(0xFFFFFFFFu), nullptr);
    const char* out = "x";
    EXPECT_TRUE(DataImage_NameChecked(0, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(DataImage_NameChecked(12, &out));

    EXPECT_TRUE(DataImage_PatchU32(9, 0x01020304u));
    uint32_t v = 0;
    EXPECT_TRUE(DataImage_ReadU32(9, &v));
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_FALSE(DataImage_PatchU32(10, 1));
    EXPECT_FALSE(DataImage_PatchU32(0xFFFFFFFEu, 1));
    EXPECT_TRUE(DataImage_PatchU16(11, 0xBEEF));
    EXPECT_FALSE(DataImage_PatchU16(12, 0xBEEF));
    EXPECT_FALSE(DataImage_ReadU32(10, &v));

    EXPECT_TRUE(Wad_ContainsPointer(DataImage_Start() + 12));
    EXPECT_FALSE(Wad_ContainsPointer(DataImage_Start() + 13));
    EXPECT_FALSE(Wad_ContainsPointer(bytes));
    EXPECT_TRUE(DataImage_ContainsRange(DataImage_Start() + 9, 4));
    EXPECT_FALSE(DataImage_ContainsRange(DataImage_Start() + 10, 4));
}

TEST_F(DataFileTest, ReadsTheFileAndItsDebugCompanion) {
    CGame g = SampleGame();
    kztools::SCodeEntry a, b;
    a.name = "first";
    a.source = "x = 1;";
    b.name = "second";
    g.code = {a, b};
    const std::string dir = KZ_TEST_BINARY_DIR;
    const std::string path = dir + "/load_debug.win";
    {
        const auto bytes = kztools::DataWin_BuildOrThrow(g);
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        const auto dbg = kztools::DataWin_BuildDebugFile(g);
        std::ofstream(dir + "/load_debug.kzdebug", std::ios::binary)
            .write((const char*)dbg.data(), (std::streamsize)dbg.size());
    }
    CConsoleCapture cap;
    ASSERT_TRUE(DataFile_ReadGameFile(path.c_str()));
    EXPECT_TRUE(cap.Has("Reading File " + path + "\n"));
    EXPECT_TRUE(cap.Has("Loaded File " + path + "("));
    EXPECT_TRUE(cap.Has("Process Chunk: DBGI"));
    EXPECT_STREQ(Game_GetSourceText(0), "x = 1;");
    EXPECT_EQ(Game_GetSourceText(1), nullptr);
    EXPECT_EQ(Game_GetSourceText(2), nullptr);
    EXPECT_EQ(Game_GetSourceText(-1), nullptr);
    EXPECT_TRUE(Code_Load(DataImage_Start(), DataImage_Size()));
    EXPECT_TRUE(LoadGameData());
    EXPECT_EQ(Path_GetCount(), 2);

    // Unload, then reload the same file: nothing of the first load survives or leaks.
    Game_Unload();
    EXPECT_EQ(Game_GetSourceText(0), nullptr);
    EXPECT_EQ(DataImage_Start(), nullptr);
    ASSERT_TRUE(DataFile_ReadGameFile(path.c_str()));
    EXPECT_TRUE(Code_Load(DataImage_Start(), DataImage_Size()));
    EXPECT_TRUE(LoadGameData());
    EXPECT_STREQ(Game_GetSourceText(0), "x = 1;");

    EXPECT_FALSE(DataFile_ReadGameFile((dir + "/no_such_file.win").c_str()));
    EXPECT_TRUE(cap.Has("FAILED to load File " + dir + "/no_such_file.win\n"));
}

TEST_F(DataFileTest, DebugPathNeedsAnExtension) {
    char out[256];
    ASSERT_TRUE(DataFile_DebugPath("/games/data.win", out, sizeof(out)));
    EXPECT_STREQ(out, "/games/data.kzdebug");
    EXPECT_FALSE(DataFile_DebugPath("/games.d/data", out, sizeof(out)));
    EXPECT_FALSE(DataFile_DebugPath("data", out, sizeof(out)));
    EXPECT_FALSE(DataFile_DebugPath(nullptr, out, sizeof(out)));
}

TEST_F(DataFileTest, CorruptDebugFileIsIgnored) {
    CGame g = SampleGame();
    kztools::SCodeEntry a;
    a.source = "y = 2;";
    g.code = {a};
    auto dbg = kztools::DataWin_BuildDebugFile(g);
    {
        auto bad = dbg;
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bad, 16, 0x7FFFFFFF));  // DBGI code count
        uint8_t* block = new uint8_t[bad.size()];
        memcpy(block, bad.data(), bad.size());
        EXPECT_FALSE(DebugFile_Load(block, (uint32_t)bad.size()));
        EXPECT_EQ(Game_GetSourceText(0), nullptr);
    }
    {
        auto bad = dbg;
        // The text offset points one past the end of the file.
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bad, 28, (uint32_t)bad.size()));
        uint8_t* block = new uint8_t[bad.size()];
        memcpy(block, bad.data(), bad.size());
        EXPECT_TRUE(DebugFile_Load(block, (uint32_t)bad.size()));
        EXPECT_EQ(Game_GetSourceText(0), nullptr);
    }
    DebugFile_Free();
}

// The chain walker the link resolution patches through: follows forward and backward links, and
// stops at a link that leaves the image without writing outside it.
TEST_F(DataFileTest, ReferenceChainsArePatchedWithinTheImage) {
    // Three uses: words at 8/12, 24/28 and 16/20; each operand holds the distance to the next use.
    std::vector<uint8_t> bytes(40, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) bytes[at + b] = (uint8_t)(v >> (8 * b));
    };
    put(8, 0xAAAA0001u);
    put(12, 16);           // 12 -> 28
    put(24, 0xAAAAFFF5u);
    put(28, (uint32_t)-8); // 28 -> 20
    put(16, 0xAAAA0002u);
    put(20, 1000);         // past the end: only matters when a fourth use is asked for
    DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
    DataImage_SetCodeBlocks({{8, 32}});
    auto visit = [](uint32_t instruction, uint32_t operand, uint32_t* out, int64_t* delta) {
        *delta = (int32_t)operand;
        *out = (instruction & 0xFFFF) == 0xFFF5 ? 0x05000000u | 7 : 7;
    };
    EXPECT_TRUE(DataImage_PatchChain(12, 3, visit));
    uint32_t v;
    ASSERT_TRUE(DataImage_ReadU32(12, &v));
    EXPECT_EQ(v, 7u);
    ASSERT_TRUE(DataImage_ReadU32(28, &v));
    EXPECT_EQ(v, 0x05000007u);
    ASSERT_TRUE(DataImage_ReadU32(20, &v));
    EXPECT_EQ(v, 7u);

    DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
    DataImage_SetCodeBlocks({{8, 32}});
    EXPECT_FALSE(DataImage_PatchChain(12, 4, visit));  // the fourth use lies at 1020
    EXPECT_FALSE(DataImage_PatchChain(0, 1, visit));    // no instruction word before offset 0
    EXPECT_FALSE(DataImage_PatchChain(38, 1, visit));
    // Inside the image but outside the byte code, or not on a whole word of it: refused, unwritten.
    const std::vector<uint8_t> before(DataImage_Start(), DataImage_Start() + DataImage_Size());
    EXPECT_FALSE(DataImage_PatchChain(4, 1, visit));   // instruction word at 0, before the block
    EXPECT_FALSE(DataImage_PatchChain(30, 1, visit));  // words at 26..33: the operand leaves the block
    EXPECT_FALSE(DataImage_PatchChain(14, 1, visit));  // inside, but 2 bytes off a word
    EXPECT_EQ(std::vector<uint8_t>(DataImage_Start(), DataImage_Start() + DataImage_Size()), before);
}

// One object whose create event stores a string in a variable: one code entry, one string, one
// variable chain. Empty when the writer refuses it.
static std::vector<uint8_t> StringAndVariableGame() {
    const char* json = R"({"objects": [{"name": "obj", "events": [{"type": "create", "asm":
        ["push.s \"a text of some length\"", "conv.s.v", "pop.v.v self.val"]}]}]})";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) ADD_FAILURE() << error;
    return bytes;
}

// A code entry lies inside the CODE chunk, its record and its instructions both: an entry over the
// strings, instructions in the strings, or instructions running past the chunk's end would let byte
// code alias other data. Each is refused as the first pass's load error.
TEST_F(DataFileTest, CodeEntriesMustLieInsideTheCodeChunk) {
    const std::vector<uint8_t> good = StringAndVariableGame();
    ASSERT_FALSE(good.empty());
    const auto code = kztools::DataWin_FindChunk(good, "CODE");
    const auto strg = kztools::DataWin_FindChunk(good, "STRG");
    ASSERT_TRUE(code && strg);
    ASSERT_EQ(ReadLE32(good.data() + code->data), 1u);
    const uint32_t entry = ReadLE32(good.data() + code->data + 4);
    const int64_t start = int64_t(entry) + 12 + int32_t(ReadLE32(good.data() + entry + 12));
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"entry over the strings", code->data + 4, uint32_t(strg->data + 4)},
        {"instructions in the strings", entry + 12, uint32_t(int64_t(strg->data) - (int64_t(entry) + 12))},
        {"instructions past the chunk", entry + 4, uint32_t(code->data + code->size - start + 4)},
    };
    EXPECT_TRUE(LoadBytes(good).firstPass);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, c.at, c.value));
        CConsoleCapture cap;
        EXPECT_FALSE(LoadBytes(bytes).firstPass);
        EXPECT_TRUE(cap.Has("CODE chunk: code entry 0 at offset")) << cap.Get();
        EXPECT_TRUE(cap.Has("lies outside the CODE chunk")) << cap.Get();
    }
}

// A variable chain whose first use names the length word of a string: the patch would overwrite
// the string's text (and could reach its terminator). The chain is refused as a load error and
// STRG is left as written.
TEST_F(DataFileTest, ChainIntoTheStringsIsRefused) {
    std::vector<uint8_t> bytes = StringAndVariableGame();
    ASSERT_FALSE(bytes.empty());
    auto strg = kztools::DataWin_FindChunk(bytes, "STRG");
    auto vari = kztools::DataWin_FindChunk(bytes, "VARI");
    ASSERT_TRUE(strg && vari);
    // The first string's length word; VARI: 12 bytes of counts, then entries of 20 bytes whose
    // last word is the position of the first use.
    const uint32_t firstString = ReadLE32(bytes.data() + strg->data + 4);
    ASSERT_GT(ReadLE32(bytes.data() + vari->data + 12 + 12), 0u);  // the entry has uses
    for (int b = 0; b < 4; ++b) bytes[vari->data + 12 + 16 + b] = (uint8_t)(firstString >> (8 * b));
    CConsoleCapture cap;
    SLoadResult r = LoadBytes(bytes);
    ASSERT_TRUE(r.firstPass);  // the test runs the chain walk itself, below
    const std::vector<uint8_t> strings(DataImage_Start() + strg->data, DataImage_Start() + strg->data + strg->size);
    CChunk chunk;
    chunk.data = DataImage_Start() + vari->data;
    chunk.size = vari->size;
    chunk.fileOffset = (uint32_t)vari->data;
    EXPECT_FALSE(Variables_LoadChunk(chunk));
    EXPECT_NE(cap.Get().find("VARI chunk: the reference chain of entry 0 reaches offset"), std::string::npos)
        << cap.Get();
    EXPECT_EQ(std::vector<uint8_t>(DataImage_Start() + strg->data, DataImage_Start() + strg->data + strg->size),
              strings);
}
