// Nine-slice data: the collector object, its script properties, the slice layout and the two
// drawing paths (nine stretched quads, or the cached triangles of tiled parts).
#include "runner/sprite/NineSlice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_View.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFrame.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// The batcher takes at most 16384 vertices a draw: runs of whole triangles below that.
constexpr int32_t kMaxRunVertices = 16383;

// Counts calls of BuildTiledVertices, including those that return early with an empty cache.
uint64_t g_buildCount = 0;
KZObjectBase* g_prototype = nullptr;
// The collector lifetime in which g_prototype was made. The constructor compares it with the
// current one before it uses the pointer again.
uint32_t g_prototypeLifetime = 0;

// One axis of the slice layout: source boundaries s[0..3] in frame pixels, destination
// boundaries d[0..3] in target pixels (absolute), and the centre's scale.
struct Axis {
  // Four boundaries enclose three parts: part i runs from index i to i + 1, in s on the source
  // side and in d on the target side.
  float s[4], d[4];
  float scale;
};

// Splits one axis into border, centre, border for a target of W pixels, W not negative. Frame 30,
// borders 8 and 10, target 60: mid is 12 and the scale (60 - 18) / 12 = 3.5, so s is 0, 8, 20, 30
// and d is 0, 8, 50, 60.
Axis Layout(float w, float lo, float hi, float W) {
  Axis a;
  float leftW, rightW;
  const float mid = w - lo - hi;
  if (lo > W) {
    // The first border alone is wider than the target, so it is cut to W and the other parts get
    // no width.
    leftW = W;
    rightW = 0;
    a.scale = 0;
  } else if (W < lo + hi) {
    // Both borders do not fit: the first keeps its size, the second gets the rest and the centre
    // vanishes. With borders 8 and 10 and a target of 12, the second shows source 20 to 24 at 8 to
    // 12.
    leftW = lo;
    rightW = W - lo;
    a.scale = 0;
  } else {
    leftW = lo;
    rightW = hi;
    // Borders that use up the whole frame leave a centre of width 0, which must not become the
    // divisor.
    a.scale = mid != 0 ? (W - lo - hi) / mid : 0;
  }
  a.s[0] = 0;
  a.s[1] = leftW;
  a.s[2] = leftW + mid;
  a.s[3] = a.s[2] + rightW;
  a.d[0] = 0;
  a.d[1] = leftW;
  a.d[2] = leftW + mid * a.scale;
  a.d[3] = a.d[2] + rightW;
  return a;
}

