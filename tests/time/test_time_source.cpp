// Time sources: the tree and its roots, counting in seconds and frames, firing at most once per
// step, repetitions, pause/resume/stop/reset, destruction (also from inside callbacks), call-later
// sources, callback arguments and the collector's view of callbacks.
#include "TimeSourceFixture.h"
#include "runner/code/ScriptRuntime.h"

#include <cmath>

TEST_F(TimeSourceTest, RootsAndIds)
{
    EXPECT_TRUE(TimeSource_Exists(0));
    EXPECT_TRUE(TimeSource_Exists(1));
    EXPECT_FALSE(TimeSource_Exists(2)); // the call-later root is invisible
    EXPECT_EQ(TimeSource_GetRoot(0)->kind, kTimeSourcePlain);
    EXPECT_EQ(TimeSource_GetRoot(1)->kind, kTimeSourceStateful);
    EXPECT_EQ(TimeSource_GetRoot(2)->kind, kTimeSourcePlain);
    EXPECT_EQ(TimeSource_GetState(1), kTimeSourceActive);
    EXPECT_EQ(TimeSource_GetState(0), -1);
    EXPECT_EQ(TimeSource_GetPeriod(1), -1.0);
    EXPECT_EQ(TimeSource_Count(), 0);

    int32_t a = Started(0, 1.0, kTimeSourceSeconds);
    int32_t b = Started(1, 1.0, kTimeSourceSeconds);
    int32_t c = Started(a, 1.0, kTimeSourceSeconds);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(TimeSource_GetParent(a), 0);
    EXPECT_EQ(TimeSource_GetParent(b), 1);
    EXPECT_EQ(TimeSource_GetParent(c), a);
    EXPECT_EQ(TimeSource_Count(), 3);
    ASSERT_NE(TimeSource_GetChildren(0), nullptr);
    EXPECT_EQ(TimeSource_GetChildren(0)->size(), 1u);

    // Unknown ids: console line, nothing changes, getters give -1.
    TSLog::lines.clear();
    EXPECT_EQ(TimeSource_GetRepsCompleted(77), -1);
    EXPECT_EQ(TimeSource_GetChildren(77), nullptr);
    TimeSource_Start(77);
    EXPECT_EQ(TimeSource_Create(77, 1.0, 0, nullptr, nullptr, 1, 1), -1);
    EXPECT_EQ(TSLog::lines.size(), 4u);
    EXPECT_TRUE(SawLine("Error: Index 77 does not correspond to an existing time source\n"));

    // Built-in sources refuse what they do not support.
    const struct {
        void (*op)(int32_t);
        int32_t id;
        const char* line;
    } refusals[] = {
        {TimeSource_Start, 0, "Error: Cannot change the state of a stateless built-in time source\n"},
        {TimeSource_Pause, 0, "Error: Cannot change the state of a stateless built-in time source\n"},
        {TimeSource_Resume, 0, "Error: Cannot change the state of a stateless built-in time source\n"},
        {TimeSource_Stop, 1, "Error: Cannot stop a built-in time source\n"},
        {TimeSource_Reset, 1, "Error: Cannot reset a built-in time source\n"},
        {TimeSource_Destroy, 0, "Error: Cannot destroy a built-in time source\n"},
        {TimeSource_Destroy, 1, "Error: Cannot destroy a built-in time source\n"},
    };
    for (const auto& r : refusals) {
        TSLog::lines.clear();
        r.op(r.id);
        ASSERT_EQ(TSLog::lines.size(), 1u) << r.line;
        EXPECT_EQ(TSLog::lines[0], r.line);
    }
    EXPECT_TRUE(TimeSource_Exists(0));
    EXPECT_TRUE(TimeSource_Exists(1));
    EXPECT_EQ(TimeSource_GetState(1), kTimeSourceActive);
}

