// Sync groups through the layer: tracks that start on the same output frame, the state rules with
// their error texts, and a Play that fails part-way giving back everything it took.
#include <cmath>
#include <functional>

#include "KzalFixture.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/stream/SyncGroup.h"
#include "runner/kzal/stream/VorbisStream.h"

using namespace kzaltest;

namespace {

constexpr double kGroupSpeaker = 0.70710678118654752;

ALSource* SourceOfVoice(AudioVoice* v)
{
    AudioContext* c = AudioContext_GetCurrent();
    const int32_t id = AudioVoice_SourceId(v);
    return id > 0 ? c->sourceById[size_t(id) - 1] : nullptr;
}

int32_t GroupState(int32_t h) { return SyncGroup_GetState(SyncGroup_Slot(h)); }

}  // namespace

// A plain track (a constant level) and a track decoded from Ogg data start in the same block, even
// when the decoded one has no data for the first step: the linked sources wait for each other.
TEST(SyncGroups, TracksStartOnTheSameOutputFrame)
{
    const std::vector<uint8_t> ogg = OggFixture("mono48.ogg");
    PcmChunk* all = VorbisMemory_DecodeAll(ogg.data(), ogg.size());
    ASSERT_TRUE(all != nullptr);
    std::vector<int16_t> d(all->used / 2);
    memcpy(d.data(), all->data, all->used);
    KZAL_Free(all->data);
    delete all;

    Layer layer("sync_start");
    const int32_t level = layer.AddSound("level", DcWav(48000, 8192));  // 0.25
    const int32_t music = layer.AddSound("music", ogg, 0, 102);
    layer.Start();
    int32_t h = -1, track = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, level, &track), KZAL_OK);
    EXPECT_EQ(track, 0);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, music, &track), KZAL_OK);
    EXPECT_EQ(track, 1);
    layer.Frame();
    ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
    SyncGroup* g = SyncGroup_Slot(h);
    ASSERT_EQ(g->sources.size(), 2u);
    // The first source leads, the second follows it; both wait to start.
    ALSource* lead = SourceOfVoice(g->tracks[0].voice);
    ALSource* follower = SourceOfVoice(g->tracks[1].voice);
    EXPECT_EQ(lead->master, nullptr);
    EXPECT_EQ(follower->master, lead);
    EXPECT_EQ(lead->state, KZAL_PENDING_START);
    EXPECT_EQ(follower->state, KZAL_PENDING_START);
    uint8_t playing = 0;
    ASSERT_EQ(KZAL_SyncGroupIsPlaying(h, &playing), KZAL_OK);
    EXPECT_EQ(playing, 1);
    // One step straight on the device, before the decoder may have filled anything.
    auto* wav = static_cast<ALCdevice_wav*>(AudioContext_GetCurrent()->device);
    ASSERT_TRUE(wav->Step(kBlock));
    layer.Frame(30);
    float pos = 0;
    ASSERT_EQ(KZAL_SyncGroupGetPlaybackPosition(h, &pos), KZAL_OK);
    EXPECT_GT(pos, 0.25f);
    KZAL_Quit();

    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
    size_t start = 0;
    while (start < w.Frames() && w.At(start, 0) == 0.0f) ++start;
    ASSERT_LT(start, w.Frames());
    // The first block after the play, or a later one when the decoder had nothing yet for the
    // unwaited step: either way both tracks from the same frame on.
    EXPECT_EQ(start % kBlock, 0u);
    EXPECT_LE(start, 2 * kBlock);
    for (size_t n = start; n < start + 24000 && n < w.Frames(); ++n)
        ASSERT_NEAR(w.At(n, 0), (0.25 + d[n - start] / 32768.0) * kGroupSpeaker, 1e-6) << n;
}

