// The units' calls of built-ins through the contract refuse what would call through a bad table
// entry or past the call's argument table: an error report, an undefined result, and no call.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/Compare.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "tests/game/GameFixture.h"

namespace {

// A copy of a constant kept in a global outlives the constant's release at exit: the check runs
// between the constant's release and the holder's (statics end in the reverse order they began),
// and reads the record the copy still references (a freed record is an ASan report).
RValue g_heldCopy;
void CheckHeldCopyAtExit()
{
    if (RValue_Kind(&g_heldCopy) != VALUE_STRING) return;  // the test did not run
    if (g_heldCopy.str->count.load() != 1 || std::strcmp(g_heldCopy.str->text, "\xC3\x89pico") != 0) {
        std::fputs("the copy of a released constant lost its text\n", stderr);
        std::_Exit(1);
    }
}
const int g_exitCheck = std::atexit(CheckHeldCopyAtExit);
const game::Const g_epico{"\xC3\x89pico"};

TEST(Contract, ConstantsHoldTheLiteralWithTheConstantMark)
{
    struct Case {
        const char* text;
        uint32_t bytes;
    };
    const game::Const empty{""}, tabs{"a\tb\r\n"};
    for (const Case& c : {Case{g_epico.Text(), 6}, Case{empty.Text(), 0}, Case{tabs.Text(), 5}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::strlen(c.text), c.bytes);
    }
    for (const game::Const* k : {&g_epico, &empty, &tabs}) {
        EXPECT_EQ(RValue_Kind(&k->v), VALUE_STRING);
        EXPECT_EQ(k->v.flags, 0u);
        EXPECT_TRUE(SharedString_IsConst(k->v.str));
        EXPECT_EQ(uint32_t(k->v.str->length) & kSharedStringConstBit, kSharedStringConstBit);
    }
    EXPECT_EQ(SharedString_Length(g_epico.v.str), 6u);
    EXPECT_STREQ(tabs.Text(), "a\tb\r\n");
    // The literal's own bytes, never a copy; equal texts of two sources are two records.
    static const char kDia[] = "Dia";
    const game::Const a{kDia}, b{"Dia"};
    EXPECT_EQ(a.Text(), kDia);
    EXPECT_NE(a.v.str, b.v.str);
    g_heldCopy = g_epico;
    EXPECT_EQ(g_epico.v.str->count.load(), 2);
}

TEST(Contract, CopyOutlivesItsConstant)
{
    RValue copy;
    {
        const game::Const k{"Lend\xC3\xA1rio"};
        copy = game::Arg(k).v;
        EXPECT_EQ(k.v.str->count.load(), 2);
    }
    ASSERT_EQ(RValue_Kind(&copy), VALUE_STRING);
    EXPECT_EQ(copy.str->count.load(), 1);
    EXPECT_EQ(SharedString_Length(copy.str), 9u);
    EXPECT_STREQ(copy.str->text, "Lend\xC3\xA1rio");
}

int32_t g_calls = 0;
RValue& Twice(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    ++g_calls;
    RValue_SetReal(&result, 2 * RValue_ToReal(&game::Param(argc, args, 0)) + argc);
    return result;
}

TEST(Contract, DirectCallsPassArgumentsAndMissingOnesAreUndefined)
{
    RValue r = game::CallFn(nullptr, nullptr, &Twice, {20});
    EXPECT_EQ(RValue_ToReal(&r), 41.0);
    EXPECT_EQ(g_calls, 1);
    RValue* none = nullptr;
    EXPECT_EQ(RValue_Kind(&game::Param(0, &none, 0)), VALUE_UNDEFINED);
}

std::vector<std::string> g_reports;

TEST(Contract, RefusedCallsReportAndReturnUndefined)
{
    const VMErrorHandler previous = VM_SetErrorHandler([](const char* message) { g_reports.emplace_back(message); });
    // References live as long as the contract's tables that list them.
    static game::Builtin unknown("no_such_builtin");  // never linked: index -1
    static game::Builtin linked("some_builtin");
    linked.ref.index = 0;
    RValue r = game::Call(nullptr, nullptr, unknown, {1, 2});
    EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED);
    r = game::Call(nullptr, nullptr, linked, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED);
    VM_SetErrorHandler(previous);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], "built-in no_such_builtin is not in this runner");
    EXPECT_EQ(g_reports[1], "built-in some_builtin called with 17 arguments, more than 16");
}

