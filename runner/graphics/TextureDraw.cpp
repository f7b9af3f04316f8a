#include "runner/graphics/TextureDraw.h"

#include <algorithm>
#include <cmath>

#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_View.h"
#include "runner/value/RealCast.h"

namespace {

bool (*g_axisAligned)() = nullptr;

struct Corners {
  float x[4], y[4];  // top-left, top-right, bottom-right, bottom-left
};

// Offsets (dx, dy) from the pivot turned by the angle unless it is below the threshold.
Corners Place(float px, float py, const float dx[4], const float dy[4], float angle, float threshold) {
  Corners c;
  if (std::fabs(angle) < threshold) {
    for (int i = 0; i < 4; ++i) c.x[i] = px + dx[i], c.y[i] = py + dy[i];
    return c;
  }
  const float s = std::sin(angle), co = std::cos(angle);
  for (int i = 0; i < 4; ++i) {
    c.x[i] = px + dx[i] * co + dy[i] * s;
    c.y[i] = py - dx[i] * s + dy[i] * co;
  }
  return c;
}

// A rectangle of offsets from the pivot.
Corners Box(float px, float py, float left, float top, float right, float bottom, float angle, float threshold) {
  const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
  return Place(px, py, dx, dy, angle, threshold);
}

void Emit(GPUTexture* t, const Corners& c, float u0, float v0, float u1, float v1, const uint32_t col[4]) {
  Quad_AddCorners(t, c.x, c.y, u0, v0, u1, v1, col);
}

// The record of a texture-index draw: only a loaded texture draws.
TextureRecord* IndexRecord(int texture) {
  if (!Texture_EnsureLoaded(texture, false, false, false, true)) return nullptr;
  return Texture_Resolve(texture, false, false, false, true);
}

// The record of an entry's page (lent while it loads).
TextureRecord* EntryRecord(const TexturePageEntry* e) {
  return e ? Texture_Resolve(e->page, false, false, false, true) : nullptr;
}

// A zero draw width or height becomes 1 in the entry itself.
void FixEntrySize(TexturePageEntry* e) {
  if (e->drawW == 0) e->drawW = 1;
  if (e->drawH == 0) e->drawH = 1;
}

// An alpha that is not a number draws transparent (std::clamp passes NaN through, and NaN has no byte).
uint8_t RoundedAlpha(float alpha) {
  return std::isnan(alpha) ? 0 : uint8_t(std::clamp(alpha * 255.0f, 0.0f, 255.0f) + 0.5f);
}
uint8_t TruncatedAlpha(float alpha) {
  return std::isnan(alpha) ? 0 : uint8_t(std::clamp(std::trunc(alpha * 255.0f), 0.0f, 255.0f));
}

void CornerColours(uint32_t out[4], uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint8_t alpha) {
  const uint32_t a = uint32_t(alpha) << 24;
  out[0] = a | (c1 & 0xFFFFFF);
  out[1] = a | (c2 & 0xFFFFFF);
  out[2] = a | (c3 & 0xFFFFFF);
  out[3] = a | (c4 & 0xFFFFFF);
  GR_Draw_ApplyCornerIds(out);
}

}  // namespace

void TPE_SetAxisAlignedViewQuery(bool (*query)()) { g_axisAligned = query; }

// The batcher keeps a run of quads as their four corners and draws them indexed; a quad that
// continues a plain triangle list is written into it as six vertices.
void Quad_AddCorners(GPUTexture* texture, const float x[4], const float y[4], float u0, float v0, float u1, float v1,
                     const uint32_t col[4]) {
  const float z = g_GraphicsDrawDepth;
  // The common case writes the corners straight into the batch, with no copy made first.
  auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_AllocQuad(texture, 24));
  if (v) {
    v[0] = VertexPosColourTex{u0, v0, col[0], x[0], y[0], z};
    v[1] = VertexPosColourTex{u1, v0, col[1], x[1], y[1], z};
    v[2] = VertexPosColourTex{u1, v1, col[2], x[2], y[2], z};
    v[3] = VertexPosColourTex{u0, v1, col[3], x[3], y[3], z};
    return;
  }
  const VertexPosColourTex tl{u0, v0, col[0], x[0], y[0], z}, tr{u1, v0, col[1], x[1], y[1], z},
      br{u1, v1, col[2], x[2], y[2], z}, bl{u0, v1, col[3], x[3], y[3], z};
  v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, 24, 6));
  if (!v) return;
  v[0] = tl;
  v[1] = tr;
  v[2] = br;
  v[3] = br;
  v[4] = bl;
  v[5] = tl;
}