// 9.207's rules: what each state allows, stopping playing and paused groups, handles outside the
// registry, and the position of a stopped group.
TEST(SyncGroups, StatesAndTheirErrors)
{
    Layer layer("sync_states");
    const int32_t a = layer.AddSound("a", DcWav(48000, 8192));
    const int32_t b = layer.AddSound("b", DcWav(48000, 4096));
    layer.Start();
    int32_t h = -1, track = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(1, &h), KZAL_OK);
    audiotest::LogCatcher log;
    SyncGroup* g = SyncGroup_Slot(h);
    SyncGroup_Play(g);
    EXPECT_EQ(log.Get(), "Error: Cannot play a sync group that contains no tracks\n");
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, a, &track), KZAL_OK);
    float pos = -1;
    ASSERT_EQ(KZAL_SyncGroupGetPlaybackPosition(h, &pos), KZAL_OK);
    EXPECT_EQ(pos, 0.0f);

    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t state;
        const char* error;  // "" for none
    };
    const Step steps[] = {
        {"pause stopped", [&] { SyncGroup_Pause(g); }, kSyncStopped, "Error: Cannot pause a sync group that isn't playing\n"},
        {"resume stopped", [&] { SyncGroup_Resume(g); }, kSyncStopped, "Error: Cannot resume a sync group that isn't paused\n"},
        {"stop stopped", [&] { SyncGroup_Stop(g); }, kSyncStopped, "Error: Cannot stop a sync group that isn't playing\n"},
        {"force stop stopped", [&] { SyncGroup_ForceStop(g); }, kSyncStopped,
         "Error: Cannot force stop a sync group that is already stopped\n"},
        {"play", [&] { SyncGroup_Play(g); }, kSyncPlaying, ""},
        {"add while playing", [&] { SyncGroup_AddAsset(g, b); }, kSyncPlaying,
         "Error: Cannot add assets to a sync group that isn't stopped\n"},
        {"play while playing", [&] { SyncGroup_Play(g); }, kSyncPlaying, "Error: Cannot play a sync group that isn't stopped\n"},
        {"resume playing", [&] { SyncGroup_Resume(g); }, kSyncPlaying, "Error: Cannot resume a sync group that isn't paused\n"},
        {"pause", [&] { SyncGroup_Pause(g); }, kSyncPaused, ""},
        {"pause paused", [&] { SyncGroup_Pause(g); }, kSyncPaused, "Error: Cannot pause a sync group that isn't playing\n"},
        {"stop paused: at once", [&] { SyncGroup_Stop(g); }, kSyncStopped, ""},
        {"play again", [&] { SyncGroup_Play(g); }, kSyncPlaying, ""},
        {"stop playing: fades", [&] { SyncGroup_Stop(g); }, kSyncStopping, ""},
        {"add while stopping", [&] { SyncGroup_AddAsset(g, b); }, kSyncStopping, ""},
    };
    for (const Step& s : steps) {
        layer.Frame();
        audiotest::LogCatcher stepLog;
        s.act();
        EXPECT_EQ(GroupState(h), s.state) << s.what;
        EXPECT_EQ(stepLog.Get(), s.error) << s.what;
    }
    EXPECT_EQ(g->tracks.size(), 2u);
    // The fade ends within a block; the next tick sees no voice of the group and stops it.
    layer.Frame(2);
    EXPECT_EQ(GroupState(h), kSyncStopped);
    EXPECT_TRUE(g->sources.empty());
    for (const SyncTrack& t : g->tracks) EXPECT_EQ(t.voiceId, -1);

    // Playing from stopping force-stops first; pausing every sound pauses playing groups too.
    SyncGroup_Play(g);
    layer.Frame();
    SyncGroup_Stop(g);
    EXPECT_EQ(GroupState(h), kSyncStopping);
    SyncGroup_Play(g);
    EXPECT_EQ(GroupState(h), kSyncPlaying);
    layer.Frame();
    ASSERT_EQ(KZAL_AudioPauseAll(), KZAL_OK);
    uint8_t paused = 0;
    ASSERT_EQ(KZAL_SyncGroupIsPaused(h, &paused), KZAL_OK);
    EXPECT_EQ(paused, 1);
    ASSERT_EQ(KZAL_AudioResumeAll(), KZAL_OK);
    EXPECT_EQ(GroupState(h), kSyncPlaying);

    // Handles outside the registry map to the empty slot.
    for (int32_t bad : {-1, h + 1, 1000}) {
        EXPECT_EQ(SyncGroup_Slot(bad), nullptr);
        EXPECT_FALSE(SyncGroup_Destroy(bad));
        EXPECT_EQ(KZAL_SyncGroupPlay(bad), KZAL_BAD_HANDLE);
        EXPECT_STREQ(KZAL_GetLastError(), "Index did not map to an existing audio sync group\n");
    }
    // Freeing a playing group stops its tracks; the slot is reused.
    ASSERT_EQ(KZAL_SyncGroupFree(h), KZAL_OK);
    EXPECT_EQ(KZAL_SyncGroupFree(h), KZAL_BAD_HANDLE);
    for (AudioVoice* v : AudioVoice_List()) EXPECT_FALSE(v->active);
    int32_t again = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &again), KZAL_OK);
    EXPECT_EQ(again, h);
}

