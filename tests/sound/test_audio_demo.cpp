// The audio demo as a user runs it, heard through the frame-locked WAV device:
//   runner -game examples/audio/data.win -headless -frames 110 -audiowav out.wav
// The expected samples are computed here from the demo's description and the mixing rules, not by
// the runner:
//   - tone A: 440 Hz, 2 s, 48000 Hz mono 16-bit, amplitude 0.5 (lrint(v x 32767)), starts at
//     frame 0 (the create event);
//   - the music: an Ogg Vorbis file of 1 s, 48000 Hz stereo, kept compressed and decoded while it
//     plays; played looping at step 5 and heard from the next block on, its loop seam included;
//     its expected samples are VorbisMemory_DecodeAll of the same file, taken round and round;
//   - the jingle: an Ogg Vorbis file of 0.4 s, 48000 Hz mono, decoded whole when the game loads,
//     played once at step 50; expected from VorbisMemory_DecodeAll of its file;
//   - 48000 Hz stereo float output, 1600 frames per game frame (48000 / 30), a sound played in a
//     step starting at the first frame of the next block; the sounds are at the device's rate, so
//     no resampling;
//   - a plain sound reaches each of the two speakers at gain x 1/sqrt(2) (a stereo one channel by
//     channel);
//   - step 15 fades A to 0 over 500 ms = 15 blocks: the audio tick of block k sets the gain
//     1 - (k - 15) / 15 (k from 15 to 30), and each block ramps linearly from the previous block's
//     gain to its own;
//   - step 45 stops every sound with the fade: the music ramps from its gain to 0 over block 45 and
//     ends;
//   - step 20 puts a delay (time 0.25 s, feedback 0, mix 0.5) into slot 0 of the main bus, which
//     runs from block 20 on: from its first frame, output = 0.5 x dry + 0.5 x the dry mix
//     0.25 x 48000 + 1 = 12001 frames earlier (0 while that frame lies before block 20, the delay
//     line starting empty), on each channel, so every sound is heard twice and the echo outlasts
//     each sound by 12001 frames;
//   - step 5 asks for audio group 1 (its file beside the data file, written by the data-file
//     writer); the group's load event (other 72) arrives in a later step N, printed by the demo, and
//     plays the group's sound (330 Hz, 0.5 s, amplitude 0.3) at once: heard from block N;
//   - every voice's end is printed from the playback-ended event (other 80) with was_stopped;
//   - from step 75 (the listener turned so that +x is on its right) a 660 Hz tone on an emitter
//     sweeps from 105 units left of the listener to 105 right: checked by which speaker carries
//     it, not sample by sample.
// Tolerance: 1e-4 (float arithmetic of the mixer against the double arithmetic here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/openal/KZOpenAL.h"
#include "runner/kzal/stream/VorbisStream.h"

namespace {

struct Wav {
    int channels = 0;
    uint32_t rate = 0;
    int bits = 0;
    std::vector<float> samples;
};

bool ReadFloatWav(const std::string& path, Wav* w)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> d;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    fclose(f);
    auto u32 = [&](size_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24; };
    auto u16 = [&](size_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8; };
    if (d.size() < 12 || memcmp(d.data(), "RIFF", 4) || memcmp(d.data() + 8, "WAVE", 4)) return false;
    for (size_t p = 12; p + 8 <= d.size();) {
        const uint32_t size = u32(p + 4);
        const size_t body = p + 8;
        if (body + size > d.size()) return false;
        if (!memcmp(&d[p], "fmt ", 4)) {
            w->channels = int(u16(body + 2));
            w->rate = u32(body + 4);
            w->bits = int(u16(body + 14));
        } else if (!memcmp(&d[p], "data", 4)) {
            w->samples.resize(size / 4);
            memcpy(w->samples.data(), &d[body], w->samples.size() * 4);
        }
        p = body + size + (size & 1);
    }
    return w->bits == 32;
}

std::vector<std::string> RunRunner(const std::string& args, int* code)
{
    const std::string cmd = std::string(KZ_RUNNER_EXE) + " " + args + " 2>&1";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string cur;
    for (int c; (c = fgetc(p)) != EOF;) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}

