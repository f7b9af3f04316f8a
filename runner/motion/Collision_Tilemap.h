// Collision tests against the set tiles of a tilemap layer element: a point, a rectangle, an
// ellipse, a line, or an instance placed at a given position. They let the collision built-ins take
// a tilemap reference wherever they take an object or an instance.
//
// Each test looks the element up by id in the layer functions' target room, walks only the cells
// under the shape's box (clamped to the map), skips empty cells and stops at the first hit. A cell
// is empty when its tile index (after the element's mask and the global tile mask) is 0, when the
// tile set's frame table shows nothing for it at the map's animation frame, or when the index lies
// past the tile set. When the tile set's collision sprite has precise collision and precision is
// asked for, the shape is tested against the tile's pixels, with the cell's mirror, flip and rotate
// bits applied; otherwise a set cell counts whole.
//
// A missing element, layer, cell data or collision sprite (or one without frames), and a tile set
// with a zero tile size, is no hit; a missing tile set is reported on the debug console as well.
// Main thread only.
#pragma once
#include <cstdint>

class CInstance;

// The tilemap reference type (upper 32 bits of a reference value); the element id is the payload.
constexpr int64_t kRefTagTilemap = 0x100000c;

// The corners of a tile's source rectangle in the tile set image: p0 top-left, p1 top-right, p2
// bottom-right, p3 bottom-left, after the cell's mirror (p0<->p1, p3<->p2), flip (p0<->p3, p1<->p2)
// and rotation count (bits 30-31, each step moving every corner one place on).
struct TileQuadCorners {
    float x[4], y[4];
};
void Tile_GetQuadCorners(TileQuadCorners& quad, int32_t row, int32_t column, int32_t tileWidth, int32_t tileHeight,
                         uint32_t cell);

// The point test reads the tile's pixel whenever the collision sprite is precise (no precise flag).
bool Tilemap_PointPlace(float x, float y, int32_t element);
bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t element, bool precise);
// The ellipse inscribed in the box (x1, y1)-(x2, y2).
bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t element, bool precise);
bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t element, bool precise);
// The instance moved to (x, y); its position and box are exactly as before when it returns.
bool Tilemap_InstancePlace(CInstance* instance, float x, float y, int32_t element, bool precise);
