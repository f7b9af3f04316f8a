// The clock, the precise and coarse waits, the scheduler-period record, the frame timer and frame
// pacing, on a fake clock (plus a few lower-bound checks on the real one).
#include "common/FakeClock.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/run/FramePacing.h"
#include "runner/run/FrameTimer.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class CRecordingConsole : public tagIConsole {
public:
    std::vector<std::string> lines;
    bool Test() override { return true; }
    char* Output(const char* format, ...) override
    {
        char buf[512];
        va_list ap;
        va_start(ap, format);
        vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        lines.emplace_back(buf);
        return nullptr;
    }
};

struct DebugConsoleScope {
    CRecordingConsole console;
    tagIConsole* previous;
    DebugConsoleScope() : previous(g_pDebugConsole) { g_pDebugConsole = &console; }
    ~DebugConsoleScope() { g_pDebugConsole = previous; }
};

int g_pumps = 0;

} // namespace

TEST(Timing, SleepTableOnTheFakeClock)
{
    struct Case {
        int64_t us;
        bool precise;
        int32_t margin;
        std::vector<int64_t> sleeps; // coarse sleeps made
        int64_t advanced;            // total time that passed
    };
    const Case cases[] = {
        {0, true, 10, {}, 0},
        {-5, false, 10, {}, 0},
        {5000, false, 10, {5000}, 5000},
        {5000000, false, 10, {3000000}, 3000000},    // `sleep`(5000) waits 3 s
        {5000, true, 10, {}, 5000},                  // under the margin: spins all of it
        {25000, true, 10, {15000}, 25000},           // sleeps the part above the margin
        {25500, true, 10, {15000}, 25500},           // whole milliseconds only
        {2500, true, 0, {2000}, 2500},
        {10999, true, 10, {}, 10999},                // (10999 - 10000) / 1000 = 0: no sleep
        {9000000, true, 10, {2990000}, 3000000},     // the 3 s cap applies to precise waits too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.us << (c.precise ? " precise" : " coarse") << " margin " << c.margin);
        FakeClockScope fake;
        Timing_SetSleepMargin(c.margin);
        Timing_Sleep(c.us, c.precise);
        EXPECT_EQ(fake.clock.sleeps, c.sleeps);
        EXPECT_EQ(Timing_GetMicroseconds(), c.advanced);
        if (!c.precise) {
            EXPECT_EQ(fake.clock.spinTurns, 0);
        }
    }
    Timing_SetSleepMargin(10);
}

TEST(Timing, PreciseSpinPumpsMessagesAndStopsOnABackwardClock)
{
    FakeClockScope fake;
    g_pumps = 0;
    Timing_SetMessagePump([] { ++g_pumps; });
    fake.clock.spinStep = 100;
    Timing_Sleep(1000, true);
    EXPECT_EQ(g_pumps, 11); // one per clock reading: 0, 100, ..., 1000
    Timing_SetMessagePump(nullptr);

    // A clock that reads earlier than the start ends the spin instead of holding it forever.
    struct BackwardClock : CFakeClock {
        void SpinPause() override { now -= 50; }
    } back;
    back.now = 1000;
    Timing_SetClock(&back);
    back.now = 5000;
    Timing_Sleep(2000, true);
    EXPECT_LT(back.now, 5000);
    Timing_SetClock(&fake.clock);
}

TEST(Timing, SystemClockIsMonotonicAndWaitsAtLeastTheTime)
{
    Timing_SetClock(nullptr);
    int64_t a = Timing_GetMicroseconds();
    EXPECT_GE(a, 0);
    for (bool precise : {false, true}) {
        int64_t t0 = Timing_GetMicroseconds();
        Timing_Sleep(3000, precise);
        int64_t t1 = Timing_GetMicroseconds();
        EXPECT_GE(t1 - t0, precise ? 3000 : 2900) << precise;
    }
    int64_t prev = Timing_GetMicroseconds();
    for (int i = 0; i < 10000; ++i) {
        int64_t t = Timing_GetMicroseconds();
        ASSERT_GE(t, prev);
        prev = t;
    }
}

TEST(Timing, SchedulerPeriodIsRecordedAndCapsTheMargin)
{
    DebugConsoleScope out;
    Timing_SetSleepMargin(-3);
    EXPECT_EQ(Timing_GetSleepMargin(), 0);
    Timing_SetSleepMargin(10);
    EXPECT_EQ(Timing_GetSchedulerResolution(), -1);

    Timing_SetSchedulerResolution(1);
    EXPECT_EQ(Timing_GetSchedulerResolution(), 1);
    EXPECT_EQ(Timing_GetSleepMargin(), 1);
    Timing_SetSchedulerResolution(5000000); // ends the first (margin back to 10), clamps the second
    EXPECT_EQ(Timing_GetSchedulerResolution(), 1000000);
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    Timing_SetSchedulerResolution(0);
    EXPECT_EQ(Timing_GetSchedulerResolution(), -1);
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    Timing_SetSchedulerResolution(-4); // nothing set: nothing printed
    const std::vector<std::string> expected = {
        "Setting scheduler resolution to 1\n",
        "Unsetting previous scheduler resolution of 1\n",
        "Setting scheduler resolution to 1000000\n",
        "Unsetting previous scheduler resolution of 1000000\n",
    };
    EXPECT_EQ(out.console.lines, expected);
}

