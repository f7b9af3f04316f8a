#include "host/gpu/GpuGLDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/gpu/GpuShaderBlob.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace {

constexpr uint32_t kPixelStageBindingBase = 14;  // pixel-stage constant buffer r -> binding 14 + r
constexpr uint32_t kMaxConstantSlots = 14;
constexpr uint32_t kQuadsPerIndexBuffer = 16384;  // 65,536 vertices: all a 16-bit index reaches
// Texture creation and uploads bind on a unit of their own, so the units the draws sample (their
// views set through SetPSShaderView) keep the textures the context says they hold.
constexpr GLenum kScratchTextureUnit = GL_TEXTURE0 + 31;
struct ScratchTextureUnit {
  ScratchTextureUnit() { glActiveTexture(kScratchTextureUnit); }
  ~ScratchTextureUnit() { glActiveTexture(GL_TEXTURE0); }
};

struct GLFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool compressed = false;
};

GLFormat ToGL(EGpuFormat f) {
  switch (f) {
    case EGpuFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case EGpuFormat::BGRA8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case EGpuFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case EGpuFormat::RG8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case EGpuFormat::BGRA4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case EGpuFormat::R16F: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case EGpuFormat::R32F: return {GL_R32F, GL_RED, GL_FLOAT};
    case EGpuFormat::RG32F: return {GL_RG32F, GL_RG, GL_FLOAT};
    case EGpuFormat::RGB32F: return {GL_RGB32F, GL_RGB, GL_FLOAT};
    case EGpuFormat::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case EGpuFormat::RGBA32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case EGpuFormat::D24S8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case EGpuFormat::BC1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case EGpuFormat::BC2: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case EGpuFormat::BC3: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    case EGpuFormat::BC7: return {GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, true};
    default: return {};
  }
}