TEST_F(TimeSourceTest, SecondsCountRealTimeOnTheGlobalAndStepTimeOnTheGame)
{
    int32_t real = Started(0, 0.1, kTimeSourceSeconds, 3);
    int32_t game = Started(1, 0.1, kTimeSourceSeconds, 3);
    EXPECT_EQ(TimeSource_GetPeriod(real), 0.1);
    // Real time of 40 ms per iteration; the game steps are 25 ms long.
    std::vector<int> realFires, gameFires;
    for (int step = 1; step <= 12; ++step) {
        int64_t before = TimeSource_GetRepsCompleted(real);
        int64_t beforeGame = TimeSource_GetRepsCompleted(game);
        Step(40000, 25000);
        if (TimeSource_GetRepsCompleted(real) != before) realFires.push_back(step);
        if (TimeSource_GetRepsCompleted(game) != beforeGame) gameFires.push_back(step);
    }
    // Real: 120 ms at step 3 (20 carried), 100 at step 5, 100 at step 8 (3 repetitions).
    EXPECT_EQ(realFires, (std::vector<int>{3, 5, 8}));
    // Game: exactly 100 ms every 4 steps.
    EXPECT_EQ(gameFires, (std::vector<int>{4, 8, 12}));
    EXPECT_EQ(Calls(), 6u);
    EXPECT_EQ(TimeSource_GetState(real), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetRepsRemaining(real), 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(real), 3);
    EXPECT_EQ(TimeSource_GetTimeRemaining(real), 0.0);
    EXPECT_TRUE(TimeSource_Exists(real)); // a finished configurable source stays

    // Never started: counts nothing.
    RValue cb = Tick();
    int32_t idle = TimeSource_Create(0, 0.001, kTimeSourceSeconds, &cb, nullptr, 1, 1);
    Step(1000000, 1000000);
    EXPECT_EQ(TimeSource_GetState(idle), kTimeSourceInitial);
    EXPECT_EQ(TimeSource_GetRepsCompleted(idle), 0);
    EXPECT_EQ(TimeSource_GetTimeRemaining(idle), 0.001);
}

