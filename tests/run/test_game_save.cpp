// Game save and load on a writer-built game: a snapshot taken in one room and loaded in another
// brings back the saved room with its instances, layers, views and variables at the start of the
// next step; queue rules; and corrupt or truncated saves that must leave the game as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeLink.h"
#include "runner/file/FileResolve.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/io/IO_VirtualKey.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/layer/Layer.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/GameSave.h"
#include "runner/run/Run.h"
#include "runner/variable/Variable_Global.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace {

std::function<void()> g_onStep;
void StepUnit(CInstance*, CInstance*)
{
    if (g_onStep) g_onStep();
}
CompiledFunctionEntry g_unit[] = {{"step", (void*)&StepUnit, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 1;
    link->units = g_unit;
    link->variables = noVars;
    link->functions = noFns;
}

// Room 0 (300 x 200): a(100001) at (10, 20) with the step event, b(100002) at (50, 60).
// Room 1 (400 x 300, views on): b(100010).
std::string WriteFixture()
{
    kztools::CGame game;
    kztools::SCodeEntry code;
    code.name = "step";
    game.code.push_back(code);
    kztools::SObject a, b;
    a.name = "obj_a";
    kztools::SEvent step;
    step.type = 3;
    step.subtype = 0;
    step.code = 0;
    a.events = {step};
    b.name = "obj_b";
    game.objects = {a, b};
    auto inst = [](int32_t obj, int32_t id, int32_t x, int32_t y) {
        kztools::SInstance i;
        i.object = obj;
        i.id = id;
        i.x = x;
        i.y = y;
        return i;
    };
    kztools::SRoom r0, r1;
    r0.name = "rm_saved";
    r0.width = 300;
    r0.height = 200;
    r0.instances = {inst(0, 100001, 10, 20), inst(1, 100002, 50, 60)};
    r1.name = "rm_other";
    r1.width = 400;
    r1.height = 300;
    r1.enableViews = true;
    kztools::SView v;
    v.visible = true;
    v.portW = 400;
    v.portH = 300;
    r1.views = {v};
    r1.instances = {inst(1, 100010, 5, 5)};
    game.rooms = {r0, r1};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    std::string path = std::string(KZ_TEST_BINARY_DIR) + "/save_fixture_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

RValue* Var(CInstance* i, const char* name) { return i->GetOwnVarRef(Variable_GetOrAddSlot(name)); }

class GameSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_onStep = nullptr;
        CompiledCodeLink_Register(&CompiledCodeLink_Fill);
        fixture = WriteFixture();
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", fixture, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
        Run_MainLoopIteration();
        ASSERT_EQ(Run_GetCurrentRoomIndex(), 0);
    }
    void TearDown() override
    {
        g_onStep = nullptr;
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        Runner_Settings() = CRunSettings();
        std::remove(fixture.c_str());
    }
    // Saves the running game into a new grow buffer; its index.
    int32_t SaveToNewBuffer()
    {
        const int32_t index = Buffer_Create(1024, eBuffer_Grow, 1);
        EXPECT_TRUE(GameSave_SaveToBuffer(index));
        return index;
    }
    std::string fixture;
};

int32_t CountActive()
{
    int32_t n = 0;
    for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next) ++n;
    return n;
}

