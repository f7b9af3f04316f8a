// The graphics device the runner draws through: a device that makes objects and an immediate
// context that binds and draws them, with buffers that are mapped with discard or no-overwrite,
// 2-D textures and their views, render targets with depth-stencil, immutable state objects for
// blending, depth-stencil, rasterising and sampling, constant buffers, shaders with input layouts
// and a presentable back buffer.
//
// Two implementations exist: OpenGL 3.3 core (GpuGLDevice.h), which gets its GL context from an
// IGpuContextProvider (EGL surfaceless for headless runs, a window layer for windowed ones), and
// a null device (GpuNullDevice.h) that records every call for logic tests.
//
// Conventions the runner relies on, whatever the implementation does inside:
// - clip space has z from 0 to 1 and y up; the first row of every texture and render target is the
//   top row, and viewport and scissor rectangles count from the top-left corner;
// - a triangle whose corners run clockwise on the screen is front-facing;
// - constant buffers are raw byte blocks; matrices in them are row-major;
// - numeric enumerations below (blend factors, comparisons, stencil ops) use the runner's own
//   render-state numbering, so the state-object cache passes values through unchanged.
#pragma once
#include <string>
#include <cstddef>
#include <cstdint>

// Result codes: 0 success, negative values failure. The numeric values follow the classic
// 32-bit error-code convention because the runner's failure report prints them in hex.
using GpuResult = int32_t;
constexpr GpuResult GPU_OK = 0;
constexpr GpuResult GPU_E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr GpuResult GPU_E_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr GpuResult GPU_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr GpuResult GPU_E_DEVICE_REMOVED = static_cast<int32_t>(0x887A0005u);
constexpr GpuResult GPU_E_INVALID_CALL = static_cast<int32_t>(0x887A0001u);
constexpr GpuResult GPU_E_UNSUPPORTED = static_cast<int32_t>(0x887A0004u);
inline bool Gpu_Failed(GpuResult r) { return r < 0; }

enum class EGpuFormat : uint32_t {
  Unknown = 0,
  RGBA8,           // 4 x 8-bit unsigned normalised, red in the lowest byte
  BGRA8,           // 4 x 8-bit, blue in the lowest byte
  RGBA8UInt,       // 4 x 8-bit unsigned integer (vertex input only)
  R8,
  RG8,
  BGRA4,           // 16-bit: blue in bits 0-3, green 4-7, red 8-11, alpha 12-15
  R16F,
  R32F,
  RG32F,
  RGB32F,
  RGBA16F,
  RGBA32F,
  D24S8,           // depth 24 bits + stencil 8 bits; also readable as depth in shaders
  BC1,
  BC2,
  BC3,
  BC7,
};

// Bytes per texel (0 for block-compressed formats); bytes per 4x4 block for those.
uint32_t Gpu_FormatBytesPerTexel(EGpuFormat f);
uint32_t Gpu_FormatBlockBytes(EGpuFormat f);
bool Gpu_FormatIsCompressed(EGpuFormat f);

enum : uint32_t {
  GPU_BIND_VERTEX = 0x1,
  GPU_BIND_CONSTANT = 0x4,
  GPU_BIND_SHADER_RESOURCE = 0x8,
  GPU_BIND_RENDER_TARGET = 0x20,
  GPU_BIND_DEPTH_STENCIL = 0x40,
};

enum class EGpuUsage : uint32_t { Default = 0, Dynamic = 2 };  // Dynamic: CPU-written through Map
enum class EGpuMap : uint32_t { WriteDiscard = 4, WriteNoOverwrite = 5 };

enum class EGpuTopology : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5 };

// Render-state numbering (see header comment).
enum class EGpuBlend : uint32_t {
  Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
  InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, BlendFactor = 14, InvBlendFactor = 15,
};
enum class EGpuBlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class EGpuCompare : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class EGpuStencilOp : uint32_t { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };
enum class EGpuFill : uint32_t { Wireframe = 2, Solid = 3 };
enum class EGpuCull : uint32_t { None = 1, Front = 2, Back = 3 };
enum class EGpuAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3 };

struct GpuBufferDesc {
  uint32_t size = 0;
  EGpuUsage usage = EGpuUsage::Default;
  uint32_t bindFlags = 0;
};