GLenum BlendToGL(EGpuBlend b) {
  switch (b) {
    case EGpuBlend::Zero: return GL_ZERO;
    case EGpuBlend::One: return GL_ONE;
    case EGpuBlend::SrcColor: return GL_SRC_COLOR;
    case EGpuBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case EGpuBlend::SrcAlpha: return GL_SRC_ALPHA;
    case EGpuBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case EGpuBlend::DestAlpha: return GL_DST_ALPHA;
    case EGpuBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case EGpuBlend::DestColor: return GL_DST_COLOR;
    case EGpuBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case EGpuBlend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case EGpuBlend::BlendFactor: return GL_CONSTANT_COLOR;
    case EGpuBlend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  return GL_ZERO;
}

GLenum BlendOpToGL(EGpuBlendOp o) {
  switch (o) {
    case EGpuBlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case EGpuBlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case EGpuBlendOp::Min: return GL_MIN;
    case EGpuBlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum CompareToGL(EGpuCompare c) {
  static const GLenum map[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  uint32_t i = uint32_t(c) - 1;
  return i < 8 ? map[i] : GL_ALWAYS;
}

GLenum StencilOpToGL(EGpuStencilOp o) {
  static const GLenum map[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  uint32_t i = uint32_t(o) - 1;
  return i < 8 ? map[i] : GL_KEEP;
}

GLenum AddressToGL(EGpuAddress a) {
  switch (a) {
    case EGpuAddress::Wrap: return GL_REPEAT;
    case EGpuAddress::Mirror: return GL_MIRRORED_REPEAT;
    default: return GL_CLAMP_TO_EDGE;
  }
}

GLenum TopologyToGL(EGpuTopology t) {
  switch (t) {
    case EGpuTopology::LineList: return GL_LINES;
    case EGpuTopology::LineStrip: return GL_LINE_STRIP;
    case EGpuTopology::TriangleList: return GL_TRIANGLES;
    case EGpuTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_POINTS;
  }
}

class CGLDevice;

// Calls that judge their own success by glGetError first drop errors left by earlier calls
// (a blit to a window that is not ready, for instance), so they answer only for themselves.
void DrainErrors() {
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Base of every GL object: tells the device when it goes so caches drop it.
template <typename Base>
class CGLObject : public Base {
 public:
  explicit CGLObject(CGLDevice* d) : m_device(d) {}
  void Release() override;

 protected:
  virtual void Destroy() {}
  CGLDevice* m_device;
};

class CGLBuffer final : public CGLObject<IGpuBuffer> {
 public:
  CGLBuffer(CGLDevice* d, const GpuBufferDesc& desc) : CGLObject(d), desc(desc) {}
  const GpuBufferDesc& GetDesc() const override { return desc; }
  void Destroy() override { glDeleteBuffers(1, &name); }
  GpuBufferDesc desc;
  GLuint name = 0;
  GLenum target = GL_ARRAY_BUFFER;
};

class CGLTexture final : public CGLObject<IGpuTexture> {
 public:
  CGLTexture(CGLDevice* d, const GpuTextureDesc& desc) : CGLObject(d), desc(desc) {}
  const GpuTextureDesc& GetDesc() const override { return desc; }
  void Destroy() override {
    glDeleteTextures(1, &name);
    if (sampledCopy) glDeleteTextures(1, &sampledCopy);
  }
  GpuTextureDesc desc;
  GLuint name = 0;
  GLenum target = GL_TEXTURE_2D;
  GLFormat fmt;
  // Writes into the texture (draws, clears, copies, uploads), counted, and the device's count of
  // presents at the last one: what CGLDevice::SampledName needs to know whether its copy still holds
  // the texels and whether the texture was written in the frame being recorded.
  uint32_t writes = 0;
  uint64_t writeFrame = 0;
  bool drawnInto = false;  // written as a render target at least once
  GLuint sampledCopy = 0;  // the copy sampled in place of a kept render target (0: none yet)
  uint32_t sampledCopyWrites = 0;  // `writes` when the copy was taken
  bool sampledFresh = false;  // sampled in place in a frame it was written in (see CopyFreshSurfaces)
  bool freshListed = false;   // in CGLDevice::m_freshSurfaces
  uint32_t sampledWrites = ~0u;  // `writes` when a draw last sampled it
  // Draws in frames after its last write's that sampled it since that write, and whether the last
  // write such draws sampled was sampled by one draw alone (see SampledName).
  uint32_t laterSamplings = 0;
  bool sampledOnce = false;
  // The kinds of clear owed to it (OwedClears' bits), so a draw's look for them costs a test.
  uint8_t owedClears = 0;
  // Whether the copy holds what the texture holds (no write since it was taken).
  bool CopyCurrent() const { return sampledCopy && sampledCopyWrites == writes; }
};

// Views refer to their texture; the texture must outlive them.
class CGLShaderView final : public CGLObject<IGpuShaderView> {
 public:
  using CGLObject::CGLObject;
  CGLTexture* texture = nullptr;
};
class CGLRenderTargetView final : public CGLObject<IGpuRenderTargetView> {
 public:
  using CGLObject::CGLObject;
  CGLTexture* texture = nullptr;
};
class CGLDepthStencilView final : public CGLObject<IGpuDepthStencilView> {
 public:
  using CGLObject::CGLObject;
  CGLTexture* texture = nullptr;
};

class CGLBlendState final : public CGLObject<IGpuBlendState> {
 public:
  CGLBlendState(CGLDevice* d, const GpuBlendDesc& desc) : CGLObject(d), desc(desc) {}
  GpuBlendDesc desc;
};
class CGLDepthStencilState final : public CGLObject<IGpuDepthStencilState> {
 public:
  CGLDepthStencilState(CGLDevice* d, const GpuDepthStencilDesc& desc) : CGLObject(d), desc(desc) {}
  GpuDepthStencilDesc desc;
};
class CGLRasterizerState final : public CGLObject<IGpuRasterizerState> {
 public:
  CGLRasterizerState(CGLDevice* d, const GpuRasterizerDesc& desc) : CGLObject(d), desc(desc) {}
  GpuRasterizerDesc desc;
};
class CGLSamplerState final : public CGLObject<IGpuSamplerState> {
 public:
  using CGLObject::CGLObject;
  void Destroy() override { glDeleteSamplers(1, &name); }
  GLuint name = 0;
};

struct CGLShaderInfo {
  GLuint name = 0;
  GpuShaderBlobInfo reflection;
};
class CGLVertexShader final : public CGLObject<IGpuVertexShader> {
 public:
  using CGLObject::CGLObject;
  void Destroy() override { glDeleteShader(info.name); }
  CGLShaderInfo info;
};
class CGLPixelShader final : public CGLObject<IGpuPixelShader> {
 public:
  using CGLObject::CGLObject;
  void Destroy() override { glDeleteShader(info.name); }
  CGLShaderInfo info;
};

struct GLAttrib {
  GLuint location;
  GLint components;
  GLenum type;
  GLboolean normalized;
  bool integer;
  uint32_t offset;
};
class CGLInputLayout final : public CGLObject<IGpuInputLayout> {
 public:
  using CGLObject::CGLObject;
  std::vector<GLAttrib> attribs;
};

struct FboKey {
  IGpuRenderTargetView* colour[4] = {};
  IGpuDepthStencilView* depth = nullptr;
  bool operator<(const FboKey& o) const {
    for (int i = 0; i < 4; ++i)
      if (colour[i] != o.colour[i]) return colour[i] < o.colour[i];
    return depth < o.depth;
  }
};

// Clears noted and not done yet, at most one per texture (an Entry names its `texture` and the
// `view` it was asked through): both colour and depth-stencil clears are kept this way.
// Each list marks the textures it holds an entry for with its own bit of CGLTexture::owedClears.
template <class Entry>
class OwedClears {
 public:
  explicit OwedClears(uint8_t bit) : m_bit(bit) {}
  bool empty() const { return m_list.empty(); }
  // The entry owed to fresh.texture, made from `fresh` when there is none.
  Entry& For(const Entry& fresh) {
    if (fresh.texture->owedClears & m_bit)
      for (Entry& e : m_list)
        if (e.texture == fresh.texture) return e;
    fresh.texture->owedClears |= m_bit;
    return m_list.emplace_back(fresh);
  }
  // The entry owed to the texture taken out into *out; false when none is.
  bool Take(const IGpuTexture* texture, Entry* out) {
    if (!texture || !(static_cast<const CGLTexture*>(texture)->owedClears & m_bit)) return false;
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
      if (it->texture == texture) {
        *out = *it;
        it->texture->owedClears &= uint8_t(~m_bit);
        m_list.erase(it);
        return true;
      }
    return false;
  }
  // An object going away: the entry of a texture going away is dropped, and one asked through a
  // view going away is handed to settle(texture), which takes it out and does it.
  template <class Settle>
  void Forget(const void* object, Settle&& settle) {
    for (size_t i = 0; i < m_list.size();) {
      const Entry& e = m_list[i];
      if (e.texture == object) {
        e.texture->owedClears &= uint8_t(~m_bit);
        m_list.erase(m_list.begin() + std::ptrdiff_t(i));
      } else if (e.view == object) {
        settle(e.texture);
      } else {
        ++i;
      }
    }
  }

 private:
  uint8_t m_bit;
  std::vector<Entry> m_list;
};

class CGLDevice final : public IGpuDevice, public IGpuContext {
 public:
  CGLDevice(IGpuContextProvider* provider, const GpuGLOptions& options) : m_provider(provider), m_options(options) {}
  ~CGLDevice() override;
  GpuResult Init();

  // What a released object can be named by besides the bindings: a texture (owed clears, the
  // surfaces copied when fresh, the names bound on the units), a view or a shader (the framebuffer
  // and program caches), or neither (buffers, layouts and state objects).
  enum class Named { Bindings, Caches, Texture };
  void OnRelease(void* object, Named named);
  void ReleaseNamed(void* object);

  // IGpuDevice
  const char* Name() const override { return m_name.c_str(); }
  bool GetAdapterInfo(GpuAdapterInfo* info) const override {
    if (!info) return false;
    info->vendor = m_vendor;
    info->renderer = m_renderer;
    return true;
  }
  IGpuContext* GetContext() override { return this; }
  GpuResult CreateBuffer(const GpuBufferDesc& desc, const void* initial, IGpuBuffer** out) override;
  GpuResult CreateTexture(const GpuTextureDesc& desc, const GpuSubresourceData* initial, IGpuTexture** out) override;
  GpuResult CreateShaderView(IGpuTexture* texture, IGpuShaderView** out) override;
  GpuResult CreateRenderTargetView(IGpuTexture* texture, IGpuRenderTargetView** out) override;
  GpuResult CreateDepthStencilView(IGpuTexture* texture, IGpuDepthStencilView** out) override;
  GpuResult CreateBlendState(const GpuBlendDesc& desc, IGpuBlendState** out) override;
  GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc, IGpuDepthStencilState** out) override;
  GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, IGpuRasterizerState** out) override;
  GpuResult CreateSamplerState(const GpuSamplerDesc& desc, IGpuSamplerState** out) override;
  GpuResult CreateVertexShader(const void* blob, size_t size, IGpuVertexShader** out) override;
  GpuResult CreatePixelShader(const void* blob, size_t size, IGpuPixelShader** out) override;
  GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count, IGpuVertexShader* shader,
                              IGpuInputLayout** out) override;
  GpuResult LinkShaders(IGpuVertexShader* vs, IGpuPixelShader* ps) override;
  GpuResult CheckMultisampleQualityLevels(EGpuFormat format, uint32_t samples, uint32_t* levels) override;
  GpuResult CheckFormatSupport(EGpuFormat format, uint32_t* support) override;
  uint32_t GetMaxTextureSize() const override { return m_maxTexture; }
  GpuResult GetDeviceRemovedReason() override { return GPU_OK; }
  GpuResult ResizeBackBuffer(uint32_t width, uint32_t height) override;
  IGpuTexture* GetBackBuffer() override { return m_backBuffer; }
  bool BackBufferIsWindow() const override { return m_windowBackBuffer; }
  bool BackBufferIsOffscreen() const override { return !m_provider->HasWindow(); }
  GpuResult Present(uint32_t syncInterval) override;
  GpuResult WaitForVerticalBlank() override { return m_provider->WaitForVerticalBlank(); }

  // IGpuContext
  GpuResult Map(IGpuBuffer* buffer, EGpuMap mode, void** data) override;
  void Unmap(IGpuBuffer* buffer) override;
  void UpdateBuffer(IGpuBuffer* buffer, const void* data, uint32_t offset, uint32_t size) override;
  void UpdateTexture(IGpuTexture* texture, uint32_t level, const GpuRect* box, const void* data,
                     uint32_t rowPitch) override;
  void SetVertexBuffer(IGpuBuffer* buffer, uint32_t stride, uint32_t offset) override;
  void SetInputLayout(IGpuInputLayout* layout) override;
  void SetTopology(EGpuTopology topology) override { m_topology = TopologyToGL(topology); }
  void SetVertexShader(IGpuVertexShader* shader) override { m_vs = static_cast<CGLVertexShader*>(shader); }
  void SetPixelShader(IGpuPixelShader* shader) override { m_ps = static_cast<CGLPixelShader*>(shader); }
  void SetVSConstantBuffer(uint32_t slot, IGpuBuffer* buffer) override;
  void SetPSConstantBuffer(uint32_t slot, IGpuBuffer* buffer) override;
  void SetPSShaderView(uint32_t slot, IGpuShaderView* view) override;
  void SetPSSampler(uint32_t slot, IGpuSamplerState* sampler) override;
  void SetBlendState(IGpuBlendState* state, const float blendFactor[4], uint32_t sampleMask) override;
  void SetDepthStencilState(IGpuDepthStencilState* state, uint32_t stencilRef) override;
  void SetRasterizerState(IGpuRasterizerState* state) override;
  void SetRenderTargets(uint32_t count, IGpuRenderTargetView* const* views, IGpuDepthStencilView* depth) override;
  void SetViewport(const GpuViewport& viewport) override;
  void SetScissor(const GpuRect& rect) override;
  void ClearRenderTarget(IGpuRenderTargetView* view, const float rgba[4]) override;
  void ClearDepthStencil(IGpuDepthStencilView* view, bool depth, bool stencil, float depthValue,
                         uint8_t stencilValue) override;
  void Draw(uint32_t vertexCount, uint32_t startVertex) override;
  void DrawQuads(uint32_t quadCount, uint32_t startVertex) override;
  void Resolve(IGpuTexture* dst, IGpuTexture* src) override;
  bool CopyTexture(IGpuTexture* dst, IGpuTexture* src) override;
  GpuResult ReadTexture(IGpuTexture* texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* rgbaOut) override;
  void Flush() override { glFlush(); }
  GpuResult ReadWindow(uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* out);

 private:
  GLuint CompileShader(GLenum kind, const void* blob, size_t size, CGLShaderInfo* info);
  GLuint GetProgram() { return m_vs && m_ps ? GetProgramFor(m_vs, m_ps) : 0; }
  GLuint GetProgramFor(CGLVertexShader* vs, CGLPixelShader* ps);
  GLuint GetFramebuffer(const FboKey& key);
  bool PrepareDraw();
  void ClearDepthStencilNow(IGpuDepthStencilView* view, bool depth, bool stencil, float depthValue, uint8_t stencilValue);
  void SettleDepthClear(const IGpuTexture* texture);
  void ClearRenderTargetNow(IGpuRenderTargetView* view, const float rgba[4]);
  void SettleColourClear(const IGpuTexture* texture);
  void DropColourClear(const IGpuTexture* texture);
  void SettleColourClearsBeforeDraw();
  // Both kinds of clear owed to the texture.
  void SettleClears(const IGpuTexture* texture);
  void Wrote(CGLTexture* t, bool asTarget);
  GLuint SampledName(CGLTexture* t);
  bool CopyFits(const CGLTexture* t) const;
  GLuint TakeSampledCopy(CGLTexture* t);
  void CopyFreshSurfaces(const CGLTexture* const* inPlace, uint32_t inPlaceCount);
  void BindSampledViews();
  void SettleDepthClearsBeforeDraw();
  GLuint FramebufferFor(const FboKey& key);
  bool TargetsBound();
  bool DrawNeedsDepth() const;
  void BindTargetsForDraw();
  void BindFramebuffer(GLuint fbo);
  bool OnWindow() const { return m_windowBackBuffer && m_boundFbo == 0; }
  int WindowHeight();
  void ApplyViewportScissor();
  void ApplyDepthStencil();
  void ApplyRasterizer();
  void ApplyWriteMask();
  bool HasExtension(const char* name) const;

  IGpuContextProvider* m_provider;
  GpuGLOptions m_options;
  std::string m_name = "opengl";
  std::string m_vendor, m_renderer;
  bool m_clipControl = false;
  uint32_t m_maxTexture = 2048;
  GLint m_maxSamples = 1;
  GLint m_maxDepthSamples = 1;
  bool m_hasS3tc = false, m_hasBptc = false, m_hasAniso = false, m_hasCopyImage = false;
  std::vector<std::string> m_extensions;
  GLuint m_vao = 0;
  // The static index buffer of DrawQuads (16-bit, kQuadsPerIndexBuffer quads), bound in the VAO
  // once made.
  GLuint m_quadIndices = 0;

  // Caches keyed by object pointers; OnRelease drops entries naming a released object.
  std::map<std::pair<CGLVertexShader*, CGLPixelShader*>, GLuint> m_programs;
  std::map<FboKey, GLuint> m_fbos;

  // Context state.
  CGLBuffer* m_vb = nullptr;
  uint32_t m_stride = 0, m_vbOffset = 0;
  CGLInputLayout* m_layout = nullptr;
  GLenum m_topology = GL_POINTS;
  CGLVertexShader* m_vs = nullptr;
  CGLPixelShader* m_ps = nullptr;
  GLuint m_usedProgram = 0;
  uint32_t m_enabledAttribs = 0;
  bool m_attribsDirty = true;
  IGpuBuffer* m_vsCB[kMaxConstantSlots] = {};
  IGpuBuffer* m_psCB[kMaxConstantSlots] = {};
  CGLShaderView* m_views[16] = {};
  GLuint m_viewNames[16] = {};  // the GL texture bound on each unit for m_views (see SampledName)
  bool m_sampledCopies = false;
  // Textures written in this frame that were once sampled in the frame they were written in
  // (listed by Wrote, pruned by CopyFreshSurfaces, dropped when released).
  std::vector<CGLTexture*> m_freshSurfaces;
  IGpuSamplerState* m_samplers[16] = {};
  GpuDepthStencilDesc m_depthDesc;
  uint32_t m_stencilRef = 0;
  GpuRasterizerDesc m_rasterDesc;
  GpuBlendDesc m_blendDesc;
  FboKey m_targets;
  // The bound targets' framebuffers: [0] without the depth-stencil view, [1] with it (the same when
  // there is no depth-stencil view or no colour target). A draw that neither tests nor writes depth
  // or stencil goes to [0], so the planes it cannot touch are not bound: the driver then neither
  // tracks nor loads them for it, and a software renderer's fast path for plain 8-bit colour
  // targets (which needs a target without depth-stencil planes) is not ruled out by them.
  GLuint m_targetFbos[2] = {0, 0};
  GLuint m_boundFbo = 0;
  GLuint m_readFbo = 0;
  // CopyTexture's drawn copy (see DrawCopy): a framebuffer the destination is attached to for it,
  // and the program that fetches each source texel at its own pixel (0 until first needed, -1 when
  // it failed to build: copies then go as memory).
  bool m_drawCopies = false;
  GLuint m_copyFbo = 0;
  GLint m_copyProgram = 0;
  bool DrawCopy(CGLTexture* dst, CGLTexture* src);
  GLint CopyProgram();
  CGLTexture* m_backBuffer = nullptr;
  // With a window and glClipControl, the back buffer is the window's own framebuffer: drawing to
  // it needs no copy at present. It is drawn with the top-left origin so the rows come out the way
  // the window shows them (texture targets have the bottom-left one).
  bool m_windowBackBuffer = false;
  bool m_originFlipped = false;
  GpuViewport m_viewport;
  GpuRect m_scissor;
  // Depth-stencil clears not done yet, one per depth texture (see ClearDepthStencil).
  struct PendingDepthClear {
    CGLTexture* texture;
    CGLDepthStencilView* view;
    bool depth, stencil;
    float depthValue;
    uint8_t stencilValue;
  };
  OwedClears<PendingDepthClear> m_pendingClears{1};
  // The clear owed to the window's own depth and stencil planes (see ClearDepthStencil).
  struct OwedPlanes {
    bool depth = false, stencil = false;
    float depthValue = 1.0f;
    uint8_t stencilValue = 0;
  } m_windowPlanesClear;
  bool WindowPlanesBound() const { return m_windowBackBuffer && m_targets.depth && m_targetFbos[1] == 0; }
  void SettleWindowPlanesClear();
  // Colour clears not done yet, one per texture (see ClearRenderTarget).
  struct PendingColourClear {
    CGLTexture* texture;
    CGLRenderTargetView* view;
    float rgba[4];
  };
  OwedClears<PendingColourClear> m_pendingColourClears{2};

  // KZ_GL_DRAW_TIMES=N (a measuring aid): every draw, clear and copy of the N-th presented frame
  // (counted from 1) is waited for on its own (glFinish before and after) and printed to stderr
  // with its target's size, what it covers and the time it took; then the frame's total. Off, it
  // costs a branch per call.
  struct TimedOp {
    const char* what;
    uint32_t targetW, targetH, count, sourceW, sourceH;
    double ms;
    double gapMs;  // since the previous timed call ended: the caller's own work (KZ_GL_CALL_TIMES)
  };
  class OpTimer {
   public:
    OpTimer(CGLDevice* d, const char* what, uint32_t count) : m_d(d->Timing() ? d : nullptr) {
      if (!m_d) return;
      if (m_d->m_finishOps) glFinish();
      m_op = {what, 0, 0, count, 0, 0, 0, 0};
      m_d->TimedTarget(m_op.targetW, m_op.targetH);
      if (m_d->m_views[0] && m_d->m_views[0]->texture) {
        m_op.sourceW = m_d->m_views[0]->texture->desc.width;
        m_op.sourceH = m_d->m_views[0]->texture->desc.height;
      }
      m_t0 = std::chrono::steady_clock::now();
    }
    ~OpTimer() {
      if (!m_d) return;
      if (m_d->m_finishOps) glFinish();
      const auto end = std::chrono::steady_clock::now();
      m_op.ms = std::chrono::duration<double, std::milli>(end - m_t0).count();
      if (m_d->m_lastOpEnd != std::chrono::steady_clock::time_point{})
        m_op.gapMs = std::chrono::duration<double, std::milli>(m_t0 - m_d->m_lastOpEnd).count();
      m_d->m_lastOpEnd = end;
      m_d->m_timedOps.push_back(m_op);
    }
    TimedOp m_op{};

   private:
    CGLDevice* m_d;
    std::chrono::steady_clock::time_point m_t0;
  };
  void TimedTarget(uint32_t& w, uint32_t& h) const {
    for (auto* c : m_targets.colour)
      if (c) {
        w = static_cast<CGLRenderTargetView*>(c)->texture->desc.width;
        h = static_cast<CGLRenderTargetView*>(c)->texture->desc.height;
        return;
      }
  }
  void PrintTimedOps();
  // A threaded software renderer (llvmpipe) starts rasterising a target's queued draws only when
  // they are flushed, which happens when another framebuffer is bound, at present, or when a draw
  // samples a texture they write. A frame that records many draws into one target (the whole
  // screen) with the caller's own work between them would leave the renderer's threads idle until
  // its end, then wait for all of it at once. So a batch that has been open for m_batchFlushMs is
  // flushed after its next draw: its work is rasterised while the caller records the rest. A flush
  // changes no pixel; each batch costs the renderer a little set-up. 0: never (other renderers, or
  // no threads, where a flush only ends the batch).
  void QueuedDraw() {
    if (m_batchFlushMs <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_batchOpen) {
      m_batchOpen = true;
      m_batchStart = now;
    } else if (std::chrono::duration<double, std::milli>(now - m_batchStart).count() >= m_batchFlushMs) {
      glFlush();
      m_batchOpen = false;
    }
  }
  double m_batchFlushMs = 0;
  bool m_batchOpen = false;  // draws queued into the bound framebuffer since it was bound or flushed
  std::chrono::steady_clock::time_point m_batchStart{};
  bool Timing() const { return m_timeFrame && m_presents + 1 == m_timeFrame; }
  uint64_t m_timeFrame = 0;
  // KZ_GL_CALL_TIMES=N: the same listing with nothing waited for, so each call's own wall time shows
  // where the calling thread waits for the renderer (a flush, a copy, a read).
  bool m_finishOps = true;
  std::chrono::steady_clock::time_point m_lastOpEnd{};
  uint64_t m_presents = 0;
  std::vector<TimedOp> m_timedOps;
};

void CGLDevice::PrintTimedOps() {
  double total = 0, gaps = 0;
  fprintf(stderr, "GL frame %llu, %zu timed calls:\n", (unsigned long long)m_presents, m_timedOps.size());
  for (size_t i = 0; i < m_timedOps.size(); ++i) {
    const TimedOp& o = m_timedOps[i];
    total += o.ms;
    gaps += o.gapMs;
    fprintf(stderr, "  %4zu %-6s target %4u x %-4u count %6u  source %4u x %-4u  %7.3f ms  (after %.3f ms)\n", i, o.what, o.targetW,
            o.targetH, o.count, o.sourceW, o.sourceH, o.ms, o.gapMs);
  }
  fprintf(stderr, "  total %.3f ms, between calls %.3f ms\n", total, gaps);
  m_lastOpEnd = {};
  m_timedOps.clear();
}

template <typename Base>
void CGLObject<Base>::Release() {
  // The state manager makes a new blend, depth, raster or sampler state whenever one changes (a
  // few times in most frames); such a release must not walk the caches.
  using Named = CGLDevice::Named;
  constexpr Named named = std::is_same_v<Base, IGpuTexture> ? Named::Texture
                          : (std::is_same_v<Base, IGpuRenderTargetView> || std::is_same_v<Base, IGpuDepthStencilView> ||
                             std::is_same_v<Base, IGpuVertexShader> || std::is_same_v<Base, IGpuPixelShader>)
                              ? Named::Caches
                              : Named::Bindings;
  m_device->OnRelease(this, named);
  Destroy();
  delete this;
}

CGLDevice::~CGLDevice() {
  m_provider->MakeCurrent();
  for (auto& p : m_programs) glDeleteProgram(p.second);
  for (auto& f : m_fbos) glDeleteFramebuffers(1, &f.second);
  if (m_backBuffer) m_backBuffer->Release();
  if (m_readFbo) glDeleteFramebuffers(1, &m_readFbo);
  if (m_copyFbo) glDeleteFramebuffers(1, &m_copyFbo);
  if (m_copyProgram > 0) glDeleteProgram(GLuint(m_copyProgram));
  if (m_quadIndices) glDeleteBuffers(1, &m_quadIndices);
  if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

bool CGLDevice::HasExtension(const char* name) const {
  for (const std::string& e : m_extensions)
    if (e == name) return true;
  return false;
}

// Reads the context's version and extensions, picks the clip-space path and sets the state the
// rest of the device assumes (one VAO, seamless defaults, D3D-like defaults for null states).
GpuResult CGLDevice::Init() {
  if (!m_provider->MakeCurrent()) return GPU_E_FAIL;
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 33) return GPU_E_UNSUPPORTED;
  if (const char* t = getenv("KZ_GL_DRAW_TIMES")) m_timeFrame = strtoull(t, nullptr, 10);
  if (const char* t = getenv("KZ_GL_CALL_TIMES")) {
    m_timeFrame = strtoull(t, nullptr, 10);
    m_finishOps = false;
  }
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) m_extensions.emplace_back(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))));
  const bool canClipControl = major * 10 + minor >= 45 || HasExtension("GL_ARB_clip_control");
  m_clipControl = !m_options.forceShaderClipFix && canClipControl;
  m_hasS3tc = HasExtension("GL_EXT_texture_compression_s3tc");
  m_hasBptc = major * 10 + minor >= 42 || HasExtension("GL_ARB_texture_compression_bptc");
  m_hasCopyImage = major * 10 + minor >= 43 || HasExtension("GL_ARB_copy_image");
  m_hasAniso = major * 10 + minor >= 46 || HasExtension("GL_EXT_texture_filter_anisotropic") ||
               HasExtension("GL_ARB_texture_filter_anisotropic");
  GLint maxTex = 2048;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  m_maxTexture = uint32_t(maxTex);
  glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &m_maxSamples);
  glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &m_maxDepthSamples);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  m_renderer = renderer ? renderer : "";
  m_vendor = vendor ? vendor : "";
  m_name = std::string("opengl ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
           (renderer ? renderer : "?") + ")" + (m_clipControl ? "" : " [shader clip fix]");
  // The context may have served a device before this one: its clip control stays as that device
  // left it, so the shader fix's path puts GL's own default back.
  if (canClipControl) glClipControl(GL_LOWER_LEFT, m_clipControl ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
  // llvmpipe copies texels with memcpy on the calling thread, which then also waits for the
  // rasteriser to finish with both textures; a drawn copy is queued like any draw and shaded by its
  // threads. Run without threads (LP_NUM_THREADS=0) it shades on the calling thread, where the
  // plain copy is the cheaper.
  const char* lpThreads = getenv("LP_NUM_THREADS");
  const bool threadedSoftware = m_renderer.find("llvmpipe") != std::string::npos && !(lpThreads && atoi(lpThreads) == 0);
  // KZ_GL_BATCH_MS overrides the batch age at which queued draws are flushed (0: never), to weigh it.
  m_batchFlushMs = threadedSoftware ? 1.0 : 0.0;
  if (const char* t = getenv("KZ_GL_BATCH_MS")) m_batchFlushMs = atof(t);
  m_drawCopies = m_options.textureCopy == GpuGLOptions::TextureCopy::Draw ||
                 (m_options.textureCopy == GpuGLOptions::TextureCopy::Auto && threadedSoftware);
  // llvmpipe waits for all its queued work whenever a texture that a rasterised batch it keeps still
  // names as its render target is bound for sampling, long after that batch is done: a kept surface
  // drawn into frames ago makes the first draw sampling it in each frame wait for the frame so far.
  // A copy that is never a target is bound instead (SampledName).
  m_sampledCopies = m_hasCopyImage && (m_options.sampledCopies == GpuGLOptions::SampledCopies::On ||
                                       (m_options.sampledCopies == GpuGLOptions::SampledCopies::Auto && threadedSoftware));
  // A context made current without a surface has no default framebuffer to draw to.
  m_windowBackBuffer = m_clipControl && m_provider->HasWindow() &&
                       glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenVertexArrays(1, &m_vao);
  glBindVertexArray(m_vao);
  glGenFramebuffers(1, &m_readFbo);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  SetBlendState(nullptr, nullptr, 0xFFFFFFFF);
  SetDepthStencilState(nullptr, 0);
  SetRasterizerState(nullptr);
  DrainErrors();
  return GPU_OK;
}

// The lists and caches that name textures, views and shaders drop the object going away. A clear
// still owed to a texture through the view going away is done now; one owed to a texture going
// away is not.
void CGLDevice::ReleaseNamed(void* object) {
  m_freshSurfaces.erase(std::remove(m_freshSurfaces.begin(), m_freshSurfaces.end(), object), m_freshSurfaces.end());
  m_pendingColourClears.Forget(object, [this](const IGpuTexture* t) { SettleColourClear(t); });
  m_pendingClears.Forget(object, [this](const IGpuTexture* t) { SettleDepthClear(t); });
  for (auto it = m_programs.begin(); it != m_programs.end();) {
    if (it->first.first == object || it->first.second == object) {
      if (m_usedProgram == it->second) m_usedProgram = 0;
      glDeleteProgram(it->second);
      it = m_programs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_fbos.begin(); it != m_fbos.end();) {
    const FboKey& k = it->first;
    bool uses = k.depth == object;
    for (auto* c : k.colour) uses |= c == object;
    if (uses) {
      if (m_boundFbo == it->second) BindFramebuffer(0);
      if (m_targetFbos[0] == it->second || m_targetFbos[1] == it->second) m_targetFbos[0] = m_targetFbos[1] = 0;
      glDeleteFramebuffers(1, &it->second);
      it = m_fbos.erase(it);
    } else {
      ++it;
    }
  }
}

// Drops every cache entry and binding that names the object going away.
void CGLDevice::OnRelease(void* object, Named named) {
  if (named != Named::Bindings) {
    ReleaseNamed(object);
    if (named == Named::Texture) {
      // A deleted texture's name may come back: bind each unit afresh.
      for (GLuint& name : m_viewNames) name = ~0u;
    }
  }
  if (m_vb == object) m_vb = nullptr;
  if (m_layout == object) m_layout = nullptr;
  if (m_vs == object) m_vs = nullptr;
  if (m_ps == object) m_ps = nullptr;
  for (auto*& c : m_vsCB)
    if (c == object) c = nullptr;
  for (auto*& c : m_psCB)
    if (c == object) c = nullptr;
  for (auto*& v : m_views)
    if (v == object) v = nullptr;
  for (auto*& s : m_samplers)
    if (s == object) s = nullptr;
  for (auto*& c : m_targets.colour)
    if (c == object) c = nullptr;
  if (m_targets.depth == object) m_targets.depth = nullptr;
  m_attribsDirty = true;
}

GpuResult CGLDevice::CreateBuffer(const GpuBufferDesc& desc, const void* initial, IGpuBuffer** out) {
  *out = nullptr;
  if (desc.size == 0 || !(desc.bindFlags & (GPU_BIND_VERTEX | GPU_BIND_CONSTANT))) return GPU_E_INVALIDARG;
  DrainErrors();
  auto* b = new CGLBuffer(this, desc);
  b->target = (desc.bindFlags & GPU_BIND_CONSTANT) ? GL_UNIFORM_BUFFER : GL_ARRAY_BUFFER;
  glGenBuffers(1, &b->name);
  glBindBuffer(b->target, b->name);
  glBufferData(b->target, desc.size, initial, desc.usage == EGpuUsage::Dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    b->Release();
    return GPU_E_OUTOFMEMORY;
  }
  m_attribsDirty = true;
  *out = b;
  return GPU_OK;
}

// Textures keep their levels explicit (base 0, max levels - 1) so sampling never meets an
// incomplete texture; their own filters match the default sampler (linear, clamp).
GpuResult CGLDevice::CreateTexture(const GpuTextureDesc& desc, const GpuSubresourceData* initial, IGpuTexture** out) {
  OpTimer timer(this, "mktex", 0);
  *out = nullptr;
  GLFormat fmt = ToGL(desc.format);
  if (!fmt.internal || desc.width == 0 || desc.height == 0 || desc.width > m_maxTexture ||
      desc.height > m_maxTexture || desc.mipLevels == 0)
    return GPU_E_INVALIDARG;
  if (fmt.compressed && (desc.bindFlags & (GPU_BIND_RENDER_TARGET | GPU_BIND_DEPTH_STENCIL))) return GPU_E_INVALIDARG;
  uint32_t fullChain = 1;
  for (uint32_t m = std::max(desc.width, desc.height); m > 1; m >>= 1) ++fullChain;
  if (desc.mipLevels > fullChain || (desc.sampleCount > 1 && desc.mipLevels != 1)) return GPU_E_INVALIDARG;
  if ((desc.format == EGpuFormat::BC7 && !m_hasBptc) || (fmt.compressed && desc.format != EGpuFormat::BC7 && !m_hasS3tc))
    return GPU_E_UNSUPPORTED;
  DrainErrors();
  ScratchTextureUnit unit;
  auto* t = new CGLTexture(this, desc);
  t->fmt = fmt;
  glGenTextures(1, &t->name);
  if (desc.sampleCount > 1) {
    t->target = GL_TEXTURE_2D_MULTISAMPLE;
    glBindTexture(t->target, t->name);
    glTexImage2DMultisample(t->target, GLsizei(desc.sampleCount), fmt.internal, GLsizei(desc.width),
                            GLsizei(desc.height), GL_TRUE);
  } else {
    glBindTexture(GL_TEXTURE_2D, t->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(desc.mipLevels - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, desc.mipLevels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const uint32_t bpt = Gpu_FormatBytesPerTexel(desc.format), block = Gpu_FormatBlockBytes(desc.format);
    for (uint32_t level = 0; level < desc.mipLevels; ++level) {
      GLsizei w = GLsizei(std::max(1u, desc.width >> level)), h = GLsizei(std::max(1u, desc.height >> level));
      const void* data = initial ? initial[level].data : nullptr;
      if (fmt.compressed) {
        GLsizei bytes = GLsizei(((w + 3) / 4) * ((h + 3) / 4) * block);
        std::vector<uint8_t> zero;
        if (!data) {
          zero.assign(size_t(bytes), 0);
          data = zero.data();
        }
        glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), fmt.internal, w, h, 0, bytes, data);
      } else {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (data && bpt && initial[level].rowPitch) ? GLint(initial[level].rowPitch / bpt) : 0);
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(fmt.internal), w, h, 0, fmt.format, fmt.type, data);
      }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  if (glGetError() != GL_NO_ERROR) {
    t->Release();
    return GPU_E_OUTOFMEMORY;
  }
  *out = t;
  return GPU_OK;
}

GpuResult CGLDevice::CreateShaderView(IGpuTexture* texture, IGpuShaderView** out) {
  *out = nullptr;
  if (!texture || !(texture->GetDesc().bindFlags & GPU_BIND_SHADER_RESOURCE)) return GPU_E_INVALIDARG;
  auto* v = new CGLShaderView(this);
  v->texture = static_cast<CGLTexture*>(texture);
  *out = v;
  return GPU_OK;
}

GpuResult CGLDevice::CreateRenderTargetView(IGpuTexture* texture, IGpuRenderTargetView** out) {
  *out = nullptr;
  if (!texture || !(texture->GetDesc().bindFlags & GPU_BIND_RENDER_TARGET)) return GPU_E_INVALIDARG;
  auto* v = new CGLRenderTargetView(this);
  v->texture = static_cast<CGLTexture*>(texture);
  *out = v;
  return GPU_OK;
}

GpuResult CGLDevice::CreateDepthStencilView(IGpuTexture* texture, IGpuDepthStencilView** out) {
  *out = nullptr;
  if (!texture || !(texture->GetDesc().bindFlags & GPU_BIND_DEPTH_STENCIL) || texture->GetDesc().format != EGpuFormat::D24S8)
    return GPU_E_INVALIDARG;
  auto* v = new CGLDepthStencilView(this);
  v->texture = static_cast<CGLTexture*>(texture);
  *out = v;
  return GPU_OK;
}

GpuResult CGLDevice::CreateBlendState(const GpuBlendDesc& desc, IGpuBlendState** out) {
  *out = new CGLBlendState(this, desc);
  return GPU_OK;
}
GpuResult CGLDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc, IGpuDepthStencilState** out) {
  *out = new CGLDepthStencilState(this, desc);
  return GPU_OK;
}
GpuResult CGLDevice::CreateRasterizerState(const GpuRasterizerDesc& desc, IGpuRasterizerState** out) {
  *out = new CGLRasterizerState(this, desc);
  return GPU_OK;
}

GpuResult CGLDevice::CreateSamplerState(const GpuSamplerDesc& d, IGpuSamplerState** out) {
  auto* s = new CGLSamplerState(this);
  glGenSamplers(1, &s->name);
  GLenum minf;
  if (d.anisotropic)
    minf = GL_LINEAR_MIPMAP_LINEAR;
  else if (d.minLinear)
    minf = d.mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
  else
    minf = d.mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  glSamplerParameteri(s->name, GL_TEXTURE_MIN_FILTER, GLint(minf));
  glSamplerParameteri(s->name, GL_TEXTURE_MAG_FILTER, (d.magLinear || d.anisotropic) ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_S, GLint(AddressToGL(d.addressU)));
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_T, GLint(AddressToGL(d.addressV)));
  glSamplerParameteri(s->name, GL_TEXTURE_WRAP_R, GLint(AddressToGL(d.addressW)));
  glSamplerParameterf(s->name, GL_TEXTURE_MIN_LOD, d.minLod);
  glSamplerParameterf(s->name, GL_TEXTURE_MAX_LOD, d.maxLod);
  glSamplerParameterf(s->name, GL_TEXTURE_LOD_BIAS, d.mipBias);
  if (m_hasAniso && d.anisotropic)
    glSamplerParameterf(s->name, GL_TEXTURE_MAX_ANISOTROPY, float(std::clamp(d.maxAnisotropy, 1u, 16u)));
  *out = s;
  return GPU_OK;
}

