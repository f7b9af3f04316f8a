#include "runner/run/FrameTimer.h"

#include <algorithm>

#include "runner/platform/Timing.h"

CFrameTimer g_FrameTimer;

CFrameTimer::CFrameTimer() { Reset(); }

double CFrameTimer::GetFPS() const
{
    const double rate = m_fps.load(std::memory_order_acquire);
    if (rate > 0.0) return rate;
    const int64_t interval = m_lastInterval.load(std::memory_order_acquire);
    if (interval < 1) return 30.0;
    return 1000000.0 / double(interval);
}

// Without a fixed speed the timer starts from the clock; with one it counts frame periods from now.
void CFrameTimer::SetFPS(double framesPerSecond)
{
    m_fps.store(framesPerSecond, std::memory_order_release);
    m_accumulated.exchange(0, std::memory_order_acq_rel);
    m_lastTime.exchange(framesPerSecond > 0.0 ? Timing_GetMicroseconds() : 0, std::memory_order_acq_rel);
    m_lastInterval.exchange(0, std::memory_order_acq_rel);
    m_measuring.store(false, std::memory_order_release);
}

void CFrameTimer::Reset() { SetFPS(m_fps.load(std::memory_order_acquire)); }

// With a fixed speed the timer advances by exactly one (truncated) frame period. Without one it
// measures the clock; the first tick after a reset only takes the start time, because the interval
// since time 0 would be the time since start-up, not a frame (it would report a rate far below the
// real one for a frame and add that time to the accumulated sum).
void CFrameTimer::Tick()
{
    const double rate = m_fps.load(std::memory_order_acquire);
    const int64_t last = m_lastTime.load(std::memory_order_acquire);
    int64_t t;
    if (rate > 0.0) {
        // A vanishingly small speed asks for a frame centuries apart; the period is held where it
        // still fits the clock's 64-bit microseconds rather than overflowing the conversion.
        constexpr double kLongestPeriod = 9.0e15;
        t = last + int64_t(std::min(1000000.0 / rate, kLongestPeriod));
    } else {
        t = Timing_GetMicroseconds();
        if (!m_measuring.exchange(true, std::memory_order_acq_rel)) {
            m_lastTime.exchange(t, std::memory_order_acq_rel);
            return;
        }
    }
    const int64_t interval = t - last;
    m_lastInterval.exchange(interval, std::memory_order_acq_rel);
    m_accumulated.fetch_add(interval, std::memory_order_acq_rel);
    m_lastTime.exchange(t, std::memory_order_acq_rel);
}