struct GpuTextureDesc {
  uint32_t width = 0, height = 0;
  uint32_t mipLevels = 1;
  EGpuFormat format = EGpuFormat::RGBA8;
  uint32_t sampleCount = 1;
  uint32_t bindFlags = GPU_BIND_SHADER_RESOURCE;
};

// Initial or updated texels of one mip level.
struct GpuSubresourceData {
  const void* data = nullptr;
  uint32_t rowPitch = 0;  // bytes per row (per row of blocks for compressed formats)
};

struct GpuBlendDesc {
  bool enable = false;
  EGpuBlend srcColor = EGpuBlend::One, dstColor = EGpuBlend::Zero;
  EGpuBlendOp colorOp = EGpuBlendOp::Add;
  EGpuBlend srcAlpha = EGpuBlend::One, dstAlpha = EGpuBlend::Zero;
  EGpuBlendOp alphaOp = EGpuBlendOp::Add;
  uint8_t writeMask = 15;  // bit 0 red, 1 green, 2 blue, 3 alpha
};

struct GpuStencilFace {
  EGpuStencilOp failOp = EGpuStencilOp::Keep, depthFailOp = EGpuStencilOp::Keep, passOp = EGpuStencilOp::Keep;
  EGpuCompare func = EGpuCompare::Always;
};

struct GpuDepthStencilDesc {
  bool depthEnable = true;
  bool depthWrite = true;
  EGpuCompare depthFunc = EGpuCompare::Less;
  bool stencilEnable = false;
  uint8_t stencilReadMask = 0xFF, stencilWriteMask = 0xFF;
  GpuStencilFace front, back;
};

struct GpuRasterizerDesc {
  EGpuFill fill = EGpuFill::Solid;
  EGpuCull cull = EGpuCull::Back;
  bool frontCounterClockwise = false;
  bool depthClip = true;
  bool scissor = false;
};

struct GpuSamplerDesc {
  bool minLinear = true, magLinear = true, mipLinear = true;
  bool anisotropic = false;
  EGpuAddress addressU = EGpuAddress::Clamp, addressV = EGpuAddress::Clamp, addressW = EGpuAddress::Clamp;
  float mipBias = 0.0f;
  uint32_t maxAnisotropy = 1;
  float minLod = 0.0f, maxLod = 3.402823466e+38f;
};

// One element of an input layout: which shader input (semantic name and index) it feeds.
struct GpuInputElement {
  const char* semantic = nullptr;
  uint32_t semanticIndex = 0;
  EGpuFormat format = EGpuFormat::Unknown;
  uint32_t offset = 0;
};

struct GpuViewport {
  float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

struct GpuRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Every device object is owned by whoever created it and released with Release().
class IGpuObject {
 public:
  virtual void Release() = 0;

 protected:
  virtual ~IGpuObject() = default;
};

class IGpuBuffer : public IGpuObject {
 public:
  virtual const GpuBufferDesc& GetDesc() const = 0;
};
class IGpuTexture : public IGpuObject {
 public:
  virtual const GpuTextureDesc& GetDesc() const = 0;
};
class IGpuShaderView : public IGpuObject {};
class IGpuRenderTargetView : public IGpuObject {};
class IGpuDepthStencilView : public IGpuObject {};
class IGpuBlendState : public IGpuObject {};
class IGpuDepthStencilState : public IGpuObject {};
class IGpuRasterizerState : public IGpuObject {};
class IGpuSamplerState : public IGpuObject {};
class IGpuVertexShader : public IGpuObject {};
class IGpuPixelShader : public IGpuObject {};
class IGpuInputLayout : public IGpuObject {};

// The immediate context: binding, updating, clearing and drawing.
class IGpuContext {
 public:
  virtual ~IGpuContext() = default;

  // Map returns the whole buffer's memory; WriteDiscard gives fresh storage, WriteNoOverwrite
  // promises not to touch bytes a queued draw may still read.
  virtual GpuResult Map(IGpuBuffer* buffer, EGpuMap mode, void** data) = 0;
  virtual void Unmap(IGpuBuffer* buffer) = 0;
  // Writes bytes of a default-usage buffer (whole size when size is 0).
  virtual void UpdateBuffer(IGpuBuffer* buffer, const void* data, uint32_t offset, uint32_t size) = 0;
  // Writes a rectangle of one mip level of a texture (texels in the layout ReadTexture gives; D24S8
  // as words with the depth in the low 24 bits).
  virtual void UpdateTexture(IGpuTexture* texture, uint32_t level, const GpuRect* box, const void* data,
                             uint32_t rowPitch) = 0;