// Compiles the blob's GLSL with std140 row-major blocks as the default layout. A vertex shader's
// main is renamed and wrapped so that its clip position is mirrored in y and, without
// glClipControl, its depth mapped from 0..1 to -1..1.
//
// The mirror, not the top-left clip origin, turns the picture: the rasteriser gives a pixel centre
// lying exactly on a horizontal edge to the shape on the side of clip-space y = -1 (Mesa does so
// whatever the clip origin), and the device's rule gives it to the shape on the side of the top of
// the picture (each shape owns the centres on its top and left edges; a point is the square of one
// pixel about it; a line lights the pixels whose diamond, with its bottom and right corners, it
// leaves). With the picture's top at y = +1, as the top-left origin keeps it, a point at (5, 5) lit
// pixel (4, 5) instead of (4, 4), a line along y = 10 the row 10 instead of 9 (and so the top edge
// of an outline rectangle), and a quad from y = 2.5 the rows from 3 instead of 2.
GLuint CGLDevice::CompileShader(GLenum kind, const void* blob, size_t size, CGLShaderInfo* info) {
  std::string error;
  if (!GpuShaderBlob_Parse(blob, size, &info->reflection, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 0;
  }
  std::string src = info->reflection.code;
  size_t versionEnd = 0;
  const size_t v = src.find("#version");
  if (v != std::string::npos) {
    versionEnd = src.find('\n', v);
    versionEnd = versionEnd == std::string::npos ? src.size() : versionEnd + 1;
  }
  // Constant buffers are raw blocks with row-major matrices: make that every block's default.
  src.insert(versionEnd, "layout(std140, row_major) uniform;\n");
  versionEnd += strlen("layout(std140, row_major) uniform;\n");
  if (kind == GL_VERTEX_SHADER) {
    src.insert(versionEnd, "#define main kz_user_main\n");
    src += m_clipControl ? "\n#undef main\nvoid main() { kz_user_main(); gl_Position.y = -gl_Position.y; }\n"
                         : "\n#undef main\nvoid main() { kz_user_main(); gl_Position.y = -gl_Position.y;"
                           " gl_Position.z = 2.0 * gl_Position.z - gl_Position.w; }\n";
  }
  GLuint s = glCreateShader(kind);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    fprintf(stderr, "GL shader compile failed: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GpuResult CGLDevice::CreateVertexShader(const void* blob, size_t size, IGpuVertexShader** out) {
  *out = nullptr;
  auto* s = new CGLVertexShader(this);
  s->info.name = CompileShader(GL_VERTEX_SHADER, blob, size, &s->info);
  if (!s->info.name) {
    delete s;
    return GPU_E_INVALIDARG;
  }
  *out = s;
  return GPU_OK;
}

GpuResult CGLDevice::CreatePixelShader(const void* blob, size_t size, IGpuPixelShader** out) {
  *out = nullptr;
  auto* s = new CGLPixelShader(this);
  s->info.name = CompileShader(GL_FRAGMENT_SHADER, blob, size, &s->info);
  if (!s->info.name) {
    delete s;
    return GPU_E_INVALIDARG;
  }
  *out = s;
  return GPU_OK;
}

// Matches the elements to the shader's inputs by semantic name (any case) and index; input k of
// the shader's table is attribute location k. Every input must be fed.
GpuResult CGLDevice::CreateInputLayout(const GpuInputElement* elements, uint32_t count, IGpuVertexShader* shader,
                                       IGpuInputLayout** out) {
  *out = nullptr;
  if (!shader || (count && !elements)) return GPU_E_INVALIDARG;
  auto* vs = static_cast<CGLVertexShader*>(shader);
  std::vector<GLAttrib> attribs;
  const auto& inputs = vs->info.reflection.inputs;
  if (inputs.size() > 16) return GPU_E_INVALIDARG;  // beyond the attribute locations GL promises
  for (size_t k = 0; k < inputs.size(); ++k) {
    const GpuInputElement* e = nullptr;
    for (uint32_t i = 0; i < count && !e; ++i)
      if (elements[i].semantic && strcasecmp(elements[i].semantic, inputs[k].semantic.c_str()) == 0 &&
          elements[i].semanticIndex == inputs[k].index)
        e = &elements[i];
    if (!e) return GPU_E_INVALIDARG;
    GLAttrib a{GLuint(k), 4, GL_FLOAT, GL_FALSE, false, e->offset};
    switch (e->format) {
      case EGpuFormat::R32F: a.components = 1; break;
      case EGpuFormat::RG32F: a.components = 2; break;
      case EGpuFormat::RGB32F: a.components = 3; break;
      case EGpuFormat::RGBA32F: a.components = 4; break;
      case EGpuFormat::RGBA8: a.type = GL_UNSIGNED_BYTE; a.normalized = GL_TRUE; break;
      case EGpuFormat::RGBA8UInt: a.type = GL_UNSIGNED_BYTE; a.integer = true; break;
      default: return GPU_E_INVALIDARG;
    }
    attribs.push_back(a);
  }
  auto* l = new CGLInputLayout(this);
  l->attribs = std::move(attribs);
  *out = l;
  return GPU_OK;
}

GpuResult CGLDevice::CheckMultisampleQualityLevels(EGpuFormat format, uint32_t samples, uint32_t* levels) {
  GLint max = format == EGpuFormat::D24S8 ? m_maxDepthSamples : m_maxSamples;
  *levels = (samples >= 1 && GLint(samples) <= max && ToGL(format).internal && !ToGL(format).compressed) ? 1 : 0;
  return GPU_OK;
}

GpuResult CGLDevice::CheckFormatSupport(EGpuFormat format, uint32_t* support) {
  GLFormat f = ToGL(format);
  *support = 0;
  if (!f.internal) return GPU_OK;
  if (f.compressed) {
    if ((format == EGpuFormat::BC7 && m_hasBptc) || (format != EGpuFormat::BC7 && m_hasS3tc))
      *support = GPU_SUPPORT_TEXTURE2D | GPU_SUPPORT_SAMPLE;
    return GPU_OK;
  }
  *support = GPU_SUPPORT_TEXTURE2D | GPU_SUPPORT_SAMPLE;
  if (format != EGpuFormat::RGB32F) *support |= GPU_SUPPORT_RENDER_TARGET;
  if (format != EGpuFormat::D24S8 && format != EGpuFormat::RGB32F) *support |= GPU_SUPPORT_BLEND;
  return GPU_OK;
}

GpuResult CGLDevice::ResizeBackBuffer(uint32_t width, uint32_t height) {
  if (m_backBuffer) {
    m_backBuffer->Release();
    m_backBuffer = nullptr;
  }
  GpuTextureDesc d;
  d.width = std::max(1u, width);
  d.height = std::max(1u, height);
  d.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
  IGpuTexture* t = nullptr;
  GpuResult r = CreateTexture(d, nullptr, &t);
  m_backBuffer = static_cast<CGLTexture*>(t);
  return r;
}

// Shows the back buffer: copied to the window's framebuffer (rows flipped) when there is one.
GpuResult CGLDevice::Present(uint32_t syncInterval) {
  if (!m_backBuffer) return GPU_E_INVALID_CALL;
  if (++m_presents == m_timeFrame) PrintTimedOps();
  m_batchOpen = false;
  if (!m_provider->HasWindow()) {
    glFlush();
    return GPU_OK;
  }
  if (m_windowBackBuffer) return m_provider->SwapBuffers(int(syncInterval)) ? GPU_OK : GPU_E_DEVICE_REMOVED;
  SettleClears(m_backBuffer);
  int w = 0, h = 0;
  m_provider->GetDrawableSize(&w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backBuffer->name, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  const GLint bw = GLint(m_backBuffer->desc.width), bh = GLint(m_backBuffer->desc.height);
  glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  bool ok = m_provider->SwapBuffers(int(syncInterval));
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo);
  if (m_rasterDesc.scissor) glEnable(GL_SCISSOR_TEST);
  return ok ? GPU_OK : GPU_E_DEVICE_REMOVED;
}

GpuResult CGLDevice::Map(IGpuBuffer* buffer, EGpuMap mode, void** data) {
  OpTimer timer(this, "map", 0);
  *data = nullptr;
  auto* b = static_cast<CGLBuffer*>(buffer);
  if (!b || b->desc.usage != EGpuUsage::Dynamic) return GPU_E_INVALID_CALL;
  glBindBuffer(b->target, b->name);
  GLbitfield access = GL_MAP_WRITE_BIT |
                      (mode == EGpuMap::WriteDiscard ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT);
  *data = glMapBufferRange(b->target, 0, b->desc.size, access);
  return *data ? GPU_OK : GPU_E_OUTOFMEMORY;
}

void CGLDevice::Unmap(IGpuBuffer* buffer) {
  OpTimer timer(this, "unmap", 0);
  auto* b = static_cast<CGLBuffer*>(buffer);
  if (!b) return;
  glBindBuffer(b->target, b->name);
  glUnmapBuffer(b->target);
}

void CGLDevice::UpdateBuffer(IGpuBuffer* buffer, const void* data, uint32_t offset, uint32_t size) {
  OpTimer timer(this, "updbuf", 0);
  auto* b = static_cast<CGLBuffer*>(buffer);
  if (!b || !data || offset >= b->desc.size) return;
  if (size == 0 || size > b->desc.size - offset) size = b->desc.size - offset;
  glBindBuffer(b->target, b->name);
  glBufferSubData(b->target, offset, size, data);
}

void CGLDevice::UpdateTexture(IGpuTexture* texture, uint32_t level, const GpuRect* box, const void* data,
                              uint32_t rowPitch) {
  OpTimer timer(this, "updtex", 0);
  auto* t = static_cast<CGLTexture*>(texture);
  if (!t || !data || t->target != GL_TEXTURE_2D || level >= t->desc.mipLevels) return;
  SettleClears(t);
  GLint lw = GLint(std::max(1u, t->desc.width >> level)), lh = GLint(std::max(1u, t->desc.height >> level));
  GpuRect r = box ? *box : GpuRect{0, 0, lw, lh};
  r.left = std::max(0, r.left);
  r.top = std::max(0, r.top);
  r.right = std::min(lw, r.right);
  r.bottom = std::min(lh, r.bottom);
  if (r.right <= r.left || r.bottom <= r.top) return;
  Wrote(t, false);
  ScratchTextureUnit unit;
  glBindTexture(GL_TEXTURE_2D, t->name);
  if (t->fmt.compressed) {
    GLsizei bytes = GLsizei(((r.right - r.left + 3) / 4) * ((r.bottom - r.top + 3) / 4) * Gpu_FormatBlockBytes(t->desc.format));
    glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                              t->fmt.internal, bytes, data);
    return;
  }
  uint32_t bpt = Gpu_FormatBytesPerTexel(t->desc.format);
  std::vector<uint32_t> turned;
  if (t->desc.format == EGpuFormat::D24S8) {
    // The runner's depth words (depth in the low 24 bits, stencil in the high 8) in GL's order.
    const size_t rw = size_t(r.right - r.left), rh = size_t(r.bottom - r.top);
    const size_t pitch = rowPitch ? rowPitch / 4 : rw;
    turned.resize(rw * rh);
    const auto* src = static_cast<const uint32_t*>(data);
    for (size_t row = 0; row < rh; ++row)
      for (size_t col = 0; col < rw; ++col) {
        const uint32_t v = src[row * pitch + col];
        turned[row * rw + col] = (v << 8) | (v >> 24);
      }
    data = turned.data();
    rowPitch = 0;
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, (rowPitch && bpt) ? GLint(rowPitch / bpt) : 0);
  glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top, t->fmt.format,
                  t->fmt.type, data);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void CGLDevice::SetVertexBuffer(IGpuBuffer* buffer, uint32_t stride, uint32_t offset) {
  m_vb = static_cast<CGLBuffer*>(buffer);
  m_stride = stride;
  m_vbOffset = offset;
  m_attribsDirty = true;
}

void CGLDevice::SetInputLayout(IGpuInputLayout* layout) {
  if (m_layout != layout) m_attribsDirty = true;
  m_layout = static_cast<CGLInputLayout*>(layout);
}

void CGLDevice::SetVSConstantBuffer(uint32_t slot, IGpuBuffer* buffer) {
  if (slot >= kMaxConstantSlots) return;
  m_vsCB[slot] = buffer;
  glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer ? static_cast<CGLBuffer*>(buffer)->name : 0);
}

