// Single tile element built-ins: create, destroy and test tile elements (kind 7), each one region of
// a sprite's first image, and read or change their fields. Most count messages of this family name
// the built-in inside double quotes; create, destroy and the two region built-ins do not.
#include <cmath>

#include "runner/gc/ScriptArray.h"
#include "runner/layer/Layer_ElementArgs.h"
#include "runner/layer/Layer_ElementFunctions.h"
#include "runner/run/Console.h"

using namespace layer_args;

namespace {

CLayerTileElement* TileOf(int32_t id)
{
    return ElementOfKind<CLayerTileElement>(LayerManager::GetTargetRoom(), id, kLayerElementTile);
}

bool QuotedCount(const char* name, int32_t argc, int32_t want)
{
    if (argc == want) return true;
    VM_Error("\"%s\"() - wrong number of arguments", name);
    return false;
}

CLayerTileElement* TileSetterTarget(const char* name, RValue& result, int32_t argc, RValue* args)
{
    SetReal(result, -1);
    if (!QuotedCount(name, argc, 2)) return nullptr;
    int32_t id = KZGI32(args, 0);
    return TileOf(id);
}

CLayerTileElement* TileGetterTarget(const char* name, RValue& result, int32_t argc, RValue* args, double missing)
{
    SetReal(result, -1);
    if (!QuotedCount(name, argc, 1)) return nullptr;
    SetReal(result, missing);
    int32_t id = KZGI32(args, 0);
    return TileOf(id);
}

}  // namespace

// A missing layer is reported on the debug console only; the script goes on with -1.
ELEMENT_BUILTIN(F_LayerTileCreate)
{
    SetReal(result, -1);
    if (!Count("layer_tile_create", argc, 8)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        KZ_DEBUG_PRINTF("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // The arguments are read before the element is taken: a reading error then leaves nothing behind.
    const int32_t sprite = KZGI32(args, 3);
    const float x = KZGF(args, 1), y = KZGF(args, 2);
    const int32_t xo = KZGI32(args, 4), yo = KZGI32(args, 5), width = KZGI32(args, 6), height = KZGI32(args, 7);
    auto* e = static_cast<CLayerTileElement*>(LayerManager::TakeElement(kLayerElementTile));
    e->sprite_index = sprite;
    e->x = x;
    e->y = y;
    e->xo = xo;
    e->yo = yo;
    e->width = width;
    e->height = height;
    e->visible = true;
    SetReal(result, AddElement(room, layer, e));
}

ELEMENT_BUILTIN(F_LayerTileDestroy)
{
    SetReal(result, -1);
    if (!Count("layer_tile_destroy", argc, 1)) return;
    DestroyElement(args);
}

// One argument: any element of the target room with that id. Two: the layer's first element with
// that id, which must be a tile element.
ELEMENT_BUILTIN(F_LayerTileExists)
{
    SetReal(result, 0);
    if (argc != 1 && argc != 2) {
        VM_Error("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = LayerManager::GetTargetRoom();
    if (argc == 1) {
        int32_t id = KZGI32(args, 0);
        if (room && LayerManager::GetElementFromID(room, id)) SetReal(result, 1);
        return;
    }
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) return;
    SetReal(result, LayerHolds(layer, KZGI32(args, 1), kLayerElementTile) ? 1 : 0);
}

// Each value is stored as it is read, so a bad later value leaves the earlier ones stored.
ELEMENT_BUILTIN(F_LayerTileRegion)
{
    SetReal(result, -1);
    if (!Count("layer_tile_region", argc, 5)) return;
    int32_t id = KZGI32(args, 0);
    CLayerTileElement* e = TileOf(id);
    if (!e) return;
    e->xo = KZGI32(args, 1);
    e->yo = KZGI32(args, 2);
    e->width = KZGI32(args, 3);
    e->height = KZGI32(args, 4);
}

ELEMENT_BUILTIN(F_LayerTileGetRegion)
{
    SetReal(result, -1);
    if (!Count("layer_tile_get_region", argc, 1)) return;
    int32_t id = KZGI32(args, 0);
    CLayerTileElement* e = TileOf(id);
    if (!e) return;
    const double values[4] = {(double)e->xo, (double)e->yo, (double)e->width, (double)e->height};
    Array_MakeValue(&result, nullptr);
    for (int32_t i = 3; i >= 0; --i) RValue_SetReal(Array_ElementRef(&result, i), values[i]);
}

#define TILE_SETTER(fn, name, stmt)                                                         \
    ELEMENT_BUILTIN(fn)                                                                     \
    {                                                                                       \
        if (CLayerTileElement* e = TileSetterTarget(name, result, argc, args)) { stmt; } \
    }

TILE_SETTER(F_LayerTileChange, "layer_tile_change", e->sprite_index = KZGI32(args, 1))
TILE_SETTER(F_LayerTileX, "layer_tile_x", e->x = KZGF(args, 1))
TILE_SETTER(F_LayerTileY, "layer_tile_y", e->y = KZGF(args, 1))
TILE_SETTER(F_LayerTileXScale, "layer_tile_xscale", e->image_xscale = KZGF(args, 1))
TILE_SETTER(F_LayerTileYScale, "layer_tile_yscale", e->image_yscale = KZGF(args, 1))
TILE_SETTER(F_LayerTileBlend, "layer_tile_blend", e->image_blend = KZGI32(args, 1))
TILE_SETTER(F_LayerTileAlpha, "layer_tile_alpha", e->image_alpha = KZGF(args, 1))
// Any value other than 0 shows the tile (NaN included).
TILE_SETTER(F_LayerTileVisible, "layer_tile_visible", e->visible = KZGF(args, 1) != 0.0f)

#define TILE_GETTER(fn, name, missing, expr)                                                        \
    ELEMENT_BUILTIN(fn)                                                                             \
    {                                                                                               \
        if (CLayerTileElement* e = TileGetterTarget(name, result, argc, args, missing)) SetReal(result, expr); \
    }

TILE_GETTER(F_LayerTileGetSprite, "layer_tile_get_sprite", -1, e->sprite_index)
TILE_GETTER(F_LayerTileGetX, "layer_tile_get_x", 0, e->x)
TILE_GETTER(F_LayerTileGetY, "layer_tile_get_y", 0, e->y)
TILE_GETTER(F_LayerTileGetXScale, "layer_tile_get_xscale", 1, e->image_xscale)
TILE_GETTER(F_LayerTileGetYScale, "layer_tile_get_yscale", 1, e->image_yscale)
TILE_GETTER(F_LayerTileGetBlend, "layer_tile_get_blend", 0, (double)(uint32_t)e->image_blend)
TILE_GETTER(F_LayerTileGetAlpha, "layer_tile_get_alpha", 0, e->image_alpha)
TILE_GETTER(F_LayerTileGetVisible, "layer_tile_get_visible", 0, e->visible ? 1 : 0)
