/*
 * Copies texels from GPU textures into the caller's memory through a replaceable reader. A texture
 * index is first resolved to a loaded texture of its own, then format and rectangle are checked,
 * and then the current reader runs. Readers called directly skip those checks.
 */
#include "runner/graphics/TextureReadback.h"

#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

constexpr uint32_t kFormatRGBA8 = 6;

class CDeviceTextureReader final : public ITextureReader {
 public:
  bool Read(GPUTexture* t, int x, int y, int w, int h, uint8_t* out) override {
    if (!GR_D3D_Context || !t || !out) return false;
    VertexBuilder_Flush();
    Graphics_EnsureDeviceTexture(t, true, t->resources ? -1 : 0, nullptr, 0, 0);
    if (!t->resources || !t->resources->texture) return false;
    return !Gpu_Failed(GR_D3D_Context->ReadTexture(t->resources->texture, uint32_t(x), uint32_t(y), uint32_t(w),
                                                   uint32_t(h), out));
  }
};

CDeviceTextureReader g_deviceReader;
// Not owned, so a replacement must outlive its use; never null, since the setter turns null into
// the device reader.
ITextureReader* g_reader = &g_deviceReader;

}  // namespace

ITextureReader& Graphics_DeviceTextureReader() { return g_deviceReader; }
void Graphics_SetTextureReader(ITextureReader* reader) { g_reader = reader ? reader : &g_deviceReader; }
ITextureReader& Graphics_GetTextureReader() { return *g_reader; }

bool Graphics_ReadTexture(GPUTexture* t, int x, int y, int w, int h, uint8_t* out) {
  // Summed in 64 bits so a huge x cannot wrap: at width 256, x 200 passes with w 56 but fails with
  // 57.
  if (!t || !out || t->format != kFormatRGBA8 || x < 0 || y < 0 || w <= 0 || h <= 0 || int64_t(x) + w > t->width ||
      int64_t(y) + h > t->height)
    return false;
  return g_reader->Read(t, x, y, w, h, out);
}

bool Texture_ReadPixels(int index, int x, int y, int w, int h, uint8_t* out) {
  TextureRecord* r = Texture_GetRecord(index);
  if (!r) return false;
  if (!r->texture || r->borrowed) {
    // A page not loaded yet loads now, synchronously; one that cannot load is not read.
    if (!Texture_EnsureLoaded(index, false, true, true, true)) return false;
    // Loading may change the record, so it is looked up and tested again.
    r = Texture_GetRecord(index);
    if (!r || !r->texture || r->borrowed) return false;
  }
  return Graphics_ReadTexture(r->texture, x, y, w, h, out);
}

// Loads nothing, so a page not loaded yet also gives 0.
uint32_t Texture_GetFormat(int index) {
  TextureRecord* r = Texture_GetRecord(index);
  return r && r->texture && !r->borrowed ? r->texture->format : 0;
}
