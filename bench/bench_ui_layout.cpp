// A GUI UI layer of 200 sprite elements in nested panels (a header bar of 8 and a two-column body of
// 12 panels a column, each a wrapping row of 8 elements), read from a writer-built UILR chunk and
// given its room layer in a bare room. One frame is the GUI pass's layout update: leaves marked for
// measuring, the flexbox layout of the tree, and every rectangle applied down to the room elements:
// once in a steady frame (leaves whose content did not change keep the library's cached layout), once
// with every leaf's content changed (the whole tree laid out anew). Beside them, the library's own
// layout of the tree after the marking of a steady frame, and after every leaf changed.
//
// Target: layout plus apply under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/flex/FlexPanel.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/ui/UILayer.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

using kztools::SUINode;

SUINode Sprite(int32_t i)
{
    SUINode n;
    n.kind = 5;
    n.asset = 0;
    n.flexAnchor = i % 9;
    n.stretchWidth = i % 3 == 0;
    n.keepAspect = i % 2 == 0;
    return n;
}

SUINode Row(int32_t first, int32_t count, bool clip)
{
    SUINode p;
    p.kind = 1;
    p.flex.flexDirection = 2;
    p.flex.flexWrap = 1;
    p.flex.columnGap = 2;
    p.clipContent = clip;
    for (int32_t i = 0; i < count; ++i) {
        SUINode cell;
        cell.kind = 1;
        cell.sizes[0] = {12.5f, 2};
        cell.children = {Sprite(first + i)};
        p.children.push_back(cell);
    }
    return p;
}

struct Scene {
    std::vector<uint8_t> image;
    vx::uilayer::UILayer* layer = nullptr;
    int32_t elements = 0;

    Scene()
    {
        Variable_InitNameTables(0, 16);
        GC_Init();
        KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        CSprite* s = Sprite_GetByIndex(Sprite_AddEmpty());
        s->width = 32;
        s->height = 16;

        kztools::CGame g;
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        kztools::SUILayer l;
        l.name = "gui";
        l.type = 1;
        SUINode header = Row(0, 8, false);
        header.sizes[1] = {40, 1};
        SUINode body;
        body.kind = 1;
        body.flexGrow = 1;
        body.flex.flexDirection = 2;
        int32_t n = 8;
        for (int c = 0; c < 2; ++c) {
            SUINode column;
            column.kind = 1;
            column.flexGrow = 1;
            column.clipContent = true;
            for (int r = 0; r < 12; ++r, n += 8) column.children.push_back(Row(n, 8, r % 2 == 0));
            body.children.push_back(column);
        }
        l.children = {header, body};
        g.uiLayers = {l};
        elements = n;
        image = kztools::DataWin_BuildOrThrow(g);
        DataImage_Set(image.data(), uint32_t(image.size()), false);
        for (size_t i = 8; i + 8 <= image.size(); i += 4)
            if (std::memcmp(&image[i], "UILR", 4) == 0) {
                CChunk c;
                std::memcpy(&c.size, &image[i + 4], 4);
                c.data = image.data() + i + 8;
                c.fileOffset = uint32_t(i + 8);
                UILayer_LoadChunk(c);
                break;
            }
        g_RunRoom = new CRoom();
        UILayer_CreateRoomLayers();
        layer = UILayer_GetList().empty() ? nullptr : UILayer_GetList()[0];
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_UILayer_LayoutAndApply(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.layer || !s.layer->GetRoomLayer()) {
        state.SkipWithError("no UI layer");
        return;
    }
    const vx::uilayer::Rect gui{0, 0, 1280, 720};
    for (auto _ : state) UILayer_UpdateLayouts(gui, kLayerKindGui);
    state.counters["elements"] = s.elements;
    state.counters["realised"] = double(s.layer->GetRoomLayer()->elements.count);
}
BENCHMARK(BM_UILayer_LayoutAndApply)->Unit(benchmark::kMicrosecond);

// The worst frame: the sprite every element shows changes size, so every leaf is measured again and
// the whole tree laid out anew.
void BM_UILayer_EveryLeafChanged(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.layer || !s.layer->GetRoomLayer()) {
        state.SkipWithError("no UI layer");
        return;
    }
    CSprite* sprite = Sprite_GetByIndex(0);
    const vx::uilayer::Rect gui{0, 0, 1280, 720};
    for (auto _ : state) {
        sprite->width = sprite->width == 32 ? 33 : 32;
        UILayer_UpdateLayouts(gui, kLayerKindGui);
    }
    sprite->width = 32;
}
BENCHMARK(BM_UILayer_EveryLeafChanged)->Unit(benchmark::kMicrosecond);

// The library's share of the worst frame: the same change, the leaves marked and the tree laid out,
// without applying the rectangles (the difference to the frame above is the apply walk).
void BM_UILayer_EveryLeafChangedFlexboxOnly(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.layer) {
        state.SkipWithError("no UI layer");
        return;
    }
    CSprite* sprite = Sprite_GetByIndex(0);
    for (auto _ : state) {
        sprite->width = sprite->width == 32 ? 33 : 32;
        s.layer->PrepareMeasure();
        FlexPanel_CalculateLayout(s.layer->node, 1280, 720, 1);
    }
    sprite->width = 32;
}
BENCHMARK(BM_UILayer_EveryLeafChangedFlexboxOnly)->Unit(benchmark::kMicrosecond);

void BM_UILayer_FlexboxOnly(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.layer) {
        state.SkipWithError("no UI layer");
        return;
    }
    for (auto _ : state) {
        s.layer->PrepareMeasure();
        FlexPanel_CalculateLayout(s.layer->node, 1280, 720, 1);
    }
}
BENCHMARK(BM_UILayer_FlexboxOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
