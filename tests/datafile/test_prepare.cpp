// A writer-built game read from disk through both passes and the data side of game preparation:
// the first pass's chunks and the built-in registration, the second pass over every chunk in file
// order, then objects (inheritance, collision spreading, per-event lists and pairs), room order,
// paths, options and the frame timer; load, unload and reload; the debug companion.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/datafile/Options.h"
#include "runner/value/ParseNumber.h"
#include "runner/extension/Extension.h"
#include "runner/object/ObjectLists.h"
#include "runner/platform/Timing.h"
#include "runner/run/FrameTimer.h"
#include "runner/datafile/Options.h"
#include "runner/value/ParseNumber.h"
#include "tests/datafile/LoadFixture.h"
#include "tests/common/ScratchFiles.h"

using namespace loadtest;

namespace {

// The order in which the first pass met its chunks, and what the registration hook saw.
std::vector<std::string> s_firstPassOrder;
bool s_hookSawHeader = false;
int s_hookCalls = 0;
ChunkLoader s_original[8];
const char* const kFirstPassTags[] = {"STRG", "GEN8", "CODE", "VARI", "EXTN"};

template <int I> bool Recording(const CChunk& chunk) {
    s_firstPassOrder.push_back(chunk.tagText);
    return s_original[I] ? s_original[I](chunk) : true;
}
ChunkLoader kRecorders[] = {Recording<0>, Recording<1>, Recording<2>, Recording<3>, Recording<4>};

void Hook() {
    ++s_hookCalls;
    s_hookSawHeader = Game_GetHeader().loaded;
    s_firstPassOrder.push_back("register");
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = kz_test_paths::ScratchPath(name);
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tags of a container in file order (chunks of size 0 left out, as the walk skips them).
std::vector<std::string> TagsOf(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> tags;
    for (size_t pos = 8; pos + 8 <= bytes.size();) {
        const uint32_t size = ReadLE32(bytes.data() + pos + 4);
        if (size) tags.emplace_back((const char*)bytes.data() + pos, 4);
        pos += 8 + size;
    }
    return tags;
}

// The tags of the "Process Chunk: XXXX" lines of the second pass, in the order printed.
std::vector<std::string> ProcessedTags(const std::string& log) {
    std::vector<std::string> tags;
    const std::string head = "Process Chunk: ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
        tags.push_back(log.substr(at + head.size(), 4));
    return tags;
}

// Objects: 0 obj_base (step, alarm 3 without code, collision with obj_target), 1 obj_child (parent
// obj_base; own create and its own step), 2 obj_grandchild (parent obj_child; nothing of its own),
// 3 obj_target (collision with obj_base), 4 obj_lone (keyboard 200: above the listed subtypes).
kztools::CGame ParentGame(int version) {
    kztools::CGame g = SampleGame();
    g.header.formatVersion = version;
    g.header.gameSpeed = 45.0f;
    g.options.constants = {{"@@SleepMargin", "4"}};
    g.options.flags |= 1ull << 31;  // lenient number parsing
    kztools::SCodeEntry code;
    code.name = "vxl_Object_obj_base_Step_0";
    code.source = "x += 1;";
    code.bytes = {0, 0, 0, 0x9C};
    g.code = {code, code};
    g.code[1].name = "vxl_Object_obj_child_Create_0";
    g.code[1].source = "y = 2;";
    g.objects.clear();
    kztools::SObject o;
    o.name = "obj_base";
    o.events = {{3, 0, 0}, {2, 3, -1}, {4, 3, 0}};
    g.objects.push_back(o);
    o.name = "obj_child";
    o.parent = 0;
    o.events = {{0, 0, 1}, {3, 2, 0}};
    g.objects.push_back(o);
    o.name = "obj_grandchild";
    o.parent = 1;
    o.events = {};
    g.objects.push_back(o);
    o.name = "obj_target";
    o.parent = -1;
    o.events = {{4, 0, 0}};
    g.objects.push_back(o);
    o.name = "obj_lone";
    o.events = {{5, 200, 0}, {5, 65, 0}};
    g.objects.push_back(o);
    g.rooms.clear();
    for (const char* name : {"rm_a", "rm_b", "rm_c", "rm_d"}) {
        kztools::SRoom r;
        r.name = name;
        g.rooms.push_back(r);
    }
    g.header.roomOrder = {3, 1, 2};
    kztools::SExtensionPackage package;
    package.name = "Pkg";
    package.owner = "tests";
    package.options = {{"flag", "True", 0}};
    g.extensions.push_back(package);
    return g;
}

std::vector<int32_t> List(int32_t type, int32_t subtype) {
    const CObjectList* l = ObjectLists_Get(type, subtype);
    return l ? std::vector<int32_t>(l->objects, l->objects + l->count) : std::vector<int32_t>();
}

// The data side of game preparation as start-up runs it: the frame timer takes the header's speed,
// the options reach their consumers, then the objects are prepared.
bool PrepareData() {
    g_FrameTimer.SetFPS(Game_GetHeader().gameSpeed);
    Options_Apply();
    return DataFile_PrepareObjects();
}

class PrepareTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_firstPassOrder.clear();
        s_hookCalls = 0;
        s_hookSawHeader = false;
        for (int i = 0; i < 5; ++i)
            s_original[i] = DataFile_SetFirstPassLoader(ChunkTag(*(const char(*)[5])kFirstPassTags[i]), kRecorders[i]);
        DataFile_SetInitFunctionsHook(&Hook);
        m_sleepMargin = Timing_GetSleepMargin();
        m_strict = String_GetStrictParse();
    }
    void TearDown() override {
        for (int i = 0; i < 5; ++i)
            DataFile_SetFirstPassLoader(ChunkTag(*(const char(*)[5])kFirstPassTags[i]), s_original[i]);
        DataFile_SetInitFunctionsHook(nullptr);
        ObjectLists_Free();
        UnloadAll();
        Extension_Free();
        Timing_SetSleepMargin(m_sleepMargin);
        String_SetStrictParse(m_strict);
        Options_Reset();
        Options_Get().strictNumberParsing = true;
    }
    // Reads the file from disk and runs both passes and the data side of preparation.
    bool LoadFromDisk(const std::string& path) {
        return DataFile_ReadGameFile(path.c_str()) && Code_Load(DataImage_Start(), DataImage_Size()) &&
               LoadGameData() && PrepareData();
    }
    int32_t m_sleepMargin = 10;
    bool m_strict = true;
};

}  // namespace

