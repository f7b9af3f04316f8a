// Precise sprite collision (see SpriteCollide.h). Each test reads the frame's mask once, computes
// the mapping's sine, cosine and scale reciprocals once, hoists what depends on the column out of
// the row loop, and ends at the first sample that hits.
#include "runner/sprite/SpriteCollide.h"

#include <algorithm>
#include <cmath>

#include "runner/debug/Profiler.h"
#include "runner/sprite/Sprite.h"
#include "runner/value/Compare.h"

namespace {

constexpr float kCollideDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kUnrotated = 0.0001f;
// Samples per axis beyond this are not walked (no room is that large; the float steps would no
// longer advance).
constexpr int64_t kMaxSteps = int64_t(1) << 22;

float Eps() { return float(Math_Epsilon); }

// The pixel-centre floor and ceiling of the tests (exact for every value a room holds).
float FloorF(float t) { return std::floor(t); }
float CeilF(float t) { return std::ceil(t); }

bool Usable(const CSprite* s, const SpritePlacement& p) {
  return s && s->frameCount > 0 && std::isfinite(p.xscale) && std::isfinite(p.yscale) && p.xscale != 0 &&
         p.yscale != 0;
}

// Texel of a mapped coordinate: truncation (toward zero) or floor; false when it is not a number a
// texel can be.
bool Texel(float u, bool floorIt, int32_t* out) {
  if (!(u > -2.0e9f && u < 2.0e9f)) return false;
  *out = int32_t(floorIt ? std::floor(u) : u);
  return true;
}

// The mapping of one placed sprite, relative to its reference point.
struct Mapping {
  float rx, ry, c, s, isx, isy, xo, yo;
  bool rotated;
  Mapping(const CSprite* sp, const SpritePlacement& p, float refX, float refY, bool rotate) {
    rx = refX;
    ry = refY;
    rotated = rotate;
    const float t = -p.angle * kCollideDegToRad;
    c = rotate ? std::cos(t) : 1.0f;
    s = rotate ? std::sin(t) : 0.0f;
    isx = 1.0f / p.xscale;
    isy = 1.0f / p.yscale;
    xo = float(sp->xOrigin);
    yo = float(sp->yOrigin);
  }
  // With division (the tests that do not say reciprocal).
  void MapDiv(float X, float Y, const SpritePlacement& p, float* u, float* v) const {
    const float dx = X - rx, dy = Y - ry;
    if (rotated) {
      *u = (dx * c + dy * s) / p.xscale + xo;
      *v = (dy * c - dx * s) / p.yscale + yo;
    } else {
      *u = dx / p.xscale + xo;
      *v = dy / p.yscale + yo;
    }
  }
  void Map(float X, float Y, float* u, float* v) const {
    const float dx = X - rx, dy = Y - ry;
    if (rotated) {
      *u = (dx * c + dy * s) * isx + xo;
      *v = (dy * c - dx * s) * isy + yo;
    } else {
      *u = dx * isx + xo;
      *v = dy * isy + yo;
    }
  }
};

// Steps of a sample walk from `first` while below (or at, when inclusive) `end`.
int64_t Steps(float first, float end, bool inclusive) {
  const double span = double(end) - double(first);
  if (!(span >= 0) && !(inclusive && span == 0)) return 0;
  double n = std::floor(span) + 1;
  if (!inclusive && std::floor(span) == span) n -= 1;
  if (!(n > 0)) return 0;
  return int64_t(std::min(n, double(kMaxSteps)));
}

// Integer walks: from trunc(a) to trunc(b) inclusive.
int64_t IntSteps(float a, float b, int32_t* first) {
  *first = 0;
  if (!(a > -2.0e9f && a < 2.0e9f && b > -2.0e9f && b < 2.0e9f)) return 0;
  *first = int32_t(a);
  const int64_t n = int64_t(int32_t(b)) - *first + 1;
  return n <= 0 ? 0 : std::min(n, kMaxSteps);
}

// ---- bounded walks ----

// Up to this many samples a test walks every one of them.
constexpr double kWalkedSamples = double(int64_t(1) << 26);

// Pixels a mask texel of a placed sprite surely spans along each room axis: its scales when it is
// not turned; turned, the side of the largest upright square its footprint holds.
struct TexelSpan {
  double x, y;
};
TexelSpan SpanOf(const SpritePlacement& p, bool rotated) {
  const double ax = std::fabs(double(p.xscale)), ay = std::fabs(double(p.yscale));
  if (!rotated) return {ax, ay};
  const double side = std::min(ax, ay) / std::sqrt(2.0);
  return {side, side};
}
TexelSpan Narrowest(TexelSpan a, TexelSpan b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }

// Texels a sprite's frame mask can hold: its box, within the frame.
double TexelsOf(const CSprite* s) {
  const double box = std::max(0.0, double(s->bboxRight) - double(s->bboxLeft) + 1) *
                     std::max(0.0, double(s->bboxBottom) - double(s->bboxTop) + 1);
  return std::min(box, double(std::max(s->width, 0)) * double(std::max(s->height, 0)));
}

// Steps between the walked columns (a) and rows (b) of a walk over na x nb samples, for sprites
// whose boxes hold `texels` texels. Within kWalkedSamples the walk takes every sample. Beyond that
// only a sprite scaled far up covers the samples (a scale of a million over a 16-pixel frame makes
// 10^14 of them, hours of walking), and its texels each cover many pixels: the walk steps at most
// half a texel span, so every texel it crosses still gets two samples or more along each axis and
// the frame's shape is still found, and any hit is one of the test's own samples. A walk that is
// then still long but in proportion to the texels (big frames at about their size) is walked so.
// Only a turned footprint far thinner one way than the other leaves more: the denser axis is then
// thinned further until the walk is within kWalkedSamples.
struct Strides {
  int64_t a = 1, b = 1;
};
Strides WalkStrides(int64_t na, int64_t nb, TexelSpan span, double texels) {
  Strides st;
  if (double(na) * double(nb) <= kWalkedSamples) return st;
  st.a = std::max<int64_t>(1, int64_t(std::min(span.x / 2, double(kMaxSteps))));
  st.b = std::max<int64_t>(1, int64_t(std::min(span.y / 2, double(kMaxSteps))));
  const double most = std::max(kWalkedSamples, 16 * texels);
  for (;;) {
    const double ca = std::ceil(double(na) / double(st.a)), cb = std::ceil(double(nb) / double(st.b));
    if (ca * cb <= most) return st;
    if (ca >= cb) st.a *= 2;
    else st.b *= 2;
  }
}

// ---- tile mapping ----

struct TileMap {
  const TileQuad& t;
  const SpriteMask* mask;
  float minU, maxU, minV, maxV, kux, kuy, kvx, kvy;
  explicit TileMap(const TileQuad& tile, const SpriteMask* m) : t(tile), mask(m) {
    minU = std::min({tile.u[0], tile.u[1], tile.u[2], tile.u[3]});
    maxU = std::max({tile.u[0], tile.u[1], tile.u[2], tile.u[3]});
    minV = std::min({tile.v[0], tile.v[1], tile.v[2], tile.v[3]});
    maxV = std::max({tile.v[0], tile.v[1], tile.v[2], tile.v[3]});
    const float w = tile.x1 - tile.x0, h = tile.y1 - tile.y0;
    kux = w != 0 ? (tile.u[1] - tile.u[0]) / w : 0;
    kvx = w != 0 ? (tile.v[1] - tile.v[0]) / w : 0;
    kuy = h != 0 ? (tile.u[3] - tile.u[0]) / h : 0;
    kvy = h != 0 ? (tile.v[3] - tile.v[0]) / h : 0;
  }
  // Whether a room point lies on the tile (upper bounds exclusive, or inclusive for lines) and hits
  // the tile set's mask.
  bool Hit(float X, float Y, bool inclusive) const {
    const float u = t.u[0] + (X - t.x0) * kux + (Y - t.y0) * kuy;
    const float v = t.v[0] + (X - t.x0) * kvx + (Y - t.y0) * kvy;
    if (inclusive) {
      if (!(u >= minU && u <= maxU && v >= minV && v <= maxV)) return false;
    } else if (!(u >= minU && u < maxU && v >= minV && v < maxV)) {
      return false;
    }
    int32_t iu, iv;
    if (!Texel(u, false, &iu) || !Texel(v, false, &iv)) return false;
    if (inclusive) {
      if (float(iu) == maxU) --iu;
      if (float(iv) == maxV) --iv;
    }
    return !mask || CSprite::PointInMask(iu, iv, *mask);
  }
};

}  // namespace

