/*
 * Moves pixels between blocks that carry their own header and flat arrays of 32-bit pixels, and
 * edits the latter. BitmapLoader wraps raw pixels in a block and gives out copies of it as
 * TBitmaps. TBitmap describes a block by size, format and stride, and Lock creates one on demand.
 * CBitmap32 reads a TBitmap through Lock and PixelsComplete into an array without row padding, on
 * which background removal, masking and resizing work; ToTBitmap goes the other way. Failures
 * leave an empty object or return null, so callers test for validity rather than catch errors.
 */
#include "runner/graphics/Bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "runner/platform/MemoryManager.h"

namespace {

// Pixel counts beyond this are refused: data sizes are 32-bit byte counts.
constexpr int64_t kMaxPixels = (int64_t(1) << 29) - 1;

// Goes through memcpy so that a field may sit at any alignment; the value is in the machine's byte
// order.
uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The top byte is alpha, so a value below 0x1000000 has alpha 0, whatever its colour.
bool Transparent(uint32_t px) { return px < 0x1000000u; }

}  // namespace

// ---- TBitmap ----

TBitmap::~TBitmap() { FreePixels(); }

// Widths whose stride would not fit 32 bits give a stride of 0 (such a bitmap holds no pixels).
int32_t TBitmap::StrideFor(int32_t width, int32_t format) {
  // Computed in 64 bits because the product can pass 32: width 536870912 in format 7 gives
  // 2147483648, one above INT32_MAX, hence 0.
  int64_t w = width, s;
  switch (format) {
    case 1: s = w / 8; break;
    case 2: s = w / 2; break;
    case 3: s = w; break;
    case 4:
    case 5: s = w * 2; break;
    case 6: s = w * 3; break;
    default: s = w * 4; break;
  }
  return s < 0 || s > INT32_MAX ? 0 : int32_t(s);
}

int32_t TBitmap::FormatFromBits(uint32_t bits) {
  switch (bits) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 15: return 4;
    case 16: return 5;
    case 24: return 6;
    default: return 7;
  }
}

// The setters change only the description, not an existing block. Set size and format before the
// first Lock, which sizes its allocation from them.
void TBitmap::SetWidth(int32_t width) {
  m_width = width;
  m_stride = StrideFor(m_width, m_format);
}
void TBitmap::SetHeight(int32_t height) {
  m_height = height;
  m_stride = StrideFor(m_width, m_format);
}
void TBitmap::SetFormat(int32_t format) {
  m_format = format;
  m_stride = StrideFor(m_width, m_format);
}

// Tells whether every row lies inside the block. Size and stride can come from a header or a later
// setter, so readers of pixels ask this after Lock. Ten pixels by four rows in format 7 need 160
// bytes after the offset.
bool TBitmap::PixelsComplete() const {
  if (!m_block || m_blockSize < kBitmapHeaderSize || m_width < 0 || m_height < 0 || m_stride < 0) return false;
  const uint32_t offset = Get32(m_block + 8);
  return offset >= kBitmapHeaderSize && offset <= m_blockSize &&
         uint64_t(m_stride) * uint64_t(m_height) <= uint64_t(m_blockSize - offset);
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowOut, int32_t* strideOut) {
  // Only a missing block is allocated, zeroed; an existing one is returned as it is, even if the
  // size has changed since.
  if (!m_block) {
    const uint64_t bytes = uint64_t(std::max(m_stride, 0)) * uint64_t(std::max(m_height, 0)) + kBitmapHeaderSize;
    // m_blockSize is 32 bits wide, so a larger total is refused before it could be cut short.
    if (bytes > 0xFFFFFFFFull) return nullptr;
    m_block = static_cast<uint8_t*>(KZ_CALLOC(bytes));
    if (!m_block) return nullptr;
    m_blockSize = uint32_t(bytes);
    Put32(m_block + 8, kBitmapHeaderSize);
    m_pixels = m_block + kBitmapHeaderSize;
  }
  if (strideOut) *strideOut = m_stride;
  if (rowOut) *rowOut = m_pixels + ptrdiff_t(row) * m_stride;
  return m_pixels;
}

// Size, format and stride stay, so a later Lock allocates a fresh block of the same shape.
void TBitmap::FreePixels() {
  if (m_block) KZ_FREE(m_block);
  m_block = nullptr;
  m_pixels = nullptr;
  m_blockSize = 0;
}

