// The built-in tables of the six script-library modules: row counts and first rows (the indices
// scripts and compiled code see), one registry name per row across all tables, the rows without a
// built-in yet raising their own "not implemented" error with a routine of their own, and the
// miscellaneous registrar adding the flex-panel rows first.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/code/ContractFixture.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/FunctionTable.h"

namespace {

void WrittenRow(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
constexpr BuiltinRow kMechanismRows[] = {
    {"test_unwritten_a", kNotImplemented, 0},
    {"test_written", WrittenRow, 0},
    {"test_unwritten_b", kNotImplemented, 1},
};

class TablesTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Code_Function_Free();
    }
    // Registers one module and returns its first index.
    static int32_t Add(void (*registrar)())
    {
        const int32_t first = g_BuiltinFunctionCount;
        registrar();
        return first;
    }
};

TEST_F(TablesTest, EachModuleHasItsRowCountAndFirstRow)
{
    const struct {
        void (*registrar)();
        int32_t count;
        const char* first;
        const char* last;
    } modules[] = {
        {Game_RegisterBuiltins, 99, "move_random", "scheduler_resolution_get"},
        {Math_RegisterBuiltins, 178, "is_bool", "weak_ref_any_alive"},
        {Graphics_RegisterBuiltins, 314, "display_get_width", "sprite_get_info"},
        {File_RegisterBuiltins, 70, "file_bin_open", "load_csv"},
        {Resource_RegisterBuiltins, 192, "sprite_exists", "tag_get_assets"},
        {FlexPanel_RegisterFunctions, 66, "flexpanel_create_node", "flexpanel_node_style_set_width"},
    };
    for (const auto& m : modules) {
        const int32_t first = Add(m.registrar);
        EXPECT_EQ(g_BuiltinFunctionCount - first, m.count) << m.first;
        EXPECT_STREQ(g_BuiltinFunctions[first].name, m.first);
        EXPECT_STREQ(g_BuiltinFunctions[g_BuiltinFunctionCount - 1].name, m.last);
    }
    // The miscellaneous registrar: the flex-panel rows, then its own 115 from event_inherited.
    const int32_t misc = Add(Misc_RegisterBuiltins);
    EXPECT_EQ(g_BuiltinFunctionCount - misc, 66 + 115);
    EXPECT_STREQ(g_BuiltinFunctions[misc].name, "flexpanel_create_node");
    EXPECT_STREQ(g_BuiltinFunctions[misc + 66].name, "event_inherited");
    EXPECT_STREQ(g_BuiltinFunctions[g_BuiltinFunctionCount - 1].name, "extension_get_option_value");
}

// Every name is registered once across the six tables: a name found twice would leave its second
// row unreachable by name.
TEST_F(TablesTest, NamesAreUniqueAcrossTheModules)
{
    for (auto* r : {Game_RegisterBuiltins, Math_RegisterBuiltins, Graphics_RegisterBuiltins, File_RegisterBuiltins,
                    Resource_RegisterBuiltins, Misc_RegisterBuiltins})
        r();
    EXPECT_EQ(g_BuiltinFunctionCount, 99 + 178 + 314 + 70 + 192 + 66 + 115);
    std::set<std::string> names;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        EXPECT_TRUE(names.insert(g_BuiltinFunctions[i].name).second) << g_BuiltinFunctions[i].name;
}

// Both spellings of a name share the built-in's routine; a row without a built-in has a routine of
// its own that raises "<name>() is not implemented yet".
TEST_F(TablesTest, SharedRoutinesAndUnwrittenRows)
{
    Math_RegisterBuiltins();
    Graphics_RegisterBuiltins();
    auto routine = [](const char* name) {
        int32_t i = -1;
        EXPECT_TRUE(Code_Function_Find(name, &i)) << name;
        return i >= 0 ? g_BuiltinFunctions[i].routine : nullptr;
    };
    EXPECT_EQ(routine("array_length"), routine("array_length_1d"));
    EXPECT_EQ(routine("randomize"), routine("randomise"));
    EXPECT_EQ(routine("dot_product_normalised"), routine("dot_product_normalized"));
    EXPECT_EQ(routine("window_minimise"), routine("window_minimize"));
    EXPECT_NE(routine("draw_circle"), routine("draw_ellipse"));
    std::set<BuiltinRoutine> seen;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) seen.insert(g_BuiltinFunctions[i].routine);
    EXPECT_GT(seen.size(), size_t(400)); // distinct per unwritten row; shared only by the two spellings

    // The unwritten-row mechanism on a table of its own (the module tables fill their rows over
    // time): each unwritten row raises its own name, a written row keeps its routine.
    const int32_t first = g_BuiltinFunctionCount;
    FunctionTable_Register<kMechanismRows>();
    ASSERT_EQ(g_BuiltinFunctionCount - first, 3);
    EXPECT_EQ(g_BuiltinFunctions[first + 1].routine, &WrittenRow);
    EXPECT_NE(g_BuiltinFunctions[first].routine, g_BuiltinFunctions[first + 2].routine);
    const struct {
        int32_t row;
        std::string message;
    } unwritten[] = {{0, "test_unwritten_a() is not implemented yet"}, {2, "test_unwritten_b() is not implemented yet"}};
    for (const auto& u : unwritten) {
        RValue result;
        EXPECT_EQ(ThrownMessage([&] { g_BuiltinFunctions[first + u.row].routine(result, nullptr, nullptr, 0, nullptr); }),
                  u.message);
    }
}

// The registered argument counts the tables give (informational: the caller's count is passed).
TEST_F(TablesTest, RegisteredArgumentCounts)
{
    Game_RegisterBuiltins();
    Math_RegisterBuiltins();
    Resource_RegisterBuiltins();
    const struct {
        const char* name;
        int32_t argc;
    } counts[] = {{"round", 1},      {"min", -1},          {"array_sort", 2},      {"array_create", -1},
                  {"method", 2},     {"method_call", -1},  {"random_get_seed", 0}, {"instance_create_depth", 4},
                  {"room_goto", 1},  {"asset_get_ids", 1}, {"sprite_set_offset", 3}, {"string_trim", 1},
                  {"@@array_set_owner@@", 1}};
    for (const auto& c : counts) {
        int32_t i = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &i)) << c.name;
        EXPECT_EQ(g_BuiltinFunctions[i].argc, c.argc) << c.name;
    }
}

} // namespace
