// The built-in variable table: registration order, name lookup (hash and text), by-index access,
// the 500-record limit, and the checked helpers that setters use.
#include <cstdio>
#include <map>

#include "ContractFixture.h"
#include "runner/variable/BuiltinVariables.h"

namespace {

// Writes 12 whatever the instance or index, so a 12 in a result shows that the lookup reached this
// getter. SetX accepts a value without storing it, and GetNothing reports success but leaves the
// result alone, which exposes what Variable_BuiltIn_Get puts there beforehand.
bool GetX(CInstance*, int32_t, RValue* out)
{
    RValue_SetReal(out, 12);
    return true;
}
bool SetX(CInstance*, int32_t, const RValue*) { return true; }
bool GetNothing(CInstance*, int32_t, RValue*) { return true; }

// `argument[i] = value` as a setter should do it: the index is checked against the running
// script's argument count before anything is written.
bool SetArgument(CInstance*, int32_t arrayIndex, const RValue* value)
{
    // A plain `argument = value` arrives with kBuiltinNoArrayIndex and is taken as element 0. A
    // null slot means the index was refused and already reported, so nothing is written.
    RValue* slot = BuiltinVariable_ArgumentSlot("argument", arrayIndex == kBuiltinNoArrayIndex ? 0 : arrayIndex);
    if (!slot) return false;
    RValue_Assign(slot, value);
    return true;
}
std::string g_caption;
bool SetCaption(CInstance*, int32_t, const RValue* value)
{
    // A value that is not a string gives null, and g_caption then keeps its earlier text.
    const char* text = BuiltinVariable_StringArg("window_caption", value);
    if (!text) return false;
    g_caption = text;
    return true;
}

std::vector<std::string> g_boxes;
// Borrowed from the test body and read only while RegisterGlobal runs; null means no extra names.
std::vector<std::string>* g_names = nullptr;

// Registration order fixes the indices: x is 0 and phy_nothing 1 here, then RegisterGlobal adds
// argument as 2, window_caption as 3 and the names of g_names from 4 on. Inserting a variable
// shifts the literal indices used in the tests below.
void RegisterInstance()
{
    Variable_BuiltIn_Add("x", GetX, SetX);
    Variable_BuiltIn_Add("phy_nothing", GetNothing, nullptr);
}
void RegisterGlobal()
{
    Variable_BuiltIn_Add("argument", nullptr, SetArgument);
    Variable_BuiltIn_Add("window_caption", nullptr, SetCaption);
    if (g_names)
        for (const std::string& n : *g_names) Variable_BuiltIn_Add(n.c_str(), GetX, nullptr);
}

class BuiltinVariableTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        g_boxes.clear();
        g_names = nullptr;
        // The registrars and the message box must be in place before Init, which fills the table
        // through them. The null group is passed over.
        Variable_BuiltIn_SetMessageBox([](const char* t) { g_boxes.push_back(t); });
        Variable_BuiltIn_SetGroups({RegisterInstance, RegisterGlobal, nullptr});
        Variable_BuiltIn_Init();
    }
    void TearDown() override
    {
        Variable_BuiltIn_Free();
        Variable_BuiltIn_SetGroups({});
        Variable_BuiltIn_SetMessageBox(nullptr);
        g_names = nullptr;
        ContractTest::TearDown();
    }
};

TEST_F(BuiltinVariableTest, LookupAndAccessByIndex)
{
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("never_registered"), -1);
    // The first group registered two variables, so the global ones begin at 2.
    EXPECT_EQ(Variable_BuiltIn_FirstGlobalIndex(), 2);
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(Variable_BuiltIn_Count()), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(1), "phy_nothing");
    // The variable-name registry answers built-in names with their index.
    EXPECT_EQ(Variable_GetOrAddSlot("x"), 0);
    EXPECT_STREQ(Variable_GetName(1), "phy_nothing");

    RValue out;
    EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, 0, kBuiltinNoArrayIndex, &out));
    EXPECT_EQ(out.val, 12);
    // The result still holds 12 from the getter above, so reading unset afterwards shows that a
    // failed get overwrites it.
    EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, 10000, kBuiltinNoArrayIndex, &out));
    EXPECT_EQ(out.kind, uint32_t(VALUE_UNSET));
    EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, -1, 0, &out));
    EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Count(), 0, &out));
    EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, 1, 0, &out)); // returns true without writing
    EXPECT_EQ(out.kind, uint32_t(VALUE_UNSET));
    RValue v;
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, 1, 0, &v)); // read-only
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, 9999, 0, &v));
    EXPECT_TRUE(Variable_BuiltIn_Set(nullptr, 0, 0, &v));
    EXPECT_FALSE(Variable_BuiltIn_IsSettable(1));
}

