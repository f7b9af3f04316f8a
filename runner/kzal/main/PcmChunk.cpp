/*
 * Keeps the fill state of sample blocks, maps sample layouts to format codes and turns WAV images
 * into source-layer buffers. A chunk is set up on borrowed memory, given a format, then filled by
 * writing at its write pointer and adding the byte count; clearing it starts the next fill. The
 * WAV path uses no chunk: Wav_CreateBuffer walks the image until it has a format and then sample
 * data, and hands both to FillBuffer, which picks its format itself rather than from the table.
 */
#include "runner/kzal/main/PcmChunk.h"

#include <cstring>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/KZOpenAL.h"
#include "runner/kzal/openal/KzalSources.h"

void PcmChunk_Init(PcmChunk* c, uint8_t* data, uint64_t capacity, int32_t bufferId)
{
    c->data = data;
    c->capacity = capacity;
    c->used = 0;
    c->markers.clear();
    c->bufferId = bufferId;
    c->sampleRate = 0;
    c->format = -1;
}

void PcmChunk_Move(PcmChunk* d, PcmChunk* s)
{
    d->data = s->data;
    d->capacity = s->capacity;
    d->used = s->used;
    d->markers = std::move(s->markers);
    // The language leaves a moved-from vector's contents unspecified, so it is emptied explicitly.
    s->markers.clear();
    d->bufferId = s->bufferId;
    d->sampleRate = s->sampleRate;
    d->format = s->format;
}

void PcmChunk_SetFormat(PcmChunk* c, int32_t rate, int32_t channels, int32_t bytes)
{
    c->sampleRate = rate;
    c->format = Format_FromLayout(channels, bytes);
    if (c->format == -1) KZAL_Print(KZAL_LOG_ERROR, "Error: Failed to set buffer format\n");
}

void PcmChunk_AddMarker(PcmChunk* c, uint64_t frame, uint64_t position) { c->markers.push_back({frame, position}); }
// Memory, buffer id, rate and format stay, so the chunk can be refilled without another setup.
void PcmChunk_Clear(PcmChunk* c)
{
    c->used = 0;
    c->markers.clear();
}
void PcmChunk_AddUsed(PcmChunk* c, uint64_t bytes) { c->used += bytes; }
// Signed, so an overfilled chunk shows as negative: capacity 4096 with 4100 used gives -4.
int64_t PcmChunk_FreeBytes(const PcmChunk* c) { return int64_t(c->capacity) - int64_t(c->used); }
uint8_t* PcmChunk_WritePointer(PcmChunk* c) { return c->data + c->used; }

// The byte size picks the column and the channel count the row: two channels of 2 bytes take
// column 1 of the second row, 0x1103.
int32_t Format_FromLayout(int32_t channels, int32_t bytes)
{
    struct Row {
        int32_t channels;
        int32_t codes[4];  // 1, 2, 4, 8 bytes
    };
    static const Row kTable[] = {
        {1, {0x1100, 0x1101, 0x10010, 0x10012}}, {2, {0x1102, 0x1103, 0x10011, 0x10013}},
        {4, {0x1204, 0x1205, 0x1206, -1}},       {6, {0x120A, 0x120B, 0x120C, -1}},
        {7, {0x120D, 0x120E, 0x120F, -1}},       {8, {0x1210, 0x1211, 0x1212, -1}},
    };
    int32_t column;
    switch (bytes) {
        case 1: column = 0; break;
        case 2: column = 1; break;
        case 4: column = 2; break;
        case 8: column = 3; break;
        default: return -1;
    }
    for (const Row& r : kTable)
        if (r.channels == channels) return r.codes[column];
    return -1;
}

namespace {

// Assembled byte by byte, so it reads little-endian values on any host and at any address.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Generates a buffer and fills it; every failure deletes what was generated.
int32_t FillBuffer(uint16_t channels, uint16_t bits, uint32_t rate, const uint8_t* body, uint32_t bodySize)
{
    // Discards an error left by earlier calls, so the next check judges only the generation.
    kzalGetError();
    int32_t id = 0;
    kzalGenBuffers(1, &id);
    if (kzalGetError() != KZAL_NO_ERROR || id == 0) {
        if (id) kzalDeleteBuffers(1, &id);
        return 0;
    }
    uint32_t format = 0;
    if (channels == 1 && bits == 16) format = KZAL_FORMAT_MONO16;
    else if (channels == 2 && bits == 16) format = KZAL_FORMAT_STEREO16;
    else if (channels == 1 && bits == 8) format = KZAL_FORMAT_MONO8;
    else if (channels == 2 && bits == 8) format = KZAL_FORMAT_STEREO8;
    const uint32_t frameBytes = uint32_t(channels) * (bits / 8u);
    // Stereo 16-bit frames take 4 bytes, so a body of 1003 bytes gives 1000. A zero frame size
    // gives 0 and avoids the division.
    const uint32_t usable = frameBytes ? bodySize - bodySize % frameBytes : 0;
    // Rates beyond the int range are not audio; the buffer call refuses rates of 0 or less.
    if (format == 0 || usable == 0 || rate == 0 || rate > 0x7FFFFFFFu) {
        kzalDeleteBuffers(1, &id);
        return 0;
    }
    const void* samples = body;
    void* copy = nullptr;
    // Chunks start at even offsets in the image, so a body address is odd only when the image
    // itself starts at an odd one.
    if (bits == 16 && (reinterpret_cast<uintptr_t>(body) & 1u) != 0) {
        copy = KZAL_Alloc(usable);
        if (!copy) {
            kzalDeleteBuffers(1, &id);
            return 0;
        }
        memcpy(copy, body, usable);
        samples = copy;
    }
    kzalBufferData(id, format, samples, int32_t(usable), int32_t(rate));
    if (kzalGetError() != KZAL_NO_ERROR) {
        kzalDeleteBuffers(1, &id);
        // The buffer has not taken ownership yet, so the copy is still freed here.
        if (copy) KZAL_Free(copy);
        return 0;
    }
    if (copy) kzalBufferOwnData(id);
    return id;
}

}  // namespace

int32_t Wav_CreateBuffer(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0) return 0;
    // Buffers hold at most 2 GB; a larger image is not one the layer can play.
    if (size > 0x7FFFFFFFu) return 0;
    size_t pos = 12;
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    while (pos + 8 <= size) {
        const uint8_t* id = p + pos;
        const uint32_t chunkSize = U32(p + pos + 4);
        const size_t body = pos + 8;
        // The loop condition keeps `body` within `size`, so the subtraction cannot wrap.
        if (uint64_t(chunkSize) > uint64_t(size - body)) return 0;
        if (memcmp(id, "fmt ", 4) == 0) {
            // The last field read, the bit depth, ends at byte 16.
            if (chunkSize < 16) return 0;
            if (U16(p + body) != 1) return 0;  // integer PCM only
            channels = U16(p + body + 2);
            rate = U32(p + body + 4);
            bits = U16(p + body + 14);
            haveFormat = true;
        } else if (memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return 0;
            return FillBuffer(channels, bits, rate, p + body, chunkSize);
        }
        // Chunks are padded to even length: a 5-byte body advances 6 bytes past its header.
        pos = body + chunkSize + (chunkSize & 1u);
    }
    return 0;
}
