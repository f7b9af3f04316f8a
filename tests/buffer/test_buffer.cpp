// The buffer class: typed values and their encoding, the three growth rules, alignment and the
// wrap phase, seeking, resizing, copies, fills and the CRC. Expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferCrc.h"
#include "runner/buffer/ByteCursor.h"
#include "runner/buffer/IBuffer.h"
#include "runner/platform/ErrorHook.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}
RValue Text(const char* t)
{
    RValue v;
    RValue_SetString(&v, t);
    return v;
}
int Put(IBuffer& b, int type, double d)
{
    RValue v = Real(d);
    return b.Write(type, &v);
}
std::vector<uint8_t> Bytes(const IBuffer& b, int32_t from, int32_t to)
{
    return {b.Data() + from, b.Data() + to};
}

TEST(Buffer, FixedBufferRefusesTheThirdWordAndKeepsItsPosition)
{
    Buffer_Standard b(8, eBuffer_Fixed, 1);
    EXPECT_EQ(Put(b, eBuffer_U32, 1), 0);
    EXPECT_EQ(Put(b, eBuffer_U32, 2), 0);
    EXPECT_EQ(Put(b, eBuffer_U32, 3), -2);
    EXPECT_EQ(b.Tell(), 8);
    EXPECT_EQ(b.Size(), 8);
    // vbuffer behaves as fixed
    Buffer_Standard v(4, eBuffer_VBuffer, 1);
    EXPECT_EQ(Put(v, eBuffer_U32, 1), 0);
    EXPECT_EQ(Put(v, eBuffer_U8, 1), -2);
}

TEST(Buffer, TheThreeGrowthRules)
{
    {
        Buffer_Standard b(0, eBuffer_Grow, 1);
        EXPECT_EQ(Put(b, eBuffer_F64, 1.5), 0);
        EXPECT_EQ(b.Size(), 8);
    }
    {
        Buffer_Standard b(0, eBuffer_Grow, 1);
        EXPECT_EQ(Put(b, eBuffer_U8, 7), 0);
        EXPECT_EQ(b.Size(), 4);
    }
    {
        Buffer_Standard b(4, eBuffer_Grow, 1);
        RValue t = Text("abcde");
        EXPECT_EQ(b.Write(eBuffer_Text, &t), 0);  // typed: doubled
        EXPECT_EQ(b.Size(), 8);
    }
    {
        Buffer_Standard b(4, eBuffer_Grow, 1);
        EXPECT_EQ(b.WriteRaw(eBuffer_U8, "abcde", 5), 0);  // max(2 x size, end)
        EXPECT_EQ(b.Size(), 8);
        EXPECT_EQ(b.WriteRaw(eBuffer_U16, "a", 1), -4);
    }
    {
        Buffer_Standard b(4, eBuffer_Grow, 1);
        EXPECT_EQ(b.WriteBytes("abcde", 1, 5), 5);  // exactly the end
        EXPECT_EQ(b.Size(), 5);
    }
    {
        Buffer_Standard b(3, eBuffer_Wrap, 1);
        EXPECT_EQ(b.WriteRaw(eBuffer_U8, "abcde", 5), -2);  // raw writes never wrap
    }
}

