// The game-speed timer: holds the game speed in frames per second (`game_set_speed`, `room_speed`)
// and measures the interval between main-loop iterations. With a fixed speed the timer advances by
// exactly one frame period per tick, whatever the real time, so everything that derives time from
// it (motion, sequences, particles) stays deterministic; without one it measures the real clock.
//
// Threads: the main loop ticks it; other threads may read it (every field is atomic).
#pragma once
#include <atomic>
#include <cstdint>

class CFrameTimer {
public:
    CFrameTimer();

    // The game speed: the set rate when above 0; otherwise the measured rate, or 30 while no interval
    // of at least 1 microsecond has been measured.
    double GetFPS() const;
    // Stores the rate (0 or less: no fixed speed) and restarts the timer.
    void SetFPS(double framesPerSecond);
    // Restarts the timer at the stored rate.
    void Reset();
    // Advances the timer once per main-loop iteration.
    void Tick();

    int64_t GetAccumulated() const { return m_accumulated.load(std::memory_order_acquire); }
    int64_t GetLastTime() const { return m_lastTime.load(std::memory_order_acquire); }
    int64_t GetLastInterval() const { return m_lastInterval.load(std::memory_order_acquire); }
    // The stored rate (what SetFPS was given).
    double GetRate() const { return m_fps.load(std::memory_order_acquire); }

private:
    std::atomic<int64_t> m_accumulated{0};  // sum of the intervals since the last reset
    std::atomic<int64_t> m_lastTime{0};     // microseconds of the last tick
    std::atomic<double> m_fps{0.0};         // the game speed; <= 0 means none
    std::atomic<int64_t> m_lastInterval{0}; // microseconds between the last two ticks
    std::atomic<bool> m_measuring{false};   // without a fixed speed: a tick has given a start time
};

// The runner's one frame timer.
extern CFrameTimer g_FrameTimer;