TEST_F(TimeSourceTest, FramesCountStepsAndFireAtMostOncePerStep)
{
    int32_t frames = Started(1, 2.5, kTimeSourceFrames, -1);
    EXPECT_TRUE(SawLine("Warning: Non-integral period for a frame-based time source will be converted to an integer.\n"));
    EXPECT_EQ(TimeSource_GetPeriod(frames), 2.0);
    EXPECT_EQ(TimeSource_GetRepsRemaining(frames), -1); // endless
    // A second-based source with a period far below the step fires once per step, not many times.
    int32_t fast = Started(0, 0.001, kTimeSourceSeconds, -1);
    std::vector<int> frameFires;
    for (int step = 1; step <= 6; ++step) {
        int64_t before = TimeSource_GetRepsCompleted(frames);
        Step(1000000, 16666);
        if (TimeSource_GetRepsCompleted(frames) != before) frameFires.push_back(step);
        EXPECT_EQ(TimeSource_GetRepsCompleted(fast), step);
        // Only the remainder of the extra time carries over.
        EXPECT_EQ(TimeSource_GetTimeRemaining(fast), 0.001);
    }
    EXPECT_EQ(frameFires, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(TimeSource_GetRepsRemaining(frames), -1);
    EXPECT_EQ(TimeSource_GetState(frames), kTimeSourceActive);

    // Frame periods below 1 are clipped with a warning.
    TSLog::lines.clear();
    int32_t tiny = Started(1, 0.25, kTimeSourceFrames);
    EXPECT_EQ(TimeSource_GetPeriod(tiny), 1.0);
    EXPECT_TRUE(SawLine("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n"));
    TSLog::lines.clear();
    int32_t tinySeconds = Started(0, -3, kTimeSourceSeconds);
    EXPECT_EQ(TimeSource_GetPeriod(tinySeconds), 1e-6);
    EXPECT_TRUE(SawLine("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"));
    TSLog::lines.clear();
    int32_t nan = Started(0, std::nan(""), kTimeSourceSeconds);
    EXPECT_EQ(TimeSource_GetPeriod(nan), 1e-6);
    EXPECT_TRUE(TSLog::lines.empty()); // NaN takes the minimum silently
    int32_t huge = Started(0, 1e300, kTimeSourceSeconds);
    EXPECT_EQ(TimeSource_GetPeriod(huge), double(0x7FFFFFFFFFFFFC00LL) / 1e6);
}

TEST_F(TimeSourceTest, NearestExpiryFiresEarlyAndCarriesTheDebt)
{
    int32_t nearest = Started(0, 0.1, kTimeSourceSeconds, -1, kTimeSourceNearest);
    int32_t after = Started(0, 0.1, kTimeSourceSeconds, -1, kTimeSourceAfter);
    // 70 ms steps: after the first step 30 ms remain, less than half of 70: the nearest one fires now.
    Step(70000, 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(nearest), 1);
    EXPECT_EQ(TimeSource_GetRepsCompleted(after), 0);
    EXPECT_NEAR(TimeSource_GetTimeRemaining(nearest), 0.13, 1e-12); // elapsed -30 ms
    Step(70000, 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(nearest), 1); // 60 ms left: not within this step
    EXPECT_EQ(TimeSource_GetRepsCompleted(after), 1);
    Step(70000, 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(nearest), 2); // one period after the anticipated 100 ms
    // Remaining time equal to half the step is not "nearer": no early firing.
    int32_t half = Started(0, 0.1, kTimeSourceSeconds, 1, kTimeSourceNearest);
    Step(66666, 0);
    Step(66668, 0); // elapsed 133334: fires normally
    EXPECT_EQ(TimeSource_GetRepsCompleted(half), 1);
    int32_t exact = Started(0, 0.1, kTimeSourceSeconds, 1, kTimeSourceNearest);
    Step(50000, 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(exact), 0); // r = d - r: not nearer
    // Frame sources never fire early.
    int32_t frames = Started(0, 3, kTimeSourceFrames, 1, kTimeSourceNearest);
    Step(1000000, 0);
    Step(1000000, 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(frames), 0);
    Step(1000000, 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(frames), 1);
}

TEST_F(TimeSourceTest, PauseResumeStopStartAndReset)
{
    int32_t active = Started(1, 2, kTimeSourceFrames, 3);
    int32_t paused = Started(1, 2, kTimeSourceFrames, 3);
    int32_t child = Started(active, 1, kTimeSourceFrames, -1);
    TimeSource_Pause(paused);
    EXPECT_EQ(TimeSource_GetState(paused), kTimeSourcePaused);

    // Pausing the game source pauses everything active below it; resume restores all paused ones,
    // including the one that was paused before.
    TimeSource_Pause(1);
    EXPECT_EQ(TimeSource_GetState(1), kTimeSourcePaused);
    EXPECT_EQ(TimeSource_GetState(active), kTimeSourcePaused);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourcePaused);
    for (int i = 0; i < 5; ++i) Step(16666, 16666);
    EXPECT_EQ(Calls(), 0u);
    TimeSource_Resume(1);
    EXPECT_EQ(TimeSource_GetState(1), kTimeSourceActive);
    EXPECT_EQ(TimeSource_GetState(active), kTimeSourceActive);
    EXPECT_EQ(TimeSource_GetState(paused), kTimeSourceActive);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceActive);

    // A paused parent still hands time to an active child.
    TimeSource_Pause(active);
    TimeSource_Resume(child);
    Step(16666, 16666);
    EXPECT_EQ(TimeSource_GetRepsCompleted(child), 1);
    EXPECT_EQ(TimeSource_GetRepsCompleted(active), 0);
    EXPECT_EQ(TimeSource_GetTimeRemaining(active), 2.0);
    TimeSource_Resume(active);

    // Stop: elapsed 0 and state 3 in the source and the descendants with repetitions left; start
    // continues with the repetitions left, from 0.
    Step(16666, 16666);
    EXPECT_EQ(TimeSource_GetTimeRemaining(active), 1.0);
    TimeSource_Stop(active);
    EXPECT_EQ(TimeSource_GetState(active), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetTimeRemaining(active), 2.0);
    Step(16666, 16666);
    TimeSource_Start(active);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceActive);
    for (int i = 0; i < 6; ++i) Step(16666, 16666);
    EXPECT_EQ(TimeSource_GetRepsCompleted(active), 3);
    EXPECT_EQ(TimeSource_GetState(active), kTimeSourceStopped);
    // Stop leaves a finished source alone (no repetitions left); start rearms it.
    TimeSource_Stop(active);
    EXPECT_EQ(TimeSource_GetTimeRemaining(active), 0.0);
    TimeSource_Start(active);
    EXPECT_EQ(TimeSource_GetRepsRemaining(active), 3);
    EXPECT_EQ(TimeSource_GetTimeRemaining(active), 2.0);

    // Reset: initial state in the subtree, counts back to the configuration.
    Step(16666, 16666);
    TimeSource_Reset(active);
    EXPECT_EQ(TimeSource_GetState(active), kTimeSourceInitial);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceInitial);
    EXPECT_EQ(TimeSource_GetRepsCompleted(active), 0);
    EXPECT_EQ(TimeSource_GetRepsRemaining(active), 3);
    EXPECT_EQ(TimeSource_GetTimeRemaining(active), 2.0);
    // Starting the game source starts every source below it, even never-started ones.
    TimeSource_Start(1);
    EXPECT_EQ(TimeSource_GetState(active), kTimeSourceActive);
    EXPECT_EQ(TimeSource_GetState(child), kTimeSourceActive);
}

