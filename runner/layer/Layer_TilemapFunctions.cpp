// Tile data words and tilemap element built-ins (the cells by index, the masks and sizes).
#include <cmath>

#include "runner/background/Background.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Functions.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"

#define TILE_BUILTIN(name) \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, \
              [[maybe_unused]] RValue* args)

namespace {

constexpr int64_t kRefTagTilemap = 0x100000C;

void SetRef(RValue& r, int64_t tag, int32_t index)
{
    RValue_Free(&r);
    r.flags = 0;
    r.kind = VALUE_REF;
    r.v64 = (int64_t)(((uint64_t)tag << 32) | (uint64_t)(uint32_t)index);
}

void SetBool(RValue& r, bool b)
{
    RValue_Free(&r);
    r.kind = VALUE_BOOL;
    r.val = b ? 1.0 : 0.0;
}

bool Count(const char* name, int32_t argc, int32_t want)
{
    if (argc == want) return true;
    VM_Error("%s() - wrong number of arguments", name);
    return false;
}

// The word of a tile data argument (a real made from the signed 32-bit word comes back).
uint32_t Word(RValue* args, int i) { return (uint32_t)KZGI32(args, i); }
void WordResult(RValue& r, uint32_t w) { RValue_SetReal(&r, (double)(int32_t)w); }

// A tilemap element of the target room by id (number or tilemap reference), its cells unpacked.
CLayerTilemapElement* TilemapArg(RValue* args, int i, CLayer** layer = nullptr)
{
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return nullptr;
    CLayerElementBase* e = LayerManager::GetElementFromID(room, KZGI32(args, i), layer);
    if (!e || e->type != kLayerElementTilemap) return nullptr;
    auto* t = static_cast<CLayerTilemapElement*>(e);
    if (!t->ownsTiles && t->tiles) LayerManager::UnpackTilemapCells(t);
    return t;
}

}  // namespace

// ---- tile data words ----

TILE_BUILTIN(F_TileSetEmpty)
{
    RValue_SetReal(&result, -1);
    if (Count("tile_set_empty", argc, 1)) WordResult(result, Word(args, 0) & ~kTileIndexMask);
}
TILE_BUILTIN(F_TileSetIndex)
{
    RValue_SetReal(&result, -1);
    // The index is not masked: bits above 18 of it reach the word.
    if (Count("tile_set_index", argc, 2)) WordResult(result, (Word(args, 0) & ~kTileIndexMask) | Word(args, 1));
}
static void SetBit(const char* name, RValue& result, int32_t argc, RValue* args, uint32_t bit)
{
    RValue_SetReal(&result, -1);
    if (!Count(name, argc, 2)) return;
    const uint32_t w = Word(args, 0);
    WordResult(result, KZGF(args, 1) > 0.5f ? (w | bit) : (w & ~bit));
}
TILE_BUILTIN(F_TileSetMirror) { SetBit("tile_set_mirror", result, argc, args, kTileMirror); }
TILE_BUILTIN(F_TileSetFlip) { SetBit("tile_set_flip", result, argc, args, kTileFlip); }
TILE_BUILTIN(F_TileSetRotate) { SetBit("tile_set_rotate", result, argc, args, kTileRotate); }
static void GetBit(const char* name, RValue& result, int32_t argc, RValue* args, uint32_t bit)
{
    RValue_SetReal(&result, -1);
    if (Count(name, argc, 1)) RValue_SetReal(&result, (Word(args, 0) & bit) ? 1 : 0);
}
TILE_BUILTIN(F_TileGetEmpty)
{
    RValue_SetReal(&result, -1);
    if (Count("tile_get_empty", argc, 1)) RValue_SetReal(&result, (Word(args, 0) & kTileIndexMask) == 0 ? 1 : 0);
}
TILE_BUILTIN(F_TileGetIndex)
{
    RValue_SetReal(&result, -1);
    if (Count("tile_get_index", argc, 1)) RValue_SetReal(&result, Word(args, 0) & kTileIndexMask);
}
TILE_BUILTIN(F_TileGetMirror) { GetBit("tile_get_mirror", result, argc, args, kTileMirror); }
TILE_BUILTIN(F_TileGetFlip) { GetBit("tile_get_flip", result, argc, args, kTileFlip); }
TILE_BUILTIN(F_TileGetRotate) { GetBit("tile_get_rotate", result, argc, args, kTileRotate); }

// ---- tilemap elements ----