void CGLDevice::SetPSConstantBuffer(uint32_t slot, IGpuBuffer* buffer) {
  if (slot >= kMaxConstantSlots) return;
  m_psCB[slot] = buffer;
  glBindBufferBase(GL_UNIFORM_BUFFER, kPixelStageBindingBase + slot, buffer ? static_cast<CGLBuffer*>(buffer)->name : 0);
}

void CGLDevice::SetPSShaderView(uint32_t slot, IGpuShaderView* view) {
  OpTimer timer(this, "view", 0);
  if (slot >= 16) return;
  auto* v = static_cast<CGLShaderView*>(view);
  m_views[slot] = v;
  const GLuint name = (v && v->texture->target == GL_TEXTURE_2D) ? v->texture->name : 0;
  if (name == m_viewNames[slot]) return;
  m_viewNames[slot] = name;
  glActiveTexture(GL_TEXTURE0 + slot);
  glBindTexture(GL_TEXTURE_2D, name);
  glActiveTexture(GL_TEXTURE0);
}

void CGLDevice::SetPSSampler(uint32_t slot, IGpuSamplerState* sampler) {
  if (slot >= 16) return;
  m_samplers[slot] = sampler;
  glBindSampler(slot, sampler ? static_cast<CGLSamplerState*>(sampler)->name : 0);
}

