#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/support/Support_Stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(const CStream& s)
{
    return Bytes(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

std::string TakeText(char* text)
{
    std::string s = text ? text : "<null>";
    KZ_FREE(text);
    return s;
}

Bytes Compress(const Bytes& raw)
{
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
    out.resize(size);
    return out;
}

Bytes PseudoRandom(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);
    return b;
}

// A stream over a copy of the given bytes (owned), at position 0.
std::unique_ptr<CStream> StreamOf(const Bytes& b)
{
    auto s = std::make_unique<CStream>(0);
    s->WriteBytes(b.data(), static_cast<int>(b.size()));
    s->Seek(0, 0);
    return s;
}

// The consoles print every stream diagnostic; keep the test output readable.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { ::testing::internal::CaptureStdout(); }
    void TearDown() override { errors = ::testing::internal::GetCapturedStdout(); }
    std::string errors;
};

} // namespace

TEST(StreamHex, FromHexStringCases)
{
    struct Case { const char* text; Bytes bytes; } cases[] = {
        {"0aFF", {0x0A, 0xFF}}, {"0aFG", {0x0A}}, {"abc", {0xAB}}, {"G0", {}}, {"00ff10", {0x00, 0xFF, 0x10}},
        {"12 34", {0x12}}, {"1", {}},
    };
    for (const Case& c : cases) {
        CStream s(0);
        s.WriteInteger(0x11223344);
        s.FromHexString(c.text);
        EXPECT_EQ(Contents(s), c.bytes) << c.text;
        EXPECT_EQ(s.GetPosition(), 0) << c.text;
    }
    CStream s(0);
    s.WriteInteger(7);
    s.FromHexString("");
    s.FromHexString(nullptr);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
}

TEST(StreamHex, ToHexStringAndRoundTrip)
{
    CStream fresh;
    EXPECT_EQ(fresh.ToHexString(), nullptr);

    CStream s;
    const uint8_t three[] = {0x00, 0xAB, 0x7F};
    s.WriteBytes(three, 3);
    EXPECT_EQ(TakeText(s.ToHexString()), "00AB7F");

    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    auto src = StreamOf(all);
    src->Seek(0, 2);
    char* hex = src->ToHexString();
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(std::strlen(hex), 512u);
    CStream back;
    back.FromHexString(hex);
    KZ_FREE(hex);
    EXPECT_EQ(Contents(back), all);
}

