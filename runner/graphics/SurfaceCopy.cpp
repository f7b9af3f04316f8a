// Copies between GPU textures and CPU memory: screenshots of surfaces, rectangles of any texture in
// its own format, depth textures as floats, uploads of rectangles; and the surface services the
// buffer built-ins read and write surfaces through.
//
// The device reads and writes textures directly (IGpuContext::ReadTexture / UpdateTexture), so no
// staging texture is made; each read still allocates its own block and caches nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferServices.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/GifRecorder.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

constexpr double kDepthScale = 16777215.0;

// The part of a w x h rectangle at (x, y) that lies inside a texture of tw x th texels.
struct Clip {
  int32_t x = 0, y = 0, w = 0, h = 0;  // the inside part, in texture coordinates
  int32_t dx = 0, dy = 0;              // where it starts in the rectangle
};

Clip ClipTo(int32_t tw, int32_t th, int32_t x, int32_t y, int32_t w, int32_t h) {
  Clip c;
  c.x = std::max(x, 0);
  c.y = std::max(y, 0);
  // Negated in 64 bits: the most negative start has no 32-bit negation (its inside part is empty,
  // since no 32-bit size reaches back to 0, so the clamp never shifts a copied texel).
  c.dx = int32_t(std::min<int64_t>(std::max<int64_t>(-int64_t(x), 0), INT32_MAX));
  c.dy = int32_t(std::min<int64_t>(std::max<int64_t>(-int64_t(y), 0), INT32_MAX));
  // Formed in 64 bits: a rectangle far outside must not wrap into a positive size.
  const int64_t right = std::min<int64_t>(int64_t(x) + w, tw), bottom = std::min<int64_t>(int64_t(y) + h, th);
  c.w = int32_t(std::max<int64_t>(right - c.x, 0));
  c.h = int32_t(std::max<int64_t>(bottom - c.y, 0));
  return c;
}

// The device texture of a GPU texture, made (and a pending multisample resolved) when needed.
IGpuTexture* DeviceTexture(GPUTexture* t) {
  if (!t || !GR_D3D_Device) return nullptr;
  Graphics_EnsureDeviceTexture(t, true, -1, nullptr, 0, 0);
  return (t->resources && t->resources->texture) ? t->resources->texture : nullptr;
}

uint32_t DeviceBytesPerTexel(const IGpuTexture* t) {
  const EGpuFormat f = t->GetDesc().format;
  return (f == EGpuFormat::RGBA8 || f == EGpuFormat::BGRA8) ? 4 : Gpu_FormatBytesPerTexel(f);
}

// The depth words of a whole depth texture (depth in the low 24 bits), or empty.
std::vector<uint32_t> ReadDepthWords(IGpuTexture* dev) {
  const GpuTextureDesc& d = dev->GetDesc();
  std::vector<uint32_t> words(size_t(d.width) * d.height);
  const GpuResult r = GR_D3D_Context->ReadTexture(dev, 0, 0, d.width, d.height, words.data());
  Graphics_CheckResult(r, "GR_D3D_Context->Map", __FILE__, __LINE__);
  if (Gpu_Failed(r)) words.clear();
  return words;
}

bool IsDepthTexture(const GPUTexture* t, const IGpuTexture* dev) {
  return t->sampleCount <= 1 && dev->GetDesc().format == EGpuFormat::D24S8 && dev->GetDesc().sampleCount <= 1;
}

}  // namespace

uint8_t* Graphics_ReadTextureRegion(GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
  VertexBuilder_Flush();
  if (!t || w <= 0 || h <= 0) return nullptr;
  const Clip c = ClipTo(t->width, t->height, x, y, w, h);
  if (c.w <= 0 || c.h <= 0) return nullptr;
  IGpuTexture* dev = DeviceTexture(t);
  if (!dev) return nullptr;
  const uint32_t bpt = DeviceBytesPerTexel(dev);
  if (!bpt || c.x + c.w > int32_t(dev->GetDesc().width) || c.y + c.h > int32_t(dev->GetDesc().height)) return nullptr;
  std::vector<uint8_t> inside(size_t(c.w) * c.h * bpt);
  const GpuResult r =
      GR_D3D_Context->ReadTexture(dev, uint32_t(c.x), uint32_t(c.y), uint32_t(c.w), uint32_t(c.h), inside.data());
  Graphics_CheckResult(r, "GR_D3D_Context->Map", __FILE__, __LINE__);
  if (Gpu_Failed(r)) return nullptr;
  auto* block = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), bpt));
  if (!block) return nullptr;
  for (int32_t row = 0; row < c.h; ++row)
    std::memcpy(block + ((size_t(row) + c.dy) * size_t(w) + size_t(c.dx)) * bpt, inside.data() + size_t(row) * c.w * bpt,
                size_t(c.w) * bpt);
  return block;
}

