// Vorbis streams and the stream base: decoding whole streams, the reader's bounds, errors as states
// and texts, loop jumps inside a chunk with their markers, seeking, and the loop-point and resume
// rules. The fixtures are Ogg files encoded at build time from known tones (tools/mkogg).
#include <cmath>

#include "KzalFixture.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/stream/VorbisStream.h"

using namespace kzaltest;

namespace {

struct Pcm {
    std::vector<int16_t> samples;
    int32_t rate = 0;
    int32_t channels = 0;
};

// The whole stream as VorbisMemory_DecodeAll gives it.
Pcm DecodeAll(const std::vector<uint8_t>& ogg)
{
    Pcm p;
    PcmChunk* c = VorbisMemory_DecodeAll(ogg.data(), ogg.size());
    EXPECT_TRUE(c != nullptr);
    if (!c) return p;
    p.rate = c->sampleRate;
    p.channels = Format_Channels(uint32_t(c->format));
    p.samples.resize(c->used / 2);
    memcpy(p.samples.data(), c->data, c->used);
    KZAL_Free(c->data);
    delete c;
    return p;
}

// The Ogg page checksum (polynomial 0x04C11DB7, no reflection), over the page with its CRC field 0.
uint32_t OggCrc(const uint8_t* p, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Sets the granule position of the last page (the decoded length the stream declares) and fixes
// the page's checksum.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> ogg, uint64_t granule)
{
    size_t last = 0;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (!memcmp(&ogg[i], "OggS", 4)) last = i;
    uint8_t* page = &ogg[last];
    const size_t segments = page[26];
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += page[27 + s];
    const size_t length = 27 + segments + body;
    for (int b = 0; b < 8; ++b) page[6 + b] = uint8_t(granule >> (8 * b));
    memset(page + 22, 0, 4);
    const uint32_t crc = OggCrc(page, length);
    for (int b = 0; b < 4; ++b) page[22 + b] = uint8_t(crc >> (8 * b));
    return ogg;
}

struct Chunk {
    std::vector<uint8_t> memory = std::vector<uint8_t>(16384);
    PcmChunk c;
    Chunk() { PcmChunk_Init(&c, memory.data(), memory.size(), 1); }
    int16_t At(size_t sample) const
    {
        int16_t v;
        memcpy(&v, memory.data() + sample * 2, 2);
        return v;
    }
};

}  // namespace

// The decoded tones against the formula they were encoded from (a lossy codec: within 0.02 RMS of
// full scale), and the declared length and layout.
TEST(Vorbis, DecodeAllGivesTheEncodedTones)
{
    const Pcm p = DecodeAll(OggFixture("stereo44.ogg"));
    ASSERT_EQ(p.rate, 44100);
    ASSERT_EQ(p.channels, 2);
    ASSERT_EQ(p.samples.size(), size_t(44100 * 2));
    double err[2] = {0, 0};
    for (size_t n = 0; n < 44100; ++n) {
        const double t = double(n) / 44100.0;
        const double want[2] = {0.4 * std::sin(2 * M_PI * 440 * t), 0.3 * std::sin(2 * M_PI * 660 * t)};
        for (int c = 0; c < 2; ++c) {
            const double d = p.samples[n * 2 + size_t(c)] / 32768.0 - want[c];
            err[c] += d * d;
        }
    }
    EXPECT_LT(std::sqrt(err[0] / 44100), 0.02);
    EXPECT_LT(std::sqrt(err[1] / 44100), 0.02);

    VorbisInfo info;
    const std::vector<uint8_t> mono = OggFixture("mono48.ogg");
    VorbisMemory_QueryInfo(mono.data(), mono.size(), &info);
    EXPECT_EQ(info.sampleRate, 48000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_DOUBLE_EQ(info.duration, 0.5);
    VorbisInfo fromFile;
    VorbisFile_QueryInfo(OggPath("mono48.ogg").c_str(), &fromFile);
    EXPECT_EQ(fromFile.sampleRate, 48000);
    EXPECT_DOUBLE_EQ(fromFile.duration, 0.5);
}

// Bad data ends in state 4 with its text; the one-shot helpers print it and give nothing.
TEST(Vorbis, ErrorsAreStatesWithTheirTexts)
{
    const std::vector<uint8_t> ogg = OggFixture("stereo44.ogg");
    const std::string text = "This is plain text, not an Ogg Vorbis stream at all.";
    const std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + 200);  // within the headers
    struct Row {
        const char* what;
        std::vector<uint8_t> data;
        const char* error;
    } rows[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "Bitstream/page/packet is not Vorbis data.\n"},
        {"nothing", {}, "Bitstream/page/packet is not Vorbis data.\n"},
        {"headers cut short", cut, nullptr},
        {"total 0", OggFixture("empty.ogg"), "Decoded stream contained no data\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VorbisMemoryStream s(r.data.data(), r.data.size());
        s.Open();
        EXPECT_EQ(s.state, kStreamFailed);
        if (r.error) {
            EXPECT_EQ(s.errorText, r.error);
        }
        EXPECT_FALSE(s.errorText.empty());
        audiotest::LogCatcher log;
        EXPECT_EQ(VorbisMemory_DecodeAll(r.data.data(), r.data.size()), nullptr);
        EXPECT_EQ(log.Get(), s.errorText);
        VorbisInfo info;
        VorbisMemory_QueryInfo(r.data.data(), r.data.size(), &info);
        EXPECT_EQ(info.sampleRate, 0);
    }
    audiotest::LogCatcher log;
    VorbisFileStream missing("/nonexistent/nothing.ogg");
    missing.Open();
    EXPECT_EQ(missing.state, kStreamFailed);
    EXPECT_EQ(missing.errorText, "Failed to open file stream");
    VorbisInfo info;
    VorbisFile_QueryInfo("/nonexistent/nothing.ogg", &info);
    EXPECT_EQ(log.Get(), "Error: Failed to open file stream\n");
}

// A stream that declares a length whose PCM would not fit the whole-decode cap is refused before
// anything is allocated (the product is taken in 64 bits).
TEST(Vorbis, DecodeAllRefusesADeclaredLengthAboveTheCap)
{
    // A stream of many pages: its length is the last page's granule position minus the first's start.
    const std::vector<uint8_t> ogg = OggFixture("long60.ogg");
    const std::vector<uint8_t> huge = WithLastGranule(ogg, uint64_t(1) << 40);
    VorbisMemoryStream s(huge.data(), huge.size());
    s.Open();
    ASSERT_EQ(s.state, kStreamOpen);
    EXPECT_EQ(s.totalFrames, int64_t(1) << 40);
    audiotest::LogCatcher log;
    EXPECT_EQ(VorbisMemory_DecodeAll(huge.data(), huge.size()), nullptr);
    EXPECT_EQ(log.Get(), "Error: Decoded stream is too large to decode whole (1099511627776 frames of 2 channels)\n");
    // Just under the cap it is decoded as far as the data goes, with the warning.
    const std::vector<uint8_t> longer = WithLastGranule(ogg, 2646000 + 44100);  // claims one more second
    audiotest::LogCatcher log2;
    PcmChunk* c = VorbisMemory_DecodeAll(longer.data(), longer.size());
    ASSERT_TRUE(c != nullptr);
    EXPECT_EQ(c->capacity, uint64_t(2646000 + 44100) * 4);
    EXPECT_GE(c->used, uint64_t(2646000) * 4);
    EXPECT_EQ(log2.Get(), "Warning: Memory stream did not finish where expected\n");
    KZAL_Free(c->data);
    delete c;
}

// The memory reader's bounds: reads stop at the end; seeks outside the data are refused and leave
// the position at the nearer edge.
TEST(Vorbis, MemoryReaderBounds)
{
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    VorbisMemoryStream s(data, sizeof data);
    uint8_t out[16] = {};
    EXPECT_EQ(VorbisMemory_Read(out, 1, 4, &s), 4u);
    EXPECT_EQ(s.readPosition, 4);
    EXPECT_EQ(VorbisMemory_Read(out, 1, 16, &s), 6u);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(VorbisMemory_Read(out, 1, 16, &s), 0u);
    struct Row {
        int64_t start, offset;
        int origin;
        int result;
        int64_t position;
    } rows[] = {
        {5, 3, 0, 0, 3},    {5, 3, 1, 0, 8},   {5, 0, 2, 0, 10}, {5, 4, 2, 0, 6},
        {5, 11, 0, -1, 10}, {5, -6, 1, -1, 0}, {5, -1, 2, -1, 10}, {5, 11, 2, -1, 0},
        {5, 2, 7, -1, 5},   {5, INT64_MAX, 1, -1, 10}, {5, INT64_MIN, 2, -1, 10},
    };
    for (const Row& r : rows) {
        s.readPosition = r.start;
        EXPECT_EQ(VorbisMemory_Seek(&s, r.offset, r.origin), r.result) << r.offset << " from " << r.origin;
        EXPECT_EQ(s.readPosition, r.position) << r.offset << " from " << r.origin;
    }
}

// With the loop on, a loop end inside the chunk makes the stream jump back within it: the chunk
// holds the frames up to the loop end, then the frames from the loop start, and a second marker
// says where the jump landed. A stream ending exactly at a chunk boundary fills the chunks and then
// reads nothing.
TEST(Vorbis, LoopJumpsInsideAChunkAndEndsOnABoundary)
{
    const std::vector<uint8_t> ogg = OggFixture("mono48.ogg");
    const Pcm all = DecodeAll(ogg);
    ASSERT_EQ(all.samples.size(), 24000u);
    VorbisMemoryStream s(ogg.data(), ogg.size());
    s.Open();
    ASSERT_EQ(s.state, kStreamOpen);
    CompressedAudioStream_SetLooping(&s, true);
    CompressedAudioStream_SetLoopEnd(&s, 0.09375);    // 4500
    CompressedAudioStream_SetLoopStart(&s, 0.03125);  // 1500
    ASSERT_EQ(s.loopStart, 1500);
    ASSERT_EQ(s.loopEnd, 4500);
    Chunk chunk;
    s.DecodeInto(&chunk.c);
    EXPECT_EQ(s.state, kStreamOpen);
    ASSERT_EQ(chunk.c.used, 16384u);
    ASSERT_EQ(chunk.c.markers.size(), 3u);  // 0 -> 4500, jump to 1500 -> 4500, jump to 1500
    EXPECT_EQ(chunk.c.markers[0].frame, 0u);
    EXPECT_EQ(chunk.c.markers[0].streamPosition, 0u);
    EXPECT_EQ(chunk.c.markers[1].frame, 4500u);
    EXPECT_EQ(chunk.c.markers[1].streamPosition, 1500u);
    EXPECT_EQ(chunk.c.markers[2].frame, 7500u);
    EXPECT_EQ(chunk.c.markers[2].streamPosition, 1500u);
    for (size_t f = 0; f < 8192; ++f) {
        const size_t src = f < 4500 ? f : f < 7500 ? 1500 + (f - 4500) : 1500 + (f - 7500);
        ASSERT_EQ(chunk.At(f), all.samples[src]) << f;
    }
    EXPECT_EQ(s.position, 1500 + 692);

    const std::vector<uint8_t> exact = OggFixture("chunk8192.ogg");
    VorbisMemoryStream b(exact.data(), exact.size());
    b.Open();
    ASSERT_EQ(b.totalFrames, 8192);
    Chunk c1, c2, c3;
    b.DecodeInto(&c1.c);
    b.DecodeInto(&c2.c);
    EXPECT_EQ(c2.c.used, 16384u);
    EXPECT_EQ(b.state, kStreamOpen);  // full chunks leave the state alone
    b.DecodeInto(&c3.c);
    EXPECT_EQ(c3.c.used, 0u);
    EXPECT_EQ(b.state, kStreamAtEnd);
}

// Seeking: to the current position the decoder is not touched (its reader does not move); to
// another one the next frames are the decoded stream's from there, past the end the stream is held
// at its end.
TEST(Vorbis, SeekLandsOnTheFrame)
{
    const std::vector<uint8_t> ogg = OggFixture("long60.ogg");
    const Pcm all = DecodeAll(ogg);
    VorbisMemoryStream s(ogg.data(), ogg.size());
    s.Open();
    const int64_t reader = s.readPosition;
    s.Seek(0.0);
    EXPECT_EQ(s.readPosition, reader);
    s.Seek(30.0);  // 1323000
    EXPECT_EQ(s.position, 1323000);
    EXPECT_NE(s.readPosition, reader);
    Chunk chunk;
    s.DecodeInto(&chunk.c);
    ASSERT_EQ(chunk.c.used, 16384u);
    for (size_t k = 0; k < 8192; ++k) ASSERT_EQ(chunk.At(k), all.samples[1323000 * 2 + k]) << k;
    s.Seek(99.0);
    EXPECT_EQ(s.state, kStreamOpen);
    EXPECT_EQ(s.position, 2646000);
    Chunk rest;
    s.DecodeInto(&rest.c);
    EXPECT_EQ(rest.c.used, 0u);
    EXPECT_EQ(s.state, kStreamAtEnd);
}

// The stream base's loop-point clipping (total 1000 frames at 1000 Hz, so seconds x 1000 = frames).
TEST(Vorbis, LoopPointClipping)
{
    struct Row {
        int64_t start, end;  // before
        bool setEnd;
        double seconds;
        int64_t expect;
    } rows[] = {
        {0, 1000, true, 0.0, 1000},    // 0 s: the end of the stream
        {0, 1000, true, 1.5, 1000},    // beyond the stream
        {0, 1000, true, -0.5, 1},      // below 0
        {300, 1000, true, 0.3, 301},   // at the loop start
        {300, 1000, true, 0.1, 301},   // before it
        {999, 1000, true, 0.5, 1000},  // loop start + 1 capped at the total
        {0, 1000, true, 0.6, 600},
        {0, 600, false, 0.6, 599},     // at the loop end
        {0, 600, false, 0.9, 599},     // after it
        {0, 1000, false, 1.0, 999},    // at the total
        {0, 1000, false, -1.0, 0},
        {0, 1, false, 0.0, 0},         // loop end - 1 never below 0
        {0, 1000, false, 0.25, 250},
    };
    for (const Row& r : rows) {
        VorbisMemoryStream s(nullptr, 0);
        s.sampleRate = 1000;
        s.totalFrames = 1000;
        s.loopStart = r.start;
        s.loopEnd = r.end;
        if (r.setEnd) {
            CompressedAudioStream_SetLoopEnd(&s, r.seconds);
            EXPECT_EQ(s.loopEnd, r.expect) << "end " << r.seconds;
        } else {
            CompressedAudioStream_SetLoopStart(&s, r.seconds);
            EXPECT_EQ(s.loopStart, r.expect) << "start " << r.seconds;
        }
    }
}

// The resume rule: only a stream at its end resumes, when frames are left or the loop takes it back.
TEST(Vorbis, ResumeRule)
{
    struct Row {
        int32_t state;
        int64_t position;
        bool loop;
        int64_t loopStart, loopEnd;
        int32_t expect;
    } rows[] = {
        {kStreamAtEnd, 500, false, 0, 1000, kStreamOpen},     // frames left
        {kStreamAtEnd, 1000, false, 0, 1000, kStreamAtEnd},   // at the total, no loop
        {kStreamAtEnd, 1000, true, 0, 1000, kStreamAtEnd},    // at the loop end: not inside
        {kStreamAtEnd, 1000, true, 0, 1001, kStreamOpen},     // inside the loop
        {kStreamOpen, 1000, false, 0, 1000, kStreamOpen},
        {kStreamFailed, 10, true, 0, 1000, kStreamFailed},
        {kStreamClosed, 10, true, 0, 1000, kStreamClosed},
    };
    for (const Row& r : rows) {
        VorbisMemoryStream s(nullptr, 0);
        s.totalFrames = 1000;
        s.state = r.state;
        s.position = r.position;
        s.loopOn = r.loop;
        s.loopStart = r.loopStart;
        s.loopEnd = r.loopEnd;
        CompressedAudioStream_ResumeIfMoreData(&s);
        EXPECT_EQ(s.state, r.expect) << r.state << " at " << r.position;
    }
    // Each loop change runs the rule: a loop end moved past a stream held at its end resumes it.
    VorbisMemoryStream s(nullptr, 0);
    s.sampleRate = 1000;
    s.totalFrames = 1000;
    s.state = kStreamAtEnd;
    s.loopOn = true;
    s.position = 500;
    s.loopEnd = 1000;
    s.state = kStreamAtEnd;
    CompressedAudioStream_SetLooping(&s, true);
    EXPECT_EQ(s.state, kStreamOpen);
}
