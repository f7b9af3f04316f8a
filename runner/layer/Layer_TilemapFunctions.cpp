// Tile data words and tilemap element built-ins (the cells by index, the masks and sizes).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runner/background/Background.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Functions.h"
#include "runner/layer/Layer_ElementArgs.h"
#include "runner/room/Room_Class.h"
#include "runner/room/Room_View.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/variable/Variable_Instance.h"

// Edits packed tile words for scripts and reads, changes, creates and draws tilemap elements of
// the target room. Handlers store a result before they check the argument count, so an early
// return still leaves a defined value. Those that work on an existing map resolve it through
// TilemapArg, which unpacks the cells; tiles may still be null afterwards, so code that indexes it
// tests it first. The pixel handlers add PixelCell, which also needs the map's layer and tileset,
// and ClampedCell turns its answer into an index.
#define TILE_BUILTIN(name) \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, \
              [[maybe_unused]] RValue* args)

namespace {

// Marks a result as a tilemap reference. Failures carry the tag too, with -1 as the id.
constexpr int64_t kRefTagTilemap = 0x100000C;

using layer_args::Count;
using layer_args::SetRef;

// A boolean keeps its value as the real 1.0 or 0.0 in val, with the kind telling it apart from a
// number.
void SetBool(RValue& r, bool b)
{
    // The old value is released before the kind is overwritten; afterwards nothing would tell that
    // it held something to release.
    RValue_Free(&r);
    r.kind = VALUE_BOOL;
    r.val = b ? 1.0 : 0.0;
}

// The word of a tile data argument (a real made from the signed 32-bit word comes back).
uint32_t Word(RValue* args, int i) { return (uint32_t)KZGI32(args, i); }
// The word passes through a signed integer, so 0x80000000 comes back as -2147483648. Word casts
// such a value back to the same bits.
void WordResult(RValue& r, uint32_t w) { RValue_SetReal(&r, (double)(int32_t)w); }

// A tilemap element of the target room by id (number or tilemap reference), its cells unpacked.
CLayerTilemapElement* TilemapArg(RValue* args, int i, CLayer** layer = nullptr)
{
    // A null result covers no room, an unknown id and an element of another kind alike; callers
    // cannot tell these apart.
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return nullptr;
    CLayerElementBase* e = LayerManager::GetElementFromID(room, KZGI32(args, i), layer);
    // The kind is checked before the downcast, because ids are shared by elements of different
    // kinds.
    if (!e || e->type != kLayerElementTilemap) return nullptr;
    auto* t = static_cast<CLayerTilemapElement*>(e);
    // Cells the element does not own are unpacked before a caller can read or write them. An
    // element with null tiles passes through unchanged, so callers that index cells must test
    // tiles themselves.
    if (!t->ownsTiles && t->tiles) LayerManager::UnpackTilemapCells(t);
    return t;
}

// A layer argument of the target room: a string names the first layer matching ignoring case,
// anything else is a layer id or reference.
CLayer* TilemapLayerArg(CRoom* room, RValue* args, int i)
{
    // Without a room the argument is not read at all.
    if (!room) return nullptr;
    if (RValue_Kind(&args[i]) == VALUE_STRING) return LayerManager::GetLayerFromName(room, RValue_StringOrNull(&args[i]));
    return LayerManager::GetLayerFromID(room, KZGRef(args, i, kRefTagLayer, 0, nullptr, true));
}

}  // namespace

// ---- tile data words ----