// ---- two sprites ----

bool SpriteCollide_Instances(const CSprite* s1, double frame1, const SpriteRect& b1, const SpritePlacement& p1,
                             const CSprite* s2, double frame2, const SpriteRect& b2, const SpritePlacement& p2,
                             bool integerMode) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionPreciseCollision);
  if (!Usable(s1, p1) || !Usable(s2, p2)) return false;
  const SpriteMask m1 = s1->GetCollisionMask(s1->FrameIndex(frame1));
  const SpriteMask m2 = s2->GetCollisionMask(s2->FrameIndex(frame2));
  const float eps = Eps();
  const float left = std::max(b1.left, b2.left), right = std::min(b1.right, b2.right);
  const float top = std::max(b1.top, b2.top), bottom = std::min(b1.bottom, b2.bottom);
  if (integerMode) {
    const bool rot1 = std::fabs(p1.angle) > eps, rot2 = std::fabs(p2.angle) > eps;
    const bool rotated = rot1 || rot2;
    const bool general = rotated || std::fabs(p1.xscale - 1) > eps || std::fabs(p1.yscale - 1) > eps ||
                         std::fabs(p2.xscale - 1) > eps || std::fabs(p2.yscale - 1) > eps;
    int32_t i0, j0;
    const int64_t ni = IntSteps(left, right, &i0), nj = IntSteps(top, bottom, &j0);
    if (!general) {
      const float ox1 = float(s1->xOrigin) - std::nearbyint(p1.x), oy1 = float(s1->yOrigin) - std::nearbyint(p1.y);
      const float ox2 = float(s2->xOrigin) - std::nearbyint(p2.x), oy2 = float(s2->yOrigin) - std::nearbyint(p2.y);
      const Strides st = WalkStrides(ni, nj, {1, 1}, TexelsOf(s1) + TexelsOf(s2));
      for (int64_t a = 0; a < ni; a += st.a) {
        const float i = float(i0 + a);
        int32_t u1, u2;
        if (!Texel(i + ox1, false, &u1) || !Texel(i + ox2, false, &u2)) continue;
        for (int64_t b = 0; b < nj; b += st.b) {
          const float j = float(j0 + b);
          int32_t v1, v2;
          if (!Texel(j + oy1, false, &v1) || !Texel(j + oy2, false, &v2)) continue;
          if (CSprite::PointInMask(u1, v1, m1) && CSprite::PointInMask(u2, v2, m2)) return true;
        }
      }
      return false;
    }
    const Mapping a1(s1, p1, p1.xscale < 0 ? p1.x - 1 : p1.x, p1.yscale < 0 ? p1.y - 1 : p1.y, rotated);
    const Mapping a2(s2, p2, p2.xscale < 0 ? p2.x - 1 : p2.x, p2.yscale < 0 ? p2.y - 1 : p2.y, rotated);
    const float w1 = float(s1->width), h1 = float(s1->height), w2 = float(s2->width), h2 = float(s2->height);
    const Strides st = WalkStrides(ni, nj, Narrowest(SpanOf(p1, rotated), SpanOf(p2, rotated)), TexelsOf(s1) + TexelsOf(s2));
    for (int64_t a = 0; a < ni; a += st.a) {
      const float i = float(i0 + a);
      for (int64_t b = 0; b < nj; b += st.b) {
        const float j = float(j0 + b);
        float u1, v1, u2, v2;
        a1.Map(i, j, &u1, &v1);
        if (rotated && !(u1 >= 0 && u1 < w1 && v1 >= 0 && v1 < h1)) continue;
        a2.Map(i, j, &u2, &v2);
        if (rotated && !(u2 >= 0 && u2 < w2 && v2 >= 0 && v2 < h2)) continue;
        int32_t tu1, tv1, tu2, tv2;
        if (!Texel(u1, false, &tu1) || !Texel(v1, false, &tv1) || !Texel(u2, false, &tu2) || !Texel(v2, false, &tv2))
          continue;
        if (CSprite::PointInMask(tu1, tv1, m1) && CSprite::PointInMask(tu2, tv2, m2)) return true;
      }
    }
    return false;
  }
  // Sub-pixel: pixel centres over the overlap; each sprite maps the sample and must find it inside
  // its box before its mask is asked.
  const Mapping a1(s1, p1, p1.x, p1.y, std::fabs(p1.angle) > eps);
  const Mapping a2(s2, p2, p2.x, p2.y, std::fabs(p2.angle) > eps);
  const float X0 = FloorF(left) + 0.5f, Y0 = FloorF(top) + 0.5f;
  const int64_t nx = Steps(X0, CeilF(right), false), ny = Steps(Y0, CeilF(bottom), false);
  const float l1 = s1->bboxLeft, r1 = s1->bboxRight + 1, t1 = s1->bboxTop, btm1 = s1->bboxBottom + 1;
  const float l2 = s2->bboxLeft, r2 = s2->bboxRight + 1, t2 = s2->bboxTop, btm2 = s2->bboxBottom + 1;
  // The unchecked mask reads need both masks to cover exactly their sprite's box (a stored mask
  // keeps the box it was written with, which the sprite's box may have left since).
  auto covers = [](const CSprite* sp, const SpriteMask& m) {
    return m.bits && m.left == int32_t(sp->bboxLeft) && m.top == int32_t(sp->bboxTop) &&
           m.right == int32_t(sp->bboxRight) && m.bottom == int32_t(sp->bboxBottom) && float(m.left) == sp->bboxLeft &&
           float(m.top) == sp->bboxTop && float(m.right) == sp->bboxRight && float(m.bottom) == sp->bboxBottom;
  };
  const bool fast = covers(s1, m1) && covers(s2, m2);
  const Strides st =
      WalkStrides(nx, ny, Narrowest(SpanOf(p1, a1.rotated), SpanOf(p2, a2.rotated)), TexelsOf(s1) + TexelsOf(s2));
  for (int64_t a = 0; a < nx; a += st.a) {
    const float X = X0 + float(a);
    // Unrotated sprites map a whole column to one u: a column outside either box is skipped whole.
    float cu1 = 0, cu2 = 0;
    if (!a1.rotated) {
      cu1 = (X - a1.rx) * a1.isx + a1.xo;
      if (!(cu1 >= l1 && cu1 < r1)) continue;
    }
    if (!a2.rotated) {
      cu2 = (X - a2.rx) * a2.isx + a2.xo;
      if (!(cu2 >= l2 && cu2 < r2)) continue;
    }
    // What depends on the column alone is computed once per column (the same products the
    // per-sample formula makes, so the results do not change).
    const float dx1 = X - a1.rx, dx2 = X - a2.rx;
    const float c1u = dx1 * a1.c, c1v = dx1 * a1.s, c2u = dx2 * a2.c, c2v = dx2 * a2.s;
    // Per row the mapping is one multiply-add per coordinate: u = Au + Y Bu, v = Av + Y Bv.
    const float au1 = a1.rotated ? (c1u - a1.ry * a1.s) * a1.isx + a1.xo : cu1;
    const float bu1 = a1.rotated ? a1.s * a1.isx : 0.0f;
    const float av1 = a1.rotated ? (-a1.ry * a1.c - c1v) * a1.isy + a1.yo : -a1.ry * a1.isy + a1.yo;
    const float bv1 = a1.rotated ? a1.c * a1.isy : a1.isy;
    const float au2 = a2.rotated ? (c2u - a2.ry * a2.s) * a2.isx + a2.xo : cu2;
    const float bu2 = a2.rotated ? a2.s * a2.isx : 0.0f;
    const float av2 = a2.rotated ? (-a2.ry * a2.c - c2v) * a2.isy + a2.yo : -a2.ry * a2.isy + a2.yo;
    const float bv2 = a2.rotated ? a2.c * a2.isy : a2.isy;
    // Along the column u and v are linear in Y, so the rows whose samples can lie inside both boxes
    // are found by solving for the box edges: outside [first, last) no sample can (one row of margin
    // each way; the exact checks still decide there), and inside [inFirst, inLast) every sample
    // certainly does (kept clear of each edge by more than the rounding of the per-row mapping), so
    // only the masks are asked there.
    double lo = 0, hi = double(ny), inLo = 0, inHi = double(ny);
    auto clip = [&](double A, double B, double minV, double maxV) {
      if (B == 0) {
        if (!(A >= minV && A < maxV)) hi = lo = inHi = inLo;
        return;
      }
      const double slack = 0.02 + 1e-6 * (std::fabs(A) + std::fabs(B) * (std::fabs(double(Y0)) + double(ny)));
      double ya = (minV - A) / B - Y0, yb = (maxV - A) / B - Y0;
      double ia = (minV + slack - A) / B - Y0, ib = (maxV - slack - A) / B - Y0;
      if (ya > yb) std::swap(ya, yb);
      if (ia > ib) std::swap(ia, ib);
      if (!(ya == ya) || !(yb == yb) || !(ia == ia) || !(ib == ib)) {
        inHi = inLo;
        return;
      }
      lo = std::max(lo, std::floor(ya) - 1);
      hi = std::min(hi, std::ceil(yb) + 2);
      inLo = std::max(inLo, std::ceil(ia) + 1);
      inHi = std::min(inHi, std::floor(ib) - 1);
    };
    if (a1.rotated) clip(au1, bu1, l1, r1);
    clip(av1, bv1, t1, btm1);
    if (a2.rotated) clip(au2, bu2, l2, r2);
    clip(av2, bv2, t2, btm2);
    const int64_t first = int64_t(std::max(lo, 0.0)), last = int64_t(std::min(hi, double(ny)));
    int64_t inFirst = int64_t(std::max(inLo, double(first))), inLast = int64_t(std::min(inHi, double(last)));
    if (!fast || inFirst > inLast) inFirst = inLast = last;
    auto checked = [&](int64_t b) {
      const float Y = Y0 + float(b);
      const float u1 = au1 + Y * bu1, v1 = av1 + Y * bv1;
      if (!(u1 >= l1 && u1 < r1 && v1 >= t1 && v1 < btm1)) return false;
      const float u2 = au2 + Y * bu2, v2 = av2 + Y * bv2;
      if (!(u2 >= l2 && u2 < r2 && v2 >= t2 && v2 < btm2)) return false;
      return CSprite::PointInMask(int32_t(u1), int32_t(v1), m1) && CSprite::PointInMask(int32_t(u2), int32_t(v2), m2);
    };
    // (One row cursor through the three parts, so that a strided walk keeps its steps across them.)
    int64_t b = first;
    for (; b < inFirst; b += st.b)
      if (checked(b)) return true;
    for (; b < inLast; b += st.b) {
      const float Y = Y0 + float(b);
      const int32_t x1 = int32_t(au1 + Y * bu1) - m1.left, y1 = int32_t(av1 + Y * bv1) - m1.top;
      if (!(m1.bits[(x1 >> 3) + size_t(y1) * size_t(m1.rowBytes)] & (0x80 >> (x1 & 7)))) continue;
      const int32_t x2 = int32_t(au2 + Y * bu2) - m2.left, y2 = int32_t(av2 + Y * bv2) - m2.top;
      if (m2.bits[(x2 >> 3) + size_t(y2) * size_t(m2.rowBytes)] & (0x80 >> (x2 & 7))) return true;
    }
    for (b = std::max(b, first); b < last; b += st.b)
      if (checked(b)) return true;
  }
  return false;
}