  virtual void SetVertexBuffer(IGpuBuffer* buffer, uint32_t stride, uint32_t offset) = 0;
  virtual void SetInputLayout(IGpuInputLayout* layout) = 0;
  virtual void SetTopology(EGpuTopology topology) = 0;
  virtual void SetVertexShader(IGpuVertexShader* shader) = 0;
  virtual void SetPixelShader(IGpuPixelShader* shader) = 0;
  virtual void SetVSConstantBuffer(uint32_t slot, IGpuBuffer* buffer) = 0;
  virtual void SetPSConstantBuffer(uint32_t slot, IGpuBuffer* buffer) = 0;
  virtual void SetPSShaderView(uint32_t slot, IGpuShaderView* view) = 0;
  virtual void SetPSSampler(uint32_t slot, IGpuSamplerState* sampler) = 0;

  virtual void SetBlendState(IGpuBlendState* state, const float blendFactor[4], uint32_t sampleMask) = 0;
  virtual void SetDepthStencilState(IGpuDepthStencilState* state, uint32_t stencilRef) = 0;
  virtual void SetRasterizerState(IGpuRasterizerState* state) = 0;
  virtual void SetRenderTargets(uint32_t count, IGpuRenderTargetView* const* views, IGpuDepthStencilView* depth) = 0;
  virtual void SetViewport(const GpuViewport& viewport) = 0;
  virtual void SetScissor(const GpuRect& rect) = 0;

  // Clears ignore the scissor, the colour mask and the stencil write mask, as the runner expects.
  virtual void ClearRenderTarget(IGpuRenderTargetView* view, const float rgba[4]) = 0;
  virtual void ClearDepthStencil(IGpuDepthStencilView* view, bool depth, bool stencil, float depthValue,
                                 uint8_t stencilValue) = 0;

  virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
  // Draws quads as a triangle list through the device's own static index buffer: quad q is the
  // four vertices from startVertex + 4q, top-left, top-right, bottom-right, bottom-left, drawn as
  // the triangles (0, 1, 2) and (2, 3, 0). That is exactly the six-vertex list top-left,
  // top-right, bottom-right, bottom-right, bottom-left, top-left, so the picture is the same; the
  // topology set on the context does not apply. Software renderers clip an indexed list far more
  // cheaply than the same triangles sent without indices (it shares the corners, and sends a
  // third fewer vertices).
  virtual void DrawQuads(uint32_t quadCount, uint32_t startVertex) = 0;

  // Copies a multisampled texture into a single-sample one of the same size and format.
  virtual void Resolve(IGpuTexture* dst, IGpuTexture* src) = 0;
  // Copies level 0 of a single-sample texture into another of the same size and format, texel for
  // texel, without drawing; false (nothing done) when the textures do not match or the device
  // cannot copy, and the caller draws instead.
  virtual bool CopyTexture(IGpuTexture* dst, IGpuTexture* src) = 0;
  // Reads a rectangle of level 0, top row first, rows packed: RGBA8 and BGRA8 textures as RGBA
  // bytes, other uncompressed colour formats in their own texel layout (bytes per texel of the
  // format), D24S8 as 32-bit words with the depth in the low 24 bits and the stencil in the high 8.
  // Block-compressed textures cannot be read.
  virtual GpuResult ReadTexture(IGpuTexture* texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                void* rgbaOut) = 0;
  virtual void Flush() = 0;
};

// What a windowed or headless GL context comes from. The window layer implements it for a
// window; GpuEglProvider.h implements it without any display.
class IGpuContextProvider {
 public:
  virtual ~IGpuContextProvider() = default;
  virtual const char* Name() const = 0;
  virtual bool MakeCurrent() = 0;
  // True when a default framebuffer exists that Present copies the back buffer to.
  virtual bool HasWindow() const = 0;
  virtual void GetDrawableSize(int* width, int* height) = 0;
  // Shows the default framebuffer; interval 0 does not wait for the vertical blank.
  virtual bool SwapBuffers(int interval) = 0;
  // Blocks until the display's next vertical blank; providers that cannot tell say so.
  virtual GpuResult WaitForVerticalBlank() { return GPU_E_UNSUPPORTED; }
};

// Format support bits answered by CheckFormatSupport.
enum : uint32_t {
  GPU_SUPPORT_TEXTURE2D = 0x1,
  GPU_SUPPORT_SAMPLE = 0x2,
  GPU_SUPPORT_RENDER_TARGET = 0x4,
  GPU_SUPPORT_BLEND = 0x8,
};

// What a device tells about the adapter it drives (the system information of scripts).
struct GpuAdapterInfo {
  std::string vendor;    // GL_VENDOR, or the device's own name
  std::string renderer;  // GL_RENDERER
};

class IGpuDevice {
 public:
  virtual ~IGpuDevice() = default;
  virtual const char* Name() const = 0;
  // False (info untouched) for a device without an adapter.
  virtual bool GetAdapterInfo(GpuAdapterInfo* info) const {
    (void)info;
    return false;
  }
  virtual IGpuContext* GetContext() = 0;

