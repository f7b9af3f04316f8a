// Tilemap collision tests over the layer manager's elements and the tile sets' collision sprites.
#include "runner/motion/Collision_Tilemap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/background/Background.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Geometry.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteCollide.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// What every test needs of the element: its cells, origin, tile set and collision sprite.
struct MapView {
    const CLayerTilemapElement* map = nullptr;
    const CBackground* set = nullptr;
    const CSprite* sprite = nullptr;
    SpriteMask mask{};
    bool precise = false;  // the collision sprite has precise collision
    int32_t columns = 0;    // tiles a row in the collision sprite's image
    int32_t tw = 0, th = 0;
    float ox = 0, oy = 0;
    uint32_t cellMask = 0;
    int32_t frame = 0;

    // The frame tile shown by cell (i, j), 0 when the cell is empty.
    uint32_t Shown(int32_t i, int32_t j, uint32_t* value) const
    {
        const uint32_t v = map->tiles[size_t(j) * size_t(map->width) + size_t(i)] & cellMask;
        *value = v;
        if ((v & kTileIndexMask) == 0) return 0;
        return set->FrameOf(v & kTileIndexMask, frame);
    }
    // In floats: cell positions and tile sizes from the data file may not fit 32-bit products.
    float CellX(int32_t i) const { return float(i) * float(tw) + ox; }
    float CellY(int32_t j) const { return float(j) * float(th) + oy; }

    // The tile quad of a cell: its room rectangle and the texels of its (transformed) corners.
    TileQuad Quad(int32_t i, int32_t j, uint32_t shown, uint32_t value) const
    {
        TileQuadCorners c;
        Tile_GetQuadCorners(c, int32_t(shown / uint32_t(columns)), int32_t(shown % uint32_t(columns)), tw, th, value);
        TileQuad q;
        q.x0 = CellX(i);
        q.y0 = CellY(j);
        q.x1 = q.x0 + float(tw);
        q.y1 = q.y0 + float(th);
        for (int k = 0; k < 4; ++k) q.u[k] = c.x[k], q.v[k] = c.y[k];
        return q;
    }
};

// The common preparation; false (no hit) when any piece is missing. `who` names the test in the
// missing-tile-set message.
bool Prepare(int32_t element, const char* who, MapView& m)
{
    CRoom* room = LayerManager::GetTargetRoom();
    if (!room) return false;
    CLayer* layer = nullptr;
    CLayerElementBase* e = LayerManager::GetElementFromID(room, element, &layer);
    if (!e || e->type != kLayerElementTilemap || !layer) return false;
    auto* t = static_cast<CLayerTilemapElement*>(e);
    if (!t->tiles || t->width <= 0 || t->height <= 0) return false;
    if (!t->ownsTiles) LayerManager::UnpackTilemapCells(t);
    if (!t->tiles || !t->ownsTiles) return false;
    const CBackground* set = Background_GetByIndex(t->tileset_index);
    if (!set) {
        KZ_DEBUG_PRINTF("%s() - could not find tileset for this map\n", who);
        return false;
    }
    // A zero tile size would divide by zero below; such a set has no cells to meet.
    if (set->tile_width <= 0 || set->tile_height <= 0 || !set->CanDraw()) return false;
    const CSprite* s = Sprite_GetByIndex(set->collisionSprite);
    if (!s || s->frameCount <= 0) return false;
    m.map = t;
    m.set = set;
    m.sprite = s;
    m.tw = set->tile_width;
    m.th = set->tile_height;
    m.columns = s->width / m.tw;
    if (m.columns <= 0) return false;
    m.precise = s->collisionKind == COLLISION_PRECISE;
    m.mask = s->GetCollisionMask(0);
    m.ox = t->x + layer->xoffset;
    m.oy = t->y + layer->yoffset;
    m.cellMask = t->data_mask & Layer_GetGlobalTileMask();
    m.frame = std::isfinite(t->frame) && std::fabs(t->frame) < 2.0e9f ? int32_t(t->frame) : 0;
    return true;
}

// The cells under a box: first column and row, last column and row (as floats, the walk runs while
// column <= last, so an edge on a cell boundary takes the next cell in). False when nothing is left.
struct CellRange {
    int32_t i0, j0;
    float i1, j1;
};
bool RangeOf(const MapView& m, float x1, float y1, float x2, float y2, CellRange& r)
{
    float a = (x1 - m.ox) / float(m.tw), b = (x2 - m.ox) / float(m.tw);
    float c = (y1 - m.oy) / float(m.th), d = (y2 - m.oy) / float(m.th);
    if (a > b) std::swap(a, b);
    if (c > d) std::swap(c, d);
    b = std::min(b, float(m.map->width - 1));
    d = std::min(d, float(m.map->height - 1));
    // NaN and far-away shapes fall out here rather than in the integer conversion.
    if (!(b >= 0) || !(d >= 0) || !(a <= b) || !(c <= d)) return false;
    r.i0 = int32_t(std::max(a, 0.0f));
    r.j0 = int32_t(std::max(c, 0.0f));
    r.i1 = b;
    r.j1 = d;
    return float(r.i0) <= r.i1 && float(r.j0) <= r.j1;
}