// ---- one sprite ----

bool SpriteCollide_Point(const CSprite* s, double frame, const SpritePlacement& p, float x, float y, bool integerMode) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionPreciseCollision);
  if (!Usable(s, p)) return false;
  const SpriteMask m = s->GetCollisionMask(s->FrameIndex(frame));
  if (!m.bits) return true;
  const float refX = integerMode ? p.x - 0.5f : p.x, refY = integerMode ? p.y - 0.5f : p.y;
  const Mapping map(s, p, refX, refY, !(std::fabs(p.angle) < kUnrotated));
  float u, v;
  map.MapDiv(x, y, p, &u, &v);
  int32_t tu, tv;
  return Texel(u, true, &tu) && Texel(v, true, &tv) && CSprite::PointInMask(tu, tv, m);
}

bool SpriteCollide_Rectangle(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p, float x1,
                             float y1, float x2, float y2, bool integerMode) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionPreciseCollision);
  if (!Usable(s, p)) return false;
  const SpriteMask m = s->GetCollisionMask(s->FrameIndex(frame));
  if (!m.bits) return true;
  const float rl = std::min(x1, x2), rr = std::max(x1, x2), rt = std::min(y1, y2), rb = std::max(y1, y2);
  if (integerMode) {
    int32_t i0, j0;
    const int64_t ni = IntSteps(std::max(box.left, rl), std::min(box.right, rr), &i0);
    const int64_t nj = IntSteps(std::max(box.top, rt), std::min(box.bottom, rb), &j0);
    const bool general = p.xscale != 1 || p.yscale != 1 || std::fabs(p.angle) >= kUnrotated;
    const Mapping map(s, p, p.x - 0.5f, p.y - 0.5f, std::fabs(p.angle) >= kUnrotated);
    const Strides st = WalkStrides(ni, nj, SpanOf(p, map.rotated), TexelsOf(s));
    for (int64_t a = 0; a < ni; a += st.a) {
      const float i = float(i0 + a);
      for (int64_t b = 0; b < nj; b += st.b) {
        const float j = float(j0 + b);
        int32_t tu, tv;
        if (general) {
          float u, v;
          map.MapDiv(i, j, p, &u, &v);
          if (!Texel(u, true, &tu) || !Texel(v, true, &tv)) continue;
        } else if (!Texel(i - p.x + 0.5f + float(s->xOrigin), false, &tu) ||
                   !Texel(j - p.y + 0.5f + float(s->yOrigin), false, &tv)) {
          continue;
        }
        if (CSprite::PointInMask(tu, tv, m)) return true;
      }
    }
    return false;
  }
  const Mapping map(s, p, p.x, p.y, std::fabs(p.angle) > Eps());
  const float X0 = FloorF(std::max(box.left, rl)) + 0.5f, Y0 = FloorF(std::max(box.top, rt)) + 0.5f;
  const int64_t nx = Steps(X0, CeilF(std::min(box.right, rr)), false);
  const int64_t ny = Steps(Y0, CeilF(std::min(box.bottom, rb)), false);
  const float l = s->bboxLeft, r = s->bboxRight + 1, t = s->bboxTop, btm = s->bboxBottom + 1;
  const Strides st = WalkStrides(nx, ny, SpanOf(p, map.rotated), TexelsOf(s));
  for (int64_t a = 0; a < nx; a += st.a) {
    const float X = X0 + float(a);
    if (X < rl || X > rr) continue;
    for (int64_t b = 0; b < ny; b += st.b) {
      const float Y = Y0 + float(b);
      if (Y < rt || Y > rb) continue;
      float u, v;
      map.Map(X, Y, &u, &v);
      if (!(u >= l && u < r && v >= t && v < btm)) continue;
      if (CSprite::PointInMask(int32_t(u), int32_t(v), m)) return true;
    }
  }
  return false;
}