// The demo's tones as the data-file writer generates them: sample n = a x sin(2 pi hz n / rate).
std::vector<double> ToneA()
{
    std::vector<double> s(96000);
    for (size_t n = 0; n < s.size(); ++n)
        s[n] = std::lrint(0.5 * std::sin(2.0 * M_PI * 440.0 * double(n) / 48000.0) * 32767.0) / 32768.0;
    return s;
}
// An Ogg file of the demo's build folder decoded whole, as samples / 32768 with its channel count.
std::vector<double> Decoded(const std::string& name, int* channels)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen((std::string(KZ_AUDIO_DEMO_DIR) + "/" + name).c_str(), "rb");
    if (!f) return {};
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    PcmChunk* c = VorbisMemory_DecodeAll(bytes.data(), bytes.size());
    if (!c) return {};
    *channels = Format_Channels(uint32_t(c->format));
    std::vector<double> s(c->used / 2);
    const auto* p = reinterpret_cast<const int16_t*>(c->data);
    for (size_t i = 0; i < s.size(); ++i) s[i] = p[i] / 32768.0;
    KZAL_Free(c->data);
    delete c;
    return s;
}

double GainA(int64_t block)
{
    if (block <= 15) return 1.0;
    if (block >= 30) return 0.0;
    return 1.0 - double(block - 15) / 15.0;
}

}  // namespace

