// The GL device drawn offscreen through EGL surfaceless (Mesa llvmpipe without a GPU). Every
// expected pixel is computed from the blend, test and stencil rules; read-back values may differ
// from the exact 8-bit result by the rasteriser's rounding, so colour comparisons allow a
// tolerance of 2 per channel (kTolerance). Coverage tests sample pixel centres well inside or
// outside the drawn shapes, so they are exact.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "common/GpuAvailability.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuDevice.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "host/gpu/GpuShaderBlob.h"

namespace {

constexpr int kTolerance = 2;
constexpr uint32_t W = 64, H = 64;
// A W x H colour surface both drawn into and sampled.
GpuTextureDesc SurfaceDesc() {
  GpuTextureDesc td;
  td.width = W;
  td.height = H;
  td.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
  return td;
}

const char* kVS = R"(#version 330 core
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec4 COLOR;
layout(location = 2) in vec2 TEXCOORD;
uniform Transform { mat4 mvp; };  // std140 and row-major by the device's default
out vec4 vcol;
out vec2 vuv;
void main() { gl_Position = vec4(POSITION, 1.0) * mvp; vcol = COLOR; vuv = TEXCOORD; }
)";

const char* kPS = R"(#version 330 core
in vec4 vcol;
in vec2 vuv;
out vec4 outColour;
layout(std140) uniform PSConstants { int alphatest; float alpharef; int textured; float pad; };
uniform sampler2D baseTex;
void main() {
  vec4 c = vcol;
  if (textured != 0) c *= texture(baseTex, vuv);
  if (alphatest != 0 && alpharef >= c.a) discard;
  outColour = c;
}
)";

struct Vertex {
  float x, y, z;
  uint32_t colour;  // 0xAABBGGRR
  float u, v;
};

struct PSConstants {
  int32_t alphatest = 0;
  float alpharef = 0;
  int32_t textured = 0;
  float pad = 0;
};

std::vector<uint8_t> MakeVS() {
  GpuShaderBlobInfo i;
  i.code = kVS;
  i.buffers.push_back({"Transform", 0, 64});
  i.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
  return GpuShaderBlob_Build(i);
}

std::vector<uint8_t> MakePS() {
  GpuShaderBlobInfo i;
  i.code = kPS;
  i.buffers.push_back({"PSConstants", 0, 16});
  i.samplers.push_back({"baseTex", 0});
  return GpuShaderBlob_Build(i);
}

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

// A window of W x H for the device: an EGL pbuffer with its own depth and stencil planes, made
// current as the default framebuffer, as a window's drawable is.
class PbufferWindow final : public IGpuContextProvider {
 public:
  static std::unique_ptr<IGpuContextProvider> Create(std::string* error) {
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = getDisplay ? getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
      *error = "no surfaceless EGL display";
      return nullptr;
    }
    const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                              EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    const EGLint size[] = {EGL_WIDTH, EGLint(W), EGL_HEIGHT, EGLint(H), EGL_NONE};
    const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    auto w = std::unique_ptr<PbufferWindow>(new PbufferWindow(d));
    if (!eglChooseConfig(d, cfgAttr, &config, 1, &count) || count < 1 ||
        (w->m_surface = eglCreatePbufferSurface(d, config, size)) == EGL_NO_SURFACE ||
        (w->m_context = eglCreateContext(d, config, EGL_NO_CONTEXT, ctxAttr)) == EGL_NO_CONTEXT || !w->MakeCurrent()) {
      *error = "no pbuffer with depth and stencil planes and an OpenGL 3.3 core context";
      return nullptr;
    }
    return w;
  }
  ~PbufferWindow() override {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
    if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
    eglTerminate(m_display);
  }
  const char* Name() const override { return "test-pbuffer-window"; }
  bool MakeCurrent() override { return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE; }
  bool HasWindow() const override { return true; }
  void GetDrawableSize(int* w, int* h) override { *w = int(W), *h = int(H); }
  bool SwapBuffers(int) override { return eglSwapBuffers(m_display, m_surface) == EGL_TRUE; }

 private:
  explicit PbufferWindow(EGLDisplay d) : m_display(d) {}
  EGLDisplay m_display;
  EGLSurface m_surface = EGL_NO_SURFACE;
  EGLContext m_context = EGL_NO_CONTEXT;
};

