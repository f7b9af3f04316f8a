// Audio tracks' emitters: the first update of a sequence instance gives every key of an audio
// track that names a sound one emitter per track path (a nested sequence that shows itself is
// entered once, clip-mask parts are walked); destroying the instance frees them.
// Playback: the active keyframe's key plays from the head's offset into the keyframe (over the
// speed product), stops when the keyframe stops being active and restarts after a jump back; the
// effect children fill the bus's slots from 7 down in child order.
#include "SequenceFixture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/sound/AudioBuses.h"
#include "runner/sequence/SequenceEvaluate.h"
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

// The game's end lets sequence instances go as roots only; the collector's pre-free step of one
// frees its emitters, and destroying it after that frees nothing twice.
TEST_F(AudioTrackTest, PreFreeReleasesTheEmittersOfAnInstanceNoOneDestroyed)
{
    ASSERT_EQ(Audio_GetState(), 1);
    CSequence* s = SequenceManager::CreateSequence();
    s->length = 60;
    auto* audio = new CSequenceAudioTrack();
    s->AppendTrack(audio);
    ASSERT_TRUE(audio->keyframes->AddKeyframe(0, 10, false, false, Sounds({0, 0})));
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = s->index;
    CLayerSequenceElement e;
    e.seq_id = s->index;
    e.instanceIndex = inst->index;
    SequenceManager::UpdateInstance(&e, false);
    std::vector<int32_t> emitters;
    inst->audioCache.ForEach([&](auto& entry) { emitters.push_back(entry.value.emitter); });
    ASSERT_EQ(emitters.size(), 2u);
    inst->PreFree();
    for (int32_t em : emitters) EXPECT_FALSE(Audio_EmitterExists(em)) << em;
    inst->audioCache.ForEach([&](auto& entry) {
        EXPECT_EQ(entry.value.emitter, -1);
        EXPECT_EQ(entry.value.voice, -1);
    });
    const int32_t other = Audio_EmitterCreate();  // may take a freed emitter's index
    SequenceManager::DestroyInstance(inst);
    EXPECT_TRUE(Audio_EmitterExists(other));
    Audio_EmitterFree(other);
}

} // namespace

namespace {
class AudioPlaybackTest : public AudioTrackTest {
protected:
    CSequence* seq = nullptr;
    CSequenceAudioTrack* audio = nullptr;
    CSequenceInstance* inst = nullptr;
    CLayerSequenceElement element;
    int32_t sound = -1;

