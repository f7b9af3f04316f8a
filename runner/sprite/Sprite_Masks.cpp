// Bounding boxes and collision masks of sprites: the box by box mode and type, the 1-bit masks
// (from frame bitmaps, by the collision-mask rules, from run-length streams), finding a frame's mask,
// the box of an instance for its scales, the cull radius, and the cell tests of tilemaps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/datafile/Options.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"

namespace {

void SetBit(uint8_t* bits, int32_t rowBytes, int32_t x, int32_t y) {
  bits[(x >> 3) + size_t(y) * size_t(rowBytes)] |= uint8_t(0x80 >> (x & 7));
}

// A clamped int of a float box edge (boxes are whole pixels; anything else is refused upstream).
int32_t Edge(float v) {
  if (!(v > -1e9f)) return -1000000000;
  if (!(v < 1e9f)) return 1000000000;
  return int32_t(v);
}

void FreeTemporary(std::vector<CBitmap32*>& list) {
  for (CBitmap32* b : list) delete b;
  list.clear();
}

}  // namespace

// ---- finding a frame's mask ----

int32_t CSprite::MaskRows() const {
  const int64_t r = int64_t(Edge(bboxBottom)) - Edge(bboxTop) + 1;
  return r > 0 && r < (1 << 24) ? int32_t(r) : 0;
}

int32_t CSprite::MaskRowBytes() const {
  const int64_t w = int64_t(Edge(bboxRight)) - Edge(bboxLeft) + 1;
  return w > 0 && w < (1 << 24) ? int32_t((w + 7) / 8) : 0;
}

SpriteMask CSprite::GetCollisionMask(int32_t frame) const {
  SpriteMask m;
  if (!masks.empty()) {
    size_t i = 0;
    if (separateMasks) {
      int64_t r = int64_t(frame) % int64_t(masks.size());
      if (r < 0) r += int64_t(masks.size());
      i = size_t(r);
    }
    if (!masks[i].bits) return m;
    m.bits = masks[i].bits;
    m.left = Edge(bboxLeft);
    m.top = Edge(bboxTop);
    m.right = Edge(bboxRight);
    m.bottom = Edge(bboxBottom);
    m.rowBytes = MaskRowBytes();
    // A record whose size does not match the box (never made here) reads as no mask bits.
    if (int64_t(masks[i].size) != int64_t(MaskRows()) * m.rowBytes) m.bits = nullptr, m.right = m.left - 1;
    return m;
  }
  if (!storedMasks || storedMaskCount <= 0) return m;
  m.left = storedLeft;
  m.top = storedTop;
  m.right = storedRight;
  m.bottom = storedBottom;
  m.rowBytes = (storedRight - storedLeft + 1 + 7) / 8;
  const size_t size = size_t(storedBottom - storedTop + 1) * size_t(m.rowBytes);
  size_t i = 0;
  if (separateMasks) {
    int64_t r = int64_t(frame) % storedMaskCount;
    if (r < 0) r += storedMaskCount;
    i = size_t(r);
  }
  m.bits = storedMasks + i * size;
  return m;
}

// ---- building masks ----

void CSprite::FreeMasks() {
  for (CollisionMask& m : masks)
    if (m.bits) KZ_FREE(m.bits);
  masks.clear();
  masksBuilt = false;
}

namespace {
// Masks above 256 MiB are not made (the box then decides alone), nor masks of a box with no rows
// or columns to cover: MaskRows and MaskRowBytes give 0 for a box too large to address (a manual
// ellipse or diamond box is stored as the game gave it), and a record of 0 bytes would otherwise
// pass for the mask of that box and be read and written across it.
CollisionMask NewMask(int32_t rows, int32_t rowBytes) {
  CollisionMask m;
  const int64_t size = int64_t(rows) * rowBytes;
  if (rows <= 0 || rowBytes <= 0 || size > (int64_t(1) << 28)) return m;
  m.size = int32_t(size);
  m.bits = static_cast<uint8_t*>(KZ_CALLOC(size_t(std::max(m.size, 1))));
  if (!m.bits) m.size = 0;
  return m;
}
}  // namespace

