/*
 * Implements a graphics device that does no rendering but leaves a full trace of what it was asked
 * to do. Create calls hand out small heap objects and raise the live counts, and each object's
 * Release lowers them again. Set calls gather the bound state in m_cur and the slot arrays, which
 * Draw copies into a record when draws are kept. With fill counting on, draws, clears and copies
 * also add pixel totals to a list of passes, where m_passOpen decides whether work joins the last
 * pass or starts a new one. Bindings are raw pointers that hold no reference, so a bound object
 * must stay alive as long as draws read it.
 */
#include "host/gpu/GpuNullDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "host/gpu/GpuShaderBlob.h"

namespace {

// One template serves every null object kind: it remembers its description (where there is one)
// and tells the device when it is released, so leaks show in LiveObjects().
template <typename Base>
class CNullObject : public Base {
 public:
  explicit CNullObject(CGpuNullDevice* d) : m_device(d) {}
  void Release() override {
    // The device must be told first: m_device is a member of this object and is gone after the
    // delete.
    m_device->NoteRelease();
    delete this;
  }

 protected:
  // Not owned. Release calls through it, so the device has to outlive the objects it made.
  CGpuNullDevice* m_device;
};

class CNullTexture final : public CNullObject<IGpuTexture> {
 public:
  CNullTexture(CGpuNullDevice* d, const GpuTextureDesc& desc) : CNullObject(d), m_desc(desc) {}
  const GpuTextureDesc& GetDesc() const override { return m_desc; }

 private:
  GpuTextureDesc m_desc;
};

// A render-target view remembers its texture's size and whether it is the back buffer's, for the
// fill accounting.
class CNullTargetView final : public CNullObject<IGpuRenderTargetView> {
 public:
  CNullTargetView(CGpuNullDevice* d, uint32_t w, uint32_t h, bool back) : CNullObject(d), width(w), height(h), backBuffer(back) {}
  uint32_t width, height;
  bool backBuffer;
};

// Copies the texture's size at creation and keeps no link to the texture, so Draw can record the
// size of the view in slot 0 without touching the texture.
class CNullShaderView final : public CNullObject<IGpuShaderView> {
 public:
  CNullShaderView(CGpuNullDevice* d, uint32_t w, uint32_t h) : CNullObject(d), width(w), height(h) {}
  uint32_t width, height;
};

class CNullVertexShader final : public CNullObject<IGpuVertexShader> {
 public:
  using CNullObject::CNullObject;
  // Filled from the parsed blob in CreateVertexShader and read in CreateInputLayout, which rejects
  // a layout that leaves one of these inputs unsupplied.
  std::vector<GpuBlobInput> inputs;
};

}  // namespace

namespace {
// Shared by the null devices of the process. It moves in step with each device's m_live, so code
// that changes one must change the other.
int64_t g_totalLive = 0;
}  // namespace

int64_t CGpuNullDevice::TotalLiveObjects() { return g_totalLive; }

// Undoes exactly one creation, so each create path must have added one to both live counts before
// handing the object out.
void CGpuNullDevice::NoteRelease() {
  ++m_calls[size_t(EGpuCall::Release)];
  --m_live;
  --g_totalLive;
}

void CGpuNullBuffer::Release() {
  m_device->NoteRelease();
  delete this;
}

// The back buffer exists from the start, so a fresh device already reports one live object and one
// ResizeBackBuffer call.
CGpuNullDevice::CGpuNullDevice() { ResizeBackBuffer(1, 1); }

// Runs while the counters are still intact, because the back buffer's Release calls back into this
// device.
CGpuNullDevice::~CGpuNullDevice() { Gpu_SafeRelease(m_backBuffer); }

// Clears the call counts alone: live counts, armed failures, kept draws and passes stay as they
// are.
void CGpuNullDevice::ResetCalls() { m_calls.fill(0); }

// Counts the call and uses up an armed failure. Create methods call it before they check most
// arguments, so a rejected creation is counted as well, and a failure armed by FailNext is spent
// by the next call of that kind even if its arguments were bad.
bool CGpuNullDevice::Fail(EGpuCall c) {
  ++m_calls[size_t(c)];
  if (m_failNext[size_t(c)]) {
    m_failNext[size_t(c)] = false;
    return true;
  }
  return false;
}

