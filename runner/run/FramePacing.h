// Frame pacing: the timing half of a main-loop iteration. It advances the real-time clocks (the
// time-source roots and the frame timer), decides how long the loop must wait to keep the game
// speed, spends that wait on useful work first (main-thread jobs, then deferred deletions) and
// sleeps the rest precisely; after the wait it counts frames per whole second (the `fps` value).
//
// With vsync timing (timing method 1) the present's vertical syncs pace the loop instead, when the
// display's refresh rate is within 0.1 of a whole multiple (1 to 4) of the game speed: the plan then
// asks for that many syncs per frame and sleeps nothing.
//
// Main thread only. The services of other modules come in through FramePacingHooks, so the pacing
// runs (and is tested) on a fake clock without them.
#pragma once
#include <cstdint>

enum FrameTimingMethod : int32_t {
    kTimingMethodSleep = 0, // sleep to the game speed
    kTimingMethodVsync = 1, // count vertical syncs when they fit the game speed
    kTimingMethodNone = 2,  // no waiting
};

// The display's vsync state that pacing reads and writes (owned by the graphics back end's present).
struct FrameVsyncState {
    double refreshRate = 60.0;  // Hz
    bool vsyncRequested = false;
    bool vsyncFailed = false;   // vsync timing found unusable: sleep instead
    int32_t syncsPerFrame = 0;  // read by the present
};

// What one iteration's pacing decided.
struct FramePacingPlan {
    int32_t fps = 60;       // the frame's target (the game speed truncated, at least 1; 60 unpaced)
    bool paced = false;     // a game speed is set
    int64_t budget = 0;     // microseconds to wait before the frame
    bool vsyncPaced = false; // the present's syncs replace the sleep
};

// Decides the wait of one iteration. gameSpeed is the frame timer's set rate (<= 0: none); used is
// the time already spent since the frame started; vsync may get a new syncs-per-frame value (only
// with method 1, working vsync timing and the frame wait enabled).
FramePacingPlan FramePacing_Plan(double gameSpeed, int64_t used, int32_t timingMethod, bool frameWaitEnabled,
                                 FrameVsyncState* vsync);

// Services of other modules; a null member is skipped.
struct FramePacingHooks {
    void (*feedRealTime)(int64_t elapsedMicroseconds) = nullptr; // the time-source roots
    int64_t (*spendOnJobs)(int64_t budget) = nullptr;            // main-thread jobs; returns what is left
    int64_t (*deferredDeletes)(int64_t budget) = nullptr;        // deferred deletions; returns what is left
};

class CFramePacer {
public:
    FramePacingHooks hooks;
    FrameVsyncState vsync;
    // Counting vsyncs from the start: a display whose syncs cannot be timed falls back to sleeping.
    int32_t timingMethod = kTimingMethodVsync;
    bool frameWaitEnabled = true;

    // Clears the iteration timing (game start): the clocks count from now.
    void Reset();

    // Before the frame: advances the clocks and waits as planned. Returns the plan. mayWait false
    // holds the wait back for this iteration alone, as a cleared frameWaitEnabled would.
    FramePacingPlan BeginIteration(bool mayWait = true);
    // After the wait (or in its place when the loop is unpaced), when the game still runs: the frame
    // starts now; counts it in its second.
    void EndWait();

    int32_t GetFPS() const { return m_fpsLastSecond; }     // frames in the last whole second
    int64_t GetIterationCount() const { return m_iterations; }
    int64_t GetFrameStart() const { return m_frameStart; }
    int64_t GetLastIterationTime() const { return m_lastIteration; }
    const FramePacingPlan& LastPlan() const { return m_plan; }

private:
    int64_t m_lastIteration = 0;
    int64_t m_frameStart = 0;
    int64_t m_secondStart = 0;
    int32_t m_framesThisSecond = 0;
    int32_t m_fpsLastSecond = 0;
    int64_t m_iterations = 0;
    FramePacingPlan m_plan;
};

// The runner's one pacer.
extern CFramePacer g_FramePacer;
