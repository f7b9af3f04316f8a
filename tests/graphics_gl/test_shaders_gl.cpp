// User shaders, GPU-state built-ins and script vertex buffers on the GL device (EGL surfaceless):
// a writer-built SHDR chunk drawn with uniforms against computed pixels and a reference picture,
// the transpose rule of type-1 matrix uniforms, a lit mesh through vx_Lights_* matching the built-in
// lit pipeline, one frame per blend mode and a stencil test through the gpu_* built-ins. Pixels
// agree within kTolerance (2 per channel, the rasteriser's rounding).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "gpu/GpuTestPng.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/buffer/VertexBuffer.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/datafile/DataImage.h"
#include "runner/function/Function_Matrix3D.h"
#include "runner/function/Function_Shader.h"
#include "runner/function/Function_VertexBuffer.h"
#include "runner/function/Function_VertexFormat.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Light.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/shader/Shader.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

constexpr int kTolerance = 2;
constexpr int W = 64, H = 64;

std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}

RValue Real(double d) {
  RValue v;
  RValue_SetReal(&v, d);
  return v;
}
RValue Str(const char* s) {
  RValue v;
  RValue_SetString(&v, s);
  return v;
}
RValue Array(const std::vector<double>& values) {
  RValue v;
  Array_MakeValue(&v, nullptr);
  for (size_t i = values.size(); i-- > 0;) {
    RValue e = Real(values[i]);
    Array_SetElement(&v, &e, nullptr, int32_t(i));
  }
  return v;
}
RValue Call(const char* name, std::vector<RValue> args = {}) {
  int32_t index = -1;
  EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
  RValue result;
  if (index < 0) return result;
  const BuiltinFunction* prev = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
  g_BuiltinFunctions[index].routine(result, nullptr, nullptr, int32_t(args.size()), args.empty() ? nullptr : args.data());
  Code_SetCurrentBuiltin(prev);
  return result;
}

// Colour of a pixel: red, green, blue (alpha not compared).
struct Rgb {
  int r, g, b;
};

// The drawing shader of the fixture: position through vx_Matrices, the vertex colour times the
// vertex stage's tint plus the pixel stage's own tint (which scripts never write).
const char* kTintVS = R"(
uniform mat4 vx_Matrices[5];
uniform vec4 tint;
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; v_colour = in_Colour * tint; }
)";
const char* kTintPS = R"(
uniform vec4 tint;
uniform float levels[3];
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour + tint + vec4(levels[0], levels[1], levels[2], 0.0); }
)";
// A 4x4 matrix uniform applied as row vector x matrix (type 0) or matrix x column vector (type 1).
const char* kRowVS = R"(
uniform mat4 M;
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
void main() { gl_Position = vec4(in_Position, 1.0) * M; v_colour = in_Colour; }
)";
const char* kColumnVS = R"(
uniform mat4 M;
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
void main() { gl_Position = M * vec4(in_Position, 1.0); v_colour = in_Colour; }
)";
const char* kPassPS = R"(
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour; }
)";
// The lit pipeline's rules written against the vx_Lights_* uniforms.
const char* kLitVS = R"(
uniform mat4 vx_Matrices[5];
uniform vec4 vx_Lights_Direction[8];
uniform vec4 vx_Lights_PosRange[8];
uniform vec4 vx_Lights_Colour[8];
uniform vec4 vx_AmbientColour;
uniform int vx_LightingEnabled;
in vec3 in_Position;
in vec3 in_Normal;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
void main() {
  vec4 p = vec4(in_Position, 1.0);
  gl_Position = p * vx_Matrices[4];
  vec4 c = in_Colour;
  if (vx_LightingEnabled != 0) {
    vec3 n = normalize(in_Normal * mat3(vx_Matrices[2]));
    vec3 wp = (p * vx_Matrices[2]).xyz;
    vec4 light = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
      light += max(dot(n, vx_Lights_Direction[i].xyz), 0.0) * vx_Lights_Direction[i].w * vx_Lights_Colour[i];
      vec3 d = wp - vx_Lights_PosRange[i].xyz;
      float dist = length(d);
      float inside = dist < vx_Lights_PosRange[i].w ? 1.0 : 0.0;
      vec3 dir = dist > 0.0 ? d / dist : vec3(0.0);
      light += inside * max(dot(-n, dir), 0.0) * vx_Lights_Colour[i];
    }
    c.rgb = min(light.rgb * in_Colour.rgb + vx_AmbientColour.rgb, vec3(1.0));
  }
  v_colour = c + vec4(in_TextureCoord * 0.0, 0.0, 0.0);
}
)";

class ShadersGL : public ::testing::Test {
 protected:
  static inline bool registered = false;
  std::vector<uint8_t> file;
  std::vector<uint8_t> px;
  KZObjectBase* global = nullptr;
  VMErrorHandler previous = nullptr;
  GPUTexture* depth = nullptr;

