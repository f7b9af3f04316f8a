#include "runner/platform/Timing.h"

#include "runner/run/Console.h"

#include <atomic>
#include <new>
#include <cerrno>
#include <ctime>

namespace {

class CSystemClock final : public ITimingClock {
public:
    int64_t NowMicroseconds() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000 + int64_t(ts.tv_nsec) / 1000;
    }
    // A relative sleep that resumes after a signal with the time that was left.
    void SleepMicroseconds(int64_t us) override
    {
        if (us <= 0) return;
        timespec req{time_t(us / 1000000), long((us % 1000000) * 1000)};
        timespec rem{};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &req, &rem) == EINTR) req = rem;
    }
    void SpinPause() override
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
};

// Never destroyed: threads that still run while the process exits (a mixer asking the time) must
// find a whole clock, not one whose destructor already ran.
alignas(CSystemClock) unsigned char g_systemClockStorage[sizeof(CSystemClock)];
CSystemClock& g_systemClock = *new (g_systemClockStorage) CSystemClock;
std::atomic<ITimingClock*> g_clock{&g_systemClock};
std::atomic<int64_t> g_start{0};
std::atomic<int32_t> g_sleepMargin{10};
std::atomic<void (*)()> g_pump{nullptr};

// Scheduler period record (main thread).
bool g_periodSet = false;
int32_t g_period = 0;
int32_t g_savedMargin = 10;
constexpr int32_t kPeriodMin = 1;
constexpr int32_t kPeriodMax = 1000000;

} // namespace

ITimingClock& Timing_SystemClock() { return g_systemClock; }

int64_t CSteppedClock::NowMicroseconds()
{
    const int64_t n = m_steps.load(std::memory_order_acquire);
    return (n * 1000000 + kStepsPerSecond / 2) / kStepsPerSecond + m_spun.load(std::memory_order_acquire);
}

void CSteppedClock::SleepMicroseconds(int64_t us) { g_systemClock.SleepMicroseconds(us); }

void CSteppedClock::SpinPause() { m_spun.fetch_add(1, std::memory_order_acq_rel); }

void CSteppedClock::Step() { m_steps.fetch_add(1, std::memory_order_acq_rel); }

CSteppedClock& Timing_SteppedClock()
{
    // Never destroyed, like the system clock: threads may read it while the process exits.
    alignas(CSteppedClock) static unsigned char storage[sizeof(CSteppedClock)];
    static CSteppedClock* clock = new (storage) CSteppedClock;
    return *clock;
}

void Timing_SetClock(ITimingClock* clock)
{
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
    Timing_Init();
}

ITimingClock& Timing_GetClock() { return *g_clock.load(std::memory_order_acquire); }

void Timing_Init() { g_start.store(Timing_GetClock().NowMicroseconds(), std::memory_order_release); }

int64_t Timing_GetMicroseconds()
{
    return Timing_GetClock().NowMicroseconds() - g_start.load(std::memory_order_acquire);
}

// The precise wait trades processor time for exactness: the coarse sleep may overshoot by the
// scheduler's latency, so it stops one margin short and the spin covers the rest. A clock reading
// earlier than the start ends the spin, so a clock that jumps back cannot hold the loop.
void Timing_Sleep(int64_t us, bool precise)
{
    if (us <= 0) return;
    if (us > kTimingMaxSleep) us = kTimingMaxSleep;
    ITimingClock& clock = Timing_GetClock();
    if (!precise) {
        clock.SleepMicroseconds(us);
        return;
    }
    const int64_t start = Timing_GetMicroseconds();
    const int64_t end = start + us;
    // The margin counts as unsigned: a script's negative margin is a huge one (all spun), never
    // a sleep past the end.
    const int64_t ms = (us - int64_t(uint32_t(g_sleepMargin.load(std::memory_order_relaxed))) * 1000) / 1000;
    if (ms > 0) clock.SleepMicroseconds(ms * 1000);
    for (;;) {
        if (void (*pump)() = g_pump.load(std::memory_order_acquire)) pump();
        const int64_t now = Timing_GetMicroseconds();
        if (now >= end || now < start) break;
        clock.SpinPause();
    }
}

void Platform_SleepMicroseconds(int64_t us, bool precise) { Timing_Sleep(us, precise); }

void Timing_SetSleepMargin(int32_t milliseconds)
{
    g_sleepMargin.store(milliseconds < 0 ? 0 : milliseconds, std::memory_order_relaxed);
}

void Timing_StoreSleepMargin(int32_t milliseconds) { g_sleepMargin.store(milliseconds, std::memory_order_relaxed); }

int32_t Timing_GetSleepMargin() { return g_sleepMargin.load(std::memory_order_relaxed); }

void Timing_SetMessagePump(void (*pump)()) { g_pump.store(pump, std::memory_order_release); }

void Timing_SetSchedulerResolution(int32_t milliseconds)
{
    if (g_periodSet) {
        KZ_DEBUG_PRINTF("Unsetting previous scheduler resolution of %d\n", g_period);
        g_periodSet = false;
        g_sleepMargin.store(g_savedMargin, std::memory_order_relaxed);
    }
    if (milliseconds <= 0) return;
    int32_t period = milliseconds;
    if (period > kPeriodMax) period = kPeriodMax;
    if (period < kPeriodMin) period = kPeriodMin;
    g_period = period;
    g_periodSet = true;
    KZ_DEBUG_PRINTF("Setting scheduler resolution to %d\n", period);
    g_savedMargin = g_sleepMargin.load(std::memory_order_relaxed);
    if (uint32_t(g_savedMargin) > uint32_t(period)) g_sleepMargin.store(period, std::memory_order_relaxed);
}

int32_t Timing_GetSchedulerResolution() { return g_periodSet ? g_period : -1; }
