// Tilemap and room drawing on the null device (CPU cost only), in a headless run of a generated
// game:
//   BM_TilemapDraw: one 1000 x 1000 tilemap of 16 x 16 tiles through a 1920 x 1080 view (about
//     8.2k visible tiles, culled to the view), emitted and flushed (target: under 0.5 ms).
//   BM_RunDrawRoom: Run_DrawRoom of a 1280 x 720 window over a room of 5 layers (a tiled
//     background, a tilemap, two instance layers of 250 sprite instances each and an asset layer of
//     sprites) seen through 2 side-by-side views, with the default drawing of every instance
//     (target: under 4 ms).
//   BM_TilemapFrameGL: a whole 1920 x 1080 frame of the same view of the tilemap on the GL device
//     (Mesa offscreen), presented and waited for. Its peer, LOVE 11.4 drawing the same tiles on
//     the same software renderer, is bench/compare_love_tiles.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/background/Background.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Draw.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/Png.h"

namespace {

constexpr int kMapSide = 1000;

// A page of w x h opaque pixels in a few colours.
kztools::STexture Page(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(i * 7);
        px[i + 1] = uint8_t(i * 13);
        px[i + 2] = uint8_t(i * 3);
        px[i + 3] = 255;
    }
    kztools::STexture t;
    kztools::Png_EncodeRGBA(px, w, h, t.image);
    t.width = w;
    t.height = h;
    return t;
}

kztools::SPageEntry Entry(uint16_t texture, int16_t w, int16_t h)
{
    kztools::SPageEntry e;
    e.srcW = e.drawW = e.frameW = w;
    e.srcH = e.drawH = e.frameH = h;
    e.texture = texture;
    return e;
}

