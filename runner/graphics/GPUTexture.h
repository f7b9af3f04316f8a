// GPU textures (the back-end object behind every texture), their lazily made device objects,
// the device render-target stack that surfaces push and pop, the eight pixel-shader stage
// bindings, and the two built-in textures: the 16 x 16 white texture that stands in on stages
// without a texture, and the screen render target every frame is drawn into.
//
// Textures made from encoded image files get their texels from a decoder hook (the image
// decoders live with the texture loader); everything else here uploads the CPU copy.
#pragma once
#include <cstdint>

#include "host/gpu/GpuDevice.h"

enum : uint32_t {
  GPUTEX_NOT_SCALED = 0x2,
  GPUTEX_WANTS_MIPS = 0x10,
  GPUTEX_HAS_MIPS = 0x20,
  GPUTEX_DEVICE_CREATED = 0x80,
  GPUTEX_KEEP_ON_FLUSH = 0x100,
  GPUTEX_DEPTH = 0x200,
  GPUTEX_FILE_MIPS = 0x400,
};
enum : uint32_t {  // kind flags of Graphics_CreateTexture
  GPUTEX_KIND_RENDER_TARGET = 0x2,
  GPUTEX_KIND_DEPTH = 0x4,
  GPUTEX_KIND_WANTS_MIPS = 0x20,
  GPUTEX_KIND_KEEP = 0x40,
};
enum : uint32_t {  // GPUTextureResources flags
  GPURES_RESOLVE_PENDING = 1,
  GPURES_MULTISAMPLED = 2,
  GPURES_UPLOADABLE = 4,
  GPURES_MIPS_GENERATED = 8,
};

struct GPUTextureResources {
  GpuTextureDesc desc;
  IGpuTexture* texture = nullptr;
  IGpuShaderView* view = nullptr;
  IGpuTexture* multisampled = nullptr;
  IGpuRenderTargetView* targetView = nullptr;
  IGpuDepthStencilView* depthView = nullptr;
  uint32_t flags = 0;
};

struct GPUTexture {
  uint32_t format = 6;
  int32_t width = 0, height = 0;
  int32_t mipLevels = 0;
  int32_t owningIndex = -1;
  int32_t sampleCount = 1;
  uint32_t flags = 0;
  GPUTextureResources* resources = nullptr;
  uint8_t* cpuCopy = nullptr;
  const uint8_t* source = nullptr;
  uint32_t sourceSize = 0;
  bool ownsSource = false;
  GPUTexture* next = nullptr;
};

// Decodes a texture's source image into RGBA8 texels (w x h); the texels are freed with
// free(). Returns null when the image cannot be decoded.
using GPUTextureDecodeHook = uint8_t* (*)(GPUTexture* texture, int* width, int* height);
void Graphics_SetTextureDecodeHook(GPUTextureDecodeHook hook);

uint32_t Graphics_BytesPerTexel(uint32_t formatCode);
GPUTexture* Graphics_CreateTexture(int width, int height, int mipLevels, uint32_t kind, uint32_t format);
// Creates the device objects (mip mode: 0 none, 1 always, 2 when wanted; -1 for targets).
void SetupD3DTexture(GPUTexture* texture, int mipMode, const uint8_t* pixels, int width, int height);
void Graphics_EnsureDeviceTexture(GPUTexture* texture, bool resolve, int mipMode, const uint8_t* pixels, int width,
                                  int height);
void Graphics_ReleaseDeviceTexture(GPUTexture* texture);
void Graphics_FlushTexture(GPUTexture* texture);
void Graphics_FlushAllTextures(bool force);
// False (and the script error) when the texture is still a colour target of the stack.
bool Graphics_FreeTexture(GPUTexture* texture);
bool Graphics_UploadRegion(GPUTexture* texture, int x, int y, int width, int height);
void Graphics_SetMaxTextureSize();
int Graphics_GetMaxTextureSize();

// The device render-target stack: level 0 and up to 8 pushed levels of 4 colour slots and a
// depth slot.
bool PushRenderTarget();
bool SetRenderTarget(int stage, GPUTexture* colour, GPUTexture* depth);
bool RestoreRenderTarget();
void Graphics_ApplyRenderTargets();
int Graphics_GetRenderTargetLevel();
GPUTexture* Graphics_GetRenderTarget(int slot);  // slot 0-3 colour, 4 depth, current level
// Size of the first bound colour target, else of the back buffer.
void Graphics_GetTargetSize(int* width, int* height);

void Graphics_SetTexture(int stage, GPUTexture* texture);
void Graphics_BindTexture(int stage, GPUTexture* texture, bool force);
GPUTexture* Graphics_GetStageBinding(int stage);
void Graphics_ResetTextureStages();
uint64_t Graphics_GetTextureSwaps();

GPUTexture* Graphics_GetWhiteTexture();
GPUTexture* Graphics_GetScreenTarget();
void Graphics_CreateWhiteTexture();
void Graphics_CreateScreenTarget();
void Graphics_FreeBuiltinTargets();
void Graphics_RecreateBuiltinTargets();
void Graphics_RecreateScreenTarget();
