// Scripts (the table, lookups, caches, running by function index) and code records (the table,
// compiled and constant records, static structs).
#include <cstring>

#include "ContractFixture.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"

namespace {

// Tests the script table and the code records against small compiled-unit tables, so that what ran
// can be read from counters and result values. The fixture links three units and binds four script
// slots to them by unit index; the tests then look slots up, run them by function index, or wrap
// units in code records and execute those. Two tests build chunk bytes by hand to drive the
// loaders. The counters and the linked tables are process-wide, so each setup starts them afresh.
int g_unitRuns = 0;
int g_eventRuns = 0;
RValue& ScriptUnit(CInstance*, CInstance*, RValue& result, int argc, RValue**)
{
    ++g_unitRuns;
    // The value encodes both counts the callee sees: argc in the units and the script argument
    // count in the tens, so 2 and 2 give 2 + 1000 + 20 = 1022.
    RValue_SetReal(&result, argc + 1000 + g_ScriptArguments.count * 10);
    return result;
}
void EventUnit(CInstance*, CInstance*) { ++g_eventRuns; }

// Position is the unit index that slots and code records refer to, so reordering these entries
// changes what the tests run. The event unit has a different signature from the two script units.
CompiledFunctionEntry g_units[] = {
    {"vxl_GlobalScript_scr_camera", reinterpret_cast<void*>(&ScriptUnit), nullptr},
    {"vxl_Object_obj_dj_Alarm_0", reinterpret_cast<void*>(&EventUnit), nullptr},
    {"vxl_Script_clamp2", reinterpret_cast<void*>(&ScriptUnit), nullptr},
};

class ScriptTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        g_unitRuns = g_eventRuns = 0;
        CompiledCodeLink_Register([](CompiledCodeLink* link) {
            // Must match the length of g_units.
            link->unitCount = 3;
            link->units = g_units;
        });
        CompiledCodeLink_Create();
        // Slot i answers to function index 100000 + i. The number in each row is a unit index,
        // with the top bit marking a constructor.
        ScriptSlotDesc slots[] = {
            {"vxl_Script_clamp2", 2, false},
            {nullptr, 0, true},
            {"scr_camera", int32_t(0x80000000u), false}, // a constructor bound to unit 0
            {"vxl_Script_clamp2", 2, false},               // same name again: the later slot wins
        };
        Script_SetTable(slots, 4);
    }
};

TEST_F(ScriptTest, QueriesSkipEmptySlots)
{
    EXPECT_EQ(Script_GetCount(), 4);
    EXPECT_FALSE(Script_Exists(kFunctionIndexScript + 1));
    EXPECT_TRUE(Script_Exists(kFunctionIndexScript + 2));
    // A plain slot number is accepted as well as a function index.
    EXPECT_TRUE(Script_Exists(2));
    EXPECT_FALSE(Script_Exists(kFunctionIndexScript + 4));
    EXPECT_STREQ(Script_GetName(kFunctionIndexScript + 1), "<undefined>");
    // Names are reported without the vxl_Script_ prefix, though the slot keeps the full text.
    EXPECT_STREQ(Script_GetName(kFunctionIndexScript + 0), "clamp2");
    EXPECT_STREQ(Script_GetName(2), "scr_camera");
    EXPECT_STREQ(Script_GetName(-1), "<undefined>");
    EXPECT_EQ(Script_FindIndex("clamp2"), -1); // needs the exact stored text
    EXPECT_EQ(Script_FindIndex("vxl_Script_clamp2"), 3);
    // Unlike Script_FindIndex, this takes the short name and returns a function index rather than
    // a slot number.
    EXPECT_EQ(Script_FindByName("clamp2"), kFunctionIndexScript + 3);
    EXPECT_EQ(Script_FindByName("scr_camera"), kFunctionIndexScript + 2);
    std::vector<int32_t> ids;
    Script_CollectIds(ids);
    // The empty slot 1 is listed too, even though Script_Exists denies it.
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002, 100003}));
    EXPECT_EQ(Script_Get(2)->entry, &g_units[0]); // the constructor bit is not part of the unit index
    int local;
    EXPECT_EQ(Script_FindByFunction(&local), nullptr);
    EXPECT_EQ(Script_FindByFunction(&local), nullptr); // cached miss
    // Slots 0, 2 and 3 all lead to this function; the lowest slot is the answer.
    EXPECT_EQ(Script_FindByFunction(reinterpret_cast<void*>(&ScriptUnit)), Script_Get(0));
    EXPECT_EQ(Script_FindByCodeIndex(2), nullptr); // loaded scripts have no code record
}

