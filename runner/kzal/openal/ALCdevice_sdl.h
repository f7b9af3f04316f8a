// The system output device: the default sound device through host/audio's SDL2 backend.
//
// OpenPlayback opens the device paused and takes its rate and channel count (32-bit float samples
// always; host/audio reopens an unsupported channel count as stereo); a failure sets the layer
// error 0xA003 (invalid value), so OpenOutputDevice falls back to the silent device. SDL's audio
// thread calls back for every buffer: CatchUpSources (it skips the frames that passed while the
// device was being replaced, once), then the mix and the advance of the sources, straight into
// SDL's buffer. StartPlayback unpauses; StopPlayback pauses and waits out a callback already
// running; ClosePlayback closes the device.
//
// Losing the device (SDL reports it removed, or stopped when nobody asked) raises the layer's
// device-change signal once; the next audio tick replaces the device.
#pragma once
#include <atomic>
#include <memory>

#include "runner/kzal/openal/ALCdevice.h"

class ALCdevice_sdl : public ALCdevice_struct {
public:
    ALCdevice_sdl() = default;
    ~ALCdevice_sdl() override;
    void OpenPlayback(const char* deviceName) override;
    void ClosePlayback() override;
    void StartPlayback() override;
    void StopPlayback() override;
    void CheckDevice() override;

    // Frames SDL has asked for so far.
    uint64_t FramesRendered() const;

private:
    static void Render(void* user, void* out, uint32_t frames);
    static void OnLost(void* user);

    std::unique_ptr<IAudioSystemOutput> m_output;
    std::atomic<bool> m_signalled{false};
};