uint32_t PackColour(uint32_t colour, float alpha) {
  // Clamped before the conversion: a huge or NaN alpha has no int (NaN draws transparent).
  const int a = std::isnan(alpha) ? 0 : int(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
  // Alpha goes into the top byte and replaces whatever the colour had there. The conversion cuts
  // fractions off: 0.5 gives 127.
  return uint32_t(a) << 24 | (colour & 0xFFFFFFu);
}

// Texture coordinate of a frame-pixel position on one axis.
float TexCoord(float p, float src, float draw, float srcSize, float drawSize, float texel) {
  // Page pixels per frame pixel, since the image may be stored at another size than it is drawn.
  // With src 100, draw 4, srcSize 10 and drawSize 20, position 14 becomes page pixel 100 + 10 *
  // 0.5 = 105, then is scaled by the texel size.
  const float k = drawSize != 0 ? srcSize / drawSize : 1.0f;
  return (src + (p - draw) * k) * texel;
}

// Moves a point of the target rectangle so that its origin (ox, oy) lands on (x, y), turning it
// about that origin. At 90 degrees a point 10 to the right of the origin ends at y - 10.
struct Transform {
  float x, y, ox, oy, c, s;
  bool rotated;
  void Apply(float px, float py, float* outX, float* outY) const {
    if (rotated) {
      const float dx = px - ox, dy = py - oy;
      *outX = x + dx * c + dy * s;
      *outY = y - dx * s + dy * c;
    } else {
      *outX = px + x - ox;
      *outY = py + y - oy;
    }
  }
};

Transform MakeTransform(float x, float y, float ox, float oy, float angle) {
  // Cosine 1 and sine 0 are the values for no turn; an angle of exactly 0 skips both the
  // trigonometry and the multiplications in Apply.
  Transform t{x, y, ox, oy, 1, 0, angle != 0};
  if (t.rotated) {
    t.c = std::cos(angle * kDegToRad);
    t.s = std::sin(angle * kDegToRad);
  }
  return t;
}

// One tile segment on an axis: destination edges and the source position at each.
struct Segment {
  // d0 is below d1 in the segments TileAxis hands out. s0 is above s1 for a mirrored tile, and
  // that reversal is what flips the picture.
  float d0, d1, s0, s1;
};

// The tiles of one part on one axis: natural-size tiles from the part's start, cut to the trimmed
// area (moving the destination edge by the cut) and at the part's far edge (interpolating the
// source); mirrored tiles (mode 2, odd index) swap their source edges and cuts.
void TileAxis(float srcStart, float srcSize, float dstStart, float dstEnd, float trimStart, float trimEnd, int32_t mode,
              std::vector<Segment>& out) {
  // The caller reuses its vectors from part to part, so the segments of the previous part must go
  // first.
  out.clear();
  const float dstSize = dstEnd - dstStart;
  // At most 2^20 tiles a side; the quotient is held to that (or to none when it is below 1 or NaN)
  // before it becomes an integer, since a part past 10^18 pixels would not fit one.
  constexpr int64_t kMostTiles = 1 << 20;
  int64_t count = 1;
  if (mode == 1 || mode == 2) {
    // Rounded up so that a last partial tile is included: a part of 25 pixels with a source of 10
    // gets 3 tiles, the third cut to 5 below. The other modes skip this and keep their single
    // tile.
    const float q = std::ceil(dstSize / srcSize);
    count = q >= 1.0f ? (q < float(kMostTiles) ? int64_t(q) : kMostTiles) : 0;
  }
  for (int64_t k = 0; k < count; ++k) {
    const float a = srcStart, b = srcStart + srcSize;
    if (a >= trimEnd || b <= trimStart) continue;
    // How much of the tile's two source ends lies outside the trimmed image. The tile pitch stays
    // srcSize, so the transparent margin remains as a gap between tiles.
    const float cutA = std::max(a, trimStart) - a, cutB = b - std::min(b, trimEnd);
    const bool mirrored = mode == 2 && (k & 1);
    const float base = dstStart + float(k) * srcSize;
    Segment sg;
    if (!mirrored) {
      sg.d0 = base + cutA;
      sg.d1 = base + srcSize - cutB;
      sg.s0 = a + cutA;
      sg.s1 = b - cutB;
    } else {
      // The tile starts with its source end, so the end cut applies first. Source 0 to 10 trimmed
      // at 3, second tile at base 10: the destination is 10 to 17 and the source runs from 10 down
      // to 3.
      sg.d0 = base + cutB;
      sg.d1 = base + srcSize - cutA;
      sg.s0 = b - cutB;
      sg.s1 = a + cutA;
    }
    if (sg.d0 >= dstEnd) continue;
    if (sg.d1 > dstEnd) {
      // Only the fraction of the tile before dstEnd is kept. A tile at 20 to 30 with source 0 to
      // 10 and dstEnd 25 ends at source 5. The signed difference serves mirrored tiles too, and
      // the check above keeps the divisor positive.
      sg.s1 = sg.s0 + (dstEnd - sg.d0) / (sg.d1 - sg.d0) * (sg.s1 - sg.s0);
      sg.d1 = dstEnd;
    }
    if (sg.d1 > sg.d0) out.push_back(sg);
  }
}

}  // namespace

// ---- the vertex list ----

