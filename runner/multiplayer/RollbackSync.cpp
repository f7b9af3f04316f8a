/*
 * Stores game states by frame number and brings them back, with the checksum, log and assertion
 * report this needs. IncrementFrame moves the counter on and saves; SaveCurrentFrame asks the
 * listener for the state and files it under the frame modulo 22; LoadFrame hands it back and
 * rewinds the counter. Init has to supply the listener before the first save or load.
 */
#include "runner/multiplayer/RollbackSync.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "host/dialog/Dialog.h"

// The sums are signed 32-bit values that wrap: they are kept unsigned so that the wrap is defined
// (a block of 360 large positive words takes b past the signed range), and each fold shifts with
// the sign.
uint32_t Fletcher32Checksum(const uint8_t* data, int32_t length)
{
    // Both sums start at 0xFFFF. The bytes 01 00 form the word 1: a becomes 0x10000 and b 0x1FFFF,
    // the folds give 1 and 0x10000, and the result is 0x00010001.
    uint32_t a = 0xFFFF, b = 0xFFFF;
    int32_t words = length / 2;
    const uint8_t* p = data;
    while (words > 0) {
        const int32_t block = words > 360 ? 360 : words;
        words -= block;
        for (int32_t i = 0; i < block; ++i, p += 2) {
            a += uint32_t(int32_t(int16_t(uint16_t(p[0] | (p[1] << 8)))));
            b += a;
        }
        a = (a & 0xFFFF) + uint32_t(int32_t(a) >> 16);
        b = (b & 0xFFFF) + uint32_t(int32_t(b) >> 16);
    }
    // The loop moved p past the whole words, so it now points at the odd last byte.
    if (length & 1) {
        a += p[0];
        b += a;
    }
    return ((b & 0xFFFF0000u) + (b << 16)) | ((a & 0xFFFF) + uint32_t(int32_t(a) >> 16));
}

bool Rollback_EnvFlag(const char* name)
{
    const char* value = getenv(name);
    if (!value) return false;
    char text[1024];
    snprintf(text, sizeof text, "%s", value);
    // "1" and "TRUE" switch the flag on, while "0", "yes" and an empty value leave it off, as atoi
    // gives 0 for text without a leading number.
    return atoi(text) != 0 || strcasecmp(text, "true") == 0;
}

namespace {
struct LogSwitches {
    bool read = false;
    bool on = false;
    FILE* file = nullptr;
    int64_t startMs = 0;
};
LogSwitches g_log;

int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

void Rollback_Log(const char* format, ...)
{
    if (!g_log.read) {
        g_log.read = true;
        g_log.on = Rollback_EnvFlag("ggpo_log");
        if (g_log.on) {
            if (Rollback_EnvFlag("ggpo_log_file") && !g_log.file) {
                char name[64];
                snprintf(name, sizeof name, "log-%d.log", int(getpid()));
                g_log.file = fopen(name, "w");
            }
            g_log.startMs = NowMs();
        }
    }
    if (!g_log.on) return;
    // If the log file could not be opened, the lines go to standard output.
    FILE* out = g_log.file ? g_log.file : stdout;
    const int64_t elapsed = NowMs() - g_log.startMs;
    // 12345 ms prints as "12.345 : ".
    fprintf(out, "%d.%03d : ", int(elapsed / 1000), int(elapsed % 1000));
    va_list args;
    va_start(args, format);
    vfprintf(out, format, args);
    va_end(args);
    fflush(out);
}

void Rollback_ShowAssertion(const char* text) { Dialog_ShowMessage("GGPO Assertion Failed", text); }

void Rollback_AssertionFailed(const char* expression, const char* file, int line)
{
    char text[1024];
    snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", expression, file, line, int(getpid()));
    Rollback_Log("%s\n\n\n\n", text);
    Rollback_ShowAssertion(text);
    // A broken core invariant is a failure: the process must not report success.
    fflush(nullptr);
    _exit(1);
}

// ---- Sync ----

Sync::~Sync()
{
    // The blocks go back through the listener, so it has to outlive this object.
    for (SavedFrame& entry : m_ring) Release(entry);
}

void Sync::Release(SavedFrame& entry)
{
    if (!m_listener) return;
    if (entry.state) m_listener->FreeBuffer(entry.state);
    if (entry.ids) m_listener->FreeBuffer(entry.ids);
    entry.state = nullptr;
    entry.ids = nullptr;
}

void Sync::Init(SessionListener* listener, int32_t, int32_t, int32_t)
{
    m_listener = listener;
    m_frameCount = 0;
}

void Sync::IncrementFrame()
{
    ++m_frameCount;
    SaveCurrentFrame();
}

void Sync::SaveCurrentFrame()
{
    // Frame 25 lands in slot 3 and replaces frame 3. Its blocks are released first, as SaveState
    // overwrites the pointers.
    SavedFrame& entry = m_ring[m_frameCount % kRingSize];
    Release(entry);
    entry.frame = m_frameCount;
    if (!m_listener->SaveState(&entry.state, &entry.state_size, &entry.ids, &entry.ids_size)) {
        // Nothing was saved: an empty entry, so that a load of it fails its assertion cleanly.
        entry.state = nullptr;
        entry.ids = nullptr;
        entry.state_size = 0;
        entry.ids_size = 0;
    }
    entry.checksum = Fletcher32Checksum(entry.state, entry.state_size);
    Rollback_Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", entry.frame, entry.state_size,
                 entry.checksum);
    m_lastSavedFrame = m_frameCount;
}

void Sync::LoadFrame(int32_t frame)
{
    SavedFrame* state = &m_ring[frame % kRingSize];
    // The slot may already hold a later frame: asking for frame 3 after frame 25 was saved ends
    // the process here.
    ROLLBACK_ASSERT(state->frame == frame);
    Rollback_Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", state->frame, state->state_size,
                 state->checksum);
    ROLLBACK_ASSERT(state->state && state->state_size);
    m_listener->LoadState(state->state, state->state_size, state->ids, state->ids_size);
    // The next IncrementFrame therefore saves frame + 1 again, over the entry from the earlier
    // run.
    m_frameCount = state->frame;
    m_lastSavedFrame = state->frame;
}

const SavedFrame& Sync::GetLastSavedFrame() const
{
    // Before the first save this gives slot 0, whose frame is still -1.
    const int32_t i = m_lastSavedFrame < 0 ? 0 : m_lastSavedFrame % kRingSize;
    return m_ring[i];
}

const SavedFrame* Sync::GetSavedFrame(int32_t frame) const
{
    if (frame < 0) return nullptr;
    const SavedFrame& entry = m_ring[frame % kRingSize];
    return entry.frame == frame ? &entry : nullptr;
}