TILE_BUILTIN(F_TileSetEmpty)
{
    RValue_SetReal(&result, -1);
    // Clears the index and keeps the other bits, so a mirrored tile stays mirrored with index 0,
    // which tile_get_empty reports as empty.
    if (Count("tile_set_empty", argc, 1)) WordResult(result, Word(args, 0) & ~kTileIndexMask);
}
// The old index bits are cleared before the new ones are merged in; without that, putting index 5
// over index 2 would give 7.
TILE_BUILTIN(F_TileSetIndex)
{
    RValue_SetReal(&result, -1);
    // The index is not masked: bits above 18 of it reach the word.
    if (Count("tile_set_index", argc, 2)) WordResult(result, (Word(args, 0) & ~kTileIndexMask) | Word(args, 1));
}
// Shared body of the mirror, flip and rotate setters. It returns a changed copy of the word; no
// map is touched.
static void SetBit(const char* name, RValue& result, int32_t argc, RValue* args, uint32_t bit)
{
    RValue_SetReal(&result, -1);
    if (!Count(name, argc, 2)) return;
    const uint32_t w = Word(args, 0);
    // The threshold is strict: 1 sets the bit, while 0.5, 0, a negative number and NaN clear it.
    WordResult(result, KZGF(args, 1) > 0.5f ? (w | bit) : (w & ~bit));
}
TILE_BUILTIN(F_TileSetMirror) { SetBit("tile_set_mirror", result, argc, args, kTileMirror); }
TILE_BUILTIN(F_TileSetFlip) { SetBit("tile_set_flip", result, argc, args, kTileFlip); }
TILE_BUILTIN(F_TileSetRotate) { SetBit("tile_set_rotate", result, argc, args, kTileRotate); }
// The result is brought down to 1 or 0, so scripts do not see the position of the bit.
static void GetBit(const char* name, RValue& result, int32_t argc, RValue* args, uint32_t bit)
{
    RValue_SetReal(&result, -1);
    if (Count(name, argc, 1)) RValue_SetReal(&result, (Word(args, 0) & bit) ? 1 : 0);
}
// Emptiness depends on the index alone: a word with index 0 and the flip bit set still counts as
// empty.
TILE_BUILTIN(F_TileGetEmpty)
{
    RValue_SetReal(&result, -1);
    if (Count("tile_get_empty", argc, 1)) RValue_SetReal(&result, (Word(args, 0) & kTileIndexMask) == 0 ? 1 : 0);
}
// The masked word is unsigned, so a valid answer is not negative and -1 is left to mean a wrong
// argument count.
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
    // Set up front so that a wrong count, a missing layer and a layer without a tilemap all return
    // a reference with id -1.
    SetRef(result, kRefTagTilemap, -1);
    if (!Count("layer_tilemap_get_id", argc, 1)) return;
    CLayer* l = TilemapLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The tilemap nearest the tail of the list.
    for (CLayerElementBase* e = l->elements.last; e; e = e->prev)
        if (e->type == kLayerElementTilemap) {
            // This element is found by walking the layer and not through TilemapArg, so the
            // unpacking is repeated here.
            auto* t = static_cast<CLayerTilemapElement*>(e);
            if (!t->ownsTiles && t->tiles) LayerManager::UnpackTilemapCells(t);
            SetRef(result, kRefTagTilemap, e->id);
            return;
        }
}