void NineSliceVertexList::Append(float x, float y, float u, float v) {
  if (count >= kMaxVertices) return;
  if (count >= capacity) {
    // Halving the limit before doubling keeps the result from passing kMaxVertices: 4194304 grows
    // to 6291456, not 8388608.
    const int32_t grown = capacity ? std::min(capacity, kMaxVertices / 2) * 2 : 1;
    auto* p = static_cast<float*>(KZ_REALLOC(positions, sizeof(float) * 2 * size_t(grown)));
    if (!p) return;
    // Stored before the second reallocation can fail, because the old block may already be gone.
    // Capacity changes after both arrays have grown, so it holds for the smaller of the two.
    positions = p;
    auto* t = static_cast<float*>(KZ_REALLOC(uvs, sizeof(float) * 2 * size_t(grown)));
    if (!t) return;
    uvs = t;
    capacity = grown;
  }
  positions[2 * count] = x;
  positions[2 * count + 1] = y;
  uvs[2 * count] = u;
  uvs[2 * count + 1] = v;
  ++count;
}

void NineSliceVertexList::Release() {
  if (positions) KZ_FREE(positions);
  if (uvs) KZ_FREE(uvs);
  // Null pointers and zero counts make a second Release harmless and let Append start again from
  // nothing.
  positions = uvs = nullptr;
  capacity = count = 0;
}

// ---- the object ----

namespace {
// Script names with their getter and setter. The casts drop the function types, so the routines
// must keep the signature declared in the header.
const KZObjectBase::NativeAccessor kAccessors[] = {
    {"left", reinterpret_cast<void*>(NineSlice_Get_left), reinterpret_cast<void*>(NineSlice_Set_left)},
    {"top", reinterpret_cast<void*>(NineSlice_Get_top), reinterpret_cast<void*>(NineSlice_Set_top)},
    {"right", reinterpret_cast<void*>(NineSlice_Get_right), reinterpret_cast<void*>(NineSlice_Set_right)},
    {"bottom", reinterpret_cast<void*>(NineSlice_Get_bottom), reinterpret_cast<void*>(NineSlice_Set_bottom)},
    {"enabled", reinterpret_cast<void*>(NineSlice_Get_enabled), reinterpret_cast<void*>(NineSlice_Set_enabled)},
    {"tilemode", reinterpret_cast<void*>(NineSlice_Get_tilemode), reinterpret_cast<void*>(NineSlice_Set_tilemode)},
};
}  // namespace

CNineSliceData::CNineSliceData() : KZObjectBase(0, VALUE_UNSET) {
  objectKind = OBJECT_KIND_NINESLICE;
  GC_RegisterObject(this);
  // A prototype of an earlier collector lifetime went with that collector.
  if (g_prototypeLifetime != GC_GetLifetimeId()) g_prototype = nullptr;
  // The prototype is shared by the nine-slice objects and passed by address so that the call can
  // fill it in. A stale pointer has to be cleared before this point.
  InitNativeClass(&g_prototype, "NineSlice", "NineSlicePrototype", kAccessors,
                  int32_t(sizeof(kAccessors) / sizeof(kAccessors[0])));
  g_prototypeLifetime = GC_GetLifetimeId();
}

// The vertex list has no destructor of its own, so its two arrays are released here.
CNineSliceData::~CNineSliceData() { cache.Release(); }

void CNineSliceData::Free(bool recycleMap) {
  // Members are released while the object still exists; after the delete nothing may touch it.
  FreeMembers(recycleMap, nullptr);
  delete this;
}

void CNineSliceData::FreeDeferred(bool recycleMap, GCDeferredFreeList* list) {
  FreeMembers(recycleMap, list);
  delete this;
}

uint64_t CNineSliceData::BuildCount() { return g_buildCount; }

// ---- drawing ----

