// GPU textures made from encoded images and raw texels: the kind of an image by its first bytes,
// its size from the header readers, the decoders that give SetupD3DTexture its texels, the CPU
// copy's fill, and the built-in image block.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/datafile/DataImage.h"

namespace {

// The kind is never stored on the texture. It is worked out from the first bytes when the texture
// is made and again when it is decoded, so both switches rest on KindOf giving the same answer for
// the same block.
enum class EImageKind { kUnknown, kRaw, kPng, kGif, kQoi, kJpeg, kDds };

constexpr uint32_t kRawTag = 0x20574152;  // "RAW "
// Four 32-bit words: tag, width, height and kind. The texels start right behind them.
constexpr size_t kRawHeader = 16;

// Builds the value byte by byte, so the address needs no alignment and the host's byte order does
// not matter. The caller must have checked that four bytes can be read.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Looks at the leading bytes only. A truncated file with a good tag still gets its kind here, and
// it is left to the header readers and decoders to reject it.
EImageKind KindOf(const uint8_t* d, size_t n) {
  if (!d || n < 4) return EImageKind::kUnknown;
  if (Le32(d) == kRawTag) return EImageKind::kRaw;
  if (n >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return EImageKind::kPng;
  if (d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') return EImageKind::kGif;
  if (Qoi_HasTag(d, n)) return EImageKind::kQoi;
  if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return EImageKind::kJpeg;
  if (std::memcmp(d, "DDS ", 4) == 0) return EImageKind::kDds;
  return EImageKind::kUnknown;
}

// Kind 1 means two bytes a texel in format 11. Every other value, not just 0, is read as four
// bytes a texel in format 6.
struct RawHeader {
  uint32_t width = 0, height = 0, kind = 0;
  uint32_t format() const { return kind == 1 ? 11 : 6; }
  uint32_t bytesPerTexel() const { return kind == 1 ? 2 : 4; }
};

// A RAW block must hold every texel its header declares.
bool ReadRaw(const uint8_t* d, size_t n, RawHeader* h) {
  if (n < kRawHeader) return false;
  h->width = Le32(d + 4);
  h->height = Le32(d + 8);
  h->kind = Le32(d + 12);
  // Sides are held to the range of a positive int because callers cast them to int.
  if (h->width == 0 || h->height == 0 || h->width > 0x7FFFFFFF || h->height > 0x7FFFFFFF) return false;
  // The 64-bit product cannot wrap, as two 31-bit sides times 4 stay below 2^64. A 64 x 64 block
  // of kind 1 needs 8192 bytes behind the header; surplus bytes are accepted.
  return uint64_t(h->width) * h->height * h->bytesPerTexel() <= uint64_t(n - kRawHeader);
}

// A result of 0 is what the DDS case takes to mean that the format has no device format.
uint32_t BlockBytes(uint32_t format) { return Gpu_FormatBlockBytes(Graphics_FormatToDeviceFormat(format)); }

// The block is borrowed. Textures made from its entries point straight into it, so it has to
// outlive them.
struct BuiltinBlock {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
BuiltinBlock g_builtin;

}  // namespace

GPUTexture* Graphics_CreateTextureFromPixels(const void* pixels, size_t size, int w, int h, GPUTextureInfo* info,
                                             uint32_t format) {
  GPUTexture* t = Graphics_CreateTexture(w, h, 0, 0, format);
  Graphics::CopySurface(t, 0, w, h, pixels, size, format);
  // The size is read back from the texture, since creation may have clamped the one asked for.
  if (info) {
    info->width = t->width;
    info->height = t->height;
    info->bitsPerTexel = int(Graphics_BytesPerTexel(format) * 8);
    info->mips = 0;
    info->format = format;
  }
  return t;
}

// Reads headers only; no texel is decoded here. Each null return comes before the texture is made,
// so the caller still holds the block then. Once a texture is returned, its source points at that
// block.
GPUTexture* Graphics_CreateTextureFromFileData(const uint8_t* data, size_t size, GPUTextureInfo* info,
                                               bool allowDownscale) {
  const EImageKind kind = KindOf(data, size);
  if (kind == EImageKind::kUnknown) return nullptr;
  int w = 1, h = 1, mips = 0;
  uint32_t format = 6, flags = 0;
  switch (kind) {
    case EImageKind::kRaw: {
      RawHeader raw;
      if (!ReadRaw(data, size, &raw)) {
        Graphics_DebugPrintf("RAW texture: a block of %u bytes does not hold the texels its header declares\n",
                             unsigned(size));
        return nullptr;
      }
      w = int(raw.width);
      h = int(raw.height);
      format = raw.format();
      break;
    }
    case EImageKind::kDds: {
      uint32_t ddsFormat = 0;
      if (!DDS_ReadHeader(data, size, &w, &h, &mips, &ddsFormat)) return nullptr;
      const uint32_t block = BlockBytes(ddsFormat);
      if (!block || w <= 0 || h <= 0) {
        Graphics_DebugPrintf("DDS texture: format %u of a %d x %d file has no device format\n", ddsFormat, w, h);
        return nullptr;
      }
      // Length of a full mip chain: one level plus one for each halving of the longer side. A 256
      // x 64 file gives 8 halvings, so 9 levels.
      int full = 1;
      for (int m = std::max(w, h); m > 1; m >>= 1) ++full;
      // A header that declares 0 levels counts as one, and a count beyond the full chain is cut to
      // it before the file's length is checked.
      const int levels = std::clamp(mips, 1, full);
      const size_t offset = DDS_DataOffset(data, size);
      if (!offset || DDS_ChainBytes(w, h, levels, block) > uint64_t(size - offset)) {
        Graphics_DebugPrintf("DDS texture: the %d x %d file is shorter than its %d levels\n", w, h, levels);
        return nullptr;
      }
      format = ddsFormat;
      mips = levels;
      if (levels > 1) flags |= GPUTEX_FILE_MIPS;
      break;
    }
    default: {
      bool ok = false;
      if (kind == EImageKind::kPng) ok = ReadPNGSize(data, size, &w, &h);
      else if (kind == EImageKind::kGif) ok = ReadGIFSize(data, size, &w, &h);
      else if (kind == EImageKind::kQoi) ok = QoiGetSize(data, size, &w, &h);
      else ok = ReadJPEGSize(data, size, &w, &h);
      // Unlike RAW and DDS, an unreadable header here does not refuse the block: the texture is
      // made at 1 x 1 and still keeps the data as its source.
      if (!ok || w <= 0 || h <= 0) {
        Graphics_DebugPrintf("an error occured\n");
        w = h = 1;
      }
      // Only recorded here. It takes effect in Graphics_DecodeTextureSource, where the PNG and GIF
      // cases consult it.
      if (!allowDownscale) flags |= GPUTEX_NOT_SCALED;
      mips = 0;
      break;
    }
  }
  GPUTexture* t = Graphics_CreateTexture(0, 0, 0, 0, format);
  // The header's size goes straight into the fields; the texels will come from the source rather
  // than from a CPU copy.
  t->width = w;
  t->height = h;
  t->flags |= flags;
  t->mipLevels = kind == EImageKind::kDds ? mips : 0;
  t->source = data;
  // Saturates instead of wrapping, so an oversized block is seen as its leading part and not as a
  // small remainder.
  t->sourceSize = uint32_t(std::min<size_t>(size, 0xFFFFFFFFu));
  // Two built-in ranges are asked because they are set by separate calls, and either one may be
  // unset.
  t->ownsSource = !Wad_ContainsPointer(data) && !Graphics_IsBuiltinImageData(data) && !Graphics_IsInBuiltinImageBlock(data);
  if (info) {
    info->width = w;
    info->height = h;
    info->bitsPerTexel = format == 6 ? 32 : 16;
    info->mips = kind == EImageKind::kDds ? mips : 0;
    info->format = format;
  }
  return t;
}

// RAW and DDS hand out pointers into the source, which must therefore stay alive until the upload
// is done. The other kinds hand out a new block marked as owned, which the receiver frees.
bool Graphics_DecodeTextureSource(GPUTexture* t, GPUTextureTexels* out) {
  const uint8_t* d = t->source;
  const size_t n = t->sourceSize;
  int w = -1, h = -1;
  switch (KindOf(d, n)) {
    case EImageKind::kRaw: {
      RawHeader raw;
      if (!ReadRaw(d, n, &raw)) return false;
      *out = {d + kRawHeader, n - kRawHeader, int(raw.width), int(raw.height), false};
      return true;
    }
    case EImageKind::kDds: {
      // The size comes from the texture, which took it from the header at creation. The data runs
      // on through all the levels that follow level 0.
      const size_t offset = DDS_DataOffset(d, n);
      if (!offset) return false;
      *out = {d + offset, n - offset, t->width, t->height, false};
      return true;
    }
    case EImageKind::kPng: {
      // The size passed on is the one the reader reports, which need not equal the texture's own
      // when scaling is allowed.
      uint8_t* px = ReadPNG(d, n, &w, &h, !(t->flags & GPUTEX_NOT_SCALED));
      if (!px) return false;
      *out = {px, size_t(w) * h * 4, w, h, true};
      return true;
    }
    case EImageKind::kQoi: {
      uint8_t* px = QoiDecode(d, n, &w, &h);
      if (!px) return false;
      *out = {px, size_t(w) * h * 4, w, h, true};
      return true;
    }
    case EImageKind::kGif: {
      uint8_t* px = ReadGIF(d, n, &w, &h, true);
      if (!px) return false;
      // Has to run before the byte count below is taken, because it may change w and h.
      if (!(t->flags & GPUTEX_NOT_SCALED)) Image_ApplyGlobalScale(px, &w, &h);
      *out = {px, size_t(w) * h * 4, w, h, true};
      return true;
    }
    case EImageKind::kJpeg: {
      uint8_t* px = ReadJPEG(d, n, &w, &h);
      if (!px) return false;
      *out = {px, size_t(w) * h * 4, w, h, true};
      return true;
    }
    default:
      return false;
  }
}

bool Graphics::CopySurface(GPUTexture* t, int, int w, int h, const void* pixels, size_t bytes, uint32_t format) {
  if (!t || t->width == 0 || t->height == 0 || w <= 0 || h <= 0) return true;
  if (format != t->format) {
    Graphics_DebugPrintf("Graphics::CopySurface - source buffer does not match format of destination texture\n");
    return false;
  }
  const size_t bpt = Graphics_BytesPerTexel(format);
  // Only the overlap of block and texture is copied.
  const int rows = std::min(t->height, h), cols = std::min(t->width, w);
  // Source rows are w texels apart even when fewer are used. A 120 x 60 rgba8 block for a 100 x 50
  // texture must hold 50 x 120 x 4 = 24000 bytes.
  if (!pixels || bytes < bpt * size_t(rows) * size_t(w)) {
    Graphics_DebugPrintf("Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
    return false;
  }
  // A texture without a CPU copy has nothing to fill, and a format with no texel size cannot be
  // addressed.
  if (!t->cpuCopy || !bpt) return false;
  const auto* src = static_cast<const uint8_t*>(pixels);
  const size_t dstPitch = size_t(t->width) * bpt;
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = t->cpuCopy + size_t(y) * dstPitch;
    std::memcpy(row, src + size_t(y) * w * bpt, size_t(cols) * bpt);
    // A narrower block repeats its last texel once, so filtering at the edge stays inside the image.
    if (w < t->width) std::memcpy(row + size_t(w) * bpt, row + size_t(w - 1) * bpt, bpt);
  }
  // Runs after the loop so that the copied row already holds its repeated last texel. For a 10 x
  // 10 block in a 16 x 16 texture, n covers 11 texels, which fills the corner too; rows and
  // columns from 11 on keep their old contents.
  if (h < t->height) {
    const size_t n = size_t(std::min(t->width, w + 1)) * bpt;
    std::memcpy(t->cpuCopy + size_t(h) * dstPitch, t->cpuCopy + size_t(h - 1) * dstPitch, n);
  }
  // Uploads the whole texture, not just the filled part. Without a device texture the CPU copy
  // simply waits.
  if (t->resources && t->resources->texture) Graphics_UploadRegion(t, 0, 0, t->width, t->height);
  return true;
}

void Graphics_SetBuiltinImageBlock(const uint8_t* block, size_t size) {
  g_builtin.data = block;
  g_builtin.size = size;
}

namespace {
// Kept apart from g_builtin: this range is measured from the block's own table, while the other
// one uses the size its installer gives.
const uint8_t* s_registeredBlock = nullptr;
uint32_t s_registeredTotal = 0;
}  // namespace

void Graphics_RegisterBuiltinImages(const uint8_t* block) {
  s_registeredBlock = block;
  s_registeredTotal = 0;
  if (!block) return;
  const int32_t count = int32_t(Le32(block));
  // Entry i has its size at 4 + 8i and its offset at 8 + 8i. Only the sizes are added, so entries
  // of 100 and 200 bytes give 300 and the table itself is not counted.
  for (int32_t i = 0; i < count; ++i) s_registeredTotal += Le32(block + 4 + 8 * size_t(i));
}

uint32_t Graphics_GetBuiltinImagesTotal() { return s_registeredTotal; }

bool Graphics_IsInBuiltinImageBlock(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return s_registeredBlock && b >= s_registeredBlock && b < s_registeredBlock + s_registeredTotal;
}

bool Graphics_IsBuiltinImageData(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return g_builtin.data && b >= g_builtin.data && b < g_builtin.data + g_builtin.size;
}

GPUTexture* Graphics_CreateBuiltinTexture(int image) {
  const uint8_t* b = g_builtin.data;
  if (!b || g_builtin.size < 4 || image < 0) return nullptr;
  const uint32_t count = Le32(b);
  // The entry itself must lie inside the block before it is read: image 2 needs 4 + 8 x 3 = 28
  // bytes.
  if (uint32_t(image) >= count || 4 + 8 * (uint64_t(image) + 1) > g_builtin.size) return nullptr;
  const uint32_t size = Le32(b + 4 + 8 * size_t(image)), offset = Le32(b + 8 + 8 * size_t(image));
  // Added in 64 bits, so a large offset and size cannot wrap round to a small sum.
  if (uint64_t(offset) + size > g_builtin.size) return nullptr;
  GPUTextureInfo info;
  // The data lies inside g_builtin, so the new texture does not take ownership of it.
  return Graphics_CreateTextureFromFileData(b + offset, size, &info, true);
}