TEST_F(GameSaveTest, LoadInAnotherRoomRestoresTheSavedRoomAtTheNextStep)
{
    CInstance* a = Instance_FindById(100001);
    ASSERT_NE(a, nullptr);
    RValue text, mixed, big;
    RValue_SetString(&text, "caf\xC3\xA9");
    Array_MakeValue(&mixed, nullptr);
    const RValue items[] = {builtin_call::Arg(1.5).v, builtin_call::Arg("two").v};
    for (int k = 0; k < 2; ++k) Array_StoreElement(&mixed, &items[k], nullptr, k);
    RValue_SetInt64(&big, int64_t(1) << 40);
    RValue_Assign(Var(a, "name"), &text);
    RValue_Assign(Var(a, "mixed"), &mixed);
    RValue_Assign(Var(a, "big"), &big);
    a->x = 33;
    VirtualKey_Add(1, 2, 3, 4, 65);

    const int32_t buffer = SaveToNewBuffer();
    IBuffer* b = Buffer_Get(buffer);
    ASSERT_NE(b, nullptr);
    const int32_t saved = b->Tell();

    Run_RequestRoom(1);
    Run_MainLoopIteration();
    ASSERT_EQ(Run_GetCurrentRoomIndex(), 1);
    VirtualKey_DeleteAll();
    EXPECT_EQ(Instance_FindById(100001), nullptr);

    // The buffer was read to its end: the load still starts at its beginning. Queuing changes
    // nothing at once.
    b->Seek(0, saved);
    ASSERT_TRUE(GameSave_QueueLoadFromBuffer(buffer));
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 1);
    Run_MainLoopIteration();

    ASSERT_EQ(Run_GetCurrentRoomIndex(), 0);
    ASSERT_NE(g_RunRoom, nullptr);
    EXPECT_EQ(g_RunRoom->width, 300);
    EXPECT_EQ(CountActive(), 2);
    a = Instance_FindById(100001);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->x, 33);
    EXPECT_STREQ(RValue_StringOrNull(Var(a, "name")), "caf\xC3\xA9");
    const RValue* m = Var(a, "mixed");
    ASSERT_EQ(RValue_Kind(m), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Array_GetLength(m->arr), 2);
    EXPECT_EQ(RValue_Kind(Var(a, "big")), uint32_t(VALUE_INT64));
    EXPECT_EQ(Var(a, "big")->v64, int64_t(1) << 40);
    ASSERT_NE(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(100010), nullptr) << "room 1 was not live at the save";
    const VirtualKey* k = VirtualKey_Get(0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->key, 65);
    EXPECT_EQ(k->right, 4);
    // The game goes on in the loaded room.
    Run_MainLoopIteration();
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 0);
    EXPECT_NE(Instance_FindById(100001), nullptr);
    Buffer_Delete(buffer);
}

TEST_F(GameSaveTest, FileLoadsQueueOnceAndLeaveNoBufferBehind)
{
    const std::string root = std::string(KZ_TEST_BINARY_DIR) + "/game_save_files";
    std::remove((root + "/save/slot.sav").c_str());
    std::system(("mkdir -p " + root + "/save " + root + "/bundle").c_str());
    File_SetRoots((root + "/bundle").c_str(), (root + "/save").c_str());
    ASSERT_TRUE(GameSave_Save("slot.sav"));
    FILE* f = std::fopen((root + "/save/slot.sav").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int32_t first = 0;
    ASSERT_EQ(std::fread(&first, 4, 1, f), 1u);
    std::fclose(f);
    EXPECT_EQ(first, 854);

    int32_t before = Buffer_CountLive(nullptr, nullptr);
    CConsoleCapture console;
    GameSave_QueueLoad("slot.sav");
    GameSave_QueueLoad("slot.sav");
    EXPECT_TRUE(console.Has("WARNING: Load game being ignored due to load game already queued"));
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), before + 1);
    Instance_FindById(100001)->x = 99;
    Run_MainLoopIteration();
    EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 10);
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), before) << "the file's buffer goes after the load";

    GameSave_QueueLoad("missing.sav");
    EXPECT_TRUE(console.Has("WARNING: Game load failed,"));
    EXPECT_FALSE(GameSave_IsLoadQueued());
}