// Fixture: a 64x64 colour target with a depth-stencil buffer, a pixel-space orthographic
// transform and the test shaders; parameterised on the clip-space path.
class GLDeviceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string err;
    if (!m_provider) m_provider = m_onWindow ? PbufferWindow::Create(&err) : GpuEgl_CreateSurfaceless(&err);
    if (!m_provider) KZ_NO_GL_CONTEXT(err);
    GpuGLOptions opt;
    opt.forceShaderClipFix = m_clipFix < 0 ? GetParam() : m_clipFix != 0;
    opt.textureCopy = m_textureCopy;
    opt.sampledCopies = m_sampledCopies;
    ASSERT_EQ(GpuDevice_CreateGL(m_provider.get(), opt, &m_dev), GPU_OK);
    m_ctx = m_dev->GetContext();
    GpuTextureDesc td = SurfaceDesc();
    if (m_onWindow) {
      ASSERT_EQ(m_dev->ResizeBackBuffer(W, H), GPU_OK);
      m_target = m_dev->GetBackBuffer();  // the device's own
    } else {
      ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &m_target), GPU_OK);
    }
    ASSERT_EQ(m_dev->CreateRenderTargetView(m_target, &m_rtv), GPU_OK);
    td.format = EGpuFormat::D24S8;
    td.bindFlags = GPU_BIND_DEPTH_STENCIL;
    ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &m_depthTex), GPU_OK);
    ASSERT_EQ(m_dev->CreateDepthStencilView(m_depthTex, &m_dsv), GPU_OK);
    auto vs = MakeVS(), ps = MakePS();
    ASSERT_EQ(m_dev->CreateVertexShader(vs.data(), vs.size(), &m_vs), GPU_OK);
    ASSERT_EQ(m_dev->CreatePixelShader(ps.data(), ps.size(), &m_ps), GPU_OK);
    GpuInputElement el[] = {{"POSITION", 0, EGpuFormat::RGB32F, 0},
                            {"COLOR", 0, EGpuFormat::RGBA8, 12},
                            {"TEXCOORD", 0, EGpuFormat::RG32F, 16}};
    ASSERT_EQ(m_dev->CreateInputLayout(el, 3, m_vs, &m_layout), GPU_OK);
    // Row vectors: x' = 2x/W - 1, y' = 1 - 2y/H.
    const float mvp[16] = {2.0f / W, 0, 0, 0, 0, -2.0f / H, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    GpuBufferDesc cb{64, EGpuUsage::Default, GPU_BIND_CONSTANT};
    ASSERT_EQ(m_dev->CreateBuffer(cb, mvp, &m_transform), GPU_OK);
    cb.size = 16;
    ASSERT_EQ(m_dev->CreateBuffer(cb, &m_psc, &m_psBuffer), GPU_OK);
    GpuBufferDesc vb{4096 * sizeof(Vertex), EGpuUsage::Dynamic, GPU_BIND_VERTEX};
    ASSERT_EQ(m_dev->CreateBuffer(vb, nullptr, &m_vb), GPU_OK);
    m_ctx->SetRenderTargets(1, &m_rtv, m_dsv);
    m_ctx->SetViewport({0, 0, float(W), float(H), 0, 1});
    m_ctx->SetVertexShader(m_vs);
    m_ctx->SetPixelShader(m_ps);
    m_ctx->SetInputLayout(m_layout);
    m_ctx->SetVSConstantBuffer(0, m_transform);
    m_ctx->SetPSConstantBuffer(0, m_psBuffer);
    SetStates(GpuBlendDesc{}, NoDepth(), NoCull());
    const float black[4] = {0, 0, 0, 1};
    m_ctx->ClearRenderTarget(m_rtv, black);
    m_ctx->ClearDepthStencil(m_dsv, true, true, 1.0f, 0);
  }

  void TearDown() override {
    for (IGpuObject* o : std::initializer_list<IGpuObject*>{m_vb, m_psBuffer, m_transform, m_layout, m_ps, m_vs, m_dsv,
                                                            m_depthTex, m_rtv, m_onWindow ? nullptr : m_target})
      if (o) o->Release();
    for (IGpuObject* o : m_states) o->Release();
    delete m_dev;
  }

  // The fixture made again on a device that copies textures the given way (on a context of its own,
  // or on the one the device before it used).
  void ReopenWith(GpuGLOptions::TextureCopy copy, bool sameContext = false) {
    TearDown();
    m_vb = m_psBuffer = m_transform = nullptr;
    m_layout = nullptr;
    m_ps = nullptr;
    m_vs = nullptr;
    m_dsv = nullptr;
    m_depthTex = m_target = nullptr;
    m_rtv = nullptr;
    m_dev = nullptr;
    if (!sameContext) m_provider.reset();
    m_states.clear();
    m_vbUsed = 0;
    m_psc = PSConstants{};
    m_textureCopy = copy;
    SetUp();
  }

  static GpuDepthStencilDesc NoDepth() {
    GpuDepthStencilDesc d;
    d.depthEnable = false;
    d.depthWrite = false;
    return d;
  }
  // Depth tested (less passes) and written.
  static GpuDepthStencilDesc DepthLess() {
    GpuDepthStencilDesc d;
    d.depthEnable = true;
    d.depthWrite = true;
    d.depthFunc = EGpuCompare::Less;
    return d;
  }
  static GpuRasterizerDesc NoCull() {
    GpuRasterizerDesc r;
    r.cull = EGpuCull::None;
    return r;
  }

  void SetStates(const GpuBlendDesc& b, const GpuDepthStencilDesc& d, const GpuRasterizerDesc& r, uint32_t ref = 0) {
    IGpuBlendState* bs = nullptr;
    IGpuDepthStencilState* ds = nullptr;
    IGpuRasterizerState* rs = nullptr;
    ASSERT_EQ(m_dev->CreateBlendState(b, &bs), GPU_OK);
    ASSERT_EQ(m_dev->CreateDepthStencilState(d, &ds), GPU_OK);
    ASSERT_EQ(m_dev->CreateRasterizerState(r, &rs), GPU_OK);
    m_states.insert(m_states.end(), {bs, ds, rs});
    m_ctx->SetBlendState(bs, nullptr, 0xFFFFFFFF);
    m_ctx->SetDepthStencilState(ds, ref);
    m_ctx->SetRasterizerState(rs);
  }

  void SetPS(const PSConstants& c) {
    m_psc = c;
    m_ctx->UpdateBuffer(m_psBuffer, &m_psc, 0, 0);
  }

  // Draws vertices through the dynamic buffer, appending with no-overwrite after the first draw.
  void DrawVerts(EGpuTopology topo, const std::vector<Vertex>& v) {
    if (m_vbUsed + v.size() > 4096) m_vbUsed = 0;
    void* p = nullptr;
    ASSERT_EQ(m_ctx->Map(m_vb, m_vbUsed == 0 ? EGpuMap::WriteDiscard : EGpuMap::WriteNoOverwrite, &p), GPU_OK);
    memcpy(static_cast<Vertex*>(p) + m_vbUsed, v.data(), v.size() * sizeof(Vertex));
    m_ctx->Unmap(m_vb);
    m_ctx->SetVertexBuffer(m_vb, sizeof(Vertex), uint32_t(m_vbUsed * sizeof(Vertex)));
    m_ctx->SetTopology(topo);
    m_ctx->Draw(uint32_t(v.size()), 0);
    m_vbUsed += v.size();
  }

  // An axis-aligned rectangle in pixels as two clockwise triangles.
  void Rect(float x0, float y0, float x1, float y1, uint32_t c, float z = 0.5f) {
    DrawVerts(EGpuTopology::TriangleList, {{x0, y0, z, c, 0, 0}, {x1, y0, z, c, 1, 0}, {x0, y1, z, c, 0, 1},
                                           {x1, y0, z, c, 1, 0}, {x1, y1, z, c, 1, 1}, {x0, y1, z, c, 0, 1}});
  }

  std::vector<uint8_t> Read() {
    std::vector<uint8_t> px(W * H * 4);
    EXPECT_EQ(m_ctx->ReadTexture(m_target, 0, 0, W, H, px.data()), GPU_OK);
    return px;
  }
  static const uint8_t* At(const std::vector<uint8_t>& px, uint32_t x, uint32_t y) { return &px[(y * W + x) * 4]; }

  std::unique_ptr<IGpuContextProvider> m_provider;
  IGpuDevice* m_dev = nullptr;
  IGpuContext* m_ctx = nullptr;
  IGpuTexture *m_target = nullptr, *m_depthTex = nullptr;
  IGpuRenderTargetView* m_rtv = nullptr;
  IGpuDepthStencilView* m_dsv = nullptr;
  IGpuVertexShader* m_vs = nullptr;
  IGpuPixelShader* m_ps = nullptr;
  IGpuInputLayout* m_layout = nullptr;
  IGpuBuffer *m_transform = nullptr, *m_psBuffer = nullptr, *m_vb = nullptr;
  PSConstants m_psc;
  size_t m_vbUsed = 0;
  std::vector<IGpuObject*> m_states;
  GpuGLOptions::TextureCopy m_textureCopy = GpuGLOptions::TextureCopy::Auto;
  GpuGLOptions::SampledCopies m_sampledCopies = GpuGLOptions::SampledCopies::Auto;
  bool m_onWindow = false;  // drawn on a window's framebuffer (the back buffer) instead of a texture
  int m_clipFix = -1;       // the next device's clip-space path: 1 the shader fix, 0 glClipControl, -1 the parameter's

  // A surface both drawn into and sampled: its texture and its two views.
  struct Surface {
    IGpuTexture* tex = nullptr;
    IGpuRenderTargetView* rtv = nullptr;
    IGpuShaderView* view = nullptr;
  };
  void MakeSurface(Surface& f) {
    const GpuTextureDesc td = SurfaceDesc();
    ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &f.tex), GPU_OK);
    ASSERT_EQ(m_dev->CreateRenderTargetView(f.tex, &f.rtv), GPU_OK);
    ASSERT_EQ(m_dev->CreateShaderView(f.tex, &f.view), GPU_OK);
  }
  static void DropSurface(Surface& f) {
    f.view->Release();
    f.rtv->Release();
    f.tex->Release();
    f = Surface{};
  }
  // Shapes with pixel centres exactly on their edges, each drawn alone in white, light the pixels
  // of the device's rule: a shape owns the centres on its top and left edges; a point is the square
  // of one pixel about it; a line lights each pixel whose diamond (the centre's points nearer than
  // half a pixel, with the corner below it and the corner right of it) it leaves. So a point at
  // whole coordinates lights the pixel up and left of it, a line along a row boundary the row
  // above, one along a column boundary the column left of it. Rows are read top first on every
  // target, so the rule does not depend on which way GL counts them.
  void ExpectPixelEdgeRule() {
    struct Case {
      const char* what;
      EGpuTopology topology;
      std::vector<std::pair<float, float>> at;
      std::vector<std::pair<int, int>> lit;
    };
    const Case cases[] = {
        {"point on a pixel corner", EGpuTopology::PointList, {{5, 5}}, {{4, 4}}},
        {"point on a pixel centre", EGpuTopology::PointList, {{5.5f, 5.5f}}, {{5, 5}}},
        {"point on a row boundary", EGpuTopology::PointList, {{6.25f, 8}}, {{6, 7}}},
        {"point on a column boundary", EGpuTopology::PointList, {{9, 3.75f}}, {{8, 3}}},
        {"point at the top-left corner", EGpuTopology::PointList, {{1, 1}}, {{0, 0}}},
        {"point just below a corner", EGpuTopology::PointList, {{5, 5 + 1 / 64.0f}}, {{4, 5}}},
        {"point just above a corner", EGpuTopology::PointList, {{5, 5 - 1 / 64.0f}}, {{4, 4}}},
        {"line along a row boundary", EGpuTopology::LineList, {{2, 10}, {6, 10}}, {{2, 9}, {3, 9}, {4, 9}, {5, 9}}},
        {"the same line drawn leftwards", EGpuTopology::LineList, {{6, 10}, {2, 10}}, {{2, 9}, {3, 9}, {4, 9}, {5, 9}}},
        {"line along the top edge", EGpuTopology::LineList, {{2, 1}, {4, 1}}, {{2, 0}, {3, 0}}},
        {"line just below a row boundary", EGpuTopology::LineList, {{2, 10 + 1 / 64.0f}, {4, 10 + 1 / 64.0f}},
         {{2, 10}, {3, 10}}},
        {"line just above a row boundary", EGpuTopology::LineList, {{2, 10 - 1 / 64.0f}, {4, 10 - 1 / 64.0f}},
         {{2, 9}, {3, 9}}},
        {"line along a column boundary", EGpuTopology::LineList, {{10, 2}, {10, 5}}, {{9, 2}, {9, 3}, {9, 4}}},
        {"line through pixel centres", EGpuTopology::LineList, {{2.5f, 12.5f}, {5.5f, 12.5f}},
         {{2, 12}, {3, 12}, {4, 12}}},
        {"triangles with edges through pixel centres",
         EGpuTopology::TriangleList,
         {{2.5f, 14.5f}, {5.5f, 14.5f}, {2.5f, 16.5f}, {5.5f, 14.5f}, {5.5f, 16.5f}, {2.5f, 16.5f}},
         {{2, 14}, {3, 14}, {4, 14}, {2, 15}, {3, 15}, {4, 15}}},
        {"strip round a square on boundaries",
         EGpuTopology::LineStrip,
         {{20, 20}, {23, 20}, {23, 23}, {20, 23}, {20, 20}},
         {{20, 19}, {21, 19}, {22, 19}, {22, 20}, {22, 21}, {22, 22}, {20, 22}, {21, 22}, {19, 20}, {19, 21},
          {19, 22}}},
    };
    const uint32_t white = Rgba(255, 255, 255, 255);
    for (const Case& c : cases) {
      Rect(0, 0, W, H, Rgba(0, 0, 0, 255));
      std::vector<Vertex> v;
      for (const auto& p : c.at) v.push_back({p.first, p.second, 0.5f, white, 0, 0});
      DrawVerts(c.topology, v);
      const auto px = Read();
      std::vector<std::pair<int, int>> lit;
      for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x)
          if (At(px, x, y)[0] > 128) lit.emplace_back(int(x), int(y));
      auto want = c.lit;
      std::sort(want.begin(), want.end(),
                [](auto& a, auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
      EXPECT_EQ(lit, want) << c.what;
    }
  }

  // Runs the frames on a device that always samples surfaces themselves and on one that may sample
  // copies of them; each run appends the pictures it read, and the two runs' pictures must match.
  void ExpectSameWithSampledCopies(const std::function<void(std::vector<uint8_t>& frames)>& run) {
    std::vector<uint8_t> pictures[2];
    const GpuGLOptions::SampledCopies ways[2] = {GpuGLOptions::SampledCopies::Off, GpuGLOptions::SampledCopies::On};
    for (size_t w = 0; w < 2; ++w) {
      SCOPED_TRACE(w ? "sampled copies" : "sampled in place");
      m_sampledCopies = ways[w];
      ReopenWith(GpuGLOptions::TextureCopy::Auto);
      ASSERT_EQ(m_dev->ResizeBackBuffer(W, H), GPU_OK);
      run(pictures[w]);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(pictures[0], pictures[1]);
  }
};

constexpr GpuGLOptions::TextureCopy kCopyWays[] = {GpuGLOptions::TextureCopy::Copy, GpuGLOptions::TextureCopy::Draw};
const char* CopyWayName(GpuGLOptions::TextureCopy c) { return c == GpuGLOptions::TextureCopy::Draw ? "drawn" : "copied"; }

#define EXPECT_PIXEL(px, x, y, r, g, b, a)                                                  \
  do {                                                                                      \
    const uint8_t* p_ = At(px, x, y);                                                       \
    EXPECT_NEAR(p_[0], r, kTolerance) << "red at " << (x) << "," << (y);                    \
    EXPECT_NEAR(p_[1], g, kTolerance) << "green at " << (x) << "," << (y);                  \
    EXPECT_NEAR(p_[2], b, kTolerance) << "blue at " << (x) << "," << (y);                   \
    EXPECT_NEAR(p_[3], a, kTolerance) << "alpha at " << (x) << "," << (y);                  \
  } while (0)

TEST_P(GLDeviceTest, ClearIgnoresScissorAndColourMaskAndReadsBackTopRowFirst) {
  GpuBlendDesc masked;
  masked.writeMask = 0;
  GpuRasterizerDesc r = NoCull();
  r.scissor = true;
  SetStates(masked, NoDepth(), r);
  m_ctx->SetScissor({0, 0, 1, 1});
  const float c[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  m_ctx->ClearRenderTarget(m_rtv, c);
  auto px = Read();
  EXPECT_PIXEL(px, 40, 40, 255, 128, 64, 255);
  // Drawing still honours the mask afterwards.
  SetStates(masked, NoDepth(), NoCull());
  Rect(0, 0, W, H, Rgba(0, 0, 255, 255));
  px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 128, 64, 255);
}

TEST_P(GLDeviceTest, TopLeftOriginForPixelsViewportAndScissor) {
  Rect(0, 0, W, H / 4, Rgba(255, 0, 0, 255));  // top quarter red
  auto px = Read();
  EXPECT_PIXEL(px, 5, 2, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 5, 60, 0, 0, 0, 255);
  // A viewport on the right half of the top half: the full-target rectangle lands only there.
  m_ctx->SetViewport({32, 0, 32, 32, 0, 1});
  Rect(0, 0, W, H, Rgba(0, 255, 0, 255));
  m_ctx->SetViewport({0, 0, float(W), float(H), 0, 1});
  // A scissor on the bottom-left corner.
  GpuRasterizerDesc r = NoCull();
  r.scissor = true;
  SetStates(GpuBlendDesc{}, NoDepth(), r);
  m_ctx->SetScissor({0, 48, 16, 64});
  Rect(0, 0, W, H, Rgba(0, 0, 255, 255));
  px = Read();
  EXPECT_PIXEL(px, 40, 20, 0, 255, 0, 255);
  EXPECT_PIXEL(px, 10, 20, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 40, 40, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 8, 56, 0, 0, 255, 255);
  EXPECT_PIXEL(px, 24, 56, 0, 0, 0, 255);
}

// Points, lines and triangles on pixel edges, on a texture's rows.
TEST_P(GLDeviceTest, ShapesOnPixelEdgesFollowTheRule) { ExpectPixelEdgeRule(); }

// Scissor and viewport rectangles whose edges reach the 32-bit limits (a script's scissor, a view
// port far out): their sizes and the turned-over rows are formed without overflow, so a scissor from
// -10 to the largest coordinate still covers the whole target and one from the smallest to row 16
// covers the rows above 16.
TEST_P(GLDeviceTest, ScissorsAndViewportsAtTheIntegerLimits) {
  GpuRasterizerDesc r = NoCull();
  r.scissor = true;
  SetStates(GpuBlendDesc{}, NoDepth(), r);
  m_ctx->SetScissor({-10, -10, INT32_MAX, INT32_MAX});
  Rect(0, 0, W, H, Rgba(0, 0, 255, 255));
  auto px = Read();
  EXPECT_PIXEL(px, 1, 1, 0, 0, 255, 255);
  EXPECT_PIXEL(px, W - 1, H - 1, 0, 0, 255, 255);
  m_ctx->SetScissor({INT32_MIN, INT32_MIN, W, 16});
  Rect(0, 0, W, H, Rgba(255, 0, 0, 255));
  px = Read();
  EXPECT_PIXEL(px, 5, 10, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 5, 40, 0, 0, 255, 255);
  // A viewport wholly outside the target draws nothing and leaves the next viewport working.
  m_ctx->SetScissor({0, 0, W, H});
  m_ctx->SetViewport({3e9f, 3e9f, 3e9f, 3e9f, 0, 1});
  Rect(0, 0, W, H, Rgba(0, 255, 0, 255));
  m_ctx->SetViewport({0, 0, float(W), float(H), 0, 1});
  px = Read();
  EXPECT_PIXEL(px, 5, 40, 0, 0, 255, 255);
}

// Each blend setting against a known destination; the expected values follow the blend equation.
TEST_P(GLDeviceTest, BlendModesMatchTheEquation) {
  struct Case {
    const char* name;
    EGpuBlend src, dst;
    EGpuBlendOp op;
  };
  const Case cases[] = {
      {"normal", EGpuBlend::SrcAlpha, EGpuBlend::InvSrcAlpha, EGpuBlendOp::Add},
      {"add", EGpuBlend::SrcAlpha, EGpuBlend::One, EGpuBlendOp::Add},
      {"max", EGpuBlend::SrcAlpha, EGpuBlend::InvSrcColor, EGpuBlendOp::Add},
      {"subtract", EGpuBlend::Zero, EGpuBlend::InvSrcColor, EGpuBlendOp::Add},
      {"revsubtract", EGpuBlend::One, EGpuBlend::One, EGpuBlendOp::RevSubtract},
      {"subtract-op", EGpuBlend::One, EGpuBlend::One, EGpuBlendOp::Subtract},
      {"min", EGpuBlend::One, EGpuBlend::One, EGpuBlendOp::Min},
      {"maxop", EGpuBlend::One, EGpuBlend::One, EGpuBlendOp::Max},
      {"destcolour", EGpuBlend::DestColor, EGpuBlend::Zero, EGpuBlendOp::Add},
  };
  const float d[4] = {0.2f, 0.6f, 0.4f, 1.0f};
  const int s8[4] = {200, 50, 100, 128};
  const float s[4] = {s8[0] / 255.f, s8[1] / 255.f, s8[2] / 255.f, s8[3] / 255.f};
  auto factor = [&](EGpuBlend f, int ch) -> float {
    switch (f) {
      case EGpuBlend::Zero: return 0;
      case EGpuBlend::One: return 1;
      case EGpuBlend::SrcAlpha: return s[3];
      case EGpuBlend::InvSrcAlpha: return 1 - s[3];
      case EGpuBlend::InvSrcColor: return 1 - s[ch];
      case EGpuBlend::DestColor: return d[ch];
      default: return -1;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_ctx->ClearRenderTarget(m_rtv, d);
    GpuBlendDesc b;
    b.enable = true;
    b.srcColor = b.srcAlpha = c.src;
    b.dstColor = b.dstAlpha = c.dst;
    b.colorOp = b.alphaOp = c.op;
    SetStates(b, NoDepth(), NoCull());
    Rect(8, 8, 56, 56, Rgba(s8[0], s8[1], s8[2], s8[3]));
    auto px = Read();
    int expect[4];
    for (int ch = 0; ch < 4; ++ch) {
      float a = s[ch] * factor(c.src, ch), bb = d[ch] * factor(c.dst, ch), v = 0;
      switch (c.op) {
        case EGpuBlendOp::Add: v = a + bb; break;
        case EGpuBlendOp::Subtract: v = a - bb; break;
        case EGpuBlendOp::RevSubtract: v = bb - a; break;
        case EGpuBlendOp::Min: v = std::min(s[ch], d[ch]); break;
        case EGpuBlendOp::Max: v = std::max(s[ch], d[ch]); break;
      }
      expect[ch] = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
    EXPECT_PIXEL(px, 32, 32, expect[0], expect[1], expect[2], expect[3]);
    EXPECT_PIXEL(px, 2, 2, 51, 153, 102, 255);  // outside: the destination unchanged
  }
}

TEST_P(GLDeviceTest, AlphaTestDiscardsAtOrBelowTheReference) {
  PSConstants c;
  c.alphatest = 1;
  c.alpharef = 128 / 255.0f;
  SetPS(c);
  Rect(0, 0, 16, 64, Rgba(255, 0, 0, 128));
  Rect(16, 0, 32, 64, Rgba(0, 255, 0, 129));
  Rect(32, 0, 48, 64, Rgba(0, 0, 255, 10));
  auto px = Read();
  EXPECT_PIXEL(px, 8, 32, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 24, 32, 0, 255, 0, 129);
  EXPECT_PIXEL(px, 40, 32, 0, 0, 0, 255);
}

TEST_P(GLDeviceTest, StencilMasksLaterDrawing) {
  // Pass 1: write 1 into the stencil where a small rectangle lies, colour writes off.
  GpuBlendDesc noColour;
  noColour.writeMask = 0;
  GpuDepthStencilDesc d = NoDepth();
  d.stencilEnable = true;
  d.front.passOp = d.back.passOp = EGpuStencilOp::Replace;
  d.front.func = d.back.func = EGpuCompare::Always;
  SetStates(noColour, d, NoCull(), 1);
  Rect(16, 16, 32, 32, Rgba(255, 255, 255, 255));
  // Pass 2: draw everywhere where the stencil equals 1.
  d.front.passOp = d.back.passOp = EGpuStencilOp::Keep;
  d.front.func = d.back.func = EGpuCompare::Equal;
  SetStates(GpuBlendDesc{}, d, NoCull(), 1);
  Rect(0, 0, W, H, Rgba(255, 255, 0, 255));
  auto px = Read();
  EXPECT_PIXEL(px, 24, 24, 255, 255, 0, 255);
  EXPECT_PIXEL(px, 8, 8, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 40, 24, 0, 0, 0, 255);
  // Clearing the stencil to 1 (depth untouched) lets the whole target through.
  m_ctx->ClearDepthStencil(m_dsv, false, true, 0.0f, 1);
  Rect(0, 0, W, H, Rgba(0, 255, 255, 255));
  px = Read();
  EXPECT_PIXEL(px, 8, 8, 0, 255, 255, 255);
}

TEST_P(GLDeviceTest, DepthTestUsesZeroToOneDepth) {
  GpuDepthStencilDesc d = DepthLess();
  SetStates(GpuBlendDesc{}, d, NoCull());
  Rect(0, 0, 40, 40, Rgba(255, 0, 0, 255), 0.25f);
  Rect(20, 20, 64, 64, Rgba(0, 255, 0, 255), 0.75f);  // behind where they overlap
  Rect(0, 50, 10, 64, Rgba(0, 0, 255, 255), 0.999f);  // just in front of the cleared 1.0
  auto px = Read();
  EXPECT_PIXEL(px, 30, 30, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 50, 0, 255, 0, 255);
  EXPECT_PIXEL(px, 5, 57, 0, 0, 255, 255);
}

// A device made over a context that a device on the other clip-space path used (and left with its
// clip origin, depth range and states) draws as one on a fresh context.
TEST_P(GLDeviceTest, DeviceOverAContextAnEarlierDeviceUsedDrawsAsOnAFreshOne) {
  m_clipFix = GetParam() ? 0 : 1;
  ReopenWith(GpuGLOptions::TextureCopy::Auto, true);
  GpuRasterizerDesc r = NoCull();
  r.scissor = true;
  m_ctx->SetScissor({0, 0, 8, 8});
  SetStates(GpuBlendDesc{}, DepthLess(), r);
  Rect(0, 0, W, H, Rgba(9, 9, 9, 255), 0.25f);
  m_clipFix = -1;
  ReopenWith(GpuGLOptions::TextureCopy::Auto, true);
  SetStates(GpuBlendDesc{}, DepthLess(), NoCull());
  Rect(0, 0, 40, 40, Rgba(255, 0, 0, 255), 0.25f);
  Rect(20, 20, 64, 64, Rgba(0, 255, 0, 255), 0.75f);  // behind where they overlap
  Rect(0, 50, 10, 64, Rgba(0, 0, 255, 255), 0.999f);  // just in front of the cleared 1.0
  auto px = Read();
  EXPECT_PIXEL(px, 30, 30, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 50, 0, 255, 0, 255);
  EXPECT_PIXEL(px, 5, 57, 0, 0, 255, 255);
  EXPECT_PIXEL(px, 60, 2, 0, 0, 0, 255);
}

// Depth reads as words with the depth in the low 24 bits and the stencil in the high 8 (the
// runner's layout), and writes in the same layout land where the depth test sees them.
TEST_P(GLDeviceTest, DepthStencilReadsAndWritesInTheRunnersWordLayout) {
  m_ctx->ClearDepthStencil(m_dsv, true, true, 0.5f, 0x5A);
  std::vector<uint32_t> words(W * H);
  ASSERT_EQ(m_ctx->ReadTexture(m_depthTex, 0, 0, W, H, words.data()), GPU_OK);
  const uint32_t half = uint32_t(std::lround(0.5 * 16777215.0));
  EXPECT_NEAR(double(words[0] & 0xFFFFFF), double(half), 1.0);
  EXPECT_EQ(words[0] >> 24, 0x5Au);
  // The left half of the buffer written at depth 0.25 (stencil kept): a draw at 0.4 with Less
  // passes on the right only.
  const uint32_t quarter = uint32_t(0.25 * 16777215.0);
  std::vector<uint32_t> left(32 * H, 0x5A000000u | quarter);
  GpuRect box{0, 0, 32, H};
  m_ctx->UpdateTexture(m_depthTex, 0, &box, left.data(), 32 * 4);
  ASSERT_EQ(m_ctx->ReadTexture(m_depthTex, 10, 3, 1, 1, words.data()), GPU_OK);
  EXPECT_EQ(words[0], 0x5A000000u | quarter);
  GpuDepthStencilDesc d;
  d.depthEnable = true;
  d.depthWrite = false;
  SetStates(GpuBlendDesc{}, d, NoCull());
  Rect(0, 0, W, H, Rgba(255, 0, 0, 255), 0.4f);
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 10, 255, 0, 0, 255);
}

// A depth-stencil clear waits for the first use that can tell (the device only notes it): draws
// that test neither plane leave it waiting, a later clear replaces the planes it names, and the
// first draw that tests depth, or a read, finds the planes as the clears left them.
TEST_P(GLDeviceTest, DepthStencilClearsLandBeforeTheirFirstUse) {
  m_ctx->ClearDepthStencil(m_dsv, true, true, 0.5f, 0x5A);
  m_ctx->ClearDepthStencil(m_dsv, false, true, 0.0f, 0x21);
  m_ctx->ClearDepthStencil(m_dsv, true, false, 0.25f, 0);
  Rect(0, 0, 32, H, Rgba(255, 0, 0, 255), 0.5f);  // no test: the planes stay owed
  GpuDepthStencilDesc d = DepthLess();
  SetStates(GpuBlendDesc{}, d, NoCull());
  Rect(0, 0, W, H, Rgba(0, 255, 0, 255), 0.5f);   // behind the cleared 0.25: hidden everywhere
  Rect(40, 0, W, H, Rgba(0, 0, 255, 255), 0.1f);  // in front: drawn, its depth written
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 35, 10, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 10, 0, 0, 255, 255);
  std::vector<uint32_t> words(W);
  ASSERT_EQ(m_ctx->ReadTexture(m_depthTex, 0, 0, W, 1, words.data()), GPU_OK);
  EXPECT_NEAR(double(words[10] & 0xFFFFFF), 0.25 * 16777215.0, 1.0);
  EXPECT_NEAR(double(words[50] & 0xFFFFFF), 0.1 * 16777215.0, 1.0);
  EXPECT_EQ(words[10] >> 24, 0x21u);
  // Owed again and read at once: the read finds the clear.
  m_ctx->ClearDepthStencil(m_dsv, true, true, 0.75f, 3);
  ASSERT_EQ(m_ctx->ReadTexture(m_depthTex, 0, 0, W, 1, words.data()), GPU_OK);
  EXPECT_NEAR(double(words[50] & 0xFFFFFF), 0.75 * 16777215.0, 1.0);
  EXPECT_EQ(words[50] >> 24, 3u);
}

// The fixture on a window: the back buffer and a depth-stencil view of its size stand for the
// window's own framebuffer and planes.
class GLDeviceOnWindowTest : public GLDeviceTest {
 protected:
  GLDeviceOnWindowTest() { m_onWindow = true; }
};

// The window's planes are owed their clears as a texture's are: draws that test nothing leave them
// owed, across a present too, and the first draw testing depth or stencil finds the last clear of
// each plane. A clear made while a texture is the target is that texture's, not the window's.
TEST_P(GLDeviceOnWindowTest, WindowPlaneClearsLandBeforeTheirFirstUse) {
  ASSERT_TRUE(m_dev->BackBufferIsWindow());
  m_ctx->ClearDepthStencil(m_dsv, true, true, 0.5f, 0x5A);
  m_ctx->ClearDepthStencil(m_dsv, false, true, 0.0f, 0x21);
  m_ctx->ClearDepthStencil(m_dsv, true, false, 0.25f, 0);
  Rect(0, 0, 32, H, Rgba(255, 0, 0, 255), 0.5f);  // no test: the planes stay owed
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
  ASSERT_EQ(m_dev->Present(0), GPU_OK);
  Rect(0, 0, W, H, Rgba(0, 0, 0, 255), 0.5f);  // the next frame's backdrop, drawn without a test
  // A texture target of the same size with the same view: its clear does not reach the window.
  IGpuTexture* other = nullptr;
  IGpuRenderTargetView* otherRtv = nullptr;
  ASSERT_EQ(m_dev->CreateTexture(SurfaceDesc(), nullptr, &other), GPU_OK);
  ASSERT_EQ(m_dev->CreateRenderTargetView(other, &otherRtv), GPU_OK);
  m_ctx->SetRenderTargets(1, &otherRtv, m_dsv);
  m_ctx->ClearDepthStencil(m_dsv, true, true, 1.0f, 0);
  m_ctx->SetRenderTargets(1, &m_rtv, m_dsv);
  GpuDepthStencilDesc d = DepthLess();
  SetStates(GpuBlendDesc{}, d, NoCull());
  Rect(0, 0, W, H, Rgba(0, 255, 0, 255), 0.5f);   // behind the cleared 0.25: hidden everywhere
  Rect(40, 0, W, H, Rgba(0, 0, 255, 255), 0.1f);  // in front: drawn
  d.depthEnable = false;
  d.stencilEnable = true;
  d.front.func = d.back.func = EGpuCompare::Equal;
  SetStates(GpuBlendDesc{}, d, NoCull(), 0x21);
  Rect(0, 40, 16, H, Rgba(255, 255, 0, 255));  // the stencil plane holds the later 0x21
  px = Read();
  EXPECT_PIXEL(px, 10, 10, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 35, 10, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 10, 0, 0, 255, 255);
  EXPECT_PIXEL(px, 8, 50, 255, 255, 0, 255);
  otherRtv->Release();
  other->Release();
}

// Points, lines and triangles on pixel edges, on the window's rows (which GL counts upwards).
TEST_P(GLDeviceOnWindowTest, ShapesOnPixelEdgesFollowTheRule) { ExpectPixelEdgeRule(); }

// The window's framebuffer is drawn into directly only with the clip origin turned by GL.
INSTANTIATE_TEST_SUITE_P(ClipControl, GLDeviceOnWindowTest, ::testing::Values(false));

// A colour clear is noted and done before the first use that can tell: a draw into the texture or
// sampling it, a read, an update of part of it, a copy from it, the release of the view it came
// through. A later clear replaces it, and a copy onto the whole texture makes it invisible.
TEST_P(GLDeviceTest, ColourClearsLandBeforeTheirFirstUse) {
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
  // Replaced by the later clear; a draw over part of the target lands on the clear.
  m_ctx->ClearRenderTarget(m_rtv, red);
  m_ctx->ClearRenderTarget(m_rtv, green);
  Rect(0, 0, 32, H, Rgba(0, 0, 255, 255));
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 0, 0, 255, 255);
  EXPECT_PIXEL(px, 50, 10, 0, 255, 0, 255);

  // A second target, cleared while not bound.
  GpuTextureDesc td;
  td.width = W;
  td.height = H;
  td.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
  IGpuTexture *other = nullptr, *kept = nullptr;
  IGpuRenderTargetView *otherRtv = nullptr, *keptRtv = nullptr;
  IGpuShaderView* otherView = nullptr;
  ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &other), GPU_OK);
  ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &kept), GPU_OK);
  ASSERT_EQ(m_dev->CreateRenderTargetView(other, &otherRtv), GPU_OK);
  ASSERT_EQ(m_dev->CreateRenderTargetView(kept, &keptRtv), GPU_OK);
  ASSERT_EQ(m_dev->CreateShaderView(other, &otherView), GPU_OK);
  auto readOf = [&](IGpuTexture* t) {
    std::vector<uint8_t> out(W * H * 4);
    EXPECT_EQ(m_ctx->ReadTexture(t, 0, 0, W, H, out.data()), GPU_OK);
    return out;
  };

  // Sampled by a draw into the bound target: the draw sees the clear.
  m_ctx->ClearRenderTarget(otherRtv, grey);
  m_ctx->SetPSShaderView(0, otherView);
  PSConstants c;
  c.textured = 1;
  SetPS(c);
  Rect(0, 0, W, 16, Rgba(255, 255, 255, 255));
  SetPS(PSConstants{});
  m_ctx->SetPSShaderView(0, nullptr);
  px = Read();
  EXPECT_PIXEL(px, 40, 8, 128, 128, 128, 255);
  EXPECT_PIXEL(px, 40, 40, 0, 255, 0, 255);

  // A copy onto the whole of a cleared texture leaves the copy alone; a cleared source copies its clear.
  m_ctx->ClearRenderTarget(keptRtv, blue);
  m_ctx->ClearRenderTarget(otherRtv, red);
  ASSERT_TRUE(m_ctx->CopyTexture(other, m_target));
  px = readOf(other);
  EXPECT_PIXEL(px, 10, 40, 0, 0, 255, 255);
  EXPECT_PIXEL(px, 50, 40, 0, 255, 0, 255);
  m_ctx->ClearRenderTarget(keptRtv, grey);
  ASSERT_TRUE(m_ctx->CopyTexture(other, kept));
  px = readOf(other);
  EXPECT_PIXEL(px, 50, 40, 128, 128, 128, 255);

  // An update of part of a cleared texture lands on the clear.
  m_ctx->ClearRenderTarget(otherRtv, blue);
  const uint32_t white = Rgba(255, 255, 255, 255);
  GpuRect box{2, 2, 3, 3};
  m_ctx->UpdateTexture(other, 0, &box, &white, 4);
  px = readOf(other);
  EXPECT_PIXEL(px, 2, 2, 255, 255, 255, 255);
  EXPECT_PIXEL(px, 40, 40, 0, 0, 255, 255);

  // The view it came through released first: the clear is done then.
  m_ctx->ClearRenderTarget(otherRtv, red);
  otherRtv->Release();
  px = readOf(other);
  EXPECT_PIXEL(px, 40, 40, 255, 0, 0, 255);
  // Another clear owed when its view and texture go: the bound target is left as it was.
  m_ctx->ClearRenderTarget(keptRtv, red);
  keptRtv->Release();
  kept->Release();
  otherView->Release();
  other->Release();
  px = Read();
  EXPECT_PIXEL(px, 50, 40, 0, 255, 0, 255);
}

