// Fuzz target for the sprite table's SPRT reader: the input is the data image; its first word names
// where the chunk body starts, and the body runs to the end. Record offsets, frame lists, stored
// masks, extended records and nine-slice data must all be checked against the image; every stored
// mask the reader accepts is then read whole through the mask lookup. Seeds are writer-made
// records of every form (generated into the build folder's corpus/sprite_masks at start-up).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSeeds.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_sprite_masks {

namespace {
DummyConsole s_quiet;
volatile int64_t s_sink;

// The SPRT chunk of a built file, as this target reads it: the image with the chunk's body offset
// in front.
std::vector<uint8_t> Seed(const kztools::CGame& game) {
    std::vector<uint8_t> file = kztools::DataWin_BuildOrThrow(game);
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t size;
        std::memcpy(&size, &file[at + 4], 4);
        if (std::memcmp(&file[at], "SPRT", 4) == 0) {
            uint32_t body = uint32_t(at + 8);
            std::memcpy(&file[0], &body, 4);
            return file;
        }
        at += 8 + size;
    }
    return {};
}

void MakeSeeds(const std::string& dir) {
    kztools::CGame g;
    g.header.formatVersion = 17;
    kztools::STexture t;
    t.width = t.height = 16;
    g.textures.push_back(t);
    kztools::SPageEntry e;
    e.srcW = e.srcH = e.drawW = e.drawH = e.frameW = e.frameH = 16;
    g.pageEntries = {e, e};
    kztools::SSprite s;
    s.name = "spr";
    s.width = s.height = 16;
    s.bboxRight = s.bboxBottom = 15;
    s.frames = {0, 1};
    s.masks = {std::vector<uint8_t>(32, 0xF0), std::vector<uint8_t>(32, 0x0F)};
    g.sprites = {s};
    fuzzseeds::Write(dir + "/plain_masks", Seed(g));
    g.sprites[0].zeroCountForm = true;
    g.sprites[0].masks.resize(1);
    fuzzseeds::Write(dir + "/zero_count_shared", Seed(g));
    g.sprites[0].version = 3;
    g.sprites[0].speed = 12;
    g.sprites[0].nineSlice = kztools::SNineSlice{4, 4, 4, 4, true, {1, 2, 0, 3, 4}};
    fuzzseeds::Write(dir + "/extended_nineslice", Seed(g));
    g.sprites[0].nineSlice.reset();
    g.sprites[0].version = 1;
    g.sprites[0].frames = {-1, 0};
    fuzzseeds::Write(dir + "/extended_null_frame", Seed(g));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzseeds::FromArguments(*argc, *argv, "sprite_masks", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    static bool names = (Variable_InitNameTables(0, 16), true);
    (void)names;
    g_pErrorConsole = &s_quiet;
    GC_Init();
    std::vector<uint8_t> image(data, data + size);
    DataImage_Set(image.data(), (uint32_t)image.size(), false);
    uint32_t at;
    memcpy(&at, data, 4);
    if (at > size) at = (uint32_t)size;
    CChunk chunk;
    chunk.data = image.data() + at;
    chunk.size = (uint32_t)(size - at);
    chunk.fileOffset = at;
    Sprite_LoadChunk(chunk);
    int64_t sum = 0;
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        const CSprite* s = Sprite_GetByIndex(i);
        if (!s) continue;
        sum += int64_t(s->bboxRight) + s->frameCount + s->cullRadius;
        for (int32_t f = 0; f < s->storedMaskCount && f < 64; ++f) {
            const SpriteMask m = s->GetCollisionMask(f);
            if (!m.bits) continue;
            for (int32_t y = m.top; y <= m.bottom; ++y)
                for (int32_t x = m.left; x <= m.right; ++x) sum += CSprite::PointInMask(x, y, m);
        }
    }
    s_sink = sum;
    Sprite_ResetTable();
    GC_Shutdown();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_sprite_masks