// Each damaged stream is refused whole: nothing of it is applied.
TEST_F(GameSaveTest, DamagedSavesChangeNothing)
{
    const int32_t index = SaveToNewBuffer();
    IBuffer* b = Buffer_Get(index);
    const std::vector<uint8_t> good(b->Data(), b->Data() + b->Tell());
    auto poke32 = [](std::vector<uint8_t> bytes, size_t at, int32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(uint32_t(v) >> (8 * k));
        return bytes;
    };
    // Offsets in the header: the current room (8) and the global slot count right after the
    // header's 18 fields (three captions are one zero byte each when empty: checked below).
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"version", poke32(good, 0, 853)},
        {"current room outside the save", poke32(good, 8, 7)},
        {"empty", {}},
        {"virtual key count above 128", poke32(good, good.size() - 4 - 128 * 44, 129)},
    };
    for (size_t cut : {size_t(3), size_t(40), good.size() / 2, good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});

    Instance_FindById(100001)->x = 77;
    for (const Case& c : cases) {
        const int32_t bad = Buffer_Create(int32_t(c.bytes.size()), eBuffer_Grow, 1);
        IBuffer* buffer = Buffer_Get(bad);
        if (!c.bytes.empty()) std::memcpy(buffer->Data(), c.bytes.data(), c.bytes.size());
        buffer->SetUsedSize(int32_t(c.bytes.size()));
        CRoom* room = g_RunRoom;
        std::string why;
        EXPECT_FALSE(GameSave_Check(buffer, &why)) << c.what;
        EXPECT_FALSE(GameSave_Apply(buffer)) << c.what;
        EXPECT_EQ(g_RunRoom, room) << c.what;
        ASSERT_NE(Instance_FindById(100001), nullptr) << c.what;
        EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 77) << c.what;
        Buffer_Delete(bad);
    }
    // The undamaged stream passes the same check.
    std::string why;
    b->Seek(0, 0);
    EXPECT_TRUE(GameSave_Check(b, &why)) << why;
    Buffer_Delete(index);
}

// A save of another build (its globals differ) or with a foreign virtual-key block stops at that
// part: what came before it is restored, what follows is not.
TEST_F(GameSaveTest, AFormatMismatchStopsTheLoadAtThatPart)
{
    g_BuiltinGame.score = 5;
    Instance_FindById(100001)->x = 33;
    VirtualKey_Add(1, 2, 3, 4, 65);
    const int32_t index = SaveToNewBuffer();
    IBuffer* b = Buffer_Get(index);
    const std::vector<uint8_t> good(b->Data(), b->Data() + b->Tell());
    Buffer_Delete(index);
    auto poke32 = [](std::vector<uint8_t> bytes, size_t at, int32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(uint32_t(v) >> (8 * k));
        return bytes;
    };
    // The global slot count follows the header: eight words, a caption, two words, a caption, a
    // double, a word, a caption and three words.
    size_t at = 32;
    auto text = [&] { at += std::strlen(reinterpret_cast<const char*>(good.data() + at)) + 1; };
    text();
    at += 8;
    text();
    at += 12;
    text();
    at += 12;
    const size_t keysAt = good.size() - 8 - size_t(kVirtualKeySlots) * 44;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool roomsRestored;
        const char* error;
    } cases[] = {
        {"global count", poke32(good, at, Variable_Global_GetCount() + 1), false, "Save game format has changed"},
        {"virtual key block", poke32(good, keysAt, 853), true, nullptr},
    };
    for (const Case& c : cases) {
        builtin_call::ErrorRecorder errors;
        g_BuiltinGame.score = 9;
        Instance_FindById(100001)->x = 77;
        VirtualKey_DeleteAll();
        const int32_t bad = Buffer_Create(int32_t(c.bytes.size()), eBuffer_Grow, 1);
        IBuffer* buffer = Buffer_Get(bad);
        std::memcpy(buffer->Data(), c.bytes.data(), c.bytes.size());
        buffer->SetUsedSize(int32_t(c.bytes.size()));
        EXPECT_FALSE(GameSave_Apply(buffer)) << c.what;
        EXPECT_EQ(g_BuiltinGame.score, 5) << c.what << ": the header comes first";
        ASSERT_NE(Instance_FindById(100001), nullptr) << c.what;
        EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, c.roomsRestored ? 33 : 77) << c.what;
        EXPECT_EQ(VirtualKey_Get(0)->flags & kVirtualKeyInUse, 0) << c.what << ": the keys are not read";
        EXPECT_EQ(builtin_call::HasError(c.error ? c.error : ""), c.error != nullptr) << c.what;
        Buffer_Delete(bad);
    }
}

