// Audio input: the capture devices as the layer's entries see them (KZAL_Input*, declared in
// runner/kzal/main/Kzal.h).
//
// Every device opens at 16000 Hz, mono, 16-bit signed, with a ring of 32000 samples. The device
// list is read again by every entry that takes a device index; the stored list is replaced only
// when the new names are not a permutation of it, so a change of order alone keeps the indices.
//
// One AudioRecorder per open device, kept by handle. Handles come from the freed list (oldest
// first) before the counter: after a stop the handles are sparse, so pollers walk the live
// handles (KZAL_InputGetActiveHandles), not 0 to count - 1.
//
// Main thread only; the devices' capture threads fill their rings under the rings' own locks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class ALCdevice_capture_sdl;

class AudioRecorder {
public:
    // Opens the device by name; when it does not open, logs "Error: Unable to open audio input
    // device '%s'\n" (level 2) and stays without a device.
    explicit AudioRecorder(std::string name);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    bool Start();  // false (with the log line) without a device
    bool Stop();   // false (with the log line) when not capturing
    bool HasDevice() const { return m_device != nullptr; }
    bool Capturing() const { return m_capturing; }
    const std::string& Name() const { return m_name; }
    ALCdevice_capture_sdl* Device() { return m_device; }

private:
    std::string m_name;
    ALCdevice_capture_sdl* m_device = nullptr;
    bool m_capturing = false;
};

// Stops and removes every recorder and puts the handle counter and the freed list back (KZAL_Quit).
void AudioInput_Shutdown();
