// Compiled-code link and name resolution: FUNC and VARI reference chains patched in a data image,
// the checks that keep a bad file from writing outside the image, the link's reference records,
// and the function name lookup order.
#include <cstdio>
#include <cstring>

#include "ContractFixture.h"
#include "runner/datafile/DataImage.h"

namespace {

void Noop(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// A data image of 512 bytes: "FORM" at 0, names from 400 on, code words wherever a test puts them.
class LinkTest : public ContractTest {
protected:
    std::vector<uint8_t> image = std::vector<uint8_t>(512, 0);
    std::vector<uint8_t> chunkBytes;
    CChunk chunk;

    void SetUp() override
    {
        ContractTest::SetUp();
        std::memcpy(image.data(), "FORM", 4);
        PutName(400, "point_distance");
        PutName(420, "missing_fn");
        PutName(440, "hp");
        Code_Function_Add("show_debug_message", Noop, -1, false);
        Code_Function_Add("point_distance", Noop, 4, false); // index 1
    }
    void TearDown() override
    {
        DataImage_Clear();
        Link_SetFatalHandler(nullptr);
        ContractTest::TearDown();
    }
    void PutName(uint32_t at, const char* name) { std::memcpy(image.data() + at, name, std::strlen(name) + 1); }
    void Put(uint32_t at, uint32_t v) { WriteLE32(image.data() + at, v); }
    uint32_t Word(uint32_t at) const { return ReadLE32(DataImage_Start() + at); }
    void Words(std::initializer_list<uint32_t> words)
    {
        chunkBytes.clear();
        for (uint32_t w : words) {
            chunkBytes.resize(chunkBytes.size() + 4);
            WriteLE32(chunkBytes.data() + chunkBytes.size() - 4, w);
        }
        chunk = CChunk();
        chunk.data = chunkBytes.data();
        chunk.size = uint32_t(chunkBytes.size());
    }
    // The first 400 bytes stand for the byte code (the only bytes chains may patch); names follow.
    void Load()
    {
        DataImage_Set(image.data(), uint32_t(image.size()), false);
        DataImage_SetCodeBlocks({{0, 400}});
    }
};

TEST_F(LinkTest, FunctionChainNewFormatWithScriptConstantAndBackwardLinks)
{
    // Three uses: operand words at 48 (instruction low half 0xFFF5), 24 (before it) and 72.
    Put(44, 0x1234FFF5);
    Put(48, uint32_t(-24));
    Put(20, 0x0000D900);
    Put(24, 48);
    Put(68, 0x0000D900);
    Put(72, 0xDEAD);
    Load();
    Words({1, 400, 3, 48});
    ASSERT_TRUE(Functions_Resolve(chunk, true));
    EXPECT_EQ(Word(48), 0x05000001u);
    EXPECT_EQ(Word(24), 1u);
    EXPECT_EQ(Word(72), 1u);
    EXPECT_EQ(Word(44), 0x1234FFF5u); // instructions untouched
}

TEST_F(LinkTest, FunctionChainOldFormat)
{
    // Positions address the instruction word; the operand is 4 bytes on; no script constants.
    Put(100, 0x0000FFF5);
    Put(104, uint32_t(-60));
    Put(40, 0);
    Put(44, 0x77);
    Load();
    Words({400, 2, 100});
    ASSERT_TRUE(Functions_Resolve(chunk, false));
    EXPECT_EQ(Word(104), 1u);
    EXPECT_EQ(Word(44), 1u);
}

TEST_F(LinkTest, BadChainsAreErrorsNotWrites)
{
    const struct {
        const char* what;
        std::initializer_list<uint32_t> func;
    } cases[] = {
        {"first use past the image", {1, 400, 1, 600}},
        {"chain leads past the image", {1, 400, 2, 48}},
        {"use count no file can hold", {1, 400, 0x40000000, 48}},
        {"name outside the image", {1, 9000, 1, 48}},
        {"entries past the chunk", {5, 400, 1, 48}},
        {"operand at the very start", {1, 400, 1, 0}},
        {"use in the names, outside the byte code", {1, 400, 1, 404}},
        {"use off a whole word of the byte code", {1, 400, 1, 50}},
    };
    for (const auto& c : cases) {
        image.assign(512, 0);
        std::memcpy(image.data(), "FORM", 4);
        PutName(400, "point_distance");
        Put(48, 10000); // next use far outside
        Load();
        std::vector<uint8_t> before(DataImage_Start(), DataImage_Start() + DataImage_Size());
        Words(c.func);
        EXPECT_FALSE(Functions_Resolve(chunk, true)) << c.what;
        if (std::string(c.what) != "chain leads past the image") {
            EXPECT_EQ(std::vector<uint8_t>(DataImage_Start(), DataImage_Start() + DataImage_Size()), before) << c.what;
        }
    }
}

TEST_F(LinkTest, MissingFunctionIsFatal)
{
    Load();
    Words({1, 420, 1, 48});
    Exceptions_SetGameLoaded(false);
    Exceptions_SetErrorDisplay([](const char* text, bool) { std::fprintf(stderr, "%s", text); });
    EXPECT_EXIT(Functions_Resolve(chunk, true), ::testing::ExitedWithCode(1),
                "Error on load\nUnable to find function missing_fn\n");
}

TEST_F(LinkTest, VariableChainsKeepTheKindBits)
{
    // New format: head {globals 0, instances 0 -> 2, locals 7}, one entry, operand low 28 bits link.
    Put(200, 0);
    Put(204, 0xA0000000u | (uint32_t(-120) & 0x0FFFFFFF)); // next use at 80 (backwards)
    Put(80, 0);
    Put(84, 0x58000000u);
    Load();
    Words({0, 0, 7, 440, 0, 0, 2, 200, 0});
    ASSERT_TRUE(Variables_Resolve(chunk, true));
    int32_t slot = Variable_FindSlot("hp");
    ASSERT_GE(slot, kVariableFirstUserId);
    // The top five bits stay as they were (bit 27 is shared with the link offset's sign).
    EXPECT_EQ(Word(204), ((0xA0000000u | (uint32_t(-120) & 0x0FFFFFFF)) & 0xF8000000u) | (uint32_t(slot) & 0x07FFFFFF));
    EXPECT_EQ(Word(84), 0x58000000u | (uint32_t(slot) & 0x07FFFFFF));
    EXPECT_EQ(Link_GetVariInstanceCount(), 2);
    EXPECT_EQ(Link_GetVariMaxLocals(), 7);

    // Old format: 12-byte entries, low 29 bits link.
    Put(300, 0);
    Put(304, 0x20000000u | 0);
    Load();
    Words({440, 1, 300, 440, 0, 0, 0, 0}); // two whole entries and 8 spare bytes
    ASSERT_TRUE(Variables_Resolve(chunk, false));
    EXPECT_EQ(Word(304) & 0xF8000000u, 0x20000000u);

    // A chain that leaves the image fails without writing outside it.
    Load();
    Words({0, 0, 0, 440, 0, 0, 1, 508, 0});
    EXPECT_FALSE(Variables_Resolve(chunk, true));

    // More globals announced than entries fit: corrupt, refused before the registry is sized.
    Words({0x3B000000, 0, 0, 440, 0, 0, 0, 0, 0});
    EXPECT_FALSE(Variables_Resolve(chunk, true));

    // A chunk of 31 bytes clears the registry and loads nothing.
    Words({0, 0, 0, 440, 0, 0, 0, 0});
    chunk.size = 31;
    EXPECT_FALSE(Variables_Resolve(chunk, true));
    EXPECT_EQ(Variable_FindSlot("hp"), -1);
}

int32_t ExtensionFind(const char* name) { return std::strcmp(name, "ext_fn") == 0 || std::strcmp(name, "shadowed") == 0 ? 3 : -1; }
int32_t ScriptFind(const char* name) { return Script_FindIndex(name); }

TEST_F(LinkTest, LookupOrderScriptExtensionBuiltin)
{
    Code_Function_Add("shadowed", Noop, 0, false);
    ScriptSlotDesc slots[] = {{"point_distance", 0, false}};
    Script_SetTable(slots, 1);
    Code_Function_SetResolvers(ScriptFind, ExtensionFind);
    int32_t index = -2;
    EXPECT_TRUE(Code_Function_Find("point_distance", &index));
    EXPECT_EQ(index, kFunctionIndexScript + 0);
    EXPECT_TRUE(Code_Function_Find("shadowed", &index));
    EXPECT_EQ(index, kFunctionIndexExtension + 3);
    EXPECT_TRUE(Code_Function_Find("show_debug_message", &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Code_Function_Find("nothing", &index));
    EXPECT_EQ(index, -1);
}

TEST_F(LinkTest, FiveHundredFirstBuiltinKeepsEarlierIndices)
{
    std::vector<std::string> names;
    for (int i = 0; i < 520; ++i) names.push_back("fn_" + std::to_string(i));
    for (const auto& n : names) Code_Function_Add(n.c_str(), Noop, 0, false);
    for (int i : {0, 497, 498, 517}) {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(names[i].c_str(), &index));
        EXPECT_EQ(index, i + 2);
        EXPECT_STREQ(g_BuiltinFunctions[i + 2].name, names[i].c_str());
    }
    EXPECT_EQ(g_BuiltinFunctionCapacity, 1000);
}

// The game's side of the link: reference records and units.
FunctionRef g_fnShow = {"show_debug_message", -7};
FunctionRef g_fnScript = {"point_distance", -7};
FunctionRef g_fnNone = {"no_such_function", 5};
FunctionRef* g_functions[] = {&g_fnShow, &g_fnScript, &g_fnNone, nullptr};
VariableRef g_varGlobal = {"score", -1};
VariableRef g_varInstance = {"hp", -1};
VariableRef* g_variables[] = {&g_varGlobal, &g_varInstance, nullptr};
FunctionRef g_unitSelf = {"point_distance", -1};
ScriptTraceFrame* g_gameTraceHead = nullptr;
CompiledFunctionEntry g_linkUnits[] = {
    {"point_distance", reinterpret_cast<void*>(&Noop), &g_unitSelf},
    {"vxl_Object_obj_player_Step_0", reinterpret_cast<void*>(&Noop), nullptr},
};

TEST_F(LinkTest, LinkRecordsAreResolvedByName)
{
    ScriptSlotDesc slots[] = {{"point_distance", 0, false}};
    Script_SetTable(slots, 1);
    CompiledCodeLink_Register([](CompiledCodeLink* link) {
        link->globalVariableCount = 1;
        link->instanceVariableCount = 8;
        link->unitCount = 2;
        link->units = g_linkUnits;
        link->functions = g_functions;
        link->variables = g_variables;
        link->traceHead = &g_gameTraceHead;
    });
    CompiledCodeLink_Create();
    Link_PrepareVariables();
    Link_Resolve();
    EXPECT_EQ(g_fnShow.index, 0);
    EXPECT_EQ(g_fnScript.index, kFunctionIndexScript); // scripts are looked up first
    EXPECT_EQ(g_fnNone.index, -1);
    EXPECT_EQ(g_unitSelf.index, kFunctionIndexScript);
    EXPECT_EQ(g_varGlobal.slot, Variable_FindSlot("score"));
    EXPECT_GE(g_varInstance.slot, kVariableFirstUserId);
    // The trace head now lives in the game's variable.
    {
        ScriptTraceScope t("vxl_Script_x", 1);
        EXPECT_EQ(g_gameTraceHead, &t.frame);
    }
    EXPECT_EQ(g_gameTraceHead, nullptr);
    CompiledCodeLink_Free();
    ScriptTraceFrame f;
    ScriptTraceFrame_Push(&f, "own", 1);
    EXPECT_EQ(g_gameTraceHead, nullptr);
    ScriptTraceFrame_Pop(&f);
}

// Compiled units name their instance variables by name only. Each name must end with the id the
// runtime's own lookups by name give it (the variable built-ins, struct fields, names registered while
// the data file loaded), its name must read back from that id, and a name registered later must not
// be handed an id a unit already uses.
VariableRef g_sharedGlobal = {"score", -1};
VariableRef g_sharedHp = {"hp", -1}, g_sharedHpAgain = {"hp", -1}, g_sharedRadius = {"raio_base", -1};
VariableRef* g_sharedVariables[] = {&g_sharedGlobal, &g_sharedHp, &g_sharedRadius, &g_sharedHpAgain, nullptr};

TEST_F(LinkTest, InstanceVariablesTakeTheIdsTheRuntimeLooksUpByName)
{
    CompiledCodeLink_Register([](CompiledCodeLink* link) {
        link->globalVariableCount = 1;
        link->instanceVariableCount = 3;
        link->variables = g_sharedVariables;
    });
    CompiledCodeLink_Create();
    Link_PrepareVariables();
    // Registered while the chunks load (a field of a creation struct, say), before the link resolves.
    const int32_t radius = Variable_GetOrAddSlot("raio_base");
    Link_Resolve();
    EXPECT_EQ(g_sharedRadius.slot, radius);
    EXPECT_EQ(g_sharedHp.slot, g_sharedHpAgain.slot);
    for (VariableRef* ref : {&g_sharedHp, &g_sharedRadius}) {
        EXPECT_GE(ref->slot, kVariableFirstUserId) << ref->name;
        EXPECT_EQ(Variable_FindSlot(ref->name), ref->slot) << ref->name;
        EXPECT_EQ(Variable_GetOrAddSlot(ref->name), ref->slot) << ref->name;
        EXPECT_STREQ(Variable_GetName(ref->slot), ref->name);
    }
    EXPECT_NE(g_sharedHp.slot, g_sharedRadius.slot);
    const int32_t later = Variable_GetOrAddSlot("pontos");
    for (VariableRef* ref : {&g_sharedGlobal, &g_sharedHp, &g_sharedRadius}) EXPECT_NE(later, ref->slot) << ref->name;
    EXPECT_STREQ(Variable_GetName(later), "pontos");
    CompiledCodeLink_Free();
}

} // namespace