// A save whose virtual-key block holds fewer slots than 128 makes the table that small: handles
// past it are refused, no key is given out past it, and the next save writes as many slots.
TEST_F(GameSaveTest, AVirtualKeyBlockOfFewerSlotsReplacesTheTable)
{
    for (int i = 0; i < 5; ++i) ASSERT_EQ(VirtualKey_Add(10 * i, 0, 5, 5, 'A' + i), i + 1);
    const int32_t index = SaveToNewBuffer();
    IBuffer* b = Buffer_Get(index);
    std::vector<uint8_t> bytes(b->Data(), b->Data() + b->Tell());
    Buffer_Delete(index);
    const size_t keysAt = bytes.size() - size_t(kVirtualKeySlots) * 44 - 8;
    bytes[keysAt + 4] = 3;
    bytes.resize(keysAt + 8 + 3 * 44);
    VirtualKey_DeleteAll();
    const int32_t loaded = Buffer_Create(int32_t(bytes.size()), eBuffer_Grow, 1);
    IBuffer* in = Buffer_Get(loaded);
    std::memcpy(in->Data(), bytes.data(), bytes.size());
    in->SetUsedSize(int32_t(bytes.size()));
    ASSERT_TRUE(GameSave_Apply(in));
    Buffer_Delete(loaded);
    EXPECT_EQ(VirtualKey_SlotCount(), 3);
    EXPECT_EQ(VirtualKey_Get(2)->key, 'C');
    EXPECT_EQ(VirtualKey_Get(3)->flags & kVirtualKeyInUse, 0) << "a slot past the block is freed";
    EXPECT_TRUE(VirtualKey_Show(3, true));
    EXPECT_FALSE(VirtualKey_Show(4, true));
    EXPECT_FALSE(VirtualKey_DeleteHandle(5));
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 'Z'), -1);
    const int32_t again = SaveToNewBuffer();
    const int32_t size = Buffer_Get(again)->Tell();
    Buffer_Delete(again);
    EXPECT_EQ(size_t(size), bytes.size());
}

// A save in a buffer with alignment padding between its values is walked and read with typed
// reads, one in a packed buffer over its bytes in place: both load the same game, and both refuse
// the same damage.
TEST_F(GameSaveTest, PackedAndPaddedSavesLoadAlikeAndRefuseAlike)
{
    RValue_SetString(Var(Instance_FindById(100001), "name"), "caf\xC3\xA9");
    RValue_SetReal(Var(Instance_FindById(100002), "hp"), 7.25);
    for (int alignment : {1, 8}) {
        SCOPED_TRACE(alignment);
        Instance_FindById(100001)->x = 10;
        const int32_t index = Buffer_Create(1024, eBuffer_Grow, alignment);
        ASSERT_TRUE(GameSave_SaveToBuffer(index));
        IBuffer* b = Buffer_Get(index);
        const int32_t end = b->Tell();
        Instance_FindById(100001)->x = 250;
        RValue_SetString(Var(Instance_FindById(100001), "name"), "changed");

        b->Seek(0, 0);
        ASSERT_TRUE(GameSave_Apply(b));
        CInstance* a = Instance_FindById(100001);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->x, 10);
        EXPECT_STREQ(RValue_StringOrNull(Var(a, "name")), "caf\xC3\xA9");
        EXPECT_EQ(Var(Instance_FindById(100002), "hp")->val, 7.25);

        // Cut anywhere: refused whole, the buffer's position kept.
        a->x = 77;
        for (int32_t size : {end / 3, end / 2, end - end / 3, end - 1}) {
            SCOPED_TRACE(size);
            const int32_t cut = Buffer_Create(size, eBuffer_Fixed, alignment);
            IBuffer* c = Buffer_Get(cut);
            std::memcpy(c->Data(), b->Data(), size_t(size));
            c->SetUsedSize(size);
            std::string why;
            EXPECT_FALSE(GameSave_Check(c, &why));
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(c->Tell(), 0);
            EXPECT_FALSE(GameSave_Apply(c));
            EXPECT_EQ(Instance_FindById(100001), a);
            EXPECT_FLOAT_EQ(a->x, 77);
            Buffer_Delete(cut);
        }
        Buffer_Delete(index);
    }
}