TEST(Buffer, AlignmentPadsTypedAccess)
{
    Buffer_Standard b(8, eBuffer_Fixed, 4);
    std::memset(b.Data(), 0xAA, 8);
    EXPECT_EQ(Put(b, eBuffer_U8, 1), 0);
    EXPECT_EQ(Put(b, eBuffer_S32, -2), 0);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{1, 0xAA, 0xAA, 0xAA, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(b.UsedSize(), 8);
    EXPECT_EQ(Buffer_RoundAlignment(0), 1);
    EXPECT_EQ(Buffer_RoundAlignment(3), 4);
    EXPECT_EQ(Buffer_RoundAlignment(600), 1024);
    EXPECT_EQ(uintptr_t(Buffer_Standard(3, eBuffer_Fixed, 512).Data()) % 512, 0u);
}

TEST(Buffer, WrapContinuesAlignmentThroughThePhase)
{
    // Alignment 4, size 10: a byte at 0, words at 4 and 8-9-0-1 (phase 2), then at 2.
    Buffer_Standard b(10, eBuffer_Wrap, 4);
    EXPECT_EQ(Put(b, eBuffer_U8, 0x11), 0);
    EXPECT_EQ(Put(b, eBuffer_U32, 0x04030201), 0);
    EXPECT_EQ(Put(b, eBuffer_U32, 0x08070605), 0);
    EXPECT_EQ(b.Tell(), 2);
    EXPECT_EQ(b.Phase(), 2);
    EXPECT_EQ(Put(b, eBuffer_U32, 0x0C0B0A09), 0);
    EXPECT_EQ(b.Tell(), 6);
    EXPECT_EQ(Bytes(b, 0, 10), (std::vector<uint8_t>{7, 8, 9, 0xA, 0xB, 0xC, 3, 4, 5, 6}));
    EXPECT_EQ(b.UsedSize(), 10);
    // Size 6, alignment 1: three 16-bit values fill it, the fourth lands at 0.
    Buffer_Standard w(6, eBuffer_Wrap, 1);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Put(w, eBuffer_U16, i), 0);
    EXPECT_EQ(w.Tell(), 2);
    EXPECT_EQ(Bytes(w, 0, 2), (std::vector<uint8_t>{4, 0}));
}

TEST(Buffer, ValueEncodingsAndReadKinds)
{
    Buffer_Standard b(0, eBuffer_Grow, 1);
    Put(b, eBuffer_U32, 4294967295.0);
    Put(b, eBuffer_S32, -1);
    Put(b, eBuffer_F16, 1.0);
    Put(b, eBuffer_S8, -3);
    Put(b, eBuffer_U16, 65535);
    Put(b, eBuffer_Bool, 5);
    Put(b, eBuffer_F32, 0.5);
    RValue big;
    RValue_SetInt64(&big, INT64_C(-2));
    b.Write(eBuffer_U64, &big);
    EXPECT_EQ(Bytes(b, 8, 10), (std::vector<uint8_t>{0x00, 0x3C}));
    b.Seek(0, 0);
    RValue v;
    ASSERT_EQ(b.Read(eBuffer_U32, &v), 0);
    EXPECT_EQ(v.Kind(), VALUE_INT64);
    EXPECT_EQ(v.v64, 4294967295LL);
    ASSERT_EQ(b.Read(eBuffer_S32, &v), 0);
    EXPECT_EQ(v.Kind(), VALUE_INT32);
    EXPECT_EQ(v.v32, -1);
    ASSERT_EQ(b.Read(eBuffer_F16, &v), 0);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.val, 1.0);
    ASSERT_EQ(b.Read(eBuffer_S8, &v), 0);
    EXPECT_EQ(v.v32, -3);
    ASSERT_EQ(b.Read(eBuffer_U16, &v), 0);
    EXPECT_EQ(v.v32, 65535);
    ASSERT_EQ(b.Read(eBuffer_Bool, &v), 0);
    EXPECT_EQ(v.v32, 1);
    ASSERT_EQ(b.Read(eBuffer_F32, &v), 0);
    EXPECT_EQ(v.val, 0.5);
    ASSERT_EQ(b.Read(eBuffer_U64, &v), 0);
    EXPECT_EQ(v.v64, -2);
    // At the end of a fixed buffer: -1 with the real -3; bad types -1.
    Buffer_Standard f(2, eBuffer_Fixed, 1);
    EXPECT_EQ(f.Read(eBuffer_U32, &v), -1);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.val, -3.0);
    EXPECT_EQ(Put(f, 14, 1), -1);
    EXPECT_EQ(f.Read(0, &v), -1);
}