// Draws that neither test nor write depth or stencil go to the target without its depth-stencil
// planes; the planes stay as the last depth draw or clear left them for the next draw that uses
// them, whatever ran in between: plain draws, colour clears, a depth clear made meanwhile, a depth
// test that always passes without writing, or a stencil-only test.
TEST_P(GLDeviceTest, DepthPlanesKeptAcrossDrawsThatDoNotUseThem) {
  GpuDepthStencilDesc write;
  write.depthEnable = true;
  write.depthWrite = true;
  write.depthFunc = EGpuCompare::Less;
  GpuDepthStencilDesc test = write;
  test.depthWrite = false;
  GpuDepthStencilDesc always = test;
  always.depthFunc = EGpuCompare::Always;
  GpuDepthStencilDesc stencilOnly = NoDepth();
  stencilOnly.stencilEnable = true;
  stencilOnly.front.func = stencilOnly.back.func = EGpuCompare::Equal;

  SetStates(GpuBlendDesc{}, write, NoCull());
  Rect(0, 0, 32, H, Rgba(255, 0, 0, 255), 0.25f);  // left half at depth 0.25
  SetStates(GpuBlendDesc{}, NoDepth(), NoCull());
  Rect(0, 0, W, H, Rgba(0, 0, 255, 255), 0.9f);    // everywhere, no test
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  m_ctx->ClearRenderTarget(m_rtv, grey);
  SetStates(GpuBlendDesc{}, always, NoCull());
  Rect(0, 0, W, 8, Rgba(255, 255, 255, 255), 0.9f);  // top band: always passes, writes nothing
  SetStates(GpuBlendDesc{}, test, NoCull());
  Rect(0, 0, W, H, Rgba(0, 255, 0, 255), 0.5f);  // passes only where nothing was written
  auto px = Read();
  EXPECT_PIXEL(px, 10, 4, 255, 255, 255, 255);
  EXPECT_PIXEL(px, 10, 40, 128, 128, 128, 255);
  EXPECT_PIXEL(px, 50, 4, 0, 255, 0, 255);
  EXPECT_PIXEL(px, 50, 40, 0, 255, 0, 255);

  // A depth and stencil clear made while plain draws run lands before the next test of either.
  SetStates(GpuBlendDesc{}, NoDepth(), NoCull());
  m_ctx->ClearDepthStencil(m_dsv, true, true, 0.75f, 7);
  Rect(0, 0, W, H, Rgba(0, 0, 0, 255), 0.1f);
  SetStates(GpuBlendDesc{}, stencilOnly, NoCull(), 7);
  Rect(0, 0, 16, H, Rgba(255, 255, 0, 255), 0.1f);  // stencil 7 everywhere: drawn
  SetStates(GpuBlendDesc{}, test, NoCull());
  Rect(16, 0, W, H, Rgba(255, 0, 255, 255), 0.8f);  // behind 0.75: hidden
  Rect(40, 0, W, H, Rgba(0, 255, 255, 255), 0.7f);  // in front: drawn
  px = Read();
  EXPECT_PIXEL(px, 8, 20, 255, 255, 0, 255);
  EXPECT_PIXEL(px, 24, 20, 0, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 20, 0, 255, 255, 255);
  std::vector<uint32_t> words(W);
  ASSERT_EQ(m_ctx->ReadTexture(m_depthTex, 0, 5, W, 1, words.data()), GPU_OK);
  EXPECT_NEAR(double(words[50] & 0xFFFFFF), 0.75 * 16777215.0, 1.0);
  EXPECT_EQ(words[50] >> 24, 7u);
}