TEST_F(TimeSourceTest, DestroyingSourcesAndSubtrees)
{
    int32_t parent = Started(0, 1, kTimeSourceFrames, -1);
    int32_t kid = Started(parent, 1, kTimeSourceFrames, -1);
    int32_t grandkid = Started(kid, 1, kTimeSourceFrames, -1);
    TSLog::lines.clear();
    TimeSource_Destroy(parent);
    ASSERT_EQ(TSLog::lines.size(), 1u);
    EXPECT_EQ(TSLog::lines[0], "Error: Cannot destroy the time source (index 3) until its children have been destroyed\n");
    EXPECT_TRUE(TimeSource_Exists(parent));
    TimeSource_DestroyTree(parent);
    EXPECT_FALSE(TimeSource_Exists(parent));
    EXPECT_FALSE(TimeSource_Exists(kid));
    EXPECT_FALSE(TimeSource_Exists(grandkid));
    EXPECT_TRUE(TimeSource_GetRoot(0)->children.empty());

    // DestroyTree of the game source deletes its subtree and keeps it.
    int32_t g1 = Started(1, 1, kTimeSourceFrames);
    int32_t g2 = Started(g1, 1, kTimeSourceFrames);
    TimeSource_DestroyTree(1);
    EXPECT_TRUE(TimeSource_Exists(1));
    EXPECT_FALSE(TimeSource_Exists(g1));
    EXPECT_FALSE(TimeSource_Exists(g2));
    EXPECT_EQ(TimeSource_GetState(1), kTimeSourceActive);

    // A leaf goes at once; ids are never reused.
    int32_t leaf = Started(0, 1, kTimeSourceFrames);
    TimeSource_Destroy(leaf);
    EXPECT_FALSE(TimeSource_Exists(leaf));
    EXPECT_GT(Started(0, 1, kTimeSourceFrames), leaf);
    Step(0, 0);
    EXPECT_EQ(TimeSource_Count(), 1);

    // Final shutdown of every subtree.
    RValue cb = Tick();
    TimeSource_CallLater(1, kTimeSourceFrames, &cb, true);
    Started(1, 1, kTimeSourceFrames);
    TimeSource_DestroyAll();
    EXPECT_EQ(TimeSource_Count(), 0);
    EXPECT_TRUE(TimeSource_Exists(0));
    EXPECT_TRUE(TimeSource_Exists(1));
    const size_t before = Calls();
    Step(1000000, 1000000);
    EXPECT_EQ(Calls(), before);
}

TEST_F(TimeSourceTest, CallbacksThatDestroyOrCreateSources)
{
    // A callback that destroys its own source: marked, gone from the id table at once, removed
    // right after its call, never called again.
    int32_t self = Started(0, 1, kTimeSourceFrames, -1);
    bool existsInside = true;
    TSLog::action = [&] {
        TimeSource_Destroy(self);
        existsInside = TimeSource_Exists(self);
    };
    Step(0, 0);
    EXPECT_EQ(Calls(), 1u);
    EXPECT_FALSE(existsInside);
    EXPECT_TRUE(TimeSource_GetRoot(0)->children.empty());
    TSLog::action = nullptr;
    Step(0, 0);
    EXPECT_EQ(Calls(), 1u);

    // A callback that destroys a later sibling: the sibling is skipped in this pass.
    int32_t first = Started(0, 1, kTimeSourceFrames, -1);
    int32_t second = Started(0, 1, kTimeSourceFrames, -1);
    TSLog::action = [&] {
        if (TimeSource_Exists(second)) TimeSource_Destroy(second);
    };
    Step(0, 0);
    EXPECT_EQ(Calls(), 2u); // only `first` ran
    TSLog::action = nullptr;
    TimeSource_Destroy(first);

    // A callback that creates (and starts) a source below the same parent: it first runs next step.
    int32_t maker = Started(1, 1, kTimeSourceFrames, 1);
    int32_t made = -1;
    TSLog::action = [&] {
        TSLog::action = nullptr;
        made = Started(1, 1, kTimeSourceFrames, 1);
    };
    size_t before = Calls();
    Step(0, 16666);
    EXPECT_EQ(Calls(), before + 1);
    EXPECT_EQ(TimeSource_GetRepsCompleted(made), 0);
    Step(0, 16666);
    EXPECT_EQ(TimeSource_GetRepsCompleted(made), 1);
    EXPECT_EQ(TimeSource_GetRepsCompleted(maker), 1);

    // A callback deep in a subtree destroys the subtree's top: everything is marked, nothing below
    // fires again, and the pass removes it all.
    int32_t top = Started(0, 1, kTimeSourceFrames, -1);
    int32_t mid = Started(top, 1, kTimeSourceFrames, -1);
    int32_t low = Started(mid, 1, kTimeSourceFrames, -1);
    int32_t lowSibling = Started(mid, 1, kTimeSourceFrames, -1);
    int calls = 0;
    TSLog::action = [&] {
        if (++calls == 3) TimeSource_DestroyTree(top); // top, mid, then low
    };
    Step(0, 0);
    EXPECT_EQ(calls, 3); // lowSibling, marked, did not fire
    EXPECT_FALSE(TimeSource_Exists(top));
    EXPECT_FALSE(TimeSource_Exists(low));
    EXPECT_FALSE(TimeSource_Exists(lowSibling));
    EXPECT_TRUE(TimeSource_GetRoot(0)->children.empty());
    TSLog::action = nullptr;

    // A callback that destroys the whole game subtree while one of its sources runs: the running
    // one goes after its call, the ones the pass had already passed (the two finished sources above)
    // in the next pass; their ids go at once.
    int32_t runner = Started(1, 1, kTimeSourceFrames, -1);
    TSLog::action = [] { TimeSource_DestroyTree(1); };
    Step(0, 0);
    TSLog::action = nullptr;
    EXPECT_FALSE(TimeSource_Exists(maker));
    EXPECT_FALSE(TimeSource_Exists(runner));
    EXPECT_EQ(TimeSource_GetRoot(1)->children.size(), 2u);
    before = Calls();
    Step(0, 0);
    EXPECT_TRUE(TimeSource_GetRoot(1)->children.empty());
    EXPECT_EQ(Calls(), before);
}