// A view port whose end leaves the int range (the render size adds place and size) is refused.
TEST_F(GameSaveTest, AViewPortEndingOutsideTheIntRangeIsRefused)
{
    RoomView* v = g_RunRoom->views[2];
    ASSERT_NE(v, nullptr);
    for (auto [x, w] : {std::pair<int32_t, int32_t>{INT32_MAX - 10, 100}, {INT32_MIN + 5, -100}}) {
        v->portX = x;
        v->portW = w;
        const int32_t buffer = SaveToNewBuffer();
        IBuffer* b = Buffer_Get(buffer);
        b->Seek(0, 0);
        std::string why;
        EXPECT_FALSE(GameSave_Check(b, &why));
        EXPECT_EQ(why, "a view port ends outside the int range");
        Instance_FindById(100001)->x = 55;
        EXPECT_FALSE(GameSave_Apply(b));
        EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 55);
        Buffer_Delete(buffer);
    }
    v->portX = 0;
    v->portW = 0;
}

// Instances saved with equal texts come back sharing one text record, held only by their values.
TEST_F(GameSaveTest, EqualTextsOfALoadShareOneRecord)
{
    for (int32_t id : {100001, 100002}) RValue_SetString(Var(Instance_FindById(id), "tag"), "enemy");
    RValue_SetString(Var(Instance_FindById(100001), "other"), "friend");
    const int32_t buffer = SaveToNewBuffer();
    IBuffer* b = Buffer_Get(buffer);
    b->Seek(0, 0);
    ASSERT_TRUE(GameSave_Apply(b));
    const RValue* t1 = Var(Instance_FindById(100001), "tag");
    const RValue* t2 = Var(Instance_FindById(100002), "tag");
    ASSERT_EQ(RValue_Kind(t1), uint32_t(VALUE_STRING));
    ASSERT_EQ(t1->str, t2->str);
    EXPECT_EQ(t1->str->count.load(), 2);
    EXPECT_STREQ(RValue_StringOrNull(t1), "enemy");
    EXPECT_STREQ(RValue_StringOrNull(Var(Instance_FindById(100001), "other")), "friend");
    // A change of one is its own.
    RValue_SetString(Var(Instance_FindById(100002), "tag"), "boss");
    EXPECT_STREQ(RValue_StringOrNull(Var(Instance_FindById(100001), "tag")), "enemy");
    EXPECT_EQ(Var(Instance_FindById(100001), "tag")->str->count.load(), 1);
    Buffer_Delete(buffer);
}