TEST(StreamFields, RoundTripOfEveryFieldKind)
{
    CStream s;
    s.WriteInteger(-5);
    s.WriteInteger(std::numeric_limits<int32_t>::min());
    s.WriteInt64(0x0102030405060708LL);
    s.WriteDouble(-1.25);
    s.WriteDouble(std::numeric_limits<double>::infinity());
    s.WriteString("héllo");
    s.WriteString("");
    s.WriteString(nullptr);
    s.WriteString("end");

    // Little-endian layout of the first field.
    EXPECT_EQ((Bytes(s.GetBuffer(), s.GetBuffer() + 4)), (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));

    s.Seek(0, 0);
    EXPECT_EQ(s.ReadInteger(), -5);
    EXPECT_EQ(s.ReadInteger(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(s.ReadDouble(), -1.25);
    EXPECT_TRUE(std::isinf(s.ReadDouble()));
    EXPECT_EQ(TakeText(s.ReadString()), "héllo");
    EXPECT_EQ(s.ReadString(), nullptr);  // a text of length 0 reads back as null
    EXPECT_EQ(s.ReadString(), nullptr);
    EXPECT_EQ(TakeText(s.ReadString()), "end");
}

TEST(StreamFields, GrowthDoublesFromZero)
{
    CStream s(0);
    EXPECT_EQ(s.GetSize(), 0);
    s.WriteInteger(1);
    EXPECT_EQ(s.GetSize(), 4);
    s.WriteInteger(2);
    EXPECT_EQ(s.GetSize(), 8);
    s.WriteInteger(3);
    EXPECT_EQ(s.GetSize(), 16);
    const char big[40] = {};
    s.WriteBytes(big, 40);  // more than double: exactly what is needed
    EXPECT_EQ(s.GetSize(), 52);
    EXPECT_EQ(s.WriteBytes(nullptr, 4), 0);
    EXPECT_EQ(s.WriteBytes(big, 0), 0);
    EXPECT_EQ(s.WriteBytes(big, -3), 0);
    EXPECT_EQ(s.GetPosition(), 52);
}

// Reads at and past the end: partial values take the bytes there, nothing moves past the end.
TEST(StreamFields, ReadsAtTheEnd)
{
    auto s = StreamOf({0x01, 0x02});
    EXPECT_EQ(s->ReadInteger(), 0x0201);
    EXPECT_EQ(s->GetPosition(), 2);
    EXPECT_EQ(s->ReadInteger(), 0);
    EXPECT_EQ(s->ReadInt64(), 0);
    EXPECT_EQ(s->ReadDouble(), 0.0);
    EXPECT_EQ(s->ReadString(), nullptr);
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(s->ReadBytes(buf, 4), 0);
    EXPECT_EQ(s->GetPosition(), 2);

    s->Seek(1, 0);
    EXPECT_EQ(s->ReadBytes(buf, 4), 1);
    EXPECT_EQ(buf[0], 0x02);
    EXPECT_EQ(s->ReadBytes(nullptr, 4), 0);
}

TEST_F(StreamTest, ReadStringWithCorruptLengths)
{
    // Body shorter than its length: the bytes that are there.
    auto cut = StreamOf({10, 0, 0, 0, 'a', 'b', 'c'});
    EXPECT_EQ(TakeText(cut->ReadString()), "abc");
    EXPECT_EQ(cut->GetPosition(), 7);

    // A huge length with no body: an empty text, not a huge block.
    auto huge = StreamOf({0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(TakeText(huge->ReadString()), "");

    // A negative length is an error: null, the position just after the length.
    auto negative = StreamOf({0xFE, 0xFF, 0xFF, 0xFF, 'x', 'y'});
    EXPECT_EQ(negative->ReadString(), nullptr);
    EXPECT_EQ(negative->GetPosition(), 4);

    // A cut length prefix: the bytes left are its low bytes.
    auto prefix = StreamOf({'Z', 2, 0});
    prefix->Seek(1, 0);
    EXPECT_EQ(TakeText(prefix->ReadString()), "");
    EXPECT_EQ(prefix->GetPosition(), 3);

    TearDown();
    EXPECT_NE(errors.find("invalid text length -2"), std::string::npos) << errors;
    SetUp();
}

TEST_F(StreamTest, SeekStaysInsideTheStream)
{
    struct Case { int64_t start, offset; int origin; int64_t result, after; } cases[] = {
        {2, 5, 0, 5, 5},   {2, 3, 1, 5, 5},    {2, -2, 2, 8, 8},   {2, 0, 2, 10, 10}, {2, 10, 0, 10, 10},
        {2, -1, 0, -1, 2}, {2, 11, 0, -1, 2},  {2, -3, 1, -1, 2},  {2, 1, 2, -1, 2},  {2, 9, 1, -1, 2},
        {2, std::numeric_limits<int64_t>::max(), 1, -1, 2}, {2, std::numeric_limits<int64_t>::min(), 2, -1, 2},
        {2, 4, 3, 2, 2},   {2, 4, -1, 2, 2},
    };
    for (const Case& c : cases) {
        CStream s(10);
        s.Seek(c.start, 0);
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.result) << c.offset << "/" << c.origin;
        EXPECT_EQ(s.GetPosition(), c.after) << c.offset << "/" << c.origin;
    }
}

// A view never writes to or frees the bytes it looks at; writing copies them first.
TEST(StreamView, WritesCopyTheViewedBytes)
{
    uint8_t bytes[6] = {1, 0, 0, 0, 2, 0};
    {
        CStream v(bytes, 6);
        EXPECT_TRUE(v.IsView());
        EXPECT_EQ(v.ReadInteger(), 1);
        v.Seek(0, 0);
        v.WriteInteger(99);
        EXPECT_FALSE(v.IsView());
        EXPECT_EQ(v.GetSize(), 6);
        v.Seek(0, 0);
        EXPECT_EQ(v.ReadInteger(), 99);
        EXPECT_EQ(v.ReadInteger(), 2);

        CStream h(bytes, 6);
        h.FromHexString("FF");
        EXPECT_EQ(Contents(h), Bytes{0xFF});
    }
    EXPECT_EQ(bytes[0], 1);
}

TEST_F(StreamTest, ZDecompressLengthPrefixedBlock)
{
    Bytes raw = PseudoRandom(200000, 1);  // several 16 KB chunks in and out
    Bytes z = Compress(raw);
    ASSERT_GT(z.size(), 16384u);
    CStream src;
    src.WriteInteger(0x55);
    src.WriteInteger(static_cast<int32_t>(z.size()));
    src.WriteBytes(z.data(), static_cast<int>(z.size()));
    src.WriteInteger(0x66);
    src.Seek(4, 0);

    std::unique_ptr<CStream> out(CStream::ZDecompress(&src));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPosition(), 0);
    EXPECT_EQ(Contents(*out), raw);
    EXPECT_EQ(src.GetPosition(), static_cast<int64_t>(8 + z.size()));
    EXPECT_EQ(src.ReadInteger(), 0x66);

    TearDown();
    EXPECT_NE(errors.find("ZDecompressStream " + std::to_string(z.size()) + "\n"), std::string::npos);
    EXPECT_NE(errors.find("Done ZDecompressStream\n"), std::string::npos);
    SetUp();
}

TEST_F(StreamTest, ZDecompressWholeContentWhenNoLength)
{
    Bytes raw = PseudoRandom(5000, 2);
    Bytes z = Compress(raw);

    // Length 0: the source's whole content from byte 0 is the zlib stream... which here starts
    // with the zero length itself, so it is not valid zlib data.
    CStream zeroLen;
    zeroLen.WriteInteger(0);
    zeroLen.WriteBytes(z.data(), static_cast<int>(z.size()));
    zeroLen.Seek(0, 0);
    EXPECT_EQ(CStream::ZDecompress(&zeroLen), nullptr);
    EXPECT_EQ(zeroLen.GetPosition(), zeroLen.GetSize());

    // At the end, no length can be read: the whole content is decompressed.
    auto whole = StreamOf(z);
    whole->Seek(0, 2);
    std::unique_ptr<CStream> out(CStream::ZDecompress(whole.get()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Contents(*out), raw);
    EXPECT_EQ(whole->GetPosition(), whole->GetSize());
}

TEST_F(StreamTest, ZDecompressRejectsCorruptData)
{
    Bytes z = Compress(PseudoRandom(3000, 3));

    // Stored length beyond the bytes there: refused, nothing consumed, no overread.
    CStream longer;
    longer.WriteInteger(static_cast<int32_t>(z.size() + 1));
    longer.WriteBytes(z.data(), static_cast<int>(z.size()));
    longer.Seek(0, 0);
    EXPECT_EQ(CStream::ZDecompress(&longer), nullptr);
    EXPECT_EQ(longer.GetPosition(), 0);

    CStream huge;
    huge.WriteInteger(-1);
    huge.Seek(0, 0);
    EXPECT_EQ(CStream::ZDecompress(&huge), nullptr);

    // Truncated stream: input ends before the stream does.
    CStream truncated;
    truncated.WriteInteger(static_cast<int32_t>(z.size() / 2));
    truncated.WriteBytes(z.data(), static_cast<int>(z.size() / 2));
    truncated.Seek(0, 0);
    EXPECT_EQ(CStream::ZDecompress(&truncated), nullptr);

    // Flipped bytes in the body; garbage; empty source.
    Bytes bad = z;
    for (size_t i = 2; i < bad.size(); i += 7) bad[i] ^= 0x5A;
    auto flipped = StreamOf(bad);
    flipped->Seek(0, 2);
    EXPECT_EQ(CStream::ZDecompress(flipped.get()), nullptr);
    CStream garbage;
    garbage.WriteInteger(4);
    garbage.WriteInteger(0x12345678);
    garbage.Seek(0, 0);
    EXPECT_EQ(CStream::ZDecompress(&garbage), nullptr);
    CStream empty;
    EXPECT_EQ(CStream::ZDecompress(&empty), nullptr);
    EXPECT_EQ(CStream::ZDecompress(nullptr), nullptr);

    TearDown();
    EXPECT_NE(errors.find("runs past"), std::string::npos) << errors;
    SetUp();
}