TEST_F(TimeSourceTest, CallLaterSources)
{
    RValue cb = Tick();
    int32_t once = TimeSource_CallLater(0.05, kTimeSourceSeconds, &cb, false);
    int32_t loop = TimeSource_CallLater(2, kTimeSourceFrames, &cb, true);
    EXPECT_EQ(once, 3);
    EXPECT_FALSE(TimeSource_Exists(once)); // not in the id table
    EXPECT_EQ(TimeSource_Count(), 2);
    CTimeSource* root = TimeSource_GetRoot(2);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->kind, kTimeSourceSelfDestructing);
    EXPECT_EQ(static_cast<CConfigurableTimeSource*>(root->children[0])->state, kTimeSourceActive);

    // Real time drives them, and the game source being paused does not matter.
    TimeSource_Pause(1);
    Step(30000, 0);
    EXPECT_EQ(Calls(), 0u);
    Step(30000, 0); // 60 ms: the one-shot fires and goes; the loop (2 steps) fires too
    EXPECT_EQ(Calls(), 2u);
    EXPECT_EQ(root->children.size(), 1u);
    for (int i = 0; i < 4; ++i) Step(30000, 0);
    EXPECT_EQ(Calls(), 4u);

    // Other operations do not see them.
    TSLog::lines.clear();
    TimeSource_Destroy(loop);
    EXPECT_TRUE(SawLine("Error: Index 4 does not correspond to an existing time source\n"));
    TimeSource_CancelCall(2);
    EXPECT_TRUE(SawLine("Error: Cannot destroy a built-in time source\n"));
    TimeSource_CancelCall(loop);
    EXPECT_TRUE(root->children.empty());
    TimeSource_CancelCall(loop);
    EXPECT_TRUE(SawLine("Error: Index 4 does not correspond to an existing time source\n"));

    // Cancelled from inside its own call: removed right after it.
    int32_t selfCancel = TimeSource_CallLater(1, kTimeSourceFrames, &cb, true);
    TSLog::action = [&] { TimeSource_CancelCall(selfCancel); };
    Step(0, 0);
    EXPECT_TRUE(root->children.empty());
    TSLog::action = nullptr;

    // Game end drops pending calls; other sources stay.
    int32_t keep = Started(0, 1, kTimeSourceFrames, -1);
    TimeSource_CallLater(1, kTimeSourceFrames, &cb, true);
    TimeSource_CallLater(5, kTimeSourceSeconds, &cb, false);
    TimeSource_CancelAllCalls();
    EXPECT_TRUE(root->children.empty());
    EXPECT_TRUE(TimeSource_Exists(keep));
}