void TBitmap::Assign(const IBitmap* other) {
  FreePixels();
  if (!other) return;
  m_width = other->GetWidth();
  m_height = other->GetHeight();
  m_stride = StrideFor(m_width, m_format);
  const auto* o = dynamic_cast<const TBitmap*>(other);
  // Another IBitmap class, or a TBitmap without a block, passes on only its width and height.
  if (!o || !o->m_block) return;
  m_block = static_cast<uint8_t*>(KZ_ALLOC(o->m_blockSize));
  if (!m_block) return;
  std::memcpy(m_block, o->m_block, o->m_blockSize);
  m_blockSize = o->m_blockSize;
  const uint32_t offset = Get32(m_block + 8);
  // The clamp keeps the pointer within the block or just at its end; PixelsComplete tests the
  // unclamped offset and rejects such a block.
  m_pixels = m_block + std::min(offset, m_blockSize);
  // The copied header now overrides the size taken from the getters, and its bit count picks the
  // format, so the stride must be computed again.
  int32_t w, h;
  uint16_t bits;
  std::memcpy(&w, m_block + 16, 4);
  std::memcpy(&h, m_block + 20, 4);
  std::memcpy(&bits, m_block + 26, 2);
  m_width = w;
  m_height = h;
  m_format = FormatFromBits(bits);
  m_stride = StrideFor(m_width, m_format);
}

// Takes ownership of the block in every case: a block too short for a header is freed here, so the
// caller must not free it. It must come from the KZ allocator. The format becomes 7 without a look
// at the header's bit count.
void TBitmap::Attach(uint8_t* block, uint32_t blockSize) {
  FreePixels();
  if (!block || blockSize < kBitmapHeaderSize) {
    if (block) KZ_FREE(block);
    m_width = m_height = 0;
    m_stride = 0;
    return;
  }
  m_block = block;
  m_blockSize = blockSize;
  m_pixels = m_block + std::min(Get32(m_block + 8), blockSize);
  std::memcpy(&m_width, m_block + 16, 4);
  std::memcpy(&m_height, m_block + 20, 4);
  m_format = 7;
  m_stride = StrideFor(m_width, 7);
}

// ---- BitmapLoader ----