  void SetUp() override {
    std::string err;
    if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
    Errors().clear();
    previous = VM_SetErrorHandler([](const char* m) { Errors().emplace_back(m); });
    Variable_InitNameTables(0, 16);
    GC_Init();
    global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    if (!registered) {
      registered = true;
      Matrix3D_RegisterBuiltins();
      Shader_RegisterBuiltins();
      VertexFormat_RegisterBuiltins();
      VertexBuffer_RegisterBuiltins();
    }
    g_RenderStateManager = RenderStateManager();
    Light_Reset();
    GLTest_UseGLDevices();
    ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
    depth = Graphics_CreateTexture(W, H, 0, GPUTEX_KIND_DEPTH, 8);
    ASSERT_TRUE(Start_Frame());
    SetRenderTarget(0, Graphics_GetScreenTarget(), depth);
  }
  void TearDown() override {
    if (GR_D3D_Device) {
      SetRenderTarget(0, Graphics_GetScreenTarget(), nullptr);
      End_Frame(false);
      Shader_FreeAll();
      VertexBuffer_FreeAll();
      Graphics_FreeTexture(depth);
      VertexFormat_FreeAll();
      Graphics_Shutdown();
      Graphics_SetDeviceFactory(nullptr);
    }
    DataImage_Clear();
    GC_Shutdown();
    VM_SetErrorHandler(previous);
  }

  void Load(const std::vector<kztools::SShader>& shaders) {
    kztools::CGame g;
    g.shaders = shaders;
    file = kztools::DataWin_BuildOrThrow(g);
    DataImage_Set(file.data(), uint32_t(file.size()), false);
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + ReadLE32(file.data() + at + 4)) {
      if (memcmp(file.data() + at, "SHDR", 4) != 0) continue;
      CChunk c;
      Chunk_SetTag(&c, file.data() + at);
      c.data = file.data() + at + 8;
      c.size = ReadLE32(file.data() + at + 4);
      c.fileOffset = uint32_t(at + 8);
      ASSERT_TRUE(Shader_Load(c));
      for (int i = 0; i < Shader_Count(); ++i)
        ASSERT_FALSE(Shader_Get(i) && Shader_Get(i)->hasError) << Shader_Get(i)->error;
      return;
    }
    FAIL() << "no SHDR chunk";
  }
  static kztools::SShader Shader(const char* name, const char* vs, const char* ps, uint32_t type = 0) {
    kztools::SShader s;
    s.name = name;
    s.vertex = vs;
    s.fragment = ps;
    s.type = type;
    return s;
  }
  static void Clear(Rgb c) {
    Graphics_Clear(0xFF000000u | uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16, 1.0f, 0,
                   CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  }
  // A quad of the 16-byte layout (position, colour 0xAABBGGRR) through the batcher.
  static void Quad(float x0, float y0, float x1, float y1, uint32_t c) {
    struct V {
      float x, y, z;
      uint32_t c;
    };
    auto* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 6));
    const V q[6] = {{x0, y0, 0, c}, {x1, y0, 0, c}, {x0, y1, 0, c}, {x1, y0, 0, c}, {x1, y1, 0, c}, {x0, y1, 0, c}};
    memcpy(v, q, sizeof q);
  }
  void Read() {
    VertexBuilder_Flush();
    px = Graphics_ReadScreen(0, 0, W, H);
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
  }
  void ExpectAt(const char* what, int x, int y, Rgb c) {
    const uint8_t* p = &px[(size_t(y) * W + x) * 4];
    EXPECT_NEAR(p[0], c.r, kTolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[1], c.g, kTolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[2], c.b, kTolerance) << what << " at " << x << "," << y;
  }
  // Keeps the frame in the build folder and compares it with its reference picture.
  void CompareWithReference(const char* name) {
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
  static int Handle(int shader, const char* name) {
    return int(RValue_AsReal(&static_cast<const RValue&>(Call("shader_get_uniform", {Real(shader), Str(name)}))));
  }
};

