// The null device: creates real objects (buffers keep their bytes, state objects their
// descriptions) and counts every call, but draws nothing. Logic tests use it to check exactly
// which device work a piece of the runner causes; benchmarks use it to measure CPU cost alone.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/gpu/GpuDevice.h"

enum class EGpuCall : uint32_t {
  CreateBuffer, CreateTexture, CreateShaderView, CreateRenderTargetView, CreateDepthStencilView,
  CreateBlendState, CreateDepthStencilState, CreateRasterizerState, CreateSamplerState,
  CreateVertexShader, CreatePixelShader, CreateInputLayout, Release,
  Map, Unmap, UpdateBuffer, UpdateTexture, SetVertexBuffer, SetInputLayout, SetTopology,
  SetVertexShader, SetPixelShader, SetVSConstantBuffer, SetPSConstantBuffer, SetPSShaderView,
  SetPSSampler, SetBlendState, SetDepthStencilState, SetRasterizerState, SetRenderTargets,
  SetViewport, SetScissor, ClearRenderTarget, ClearDepthStencil, Draw, DrawQuads, Resolve, CopyTexture, ReadTexture,
  Flush, Present, ResizeBackBuffer, WaitForVerticalBlank,
  Count
};

// A null buffer keeps its bytes so tests can read what a draw was given.
class CGpuNullBuffer final : public IGpuBuffer {
 public:
  explicit CGpuNullBuffer(const GpuBufferDesc& d, class CGpuNullDevice* dev) : m_desc(d), m_device(dev), m_bytes(d.size) {}
  void Release() override;
  const GpuBufferDesc& GetDesc() const override { return m_desc; }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  GpuBufferDesc m_desc;
  CGpuNullDevice* m_device;
  std::vector<uint8_t> m_bytes;
};

// What one Draw saw bound.
struct GpuNullDrawRecord {
  EGpuTopology topology = EGpuTopology::PointList;
  uint32_t vertexCount = 0, startVertex = 0;
  IGpuBuffer* vertexBuffer = nullptr;
  uint32_t stride = 0, offset = 0;
  // A DrawQuads draw: the number of quads, and the buffer and byte offset of their four vertices
  // each as the device got them. The fields above then describe the six-vertex triangle list the
  // quads stand for (a copy the device keeps until ClearDraws), so a test reads every draw's
  // triangles alike.
  uint32_t quads = 0;
  IGpuBuffer* quadBuffer = nullptr;
  uint32_t quadOffset = 0;
  IGpuInputLayout* layout = nullptr;
  IGpuVertexShader* vs = nullptr;
  IGpuPixelShader* ps = nullptr;
  IGpuShaderView* view0 = nullptr;
  // The depth-stencil and blend states bound for the draw (as created) and the stencil reference.
  GpuDepthStencilDesc depthStencil;
  uint32_t stencilRef = 0;
  uint8_t writeMask = 15;
  GpuBlendDesc blend;
  // The first 16 floats of vertex constant buffer 0 at the draw (the runner's world matrix, row
  // major), zero when none is bound: where the draw's vertices land.
  float vsConstants0[16] = {};
  // With fill accounting on: the pixels the draw covers and the size of the texture at stage 0.
  double pixels = 0;
  uint32_t view0Width = 0, view0Height = 0;
};

// Fill accounting (test tooling): one entry per run of work into one colour target, opened by the
// first draw, clear or copy after the bound target changed. Pixels are the area the draws' triangles
// cover after the viewport transform, clipped to the viewport, the target and (when the rasterizer
// state enables it) the scissor: what a rasteriser would shade, overlaps counted each time.
struct GpuNullPass {
  const void* target = nullptr;  // the render-target view (or, for a copy, the destination texture)
  uint32_t width = 0, height = 0;  // the target's size
  bool backBuffer = false;         // the target is the device's back buffer
  uint32_t draws = 0, clears = 0, copies = 0;
  // Draws whose covered area is at least 90% of the target: full-screen passes.
  uint32_t fullDraws = 0;
  double drawnPixels = 0, clearedPixels = 0, copiedPixels = 0;
};