void CSprite::BuildMaskForFrame(const CollisionMask* unionTarget, CollisionMask* record, const CBitmap32* bitmap,
                                int32_t kind, int32_t tolerance) const {
  if (!record || !record->bits) return;
  std::memset(record->bits, 0, size_t(record->size));
  const int32_t rows = MaskRows(), rowBytes = MaskRowBytes();
  if (int64_t(rows) * rowBytes != record->size) return;
  const int32_t left = Edge(bboxLeft), top = Edge(bboxTop), right = Edge(bboxRight), bottom = Edge(bboxBottom);
  if (kind == MASK_PRECISE) {
    if (bitmap && bitmap->IsValid()) {
      const int32_t bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
      const uint32_t* px = bitmap->Pixels();
      // Columns and rows outside the bitmap (a manual box may reach beyond it) stay clear.
      for (int32_t y = 0; y < rows; ++y) {
        const int64_t row = int64_t(top) + y;
        if (row < 0 || row >= bh) continue;
        for (int32_t x = 0; x < rowBytes * 8 && x <= right - left; ++x) {
          const int64_t col = int64_t(left) + x;
          if (col < 0 || col >= bw) continue;
          if (int32_t(px[size_t(row) * size_t(bw) + size_t(col)] >> 24) > tolerance) SetBit(record->bits, rowBytes, x, y);
        }
      }
    }
  } else if (kind == MASK_ELLIPSE || kind == MASK_DIAMOND) {
    const float cx = (float(left) + float(right)) / 2, cy = (float(top) + float(bottom)) / 2;
    const float rx = cx - float(left) + 0.5f, ry = cy - float(top) + 0.5f;
    if (rx > 0 && ry > 0) {
      for (int32_t j = top; j <= bottom; ++j)
        for (int32_t i = left; i <= right; ++i) {
          const float dx = (float(i) - cx) / rx, dy = (float(j) - cy) / ry;
          const bool in = kind == MASK_ELLIPSE ? dx * dx + dy * dy < 1 : std::fabs(dx) + std::fabs(dy) < 1;
          if (in) SetBit(record->bits, rowBytes, i - left, j - top);
        }
    }
  }
  if (unionTarget && unionTarget->bits && unionTarget->size == record->size)
    for (int32_t k = 0; k < record->size; ++k) record->bits[k] |= unionTarget->bits[k];
}

void CSprite::BuildMasksFromBitmaps() {
  if (masksBuilt) FreeMasks();
  if (collisionKind != COLLISION_PRECISE || !transparent || frameCount <= 0 || type != SPRITE_BITMAP ||
      bitmaps.empty() || RefersToForeignEntries())
    return;
  const int32_t rows = MaskRows(), rowBytes = MaskRowBytes();
  masks.reserve(size_t(frameCount));
  for (int32_t f = 0; f < frameCount; ++f) {
    CollisionMask m = NewMask(rows, rowBytes);
    const CBitmap32* b = size_t(f) < bitmaps.size() ? bitmaps[size_t(f)] : nullptr;
    BuildMaskForFrame(nullptr, &m, b, MASK_PRECISE, 0);
    masks.push_back(m);
  }
  masksBuilt = true;
}