TEST_F(TimeSourceTest, ConfigurationErrorsChangeNothing)
{
    RValue cb = Tick();
    RValue text;
    RValue_SetString(&text, "not callable");
    RValue number;
    RValue_SetReal(&number, 5);
    RValue badIndex;
    RValue_SetReal(&badIndex, 1e9);
    const struct {
        int32_t units;
        const RValue* callback;
        const RValue* args;
        int64_t reps;
        int32_t expiry;
        const char* error;
    } cases[] = {
        {2, &cb, nullptr, 1, 1, "Illegal time source unit type: 2"},
        {0, &text, nullptr, 1, 1, "Time source callback must be a method or function"},
        {0, &badIndex, nullptr, 1, 1, "Time source callback must be a method or function"},
        {0, &cb, &number, 1, 1, "Time source callback arguments must be an array"},
        {0, &cb, nullptr, 0, 1, "Illegal time source repetition value: 0"},
        {0, &cb, nullptr, -2, 1, "Illegal time source repetition value: -2"},
        {0, &cb, nullptr, 1, 2, "Illegal time source expiry type: 2"},
    };
    int32_t expectedNextId = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TSLog::errors.clear();
        TSLog::lines.clear();
        EXPECT_EQ(TimeSource_Create(0, 1.0, c.units, c.callback, c.args, c.reps, c.expiry), -1);
        ASSERT_FALSE(TSLog::errors.empty());
        EXPECT_EQ(TSLog::errors[0], c.error);
        EXPECT_TRUE(SawLine("Error: Failed to create the time source\n"));
        EXPECT_TRUE(TimeSource_GetRoot(0)->children.empty());
        ++expectedNextId; // the failed source used its id up
    }
    // The invalid unit is reported twice when the report returns, with the console line between.
    TSLog::errors.clear();
    TSLog::lines.clear();
    TimeSource_Create(0, 1.0, 9, &cb, nullptr, 1, 1);
    EXPECT_EQ(TSLog::errors.size(), 2u);
    EXPECT_TRUE(SawLine("Error: Time source units were invalid and so the period could not be validated.\n"));
    ++expectedNextId;
    int32_t good = Started(0, 1.0, kTimeSourceSeconds);
    EXPECT_EQ(good, expectedNextId);

    // A failed reconfiguration leaves the source as it was.
    Step(400000, 0);
    TimeSource_Reconfigure(good, 5.0, kTimeSourceFrames, &cb, nullptr, 0, 1);
    EXPECT_EQ(TimeSource_GetUnits(good), kTimeSourceSeconds);
    EXPECT_EQ(TimeSource_GetPeriod(good), 1.0);
    EXPECT_EQ(TimeSource_GetState(good), kTimeSourceActive);
    EXPECT_NEAR(TimeSource_GetTimeRemaining(good), 0.6, 1e-12);
    // A good one applies and resets.
    TimeSource_Reconfigure(good, 5.0, kTimeSourceFrames, &cb, nullptr, 2, 0);
    EXPECT_EQ(TimeSource_GetUnits(good), kTimeSourceFrames);
    EXPECT_EQ(TimeSource_GetPeriod(good), 5.0);
    EXPECT_EQ(TimeSource_GetState(good), kTimeSourceInitial);
    EXPECT_EQ(TimeSource_GetRepsRemaining(good), 2);
}

namespace {
// A script exception raised by the error report.
struct ScriptThrow {};
} // namespace

TEST_F(TimeSourceTest, AScriptExceptionFromTheReportLeavesNothingHalfBuilt)
{
    VM_SetErrorHandler([](const char*) { throw ScriptThrow{}; });
    RValue cb = Tick();
    EXPECT_THROW(TimeSource_Create(0, 1.0, 0, &cb, nullptr, 0, 1), ScriptThrow);
    EXPECT_TRUE(TimeSource_GetRoot(0)->children.empty());
    // A callback that throws: the source is out of its callback afterwards and can be destroyed.
    int32_t id = Started(0, 1, kTimeSourceFrames, -1);
    TSLog::action = [] { throw ScriptThrow{}; };
    EXPECT_THROW(Step(0, 0), ScriptThrow);
    TSLog::action = nullptr;
    EXPECT_EQ(TimeSource_GetRoot(0)->FindRunning(), nullptr);
    TimeSource_Destroy(id);
    EXPECT_FALSE(TimeSource_Exists(id));
}