TEST(FrameTimer, FixedSpeedAdvancesByExactFramePeriods)
{
    FakeClockScope fake;
    fake.clock.Advance(123456);
    CFrameTimer t;
    t.SetFPS(60);
    EXPECT_EQ(t.GetLastTime(), 123456);
    EXPECT_EQ(t.GetFPS(), 60.0);
    const int64_t realSteps[] = {1, 50000, 0, 16667, 999999};
    int64_t ticks = 0;
    for (int64_t real : realSteps) {
        fake.clock.Advance(real);
        t.Tick();
        ++ticks;
        EXPECT_EQ(t.GetLastInterval(), 16666);
        EXPECT_EQ(t.GetLastTime(), 123456 + ticks * 16666);
        EXPECT_EQ(t.GetAccumulated(), ticks * 16666);
        EXPECT_EQ(t.GetFPS(), 60.0);
    }
    // Speeds whose period is not whole truncate each step the same way.
    t.SetFPS(7.0);
    t.Tick();
    EXPECT_EQ(t.GetLastInterval(), 142857);
    // Reset restarts at the stored rate.
    t.Reset();
    EXPECT_EQ(t.GetAccumulated(), 0);
    EXPECT_EQ(t.GetLastInterval(), 0);
    EXPECT_EQ(t.GetRate(), 7.0);
}

TEST(FrameTimer, NoFixedSpeedMeasuresTheClock)
{
    FakeClockScope fake;
    fake.clock.Advance(5000000); // far from start-up: the first tick must not report this
    CFrameTimer t;
    t.SetFPS(0);
    EXPECT_EQ(t.GetLastTime(), 0);
    EXPECT_EQ(t.GetFPS(), 30.0);
    t.Tick();
    EXPECT_EQ(t.GetFPS(), 30.0); // before the second tick
    EXPECT_EQ(t.GetAccumulated(), 0);
    fake.clock.Advance(20000);
    t.Tick();
    EXPECT_EQ(t.GetLastInterval(), 20000);
    EXPECT_DOUBLE_EQ(t.GetFPS(), 50.0);
    fake.clock.Advance(40000);
    t.Tick();
    EXPECT_DOUBLE_EQ(t.GetFPS(), 25.0);
    EXPECT_EQ(t.GetAccumulated(), 60000);
    t.SetFPS(-1); // negative is "no speed" as well
    EXPECT_EQ(t.GetFPS(), 30.0);
}

// A speed too small for its period to fit the clock holds the period at the longest one that does
// (about 285 years), rather than overflowing the conversion.
TEST(FrameTimer, AVanishinglySmallSpeedHoldsThePeriodInRange)
{
    FakeClockScope fake;
    for (double fps : {1.0e-40, 1.0e-300, 4.9e-324}) {
        CFrameTimer t;
        t.SetFPS(fps);
        const int64_t start = t.GetLastTime();
        t.Tick();
        EXPECT_EQ(t.GetLastInterval(), int64_t(9.0e15)) << fps;
        EXPECT_EQ(t.GetLastTime(), start + int64_t(9.0e15)) << fps;
    }
}