// A Play that fails at a later track gives back the voices of the tracks before it: released,
// unlinked, their ends reported as stopped; the group stays stopped and a second attempt takes
// nothing more.
TEST(SyncGroups, AFailedPlayGivesBackWhatItTook)
{
    Layer layer("sync_fail");
    const int32_t a = layer.AddSound("a", DcWav(48000));
    const int32_t coded = layer.AddSound("coded", OggFixture("mono48.ogg"), 0, 102);
    const int32_t late = layer.AddSound("late", DcWav(4800), 1);
    int32_t g1 = -1;
    ASSERT_EQ(KZAL_GroupCreate("music", &g1), KZAL_OK);
    layer.Start();
    int32_t h = -1, track = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, late, &track), KZAL_NOT_ALLOWED);
    EXPECT_STREQ(KZAL_GetLastError(), "Audio group for asset has not been loaded\n");
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, a, &track), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, coded, &track), KZAL_OK);
    SyncGroup* g = SyncGroup_Slot(h);
    SyncGroup_AddAsset(g, late);  // its group unloaded since, say

    for (int attempt = 0; attempt < 2; ++attempt) {
        audiotest::LogCatcher log;
        ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
        EXPECT_EQ(log.Get(), "Error: Audio group for late (1) is not loaded\n"
                             "Error: Failed to play sync group - playback configuration was invalid\n");
        EXPECT_EQ(GroupState(h), kSyncStopped);
        EXPECT_TRUE(g->sources.empty());
        for (const SyncTrack& t : g->tracks) EXPECT_EQ(t.voice, nullptr);
        ASSERT_EQ(AudioVoice_List().size(), 2u);  // the same two slots both times
        for (AudioVoice* v : AudioVoice_List()) {
            EXPECT_FALSE(v->active);
            ALSource* s = SourceOfVoice(v);
            EXPECT_EQ(s->master, nullptr);
            EXPECT_TRUE(s->linked.empty());
            EXPECT_EQ(s->stream, nullptr);
            EXPECT_EQ(s->state, KZAL_INITIAL);
        }
        layer.Frame();
        AudioEndedEvent e{};
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK);
            EXPECT_EQ(e.wasStopped, 1);
        }
        EXPECT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_NOTHING_MORE);
    }
    EXPECT_EQ(layer.FrameUntilNoDecodingTask(), 0u);  // the coded track's task lets go of its queue

    // No voice for a later track: the same undoing.
    ASSERT_EQ(KZAL_EngineSetNumVoices(1), KZAL_OK);
    int32_t h2 = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h2), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h2, a, &track), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h2, a, &track), KZAL_OK);
    audiotest::LogCatcher log;
    ASSERT_EQ(KZAL_SyncGroupPlay(h2), KZAL_OK);
    EXPECT_EQ(log.Get(), "Error: Failed to play sync group - could not acquire voice for channel\n");
    EXPECT_EQ(GroupState(h2), kSyncStopped);
    EXPECT_FALSE(AudioVoice_List()[0]->active);
    const uint32_t next = AudioVoice_PeekNextId();
    EXPECT_EQ(Layer::Play(a), int32_t(next));  // the one voice is free again
}

// Tracks of different lengths: the shorter track ends and its voice is given back while the longer
// plays on; pausing and resuming the group then leaves the ended track alone, so its voice slot is
// free for another sound, which is heard beside the group.
TEST(SyncGroups, AnEndedShorterTrackStaysEndedThroughPauseAndResume)
{
    Layer layer("sync_lengths");
    const int32_t longer = layer.AddSound("longer", DcWav(48000, 8192));  // 0.25
    const int32_t shorter = layer.AddSound("shorter", DcWav(960, 4096));
    const int32_t other = layer.AddSound("other", DcWav(48000, 2048));  // 0.0625
    layer.Start();
    ASSERT_EQ(KZAL_EngineSetNumVoices(2), KZAL_OK);
    int32_t h = -1, track = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, longer, &track), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, shorter, &track), KZAL_OK);
    layer.Frame();
    ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
    layer.Frame(4);  // the shorter track ends in the second block; the tick gives its voice back
    SyncGroup* g = SyncGroup_Slot(h);
    AudioVoice* ended = g->tracks[1].voice;
    ASSERT_TRUE(ended != nullptr);
    EXPECT_FALSE(ended->active);
    EXPECT_EQ(GroupState(h), kSyncPlaying);

    audiotest::LogCatcher log;
    ASSERT_EQ(KZAL_SyncGroupPause(h), KZAL_OK);
    layer.Frame();
    ASSERT_EQ(KZAL_SyncGroupResume(h), KZAL_OK);
    EXPECT_EQ(SourceOfVoice(ended)->state, KZAL_STOPPED);
    const int32_t v = Layer::Play(other);  // takes the ended track's slot
    ASSERT_GE(v, 0);
    layer.Frame(3);
    EXPECT_EQ(log.Count("OpenAL Error"), 0u) << log.Get();
    ALSource* s = SourceOf(v);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, KZAL_PLAYING);
    float pos = 0;
    ASSERT_EQ(KZAL_SyncGroupGetPlaybackPosition(h, &pos), KZAL_OK);
    EXPECT_NEAR(pos, 7 * kBlock / 48000.0, 1e-6);  // four blocks and three, one paused block apart
    KZAL_Quit();

    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
    ASSERT_GE(w.Frames(), 9 * kBlock);
    // The last block: the longer track and the other sound together.
    for (size_t n = 8 * kBlock; n < 9 * kBlock; ++n)
        ASSERT_NEAR(w.At(n, 0), (0.25 + 0.0625) * kGroupSpeaker, 1e-6) << n;
}

