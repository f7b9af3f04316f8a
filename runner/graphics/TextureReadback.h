// Reading texels back from the GPU: what sprite building, the placeholder image and (later) the
// surface built-ins read from textures and render targets.
//
// The read goes through the device (IGpuContext::ReadTexture): the batch is flushed first so that
// pending draws into a target have landed, and a texture without device objects yet gets them (a
// page is decoded then). Only level 0 of rgba8 textures can be read; the rectangle must lie inside
// the texture. The reader is one small interface so that a back end with another way of reading
// (or a test) can stand in.
//
// Main thread only.
#pragma once
#include <cstdint>

struct GPUTexture;

class ITextureReader {
 public:
  virtual ~ITextureReader() = default;
  // w x h texels at (x, y) as R, G, B, A bytes, top row first. False when nothing was read.
  virtual bool Read(GPUTexture* texture, int x, int y, int w, int h, uint8_t* rgbaOut) = 0;
};

// The device reader (the default).
ITextureReader& Graphics_DeviceTextureReader();
// Null restores the device reader.
void Graphics_SetTextureReader(ITextureReader* reader);
ITextureReader& Graphics_GetTextureReader();

// A texture's texels through the current reader; false for a texture that is not rgba8 or a
// rectangle outside it.
bool Graphics_ReadTexture(GPUTexture* texture, int x, int y, int w, int h, uint8_t* rgbaOut);
// The same by texture index: the record's own texture, loaded first when it is not (a texture that
// cannot be loaded, or that lends another's while it loads, is not read).
bool Texture_ReadPixels(int index, int x, int y, int w, int h, uint8_t* rgbaOut);
// The format code of a texture index's own texture (0 when it has none).
uint32_t Texture_GetFormat(int index);