// The number read of the save readers gives what Read gives, as a real, on every buffer shape:
// plain (read straight from the block), aligned and wrapping (through Read), and stops at the end.
TEST(Buffer, NumberReadAgreesWithTypedRead)
{
    struct Field {
        int type;
        double value;
    };
    const Field fields[] = {{eBuffer_S8, -5},         {eBuffer_S32, -7},   {eBuffer_U32, 4294967295.0}, {eBuffer_F32, 0.25},
                            {eBuffer_F64, -1.0 / 3}, {eBuffer_U64, 1e15}, {eBuffer_S16, -300}};
    struct Shape {
        int kind, alignment;
    };
    for (Shape shape : {Shape{eBuffer_Grow, 1}, Shape{eBuffer_Grow, 8}, Shape{eBuffer_Fixed, 1}, Shape{eBuffer_Wrap, 4}}) {
        Buffer_Standard b(64, shape.kind, shape.alignment);
        for (const Field& f : fields) ASSERT_EQ(Put(b, f.type, f.value), 0);
        const int32_t end = b.Tell();
        b.Seek(0, 0);
        for (const Field& f : fields) {
            double d = 0;
            ASSERT_TRUE(b.ReadNumber(f.type, &d)) << shape.kind << "/" << shape.alignment << " type " << f.type;
            EXPECT_EQ(d, f.value) << shape.kind << "/" << shape.alignment << " type " << f.type;
        }
        EXPECT_EQ(b.Tell(), end);
    }
    // A number that would run past the end of a non-wrapping buffer fails and reads as 0.
    Buffer_Standard f(6, eBuffer_Fixed, 1);
    f.Seek(0, 4);
    double d = 1;
    EXPECT_FALSE(f.ReadNumber(eBuffer_S32, &d));
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(f.ReadNumber(eBuffer_F64, &d));
    f.Seek(0, 0);
    EXPECT_TRUE(f.ReadNumber(eBuffer_F32, &d));
    EXPECT_EQ(f.Tell(), 4);
}

TEST(Buffer, HalfFloatConversions)
{
    struct Case {
        double in;
        uint16_t half;
    } cases[] = {
        {1.0, 0x3C00},      {-2.0, 0xC000},        {65504.0, 0x7BFF},   {65520.0, 0x7C00},  // carry into infinity
        {1e6, 0x7C00},      {5.960464477539063e-8, 0x0001},             {1e-9, 0x0000},
        {-1e-9, 0x8000},    {1.0009765625, 0x3C01}, {1.00048828125, 0x3C01},  // the tie goes away from zero
        {6.097555160522461e-5, 0x03FF},            // largest subnormal
    };
    for (const Case& c : cases) EXPECT_EQ(Buffer_FloatToHalf(c.in), c.half) << c.in;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Buffer_FloatToHalf(nan) & 0x7FFF, 0x7E00);
    EXPECT_EQ(Buffer_HalfToFloat(0x3C00), 0x3F800000u);
    EXPECT_EQ(Buffer_HalfToFloat(0x0001), 0x33800000u);  // 2^-24
    EXPECT_EQ(Buffer_HalfToFloat(0xFC00), 0xFF800000u);
}

TEST(Buffer, TextTypes)
{
    Buffer_Standard b(0, eBuffer_Grow, 1);
    RValue ab = Text("ab");
    EXPECT_EQ(b.Write(eBuffer_String, &ab), 0);
    EXPECT_EQ(b.Tell(), 3);
    EXPECT_EQ(b.Write(eBuffer_Text, &ab), 0);
    EXPECT_EQ(b.Tell(), 5);
    RValue nullText;
    nullText.kind = VALUE_STRING;
    nullText.str = nullptr;
    EXPECT_EQ(b.Write(eBuffer_String, &nullText), -1);
    // No terminator before the end: the rest of the buffer, the position one past the end.
    Buffer_Standard f(4, eBuffer_Fixed, 1);
    std::memcpy(f.Data(), "wxyz", 4);
    f.Seek(0, 1);
    RValue v;
    ASSERT_EQ(f.Read(eBuffer_String, &v), 0);
    EXPECT_STREQ(RValue_StringOrEmpty(&v), "xyz");
    EXPECT_EQ(f.Tell(), 5);
    f.WriteString(nullptr);  // no room: nothing written
    Buffer_Standard g(0, eBuffer_Grow, 1);
    g.WriteString(nullptr);
    EXPECT_EQ(Bytes(g, 0, 2), (std::vector<uint8_t>{4, 0}));
}

