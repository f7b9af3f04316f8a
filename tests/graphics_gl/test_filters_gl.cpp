// Layer filters on the GL device (EGL surfaceless): a single-layer filter composited with
// premultiplied alpha over the layers below it, and a full-screen filter over everything drawn into
// the bound surface (standing in for the application surface). Expected pixels are worked out from
// the blend rules; each frame is also kept against a reference picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/datafile/DataImage.h"
#include "runner/effect/Effects.h"
#include "runner/effect/FilterHost.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/run/EventDispatch.h"
#include "runner/shader/Shader.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 64, H = 32;

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

struct V16 {
  float x, y, z;
  uint32_t c;
};
void Fill(float x0, float y0, float x1, float y1, uint32_t c) {
  auto* v = static_cast<V16*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 6));
  const V16 q[6] = {{x0, y0, 0, c}, {x1, y0, 0, c}, {x0, y1, 0, c}, {x1, y0, 0, c}, {x1, y1, 0, c}, {x0, y1, 0, c}};
  std::memcpy(v, q, sizeof q);
}

const char* kVS = R"(
uniform mat4 vx_Matrices[5];
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; v_colour = in_Colour; v_uv = in_TextureCoord; }
)";
// Red and blue change places (premultiplied colours stay premultiplied).
const char* kSwapPS = R"(
uniform sampler2D vx_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() { vec4 c = texture(vx_BaseTexture, v_uv) * v_colour; o_colour = c.bgra; }
)";
// Each colour channel becomes 1 - itself, scaled by the "amount" parameter's share.
const char* kInvertPS = R"(
uniform sampler2D vx_BaseTexture;
uniform float amount;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() { vec4 c = texture(vx_BaseTexture, v_uv) * v_colour; o_colour = vec4(mix(c.rgb, 1.0 - c.rgb, amount), c.a); }
)";

bool FindChunk(std::vector<uint8_t>& file, const char* tag, CChunk* out) {
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + at + 4, 4);
    if (std::memcmp(file.data() + at, tag, 4) == 0) {
      Chunk_SetTag(out, file.data() + at);
      out->data = file.data() + at + 8;
      out->size = size;
      out->fileOffset = uint32_t(at + 8);
      return true;
    }
    at += 8 + size;
  }
  return false;
}

class FiltersGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    g_RenderStateManager = RenderStateManager();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    Variable_InitNameTables(0, 16);
    GC_Init();
    global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    kztools::CGame g;
    for (auto [name, ps] : {std::pair{"filter_swap_shader", kSwapPS}, {"filter_invert_shader", kInvertPS}}) {
      kztools::SShader s;
      s.name = name;
      s.vertex = kVS;
      s.fragment = ps;
      g.shaders.push_back(s);
    }
    g.effects.push_back({"filter_invert", R"({"type": "filter", "parameters": [
        {"name": "amount", "type": "float", "elements": 1, "defaults": 1}]})"});
    file = kztools::DataWin_BuildOrThrow(g);
    DataImage_Set(file.data(), uint32_t(file.size()), false);
    CChunk c;
    ASSERT_TRUE(FindChunk(file, "SHDR", &c));
    ASSERT_TRUE(Shader_Load(c));
    ASSERT_TRUE(FindChunk(file, "FEDS", &c));
    ASSERT_TRUE(FilterEffect_Load(c));
    GR_Draw_ResetToDefaults();
    ASSERT_TRUE(Start_Frame());
    g_RenderStateManager.SetTexFilterAll(false);
    app = Surface_Create(W, H, -1, 6);
    ASSERT_GE(app, 0);
    ASSERT_TRUE(Surface_SetTarget(0, app, -1));
    GR_Draw_Clear_Alpha(0x808080, 1.0);
    g_EventType = 8;
    g_EventNumber = 0;
  }
  void TearDown() override {
    if (!GR_D3D_Device) return;
    g_EventType = 0;
    g_EffectsManager.Shutdown();
    g_EffectsManager.ClearInfos();
    while (Surface_GetStackDepth() > 0) Surface_ResetTarget();
    Surface_FreeAll();
    End_Frame(false);
    Shader_FreeAll();
    Texture_FreeAll();
    VertexFormat_FreeAll();
    DataImage_Clear();
    GC_Shutdown();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
  }
  FilterHost* Host(const char* name, bool singleLayer) {
    EffectInstance* fx = g_EffectsManager.CreateEffect(name);
    EXPECT_NE(fx, nullptr) << name;
    if (!fx) return nullptr;
    RValue flag;
    flag.v64 = 0;
    flag.v32 = singleLayer ? 1 : 0;
    flag.flags = 0;
    flag.kind = VALUE_INT32;
    RValue_Assign(KZObjectBase_GetVarRefByName(fx->host, "vxAffectsSingleLayerOnly"), &flag);
    return static_cast<FilterHost*>(fx->host);
  }
  // The surface onto the screen, read back and compared with the reference picture.
  void Finish(const char* name) {
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetViewArea(0, 0, W, H, 0);
    g_RenderStateManager.SetState(RS_ALPHABLENDENABLE, 0);
    Surface_Draw(app, 0, 0);
    VertexBuilder_Flush();
    px = Graphics_ReadScreen(0, 0, W, H);
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    const std::string got = std::string(KZ_TEST_BINARY_DIR) + "/" + name + ".png";
    const std::string ref = std::string(KZ_SOURCE_DIR) + "/tests/data/graphics_gl/" + name + ".png";
    TestPng_Write(got, W, H, px);
    if (const char* u = std::getenv("KZ_UPDATE_EXPECTED"); u && std::string(u) == "1") {
      TestPng_Write(ref, W, H, px);
      return;
    }
    uint32_t rw = 0, rh = 0;
    std::vector<uint8_t> want;
    ASSERT_TRUE(TestPng_Read(ref, &rw, &rh, &want)) << "no reference picture " << ref;
    ASSERT_EQ(rw, uint32_t(W));
    ASSERT_EQ(rh, uint32_t(H));
    int bad = 0;
    for (size_t i = 0; i < px.size(); ++i) bad += std::abs(int(px[i]) - int(want[i])) > kTolerance;
    EXPECT_EQ(bad, 0) << "channels differing from " << ref << " (this run: " << got << ")";
  }
  void ExpectAt(const char* what, int x, int y, int r, int g, int b) {
    const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
    EXPECT_NEAR(p[0], r, kTolerance) << what;
    EXPECT_NEAR(p[1], g, kTolerance) << what;
    EXPECT_NEAR(p[2], b, kTolerance) << what;
  }
  KZObjectBase* global = nullptr;
  std::vector<uint8_t> file;
  std::vector<uint8_t> px;
  int32_t app = -1;
};