void CSprite::SetCollisionMask(bool separate, int32_t boxMode, float left, float top, float right, float bottom,
                               int32_t kind, int32_t tolerance) {
  if (type != SPRITE_BITMAP || RefersToForeignEntries()) return;
  // The sprite knows three box modes; any other number builds (and keeps) the automatic box, as
  // sprite_set_bbox_mode never stores one either.
  if (boxMode != BBOX_FULL && boxMode != BBOX_MANUAL) boxMode = BBOX_AUTOMATIC;
  if (masksBuilt) FreeMasks();
  std::vector<CBitmap32*> temporary;
  const std::vector<CBitmap32*>* frames = &bitmaps;
  if (bitmaps.empty() && !(boxMode != BBOX_AUTOMATIC && kind == MASK_RECTANGLE)) {
    for (int32_t f = 0; f < frameCount; ++f) temporary.push_back(GenerateBitmapDataForFrame(f));
    frames = &temporary;
  }
  auto frameBitmap = [&](int32_t f) -> const CBitmap32* {
    return size_t(f) < frames->size() ? (*frames)[size_t(f)] : nullptr;
  };
  bboxMode = boxMode;
  if (boxMode == BBOX_FULL) {
    bboxLeft = bboxTop = 0;
    bboxRight = float(width - 1);
    bboxBottom = float(height - 1);
  } else if (boxMode == BBOX_MANUAL) {
    if (kind == MASK_ELLIPSE || kind == MASK_DIAMOND) {
      bboxLeft = left, bboxTop = top, bboxRight = right, bboxBottom = bottom;
    } else {
      const float mx = float(std::max(width - 1, 0)), my = float(std::max(height - 1, 0));
      bboxLeft = std::clamp(left, 0.0f, mx);
      bboxRight = std::clamp(right, 0.0f, mx);
      bboxTop = std::clamp(top, 0.0f, my);
      bboxBottom = std::clamp(bottom, 0.0f, my);
    }
  } else {
    // The union of the pixels above the tolerance; a sprite with its own bitmaps and entries also
    // trims every frame's entry to its visible pixels.
    const bool trim = !bitmaps.empty() && ownsEntries;
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (int32_t f = 0; f < frameCount; ++f) {
      const CBitmap32* bm = frameBitmap(f);
      if (!bm || !bm->IsValid()) continue;
      int32_t fl = INT32_MAX, ft = INT32_MAX, fr = INT32_MIN, fb = INT32_MIN;
      for (int32_t y = 0; y < bm->GetHeight(); ++y)
        for (int32_t x = 0; x < bm->GetWidth(); ++x) {
          const uint32_t a = bm->Pixel(x, y) >> 24;
          if (int32_t(a) > tolerance) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
          if (trim && a != 0) fl = std::min(fl, x), fr = std::max(fr, x), ft = std::min(ft, y), fb = std::max(fb, y);
        }
      if (trim && size_t(f) < entries.size() && entries[size_t(f)]) {
        TexturePageEntry* e = entries[size_t(f)];
        if (fl > fr) {
          e->drawX = e->drawY = 0;
          e->drawW = e->drawH = 1;
        } else {
          // The source moves from where the frame's corner lies (an earlier trim moved it by drawX, drawY).
          e->srcX = int16_t(e->srcX - e->drawX + fl);
          e->srcY = int16_t(e->srcY - e->drawY + ft);
          e->drawX = int16_t(fl);
          e->drawY = int16_t(ft);
          e->srcW = e->drawW = int16_t(fr - fl + 1);
          e->srcH = e->drawH = int16_t(fb - ft + 1);
        }
      }
    }
    if (l > r || frameCount <= 0) {
      bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    } else {
      bboxLeft = float(l), bboxTop = float(t), bboxRight = float(r), bboxBottom = float(b);
    }
  }
  if (kind != MASK_RECTANGLE && frameCount > 0) {
    const int32_t rows = MaskRows(), rowBytes = MaskRowBytes();
    masks.reserve(size_t(frameCount));
    for (int32_t f = 0; f < frameCount; ++f) {
      CollisionMask m = NewMask(rows, rowBytes);
      BuildMaskForFrame(separate || f == 0 ? nullptr : &masks[0], &m, frameBitmap(f), kind, tolerance);
      masks.push_back(m);
    }
    masksBuilt = true;
  }
  FreeTemporary(temporary);
}

