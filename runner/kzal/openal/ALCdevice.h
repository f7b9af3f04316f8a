// Output devices of the audio layer.
//
// `ALCdevice_struct` is the one abstract device class: a common record (format, rate, step size,
// listener mask, speaker layout and panning table) and fifteen virtual operations in a fixed slot
// order. Concrete classes:
//   - ALCdevice_null: the silent device; a pacing thread (host/audio's silent backend) runs the
//     whole mixer in real time, so positions, ends and streaming advance as with sound;
//   - ALCdevice_wav: writes the mix to a WAV file (host/audio's WAV backend), stepped by a test,
//     paced like the silent device, or frame-locked to the runner's main loop;
//   - the system device (added with the SDL2 layer) and the capture device.
// A device's host backend calls Device_Render (AudioMixer.h), which mixes and advances the sources.
//
// Opening (OpenOutputDevice): the device chosen from host/audio's ordered list gets OpenPlayback
// ("null"), InitPanning (which ends with slot 1), ResetPlayback and StartPlayback, the layer's error
// state checked after each; on the first error it is deleted, two lines are printed ("Warning:
// Could not initialize audio output device. Falling back to dummy device.\n", "Note: No audio will
// be heard.\n") and the silent device takes its place. The layer never runs without a device.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioOutput.h"

struct AudioContext;
struct ALSource;

// What the mixer reports per mixed source when a device asks for it (the WAV device's per-step
// log, for game sound tests). Called on the render thread with the bus and context locks held.
class IKzalMixLog {
public:
    virtual ~IKzalMixLog() = default;
    virtual void OnMixBegin(const AudioContext& context, uint32_t frames) = 0;
    // gains: one per output position (9) and the pitch factor at [9]; busId: the source's bus.
    virtual void OnSourceMixed(const ALSource& source, const float* gains, int32_t busId) = 0;
};

class ALCdevice_struct {
public:
    ALCdevice_struct();
    virtual ~ALCdevice_struct();                                  // slot 0
    virtual void SetOutputChannelOrder();                         // slot 1 (shared by all classes)
    virtual void OpenPlayback(const char* deviceName);            // slot 2
    virtual void ClosePlayback() {}                               // slot 3
    virtual void ResetPlayback() {}                               // slot 4
    virtual void StartPlayback() {}                               // slot 5
    virtual void StopPlayback() {}                                // slot 6
    virtual void Reserved7() {}                                   // slot 7: no-op in every class
    virtual void Reserved8() {}                                   // slot 8: no-op in every class
    virtual void OpenCapture(uint32_t, int32_t) {}                // slot 9
    virtual void CloseCapture() {}                                // slot 10
    virtual void StartCapturing() {}                              // slot 11
    virtual void StopCapturing() {}                               // slot 12
    virtual int32_t ReadCaptureSamples(void*, int32_t) { return 0; }  // slot 13
    virtual int32_t AvailableCaptureSamples() { return 0; }       // slot 14

    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    int32_t firstWord = 0;                // read by no one
    uint32_t format = 0x1103;             // sample format the mixer writes (stereo 16-bit)
    uint32_t frequency = 48000;           // output rate in Hz
    uint32_t updateSize = 1600;           // frames per step of the paced devices
    int32_t numUpdates = 1;
    float secondFactor = 0.25f;           // read by no one
    uint32_t listenerMask = 1;            // only sources sharing a bit with it are mixed
    int32_t outputChannels = 2;           // channels of every block the mixer writes
    // Speaker layout (InitPanning): speakers the gain computation fills, the channel name at each
    // output position (first the panning order, then the output order), the panned speakers' angles
    // (radians, panning order) and the panning table (512 directions x 9 channel names).
    int32_t speakerCount = 0;
    int32_t speakerOrder[9] = {};
    float speakerAngle[9] = {};
    int32_t pannedSpeakers = 0;
    float panTable[512][9] = {};
    bool catchUpPending = false;          // skip the frames that passed while the device was replaced
    IKzalMixLog* mixLog = nullptr;        // per-source report of each mix (null: none)
};

// Fills speaker count, order and panning table from the device's format, then calls slot 1.
void InitPanning(ALCdevice_struct* device);
// The shared slot 1: rewrites the speaker order into the device's output order.
void SetOutputChannelOrder(ALCdevice_struct* device);

// The layer has no configuration source: both answer the default.
const char* GetConfigString(const char* section, const char* key, const char* defaultText);
int GetConfigInt(const char* section, const char* key, int defaultValue);

// The host services of the layer (its clock, sleep and thread table) for host/audio's backends.
AudioOutputServices Kzal_OutputServices();

