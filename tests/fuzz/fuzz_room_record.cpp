// Fuzz target for the ROOM record reader: the input is the data image, and its first word names
// the offset of the record to read. Every list, view, instance and layer record the reader follows,
// and every run of packed tilemap cells, must be checked against the image; nothing may be read
// outside it. A record that loads is copied into a running room (which unpacks its tilemaps), and
// its layers are written as saved layers and read back.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/datafile/DataImage.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_room_record {

namespace {
DummyConsole s_quiet;
volatile int64_t s_sink;
void Quiet(const char*) {}

// A writer-built room with a layer of every record type, made into a seed: the image with its first
// word replaced by the offset of the room record.
void MakeSeeds(const std::string& dir)
{
    kztools::CGame g;
    g.objects.push_back(kztools::SObject{});
    g.objects.back().name = "obj";
    kztools::SRoom r;
    r.name = "rm";
    kztools::SInstance inst;
    inst.object = 0;
    inst.id = 100001;
    r.instances = {inst};
    kztools::SLayer bg;
    bg.name = "bg";
    bg.id = 1;
    bg.type = 1;
    bg.effectType = "_fx";
    bg.effectProperties = {{1, "c", "#FF102030"}, {0, "n", "1.5"}, {2, "t", "x"}, {1, "c", "zz"}};
    kztools::SLayer instances;
    instances.name = "inst";
    instances.id = 2;
    instances.instances = {100001, 100002};
    kztools::SLayer assets;
    assets.name = "assets";
    assets.id = 3;
    assets.type = 3;
    assets.legacyTiles.resize(2);
    assets.sprites.resize(2);
    assets.sequences.resize(1);
    assets.particleSystems.resize(1);
    assets.texts.resize(1);
    assets.texts[0].text = "text";
    kztools::SLayer tiles;
    tiles.name = "tiles";
    tiles.id = 4;
    tiles.type = 4;
    tiles.tileset = 0;
    tiles.tilesWide = 5;
    tiles.tilesHigh = 3;
    for (uint32_t k = 0; k < 15; ++k) tiles.tiles.push_back(k < 6 ? 7 : k);
    kztools::SLayer fx;
    fx.name = "fx";
    fx.id = 5;
    fx.type = 6;
    fx.effectType = "_blur";
    r.layers = {bg, instances, assets, tiles, fx};
    g.rooms.push_back(r);
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(g);
    // The ROOM chunk's first record.
    for (size_t at = 8; at + 16 <= bytes.size();) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "ROOM", 4) == 0) {
            uint32_t record;
            std::memcpy(&record, bytes.data() + at + 12, 4);
            std::memcpy(bytes.data(), &record, 4);
            fuzzseeds::Write(dir + "/seed_all_layers", bytes);
            return;
        }
        at += 8 + size;
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "room_record", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    VM_SetErrorHandler(&Quiet);
    g_pDebugConsole = &s_quiet;
    g_pErrorConsole = &s_quiet;
    std::vector<uint8_t> image(data, data + size);
    DataImage_Set(image.data(), (uint32_t)image.size(), false);
    uint32_t at;
    memcpy(&at, data, 4);
    {
        CRoom room;
        if (room.LoadFromChunk(at)) {
            int64_t sum = (int64_t)room.width + room.height + room.creationOrderCount;
            if (room.instanceTable)
                for (int64_t k = 0; k < room.instanceTable->count; ++k) sum += room.instanceTable->records[k]->x;
            for (RoomView* v : room.views) sum += v->portW;
            CRoom live;
            Room_CopyLayers(&live, &room);
            Buffer_Standard saved(0, eBuffer_Grow, 1);
            for (CLayer* l = live.layers.first; l; l = l->next) {
                for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
                    sum += e->id;
                    if (e->type == kLayerElementTilemap) {
                        auto* t = static_cast<CLayerTilemapElement*>(e);
                        for (int64_t c = 0; t->tiles && c < (int64_t)t->width * t->height; ++c) sum += t->tiles[c];
                    }
                }
                CLayer::Serialise(l, &saved);
            }
            saved.Seek(0, 0);
            CRoom back;
            while (Room_ReadSavedLayer(&back, &saved)) {
            }
            Room_FreeLayers(&back);
            Room_FreeLayers(&live);
            s_sink = sum;
        }
    }
    Code_FreeTable();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_room_record
