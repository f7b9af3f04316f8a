#include "runner/run/FramePacing.h"

#include "runner/debug/Profiler.h"
#include "runner/platform/Timing.h"
#include "runner/run/FrameTimer.h"

#include <algorithm>
#include <cmath>

CFramePacer g_FramePacer;

// A game speed below 1 still paces at one frame per second: truncating it to 0 would divide the
// frame period by zero.
//
// The vsync multiple must be at least 1. A game speed far above the refresh rate gives a ratio near
// 0, whose nearest whole number 0 is "within 0.1"; taking it would clear the sleep while no sync
// paces the loop (0 syncs per frame), so the game would run unthrottled. Such speeds keep the
// sleep-based budget.
FramePacingPlan FramePacing_Plan(double gameSpeed, int64_t used, int32_t timingMethod, bool frameWaitEnabled,
                                 FrameVsyncState* vsync)
{
    FramePacingPlan plan;
    if (gameSpeed > 0.0) {
        double whole = std::floor(gameSpeed);
        plan.fps = whole >= 1.0 ? (whole > 1e9 ? 1000000000 : int32_t(whole)) : 1;
        plan.paced = true;
        double budget = 1000000.0 / double(plan.fps) - double(used);
        if (budget < 0.0) budget = 0.0;
        plan.budget = std::min<int64_t>(int64_t(budget), 1000000);
    } else {
        plan.fps = 60;
        plan.paced = false;
        plan.budget = 0;
    }
    if (!frameWaitEnabled || timingMethod == kTimingMethodNone) return plan;
    if (timingMethod == kTimingMethodVsync && vsync && !vsync->vsyncFailed) {
        int32_t spf = vsync->vsyncRequested ? 1 : 0;
        if (plan.paced && vsync->refreshRate > 0.0) {
            const double r = vsync->refreshRate / double(plan.fps);
            const double lo = std::floor(r);
            const double n = (r - lo > 0.5) ? lo + 1.0 : lo;
            if (std::fabs(r - n) < 0.1 && n >= 1.0 && n < 5.0) {
                spf = std::max(spf, int32_t(n));
                plan.budget = 0;
                plan.vsyncPaced = true;
            }
        }
        vsync->syncsPerFrame = spf;
    }
    return plan;
}

void CFramePacer::Reset()
{
    const int64_t now = Timing_GetMicroseconds();
    m_lastIteration = now;
    m_frameStart = now;
    m_secondStart = now;
    m_framesThisSecond = 0;
    m_fpsLastSecond = 0;
    m_iterations = 0;
    m_plan = FramePacingPlan{};
}

// The wait is spent on work first: jobs, then deferred deletions, then a precise sleep of what is
// left. The clocks advance before the wait, so time sources see the real time of the last frame.
FramePacingPlan CFramePacer::BeginIteration(bool mayWait)
{
    const bool wait = frameWaitEnabled && mayWait;
    int64_t now = Timing_GetMicroseconds();
    const int64_t elapsed = now - m_lastIteration;
    m_lastIteration = now;
    m_frameStart = std::min(m_frameStart, now);
    if (hooks.feedRealTime) hooks.feedRealTime(elapsed);
    g_FrameTimer.Tick();

    // The profiler's own cost in the last frame does not shorten the wait.
    int64_t used = m_lastIteration - m_frameStart;
    if (Profiler_Active()) used -= Profiler_LastFrameOverhead;
    m_plan = FramePacing_Plan(g_FrameTimer.GetRate(), used, timingMethod, wait, &vsync);
    if (wait && timingMethod != kTimingMethodNone) {
        int64_t budget = m_plan.budget;
        if (hooks.spendOnJobs) budget = std::max<int64_t>(0, hooks.spendOnJobs(budget));
        if (budget > 0 && hooks.deferredDeletes) budget = std::max<int64_t>(0, hooks.deferredDeletes(budget));
        Timing_Sleep(budget, true);
    }
    return m_plan;
}

void CFramePacer::EndWait()
{
    const int64_t now = Timing_GetMicroseconds();
    m_frameStart = now;
    if (now / 1000000 != m_secondStart / 1000000) {
        m_fpsLastSecond = m_framesThisSecond;
        m_secondStart = now;
        m_framesThisSecond = 0;
    }
    ++m_framesThisSecond;
    ++m_iterations;
}
