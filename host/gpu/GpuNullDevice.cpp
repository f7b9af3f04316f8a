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
    m_device->NoteRelease();
    delete this;
  }

 protected:
  CGpuNullDevice* m_device;
};

class CNullTexture final : public CNullObject<IGpuTexture> {
 public:
  CNullTexture(CGpuNullDevice* d, const GpuTextureDesc& desc) : CNullObject(d), m_desc(desc) {}
  const GpuTextureDesc& GetDesc() const override { return m_desc; }

 private:
  GpuTextureDesc m_desc;
};

class CNullVertexShader final : public CNullObject<IGpuVertexShader> {
 public:
  using CNullObject::CNullObject;
  std::vector<GpuBlobInput> inputs;
};

}  // namespace

namespace {
int64_t g_totalLive = 0;
}  // namespace

int64_t CGpuNullDevice::TotalLiveObjects() { return g_totalLive; }

void CGpuNullDevice::NoteRelease() {
  ++m_calls[size_t(EGpuCall::Release)];
  --m_live;
  --g_totalLive;
}

void CGpuNullBuffer::Release() {
  m_device->NoteRelease();
  delete this;
}

CGpuNullDevice::CGpuNullDevice() { ResizeBackBuffer(1, 1); }

CGpuNullDevice::~CGpuNullDevice() { Gpu_SafeRelease(m_backBuffer); }

void CGpuNullDevice::ResetCalls() { m_calls.fill(0); }

bool CGpuNullDevice::Fail(EGpuCall c) {
  ++m_calls[size_t(c)];
  if (m_failNext[size_t(c)]) {
    m_failNext[size_t(c)] = false;
    return true;
  }
  return false;
}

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
  if (initial) memcpy(b->Bytes().data(), initial, desc.size);
  ++m_live;
  ++g_totalLive;
  *out = b;
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateTexture(const GpuTextureDesc& desc, const GpuSubresourceData* initial,
                                        IGpuTexture** out) {
  *out = nullptr;
  m_lastUpload.desc = desc;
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
  if (Fail(EGpuCall::CreateShaderView) || !t) return GPU_E_FAIL;
  *out = Make<IGpuShaderView>();
  return GPU_OK;
}