    // A 3-second silent buffer sound; a sequence of `length` frames advancing `speed` frames per
    // game frame with one audio track whose keyframe [at, at + len) plays it.
    void Build(float length, int32_t loopMode, float speed, float at, float len)
    {
        ASSERT_EQ(Audio_GetState(), 1);
        const int32_t buffer = Buffer_Create(8000 * 2 * 3, 0, 1);
        Buffer_Get(buffer)->SetUsedSize(8000 * 2 * 3);
        sound = Audio_BufferSoundCreate(buffer, 4, 8000, 0, 8000 * 2 * 3, 0);
        ASSERT_GE(sound, 0);
        seq = SequenceManager::CreateSequence();
        seq->length = length;
        seq->loopmode = loopMode;
        seq->playbackSpeedType = 1;
        seq->playbackSpeed = speed;
        audio = new CSequenceAudioTrack();
        seq->AppendTrack(audio);
        ASSERT_TRUE(audio->keyframes->AddKeyframe(at, len, false, false, Sounds({sound})));
        inst = SequenceManager::CreateInstance();
        inst->sequenceIndex = seq->index;
        element.seq_id = seq->index;
        element.instanceIndex = inst->index;
    }
    // Puts the head at `head` (no sound for the jump), then one update moving it.
    void From(float head, float direction)
    {
        inst->headPosition = head;
        inst->headDirection = direction;
        element.changedMask = 0;
        SequenceManager::UpdateInstance(&element, false);
    }
    AudioTrackEntry& Entry()
    {
        AudioTrackEntry* found = nullptr;
        inst->audioCache.ForEach([&](auto& e) { found = &e.value; });
        return *found;
    }
    CSequenceAudioEffectTrack* EffectChild(const char* name)
    {
        auto* fx = new CSequenceAudioEffectTrack();
        fx->SetName(name);
        SetSubTypeFromName(fx);
        audio->AppendSubTrack(fx);
        return fx;
    }
};

TEST_F(AudioPlaybackTest, TheKeyPlaysFromTheHeadsOffsetWhileItsKeyframeIsActive)
{
    // Keyframe 10..30, 2 frames per game frame: entered at 12 going forward, the sound starts
    // (12 - 10) / 2 = 1 s in; going backward from 29 it starts at (20 - 1 + 10 - 29) / 2 = 0.
    struct Case {
        float from, direction, head, offset;
    } cases[] = {{10, 1, 12, 1.0f}, {31, -1, 29, 0.0f}, {12, 1, 14, 2.0f}};
    for (const Case& c : cases) {
        Build(60, 0, 2, 10, 20);
        From(c.from, c.direction);
        ASSERT_EQ(inst->headPosition, c.head);
        const int32_t voice = Entry().voice;
        ASSERT_NE(voice, -1) << c.from;
        EXPECT_TRUE(Audio_SoundIsPlaying(voice));
        EXPECT_NEAR(Audio_SoundGetPlaybackPosition(voice), c.offset, 0.02) << c.from;
        EXPECT_EQ(inst->rootNode->soundIndex, voice);
        EXPECT_EQ(inst->rootNode->emitterIndex, Entry().emitter);
        SequenceManager::DestroyInstance(inst);
    }
}

TEST_F(AudioPlaybackTest, LeavingTheKeyframeStopsTheSoundAndAJumpBackRestartsIt)
{
    Build(60, 1, 2, 0, 60); // one keyframe over the whole looping sequence
    From(55, 1);
    const int32_t first = Entry().voice;
    ASSERT_NE(first, -1);
    SequenceManager::UpdateInstance(&element, false); // 57 -> 59: keeps playing
    EXPECT_EQ(Entry().voice, first);
    SequenceManager::UpdateInstance(&element, false); // 59 -> 61 wraps to 1: restarted
    EXPECT_EQ(inst->headPosition, 1.0f);
    EXPECT_NE(Entry().voice, first);
    EXPECT_NE(Entry().voice, -1);
    EXPECT_NEAR(Audio_SoundGetPlaybackPosition(Entry().voice), 0.5, 0.02);

    // A keyframe 10..30 left at 31: stopped, nothing playing.
    Build(60, 0, 2, 10, 20);
    From(27, 1); // 29: playing
    ASSERT_NE(Entry().voice, -1);
    SequenceManager::UpdateInstance(&element, false); // 31
    EXPECT_EQ(Entry().voice, -1);
    EXPECT_EQ(inst->rootNode->soundIndex, -1);
}

TEST_F(AudioPlaybackTest, EffectChildrenFillTheBusFromSlotSevenDownInChildOrder)
{
    Build(60, 1, 1, 0, 60);
    CSequenceAudioEffectTrack* a = EffectChild("audioEffect_gain");
    CSequenceAudioEffectTrack* b = EffectChild("audioEffect_delay");
    CSequenceAudioEffectTrack* c = EffectChild("audioEffect_tremolo");
    From(5, 1);
    auto* bus = static_cast<AudioBusStruct*>(audio->bus);
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(a->effect, nullptr);
    EXPECT_EQ(static_cast<AudioEffectStruct*>(a->effect)->type, 2);
    EXPECT_EQ(static_cast<AudioEffectStruct*>(b->effect)->type, 1);
    EXPECT_EQ(static_cast<AudioEffectStruct*>(c->effect)->type, 6);
    EXPECT_EQ(bus->GetEffect(7), a->effect);
    EXPECT_EQ(bus->GetEffect(6), b->effect);
    EXPECT_EQ(bus->GetEffect(5), c->effect);
    for (uint32_t s = 0; s < 5; ++s) EXPECT_EQ(bus->GetEffect(s), nullptr) << s;
    EXPECT_EQ(Audio_EmitterGetBus(Entry().emitter), bus);
    // Without the middle child the third moves up to slot 6 and slot 5 is emptied.
    a->next = c;
    c->prev = a;
    SequenceManager::UpdateInstance(&element, false);
    EXPECT_EQ(bus->GetEffect(7), a->effect);
    EXPECT_EQ(bus->GetEffect(6), c->effect);
    EXPECT_EQ(bus->GetEffect(5), nullptr);
}

TEST_F(AudioPlaybackTest, ANinthEffectIsARuntimeErrorAndLeftOut)
{
    Build(60, 1, 1, 0, 60);
    std::vector<CSequenceAudioEffectTrack*> fx;
    for (int i = 0; i < 9; ++i) fx.push_back(EffectChild("audioEffect_gain"));
    From(5, 1);
    // Both reports are runtime errors (in a game the first one ends the step); this handler returns.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Failed to push effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n",
                            "Failed to assign effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n"}));
    auto* bus = static_cast<AudioBusStruct*>(audio->bus);
    ASSERT_NE(bus, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bus->GetEffect(uint32_t(7 - i)), fx[size_t(i)]->effect) << i;
    ASSERT_NE(fx[8]->effect, nullptr); // made, but in no slot
    EXPECT_NE(Entry().voice, -1);
    EXPECT_EQ(inst->headPosition, 6.0f);
    // An effect track under a track that is no audio track makes nothing.
    auto* graphic = new CSequenceGraphicTrack();
    auto* stray = new CSequenceAudioEffectTrack();
    stray->SetName("audioEffect_gain");
    SetSubTypeFromName(stray);
    graphic->AppendSubTrack(stray);
    seq->AppendTrack(graphic);
    SequenceManager::UpdateInstance(&element, false);
    EXPECT_EQ(stray->effect, nullptr);
}
} // namespace
