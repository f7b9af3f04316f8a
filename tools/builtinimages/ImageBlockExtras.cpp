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
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
};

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

std::vector<uint8_t> ImageBlock_OverlayFont()
{
    std::vector<uint8_t> file;
    for (const char* path : kOverlayFontPaths) {
        std::ifstream f(path, std::ios::binary);
        if (f) {
            file.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            break;
        }
    }
    if (file.empty()) throw std::runtime_error("DejaVu Sans Mono not found (Debian fonts-dejavu-core)");
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Memory_Face(lib, file.data(), FT_Long(file.size()), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kOverlayFontPixelSize) != 0) {
        FT_Done_FreeType(lib);
        throw std::runtime_error("DejaVu Sans Mono could not be read");
    }
    std::vector<uint8_t> alpha(size_t(kOverlayFontWidth) * kOverlayFontHeight, 0);
    for (int c = kOverlayFontFirst; c <= kOverlayFontLast; ++c) {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        int cellX = 0, cellY = 0;
        ImageBlock_OverlayGlyphCell(c, &cellX, &cellY);
        const int left = cellX + face->glyph->bitmap_left;
        const int top = cellY + kOverlayFontBaseline - face->glyph->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const int px = left + int(x), py = top + int(y);
                // Each glyph stays inside its own cell.
                if (px < cellX || px >= cellX + kOverlayCellWidth || py < cellY || py >= cellY + kOverlayCellHeight)
                    continue;
                alpha[size_t(py) * kOverlayFontWidth + size_t(px)] = bm.buffer[y * unsigned(bm.pitch) + x];
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ImageBlock_RawWhite(kOverlayFontWidth, kOverlayFontHeight, alpha.data());
}

void ImageBlock_OverlayGlyphCell(int c, int* x, int* y)
{
    const int k = c - kOverlayFontFirst;
    *x = (k % kOverlayFontColumns) * kOverlayCellWidth;
    *y = (k / kOverlayFontColumns) * kOverlayCellHeight;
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
