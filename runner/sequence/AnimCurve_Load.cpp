// The ACRV chunk of the data file.
//
// Body (little-endian words): u32 (not read), u32 count, count u32 file offsets of curve records (0
// for an absent curve). Curve record: u32 name offset, u32 (not read), u32 channel count, then the
// channel records back to back. Channel record: u32 name offset, i32 type, i32 iterations, u32 point
// count, then 24-byte points (posx, value, in-handle x, y, out-handle x, y as f32).
//
// The chunk is read in two passes: the first checks every offset, count and name against the data
// image and fails, naming ACRV and the offset, before anything is made; the second builds the
// curves. Entry i takes slot i of the curve table even when the table already holds curves (those
// of sprites' sequences, read earlier): they move past the chunk's entries, whose indices they do
// not use.
#include "runner/gc/WriteBarrier.h"
#include "runner/run/Console.h"
#include "runner/sequence/AnimCurve.h"
#include <vector>

namespace {
constexpr uint64_t kChannelHeader = 16;
constexpr uint64_t kPointSize = 24;
// More samples per segment than any curve needs; a larger count is a corrupt record (a bake of it
// would ask for gigabytes). The whole bake of one channel is bounded the same way.
constexpr int32_t kMaxIterations = 65536;
constexpr uint64_t kMaxBakedSamples = uint64_t(kAnimCurveMaxBakedSamples);

// Checks one curve record; false (with the message) at the first field outside the image.
bool CheckCurve(uint32_t index, uint32_t offset)
{
    uint32_t header[3];
    if (!DataImage_ReadWords(offset, header, 3)) {
        KZ_ERROR_PRINTF("ACRV chunk: curve %u at offset %u lies outside the data file\n", index, offset);
        return false;
    }
    const char* name;
    if (!DataImage_NameChecked(header[0], &name)) {
        KZ_ERROR_PRINTF("ACRV chunk: the name of curve %u (record at offset %u) lies outside the data file\n", index, offset);
        return false;
    }
    uint64_t at = uint64_t(offset) + 12;
    for (uint32_t c = 0; c < header[2]; ++c) {
        uint32_t channel[4];
        if (at > UINT32_MAX || !DataImage_ReadWords(uint32_t(at), channel, 4)) {
            KZ_ERROR_PRINTF("ACRV chunk: channel %u of curve %u at offset %llu lies outside the data file\n", c, index,
                            (unsigned long long)at);
            return false;
        }
        if (!DataImage_NameChecked(channel[0], &name)) {
            KZ_ERROR_PRINTF("ACRV chunk: the name of channel %u of curve %u (record at offset %llu) lies outside the data file\n",
                            c, index, (unsigned long long)at);
            return false;
        }
        const int32_t iterations = int32_t(channel[2]);
        if (iterations < 0 || iterations > kMaxIterations) {
            KZ_ERROR_PRINTF("ACRV chunk: channel %u of curve %u at offset %llu has %d iterations\n", c, index,
                            (unsigned long long)at, iterations);
            return false;
        }
        const uint64_t points = uint64_t(channel[3]) * kPointSize;
        if (at + kChannelHeader > UINT32_MAX || !DataImage_Has(uint32_t(at + kChannelHeader), points)) {
            KZ_ERROR_PRINTF("ACRV chunk: the %u points of channel %u of curve %u at offset %llu run past the end of the data file\n",
                            channel[3], c, index, (unsigned long long)at);
            return false;
        }
        const int32_t type = int32_t(channel[1]);
        const uint64_t segments = channel[3] > 1 ? uint64_t(channel[3]) - 1 : 0;
        const uint64_t baked = type == ANIMCURVE_SMOOTH   ? segments * uint64_t(iterations) + 1
                               : type == ANIMCURVE_BEZIER ? segments * uint64_t(iterations) * 2 + 1
                                                          : uint64_t(channel[3]);
        if (baked > kMaxBakedSamples) {
            KZ_ERROR_PRINTF("ACRV chunk: channel %u of curve %u at offset %llu would bake %llu samples\n", c, index,
                            (unsigned long long)at, (unsigned long long)baked);
            return false;
        }
        at += kChannelHeader + points;
    }
    return true;
}

void BuildCurve(CAnimCurve* curve, uint32_t offset)
{
    uint32_t header[3];
    DataImage_ReadWords(offset, header, 3);
    curve->SetName(DataImage_Name(header[0]));
    std::vector<CAnimCurveChannel*> channels;
    channels.reserve(header[2]);
    uint64_t at = uint64_t(offset) + 12;
    for (uint32_t c = 0; c < header[2]; ++c) {
        uint32_t fields[4];
        DataImage_ReadWords(uint32_t(at), fields, 4);
        // Nothing collects while a chunk loads, so the objects are linked once they are all made.
        auto* channel = new CAnimCurveChannel();
        channels.push_back(channel);
        channel->SetName(DataImage_Name(fields[0]));
        channel->type = int32_t(fields[1]);
        channel->iterations = int32_t(fields[2]);
        std::vector<CCurvePoint*> points;
        points.reserve(fields[3]);
        const uint8_t* p = DataImage_At(uint32_t(at + kChannelHeader), uint64_t(fields[3]) * kPointSize);
        for (uint32_t i = 0; i < fields[3]; ++i, p += kPointSize) {
            auto* point = new CCurvePoint();
            point->posx = DataImage_WordAsFloat(ReadLE32(p));
            point->value = DataImage_WordAsFloat(ReadLE32(p + 4));
            point->inHandleX = DataImage_WordAsFloat(ReadLE32(p + 8));
            point->inHandleY = DataImage_WordAsFloat(ReadLE32(p + 12));
            point->outHandleX = DataImage_WordAsFloat(ReadLE32(p + 16));
            point->outHandleY = DataImage_WordAsFloat(ReadLE32(p + 20));
            point->MarkChanged();
            points.push_back(point);
        }
        channel->SetPoints(points.data(), int32_t(points.size()));
        at += kChannelHeader + uint64_t(fields[3]) * kPointSize;
    }
    curve->SetChannels(channels.data(), int32_t(channels.size()));
}
} // namespace

bool ACRV_Load(const CChunk& chunk)
{
    uint32_t count = 0;
    if (!chunk.U32(4, &count) || !chunk.Has(8, uint64_t(count) * 4) || count > 0x7FFFFFFFu) {
        KZ_ERROR_PRINTF("ACRV chunk at offset %u: the curve count does not fit the chunk's %u bytes\n", chunk.fileOffset,
                        chunk.size);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadLE32(chunk.data + 8 + 4 * uint64_t(i));
        if (offset != 0 && !CheckCurve(i, offset)) return false;
    }
    AnimCurveManager::ReserveLeadingSlots(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        CAnimCurve* curve = AnimCurveManager::AddNewCurve();
        if (!curve) return false;
        const uint32_t offset = ReadLE32(chunk.data + 8 + 4 * uint64_t(i));
        if (offset == 0) continue; // an empty curve keeps the slot; scripts may destroy it
        BuildCurve(curve, offset);
        curve->fromData = true;
    }
    return true;
}
