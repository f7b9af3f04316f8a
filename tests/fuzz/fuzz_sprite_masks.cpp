// Fuzz target for the sprite-record reader of the collision masks (SPRT): the input is the data
// image; its first word names where the chunk body starts, and the body runs to the end. Record
// offsets, frame lists and values must all be checked against the image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/motion/Collision_Masks.h"
#include "runner/run/Console.h"

namespace {
DummyConsole s_quiet;
volatile int64_t s_sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    std::vector<uint8_t> image(data, data + size);
    DataImage_Set(image.data(), (uint32_t)image.size(), false);
    uint32_t at;
    memcpy(&at, data, 4);
    if (at > size) at = (uint32_t)size;
    CChunk chunk;
    chunk.data = image.data() + at;
    chunk.size = (uint32_t)(size - at);
    chunk.fileOffset = at;
    CollisionMasks_LoadChunk(chunk);
    int64_t sum = 0;
    for (int32_t i = 0; i < CollisionMasks_Count(); ++i)
        if (const CCollisionMask* m = CollisionMasks_Get(i)) sum += m->bboxRight + m->frameCount;
    s_sink = sum;
    CollisionMasks_Clear();
    DataImage_Clear();
    return 0;
}