// Calls visit(i, j, shown, value) for each set cell of the range until it answers true.
template <class Visit> bool Walk(const MapView& m, const CellRange& r, Visit&& visit)
{
    for (int32_t i = r.i0; float(i) <= r.i1; ++i)
        for (int32_t j = r.j0; float(j) <= r.j1; ++j) {
            uint32_t value;
            const uint32_t shown = m.Shown(i, j, &value);
            if (shown != 0 && visit(i, j, shown, value)) return true;
        }
    return false;
}

// The strict overlap that lets a precise test through: cell right > min x, cell left <= max x, and
// the same on y.
bool Overlaps(const MapView& m, int32_t i, int32_t j, float mnx, float mny, float mxx, float mxy)
{
    const float l = m.CellX(i), t = m.CellY(j);
    return l + float(m.tw) > mnx && l <= mxx && t + float(m.th) > mny && t <= mxy;
}

} // namespace

void Tile_GetQuadCorners(TileQuadCorners& q, int32_t row, int32_t column, int32_t tw, int32_t th, uint32_t cell)
{
    const float x = float(column) * float(tw), y = float(row) * float(th);
    q.x[0] = x, q.y[0] = y;
    q.x[1] = x + float(tw), q.y[1] = y;
    q.x[2] = x + float(tw), q.y[2] = y + float(th);
    q.x[3] = x, q.y[3] = y + float(th);
    if (!(cell & (kTileMirror | kTileFlip | kTileRotate))) return;
    auto swap = [&](int a, int b) {
        std::swap(q.x[a], q.x[b]);
        std::swap(q.y[a], q.y[b]);
    };
    if (cell & kTileMirror) swap(0, 1), swap(3, 2);
    if (cell & kTileFlip) swap(0, 3), swap(1, 2);
    const int turns = int(cell >> 30);
    if (turns) {
        TileQuadCorners o = q;
        for (int k = 0; k < 4; ++k) {
            const int from = (k - turns + 4) % 4;  // 1 turn: p0 takes p3, p1 takes p0, ...
            q.x[k] = o.x[from];
            q.y[k] = o.y[from];
        }
    }
}

bool Tilemap_PointPlace(float x, float y, int32_t element)
{
    MapView m;
    if (!Prepare(element, "Tilemap_PointPlace", m)) return false;
    const float u = (x - m.ox) / float(m.tw), v = (y - m.oy) / float(m.th);
    if (!(u >= 0) || !(v >= 0) || u >= float(m.map->width) || v >= float(m.map->height)) return false;
    const int32_t i = int32_t(u), j = int32_t(v);
    uint32_t value;
    const uint32_t shown = m.Shown(i, j, &value);
    if (shown == 0) return false;
    if (!m.precise) return true;
    TileQuadCorners c;
    const int32_t row = int32_t(shown / uint32_t(m.columns)), column = int32_t(shown % uint32_t(m.columns));
    Tile_GetQuadCorners(c, row, column, m.tw, m.th, value);
    const float fu = (x - m.CellX(i)) / float(m.tw), fv = (y - m.CellY(j)) / float(m.th);
    float sx = std::round(c.x[0] + (c.x[1] - c.x[0]) * fu + (c.x[3] - c.x[0]) * fv);
    float sy = std::round(c.y[0] + (c.y[1] - c.y[0]) * fu + (c.y[3] - c.y[0]) * fv);
    sx = std::clamp(sx, float(column) * float(m.tw), float(column + 1) * float(m.tw) - 1);
    sy = std::clamp(sy, float(row) * float(m.th), float(row + 1) * float(m.th) - 1);
    if (!m.mask.bits) return true;
    // Outside the mask's box (checked in floats, before the conversion to integers) nothing is set.
    if (!(sx >= float(m.mask.left) && sx <= float(m.mask.right) && sy >= float(m.mask.top) &&
          sy <= float(m.mask.bottom)))
        return false;
    return CSprite::PointInMask(int32_t(sx), int32_t(sy), m.mask);
}

bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t element, bool precise)
{
    MapView m;
    if (!Prepare(element, "Tilemap_CollisionRect", m)) return false;
    CellRange r;
    if (!RangeOf(m, x1, y1, x2, y2, r)) return false;
    const float mnx = std::min(x1, x2), mxx = std::max(x1, x2), mny = std::min(y1, y2), mxy = std::max(y1, y2);
    const bool pixels = precise && m.precise;
    return Walk(m, r, [&](int32_t i, int32_t j, uint32_t shown, uint32_t value) {
        if (!pixels) return true;
        if (!Overlaps(m, i, j, mnx, mny, mxx, mxy)) return false;
        return TileCollide_Rectangle(&m.mask, m.Quad(i, j, shown, value), mnx, mny, mxx, mxy);
    });
}

bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t element, bool precise)
{
    MapView m;
    // The ellipse test shares the rectangle test's message.
    if (!Prepare(element, "Tilemap_CollisionRect", m)) return false;
    CellRange r;
    if (!RangeOf(m, x1, y1, x2, y2, r)) return false;
    const float mnx = std::min(x1, x2), mxx = std::max(x1, x2), mny = std::min(y1, y2), mxy = std::max(y1, y2);
    const bool pixels = precise && m.precise;
    return Walk(m, r, [&](int32_t i, int32_t j, uint32_t shown, uint32_t value) {
        if (!pixels) return TileCollide_Ellipse(nullptr, m.Quad(i, j, shown, value), mnx, mny, mxx, mxy);
        if (!Overlaps(m, i, j, mnx, mny, mxx, mxy)) return false;
        return TileCollide_Ellipse(&m.mask, m.Quad(i, j, shown, value), mnx, mny, mxx, mxy);
    });
}

bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t element, bool precise)
{
    MapView m;
    if (!Prepare(element, "Tilemap_CollisionLine", m)) return false;
    if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
    CellRange r;
    if (!RangeOf(m, x1, y1, x2, y2, r)) return false;
    const float mny = std::min(y1, y2), mxy = std::max(y1, y2);
    const bool pixels = precise && m.precise;
    return Walk(m, r, [&](int32_t i, int32_t j, uint32_t shown, uint32_t value) {
        if (!pixels) return TileCollide_Line(nullptr, m.Quad(i, j, shown, value), x1, y1, x2, y2);
        if (!Overlaps(m, i, j, x1, mny, x2, mxy)) return false;
        float lx1 = x1, ly1 = y1, lx2 = x2, ly2 = y2;
        if (x1 != x2) {
            const float left = m.CellX(i), right = left + float(m.tw), top = m.CellY(j), bottom = top + float(m.th);
            lx1 = std::max(x1, left);
            lx2 = std::min(x2, right);
            const float k = (y2 - y1) / (x2 - x1);
            ly1 = y1 + (lx1 - x1) * k;
            ly2 = y1 + (lx2 - x1) * k;
            if (ly1 < top && ly2 < top) return false;
            if (ly1 >= bottom && ly2 >= bottom) return false;
        }
        return TileCollide_Line(&m.mask, m.Quad(i, j, shown, value), lx1, ly1, lx2, ly2);
    });
}

bool Tilemap_InstancePlace(CInstance* instance, float x, float y, int32_t element, bool precise)
{
    if (!instance) return false;
    instance->PrepareForCollision();
    CCollider* c = Collision_ColliderOf(instance);
    if (!c) return false;
    // The body is moved for the test and put back exactly as it was on every way out.
    struct Restore {
        CCollider* c;
        CCollisionBody saved;
        ~Restore() { c->body = saved; }
    } restore{c, c->body};
    const bool integerMode = Collision_World().IntegerMode();
    c->body.x = x;
    c->body.y = y;
    Collision_ComputeBoundingBox(c->body, integerMode);
    const CCollisionBody& b = c->body;
    if (!b.mask || b.mask->frameCount <= 0) return false;
    MapView m;
    if (!Prepare(element, "Tilemap_InstancePlace", m)) return false;
    // The instance's box clipped to the map's box.
    const float mapRight = m.ox + float(m.tw) * float(m.map->width);
    const float mapBottom = m.oy + float(m.th) * float(m.map->height);
    const float l = std::max(b.left, m.ox), t = std::max(b.top, m.oy);
    const float rr = std::min(b.right, mapRight), bb = std::min(b.bottom, mapBottom);
    if (l > rr || t > bb) return false;
    CellRange r;
    if (!RangeOf(m, l, t, rr, bb, r)) return false;
    const bool pixels = precise && (m.precise || b.mask->collisionKind == COLLISION_PRECISE);
    SpritePlacement p;
    p.x = integerMode ? std::nearbyint(b.x) : b.x;
    p.y = integerMode ? std::nearbyint(b.y) : b.y;
    p.xscale = b.xscale;
    p.yscale = b.yscale;
    p.angle = b.angle;
    const SpriteRect box{b.left, b.top, b.right, b.bottom};
    return Walk(m, r, [&](int32_t i, int32_t j, uint32_t shown, uint32_t value) {
        if (pixels)
            return TileCollide_Instance(b.mask, b.imageIndex, box, p, m.Quad(i, j, shown, value),
                                        m.precise ? &m.mask : nullptr);
        const float cl = m.CellX(i), ct = m.CellY(j);
        const float left = std::floor(std::max(b.left, cl) + 0.49999f);
        const float right = std::floor(std::min(b.right, cl + float(m.tw)) + 0.5f);
        const float top = std::floor(std::max(b.top, ct) + 0.49999f);
        const float bottom = std::floor(std::min(b.bottom, ct + float(m.th)) + 0.5f);
        return left != right && top != bottom;
    });
}
