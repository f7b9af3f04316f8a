// Audio tracks' emitters: the first update of a sequence instance gives every key of an audio
// track that names a sound one emitter per track path (a nested sequence that shows itself is
// entered once, clip-mask parts are walked); destroying the instance frees them.
#include "SequenceFixture.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/layer/Layer.h"
#include "runner/run/CommandLine.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/AudioInterface.h"

namespace {

class AudioTrackTest : public SequenceTest {
protected:
    CRunSettings saved;

    void SetUp() override
    {
        SequenceTest::SetUp();
        JS_ResetRuntimeObjects();
        saved = Runner_Settings();
        Runner_Settings().headless = true;
        Runner_Settings().noAudio = false;
        Runner_Settings().audioWavPath = std::string(KZ_TEST_BINARY_DIR) + "/sequence_audio_tracks.wav";
        Audio_InstallModuleHooks();
        Audio_Init();
        Sequence_RunServices().gameSpeed = [] { return 60.0; };
    }
    void TearDown() override
    {
        SequenceManager::FreeAll();
        if (Audio_GetState() == 1) Audio_Quit();
        SequenceTest::TearDown();
        KZAL_Quit();
        AudioHost_Uninstall();
        Runner_Settings() = saved;
        Audio_InstallModuleHooks();
    }
    static KeyChannelMap* Sounds(std::initializer_list<int32_t> sounds)
    {
        auto* map = new KeyChannelMap(1);
        int32_t channel = 0;
        for (int32_t s : sounds) {
            auto* k = new CAudioTrackKey();
            k->channel = channel++;
            k->soundIndex = s;
            map->Insert(k->channel, k);
        }
        return map;
    }
};

TEST_F(AudioTrackTest, EveryKeyWithASoundGetsOneEmitterUntilTheInstanceGoes)
{
    ASSERT_EQ(Audio_GetState(), 1);
    CSequence* s = SequenceManager::CreateSequence();
    s->length = 60;
    auto* audio = new CSequenceAudioTrack();
    s->AppendTrack(audio);
    ASSERT_TRUE(audio->keyframes->AddKeyframe(0, 10, false, false, Sounds({0, -1}))); // one sound, one none
    ASSERT_TRUE(audio->keyframes->AddKeyframe(20, 10, false, false, Sounds({0})));
    // A clip mask whose mask part holds another audio track; a sequence track showing `s` itself.
    auto* clip = new CSequenceClipMaskTrack();
    auto* mask = new CSequenceClipMask_MaskTrack();
    auto* masked = new CSequenceAudioTrack();
    ASSERT_TRUE(masked->keyframes->AddKeyframe(0, 10, false, false, Sounds({0})));
    mask->AppendSubTrack(masked);
    clip->AppendSubTrack(mask);
    s->AppendTrack(clip);
    auto* self = new CSequenceSequenceTrack();
    auto* key = new CSequenceTrackKey();
    key->channel = 0;
    key->sequence = s->index;
    ASSERT_TRUE(self->keyframes->AddKeyframe(0, 60, false, false, Keys({key})));
    s->AppendTrack(self);

    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = s->index;
    CLayerSequenceElement e;
    e.seq_id = s->index;
    e.instanceIndex = inst->index;
    SequenceManager::UpdateInstance(&e, false);
    // Two keys of the audio track, one of the masked track; the nested walk of `s` inside itself
    // is refused. (The clip mask's subtrack list is walked as well, which finds the same path.)
    std::vector<int32_t> emitters;
    inst->audioCache.ForEach([&](auto& entry) { emitters.push_back(entry.value.emitter); });
    ASSERT_EQ(emitters.size(), 3u);
    for (int32_t em : emitters) EXPECT_TRUE(Audio_EmitterExists(em)) << em;
    EXPECT_EQ(SequencePathStack::Top(), 0);
    // A second update makes none.
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_EQ(inst->audioCache.Count(), 3);

    SequenceManager::DestroyInstance(inst);
    for (int32_t em : emitters) EXPECT_FALSE(Audio_EmitterExists(em)) << em;
}

} // namespace
