// The audio demo as a user runs it, heard through the frame-locked WAV device:
//   runner -game examples/audio/data.win -headless -frames 90 -audiowav out.wav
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
//     ends.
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
    const auto lines = RunRunner("-game '" + std::string(KZ_AUDIO_DEMO) + "' -headless -frames 90 -audiowav '" + wav + "'", &code);
    ASSERT_EQ(code, 0);

    // What the demo prints: its steps, and whether tone B plays before (1) and after (0) the stop.
    std::vector<std::string> said;
    for (const std::string& l : lines)
        if (l.rfind("audio demo:", 0) == 0 || l == "0" || l == "1") said.push_back(l);
    const std::vector<std::string> expected = {
        "audio demo: tone A (440 Hz) starts", "audio demo: the music loops",
        "audio demo: tone A fades out over 500 ms", "1", "audio demo: all sounds stop", "0",
        "audio demo: the jingle plays"};
    EXPECT_EQ(said, expected);

    Wav w;
    ASSERT_TRUE(ReadFloatWav(wav, &w));
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 48000u);
    const int64_t block = 1600;
    const int64_t frames = int64_t(w.samples.size() / 2);
    ASSERT_GE(frames, 63 * block);  // through the jingle's last block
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
    double worst = 0.0;
    int64_t worstFrame = -1;
    for (int64_t n = 0; n < frames; ++n) {
        const int64_t k = n / block, f = n % block;
        const double ga = GainA(k > 0 ? k - 1 : 0) + (GainA(k) - GainA(k > 0 ? k - 1 : 0)) * double(f) / double(block);
        const double base = n < int64_t(a.size()) ? a[size_t(n)] * ga * speaker : 0.0;
        double expect[2] = {base, base};
        if (k >= 5 && k <= 45) {
            const int64_t m = (n - 5 * block) % 48000;  // the music's own frame, round the loop
            const double gm = k < 45 ? speaker : speaker * (1.0 - double(f) / double(block));
            for (int c = 0; c < 2; ++c) expect[c] += music[size_t(2 * m + c)] * gm;
        }
        const int64_t j = n - 50 * block;
        if (j >= 0 && j < int64_t(jingle.size()))
            for (int c = 0; c < 2; ++c) expect[c] += jingle[size_t(j)] * speaker;
        for (int c = 0; c < 2; ++c) {
            const double d = std::fabs(double(w.samples[size_t(2 * n + c)]) - expect[c]);
            if (d > worst) worst = d, worstFrame = n;
        }
    }
    EXPECT_LE(worst, 1e-4) << "worst at frame " << worstFrame;
    RecordProperty("max_abs_delta", std::to_string(worst));

    // Onsets and seams at their exact frames: the music is absent at frame 7999 and present at 8000;
    // across its loop seam (its frame 47999, then 0) it follows the decoded stream; between the stop
    // and the jingle nothing sounds, and nothing after the jingle.
    EXPECT_NEAR(w.samples[2 * 7999], a[7999] * speaker, 1e-6);
    EXPECT_NEAR(w.samples[2 * 8000 + 1], a[8000] * speaker + music[1] * speaker, 1e-6);
    const int64_t seam = 8000 + 48000;
    for (int64_t n = seam - 2; n < seam + 2; ++n) {
        const int64_t m = (n - 8000) % 48000;
        EXPECT_NEAR(w.samples[size_t(2 * n)], music[size_t(2 * m)] * speaker, 1e-6) << n;
    }
    for (int64_t n = 46 * block; n < 50 * block; ++n) ASSERT_EQ(w.samples[size_t(2 * n)], 0.0f) << n;
    for (int64_t n = 50 * block + 19200; n < frames; ++n) ASSERT_EQ(w.samples[size_t(2 * n)], 0.0f) << n;
}