// Every colour format a render target can have reads back in its own texel layout.
TEST_P(GLDeviceTest, ColourFormatsReadBackInTheirOwnLayout) {
  struct Case {
    EGpuFormat format;
    std::vector<uint8_t> texel;  // one texel as uploaded and expected back
  };
  auto f32 = [](std::initializer_list<float> v) {
    std::vector<uint8_t> b(v.size() * 4);
    memcpy(b.data(), std::data(v), b.size());
    return b;
  };
  const std::vector<Case> cases = {
      {EGpuFormat::R8, {200}},
      {EGpuFormat::RG8, {10, 250}},
      {EGpuFormat::BGRA4, {0x21, 0x43}},
      {EGpuFormat::R16F, {0x00, 0x3C}},  // 1.0 as a half
      {EGpuFormat::R32F, f32({0.375f})},
      {EGpuFormat::RGBA16F, {0x00, 0x38, 0x00, 0x3C, 0x00, 0x00, 0x00, 0xBC}},  // 0.5, 1, 0, -1
      {EGpuFormat::RGBA32F, f32({0.25f, -2.0f, 100.0f, 1.0f})},
      {EGpuFormat::BGRA8, {1, 2, 3, 4}},
      {EGpuFormat::RGBA8, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    GpuTextureDesc td;
    td.width = 3;
    td.height = 2;
    td.format = c.format;
    td.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
    std::vector<uint8_t> texels;
    for (int i = 0; i < 6; ++i) texels.insert(texels.end(), c.texel.begin(), c.texel.end());
    GpuSubresourceData init{texels.data(), uint32_t(3 * c.texel.size())};
    IGpuTexture* tex = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(td, &init, &tex), GPU_OK);
    std::vector<uint8_t> back(2 * c.texel.size(), 0xEE);
    ASSERT_EQ(m_ctx->ReadTexture(tex, 1, 1, 2, 1, back.data()), GPU_OK);
    std::vector<uint8_t> want = c.texel;
    if (c.format == EGpuFormat::BGRA8) want = {3, 2, 1, 4};  // BGRA8 reads as RGBA bytes
    want.insert(want.end(), want.begin(), want.end());
    EXPECT_EQ(back, want);
    tex->Release();
  }
}