TEST_F(TimeSourceTest, ArgumentsAreAPrivateRootedCopy)
{
    RValue args;
    Array_MakeValue(&args, nullptr);
    RValue v;
    RValue_SetReal(&v, 7);
    Array_SetElement(&args, &v, nullptr, 0);
    RValue_SetString(&v, "seven");
    Array_SetElement(&args, &v, nullptr, 1);
    const int32_t countBefore = args.arr->count;

    int32_t id = Started(0, 1, kTimeSourceFrames, -1, kTimeSourceAfter, &args);
    EXPECT_EQ(args.arr->count, countBefore); // the caller's array keeps its count
    auto* src = static_cast<CConfigurableTimeSource*>(TimeSource_Lookup(id));
    ASSERT_NE(src->arguments, nullptr);
    EXPECT_NE(src->arguments, args.arr);
    EXPECT_EQ(src->argumentCount, 2);
    GCArrayThing* holder = src->arguments->holder;

    // The caller's array changes and goes away; the copy lives on through collections.
    RValue_SetReal(&v, 99);
    Array_SetElement(&args, &v, nullptr, 0);
    RValue_SetUndefined(&args);
    GC_CollectAll();
    EXPECT_TRUE(Alive(holder));
    Step(0, 0);
    ASSERT_EQ(Calls(), 1u);
    EXPECT_EQ(TSLog::calls[0].argc, 2);
    EXPECT_EQ(TSLog::calls[0].args[0], 7.0);
    EXPECT_EQ(TSLog::calls[0].texts[1], "seven");

    // An empty array gives no arguments; reconfiguring drops the old copy's root.
    RValue empty;
    Array_MakeValue(&empty, nullptr);
    GC_AddPermanentRoot(empty.arr->holder); // held by the test across collections, as a script variable would
    RValue cb = Tick();
    TimeSource_Reconfigure(id, 1, kTimeSourceFrames, &cb, &empty, -1, 1);
    EXPECT_EQ(src->argumentCount, 0);
    GC_CollectAll();
    EXPECT_FALSE(Alive(holder));
    TimeSource_Start(id);
    Step(0, 0);
    EXPECT_EQ(TSLog::calls.back().argc, 0);

    // Destroying the source drops its copy's root too.
    TimeSource_Reconfigure(id, 1, kTimeSourceFrames, &cb, &empty, -1, 1);
    GCArrayThing* second = src->arguments->holder;
    TimeSource_Destroy(id);
    GC_CollectAll();
    EXPECT_FALSE(Alive(second));
}

TEST_F(TimeSourceTest, MethodCallbacksAreKeptAliveByTheirProxy)
{
    GC_SetVerify(true); // every collection below also checks what the proxy reports it keeps alive
    auto* method = new CScriptRef(0, VALUE_UNSET);
    method->builtin = TS_TickRoutine;
    RValue cb;
    RValue_InitObject(&cb, method);
    int32_t id = Started(0, 1, kTimeSourceFrames, -1, kTimeSourceAfter);
    TimeSource_Reconfigure(id, 1, kTimeSourceFrames, &cb, nullptr, -1, 1);
    TimeSource_Start(id);
    auto* src = static_cast<CConfigurableTimeSource*>(TimeSource_Lookup(id));
    TSCallback_GCProxy* proxy = src->callbackProxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->objectKind, 7);
    EXPECT_EQ(proxy->method, method);

    // Nothing but the proxy refers to the method.
    RValue_SetUndefined(&cb);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_TRUE(Alive(method));
    Step(0, 0);
    EXPECT_EQ(Calls(), 1u);

    // Reconfiguring from inside the method's own call keeps it alive until the call returns.
    TSLog::action = [id] {
        RValue other = Tick2();
        TimeSource_Reconfigure(id, 1, kTimeSourceFrames, &other, nullptr, -1, 1);
        TimeSource_Start(id);
        GC_CollectAll();
    };
    Step(0, 0);
    TSLog::action = nullptr;
    EXPECT_EQ(src->callbackProxy, nullptr);
    Step(0, 0);
    EXPECT_EQ(TSLog::tick2Calls, 1);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_FALSE(Alive(proxy));
    EXPECT_FALSE(Alive(method));
    EXPECT_EQ(g_GC.verifyFailures, 0);
    GC_SetVerify(false);
}

TEST_F(TimeSourceTest, ScriptHooksReplaceTheBuiltinOnlyDefaults)
{
    // The script runtime's call entry: here a C++ callback standing in for it.
    static std::vector<double> seen;
    seen.clear();
    TimeSourceScriptHooks hooks;
    hooks.isCallable = [](const RValue* v) { return v->Kind() == VALUE_REAL && v->val >= 100000; };
    hooks.callMethod = [](RValue* result, RValue* callback, int32_t argc, RValue** args) {
        seen.push_back(callback->val);
        for (int32_t i = 0; i < argc; ++i) seen.push_back(args[i]->val);
        RValue_SetReal(result, 1);
    };
    TimeSource_SetScriptHooks(hooks);
    RValue script;
    RValue_SetReal(&script, 100003);
    RValue args;
    Array_MakeValue(&args, nullptr);
    RValue v;
    RValue_SetReal(&v, 5);
    Array_SetElement(&args, &v, nullptr, 0);
    int32_t id = TimeSource_Create(0, 1, kTimeSourceFrames, &script, &args, 1, 1);
    ASSERT_GE(id, 0);
    TimeSource_Start(id);
    Step(0, 0);
    EXPECT_EQ(seen, (std::vector<double>{100003, 5}));
    // Without the hooks a script number is not callable.
    TimeSource_SetScriptHooks({});
    EXPECT_EQ(TimeSource_Create(0, 1, kTimeSourceFrames, &script, nullptr, 1, 1), -1);
}