TEST(Buffer, SeekBases)
{
    Buffer_Standard b(10, eBuffer_Fixed, 1);
    EXPECT_EQ(b.Seek(2, 3), 7);
    EXPECT_EQ(b.Seek(2, 20), 0);
    EXPECT_EQ(b.Seek(1, -25), 0);
    EXPECT_EQ(b.Seek(0, -4), 0);
    EXPECT_EQ(b.Seek(0, 40), 40);  // beyond the end: the next read fails
    RValue v;
    EXPECT_EQ(b.Read(eBuffer_U8, &v), -1);
    EXPECT_EQ(b.Seek(9, 3), 40);   // unknown base changes nothing
    // A relative move past INT32_MAX is refused.
    EXPECT_EQ(b.Seek(0, INT32_MAX - 1), INT32_MAX - 1);
    EXPECT_EQ(b.Seek(1, 5), -2);
    EXPECT_EQ(b.Tell(), INT32_MAX - 1);
    EXPECT_EQ(b.Seek(0, int64_t(INT32_MAX) + 1), -2);
    Buffer_Standard w(10, eBuffer_Wrap, 1);
    w.Seek(0, 2);
    EXPECT_EQ(w.Seek(1, -4), 8);
    EXPECT_EQ(w.Seek(1, 25), 3);
}

TEST(Buffer, GrowthPastInt32IsRefused)
{
    Buffer_Standard b(0, eBuffer_Grow, 1);
    b.Seek(0, INT32_MAX - 2);
    EXPECT_EQ(Put(b, eBuffer_U64, 1), -2);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.WriteRaw(eBuffer_U8, "abcd", 4), -2);
}

TEST(Buffer, ResizeKeepsBytesAndClampsPosition)
{
    Buffer_Standard b(4, eBuffer_Fixed, 1);
    Put(b, eBuffer_U32, 0x04030201);
    EXPECT_EQ(b.Resize(8), 4);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(b.Tell(), 4);
    EXPECT_EQ(b.Resize(2), 2);  // the position was beyond: back to 0
    EXPECT_EQ(b.Tell(), 0);
    EXPECT_EQ(b.Resize(-1), 2);  // refused
    EXPECT_EQ(b.Size(), 2);
    Buffer_Standard c(8, eBuffer_Fixed, 1);
    c.Seek(0, 6);
    EXPECT_EQ(c.Resize(10), 6);  // used size never below the position after a resize
}

TEST(Buffer, PeekAndPoke)
{
    Buffer_Standard f(8, eBuffer_Fixed, 4);
    RValue v = Real(0x11223344);
    f.Poke(6, eBuffer_S32, &v);  // does not fit: nothing
    EXPECT_EQ(f.UsedSize(), 0);
    f.Poke(1, eBuffer_S32, &v);  // no alignment
    EXPECT_EQ(Bytes(f, 1, 5), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(f.UsedSize(), 5);
    EXPECT_EQ(f.Tell(), 0);
    RValue out = Real(9);
    f.Peek(1, eBuffer_S32, &out);
    EXPECT_EQ(out.v32, 0x11223344);
    RValue untouched = Real(9);
    f.Peek(5, eBuffer_S32, &untouched);
    EXPECT_EQ(untouched.val, 9.0);
    f.Peek(-1, eBuffer_U8, &untouched);
    EXPECT_EQ(untouched.val, 9.0);
    Buffer_Standard w(6, eBuffer_Wrap, 1);
    w.Poke(4, eBuffer_S32, &v);  // two bytes at the end, two at the start
    EXPECT_EQ(Bytes(w, 0, 6), (std::vector<uint8_t>{0x22, 0x11, 0, 0, 0x44, 0x33}));
    EXPECT_EQ(w.UsedSize(), 6);
    w.Peek(10, eBuffer_S32, &out);  // 10 wraps to 4
    EXPECT_EQ(out.v32, 0x11223344);
}

TEST(Buffer, FastBuffersTakeBytesOnly)
{
    Buffer_Fast b(2, eBuffer_Fast, 512);
    EXPECT_EQ(b.Alignment(), 512);
    EXPECT_EQ(Put(b, eBuffer_U16, 1), -4);
    EXPECT_EQ(Put(b, eBuffer_U8, 300), 0);
    EXPECT_EQ(Put(b, eBuffer_U8, 2), 0);
    EXPECT_EQ(Put(b, eBuffer_U8, 3), -2);
    b.Seek(0, 0);
    RValue v;
    ASSERT_EQ(b.Read(eBuffer_U8, &v), 0);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.val, 44.0);
    b.Read(eBuffer_U8, &v);
    EXPECT_EQ(b.Read(eBuffer_U8, &v), -2);
    EXPECT_EQ(v.val, 0.0);
}