// The silent device.
class ALCdevice_null : public ALCdevice_struct {
public:
    ALCdevice_null() = default;
    ~ALCdevice_null() override;
    void StartPlayback() override;  // starts (or replaces) the pacing thread
    void StopPlayback() override;   // stops and joins it

private:
    std::unique_ptr<IAudioOutput> m_output;
};

// The WAV device's settings.
struct KzalWavConfig {
    std::string path;
    std::string logPath;                 // empty: no per-step log file
    EAudioWavMode mode = EAudioWavMode::Stepped;
    EAudioSampleFormat sampleFormat = EAudioSampleFormat::F32;
    int32_t channels = 2;                // 1, 2, 4, 6, 7 or 8
    uint32_t rate = 48000;
    uint32_t updateSize = 1600;          // paced mode's step
};

// One mixed source of a step, as the WAV device logs it.
struct KzalSourceLogEntry {
    uint64_t step;
    int32_t sourceId;
    float gains[9];
    float pitchFactor;
    float position[3];
    int32_t busId;
};
struct KzalListenerLogEntry {
    uint64_t step;
    float position[3];
    float velocity[3];
    float at[3];
    float up[3];
    float gain;
};

class ALCdevice_wav : public ALCdevice_struct, private IKzalMixLog {
public:
    explicit ALCdevice_wav(const KzalWavConfig& config);
    ~ALCdevice_wav() override;
    void OpenPlayback(const char* deviceName) override;  // opens the file; failure sets invalid value
    void ClosePlayback() override;                       // finishes the file
    void StartPlayback() override;                       // paced: starts the thread
    void StopPlayback() override;

    // Stepped and frame-locked modes: mixes `frames` frames now and appends them to the file.
    bool Step(uint32_t frames);
    uint64_t FramesWritten() const;
    const KzalWavConfig& Config() const { return m_config; }

    // Per-step log: every mixed source and the listener of each step (also written to the log file
    // when one was named). Turned on with EnableLog (on by default when a log file is named). The
    // render side appends to it: read it between steps, or after a paced device has stopped.
    void EnableLog(bool on);
    const std::vector<KzalSourceLogEntry>& SourceLog() const { return m_sourceLog; }
    const std::vector<KzalListenerLogEntry>& ListenerLog() const { return m_listenerLog; }

private:
    void OnMixBegin(const AudioContext& context, uint32_t frames) override;
    void OnSourceMixed(const ALSource& source, const float* gains, int32_t busId) override;
    static int64_t FrameClock(void* self);

    KzalWavConfig m_config;
    std::unique_ptr<IAudioWavOutput> m_output;
    bool m_clockInstalled = false;
    void* m_savedClockFn = nullptr;
    void* m_savedClockUser = nullptr;
    uint64_t m_step = 0;
    std::vector<KzalSourceLogEntry> m_sourceLog;
    std::vector<KzalListenerLogEntry> m_listenerLog;
};

// ---- Choosing and opening the output device ----
enum class EKzalOutputKind : int32_t {
    System,  // the system's sound device (falls back to silent, with the two lines)
    Silent,  // the silent device, chosen (no lines)
    Wav,     // the WAV device of KzalOutputRequest::wav (falls back to silent, with the two lines)
};
struct KzalOutputRequest {
    EKzalOutputKind kind = EKzalOutputKind::System;
    KzalWavConfig wav;
};
// What the next OpenOutputDevice opens; set by the runner before the layer starts.
void KZAL_SetOutputRequest(const KzalOutputRequest& request);
const KzalOutputRequest& KZAL_GetOutputRequest();

// Never fails: the chosen device, or the silent device after the two fallback lines.
ALCdevice_struct* OpenOutputDevice();
// StopPlayback, ClosePlayback, then deletes the device. Answers true.
bool CloseOutputDevice(ALCdevice_struct* device);

// Capture pass-throughs (the capture device: ALCcapture.h).
bool CloseCaptureDevice(ALCdevice_struct* device);
void StartCapture(ALCdevice_struct* device);
int32_t CaptureSamples(ALCdevice_struct* device, void* destination, int32_t count);

// Device queries: 0x312 (capture samples) stores AvailableCaptureSamples when out is given and size
// is positive; anything else prints "KZOpenAl kzalcGetIntegerv currently does not support parameter
// %d\n" at level 1 and stores nothing.
void kzalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out);
// 0x1005 (device specifier): "KZOpenAL Device" for a device, null for none; 0x310 with a device:
// the "does not support getting the name" line and null; 0x310 without a device: the capture device
// list, rebuilt from the host's capture devices (ALCcapture.h); anything else the parameter line and null.
const char* kzalcGetString(ALCdevice_struct* device, int32_t param);

// Sets the capture-device name list kzalcGetString answers for 0x310 without a device.
void Kzal_SetCaptureDeviceList(const char* list);