// A play queue as a track: with a range queued it starts with the group; with none it is refused as
// a queue played alone is, and the group stays stopped with nothing taken instead of waiting forever
// for the queue's data with every other track held back.
TEST(SyncGroups, APlayQueueTrackStartsOnlyWithARangeQueued)
{
    for (bool fed : {true, false}) {
        SCOPED_TRACE(fed ? "fed queue" : "empty queue");
        Layer layer(fed ? "sync_queue_fed" : "sync_queue_empty");
        const int32_t a = layer.AddSound("a", DcWav(48000, 8192));
        layer.Start();
        int32_t q = -1, h = -1, track = -1;
        ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
        const std::vector<uint8_t> range(9600, 0x10);
        int32_t voice = -1;
        if (fed) ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 11, 0, int32_t(range.size()), &voice), KZAL_OK);
        ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
        ASSERT_EQ(KZAL_SyncGroupAddSound(h, a, &track), KZAL_OK);
        ASSERT_EQ(KZAL_SyncGroupAddSound(h, q, &track), KZAL_OK);
        audiotest::LogCatcher log;
        ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
        layer.Frame(4);
        SyncGroup* g = SyncGroup_Slot(h);
        if (fed) {
            EXPECT_EQ(log.Get(), "");
            EXPECT_EQ(GroupState(h), kSyncPlaying);
            ASSERT_NE(g->tracks[0].voice, nullptr);
            EXPECT_EQ(SourceOfVoice(g->tracks[0].voice)->state, KZAL_PLAYING);
            EXPECT_EQ(SourceOfVoice(g->tracks[1].voice)->state, KZAL_PLAYING);
        } else {
            EXPECT_EQ(log.Get(), "Error: Audio queue has no queued buffers\n"
                                 "Error: Failed to play sync group - playback configuration was invalid\n");
            EXPECT_EQ(GroupState(h), kSyncStopped);
            for (const SyncTrack& t : g->tracks) EXPECT_EQ(t.voice, nullptr);
            for (AudioVoice* v : AudioVoice_List()) EXPECT_FALSE(v->active);
        }
        KZAL_Quit();
    }
}

// A stop of a track's sound while the stopped group fades it out leaves the voice taken until the
// fade ends: the voice was given back at once while its source went on fading, so the next sound
// took that source mid-fade, could not start on it and stayed silent, reported ended.
TEST(SyncGroups, AStopDuringTheGroupsFadeKeepsTheVoiceUntilTheFadeEnds)
{
    Layer layer("sync_fade_stop");
    const int32_t track = layer.AddSound("track", DcWav(48000, 8192));
    const int32_t other = layer.AddSound("other", DcWav(48000, 2048));  // 0.0625
    layer.Start();
    ASSERT_EQ(KZAL_EngineSetNumVoices(1), KZAL_OK);
    int32_t h = -1, t = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, track, &t), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
    layer.Frame(2);
    const int32_t trackVoice = int32_t(SyncGroup_Slot(h)->tracks[0].voiceId);
    ASSERT_EQ(KZAL_SyncGroupStop(h), KZAL_OK);
    ASSERT_EQ(GroupState(h), kSyncStopping);
    ASSERT_EQ(KZAL_AudioStop(track), KZAL_OK);
    const int32_t v = Layer::Play(other);  // the one voice: the fading track's, stolen
    ASSERT_GE(v, 0);
    layer.Frame(3);
    EXPECT_TRUE(Playing(v));
    EXPECT_EQ(GroupState(h), kSyncStopped);
    AudioEndedEvent e{};
    ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK);
    EXPECT_EQ(e.voiceId, trackVoice);
    EXPECT_EQ(e.wasStopped, 1);
    EXPECT_NE(KZAL_AudioPopEndedEvent(&e), KZAL_OK);  // the other sound plays on
    KZAL_Quit();

    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
    ASSERT_GE(w.Frames(), 5 * kBlock);
    for (size_t n = 4 * kBlock; n < 5 * kBlock; ++n) ASSERT_NEAR(w.At(n, 0), 0.0625 * kGroupSpeaker, 1e-6) << n;
}