// Runs fill the mask bits in order, most significant bit first, row after row; a stream that ends
// early leaves the rest clear, and runs beyond the mask's last byte are dropped.
void CSprite::BuildMasksFromRLE(const uint8_t* const* streams, const uint32_t* sizes, int32_t count) {
  FreeMasks();
  if (collisionKind != COLLISION_PRECISE || count <= 0 || !streams || !sizes) return;
  const int32_t rows = MaskRows(), rowBytes = MaskRowBytes();
  const int64_t totalBits = int64_t(rows) * rowBytes * 8;
  masks.reserve(size_t(count));
  for (int32_t k = 0; k < count; ++k) {
    CollisionMask m = NewMask(rows, rowBytes);
    int64_t bit = 0;
    for (uint32_t i = 0; streams[k] && i < sizes[k] && bit < totalBits && m.bits; ++i) {
      const uint8_t run = streams[k][i];
      const int64_t n = std::min<int64_t>((run & 0x7F) + 1, totalBits - bit);
      if (run & 0x80)
        for (int64_t b = bit; b < bit + n; ++b) m.bits[b >> 3] |= uint8_t(0x80 >> (b & 7));
      bit += n;
    }
    masks.push_back(m);
  }
  masksBuilt = true;
}

// ---- boxes ----

void CSprite::ComputeCullRadius() {
  double best = 0;
  const double cx[2] = {0, double(width)}, cy[2] = {0, double(height)};
  for (double x : cx)
    for (double y : cy) {
      const double dx = x - xOrigin, dy = y - yOrigin;
      best = std::max(best, std::ceil(std::sqrt(dx * dx + dy * dy)));
    }
  cullRadius = int32_t(std::min(best, 2147483647.0));
}

void CSprite::UpdateBBox() {
  ComputeCullRadius();
  if (bboxMode == BBOX_MANUAL) return;
  if (!transparent || bboxMode == BBOX_FULL) {
    if (type == SPRITE_SKELETON && skeletonData && skeletonData->IsValid()) {
      // The setup pose's attachment box of a temporary skeleton of the sprite's data, about the
      // skeleton origin (the skeleton is measured with y pointing down, as it is drawn).
      kzskel::Bone_SetYDown(true);
      CSkeletonInstance measure(skeletonData, index);
      float b[4];
      ComputeSkeletonBBox(measure.skeleton, b);
      bboxLeft = b[0], bboxTop = b[1], bboxRight = b[2], bboxBottom = b[3];
    } else {
      bboxLeft = bboxTop = 0;
      bboxRight = float(width - 1);
      bboxBottom = float(height - 1);
    }
  }
  if (frameCount <= 0) {
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    return;
  }
  if (type == SPRITE_SWF || type == SPRITE_SVG) return;  // vector bounds come with the vector data
  if (bboxMode != BBOX_AUTOMATIC) return;
  std::vector<CBitmap32*> temporary;
  const std::vector<CBitmap32*>* frames = &bitmaps;
  if (type == SPRITE_BITMAP && bitmaps.empty()) {
    for (int32_t f = 0; f < frameCount; ++f) {
      CBitmap32* b = GenerateBitmapDataForFrame(f);
      if (!b) break;
      temporary.push_back(b);
    }
    frames = &temporary;
  }
  if (!frames->empty()) {
    float l = float(width - 1), t = float(height - 1), r = 0, b = 0;
    for (const CBitmap32* bm : *frames) {
      if (!bm) continue;
      float fl, ft, fr, fb;
      bm->GetOpaqueBounds(&fl, &ft, &fr, &fb);
      l = std::min(l, fl), t = std::min(t, ft), r = std::max(r, fr), b = std::max(b, fb);
    }
    bboxLeft = l, bboxTop = t, bboxRight = r, bboxBottom = b;
  }
  FreeTemporary(temporary);
}

