// Asset lookup over every asset kind: the search order across kinds, names of built-ins and
// scripts, the kinds a module installs when it lands, the handle validity tests, the tag-name
// argument lists, and is_instanceof along a prototype chain.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/code/ContractFixture.h"
#include "function/BuiltinCall.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Types.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/VertexBuffer.h"
#include "runner/debug/DebugRef.h"
#include "runner/graphics/Surface.h"
#include "runner/room/RoomTable.h"

namespace {

// A stand-in asset kind: a fixed table of names, slot 1 empty.
template <int Kind> struct FakeKind {
    static const char* Name(int32_t i)
    {
        static const char* const names[] = {"shared", nullptr, Kind == 0 ? "obj_only" : "spr_only",
                                            Kind == 3 ? "scr_and_room" : Kind == 0 ? "obj_3" : "spr_3"};
        return i >= 0 && i < 4 ? names[i] : nullptr;
    }
    static int32_t Find(const char* n)
    {
        for (int32_t i = 0; i < 4; ++i)
            if (Name(i) && std::strcmp(Name(i), n) == 0) return i;
        return -1;
    }
    static bool Exists(int32_t i) { return Name(i) != nullptr; }
    static void List(std::vector<int32_t>& out)
    {
        for (int32_t i = 0; i < 4; ++i)
            if (Exists(i)) out.push_back(i);
    }
    static AssetKind Lookups() { return {Find, Exists, Name, List}; }
};

int32_t g_buffers = 0;

class AssetLookupTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Code_Function_Free();
        Math_RegisterBuiltins();
        Resource_RegisterBuiltins();
        Asset_SetKind(ASSET_OBJECT, FakeKind<0>::Lookups());
        Asset_SetKind(ASSET_SPRITE, FakeKind<1>::Lookups());
        Asset_SetKind(ASSET_ROOM, FakeKind<3>::Lookups());
        static const ScriptSlotDesc scripts[] = {{"scr_and_room", 0, false}, {nullptr, 0, true}};
        Script_SetTable(scripts, 2);
    }
    void TearDown() override
    {
        Asset_ResetKinds();
        Handle_SetSlotCount(0x8000001, nullptr);
        ContractTest::TearDown();
    }
    static std::string Name(int32_t index, int32_t type)
    {
        const char* n = Asset_GetName(index, type);
        return n ? n : "<null>";
    }
};