TEST(FramePacing, PlanTable)
{
    struct Case {
        const char* what;
        double speed;
        int64_t used;
        int32_t method;
        bool wait;
        double refresh;
        bool vsyncOn;
        bool vsyncFailed;
        int32_t fps;
        int64_t budget;
        int32_t syncs; // -1: left as it was (7)
    };
    const Case cases[] = {
        {"speed 0: unpaced, target 60", 0, 0, kTimingMethodSleep, true, 60, false, false, 60, 0, -1},
        {"negative speed", -5, 0, kTimingMethodVsync, true, 60, true, false, 60, 0, 1},
        {"speed 60, sleep method", 60, 4000, kTimingMethodSleep, true, 60, false, false, 60, 12666, -1},
        {"30 on 60 Hz vsync: two syncs, no sleep", 30, 1000, kTimingMethodVsync, true, 60, false, false, 30, 0, 2},
        {"30 on 50 Hz: ratio 1.67 keeps the sleep", 30, 1000, kTimingMethodVsync, true, 50, false, false, 30, 32333, 0},
        {"30 on 50 Hz with vsync on: one sync and the sleep", 30, 1000, kTimingMethodVsync, true, 50, true, false, 30, 32333, 1},
        {"60 on 60 Hz", 60, 0, kTimingMethodVsync, true, 60, false, false, 60, 0, 1},
        {"60 on 59.94 Hz", 60, 0, kTimingMethodVsync, true, 59.94, false, false, 60, 0, 1},
        {"12 on 60 Hz: multiple 5 is too many", 12, 0, kTimingMethodVsync, true, 60, false, false, 12, 83333, 0},
        {"15 on 60 Hz: four syncs", 15, 0, kTimingMethodVsync, true, 60, false, false, 15, 0, 4},
        {"1000 on 60 Hz: ratio 0.06 must not turn pacing off", 1000, 0, kTimingMethodVsync, true, 60, false, false, 1000, 1000, 0},
        {"vsync failed: sleep", 30, 0, kTimingMethodVsync, true, 60, true, true, 30, 33333, -1},
        {"method 2: budget kept, nothing waits", 30, 0, kTimingMethodNone, true, 60, false, false, 30, 33333, -1},
        {"frame wait off", 30, 0, kTimingMethodVsync, false, 60, false, false, 30, 33333, -1},
        {"late frame: budget 0", 30, 50000, kTimingMethodSleep, true, 60, false, false, 30, 0, -1},
        {"speed 0.5 paces at 1 fps, capped at 1 s", 0.5, 0, kTimingMethodSleep, true, 60, false, false, 1, 1000000, -1},
        {"fractional speed truncates", 59.9, 0, kTimingMethodSleep, true, 60, false, false, 59, 16949, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameVsyncState v;
        v.refreshRate = c.refresh;
        v.vsyncRequested = c.vsyncOn;
        v.vsyncFailed = c.vsyncFailed;
        v.syncsPerFrame = 7;
        FramePacingPlan p = FramePacing_Plan(c.speed, c.used, c.method, c.wait, &v);
        EXPECT_EQ(p.fps, c.fps);
        EXPECT_EQ(p.paced, c.speed > 0);
        EXPECT_EQ(p.budget, c.budget);
        EXPECT_EQ(v.syncsPerFrame, c.syncs < 0 ? 7 : c.syncs);
    }
}

namespace {
struct PacerLog {
    static inline std::vector<int64_t> fed;
    static inline std::vector<int64_t> jobBudgets;
    static inline std::vector<int64_t> deleteBudgets;
};
} // namespace

// A whole run of frames on the fake clock: each frame's work takes 5 ms, the wait fills the rest of
// the 30 fps period, jobs and deferred deletions get the budget first, and the fps count of each
// whole second is exactly 30.
TEST(FramePacing, PacerRunsFramesAtTheGameSpeedOnTheFakeClock)
{
    FakeClockScope fake;
    PacerLog::fed.clear();
    PacerLog::jobBudgets.clear();
    PacerLog::deleteBudgets.clear();
    CFramePacer pacer;
    // A pacer starts counting vsyncs (the method scripts read back before they set one); this run
    // times by sleeping.
    EXPECT_EQ(pacer.timingMethod, kTimingMethodVsync);
    pacer.timingMethod = kTimingMethodSleep;
    pacer.hooks.feedRealTime = [](int64_t e) { PacerLog::fed.push_back(e); };
    pacer.hooks.spendOnJobs = [](int64_t b) {
        PacerLog::jobBudgets.push_back(b);
        Timing_GetClock().SleepMicroseconds(1000); // the jobs take 1 ms of it
        return b - 1000;
    };
    pacer.hooks.deferredDeletes = [](int64_t b) {
        PacerLog::deleteBudgets.push_back(b);
        Timing_GetClock().SleepMicroseconds(500);
        return b - 500;
    };
    g_FrameTimer.SetFPS(30);
    pacer.Reset();
    for (int frame = 0; frame < 90; ++frame) {
        FramePacingPlan plan = pacer.BeginIteration();
        EXPECT_TRUE(plan.paced);
        EXPECT_EQ(plan.fps, 30);
        pacer.EndWait();
        fake.clock.Advance(5000); // the frame's work
    }
    // The first iteration had no previous frame's work; every later one waits 33333 - 5000.
    ASSERT_EQ(PacerLog::jobBudgets.size(), 90u);
    EXPECT_EQ(PacerLog::jobBudgets[0], 33333);
    for (size_t i = 1; i < 90; ++i) {
        EXPECT_EQ(PacerLog::jobBudgets[i], 28333) << i;
        EXPECT_EQ(PacerLog::deleteBudgets[i], 27333) << i;
        if (i >= 2) {
            EXPECT_EQ(PacerLog::fed[i], 33333) << i; // one frame period between iterations
        }
    }
    EXPECT_EQ(PacerLog::fed[0], 0);
    EXPECT_EQ(PacerLog::fed[1], 33333 + 5000); // the first wait had no previous frame's work to subtract
    EXPECT_EQ(pacer.GetIterationCount(), 90);
    EXPECT_EQ(pacer.GetFPS(), 30);
    EXPECT_EQ(g_FrameTimer.GetLastInterval(), 33333);

    // Timing method 2 (no waiting): frames run back to back, the clock only moves by the work.
    pacer.timingMethod = kTimingMethodNone;
    int64_t t0 = Timing_GetMicroseconds();
    pacer.BeginIteration();
    EXPECT_EQ(Timing_GetMicroseconds(), t0);
    g_FrameTimer.SetFPS(0);
}