float* Graphics_ReadDepthTexture(GPUTexture* t) {
  if (!t || t->sampleCount > 1) return nullptr;
  VertexBuilder_Flush();
  IGpuTexture* dev = DeviceTexture(t);
  if (!dev || !IsDepthTexture(t, dev)) return nullptr;
  const std::vector<uint32_t> words = ReadDepthWords(dev);
  if (words.empty()) return nullptr;
  auto* out = static_cast<float*>(std::malloc(words.size() * sizeof(float)));
  if (!out) return nullptr;
  for (size_t i = 0; i < words.size(); ++i) out[i] = float(double(words[i] & 0xFFFFFFu) / kDepthScale);
  return out;
}

bool Graphics_WriteDepthTexture(const float* values, size_t count, GPUTexture* t) {
  if (!values || !t || t->sampleCount > 1) return false;
  VertexBuilder_Flush();
  IGpuTexture* dev = DeviceTexture(t);
  if (!dev || !IsDepthTexture(t, dev)) return false;
  const GpuTextureDesc& d = dev->GetDesc();
  if (count < size_t(d.width) * d.height) return false;
  std::vector<uint32_t> words = ReadDepthWords(dev);
  if (words.empty()) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    const double v = std::clamp(double(values[i]), 0.0, 1.0);  // NaN becomes 0
    const uint32_t depth = (values[i] == values[i]) ? uint32_t(v * kDepthScale) : 0u;
    words[i] = (words[i] & 0xFF000000u) | depth;
  }
  GR_D3D_Context->UpdateTexture(dev, 0, nullptr, words.data(), d.width * 4);
  return true;
}

bool Graphics_WriteTextureRegion(const void* pixels, size_t bytes, GPUTexture* t, int32_t x, int32_t y, int32_t w,
                                 int32_t h) {
  VertexBuilder_Flush();
  if (!pixels || !t || w <= 0 || h <= 0) return false;
  const Clip c = ClipTo(t->width, t->height, x, y, w, h);
  if (c.w <= 0 || c.h <= 0) return false;
  IGpuTexture* dev = DeviceTexture(t);
  if (!dev || Gpu_FormatIsCompressed(dev->GetDesc().format)) return false;
  const uint32_t bpt = Gpu_FormatBytesPerTexel(dev->GetDesc().format);
  if (!bpt || bytes / bpt / size_t(w) < size_t(h)) return false;
  const auto* src = static_cast<const uint8_t*>(pixels);
  const GpuRect box{c.x, c.y, c.x + c.w, c.y + c.h};
  if (c.dx == 0 && c.dy == 0 && c.w == w && c.h == h) {
    GR_D3D_Context->UpdateTexture(dev, 0, &box, src, uint32_t(w) * bpt);
  } else {
    for (int32_t row = 0; row < c.h; ++row) {
      const GpuRect line{c.x, c.y + row, c.x + c.w, c.y + row + 1};
      GR_D3D_Context->UpdateTexture(dev, 0, &line, src + ((size_t(row) + c.dy) * size_t(w) + size_t(c.dx)) * bpt,
                                    uint32_t(c.w) * bpt);
    }
  }
  return true;
}

TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!GR_D3D_Device) return nullptr;
  VertexBuilder_Flush();
  const SurfaceRecord* rec = Surface_Get(id);
  TextureRecord* tr = rec ? Texture_GetRecord(rec->colourTexture) : nullptr;
  GPUTexture* t = (tr && !tr->borrowed) ? tr->texture : nullptr;
  if (!t) return nullptr;
  if (t->format != 6) {
    Graphics_DebugPrintf("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                         Surface_GetFormatName(t->format), "surface_rgba8unorm");
    return nullptr;
  }
  if (w <= 0 || h <= 0) return nullptr;
  const bool outside = x < 0 || y < 0 || int64_t(x) + w > t->width || int64_t(y) + h > t->height;
  if (outside)
    Graphics_DebugPrintf("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y, w,
                         h);
  // A rectangle no bitmap can hold (a row past 32 bits, or more than 4 GiB in all) makes none: the
  // rows read back would be copied past the end of the bitmap's block.
  const int32_t bitmapStride = TBitmap::StrideFor(w, 7);
  if (bitmapStride <= 0 || uint64_t(bitmapStride) * uint64_t(h) + kBitmapHeaderSize > 0xFFFFFFFFull) return nullptr;
  uint8_t* block = Graphics_ReadTextureRegion(t, x, y, w, h);
  if (!block) {
    // Wholly outside: a transparent bitmap of the asked size. A failed read inside gives nothing.
    const Clip c = ClipTo(t->width, t->height, x, y, w, h);
    if (c.w > 0 && c.h > 0) return nullptr;
    block = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!block) return nullptr;
  }
  auto* bitmap = new TBitmap;
  bitmap->SetFormat(7);
  bitmap->SetWidth(w);
  bitmap->SetHeight(h);
  int32_t stride = 0;
  uint8_t* pixels = bitmap->Lock(0, nullptr, &stride);
  for (int32_t row = 0; pixels && row < h; ++row)
    std::memcpy(pixels + size_t(row) * size_t(stride), block + size_t(row) * size_t(w) * 4, size_t(w) * 4);
  bitmap->Unlock();
  std::free(block);
  return bitmap;
}

// ---- the buffer built-ins' view of surfaces ----

