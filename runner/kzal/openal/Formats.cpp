/*
 * Looks up what a sample format code means in one constant table: its channel count, its sample
 * size and whether buffer data may use it. The lookups share a linear search that gives null for
 * an unknown code, which they turn into 0 or false instead of an error. The opposite direction,
 * from channels and sample size to a code, uses its own table.
 */
#include "runner/kzal/openal/KZOpenAL.h"

namespace {
// The byte count is per sample, not per frame: a 16-bit stereo frame takes 2 * 2 = 4 bytes.
struct FormatInfo {
    uint32_t code;
    int channels;
    int bytes;
    bool bufferData;
};
// Every format the layer knows. Rear formats (0x1207-0x1209) are known to the speaker layout only
// and count 0 channels here, like any unknown code.
constexpr FormatInfo kFormats[] = {
    {KZAL_FORMAT_MONO8, 1, 1, true},        {KZAL_FORMAT_MONO16, 1, 2, true},
    {KZAL_FORMAT_STEREO8, 2, 1, true},      {KZAL_FORMAT_STEREO16, 2, 2, true},
    {KZAL_FORMAT_QUAD8, 4, 1, false},       {KZAL_FORMAT_QUAD16, 4, 2, false},
    {KZAL_FORMAT_QUAD32, 4, 4, false},      {KZAL_FORMAT_51CHN8, 6, 1, false},
    {KZAL_FORMAT_51CHN16, 6, 2, false},     {KZAL_FORMAT_51CHN32, 6, 4, false},
    {KZAL_FORMAT_61CHN8, 7, 1, false},      {KZAL_FORMAT_61CHN16, 7, 2, false},
    {KZAL_FORMAT_61CHN32, 7, 4, false},     {KZAL_FORMAT_71CHN8, 8, 1, false},
    {KZAL_FORMAT_71CHN16, 8, 2, false},     {KZAL_FORMAT_71CHN32, 8, 4, false},
    {0x10004, 4, 1, false},                 {0x10005, 4, 2, false},
    {KZAL_FORMAT_MONO_FLOAT32, 1, 4, true}, {KZAL_FORMAT_STEREO_FLOAT32, 2, 4, true},
    {KZAL_FORMAT_MONO_DOUBLE, 1, 8, true},  {KZAL_FORMAT_STEREO_DOUBLE, 2, 8, true},
};

const FormatInfo* Find(uint32_t code)
{
    for (const FormatInfo& f : kFormats)
        if (f.code == code) return &f;
    return nullptr;
}
}  // namespace

int Format_Channels(uint32_t format)
{
    const FormatInfo* f = Find(format);
    return f ? f->channels : 0;
}

int Format_BytesPerSample(uint32_t format)
{
    const FormatInfo* f = Find(format);
    return f ? f->bytes : 0;
}

bool Format_IsBufferDataFormat(uint32_t format)
{
    const FormatInfo* f = Find(format);
    return f && f->bufferData;
}

// The channel count picks the row and the sample size the column: 6 channels of 2 bytes give row
// 3, column 1, KZAL_FORMAT_51CHN16. Counts without a row, such as 3 or 5, give 0.
uint32_t Format_ForDevice(int channels, int bytes)
{
    static constexpr uint32_t kCodes[][3] = {
        // 8-bit, 16-bit, float
        {KZAL_FORMAT_MONO8, KZAL_FORMAT_MONO16, KZAL_FORMAT_MONO_FLOAT32},
        {KZAL_FORMAT_STEREO8, KZAL_FORMAT_STEREO16, KZAL_FORMAT_STEREO_FLOAT32},
        {KZAL_FORMAT_QUAD8, KZAL_FORMAT_QUAD16, KZAL_FORMAT_QUAD32},
        {KZAL_FORMAT_51CHN8, KZAL_FORMAT_51CHN16, KZAL_FORMAT_51CHN32},
        {KZAL_FORMAT_61CHN8, KZAL_FORMAT_61CHN16, KZAL_FORMAT_61CHN32},
        {KZAL_FORMAT_71CHN8, KZAL_FORMAT_71CHN16, KZAL_FORMAT_71CHN32},
    };
    int row;
    switch (channels) {
        case 1: row = 0; break;
        case 2: row = 1; break;
        case 4: row = 2; break;
        case 6: row = 3; break;
        case 7: row = 4; break;
        case 8: row = 5; break;
        default: return 0;
    }
    // A size without a column, such as 8 bytes, becomes -1 and must be caught before it indexes
    // the table.
    int col = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : -1;
    return col < 0 ? 0 : kCodes[row][col];
}