bool SpriteCollide_Line(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p, float x1,
                        float y1, float x2, float y2, bool integerMode) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionPreciseCollision);
  if (!Usable(s, p)) return false;
  const SpriteMask m = s->GetCollisionMask(s->FrameIndex(frame));
  if (!m.bits) return true;
  if (integerMode) {
    if (x1 == x2 || y1 == y2)
      return SpriteCollide_Rectangle(s, frame, box, p, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                     std::max(y1, y2), true);
    const Mapping map(s, p, p.x - 0.5f, p.y - 0.5f, true);
    auto hit = [&](float X, float Y) {
      float u, v;
      map.MapDiv(X, Y, p, &u, &v);
      int32_t tu, tv;
      return Texel(u, true, &tu) && Texel(v, true, &tv) && CSprite::PointInMask(tu, tv, m);
    };
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
      float ax = x1, ay = y1, bx = x2, by = y2;
      if (ay > by) std::swap(ax, bx), std::swap(ay, by);
      int32_t j0;
      const int64_t n = IntSteps(std::max(box.top, ay), std::min(box.bottom, by), &j0);
      for (int64_t k = 0; k < n; ++k) {
        const float j = float(j0 + k);
        if (hit(ax + (j - ay) * (bx - ax) / (by - ay), j)) return true;
      }
      return false;
    }
    float ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
    int32_t i0;
    const int64_t n = IntSteps(std::max(box.left, ax), std::min(box.right, bx), &i0);
    for (int64_t k = 0; k < n; ++k) {
      const float i = float(i0 + k);
      if (hit(i, ay + (i - ax) * (by - ay) / (bx - ax))) return true;
    }
    return false;
  }
  if (x1 == x2 && y1 == y2) {
    SpritePlacement q = p;
    q.x = std::trunc(p.x);
    q.y = std::trunc(p.y);
    return SpriteCollide_Point(s, frame, q, x1, y1, false);
  }
  const Mapping map(s, p, p.x, p.y, true);
  auto hit = [&](float X, float Y) {
    float u, v;
    map.MapDiv(X, Y, p, &u, &v);
    int32_t tu, tv;
    return Texel(u, true, &tu) && Texel(v, true, &tv) && CSprite::PointInMask(tu, tv, m);
  };
  if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const float X0 = std::max(box.left, x1);
    const int64_t n = Steps(X0, std::min(box.right, x2), true);
    for (int64_t k = 0; k < n; ++k) {
      const float X = X0 + float(k);
      if (hit(X, y1 + (X - x1) * (y2 - y1) / (x2 - x1))) return true;
    }
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const float Y0 = std::max(box.top, y1);
  const int64_t n = Steps(Y0, std::min(box.bottom, y2), true);
  for (int64_t k = 0; k < n; ++k) {
    const float Y = Y0 + float(k);
    if (hit(x1 + (Y - y1) * (x2 - x1) / (y2 - y1), Y)) return true;
  }
  return false;
}