void CNineSliceData::Draw(float x, float y, float W, float H, float angle, uint32_t colour, float alpha, int32_t frame,
                          const CSprite* sprite, bool ignoreOrigin) {
  if (!sprite || sprite->type != SPRITE_BITMAP || sprite->frameCount <= 0) return;
  // Resolved before the key is compared, so the cache key holds the index of the frame that is
  // drawn.
  frame = sprite->FrameIndex(frame);
  bool tiled = false;
  // One part that does not stretch, even a hidden one, sends the whole sprite through the cache.
  for (int32_t m : tileModes) tiled |= m != 0;
  if (tiled) {
    // Position, angle, colour and alpha are not part of the key because DrawCached applies them
    // afresh; a moving or fading sprite of constant size needs no rebuild.
    if (cache.dirty || cache.width != W || cache.height != H || cache.frame != frame || cache.sprite != sprite->index)
      BuildTiledVertices(W, H, frame, sprite);
    DrawCached(x, y, angle, colour, alpha, sprite, ignoreOrigin);
    return;
  }
  const float w = float(sprite->width), h = float(sprite->height);
  if (w <= 0 || h <= 0) return;
  SpriteFrameSource src;
  if (!Sprite_ResolveFrame(sprite, frame, &src)) return;
  // The layout works on positive sizes. The signs are multiplied in afterwards, which mirrors the
  // result about the target's zero point.
  const float aw = std::fabs(W), ah = std::fabs(H);
  const float sx = W < 0 ? -1.0f : 1.0f, sy = H < 0 ? -1.0f : 1.0f;
  Axis cx = Layout(w, float(left), float(right), aw), cy = Layout(h, float(top), float(bottom), ah);
  // Limited to the trimmed image: the destination follows the clamped source.
  for (float& s : cx.s) s = std::clamp(s, src.drawX, src.drawX + src.drawW);
  for (float& s : cy.s) s = std::clamp(s, src.drawY, src.drawY + src.drawH);
  for (Axis* a : {&cx, &cy}) {
    // Borders keep natural size, so their destination equals the source. Continuing the example of
    // Layout with an image trimmed to 3 to 28: s becomes 3, 8, 20, 28 and d becomes 3, 8, 12 * 3.5
    // + 8 = 50, 58.
    a->d[0] = a->s[0];
    a->d[1] = a->s[1];
    a->d[2] = (a->s[2] - a->s[1]) * a->scale + a->s[1];
    a->d[3] = (a->s[3] - a->s[2]) + a->d[2];
  }
  // The origin grows with the target and follows its sign: origin 10 in a frame 30 wide drawn at
  // -60 becomes -20.
  const float ox = ignoreOrigin ? 0 : aw / w * float(sprite->xOrigin) * sx;
  const float oy = ignoreOrigin ? 0 : ah / h * float(sprite->yOrigin) * sy;
  const Transform t = MakeTransform(x, y, ox, oy, angle);
  float px[4][4], py[4][4], u[4], v[4];
  // Neighbouring quads share their corners, so the 16 grid points are transformed once and then
  // picked by row and column.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.Apply(cx.d[c] * sx, cy.d[r] * sy, &px[r][c], &py[r][c]);
  for (int c = 0; c < 4; ++c) u[c] = TexCoord(cx.s[c], src.srcX, src.drawX, src.srcW, src.drawW, src.texelWidth);
  for (int r = 0; r < 4; ++r) v[r] = TexCoord(cy.s[r], src.srcY, src.drawY, src.srcH, src.drawH, src.texelHeight);
  // Nine quads of six vertices, each vertex being six values of four bytes. The loops below must
  // fill all 54, so quads without area are written too.
  auto* out = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, src.texture, 24, 54));
  if (!out) return;
  const uint32_t col = PackColour(colour, alpha);
  const float z = g_GraphicsDrawDepth;
  // Mirroring one axis reverses the winding of the triangles, mirroring both restores it. The
  // reversed vertex order makes up for a single mirrored axis.
  const bool flip = (W < 0) != (H < 0);
  int n = 0;
  auto put = [&](int r, int c) { out[n++] = {u[c], v[r], col, px[r][c], py[r][c], z}; };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if (!flip) {
        put(r, c), put(r, c + 1), put(r + 1, c);
        put(r + 1, c), put(r, c + 1), put(r + 1, c + 1);
      } else {
        put(r + 1, c), put(r, c + 1), put(r, c);
        put(r + 1, c + 1), put(r, c + 1), put(r + 1, c);
      }
    }
}

