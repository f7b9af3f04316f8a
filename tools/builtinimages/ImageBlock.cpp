/*
 * Builds the built-in image block in memory, from pixels up to the finished bytes.
 * ImageBlock_BuildRunnerBlock collects the encoded images in a list and hands it to
 * ImageBlock_Layout, which copies them behind a table of sizes and offsets. A position in that
 * list becomes the entry number, so the order of the pushes matters.
 */
#include "tools/builtinimages/ImageBlock.h"

#include "tools/builtinimages/ParticleShapes.h"

#include <stdexcept>
#include <string>

namespace kztools {

namespace {
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    // Low byte first, whatever the host's byte order; out must already reach at + 4.
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> ImageBlock_RawWhite(uint32_t width, uint32_t height, const uint8_t* alpha)
{
    std::vector<uint8_t> out(16 + size_t(width) * height * 4);
    out[0] = 'R';
    out[1] = 'A';
    out[2] = 'W';
    out[3] = ' ';
    Put32(out, 4, width);
    Put32(out, 8, height);
    Put32(out, 12, 0);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        uint8_t* p = &out[16 + 4 * i];
        p[0] = p[1] = p[2] = 255;
        // A null alpha makes the image opaque; otherwise alpha must hold width * height bytes.
        p[3] = alpha ? alpha[i] : 255;
    }
    return out;
}

std::vector<uint8_t> ImageBlock_Layout(const std::vector<std::vector<uint8_t>>& entries)
{
    // The table has room for 31 pairs: 4 + 8 * 31 = 252.
    std::vector<uint8_t> out(kImageBlockTableEnd, 0);
    Put32(out, 0, uint32_t(entries.size()));
    size_t at = kImageBlockTableEnd;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Rounds up: an end at 16656 gives 131 * 128 = 16768.
        at = (at + kImageBlockAlign - 1) / kImageBlockAlign * kImageBlockAlign;
        out.resize(at, 0);
        Put32(out, 4 + 8 * i, uint32_t(entries[i].size()));
        Put32(out, 8 + 8 * i, uint32_t(at));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
        at = out.size();
    }
    // Checked only now, because the sum needs every size. Two one-byte entries would throw, as 256
    // >= 2.
    uint64_t total = 0;
    for (const auto& e : entries) total += e.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        uint32_t offset = 0;
        for (int k = 0; k < 4; ++k) offset |= uint32_t(out[8 + 8 * i + size_t(k)]) << (8 * k);
        if (offset >= total) throw std::runtime_error("image block: entry " + std::to_string(i) + " begins beyond the sum of the sizes");
    }
    return out;
}

std::vector<uint8_t> ImageBlock_BuildRunnerBlock()
{
    std::vector<std::vector<uint8_t>> entries;
    entries.push_back(ImageBlock_RawWhite(64, 64, nullptr));
    uint8_t alpha[kParticleShapeSize * kParticleShapeSize];
    for (int n = 0; n < kParticleShapeCount; ++n) {
        ParticleShape_Draw(n, alpha);
        // The pixels are copied, so the next shape can reuse alpha.
        entries.push_back(ImageBlock_RawWhite(kParticleShapeSize, kParticleShapeSize, alpha));
    }
    entries.push_back(ImageBlock_OverlayFont());
    entries.push_back(ImageBlock_BlackAndWhitePicture());
    return ImageBlock_Layout(entries);
}

}  // namespace kztools
