// The time-source built-ins through the built-in registry: registration order, argument counts and
// defaults, reference results, undefined for the manager's -1, and call_later / call_cancel.
#include "TimeSourceFixture.h"
#include "runner/code/Builtin.h"
#include "runner/function/Function_Time.h"

#include <cmath>
#include <cstring>

namespace {

// Tests the script-facing layer of the time sources by calling the registered routines the way a
// script call would, with argument arrays and a result value. A helper finds the routine by name
// and runs it, while others pack and unpack the references that stand for sources. The tests then
// compare results, recorded errors and console lines with the state of the manager underneath. The
// names below are in registration order, and the first test checks table positions against them.
constexpr const char* kNames[] = {
    "time_source_create",
    "time_source_destroy",
    "time_source_start",
    "time_source_stop",
    "time_source_pause",
    "time_source_resume",
    "time_source_reset",
    "time_source_reconfigure",
    "time_source_get_period",
    "time_source_get_reps_completed",
    "time_source_get_reps_remaining",
    "time_source_get_units",
    "time_source_get_time_remaining",
    "time_source_get_state",
    "time_source_get_parent",
    "time_source_get_children",
    "time_source_exists",
    "time_seconds_to_bpm",
    "time_bpm_to_seconds",
    "call_later",
    "call_cancel",
};

class FunctionTimeTest : public TimeSourceTest {
protected:
    // Static, so the registration made by the first test serves the later ones, and the position
    // of the block stays known.
    static inline int32_t first = -1;

    void SetUp() override
    {
        TimeSourceTest::SetUp();
        if (first < 0) {
            first = g_BuiltinFunctionCount;
            Time_RegisterBuiltins();
        }
    }

    // Calls a registered built-in as the call entry does: result preset to undefined, the record
    // made the current built-in.
    static RValue Call(const char* name, std::vector<RValue> args)
    {
        int32_t index = -1;
        for (int32_t i = first; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].name, name) == 0) index = i;
        // The expectation does not end the function, so the check below returns before a missing
        // index could be used.
        EXPECT_GE(index, 0) << name;
        RValue result;
        if (index < 0) return result;
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(result, nullptr, nullptr, int32_t(args.size()), args.empty() ? nullptr : args.data());
        // Puts the earlier record back, so the setting lasts no longer than the call.
        Code_SetCurrentBuiltin(previous);
        return result;
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Ref(int32_t id)
    {
        RValue v;
        // The type tag fills the high 32 bits and the id the low 32. Going through uint32_t keeps
        // a negative id from spreading its sign into the tag: -1 becomes 0xFFFFFFFF in the low
        // word only.
        v.v64 = int64_t((uint64_t(kRefTagTimeSource) << 32) | uint32_t(id));
        v.kind = VALUE_REF;
        return v;
    }
    static int32_t IdOf(const RValue& ref)
    {
        EXPECT_EQ(ref.Kind(), uint32_t(VALUE_REF));
        EXPECT_EQ(int64_t(uint64_t(ref.v64) >> 32), kRefTagTimeSource);
        // Turns the low word back into a signed id, so a failed creation reads as -1.
        return int32_t(uint32_t(ref.v64));
    }
};

} // namespace

TEST_F(FunctionTimeTest, RegistersTwentyOneFunctionsInOrder)
{
    // At least 21, not exactly, because other built-ins may be registered after this block.
    ASSERT_GE(g_BuiltinFunctionCount - first, 21);
    for (int32_t i = 0; i < 21; ++i) EXPECT_STREQ(g_BuiltinFunctions[first + i].name, kNames[i]) << i;
    // Create, destroy, reconfigure and call_later take optional arguments, so they are registered
    // with -1 and check the count themselves.
    const int32_t anyCount[] = {0, 1, 7, 19};
    for (int32_t i : anyCount) EXPECT_EQ(g_BuiltinFunctions[first + i].argc, -1) << kNames[i];
    EXPECT_EQ(g_BuiltinFunctions[first + 2].argc, 1);
    int32_t found = -1;
    EXPECT_TRUE(Code_Function_Find("call_cancel", &found));
    EXPECT_EQ(found, first + 20);
}