TILE_BUILTIN(F_LayerTilemapGetId)
{
    SetRef(result, kRefTagTilemap, -1);
    if (!Count("layer_tilemap_get_id", argc, 1)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* l = room ? (RValue_Kind(&args[0]) == VALUE_STRING
                            ? LayerManager::GetLayerFromName(room, RValue_StringOrNull(&args[0]))
                            : LayerManager::GetLayerFromID(room, KZGI32(args, 0)))
                     : nullptr;
    if (!l) {
        KZ_DEBUG_PRINTF("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The tilemap nearest the tail of the list.
    for (CLayerElementBase* e = l->elements.last; e; e = e->prev)
        if (e->type == kLayerElementTilemap) {
            auto* t = static_cast<CLayerTilemapElement*>(e);
            if (!t->ownsTiles && t->tiles) LayerManager::UnpackTilemapCells(t);
            SetRef(result, kRefTagTilemap, e->id);
            return;
        }
}

TILE_BUILTIN(F_TilemapGet)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get", argc, 3)) return;
    CLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) {
        KZ_DEBUG_PRINTF("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (!t->tiles) {
        VM_Error("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t x = KZGI32(args, 1), y = KZGI32(args, 2);
    if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    RValue_SetReal(&result, t->tiles[size_t(y) * size_t(t->width) + size_t(x)]);
}

TILE_BUILTIN(F_TilemapSet)
{
    SetBool(result, false);
    if (argc != 4) {
        VM_Error("tilemap_set() - wrong number of arguments\n");
        return;
    }
    CLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) {
        KZ_DEBUG_PRINTF("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    if (!t->tiles || t->width <= 0 || t->height <= 0) {
        KZ_DEBUG_PRINTF("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const uint32_t data = Word(args, 1);
    const int32_t x = KZGI32(args, 2), y = KZGI32(args, 3);
    if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    const CBackground* b = Background_GetByIndex(t->tileset_index);
    if (b && ((t->data_mask & Layer_GetGlobalTileMask() & data) & kTileIndexMask) >= uint32_t(std::max(b->tile_count, 0))) {
        KZ_DEBUG_PRINTF("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    t->tiles[size_t(y) * size_t(t->width) + size_t(x)] = data;
    SetBool(result, true);
}

TILE_BUILTIN(F_TilemapGetMask)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_mask", argc, 1)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0))
        RValue_SetReal(&result, t->data_mask);
    else
        KZ_DEBUG_PRINTF("tilemap_get_mask() - couldn't find specified tilemap\n");
}

TILE_BUILTIN(F_TilemapSetMask)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_set_mask", argc, 2)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0))
        t->data_mask = KZGU32(args, 1);
    else
        KZ_DEBUG_PRINTF("tilemap_set_mask() - couldn't find specified tilemap\n");
}

TILE_BUILTIN(F_TilemapGetGlobalMask)
{
    RValue_SetReal(&result, Layer_GetGlobalTileMask());
    Count("tilemap_get_global_mask", argc, 0);
}

TILE_BUILTIN(F_TilemapSetGlobalMask)
{
    RValue_SetReal(&result, -1);
    if (Count("tilemap_set_global_mask", argc, 1)) Layer_SetGlobalTileMask(KZGU32(args, 0));
}

template <int32_t CLayerTilemapElement::*Field>
static void TilemapInt(const char* name, RValue& result, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1);
    if (!Count(name, argc, 1)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) RValue_SetReal(&result, t->*Field);
}
TILE_BUILTIN(F_TilemapGetTileset) { TilemapInt<&CLayerTilemapElement::tileset_index>("tilemap_get_tileset", result, argc, args); }
TILE_BUILTIN(F_TilemapGetWidth) { TilemapInt<&CLayerTilemapElement::width>("tilemap_get_width", result, argc, args); }
TILE_BUILTIN(F_TilemapGetHeight) { TilemapInt<&CLayerTilemapElement::height>("tilemap_get_height", result, argc, args); }

TILE_BUILTIN(F_TilemapX)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_x", argc, 2)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) t->x = KZGF(args, 1);
}
TILE_BUILTIN(F_TilemapY)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_y", argc, 2)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) t->y = KZGF(args, 1);
}
TILE_BUILTIN(F_TilemapGetX)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_x", argc, 1)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) RValue_SetReal(&result, t->x);
}
TILE_BUILTIN(F_TilemapGetY)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_y", argc, 1)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) RValue_SetReal(&result, t->y);
}