// A save written field by field as the game's writer lays it out: the header with room 0 current,
// unset globals, no flags, cameras or virtual keys, and room 0 alone, of one layer "nf" holding a
// background, a tile map (1 x 1 unless told otherwise, its cells zero), a sprite and a tile, with
// the floats given (the rest plain).
struct LayerFloats {
    float layerX = 0, layerHSpeed = 0, backgroundXScale = 1, tilemapX = 0, tilemapFrame = 0, spriteAngle = 0,
          tileAlpha = 1;
    int32_t tilemapWidth = 1, tilemapHeight = 1;
};
int32_t HandBuiltSave(const LayerFloats& f, int alignment)
{
    const int32_t index = Buffer_Create(256, eBuffer_Grow, alignment);
    IBuffer* b = Buffer_Get(index);
    auto put = [b](int type, double v) {
        RValue r;
        RValue_SetReal(&r, v);
        b->Write(type, &r);
    };
    auto s32 = [&](std::initializer_list<int32_t> words) {
        for (int32_t w : words) put(eBuffer_S32, w);
    };
    auto f32 = [&](std::initializer_list<float> words) {
        for (float w : words) put(eBuffer_F32, w);
    };
    auto text = [b](const char* t) { b->WriteString(t); };
    s32({kGameSaveVersion, 0, 0, -1, 0, 0, 0, 0});
    text("");
    s32({0, 0});
    text("");
    put(eBuffer_F64, 0);
    s32({0});
    text("");
    s32({-1, 0, 1});
    s32({Variable_Global_GetCount()});
    for (int32_t k = 0; k < Variable_Global_GetCount(); ++k) s32({int32_t(VALUE_UNSET)});
    s32({0, Variable_Global_GetMapCount(), 0});  // flags, map entries, camera slots
    s32({Room_GetCount(), 200000, 10000000, 1});
    text("");
    s32({300, 200, 30, 0});
    text("");
    s32({0});
    for (int v = 0; v < 8; ++v) {
        s32({0, 0, 0, 0, 0, 0, 0, 0, 0});
        f32({0});
        s32({0, 0, 0, 0, 0, -1, -1});
    }
    s32({1, 7});  // one layer, its id
    text("nf");
    s32({10});
    f32({f.layerX, 0, f.layerHSpeed, 0});
    s32({1, 0, -1, -1, -1, -1});
    s32({1, 1, 0, -1, 0, 0});  // a background
    f32({f.backgroundXScale, 1});
    s32({0, -1});
    f32({1, 0, 1});
    s32({0, 1, -1});  // a tile map
    text("map");
    f32({f.tilemapX, 0});
    s32({f.tilemapWidth, f.tilemapHeight});
    f32({f.tilemapFrame});
    if (f.tilemapWidth == 1 && f.tilemapHeight == 1) s32({0});
    s32({int32_t(kTileDataMask)});
    s32({1, -1});  // a sprite
    f32({1});
    s32({0});
    f32({1, 1, f.spriteAngle});
    s32({-1});
    f32({1, 0, 0});
    s32({1, 1, -1});  // a tile
    f32({0, 0});
    s32({4, 4});
    f32({1, 1, 0});
    s32({-1});
    f32({f.tileAlpha});
    s32({0, 0});
    s32({0, 0});  // no instances, active or deactivated
    for (int32_t k = 1; k < Room_GetCount(); ++k) s32({0});
    s32({kVirtualKeyMagic, 0});
    b->Seek(0, 0);
    return index;
}

// Every float of a hand-built layer record, infinite or not a number, in turn: the check passes
// it, so the apply must read it back (it once refused each after the check had let it through),
// in a packed save read in place and in a padded one read with typed reads.
TEST_F(GameSaveTest, AHandBuiltLayerWithANonFiniteFloatPassesTheCheckAndApplies)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float LayerFloats::*field;
        float value;
        std::function<float(CLayer*)> read;
    };
    auto element = [](CLayer* l, int32_t type) {
        CLayerElementBase* e = l->elements.first;
        while (e && e->type != type) e = e->next;
        return e;
    };
    const Case cases[] = {
        {"layer x", &LayerFloats::layerX, nan, [](CLayer* l) { return l->xoffset; }},
        {"layer speed", &LayerFloats::layerHSpeed, inf, [](CLayer* l) { return l->hspeed; }},
        {"background scale", &LayerFloats::backgroundXScale, -inf,
         [&](CLayer* l) { return static_cast<CLayerBackgroundElement*>(element(l, kLayerElementBackground))->background->xscale; }},
        {"tile map x", &LayerFloats::tilemapX, nan,
         [&](CLayer* l) { return static_cast<CLayerTilemapElement*>(element(l, kLayerElementTilemap))->x; }},
        {"tile map frame", &LayerFloats::tilemapFrame, inf,
         [&](CLayer* l) { return static_cast<CLayerTilemapElement*>(element(l, kLayerElementTilemap))->frame; }},
        {"sprite angle", &LayerFloats::spriteAngle, nan,
         [&](CLayer* l) { return static_cast<CLayerSpriteElement*>(element(l, kLayerElementSprite))->image_angle; }},
        {"tile alpha", &LayerFloats::tileAlpha, -inf,
         [&](CLayer* l) { return static_cast<CLayerTileElement*>(element(l, kLayerElementTile))->image_alpha; }},
    };
    for (int alignment : {1, 8})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", alignment " + std::to_string(alignment));
            LayerFloats floats;
            floats.*c.field = c.value;
            const int32_t index = HandBuiltSave(floats, alignment);
            IBuffer* b = Buffer_Get(index);
            std::string why;
            ASSERT_TRUE(GameSave_Check(b, &why)) << why;
            ASSERT_TRUE(GameSave_Apply(b));
            ASSERT_NE(g_RunRoom, nullptr);
            EXPECT_EQ(Run_GetCurrentRoomIndex(), 0);
            EXPECT_EQ(g_RunRoom->width, 300);
            EXPECT_EQ(CountActive(), 0);
            CLayer* layer = LayerManager::GetLayerFromName(g_RunRoom, "nf");
            ASSERT_NE(layer, nullptr);
            const float read = c.read(layer);
            if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(read));
            else EXPECT_EQ(read, c.value);
            Buffer_Delete(index);
        }
}

