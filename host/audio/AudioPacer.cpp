/*
 * Turns elapsed clock time into whole render steps, and supplies standard-library timing and
 * threads where the caller gave none. A backend starts a thread whose body calls Run, which takes
 * the start time and then repeats Pass until the thread's stop flag is set. The start time is the
 * only state carried between passes: it moves on by the steps rendered, so a partial step counts
 * towards the next pass. The backend order and the channel masks are plain lookups beside this.
 */
#include "host/audio/AudioPacer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int64_t StdNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StdSleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct StdThread {
    std::thread thread;
    std::atomic<bool> stop{false};
};

// The slot is filled before the thread starts because the thread body reads its own handle from
// it.
void StdThreadCreate(void** slot, void (*fn)(void*), void* arg)
{
    auto* t = new StdThread();
    *slot = t;
    t->thread = std::thread(fn, arg);
}

// The slot is cleared only after the join, as the running thread may still read it. An empty slot
// is left alone.
void StdThreadStop(void** slot)
{
    auto* t = static_cast<StdThread*>(*slot);
    if (!t) return;
    t->stop.store(true);
    if (t->thread.joinable()) t->thread.join();
    delete t;
    *slot = nullptr;
}

bool StdThreadShouldStop(void* h) { return h && static_cast<StdThread*>(h)->stop.load(); }

}  // namespace

AudioOutputServices AudioOutput_CompleteServices(const AudioOutputServices& s)
{
    AudioOutputServices r = s;
    if (!r.nowNs) r.nowNs = StdNowNs;
    if (!r.sleepMs) r.sleepMs = StdSleepMs;
    // The three thread functions share one handle type, so a single null entry replaces them all:
    // StdThreadStop could not handle a thread made by a caller's threadCreate.
    if (!r.threadCreate || !r.threadStop || !r.threadShouldStop) {
        r.threadCreate = StdThreadCreate;
        r.threadStop = StdThreadStop;
        r.threadShouldStop = StdThreadShouldStop;
    }
    return r;
}

// Zero becomes 1 for both values: a zero step would keep Pass looping for ever, and a zero rate
// would be divided by.
AudioPacer::AudioPacer(uint32_t rate, uint32_t framesPerStep, const AudioOutputServices& services,
                       void (*renderStep)(void*, uint32_t), void* user)
    : m_rate(rate ? rate : 1),
      m_step(framesPerStep ? framesPerStep : 1),
      m_services(AudioOutput_CompleteServices(services)),
      m_render(renderStep),
      m_user(user)
{
}

void AudioPacer::Begin() { m_start = m_services.nowNs(); }

int AudioPacer::Pass()
{
    const int64_t now = m_services.nowNs();
    // 40 ms at 48000 Hz is 1920 frames: one step of 1600 is due, and the other 320 stay in the
    // clock difference for the next pass.
    int64_t elapsed = int64_t(double(now - m_start) / 1e9 * double(m_rate));
    if (elapsed < int64_t(m_step)) {
        m_services.sleepMs(1);
        return 0;
    }
    const int64_t stepNs = int64_t(double(m_step) / double(m_rate) * 1e6) * 1000;
    int steps = 0;
    // The clock is not read again in this loop, so time spent rendering counts in the next pass. A
    // stall of 0.5 s at 48000 Hz is 24000 frames, made up by 15 steps of 1600.
    while (elapsed >= int64_t(m_step)) {
        m_render(m_user, m_step);
        elapsed -= m_step;
        m_start += stepNs;
        ++steps;
    }
    return steps;
}

void AudioPacer::Run(void* threadHandle)
{
    Begin();
    if (m_services.threadShouldStop(threadHandle)) return;
    do {
        Pass();
    } while (!m_services.threadShouldStop(threadHandle));
}

int AudioOutput_BackendOrder(bool wavRequested, bool systemAllowed, EAudioBackend out[3])
{
    int n = 0;
    if (wavRequested) out[n++] = EAudioBackend::Wav;
    if (systemAllowed) out[n++] = EAudioBackend::System;
    // Added unconditionally, so the list is never empty; with neither flag set it is the sole
    // entry.
    out[n++] = EAudioBackend::Silent;
    return n;
}

uint32_t AudioOutput_ChannelMask(int32_t channels)
{
    // Bits: FL 0x1, FR 0x2, FC 0x4, LFE 0x8, BL 0x10, BR 0x20, BC 0x100, SL 0x200, SR 0x400.
    switch (channels) {
        case 1: return 0x4;
        case 2: return 0x3;
        case 4: return 0x33;
        case 6: return 0x3F;
        // A mask has one bit per channel: 0x70F is FL, FR, FC, LFE, BC, SL and SR, with a single
        // back channel where 8 channels have a pair.
        case 7: return 0x70F;
        case 8: return 0x63F;
        default: return 0;
    }
}
