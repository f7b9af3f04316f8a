// WAV images into buffers, the format table and PCM chunks. Expected formats come from the RIFF
// layout written here byte by byte.
#include "AudioTestUtil.h"
#include "runner/kzal/main/PcmChunk.h"

using namespace audiotest;

namespace {

// Low byte first, as RIFF stores numbers. Bits above the sixteenth are dropped by the casts, so
// 0x12345 would be written as 45 23.
void Put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}
// The size field holds the length of the body without the pad byte, while the pad keeps the next
// chunk on an even offset. The three-byte LIST body below therefore records 3 but takes 8 + 3 + 1
// = 12 bytes. The id must have at least four characters, since exactly four are copied.
void Chunk(std::vector<uint8_t>& o, const char* id, const std::vector<uint8_t>& body)
{
    o.insert(o.end(), id, id + 4);
    Put32(o, uint32_t(body.size()));
    o.insert(o.end(), body.begin(), body.end());
    if (body.size() & 1) o.push_back(0);
}
// Builds the 16-byte fmt body and derives the byte rate and frame size from the other fields: 2
// channels of 16 bits at 22050 give 88200 bytes a second and 4 bytes a frame. Extra bytes are
// zeros, so extra = 2 reads as an extension of length 0.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0)
{
    std::vector<uint8_t> b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, uint16_t(channels * bits / 8));
    Put16(b, bits);
    b.resize(b.size() + extra, 0);
    return b;
}
// The body is assembled first because the RIFF size counts all that follows it, the WAVE tag
// included. A 16-byte fmt with 48 data bytes gives 4 + 24 + 56 = 84, in an image of 92 bytes.
std::vector<uint8_t> Riff(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks)
{
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) Chunk(body, c.first, c.second);
    std::vector<uint8_t> o = {'R', 'I', 'F', 'F'};
    Put32(o, uint32_t(body.size()));
    o.insert(o.end(), body.begin(), body.end());
    return o;
}

size_t BufferCount(AudioContext* c)
{
    size_t n = 0;
    for (ALBuffer* b = c->bufferHead; b; b = b->listNext) ++n;
    return n;
}

}  // namespace

