/*
 * Looks up a tile set from a script argument and returns its name, or a new struct holding its
 * sizes, its texture and its tile animations. The struct carries a nested one that has an array of
 * shown tiles for each animated tile, keyed by the tile's number as text. A helper decides from
 * the frame table which tiles are animated and how many of their entries count.
 */
#include "runner/function/Function_TilesetInfo.h"

#include <cstdio>

#include "runner/background/Background.h"
#include "runner/gc/ScriptArray.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {

constexpr int64_t kRefTagTileSet = 0x100000D;
constexpr uint32_t kTilesetInfoMember = 7;

int32_t TilesetIndex(const RValue* args) { return KZGRef(args, 0, kRefTagTileSet, 0, nullptr, true, true); }

// The animation entries of tile i up to the first 0 (at most frame_count); none when the tile is
// not animated: its first entry is 0, or every entry shown is the tile itself.
int32_t AnimatedFrames(const CBackground& set, int32_t i)
{
    // The table holds frame_count entries in a row for each tile. Widening before the
    // multiplication keeps large sets from overflowing 32 bits.
    const uint64_t row = uint64_t(i) * uint64_t(set.frame_count);
    int32_t n = 0;
    bool other = false;
    for (; n < set.frame_count; ++n) {
        const uint32_t shown = set.FrameEntry(row + uint64_t(n));
        if (shown == 0) break;
        if (shown != uint32_t(i)) other = true;
    }
    // With frame_count 4, tile 5 showing 5, 6, 0, 0 gives 2. Showing 5, 5, 5, 5 gives 0, because
    // it never changes.
    return other ? n : 0;
}

} // namespace

void F_tileset_get_name(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(&result, Background_GetName(TilesetIndex(args)));
}

void F_tileset_get_info(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CBackground* set = Background_GetByIndex(TilesetIndex(args));
    RValue_Free(&result);
    if (!set) {
        // An unknown tile set is no script error; the result is simply unset.
        RValue_InitUnset(&result);
        return;
    }
    KZObjectBase* s = Struct_NewPlain();
    RValue_InitObject(&result, s);
    s->AddReal("width", set->width, kTilesetInfoMember);
    s->AddReal("height", set->height, kTilesetInfoMember);
    // The page passes through a signed 16-bit type, so 0xFFFF is reported as -1.
    s->AddReal("texture", set->entry ? double(int16_t(set->entry->page)) : double(set->texture), kTilesetInfoMember);
    s->AddReal("tile_width", set->tile_width, kTilesetInfoMember);
    s->AddReal("tile_height", set->tile_height, kTilesetInfoMember);
    s->AddReal("tile_horizontal_separator", set->tile_horizontal_separator, kTilesetInfoMember);
    s->AddReal("tile_vertical_separator", set->tile_vertical_separator, kTilesetInfoMember);
    s->AddReal("tile_columns", set->tile_columns, kTilesetInfoMember);
    s->AddReal("tile_count", set->tile_count, kTilesetInfoMember);
    s->AddReal("frame_count", set->frame_count, kTilesetInfoMember);
    s->AddReal("frame_length_ms", double(set->frameLength) / 1000.0, kTilesetInfoMember);
    KZObjectBase* frames = Struct_NewPlain();
    RValue framesValue;
    RValue_InitObject(&framesValue, frames);
    // Attached while still empty, so the member exists even for a set without animations. The loop
    // below goes on filling the same struct through its pointer.
    s->AddValue("frames", &framesValue, kTilesetInfoMember);
    if (!set->frames || set->frame_count <= 0) return;
    for (int32_t i = 0; i < set->tile_count; ++i) {
        const int32_t n = AnimatedFrames(*set, i);
        // A tile that is not animated gets no key at all.
        if (n == 0) continue;
        const uint64_t row = uint64_t(i) * uint64_t(set->frame_count);
        RValue array;
        Array_MakeValue(&array, nullptr);
        for (int32_t k = n; k-- > 0;) {
            RValue v;
            RValue_SetReal(&v, double(set->FrameEntry(row + uint64_t(k))));
            Array_StoreElement(&array, &v, nullptr, k);
        }
        char key[16];
        // Sixteen bytes hold any 32-bit number: at most 11 characters and the terminator.
        std::snprintf(key, sizeof key, "%d", i);
        frames->AddValue(key, &array, kTilesetInfoMember);
        RValue_Free(&array);
    }
}