// A decoded track paused and stopped while the group fades it out: its source was paused mid-fade
// (never mixed again, so the fade never ended) and its voice given back, so the source kept its
// buffer queue; a voice-count change then freed the queue under it and the next mix that reached the
// source record read freed memory. The pause leaves a fading track alone, and the stop waits for it.
TEST(SyncGroups, APausedAndStoppedFadingTrackLetsGoOfItsQueue)
{
    Layer layer("sync_fade_pause");
    const int32_t coded = layer.AddSound("coded", OggFixture("mono48.ogg"), 0, 102);
    const int32_t plain = layer.AddSound("plain", DcWav(48000, 2048));
    layer.Start();
    ASSERT_EQ(KZAL_EngineSetNumVoices(1), KZAL_OK);
    int32_t h = -1, t = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, coded, &t), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
    layer.Frame(3);
    ALSource* s = SourceOfVoice(SyncGroup_Slot(h)->tracks[0].voice);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->state, KZAL_PLAYING);
    ASSERT_EQ(KZAL_SyncGroupStop(h), KZAL_OK);
    ASSERT_EQ(s->state, KZAL_STOPPING);
    ASSERT_EQ(KZAL_AudioPause(coded), KZAL_OK);
    ASSERT_EQ(KZAL_AudioStop(coded), KZAL_OK);
    layer.Frame(2);
    EXPECT_EQ(s->state, KZAL_STOPPED);
    EXPECT_EQ(s->stream, nullptr);
    EXPECT_EQ(GroupState(h), kSyncStopped);
    ASSERT_EQ(KZAL_EngineSetNumVoices(0), KZAL_OK);  // the queue pool shrinks to nothing
    ASSERT_EQ(KZAL_EngineSetNumVoices(1), KZAL_OK);
    const int32_t v = Layer::Play(plain);
    ASSERT_GE(v, 0);
    layer.Frame(2);
    EXPECT_TRUE(Playing(v));
    for (ALSource* each : AudioContext_GetCurrent()->sourceById) {
        if (each == SourceOf(v)) continue;
        EXPECT_TRUE(each->state == KZAL_INITIAL || each->state == KZAL_STOPPED) << each->id << " " << each->state;
    }
}

// A track whose own voice the game fades out goes on fading through a pause of its group: pausing
// its fading source left a fade the mixer never finished, so the voice stayed taken for good and a
// stop of the group stayed stopping, waiting for it.
TEST(SyncGroups, ATrackFadingOnItsOwnEndsThroughAPauseOfItsGroup)
{
    Layer layer("sync_fade_own");
    const int32_t a = layer.AddSound("a", DcWav(48000, 8192));
    const int32_t b = layer.AddSound("b", DcWav(48000, 4096));
    layer.Start();
    int32_t h = -1, t = -1;
    ASSERT_EQ(KZAL_SyncGroupCreate(0, &h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, a, &t), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupAddSound(h, b, &t), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupPlay(h), KZAL_OK);
    layer.Frame(2);
    AudioVoice* fading = SyncGroup_Slot(h)->tracks[1].voice;
    const int32_t fadingId = int32_t(SyncGroup_Slot(h)->tracks[1].voiceId);
    ASSERT_EQ(KZAL_AudioStop(fadingId), KZAL_OK);
    ASSERT_EQ(SourceOfVoice(fading)->state, KZAL_STOPPING);
    ASSERT_EQ(KZAL_SyncGroupPause(h), KZAL_OK);
    layer.Frame(2);
    EXPECT_FALSE(fading->active);
    EXPECT_EQ(SourceOfVoice(fading)->state, KZAL_STOPPED);
    ASSERT_EQ(KZAL_SyncGroupResume(h), KZAL_OK);
    ASSERT_EQ(KZAL_SyncGroupStop(h), KZAL_OK);
    layer.Frame(2);
    EXPECT_EQ(GroupState(h), kSyncStopped);
    AudioEndedEvent e{};
    std::vector<int32_t> ended;
    while (KZAL_AudioPopEndedEvent(&e) == KZAL_OK) {
        ended.push_back(e.voiceId);
        EXPECT_EQ(e.wasStopped, 1);
    }
    EXPECT_EQ(ended.size(), 2u);
}