TEST(Wave, ImagesToBuffers)
{
    AudioContext* c = AudioContext_Create(nullptr);
    // Wav_CreateBuffer takes no context argument, and its buffers are looked up in c below, so c
    // has to be current before the first call.
    AudioContext_SetCurrent(c);
    // 48 divides evenly by every frame size in the table, so only the row with 7 bytes tests a
    // partial frame.
    const std::vector<uint8_t> data(48, 0x11);
    struct Row {
        const char* what;
        std::vector<uint8_t> image;
        uint32_t format;  // 0: refused
        uint32_t frames;
    };
    std::vector<uint8_t> truncated = Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", data}});
    // The data length is even, so there is no pad byte and the cut removes a real sample byte
    // while the chunk still claims 48.
    truncated.resize(truncated.size() - 1);
    const std::vector<Row> rows = {
        {"mono 16-bit", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", data}}), 0x1101, 24},
        {"LIST before fmt", Riff({{"LIST", {1, 2, 3}}, {"fmt ", Fmt(1, 2, 22050, 16)}, {"data", data}}), 0x1103, 12},
        {"fmt of 18 bytes", Riff({{"fmt ", Fmt(1, 1, 44100, 16, 2)}, {"data", data}}), 0x1101, 24},
        {"8-bit stereo", Riff({{"fmt ", Fmt(1, 2, 8000, 8)}, {"data", data}}), 0x1102, 24},
        {"8-bit mono", Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", data}}), 0x1100, 48},
        {"odd data keeps whole frames", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", std::vector<uint8_t>(7, 1)}}),
         0x1101, 3},
        {"24-bit", Riff({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", data}}), 0, 0},
        {"float tag 3", Riff({{"fmt ", Fmt(3, 1, 8000, 32)}, {"data", data}}), 0, 0},
        {"three channels", Riff({{"fmt ", Fmt(1, 3, 8000, 16)}, {"data", data}}), 0, 0},
        {"data before fmt", Riff({{"data", data}, {"fmt ", Fmt(1, 1, 8000, 16)}}), 0, 0},
        {"fmt shorter than 16", Riff({{"fmt ", std::vector<uint8_t>(14, 1)}, {"data", data}}), 0, 0},
        {"no data", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}}), 0, 0},
        {"empty data", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", {}}}), 0, 0},
        {"rate 0", Riff({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", data}}), 0, 0},
        {"data runs past the end", truncated, 0, 0},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0, 0},
        {"three bytes", {'R', 'I', 'F'}, 0, 0},
    };
    for (const Row& r : rows) {
        const size_t before = BufferCount(c);
        const int32_t id = Wav_CreateBuffer(r.image.data(), r.image.size());
        if (!r.format) {
            EXPECT_EQ(id, 0) << r.what;
            EXPECT_EQ(BufferCount(c), before) << r.what << ": a refused image leaves no buffer";
            continue;
        }
        ASSERT_GT(id, 0) << r.what;
        // Held for the lookup and the field checks, then released at the end of the pass, before
        // the next image is loaded.
        HostLock lock(c->lock);
        const ALBuffer* b = ALContext_FindBuffer(c, uint32_t(id));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->format, r.format) << r.what;
        // Length is in frames, not bytes: 48 bytes of 16-bit stereo are 48 / 4 = 12.
        EXPECT_EQ(b->length, r.frames) << r.what;
    }
    // Samples at an odd address are copied into a block the buffer owns (16-bit reads stay aligned).
    std::vector<uint8_t> shifted(1, 0);
    const auto image = Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", data}});
    shifted.insert(shifted.end(), image.begin(), image.end());
    // The headers before the samples take 44 bytes, an even number, so starting the image one byte
    // into the vector leaves the samples at an odd address too.
    const int32_t id = Wav_CreateBuffer(shifted.data() + 1, image.size());
    ASSERT_GT(id, 0);
    {
        // The inner block ends the lock before the context that holds it is destroyed.
        HostLock lock(c->lock);
        const ALBuffer* b = ALContext_FindBuffer(c, uint32_t(id));
        EXPECT_TRUE(b->ownsData);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % 2, 0u);
        EXPECT_EQ(static_cast<const uint8_t*>(b->data)[0], 0x11);
    }
    AudioContext_SetCurrent(nullptr);
    AudioContext_Destroy(c);
}

TEST(Wave, FormatTableAndChunks)
{
    // The arguments are channels, then bytes per sample. A pair with no format gives -1, unlike
    // the 0 that Wav_CreateBuffer returns for a refused image.
    EXPECT_EQ(Format_FromLayout(1, 2), 0x1101);
    EXPECT_EQ(Format_FromLayout(2, 1), 0x1102);
    EXPECT_EQ(Format_FromLayout(2, 8), 0x10013);
    EXPECT_EQ(Format_FromLayout(6, 4), 0x120C);
    EXPECT_EQ(Format_FromLayout(8, 8), -1);
    EXPECT_EQ(Format_FromLayout(3, 2), -1);
    EXPECT_EQ(Format_FromLayout(1, 3), -1);

    uint8_t mem[64];
    PcmChunk a;
    PcmChunk_Init(&a, mem, sizeof mem, 7);
    // Must exist before the failing call so that its message is caught.
    LogCatcher log;
    PcmChunk_SetFormat(&a, 44100, 3, 2);
    EXPECT_EQ(a.format, -1);
    EXPECT_EQ(log.Get(), "Error: Failed to set buffer format\n");
    PcmChunk_SetFormat(&a, 44100, 2, 2);
    EXPECT_EQ(a.format, 0x1103);
    PcmChunk_AddUsed(&a, 16);
    PcmChunk_AddMarker(&a, 0, 1000);
    // 64 bytes less the 16 marked as used; the write pointer advances by the same 16.
    EXPECT_EQ(PcmChunk_FreeBytes(&a), 48);
    EXPECT_EQ(PcmChunk_WritePointer(&a), mem + 16);
    PcmChunk b;
    // The destination comes first. The markers leave the source, and the buffer id 7 given at Init
    // arrives with them.
    PcmChunk_Move(&b, &a);
    EXPECT_EQ(b.markers.size(), 1u);
    EXPECT_TRUE(a.markers.empty());
    EXPECT_EQ(b.bufferId, 7);
    PcmChunk_Clear(&b);
    EXPECT_EQ(b.used, 0u);
    EXPECT_TRUE(b.markers.empty());
}
