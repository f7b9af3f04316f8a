// Audio output backends: where the mixed sound goes.
//
// Every backend calls one render function, render(user, out, frames), which fills `frames` frames of
// interleaved samples in the backend's format (the audio layer mixes and advances its sources
// there), and does something with them:
//   - Silent: a pacing thread renders in fixed steps as real time passes and discards the data,
//     so playback positions, ends and streaming advance as with sound;
//   - Wav: writes the samples to a WAV file (16-bit integer or 32-bit float, 1 to 8 channels in
//     the audio layer's output order), either stepped by the caller (tests, and the runner's
//     frame-locked mode, a fixed frame count per main-loop iteration) or paced like Silent;
//   - System: the system's sound device through SDL2's audio subsystem (see AudioOutput_CreateSystem).
// Backends are chosen from an ordered list (AudioOutput_BackendOrder): the WAV file when one was
// asked for, then the system device when allowed, and Silent last, which always opens.
//
// Time and threads come from the caller (AudioOutputServices), so the audio layer's one clock and
// its thread table also pace the silent backend: tests run it on a fake clock. Null entries take
// the standard library's steady clock, sleep and threads.
//
// Threads: a backend's render calls run on its own thread (paced modes) or on the caller's (Step).
// Start, Stop, Step and the destructor are called from one controlling thread; no render call runs
// after Stop or the destructor returns.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

enum class EAudioSampleFormat : int32_t { S16 = 2, F32 = 4 };  // value = bytes per sample

struct AudioOutputSpec {
    uint32_t rate = 48000;
    int32_t channels = 2;  // 1, 2, 4, 6, 7 or 8 (the audio layer's speaker layouts)
    EAudioSampleFormat format = EAudioSampleFormat::F32;
    uint32_t framesPerStep = 1600;  // paced modes: frames per render call
    int32_t BytesPerFrame() const { return channels * int32_t(format); }
};

using AudioRenderFn = void (*)(void* user, void* out, uint32_t frames);

struct AudioOutputServices {
    int64_t (*nowNs)() = nullptr;                 // monotonic nanoseconds
    void (*sleepMs)(uint32_t ms) = nullptr;       // sleeps at least ms on that clock
    // Starts fn(arg); the handle is in *slot before the thread runs.
    void (*threadCreate)(void** slot, void (*fn)(void*), void* arg) = nullptr;
    // Asks the thread in *slot to stop, joins it and empties the slot.
    void (*threadStop)(void** slot) = nullptr;
    bool (*threadShouldStop)(void* handle) = nullptr;
};

enum class EAudioBackend : int32_t { Wav, System, Silent };

enum class EAudioWavMode : int32_t {
    Stepped,      // the caller renders with Step (tests)
    Paced,        // a pacing thread renders like the silent backend
    FrameLocked,  // the caller renders a fixed frame count per main-loop iteration with Step
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    virtual const char* Name() const = 0;
    virtual const AudioOutputSpec& Spec() const = 0;
    // Begins rendering (paced backends start their thread; stepped ones do nothing). False on failure.
    virtual bool Start() = 0;
    // Ends rendering; no render call runs after it returns. Start may be called again.
    virtual void Stop() = 0;
    // Stepped backends: renders `frames` frames now on the calling thread. Answers false for a
    // backend that is not stepped.
    virtual bool Step(uint32_t frames) = 0;
    // Frames rendered so far.
    virtual uint64_t FramesRendered() const = 0;
};

// The WAV backend's extras.
class IAudioWavOutput : public IAudioOutput {
public:
    // Appends one line (a newline is added) to the per-step log file, when one was asked for.
    virtual void LogLine(const char* text) = 0;
    // Writes the final sizes into the header and closes the file (also done by the destructor).
    virtual void Finish() = 0;
};

// The backends to try, best first: Wav when `wavRequested`, the system device when built in and
// `systemAllowed`, then Silent. Answers the count written to out (at most 3).
int AudioOutput_BackendOrder(bool wavRequested, bool systemAllowed, EAudioBackend out[3]);

// The silent backend: a pacing thread as described for AudioPacer; the rendered data is discarded.
std::unique_ptr<IAudioOutput> AudioOutput_CreateSilent(const AudioOutputSpec& spec, AudioRenderFn render,
                                                       void* user, const AudioOutputServices& services);

// The WAV backend: opens (truncates) the file at once; null with a reason when it cannot be
// written or the output format is not one the file can hold. logPath (may be null) names the per-step log.
// A stepped or frame-locked output without a path renders each step and writes nothing; a paced one
// needs a path.
std::unique_ptr<IAudioWavOutput> AudioOutput_CreateWav(const char* path, const char* logPath,
                                                       const AudioOutputSpec& spec, EAudioWavMode mode,
                                                       AudioRenderFn render, void* user,
                                                       const AudioOutputServices& services, std::string* reason);

// WAVE channel mask of the audio layer's output order for a channel count (0 when none).
uint32_t AudioOutput_ChannelMask(int32_t channels);

// The system backend's extras.
class IAudioSystemOutput : public IAudioOutput {
public:
    // True once the device stopped without being asked to (SDL reports it stopped: unplugged,
    // lost to the sound server). Game thread.
    virtual bool Lost() const = 0;
};

// The system backend: SDL2's audio subsystem (its own SDL_InitSubSystem, apart from the window's
// video), the default output device opened for 32-bit float samples at the default device's rate
// (48000 Hz when SDL cannot tell) and channel count. SDL may change the rate and the channel count,
// never the sample format; a channel count other than 1, 2, 4, 6, 7 or 8 is opened again as
// stereo. SDL's channel orders for these counts are the audio layer's output orders.
//   render: SDL's audio callback, on SDL's audio thread, for whatever frame count SDL asks;
//   onLost: called (on any thread) when SDL reports this device removed; may be null.
// Created paused: Start unpauses; Stop pauses and waits until a callback that is running returns.
// Null, with SDL's reason, when the subsystem or the device does not open.
std::unique_ptr<IAudioSystemOutput> AudioOutput_CreateSystem(AudioRenderFn render, void* user,
                                                             void (*onLost)(void* user), std::string* reason);