void CNineSliceData::BuildTiledVertices(float W, float H, int32_t frame, const CSprite* sprite) {
  ++g_buildCount;
  // The key is stored and the dirty mark cleared before anything can fail. A build that stops
  // early therefore leaves an empty cache that stands until the key changes or a property marks it
  // dirty.
  cache.width = W;
  cache.height = H;
  cache.frame = frame;
  cache.sprite = sprite ? sprite->index : -1;
  // Resets the count and keeps the arrays, so a rebuild of similar size allocates nothing.
  cache.Clear();
  cache.dirty = false;
  cache.originX = cache.originY = 0;
  if (!sprite || sprite->width <= 0 || sprite->height <= 0) return;
  const float w = float(sprite->width), h = float(sprite->height);
  const float aw = std::fabs(W), ah = std::fabs(H);
  const float sx = W < 0 ? -1.0f : 1.0f, sy = H < 0 ? -1.0f : 1.0f;
  cache.originX = aw / w * float(sprite->xOrigin) * sx;
  cache.originY = ah / h * float(sprite->yOrigin) * sy;
  SpriteFrameSource src;
  if (!Sprite_ResolveFrame(sprite, frame, &src)) return;
  // Unlike in Draw, the boundaries are not clamped to the trimmed image: tiles repeat at the
  // part's full source size, and the trim is taken off each piece afterwards.
  const Axis cx = Layout(w, float(left), float(right), aw), cy = Layout(h, float(top), float(bottom), ah);
  const bool flip = (W < 0) != (H < 0);
  const float trimR = src.drawX + src.drawW, trimB = src.drawY + src.drawH;
  auto quad = [&](float dx0, float dy0, float dx1, float dy1, float u0, float v0, float u1, float v1) {
    const float x0 = dx0 * sx, x1 = dx1 * sx, y0 = dy0 * sy, y1 = dy1 * sy;
    if (!flip) {
      cache.Append(x0, y0, u0, v0), cache.Append(x1, y0, u1, v0), cache.Append(x0, y1, u0, v1);
      cache.Append(x0, y1, u0, v1), cache.Append(x1, y0, u1, v0), cache.Append(x1, y1, u1, v1);
    } else {
      cache.Append(x0, y1, u0, v1), cache.Append(x1, y0, u1, v0), cache.Append(x0, y0, u0, v0);
      cache.Append(x1, y1, u1, v1), cache.Append(x1, y0, u1, v0), cache.Append(x0, y1, u0, v1);
    }
  };
  auto uOf = [&](float p) { return TexCoord(p, src.srcX, src.drawX, src.srcW, src.drawW, src.texelWidth); };
  auto vOf = [&](float p) { return TexCoord(p, src.srcY, src.drawY, src.srcH, src.drawH, src.texelHeight); };
  // Modes of the parts in row order; corners always stretch.
  const int32_t modes[3][3] = {{0, tileModes[kTop], 0},
                               {tileModes[kLeft], tileModes[kCentre], tileModes[kRight]},
                               {0, tileModes[kBottom], 0}};
  std::vector<Segment> cols, rows;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int32_t mode = modes[r][c];
      const float s0 = cx.s[c], s1 = cx.s[c + 1], t0 = cy.s[r], t1 = cy.s[r + 1];
      const float sw = s1 - s0, sh = t1 - t0;
      // Leaves out hidden parts and those without source pixels, whose size would be a divisor
      // below, as well as parts that end before the trimmed image begins.
      if (mode == 4 || sw == 0 || sh == 0 || s1 < src.drawX || t1 < src.drawY) continue;
      const float d0 = cx.d[c], d1 = cx.d[c + 1], e0 = cy.d[r], e1 = cy.d[r + 1];
      if (mode == 0) {
        // The source clipped to the trimmed image, the destination cut in the same proportion.
        const float cs0 = std::max(s0, src.drawX), cs1 = std::min(s1, trimR);
        const float ct0 = std::max(t0, src.drawY), ct1 = std::min(t1, trimB);
        if (cs1 <= cs0 || ct1 <= ct0) continue;
        // Target pixels per source pixel. A centre of source 8 to 20 shown at 8 to 50 has 3.5, so
        // an image that starts at 10 begins at 8 + 2 * 3.5 = 15.
        const float kx = (d1 - d0) / sw, ky = (e1 - e0) / sh;
        quad(d0 + (cs0 - s0) * kx, e0 + (ct0 - t0) * ky, d1 - (s1 - cs1) * kx, e1 - (t1 - ct1) * ky, uOf(cs0), vOf(ct0),
             uOf(cs1), vOf(ct1));
        continue;
      }
      // Columns and rows are cut independently and every pair makes a quad. Mode 2 thus mirrors
      // odd columns and odd rows separately, and a tile odd in both is flipped both ways.
      TileAxis(s0, sw, d0, d1, src.drawX, trimR, mode, cols);
      TileAxis(t0, sh, e0, e1, src.drawY, trimB, mode, rows);
      for (const Segment& ry : rows)
        for (const Segment& cxs : cols) {
          // Tested per quad, so that the limit in Append cannot cut a quad in the middle.
          if (!cache.HasRoomForQuad()) return;  // the tiles that fit are drawn
          quad(cxs.d0, ry.d0, cxs.d1, ry.d1, uOf(cxs.s0), vOf(ry.s0), uOf(cxs.s1), vOf(ry.s1));
        }
    }
}

