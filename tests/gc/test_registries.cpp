/*
 * Checks the runner's two name registries: variable names to slot numbers, and function names to
 * indices. The variable tests share a fixture that installs a three-name built-in lookup and
 * resets the tables before each test, so expected ids can be written as literals. The function
 * test works on one global table, so it empties that table first and clears both it and the
 * resolvers at the end. In both registries the numeric range tells where a name was resolved.
 */
#include "runner/code/Code_Function.h"
#include "runner/gc/VariableNames.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// The position is the id the tests expect, so reordering breaks them: "depth" must stay at 2.
const char* kBuiltins[] = {"x", "y", "depth"};
int32_t FindBuiltin(const char* n)
{
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(kBuiltins[i], n) == 0) return i;
    return -1;
}
const char* BuiltinName(int32_t i) { return i >= 0 && i < 3 ? kBuiltins[i] : nullptr; }

struct VariableRegistry : ::testing::Test {
    void SetUp() override
    {
        Variable_SetBuiltinLookup({FindBuiltin, BuiltinName});
        Variable_SetTableMode(true);
        // Small enough that the 200 names added later force the tables to grow.
        Variable_InitNameTables(2, 2);
    }
};
} // namespace

TEST_F(VariableRegistry, IdsAreStableAndBuiltinsKeepTheirIndex)
{
    EXPECT_EQ(Variable_GetOrAddSlot("alpha"), 100000);
    EXPECT_EQ(Variable_GetOrAddSlot("beta"), 100001);
    EXPECT_EQ(Variable_GetOrAddSlot("alpha"), 100000);
    EXPECT_EQ(Variable_GetOrAddSlot("depth"), 2);
    EXPECT_EQ(Variable_FindSlot("gamma"), -1);
    EXPECT_EQ(Variable_FindSlotOrBuiltIn(nullptr, "y"), 1);
    EXPECT_STREQ(Variable_GetName(100001), "beta");
    EXPECT_STREQ(Variable_GetName(100077), "<unknown variable>");
    // 9 is below 100000, so it is looked up as a built-in; BuiltinName returns null for it and the
    // placeholder text comes back.
    EXPECT_STREQ(Variable_GetName(9), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetName(2), "depth");
    // Growth of the instance-variable table past its initial capacity keeps earlier names.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Variable_GetOrAddSlot(("v" + std::to_string(i)).c_str()), 100002 + i);
    EXPECT_STREQ(Variable_GetName(100000), "alpha");
    // "alpha" and "beta" took the first two ids, so v199 is 100002 + 199 = 100201.
    EXPECT_STREQ(Variable_GetName(100201), "v199");
    EXPECT_EQ(Variable_FindSlotByKind("alpha", 0), 100000);
    EXPECT_EQ(Variable_FindSlotByKind("alpha", 3), -1);
}

TEST_F(VariableRegistry, LoadResolvesGlobalsFirstAndRegisteredNamesByName)
{
    Variable_AddGlobalName("score");
    Variable_AddGlobalName("lives");
    // "lives" was the second global added, hence index 1; "hp" is no global and gets the first
    // instance id.
    EXPECT_EQ(Variable_GetOrAddSlotForLoad("lives"), 1);
    EXPECT_EQ(Variable_GetOrAddSlotForLoad("hp"), 100000);
    Variable_RegisterName("late", 123456);
    EXPECT_EQ(Variable_FindSlot("late"), 123456);
    EXPECT_STREQ(Variable_GetName(123456), "late");
}

TEST_F(VariableRegistry, ListModeNumbersInOrder)
{
    // Overrides the table mode chosen in SetUp.
    Variable_SetTableMode(false);
    EXPECT_EQ(Variable_GetOrAddSlotList("first"), 100000);
    EXPECT_EQ(Variable_GetOrAddSlotList("second"), 100001);
    EXPECT_EQ(Variable_GetOrAddSlotList("second"), 100001);
    EXPECT_EQ(Variable_GetOrAddSlotList("x"), 0);
    EXPECT_STREQ(Variable_GetName(100001), "second");
}

namespace {
int g_calls = 0;
void RoutineA(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_calls += 1; }
void RoutineB(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_calls += 100; }
int32_t ScriptFind(const char* n) { return std::strcmp(n, "scr_shadow") == 0 ? 7 : -1; }
// Also claims "scr_shadow", so that name exists as script, extension and built-in at once.
int32_t ExtFind(const char* n) { return std::strcmp(n, "ext_fn") == 0 || std::strcmp(n, "scr_shadow") == 0 ? 3 : -1; }
} // namespace

TEST(FunctionRegistry, ResolutionOrderDuplicatesAndGrowth)
{
    Code_Function_Free();
    Code_Function_SetResolvers(ScriptFind, ExtFind);
    Code_Function_Add("dup", RoutineA, 1, true);
    Code_Function_Add("dup", RoutineA, 2, false);
    Code_Function_Add("scr_shadow", RoutineA, -1, true);
    // Static, so the pointers passed to the table stay valid after the test body returns.
    static std::string names[600];
    for (int i = 0; i < 600; ++i) {
        names[i] = "fn" + std::to_string(i);
        Code_Function_Add(names[i].c_str(), RoutineA, 0, true);
    }
    EXPECT_EQ(g_BuiltinFunctionCapacity, 1000);
    int32_t idx = 99;
    EXPECT_TRUE(Code_Function_Find("dup", &idx));
    EXPECT_EQ(idx, 0);
    EXPECT_TRUE(Code_Function_Find("scr_shadow", &idx));
    // 100000 + 7 from ScriptFind: the script wins over the extension and the built-in entry.
    EXPECT_EQ(idx, 100007);
    EXPECT_TRUE(Code_Function_Find("ext_fn", &idx));
    EXPECT_EQ(idx, 500003);
    EXPECT_TRUE(Code_Function_Find("fn599", &idx));
    // Three entries precede the loop, so fn599 sits at 3 + 599.
    EXPECT_EQ(idx, 602);
    EXPECT_FALSE(Code_Function_Find("", &idx));
    // idx held 602 before, so a failed lookup overwrites it with -1.
    EXPECT_EQ(idx, -1);
    EXPECT_FALSE(Code_Function_Find(nullptr, &idx));
    EXPECT_FALSE(Code_Function_Find("missing", &idx));
    EXPECT_EQ(idx, -1);

    Code_Function_Replace("dup", RoutineB);
    Code_Function_Replace("nope", RoutineB);
    const char* name = "unchanged";
    BuiltinRoutine r = nullptr;
    int32_t argc = -7;
    // Entry 1 is the second "dup": replacing by name changed only the first.
    Code_Function_GetInfo(1, &name, &r, &argc);
    EXPECT_EQ(r, RoutineA);
    EXPECT_EQ(argc, 2);
    Code_Function_GetInfo(0, &name, &r, &argc);
    EXPECT_EQ(r, RoutineB);
    name = "unchanged";
    // One past the last entry: the outputs are left untouched.
    Code_Function_GetInfo(g_BuiltinFunctionCount, &name, &r, &argc);
    EXPECT_STREQ(name, "unchanged");
    Code_Function_Free();
    EXPECT_EQ(g_BuiltinFunctionCount, 0);
    Code_Function_SetResolvers(nullptr, nullptr);
}