bool Texture_DrawSimple(int texture, float x, float y) {
  TextureRecord* r = IndexRecord(texture);
  if (!r) return false;
  uint32_t col[4];
  GR_Draw_Quad_Colors(0xFFFFFF, GR_Draw_Get_Alpha(), col);
  Emit(r->texture, Box(x, y, 0, 0, r->width, r->height, 0, 1), 0, 0, r->width * r->texelWidth,
       r->height * r->texelHeight, col);
  return true;
}

bool TPE_DrawSimple(TexturePageEntry* e, float x, float y) {
  TextureRecord* r = EntryRecord(e);
  if (!r) return false;
  FixEntrySize(e);
  uint32_t col[4];
  GR_Draw_Quad_Colors(0xFFFFFF, GR_Draw_Get_Alpha(), col);
  Emit(r->texture, Box(x + e->drawX, y + e->drawY, 0, 0, e->drawW, e->drawH, 0, 1), e->srcX * r->texelWidth,
       e->srcY * r->texelHeight, (e->srcX + e->srcW) * r->texelWidth, (e->srcY + e->srcH) * r->texelHeight, col);
  return true;
}

bool Texture_DrawExt(int texture, float xo, float yo, float x, float y, float xs, float ys, float angle,
                     uint32_t colour, float alpha) {
  TextureRecord* r = IndexRecord(texture);
  if (!r) return false;
  if (r->width == 0 || r->height == 0) {
    r->width = r->height = r->heldWidth = r->heldHeight = 8;
    r->texelWidth = r->texelHeight = 0.125f;
  }
  const float left = -xo * xs, top = -yo * ys;
  const float right = r->width * xs + left, bottom = r->height * ys + top;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  Emit(r->texture, Box(x, y, left, top, right, bottom, angle, 0.001f), 0, 0, r->width * r->texelWidth,
       r->height * r->texelHeight, col);
  return true;
}

bool TPE_DrawExt(TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys, float angle,
                 uint32_t colour, float alpha) {
  TextureRecord* r = EntryRecord(e);
  if (!r) return false;
  FixEntrySize(e);
  const float left = (e->drawX - xo) * xs, top = (e->drawY - yo) * ys;
  const float right = left + e->drawW * xs, bottom = top + e->drawH * ys;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  Emit(r->texture, Box(x, y, left, top, right, bottom, angle, 0.001f), e->srcX * r->texelWidth,
       e->srcY * r->texelHeight, (e->srcX + e->srcW) * r->texelWidth, (e->srcY + e->srcH) * r->texelHeight, col);
  return true;
}

bool Texture_DrawPart(int texture, float left, float top, float w, float h, float x, float y, float xs, float ys,
                      float angle, uint32_t colour, float alpha) {
  TextureRecord* r = IndexRecord(texture);
  if (!r) return false;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  Emit(r->texture, Box(x, y, 0, 0, w * xs, h * ys, angle, 0.001f), left * r->texelWidth, top * r->texelHeight,
       (left + w) * r->texelWidth, (top + h) * r->texelHeight, col);
  return true;
}

bool Texture_DrawGeneral(int texture, float left, float top, float w, float h, float x, float y, float xs, float ys,
                         float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  TextureRecord* r = IndexRecord(texture);
  if (!r) return false;
  uint32_t col[4];
  CornerColours(col, c1, c2, c3, c4, TruncatedAlpha(alpha));
  Emit(r->texture, Box(x, y, 0, 0, w * xs, h * ys, angle, 0.0001f), left * r->texelWidth, top * r->texelHeight,
       (left + w) * r->texelWidth, (top + h) * r->texelHeight, col);
  return true;
}

namespace {
// Steps 2 and 3 of the part draws: a part reaching into the trimmed-away border starts at the
// image, and the quad's corner moves along the rotated axes by as much.
void ClipToImage(const TexturePageEntry* e, float s, float c, float xs, float ys, float* left, float* top, float* w,
                 float* h, float* x, float* y) {
  if (e->drawX > *left) {
    const float d = e->drawX - *left;
    *left = 0;
    *w -= d;
    *x += d * c * xs;
    *y -= d * s * ys;
  } else {
    *left -= e->drawX;
  }
  if (e->drawY > *top) {
    const float d = e->drawY - *top;
    *top = 0;
    *h -= d;
    *x += d * s * xs;
    *y += d * c * ys;
  } else {
    *top -= e->drawY;
  }
}
}  // namespace

