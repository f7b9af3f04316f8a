// The tile set table, the BGND reader, and the drawing of tilemaps and single tiles.
#include "runner/background/Background.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "runner/datafile/DataImage.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_View.h"
#include "runner/run/RunModules.h"
#include "runner/run/Console.h"

namespace {

// Slot k of this table is tile set index k, null where the chunk gave a zero offset. The table
// owns its records, and s_names runs parallel to it, so the two are filled and cleared together.
std::vector<CBackground*> s_sets;
std::vector<std::string> s_names;
// Both paths of tilemap drawing count here; single tiles from Tileset_DrawTile do not.
int64_t s_emitted = 0;

// Whether [p, p + length) lies inside the chunk's body.
bool InChunk(const CChunk& chunk, const uint8_t* p, uint64_t length)
{
    // The sum is formed in 64 bits so that a huge length cannot wrap round to a small one. The
    // largest frame table, two 31-bit counts times four bytes, is 2^64 - 2^34 + 4, which still
    // leaves room for a 32-bit offset.
    return p && p >= chunk.data && (uint64_t)(p - chunk.data) + length <= chunk.size;
}

// How a set's image is reached for the fast path: the texture and the texel rectangle of the
// image on it, with the texel scale of one image pixel.
struct TileTexture {
    GPUTexture* texture = nullptr;
    float u0 = 0, v0 = 0;    // image origin in texture coordinates
    float du = 0, dv = 0;    // one image pixel in texture coordinates
};

// The fast path needs a loaded page and an entry that is not cropped; false sends drawing to the
// slow path (DrawPart per cell).
bool FastTexture(const CBackground* b, TileTexture* out, bool* nothing)
{
    *nothing = false;
    const TexturePageEntry* e = b->entry;
    if (!e) {
        // Without a page entry the set's own texture is the only source, so a missing one sets
        // `nothing` and the caller draws no tile at all, not even by the slow path.
        if (b->texture < 0) {
            *nothing = true;
            return false;
        }
        TextureRecord* r = Texture_Resolve(b->texture, false, false, false, true);
        if (!r || !r->texture) {
            *nothing = true;
            return false;
        }
        out->texture = r->texture;
        // The image starts at the texture's origin here, so u0 and v0 keep their zero defaults.
        out->du = r->texelWidth;
        out->dv = r->texelHeight;
        return true;
    }
    // A cropped entry stores only part of the frame, so one linear step from image pixel to texel
    // would not hold for it. The size test also keeps the divisions below from dividing by zero.
    const bool cropped = e->drawX != 0 || e->drawY != 0 || e->drawW != e->frameW || e->drawH != e->frameH;
    if (cropped || e->frameW <= 0 || e->frameH <= 0) return false;
    TextureRecord* r = Texture_Resolve(e->page, false, false, false, true);
    // `nothing` stays false here, so an entry whose page does not resolve still goes to the slow
    // path, unlike a set's own texture above.
    if (!r || !r->texture) return false;
    out->texture = r->texture;
    // One image pixel may cover more or less than one texel: a 1024-pixel frame stored 512 texels
    // wide steps half a texel per pixel.
    out->du = r->texelWidth * float(e->srcW) / float(e->frameW);
    out->dv = r->texelHeight * float(e->srcH) / float(e->frameH);
    out->u0 = float(e->srcX) * r->texelWidth;
    out->v0 = float(e->srcY) * r->texelHeight;
    return true;
}

// The four texture corners of an image tile with the cell's mirror, flip and rotate applied:
// top-left, top-right, bottom-left, bottom-right of the quad.
void TileUV(const CBackground* b, const TileTexture& t, uint32_t frame, uint32_t cell, float u[4], float v[4])
{
    // `frame` is the image tile number taken from the frame table, not an animation frame. It
    // splits into column and row of the picture; CanDraw has already ruled out zero columns.
    const float col = float(frame % uint32_t(b->tile_columns)), row = float(frame / uint32_t(b->tile_columns));
    const float sepX = float(b->tile_horizontal_separator), sepY = float(b->tile_vertical_separator);
    // Each tile has a separator on both of its sides, so the pitch is the width plus two
    // separators. With 32-pixel tiles, separator 2 and 8 columns, image tile 10 is column 2 of row
    // 1 and starts at pixel 2 * 36 + 2 = 74.
    float lu = t.u0 + (col * (2 * sepX + float(b->tile_width)) + sepX) * t.du;
    float ru = lu + float(b->tile_width) * t.du;
    float tv = t.v0 + (row * (2 * sepY + float(b->tile_height)) + sepY) * t.dv;
    float bv = tv + float(b->tile_height) * t.dv;
    // Mirror and flip swap the image's edges before the quarter turn, so on a rotated cell they
    // act along the image's own axes. SlowTile composes them in the same order, and the two must
    // agree.
    if (cell & kTileMirror) std::swap(lu, ru);
    if (cell & kTileFlip) std::swap(tv, bv);
    if (cell & kTileRotate) {
        // A quarter turn clockwise: the quad's top-left shows the image's bottom-left.
        u[0] = lu, v[0] = bv;
        u[1] = lu, v[1] = tv;
        u[2] = ru, v[2] = bv;
        u[3] = ru, v[3] = tv;
    } else {
        u[0] = lu, v[0] = tv;
        u[1] = ru, v[1] = tv;
        u[2] = lu, v[2] = bv;
        u[3] = ru, v[3] = bv;
    }
}

void EmitQuad(VertexPosColourTex* v, float x, float y, float w, float h, float z, const uint32_t col[4],
              const float u[4], const float tv[4])
{
    // The corner arrays differ in order: u and tv run top-left, top-right, bottom-left,
    // bottom-right, while col goes round the quad, so bottom-left takes col[3] and bottom-right
    // col[2].
    const VertexPosColourTex tl{u[0], tv[0], col[0], x, y, z}, tr{u[1], tv[1], col[1], x + w, y, z},
        bl{u[2], tv[2], col[3], x, y + h, z}, br{u[3], tv[3], col[2], x + w, y + h, z};
    // Two triangles share the edge from bottom-left to top-right; the caller must have room for
    // six vertices.
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = bl;
    v[4] = tr;
    v[5] = br;
}

// The draw depth set to z while a slow path draws, the previous one back afterwards.
struct DrawDepthScope {
    // The member initialiser runs before the constructor body, so this holds the old depth by the
    // time the body overwrites it.
    float saved = g_GraphicsDrawDepth;
    explicit DrawDepthScope(float z) { g_GraphicsDrawDepth = z; }
    ~DrawDepthScope() { g_GraphicsDrawDepth = saved; }
    DrawDepthScope(const DrawDepthScope&) = delete;
    DrawDepthScope& operator=(const DrawDepthScope&) = delete;
};

// The slow path's DrawPart of one image tile with the cell's mirror, flip and rotate.
void SlowTile(CBackground* b, uint32_t frame, uint32_t cell, float x, float y, float sx, float sy, uint32_t colour,
              float alpha)
{
    const float sepX = float(b->tile_horizontal_separator), sepY = float(b->tile_vertical_separator);
    const float tw = float(b->tile_width), th = float(b->tile_height);
    const float left = (2 * sepX * sx + tw * sx) * float(frame % uint32_t(b->tile_columns)) + sepX * sx;
    const float top = (2 * sepY * sy + th * sy) * float(frame / uint32_t(b->tile_columns)) + sepY * sy;
    const float mx = (cell & kTileMirror) ? -1.0f : 1.0f, fy = (cell & kTileFlip) ? -1.0f : 1.0f;
    // A negative scale or a turn swings the tile away from (x, y), and the offsets bring it back
    // into its cell. A mirrored 32-pixel tile gets ox = 16 + 16 = 32, an unmirrored one 16 - 16 =
    // 0.
    const float hw = tw / 2, hh = th / 2;
    float ox = hw - mx * hw, oy;
    // After a clockwise quarter turn the image's height extends leftwards, so an unflipped tile
    // shifts right by its height and a flipped one not at all. The mirror offset moves to the
    // vertical axis.
    if (cell & kTileRotate) {
        oy = ox;
        ox = hh + fy * hh;
    } else {
        oy = hh - fy * hh;
    }
    b->DrawPart(left, top, tw * sx, th * sy, x + ox, y + oy, mx / sx, fy / sy, (cell & kTileRotate) ? -90.0f : 0.0f,
                colour, colour, colour, colour, alpha);
}

}  // namespace