// What the last texture creation was given: its description and, per level, the initial data's
// address and row pitch (empty without initial data).
struct GpuNullTextureUpload {
  GpuTextureDesc desc;
  std::vector<GpuSubresourceData> levels;
};

class CGpuNullDevice final : public IGpuDevice, public IGpuContext {
 public:
  CGpuNullDevice();
  ~CGpuNullDevice() override;

  // Counters and inspection.
  uint64_t Calls(EGpuCall c) const { return m_calls[size_t(c)]; }
  void ResetCalls();
  // Live objects made by this device and not yet released; and over every null device of the
  // process (checks that nothing outlives its device).
  int64_t LiveObjects() const { return m_live; }
  static int64_t TotalLiveObjects();
  // The next creation of this kind fails with GPU_E_FAIL (once).
  void FailNext(EGpuCall createCall) { m_failNext[size_t(createCall)] = true; }
  // When set, the draw log keeps every draw (off by default so benchmarks stay allocation-free).
  void SetKeepDraws(bool keep) { m_keepDraws = keep; }
  const std::vector<GpuNullDrawRecord>& Draws() const { return m_draws; }
  void ClearDraws() {
    m_draws.clear();
    m_quadLists.clear();
  }
  const GpuNullTextureUpload& LastTextureUpload() const { return m_lastUpload; }
  const GpuBlendDesc& LastBlendDesc() const { return m_lastBlend; }
  const GpuDepthStencilDesc& LastDepthStencilDesc() const { return m_lastDepth; }
  const GpuRasterizerDesc& LastRasterizerDesc() const { return m_lastRaster; }
  const GpuSamplerDesc& LastSamplerDesc() const { return m_lastSampler; }
  uint32_t LastStencilRef() const { return m_stencilRef; }
  EGpuMap LastMapMode() const { return m_lastMap; }
  const GpuBufferDesc& LastBufferDesc() const { return m_lastBufferDesc; }
  const GpuViewport& LastViewport() const { return m_viewport; }
  const GpuRect& LastScissor() const { return m_scissor; }
  IGpuShaderView* BoundView(uint32_t slot) const { return slot < 8 ? m_views[slot] : nullptr; }
  IGpuRenderTargetView* BoundTarget(uint32_t slot) const { return slot < 4 ? m_targets[slot] : nullptr; }
  IGpuDepthStencilView* BoundDepth() const { return m_depth; }
  IGpuBuffer* BoundVSConstantBuffer(uint32_t slot) const { return slot < 16 ? m_vsCB[slot] : nullptr; }
  IGpuBuffer* BoundPSConstantBuffer(uint32_t slot) const { return slot < 16 ? m_psCB[slot] : nullptr; }
  void SetMaxTextureSize(uint32_t s) { m_maxTexture = s; }
  void SetMultisampleLevels(uint32_t mask) { m_msaaMask = mask; }
  // Fill accounting (off by default: it reads every draw's vertices). TakePasses hands over the
  // passes recorded since the last call and starts a new list.
  void SetCountFill(bool on) { m_countFill = on; }
  std::vector<GpuNullPass> TakePasses();
  // Makes the back buffer stand for a window's own framebuffer (BackBufferIsWindow).
  void SetBackBufferIsWindow(bool on) { m_backBufferIsWindow = on; }

  void NoteRelease();

  // IGpuDevice
  const char* Name() const override { return "null"; }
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
  GpuResult CheckMultisampleQualityLevels(EGpuFormat format, uint32_t samples, uint32_t* levels) override;
  GpuResult CheckFormatSupport(EGpuFormat format, uint32_t* support) override;
  uint32_t GetMaxTextureSize() const override { return m_maxTexture; }
  GpuResult GetDeviceRemovedReason() override { return GPU_OK; }
  GpuResult ResizeBackBuffer(uint32_t width, uint32_t height) override;
  IGpuTexture* GetBackBuffer() override { return m_backBuffer; }
  bool BackBufferIsWindow() const override { return m_backBufferIsWindow; }
  GpuResult Present(uint32_t syncInterval) override;
  GpuResult WaitForVerticalBlank() override;
  // What WaitForVerticalBlank answers (unsupported by default) and a callback it runs first
  // (tests advance a fake clock there).
  void SetVerticalBlank(GpuResult result, void (*wait)(void*), void* user) {
    m_vblankResult = result;
    m_vblankWait = wait;
    m_vblankUser = user;
  }

