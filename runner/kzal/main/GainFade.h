// GainFade: a gain that moves linearly to a target over a time, on the audio layer's clock.
//
// Sounds, voices and audio groups each embed one. A fade that is running sits on one process-wide
// active list (most recent first) that the layer's tick advances with GainFade_UpdateAll; a fade
// that is not running costs nothing. The list is intrusive (two links in the record), so starting
// or finishing a fade never allocates.
//
// Time: nanoseconds of KZAL_ClockNow (the layer's one clock; the frame-locked WAV device makes it
// frames written / rate, tests install a fake one).
//
// Threads: main thread only (the list is not locked). A record that is destroyed takes itself off
// the list.
#pragma once
#include <cstdint>

class GainFade {
public:
    explicit GainFade(float value = 1.0f);
    ~GainFade();
    GainFade(const GainFade&) = delete;
    GainFade& operator=(const GainFade&) = delete;

    // Takes the fade off the active list; the target becomes `target`. With a duration above 0 the
    // value moves linearly from the current value to the target over `durationMs` milliseconds
    // starting now, and the fade goes to the front of the active list; otherwise the value becomes
    // the target at once.
    void Set(float target, double durationMs);
    // Advances to now: true while still running. At or past the end time the value is the target
    // and the answer false; before it, start + t x change with t = (now - start) / duration in [0, 1].
    bool Update();
    float Value() const { return m_current; }
    float Target() const { return m_target; }
    bool Running() const { return m_onList; }
    // Off the active list without changing the value (a record leaving the layer).
    void Unlink();

private:
    friend void GainFade_UpdateAll();
    friend int32_t GainFade_ActiveCount();
    friend void GainFade_ClearAll();

    float m_current;
    float m_start;
    float m_target;
    float m_change = 0.0f;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    float m_inverseDuration = 0.0f;  // 1 / duration in nanoseconds
    bool m_onList = false;
    GainFade* m_prev = nullptr;
    GainFade* m_next = nullptr;
};

// Runs Update on every fade of the active list and removes those that finished.
void GainFade_UpdateAll();
// Number of fades on the active list.
int32_t GainFade_ActiveCount();
// Takes every fade off the list (layer shutdown).
void GainFade_ClearAll();