uint8_t Unit(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Uniforms set by handle reach the vertex stage only (the pixel stage's tint of the same name stays
// zero), arrays land one register per element, and each quad keeps the values set before it.
TEST_F(ShadersGL, UserShaderWithUniforms) {
  Load({Shader("sh_tint", kTintVS, kTintPS)});
  Clear({0, 0, 0});
  Call("shader_set", {Real(0)});
  const int tint = Handle(0, "tint"), levels = Handle(0, "levels");
  ASSERT_GE(tint, 0);
  ASSERT_GE(levels, 0);
  Call("shader_set_uniform_f", {Real(tint), Real(1), Real(0.5), Real(0.25), Real(1)});
  Quad(0, 0, 32, 32, 0xFFFFFFFFu);
  Call("shader_set_uniform_f", {Real(tint), Real(0), Real(1), Real(0), Real(1)});
  Quad(32, 0, 64, 32, 0xFF8080FFu);  // (255, 128, 128) x (0, 1, 0)
  Call("shader_set_uniform_f_array", {Real(levels), Array({0.0, 0.0, 0.5})});
  Quad(0, 32, 64, 64, 0xFF0000FFu);  // red x (0, 1, 0) + (0, 0, 0.5)
  Call("shader_reset", {Real(0)});
  Quad(48, 48, 64, 64, 0xFFFFFFFFu);  // the built-in pipeline again
  Read();
  ExpectAt("tint (1, 0.5, 0.25)", 16, 16, {255, 128, 64});
  ExpectAt("tint (0, 1, 0)", 48, 16, {0, 128, 0});
  ExpectAt("levels add blue", 16, 48, {0, 0, 128});
  ExpectAt("no shader", 56, 56, {255, 255, 255});
  CompareWithReference("shader_uniforms");
  EXPECT_TRUE(Errors().empty());
}

// The same row-major matrix given to a type-0 shader (row vector x M) and a type-1 shader (M x
// column vector) puts both quads where the matrix says, because type 1 receives it transposed.
TEST_F(ShadersGL, TypeOneMatricesAreTransposed) {
  Load({Shader("sh_rows", kRowVS, kPassPS, 0), Shader("sh_columns", kColumnVS, kPassPS, 1)});
  Clear({0, 0, 0});
  // Pixels to clip space, shifted right by 16 pixels: x' = (x + 16) / 32 - 1, y' = 1 - y / 32.
  const std::vector<double> m = {1.0 / 32, 0, 0, 0, 0, -1.0 / 32, 0, 0, 0, 0, 1, 0, -0.5, 1, 0, 1};
  Call("shader_set", {Real(0)});
  Call("shader_set_uniform_matrix_array", {Real(Handle(0, "M")), Array(m)});
  Quad(0, 0, 16, 16, 0xFF0000FFu);  // lands at 16..32
  Call("shader_set", {Real(1)});
  Call("shader_set_uniform_matrix_array", {Real(Handle(1, "M")), Array(m)});
  Quad(0, 32, 16, 48, 0xFF00FF00u);  // lands at 16..32 too
  Call("shader_reset", {Real(0)});
  Read();
  ExpectAt("type 0", 24, 8, {255, 0, 0});
  ExpectAt("type 0 not at its untransformed place", 8, 8, {0, 0, 0});
  ExpectAt("type 1", 24, 40, {0, 255, 0});
  ExpectAt("type 1 not at its untransformed place", 8, 40, {0, 0, 0});
}

// A cube corner lit by a directional light, a point light and the ambient colour: the user shader
// reading vx_Lights_* draws the frame the built-in lit pipeline draws. The mesh is a frozen script
// vertex buffer drawn straight from its device buffer.
TEST_F(ShadersGL, LitMeshThroughUserShaderMatchesBuiltinPipeline) {
  Load({Shader("sh_lit", kLitVS, kPassPS)});
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_NORMAL);
  VertexFormat_Add(VFA_COLOUR);
  VertexFormat_Add(VFA_TEXTCOORD);
  uint32_t fmtId = 0;
  ASSERT_EQ(VertexFormat_End(&fmtId), nullptr);
  RValue fmt;
  fmt.v64 = int64_t((uint64_t(kRefTagVertexFormat) << 32) | fmtId);
  fmt.kind = VALUE_REF;
  const RValue vb = Call("vertex_create_buffer");
  Call("vertex_begin", {vb, fmt});
  // Three faces of a unit cube around the origin (front -z, top -y, right +x), two triangles each.
  struct Face {
    float n[3], a[3], u[3], v[3];
    uint32_t colour;
  } faces[] = {
      {{0, 0, -1}, {-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, 0xFFFFFF},
      {{0, -1, 0}, {-1, -1, -1}, {2, 0, 0}, {0, 0, 2}, 0x80FF80},
      {{1, 0, 0}, {1, -1, -1}, {0, 0, 2}, {0, 2, 0}, 0xFFC040},
  };
  for (const Face& f : faces) {
    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
      Call("vertex_position_3d", {vb, Real(f.a[0] + c[0] * f.u[0] + c[1] * f.v[0]),
                                  Real(f.a[1] + c[0] * f.u[1] + c[1] * f.v[1]), Real(f.a[2] + c[0] * f.u[2] + c[1] * f.v[2])});
      Call("vertex_normal", {vb, Real(f.n[0]), Real(f.n[1]), Real(f.n[2])});
      Call("vertex_colour", {vb, Real(f.colour), Real(1)});
      Call("vertex_texcoord", {vb, Real(c[0]), Real(c[1])});
    }
  }
  Call("vertex_end", {vb});
  Call("vertex_freeze", {vb});
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  Call("draw_light_define_direction", {Real(0), Real(-0.3), Real(0.8), Real(0.5), Real(0xC0C0C0)});
  Call("draw_light_enable", {Real(0), Real(1)});
  Call("draw_light_define_point", {Real(1), Real(44), Real(20), Real(-30), Real(60), Real(0x0000A0)});
  Call("draw_light_enable", {Real(1), Real(1)});
  Call("draw_light_define_ambient", {Real(0x302010)});
  Call("draw_set_lighting", {Real(1)});

  auto frame = [&](bool user) {
    Clear({20, 20, 20});
    Call("matrix_set", {Real(2), Array({14, 5, 0, 0, -5, 14, 6, 0, 3, -6, 14, 0, 32, 32, 0, 1})});
    if (user) Call("shader_set", {Real(0)});
    Call("vertex_submit", {vb, Real(4), Real(-1)});
    Call("shader_reset", {Real(0)});
    Read();
    return px;
  };
  const std::vector<uint8_t> builtin = frame(false);
  const std::vector<uint8_t> shader = frame(true);
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  int bad = 0, lit = 0;
  for (size_t i = 0; i < builtin.size(); i += 4)
    for (int ch = 0; ch < 3; ++ch) {
      bad += std::abs(int(builtin[i + ch]) - int(shader[i + ch])) > kTolerance;
      lit += ch == 0 && builtin[i] != 20;
    }
  EXPECT_EQ(bad, 0);
  EXPECT_GT(lit, 200);  // the mesh covers a good part of the frame
  TestPng_Write(std::string(KZ_TEST_BINARY_DIR) + "/shader_lit_user.png", W, H, shader);
  TestPng_Write(std::string(KZ_TEST_BINARY_DIR) + "/shader_lit_builtin.png", W, H, builtin);
}

// One frame per gpu_set_blendmode mode: a quad of colour (240, 160, 40) and alpha 200 over grey
// 128, with the factors and equation the mode's table gives.
TEST_F(ShadersGL, OneFramePerBlendMode) {
  const double s[3] = {240 / 255.0, 160 / 255.0, 40 / 255.0}, a = 200 / 255.0, d = 128 / 255.0;
  for (int mode = 0; mode <= 5; ++mode) {
    Clear({128, 128, 128});
    Call("gpu_set_blendmode", {Real(mode)});
    Quad(0, 0, 64, 64, 0xC828A0F0u);
    Read();
    Call("gpu_set_blendmode", {Real(0)});
    VertexBuilder_Flush();
    Rgb want{};
    int* out[3] = {&want.r, &want.g, &want.b};
    for (int ch = 0; ch < 3; ++ch) {
      double v = 0;
      switch (mode) {
        case 0: v = s[ch] * a + d * (1 - a); break;          // source alpha, inverse source alpha
        case 1: v = s[ch] * a + d; break;                    // source alpha, one
        case 2: v = s[ch] * a + d * (1 - s[ch]); break;      // source alpha, inverse source colour
        case 3: v = d * (1 - s[ch]); break;                  // zero, inverse source colour
        case 4: v = std::min(s[ch], d); break;               // one, one, minimum
        case 5: v = s[ch] * a - d; break;                    // source alpha, one, subtract
      }
      *out[ch] = Unit(v);
    }
    const std::string what = "blend mode " + std::to_string(mode);
    ExpectAt(what.c_str(), 32, 32, want);
  }
}

// A stencil mask drawn with colour writes off, then a quad over everything that passes only where
// the stencil equals the reference.
TEST_F(ShadersGL, StencilTestThroughBuiltins) {
  Clear({0, 0, 0});
  Call("gpu_set_stencil_enable", {Real(1)});
  Call("gpu_set_stencil_ref", {Real(5)});
  Call("gpu_set_stencil_func", {Real(8)});  // always
  Call("gpu_set_stencil_pass", {Real(3)});  // replace
  Call("gpu_set_colorwriteenable", {Real(0), Real(0), Real(0), Real(0)});
  Quad(16, 16, 48, 48, 0xFFFFFFFFu);
  Call("gpu_set_colorwriteenable", {Array({1, 1, 1, 1})});
  Call("gpu_set_stencil_pass", {Real(1)});
  Call("gpu_set_stencil_func", {Real(3)});  // equal
  Quad(0, 0, 64, 64, 0xFF00FF00u);
  Call("gpu_set_stencil_enable", {Real(0)});
  Read();
  ExpectAt("inside the mask", 32, 32, {0, 255, 0});
  ExpectAt("outside the mask", 4, 4, {0, 0, 0});
  ExpectAt("outside the mask", 60, 40, {0, 0, 0});
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