// Serves the kinds that need no data of their own. Textures, buffers, vertex shaders and the two
// sized views are built by hand instead, and those places repeat the same two increments to
// balance NoteRelease.
template <typename T>
T* CGpuNullDevice::Make() {
  ++m_live;
  ++g_totalLive;
  return new CNullObject<T>(this);
}

GpuResult CGpuNullDevice::CreateBuffer(const GpuBufferDesc& desc, const void* initial, IGpuBuffer** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateBuffer)) return GPU_E_FAIL;
  if (desc.size == 0) return GPU_E_INVALIDARG;
  m_lastBufferDesc = desc;
  auto* b = new CGpuNullBuffer(desc, this);
  // Reads desc.size bytes, so initial data must be at least that long. Without it the buffer
  // starts zeroed, since its byte vector is value-initialised.
  if (initial) memcpy(b->Bytes().data(), initial, desc.size);
  ++m_live;
  ++g_totalLive;
  *out = b;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateTexture(const GpuTextureDesc& desc, const GpuSubresourceData* initial,
                                        IGpuTexture** out) {
  *out = nullptr;
  // Stored before the failure and size checks, so LastTextureUpload also shows a creation that was
  // refused.
  m_lastUpload.desc = desc;
  // Copies one entry per mip level but not the texels behind it, so the addresses are good only as
  // long as the caller's data lives. Without initial data both iterators are null and the list
  // becomes empty.
  m_lastUpload.levels.assign(initial ? initial : nullptr, initial ? initial + desc.mipLevels : nullptr);
  if (Fail(EGpuCall::CreateTexture)) return GPU_E_FAIL;
  if (desc.width == 0 || desc.height == 0 || desc.width > m_maxTexture || desc.height > m_maxTexture)
    return GPU_E_INVALIDARG;
  ++m_live;
  ++g_totalLive;
  *out = new CNullTexture(this, desc);
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateShaderView(IGpuTexture* t, IGpuShaderView** out) {
  *out = nullptr;
  // Fail stands first in the condition so that a call with a null texture is still counted.
  if (Fail(EGpuCall::CreateShaderView) || !t) return GPU_E_FAIL;
  ++m_live;
  ++g_totalLive;
  *out = new CNullShaderView(this, t->GetDesc().width, t->GetDesc().height);
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateRenderTargetView(IGpuTexture* t, IGpuRenderTargetView** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateRenderTargetView) || !t) return GPU_E_FAIL;
  if (!(t->GetDesc().bindFlags & GPU_BIND_RENDER_TARGET)) return GPU_E_INVALIDARG;
  ++m_live;
  // Size and back buffer flag are fixed here. A view made before a ResizeBackBuffer therefore
  // keeps reporting the old size.
  ++g_totalLive;
  *out = new CNullTargetView(this, t->GetDesc().width, t->GetDesc().height, t == m_backBuffer);
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateDepthStencilView(IGpuTexture* t, IGpuDepthStencilView** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateDepthStencilView) || !t) return GPU_E_FAIL;
  if (!(t->GetDesc().bindFlags & GPU_BIND_DEPTH_STENCIL)) return GPU_E_INVALIDARG;
  *out = Make<IGpuDepthStencilView>();
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateBlendState(const GpuBlendDesc& d, IGpuBlendState** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateBlendState)) return GPU_E_FAIL;
  m_lastBlend = d;
  *out = Make<IGpuBlendState>();
  // Keyed by the object's address, which is how SetBlendState gets from the interface pointer back
  // to the description. Release does not erase the entry; a later blend state at the same address
  // overwrites it.
  m_blendDescs[*out] = d;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateDepthStencilState(const GpuDepthStencilDesc& d, IGpuDepthStencilState** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateDepthStencilState)) return GPU_E_FAIL;
  m_lastDepth = d;
  *out = Make<IGpuDepthStencilState>();
  m_depthDescs[*out] = d;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateRasterizerState(const GpuRasterizerDesc& d, IGpuRasterizerState** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateRasterizerState)) return GPU_E_FAIL;
  m_lastRaster = d;
  *out = Make<IGpuRasterizerState>();
  // Of the whole description, only the scissor switch matters later, when CoveredPixels picks its
  // clip rectangle.
  m_rasterScissor[*out] = d.scissor;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateSamplerState(const GpuSamplerDesc& d, IGpuSamplerState** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateSamplerState)) return GPU_E_FAIL;
  m_lastSampler = d;
  *out = Make<IGpuSamplerState>();
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateVertexShader(const void* blob, size_t size, IGpuVertexShader** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateVertexShader)) return GPU_E_FAIL;
  GpuShaderBlobInfo info;
  // The blob is really parsed, so malformed shader data is refused here even though no shader ever
  // runs.
  if (!GpuShaderBlob_Parse(blob, size, &info, nullptr)) return GPU_E_INVALIDARG;
  auto* s = new CNullVertexShader(this);
  s->inputs = info.inputs;
  ++m_live;
  ++g_totalLive;
  *out = s;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreatePixelShader(const void* blob, size_t size, IGpuPixelShader** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreatePixelShader)) return GPU_E_FAIL;
  GpuShaderBlobInfo info;
  // The parsed info serves as a validity check only; nothing of it is kept for a pixel shader.
  if (!GpuShaderBlob_Parse(blob, size, &info, nullptr)) return GPU_E_INVALIDARG;
  *out = Make<IGpuPixelShader>();
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateInputLayout(const GpuInputElement* elements, uint32_t count, IGpuVertexShader* shader,
                                            IGpuInputLayout** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateInputLayout) || !shader || count == 0) return GPU_E_INVALIDARG;
  // Same rule as the GL device: every input the shader reads must be supplied.
  for (const GpuBlobInput& in : static_cast<CNullVertexShader*>(shader)->inputs) {
    // Semantics match without regard to case, and the index must be equal: an input TEXCOORD 1 is
    // met by an element "texcoord" with index 1 but not by one with index 0. Extra elements that
    // the shader does not read are accepted.
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i)
      found = elements[i].semantic && strcasecmp(elements[i].semantic, in.semantic.c_str()) == 0 &&
              elements[i].semanticIndex == in.index;
    if (!found) return GPU_E_INVALIDARG;
  }
  *out = Make<IGpuInputLayout>();
  // Remembers where the position lies for CoveredPixels, as byte offset and float count. For
  // example, an RGB32F POSITION at offset 0 is stored as {0, 3}. If several elements qualify, the
  // last one wins. Other position formats are not recorded here.
  for (uint32_t i = 0; i < count; ++i)
    if (elements[i].semantic && strcasecmp(elements[i].semantic, "POSITION") == 0 && elements[i].semanticIndex == 0 &&
        (elements[i].format == EGpuFormat::RG32F || elements[i].format == EGpuFormat::RGB32F))
      m_layoutPositions[*out] = {elements[i].offset, elements[i].format == EGpuFormat::RG32F ? 2u : 3u};
  return GPU_OK;
}