// The game: a 16 x 16-tile set of 16 tiles, a 32 x 32 sprite, an object drawing it by default, and
// one room of 1000 x 1000 cells (16000 x 16000 pixels) with the layers above.
void StartGame(int instances, bool views)
{
    kztools::CGame game;
    game.header.windowWidth = views ? 1280 : 1920;
    game.header.windowHeight = views ? 720 : 1080;
    game.textures = {Page(256, 16), Page(32, 32)};
    game.pageEntries = {Entry(0, 256, 16), Entry(1, 32, 32)};
    kztools::STileset ts;
    ts.name = "ts";
    ts.pageEntry = 0;
    ts.columns = 16;
    ts.tileCount = 16;
    game.tilesets = {ts};
    kztools::SSprite sp;
    sp.name = "spr";
    sp.width = sp.height = 32;
    sp.bboxRight = sp.bboxBottom = 31;
    sp.originX = sp.originY = 16;
    sp.frames = {1};
    game.sprites = {sp};
    kztools::SObject obj;
    obj.name = "obj";
    obj.sprite = 0;
    game.objects = {obj};

    kztools::SRoom room;
    room.name = "rm";
    room.width = room.height = kMapSide * 16;
    room.enableViews = views;
    if (views)
        for (int v = 0; v < 2; ++v) {
            kztools::SView view;
            view.visible = true;
            view.viewX = v * 640;
            view.viewW = 640;
            view.viewH = 720;
            view.portX = v * 640;
            view.portW = 640;
            view.portH = 720;
            room.views.push_back(view);
        }
    kztools::SLayer bg, tiles, front, back, assets;
    bg.name = "bg", bg.type = 1, bg.depth = 400, bg.bgSprite = 0, bg.bgHTiled = bg.bgVTiled = true;
    tiles.name = "tiles", tiles.type = 4, tiles.depth = 300, tiles.tileset = 0;
    tiles.tilesWide = tiles.tilesHigh = kMapSide;
    tiles.tiles.resize(size_t(kMapSide) * kMapSide);
    for (size_t i = 0; i < tiles.tiles.size(); ++i) tiles.tiles[i] = uint32_t(i % 15 + 1);
    back.name = "back", back.depth = 200;
    front.name = "front", front.depth = 100;
    assets.name = "assets", assets.type = 3, assets.depth = 50;
    for (int k = 0; k < 20; ++k) {
        kztools::SAssetSprite a;
        a.sprite = 0;
        a.x = 40 + k * 60;
        a.y = 60 + (k % 5) * 120;
        assets.sprites.push_back(a);
    }
    for (int i = 0; i < instances; ++i) {
        kztools::SInstance in;
        in.object = 0;
        in.id = 100001 + i;
        in.x = (i * 37) % 1248 + 16;
        in.y = (i * 53) % 688 + 16;
        room.instances.push_back(in);
        (i % 2 ? front : back).instances.push_back(in.id);
    }
    int32_t id = 1;
    for (kztools::SLayer* l : {&bg, &tiles, &back, &front, &assets}) l->id = id++;
    room.layers = {bg, tiles, back, front, assets};
    game.rooms = {room};

    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    const std::string path = "/tmp/kz_bench_tilemaps.win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Headless: the null device, whatever display the machine has.
    std::vector<std::string> args = {"-game", path, "-headless"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    // One whole frame first: the pages load and the room settles as in a running game.
    Run_MainLoopIteration();
}

void StopGame()
{
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

CLayerTilemapElement* FindTilemap()
{
    for (CLayer* l = g_RunRoom ? g_RunRoom->layers.first : nullptr; l; l = l->next)
        for (CLayerElementBase* e = l->elements.first; e; e = e->next)
            if (e->type == kLayerElementTilemap) return static_cast<CLayerTilemapElement*>(e);
    return nullptr;
}

void BM_TilemapDraw(benchmark::State& state)
{
    StartGame(0, false);
    CLayerTilemapElement* map = FindTilemap();
    if (!map) {
        state.SkipWithError("no tilemap in the room");
        StopGame();
        return;
    }
    Start_Frame();
    Graphics_SetViewArea(0, 0, 1920, 1080, 0);
    float cull[4];
    Graphics_GetCullRect(cull);
    Tileset_ResetEmittedTiles();
    for (auto _ : state) {
        // A view scrolled part-way into the map: partial cells on every side.
        Tileset_DrawTilemap(cull, map, -3000.5f, -2000.25f, 0);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    state.counters["tiles"] = double(Tileset_GetEmittedTiles()) / double(state.iterations());
    End_Frame(false);
    StopGame();
}
BENCHMARK(BM_TilemapDraw)->Unit(benchmark::kMicrosecond);

void BM_RunDrawRoom(benchmark::State& state)
{
    StartGame(int(state.range(0)), true);
    if (!FindTilemap()) {
        state.SkipWithError("no tilemap in the room");
        StopGame();
        return;
    }
    Tileset_ResetEmittedTiles();
    const int64_t elementsBefore = Layer_GetDrawnElementCount();
    for (auto _ : state) {
        Start_Frame();
        Run_DrawRoom();
        End_Frame(false);
    }
    state.counters["tiles"] = double(Tileset_GetEmittedTiles()) / double(state.iterations());
    state.counters["elements"] =
        double(Layer_GetDrawnElementCount() - elementsBefore) / double(state.iterations());
    StopGame();
}
BENCHMARK(BM_RunDrawRoom)->Arg(500)->Unit(benchmark::kMicrosecond);

std::unique_ptr<IGpuContextProvider> g_provider;

void BM_TilemapFrameGL(benchmark::State& state)
{
    std::string err;
    if (!g_provider) g_provider = GpuEgl_CreateSurfaceless(&err);
    if (!g_provider) {
        state.SkipWithError(("no EGL context: " + err).c_str());
        return;
    }
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    Graphics_SetDeviceFactory([]() -> IGpuDevice* {
        IGpuDevice* d = nullptr;
        GpuDevice_CreateGL(g_provider.get(), GpuGLOptions{}, &d);
        return d;
    });
    GR_D3D_Init(nullptr, 1920, 1080, 0);
    Graphics_SetTimingMethod(2);  // no frame pacing: measure drawing only
    // Only the tile set's page and record are loaded; the map is an element of its own.
    kztools::CGame game;
    game.textures = {Page(256, 16)};
    game.pageEntries = {Entry(0, 256, 16)};
    kztools::STileset ts;
    ts.name = "ts";
    ts.pageEntry = 0;
    ts.columns = 16;
    ts.tileCount = 16;
    game.tilesets = {ts};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    DataFile_SetImageCopy(bytes.data(), uint32_t(bytes.size()));
    if (!Code_Load(DataImage_Start(), DataImage_Size()) || !LoadGameData()) state.SkipWithError("game not loaded");
    std::vector<uint32_t> cells(size_t(kMapSide) * kMapSide);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint32_t(i % 15 + 1);
    CLayerTilemapElement map;
    map.tileset_index = 0;
    map.width = map.height = kMapSide;
    map.tiles = cells.data();
    map.ownsTiles = false;
    uint8_t pixel[4];
    Tileset_ResetEmittedTiles();
    for (auto _ : state) {
        Start_Frame();
        Graphics_SetViewArea(0, 0, 1920, 1080, 0);
        float cull[4];
        Graphics_GetCullRect(cull);
        Tileset_DrawTilemap(cull, &map, -3000.5f, -2000.25f, 0);
        End_Frame(true);
        // Wait for the GPU: a one-pixel read-back of the back buffer.
        GR_D3D_Context->ReadTexture(GR_D3D_Device->GetBackBuffer(), 0, 0, 1, 1, pixel);
    }
    state.counters["tiles"] = double(Tileset_GetEmittedTiles()) / double(state.iterations());
    map.tiles = nullptr;
    Graphics_SetTimingMethod(1);
    Game_Unload();
    Texture_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    GC_Shutdown();
}
BENCHMARK(BM_TilemapFrameGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