void CGLDevice::SetBlendState(IGpuBlendState* state, const float blendFactor[4], uint32_t) {
  OpTimer timer(this, "blend", 0);
  m_blendDesc = state ? static_cast<CGLBlendState*>(state)->desc : GpuBlendDesc{};
  const GpuBlendDesc& d = m_blendDesc;
  if (d.enable)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  glBlendFuncSeparate(BlendToGL(d.srcColor), BlendToGL(d.dstColor), BlendToGL(d.srcAlpha), BlendToGL(d.dstAlpha));
  glBlendEquationSeparate(BlendOpToGL(d.colorOp), BlendOpToGL(d.alphaOp));
  ApplyWriteMask();
  if (blendFactor)
    glBlendColor(blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]);
  else
    glBlendColor(1, 1, 1, 1);
}

// The colour channels the blend state lets draws write (a clear or a copy writes all four and puts
// these back).
void CGLDevice::ApplyWriteMask() {
  const uint8_t m = m_blendDesc.writeMask;
  glColorMask(m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
}

void CGLDevice::SetDepthStencilState(IGpuDepthStencilState* state, uint32_t stencilRef) {
  m_depthDesc = state ? static_cast<CGLDepthStencilState*>(state)->desc : GpuDepthStencilDesc{};
  m_stencilRef = stencilRef;
  ApplyDepthStencil();
}

void CGLDevice::ApplyDepthStencil() {
  const GpuDepthStencilDesc& d = m_depthDesc;
  // Without a depth-stencil view bound with the back buffer, the window's own depth and stencil
  // planes must not take part.
  const bool planes = !OnWindow() || m_targets.depth;
  if (d.depthEnable && planes)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
  glDepthFunc(CompareToGL(d.depthFunc));
  if (d.stencilEnable && planes)
    glEnable(GL_STENCIL_TEST);
  else
    glDisable(GL_STENCIL_TEST);
  glStencilFuncSeparate(GL_FRONT, CompareToGL(d.front.func), GLint(m_stencilRef & 0xFF), d.stencilReadMask);
  glStencilFuncSeparate(GL_BACK, CompareToGL(d.back.func), GLint(m_stencilRef & 0xFF), d.stencilReadMask);
  glStencilOpSeparate(GL_FRONT, StencilOpToGL(d.front.failOp), StencilOpToGL(d.front.depthFailOp),
                      StencilOpToGL(d.front.passOp));
  glStencilOpSeparate(GL_BACK, StencilOpToGL(d.back.failOp), StencilOpToGL(d.back.depthFailOp),
                      StencilOpToGL(d.back.passOp));
  glStencilMask(d.stencilWriteMask);
}

void CGLDevice::SetRasterizerState(IGpuRasterizerState* state) {
  m_rasterDesc = state ? static_cast<CGLRasterizerState*>(state)->desc : GpuRasterizerDesc{};
  ApplyRasterizer();
}

// Front faces: the device's rule is "clockwise on the screen is front" (unless the state says
// counter-clockwise). GL judges winding in window coordinates, whose rows count upwards. A texture
// target (bottom-left origin, rows stored top first) turns a clockwise-on-screen triangle into a
// GL_CCW one; the window, whose rows GL counts upwards as it shows them, keeps it GL_CW, but the
// top-left origin it is drawn with negates the area: GL_CCW too.
void CGLDevice::ApplyRasterizer() {
  const GpuRasterizerDesc& d = m_rasterDesc;
  glPolygonMode(GL_FRONT_AND_BACK, d.fill == EGpuFill::Wireframe ? GL_LINE : GL_FILL);
  if (d.cull == EGpuCull::None) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(d.cull == EGpuCull::Front ? GL_FRONT : GL_BACK);
  }
  glFrontFace(d.frontCounterClockwise ? GL_CW : GL_CCW);
  if (d.depthClip)
    glDisable(GL_DEPTH_CLAMP);
  else
    glEnable(GL_DEPTH_CLAMP);
  if (d.scissor)
    glEnable(GL_SCISSOR_TEST);
  else
    glDisable(GL_SCISSOR_TEST);
}