bool TPE_DrawPart(TexturePageEntry* e, float left, float top, float w, float h, float x, float y, float xs, float ys,
                  float angle, uint32_t colour, float alpha) {
  TextureRecord* r = EntryRecord(e);
  if (!r) return false;
  FixEntrySize(e);
  const float s = std::sin(angle), c = std::cos(angle);
  ClipToImage(e, s, c, xs, ys, &left, &top, &w, &h, &x, &y);
  if (left + w > e->drawW) w = e->drawW - left;
  if (top + h > e->drawH) h = e->drawH - top;
  // "Not above 0" includes a size that is not a number (a script's NaN), which no clip catches.
  if (!(w > 0) || !(h > 0)) return true;
  const float kx = float(e->srcW) / float(e->drawW), ky = float(e->srcH) / float(e->drawH);
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  Emit(r->texture, Box(x, y, 0, 0, w * xs, h * ys, angle, 0.001f), (e->srcX + left * kx) * r->texelWidth,
       (e->srcY + top * ky) * r->texelHeight, (e->srcX + left * kx + w * kx) * r->texelWidth,
       (e->srcY + top * ky + h * ky) * r->texelHeight, col);
  return true;
}

bool TPE_DrawGeneral(TexturePageEntry* e, float left, float top, float w, float h, float x, float y, float xs,
                     float ys, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  TextureRecord* r = EntryRecord(e);
  if (!r) return false;
  FixEntrySize(e);
  const float s = std::sin(angle), c = std::cos(angle);
  ClipToImage(e, s, c, xs, ys, &left, &top, &w, &h, &x, &y);
  w = std::min(w, e->drawW - left);
  h = std::min(h, e->drawH - top);
  if (!(w > 0) || !(h > 0)) return true;
  uint32_t col[4];
  CornerColours(col, c1, c2, c3, c4, RoundedAlpha(alpha));
  Emit(r->texture, Box(x, y, 0, 0, w * xs, h * ys, angle, 0.0001f), (e->srcX + left) * r->texelWidth,
       (e->srcY + top) * r->texelHeight, (e->srcX + left + w) * r->texelWidth, (e->srcY + top + h) * r->texelHeight,
       col);
  return true;
}

bool TPE_DrawPos(TexturePageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha) {
  TextureRecord* r = EntryRecord(e);
  if (!r) return false;
  const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  Quad_AddCorners(r->texture, xs, ys, e->srcX * r->texelWidth, e->srcY * r->texelHeight,
                  (e->srcX + e->srcW) * r->texelWidth, (e->srcY + e->srcH) * r->texelHeight, col);
  return true;
}

// Whole-unit tiles from a column and row rounded to nearest and stepped back to the area's start;
// each tile is its own fan of four vertices.
bool Texture_DrawTiled(int texture, float xo, float yo, float x, float y, float xs, float ys, bool tileH, bool tileV,
                       float areaLeft, float areaTop, float areaW, float areaH, uint32_t colour, float alpha) {
  TextureRecord* r = IndexRecord(texture);
  if (!r) return false;
  // A scale that is infinite or not a number (a script's or a saved layer's) truncates as the
  // hardware does, to the most negative int: no whole tile, nothing drawn.
  const int w = Real_TruncToInt32(r->width * xs), h = Real_TruncToInt32(r->height * ys);
  if (w <= 0 || h <= 0) return false;
  uint32_t col[4];
  CornerColours(col, colour, colour, colour, colour, RoundedAlpha(alpha));
  const float left = -xo * xs, right = r->width * xs - xo * xs;
  const float top = -yo * ys, bottom = r->height * ys - yo * ys;
  const float u1 = r->width * r->texelWidth, v1 = r->height * r->texelHeight;
  auto first = [](float pos, int size, bool tiled, float areaStart) {
    long c = std::lround(pos);
    if (!tiled) return c;
    c %= size;
    if (c > 0) c -= size;
    // Forward by whole tiles to the first that reaches the area: jumped to, then walked the last
    // steps, so an area far out (a camera at 1e12) or without end costs no loop of that length.
    if (areaStart > float(c + size)) {
      const double k = std::floor((double(areaStart) - double(c) - size) / size) - 1;
      if (!(k < double(1LL << 50) / size)) return c;  // out of reach: no tile of it lands in the area
      if (k > 0) c += long(k) * size;
    }
    while (areaStart > float(c + size)) c += size;
    return c;
  };
  const long c0 = first(x, w, tileH, areaLeft), r0 = first(y, h, tileV, areaTop);
  // Each tile is its own fan, and its vertices stay in the batcher's buffers until the frame ends:
  // a one-texel surface tiled over a large room, or an area without end, would take more memory than
  // the machine has. Past four million tiles the draw is dropped, as tiled page entries are.
  const double cols = tileH ? std::max(1.0, std::ceil((double(areaLeft) + areaW - double(c0)) / w)) : 1.0;
  const double rows = tileV ? std::max(1.0, std::ceil((double(areaTop) + areaH - double(r0)) / h)) : 1.0;
  if (Draw_TooManyTiles(cols, rows)) return true;
  const float z = g_GraphicsDrawDepth;
  for (long c = c0; c == c0 || (tileH && float(c) < areaLeft + areaW); c += w) {
    for (long row = r0; row == r0 || (tileV && float(row) < areaTop + areaH); row += h) {
      auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, r->texture, 24, 4));
      if (!v) return true;
      const float cx = float(c), ry = float(row);
      v[0] = {0, 0, col[0], cx + left, ry + top, z};
      v[1] = {u1, 0, col[1], cx + right, ry + top, z};
      v[2] = {u1, v1, col[2], cx + right, ry + bottom, z};
      v[3] = {0, v1, col[3], cx + left, ry + bottom, z};
      if (!tileV) break;
    }
    if (!tileH) break;
  }
  return true;
}