// Clockwise on the screen (y down) is front-facing on both clip-space paths.
TEST_P(GLDeviceTest, ClockwiseOnScreenIsFrontFacing) {
  const uint32_t red = Rgba(255, 0, 0, 255);
  const std::vector<Vertex> cw = {{0, 0, 0.5f, red, 0, 0}, {64, 0, 0.5f, red, 0, 0}, {0, 64, 0.5f, red, 0, 0}};
  GpuRasterizerDesc r;
  r.cull = EGpuCull::Back;
  SetStates(GpuBlendDesc{}, NoDepth(), r);
  DrawVerts(EGpuTopology::TriangleList, cw);
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
  const float black[4] = {0, 0, 0, 1};
  m_ctx->ClearRenderTarget(m_rtv, black);
  r.cull = EGpuCull::Front;
  SetStates(GpuBlendDesc{}, NoDepth(), r);
  DrawVerts(EGpuTopology::TriangleList, cw);
  px = Read();
  EXPECT_PIXEL(px, 10, 10, 0, 0, 0, 255);
  r.frontCounterClockwise = true;
  SetStates(GpuBlendDesc{}, NoDepth(), r);
  DrawVerts(EGpuTopology::TriangleList, cw);
  px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
}

// Texel row 0 is the top (v = 0); point sampling and UpdateTexture of a sub-rectangle.
TEST_P(GLDeviceTest, TextureRowsAndSubRectangleUpdates) {
  const uint32_t texels[4] = {Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255), Rgba(0, 0, 255, 255), Rgba(255, 255, 255, 255)};
  GpuTextureDesc td;
  td.width = td.height = 2;
  GpuSubresourceData init{texels, 8};
  IGpuTexture* tex = nullptr;
  IGpuShaderView* view = nullptr;
  IGpuSamplerState* point = nullptr;
  ASSERT_EQ(m_dev->CreateTexture(td, &init, &tex), GPU_OK);
  ASSERT_EQ(m_dev->CreateShaderView(tex, &view), GPU_OK);
  GpuSamplerDesc sd;
  sd.minLinear = sd.magLinear = sd.mipLinear = false;
  ASSERT_EQ(m_dev->CreateSamplerState(sd, &point), GPU_OK);
  m_ctx->SetPSShaderView(0, view);
  m_ctx->SetPSSampler(0, point);
  PSConstants c;
  c.textured = 1;
  SetPS(c);
  Rect(0, 0, W, H, Rgba(255, 255, 255, 255));
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 10, 0, 255, 0, 255);
  EXPECT_PIXEL(px, 10, 50, 0, 0, 255, 255);
  EXPECT_PIXEL(px, 50, 50, 255, 255, 255, 255);
  const uint32_t grey = Rgba(128, 128, 128, 255);
  GpuRect box{1, 1, 2, 2};
  m_ctx->UpdateTexture(tex, 0, &box, &grey, 4);
  Rect(0, 0, W, H, Rgba(255, 255, 255, 255));
  px = Read();
  EXPECT_PIXEL(px, 50, 50, 128, 128, 128, 255);
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
  m_ctx->SetPSShaderView(0, nullptr);
  point->Release();
  view->Release();
  tex->Release();
}

TEST_P(GLDeviceTest, InputLayoutMustFeedEveryShaderInput) {
  GpuInputElement el[] = {{"POSITION", 0, EGpuFormat::RGB32F, 0}, {"color", 0, EGpuFormat::RGBA8, 12}};
  IGpuInputLayout* l = nullptr;
  EXPECT_EQ(m_dev->CreateInputLayout(el, 2, m_vs, &l), GPU_E_INVALIDARG);  // TEXCOORD missing
  EXPECT_EQ(l, nullptr);
  GpuInputElement el3[] = {{"position", 0, EGpuFormat::RGB32F, 0}, {"COLOR", 0, EGpuFormat::RGBA8, 12},
                           {"TEXCOORD", 0, EGpuFormat::RG32F, 16}, {"NORMAL", 0, EGpuFormat::RGB32F, 0}};
  ASSERT_EQ(m_dev->CreateInputLayout(el3, 4, m_vs, &l), GPU_OK);  // extra elements are ignored
  l->Release();
}