// A tile map whose cells the save cannot hold is refused by the check, however large its sizes
// (their product times a cell's four bytes once overflowed the check's and the reader's test).
TEST_F(GameSaveTest, AHandBuiltTileMapLargerThanTheSaveIsRefused)
{
    const std::pair<int32_t, int32_t> sizes[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, 2}, {1 << 16, 1 << 16}, {100, 100}};
    Instance_FindById(100001)->x = 66;
    CRoom* room = g_RunRoom;
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        LayerFloats record;
        record.tilemapWidth = w;
        record.tilemapHeight = h;
        const int32_t index = HandBuiltSave(record, 1);
        IBuffer* b = Buffer_Get(index);
        std::string why;
        EXPECT_FALSE(GameSave_Check(b, &why));
        EXPECT_EQ(why, "bad tile map size");
        EXPECT_FALSE(GameSave_Apply(b));
        EXPECT_EQ(g_RunRoom, room);
        EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 66);
        Buffer_Delete(index);
    }
}

// The floats of a room's layers and their elements are the script's to set, infinite or not a
// number included: a save that holds them passed the check before and must load (its layer reader
// once refused them after the check had let them through, with the rooms already dropped), packed
// or padded.
TEST_F(GameSaveTest, NonFiniteLayerFloatsLoadAsSaved)
{
    using builtin_call::Arg;
    using builtin_call::Call;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const RValue layer = Call("layer_create", {Arg(50), Arg("fx")});
    Call("layer_hspeed", {Arg(layer), Arg(double(inf))});
    Call("layer_x", {Arg(layer), Arg(double(nan))});
    const RValue background = Call("layer_background_create", {Arg(layer), Arg(-1)});
    Call("layer_background_xscale", {Arg(background), Arg(double(-inf))});
    const RValue sprite = Call("layer_sprite_create", {Arg(layer), Arg(1), Arg(2), Arg(-1)});
    Call("layer_sprite_angle", {Arg(sprite), Arg(double(nan))});
    Call("layer_tile_create", {Arg(layer), Arg(double(inf)), Arg(3), Arg(-1), Arg(0), Arg(0), Arg(4), Arg(4)});
    for (int alignment : {1, 8}) {
        SCOPED_TRACE(alignment);
        const int32_t index = Buffer_Create(1024, eBuffer_Grow, alignment);
        ASSERT_TRUE(GameSave_SaveToBuffer(index));
        IBuffer* b = Buffer_Get(index);
        b->Seek(0, 0);
        Instance_FindById(100001)->x = 250;
        std::string why;
        ASSERT_TRUE(GameSave_Check(b, &why)) << why;
        ASSERT_TRUE(GameSave_Apply(b));
        ASSERT_NE(g_RunRoom, nullptr);
        EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 10);
        CLayer* fx = LayerManager::GetLayerFromName(g_RunRoom, "fx");
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->hspeed, inf);
        EXPECT_TRUE(std::isnan(fx->xoffset));
        int found = 0;
        for (CLayerElementBase* e = fx->elements.first; e; e = e->next) {
            if (e->type == kLayerElementBackground) {
                ++found;
                EXPECT_EQ(static_cast<CLayerBackgroundElement*>(e)->background->xscale, -inf);
            } else if (e->type == kLayerElementSprite) {
                ++found;
                EXPECT_TRUE(std::isnan(static_cast<CLayerSpriteElement*>(e)->image_angle));
            } else if (e->type == kLayerElementTile) {
                ++found;
                EXPECT_EQ(static_cast<CLayerTileElement*>(e)->x, inf);
            }
        }
        EXPECT_EQ(found, 3);
        Buffer_Delete(index);
    }
}