TEST_F(FunctionTimeTest, CreateDefaultsAndArgumentCounts)
{
    // 4 arguments: no array, one repetition, expiry after.
    RValue r = Call("time_source_create", {Real(0), Real(0.5), Real(0), Tick()});
    int32_t id = IdOf(r);
    // A fresh manager hands out 3 first. SetUp initialises it anew, so earlier tests do not shift
    // this number.
    EXPECT_EQ(id, 3);
    auto* s = static_cast<CConfigurableTimeSource*>(TimeSource_Lookup(id));
    EXPECT_EQ(s->repetitions, 1);
    EXPECT_EQ(s->expiryType, kTimeSourceAfter);
    EXPECT_EQ(s->argumentCount, 0);
    EXPECT_EQ(s->state, kTimeSourceInitial);

    // 7 arguments with a reference parent.
    RValue arr;
    Array_MakeValue(&arr, nullptr);
    RValue three = Real(3);
    Array_SetElement(&arr, &three, nullptr, 0);
    // The order is parent, period, units, callback, argument array, repetitions, expiry. Here that
    // means a period of 2 frames, no repetition limit and nearest expiry, and the one-element
    // array gives an argument count of 1.
    RValue r2 = Call("time_source_create", {Ref(id), Real(2), Real(1), Tick(), arr, Real(-1), Real(0)});
    auto* s2 = static_cast<CConfigurableTimeSource*>(TimeSource_Lookup(IdOf(r2)));
    EXPECT_EQ(s2->parent, s);
    EXPECT_EQ(s2->repetitions, -1);
    EXPECT_EQ(s2->expiryType, kTimeSourceNearest);
    EXPECT_EQ(s2->argumentCount, 1);
    EXPECT_EQ(s2->units, kTimeSourceFrames);

    // 6 arguments: repetitions given, expiry after.
    RValue r3 = Call("time_source_create", {Real(1), Real(1), Real(1), Tick(), arr, Real(4)});
    auto* s3 = static_cast<CConfigurableTimeSource*>(TimeSource_Lookup(IdOf(r3)));
    EXPECT_EQ(s3->repetitions, 4);
    EXPECT_EQ(s3->expiryType, kTimeSourceAfter);

    // 3 and 8 lie just outside the accepted range of 4 to 7. Exactly one error per call shows that
    // a wrong count ends the call before the zero arguments are judged.
    for (size_t n : {size_t(3), size_t(8)}) {
        TSLog::errors.clear();
        std::vector<RValue> args(n, Real(0));
        RValue none = Call("time_source_create", args);
        EXPECT_EQ(none.Kind(), uint32_t(VALUE_UNDEFINED));
        ASSERT_EQ(TSLog::errors.size(), 1u);
        EXPECT_EQ(TSLog::errors[0], "time_source_create: 4-7 arguments are required");
        TSLog::errors.clear();
        Call("time_source_reconfigure", args);
        ASSERT_EQ(TSLog::errors.size(), 1u);
        EXPECT_EQ(TSLog::errors[0], "time_source_reconfigure: 4-7 arguments are required");
    }

    // A parent that is not a source: the reference result holds index -1.
    RValue bad = Call("time_source_create", {Real(99), Real(1), Real(0), Tick()});
    EXPECT_EQ(IdOf(bad), -1);
    // A wrong reference type or a struct is a type error.
    TSLog::errors.clear();
    RValue wrong;
    // The low word is 1, the id of an existing source, so only the differing tag can cause the
    // error.
    wrong.v64 = int64_t((uint64_t(0x8000004) << 32) | 1u);
    wrong.kind = VALUE_REF;
    Call("time_source_start", {wrong});
    ASSERT_EQ(TSLog::errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(TSLog::errors[0].rfind("time_source_start argument 1 incorrect type", 0), 0u) << TSLog::errors[0];
    TSLog::errors.clear();
    RValue undef;
    Call("time_source_get_state", {undef});
    EXPECT_EQ(TSLog::errors.size(), 1u);
}

TEST_F(FunctionTimeTest, GettersControlAndDestroy)
{
    // The number 0 stands where the argument array belongs. Creation fails with one error, yet the
    // result is still a reference, holding -1.
    int32_t child = IdOf(Call("time_source_create", {Real(0), Real(1), Real(1), Tick(), Real(0), Real(-1)}));
    EXPECT_EQ(TSLog::errors.size(), 1u); // the fifth argument must be an array
    EXPECT_EQ(child, -1);
    TSLog::errors.clear();
    RValue empty;
    Array_MakeValue(&empty, nullptr);
    // An empty array is accepted. This source repeats every frame without end, while the next one
    // runs once after a quarter of a second.
    child = IdOf(Call("time_source_create", {Real(0), Real(1), Real(1), Tick(), empty, Real(-1)}));
    ASSERT_GE(child, 0);
    int32_t once = IdOf(Call("time_source_create", {Real(0), Real(0.25), Real(0), Tick()}));

    EXPECT_EQ(Call("time_source_get_parent", {Ref(child)}).val, 0.0);
    EXPECT_EQ(Call("time_source_get_period", {Ref(once)}).val, 0.25);
    EXPECT_EQ(Call("time_source_get_units", {Real(child)}).val, 1.0);
    EXPECT_EQ(Call("time_source_get_reps_remaining", {Ref(child)}).Kind(), uint32_t(VALUE_UNDEFINED)); // endless
    // Sources 0 and 1 exist without being created by the test. Source 0 has neither state nor
    // parent and source 1 has a state but no period; what is lacking comes back as undefined.
    EXPECT_EQ(Call("time_source_get_state", {Real(0)}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("time_source_get_state", {Real(1)}).val, 1.0);
    EXPECT_EQ(Call("time_source_get_period", {Real(1)}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("time_source_get_parent", {Real(0)}).Kind(), uint32_t(VALUE_UNDEFINED));

    Call("time_source_start", {Ref(child)});
    Call("time_source_start", {Ref(once)});
    EXPECT_EQ(Call("time_source_get_state", {Ref(child)}).val, 1.0);
    // The state numbers seen in this test are 1 while running, 2 when paused and 3 when stopped.
    Call("time_source_pause", {Real(1)});
    EXPECT_EQ(Call("time_source_get_state", {Real(1)}).val, 2.0);
    Call("time_source_resume", {Real(1)});
    // 0.3 seconds of real time passes the 0.25 second period, so the single repetition is used up
    // in this one step.
    Step(300000, 16666);
    EXPECT_EQ(Call("time_source_get_reps_remaining", {Ref(once)}).val, 0.0); // ran out: 0, not undefined
    EXPECT_EQ(Call("time_source_get_reps_completed", {Ref(once)}).val, 1.0);
    // The remaining time stops at 0 and does not show the overshoot of 0.05 seconds.
    EXPECT_EQ(Call("time_source_get_time_remaining", {Ref(once)}).val, 0.0);
    Call("time_source_reset", {Ref(once)});
    // Reset brings back the full period.
    EXPECT_EQ(Call("time_source_get_time_remaining", {Ref(once)}).val, 0.25);
    Call("time_source_stop", {Ref(child)});
    EXPECT_EQ(Call("time_source_get_state", {Ref(child)}).val, 3.0);

    RValue kids = Call("time_source_get_children", {Real(0)});
    ASSERT_EQ(kids.Kind(), uint32_t(VALUE_ARRAY));
    // Only the two sources made here are listed, in creation order and as plain numbers, not
    // references. Source 1 is not a child of source 0.
    ASSERT_EQ(kids.arr->length, 2);
    EXPECT_EQ(kids.arr->items[0].val, double(child));
    EXPECT_EQ(kids.arr->items[1].val, double(once));
    RValue none = Call("time_source_get_children", {Real(55)});
    EXPECT_EQ(none.Kind(), uint32_t(VALUE_UNDEFINED));

    RValue undef;
    TSLog::errors.clear();
    EXPECT_EQ(Call("time_source_exists", {undef}).Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(Call("time_source_exists", {undef}).val, 0.0);
    EXPECT_TRUE(TSLog::errors.empty()); // lenient: no error
    EXPECT_EQ(Call("time_source_exists", {Ref(child)}).val, 1.0);

    // Destroy one, then a tree.
    int32_t grand = IdOf(Call("time_source_create", {Ref(child), Real(1), Real(1), Tick()}));
    TSLog::lines.clear();
    Call("time_source_destroy", {Ref(child)});
    // Without the second argument a source that has children is left in place and one console line
    // is written. Passing 1 removes it together with its descendants.
    EXPECT_TRUE(TimeSource_Exists(child));
    EXPECT_EQ(TSLog::lines.size(), 1u);
    Call("time_source_destroy", {Ref(child), Real(1)});
    EXPECT_FALSE(TimeSource_Exists(child));
    EXPECT_FALSE(TimeSource_Exists(grand));
    // A source without children can be destroyed with the flag at 0.
    Call("time_source_destroy", {Ref(once), Real(0)});
    EXPECT_FALSE(TimeSource_Exists(once));
    TSLog::errors.clear();
    Call("time_source_destroy", {});
    EXPECT_EQ(TSLog::errors.size(), 1u);
}

TEST_F(FunctionTimeTest, CallLaterCancelAndTempo)
{
    // Two frames, once. The next call waits one frame, and its fourth argument makes it repeat.
    int32_t later = IdOf(Call("call_later", {Real(2), Real(1), Tick()}));
    int32_t looped = IdOf(Call("call_later", {Real(1), Real(1), Tick(), Real(1)}));
    // The count takes in only the two sources made here, not the ones that always exist.
    EXPECT_EQ(TimeSource_Count(), 2);
    // Both periods are in frames, which are counted by updates, so a step of zero microseconds
    // still moves them on by one.
    Step(0, 0);
    EXPECT_EQ(Calls(), 1u); // the loop
    Step(0, 0);
    EXPECT_EQ(Calls(), 3u); // the loop again and the one-shot, which then goes
    // A finished one-shot removes itself, while the loop stays until it is cancelled.
    EXPECT_EQ(TimeSource_Count(), 1);
    Call("call_cancel", {Ref(looped)});
    EXPECT_EQ(TimeSource_Count(), 0);
    (void)later;
    TSLog::errors.clear();
    // The callback is the third argument, so two are too few.
    Call("call_later", {Real(1), Real(1)});
    EXPECT_EQ(TSLog::errors.size(), 1u);

    // Both conversions divide 60 by their argument: 60 / 120 = 0.5 and 60 / 0.25 = 240. A tempo of
    // 0 therefore gives positive infinity.
    EXPECT_EQ(Call("time_bpm_to_seconds", {Real(120)}).val, 0.5);
    EXPECT_EQ(Call("time_seconds_to_bpm", {Real(0.25)}).val, 240.0);
    RValue inf = Call("time_bpm_to_seconds", {Real(0)});
    EXPECT_TRUE(std::isinf(inf.val) && inf.val > 0);
}