// Grey ground, a red layer below, then the filtered layer: an opaque red quad and a half-transparent
// one. The filtered layer is drawn into a cleared surface (colour blended by source alpha, alpha by
// the inverse of what is there), then composited through the swap shader with (one, 1 - alpha): the
// opaque quad turns blue, the half one adds (0, 0, 0.5) to half the grey, (0.25, 0.25, 0.75).
TEST_F(FiltersGL, SingleLayerFilter) {
  FilterHost* host = Host("filter_swap", true);
  ASSERT_NE(host, nullptr);
  Fill(4, 4, 20, 28, Rgba(255, 0, 0, 255));
  host->LayerBegin();
  EXPECT_NE(Surface_GetTarget(), app);
  Fill(24, 4, 40, 28, Rgba(255, 0, 0, 255));
  Fill(44, 4, 60, 28, Rgba(255, 0, 0, 128));
  host->LayerEnd();
  EXPECT_EQ(Surface_GetTarget(), app);
  EXPECT_EQ(host->layerSurface, -1);
  Finish("filter_single_layer");
  ExpectAt("grey ground", 2, 2, 128, 128, 128);
  ExpectAt("the layer below is not filtered", 10, 10, 255, 0, 0);
  ExpectAt("opaque quad swapped", 30, 10, 0, 0, 255);
  ExpectAt("half quad premultiplied over grey", 50, 10, 64, 64, 191);
}

// Everything drawn into the surface so far is inverted once by the layer end.
TEST_F(FiltersGL, FullScreenFilter) {
  FilterHost* host = Host("filter_invert", false);
  ASSERT_NE(host, nullptr);
  Fill(4, 4, 20, 28, Rgba(255, 0, 0, 255));
  host->LayerBegin();  // nothing for a full-screen filter
  EXPECT_EQ(Surface_GetTarget(), app);
  Fill(24, 4, 40, 28, Rgba(0, 0, 255, 255));
  host->LayerEnd();
  EXPECT_EQ(Surface_GetTarget(), app);
  Finish("filter_full_screen");
  ExpectAt("grey inverted", 2, 2, 127, 127, 127);
  ExpectAt("red inverted", 10, 10, 0, 255, 255);
  ExpectAt("blue inverted", 30, 10, 255, 255, 0);
}

}  // namespace