namespace {

GPUTexture* SurfaceTexture(int32_t surface, bool depth) {
  const SurfaceRecord* r = Surface_Get(surface);
  TextureRecord* t = r ? Texture_GetRecord(depth ? r->depthTexture : r->colourTexture) : nullptr;
  return (t && !t->borrowed) ? t->texture : nullptr;
}

bool ColourFormat(int32_t surface, int32_t* w, int32_t* h, int32_t* bpp) {
  GPUTexture* t = SurfaceTexture(surface, false);
  IGpuTexture* dev = DeviceTexture(t);
  if (!dev) return false;
  *w = t->width;
  *h = t->height;
  *bpp = int32_t(DeviceBytesPerTexel(dev));
  return true;
}

bool DepthFormat(int32_t surface, int32_t* w, int32_t* h, int32_t* bpp) {
  GPUTexture* t = SurfaceTexture(surface, true);
  IGpuTexture* dev = DeviceTexture(t);
  if (!dev || !IsDepthTexture(t, dev)) return false;
  *w = t->width;
  *h = t->height;
  *bpp = int32_t(sizeof(float));
  return true;
}

bool ReadColour(int32_t surface, uint8_t* out, size_t length) {
  GPUTexture* t = SurfaceTexture(surface, false);
  if (!t) return false;
  uint8_t* block = Graphics_ReadTextureRegion(t, 0, 0, t->width, t->height);
  if (!block) return false;
  const size_t have = size_t(t->width) * t->height * Graphics_BytesPerTexel(t->format);
  std::memcpy(out, block, std::min(have, length));
  std::free(block);
  return have >= length;
}

bool ReadDepth(int32_t surface, uint8_t* out, size_t length) {
  GPUTexture* t = SurfaceTexture(surface, true);
  float* values = t ? Graphics_ReadDepthTexture(t) : nullptr;
  if (!values) return false;
  const size_t have = size_t(t->width) * t->height * sizeof(float);
  std::memcpy(out, values, std::min(have, length));
  std::free(values);
  return have >= length;
}

bool WriteColour(int32_t surface, const uint8_t* bytes, size_t length) {
  GPUTexture* t = SurfaceTexture(surface, false);
  return t && Graphics_WriteTextureRegion(bytes, length, t, 0, 0, t->width, t->height);
}

bool WriteDepth(int32_t surface, const uint8_t* bytes, size_t length) {
  GPUTexture* t = SurfaceTexture(surface, true);
  if (!t) return false;
  // The buffer's bytes may sit at any offset: the floats are copied out before they are read.
  std::vector<float> values(length / sizeof(float));
  std::memcpy(values.data(), bytes, values.size() * sizeof(float));
  return Graphics_WriteDepthTexture(values.data(), values.size(), t);
}

// GIF frames: rgba8 surfaces read whole, top row first, red in the low byte (the texel order of
// rgba8unorm on a little-endian machine).
const char* GifFormatName(int32_t surface) {
  return Surface_Exists(surface) ? Surface_GetFormatName(Surface_GetFormat(surface)) : nullptr;
}

bool GifSize(int32_t surface, int32_t* width, int32_t* height) {
  GPUTexture* t = SurfaceTexture(surface, false);
  if (!t) return false;
  *width = t->width;
  *height = t->height;
  return true;
}

bool GifRead(int32_t surface, uint32_t* pixels, size_t count) {
  return ReadColour(surface, reinterpret_cast<uint8_t*>(pixels), count * sizeof(uint32_t));
}

}  // namespace

// Installed with the first surface (without one there is nothing to read) and kept for the run;
// surfaces go with the device when it is lost or released.
void Surface_InstallServices() {
  BufferSurfaceServices s;
  s.exists = Surface_Exists;
  s.colourFormat = ColourFormat;
  s.depthFormat = DepthFormat;
  s.readColour = ReadColour;
  s.readDepth = ReadDepth;
  s.writeColour = WriteColour;
  s.writeDepth = WriteDepth;
  Buffer_SetSurfaceServices(&s);
  GifSurfaceSource gif;
  gif.exists = Surface_Exists;
  gif.formatName = GifFormatName;
  gif.size = GifSize;
  gif.read = GifRead;
  Gif_SetSurfaceSource(&gif);
  Graphics_AddDeviceHooks({Surface_FreeAll, nullptr});
}

bool Surface_CopyTexels(int32_t dst, int32_t src) {
  GPUTexture* d = SurfaceTexture(dst, false);
  GPUTexture* s = SurfaceTexture(src, false);
  if (!d || !s || d == s || d->width != s->width || d->height != s->height || d->format != s->format) return false;
  VertexBuilder_Flush();
  IGpuTexture* from = DeviceTexture(s);
  IGpuTexture* to = DeviceTexture(d);
  // A multisampled target draws into its own multisampled texture, which a copy would not reach.
  if (!from || !to || (d->resources->flags & (GPURES_MULTISAMPLED | GPURES_BORROWED)) ||
      (s->resources->flags & GPURES_BORROWED))
    return false;
  return GR_D3D_Context->CopyTexture(to, from);
}