GLuint CGLDevice::GetFramebuffer(const FboKey& key) {
  auto it = m_fbos.find(key);
  if (it != m_fbos.end()) return it->second;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  GLenum draw[4];
  GLsizei n = 0;
  for (int i = 0; i < 4; ++i) {
    auto* v = static_cast<CGLRenderTargetView*>(key.colour[i]);
    draw[i] = GL_NONE;
    if (v) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, v->texture->target, v->texture->name, 0);
      draw[i] = GL_COLOR_ATTACHMENT0 + i;
      n = i + 1;
    }
  }
  if (auto* d = static_cast<CGLDepthStencilView*>(key.depth))
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, d->texture->target, d->texture->name, 0);
  if (n)
    glDrawBuffers(n, draw);
  else
    glDrawBuffer(GL_NONE);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) fprintf(stderr, "GL framebuffer incomplete: 0x%x\n", status);
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo);
  m_fbos[key] = fbo;
  return fbo;
}

// The back buffer alone is the window's framebuffer when there is one. A depth-stencil view of the
// back buffer's size bound with it stands for the window's own depth and stencil planes.
GLuint CGLDevice::FramebufferFor(const FboKey& key) {
  if (m_windowBackBuffer && key.colour[0] && !key.colour[1] && !key.colour[2] && !key.colour[3] &&
      static_cast<CGLRenderTargetView*>(key.colour[0])->texture == m_backBuffer) {
    const CGLTexture* depth = key.depth ? static_cast<CGLDepthStencilView*>(key.depth)->texture : nullptr;
    if (!depth || (depth->desc.width == m_backBuffer->desc.width && depth->desc.height == m_backBuffer->desc.height))
      return 0;
  }
  return GetFramebuffer(key);
}