TEST_P(GLDeviceTest, BadShaderTextFailsCreation) {
  GpuShaderBlobInfo i;
  i.code = "#version 330 core\nvoid main() { this is not glsl }\n";
  auto blob = GpuShaderBlob_Build(i);
  IGpuPixelShader* ps = nullptr;
  EXPECT_EQ(m_dev->CreatePixelShader(blob.data(), blob.size(), &ps), GPU_E_INVALIDARG);
  EXPECT_EQ(ps, nullptr);
  const uint8_t junk[8] = {1, 2, 3};
  EXPECT_EQ(m_dev->CreatePixelShader(junk, sizeof junk, &ps), GPU_E_INVALIDARG);
}

TEST_P(GLDeviceTest, MultisampledTargetResolves) {
  uint32_t levels = 0;
  ASSERT_EQ(m_dev->CheckMultisampleQualityLevels(EGpuFormat::RGBA8, 4, &levels), GPU_OK);
  if (levels == 0) GTEST_SKIP() << "4x multisampling not offered by this driver";
  GpuTextureDesc td;
  td.width = W;
  td.height = H;
  td.sampleCount = 4;
  td.bindFlags = GPU_BIND_RENDER_TARGET;
  IGpuTexture* ms = nullptr;
  IGpuRenderTargetView* msv = nullptr;
  ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &ms), GPU_OK);
  ASSERT_EQ(m_dev->CreateRenderTargetView(ms, &msv), GPU_OK);
  const float blue[4] = {0, 0, 1, 1};
  m_ctx->ClearRenderTarget(msv, blue);
  m_ctx->SetRenderTargets(1, &msv, nullptr);
  Rect(0, 0, 32, 64, Rgba(255, 0, 0, 255));
  m_ctx->Resolve(m_target, ms);
  auto px = Read();
  EXPECT_PIXEL(px, 10, 10, 255, 0, 0, 255);
  EXPECT_PIXEL(px, 50, 10, 0, 0, 255, 255);
  m_ctx->SetRenderTargets(1, &m_rtv, m_dsv);
  msv->Release();
  ms->Release();
}

// A copy lands texel for texel, rows in place; textures of another size or format, a texture onto
// itself and a multisampled one are refused and left as they were.
TEST_P(GLDeviceTest, CopyTextureCopiesTexelsOfMatchingTexturesOnly) {
  for (auto way : kCopyWays) {
  SCOPED_TRACE(CopyWayName(way));
  ReopenWith(way);
  const uint32_t texels[6] = {Rgba(255, 0, 0, 255),   Rgba(0, 255, 0, 128), Rgba(0, 0, 255, 0),
                              Rgba(10, 20, 30, 40), Rgba(1, 2, 3, 4),    Rgba(255, 255, 255, 255)};
  GpuTextureDesc td;
  td.width = 3;
  td.height = 2;
  td.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
  GpuSubresourceData init{texels, 12};
  IGpuTexture *src = nullptr, *dst = nullptr, *wide = nullptr, *bgra = nullptr;
  ASSERT_EQ(m_dev->CreateTexture(td, &init, &src), GPU_OK);
  ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &dst), GPU_OK);
  ASSERT_TRUE(m_ctx->CopyTexture(dst, src));
  uint32_t out[6] = {};
  ASSERT_EQ(m_ctx->ReadTexture(dst, 0, 0, 3, 2, out), GPU_OK);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], texels[i]) << "texel " << i;
  EXPECT_FALSE(m_ctx->CopyTexture(src, src));
  td.width = 4;
  ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &wide), GPU_OK);
  EXPECT_FALSE(m_ctx->CopyTexture(wide, src));
  td.width = 3;
  td.format = EGpuFormat::BGRA8;
  ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &bgra), GPU_OK);
  EXPECT_FALSE(m_ctx->CopyTexture(bgra, src));
  uint32_t levels = 0;
  if (m_dev->CheckMultisampleQualityLevels(EGpuFormat::RGBA8, 4, &levels) == GPU_OK && levels > 0) {
    td.format = EGpuFormat::RGBA8;
    td.sampleCount = 4;
    td.bindFlags = GPU_BIND_RENDER_TARGET;
    IGpuTexture* ms = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &ms), GPU_OK);
    EXPECT_FALSE(m_ctx->CopyTexture(ms, src));
    ms->Release();
  }
  bgra->Release();
  wide->Release();
  dst->Release();
  src->Release();
  }
}

// A copy drawn by the device gives the source's bytes (any alpha, a size that is not a power of
// two, either byte order), lands in order with the draws around it (the source as drawn so far, the
// destination drawn over afterwards, the bound target either end of it) and leaves the draw state
// as the caller set it: both ways give the same picture.
TEST_P(GLDeviceTest, CopiesDrawnAndCopiedAsMemoryAgree) {
  constexpr uint32_t kW = 67, kH = 5;
  std::vector<uint32_t> texels(kW * kH);
  for (uint32_t i = 0; i < texels.size(); ++i)
    texels[i] = Rgba(int(i * 37 % 256), int(i * 101 % 256), int(255 - i % 256), int(i % 3 == 0 ? 0 : i * 53 % 256));
  std::vector<uint8_t> pictures[2];
  for (size_t w = 0; w < 2; ++w) {
    SCOPED_TRACE(CopyWayName(kCopyWays[w]));
    ReopenWith(kCopyWays[w]);
    // Set before the first copy and kept for every draw below: a scissor, an added blend that
    // leaves alpha alone, the viewport of the whole target.
    GpuBlendDesc add;
    add.enable = true;
    add.srcColor = add.srcAlpha = add.dstColor = add.dstAlpha = EGpuBlend::One;
    add.writeMask = 0x7;
    GpuRasterizerDesc scissored = NoCull();
    scissored.scissor = true;
    SetStates(add, NoDepth(), scissored);
    m_ctx->SetScissor({0, 0, 40, H});
    for (EGpuFormat format : {EGpuFormat::RGBA8, EGpuFormat::BGRA8}) {
      GpuTextureDesc td;
      td.width = kW;
      td.height = kH;
      td.format = format;
      td.bindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
      GpuSubresourceData init{texels.data(), kW * 4};
      IGpuTexture *src = nullptr, *dst = nullptr;
      ASSERT_EQ(m_dev->CreateTexture(td, &init, &src), GPU_OK);
      ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &dst), GPU_OK);
      ASSERT_TRUE(m_ctx->CopyTexture(dst, src));
      std::vector<uint32_t> a(kW * kH), b(kW * kH);
      ASSERT_EQ(m_ctx->ReadTexture(src, 0, 0, kW, kH, a.data()), GPU_OK);
      ASSERT_EQ(m_ctx->ReadTexture(dst, 0, 0, kW, kH, b.data()), GPU_OK);
      EXPECT_EQ(a, b) << "format " << int(format);
      dst->Release();
      src->Release();
    }

    // The bound target drawn (sampling a texture), copied out, drawn over, then copied back onto
    // while still bound.
    const GpuTextureDesc td = SurfaceDesc();
    const uint32_t blue = Rgba(0, 0, 255, 255);
    std::vector<uint32_t> blueTexels(W * H, blue);
    GpuSubresourceData init{blueTexels.data(), W * 4};
    IGpuTexture *kept = nullptr, *tex = nullptr;
    IGpuShaderView* view = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(td, nullptr, &kept), GPU_OK);
    ASSERT_EQ(m_dev->CreateTexture(td, &init, &tex), GPU_OK);
    ASSERT_EQ(m_dev->CreateShaderView(tex, &view), GPU_OK);
    m_ctx->SetPSShaderView(0, view);
    PSConstants c;
    c.textured = 1;
    SetPS(c);
    Rect(0, 0, W, H, Rgba(255, 255, 255, 255));  // blue added over the black clear, left of x = 40
    ASSERT_TRUE(m_ctx->CopyTexture(kept, m_target));
    Rect(0, 0, W, 32, Rgba(255, 0, 0, 128));  // red times the blue texture: adds nothing
    SetPS(PSConstants{});
    Rect(0, 0, W, 16, Rgba(0, 255, 0, 128));  // green added at the top
    std::vector<uint8_t> copied(W * H * 4);
    ASSERT_EQ(m_ctx->ReadTexture(kept, 0, 0, W, H, copied.data()), GPU_OK);
    EXPECT_PIXEL(copied, 10, 10, 0, 0, 255, 255);
    EXPECT_PIXEL(copied, 50, 10, 0, 0, 0, 255);
    auto px = Read();
    EXPECT_PIXEL(px, 10, 10, 0, 255, 255, 255);
    EXPECT_PIXEL(px, 10, 50, 0, 0, 255, 255);
    EXPECT_PIXEL(px, 50, 10, 0, 0, 0, 255);
    ASSERT_TRUE(m_ctx->CopyTexture(m_target, kept));
    Rect(0, 48, W, H, Rgba(0, 255, 0, 255));  // onto the copy, still scissored and added
    pictures[w] = Read();
    EXPECT_PIXEL(pictures[w], 10, 10, 0, 0, 255, 255);
    EXPECT_PIXEL(pictures[w], 10, 56, 0, 255, 255, 255);
    EXPECT_PIXEL(pictures[w], 50, 56, 0, 0, 0, 255);
    m_ctx->SetPSShaderView(0, nullptr);
    view->Release();
    tex->Release();
    kept->Release();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

