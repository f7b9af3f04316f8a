// Long runs of mixed calls over the whole layer (plain, decoded and streamed sounds, play queues,
// buffer sounds, sync groups, emitters, audio groups, voice-count changes; odd values among the
// arguments), drawn from fixed seeds. Between the calls no source may fade without being mixed
// (its fade would never end) nor sound without a voice that owns it (no one could stop it, and a
// voice-count change frees its queue under it); after everything is stopped every source is
// stopped, every voice started has been reported ended once, every range queued has come back as
// one queue event, and a new sound plays and ends on time.
#include <algorithm>
#include <map>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "KzalFixture.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/AudioContext.h"

using namespace kzaltest;

namespace {

// All random choices of a run come from this one generator, so a seed replays the same draws and a
// failure can be repeated from its seed. The order of draws is part of the test: adding or
// dropping one shifts all that follow. Another standard library may give other numbers, as the
// algorithm of uniform_real_distribution is not fixed by the standard.
class Draw {
public:
    explicit Draw(uint32_t seed) : m_r(seed) {}
    // n must not be 0, as the remainder would be undefined; Pick checks for an empty list before
    // it draws.
    uint32_t operator()(uint32_t n) { return m_r() % n; }
    // Mostly ordinary values, with NaN, -1, a huge value and 0 among them.
    float Value()
    {
        switch ((*this)(8)) {
            case 0: return NAN;
            case 1: return -1.0f;
            case 2: return 1e30f;
            case 3: return 0.0f;
            default: return std::uniform_real_distribution<float>(-0.5f, 3.0f)(m_r);
        }
    }
    // An empty list gives -1, which the steps mostly pass on as a bad id, and uses up no draw.
    int32_t Pick(const std::vector<int32_t>& v) { return v.empty() ? -1 : v[(*this)(uint32_t(v.size()))]; }

private:
    std::mt19937 m_r;
};

void Forget(std::vector<int32_t>& v, int32_t x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }

// Counts the waiting end and queue events: each ended voice counted, and the number of queue events.
void CountEvents(std::map<int32_t, int>* ended, int* queueEvents)
{
    AudioEndedEvent e{};
    while (KZAL_AudioPopEndedEvent(&e) == KZAL_OK) ++(*ended)[e.voiceId];
    int32_t n = 0;
    KZAL_QueueGetNumEvents(&n);
    if (n <= 0) return;
    std::vector<AudioQueueEvent> events(static_cast<size_t>(n));
    int32_t written = 0;
    KZAL_QueueGetEvents(events.data(), n, &written);
    *queueEvents += written;
}

// The sources that fade unmixed or sound without a voice, as text (empty when none).
std::string StrandedSources()
{
    std::string out;
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return out;
    for (ALSource* s : c->sources) {
        if (s->state == KZAL_STOPPING && s->activeIndex < 0) out += " fading-unmixed:" + std::to_string(s->id);
        if (s->state == KZAL_INITIAL || s->state == KZAL_STOPPED) continue;
        bool owned = false;
        // A voice still owns its source while it fades out, so stopping counts as well as active.
        // Any source state other than initial or stopped needs such an owner.
        for (AudioVoice* v : AudioVoice_List())
            if ((v->active || v->stopping) && AudioVoice_SourceId(v) == s->id) owned = true;
        if (!owned) out += " without-voice:" + std::to_string(s->id);
    }
    return out;
}

}  // namespace