BitmapLoader::BitmapLoader(const uint8_t* rgba, int32_t width, int32_t height) {
  if (!rgba || width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return;
  // The kMaxPixels test above keeps this at 2147483644 or less, so adding the header cannot wrap
  // 32 bits.
  const uint32_t pixelBytes = uint32_t(width) * uint32_t(height) * 4;
  m_blockSize = pixelBytes + kBitmapHeaderSize;
  m_block = static_cast<uint8_t*>(KZ_CALLOC(m_blockSize));
  if (!m_block) return;
  Put32(m_block + 8, kBitmapHeaderSize);
  Put32(m_block + 12, 40);
  Put32(m_block + 16, uint32_t(width));
  Put32(m_block + 20, uint32_t(height));
  Put16(m_block + 24, 1);
  Put16(m_block + 26, 32);
  Put32(m_block + 28, 0);
  std::memcpy(m_block + kBitmapHeaderSize, rgba, pixelBytes);
  m_frames = 1;
}

BitmapLoader::~BitmapLoader() {
  if (m_block) KZ_FREE(m_block);
}

// Each call copies the whole block, so the result outlives the loader and can be changed freely.
// The caller owns it.
TBitmap* BitmapLoader::CreateBitmap(int32_t frame) const {
  if (frame < 0 || frame >= m_frames || !m_block) return nullptr;
  auto* copy = static_cast<uint8_t*>(KZ_ALLOC(m_blockSize));
  if (!copy) return nullptr;
  std::memcpy(copy, m_block, m_blockSize);
  auto* b = new TBitmap();
  b->Attach(copy, m_blockSize);
  return b;
}

// ---- CBitmap32 ----

void CBitmap32::Allocate(int32_t width, int32_t height, bool zeroed) {
  // Releasing first means each early return below leaves an empty, invalid bitmap; m_valid is set
  // only once the storage exists.
  Release();
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return;
  const size_t bytes = size_t(width) * size_t(height) * 4;
  m_pixels = static_cast<uint32_t*>(zeroed ? KZ_CALLOC(bytes) : KZ_ALLOC(bytes));
  if (!m_pixels) return;
  m_width = width;
  m_height = height;
  m_dataSize = int32_t(bytes);
  m_valid = true;
}

void CBitmap32::Release() {
  if (m_pixels) KZ_FREE(m_pixels);
  m_pixels = nullptr;
  m_valid = false;
  m_width = m_height = m_dataSize = 0;
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
  // Sizes below 1 are raised to 1, so a 0 by 0 request still gives one pixel.
  Allocate(std::max(width, 1), std::max(height, 1), false);
  if (!m_valid) return;
  // Swaps the lowest and third bytes and makes the pixel opaque: 0x112233 becomes 0xFF332211.
  const uint32_t px = 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
  std::fill(m_pixels, m_pixels + size_t(m_width) * m_height, px);
}

CBitmap32::CBitmap32(const TBitmap* bitmap, bool removeBackground, bool smooth, bool throughLock) {
  CBitmap32 temp;
  if (throughLock) temp.InitFromLockedBitmap(bitmap, removeBackground, smooth);
  else temp.InitFromBitmap(bitmap, removeBackground, smooth);
  if (!temp.m_valid) return;
  Allocate(temp.m_width, temp.m_height, false);
  if (m_valid) std::memcpy(m_pixels, temp.m_pixels, size_t(m_dataSize));
}

CBitmap32::CBitmap32(const CBitmap32& other) {
  if (!other.m_valid) {
    m_width = other.m_width;
    m_height = other.m_height;
    return;
  }
  Allocate(other.m_width, other.m_height, false);
  if (m_valid) std::memcpy(m_pixels, other.m_pixels, size_t(m_dataSize));
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height) {
  // A rectangle reaching outside the source is refused, not clipped: x 8 with width 3 on a source
  // 10 wide gives 11 and no pixels. The 64-bit sums cannot overflow.
  if (!source.m_valid || x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > source.m_width ||
      int64_t(y) + height > source.m_height)
    return;
  Allocate(width, height, false);
  if (!m_valid) return;
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(m_pixels + size_t(r) * width, source.m_pixels + size_t(y + r) * source.m_width + x, size_t(width) * 4);
}

CBitmap32::~CBitmap32() { Release(); }

void CBitmap32::InitFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth) {
  Release();
  if (!bitmap) return;
  const int32_t format = bitmap->GetFormat();
  // Only 3- and 4-byte texels can be read as blue, green, red: a bitmap of another format would be
  // read past its rows, so it gives no pixels.
  if (format != 6 && format != 7) return;
  const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
  // Lock is not const because it may allocate the block, hence the cast.
  auto* b = const_cast<TBitmap*>(bitmap);
  if (w <= 0 || h <= 0) return;
  int32_t stride = 0;
  const uint8_t* px = b->Lock(0, nullptr, &stride);
  if (!px || !b->PixelsComplete()) return;
  // A width too large for its stride has stride 0, but it also exceeds kMaxPixels, so it is
  // refused here before any row is read.
  Allocate(w, h, false);
  if (!m_valid) return;
  const int32_t step = format == 6 ? 3 : 4;
  for (int32_t y = 0; y < h; ++y) {
    // A fourth byte is skipped and alpha forced to 255: bytes 10, 20, 30 give 0xFF1E140A.
    const uint8_t* row = px + size_t(y) * size_t(stride);
    uint32_t* out = m_pixels + size_t(y) * w;
    for (int32_t x = 0; x < w; ++x, row += step)
      out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
  }
  b->Unlock();
  if (removeBackground) RemoveBackground(smooth);
}

// Unlike InitFromBitmap, copies whole rows and so keeps the stored alpha; only format 7 has the
// matching layout.
void CBitmap32::InitFromLockedBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth) {
  Release();
  if (!bitmap || bitmap->GetFormat() != 7) return;
  const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
  auto* b = const_cast<TBitmap*>(bitmap);
  if (w <= 0 || h <= 0) return;
  int32_t stride = 0;
  const uint8_t* px = b->Lock(0, nullptr, &stride);
  if (!px || !b->PixelsComplete()) return;
  Allocate(w, h, false);
  if (!m_valid) return;
  for (int32_t y = 0; y < h; ++y) std::memcpy(m_pixels + size_t(y) * w, px + size_t(y) * stride, size_t(w) * 4);
  b->Unlock();
  if (removeBackground) RemoveBackground(smooth);
}

// The key colour is the bottom-left pixel's; keyed pixels lose their alpha and take a neighbour's
// colour so that filtering at their edge does not bleed the key colour in; smoothing then softens
// the opaque pixels around each hole.
void CBitmap32::RemoveBackground(bool smooth) {
  if (!m_valid || m_width <= 0 || m_height <= 0) return;
  const int32_t w = m_width, h = m_height;
  uint32_t* p = m_pixels;
  const uint32_t key = p[size_t(h - 1) * w] & 0xFFFFFFu;
  // Compares colour without alpha, so every pixel of the key colour is cleared, also inside the
  // picture.
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
    if ((p[i] & 0xFFFFFFu) == key) p[i] &= 0xFFFFFFu;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t& c = p[size_t(y) * w + x];
      if (!Transparent(c)) continue;
      const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
        const uint32_t n = p[size_t(ny[k]) * w + nx[k]];
        if (!Transparent(n)) {
          // The alpha stays 0, so this pixel is no colour source for later ones and the fill
          // reaches just one pixel from the opaque edge. The smoothing pass still sees it as a
          // hole.
          c = n & 0xFFFFFFu;
          break;
        }
      }
    }
  if (!smooth) return;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!Transparent(p[size_t(y) * w + x])) continue;
      for (int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, h - 1); ++j)
        for (int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, w - 1); ++i) {
          uint32_t& c = p[size_t(j) * w + i];
          // Each hole among the eight neighbours takes 32 off, so alpha 255 beside three holes
          // ends at 159. The test stops at 31 after seven, which prevents a wrap below zero.
          if ((c >> 24) >= 32) c -= 0x20000000u;
        }
    }
}

