// The block's last two entries: the debug overlay's text font (entry 15) and the black-and-white
// picture (entry 16).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/builtinimages/ImageBlock.h"

namespace kztools {

namespace {

void Put32BE(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void Chunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data)
{
    Put32BE(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BE(png, Crc32(png.data() + start, png.size() - start));
}

const char* const kOverlayFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};

// Codes past the ASCII printables show symbols.
constexpr uint32_t kOverlaySymbols[kOverlayFontLast - 126] = {0x2302, 0x2190, 0x2191, 0x2192, 0x2193,
                                                               0x25A0, 0x25A1, 0x25CF, 0x25CB, 0x2713};

uint32_t CodePoint(int c) { return c <= 126 ? uint32_t(c) : kOverlaySymbols[c - 127]; }

struct OverlayRow {
    int first, last, x, y, height;
    int endX;  // where the box after the row's last one would start (-1: free)
};
// The rows of the sheet. A row whose end is fixed spreads the difference over its boxes.
constexpr OverlayRow kOverlayRows[] = {
    {33, 47, 7, 2, 13, -1},   {48, 63, 0, 17, 13, -1},  {64, 79, 0, 32, 13, -1},   {80, 95, 0, 47, 15, -1},
    {96, 111, 0, 65, 14, -1}, {112, 126, 0, 81, 15, 152}, {127, 136, 0, 103, 13, 148},
};
// Boxes whose width is fixed: space 7, ! 7, 0 11, @ 13, A 11, ` 10, a 9, ~ 8, 136 13.
int FixedWidth(int c)
{
    switch (c) {
    case ' ': case '!': return 7;
    case '0': case 'A': return 11;
    case '@': case 136: return 13;
    case '`': return 10;
    case 'a': return 9;
    case '~': return 8;
    default: return 0;
    }
}

struct OverlayFace {
    std::vector<uint8_t> file;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    OverlayFace()
    {
        for (const char* path : kOverlayFontPaths) {
            std::ifstream f(path, std::ios::binary);
            if (f) {
                file.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
                break;
            }
        }
        if (file.empty()) throw std::runtime_error("DejaVu Sans Bold not found (Debian fonts-dejavu-core)");
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType did not start");
        if (FT_New_Memory_Face(lib, file.data(), FT_Long(file.size()), 0, &face) != 0 ||
            FT_Set_Pixel_Sizes(face, 0, kOverlayFontPixelSize) != 0) {
            FT_Done_FreeType(lib);
            throw std::runtime_error("DejaVu Sans Bold could not be read");
        }
    }
    ~OverlayFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    OverlayFace(const OverlayFace&) = delete;
    OverlayFace& operator=(const OverlayFace&) = delete;
    // Renders the code's glyph; false when the face has none.
    bool Load(int c) const
    {
        const FT_UInt index = FT_Get_Char_Index(face, CodePoint(c));
        return index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0;
    }
};

std::vector<OverlayGlyphBox> LayOutGlyphs(const OverlayFace& f)
{
    std::vector<OverlayGlyphBox> boxes(kOverlayGlyphCount);
    boxes[0] = OverlayGlyphBox{255, 2, 7, 13};
    for (const OverlayRow& row : kOverlayRows) {
        std::vector<int> widths;
        for (int c = row.first; c <= row.last; ++c) {
            int w = FixedWidth(c);
            if (w == 0) w = (f.Load(c) ? int(std::lround(double(f.face->glyph->advance.x) / 64.0)) : 10) + 2;
            widths.push_back(w);
        }
        if (row.endX >= 0) {
            // Widen (or narrow) the free boxes one pixel at a time, in turn, until the row ends at
            // its fixed place.
            int end = row.x;
            for (int w : widths) end += w + 1;
            for (size_t k = 0; end != row.endX; k = (k + 1) % widths.size()) {
                if (FixedWidth(row.first + int(k)) != 0) continue;
                const int step = end < row.endX ? 1 : -1;
                if (widths[k] + step < 3) continue;
                widths[k] += step;
                end += step;
            }
        }
        int x = row.x;
        for (int c = row.first; c <= row.last; ++c) {
            const int w = widths[size_t(c - row.first)];
            const int h = c == 'a' ? 14 : (c == '~' ? 15 : row.height);
            if (x + w > kOverlayFontWidth) throw std::runtime_error("overlay font row too wide");
            boxes[size_t(c - kOverlayFontFirst)] = OverlayGlyphBox{uint8_t(x), uint8_t(row.y), uint8_t(w), uint8_t(h)};
            x += w + 1;
        }
    }
    return boxes;
}

}  // namespace

std::vector<uint8_t> ImageBlock_PngRgba(uint32_t width, uint32_t height, const uint8_t* rgba)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32BE(ihdr, width);
    Put32BE(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    Chunk(png, "IHDR", ihdr);
    // Rows with filter 0 in stored deflate blocks: the bytes stay as they are, so the entry's size
    // follows from the picture's size alone.
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba + size_t(y) * width * 4, rgba + size_t(y + 1) * width * 4);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || raw.empty();) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
        if (raw.empty()) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32BE(z, (b << 16) | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

std::vector<OverlayGlyphBox> ImageBlock_OverlayGlyphTable()
{
    const OverlayFace face;
    return LayOutGlyphs(face);
}

// Each glyph's ink is centred in its box on the common baseline and cut at the box's edges, so
// that no glyph reaches into another's box.
std::vector<uint8_t> ImageBlock_OverlayFont()
{
    const OverlayFace f;
    const std::vector<OverlayGlyphBox> boxes = LayOutGlyphs(f);
    std::vector<uint8_t> alpha(size_t(kOverlayFontWidth) * kOverlayFontHeight, 0);
    for (int c = kOverlayFontFirst + 1; c <= kOverlayFontLast; ++c) {
        const OverlayGlyphBox& b = boxes[size_t(c - kOverlayFontFirst)];
        if (!f.Load(c)) {
            // No glyph in the face: a filled square keeps the box from drawing nothing.
            for (int y = b.y + 2; y < b.y + kOverlayFontBaseline; ++y)
                for (int x = b.x + 2; x < b.x + b.width - 2; ++x) alpha[size_t(y) * kOverlayFontWidth + size_t(x)] = 255;
            continue;
        }
        const FT_GlyphSlot g = f.face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int left = b.x + (int(b.width) - int(bm.width)) / 2;
        const int top = b.y + kOverlayFontBaseline - g->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const int px = left + int(x), py = top + int(y);
                if (px < b.x || px >= b.x + b.width || py < b.y || py >= b.y + b.height) continue;
                alpha[size_t(py) * kOverlayFontWidth + size_t(px)] = bm.buffer[y * unsigned(bm.pitch) + x];
            }
    }
    return ImageBlock_RawWhite(kOverlayFontWidth, kOverlayFontHeight, alpha.data());
}

std::vector<uint8_t> ImageBlock_BlackAndWhitePicture()
{
    // A white ring round a black disc on a clear ground: every alpha 0 or 255.
    constexpr uint32_t kSize = 64;
    std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double d = std::hypot(double(x) + 0.5 - 32.0, double(y) + 0.5 - 32.0);
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            if (d < 20) p[3] = 255;
            else if (d < 28) p[0] = p[1] = p[2] = p[3] = 255;
        }
    return ImageBlock_PngRgba(kSize, kSize, rgba.data());
}

}  // namespace kztools