// ---- records -------------------------------------------------------------------------------------------

bool CBackground::CanDraw() const
{
    // Drawing and animation rely on this test for their divisors (columns, frame count, tile size)
    // and for a frame table that is present.
    return frames && tile_width > 0 && tile_height > 0 && tile_columns > 0 && frame_count > 0 && tile_count > 0;
}

uint32_t CBackground::FrameEntry(uint64_t k) const { return ReadLE32(frames + 4 * k); }

uint32_t CBackground::FrameOf(uint32_t index, int32_t frame) const
{
    if (!CanDraw() || index >= uint32_t(tile_count)) return 0;
    // The remainder keeps the sign of `frame`, so the count is added and the remainder taken
    // again: frame -1 of 4 gives -1 + 4 = 3, the last one.
    const int32_t f = ((frame % frame_count) + frame_count) % frame_count;
    // The table holds all frames of one tile together: tile 5 at frame 3, with 4 frames per tile,
    // is word 5 * 4 + 3 = 23.
    return FrameEntry(uint64_t(index) * uint64_t(frame_count) + uint64_t(f));
}

void CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const float radians = angle * 3.1415927f / 180.0f;
    if (entry)
        TPE_DrawGeneral(entry, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
    else
        Texture_DrawGeneral(texture, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
}

const char* CBackground::LoadFromChunk(const CChunk& chunk, uint32_t at, const char** name)
{
    const uint8_t* p = DataImage_At(at, 24);
    // This also catches a null pointer from DataImage_At, so the reads of the six head words below
    // need no test of their own.
    if (!InChunk(chunk, p, 24)) return "the record lies outside the chunk";
    const uint32_t nameAt = ReadLE32(p);
    // A zero name offset is allowed and leaves `name` as the caller set it, which is the empty
    // string in Background_LoadChunk.
    if (nameAt != 0 && !DataImage_NameChecked(nameAt, name)) return "the name lies outside the data file";
    transparent = ReadLE32(p + 4) != 0;
    smooth = ReadLE32(p + 8) != 0;
    preload = ReadLE32(p + 12) != 0;
    const uint32_t entryAt = ReadLE32(p + 16);
    if (entryAt != 0) {
        // The entry lies in the data image and is not owned by the set; Background_Clear deletes
        // the record but leaves the entry alone.
        entry = reinterpret_cast<TexturePageEntry*>(DataImage_At(entryAt, sizeof(TexturePageEntry)));
        if (!entry) return "the texture page entry lies outside the data file";
        width = entry->frameW;
        height = entry->frameH;
    }
    const uint32_t version = ReadLE32(p + 20);
    // An older record ends after the six head words. Its `frames` stays null, so CanDraw turns it
    // down while its size and entry remain usable.
    if (version >= 2) {
        if (!InChunk(chunk, p, 64)) return "the tile fields lie outside the chunk";
        int32_t* fields[] = {&tile_width,   &tile_height, &tile_horizontal_separator, &tile_vertical_separator,
                             &tile_columns, &frame_count, &tile_count,                &collisionSprite};
        // The order of `fields` is the order in the record: eight words at bytes 24 to 55, then
        // the 64-bit frame length at 56 and the frame table from 64.
        for (int k = 0; k < 8; ++k) *fields[k] = (int32_t)ReadLE32(p + 24 + 4 * k);
        uint64_t length;
        std::memcpy(&length, p + 56, 8);
        frameLength = (int64_t)length;
        // Negative counts are taken as zero, which gives an empty table and a null `frames`
        // instead of a huge product.
        const uint64_t entries =
            uint64_t(uint32_t(std::max(tile_count, 0))) * uint64_t(uint32_t(std::max(frame_count, 0)));
        if (!InChunk(chunk, p + 64, entries * 4)) return "the frame table lies outside the chunk";
        frames = entries ? p + 64 : nullptr;
    }
    return nullptr;
}

// ---- the table ------------------------------------------------------------------------------------------

CBackground* Background_GetByIndex(int32_t index)
{
    return (index >= 0 && index < (int32_t)s_sets.size()) ? s_sets[size_t(index)] : nullptr;
}

bool Background_Exists(int32_t index) { return Background_GetByIndex(index) != nullptr; }

int32_t Background_Find(const char* name)
{
    if (!name) return -1;
    for (size_t k = 0; k < s_sets.size(); ++k)
        if (s_sets[k] && s_names[k] == name) return (int32_t)k;
    return -1;
}

const char* Background_GetName(int32_t index)
{
    // The pointer belongs to s_names and is good only until the table is next cleared or loaded.
    return Background_Exists(index) ? s_names[size_t(index)].c_str() : "<undefined>";
}

void Background_CollectIndices(std::vector<int32_t>& out)
{
    for (size_t k = 0; k < s_sets.size(); ++k)
        if (s_sets[k]) out.push_back((int32_t)k);
}

// Empty slots count too, so this is the bound for indices, not the number of loaded sets.
int32_t Background_GetCount() { return (int32_t)s_sets.size(); }

void Background_Clear()
{
    for (CBackground* b : s_sets) {
        // Only a texture the set made itself is freed here; texture pages reached through an entry
        // are not touched.
        if (b && b->texture >= 0) Texture_Free(b->texture);
        delete b;
    }
    s_sets.clear();
    s_names.clear();
}

bool Background_LoadChunk(const CChunk& chunk)
{
    // The old table goes first, so every failure below leaves it empty.
    Background_Clear();
    uint32_t count = 0;
    const uint8_t* offsets = nullptr;
    if (!Chunk_CountedList(chunk, 0, &count, &offsets)) {
        KZ_ERROR_PRINTF("BGND chunk: the tile set count does not fit the chunk's %u bytes\n", chunk.size);
        return false;
    }
    // Records are built in local lists and moved into the table only once all have loaded, so a
    // half-read chunk never becomes visible.
    std::vector<CBackground*> sets(count, nullptr);
    std::vector<std::string> names(count);
    auto fail = [&](uint32_t i, const char* what) {
        KZ_ERROR_PRINTF("BGND chunk: tile set %u: %s\n", i, what);
        // This frees the records finished so far; the failing one is still held by its unique_ptr.
        for (CBackground* b : sets) delete b;
        return false;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = ReadLE32(offsets + 4 * i);
        // A zero offset keeps its slot as null, so the sets after it keep their indices.
        if (at == 0) continue;
        auto b = std::make_unique<CBackground>();
        const char* name = "";
        const char* error = b->LoadFromChunk(chunk, at, &name);
        if (error) return fail(i, error);
        sets[i] = b.release();
        names[i] = name;
    }
    s_sets = std::move(sets);
    s_names = std::move(names);
    return true;
}

void Tileset_InitTextures()
{
    // Sets from the data file draw from their page entries; nothing is made for them.
    for (CBackground* b : s_sets)
        if (b && b->preload && b->texture >= 0) Texture_Preload(b->texture);
}

void Background_Shutdown() { Background_Clear(); }

void Background_InstallModule()
{
    Run_ModuleHooks().tilesetInitTextures = Tileset_InitTextures;
    Run_ModuleHooks().backgroundsFree = Background_Shutdown;
}

// ---- drawing --------------------------------------------------------------------------------------------

void Tileset_VisibleRange(const float cull[4], float x, float y, int32_t tw, int32_t th, int32_t w, int32_t h,
                          bool culling, int32_t out[4])
{
    // The whole map is written first, so the early return without culling already has a complete
    // answer.
    out[0] = out[1] = 0;
    out[2] = w;
    out[3] = h;
    if (!culling || tw <= 0 || th <= 0) return;
    const int32_t ix = (int32_t)x, iy = (int32_t)y;
    auto cell = [](float v, int32_t size) {
        // Quotients beyond the int range are pinned before the cast, since converting such a value
        // is undefined; the clamp below then brings them into the map.
        const double d = double(v) / double(size);
        return d < -2e9 ? INT32_MIN : (d > 2e9 ? INT32_MAX : (int32_t)d);
    };
    // Adding one tile to the far edge makes the end exclusive. For a map at 0 with 32-pixel tiles
    // and a rectangle from 100 to 200, the columns run from 100 / 32 = 3 up to, not including, 232
    // / 32 = 7.
    out[0] = std::clamp(cell(cull[0] - float(ix), tw), 0, w);
    out[1] = std::clamp(cell(cull[1] - float(iy), th), 0, h);
    out[2] = std::clamp(cell(cull[2] - float(ix) + float(tw), tw), 0, w);
    out[3] = std::clamp(cell(cull[3] - float(iy) + float(th), th), 0, h);
}

int64_t Tileset_GetEmittedTiles() { return s_emitted; }
void Tileset_ResetEmittedTiles() { s_emitted = 0; }

void Tileset_DrawTilemap(const float cull[4], const CLayerTilemapElement* map, float x, float y, float z)
{
    if (!map || !map->tiles || map->width <= 0 || map->height <= 0) return;
    CBackground* b = Background_GetByIndex(map->tileset_index);
    if (!b || !b->CanDraw()) return;
    // Both masks apply to the whole cell word, so they can suppress mirror, flip and rotate bits
    // as well as index bits.
    const uint32_t mask = map->data_mask & Layer_GetGlobalTileMask();
    const int32_t frame = (int32_t)map->frame;
    TileTexture tex;
    bool nothing = false;
    const bool fast = FastTexture(b, &tex, &nothing);
    if (nothing) return;
    const int32_t tw = b->tile_width, th = b->tile_height;
    if (!fast) {
        // The general drawing writes the current draw depth: the tiles' own depth for its duration.
        const DrawDepthScope depth(z);
        // This path walks the whole map and does not use the culling rectangle.
        for (int32_t row = 0; row < map->height; ++row)
            for (int32_t col = 0; col < map->width; ++col) {
                const uint32_t cell = map->tiles[size_t(row) * size_t(map->width) + size_t(col)] & mask;
                const uint32_t shown = b->FrameOf(cell & kTileIndexMask, frame);
                // Two kinds of emptiness are tested: tile 0 draws nothing whatever its table row
                // says, and a table word of 0 hides a tile for that frame.
                if ((cell & kTileIndexMask) == 0 || shown == 0) continue;
                ++s_emitted;
                // A cell's pixel offset is formed in 64 bits: it may pass the 32-bit range.
                SlowTile(b, shown, cell, x + float(int64_t(col) * tw), y + float(int64_t(row) * th), 1, 1,
                         0xFFFFFFFFu, 1.0f);
            }
        return;
    }
    int32_t range[4];
    Tileset_VisibleRange(cull, x, y, tw, th, map->width, map->height, GR_Draw_GetSpriteCull(), range);
    const int32_t c0 = range[0], r0 = range[1], c1 = range[2], r1 = range[3];
    if (c1 <= c0 || r1 <= r0) return;
    uint32_t col4[4];
    GR_Draw_Quad_Colors(0xFFFFFF, 1.0, col4);
    // That is 2730 whole quads, or 16380 vertices, in one allocation.
    constexpr int64_t kPerBatch = 16384 / 6;
    // Counts the cells still to visit, the current one included. It drops in the loop header, so
    // skipped cells are counted off too, and it is an upper bound on the quads still needed.
    int64_t left = int64_t(c1 - c0) * int64_t(r1 - r0);
    VertexPosColourTex* v = nullptr;
    int64_t room = 0;
    for (int32_t row = r0; row < r1; ++row) {
        const uint32_t* cells = map->tiles + size_t(row) * size_t(map->width);
        for (int32_t col = c0; col < c1; ++col, --left) {
            const uint32_t cell = cells[col] & mask;
            if ((cell & kTileIndexMask) == 0) continue;
            const uint32_t shown = b->FrameOf(cell & kTileIndexMask, frame);
            if (shown == 0) continue;
            // Vertices are reserved only when a visible tile needs them, so an empty area
            // allocates nothing. With 3000 cells left the first batch takes 2730 quads, and a
            // later one at most the cells that then remain.
            if (room == 0) {
                room = std::min(left, kPerBatch);
                v = static_cast<VertexPosColourTex*>(
                    VertexBuilder_Alloc(PR_TRIANGLELIST, tex.texture, 24, uint32_t(room * 6)));
                if (!v) return;
            }
            float u[4], tv[4];
            TileUV(b, tex, shown, cell, u, tv);
            EmitQuad(v, x + float(int64_t(col) * tw), y + float(int64_t(row) * th), float(tw), float(th), z, col4, u,
                     tv);
            v += 6;
            --room;
            ++s_emitted;
        }
    }
    // Empty cells leave part of a reservation unwritten. A new batch starts only when the last is
    // used up, so only the final one can have a rest to give back.
    if (room > 0) VertexBuilder_ReturnVertices(uint32_t(room * 6));
}

void Tileset_DrawTile(const float cull[4], int32_t tileset, uint32_t cell, int32_t frame, float x, float y, float z)
{
    CBackground* b = Background_GetByIndex(tileset);
    if (!cull || !b || !b->CanDraw()) return;
    // Only the global mask applies, as a single tile has no map with a mask of its own.
    cell &= Layer_GetGlobalTileMask();
    const uint32_t shown = b->FrameOf(cell & kTileIndexMask, frame);
    if ((cell & kTileIndexMask) == 0 || shown == 0) return;
    TileTexture tex;
    bool nothing = false;
    const bool fast = FastTexture(b, &tex, &nothing);
    if (nothing) return;
    // Unlike tilemap cells, which are drawn white at full alpha, a single tile takes the current
    // colour and alpha on both paths.
    const uint32_t colour = GR_Draw_Get_Color();
    const float alpha = float(GR_Draw_Get_Alpha());
    if (!fast) {
        const DrawDepthScope depth(z);
        SlowTile(b, shown, cell, x, y, 1, 1, colour, alpha);
        return;
    }
    uint32_t col4[4];
    GR_Draw_Quad_Colors(colour, alpha, col4);
    auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, tex.texture, 24, 6));
    if (!v) return;
    float u[4], tv[4];
    TileUV(b, tex, shown, cell, u, tv);
    EmitQuad(v, x, y, float(b->tile_width), float(b->tile_height), z, col4, u, tv);
}

void Tileset_AnimateTilemap(CLayerTilemapElement* map, double gameSpeed)
{
    CBackground* b = map ? Background_GetByIndex(map->tileset_index) : nullptr;
    // The tests on frame length and game speed keep the divisions below from dividing by zero and
    // the animation from running backwards.
    if (!b || !b->CanDraw() || b->frameLength <= 0 || gameSpeed <= 0) return;
    // Animation frames per second over game frames per second gives the step. At 100000
    // microseconds per frame and speed 60 it is 10 / 60, about 0.167, so 4 frames repeat after
    // about 24 game frames. The fraction is kept in the map and cut off only when drawing.
    map->frame = std::fmod(map->frame + float(1000000.0 / double(b->frameLength) / gameSpeed), float(b->frame_count));
}