TEST_F(ScriptTest, PerformByFunctionIndex)
{
    RValue result, args[2];
    // A marker value, to show that a refused call leaves the result alone.
    RValue_SetReal(&result, -5);
    // One below the first script index; the next two calls try an index far past the table and an
    // empty slot.
    EXPECT_FALSE(Script_Perform(99999, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_FALSE(Script_Perform(500000, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_FALSE(Script_Perform(kFunctionIndexScript + 1, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_EQ(result.val, -5); // untouched
    EXPECT_TRUE(Script_Perform(kFunctionIndexScript + 0, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(result.val, 1022); // argc 2, script arguments count 2 while it ran
    // The script arguments are in place just for the duration of the call.
    EXPECT_EQ(g_ScriptArguments.args, nullptr);
    ScriptArgumentList list = {2, args};
    EXPECT_TRUE(Script_PerformWithList(kFunctionIndexScript + 2, nullptr, nullptr, 2, &result, &list));
    // Two successful calls, so none of the three refused ones reached a unit.
    EXPECT_EQ(g_unitRuns, 2);
}

TEST_F(ScriptTest, CodeTable)
{
    EXPECT_EQ(Code_Get(-1), nullptr);
    EXPECT_EQ(Code_Get(Code_GetCount()), nullptr);
    // Unit -1 yields no record but still takes up a position, so later positions do not shift.
    int32_t none = Code_Add(-1, 0);
    EXPECT_EQ(Code_Get(none), nullptr);
    EXPECT_EQ(Code_GetCount(), none + 1);
    int32_t script = Code_Add(0, 0);
    int32_t event = Code_Add(1, 1);
    CCode* s = Code_Get(script);
    CCode* e = Code_Get(event);
    ASSERT_TRUE(s && e);
    EXPECT_EQ(s->signature, 1);
    EXPECT_EQ(e->signature, 0);
    EXPECT_EQ(s->kind, 1);
    EXPECT_EQ(e->kind, 2);
    EXPECT_STREQ(s->name, "vxl_GlobalScript_scr_camera");
    EXPECT_EQ(g_pFirstCode, e); // pushed at the head of the live list
    int32_t before = g_TotalCodeBlocks;
    RValue result;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, s, &result, 0));
    // The record's signature matters here: this unit takes two parameters, not the five of a
    // script unit.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, e, &result, 0));
    EXPECT_EQ(g_unitRuns, 1);
    EXPECT_EQ(g_eventRuns, 1);
    // Still the script's value (argc 0, no script arguments), since the event unit has no result
    // to write.
    EXPECT_EQ(result.val, 1000);
    Code_SetGameRunning(false);
    // With the game not running, execution reports success without entering the unit.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, s, &result, 0));
    EXPECT_EQ(g_unitRuns, 1);
    Code_SetGameRunning(true);
    // Growth keeps earlier positions.
    for (int i = 0; i < 50; ++i) Code_Add(2, 0);
    EXPECT_EQ(Code_Get(script), s);
    EXPECT_EQ(g_TotalCodeBlocks, before + 50);
}

TEST_F(ScriptTest, ConstantRecordCopiesWithAReference)
{
    CCode constant(7, 2, true);
    EXPECT_EQ(constant.kind, 3);
    RValue_SetString(&constant.constant, "hello");
    RValue result;
    Code_Execute(nullptr, nullptr, &constant, &result, 0);
    EXPECT_EQ(Text(result), "hello");
    EXPECT_EQ(result.str, constant.constant.str);
    // One reference is held by the record and one by the result.
    EXPECT_EQ(result.str->count.load(), 2);
}

TEST_F(ScriptTest, StaticStructShape)
{
    KZObjectBase* s = Code_CreateStaticStruct();
    EXPECT_STREQ(s->className, "[[Method]]");
    EXPECT_EQ(s->prototype, JS_GetObjectPrototype());
    EXPECT_TRUE(s->IsExtensible());
    GC_CollectAll();
    EXPECT_STREQ(s->className, "[[Method]]"); // a permanent root survives
}

TEST_F(ScriptTest, ScptChunkIsCheckedAgainstTheImage)
{
    std::vector<uint8_t> image(256, 0);
    std::memcpy(image.data(), "FORM", 4);
    // 13 bytes: twelve characters and the terminating zero.
    std::memcpy(image.data() + 200, "vxl_Script_a", 13);
    // A script entry at offset 100: the offset of its name, then its unit index with the
    // constructor bit set.
    WriteLE32(image.data() + 100, 200);
    WriteLE32(image.data() + 104, 0x80000001u);
    DataImage_Set(image.data(), uint32_t(image.size()), false);
    uint8_t body[16];
    CChunk chunk;
    chunk.data = body;
    // Writes the words and sizes the chunk to exactly those, so the loader's bounds check sees the
    // real length. The body has room for four.
    auto words = [&](std::initializer_list<uint32_t> w) {
        uint32_t i = 0;
        for (uint32_t v : w) WriteLE32(body + 4 * i++, v);
        chunk.size = 4 * i;
    };
    // A count of 3, then one entry offset per slot. Offset 0 makes an empty slot, and slots 0 and
    // 2 share one entry.
    words({3, 100, 0, 100});
    ASSERT_TRUE(Script_Load(chunk));
    EXPECT_EQ(Script_GetCount(), 3);
    EXPECT_EQ(Script_Get(1), nullptr);
    EXPECT_STREQ(Script_GetName(kFunctionIndexScript + 2), "a");
    EXPECT_EQ(Script_Get(0)->codeIndex, int32_t(0x80000001u));
    // The two words of an entry at 250 would end at 258, beyond the 256-byte image.
    words({2, 100, 250}); // an entry that runs past the image
    EXPECT_FALSE(Script_Load(chunk));
    // Nine offsets and the count need 40 bytes; this chunk has 8.
    words({9, 100});      // more slots than the chunk holds
    EXPECT_FALSE(Script_Load(chunk));
    DataImage_Clear();
}

} // namespace

namespace {

std::vector<KZObjectBase*> g_globalRuns;
int32_t g_roomState = -1;
RValue& GlobalUnit(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    g_globalRuns.push_back(reinterpret_cast<KZObjectBase*>(self));
    g_roomState = -100; // the first global script ends the game
    RValue_SetUndefined(&result);
    return result;
}
CompiledFunctionEntry g_globalUnits[] = {
    {"vxl_GlobalScript_a", reinterpret_cast<void*>(&GlobalUnit), nullptr},
    {"vxl_GlobalScript_b", reinterpret_cast<void*>(&GlobalUnit), nullptr},
};

TEST_F(ContractTest, PrepareRunsGlobalScriptsUntilTheGameEnds)
{
    CompiledCodeLink_Register([](CompiledCodeLink* link) {
        link->unitCount = 2;
        link->units = g_globalUnits;
    });
    CompiledCodeLink_Create();
    ScriptSlotDesc slots[] = {{"vxl_Script_x", 1, false}};
    Script_SetTable(slots, 1);
    uint8_t body[12];
    // A count of 2, then the unit indices 0 and 1 in running order.
    WriteLE32(body, 2);
    WriteLE32(body + 4, 0);
    WriteLE32(body + 8, 1);
    CChunk glob;
    glob.data = body;
    glob.size = sizeof body;
    ASSERT_TRUE(Glob_LoadChunk(glob));
    g_globalRuns.clear();
    g_roomState = -1;
    // The query reads the variable afresh on each call, so the change made by the first unit is
    // seen before the second would start.
    Script_SetRoomStateQuery([] { return g_roomState; });
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_globalRuns, std::vector<KZObjectBase*>{global}); // the second one did not run
    EXPECT_EQ(Script_GetGlobalScriptCount(), 2);
    // The slot is named vxl_Script_x and the unit vxl_GlobalScript_b: the names play no part in
    // the binding.
    EXPECT_EQ(Script_Get(0)->entry, &g_globalUnits[1]); // linked by unit index
    ASSERT_NE(JS_GetFunctionPrototype(), nullptr);
    EXPECT_STREQ(JS_GetFunctionPrototype()->className, "[[Method]]");
    Script_SetRoomStateQuery(nullptr);
    Script_Free();
    WriteLE32(body, 0);
    // A count of zero has no unit indices after it, so the chunk is just the 4-byte count.
    glob.size = 4;
    Glob_LoadChunk(glob);
}

} // namespace