// A surface drawn into in one frame and sampled in later ones (through a copy of it where the device
// keeps one) shows what was last written into it, however it was written and whether or not its view
// was set again: drawn over and sampled again within a frame, then updated while its view stays
// bound. The pictures match those of a device that always samples the surface itself.
TEST_P(GLDeviceTest, KeptSurfaceSampledInLaterFramesShowsItsLatestTexels) {
  ExpectSameWithSampledCopies([&](std::vector<uint8_t>& frames) {
    Surface kept;
    ASSERT_NO_FATAL_FAILURE(MakeSurface(kept));
    PSConstants textured;
    textured.textured = 1;
    auto drawInto = [&](float y0, float y1, uint32_t c) {
      m_ctx->SetPSShaderView(0, nullptr);
      m_ctx->SetRenderTargets(1, &kept.rtv, nullptr);
      SetPS(PSConstants{});
      Rect(0, y0, W, y1, c);
      m_ctx->SetRenderTargets(1, &m_rtv, m_dsv);
    };
    auto sample = [&](bool setView) {
      if (setView) m_ctx->SetPSShaderView(0, kept.view);
      SetPS(textured);
      Rect(0, 0, W, H, Rgba(255, 255, 255, 255));
      return Read();
    };
    auto keep = [&](const std::vector<uint8_t>& px) { frames.insert(frames.end(), px.begin(), px.end()); };
    // Frame 0 fills the surface; frame 1 only samples it.
    const float red[4] = {1, 0, 0, 1};
    m_ctx->ClearRenderTarget(kept.rtv, red);
    drawInto(0, H / 2, Rgba(0, 255, 0, 255));
    keep(sample(true));
    ASSERT_EQ(m_dev->Present(0), GPU_OK);
    auto px = sample(true);
    EXPECT_PIXEL(px, 10, 10, 0, 255, 0, 255);
    EXPECT_PIXEL(px, 10, 50, 255, 0, 0, 255);
    keep(px);
    ASSERT_EQ(m_dev->Present(0), GPU_OK);
    // Frame 2: sampled, drawn over, sampled again.
    keep(sample(true));
    drawInto(H / 2, H, Rgba(0, 0, 255, 255));
    px = sample(true);
    EXPECT_PIXEL(px, 10, 50, 0, 0, 255, 255);
    keep(px);
    ASSERT_EQ(m_dev->Present(0), GPU_OK);
    // Frame 3: sampled with its view left bound, updated, sampled again with the view never set.
    keep(sample(true));
    std::vector<uint32_t> white(W * 8, Rgba(255, 255, 255, 255));
    const GpuRect band{0, 0, int32_t(W), 8};
    m_ctx->UpdateTexture(kept.tex, 0, &band, white.data(), W * 4);
    px = sample(false);
    EXPECT_PIXEL(px, 10, 4, 255, 255, 255, 255);
    EXPECT_PIXEL(px, 10, 12, 0, 255, 0, 255);
    keep(px);
    ASSERT_EQ(m_dev->Present(0), GPU_OK);
    // Frame 4: the update seen through a copy taken afresh; then the surface cleared and drawn on.
    px = sample(false);
    EXPECT_PIXEL(px, 10, 4, 255, 255, 255, 255);
    EXPECT_PIXEL(px, 10, 50, 0, 0, 255, 255);
    keep(px);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    m_ctx->ClearRenderTarget(kept.rtv, grey);
    ASSERT_EQ(m_dev->Present(0), GPU_OK);
    px = sample(true);
    EXPECT_PIXEL(px, 10, 50, 128, 128, 128, 255);
    keep(px);
    m_ctx->SetPSShaderView(0, nullptr);
    DropSurface(kept);
  });
}

// A surface drawn in every frame and sampled once early in the next (as a periodic capture of the
// screen reads the last frame), which the device learns to sample in place rather than through a
// copy taken for one draw; in one frame it is sampled twice, then updated and sampled again, and in
// another it is sampled in the frame it was drawn in as well. Every sampling shows what was last
// written into it, and the pictures match those of a device that always samples the surface itself.
TEST_P(GLDeviceTest, SurfaceSampledOnceInEachNextFrameShowsItsLatestTexels) {
  ExpectSameWithSampledCopies([&](std::vector<uint8_t>& frames) {
    Surface screen;
    ASSERT_NO_FATAL_FAILURE(MakeSurface(screen));
    PSConstants textured;
    textured.textured = 1;
    auto drawInto = [&](uint32_t c) {
      m_ctx->SetPSShaderView(0, nullptr);
      m_ctx->SetRenderTargets(1, &screen.rtv, nullptr);
      SetPS(PSConstants{});
      Rect(0, 0, W, H, c);
      m_ctx->SetRenderTargets(1, &m_rtv, m_dsv);
    };
    // The surface drawn over the target's band [y0, y1).
    auto sample = [&](float y0, float y1) {
      m_ctx->SetPSShaderView(0, screen.view);
      SetPS(textured);
      Rect(0, y0, W, y1, Rgba(255, 255, 255, 255));
      m_ctx->SetPSShaderView(0, nullptr);
    };
    const uint32_t colours[6] = {Rgba(255, 0, 0, 255),   Rgba(0, 255, 0, 255),   Rgba(0, 0, 255, 255),
                                 Rgba(255, 255, 0, 255), Rgba(0, 255, 255, 255), Rgba(255, 0, 255, 255)};
    auto expect = [](const std::vector<uint8_t>& px, int y, uint32_t c) {
      EXPECT_PIXEL(px, 10, y, int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255), 255);
    };
    const float black[4] = {0, 0, 0, 1};
    for (int frame = 0; frame < 6; ++frame) {
      SCOPED_TRACE(frame);
      m_ctx->ClearRenderTarget(m_rtv, black);
      if (frame > 0) sample(0, 8);  // what the last frame drew
      if (frame == 3) {
        // Sampled again (through a copy where the device keeps one), then updated and sampled.
        sample(8, 16);
        std::vector<uint32_t> white(W * H, Rgba(255, 255, 255, 255));
        m_ctx->UpdateTexture(screen.tex, 0, nullptr, white.data(), W * 4);
        sample(16, 24);
      }
      drawInto(colours[frame]);
      if (frame == 4) sample(24, 32);  // in the frame it was drawn in too
      auto px = Read();
      if (frame > 0) expect(px, 4, colours[frame - 1]);
      if (frame == 3) {
        expect(px, 12, colours[2]);
        expect(px, 20, Rgba(255, 255, 255, 255));
      }
      if (frame == 4) expect(px, 28, colours[4]);
      frames.insert(frames.end(), px.begin(), px.end());
      ASSERT_EQ(m_dev->Present(0), GPU_OK);
    }
    DropSurface(screen);
  });
}

// Scratch surfaces a frame fills and then samples: once one is sampled in place (the renderer waits
// there), the device may copy the others filled in that frame and sample the copies. Every sampling
// shows what was last written into its surface: one filled and sampled twice with a draw or an
// update in between, one released while listed, across frames. The pictures match those of a
// device that always samples the surfaces themselves.
TEST_P(GLDeviceTest, SurfacesFilledAndSampledInOneFrameShowTheirLatestTexels) {
  ExpectSameWithSampledCopies([&](std::vector<uint8_t>& frames) {
    Surface s[3];
    for (Surface& f : s) ASSERT_NO_FATAL_FAILURE(MakeSurface(f));
    PSConstants textured;
    textured.textured = 1;
    auto fill = [&](Surface& f, uint32_t c) {
      m_ctx->SetPSShaderView(0, nullptr);
      m_ctx->SetRenderTargets(1, &f.rtv, nullptr);
      SetPS(PSConstants{});
      Rect(0, 0, W, H, c);
      m_ctx->SetRenderTargets(1, &m_rtv, m_dsv);
    };
    // Surface f drawn over the target's band [y0, y1).
    auto sample = [&](Surface& f, float y0, float y1) {
      m_ctx->SetPSShaderView(0, f.view);
      SetPS(textured);
      Rect(0, y0, W, y1, Rgba(255, 255, 255, 255));
    };
    const uint32_t red = Rgba(255, 0, 0, 255), green = Rgba(0, 255, 0, 255), blue = Rgba(0, 0, 255, 255);
    const uint32_t white = Rgba(255, 255, 255, 255);
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      fill(s[0], red);
      fill(s[1], green);
      if (frame < 2) fill(s[2], blue);
      if (frame == 2) DropSurface(s[2]);  // listed in an earlier frame, gone before the others are copied
      sample(s[0], 0, 8);          // in place: the others filled so far may be copied here
      sample(s[1], 8, 16);
      fill(s[1], blue);  // drawn over after its copy was taken
      sample(s[1], 16, 24);
      std::vector<uint32_t> band(W * H / 2, white);
      const GpuRect top{0, 0, int32_t(W), int32_t(H / 2)};
      m_ctx->UpdateTexture(s[0].tex, 0, &top, band.data(), W * 4);  // updated after it was sampled
      fill(s[1], red);
      sample(s[1], 24, 32);  // in place again: s[0] is copied with its update
      sample(s[0], 32, 40);
      if (frame < 2) sample(s[2], 40, 48);
      auto px = Read();
      EXPECT_PIXEL(px, 10, 4, 255, 0, 0, 255);
      EXPECT_PIXEL(px, 10, 12, 0, 255, 0, 255);
      EXPECT_PIXEL(px, 10, 20, 0, 0, 255, 255);
      EXPECT_PIXEL(px, 10, 28, 255, 0, 0, 255);
      EXPECT_PIXEL(px, 10, 33, 255, 255, 255, 255);  // the band's top half: the update's texels
      EXPECT_PIXEL(px, 10, 38, 255, 0, 0, 255);
      if (frame < 2) EXPECT_PIXEL(px, 10, 44, 0, 0, 255, 255);
      frames.insert(frames.end(), px.begin(), px.end());
      ASSERT_EQ(m_dev->Present(0), GPU_OK);
    }
    m_ctx->SetPSShaderView(0, nullptr);
    DropSurface(s[0]);
    DropSurface(s[1]);
  });
}

// One frame with a strip per blend mode, the alpha test and the stencil, written as PNG, read back
// and compared with the pixels computed for it.
TEST_P(GLDeviceTest, SceneWrittenAsPngMatchesComputedPixels) {
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  m_ctx->ClearRenderTarget(m_rtv, grey);
  GpuBlendDesc normal;
  normal.enable = true;
  normal.srcColor = normal.srcAlpha = EGpuBlend::SrcAlpha;
  normal.dstColor = normal.dstAlpha = EGpuBlend::InvSrcAlpha;
  GpuBlendDesc add = normal;
  add.dstColor = add.dstAlpha = EGpuBlend::One;
  GpuBlendDesc sub = normal;
  sub.srcColor = sub.srcAlpha = EGpuBlend::Zero;
  sub.dstColor = sub.dstAlpha = EGpuBlend::InvSrcColor;
  SetStates(normal, NoDepth(), NoCull());
  Rect(0, 0, 16, 32, Rgba(255, 0, 0, 128));
  SetStates(add, NoDepth(), NoCull());
  Rect(16, 0, 32, 32, Rgba(0, 255, 0, 128));
  SetStates(sub, NoDepth(), NoCull());
  Rect(32, 0, 48, 32, Rgba(128, 0, 255, 255));
  PSConstants c;
  c.alphatest = 1;
  c.alpharef = 0.5f;
  SetPS(c);
  SetStates(GpuBlendDesc{}, NoDepth(), NoCull());
  Rect(48, 0, 56, 32, Rgba(0, 0, 0, 100));
  Rect(56, 0, 64, 32, Rgba(0, 0, 0, 200));
  SetPS(PSConstants{});
  GpuDepthStencilDesc d = NoDepth();
  d.stencilEnable = true;
  d.front.passOp = d.back.passOp = EGpuStencilOp::Replace;
  GpuBlendDesc off;
  off.writeMask = 0;
  SetStates(off, d, NoCull(), 7);
  Rect(0, 32, 32, 64, 0);
  d.front.passOp = d.back.passOp = EGpuStencilOp::Keep;
  d.front.func = d.back.func = EGpuCompare::NotEqual;
  SetStates(GpuBlendDesc{}, d, NoCull(), 7);
  Rect(0, 32, 64, 64, Rgba(255, 255, 255, 255));
  auto frame = Read();

  const std::string path = std::string(KZ_TEST_BINARY_DIR) + "/gl_scene_" + (GetParam() ? "shaderfix" : "clipcontrol") + ".png";
  ASSERT_TRUE(TestPng_Write(path, W, H, frame));
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> png;
  ASSERT_TRUE(TestPng_Read(path, &w, &h, &png));
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  // Expected colour of each region (checked at region centres and at one pixel in from each edge).
  auto expect = [](uint32_t x, uint32_t y) -> std::array<int, 4> {
    if (y < 32) {
      if (x < 16) return {191, 64, 64, 191};   // src * .502 + grey * .498; alpha .502 * .502 + .498
      if (x < 32) return {128, 255, 128, 255};  // green added at half strength, clamped
      if (x < 48) return {64, 128, 0, 0};       // dst * (1 - src colour)
      if (x < 56) return {128, 128, 128, 255};  // alpha 100 discarded
      return {0, 0, 0, 200};
    }
    if (x < 32) return {128, 128, 128, 255};  // stencil 7 there: masked out
    return {255, 255, 255, 255};
  };
  int bad = 0;
  for (uint32_t y = 1; y < H; y += 2)
    for (uint32_t x = 1; x < W; x += 2) {
      if (x % 8 == 7 || x % 8 == 0) continue;  // keep away from region edges
      auto e = expect(x, y);
      const uint8_t* p = &png[(y * W + x) * 4];
      for (int ch = 0; ch < 4; ++ch)
        if (std::abs(int(p[ch]) - e[ch]) > kTolerance) ++bad;
    }
  EXPECT_EQ(bad, 0) << "see " << path;
}

