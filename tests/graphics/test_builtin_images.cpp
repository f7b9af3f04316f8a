// The runner's built-in image block: its layout (17 entries from offset 256 on 128-byte steps, the
// overlay font and the PNG at the end), the registered total and the pointer test at both ends,
// and blocks whose count gives no entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/graphics/BuiltinImages.h"
#include "runner/graphics/GPUTexture.h"

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

struct Entry {
    uint32_t size, offset;
};
std::vector<Entry> Entries(const uint8_t* b)
{
    std::vector<Entry> out;
    for (uint32_t i = 0; i < Le32(b); ++i) out.push_back({Le32(b + 4 + 8 * i), Le32(b + 8 + 8 * i)});
    return out;
}

TEST(BuiltinImages, LayoutOfTheBlock)
{
    const uint8_t* b = g_BuiltinImageBlock;
    const std::vector<Entry> e = Entries(b);
    ASSERT_EQ(e.size(), 17u);
    for (size_t at = 4 + 8 * e.size(); at < 256; ++at) EXPECT_EQ(b[at], 0) << at;
    uint64_t total = 0, end = 256;
    for (size_t i = 0; i < e.size(); ++i) {
        const uint64_t expected = (end + 127) / 128 * 128;  // the first multiple of 128 at or after
        EXPECT_EQ(e[i].offset, i == 0 ? 256u : expected) << i;
        end = e[i].offset + uint64_t(e[i].size);
        total += e[i].size;
    }
    EXPECT_EQ(end, g_BuiltinImageBlockSize);
    // The RAW entries: white pictures 64 x 64 (0-14) and the 256 x 128 font (15).
    for (size_t i = 0; i < 16; ++i) {
        const uint8_t* p = b + e[i].offset;
        ASSERT_EQ(std::memcmp(p, "RAW ", 4), 0) << i;
        const uint32_t w = Le32(p + 4), h = Le32(p + 8);
        EXPECT_EQ(w, i == 15 ? 256u : 64u) << i;
        EXPECT_EQ(h, i == 15 ? 128u : 64u) << i;
        EXPECT_EQ(Le32(p + 12), 0u);
        EXPECT_EQ(e[i].size, 16 + w * h * 4) << i;
        bool white = true;
        for (uint32_t k = 0; k < w * h && white; ++k) white = p[16 + 4 * k] == 255 && p[17 + 4 * k] == 255 && p[18 + 4 * k] == 255;
        EXPECT_TRUE(white) << i;
    }
    // The font has glyphs: some alpha is set, and the cell of 'A' (33rd character, row 2 col 1) holds some.
    const uint8_t* font = b + e[15].offset + 16;
    int inked = 0;
    for (int y = 42; y < 63; ++y)
        for (int x = 16; x < 32; ++x) inked += font[(y * 256 + x) * 4 + 3] > 128;
    EXPECT_GT(inked, 20);
    // Entry 16: a 64 x 64 RGBA PNG, 8 bits a channel, not interlaced.
    const uint8_t* png = b + e[16].offset;
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::memcmp(png, sig, 8), 0);
    EXPECT_EQ(std::memcmp(png + 12, "IHDR", 4), 0);
    EXPECT_EQ(Be32(png + 16), 64u);
    EXPECT_EQ(Be32(png + 20), 64u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);
    EXPECT_EQ(png[28], 0);
    // Every entry begins below the block's start plus the total (what the pointer test relies on).
    for (const Entry& x : e) EXPECT_LT(x.offset, total);
}

TEST(BuiltinImages, RegisteredTotalAndPointerTest)
{
    const uint8_t* b = g_BuiltinImageBlock;
    const std::vector<Entry> e = Entries(b);
    uint32_t total = 0;
    for (const Entry& x : e) total += x.size;
    Graphics_RegisterBuiltinImages(b);
    EXPECT_EQ(Graphics_GetBuiltinImagesTotal(), total);
    Graphics_RegisterBuiltinImages(b);
    EXPECT_EQ(Graphics_GetBuiltinImagesTotal(), total) << "registering again starts from 0";
    EXPECT_TRUE(Graphics_IsInBuiltinImageBlock(b));
    for (const Entry& x : e) EXPECT_TRUE(Graphics_IsInBuiltinImageBlock(b + x.offset));
    EXPECT_TRUE(Graphics_IsInBuiltinImageBlock(b + total - 1));
    EXPECT_FALSE(Graphics_IsInBuiltinImageBlock(b + total));
    EXPECT_FALSE(Graphics_IsInBuiltinImageBlock(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(b) - 1)));
    int local = 0;
    EXPECT_FALSE(Graphics_IsInBuiltinImageBlock(&local));

    // A block whose count gives no entries holds nothing.
    for (int32_t count : {0, -3}) {
        uint8_t empty[256] = {};
        std::memcpy(empty, &count, 4);
        Graphics_RegisterBuiltinImages(empty);
        EXPECT_EQ(Graphics_GetBuiltinImagesTotal(), 0u) << count;
        EXPECT_FALSE(Graphics_IsInBuiltinImageBlock(empty)) << count;
    }
    Graphics_RegisterBuiltinImages(b);
}

}  // namespace