  // IGpuContext
  GpuResult Map(IGpuBuffer* buffer, EGpuMap mode, void** data) override;
  void Unmap(IGpuBuffer* buffer) override;
  void UpdateBuffer(IGpuBuffer* buffer, const void* data, uint32_t offset, uint32_t size) override;
  void UpdateTexture(IGpuTexture* texture, uint32_t level, const GpuRect* box, const void* data,
                     uint32_t rowPitch) override;
  void SetVertexBuffer(IGpuBuffer* buffer, uint32_t stride, uint32_t offset) override;
  void SetInputLayout(IGpuInputLayout* layout) override;
  void SetTopology(EGpuTopology topology) override;
  void SetVertexShader(IGpuVertexShader* shader) override;
  void SetPixelShader(IGpuPixelShader* shader) override;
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
  // Counted as a Draw too (every draw counts there) and as DrawQuads.
  void Draw(uint32_t vertexCount, uint32_t startVertex) override;
  void DrawQuads(uint32_t quadCount, uint32_t startVertex) override;
  void Resolve(IGpuTexture* dst, IGpuTexture* src) override;
  bool CopyTexture(IGpuTexture* dst, IGpuTexture* src) override;
  GpuResult ReadTexture(IGpuTexture* texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* rgbaOut) override;
  void Flush() override;

 private:
  bool Fail(EGpuCall c);
  GpuNullPass& CurrentPass(const void* target, const IGpuTexture* texture);
  double CoveredPixels(uint32_t vertexCount, uint32_t startVertex, uint32_t quads) const;
  void CountDraw(uint32_t vertexCount, uint32_t startVertex, uint32_t quads);
  template <typename T>
  T* Make();

  std::array<uint64_t, size_t(EGpuCall::Count)> m_calls{};
  std::array<bool, size_t(EGpuCall::Count)> m_failNext{};
  int64_t m_live = 0;
  bool m_keepDraws = false;
  std::vector<GpuNullDrawRecord> m_draws;
  // The triangle lists that kept quad draws stand for (not device objects: not counted as live).
  std::vector<std::unique_ptr<CGpuNullBuffer>> m_quadLists;
  GpuNullDrawRecord m_cur;
  GpuNullTextureUpload m_lastUpload;
  GpuBlendDesc m_lastBlend;
  GpuDepthStencilDesc m_lastDepth;
  GpuRasterizerDesc m_lastRaster;
  GpuSamplerDesc m_lastSampler;
  uint32_t m_stencilRef = 0;
  // Descriptions of the state objects made here, for the draw records.
  std::unordered_map<const void*, GpuDepthStencilDesc> m_depthDescs;
  std::unordered_map<const void*, GpuBlendDesc> m_blendDescs;
  // For fill accounting: whether a rasterizer state scissors, and where an input layout keeps the
  // position (byte offset, 2 or 3 floats).
  std::unordered_map<const void*, bool> m_rasterScissor;
  std::unordered_map<const void*, std::pair<uint32_t, uint32_t>> m_layoutPositions;
  bool m_countFill = false, m_scissorOn = false;
  std::vector<GpuNullPass> m_passes;
  bool m_passOpen = false;
  EGpuMap m_lastMap = EGpuMap::WriteDiscard;
  GpuBufferDesc m_lastBufferDesc;
  GpuViewport m_viewport;
  GpuRect m_scissor;
  IGpuShaderView* m_views[8] = {};
  IGpuRenderTargetView* m_targets[4] = {};
  IGpuDepthStencilView* m_depth = nullptr;
  IGpuBuffer* m_vsCB[16] = {};
  IGpuBuffer* m_psCB[16] = {};
  uint32_t m_maxTexture = 16384;
  uint32_t m_msaaMask = 0x1E;  // n samples (a power of two) report one quality level when bit n is set
  IGpuTexture* m_backBuffer = nullptr;
  bool m_backBufferIsWindow = false;
  GpuResult m_vblankResult = GPU_E_UNSUPPORTED;
  void (*m_vblankWait)(void*) = nullptr;
  void* m_vblankUser = nullptr;
};
