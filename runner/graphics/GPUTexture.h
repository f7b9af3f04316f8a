// GPU textures (the back-end object behind every texture), their lazily made device objects,
// the device render-target stack that surfaces push and pop, the eight pixel-shader stage
// bindings, and the two built-in textures: the 16 x 16 white texture that stands in on stages
// without a texture, and the screen render target every frame is drawn into.
//
// Textures made from encoded image files keep the file as their source and get their texels from
// the decoder hook when their device objects are made; everything else uploads the CPU copy.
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
  // Its source image could not be decoded: decoding is not tried again (it cannot succeed later,
  // and a page drawn every frame would decode and report every frame).
  GPUTEX_UNDECODABLE = 0x1000,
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
  GPURES_BORROWED = 16,  // the texture is the device's back buffer: the device owns it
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
  // Links in the list of every texture made (unlinked in constant time when one is freed: a sprite
  // of thousands of frames frees as many textures).
  GPUTexture* next = nullptr;
  GPUTexture* prev = nullptr;
};

// The texels SetupD3DTexture uploads for a texture made from an encoded image: RGBA8 texels of a
// decoded image, the texel block of a "RAW " image, or the block-compressed levels of a DDS file
// (level 0 first, each further level right after). `owned` blocks are released with free().
struct GPUTextureTexels {
  const uint8_t* data = nullptr;
  size_t size = 0;
  int width = 0, height = 0;
  bool owned = false;
};
// Decodes a texture's source by its kind; false when it cannot be decoded.
using GPUTextureDecodeHook = bool (*)(GPUTexture* texture, GPUTextureTexels* out);
void Graphics_SetTextureDecodeHook(GPUTextureDecodeHook hook);
GPUTextureDecodeHook Graphics_GetTextureDecodeHook();
// The image decoders by the source's first bytes (RAW, PNG, fioq / 2zoq, GIF, JPEG, DDS): the hook
// graphics start-up installs.
bool Graphics_DecodeTextureSource(GPUTexture* texture, GPUTextureTexels* out);

// What a maker made: the clamped size, bits per texel, mip levels of a DDS file (else 0), format.
struct GPUTextureInfo {
  int width = 0, height = 0;
  int bitsPerTexel = 0;
  int mips = 0;
  uint32_t format = 0;
};

uint32_t Graphics_BytesPerTexel(uint32_t formatCode);
GPUTexture* Graphics_CreateTexture(int width, int height, int mipLevels, uint32_t kind, uint32_t format);
// A texture of `format` filled with raw texels (copied through Graphics::CopySurface).
GPUTexture* Graphics_CreateTextureFromPixels(const void* pixels, size_t size, int width, int height,
                                             GPUTextureInfo* info, uint32_t format);
// A texture from an encoded image, sized from its header; it keeps the image as its source and
// decodes it when its device texture is made. Kinds by the first bytes: "RAW " (u32 width, height,
// kind 1 rgba4 else rgba8, then texels; refused unless the block holds them all), PNG, GIF, fioq and
// 2zoq, JPEG (a header that cannot be read prints "an error occured" and leaves a 1 x 1 texture),
// DDS (refused unless its format has a device format and the file holds every level it declares).
// The texture takes over the block (freed with free()) unless it lies in the data file or the
// built-in image block. Null for anything else (the caller keeps the block).
GPUTexture* Graphics_CreateTextureFromFileData(const uint8_t* data, size_t size, GPUTextureInfo* info,
                                               bool allowDownscale);
// The images the runner draws itself: a block of int32 count, then count pairs {int32 size, int32
// offset from the block start} of encoded images. The module that owns such images installs it.
void Graphics_SetBuiltinImageBlock(const uint8_t* block, size_t size);
GPUTexture* Graphics_CreateBuiltinTexture(int image);
bool Graphics_IsBuiltinImageData(const void* p);
// Records the built-in image block (first step of pre-initialisation): its address and its total,
// the sum of its entries' sizes in 32-bit arithmetic (0 for a count of 0 or less). Registering the
// same block again gives the same total.
void Graphics_RegisterBuiltinImages(const uint8_t* block);
uint32_t Graphics_GetBuiltinImagesTotal();
// Whether p lies at or after the registered address and before the address plus the total. Every
// entry of a well-formed block begins there (the block's generator checks it), so a texture made
// from an entry is recognised and its bytes are never freed.
bool Graphics_IsInBuiltinImageBlock(const void* p);

namespace Graphics {
// Fills the CPU copy from `pixels` (w x h texels of `format`, at least bytes per texel x min(texture
// height, h) x w bytes) and uploads it when the device texture exists. A narrower or shorter block
// repeats its last column and row once into the texture. False (with the console line) for another
// format or too few bytes; true without doing anything for a zero size.
bool CopySurface(GPUTexture* texture, int unused, int w, int h, const void* pixels, size_t bytes, uint32_t format);
}  // namespace Graphics

// Creates the device objects (mip mode: 0 none, 1 always, 2 when wanted; -1 for targets).
void SetupD3DTexture(GPUTexture* texture, int mipMode, const uint8_t* pixels, int width, int height);
void Graphics_EnsureDeviceTexture(GPUTexture* texture, bool resolve, int mipMode, const uint8_t* pixels, int width,
                                  int height);
// The device texture now, with stage 0's mip mode (loaders fetching a page).
void Graphics_PrefetchTexture(GPUTexture* texture);
// The device texture from decoded RGBA8 pixels given by the caller.
void Graphics_SetupTextureWithPixels(GPUTexture* texture, const uint8_t* pixels, int width, int height);
// The same in steps, so that a large page can be uploaded over several frames: an rgba8 device
// texture of one level without texels, rows of texels into it (top row first), and the end that
// makes it a created device texture. False when the device texture cannot be made.
bool Graphics_BeginTextureUpload(GPUTexture* texture, int width, int height);
void Graphics_UploadTextureRows(GPUTexture* texture, const uint8_t* rows, int y, int count);
void Graphics_EndTextureUpload(GPUTexture* texture);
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
// When the device's back buffer is the window's own framebuffer (and no antialiasing is asked),
// the screen target is that back buffer: the frame is drawn straight into the window and the copy
// before present is skipped. Otherwise it is a render target of its own of the back buffer's size.
void Graphics_CreateScreenTarget();
bool Graphics_ScreenIsBackBuffer();
void Graphics_FreeScreenTarget();
void Graphics_FreeBuiltinTargets();
void Graphics_RecreateBuiltinTargets();
void Graphics_RecreateScreenTarget();