TEST(AudioDemo, WavMatchesTheComputedMix)
{
    const std::string dir = std::string(KZ_TEST_BINARY_DIR) + "/audio_demo";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/out.wav";
    std::filesystem::remove(wav);
    int code = -1;
    const auto lines = RunRunner("-game '" + std::string(KZ_AUDIO_DEMO) + "' -headless -frames 110 -audiowav '" + wav + "'", &code);
    ASSERT_EQ(code, 0);

    // What the demo prints: its steps, whether the music plays before (1) and after (0) the stop,
    // and each voice's end. The group's load step and its sound's end depend on the loader thread:
    // they are taken out of the ordered list and checked on their own.
    std::vector<std::string> said;
    int64_t groupStep = -1;
    int groupEnds = 0;
    const std::string loadedAt = "[ \"audio demo: group 1 loaded at step\",";
    for (const std::string& l : lines) {
        if (l.rfind(loadedAt, 0) == 0) {
            groupStep = std::stoll(l.substr(loadedAt.size()));
        } else if (l == "[ \"audio demo: voice ended\",\"snd_group\",0 ]") {
            ++groupEnds;
        } else if (l.rfind("audio demo:", 0) == 0 || l.rfind("[ \"audio demo:", 0) == 0 || l == "0" || l == "1") {
            said.push_back(l);
        }
    }
    const std::vector<std::string> expected = {
        "audio demo: tone A (440 Hz) starts", "audio demo: the music loops", "audio demo: group 1 is asked for",
        "audio demo: tone A fades out over 500 ms", "audio demo: echo on the main bus (0.25 s)", "1",
        "audio demo: all sounds stop", "0", "[ \"audio demo: voice ended\",\"snd_tone_a\",1 ]",
        "[ \"audio demo: voice ended\",\"snd_music\",1 ]", "audio demo: the jingle plays",
        "[ \"audio demo: voice ended\",\"snd_jingle\",0 ]", "audio demo: a tone sweeps from left to right",
        "[ \"audio demo: voice ended\",\"snd_sweep\",0 ]"};
    EXPECT_EQ(said, expected);
    ASSERT_GT(groupStep, 5);
    ASSERT_LT(groupStep, 30);  // well before the stop at 45, so the sound plays to its end
    EXPECT_EQ(groupEnds, 1);

    Wav w;
    ASSERT_TRUE(ReadFloatWav(wav, &w));
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 48000u);
    const int64_t block = 1600;
    const int64_t frames = int64_t(w.samples.size() / 2);
    ASSERT_GE(frames, 50 * block + 19200 + 12001 + 100);  // through the echo of the jingle
    ASSERT_EQ(frames % block, 0);

    int musicChannels = 0, jingleChannels = 0;
    const std::vector<double> a = ToneA();
    const std::vector<double> music = Decoded("music.ogg", &musicChannels);
    const std::vector<double> jingle = Decoded("jingle.ogg", &jingleChannels);
    ASSERT_EQ(musicChannels, 2);
    ASSERT_EQ(music.size(), 96000u);  // 1 s: the music loops within its 1.33 s of play
    ASSERT_EQ(jingleChannels, 1);
    ASSERT_EQ(jingle.size(), 19200u);
    const double speaker = 1.0 / std::sqrt(2.0);
    // The dry mix, two channels per frame.
    std::vector<double> dry(size_t(2 * frames), 0.0);
    for (int64_t n = 0; n < frames; ++n) {
        const int64_t k = n / block, f = n % block;
        const double ga = GainA(k > 0 ? k - 1 : 0) + (GainA(k) - GainA(k > 0 ? k - 1 : 0)) * double(f) / double(block);
        const double base = n < int64_t(a.size()) ? a[size_t(n)] * ga * speaker : 0.0;
        double v[2] = {base, base};
        if (k >= 5 && k <= 45) {
            const int64_t m = (n - 5 * block) % 48000;  // the music's own frame, round the loop
            const double gm = k < 45 ? speaker : speaker * (1.0 - double(f) / double(block));
            for (int c = 0; c < 2; ++c) v[c] += music[size_t(2 * m + c)] * gm;
        }
        const int64_t g = n - groupStep * block;
        if (g >= 0 && g < 24000) {
            const double t = std::lrint(0.3 * std::sin(2.0 * M_PI * 330.0 * double(g) / 48000.0) * 32767.0) / 32768.0;
            for (int c = 0; c < 2; ++c) v[c] += t * speaker;
        }
        const int64_t j = n - 50 * block;
        if (j >= 0 && j < int64_t(jingle.size()))
            for (int c = 0; c < 2; ++c) v[c] += jingle[size_t(j)] * speaker;
        for (int c = 0; c < 2; ++c) dry[size_t(2 * n + c)] = v[c];
    }
    const int64_t echoFrom = 20 * block, echoDelay = 12001;
    double worst = 0.0;
    int64_t worstFrame = -1;
    const int64_t sweepFrom = 75 * block;
    for (int64_t n = 0; n < sweepFrom; ++n) {
        double expect[2] = {dry[size_t(2 * n)], dry[size_t(2 * n + 1)]};
        if (n >= echoFrom) {
            const int64_t earlier = n - echoDelay;
            for (int c = 0; c < 2; ++c)
                expect[c] = 0.5 * dry[size_t(2 * n + c)] + 0.5 * (earlier >= echoFrom ? dry[size_t(2 * earlier + c)] : 0.0);
        }
        for (int c = 0; c < 2; ++c) {
            const double d = std::fabs(double(w.samples[size_t(2 * n + c)]) - expect[c]);
            if (d > worst) worst = d, worstFrame = n;
        }
    }
    EXPECT_LE(worst, 1e-4) << "worst at frame " << worstFrame;
    RecordProperty("max_abs_delta", std::to_string(worst));

    // Onsets at their exact frames, before the echo: the music is absent at frame 7999 and present
    // at 8000. The echo of block 20's first frame comes exactly 12001 frames later: one frame
    // earlier the output is still half the dry mix alone. After the jingle and its echo, nothing.
    EXPECT_NEAR(w.samples[2 * 7999], a[7999] * speaker, 1e-6);
    EXPECT_NEAR(w.samples[2 * 8000 + 1], a[8000] * speaker + music[1] * speaker, 1e-6);
    const size_t first = size_t(echoFrom + echoDelay);
    EXPECT_NEAR(w.samples[2 * (first - 1)], 0.5 * dry[2 * (first - 1)], 1e-6);
    EXPECT_NEAR(w.samples[2 * first], 0.5 * dry[2 * first] + 0.5 * dry[size_t(2 * echoFrom)], 1e-6);
    EXPECT_GT(std::fabs(dry[size_t(2 * echoFrom)]), 0.01);  // the echoed frame is not silence
    // After block 45 the echo of the music still sounds, before the jingle starts.
    EXPECT_GT(std::fabs(w.samples[2 * size_t(46 * block + 100)]), 0.01);
    for (int64_t n = 50 * block + 19200 + echoDelay; n < sweepFrom; ++n) ASSERT_EQ(w.samples[size_t(2 * n)], 0.0f) << n;

    // The sweep: the left speaker carries the tone while the emitter is on the left, the right one
    // once it has crossed (the echo of a quarter of a second earlier included).
    auto Energy = [&](int64_t fromBlock, int c) {
        double e = 0.0;
        for (int64_t n = fromBlock * block; n < (fromBlock + 3) * block; ++n) e += double(w.samples[size_t(2 * n + c)]) * w.samples[size_t(2 * n + c)];
        return e;
    };
    EXPECT_GT(Energy(76, 0), 4.0 * Energy(76, 1));
    EXPECT_GT(Energy(102, 1), 4.0 * Energy(102, 0));
}