TEST_F(PrepareTest, BothPassesThenPreparationOverAFileOnDisk) {
    CConsoleCapture cap;
    const kztools::CGame game = ParentGame(17);
    const auto bytes = kztools::DataWin_BuildOrThrow(game);
    const std::string path = WriteFile("prepare.win", bytes);
    ASSERT_TRUE(LoadFromDisk(path)) << cap.Get();

    // First pass: only its five chunks, in file order, with the built-ins registered as soon as the
    // header is read (before the code list and the variables).
    EXPECT_EQ(s_firstPassOrder, (std::vector<std::string>{"GEN8", "register", "EXTN", "CODE", "VARI", "STRG"}));
    EXPECT_EQ(Extension_GetPackageCount(), 1);
    EXPECT_EQ(s_hookCalls, 1);
    EXPECT_TRUE(s_hookSawHeader);
    // Second pass: every chunk of the file, in file order.
    EXPECT_EQ(ProcessedTags(cap.Get()), TagsOf(bytes));
    const size_t second = cap.Get().find("LoadGameData()\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(cap.Get().find("Get Header Information\n"), second);
    EXPECT_LT(second, cap.Get().find("Object_Prepare() \n"));

    // Event maps after inheritance: own events stay, the nearest ancestor's fill the rest.
    CObject* base = Object_Find(0);
    CObject* child = Object_Find(1);
    CObject* grand = Object_Find(2);
    ASSERT_TRUE(base && child && grand);
    EXPECT_EQ(grand->FindEvent(ev_create, 0), child->FindEvent(ev_create, 0));
    EXPECT_EQ(grand->FindEvent(ev_step, 0), base->FindEvent(ev_step, 0));
    EXPECT_EQ(child->FindEvent(ev_step, 2)->owner, 1);
    EXPECT_EQ(grand->FindEvent(ev_alarm, 3)->owner, 0);
    // Collision spreading: obj_target's event against obj_base answers its descendants too.
    CObject* target = Object_Find(3);
    EXPECT_TRUE(target->HasEvent(ev_collision, 1));
    EXPECT_TRUE(target->HasEvent(ev_collision, 2));
    EXPECT_EQ(target->FindEvent(ev_collision, 2), target->FindEvent(ev_collision, 0));

    // Per-event object lists, ascending; the alarm without code is listed; keyboard 200 is not.
    EXPECT_EQ(List(ev_step, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(List(ev_step, 2), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(List(ev_create, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(List(ev_alarm, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(List(ev_keyboard, 65), (std::vector<int32_t>{4}));
    EXPECT_TRUE(List(ev_keyboard, 200).empty());
    EXPECT_TRUE(List(ev_collision, 0).empty());
    // Every object in a collision event is marked; without managed objects, physics or the header's
    // bit 57 the pair set stays empty (the writer's mask has every bit set: pairs are kept).
    for (int32_t i : {0, 1, 2, 3}) EXPECT_TRUE(Object_Find(i)->flags & kObjectCollides) << i;
    EXPECT_FALSE(Object_Find(4)->flags & kObjectCollides);
    EXPECT_TRUE(ObjectLists_HasCollisionPair(0, 3));
    EXPECT_TRUE(ObjectLists_HasCollisionPair(3, 2));
    EXPECT_FALSE(ObjectLists_HasCollisionPair(0, 1));
    // The key of an unordered pair: the larger object index in the high half, the smaller in the low.
    EXPECT_EQ(ObjectLists_PairKey(3, 0), 0x0000000300000000ull);
    EXPECT_EQ(ObjectLists_PairKey(0, 3), 0x0000000300000000ull);  // unordered

    // Room order [3, 1, 2]: first, last, next and previous.
    EXPECT_EQ(Room_GetFirst(), 3);
    EXPECT_EQ(Room_GetLast(), 2);
    EXPECT_EQ(Room_GetNext(3), 1);
    EXPECT_EQ(Room_GetNext(1), 2);
    EXPECT_EQ(Room_GetNext(2), -1);
    EXPECT_EQ(Room_GetPrevious(2), 1);
    EXPECT_EQ(Room_GetPrevious(3), -1);
    EXPECT_EQ(Room_GetNext(0), -1);  // in the table, not in the order
    EXPECT_STREQ(Room_GetName(3), "rm_d");

    // Paths: straight square and smooth curve.
    ASSERT_EQ(Path_GetCount(), 2);
    EXPECT_FLOAT_EQ(Path_GetByIndex(0)->GetLength(), 40.0f);
    float x, y, s;
    Path_GetByIndex(0)->GetPosition(0.25f, &x, &y, &s);
    EXPECT_NEAR(x, 10.0f, 1e-4);
    EXPECT_NEAR(y, 0.0f, 1e-4);

    // Header and options reach their consumers.
    EXPECT_DOUBLE_EQ(g_FrameTimer.GetFPS(), 45.0);
    EXPECT_EQ(Timing_GetSleepMargin(), 4);
    EXPECT_FALSE(String_GetStrictParse());
    unlink(path.c_str());
}

// The image is a private mapping: the in-place conversion of older code changes the image, never
// the file; and a load, unload and reload cycle gives the same game each time (run under ASan for
// leaks and use after free).
TEST_F(PrepareTest, ReloadsAndPatchesNeverReachTheFile) {
    CConsoleCapture cap(false);
    const auto bytes = kztools::DataWin_BuildOrThrow(ParentGame(14));
    const std::string path = WriteFile("reload.win", bytes);
    for (int round = 0; round < 3; ++round) {
        s_firstPassOrder.clear();
        ASSERT_TRUE(LoadFromDisk(path)) << round << cap.Get();
        EXPECT_EQ(Object_GetCount(), 6);
        EXPECT_EQ(List(ev_step, 0), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(Room_GetFirst(), 3);
        // The older code was renumbered in the image.
        const uint32_t entry = CodeList_GetOffset(0);
        const uint8_t* image = DataImage_Start();
        ASSERT_TRUE(DataImage_Has(entry + 8, 4));
        EXPECT_NE(memcmp(image + entry + 8, bytes.data() + entry + 8, 4), 0);
        ObjectLists_Free();
        UnloadAll();
        EXPECT_EQ(DataImage_Start(), nullptr);
    }
    EXPECT_EQ(ReadFile(path), bytes);
    unlink(path.c_str());
}

TEST_F(PrepareTest, DebugCompanionIsReadWhenPresent) {
    CConsoleCapture cap(false);
    const kztools::CGame game = ParentGame(17);
    const std::string path = WriteFile("companion.win", kztools::DataWin_BuildOrThrow(game));
    char debugPath[4096];
    ASSERT_TRUE(DataFile_DebugPath(path.c_str(), debugPath, sizeof(debugPath)));
    std::ofstream(debugPath, std::ios::binary).write("", 0);
    {
        const auto debug = kztools::DataWin_BuildDebugFile(game);
        std::ofstream(debugPath, std::ios::binary).write((const char*)debug.data(), (std::streamsize)debug.size());
    }
    ASSERT_TRUE(LoadFromDisk(path));
    ASSERT_NE(Game_GetSourceText(1), nullptr);
    EXPECT_STREQ(Game_GetSourceText(1), "y = 2;");
    EXPECT_EQ(Game_GetSourceText(2), nullptr);
    ObjectLists_Free();
    UnloadAll();
    EXPECT_EQ(Game_GetSourceText(1), nullptr);
    // Without the companion there is no source text.
    unlink(debugPath);
    ASSERT_TRUE(LoadFromDisk(path));
    EXPECT_EQ(Game_GetSourceText(1), nullptr);
    unlink(path.c_str());
}

// A header speed that is not a positive number falls back to 30 frames per second.
TEST_F(PrepareTest, BadGameSpeedFallsBackToThirty) {
    CConsoleCapture cap(false);
    for (float speed : {0.0f, -5.0f, __builtin_nanf("")}) {
        kztools::CGame game = ParentGame(17);
        game.header.gameSpeed = speed;
        const std::string path = WriteFile("speed.win", kztools::DataWin_BuildOrThrow(game));
        ASSERT_TRUE(LoadFromDisk(path));
        EXPECT_DOUBLE_EQ(g_FrameTimer.GetFPS(), 30.0) << speed;
        ObjectLists_Free();
        UnloadAll();
        unlink(path.c_str());
    }
}