TEST(KzalMixedCalls, NoSourceIsLeftStranded)
{
    static uint8_t groupImage[16];
    // Sixteen seeds of 400 steps, each with a layer of its own, so no sound or voice carries over
    // from one seed to the next.
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        Draw d(seed);
        Layer layer("mixed_" + std::to_string(seed));
        // The check at the end of each seed relies on this length of three blocks.
        const int32_t plain = layer.AddSound("plain", DcWav(3 * kBlock));
        const int32_t longer = layer.AddSound("longer", DcWav(40 * kBlock, 8000));
        const int32_t coded = layer.AddSound("coded", OggFixture("mono48.ogg"), 0, 102);
        const int32_t coded2 = layer.AddSound("coded2", OggFixture("stereo44.ogg"), 0, 102);
        int32_t g1 = -1;
        ASSERT_EQ(KZAL_GroupCreate("music", &g1), KZAL_OK);
        // These two belong to g1, which the steps below load and unload at random, so they may be
        // asked to play while their group is not loaded.
        const int32_t plain1 = layer.AddSound("plain1", DcWav(5 * kBlock), g1);
        const int32_t coded1 = layer.AddSound("coded1", OggFixture("mono48.ogg"), g1, 102);
        layer.Start();
        int32_t stream = -1;
        ASSERT_EQ(KZAL_StreamCreate(OggPath("mono48.ogg").c_str(), &stream), KZAL_OK);
        std::vector<int32_t> sounds = {plain, longer, coded, coded2, stream, plain1, coded1};
        std::vector<int32_t> voices, groups, queues, emitters;
        std::map<int32_t, int> ended;
        int queued = 0, queueEvents = 0;
        std::vector<uint8_t> pcm(4 * kBlock * 2);
        // Sets the high byte of each little-endian 16-bit sample, which gives a constant level of
        // 0x2000 instead of silence.
        for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = 0x20;
        for (int step = 0; step < 400; ++step) {
            // Runs before the step's own call, so a failure at step 8 shows what step 7 left
            // behind. The ASSERT ends the test there, before further calls blur the state.
            const std::string stranded = StrandedSources();
            ASSERT_EQ(stranded, "") << "seed " << seed << " step " << step;
            // Values 31 to 36 have no case of their own and fall to the default, so about one step
            // in six runs frames and the calls in between pile up on the same tick.
            const uint32_t op = d(37);
            // Ended voices stay in the list, so a pick may be an id whose voice is long gone. This
            // and the target are drawn on every step, used or not.
            const int32_t v = d.Pick(voices);
            const int32_t target = d(2) ? v : d.Pick(sounds);  // a voice or a sound
            switch (op) {
                case 0:
                case 1: {
                    SoundPlayParams p;
                    p.sound = d.Pick(sounds);
                    p.priority = double(d(4));
                    p.loop = uint8_t(d(2));
                    p.gain = d.Value();
                    p.pitch = d.Value();
                    p.offset = d(3) ? -1.0 : double(d.Value());
                    if (!emitters.empty() && d(3) == 0) {
                        p.kind = 2;
                        p.emitter = d.Pick(emitters);
                    }
                    int32_t id = -1;
                    // The status is ignored, since odd values may be refused and the state
                    // afterwards is what counts. Only ids from 0 up are kept, because each kept
                    // voice must later be reported ended.
                    KZAL_AudioPlay(&p, &id);
                    if (id >= 0) voices.push_back(id);
                    break;
                }
                case 2: KZAL_AudioStop(target); break;
                case 3: KZAL_AudioPause(target); break;
                case 4: KZAL_AudioResume(target); break;
                case 5: KZAL_AudioSetPlaybackPosition(v, d.Value()); break;
                case 6: KZAL_LoopSetStart(target, d.Value()); break;
                case 7: KZAL_LoopSetEnd(target, d.Value()); break;
                case 8: KZAL_LoopSetState(v, uint8_t(d(2))); break;
                case 9: {
                    // Drawn into a variable first: C++ does not fix the order in which arguments
                    // are evaluated, so two draws in one call could swap between compilers and the
                    // seed would replay differently.
                    const float gain = d.Value();
                    KZAL_AudioSetGain(target, gain, int32_t(d(50)));
                    break;
                }
                case 10: KZAL_AudioSetPitch(target, d.Value()); break;
                // Asks for 0 to 5 voices, so the count may drop to none while sounds are playing.
                case 11: KZAL_EngineSetNumVoices(int32_t(d(6))); break;
                case 12: {
                    if (d(2)) {
                        int32_t g = -1;
                        if (KZAL_SyncGroupCreate(uint8_t(d(2)), &g) == KZAL_OK) groups.push_back(g);
                    }
                    const int32_t g = d.Pick(groups);
                    int32_t track = -1;
                    KZAL_SyncGroupAddSound(g, d.Pick(sounds), &track);
                    break;
                }
                case 13: KZAL_SyncGroupPlay(d.Pick(groups)); break;
                case 14: {
                    const int32_t g = d.Pick(groups);
                    const uint32_t which = d(3);
                    if (which == 0) KZAL_SyncGroupPause(g);
                    if (which == 1) KZAL_SyncGroupResume(g);
                    if (which == 2) KZAL_SyncGroupStop(g);
                    break;
                }
                case 15: {
                    const int32_t g = d.Pick(groups);
                    // With no group to pick, the test stops before drawing. A group is forgotten
                    // only once the free has succeeded, so a refused one stays in use.
                    if (g >= 0 && d(4) == 0 && KZAL_SyncGroupFree(g) == KZAL_OK) Forget(groups, g);
                    break;
                }
                case 16: {
                    if (queues.empty() || d(3) == 0) {
                        int32_t q = -1;
                        if (KZAL_QueueCreate(2, 48000, 0, 1, &q) == KZAL_OK) queues.push_back(q);
                    }
                    const int32_t q = d.Pick(queues);
                    // Even byte offsets from 0 to 14 keep the 16-bit samples aligned. The longest
                    // range ends at 14 + 2 * kBlock bytes, well inside the 8 * kBlock bytes of
                    // pcm.
                    const int32_t offset = int32_t(d(8)) * 2;
                    const int32_t length = int32_t(d(4) + 1) * int32_t(kBlock / 2);
                    int32_t out = -1;
                    // Only accepted ranges are counted, and each has to come back as an event even
                    // if its queue is stopped or freed first.
                    if (KZAL_QueueBuffer(q, pcm.data(), 1, offset, length, &out) == KZAL_OK) ++queued;
                    break;
                }
                case 17: {  // a queue's voices are not reported ended
                    SoundPlayParams p;
                    p.sound = d.Pick(queues);
                    int32_t id = -1;
                    KZAL_AudioPlay(&p, &id);
                    break;
                }
                case 18: {
                    const int32_t q = d.Pick(queues);
                    if (q >= 0 && d(3) == 0 && KZAL_QueueFree(q) == KZAL_OK) Forget(queues, q);
                    break;
                }
                case 19: {
                    if (emitters.empty() || d(2)) {
                        int32_t e = -1;
                        if (KZAL_EmitterCreate(&e) == KZAL_OK) emitters.push_back(e);
                    } else {
                        const int32_t e = d.Pick(emitters);
                        // Voices may still be playing on this emitter when it goes.
                        KZAL_EmitterFree(e);
                        Forget(emitters, e);
                    }
                    break;
                }
                case 20: {
                    const int32_t e = d.Pick(emitters);
                    const float x = d.Value();
                    const float y = d.Value();
                    KZAL_EmitterSetPosition(e, x, y, 0);
                    KZAL_EmitterSetPitch(e, d.Value());
                    break;
                }
                case 21: KZAL_AudioStopAll(uint8_t(d(2))); break;
                case 22:
                    if (d(2))
                        KZAL_AudioPauseAll();
                    else
                        KZAL_AudioResumeAll();
                    break;
                case 23: {
                    int32_t track = -1;
                    const int32_t g = d.Pick(groups);
                    KZAL_SyncGroupAddSound(g, d.Pick(queues), &track);
                    break;
                }
                case 24: {
                    const int32_t offset = int32_t(d(4)) * 2;
                    const int32_t length = int32_t(d(3) + 1) * 960;
                    int32_t b = -1;
                    if (KZAL_BufferSoundCreate(pcm.data(), 7, 2, 48000, offset, length, 0, &b) == KZAL_OK)
                        sounds.push_back(b);
                    break;
                }
                case 25: {
                    const int32_t b = d.Pick(sounds);
                    int32_t runnerBuffer = -1;
                    // The id range tells buffer sounds from the plain, coded and streamed ones in
                    // the same list; other picks are left alone.
                    if (b >= 100000 && b < 200000 && KZAL_BufferSoundFree(b, &runnerBuffer) == KZAL_OK)
                        Forget(sounds, b);
                    break;
                }
                case 26: {
                    const float gain = d.Value();
                    KZAL_GroupSetGain(0, gain, int32_t(d(40)));
                    break;
                }
                case 27: KZAL_AudioStop(d.Pick(queues)); break;
                // Statuses are ignored here as well: a load or unload may meet the group in any
                // state, including half loaded or with voices playing.
                case 28: KZAL_GroupLoad(g1, groupImage); break;
                case 29: KZAL_GroupUnload(g1); break;
                case 30: KZAL_GroupStopAll(g1); break;
                default:
                    layer.Frame(int(d(3)) + 1);
                    CountEvents(&ended, &queueEvents);
                    break;
            }
        }
        for (int32_t g : groups) KZAL_SyncGroupFree(g);
        // Ranges still waiting in a queue must come back as events when it is freed, or the final
        // count would fall short.
        for (int32_t q : queues) KZAL_QueueFree(q);
        KZAL_GroupUnload(g1);
        // The last random change may have left no voices at all, and the sound played at the end
        // needs one.
        KZAL_EngineSetNumVoices(8);
        KZAL_AudioStopAll(1);
        EXPECT_EQ(layer.FrameUntilNoDecodingTask(), 0u) << seed;
        // Gives remaining fades and end reports time to run before the states are checked.
        layer.Frame(20);
        for (int32_t id : voices) EXPECT_FALSE(Playing(id)) << "seed " << seed << " voice " << id;
        for (ALSource* s : AudioContext_GetCurrent()->sourceById)
            EXPECT_TRUE(s->state == KZAL_INITIAL || s->state == KZAL_STOPPED)
                << "seed " << seed << " source " << s->id << " state " << s->state;
        // Random steps may have changed the sound itself, not just its voices, and another pitch
        // would alter how long its three blocks last.
        KZAL_AudioSetPitch(plain, 1);
        KZAL_AudioSetPlaybackPosition(plain, 0);
        KZAL_AudioSetGain(plain, 1, 0);
        const int32_t fresh = Layer::Play(plain);
        EXPECT_GE(fresh, 0) << seed;
        // After two frames the three-block sound must still be playing; after six in all it must
        // have ended.
        layer.Frame(2);
        EXPECT_TRUE(Playing(fresh)) << seed;
        layer.Frame(4);
        EXPECT_FALSE(Playing(fresh)) << seed;
        KZAL_StreamFree(stream);
        // Collects what the shutdown above produced. The fresh voice may be counted too, but it is
        // not in the voices list, so it does not affect the check.
        CountEvents(&ended, &queueEvents);
        EXPECT_EQ(queueEvents, queued) << seed;
        // Looking up an id that was never reported adds it with a count of 0, so a lost report
        // fails here just as a double one does.
        for (int32_t id : voices) EXPECT_EQ(ended[id], 1) << "seed " << seed << " voice " << id;
    }
}
