// The system output device over SDL2, without a sound card: SDL's "disk" driver writes what the
// device plays to a file (raw 32-bit float, interleaved), and a driver name SDL does not know makes
// the device fail to open. The audio layer runs on the real clock here (SDL's thread paces the
// device).
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "AudioTestUtil.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/ALCdevice_sdl.h"
#include "runner/kzal/openal/KZOpenAL.h"
#include "runner/sound/AudioHost.h"
#include "tools/datawin/AudioEncode.h"

namespace {

// The layer started on the system device with one sound: 1 s of a 440 Hz sine, amplitude 0.5,
// 48000 Hz mono 16-bit.
struct SystemLayer {
    std::vector<uint8_t> image;
    int32_t sound = -1;

    explicit SystemLayer(const char* driver, const std::string& diskFile = "")
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        AudioHost_Install();
        KzalOutputRequest r;
        r.kind = EKzalOutputKind::System;
        KZAL_SetOutputRequest(r);
        int32_t group = -1;
        KZAL_GroupCreate("audiogroup_default", &group);
        kztools::STone tone;
        tone.hz = 440;
        tone.seconds = 1.0;
        tone.amplitude = 0.5;
        const std::vector<uint8_t> wav = kztools::Tone_MakeWav(tone);
        image.assign(4, 0);
        for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(wav.size() >> (8 * i));
        image.insert(image.end(), wav.begin(), wav.end());
        AudioAssetDesc d;
        d.name = "snd_sine";
        KZAL_AudioCreate(&d, &sound);
        KZAL_GroupSetAssetData(0, 0, image.data(), image.size());
    }
    ~SystemLayer()
    {
        KZAL_Quit();
        void* block = nullptr;
        while (KZAL_GroupPopFreedData(&block) == KZAL_OK) {
        }
        KZAL_SetOutputRequest(KzalOutputRequest());
        AudioHost_Uninstall();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

}  // namespace

// One second of the sine lands in the file at its level: each speaker gets 1/sqrt(2) of the sound,
// so the RMS of a channel over whole cycles is 0.5 / sqrt(2) / sqrt(2) = 0.25 (within 0.2 %, the
// 16-bit source's rounding).
TEST(AudioSdlOutput, DiskDriverWritesTheToneAtItsLevel)
{
    const std::string file = audiotest::TempPath("sdl_disk_" + std::to_string(getpid()) + ".raw");
    std::remove(file.c_str());
    {
        SystemLayer L("disk", file);
        ASSERT_EQ(KZAL_Init(), KZAL_OK);
        auto* device = dynamic_cast<ALCdevice_sdl*>(AudioContext_GetCurrent()->device);
        ASSERT_NE(device, nullptr) << "SDL's disk driver did not open";
        ASSERT_EQ(device->format, Format_ForDevice(device->outputChannels, 4));
        SoundPlayParams p;
        p.sound = L.sound;
        int32_t voice = -1;
        ASSERT_EQ(KZAL_AudioPlay(&p, &voice), KZAL_OK);
        const uint64_t want = uint64_t(device->frequency) * 13 / 10;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (device->FramesRendered() < want && std::chrono::steady_clock::now() < deadline) {
            KZAL_Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(device->FramesRendered(), want);
        ASSERT_EQ(device->frequency, 48000u);  // SDL's disk driver has no default: ours
        ASSERT_EQ(device->outputChannels, 2);
    }
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<float> samples(bytes.size() / 4);
    memcpy(samples.data(), bytes.data(), samples.size() * 4);
    size_t first = 0;
    while (first < samples.size() / 2 && samples[first * 2] == 0.0f) ++first;
    ASSERT_GT(first, 0u);  // the sine's sample 0 is 0: the tone starts one frame earlier
    const size_t start = first - 1;
    ASSERT_GE(samples.size() / 2, start + 48000);
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        for (size_t f = start; f < start + 48000; ++f) sum += double(samples[f * 2 + c]) * samples[f * 2 + c];
        EXPECT_NEAR(std::sqrt(sum / 48000.0), 0.25, 0.25 * 0.002) << c;
    }
    // And then silence: the sound was one second long.
    for (size_t f = start + 48000; f < samples.size() / 2; ++f) ASSERT_EQ(samples[f * 2], 0.0f) << f;
    std::remove(file.c_str());
}

TEST(AudioSdlOutput, UnknownDriverFallsBackToTheSilentDeviceWithTheTwoLines)
{
    SystemLayer L("no-such-driver");
    audiotest::LogCatcher log;  // after the host tables, which bring the runner's log
    ASSERT_EQ(KZAL_Init(), KZAL_OK);
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(AudioContext_GetCurrent()->device), nullptr);
    EXPECT_EQ(log.Count("Warning: Could not initialize audio output device. Falling back to dummy device.\n"), 1u);
    EXPECT_EQ(log.Count("Note: No audio will be heard.\n"), 1u);
    // Sounds keep working on the silent device.
    SoundPlayParams p;
    p.sound = L.sound;
    int32_t voice = -1;
    EXPECT_EQ(KZAL_AudioPlay(&p, &voice), KZAL_OK);
    EXPECT_GE(voice, 400000);
}

// A device that stops without being asked (here: SDL's audio shut down under it, as when the sound
// server drops the stream) raises the change signal at the next tick's check, and the same tick
// opens a new system device.
TEST(AudioSdlOutput, ADeviceThatStopsOnItsOwnIsReplacedAtTheNextTick)
{
    DeviceChange_Reset();
    {
        SystemLayer L("dummy");
        ASSERT_EQ(KZAL_Init(), KZAL_OK);
        ASSERT_NE(dynamic_cast<ALCdevice_sdl*>(AudioContext_GetCurrent()->device), nullptr);
        KZAL_Tick();
        EXPECT_TRUE(IsFirstDevice());  // a running device raises nothing
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        KZAL_Tick();
        EXPECT_FALSE(IsFirstDevice());
        auto* next = dynamic_cast<ALCdevice_sdl*>(AudioContext_GetCurrent()->device);
        ASSERT_NE(next, nullptr);
        KZAL_Tick();
        EXPECT_FALSE(ConsumeDeviceChange());  // the new device runs: no further signal
    }
    DeviceChange_Reset();
}