// Tests the sample count as a bit against the mask. With the default 0x1E, 4 samples give 0x1E & 4
// = 4 and one level, 32 samples give 0 and none, and 6 is refused as no power of two. The query
// itself succeeds either way and is not counted.
GpuResult CGpuNullDevice::CheckMultisampleQualityLevels(EGpuFormat, uint32_t samples, uint32_t* levels) {
  *levels = (samples > 1 && (samples & (samples - 1)) == 0 && (m_msaaMask & samples)) ? 1 : 0;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CheckFormatSupport(EGpuFormat format, uint32_t* support) {
  *support = format == EGpuFormat::Unknown ? 0
                                           : GPU_SUPPORT_TEXTURE2D | GPU_SUPPORT_SAMPLE | GPU_SUPPORT_RENDER_TARGET |
                                                 GPU_SUPPORT_BLEND;
  return GPU_OK;
}

GpuResult CGpuNullDevice::ResizeBackBuffer(uint32_t width, uint32_t height) {
  ++m_calls[size_t(EGpuCall::ResizeBackBuffer)];
  if (m_backBuffer) {
    m_backBuffer->Release();
    --m_calls[size_t(EGpuCall::Release)];  // internal, not the caller's release
  }
  GpuTextureDesc d;
  // A zero dimension becomes 1, so the back buffer never has an empty size.
  d.width = width ? width : 1;
  d.height = height ? height : 1;
  d.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
  // This texture bypasses CreateTexture, so neither the maximum size, an armed failure nor the
  // last upload record comes into play, and the live counts are raised by hand.
  ++m_live;
  ++g_totalLive;
  m_backBuffer = new CNullTexture(this, d);
  return GPU_OK;
}

GpuResult CGpuNullDevice::Present(uint32_t) {
  ++m_calls[size_t(EGpuCall::Present)];
  return GPU_OK;
}

GpuResult CGpuNullDevice::WaitForVerticalBlank() {
  ++m_calls[size_t(EGpuCall::WaitForVerticalBlank)];
  if (m_vblankWait) m_vblankWait(m_vblankUser);
  return m_vblankResult;
}

// Hands out the buffer's own storage, so writes take effect at once and Unmap has nothing to copy.
// The mode is only recorded: a discarding map still shows the old bytes.
GpuResult CGpuNullDevice::Map(IGpuBuffer* buffer, EGpuMap mode, void** data) {
  ++m_calls[size_t(EGpuCall::Map)];
  m_lastMap = mode;
  *data = buffer ? static_cast<CGpuNullBuffer*>(buffer)->Bytes().data() : nullptr;
  return buffer ? GPU_OK : GPU_E_INVALIDARG;
}

void CGpuNullDevice::Unmap(IGpuBuffer*) { ++m_calls[size_t(EGpuCall::Unmap)]; }

void CGpuNullDevice::UpdateBuffer(IGpuBuffer* buffer, const void* data, uint32_t offset, uint32_t size) {
  ++m_calls[size_t(EGpuCall::UpdateBuffer)];
  if (!buffer || !data) return;
  auto& bytes = static_cast<CGpuNullBuffer*>(buffer)->Bytes();
  // Size 0 stands for the whole buffer, and the copy is then cut at the buffer's end. With 64
  // bytes, offset 48 and size 0, size becomes 64 and min(64, 64 - 48) copies 16 bytes. An offset
  // at or past the end copies nothing, which also keeps the subtraction from wrapping.
  if (size == 0) size = uint32_t(bytes.size());
  if (offset < bytes.size()) memcpy(bytes.data() + offset, data, std::min<size_t>(size, bytes.size() - offset));
}

// Unlike UpdateBuffer, the data is dropped, and ReadTexture gives zeros whatever was uploaded.
void CGpuNullDevice::UpdateTexture(IGpuTexture*, uint32_t, const GpuRect*, const void*, uint32_t) {
  ++m_calls[size_t(EGpuCall::UpdateTexture)];
}

void CGpuNullDevice::SetVertexBuffer(IGpuBuffer* buffer, uint32_t stride, uint32_t offset) {
  ++m_calls[size_t(EGpuCall::SetVertexBuffer)];
  m_cur.vertexBuffer = buffer;
  m_cur.stride = stride;
  m_cur.offset = offset;
}
void CGpuNullDevice::SetInputLayout(IGpuInputLayout* layout) {
  ++m_calls[size_t(EGpuCall::SetInputLayout)];
  m_cur.layout = layout;
}
void CGpuNullDevice::SetTopology(EGpuTopology t) {
  ++m_calls[size_t(EGpuCall::SetTopology)];
  m_cur.topology = t;
}
void CGpuNullDevice::SetVertexShader(IGpuVertexShader* s) {
  ++m_calls[size_t(EGpuCall::SetVertexShader)];
  m_cur.vs = s;
}
void CGpuNullDevice::SetPixelShader(IGpuPixelShader* s) {
  ++m_calls[size_t(EGpuCall::SetPixelShader)];
  m_cur.ps = s;
}
void CGpuNullDevice::SetVSConstantBuffer(uint32_t slot, IGpuBuffer* b) {
  ++m_calls[size_t(EGpuCall::SetVSConstantBuffer)];
  // A slot out of range is counted as a call but not stored, which keeps the write inside the
  // array.
  if (slot < 16) m_vsCB[slot] = b;
}
void CGpuNullDevice::SetPSConstantBuffer(uint32_t slot, IGpuBuffer* b) {
  ++m_calls[size_t(EGpuCall::SetPSConstantBuffer)];
  if (slot < 16) m_psCB[slot] = b;
}
void CGpuNullDevice::SetPSShaderView(uint32_t slot, IGpuShaderView* v) {
  ++m_calls[size_t(EGpuCall::SetPSShaderView)];
  if (slot < 8) m_views[slot] = v;
}
// Sampler bindings are counted but not remembered.
void CGpuNullDevice::SetPSSampler(uint32_t, IGpuSamplerState*) { ++m_calls[size_t(EGpuCall::SetPSSampler)]; }
void CGpuNullDevice::SetBlendState(IGpuBlendState* state, const float*, uint32_t) {
  ++m_calls[size_t(EGpuCall::SetBlendState)];
  auto found = m_blendDescs.find(state);
  // Null, or a state this device has no description for, selects the default description, so
  // unbinding does not leave the previous blend in later draw records.
  m_cur.blend = found != m_blendDescs.end() ? found->second : GpuBlendDesc();
  m_cur.writeMask = m_cur.blend.writeMask;
}
void CGpuNullDevice::SetDepthStencilState(IGpuDepthStencilState* state, uint32_t ref) {
  ++m_calls[size_t(EGpuCall::SetDepthStencilState)];
  // The reference is held twice: here for LastStencilRef, and in m_cur for the draw records.
  m_stencilRef = ref;
  auto found = m_depthDescs.find(state);
  m_cur.depthStencil = found != m_depthDescs.end() ? found->second : GpuDepthStencilDesc();
  m_cur.stencilRef = ref;
}
void CGpuNullDevice::SetRasterizerState(IGpuRasterizerState* state) {
  ++m_calls[size_t(EGpuCall::SetRasterizerState)];
  auto found = m_rasterScissor.find(state);
  m_scissorOn = found != m_rasterScissor.end() && found->second;
}
void CGpuNullDevice::SetRenderTargets(uint32_t count, IGpuRenderTargetView* const* views, IGpuDepthStencilView* depth) {
  ++m_calls[size_t(EGpuCall::SetRenderTargets)];
  // Slots beyond count are cleared, so targets from an earlier call do not linger.
  for (uint32_t i = 0; i < 4; ++i) m_targets[i] = (i < count && views) ? views[i] : nullptr;
  m_depth = depth;
  // Closes the pass even if the same target is bound again, so the next counted work starts a new
  // entry.
  m_passOpen = false;
}
void CGpuNullDevice::SetViewport(const GpuViewport& v) {
  ++m_calls[size_t(EGpuCall::SetViewport)];
  m_viewport = v;
}
void CGpuNullDevice::SetScissor(const GpuRect& r) {
  ++m_calls[size_t(EGpuCall::SetScissor)];
  m_scissor = r;
}
void CGpuNullDevice::ClearRenderTarget(IGpuRenderTargetView* view, const float*) {
  ++m_calls[size_t(EGpuCall::ClearRenderTarget)];
  if (!m_countFill || !view) return;
  const auto* v = static_cast<const CNullTargetView*>(view);
  // A clear of a view other than the bound one is work on that target of its own.
  if (view != m_targets[0]) m_passOpen = false;
  // A clear of the bound view joins the pass that is open on it. The area added is the whole view,
  // whatever the viewport and scissor are.
  GpuNullPass& p = CurrentPass(view, nullptr);
  ++p.clears;
  p.clearedPixels += double(v->width) * v->height;
  // Closes the separate pass again, so that the next draw is not booked on the target that was
  // just cleared.
  if (view != m_targets[0]) m_passOpen = false;
}
void CGpuNullDevice::ClearDepthStencil(IGpuDepthStencilView*, bool, bool, float, uint8_t) {
  ++m_calls[size_t(EGpuCall::ClearDepthStencil)];
}
void CGpuNullDevice::Draw(uint32_t count, uint32_t start) {
  ++m_calls[size_t(EGpuCall::Draw)];
  // Must come before the record is stored, because CountDraw writes the covered pixels into m_cur.
  if (m_countFill) CountDraw(count, start, 0);
  if (m_countFill && m_views[0]) {
    m_cur.view0Width = static_cast<CNullShaderView*>(m_views[0])->width;
    m_cur.view0Height = static_cast<CNullShaderView*>(m_views[0])->height;
  }
  if (m_keepDraws) {
    // Resets the quad fields for a plain draw. DrawQuads relies on this path too and fills them in
    // on the stored record afterwards.
    m_cur.quads = 0;
    m_cur.quadBuffer = nullptr;
    m_cur.quadOffset = 0;
    m_cur.vertexCount = count;
    m_cur.startVertex = start;
    m_cur.view0 = m_views[0];
    auto* cb = static_cast<CGpuNullBuffer*>(m_vsCB[0]);
    // The first 64 bytes are copied by value, since the constant buffer may be rewritten before
    // the record is read. A smaller or missing buffer gives zeros.
    if (cb && cb->Bytes().size() >= sizeof m_cur.vsConstants0)
      memcpy(m_cur.vsConstants0, cb->Bytes().data(), sizeof m_cur.vsConstants0);
    else
      memset(m_cur.vsConstants0, 0, sizeof m_cur.vsConstants0);
    m_draws.push_back(m_cur);
  }
}
// A kept quad draw is recorded as the triangle list it draws: the six vertices of each quad are
// copied out of the bound buffer (as far as it holds them) into a list the device keeps.
void CGpuNullDevice::DrawQuads(uint32_t quads, uint32_t start) {
  ++m_calls[size_t(EGpuCall::DrawQuads)];
  if (!m_keepDraws) {
    // When draws are not kept, the Draw count is raised here by hand. The other path gets it from
    // calling Draw, so a quad draw adds one to both counters either way.
    ++m_calls[size_t(EGpuCall::Draw)];
    if (m_countFill) CountDraw(quads * 4, start, quads);
    return;
  }
  // The bindings are saved because the expansion below replaces topology, vertex buffer and offset
  // in m_cur. The last line of the method restores them, so the caller's state is unchanged.
  const GpuNullDrawRecord bound = m_cur;
  const size_t stride = bound.stride;
  auto* src = static_cast<CGpuNullBuffer*>(bound.vertexBuffer);
  GpuBufferDesc desc;
  desc.size = uint32_t(size_t(quads) * 6 * stride);
  desc.bindFlags = GPU_BIND_VERTEX;
  // Built directly, not through CreateBuffer, so call and live counts do not move. The unique_ptr
  // keeps the buffer's address stable when the vector grows, which matters because draw records
  // point to it.
  m_quadLists.push_back(std::make_unique<CGpuNullBuffer>(desc, this));
  std::vector<uint8_t>& out = m_quadLists.back()->Bytes();
  // Splits a quad into triangles 0-1-2 and 2-3-0, the same split CoveredPixels uses, so the
  // covered area does not depend on whether draws are kept.
  static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
  for (uint32_t q = 0; src && q < quads; ++q)
    for (int k = 0; k < 6; ++k) {
      // With stride 20, offset 40 and start 4, quad 1 at k = 3 takes corner 2: it reads at 40 + (4
      // + 4 + 2) * 20 = 240 and writes at (6 + 3) * 20 = 180. A vertex that would run past the
      // source's end is skipped and stays zero in the list.
      const size_t from = bound.offset + (size_t(start) + size_t(q) * 4 + size_t(kCorner[k])) * stride;
      if (from + stride <= src->Bytes().size())
        memcpy(out.data() + (size_t(q) * 6 + size_t(k)) * stride, src->Bytes().data() + from, stride);
    }
  m_cur.topology = EGpuTopology::TriangleList;
  m_cur.vertexBuffer = m_quadLists.back().get();
  m_cur.offset = 0;
  Draw(quads * 6, 0);
  // Safe to take the last record, because m_keepDraws is set on this path and Draw has just added
  // one.
  m_draws.back().quads = quads;
  m_draws.back().quadBuffer = bound.vertexBuffer;
  m_draws.back().quadOffset = uint32_t(bound.offset + size_t(start) * stride);
  m_cur = bound;
}

void CGpuNullDevice::Resolve(IGpuTexture*, IGpuTexture*) { ++m_calls[size_t(EGpuCall::Resolve)]; }
// The null device keeps no texels: a copy of matching textures is only counted.
bool CGpuNullDevice::CopyTexture(IGpuTexture* dst, IGpuTexture* src) {
  ++m_calls[size_t(EGpuCall::CopyTexture)];
  if (!dst || !src || dst == src) return false;
  const GpuTextureDesc &d = dst->GetDesc(), &s = src->GetDesc();
  // Size and format must match and neither texture may be multisampled; otherwise the caller gets
  // false and no pass is recorded.
  const bool copied = d.width == s.width && d.height == s.height && d.format == s.format && d.sampleCount <= 1 && s.sampleCount <= 1;
  if (copied && m_countFill) {
    // Closing the pass before and after gives the copy an entry of its own, since its target is a
    // texture and not the bound view.
    m_passOpen = false;
    GpuNullPass& p = CurrentPass(dst, dst);
    ++p.copies;
    p.copiedPixels += double(d.width) * d.height;
    m_passOpen = false;
  }
  return copied;
}
GpuResult CGpuNullDevice::ReadTexture(IGpuTexture* t, uint32_t, uint32_t, uint32_t w, uint32_t h, void* out) {
  ++m_calls[size_t(EGpuCall::ReadTexture)];
  if (!t || !out) return GPU_E_INVALIDARG;
  const EGpuFormat f = t->GetDesc().format;
  const size_t bpt = (f == EGpuFormat::RGBA8 || f == EGpuFormat::BGRA8) ? 4 : Gpu_FormatBytesPerTexel(f);
  if (!bpt) return GPU_E_INVALIDARG;
  // Writes w * h texels with no padding between rows, so 2 x 3 texels of RGBA8 need 24 bytes at
  // out. Widening to size_t first avoids a 32-bit overflow in the product.
  memset(out, 0, size_t(w) * h * bpt);
  return GPU_OK;
}
void CGpuNullDevice::Flush() { ++m_calls[size_t(EGpuCall::Flush)]; }

// ---- Fill accounting ----

std::vector<GpuNullPass> CGpuNullDevice::TakePasses() {
  std::vector<GpuNullPass> out;
  out.swap(m_passes);
  // The open pass has just been handed to the caller, so later work needs a fresh entry.
  m_passOpen = false;
  return out;
}

// The pass work goes to: the open one, or a new one for `target` (a view, or with `texture` a
// copy's destination texture).
GpuNullPass& CGpuNullDevice::CurrentPass(const void* target, const IGpuTexture* texture) {
  if (m_passOpen && !m_passes.empty()) return m_passes.back();
  GpuNullPass p;
  p.target = target;
  if (texture) {
    p.width = texture->GetDesc().width;
    p.height = texture->GetDesc().height;
    p.backBuffer = texture == m_backBuffer;
  } else if (target) {
    const auto* v = static_cast<const CNullTargetView*>(target);
    p.width = v->width;
    p.height = v->height;
    p.backBuffer = v->backBuffer;
  }
  m_passes.push_back(p);
  m_passOpen = true;
  return m_passes.back();
}

namespace {

struct Pt {
  double x, y;
};

// Clips a convex polygon to x >= lo (axis 0) or y >= lo (axis 1), or <= hi with `upper`.
void ClipEdge(std::vector<Pt>& poly, int axis, double bound, bool upper) {
  std::vector<Pt> out;
  const size_t n = poly.size();
  auto inside = [&](const Pt& p) {
    const double v = axis ? p.y : p.x;
    return upper ? v <= bound : v >= bound;
  };
  for (size_t i = 0; i < n; ++i) {
    const Pt& a = poly[i];
    const Pt& b = poly[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      const double av = axis ? a.y : a.x, bv = axis ? b.y : b.x;
      // The ends lie on different sides here, so bv - av cannot be zero. From x = -2 to x = 6 with
      // bound 0, t is 2 / 8 = 0.25.
      const double t = (bound - av) / (bv - av);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  poly.swap(out);
}

// The area of a triangle (target pixels) inside the rectangle [x0, x1] x [y0, y1].
double ClippedArea(const Pt tri[3], double x0, double y0, double x1, double y1) {
  std::vector<Pt> poly(tri, tri + 3);
  ClipEdge(poly, 0, x0, false);
  ClipEdge(poly, 0, x1, true);
  ClipEdge(poly, 1, y0, false);
  ClipEdge(poly, 1, y1, true);
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pt& p = poly[i];
    const Pt& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::fabs(a) / 2;
}

}  // namespace

// Covered pixels of a draw of triangles (lists, strips, or quads of four vertices). Positions are
// taken from the bound layout's POSITION and carried to clip space by the world-view-projection
// matrix of vertex constant buffer 0: the built-in pipelines' 192-byte block holds it row major
// after the world and world-view matrices; a shader's own block holding the five-matrix array
// has it as the fifth, one column per register. Lines and points cover nothing here.
double CGpuNullDevice::CoveredPixels(uint32_t count, uint32_t start, uint32_t quads) const {
  const GpuNullDrawRecord& c = m_cur;
  if (!quads && c.topology != EGpuTopology::TriangleList && c.topology != EGpuTopology::TriangleStrip) return 0;
  auto pos = m_layoutPositions.find(c.layout);
  auto* vb = static_cast<CGpuNullBuffer*>(c.vertexBuffer);
  if (pos == m_layoutPositions.end() || !vb || !c.stride || !m_targets[0]) return 0;
  const auto* target = static_cast<const CNullTargetView*>(m_targets[0]);
  float m[16];
  bool columns = false;
  auto* cb = static_cast<CGpuNullBuffer*>(m_vsCB[0]);
  // The byte size alone tells the two layouts apart. At 64 bytes a matrix, the third starts at 128
  // and the fifth at 256. Any other size yields no coverage.
  if (cb && cb->Bytes().size() == 192) {
    memcpy(m, cb->Bytes().data() + 128, sizeof m);
  } else if (cb && cb->Bytes().size() >= 320) {
    memcpy(m, cb->Bytes().data() + 256, sizeof m);
    columns = true;
  } else {
    return 0;
  }
  // The clip rectangle is the overlap of target, viewport and, if enabled, scissor. An empty
  // overlap ends the work before any vertex is read.
  double x0 = std::max<double>(0, m_viewport.x), y0 = std::max<double>(0, m_viewport.y);
  double x1 = std::min<double>(target->width, m_viewport.x + m_viewport.width);
  double y1 = std::min<double>(target->height, m_viewport.y + m_viewport.height);
  if (m_scissorOn) {
    x0 = std::max<double>(x0, m_scissor.left);
    y0 = std::max<double>(y0, m_scissor.top);
    x1 = std::min<double>(x1, m_scissor.right);
    y1 = std::min<double>(y1, m_scissor.bottom);
  }
  if (x1 <= x0 || y1 <= y0) return 0;
  const std::vector<uint8_t>& bytes = vb->Bytes();
  auto vertex = [&](uint32_t i, Pt* out) {
    // Bounds are checked per vertex, so a draw running past the buffer loses only the triangles
    // that touch missing data.
    const size_t at = c.offset + (size_t(start) + i) * c.stride + pos->second.first;
    float p[3] = {0, 0, 0};
    if (at + pos->second.second * 4 > bytes.size()) return false;
    memcpy(p, bytes.data() + at, pos->second.second * 4);
    double clip[4];
    for (int j = 0; j < 4; ++j) {
      // Yields element i2 of column j in either storage order. The position is a row vector with w
      // = 1, hence the bare e(3); a two-float position leaves z at 0.
      const auto e = [&](int i2) { return double(columns ? m[j * 4 + i2] : m[i2 * 4 + j]); };
      clip[j] = p[0] * e(0) + p[1] * e(1) + p[2] * e(2) + e(3);
    }
    // Written as a negated comparison so that NaN is rejected along with zero and negative w. The
    // triangle using the vertex then adds nothing.
    if (!(clip[3] > 0)) return false;
    // Maps -1..1 to the viewport, with y turned over because pixel rows run downwards. In a 640 x
    // 480 viewport at the origin, (0.5, 0.5) after the divide lands at x = 480, y = 120.
    out->x = m_viewport.x + (clip[0] / clip[3] + 1) / 2 * m_viewport.width;
    out->y = m_viewport.y + (1 - clip[1] / clip[3]) / 2 * m_viewport.height;
    return true;
  };
  double area = 0;
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t d) {
    Pt t[3];
    if (vertex(a, &t[0]) && vertex(b, &t[1]) && vertex(d, &t[2])) area += ClippedArea(t, x0, y0, x1, y1);
  };
  if (quads) {
    for (uint32_t q = 0; q < quads; ++q) {
      triangle(q * 4, q * 4 + 1, q * 4 + 2);
      triangle(q * 4 + 2, q * 4 + 3, q * 4);
    }
  } else if (c.topology == EGpuTopology::TriangleList) {
    // Comparing i + 2 with count avoids the wrap that count - 2 would have for tiny draws. Seven
    // vertices make two triangles and the seventh is ignored.
    for (uint32_t i = 0; i + 2 < count; i += 3) triangle(i, i + 1, i + 2);
  } else {
    // Each step shares two vertices with the one before, so five vertices make three triangles.
    // The alternating winding of a strip needs no correction, as areas are taken without sign.
    for (uint32_t i = 0; i + 2 < count; ++i) triangle(i, i + 1, i + 2);
  }
  return area;
}

void CGpuNullDevice::CountDraw(uint32_t count, uint32_t start, uint32_t quads) {
  if (!m_targets[0]) return;
  const double pixels = CoveredPixels(count, start, quads);
  m_cur.pixels = pixels;
  GpuNullPass& p = CurrentPass(m_targets[0], nullptr);
  ++p.draws;
  p.drawnPixels += pixels;
  // For a 640 x 480 target the limit is 276480 pixels. Overlapping triangles add up, so the sum
  // can reach it without covering that much distinct area.
  if (pixels >= 0.9 * double(p.width) * p.height) ++p.fullDraws;
}