  virtual GpuResult CreateBuffer(const GpuBufferDesc& desc, const void* initial, IGpuBuffer** out) = 0;
  // initial: one entry per mip level, or null.
  virtual GpuResult CreateTexture(const GpuTextureDesc& desc, const GpuSubresourceData* initial,
                                  IGpuTexture** out) = 0;
  virtual GpuResult CreateShaderView(IGpuTexture* texture, IGpuShaderView** out) = 0;
  virtual GpuResult CreateRenderTargetView(IGpuTexture* texture, IGpuRenderTargetView** out) = 0;
  virtual GpuResult CreateDepthStencilView(IGpuTexture* texture, IGpuDepthStencilView** out) = 0;
  virtual GpuResult CreateBlendState(const GpuBlendDesc& desc, IGpuBlendState** out) = 0;
  virtual GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc, IGpuDepthStencilState** out) = 0;
  virtual GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, IGpuRasterizerState** out) = 0;
  virtual GpuResult CreateSamplerState(const GpuSamplerDesc& desc, IGpuSamplerState** out) = 0;
  // Shaders take a compiled shader blob (GpuShaderBlob.h) whose device code is GLSL 330 text.
  virtual GpuResult CreateVertexShader(const void* blob, size_t size, IGpuVertexShader** out) = 0;
  virtual GpuResult CreatePixelShader(const void* blob, size_t size, IGpuPixelShader** out) = 0;
  // Fails when an input the vertex shader reads is not among the elements.
  virtual GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count, IGpuVertexShader* shader,
                                      IGpuInputLayout** out) = 0;
  // Joins a vertex and a pixel shader into the program a draw with both would use, so that a pair
  // that cannot work together is known before its first draw. Devices without such a step accept
  // every pair.
  virtual GpuResult LinkShaders(IGpuVertexShader* vs, IGpuPixelShader* ps) {
    return vs && ps ? GPU_OK : GPU_E_INVALIDARG;
  }

  virtual GpuResult CheckMultisampleQualityLevels(EGpuFormat format, uint32_t samples, uint32_t* levels) = 0;
  virtual GpuResult CheckFormatSupport(EGpuFormat format, uint32_t* support) = 0;
  virtual uint32_t GetMaxTextureSize() const = 0;
  virtual GpuResult GetDeviceRemovedReason() = 0;

  // The swap chain: a back buffer of the given size that Present shows. Resizing releases and
  // re-creates the back buffer, so views taken from GetBackBuffer must be released first.
  virtual GpuResult ResizeBackBuffer(uint32_t width, uint32_t height) = 0;
  virtual IGpuTexture* GetBackBuffer() = 0;
  // True when the back buffer is the window's own framebuffer: what is drawn into it is shown by
  // Present without a copy, it cannot be sampled, and what it holds after a Present is undefined.
  virtual bool BackBufferIsWindow() const { return false; }
  // True when there is no window: the back buffer is a texture Present shows nowhere and leaves as it
  // is, so the frame may be drawn straight into it and read from it after the Present.
  virtual bool BackBufferIsOffscreen() const { return false; }
  virtual GpuResult Present(uint32_t syncInterval) = 0;
  // Waits for the vertical blank of the output presented to (GPU_E_UNSUPPORTED without one).
  virtual GpuResult WaitForVerticalBlank() = 0;
};

// Releases and nulls an object pointer.
template <typename T>
inline void Gpu_SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}
