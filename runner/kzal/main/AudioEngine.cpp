#include "runner/kzal/main/AudioEngine.h"

#include <vector>

#include "runner/kzal/bus/AudioBuffer.h"
#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/AudioMixer.h"

namespace {

bool g_running = false;
int32_t g_numVoices = kAudioDefaultVoices;
bool g_haveDecoder = false;
AudioDecoder g_decoder{};

// Two blocks: the render thread writes into `write`; a reader holds `read` (or -1).
struct DebugSignal {
    HostMutex* lock = nullptr;
    std::vector<float> blocks[2];
    int32_t channels[2] = {0, 0};
    int32_t frames[2] = {0, 0};
    int32_t read = -1;
    int32_t write = 0;
    bool on = false;
};
DebugSignal g_debug;

void DebugTap(void*, const AudioBuffer& block)
{
    DebugSignal& d = g_debug;
    const int32_t w = d.write;  // only this thread changes `write` outside Acquire's reads
    const size_t n = size_t(block.Channels()) * size_t(block.Frames());
    d.blocks[w].assign(block.Data(), block.Data() + n);
    d.channels[w] = block.Channels();
    d.frames[w] = block.Frames();
    HostLock lock(*d.lock);
    if (d.read == -1) d.write = w ^ 1;
}

}  // namespace

void AudioEngine_Start() { g_running = true; }

void AudioEngine_Destroy()
{
    AudioEngine_SetDebugMode(false);
    g_running = false;
}

bool AudioEngine_IsRunning() { return g_running; }

void AudioEngine_Wake()
{
    if (g_haveDecoder && g_decoder.wake) g_decoder.wake();
}

int32_t AudioEngine_GetNumVoices() { return g_numVoices; }

void AudioEngine_SetNumVoices(int32_t n)
{
    g_numVoices = n < 0 ? 0 : n > kAudioMaxVoices ? kAudioMaxVoices : n;
    if (g_haveDecoder && g_decoder.setNumVoices) g_decoder.setNumVoices(g_numVoices);
}

void AudioEngine_SetDecoder(const AudioDecoder* decoder)
{
    g_haveDecoder = decoder != nullptr;
    g_decoder = decoder ? *decoder : AudioDecoder{};
}

const AudioDecoder* AudioEngine_Decoder() { return g_haveDecoder ? &g_decoder : nullptr; }

void AudioEngine_PostVoiceCommand(uint32_t voiceId, int32_t kind, double value)
{
    if (g_haveDecoder && g_decoder.postCommand) g_decoder.postCommand(voiceId, AudioDecodeCommand{kind, value});
}

bool AudioEngine_IsDebugMode() { return g_debug.on; }

// The tap is installed and removed from the game thread while the render thread may mix: the mixer
// reads the tap under the bus lock, which AudioMixer_SetDebugTap's callers do not hold, so the
// blocks are made before the tap goes in and kept after it goes out.
void AudioEngine_SetDebugMode(bool on)
{
    if (on == g_debug.on) return;
    if (on) {
        if (!g_debug.lock) g_debug.lock = new HostMutex();
        g_debug.read = -1;
        g_debug.write = 0;
        g_debug.on = true;
        AudioMixer_SetDebugTap(DebugTap, nullptr);
    } else {
        AudioMixer_SetDebugTap(nullptr, nullptr);
        g_debug.on = false;
    }
}

bool AudioEngine_AcquireDebugSignal(const float** data, int32_t* channels, int32_t* frames)
{
    if (!g_debug.on) return false;
    HostLock lock(*g_debug.lock);
    g_debug.read = g_debug.write ^ 1;
    const int32_t r = g_debug.read;
    *data = g_debug.blocks[r].data();
    *channels = g_debug.channels[r];
    *frames = g_debug.frames[r];
    return true;
}

void AudioEngine_ReleaseDebugSignal()
{
    if (!g_debug.lock) return;
    HostLock lock(*g_debug.lock);
    g_debug.read = -1;
}