// Returns the bitmap's own storage, which Release and Resize free; the caller must not free it or
// keep it past those.
uint32_t* CBitmap32::GetBits(int32_t* dataSize) const {
  if (dataSize) *dataSize = m_dataSize;
  return m_pixels;
}

// The edges are inclusive: a single opaque pixel at column 3, row 5 of an 8 by 8 bitmap gives 3,
// 5, 3, 5. Any alpha above 0 counts as opaque.
void CBitmap32::GetOpaqueBounds(float* left, float* top, float* right, float* bottom) const {
  *left = *top = *right = *bottom = 0;
  if (!m_valid || m_width <= 0 || m_height <= 0) return;
  int32_t l = m_width - 1, t = m_height - 1, r = 0, b = 0;
  for (int32_t y = 0; y < m_height; ++y) {
    const uint32_t* row = m_pixels + size_t(y) * m_width;
    for (int32_t x = 0; x < m_width; ++x) {
      if (Transparent(row[x])) continue;
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
  }
  if (l > r) return;
  *left = float(l);
  *top = float(t);
  *right = float(r);
  *bottom = float(b);
}

TBitmap* CBitmap32::ToTBitmap() const {
  if (!m_valid) return nullptr;
  auto* t = new TBitmap();
  // All three must be set before Lock, which allocates from the stride and height. The caller owns
  // the returned bitmap.
  t->SetFormat(7);
  t->SetWidth(m_width);
  t->SetHeight(m_height);
  int32_t stride = 0;
  uint8_t* px = t->Lock(0, nullptr, &stride);
  if (!px) {
    delete t;
    return nullptr;
  }
  for (int32_t y = 0; y < m_height; ++y)
    std::memcpy(px + size_t(y) * stride, m_pixels + size_t(y) * m_width, size_t(m_width) * 4);
  t->Unlock();
  return t;
}

void CBitmap32::ApplyAlphaMask(const CBitmap32* mask) {
  if (!m_valid || !mask || !mask->m_valid) return;
  // Only the overlap from the top-left corner is masked; pixels beyond the mask keep their alpha.
  const int32_t w = std::min(m_width, mask->m_width), h = std::min(m_height, mask->m_height);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t m = mask->m_pixels[size_t(y) * mask->m_width + x];
      // The mask's brightness is the limit and its own alpha is ignored: 0xFF804020 gives 224 / 3
      // = 74, so alpha 255 drops to 74 while 50 stays.
      const uint32_t grey = ((m >> 16 & 0xFF) + (m >> 8 & 0xFF) + (m & 0xFF)) / 3;
      uint32_t& c = m_pixels[size_t(y) * m_width + x];
      const uint32_t a = std::min(c >> 24, grey);
      c = (c & 0xFFFFFFu) | a << 24;
    }
}

void CBitmap32::Resize(int32_t width, int32_t height) {
  if (!m_valid || (width == m_width && height == m_height)) return;
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return;
  // A refused size or failed allocation leaves the old picture untouched.
  auto* out = static_cast<uint32_t*>(KZ_CALLOC(size_t(width) * size_t(height) * 4));
  if (!out) return;
  for (int32_t y = 0; y < height; ++y) {
    const int64_t sy = int64_t(y) * m_height / height;
    for (int32_t x = 0; x < width; ++x) {
      // Nearest pixel, rounded down: widening 3 to 5 reads columns 0, 0, 1, 1, 2. The product is
      // 64-bit because it can exceed 32.
      const int64_t sx = int64_t(x) * m_width / width;
      if (sx < m_width && sy < m_height) out[size_t(y) * width + x] = m_pixels[size_t(sy) * m_width + size_t(sx)];
    }
  }
  // The old pixels are the source of the loop above, so they can go only now.
  KZ_FREE(m_pixels);
  m_pixels = out;
  m_width = width;
  m_height = height;
  m_dataSize = width * height * 4;
}
