// The capture device: recorded sound as 16 kHz mono 16-bit samples in a byte ring.
//
// ALCdevice_capture_sdl fills slots 9 to 14 of the device class (ALCdevice.h). It opens one of the
// host's capture devices by name (host/audio/AudioCapture.h: SDL2, or a test's fake) and runs a
// capture thread that, every 10 ms, drains what the host has gathered in slices of at most 2048
// output samples, converts each slice (Capture_Convert) and writes the samples into the ring, from
// which the layer's recording calls read. While not capturing the thread keeps draining and writes
// silence, so the ring fills at the capture rate either way.
//
// The capture-device list is one process-wide block of 1024 bytes: UTF-8 names, each ended by a
// zero byte, the list ended by an empty name. A name that would not fit ends the list (with the
// "out of space" message). Opening by name uses the names of the most recent list.
//
// The ring keeps one byte free (a ring of C bytes holds at most C - 1); the device writes whole
// samples only, and drops what does not fit.
//
// Threads: the capture thread writes the ring, the game thread reads it (slots 13 and 14); every
// ring access is under the ring's mutex. The capturing flag is an atomic the thread reads per slice.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/ALCdevice.h"

class IAudioCaptureBackend;

// ---- The ring ----
class CaptureRing {
public:
    explicit CaptureRing(uint64_t capacity);  // bytes; zero-filled from the layer allocator
    ~CaptureRing();
    CaptureRing(const CaptureRing&) = delete;
    CaptureRing& operator=(const CaptureRing&) = delete;

    uint64_t Readable();
    uint64_t Free();
    // min(readable, n) bytes, wrapping once; answers the bytes read.
    uint64_t Read(void* destination, uint64_t n);
    // min(free, n) bytes, wrapping once; answers the bytes written.
    uint64_t Write(const void* source, uint64_t n);
    // As Write, in whole units of `unit` bytes only.
    uint64_t WriteWhole(const void* source, uint64_t n, uint64_t unit);
    uint64_t Capacity() const { return m_capacity; }

private:
    HostMutex m_mutex;
    uint8_t* m_data = nullptr;
    uint64_t m_capacity = 0;
    uint64_t m_read = 0;
    uint64_t m_write = 0;
};

// ---- The converter ----
// What carries from one slice to the next: frames still to skip at the start of the next slice
// and the 14-bit fraction, so the walk runs on across slices and packets without a seam.
struct CaptureConverter {
    uint64_t skip = 0;
    uint32_t fraction = 0;
};

constexpr int32_t kCaptureRate = 16000;
constexpr int32_t kCaptureSliceOutputs = 2048;

// 16 kHz mono from `frames` frames of float samples with `channels` (1 or 2) at `rate`: with step =
// (int32)(rate / 16000 x 16384), for each output fraction += step, output = the current input
// frame (mono: sample x 32767; stereo: (right x 32767 + left x 32767) x 0.5) clamped to the 16-bit
// range and truncated toward zero, then the input moves on by fraction >> 14 frames and the
// fraction keeps its low 14 bits. Stops after maxOut outputs or at the end of the input. Answers
// the outputs written; *consumed gets the input frames used up (all of them unless maxOut stopped
// it). Other channel counts and rates of 0 or less deliver nothing and consume everything.
int32_t Capture_Convert(const float* in, uint64_t frames, int32_t channels, int32_t rate, int16_t* out,
                        int32_t maxOut, CaptureConverter* state, uint64_t* consumed);
// Input frames that give at most kCaptureSliceOutputs outputs at `rate`.
uint64_t Capture_SliceFrames(int32_t rate);

// ---- The device ----
class ALCdevice_capture_sdl final : public ALCdevice_struct {
public:
    explicit ALCdevice_capture_sdl(std::string name);
    ~ALCdevice_capture_sdl() override;

    void OpenCapture(uint32_t rate, int32_t bufferSamples) override;  // slot 9
    void CloseCapture() override;                                    // slot 10
    void StartCapturing() override;                                  // slot 11
    void StopCapturing() override;                                   // slot 12
    int32_t ReadCaptureSamples(void* destination, int32_t count) override;  // slot 13: bytes copied
    int32_t AvailableCaptureSamples() override;                      // slot 14

    bool IsOpen() const { return m_backend != nullptr; }
    CaptureRing* Ring() { return m_ring.get(); }
    int32_t CaptureRate() const { return m_captureRate; }
    int32_t CaptureChannels() const { return m_captureChannels; }
    // One pass of the capture thread: drains and converts everything waiting (tests call it
    // directly on a device opened without its thread).
    void DrainOnce();
    // Ours (tests): open without starting the thread.
    void SetThreadless(bool on) { m_threadless = on; }

private:
    static void ThreadMain(void* self);
    void StopThread();

    std::string m_name;
    HostThread m_thread;
    std::unique_ptr<CaptureRing> m_ring;
    std::unique_ptr<IAudioCaptureBackend> m_backend;
    int32_t m_captureRate = kCaptureRate;
    int32_t m_captureChannels = 0;
    int32_t m_captureBits = 0;
    std::atomic<bool> m_capturing{false};
    std::vector<float> m_scratch;  // one slice of input frames
    int16_t m_converted[kCaptureSliceOutputs] = {};
    CaptureConverter m_converter;
    bool m_threadless = false;
    struct Wake;
    std::shared_ptr<Wake> m_wake;
};

// Rebuilds the process-wide list from the host's capture devices and answers it (empty when there
// are none); kzalcGetString answers it for the capture query without a device.
const char* CaptureDeviceList();
// A device opened by a name of the last list at 16000 Hz with a 32000-sample ring (its capture
// thread running, not capturing), or null ("could not find device %s\n" for an unknown name).
ALCdevice_capture_sdl* OpenCaptureDeviceByName(const char* name);
// The list's capacity.
constexpr size_t kCaptureListBytes = 1024;