bool SpriteCollide_Ellipse(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p, float x1,
                           float y1, float x2, float y2) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionPreciseCollision);
  if (!Usable(s, p)) return false;
  const SpriteMask m = s->GetCollisionMask(s->FrameIndex(frame));
  if (!m.bits) return true;
  const float el = std::min(x1, x2), er = std::max(x1, x2), et = std::min(y1, y2), eb = std::max(y1, y2);
  const float cx = (el + er) / 2, cy = (et + eb) / 2, rw = (er - el) / 2, rh = (eb - et) / 2;
  const bool plain = p.xscale == 1 && p.yscale == 1 && std::fabs(p.angle) < kUnrotated;
  const Mapping map(s, p, p.x - 0.5f, p.y - 0.5f, std::fabs(p.angle) >= kUnrotated);
  int32_t i0, j0;
  const int64_t ni = IntSteps(std::max(box.left, el), std::min(box.right, er), &i0);
  const int64_t nj = IntSteps(std::max(box.top, et), std::min(box.bottom, eb), &j0);
  const Strides st = WalkStrides(ni, nj, SpanOf(p, map.rotated), TexelsOf(s));
  for (int64_t a = 0; a < ni; a += st.a) {
    const float i = float(i0 + a);
    const float dx = (i - cx) / rw;
    for (int64_t b = 0; b < nj; b += st.b) {
      const float j = float(j0 + b);
      const float dy = (j - cy) / rh;
      if (!(dx * dx + dy * dy <= 1)) continue;
      int32_t tu, tv;
      if (plain) {
        if (!Texel(float(s->xOrigin) + i - p.x, false, &tu) || !Texel(float(s->yOrigin) + j - p.y, false, &tv)) continue;
      } else {
        float u, v;
        map.MapDiv(i, j, p, &u, &v);
        if (!Texel(u, true, &tu) || !Texel(v, true, &tv)) continue;
      }
      if (CSprite::PointInMask(tu, tv, m)) return true;
    }
  }
  return false;
}