void CNineSliceData::DrawCached(float x, float y, float angle, uint32_t colour, float alpha, const CSprite* sprite,
                                bool ignoreOrigin) {
  // A build that failed or had its parts hidden leaves no vertices, and then there is nothing to
  // draw.
  if (!sprite || cache.count == 0) return;
  SpriteFrameSource src;
  // The cache holds no texture, so the frame is resolved again at each draw.
  if (!Sprite_ResolveFrame(sprite, sprite->FrameIndex(cache.frame), &src)) return;
  const Transform t =
      MakeTransform(x, y, ignoreOrigin ? 0 : cache.originX, ignoreOrigin ? 0 : cache.originY, angle);
  const uint32_t col = PackColour(colour, alpha);
  const float z = g_GraphicsDrawDepth;
  // A run must end on a whole triangle, or the next draw would start in the middle of one. 16383
  // is 3 * 5461, so nothing is taken off at the present limit.
  const int32_t run = kMaxRunVertices - kMaxRunVertices % 3;
  for (int32_t first = 0; first < cache.count; first += run) {
    const int32_t n = std::min(run, cache.count - first);
    auto* out = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, src.texture, 24, uint32_t(n)));
    if (!out) return;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t k = first + i;
      float px, py;
      t.Apply(cache.positions[2 * k], cache.positions[2 * k + 1], &px, &py);
      out[i] = {cache.uvs[2 * k], cache.uvs[2 * k + 1], col, px, py, z};
    }
  }
}

// ---- script properties ----

namespace {

// Reads the raw 64-bit field without converting the value, so the caller must pass the index in
// that form.
int64_t IndexArg(const RValue* args, int32_t i) { return args ? args[i].v64 : kArrayWholeValue; }

// The cast is unchecked: the routines below rely on being called with a nine-slice object.
CNineSliceData* Self(CInstance* self) { return reinterpret_cast<CNineSliceData*>(self); }

// On an element index it reports the error and returns false, and the caller leaves without
// touching the property or the result.
bool WholeOnly(int64_t index) {
  if (index == kArrayWholeValue) return true;
  VM_Error("trying to index a property which is not an array");
  return false;
}

// The member pointer selects the border, so that the four properties share one getter and one
// setter.
void GetBorder(RValue& result, CInstance* self, RValue* args, int32_t CNineSliceData::*field) {
  if (!WholeOnly(IndexArg(args, 0))) return;
  RValue_SetReal(&result, double(Self(self)->*field));
}

void SetBorder(CInstance* self, RValue* args, int32_t CNineSliceData::*field) {
  if (!args || !WholeOnly(IndexArg(args, 1))) return;
  CNineSliceData* ns = Self(self);
  ns->*field = RValue_ToInt32(&args[0]);
  // Needed for the tiled path, whose key does not contain the borders. The stretched path lays
  // itself out at each draw.
  ns->cache.dirty = true;
}

}  // namespace