// Whole frames from one step before the cull rectangle to one after it, filled into the batcher in
// blocks of at most its vertex limit.
bool TPE_DrawTiled(TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys, bool tileH,
                   bool tileV, uint32_t colour, float alpha) {
  if (!e || std::fabs(xs) < 0.0001f || std::fabs(ys) < 0.0001f) return false;
  TextureRecord* r = EntryRecord(e);
  if (!r) return false;
  if ((g_axisAligned && !g_axisAligned()) || (!tileH && !tileV)) {
    TPE_DrawExt(e, xo, yo, x, y, xs, ys, 0, colour, alpha);
    return true;
  }
  FixEntrySize(e);
  float cull[4];
  Graphics_GetCullRect(cull);
  const float ax = std::fabs(xs), ay = std::fabs(ys);
  const float W = e->frameW * ax, H = e->frameH * ay;
  if (!(W > 0) || !(H > 0)) return true;
  float totalW = W, startX = x, totalH = H, startY = y;
  if (tileH) {
    totalW = (std::trunc((cull[2] - cull[0] + W - 1) / W) + 2) * W;
    startX = cull[0] + std::fmod(x - cull[0], W) - W;
  }
  if (tileV) {
    totalH = (std::trunc((cull[3] - cull[1] + H - 1) / H) + 2) * H;
    startY = cull[1] + std::fmod(y - cull[1], H) - H;
  }
  // An infinite scale or a position that is not a number makes a count that is not a number; a
  // count no screen could hold is past any cull rectangle. Either draws nothing, and the bound keeps
  // rows * cols * 6 within a long.
  const float colsF = totalW / W, rowsF = totalH / H;
  constexpr float kMostTiles = float(1 << 30);
  if (!(colsF >= 0 && colsF < kMostTiles) || !(rowsF >= 0 && rowsF < kMostTiles)) return true;
  const long cols = long(colsF), rows = long(rowsF);
  if (Draw_TooManyTiles(double(cols), double(rows))) return true;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  const float u0 = e->srcX * r->texelWidth, v0 = e->srcY * r->texelHeight;
  const float u1 = (e->srcX + e->srcW) * r->texelWidth, v1 = (e->srcY + e->srcH) * r->texelHeight;
  const float qw = e->drawW * xs, qh = e->drawH * ys;
  const float z = g_GraphicsDrawDepth;
  long remaining = rows * cols * 6;
  long tile = 0;
  while (remaining > 0) {
    long n = std::min<long>(remaining, long(VertexBuilder_GetMaxVertices()));
    if (n > 6) n -= n % 6;
    auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, r->texture, 24, uint32_t(n)));
    if (!v) return true;
    for (long i = 0; i < n; i += 6, ++tile) {
      const long row = tile / cols, k = tile % cols;
      const float top = startY + e->drawY * ay + float(row) * e->frameH * ay;
      const float left = startX + e->drawX * ax + float(k) * e->frameW * ax;
      const VertexPosColourTex tl{u0, v0, col[0], left, top, z}, tr{u1, v0, col[1], left + qw, top, z},
          br{u1, v1, col[2], left + qw, top + qh, z}, bl{u0, v1, col[3], left, top + qh, z};
      v[i] = tl;
      v[i + 1] = tr;
      v[i + 2] = br;
      v[i + 3] = tl;
      v[i + 4] = br;
      v[i + 5] = bl;
    }
    remaining -= n;
  }
  return true;
}