// Switching between the window and a texture target turns the clip origin, the viewport and the
// scissor over, and the window's depth and stencil tests off or back on.
void CGLDevice::BindFramebuffer(GLuint fbo) {
  const bool wasOnWindow = OnWindow();
  if (fbo != m_boundFbo) m_batchOpen = false;
  m_boundFbo = fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (!m_windowBackBuffer) return;
  const bool onWindow = OnWindow();
  if (onWindow != m_originFlipped) {
    glClipControl(onWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    m_originFlipped = onWindow;
  }
  if (onWindow != wasOnWindow) {
    ApplyViewportScissor();
    ApplyDepthStencil();
  }
}

int CGLDevice::WindowHeight() {
  int w = 0, h = 0;
  m_provider->GetDrawableSize(&w, &h);
  return h;
}

void CGLDevice::SetRenderTargets(uint32_t count, IGpuRenderTargetView* const* views, IGpuDepthStencilView* depth) {
  OpTimer timer(this, "target", 0);
  FboKey key;
  for (uint32_t i = 0; i < 4 && i < count; ++i) key.colour[i] = views ? views[i] : nullptr;
  key.depth = depth;
  m_targets = key;
  bool colour = false;
  for (auto* c : key.colour) colour |= c != nullptr;
  m_targetFbos[1] = (colour || depth) ? FramebufferFor(key) : 0;
  if (colour && depth) {
    key.depth = nullptr;
    m_targetFbos[0] = FramebufferFor(key);
  } else {
    m_targetFbos[0] = m_targetFbos[1];
  }
  BindFramebuffer(m_targetFbos[0]);
  if (OnWindow()) ApplyDepthStencil();
}

// Depth that is tested always and never written, or not tested at all (GL writes no depth then),
// leaves the depth planes as they are and every fragment through.
bool CGLDevice::DrawNeedsDepth() const {
  const GpuDepthStencilDesc& d = m_depthDesc;
  return d.stencilEnable || (d.depthEnable && (d.depthWrite || d.depthFunc != EGpuCompare::Always));
}

void CGLDevice::BindTargetsForDraw() {
  const GLuint fbo = m_targetFbos[m_targets.depth && DrawNeedsDepth() ? 1 : 0];
  if (fbo != m_boundFbo) BindFramebuffer(fbo);
}

void CGLDevice::SetViewport(const GpuViewport& v) {
  m_viewport = v;
  ApplyViewportScissor();
}

void CGLDevice::SetScissor(const GpuRect& r) {
  m_scissor = r;
  ApplyViewportScissor();
}

// Rectangles are given from the top-left; the window counts its rows from the bottom.
// Edges are first brought within 2^29 of the origin, far past any target, so that no size, turned-
// over row or sum the driver forms from them leaves the 32-bit range (nor a float edge converts out
// of it).
void CGLDevice::ApplyViewportScissor() {
  constexpr double kFar = double(1 << 29);
  auto edge = [](double e) { return GLint(e > -kFar ? (e < kFar ? e : kFar) : -kFar); };
  const GpuViewport& v = m_viewport;
  const GpuRect& r = m_scissor;
  const int flip = OnWindow() ? WindowHeight() : 0;
  const GLint vx = edge(v.x), vy0 = edge(v.y), vx1 = edge(double(v.x) + v.width), vy1 = edge(double(v.y) + v.height);
  glViewport(vx, flip ? flip - vy1 : vy0, std::max(0, vx1 - vx), std::max(0, vy1 - vy0));
  glDepthRangef(v.minDepth, v.maxDepth);
  const GLint left = edge(r.left), top = edge(r.top), right = edge(r.right), bottom = edge(r.bottom);
  glScissor(left, flip ? flip - bottom : top, std::max(0, right - left), std::max(0, bottom - top));
}

// A view that is part of the bound targets is cleared in place: binding another framebuffer for the
// clear and back again would end the renderer's batch of work twice (a software renderer then
// runs and waits for its threads each time).
bool CGLDevice::TargetsBound() {
  bool any = m_targets.depth != nullptr;
  for (auto* c : m_targets.colour) any |= c != nullptr;
  return any && (m_boundFbo == m_targetFbos[0] || m_boundFbo == m_targetFbos[1]);
}

// A colour clear of a texture target is only noted, like a depth-stencil clear, and done before the
// first use that can tell: a draw into a target with that texture or sampling it, a read, resolve
// or update of it, a copy from it. A copy onto the whole of it makes it invisible: it is dropped. A
// later clear of the same texture replaces it. A frame that clears its target and then copies a kept
// picture over all of it (a still backdrop) so costs one full pass instead of two: a software
// renderer writes every texel of a clear. The window's own framebuffer is cleared at once.
void CGLDevice::ClearRenderTarget(IGpuRenderTargetView* view, const float rgba[4]) {
  if (!view) return;
  auto* v = static_cast<CGLRenderTargetView*>(view);
  if (v->texture) Wrote(v->texture, true);
  if (!v->texture || (m_windowBackBuffer && v->texture == m_backBuffer)) return ClearRenderTargetNow(view, rgba);
  PendingColourClear& c = m_pendingColourClears.For(PendingColourClear{v->texture, v, {}});
  c.view = v;
  std::copy(rgba, rgba + 4, c.rgba);
}

// Every write into a texture goes through here, so its sampled copy (SampledName) is taken again
// after it and not used in the frame it happened in.
void CGLDevice::Wrote(CGLTexture* t, bool asTarget) {
  if (t->laterSamplings) t->sampledOnce = t->laterSamplings == 1;
  t->laterSamplings = 0;
  ++t->writes;
  t->writeFrame = m_presents;
  t->drawnInto |= asTarget;
  if (t->sampledFresh && !t->freshListed && m_sampledCopies) {
    t->freshListed = true;
    m_freshSurfaces.push_back(t);
  }
}

// Whether the device may sample t through a copy of it: a single-level colour texture drawn into
// as a target, other than the back buffer.
bool CGLDevice::CopyFits(const CGLTexture* t) const {
  return t->drawnInto && t->target == GL_TEXTURE_2D && t->desc.mipLevels == 1 && !t->fmt.compressed &&
         !(t->desc.bindFlags & GPU_BIND_DEPTH_STENCIL) && t != m_backBuffer;
}

// The GL texture a draw samples for t: t itself, or, for a texture CopyFits, a copy of its texels
// that is never a render target (so the renderer has no queued work to wait for on binding it),
// while the copy holds what t holds (no write since it was taken). A texture drawn into before this
// frame gets its copy at its first sampling after a write; one written in this frame is sampled in
// place (the copy would wait for its queued work as much) unless CopyFreshSurfaces took its copy.
// Taking the copy costs the calling thread every texel (a 2560 x 1440 surface about 1.5 ms) and pays
// only when a later draw samples the copy. So a texture whose last texels sampled in a later frame
// were sampled by one draw alone (a surface drawn every frame and read once early in the next, as a
// periodic capture of the whole screen reads it, after the last frame's end waited for the renderer)
// is sampled in place at its first sampling after a write, and gets its copy at a second one.
GLuint CGLDevice::SampledName(CGLTexture* t) {
  if (!CopyFits(t)) return t->name;
  t->sampledWrites = t->writes;
  const bool fresh = t->writeFrame == m_presents;
  if (!fresh) ++t->laterSamplings;
  if (t->CopyCurrent()) return t->sampledCopy;
  if (fresh) {
    t->sampledFresh = true;
    return t->name;
  }
  if (t->sampledOnce && t->laterSamplings == 1) return t->name;
  return TakeSampledCopy(t);
}

// The copy is taken as memory (no draw: a drawn copy would be a target itself); it holds the same
// bytes, and its own texture state is that of t (one level, clamped, linear).
GLuint CGLDevice::TakeSampledCopy(CGLTexture* t) {
  SettleClears(t);  // before a draw it is done already (SettleColourClearsBeforeDraw)
  if (!t->sampledCopy) {
    ScratchTextureUnit unit;
    glGenTextures(1, &t->sampledCopy);
    glBindTexture(GL_TEXTURE_2D, t->sampledCopy);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(t->fmt.internal), GLsizei(t->desc.width), GLsizei(t->desc.height), 0,
                 t->fmt.format, t->fmt.type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glCopyImageSubData(t->name, GL_TEXTURE_2D, 0, 0, 0, 0, t->sampledCopy, GL_TEXTURE_2D, 0, 0, 0, 0,
                     GLsizei(t->desc.width), GLsizei(t->desc.height), 1);
  t->sampledCopyWrites = t->writes;
  return t->sampledCopy;
}

// A draw is about to sample in place a texture written in this frame: the threaded software
// renderer will wait for all its queued work on binding it. Right then, the other textures written
// in this frame that have been sampled in the frame they were written before (scratch surfaces a
// frame fills and then draws) and are not sampled since their last write get their copies, each a memory copy that waits for nothing more,
// so their own later sampling in this frame binds a copy and does not make the renderer wait again.
// The textures the draw targets or samples in place are left out.
void CGLDevice::CopyFreshSurfaces(const CGLTexture* const* inPlace, uint32_t inPlaceCount) {
  size_t kept = 0;
  for (CGLTexture* t : m_freshSurfaces) {
    if (t->writeFrame != m_presents) {
      t->freshListed = false;
      continue;
    }
    m_freshSurfaces[kept++] = t;
    // Already sampled since its last write: most likely done with in this frame.
    bool skip = t->sampledWrites == t->writes || t->CopyCurrent();
    for (uint32_t i = 0; i < inPlaceCount && !skip; ++i) skip = inPlace[i] == t;
    for (auto* c : m_targets.colour)
      if (c && static_cast<CGLRenderTargetView*>(c)->texture == t) skip = true;
    if (!skip) TakeSampledCopy(t);
  }
  m_freshSurfaces.resize(kept);
}

// Before a draw: each unit holds the texture SampledName gives for its view now (the draw's own
// targets having been counted as written first).
void CGLDevice::BindSampledViews() {
  const CGLTexture* inPlace[16];
  uint32_t inPlaceCount = 0;
  for (CGLShaderView* v : m_views)
    if (v && v->texture->target == GL_TEXTURE_2D && CopyFits(v->texture) && v->texture->writeFrame == m_presents &&
        !v->texture->CopyCurrent())
      inPlace[inPlaceCount++] = v->texture;
  if (inPlaceCount && !m_freshSurfaces.empty()) CopyFreshSurfaces(inPlace, inPlaceCount);
  for (uint32_t slot = 0; slot < 16; ++slot) {
    CGLShaderView* v = m_views[slot];
    if (!v || v->texture->target != GL_TEXTURE_2D) continue;
    const GLuint name = SampledName(v->texture);
    if (name == m_viewNames[slot]) continue;
    m_viewNames[slot] = name;
    glActiveTexture(GL_TEXTURE0 + slot);
    glBindTexture(GL_TEXTURE_2D, name);
    glActiveTexture(GL_TEXTURE0);
  }
}

// Does the colour clear owed to the texture, if any.
void CGLDevice::SettleColourClear(const IGpuTexture* texture) {
  PendingColourClear c{};
  if (m_pendingColourClears.Take(texture, &c)) ClearRenderTargetNow(c.view, c.rgba);
}

void CGLDevice::DropColourClear(const IGpuTexture* texture) {
  PendingColourClear c{};
  m_pendingColourClears.Take(texture, &c);
}

void CGLDevice::SettleClears(const IGpuTexture* texture) {
  SettleColourClear(texture);
  SettleDepthClear(texture);
}

// Before a draw: the colour textures it draws into and the textures it samples.
void CGLDevice::SettleColourClearsBeforeDraw() {
  if (m_pendingColourClears.empty()) return;
  for (auto* c : m_targets.colour)
    if (c && !m_pendingColourClears.empty()) SettleColourClear(static_cast<CGLRenderTargetView*>(c)->texture);
  for (CGLShaderView* v : m_views)
    if (v && !m_pendingColourClears.empty()) SettleColourClear(v->texture);
}

// A texture among the bound colour targets (by any view of it) is cleared in place: binding another
// framebuffer for the clear and back again would end the renderer's batch of work twice (a software
// renderer then runs and waits for its threads each time).
void CGLDevice::ClearRenderTargetNow(IGpuRenderTargetView* view, const float rgba[4]) {
  const CGLTexture* texture = static_cast<CGLRenderTargetView*>(view)->texture;
  int slot = -1;
  for (int i = 0; i < 4 && slot < 0; ++i)
    if (m_targets.colour[i] == view ||
        (texture && m_targets.colour[i] && static_cast<CGLRenderTargetView*>(m_targets.colour[i])->texture == texture))
      slot = i;
  const bool inPlace = slot >= 0 && TargetsBound();
  if (!inPlace) {
    FboKey key;
    key.colour[0] = view;
    BindFramebuffer(FramebufferFor(key));
    slot = 0;
  }
  OpTimer timer(this, "clear", 0);
  if (texture) timer.m_op.targetW = texture->desc.width, timer.m_op.targetH = texture->desc.height;
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, slot, rgba);
  ApplyWriteMask();
  if (m_rasterDesc.scissor) glEnable(GL_SCISSOR_TEST);
  if (!inPlace) SetRenderTargets(4, m_targets.colour, m_targets.depth);
}

// A depth-stencil clear is only noted, and done before the first use that can tell: a draw with the
// depth or stencil test on into a target with that depth texture, a draw sampling it, a read, copy,
// resolve or update of it. A frame that clears the planes and never tests them (every sprite drawn
// without depth) then costs no clear at all: a software renderer would write every texel of them
// (at 2560 x 1440, 14.7 MB a frame). A later clear of the same texture replaces the planes it
// clears. The window's own planes (a depth-stencil view of the window's size bound with it stands
// for them) are owed their clear the same way, until a draw on the window tests depth or stencil;
// nothing else reads them. Every other clear in a window is done at once.
void CGLDevice::ClearDepthStencil(IGpuDepthStencilView* view, bool depth, bool stencil, float depthValue,
                                  uint8_t stencilValue) {
  if (!view || (!depth && !stencil)) return;
  auto* v = static_cast<CGLDepthStencilView*>(view);
  if (m_targets.depth == view && WindowPlanesBound() && m_boundFbo == 0) {
    OwedPlanes& c = m_windowPlanesClear;
    if (depth) c.depth = true, c.depthValue = depthValue;
    if (stencil) c.stencil = true, c.stencilValue = stencilValue;
    return;
  }
  if (m_windowBackBuffer || !v->texture) return ClearDepthStencilNow(view, depth, stencil, depthValue, stencilValue);
  PendingDepthClear& c = m_pendingClears.For(PendingDepthClear{v->texture, v, false, false, 1.0f, 0});
  c.view = v;
  if (depth) {
    c.depth = true;
    c.depthValue = depthValue;
  }
  if (stencil) {
    c.stencil = true;
    c.stencilValue = stencilValue;
  }
}

// Does the clear owed to the texture, if any.
void CGLDevice::SettleDepthClear(const IGpuTexture* texture) {
  PendingDepthClear c{};
  if (m_pendingClears.Take(texture, &c)) ClearDepthStencilNow(c.view, c.depth, c.stencil, c.depthValue, c.stencilValue);
}

// Before a draw: the bound depth texture when the draw tests depth or stencil, and any texture
// the draw samples.
void CGLDevice::SettleDepthClearsBeforeDraw() {
  if ((m_windowPlanesClear.depth || m_windowPlanesClear.stencil) && OnWindow() && WindowPlanesBound() &&
      (m_depthDesc.depthEnable || m_depthDesc.stencilEnable))
    SettleWindowPlanesClear();
  if (m_pendingClears.empty()) return;
  if (m_targets.depth && (m_depthDesc.depthEnable || m_depthDesc.stencilEnable))
    SettleDepthClear(static_cast<CGLDepthStencilView*>(m_targets.depth)->texture);
  for (CGLShaderView* v : m_views)
    if (v && !m_pendingClears.empty()) SettleDepthClear(v->texture);
}

// Done in place: the window and the view standing for its planes are bound.
void CGLDevice::SettleWindowPlanesClear() {
  const OwedPlanes c = m_windowPlanesClear;
  m_windowPlanesClear = OwedPlanes{};
  ClearDepthStencilNow(m_targets.depth, c.depth, c.stencil, c.depthValue, c.stencilValue);
}

void CGLDevice::ClearDepthStencilNow(IGpuDepthStencilView* view, bool depth, bool stencil, float depthValue,
                                     uint8_t stencilValue) {
  const bool inPlace = m_targets.depth == view && TargetsBound() && m_boundFbo == m_targetFbos[1];
  if (!inPlace) {
    FboKey key;
    key.depth = view;
    BindFramebuffer(GetFramebuffer(key));
  }
  OpTimer timer(this, "dclear", 0);
  if (auto* t = static_cast<CGLDepthStencilView*>(view)->texture) timer.m_op.targetW = t->desc.width, timer.m_op.targetH = t->desc.height;
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  if (depth && stencil)
    glClearBufferfi(GL_DEPTH_STENCIL, 0, depthValue, stencilValue);
  else if (depth)
    glClearBufferfv(GL_DEPTH, 0, &depthValue);
  else {
    GLint s = stencilValue;
    glClearBufferiv(GL_STENCIL, 0, &s);
  }
  ApplyDepthStencil();
  if (m_rasterDesc.scissor) glEnable(GL_SCISSOR_TEST);
  if (!inPlace) SetRenderTargets(4, m_targets.colour, m_targets.depth);
}

// Links the current shader pair on first use and points its uniform blocks and sampler uniforms
// at the bindings the context uses. A pair that fails to link is cached as 0 (reported once).
GLuint CGLDevice::GetProgramFor(CGLVertexShader* vs, CGLPixelShader* ps) {
  auto key = std::make_pair(vs, ps);
  auto it = m_programs.find(key);
  if (it != m_programs.end()) return it->second;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs->info.name);
  glAttachShader(p, ps->info.name);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    fprintf(stderr, "GL program link failed: %s\n", log);
    glDeleteProgram(p);
    m_programs[key] = 0;
    return 0;
  }
  glUseProgram(p);
  m_usedProgram = p;
  auto bind = [p](const GpuShaderBlobInfo& r, uint32_t base, bool overwrite) {
    for (const auto& b : r.buffers) {
      GLuint idx = glGetUniformBlockIndex(p, b.name.c_str());
      if (idx == GL_INVALID_INDEX || b.reg >= kMaxConstantSlots) continue;
      GLint current = -1;
      glGetActiveUniformBlockiv(p, idx, GL_UNIFORM_BLOCK_BINDING, &current);
      if (overwrite || current == 0) glUniformBlockBinding(p, idx, base + b.reg);
    }
    for (const auto& s : r.samplers) {
      GLint loc = glGetUniformLocation(p, s.name.c_str());
      if (loc >= 0) glUniform1i(loc, GLint(s.reg));
    }
  };
  // A block both stages declare is one block in GL; it keeps the vertex stage's binding.
  bind(ps->info.reflection, kPixelStageBindingBase, true);
  bind(vs->info.reflection, 0, true);
  m_programs[key] = p;
  return p;
}

// The program is made here and kept in the cache the draws use, so a pair that links is linked once.
GpuResult CGLDevice::LinkShaders(IGpuVertexShader* vs, IGpuPixelShader* ps) {
  if (!vs || !ps) return GPU_E_INVALIDARG;
  return GetProgramFor(static_cast<CGLVertexShader*>(vs), static_cast<CGLPixelShader*>(ps)) ? GPU_OK
                                                                                             : GPU_E_INVALIDARG;
}

