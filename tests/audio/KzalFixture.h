// A running audio layer for the tests of sounds, voices, emitters, groups and fades: the runner's
// host tables on a fake runner clock (CFakeClock; the layer's clock follows it), a stepped WAV
// device, an audio group 0, and sounds made from WAV images kept alive by the fixture.
//
// Each Frame() is one game frame of 10 ms: the clock moves 10 ms, the layer ticks, and the device
// renders 480 frames at 48000 Hz (so a sound started between two frames starts at the first frame
// of the next block).
#pragma once
#include <memory>

#include "AudioTestUtil.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/GainFade.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"
#include "runner/kzal/stream/DecodeWorker.h"
#include "runner/sound/AudioHost.h"
#include "tests/common/FakeClock.h"
#include "tools/datawin/AudioEncode.h"

namespace kzaltest {

constexpr uint32_t kBlock = 480;  // frames per Frame()

// A WAV image of `frames` mono 16-bit frames of the constant `value` (a level a test can read back).
inline std::vector<uint8_t> DcWav(uint32_t frames, int16_t value = 16384, uint32_t rate = 48000)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < frames; ++i) {
        bytes.push_back(uint8_t(uint16_t(value)));
        bytes.push_back(uint8_t(uint16_t(value) >> 8));
    }
    return kztools::Wav_Make(rate, 1, 16, bytes);
}

// The bytes of an Ogg fixture (build/fixtures/ogg/<name>).
inline std::vector<uint8_t> OggFixture(const std::string& name)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen((std::string(KZ_OGG_FIXTURES) + "/" + name).c_str(), "rb");
    EXPECT_TRUE(f != nullptr) << name;
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}
inline std::string OggPath(const std::string& name) { return std::string(KZ_OGG_FIXTURES) + "/" + name; }

struct Layer {
    FakeClockScope fake;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> images;
    std::vector<int32_t> perGroup;  // next index in group
    std::string path;

    explicit Layer(const std::string& name, bool createDefaultGroup = true)
    {
        AudioHost_Install();
        fake.clock.now = 1000000;
        KzalOutputRequest r;
        r.kind = EKzalOutputKind::Wav;
        path = audiotest::TempPath("kzal_" + name + ".wav");
        r.wav.path = path;
        r.wav.mode = EAudioWavMode::Stepped;
        KZAL_SetOutputRequest(r);
        int32_t g = -1;
        if (createDefaultGroup) KZAL_GroupCreate("audiogroup_default", &g);
    }
    ~Layer()
    {
        KZAL_Quit();
        void* block = nullptr;
        while (KZAL_GroupPopFreedData(&block) == KZAL_OK) {
        }
        KZAL_SetOutputRequest(KzalOutputRequest());
        AudioHost_Uninstall();
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // A data-file sound whose data is the WAV image (an entry of its group's data).
    int32_t AddSound(const std::string& name, const std::vector<uint8_t>& wav, int32_t group = 0, int32_t flags = 101,
                     float duration = -1.0f)
    {
        if (size_t(group) >= perGroup.size()) perGroup.resize(size_t(group) + 1, 0);
        const int32_t indexInGroup = perGroup[size_t(group)]++;
        auto image = std::make_unique<std::vector<uint8_t>>(4 + wav.size());
        const uint32_t n = uint32_t(wav.size());
        for (int i = 0; i < 4; ++i) (*image)[size_t(i)] = uint8_t(n >> (8 * i));
        std::copy(wav.begin(), wav.end(), image->begin() + 4);
        AudioAssetDesc d;
        d.name = name.c_str();
        d.flags = flags;
        d.groupId = group;
        d.indexInGroup = indexInGroup;
        d.duration = duration;
        int32_t index = -1;
        EXPECT_EQ(KZAL_AudioCreate(&d, &index), KZAL_OK);
        EXPECT_EQ(KZAL_GroupSetAssetData(group, indexInGroup, image->data(), image->size()), KZAL_OK);
        images.push_back(std::move(image));
        return index;
    }
    void Start() { ASSERT_EQ(KZAL_Init(), KZAL_OK); }

    void Frame(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            fake.clock.Advance(10000);
            KZAL_Tick();
            KZAL_EngineStepDevice(kBlock);
        }
    }

    // Frames until the streaming workers hold no decoding task, for at most about five seconds:
    // a task that lets go of its queue is moved to the finished list by its worker thread, which a
    // loaded machine (or a sanitizer) may run a few frames late; the next tick collects it.
    size_t FrameUntilNoDecodingTask()
    {
        DecodeWorkerPool* pool = AudioStreamingSystem_GetWorkerPool();
        for (int i = 0; i < 50; ++i) {
            Frame();
            if (DecodeWorkerPool_TaskCount(pool) == 0) return 0;
            DecodeWorkerPool_WaitIdle(pool, 100);
        }
        return DecodeWorkerPool_TaskCount(pool);
    }

    static int32_t Play(int32_t sound, double priority = 0, bool loop = false, double gain = 1)
    {
        SoundPlayParams p;
        p.sound = sound;
        p.priority = priority;
        p.loop = loop ? 1 : 0;
        p.gain = gain;
        int32_t voice = -1;
        EXPECT_EQ(KZAL_AudioPlay(&p, &voice), KZAL_OK);
        return voice;
    }
    static int32_t PlayOn(int32_t emitter, int32_t sound)
    {
        SoundPlayParams p;
        p.kind = 2;
        p.sound = sound;
        p.emitter = emitter;
        int32_t voice = -1;
        EXPECT_EQ(KZAL_AudioPlay(&p, &voice), KZAL_OK);
        return voice;
    }
};

// The source record behind a voice id (null when the voice is not playing).
inline ALSource* SourceOf(int32_t voiceId)
{
    AudioVoice* v = Audio_FindVoice(voiceId);
    AudioContext* c = AudioContext_GetCurrent();
    if (!v || !c) return nullptr;
    const int32_t id = AudioVoice_SourceId(v);
    return id > 0 && size_t(id) <= c->sourceById.size() ? c->sourceById[size_t(id) - 1] : nullptr;
}

inline bool Playing(int32_t id)
{
    uint8_t on = 0;
    KZAL_AudioIsPlaying(id, &on);
    return on != 0;
}

}  // namespace kzaltest
