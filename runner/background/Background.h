// Tile sets: the image assets tilemaps draw from (the data file's BGND chunk), one picture cut into
// a grid of equally sized tiles with an optional per-tile animation. The table holds them by
// index; records and their frame tables point into the data file image.
//
// A tile cell word holds the tile index in bits 0-18, mirror in bit 28, flip in bit 29 and rotate
// in bit 30. Tile 0 is the empty tile.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CChunk;
struct TexturePageEntry;
struct CLayerTilemapElement;

constexpr uint32_t kTileIndexMask = 0x7FFFFu;
constexpr uint32_t kTileMirror = 1u << 28;
constexpr uint32_t kTileFlip = 1u << 29;
constexpr uint32_t kTileRotate = 1u << 30;

class CBackground {
public:
    int32_t width = 0, height = 0;
    bool transparent = false, smooth = false, preload = false;
    int32_t texture = -1;  // a texture the set made itself
    TexturePageEntry* entry = nullptr;
    int32_t tile_width = 0, tile_height = 0;
    int32_t tile_horizontal_separator = 0, tile_vertical_separator = 0;
    int32_t tile_columns = 0, frame_count = 0, tile_count = 0;
    int32_t collisionSprite = -1;
    int64_t frameLength = 0;  // microseconds
    // tile_count x frame_count little-endian words in the data image, at whatever offset the record
    // put them (so read through FrameEntry, never as aligned words).
    const uint8_t* frames = nullptr;

    // Fills a fresh record from the BGND record at file offset `at` (its fields point into the data
    // file image); `name` gets its name text. The error text when the record, its name, page entry,
    // tile fields or frame table lie outside the chunk or the file; null when it loaded.
    const char* LoadFromChunk(const CChunk& chunk, uint32_t at, const char** name);

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // Whether tiles can be drawn: a version-1 set (no tile fields, no frame table) or one with a
    // zero tile size, column count or frame count cannot, and is neither drawn nor animated.
    bool CanDraw() const;
    // Word k of the frame table (k below tile_count x frame_count; the table must be present).
    uint32_t FrameEntry(uint64_t k) const;
    // The image tile shown for tile `index` at animation frame `frame` (0: nothing), bounded by
    // the frame table.
    uint32_t FrameOf(uint32_t index, int32_t frame) const;
    // A rectangle of the tile set image (angle in degrees, turned into radians in float).
    void DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
};

CBackground* Background_GetByIndex(int32_t index);
bool Background_Exists(int32_t index);
// The lowest filled index with exactly that name (case-sensitive); -1 when none.
int32_t Background_Find(const char* name);
// "<undefined>" for an index outside the table or an empty slot.
const char* Background_GetName(int32_t index);
void Background_CollectIndices(std::vector<int32_t>& out);
int32_t Background_GetCount();
// Reads the BGND chunk. Every offset and table is checked against the chunk: a bad one fails
// the load with a message and leaves the table empty.
bool Background_LoadChunk(const CChunk& chunk);
void Background_Clear();
// The texture step at graphics start-up (sets from the data file keep their page entries).
void Tileset_InitTextures();
void Background_Shutdown();
// The run's start-up and shutdown steps.
void Background_InstallModule();

// Draws a tilemap through the culling rectangle (left, top, right, bottom) at (x, y, z).
void Tileset_DrawTilemap(const float cull[4], const CLayerTilemapElement* tilemap, float x, float y, float z);
// One tile cell word at (x, y, z) in the current draw colour and alpha (draw_tile).
void Tileset_DrawTile(const float cull[4], int32_t tileset, uint32_t cell, int32_t frame, float x, float y, float z);
// The cells of a w x h map of tw x th tiles at (x, y) that a culling rectangle (left, top, right,
// bottom) can show: first column, first row, end column, end row (the whole map without culling).
void Tileset_VisibleRange(const float cull[4], float x, float y, int32_t tw, int32_t th, int32_t w, int32_t h,
                          bool culling, int32_t out[4]);
// Tiles emitted by tilemap drawing since the last reset (tests and benchmarks).
int64_t Tileset_GetEmittedTiles();
void Tileset_ResetEmittedTiles();
// Advances a tilemap's animation by one game frame at the game speed (frames per second).
void Tileset_AnimateTilemap(CLayerTilemapElement* tilemap, double gameSpeed);