TEST(Buffer, FillPlacesValuesAndZeroesGaps)
{
    // u16 over 10 bytes from offset 1, alignment 4: zeros 1-3, values at 4 and 8, zeros 6-7, byte
    // 10 untouched.
    Buffer_Standard b(12, eBuffer_Fixed, 4);
    std::memset(b.Data(), 0xEE, 12);
    RValue v = Real(0x0201);
    b.Fill(1, 10, eBuffer_U16, &v, -1, true);
    EXPECT_EQ(Bytes(b, 0, 12), (std::vector<uint8_t>{0xEE, 0, 0, 0, 1, 2, 0, 0, 1, 2, 0xEE, 0xEE}));
    EXPECT_EQ(b.UsedSize(), 10);
    // A whole fixed buffer of 7 bytes, alignment 8: the value at 0, zeros 2-6.
    Buffer_Standard c(7, eBuffer_Fixed, 8);
    std::memset(c.Data(), 0xEE, 7);
    c.Fill(0, -1, eBuffer_U16, &v, -1, true);
    EXPECT_EQ(Bytes(c, 0, 7), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0}));
    // Stride placement, gaps kept; a wrap buffer's range runs round.
    Buffer_Standard w(5, eBuffer_Wrap, 1);
    std::memset(w.Data(), 0xEE, 5);
    RValue one = Real(1);
    w.Fill(3, 6, eBuffer_U8, &one, 2, false);
    EXPECT_EQ(Bytes(w, 0, 5), (std::vector<uint8_t>{1, 0xEE, 1, 1, 0xEE}));  // at 3, 5 (= 0) and 7 (= 2)
    // Width 0 and a size-0 wrap buffer end.
    RValue empty = Text("");
    b.Fill(0, -1, eBuffer_Text, &empty, -1, true);
    Buffer_Standard z(0, eBuffer_Wrap, 1);
    z.Fill(0, 10, eBuffer_U8, &one, -1, true);
    EXPECT_EQ(Put(z, eBuffer_U8, 1), -2);
    RValue r;
    EXPECT_EQ(z.Read(eBuffer_U8, &r), -1);
    EXPECT_EQ(z.Seek(1, 5), 5);
    z.Poke(0, eBuffer_U8, &one);
    z.Peek(0, eBuffer_U8, &r);
}

// The fill walk of a wrap buffer as the rules state it, one position at a time, on the buffer's
// bytes: values at the placement positions (never written partly), gaps up to the next one (zeroed
// when asked), a gap cut at the end covering the rest, positions taken modulo the size.
std::vector<uint8_t> FillModel(std::vector<uint8_t> bytes, int64_t alignment, int64_t stride, int64_t offset,
                               int64_t length, std::vector<uint8_t> value, bool zeroGaps)
{
    const int64_t size = int64_t(bytes.size());
    const int64_t start = (offset % size + size) % size, end = start + length;
    if (stride > 0 && int64_t(value.size()) > stride) value.resize(size_t(stride));
    const int64_t w = int64_t(value.size());
    auto placement = [&](int64_t q) {
        return stride > 0 ? start + (q - start + stride - 1) / stride * stride : (q + alignment - 1) / alignment * alignment;
    };
    int64_t pos = start;
    bool atValue = placement(pos) == pos;
    while (pos < end && end - pos >= w) {
        if (atValue) {
            for (int64_t i = 0; i < w; ++i) bytes[size_t((pos + i) % size)] = value[size_t(i)];
            pos += w;
            atValue = false;
            continue;
        }
        const int64_t next = std::min(placement(pos), end);
        if (zeroGaps)
            for (int64_t q = pos; q < next; ++q) bytes[size_t(q % size)] = 0;
        pos = next;
        atValue = true;
    }
    return bytes;
}