// Objects before sprites, scripts before built-ins before rooms; exact names only.
TEST_F(AssetLookupTest, FindByNameSearchesTheKindsInOrder)
{
    const struct {
        const char* name;
        int32_t index, type;
    } cases[] = {{"shared", 0, ASSET_OBJECT},     {"spr_only", 2, ASSET_SPRITE},      {"obj_only", 2, ASSET_OBJECT},
                 {"scr_and_room", 100000, ASSET_SCRIPT}, {"is_bool", 0, ASSET_SCRIPT}, {"Shared", -1, -1},
                 {"", -1, -1},                    {"sprite_exists", 178, ASSET_SCRIPT}};
    for (const auto& c : cases) {
        int32_t type = -1;
        EXPECT_EQ(Asset_FindIndexByName(c.name, &type), c.index) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    EXPECT_EQ(Asset_FindIndexOfType("shared", ASSET_SPRITE), 0);
    EXPECT_EQ(Asset_FindIndexOfType("scr_and_room", ASSET_ROOM), 3);
    RValue ref;
    EXPECT_TRUE(Asset_GetRefByName("spr_only", &ref));
    EXPECT_EQ(uint64_t(ref.v64), (uint64_t(0x1000001) << 32) | 2u);
    EXPECT_FALSE(Asset_GetRefByName("nothing", &ref));
    EXPECT_EQ(ref.Kind(), uint32_t(VALUE_REAL));
}

// Script numbers from 100000; built-ins by registry index from 0 (never a negative index); empty
// slots and kinds without names give null.
TEST_F(AssetLookupTest, NamesOfAssetsScriptsAndBuiltins)
{
    EXPECT_EQ(Name(42, ASSET_SCRIPT), g_BuiltinFunctions[42].name);
    EXPECT_EQ(Name(0, ASSET_SCRIPT), "is_bool");
    EXPECT_EQ(Name(-5, ASSET_SCRIPT), "<null>");
    EXPECT_EQ(Name(g_BuiltinFunctionCount, ASSET_SCRIPT), "<null>");
    EXPECT_EQ(Name(100000, ASSET_SCRIPT), "scr_and_room");
    EXPECT_EQ(Name(100001, ASSET_SCRIPT), "<null>");
    EXPECT_EQ(Name(1, ASSET_SPRITE), "<null>");
    EXPECT_EQ(Name(2, ASSET_SPRITE), "spr_only");
    EXPECT_EQ(Name(0, ASSET_TILEMAP), "<null>");
    EXPECT_EQ(Name(0, ASSET_FONT), "<null>");
    EXPECT_EQ(Name(0, 99), "<null>");
    const char* typeNames[] = {"object", "sprite", "sound", "room", "path", "script", "font", "timeline",
                               "shader", "sequence", "animation curve", "particle system", "unknown", "tile set"};
    for (int32_t t = 0; t < 14; ++t) EXPECT_STREQ(Asset_GetTypeName(t), typeNames[t]);
    EXPECT_STREQ(Asset_GetTypeName(-1), "unknown");
    RValue v;
    v.kind = VALUE_REF;
    v.v64 = int64_t((uint64_t(0x100000D) << 32) | 3u);
    int32_t type = -1;
    EXPECT_EQ(AssetRef_GetType(&v, &type), v.v64);
    EXPECT_EQ(type, 13);
    v.v64 = int64_t((uint64_t(0x4000001) << 32) | 3u);
    type = -1;
    EXPECT_EQ(AssetRef_GetType(&v, &type), -1);
    EXPECT_EQ(type, -1);
}

TEST_F(AssetLookupTest, IdsOfAnInstalledKind)
{
    RValue ids = CallBuiltin("asset_get_ids", {Real(1)});
    ASSERT_EQ(ids.arr->length, 3);
    EXPECT_EQ(uint64_t(ids.arr->items[2].v64), (uint64_t(0x1000001) << 32) | 3u);
    EXPECT_EQ(CallBuiltin("asset_get_ids", {Real(ASSET_SOUND)}).arr->length, 0);
    Asset_ResetKinds(); // the runner's own kinds again: no sprites
    EXPECT_EQ(CallBuiltin("asset_get_ids", {Real(1)}).arr->length, 0);
}

// A slot count installed for a kind bounds its handles from above only.
TEST_F(AssetLookupTest, HandleValidityBySlotCount)
{
    g_buffers = 0;
    Handle_SetSlotCount(0x8000001, [] { return g_buffers; });
    EXPECT_FALSE(Handle_IsValid(0x8000001, 0));
    g_buffers = 3;
    EXPECT_TRUE(Handle_IsValid(0x8000001, 2));
    EXPECT_FALSE(Handle_IsValid(0x8000001, 3));
    EXPECT_TRUE(Handle_IsValid(0x8000001, -2));
    EXPECT_TRUE(Handle_IsValid(0x8000006, 12345)); // layers: always
    EXPECT_FALSE(Handle_IsValid(0x2000002, 0));     // no data-structure module: no ds_map
    EXPECT_TRUE(Handle_IsValid(0x1000001, 2));
    EXPECT_FALSE(Handle_IsValid(0x1000001, 1));
    RValue h = CallBuiltin("handle_parse", {Str("ref buffer 2")});
    EXPECT_EQ(uint64_t(h.v64), (uint64_t(0x8000001) << 32) | 2u);
    h = CallBuiltin("handle_parse", {Str("ref sprite shared")}); // sprite 0, though object 0 comes first
    EXPECT_EQ(uint64_t(h.v64), (uint64_t(0x1000001) << 32) | 0u);
}

// Instance handles name ids from 100000 up to, not including, the id counter, which holds the last
// id given out: the newest instance's id parses to no instance, as any id above it does.
TEST_F(AssetLookupTest, InstanceHandlesStopBelowTheIdCounter)
{
    const uint32_t saved = Room_GetNextInstanceId();
    Room_SetNextInstanceId(100005);
    const struct {
        const char* text;
        int32_t index;
    } cases[] = {{"ref instance 100000", 100000}, {"ref instance 100004", 100004}, {"ref instance 100005", -4},
                 {"ref instance 100006", -4},     {"ref instance 99999", -4},    {"ref instance -4", -4}};
    for (const auto& c : cases) {
        RValue h = CallBuiltin("handle_parse", {Str(c.text)});
        EXPECT_EQ(uint64_t(h.v64), (uint64_t(0x4000001) << 32) | uint32_t(c.index)) << c.text;
    }
    Room_SetNextInstanceId(saved);
}

// Without an installed count, buffers, vertex buffers, surfaces and debug references are counted
// by their own tables: a handle to a buffer that exists parses back to it.
TEST_F(AssetLookupTest, HandleValidityByTheModulesOwnTables)
{
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    const std::string text = "ref buffer " + std::to_string(buffer);
    RValue h = CallBuiltin("handle_parse", {Str(text.c_str())});
    EXPECT_EQ(uint64_t(h.v64), (uint64_t(0x8000001) << 32) | uint32_t(buffer));
    EXPECT_TRUE(Handle_IsValid(0x8000001, Buffer_TableLength() - 1));
    EXPECT_FALSE(Handle_IsValid(0x8000001, Buffer_TableLength()));
    Buffer_FreeTable(); // the table as a fresh run has it
    const struct {
        int64_t tag;
        int32_t slots;
    } kinds[] = {{0x8000002, int32_t(g_VertexBufferCount)}, {0x8000004, Surface_NextId()}, {0x4000002, DbgRef_Count()}};
    for (const auto& k : kinds) {
        EXPECT_FALSE(Handle_IsValid(k.tag, k.slots)) << std::hex << k.tag;
        EXPECT_TRUE(Handle_IsValid(k.tag, k.slots - 1)) << std::hex << k.tag;
    }
}

TEST_F(AssetLookupTest, TagNameArguments)
{
    std::vector<std::string> names;
    RValue list = ArrayOf({Str("a"), Real(3), Str("b")});
    ASSERT_TRUE(Tag_ParseNameArgs(&list, 0, "asset_add_tags", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    RValue one = Str("solo");
    ASSERT_TRUE(Tag_ParseNameArgs(&one, 0, "asset_add_tags", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"solo"}));
    RValue number = Real(1);
    EXPECT_FALSE(Tag_ParseNameArgs(&number, 0, "asset_add_tags", &names));
    EXPECT_TRUE(names.empty());
}

// is_instanceof walks the prototype chain from the struct's prototype: a struct made by a
// constructor that inherits from a base is an instance of both; the struct's own class is not.
TEST_F(AssetLookupTest, InstanceofAlongThePrototypeChain)
{
    static const ScriptSlotDesc scripts[] = {{"Base", 0, false}, {"Child", 1, false}};
    Script_SetTable(scripts, 2);
    RValue value;
    KZObjectBase* s = VM_NewStruct(&value);
    KZObjectBase* childStatic = NewStruct();
    KZObjectBase* baseStatic = NewStruct();
    childStatic->className = "Child";
    baseStatic->className = "vxl_Script_Base";
    s->className = "Own";
    s->prototype = childStatic;
    childStatic->prototype = baseStatic;
    EXPECT_EQ(CallBuiltin("is_instanceof", {value, Real(100000)}).val, 1.0);
    EXPECT_EQ(CallBuiltin("is_instanceof", {value, Real(100001)}).val, 1.0);
    const RValue className = CallBuiltin("instanceof", {value});
    EXPECT_STREQ(RValue_StringOrEmpty(&className), "Child");
    EXPECT_EQ(CallBuiltin("is_instanceof", {Real(5), Real(100000)}).val, 0.0);
    EXPECT_EQ(CallBuiltin("is_instanceof", {value, Real(-1)}).val, 0.0);
    EXPECT_EQ(CallBuiltin("is_instanceof", {value, Real(-5)}).val, 0.0);
    // A constructor that is neither a method nor a number is reported as the second argument.
    EXPECT_EQ(ThrownMessage([&] { CallBuiltin("is_instanceof", {value, Str("Base")}); }),
              "is_instanceof argument 2 incorrect type (string) expecting a Number (KZGI32)");
}

} // namespace