// ---- tiles ----

bool TileCollide_Instance(const CSprite* s, double frame, const SpriteRect& box, const SpritePlacement& p,
                          const TileQuad& tile, const SpriteMask* tileMask) {
  if (!Usable(s, p)) return false;
  const SpriteMask m = s->GetCollisionMask(s->FrameIndex(frame));
  const TileMap tm(tile, tileMask);
  const Mapping map(s, p, p.x, p.y, std::fabs(p.angle) > Eps());
  float L = s->bboxLeft, R = s->bboxRight + 1, T = s->bboxTop, B = s->bboxBottom + 1;
  if (s->collisionKind == COLLISION_PRECISE) {
    L = std::max(0.0f, L);
    R = std::min(float(s->width), R);
    T = std::max(0.0f, T);
    B = std::min(float(s->height), B);
  }
  const float X0 = FloorF(std::max(box.left, tile.x0)) + 0.5f, Y0 = FloorF(std::max(box.top, tile.y0)) + 0.5f;
  const int64_t nx = Steps(X0, CeilF(std::min(box.right, tile.x1)), false);
  const int64_t ny = Steps(Y0, CeilF(std::min(box.bottom, tile.y1)), false);
  for (int64_t a = 0; a < nx; ++a) {
    const float X = X0 + float(a);
    for (int64_t b = 0; b < ny; ++b) {
      const float Y = Y0 + float(b);
      float u, v;
      map.Map(X, Y, &u, &v);
      if (!(u >= L && u < R && v >= T && v < B)) continue;
      if (!CSprite::PointInMask(int32_t(u), int32_t(v), m)) continue;
      if (tm.Hit(X, Y, false)) return true;
    }
  }
  return false;
}