// Returns the stored word without applying any mask. A cell outside the map gives -1 with no
// message.
TILE_BUILTIN(F_TilemapGet)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get", argc, 3)) return;
    CLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) {
        KZ_DEBUG_PRINTF("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    // A map without cells is a script error here, while an unknown map is just a debug note. A 0
    // by 0 map from layer_tilemap_create has null tiles and ends here too.
    if (!t->tiles) {
        VM_Error("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t x = KZGI32(args, 1), y = KZGI32(args, 2);
    // The range check must come before the index is formed, since a negative coordinate cast to
    // size_t becomes enormous.
    if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    // Cells lie row after row: in a map 10 wide, x 3 and y 2 give 2 * 10 + 3 = 23. The word is
    // returned unsigned, so a set top bit gives a large positive number, unlike WordResult.
    RValue_SetReal(&result, t->tiles[size_t(y) * size_t(t->width) + size_t(x)]);
}

// Returns a boolean, true just when the cell was written; every refusal leaves false.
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
    // Unlike tilemap_get, a map without cells is no script error here, so scripts can write to an
    // empty map and get false.
    if (!t->tiles || t->width <= 0 || t->height <= 0) {
        KZ_DEBUG_PRINTF("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // The data word comes before the coordinates in the argument list.
    const uint32_t data = Word(args, 1);
    const int32_t x = KZGI32(args, 2), y = KZGI32(args, 3);
    if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    const CBackground* b = Background_GetByIndex(t->tileset_index);
    // The index is compared as it stands after both masks. With a map mask of 0xFF and all bits in
    // the global mask, index 300 counts as 44 and fits a set of 100 tiles. A negative tile count
    // is raised to 0 first, because as an unsigned number it would let nearly any index through.
    // With no tileset found, the check is skipped.
    if (b && ((t->data_mask & Layer_GetGlobalTileMask() & data) & kTileIndexMask) >= uint32_t(std::max(b->tile_count, 0))) {
        KZ_DEBUG_PRINTF("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // The unmasked word is stored, so bits hidden by a mask are kept and show again if the mask is
    // widened.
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

// Changes the mask without touching the cells. Later writes are range checked under the new mask,
// but words already stored are not checked again. The result is -1 even on success.
TILE_BUILTIN(F_TilemapSetMask)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_set_mask", argc, 2)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0))
        t->data_mask = KZGU32(args, 1);
    else
        KZ_DEBUG_PRINTF("tilemap_set_mask() - couldn't find specified tilemap\n");
}

// The mask is stored before the count is checked, so a call with extra arguments reports an error
// and still holds the mask.
TILE_BUILTIN(F_TilemapGetGlobalMask)
{
    RValue_SetReal(&result, Layer_GetGlobalTileMask());
    Count("tilemap_get_global_mask", argc, 0);
}

// One mask shared by all maps; the write checks combine it with the map's own mask. The result is
// -1 on success too.
TILE_BUILTIN(F_TilemapSetGlobalMask)
{
    RValue_SetReal(&result, -1);
    if (Count("tilemap_set_global_mask", argc, 1)) Layer_SetGlobalTileMask(KZGU32(args, 0));
}

// One body for the integer fields, chosen at compile time by a member pointer. A missing map gives
// -1 without a message.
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

// Moves the map relative to its layer, as PixelCell adds the layer's offset on top. The result is
// -1 whether or not a map was found.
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
// Returns the map's own position, so the layer's offset must be added to get the place where pixel
// lookups expect it.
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

// ---- creating and removing tilemap elements ----

TILE_BUILTIN(F_LayerTilemapCreate)
{
    // On any failure the script receives a tilemap reference with id -1, not a plain number.
    SetRef(result, kRefTagTilemap, -1);
    if (!Count("layer_tilemap_create", argc, 6)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* l = TilemapLayerArg(room, args, 0);
    // A missing layer is a script error here, whereas layer_tilemap_get_id merely notes it on the
    // debug console.
    if (!l) {
        VM_Error("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // The arguments are read before the element is taken: a reading error then leaves nothing behind.
    const int32_t tileset = KZGI32(args, 3);
    // The position arguments come before the tileset and the size in the call: layer, x, y,
    // tileset, width, height.
    const float x = KZGF(args, 1), y = KZGF(args, 2);
    // The cell count is formed in 64 bits; a negative side counts as 0 and a map whose cells cannot
    // be addressed gets none (an element without cells, as a 0 by 0 map).
    int32_t w = std::max(KZGI32(args, 4), 0), h = std::max(KZGI32(args, 5), 0);
    // The kind passed here must match the cast, since it decides which element type is handed out.
    auto* t = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    if (!t) return;
    t->tileset_index = tileset;
    t->x = x;
    t->y = y;
    const int64_t cells = int64_t(w) * int64_t(h);
    t->tiles = nullptr;
    // The limit is 536870911 cells, which keeps the size in bytes below 2^31. A 30000 by 30000 map
    // asks for 900000000 and gets none. calloc zeroes the cells, so a new map starts with index 0
    // everywhere, the empty tile.
    if (cells > 0 && cells <= int64_t(INT32_MAX) / 4)
        t->tiles = static_cast<uint32_t*>(calloc(size_t(cells), sizeof(uint32_t)));
    // Reached when the limit is exceeded or the allocation fails. The sides must drop to 0 with
    // it, or the bounds checks would admit cells that do not exist.
    if (!t->tiles && cells > 0) w = h = 0;
    // Marks the fresh cells as the element's own, so TilemapArg does not try to unpack them.
    t->ownsTiles = t->tiles != nullptr;
    t->width = w;
    t->height = h;
    // The id exists once the element has been added, so the result is set after this call. The
    // last argument tells whether the target room is the running one.
    const int32_t id = LayerManager::AddNewElement(room, l, t, room == g_RunRoom);
    SetRef(result, kRefTagTilemap, id);
}

// The result stays -1 whether or not something was removed.
TILE_BUILTIN(F_LayerTilemapDestroy)
{
    RValue_SetReal(&result, -1);
    if (!Count("layer_tilemap_destroy", argc, 1)) return;
    // Any kind of element with that id goes, and a dynamic layer left empty with it.
    if (CRoom* room = LayerManager::GetTargetRoom()) LayerManager::RemoveElement(room, KZGI32(args, 0), true, false);
}

// Looks in the given layer alone: a tilemap with this id on another layer gives 0.
TILE_BUILTIN(F_LayerTilemapExists)
{
    RValue_SetReal(&result, 0);
    if (!Count("layer_tilemap_exists", argc, 2)) return;
    CLayer* l = TilemapLayerArg(LayerManager::GetTargetRoom(), args, 0);
    if (!l) {
        KZ_DEBUG_PRINTF("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    const int32_t id = KZGI32(args, 1);
    // The first element with the id decides, so one of another kind ends the search with 0.
    for (CLayerElementBase* e = l->elements.first; e; e = e->next)
        if (e->id == id) {
            RValue_SetReal(&result, e->type == kLayerElementTilemap ? 1 : 0);
            return;
        }
}

// ---- cells by pixel ----

namespace {

// PixelCell tests just for Set, which adds a newline to its error texts; the other values share
// one behaviour.
enum class PixelQuery { Get, Set, CellX, CellY };

// The tilemap at pixel (x, y) of the room: the cell's column and row (unclamped), or false when the
// pixel lies outside the map or the map is unusable (after the built-in's own report).
bool PixelCell(const char* name, PixelQuery q, RValue* args, int xi, CLayerTilemapElement** outMap, int32_t* col,
               int32_t* row)
{
    // The layer is needed for its offset. If the lookup leaves it null, the element's own layer
    // pointer is used instead.
    CLayer* layer = nullptr;
    CLayerTilemapElement* t = TilemapArg(args, 0, &layer);
    if (t && !layer) layer = t->layer;
    if (!t || !layer) {
        KZ_DEBUG_PRINTF("%s() - couldn't find specified tilemap\n", name);
        return false;
    }
    const char* end = q == PixelQuery::Set ? "\n" : "";
    if (!t->tiles) {
        VM_Error("%s() - tilemap element corrupted%s", name, end);
        return false;
    }
    // Callers rely on this test: once PixelCell returns true, the tileset is known to exist.
    const CBackground* b = Background_GetByIndex(t->tileset_index);
    if (!b) {
        VM_Error("%s() - could not find tileset for this map%s", name, end);
        return false;
    }
    // A set without a tile size (a version-1 record) has no cells to hit.
    if (b->tile_width <= 0 || b->tile_height <= 0) return false;
    // The map's top left corner in the room is its own position plus the layer's offset.
    const float ox = t->x + layer->xoffset, oy = t->y + layer->yoffset;
    // The size in pixels is multiplied as floats, so a large map cannot overflow an integer.
    const float pw = float(b->tile_width) * float(t->width), ph = float(b->tile_height) * float(t->height);
    // xi is the argument that holds the pixel's x, with y right after it: 1 for the readers, 2 for
    // the setter, whose data word comes first.
    const float dx = KZGF(args, xi) - ox, dy = KZGF(args, xi + 1) - oy;
    // The negated comparisons also reject NaN, which would otherwise reach the integer casts.
    // Right and bottom edges are exclusive: with 10 columns of 16 pixels, 159 falls in column 9
    // and 160 is outside.
    if (!(dx >= 0) || dx >= pw || !(dy >= 0) || dy >= ph) return false;
    *col = int32_t(std::floor((1.0f / float(b->tile_width)) * dx));
    *row = int32_t(std::floor((1.0f / float(b->tile_height)) * dy));
    *outMap = t;
    return true;
}

// Multiplying by a rounded reciprocal can land a pixel near the far edge one column or row too
// far, so the cell is pulled back into the map. The map must be at least 1 by 1; PixelCell ensures
// that, as no pixel lies inside a map of zero size.
size_t ClampedCell(const CLayerTilemapElement* t, int32_t col, int32_t row)
{
    col = std::clamp(col, 0, t->width - 1);
    row = std::clamp(row, 0, t->height - 1);
    return size_t(row) * size_t(t->width) + size_t(col);
}

}  // namespace

// A pixel outside the map gives -1 without a message; a hit returns the whole unsigned word.
TILE_BUILTIN(F_TilemapGetAtPixel)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_at_pixel", argc, 3)) return;
    CLayerTilemapElement* t;
    int32_t col, row;
    if (PixelCell("tilemap_get_at_pixel", PixelQuery::Get, args, 1, &t, &col, &row))
        RValue_SetReal(&result, t->tiles[ClampedCell(t, col, row)]);
}

TILE_BUILTIN(F_TilemapSetAtPixel)
{
    SetBool(result, false);
    if (!Count("tilemap_set_at_pixel", argc, 4)) return;
    CLayerTilemapElement* t;
    int32_t col, row;
    if (!PixelCell("tilemap_set_at_pixel", PixelQuery::Set, args, 2, &t, &col, &row)) return;
    const uint32_t data = Word(args, 1);
    const CBackground* b = Background_GetByIndex(t->tileset_index);
    // The same masked comparison as in tilemap_set, but without a null test, as PixelCell has
    // already refused a map with no tileset.
    if (((t->data_mask & Layer_GetGlobalTileMask() & data) & kTileIndexMask) >= uint32_t(std::max(b->tile_count, 0))) {
        KZ_DEBUG_PRINTF("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    t->tiles[ClampedCell(t, col, row)] = data;
    SetBool(result, true);
}

// Returns the column before clamping, while the cell readers and writers use the clamped one.
TILE_BUILTIN(F_TilemapGetCellXAtPixel)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_cell_x_at_pixel", argc, 3)) return;
    CLayerTilemapElement* t;
    int32_t col, row;
    if (PixelCell("tilemap_get_cell_x_at_pixel", PixelQuery::CellX, args, 1, &t, &col, &row))
        RValue_SetReal(&result, col);
}

TILE_BUILTIN(F_TilemapGetCellYAtPixel)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_cell_y_at_pixel", argc, 3)) return;
    CLayerTilemapElement* t;
    int32_t col, row;
    if (PixelCell("tilemap_get_cell_y_at_pixel", PixelQuery::CellY, args, 1, &t, &col, &row))
        RValue_SetReal(&result, row);
}

// ---- whole maps ----

TILE_BUILTIN(F_TilemapClear)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_clear", argc, 2)) return;
    CLayer* layer = nullptr;
    CLayerTilemapElement* t = TilemapArg(args, 0, &layer);
    // A map that belongs to no layer is left alone silently, although the layer is not used for
    // the fill.
    if (!t || !(layer ? layer : t->layer)) return;
    if (!t->tiles) {
        VM_Error("tilemap_clear() - tilemap element corrupted");
        return;
    }
    const uint32_t data = Word(args, 1);
    // Fills with the word as given: neither the masks nor the tile count are consulted, unlike
    // tilemap_set.
    std::fill(t->tiles, t->tiles + size_t(t->width) * size_t(t->height), data);
}

TILE_BUILTIN(F_TilemapGetFrame)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_get_frame", argc, 1)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0))
        RValue_SetReal(&result, t->frame);
    else
        KZ_DEBUG_PRINTF("tilemap_get_frame() - couldn't find specified tilemap\n");
}

TILE_BUILTIN(F_TilemapTileset)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_tileset", argc, 2)) return;
    // Not validated: drawing and the pixel built-ins report a missing set later.
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) t->tileset_index = KZGI32(args, 1);
}

// Sizes belong to the tileset and not the map, so a map that names no existing set raises an
// error, while a missing map quietly gives -1.
static void TileSize(const char* name, bool height, RValue& result, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1);
    if (!Count(name, argc, 1)) return;
    CLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) return;
    const CBackground* b = Background_GetByIndex(t->tileset_index);
    if (!b) {
        VM_Error("%s() - could not find tileset for this map", name);
        return;
    }
    RValue_SetReal(&result, height ? b->tile_height : b->tile_width);
}
TILE_BUILTIN(F_TilemapGetTileWidth) { TileSize("tilemap_get_tile_width", false, result, argc, args); }
TILE_BUILTIN(F_TilemapGetTileHeight) { TileSize("tilemap_get_tile_height", true, result, argc, args); }

// The current height is passed along unchanged, so this call alters one side at a time.
TILE_BUILTIN(F_TilemapSetWidth)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_set_width", argc, 2)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) LayerManager::ResizeTilemap(t, KZGI32(args, 1), t->height);
}
TILE_BUILTIN(F_TilemapSetHeight)
{
    RValue_SetReal(&result, -1);
    if (!Count("tilemap_set_height", argc, 2)) return;
    if (CLayerTilemapElement* t = TilemapArg(args, 0)) LayerManager::ResizeTilemap(t, t->width, KZGI32(args, 1));
}

// ---- drawing from a draw event ----

TILE_BUILTIN(F_DrawTilemap)
{
    RValue_SetReal(&result, -1);
    if (!Count("draw_tilemap", argc, 3)) return;
    CLayerTilemapElement* t = TilemapArg(args, 0);
    if (!t) {
        KZ_DEBUG_PRINTF("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    if (!t->tiles) {
        VM_Error("draw_tilemap() - tilemap element corrupted");
        return;
    }
    // A forced layer depth wins and is used as it is; otherwise the current draw depth is clamped
    // first.
    const float z = Layer_IsDepthForced() ? Layer_GetForcedDepth() : Graphics_ClampDepthF(g_GraphicsDrawDepth);
    float cull[4];
    Graphics_GetCullRect(cull);
    // At the given origin, without the layer's offset.
    Tileset_DrawTilemap(cull, t, KZGF(args, 1), KZGF(args, 2), z);
}

// Written out without TILE_BUILTIN because it needs the calling instance for the depth. It draws
// one tile straight from a tileset, with no map involved.
void F_DrawTile(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1);
    if (!Count("draw_tile", argc, 5)) return;
    const int32_t set = KZGI32(args, 0);
    const CBackground* b = Background_GetByIndex(set);
    if (!b) {
        KZ_DEBUG_PRINTF("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t data = Word(args, 1);
    // No masks apply here, as there is no map: the raw index must be below the tile count, and a
    // negative count admits nothing.
    if ((data & kTileIndexMask) >= uint32_t(std::max(b->tile_count, 0))) {
        KZ_DEBUG_PRINTF("draw_tile() - tile index outside tile set count\n");
        return;
    }
    float z;
    // The depth comes from the forced layer depth, else from the caller if it is a real instance,
    // else from the current draw depth.
    if (Layer_IsDepthForced())
        z = Layer_GetForcedDepth();
    else
        z = Graphics_ClampDepthF(self && self->objectKind == OBJECT_KIND_INSTANCE ? self->GetDepth()
                                                                                  : g_GraphicsDrawDepth);
    float cull[4];
    Graphics_GetCullRect(cull);
    Tileset_DrawTile(cull, set, data, KZGI32(args, 2), KZGF(args, 3), KZGF(args, 4), z);
}