// Ranges that pass a wrap buffer's end many times leave what the position-by-position walk leaves,
// for every placement, width and gap rule; a range of 2^31 bytes over three bytes ends at once.
TEST(Buffer, FillsRunningRoundAWrapBufferManyTimes)
{
    const struct {
        int type;
        double value;
        std::vector<uint8_t> bytes;
    } values[] = {{eBuffer_U8, 7, {7}}, {eBuffer_U16, 0x0201, {1, 2}}, {eBuffer_U32, 0x04030201, {1, 2, 3, 4}}};
    for (const int32_t size : {1, 3, 5, 8})
        for (const int32_t alignment : {1, 2, 4, 8})
            for (const int32_t stride : {-1, 2, 3, 7})
                for (const int32_t offset : {0, 1, 6})
                    for (const int32_t length : {1999, 2048})
                        for (const auto& v : values)
                            for (const bool zero : {true, false}) {
                                Buffer_Standard b(size, eBuffer_Wrap, alignment);
                                std::vector<uint8_t> before(static_cast<size_t>(size));
                                for (int32_t i = 0; i < size; ++i) before[size_t(i)] = b.Data()[i] = uint8_t(0xA0 + i);
                                RValue x = Real(v.value);
                                b.Fill(offset, length, v.type, &x, stride, zero);
                                EXPECT_EQ(Bytes(b, 0, size), FillModel(before, alignment, stride, offset, length, v.bytes, zero))
                                    << size << " " << alignment << " " << stride << " " << offset << " " << length << " "
                                    << v.type << " " << zero;
                                EXPECT_EQ(b.UsedSize(), size);
                            }
    // 2^31 - 1 bytes from 0 over three bytes, u8 at even positions and zeroed odd ones: the last
    // pass writes 2147483644 (even, at 1), 2147483645 (odd, at 2) and 2147483646 (even, at 0).
    Buffer_Standard three(3, eBuffer_Wrap, 2);
    RValue seven = Real(7);
    three.Fill(0, INT32_MAX, eBuffer_U8, &seven, -1, true);
    EXPECT_EQ(Bytes(three, 0, 3), (std::vector<uint8_t>{7, 7, 0}));
    EXPECT_EQ(three.UsedSize(), 3);
}

TEST(Buffer, CopiesFollowTheRangeRules)
{
    const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard g(0, eBuffer_Grow, 1);
    EXPECT_EQ(Buffer_CopyFromMemory(&g, src, 6, 2, 10, 3, true, false, false), 7);  // grows to exactly 7
    EXPECT_EQ(g.Size(), 7);
    EXPECT_EQ(Bytes(g, 3, 7), (std::vector<uint8_t>{3, 4, 5, 6}));
    Buffer_Standard w(4, eBuffer_Wrap, 1);
    EXPECT_EQ(Buffer_CopyFromMemory(&w, src, 6, 0, 5, 2, false, true, false), 3);
    EXPECT_EQ(Bytes(w, 0, 4), (std::vector<uint8_t>{3, 4, 5, 2}));
    Buffer_Standard f(4, eBuffer_Fixed, 1);
    EXPECT_EQ(Buffer_CopyFromMemory(&f, src, 6, 0, -1, 4, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyFromMemory(&f, src, 0, 0, -1, 0, false, false, false), -1);
    // Source wrapping: from offset 4, six bytes: 5 6 1 2 (clipped by the fixed destination).
    EXPECT_EQ(Buffer_CopyFromMemory(&f, src, 6, 4, 6, 0, false, false, true), 0);
    EXPECT_EQ(Bytes(f, 0, 4), (std::vector<uint8_t>{5, 6, 1, 2}));
    uint8_t plain[3] = {0, 0, 0};
    EXPECT_EQ(Buffer_CopyMemoryWrapped(plain, 3, src, 6, 0, 4, 1, true, false), 2);  // 1 2 at 1-2, 3 4 at 0-1
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + 3), (std::vector<uint8_t>{3, 4, 2}));
    // CopyTo with the used-range check copies nothing from an unused range.
    Buffer_Standard a(8, eBuffer_Fixed, 1);
    Buffer_Standard d(8, eBuffer_Fixed, 1);
    a.CopyTo(0, 4, &d, 0, true);
    EXPECT_EQ(d.UsedSize(), 0);
    Put(a, eBuffer_U16, 0x0201);
    a.CopyTo(0, 4, &d, 2, true);  // measured against the size, not the used size
    EXPECT_EQ(d.UsedSize(), 6);
    EXPECT_EQ(Bytes(d, 2, 4), (std::vector<uint8_t>{1, 2}));
}