bool TileCollide_Rectangle(const SpriteMask* tileMask, const TileQuad& tile, float x1, float y1, float x2, float y2) {
  const TileMap tm(tile, tileMask);
  const float X0 = FloorF(std::max(x1, tile.x0)) + 0.5f, Y0 = FloorF(std::max(y1, tile.y0)) + 0.5f;
  const int64_t nx = Steps(X0, CeilF(std::min(x2, tile.x1)), false);
  const int64_t ny = Steps(Y0, CeilF(std::min(y2, tile.y1)), false);
  for (int64_t a = 0; a < nx; ++a)
    for (int64_t b = 0; b < ny; ++b)
      if (tm.Hit(X0 + float(a), Y0 + float(b), false)) return true;
  return false;
}

bool TileCollide_Ellipse(const SpriteMask* tileMask, const TileQuad& tile, float x1, float y1, float x2, float y2) {
  const TileMap tm(tile, tileMask);
  const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rw = (x2 - x1) / 2, rh = (y2 - y1) / 2;
  const float X0 = FloorF(std::max(x1, tile.x0)) + 0.5f, Y0 = FloorF(std::max(y1, tile.y0)) + 0.5f;
  const int64_t nx = Steps(X0, CeilF(std::min(x2, tile.x1)), true);
  const int64_t ny = Steps(Y0, CeilF(std::min(y2, tile.y1)), true);
  for (int64_t a = 0; a < nx; ++a) {
    const float X = X0 + float(a);
    const float dx = (X - cx) / rw;
    for (int64_t b = 0; b < ny; ++b) {
      const float Y = Y0 + float(b);
      const float dy = (Y - cy) / rh;
      if (dx * dx + dy * dy <= 1 && tm.Hit(X, Y, false)) return true;
    }
  }
  return false;
}

bool TileCollide_Line(const SpriteMask* tileMask, const TileQuad& tile, float x1, float y1, float x2, float y2) {
  const TileMap tm(tile, tileMask);
  if (x1 == x2 && y1 == y2) return tm.Hit(x1, y1, true);
  if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
    int32_t i0;
    const int64_t n = IntSteps(std::max(tile.x0, x1), std::min(tile.x1, x2), &i0);
    for (int64_t k = 0; k < n; ++k) {
      const float X = float(i0 + k);
      if (tm.Hit(X, y1 + (X - x1) * (y2 - y1) / (x2 - x1), true)) return true;
    }
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const float Y0 = std::max(tile.y0, y1);
  const int64_t n = Steps(Y0, std::min(tile.y1, y2), true);
  for (int64_t k = 0; k < n; ++k) {
    const float Y = Y0 + float(k);
    if (tm.Hit(x1 + (Y - y1) * (x2 - x1) / (y2 - y1), Y, true)) return true;
  }
  return false;
}
