// Fuzz target for the BGND (tile set) reader: the input is a whole data file; its BGND chunk (found
// by a bounds-checked walk of the container) is read with the input as the data image. When it
// loads, every set's name and every entry of its frame table are read, and a small tilemap is
// drawn through each set (without a device nothing reaches a GPU; the frame lookups still run).
//
// Seeds are built with the data-file writer when the generated corpus folder is empty.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/background/Background.h"
#include "runner/datafile/DataFile.h"
#include "runner/layer/Layer.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_bgnd {

namespace {

DummyConsole s_quiet;
volatile size_t s_sink;

void MakeSeeds(const std::string& dir)
{
    int n = 0;
    auto put = [&](const kztools::CGame& g) {
        std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(g);
        std::ofstream(dir + "/seed_" + std::to_string(n++) + ".win", std::ios::binary)
            .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    };
    try {
        kztools::CGame g;
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        kztools::STileset a;
        a.name = "ts_ground";
        a.tileCount = 4;
        a.frameCount = 2;
        a.columns = 2;
        a.frameLength = 100000;
        kztools::STileset old;
        old.name = "ts_old";
        old.version = 1;
        g.tilesets = {a, old};
        put(g);
    } catch (const std::exception&) {
        // Seeds are a help, not a need.
    }
}

bool FindChunk(const uint8_t* data, size_t size, const char* tag, CChunk* out)
{
    if (size < 8 || memcmp(data, "FORM", 4) != 0) return false;
    uint64_t pos = 8;
    while (pos + 8 <= size) {
        uint32_t length = ReadLE32(data + pos + 4);
        if (pos + 8 + length > size) return false;
        if (memcmp(data + pos, tag, 4) == 0) {
            Chunk_SetTag(out, data + pos);
            out->data = const_cast<uint8_t*>(data) + pos + 8;
            out->size = length;
            out->fileOffset = (uint32_t)(pos + 8);
            return true;
        }
        pos += 8 + uint64_t(length);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    fuzzseeds::FromArguments(*argc, *argv, "bgnd", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (16u << 20)) return 0;
    DataFile_SetImageCopy(data, (uint32_t)size);
    CChunk chunk;
    if (FindChunk(DataImage_Start(), DataImage_Size(), "BGND", &chunk) && Background_LoadChunk(chunk)) {
        size_t sink = 0;
        std::vector<uint32_t> cells(16);
        for (size_t k = 0; k < cells.size(); ++k) cells[k] = uint32_t(k * 0x9E3779B9u);
        for (int32_t i = 0; i < Background_GetCount(); ++i) {
            sink += strlen(Background_GetName(i));
            const CBackground* b = Background_GetByIndex(i);
            if (!b) continue;
            for (int32_t t = 0; t < b->tile_count && t < 4096; ++t)
                for (int32_t f = 0; f < b->frame_count && f < 64; ++f) sink += b->FrameOf(uint32_t(t), f);
            CLayerTilemapElement map;
            map.tileset_index = i;
            map.width = map.height = 4;
            map.tiles = cells.data();
            const float cull[4] = {0, 0, 64, 64};
            Tileset_DrawTilemap(cull, &map, 0, 0, 0);
            map.tiles = nullptr;
        }
        s_sink = sink;
    }
    Background_Clear();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_bgnd