TEST_F(GameSaveTest, APhysicsRoomCannotBeSaved)
{
    builtin_call::ErrorRecorder errors;
    g_RunRoom->physicsEnabled = true;
    const int32_t index = Buffer_Create(1024, eBuffer_Grow, 1);
    EXPECT_FALSE(GameSave_SaveToBuffer(index));
    EXPECT_TRUE(builtin_call::HasError("ERROR: game_save unavailable for rooms using physics"));
    g_RunRoom->physicsEnabled = false;
    Buffer_Delete(index);
}

}  // namespace

namespace {
int32_t CountDrawnInstances()
{
    int32_t n = 0;
    if (!g_RunRoom) return 0;
    for (CLayer* l = g_RunRoom->layers.first; l; l = l->next)
        for (CLayerElementBase* e = l->elements.first; e; e = e->next) n += e->type == kLayerElementInstance;
    return n;
}

TEST_F(GameSaveTest, LoadInTheSameRoomReplacesItsInstances)
{
    const int32_t buffer = SaveToNewBuffer();
    const int32_t before = CountDrawnInstances();
    ASSERT_EQ(before, 2);
    Instance_FindById(100001)->x = 250;
    ASSERT_TRUE(GameSave_QueueLoadFromBuffer(buffer));
    Run_MainLoopIteration();
    EXPECT_EQ(CountActive(), 2);
    EXPECT_EQ(CountDrawnInstances(), 2);
    EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 10);
    Run_MainLoopIteration();
    EXPECT_EQ(CountActive(), 2);
    EXPECT_EQ(CountDrawnInstances(), 2);
    Buffer_Delete(buffer);
}
// With the collector on (as in a windowed run), a full collection after a load frees the instances
// the load replaced and none of those it made: the save carries no copy of the runtime's root
// container in place of the real one.
TEST_F(GameSaveTest, ACollectionAfterALoadKeepsTheLoadedInstances)
{
    g_GC.headless = false;
    g_GC.gc_enable = true;
    const int32_t buffer = SaveToNewBuffer();
    for (int k = 0; k < 3; ++k) {
        IBuffer* b = Buffer_Get(buffer);
        b->Seek(0, 0);
        ASSERT_TRUE(GameSave_Apply(b));
        GC_CollectAll();
        ASSERT_EQ(CountActive(), 2);
        ASSERT_NE(Instance_FindById(100001), nullptr);
        EXPECT_FLOAT_EQ(Instance_FindById(100001)->x, 10);
        Run_MainLoopIteration();
    }
    Buffer_Delete(buffer);
}
// Instances a load replaces wait for the collector, but their colliders go at once, so the
// instances the load makes reuse that memory; twice in a row, as a game that loads again before a
// collection does.
TEST_F(GameSaveTest, ALoadGivesBackTheCollidersOfTheInstancesItReplaces)
{
    g_GC.gc_enable = false;  // the replaced instances stay allocated for the test to look at
    const int32_t buffer = SaveToNewBuffer();
    for (int k = 0; k < 2; ++k) {
        CInstance* replaced = Instance_FindById(100001);
        ASSERT_NE(Collision_ColliderOf(replaced), nullptr);
        IBuffer* b = Buffer_Get(buffer);
        b->Seek(0, 0);
        ASSERT_TRUE(GameSave_Apply(b));
        EXPECT_EQ(replaced->collider, nullptr);
        CInstance* loaded = Instance_FindById(100001);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, replaced);
        EXPECT_FLOAT_EQ(loaded->x, 10);
    }
    Buffer_Delete(buffer);
}
}  // namespace