// Quads drawn through the device's index buffer give exactly the pixels of the same corners sent
// as a six-vertex triangle list (top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left): blended, with colours per corner, and crossing the target's edges. A draw of more
// quads than one 16-bit index buffer reaches draws the ones past it too.
TEST_P(GLDeviceTest, QuadDrawsMatchTheSixVertexListAndReachPastOneIndexBuffer) {
  GpuBlendDesc normal;
  normal.enable = true;
  normal.srcColor = normal.srcAlpha = EGpuBlend::SrcAlpha;
  normal.dstColor = normal.dstAlpha = EGpuBlend::InvSrcAlpha;
  SetStates(normal, NoDepth(), NoCull());
  struct Q {
    float x0, y0, x1, y1;
  } const quads[] = {{-7, -5, 20, 30}, {10, 12, 41, 50}, {50, 40, 75, 70}, {30, -9, 63, 9}, {3, 45, 33, 80}};
  auto corners = [](const Q& q, int k) {
    const uint32_t c[4] = {Rgba(255, 0, 0, 160), Rgba(0, 255, 0, 200), Rgba(0, 0, 255, 120), Rgba(255, 255, 0, 90)};
    const Vertex v[4] = {{q.x0, q.y0, 0.5f, c[k % 4], 0, 0}, {q.x1, q.y0, 0.5f, c[(k + 1) % 4], 1, 0},
                         {q.x1, q.y1, 0.5f, c[(k + 2) % 4], 1, 1}, {q.x0, q.y1, 0.5f, c[(k + 3) % 4], 0, 1}};
    return std::vector<Vertex>(v, v + 4);
  };
  const float black[4] = {0, 0, 0, 1};
  std::vector<Vertex> list;
  int k = 0;
  for (const Q& q : quads) {
    const auto c = corners(q, k++);
    list.insert(list.end(), {c[0], c[1], c[2], c[2], c[3], c[0]});
  }
  DrawVerts(EGpuTopology::TriangleList, list);
  const auto expected = Read();

  // The same quads after 16,384 that cover nothing, so they lie past the first index buffer's reach.
  const uint32_t hidden = 16384, total = hidden + uint32_t(std::size(quads));
  IGpuBuffer* big = nullptr;
  GpuBufferDesc bd{total * 4 * uint32_t(sizeof(Vertex)), EGpuUsage::Dynamic, GPU_BIND_VERTEX};
  ASSERT_EQ(m_dev->CreateBuffer(bd, nullptr, &big), GPU_OK);
  m_states.push_back(big);
  void* p = nullptr;
  ASSERT_EQ(m_ctx->Map(big, EGpuMap::WriteDiscard, &p), GPU_OK);
  auto* v = static_cast<Vertex*>(p);
  for (uint32_t i = 0; i < hidden * 4; ++i) v[i] = {-50, -50, 0.5f, Rgba(255, 255, 255, 255), 0, 0};
  k = 0;
  for (const Q& q : quads) {
    const auto c = corners(q, k++);
    std::copy(c.begin(), c.end(), v + (hidden + uint32_t(k - 1)) * 4);
  }
  m_ctx->Unmap(big);
  m_ctx->ClearRenderTarget(m_rtv, black);
  m_ctx->SetVertexBuffer(big, sizeof(Vertex), 0);
  m_ctx->SetTopology(EGpuTopology::PointList);  // not used by a quad draw
  m_ctx->DrawQuads(total, 0);
  EXPECT_EQ(Read(), expected);
  // From a start vertex: only the last two quads.
  m_ctx->ClearRenderTarget(m_rtv, black);
  m_ctx->DrawQuads(2, (total - 2) * 4);
  const auto lastTwo = Read();
  m_ctx->ClearRenderTarget(m_rtv, black);
  m_ctx->SetTopology(EGpuTopology::TriangleList);
  DrawVerts(EGpuTopology::TriangleList, std::vector<Vertex>(list.end() - 12, list.end()));
  EXPECT_EQ(lastTwo, Read());
}

INSTANTIATE_TEST_SUITE_P(ClipPaths, GLDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ShaderFix" : "ClipControl"; });

}  // namespace

namespace {

// Formats whose texel layout the device translates: a BC1 block, 16-bit BGRA4 and BGRA8.
TEST_P(GLDeviceTest, PackedAndCompressedFormatsSampleAsTheirColours) {
  struct Case {
    const char* name;
    EGpuFormat format;
    std::vector<uint8_t> texels;  // one 4x4 image (a single block for BC1)
    uint32_t pitch;
    int r, g, b, a;
  };
  std::vector<uint8_t> bgra4(4 * 4 * 2), bgra8(4 * 4 * 4);
  for (int i = 0; i < 16; ++i) {
    bgra4[i * 2] = 0x0F;  // blue 15, green 0
    bgra4[i * 2 + 1] = 0xF0;  // red 0, alpha 15
    bgra8[i * 4] = 0x40;  // blue
    bgra8[i * 4 + 1] = 0x80;
    bgra8[i * 4 + 2] = 0xC0;  // red
    bgra8[i * 4 + 3] = 0xFF;
  }
  const Case cases[] = {
      {"bc1 red block", EGpuFormat::BC1, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, 8, 255, 0, 0, 255},
      {"bgra4 blue", EGpuFormat::BGRA4, bgra4, 8, 0, 0, 255, 255},
      {"bgra8", EGpuFormat::BGRA8, bgra8, 16, 0xC0, 0x80, 0x40, 255},
  };
  PSConstants c;
  c.textured = 1;
  SetPS(c);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    uint32_t support = 0;
    ASSERT_EQ(m_dev->CheckFormatSupport(k.format, &support), GPU_OK);
    if (!(support & GPU_SUPPORT_SAMPLE)) {
      ADD_FAILURE() << "format not offered";
      continue;
    }
    GpuTextureDesc td;
    td.width = td.height = 4;
    td.format = k.format;
    GpuSubresourceData init{k.texels.data(), k.pitch};
    IGpuTexture* tex = nullptr;
    IGpuShaderView* view = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(td, &init, &tex), GPU_OK);
    ASSERT_EQ(m_dev->CreateShaderView(tex, &view), GPU_OK);
    m_ctx->SetPSShaderView(0, view);
    Rect(0, 0, W, H, Rgba(255, 255, 255, 255));
    auto px = Read();
    EXPECT_PIXEL(px, 30, 30, k.r, k.g, k.b, k.a);
    m_ctx->SetPSShaderView(0, nullptr);
    view->Release();
    tex->Release();
  }
  // Compressed formats cannot be render targets.
  GpuTextureDesc td;
  td.width = td.height = 4;
  td.format = EGpuFormat::BC3;
  td.bindFlags = GPU_BIND_RENDER_TARGET;
  IGpuTexture* t = nullptr;
  EXPECT_EQ(m_dev->CreateTexture(td, nullptr, &t), GPU_E_INVALIDARG);
}

}  // namespace

namespace {

// The window seam: a provider with a window gets the back buffer copied to its framebuffer and
// is asked to swap with the present's interval, and the device keeps drawing afterwards.
TEST(GLDeviceWindowSeam, PresentSwapsThroughTheProvider) {
  std::string err;
  auto egl = GpuEgl_CreateSurfaceless(&err);
  if (!egl) KZ_NO_GL_CONTEXT(err);
  struct WindowProvider : IGpuContextProvider {
    IGpuContextProvider* inner = nullptr;
    int swaps = 0, lastInterval = -1;
    const char* Name() const override { return "test-window"; }
    bool MakeCurrent() override { return inner->MakeCurrent(); }
    bool HasWindow() const override { return true; }
    void GetDrawableSize(int* w, int* h) override { *w = *h = 32; }
    bool SwapBuffers(int interval) override {
      ++swaps;
      lastInterval = interval;
      return true;
    }
  } window;
  window.inner = egl.get();
  IGpuDevice* dev = nullptr;
  ASSERT_EQ(GpuDevice_CreateGL(&window, GpuGLOptions{}, &dev), GPU_OK);
  EXPECT_EQ(dev->WaitForVerticalBlank(), GPU_E_UNSUPPORTED);
  EXPECT_EQ(dev->Present(1), GPU_E_INVALID_CALL);  // no back buffer yet
  ASSERT_EQ(dev->ResizeBackBuffer(32, 32), GPU_OK);
  EXPECT_EQ(dev->Present(1), GPU_OK);
  EXPECT_EQ(window.swaps, 1);
  EXPECT_EQ(window.lastInterval, 1);
  IGpuRenderTargetView* rtv = nullptr;
  ASSERT_EQ(dev->CreateRenderTargetView(dev->GetBackBuffer(), &rtv), GPU_OK);
  const float c[4] = {0, 1, 0, 1};
  dev->GetContext()->ClearRenderTarget(rtv, c);
  uint8_t px[4] = {};
  ASSERT_EQ(dev->GetContext()->ReadTexture(dev->GetBackBuffer(), 5, 5, 1, 1, px), GPU_OK);
  EXPECT_EQ(px[1], 255);
  rtv->Release();
  delete dev;
}

}  // namespace

#undef EXPECT_PIXEL