// A wrapping copy longer than its destination ring: every destination byte holds the source byte
// of the last pass over it, computed here position by position from the copy rules (byte i of
// the run comes from source (offset + i) mod 4 and lands at (destination + i) mod 3).
TEST(Buffer, WrappingCopiesLongerThanTheRingKeepTheLastPass)
{
    const uint8_t src[4] = {'a', 'b', 'c', 'd'};
    for (const int64_t n : {int64_t(7), int64_t(1000001), int64_t(INT32_MAX)}) {
        for (int32_t from = 0; from < 4; ++from) {
            Buffer_Standard ring(3, eBuffer_Wrap, 1);
            const int32_t end = Buffer_CopyFromMemory(&ring, src, 4, from, int32_t(n), 2, false, true, true);
            EXPECT_EQ(end, int32_t((2 + n) % 3)) << n << " " << from;
            std::vector<uint8_t> expected(3);
            for (int64_t i = n - 3; i < n; ++i) expected[size_t((2 + i) % 3)] = src[(from + i) % 4];
            EXPECT_EQ(Bytes(ring, 0, 3), expected) << n << " " << from;
            EXPECT_EQ(ring.UsedSize(), 3);
        }
    }
    // The same through CopyTo between two wrap buffers; a shorter run than the ring is unchanged.
    Buffer_Standard from(4, eBuffer_Wrap, 1), to(3, eBuffer_Wrap, 1);
    for (uint8_t c : src) Put(from, eBuffer_U8, c);
    from.CopyTo(1, INT32_MAX, &to, 0, true);
    EXPECT_EQ(Bytes(to, 0, 3), (std::vector<uint8_t>{'d', 'b', 'c'}));
    Buffer_Standard small(3, eBuffer_Wrap, 1);
    EXPECT_EQ(Buffer_CopyFromMemory(&small, src, 4, 3, 2, 2, false, true, true), 1);
    EXPECT_EQ(Bytes(small, 0, 3), (std::vector<uint8_t>{'a', 0, 'd'}));
    EXPECT_EQ(small.UsedSize(), 3);
}

TEST(Buffer, ByteHelpers)
{
    Buffer_Standard w(4, eBuffer_Wrap, 1);
    w.Seek(0, 3);
    EXPECT_EQ(w.WriteBytes("abcdef", 1, 6), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(w.Data()), 4), "fcde");  // a b c d e f from 3, round twice
    EXPECT_EQ(w.Tell(), 1);
    char out[5] = {};
    w.Seek(0, 2);
    EXPECT_EQ(w.ReadBytes(out, 2, 2), 4);
    EXPECT_STREQ(out, "defc");
    Buffer_Standard f(4, eBuffer_Fixed, 1);
    f.Seek(0, 2);
    EXPECT_EQ(f.WriteBytes("xyz", 1, 3), 2);
    EXPECT_EQ(f.UsedSize(), 4);
    EXPECT_EQ(f.WriteBytes("x", 0, 1), 0);
    f.Seek(0, 1);
    char two[4] = {};
    EXPECT_EQ(f.ReadBytes(two, 1, 10), 3);
}