void CSprite::ComputeBBox(float xscale, float yscale, float out[4]) const {
  const float e = Options_Get().inclusiveBoxes ? 1.0f : 0.0f;
  float L = bboxLeft, T = bboxTop, R = bboxRight + 1, B = bboxBottom + 1;
  const float ax = std::fabs(xscale), ay = std::fabs(yscale);
  if (!NineSliceEnabled()) {
    L = (L - float(xOrigin)) * ax;
    R = (R - float(xOrigin)) * ax;
    T = (T - float(yOrigin)) * ay;
    B = (B - float(yOrigin)) * ay;
  } else {
    const float W = float(width) * ax, H = float(height) * ay;
    if (L == 0 && T == 0 && int32_t(R) == int32_t(float(width) - 1 + e) && int32_t(B) == int32_t(float(height) - 1 + e)) {
      R *= ax;
      B *= ay;
    } else {
      // A coordinate of the frame through the slices: borders keep their size, the centre scales.
      auto map = [](float v, float size, float lo, float hi, float target) {
        float first, centre;
        if (lo > target) {
          first = target;
          centre = 0;
        } else {
          first = lo;
          centre = target < lo + hi ? 0 : target - (lo + hi);
        }
        if (v <= lo) return v;
        if (v >= size - hi) return v - (size - hi) + centre + first;
        const float span = size - hi - lo;
        return span != 0 ? (v - lo) / span * centre + first : first;
      };
      const float l = float(nineSlice->left), r = float(nineSlice->right);
      const float t = float(nineSlice->top), b = float(nineSlice->bottom);
      L = std::min(map(L, float(width), l, r, W), W);
      R = std::min(map(R, float(width), l, r, W), W);
      T = std::min(map(T, float(height), t, b, H), H);
      B = std::min(map(B, float(height), t, b, H), H);
    }
    L -= float(xOrigin) * ax;
    R -= float(xOrigin) * ax;
    T -= float(yOrigin) * ay;
    B -= float(yOrigin) * ay;
  }
  if (xscale < 0) L = -L, R = -R;
  if (yscale < 0) T = -T, B = -B;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  out[0] = L;
  out[1] = T;
  out[2] = R - e;
  out[3] = B - e;
}

// ---- cell tests of tilemaps ----

bool Collision_EllipseInCell(const float cell[4], float x1, float y1, float x2, float y2) {
  const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  if (rx == 0 || ry == 0) return false;
  const float i0 = std::floor(std::max(x1, cell[0])), i1 = std::ceil(std::min(x2, cell[2]));
  const float j0 = std::floor(std::max(y1, cell[1])), j1 = std::ceil(std::min(y2, cell[3]));
  if (!(i1 - i0 < 1e6f) || !(j1 - j0 < 1e6f)) return false;
  for (float i = i0; i <= i1; i += 1)
    for (float j = j0; j <= j1; j += 1) {
      const float dx = (i - cx) / rx, dy = (j - cy) / ry;
      if (dx * dx + dy * dy <= 1) return true;
    }
  return false;
}

bool Collision_LineInCell(const float cell[4], float x1, float y1, float x2, float y2) {
  const float cl = cell[0], ct = cell[1], cr = cell[2], cb = cell[3];
  if (x1 == x2 && y1 == y2) return cl <= x1 && x1 < cr && ct <= y2 && y2 < cb;
  if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
    const float a = std::max(cl, x1), b = std::min(cr, x2);
    if (!(b - a < 1e6f)) return false;
    const float slope = (y2 - y1) / (x2 - x1);
    float y = y1 + (float(int32_t(a)) - x1) / (x2 - x1) * (y2 - y1);
    for (int32_t i = int32_t(a); i <= int32_t(b); ++i, y += slope)
      if (cl <= float(i) && float(i) <= cr && ct <= y && y <= cb) return true;
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const float a = std::max(ct, y1), b = std::min(cb, y2);
  if (!(b - a < 1e6f)) return false;
  const float slope = (x2 - x1) / (y2 - y1);
  float x = x1 + (float(int32_t(a)) - y1) / (y2 - y1) * (x2 - x1);
  for (int32_t j = int32_t(a); j <= int32_t(b); ++j, x += slope)
    if (ct <= float(j) && float(j) <= cb && cl <= x && x <= cr) return true;
  return false;
}