#define KZ_BORDER_PROPERTY(name)                                                                  \
  void NineSlice_Get_##name(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args) { \
    GetBorder(result, self, args, &CNineSliceData::name);                                         \
  }                                                                                               \
  void NineSlice_Set_##name(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) {        \
    SetBorder(self, args, &CNineSliceData::name);                                                 \
  }
KZ_BORDER_PROPERTY(left)
KZ_BORDER_PROPERTY(top)
KZ_BORDER_PROPERTY(right)
KZ_BORDER_PROPERTY(bottom)
#undef KZ_BORDER_PROPERTY

void NineSlice_Get_enabled(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args) {
  if (!WholeOnly(IndexArg(args, 0))) return;
  RValue_SetReal(&result, Self(self)->enabled ? 1.0 : 0.0);
}

void NineSlice_Set_enabled(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) {
  if (!args || !WholeOnly(IndexArg(args, 1))) return;
  // The cache stays valid, since neither the layout nor the vertices depend on this flag.
  Self(self)->enabled = RValue_ToBool(&args[0]);
}

void NineSlice_Get_tilemode(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args) {
  CNineSliceData* ns = Self(self);
  const int64_t index = IndexArg(args, 0);
  if (index == kArrayWholeValue) {
    // The script gets a new array filled with copies; changing that array does not change the tile
    // modes.
    Array_MakeValue(&result, GC_GetWriteContainer());
    for (int32_t i = 4; i >= 0; --i) {
      RValue element;
      RValue_InitReal(&element, double(ns->tileModes[i]));
      Array_StoreElement(&result, &element, nullptr, i);
    }
    return;
  }
  // Checked as 64 bits, before the index is narrowed for the message.
  if (index < 0 || index > 4) {
    VM_Error("trying to access index %d from an array with %d elements", int32_t(index), 5);
    return;
  }
  RValue_SetReal(&result, double(ns->tileModes[index]));
}

void NineSlice_Set_tilemode(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) {
  if (!args) return;
  CNineSliceData* ns = Self(self);
  const int64_t index = IndexArg(args, 1);
  if (index != kArrayWholeValue) {
    if (index < 0 || index > 4) {
      VM_Error("trying to access index %d from an array with %d elements", int32_t(index), 5);
      return;
    }
    // A single element is stored as converted, without the range check that a whole array gets
    // below.
    ns->tileModes[index] = RValue_ToInt32(&args[0]);
    ns->cache.dirty = true;
    return;
  }
  const RValue& value = args[0];
  // A value that is not an array is ignored without a message, and the modes stay as they were.
  if (value.Kind() != VALUE_ARRAY || !value.arr) return;
  const ScriptArray* a = value.arr;
  if (a->length > 0 && !a->items) {
    VM_Error("Invalid array passed to tilemode property");
    return;
  }
  if (a->length < 5) {
    VM_Error("Array passed to tilemode property is too small - should have %d elements", 5);
    return;
  }
  // Collected aside first, so the object takes over the five modes together after all have been
  // converted and checked. Longer arrays are accepted, their extra elements unread.
  int32_t modes[5];
  for (int i = 0; i < 5; ++i) {
    modes[i] = RValue_ToInt32(&a->items[i]);
    // As an unsigned number a negative mode becomes huge, so one comparison rejects both sides of
    // the range 0 to 4.
    if (uint32_t(modes[i]) > 4) {
      KZ_DEBUG_PRINTF("Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n",
                      modes[i]);
      modes[i] = 0;
    }
  }
  std::memcpy(ns->tileModes, modes, sizeof modes);
  ns->cache.dirty = true;
}
