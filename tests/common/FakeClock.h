// A manual clock for tests of anything timed through runner/platform/Timing.h: time moves only when
// the test advances it, when code sleeps on it (the sleep is recorded and passes at once), or by a
// fixed step per turn of a spin-wait. Install with Timing_SetClock(&clock), restore with
// Timing_SetClock(nullptr) (FakeClockScope does both).
#pragma once
#include "runner/platform/Timing.h"

#include <cstdint>
#include <vector>

class CFakeClock : public ITimingClock {
public:
    int64_t now = 0;
    int64_t spinStep = 1;          // microseconds per spin turn
    int64_t spinTurns = 0;
    std::vector<int64_t> sleeps;   // every coarse sleep, in order

    int64_t NowMicroseconds() override { return now; }
    void SleepMicroseconds(int64_t us) override
    {
        sleeps.push_back(us);
        now += us;
    }
    void SpinPause() override
    {
        ++spinTurns;
        now += spinStep;
    }
    void Advance(int64_t us) { now += us; }
    int64_t SleptTotal() const
    {
        int64_t t = 0;
        for (int64_t s : sleeps) t += s;
        return t;
    }
};

// Installs a fake clock for one scope; runner time restarts at 0 on the fake clock.
struct FakeClockScope {
    CFakeClock clock;
    FakeClockScope() { Timing_SetClock(&clock); }
    ~FakeClockScope() { Timing_SetClock(nullptr); }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;
};