// The cursor the snapshot readers share: it opens only over buffers whose reads take their bytes
// in place, starts at the buffer's position, and never moves past the end (a take that does not
// fit fails and moves nothing, whatever its width).
TEST(Buffer, ByteCursorTakesOnlyWhatIsThere)
{
    Buffer_Standard b(12, eBuffer_Fixed, 1);
    const uint8_t bytes[12] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 'h', 'i', 0, 'x'};
    std::memcpy(b.Data(), bytes, sizeof(bytes));
    b.Seek(0, 0);
    ByteCursor c;
    ASSERT_TRUE(c.Open(&b));
    uint32_t u = 0;
    int32_t s = 0;
    ASSERT_TRUE(c.U32(&u));
    EXPECT_EQ(u, 1u);
    ASSERT_TRUE(c.S32(&s));
    EXPECT_EQ(s, -2);
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(c.Text(&text, &length), ByteCursor::kText);
    EXPECT_EQ(std::string(text, length), "hi");
    EXPECT_EQ(c.pos, 11);
    // One byte is left: wider takes fail without moving, as do negative and huge widths.
    for (int64_t width : {int64_t(2), int64_t(4), int64_t(-1), INT64_MAX, int64_t(INT32_MAX) * 4}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(c.Take(width), nullptr);
        EXPECT_EQ(c.pos, 11);
    }
    EXPECT_FALSE(c.Words(&u, 1));
    EXPECT_FALSE(c.S32(&s));
    EXPECT_EQ(c.Text(&text, &length), ByteCursor::kTextUnterminated);
    EXPECT_EQ(c.pos, 11);
    ASSERT_NE(c.Take(1), nullptr);
    EXPECT_EQ(c.Take(0), b.Data() + 12);  // an empty take at the very end is there
    EXPECT_EQ(c.Text(&text, &length), ByteCursor::kTextEnds);
    c.Close(&b);
    EXPECT_EQ(b.Tell(), 12);

    // A cursor opened mid-buffer starts at the buffer's position.
    b.Seek(0, 4);
    ASSERT_TRUE(c.Open(&b));
    ASSERT_TRUE(c.S32(&s));
    EXPECT_EQ(s, -2);

    // Buffers whose typed reads pad or wrap are not read in place.
    Buffer_Standard aligned(16, eBuffer_Grow, 4), wrap(16, eBuffer_Wrap, 1);
    EXPECT_FALSE(ByteCursor().Open(&aligned));
    EXPECT_FALSE(ByteCursor().Open(&wrap));
}

std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

// A used range of 1.7 GB has a base64 text longer than a string can be: the encoding gives the
// empty string without taking memory for the text or reading the range (the buffer here claims
// that size over a few real bytes, so any read of it would run off them).
TEST(Buffer, Base64OfARangeTooLongForAStringIsEmpty)
{
    uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
    Buffer_Standard huge(bytes, 1700000000, eBuffer_Fixed, 1, false);
    huge.m_UsedSize = huge.m_Size;
    Reports().clear();
    const ErrorHook_ReportFn previous = ErrorHook_SetReport([](const char* m) { Reports().push_back(m); });
    RValue out;
    huge.Base64Encode(&out, 0, -1);
    ErrorHook_SetReport(previous);
    EXPECT_EQ(RValue_StringOrEmpty(&out), std::string());
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    // The same buffer still encodes a range that fits.
    huge.Base64Encode(&out, 0, 3);
    EXPECT_EQ(RValue_StringOrEmpty(&out), std::string("YWJj"));
}

TEST(Buffer, Crc32)
{
    EXPECT_EQ(Buffer_Crc32("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(Buffer_Crc32("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Buffer_Crc32String("abc"), 0xCADBBE3Du);
    EXPECT_EQ(Buffer_Crc32String(nullptr), 0xFFFFFFFFu);
    // The eight-byte steps agree with the standard check value of "123456789" (0xCBF43926, inverted).
    EXPECT_EQ(Buffer_Crc32("123456789", 9), ~0xCBF43926u);
    EXPECT_EQ(Buffer_Crc32Update(Buffer_Crc32("1234", 4), "56789", 5), ~0xCBF43926u);
}

}  // namespace
