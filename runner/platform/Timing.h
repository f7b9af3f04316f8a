// The runner's clock and its waiting primitive.
//
// All runner time is measured in signed 64-bit microseconds since Timing_Init, from one monotonic
// clock. The clock is an injectable ITimingClock so tests can run frames, pacing and time sources
// on a fake clock; the default is the system's monotonic clock. Timing_Sleep is the one wait that
// frame pacing (precise), the `sleep` built-in (coarse), the graphics back end's vsync wait and the
// job manager use.
//
// Threads: the clock may be read and Timing_Sleep called from any thread. The clock is swapped only
// while no other thread uses timing (start-up, tests).
#pragma once
#include <atomic>
#include <cstdint>

// A monotonic time source with a coarse wait. The precise wait of Timing_Sleep calls SpinPause once
// per turn of its spin loop: the system clock issues a processor pause there; a fake clock can
// advance itself so the spin ends without real time passing.
class ITimingClock {
public:
    virtual ~ITimingClock() = default;
    // Microseconds from an arbitrary origin; never goes backwards.
    virtual int64_t NowMicroseconds() = 0;
    // Waits about us microseconds (us > 0) without spinning.
    virtual void SleepMicroseconds(int64_t us) = 0;
    // One turn of a spin-wait.
    virtual void SpinPause() {}
};

// The system clock (CLOCK_MONOTONIC; the coarse wait is clock_nanosleep).
ITimingClock& Timing_SystemClock();

// A clock that moves only when the main loop steps it, by exactly 1/60 s a frame: after n steps it
// reads n/60 s rounded to the microsecond, so a step is 16666 or 16667 microseconds and every whole
// second falls on a frame. Runs on it repeat exactly, whatever the machine's speed (-fixedstep).
// A coarse wait really waits (another thread sleeping on it must not spin) but moves no time. A
// precise wait spins the clock forward a microsecond a turn so it cannot hang; the main loop makes
// none while unpaced.
class CSteppedClock final : public ITimingClock {
public:
    static constexpr int64_t kStepsPerSecond = 60;
    int64_t NowMicroseconds() override;
    void SleepMicroseconds(int64_t us) override;
    void SpinPause() override;
    void Step();

private:
    std::atomic<int64_t> m_steps{0};
    std::atomic<int64_t> m_spun{0};
};

// The process's one stepped clock.
CSteppedClock& Timing_SteppedClock();

// Installs the clock (null: the system clock) and restarts the runner's time at 0. Tests only, and
// start-up.
void Timing_SetClock(ITimingClock* clock);
ITimingClock& Timing_GetClock();

// Starts the clock: Timing_GetMicroseconds counts from here. Called first in pre-initialisation.
void Timing_Init();
// Microseconds since Timing_Init.
int64_t Timing_GetMicroseconds();

// Longest wait Timing_Sleep makes, in microseconds (3 s).
constexpr int64_t kTimingMaxSleep = 3000000;

// Waits us microseconds (nothing for us <= 0; at most kTimingMaxSleep).
//  coarse: one sleep of the whole time;
//  precise: sleeps the whole milliseconds above the sleep margin, then spins, pumping the main
//  thread's window messages, until the clock reaches the end (or reads earlier than the start).
void Timing_Sleep(int64_t us, bool precise);
// The graphics back end's name for the same wait.
void Platform_SleepMicroseconds(int64_t us, bool precise);

// The part of a precise wait that is spun instead of slept, in milliseconds (default 10). A negative
// margin is taken as 0 (it would make a precise wait sleep past its end).
void Timing_SetSleepMargin(int32_t milliseconds);
// display_set_sleep_margin: stored as given; the precise wait reads it as unsigned, so a negative
// margin spins the whole wait.
void Timing_StoreSleepMargin(int32_t milliseconds);
int32_t Timing_GetSleepMargin();

// The window layer's message pump for the spin of a precise wait. It must return at once on any
// thread but the main thread. Null: no pumping.
void Timing_SetMessagePump(void (*pump)());

// The system timer period ("scheduler resolution") in milliseconds. The system has no settable
// period here, so the request is only recorded, with its console lines and its cap on the sleep
// margin: setting a period first ends the current one (restoring the margin saved with it); a
// period of 0 or less only ends the current one; a new period is clamped to 1..1000000, saves the
// margin and lowers it to the period when it is larger.
void Timing_SetSchedulerResolution(int32_t milliseconds);
// The period set, or -1 when none is.
int32_t Timing_GetSchedulerResolution();