// The comparisons of two reals: the runtime's rule with the epsilon in force. The boundary (a
// difference of exactly the epsilon) is equal; a NaN is never below, at most or equal, and always
// above and at least; infinities of one sign are equal; a changed epsilon applies at once.
TEST(Contract, RealComparisonsTakeTheRuntimesRuleAndEpsilon)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        double a, b, epsilon;
        bool less, lessEq, greater, greaterEq, equal;
    } cases[] = {
        {0, 1e-05, 1e-05, false, true, false, true, true},      // at the boundary: equal
        {1e-05, 0, 1e-05, false, true, false, true, true},
        {0, 1.5e-05, 1e-05, true, true, false, false, false},   // just past it
        {1.5e-05, 0, 1e-05, false, false, true, true, false},
        {0.1 + 0.2, 0.3, 1e-05, false, true, false, true, true},
        {0.1 + 0.2, 0.3, 0, false, false, true, true, false},   // no tolerance: the rounding shows
        {1, 1.4, 0.5, false, true, false, true, true},          // a wider epsilon set by a script
        {0, 1e-06, 1e-11, true, true, false, false, false},     // the epsilon math_set_epsilon(0) sets
        {nan, 0, 1e-05, false, false, true, true, false},
        {0, nan, 1e-05, false, false, true, true, false},
        {nan, nan, 1e-05, false, false, true, true, false},
        {inf, inf, 1e-05, false, true, false, true, true},
        {-inf, -inf, 1e-05, false, true, false, true, true},
        {-inf, inf, 1e-05, true, true, false, false, false},
        {inf, 1e308, 1e-05, false, false, true, true, false},
    };
    const double saved = Math_Epsilon;
    for (const Case& c : cases) {
        Math_Epsilon = c.epsilon;
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " within " << c.epsilon);
        EXPECT_EQ(game::Less(c.a, c.b), c.less);
        EXPECT_EQ(game::LessEq(c.a, c.b), c.lessEq);
        EXPECT_EQ(game::Greater(c.a, c.b), c.greater);
        EXPECT_EQ(game::GreaterEq(c.a, c.b), c.greaterEq);
        EXPECT_EQ(game::Equal(c.a, c.b), c.equal);
    }
    Math_Epsilon = saved;
}

// A unit's array[i] = value with an index that names no element (ScriptIndex of NaN, an infinity or
// a number beyond the int range is INT32_MIN, the array routines' whole-value marker) writes
// nothing: the array stays as it was, and a value that is none becomes an empty array, as any
// element store makes it one before the index is refused.
// Arrays belong to the collector: the game is started, as for every other suite that makes them.
class ContractElements : public GameFixture {};

TEST_F(ContractElements, ElementStoreRefusesTheWholeValueIndex)
{
    RValue array;
    game::SetElement(array, 1, 7);
    ASSERT_EQ(game::LengthOf(array), 2);
    for (int32_t bad : {INT32_MIN, game::ScriptIndex(std::nan("")), game::ScriptIndex(-1e300), -1}) {
        SCOPED_TRACE(bad);
        game::SetElement(array, bad, 5);
        ASSERT_EQ(RValue_Kind(&array), VALUE_ARRAY);
        EXPECT_EQ(game::LengthOf(array), 2);
        EXPECT_EQ(game::Real(game::ElementOf(array, 1)), 7);
        RValue number;
        RValue_SetReal(&number, 3);
        game::SetElement(number, bad, 5);
        EXPECT_EQ(RValue_Kind(&number), VALUE_ARRAY);
        EXPECT_EQ(game::LengthOf(number), 0);
        RValue_Free(&number);
    }
    Array_ClearIndexError();
    game::SetElement(array, 0, 4);
    EXPECT_EQ(game::Real(game::ElementOf(array, 0)), 4);
    RValue_Free(&array);
}

// The corrected frame time: limited to 40,000 us, and 0 while paused or unfocused (the first frame
// after the focus returns is limited like any other).
TEST(FrameServices, CorrectedTimeIsLimitedAndStopsWithoutFocus)
{
    struct Case {
        double dt;
        bool paused, focused;
        double expected;
    };
    for (const Case& c : {Case{16667, false, true, 16667}, Case{40000, false, true, 40000}, Case{40001, false, true, 40000},
                          Case{2500000, false, true, 40000}, Case{16667, false, false, 0}, Case{16667, true, true, 0}}) {
        SCOPED_TRACE(c.dt);
        EXPECT_EQ(game::Frame_CorrectedTime(c.dt, 40000, c.paused, c.focused), c.expected);
    }
}

// A phase wraps back below 1 instead of running past it, and stands still over a frame of no time.
TEST(FrameServices, EffectPhasesWrapAndStandStillWithoutTime)
{
    EXPECT_NEAR(game::Effect_AdvancePhase(0.999, 1.0, 20000), 0.019, 1e-12);   // 0.999 + 0.02
    EXPECT_NEAR(game::Effect_AdvancePhase(0.5, 0.78, 1000000), 0.28, 1e-12);  // one second of outline
    EXPECT_EQ(game::Effect_AdvancePhase(0.25, 0.6, 0), 0.25);
}

}  // namespace