GpuResult CGpuNullDevice::CreateRenderTargetView(IGpuTexture* t, IGpuRenderTargetView** out) {
  *out = nullptr;
  if (Fail(EGpuCall::CreateRenderTargetView) || !t) return GPU_E_FAIL;
  if (!(t->GetDesc().bindFlags & GPU_BIND_RENDER_TARGET)) return GPU_E_INVALIDARG;
  *out = Make<IGpuRenderTargetView>();
  m_targetSizes[*out] = {t->GetDesc().width, t->GetDesc().height};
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
  m_blendMasks[*out] = d.writeMask;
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
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i)
      found = elements[i].semantic && strcasecmp(elements[i].semantic, in.semantic.c_str()) == 0 &&
              elements[i].semanticIndex == in.index;
    if (!found) return GPU_E_INVALIDARG;
  }
  *out = Make<IGpuInputLayout>();
  for (uint32_t i = 0; i < count; ++i)
    if (elements[i].semantic && strcasecmp(elements[i].semantic, "POSITION") == 0) m_positionOffsets[*out] = elements[i].offset;
  return GPU_OK;
}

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
  d.width = width ? width : 1;
  d.height = height ? height : 1;
  d.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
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
  if (size == 0) size = uint32_t(bytes.size());
  if (offset < bytes.size()) memcpy(bytes.data() + offset, data, std::min<size_t>(size, bytes.size() - offset));
}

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
void CGpuNullDevice::SetPSSampler(uint32_t, IGpuSamplerState*) { ++m_calls[size_t(EGpuCall::SetPSSampler)]; }
void CGpuNullDevice::SetBlendState(IGpuBlendState* state, const float*, uint32_t) {
  ++m_calls[size_t(EGpuCall::SetBlendState)];
  auto found = m_blendMasks.find(state);
  m_cur.writeMask = found != m_blendMasks.end() ? found->second : 15;
}
void CGpuNullDevice::SetDepthStencilState(IGpuDepthStencilState* state, uint32_t ref) {
  ++m_calls[size_t(EGpuCall::SetDepthStencilState)];
  m_stencilRef = ref;
  auto found = m_depthDescs.find(state);
  m_cur.depthStencil = found != m_depthDescs.end() ? found->second : GpuDepthStencilDesc();
  m_cur.stencilRef = ref;
}
void CGpuNullDevice::SetRasterizerState(IGpuRasterizerState*) { ++m_calls[size_t(EGpuCall::SetRasterizerState)]; }
void CGpuNullDevice::SetRenderTargets(uint32_t count, IGpuRenderTargetView* const* views, IGpuDepthStencilView* depth) {
  ++m_calls[size_t(EGpuCall::SetRenderTargets)];
  for (uint32_t i = 0; i < 4; ++i) m_targets[i] = (i < count && views) ? views[i] : nullptr;
  m_depth = depth;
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
  auto size = m_targetSizes.find(view);
  if (m_countFill && size != m_targetSizes.end()) m_filled += double(size->second.first) * double(size->second.second);
}
void CGpuNullDevice::ClearDepthStencil(IGpuDepthStencilView*, bool, bool, float, uint8_t) {
  ++m_calls[size_t(EGpuCall::ClearDepthStencil)];
}
void CGpuNullDevice::Draw(uint32_t count, uint32_t start) {
  if (m_countFill) CountFill(count, start, false);
  Record(count, start);
}
void CGpuNullDevice::Record(uint32_t count, uint32_t start) {
  ++m_calls[size_t(EGpuCall::Draw)];
  if (m_keepDraws) {
    m_cur.quads = 0;
    m_cur.quadBuffer = nullptr;
    m_cur.quadOffset = 0;
    m_cur.vertexCount = count;
    m_cur.startVertex = start;
    m_cur.view0 = m_views[0];
    auto* cb = static_cast<CGpuNullBuffer*>(m_vsCB[0]);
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
  if (m_countFill) CountFill(quads * 4, start, true);
  if (!m_keepDraws) {
    ++m_calls[size_t(EGpuCall::Draw)];
    return;
  }
  const GpuNullDrawRecord bound = m_cur;
  const size_t stride = bound.stride;
  auto* src = static_cast<CGpuNullBuffer*>(bound.vertexBuffer);
  GpuBufferDesc desc;
  desc.size = uint32_t(size_t(quads) * 6 * stride);
  desc.bindFlags = GPU_BIND_VERTEX;
  m_quadLists.push_back(std::make_unique<CGpuNullBuffer>(desc, this));
  std::vector<uint8_t>& out = m_quadLists.back()->Bytes();
  static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
  for (uint32_t q = 0; src && q < quads; ++q)
    for (int k = 0; k < 6; ++k) {
      const size_t from = bound.offset + (size_t(start) + size_t(q) * 4 + size_t(kCorner[k])) * stride;
      if (from + stride <= src->Bytes().size())
        memcpy(out.data() + (size_t(q) * 6 + size_t(k)) * stride, src->Bytes().data() + from, stride);
    }
  m_cur.topology = EGpuTopology::TriangleList;
  m_cur.vertexBuffer = m_quadLists.back().get();
  m_cur.offset = 0;
  Record(quads * 6, 0);
  m_draws.back().quads = quads;
  m_draws.back().quadBuffer = bound.vertexBuffer;
  m_draws.back().quadOffset = uint32_t(bound.offset + size_t(start) * stride);
  m_cur = bound;
}

// The covered pixels of the bound triangles (a quad is the triangles 0 1 2 and 2 3 0): each one's
// corners through the world-view-projection matrix (the third of constant buffer 0, row vectors
// times a row-major matrix, as the shaders take it), cut to the clip square, measured in viewport
// pixels. Lines and points, and draws without positions, count nothing.
void CGpuNullDevice::CountFill(uint32_t count, uint32_t start, bool quads) {
  auto* vb = static_cast<CGpuNullBuffer*>(m_cur.vertexBuffer);
  auto* cb = static_cast<CGpuNullBuffer*>(m_vsCB[0]);
  auto at = m_positionOffsets.find(m_cur.layout);
  if (!vb || !cb || cb->Bytes().size() < 192 || at == m_positionOffsets.end() || m_cur.stride == 0) return;
  if (!quads && m_cur.topology != EGpuTopology::TriangleList && m_cur.topology != EGpuTopology::TriangleStrip) return;
  float m[16];
  memcpy(m, cb->Bytes().data() + 128, sizeof m);
  struct P {
    double x, y;
  };
  auto corner = [&](uint32_t v, P& out) {
    const size_t from = m_cur.offset + size_t(v) * m_cur.stride + at->second;
    if (from + 12 > vb->Bytes().size()) return false;
    float p[3];
    memcpy(p, vb->Bytes().data() + from, sizeof p);
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    if (c[3] == 0) return false;
    out = {c[0] / c[3], c[1] / c[3]};
    return true;
  };
  // The triangle cut by the four edges of the clip square, then its area by the shoelace formula.
  auto area = [&](const P (&t)[3]) {
    std::vector<P> poly(t, t + 3), next;
    for (int edge = 0; edge < 4; ++edge) {
      const int axis = edge / 2;
      const double sign = edge % 2 ? -1 : 1;
      auto inside = [&](const P& p) { return sign * (axis ? p.y : p.x) >= -1; };
      next.clear();
      for (size_t i = 0; i < poly.size(); ++i) {
        const P &a = poly[i], &b = poly[(i + 1) % poly.size()];
        if (inside(a)) next.push_back(a);
        if (inside(a) != inside(b)) {
          const double da = sign * (axis ? a.y : a.x) + 1, db = sign * (axis ? b.y : b.x) + 1, k = da / (da - db);
          next.push_back({a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
        }
      }
      poly.swap(next);
    }
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
      const P &a = poly[i], &b = poly[(i + 1) % poly.size()];
      twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2 * (m_viewport.width / 2.0) * (m_viewport.height / 2.0);
  };
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    P t[3];
    if (corner(a, t[0]) && corner(b, t[1]) && corner(c, t[2])) m_filled += area(t);
  };
  if (quads) {
    for (uint32_t q = 0; q + 4 <= count; q += 4) {
      triangle(start + q, start + q + 1, start + q + 2);
      triangle(start + q + 2, start + q + 3, start + q);
    }
  } else if (m_cur.topology == EGpuTopology::TriangleList) {
    for (uint32_t i = 0; i + 3 <= count; i += 3) triangle(start + i, start + i + 1, start + i + 2);
  } else {
    for (uint32_t i = 0; i + 3 <= count; ++i) triangle(start + i, start + i + 1, start + i + 2);
  }
}

void CGpuNullDevice::Resolve(IGpuTexture*, IGpuTexture*) { ++m_calls[size_t(EGpuCall::Resolve)]; }
// The null device keeps no texels: a copy of matching textures is only counted.
bool CGpuNullDevice::CopyTexture(IGpuTexture* dst, IGpuTexture* src) {
  ++m_calls[size_t(EGpuCall::CopyTexture)];
  if (!dst || !src || dst == src) return false;
  const GpuTextureDesc &d = dst->GetDesc(), &s = src->GetDesc();
  return d.width == s.width && d.height == s.height && d.format == s.format && d.sampleCount <= 1 && s.sampleCount <= 1;
}
GpuResult CGpuNullDevice::ReadTexture(IGpuTexture* t, uint32_t, uint32_t, uint32_t w, uint32_t h, void* out) {
  ++m_calls[size_t(EGpuCall::ReadTexture)];
  if (!t || !out) return GPU_E_INVALIDARG;
  const EGpuFormat f = t->GetDesc().format;
  const size_t bpt = (f == EGpuFormat::RGBA8 || f == EGpuFormat::BGRA8) ? 4 : Gpu_FormatBytesPerTexel(f);
  if (!bpt) return GPU_E_INVALIDARG;
  memset(out, 0, size_t(w) * h * bpt);
  return GPU_OK;
}
void CGpuNullDevice::Flush() { ++m_calls[size_t(EGpuCall::Flush)]; }