TEST_F(TimeSourceTest, TempoConversions)
{
    EXPECT_EQ(Time_BpmToSeconds(120), 0.5);
    EXPECT_EQ(Time_SecondsToBpm(0.5), 120);
    for (double x : {0.0, -1.0, std::nan("")}) {
        EXPECT_TRUE(std::isinf(Time_BpmToSeconds(x)) && Time_BpmToSeconds(x) > 0) << x;
        EXPECT_TRUE(std::isinf(Time_SecondsToBpm(x)) && Time_SecondsToBpm(x) > 0) << x;
    }
}

TEST_F(TimeSourceTest, InstalledScriptCallsAcceptWhatTheRuntimeCanCall)
{
    JS_InstallValueHooks();  // function numbers become methods, as at start-up
    TimeSource_InstallScriptCalls();
    RValue builtin = Tick();
    EXPECT_TRUE(TimeSource_ScriptIsCallable(&builtin));
    const struct {
        uint32_t kind;
        int64_t payload;
        bool callable;
    } cases[] = {
        {VALUE_REAL, 0, true},                                          // a built-in number
        {VALUE_INT32, 0, true},
        {VALUE_REAL, -1, false},
        {VALUE_REAL, 100000 + 77, false},                               // no such script
        {VALUE_REF, int64_t(uint64_t(kRefTagScript) << 32 | 0), true},  // a script reference to built-in 0
        {VALUE_REF, int64_t(uint64_t(kRefTagTimeSource) << 32 | 0), false},
        {VALUE_STRING, 0, false},
        {VALUE_UNDEFINED, 0, false},
    };
    for (const auto& c : cases) {
        RValue v;
        if (c.kind == VALUE_REAL) {
            RValue_SetReal(&v, double(c.payload));
        } else if (c.kind == VALUE_STRING) {
            RValue_SetString(&v, "scr");
        } else {
            v.v64 = c.payload;
            v.kind = c.kind;
        }
        EXPECT_EQ(TimeSource_ScriptIsCallable(&v), c.callable) << c.kind << " " << c.payload;
    }
    // A built-in callback runs through the method call with its arguments; it receives copies.
    RValue args;
    Array_MakeValue(&args, nullptr);
    RValue s;
    RValue_SetString(&s, "hello");
    Array_SetElement(&args, &s, nullptr, 0);
    int32_t id = Started(kTimeSourceGlobalId, 1, kTimeSourceFrames, 1, kTimeSourceAfter, &args);
    ASSERT_GE(id, 0);
    Step(0, 0);
    ASSERT_EQ(Calls(), 1u);
    EXPECT_EQ(TSLog::calls[0].texts[0], "hello");
    TimeSource_SetScriptHooks({});
}

TEST_F(TimeSourceTest, ACallbackDestroyingSiblingsLeavesTheRestOfThePassInOrder)
{
    // Five sources of period 1 below the global source; the third one's call destroys the first
    // (already run) and the fifth (not yet run). The fourth still fires in this step, the fifth
    // never does, and the next step runs the survivors in their order.
    int32_t ids[5];
    for (int32_t& id : ids) id = Started(0, 1, kTimeSourceFrames, -1);
    int calls = 0;
    TSLog::action = [&] {
        ++calls;
        if (calls == 3) {
            TimeSource_Destroy(ids[0]);
            TimeSource_Destroy(ids[4]);
        }
    };
    Step(0, 0);
    EXPECT_EQ(Calls(), 4u);
    EXPECT_FALSE(TimeSource_Exists(ids[0]));
    EXPECT_FALSE(TimeSource_Exists(ids[4]));
    for (int32_t i : {1, 2, 3}) EXPECT_EQ(TimeSource_GetRepsCompleted(ids[i]), 1) << i;
    TSLog::action = nullptr;
    Step(0, 0);
    EXPECT_EQ(Calls(), 7u);
    for (int32_t i : {1, 2, 3}) EXPECT_EQ(TimeSource_GetRepsCompleted(ids[i]), 2) << i;
}
