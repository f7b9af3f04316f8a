// Audio capture backends: where recorded sound comes from.
//
// A capture system lists the capture devices by name and opens one of them; an open backend hands
// out whatever 32-bit float frames have arrived since the last read (interleaved, at the rate and
// channel count it reports), never waiting. The audio layer's capture device (runner/kzal) polls it
// from a thread of its own, converts and keeps the samples.
//
// The system in use is SDL2's (SDL_GetAudioDeviceName / SDL_OpenAudioDevice for capture, with the
// audio subsystem started for as long as a device is open or a list is being read, apart from the
// window's video), unless a test installs another one (a fake that plays scripted packets).
//
// Threads: a system's calls come from the game thread; an open backend's Read from the capture
// thread only, until the backend is destroyed (on the game thread, after that thread has stopped).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioCaptureFormat {
    uint32_t rate = 0;     // Hz
    int32_t channels = 0;  // 1 or 2
};

class IAudioCaptureBackend {
public:
    virtual ~IAudioCaptureBackend() = default;
    virtual const AudioCaptureFormat& Format() const = 0;
    // Copies at most maxFrames frames of what has arrived into out; answers the frames copied
    // (0 when nothing is waiting).
    virtual uint32_t Read(float* out, uint32_t maxFrames) = 0;
};

class IAudioCaptureSystem {
public:
    virtual ~IAudioCaptureSystem() = default;
    // The names of the capture devices present now, in the system's order.
    virtual std::vector<std::string> DeviceNames() = 0;
    // Opens the named device and starts capturing into it: 32-bit float at the device's own rate,
    // with one channel for a mono device and two otherwise. Null with a reason when it cannot.
    virtual std::unique_ptr<IAudioCaptureBackend> Open(const std::string& name, std::string* reason) = 0;
};

// The system in use (SDL2's unless one was installed).
IAudioCaptureSystem& AudioCapture_System();
// Installs a system (it must outlive its use); null puts SDL2's back.
void AudioCapture_SetSystem(IAudioCaptureSystem* system);