TEST_F(BuiltinVariableTest, ReinitialisationKeepsIndices)
{
    std::map<std::string, int32_t> first;
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) first[Variable_BuiltIn_GetName(i)] = i;
    Variable_BuiltIn_Free();
    // The lookup must come up empty here; otherwise the comparison below could pass on records
    // left from the first Init.
    EXPECT_EQ(Variable_BuiltIn_Find("x"), -1);
    Variable_BuiltIn_Init();
    for (const auto& [name, index] : first) EXPECT_EQ(Variable_BuiltIn_Find(name.c_str()), index) << name;
}

TEST_F(BuiltinVariableTest, FiveHundredFitTheFiveHundredFirstDoesNot)
{
    // The table holds 500 variables; the fixture's registrar adds 4 of its own before these.
    std::vector<std::string> names;
    // Makes 497 names, var_0 to var_496. With the 4 fixed ones that is 501, one more than fits.
    for (int i = 0; i < 500 - 4 + 1; ++i) names.push_back("var_" + std::to_string(i));
    g_names = &names;
    // Runs on a table that already holds 4 records and still ends with var_495 at 4 + 495 = 499,
    // so Init starts over instead of appending.
    Variable_BuiltIn_Init();
    EXPECT_EQ(Variable_BuiltIn_Count(), 500);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"});
    EXPECT_EQ(Variable_BuiltIn_Find(names[names.size() - 2].c_str()), 499);
    EXPECT_EQ(Variable_BuiltIn_Find(names.back().c_str()), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("window_caption"), 3);
}

TEST_F(BuiltinVariableTest, NamesWithTheSameHashStayApart)
{
    // Find two names whose 31-bit hashes collide (a birthday search over short names).
    std::map<uint32_t, std::string> seen;
    std::string a, b;
    char name[32];
    // Ends at the first collision, which sets a. With 2^31 possible hashes one is expected after
    // roughly 58,000 names.
    for (int i = 0; a.empty(); ++i) {
        std::snprintf(name, sizeof name, "v%d", i);
        uint32_t h = Hash_Murmur3(name) & 0x7FFFFFFFu;
        // emplace keeps an existing entry, so on a collision the iterator gives the earlier name.
        // The counter makes every name different, so a and b never hold the same text.
        auto [it, fresh] = seen.emplace(h, name);
        if (!fresh) a = it->second, b = name;
    }
    // Only a is registered. Looking up b then meets a record with its own hash, and only the text
    // comparison can turn it down.
    std::vector<std::string> names{a};
    g_names = &names;
    Variable_BuiltIn_Init();
    EXPECT_EQ(Variable_BuiltIn_Find(a.c_str()), 4);
    EXPECT_EQ(Variable_BuiltIn_Find(b.c_str()), -1) << a << " and " << b << " share a hash";
}

TEST_F(BuiltinVariableTest, SettersCheckIndexAndKind)
{
    // Without this the first refused index would raise a script exception and end the test;
    // recorded, the calls go on and return false.
    RecordErrors();
    RValue args[2];
    RValue value;
    RValue_SetReal(&value, 9);
    int32_t argument = Variable_BuiltIn_Find("argument");
    {
        // Makes args the running script's arguments until the closing brace, so indices 0 and 1
        // are valid inside and none is afterwards.
        ScriptArgumentsScope scope(args, 2);
        EXPECT_TRUE(Variable_BuiltIn_Set(nullptr, argument, 1, &value));
        EXPECT_EQ(args[1].val, 9);
        EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, argument, 2, &value));
        EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, argument, -1, &value));
    }
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, argument, 0, &value)); // no running script
    int32_t caption = Variable_BuiltIn_Find("window_caption");
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, caption, kBuiltinNoArrayIndex, &value)); // a number, not a text
    RValue text;
    RValue_SetString(&text, "Title");
    EXPECT_TRUE(Variable_BuiltIn_Set(nullptr, caption, kBuiltinNoArrayIndex, &text));
    EXPECT_EQ(g_caption, "Title");
    // One report for each refused set, in order: index 2, index -1, no running script, and the
    // number given as a caption, which is why the caption's message is entry 3.
    ASSERT_EQ(ContractLog::Errors().size(), 4u);
    EXPECT_EQ(ContractLog::Errors()[0], "argument: argument index 2 is out of range (the script has 2 arguments)");
    EXPECT_EQ(ContractLog::Errors()[3], "window_caption: expected a string");
}

} // namespace
