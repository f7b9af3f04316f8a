// The SDL2 capture system: SDL's capture devices, read from SDL's queue (SDL_DequeueAudio).
//
// The audio subsystem is started with SDL_InitSubSystem, which SDL counts: a list read starts and
// stops it, an open device keeps it started until the device is closed. A device whose rate SDL
// cannot tell is asked for 48000 Hz; SDL may change the rate (never the format or channel count).
#include <SDL2/SDL.h>

#include "host/audio/AudioCapture.h"

namespace {

class SdlCaptureBackend final : public IAudioCaptureBackend {
public:
    SdlCaptureBackend(SDL_AudioDeviceID device, const AudioCaptureFormat& format) : m_device(device), m_format(format) {}
    ~SdlCaptureBackend() override
    {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const AudioCaptureFormat& Format() const override { return m_format; }
    uint32_t Read(float* out, uint32_t maxFrames) override
    {
        const uint32_t frameBytes = uint32_t(m_format.channels) * sizeof(float);
        const uint32_t got = SDL_DequeueAudio(m_device, out, maxFrames * frameBytes);
        return got / frameBytes;
    }

private:
    SDL_AudioDeviceID m_device;
    AudioCaptureFormat m_format;
};

class SdlCaptureSystem final : public IAudioCaptureSystem {
public:
    std::vector<std::string> DeviceNames() override
    {
        std::vector<std::string> names;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
        const int n = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < n; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return names;
    }

    std::unique_ptr<IAudioCaptureBackend> Open(const std::string& name, std::string* reason) override
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (reason) *reason = SDL_GetError();
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.channels = 2;
        const int n = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < n; ++i) {
            const char* other = SDL_GetAudioDeviceName(i, 1);
            SDL_AudioSpec spec{};
            if (other && name == other && SDL_GetAudioDeviceSpec(i, 1, &spec) == 0) {
                if (spec.freq > 0) want.freq = spec.freq;
                if (spec.channels == 1) want.channels = 1;
                break;
            }
        }
        want.format = AUDIO_F32SYS;
        want.samples = 1024;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device =
            SDL_OpenAudioDevice(name.c_str(), 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device == 0) {
            if (reason) *reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        AudioCaptureFormat format;
        format.rate = uint32_t(have.freq);
        format.channels = want.channels;
        SDL_PauseAudioDevice(device, 0);
        return std::make_unique<SdlCaptureBackend>(device, format);
    }
};

IAudioCaptureSystem* g_installed = nullptr;

}  // namespace

IAudioCaptureSystem& AudioCapture_System()
{
    static SdlCaptureSystem sdl;
    return g_installed ? *g_installed : sdl;
}

void AudioCapture_SetSystem(IAudioCaptureSystem* system) { g_installed = system; }
