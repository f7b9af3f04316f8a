// The system backend: the default output device through SDL2's audio subsystem.
//
// SDL runs the device on a thread of its own and calls back for every buffer it needs; the callback
// hands the buffer straight to the render function (no copy). The subsystem is initialised per
// backend object (SDL counts the initialisations), apart from the window layer's video.
#include <SDL.h>

#include <atomic>

#include "host/audio/AudioOutput.h"

namespace {

// 3 and 5 channels are missing from the list, so Open falls back to stereo for a device that
// reports either.
bool LayoutSupported(int channels)
{
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 7 || channels == 8;
}

// Open must succeed before Start, Stop or Lost is used, since they pass m_device to SDL unchecked.
// SDL keeps this object's address for both the callback and the event watch, so the object must
// stay in place until the destructor has removed both.
class SdlOutput final : public IAudioSystemOutput {
public:
    SdlOutput(AudioRenderFn render, void* user, void (*onLost)(void*)) : m_render(render), m_user(user), m_onLost(onLost)
    {
    }
    ~SdlOutput() override
    {
        // The watch goes before the device, so no removal event reaches an object that is being
        // torn down. After a failed Open m_device is 0 and no watch was added, so both calls are
        // skipped.
        if (m_device) {
            SDL_DelEventWatch(&SdlOutput::Watch, this);
            SDL_CloseAudioDevice(m_device);  // waits for the audio thread to end
        }
        // This also runs when the subsystem came up but the device did not open, which keeps SDL's
        // count of initialisations balanced.
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string* reason)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *reason = SDL_GetError();
            return false;
        }
        m_subsystem = true;
        SDL_AudioSpec info;
        SDL_zero(info);
        int rate = 48000, channels = 2;
        // A failed query or a zero field keeps the default for that value: 44100 Hz with 0
        // channels is requested as 44100 Hz stereo.
        if (SDL_GetDefaultAudioInfo(nullptr, &info, 0) == 0) {
            if (info.freq > 0) rate = info.freq;
            if (info.channels > 0) channels = info.channels;
        }
        SDL_AudioSpec want, have;
        SDL_zero(want);
        SDL_zero(have);
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = Uint8(channels);
        // Counted in frames: 1024 at 48000 Hz is about 21 ms of sound per callback.
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        // SDL opens devices paused, so no callback reads m_spec before it is filled in below. The
        // format is not among the allowed changes, so SDL converts for the hardware and the
        // callback still gets floats.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (m_device && !LayoutSupported(have.channels)) {
            SDL_CloseAudioDevice(m_device);
            want.channels = 2;
            // Channel changes are no longer allowed here, so `have` comes back with 2 channels and
            // SDL converts to the device's own count.
            m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        }
        if (!m_device) {
            *reason = SDL_GetError();
            return false;
        }
        // The values come from `have`, not `want`: the callback divides by this frame size, and a
        // wrong channel count would give a wrong frame count.
        m_spec.rate = uint32_t(have.freq);
        m_spec.channels = have.channels;
        m_spec.format = EAudioSampleFormat::F32;
        m_spec.framesPerStep = have.samples;
        // Added last, so every failing return above leaves no watch behind.
        SDL_AddEventWatch(&SdlOutput::Watch, this);
        return true;
    }

    const char* Name() const override { return "sdl"; }
    const AudioOutputSpec& Spec() const override { return m_spec; }
    bool Start() override
    {
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }
    // Pausing keeps SDL from calling back again; taking the device's lock once waits out a
    // callback already running.
    void Stop() override
    {
        SDL_PauseAudioDevice(m_device, 1);
        SDL_LockAudioDevice(m_device);
        SDL_UnlockAudioDevice(m_device);
    }
    bool Step(uint32_t) override { return false; }
    uint64_t FramesRendered() const override { return m_frames.load(std::memory_order_relaxed); }
    bool Lost() const override
    {
        // Either sign is enough: the flag is set by the removal event, while the status asks SDL
        // directly and shows a stopped device even without an event.
        return m_lost.load(std::memory_order_relaxed) || SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlOutput*>(userdata);
        const int frameBytes = self->m_spec.BytesPerFrame();
        // SDL gives the length in bytes: 8192 bytes of stereo float, 8 bytes per frame, are 1024
        // frames.
        const uint32_t frames = frameBytes > 0 ? uint32_t(len / frameBytes) : 0;
        if (frames == 0) return;
        self->m_render(self->m_user, stream, frames);
        // Counted after the render call, so the total never includes frames still being rendered.
        // Relaxed order is enough because no other data is read on the strength of this count.
        self->m_frames.fetch_add(frames, std::memory_order_relaxed);
    }
    static int SDLCALL Watch(void* userdata, SDL_Event* event)
    {
        auto* self = static_cast<SdlOutput*>(userdata);
        // The exchange comes after the device tests, so another device's removal cannot set the
        // flag, and it lets m_onLost run at most once.
        if (event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture &&
            event->adevice.which == self->m_device && !self->m_lost.exchange(true) && self->m_onLost)
            self->m_onLost(self->m_user);
        return 1;
    }

    AudioRenderFn m_render;
    void* m_user;
    void (*m_onLost)(void*);
    AudioOutputSpec m_spec;
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
    std::atomic<bool> m_lost{false};
    std::atomic<uint64_t> m_frames{0};
};

}  // namespace

std::unique_ptr<IAudioSystemOutput> AudioOutput_CreateSystem(AudioRenderFn render, void* user,
                                                             void (*onLost)(void* user), std::string* reason)
{
    auto out = std::make_unique<SdlOutput>(render, user, onLost);
    std::string why;
    // Open copies SDL's message into `why` before `out` is destroyed, as the cleanup makes further
    // SDL calls that could replace it.
    if (!out->Open(&why)) {
        if (reason) *reason = why;
        return nullptr;
    }
    return out;
}
