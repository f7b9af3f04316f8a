// Real-time pacing without a sound card clock, shared by the silent backend and the paced WAV mode.
//
// Begin() reads the clock as the start time. Each Pass():
//   1. reads the clock; elapsed = (now - start) / 1e9 * rate frames, truncated;
//   2. fewer than one step of frames elapsed: sleeps 1 ms and answers 0;
//   3. otherwise renders one step after another while at least a step has elapsed, moving the start
//      time on by the step length (step frames / rate * 1e6 truncated, * 1000 ns) each time, and
//      answers the number of steps rendered.
// So the pacer renders in bursts of one step (1600 frames, about 33 ms at 48 kHz) and makes up a
// stall at once with as many whole steps as fit into the time that passed.
#pragma once
#include <cstdint>

#include "host/audio/AudioOutput.h"

class AudioPacer {
public:
    AudioPacer(uint32_t rate, uint32_t framesPerStep, const AudioOutputServices& services,
               void (*renderStep)(void* user, uint32_t frames), void* user);
    void Begin();
    int Pass();
    // The thread body: Begin, then passes until the thread is asked to stop (tested after each
    // pass; returns at once when asked before the first).
    void Run(void* threadHandle);

private:
    uint32_t m_rate;
    uint32_t m_step;
    AudioOutputServices m_services;
    void (*m_render)(void*, uint32_t);
    void* m_user;
    int64_t m_start = 0;
};

// The services with every null entry replaced by the standard library's.
AudioOutputServices AudioOutput_CompleteServices(const AudioOutputServices& services);