// Binds the program and, when the buffer, offset or layout changed, the attribute pointers; false
// when the draw cannot happen (no buffer, layout or linked program).
bool CGLDevice::PrepareDraw() {
  if (!m_vb || !m_layout) return false;
  GLuint p = GetProgram();
  if (!p) return false;
  // Bound before the owed clears are done, so a clear of the draw's own depth planes is done in
  // place; a clear done elsewhere puts the targets back without them, so they are bound again.
  BindTargetsForDraw();
  SettleColourClearsBeforeDraw();
  SettleDepthClearsBeforeDraw();
  for (auto* c : m_targets.colour)
    if (c) Wrote(static_cast<CGLRenderTargetView*>(c)->texture, true);
  if (m_sampledCopies) BindSampledViews();
  BindTargetsForDraw();
  if (p != m_usedProgram) {
    glUseProgram(p);
    m_usedProgram = p;
  }
  if (m_attribsDirty) {
    glBindBuffer(GL_ARRAY_BUFFER, m_vb->name);
    uint32_t enabled = 0;
    for (const GLAttrib& a : m_layout->attribs) {
      glEnableVertexAttribArray(a.location);
      const void* ptr = reinterpret_cast<const void*>(uintptr_t(m_vbOffset) + a.offset);
      if (a.integer)
        glVertexAttribIPointer(a.location, a.components, a.type, GLsizei(m_stride), ptr);
      else
        glVertexAttribPointer(a.location, a.components, a.type, a.normalized, GLsizei(m_stride), ptr);
      enabled |= 1u << a.location;
    }
    for (uint32_t i = 0; i < 16; ++i)
      if ((m_enabledAttribs & (1u << i)) && !(enabled & (1u << i))) glDisableVertexAttribArray(i);
    m_enabledAttribs = enabled;
    m_attribsDirty = false;
  }
  return true;
}

void CGLDevice::Draw(uint32_t vertexCount, uint32_t startVertex) {
  if (vertexCount == 0 || !PrepareDraw()) return;
  OpTimer timer(this, "draw", vertexCount);
  glDrawArrays(m_topology, GLint(startVertex), GLsizei(vertexCount));
  QueuedDraw();
}

// One index buffer serves every quad draw: 16-bit indices reach 65,536 vertices, so a longer run is
// drawn in pieces, each from its own base vertex.
void CGLDevice::DrawQuads(uint32_t quadCount, uint32_t startVertex) {
  if (quadCount == 0 || !PrepareDraw()) return;
  OpTimer timer(this, "quads", quadCount);
  if (!m_quadIndices) {
    std::vector<uint16_t> idx(size_t(kQuadsPerIndexBuffer) * 6);
    for (uint32_t q = 0; q < kQuadsPerIndexBuffer; ++q) {
      const uint16_t b = uint16_t(q * 4);
      uint16_t* i = &idx[size_t(q) * 6];
      i[0] = b, i[1] = uint16_t(b + 1), i[2] = uint16_t(b + 2), i[3] = uint16_t(b + 2), i[4] = uint16_t(b + 3), i[5] = b;
    }
    glGenBuffers(1, &m_quadIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);  // recorded in the one VAO
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
  }
  for (uint32_t done = 0; done < quadCount;) {
    const uint32_t n = std::min(quadCount - done, kQuadsPerIndexBuffer);
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr, GLint(startVertex + done * 4));
    done += n;
  }
  QueuedDraw();
}

void CGLDevice::Resolve(IGpuTexture* dst, IGpuTexture* src) {
  auto* d = static_cast<CGLTexture*>(dst);
  auto* s = static_cast<CGLTexture*>(src);
  if (!d || !s) return;
  SettleClears(d);
  SettleClears(s);
  Wrote(d, true);
  GLuint fbos[2];
  glGenFramebuffers(2, fbos);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[0]);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, s->target, s->name, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[1]);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, d->target, d->name, 0);
  glDisable(GL_SCISSOR_TEST);
  const GLint w = GLint(std::min(d->desc.width, s->desc.width)), h = GLint(std::min(d->desc.height, s->desc.height));
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (m_rasterDesc.scissor) glEnable(GL_SCISSOR_TEST);
  glDeleteFramebuffers(2, fbos);
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo);
}

// The texels are copied as memory, or drawn where the device draws copies (m_drawCopies: a
// threaded software renderer, whose memory copy would run on the calling thread). The back buffer
// standing for the window holds nothing of the picture (the window's framebuffer does).
bool CGLDevice::CopyTexture(IGpuTexture* dst, IGpuTexture* src) {
  auto* d = static_cast<CGLTexture*>(dst);
  auto* s = static_cast<CGLTexture*>(src);
  if (!m_hasCopyImage || !d || !s || d == s || d->target != GL_TEXTURE_2D || s->target != GL_TEXTURE_2D) return false;
  if (m_windowBackBuffer && (d == m_backBuffer || s == m_backBuffer)) return false;
  if (d->desc.width != s->desc.width || d->desc.height != s->desc.height || d->desc.format != s->desc.format) return false;
  // The copy covers all of level 0, which is all a clear reaches.
  DropColourClear(d);
  SettleDepthClear(d);
  SettleClears(s);
  Wrote(d, m_drawCopies);
  OpTimer timer(this, "copy", 0);
  timer.m_op.targetW = d->desc.width, timer.m_op.targetH = d->desc.height;
  if (m_drawCopies && DrawCopy(d, s)) return true;
  glCopyImageSubData(s->name, GL_TEXTURE_2D, 0, 0, 0, 0, d->name, GL_TEXTURE_2D, 0, 0, 0, 0, GLsizei(s->desc.width),
                     GLsizei(s->desc.height), 1);
  return true;
}

// The program of DrawCopy: a triangle over the whole target, each pixel the source texel at the
// same place (texelFetch: no filtering, no coordinates to round), so the bytes are the source's.
GLint CGLDevice::CopyProgram() {
  if (m_copyProgram) return m_copyProgram;
  static const char* const kVS =
      "#version 330 core\n"
      "void main() {\n"
      "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
      "  gl_Position = vec4(p, 0.0, 1.0);\n"
      "}\n";
  static const char* const kFS =
      "#version 330 core\n"
      "uniform sampler2D src;\n"
      "out vec4 colour;\n"
      "void main() { colour = texelFetch(src, ivec2(gl_FragCoord.xy), 0); }\n";
  m_copyProgram = -1;
  GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
  glShaderSource(shaders[0], 1, &kVS, nullptr);
  glShaderSource(shaders[1], 1, &kFS, nullptr);
  GLuint p = glCreateProgram();
  for (GLuint sh : shaders) {
    glCompileShader(sh);
    glAttachShader(p, sh);
  }
  glLinkProgram(p);
  for (GLuint sh : shaders) glDeleteShader(sh);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    fprintf(stderr, "GL copy program failed to link: texture copies go as memory\n");
    glDeleteProgram(p);
    return m_copyProgram;
  }
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "src"), int(kScratchTextureUnit - GL_TEXTURE0));
  glUseProgram(m_usedProgram);
  m_copyProgram = GLint(p);
  return m_copyProgram;
}

// Copies level 0 of src onto dst by drawing (see m_drawCopies); false, having done nothing, when the
// pair is not one a draw copies exactly: 8-bit RGBA or BGRA (stored alike), one sample, dst a render
// target. Every state it changes is the device's own to set again: the state it keeps for the
// caller's draws is put back as it was.
bool CGLDevice::DrawCopy(CGLTexture* d, CGLTexture* s) {
  auto plain = [](const CGLTexture* t) {
    return (t->desc.format == EGpuFormat::RGBA8 || t->desc.format == EGpuFormat::BGRA8) && t->desc.sampleCount <= 1;
  };
  if (!plain(d) || !plain(s) || !(d->desc.bindFlags & GPU_BIND_RENDER_TARGET) || CopyProgram() < 0) return false;
  if (!m_copyFbo) glGenFramebuffers(1, &m_copyFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_copyFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->name, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  {
    ScratchTextureUnit unit;
    glBindTexture(GL_TEXTURE_2D, s->name);
  }
  glUseProgram(GLuint(m_copyProgram));
  glViewport(0, 0, GLsizei(d->desc.width), GLsizei(d->desc.height));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Unbound again at once, so the source and target are not held by this framebuffer and unit.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  {
    ScratchTextureUnit unit;
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_boundFbo);
  glUseProgram(m_usedProgram);
  if (m_blendDesc.enable) glEnable(GL_BLEND);
  ApplyWriteMask();
  ApplyViewportScissor();
  ApplyDepthStencil();
  ApplyRasterizer();
  return true;
}

// The window's rows run bottom-up: the block is read from there and its rows put top first.
GpuResult CGLDevice::ReadWindow(uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* out) {
  const int wh = WindowHeight();
  if (int64_t(y) + h > wh) return GPU_E_INVALIDARG;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(GLint(x), GLint(wh - int(y + h)), GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_boundFbo);
  auto* rows = static_cast<uint8_t*>(out);
  const size_t pitch = size_t(w) * 4;
  std::vector<uint8_t> tmp(pitch);
  for (uint32_t i = 0; i < h / 2; ++i) {
    uint8_t* a = rows + i * pitch;
    uint8_t* b = rows + (h - 1 - i) * pitch;
    memcpy(tmp.data(), a, pitch);
    memcpy(a, b, pitch);
    memcpy(b, tmp.data(), pitch);
  }
  return glGetError() == GL_NO_ERROR ? GPU_OK : GPU_E_FAIL;
}

// Level 0 is read through the read framebuffer: colour formats from their colour attachment in the
// texture's own texel layout (RGBA8 and BGRA8 as RGBA bytes), depth-stencil from its depth-stencil
// attachment. GL keeps the depth of a D24S8 texel in its high 24 bits and the stencil in the low 8;
// the runner's layout is the other way round (depth in the low 24 bits), so each word is turned.
GpuResult CGLDevice::ReadTexture(IGpuTexture* texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* out) {
  OpTimer timer(this, "read", 0);
  auto* t = static_cast<CGLTexture*>(texture);
  if (!t || !out || t->target != GL_TEXTURE_2D || t->fmt.compressed || !t->fmt.internal) return GPU_E_INVALIDARG;
  if (x >= t->desc.width || y >= t->desc.height || w == 0 || h == 0 || w > t->desc.width - x ||
      h > t->desc.height - y)
    return GPU_E_INVALIDARG;
  SettleClears(t);
  const bool depth = t->desc.format == EGpuFormat::D24S8;
  const bool rgba = t->desc.format == EGpuFormat::RGBA8 || t->desc.format == EGpuFormat::BGRA8;
  DrainErrors();
  if (m_windowBackBuffer && t == m_backBuffer) return ReadWindow(x, y, w, h, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
  if (depth) {
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, t->name, 0);
    glReadBuffer(GL_NONE);
    glReadPixels(GLint(x), GLint(y), GLsizei(w), GLsizei(h), GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, out);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    auto* words = static_cast<uint32_t*>(out);
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) words[i] = (words[i] >> 8) | (words[i] << 24);
  } else {
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(GLint(x), GLint(y), GLsizei(w), GLsizei(h), rgba ? GL_RGBA : t->fmt.format,
                 rgba ? GL_UNSIGNED_BYTE : t->fmt.type, out);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_boundFbo);
  return glGetError() == GL_NO_ERROR ? GPU_OK : GPU_E_FAIL;
}

}  // namespace

GpuResult GpuDevice_CreateGL(IGpuContextProvider* provider, const GpuGLOptions& options, IGpuDevice** out) {
  *out = nullptr;
  if (!provider) return GPU_E_INVALIDARG;
  auto* d = new CGLDevice(provider, options);
  GpuResult r = d->Init();
  if (Gpu_Failed(r)) {
    delete d;
    return r;
  }
  *out = d;
  return GPU_OK;
}
