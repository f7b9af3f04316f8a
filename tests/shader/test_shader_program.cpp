// Shader programs on the null device: names with the underscore and sampler prefixes, the uniform
// writing rules (plain copies cut to the uniform, arrays at 16-byte steps with their too-little and
// too-much texts, type-1 matrices transposed), one upload per dirty buffer, input layouts that do
// not match, the creation results -1 and -2, and device loss.
#include "ShaderFixture.h"
#include "tools/datawin/ShaderGlsl.h"

using namespace shadertest;

namespace {

std::vector<uint8_t> Blob(const char* src, bool vertex) {
  std::vector<uint8_t> b;
  std::string error;
  EXPECT_TRUE(kztools::Glsl_BuildBlob(src, vertex, b, error)) << error;
  return b;
}

const char* kVS = R"(
uniform mat4 vx_Matrices[5];
uniform vec4 tint;
in vec3 in_Position;
in vec4 in_Colour;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4] * tint.x; }
)";
const char* kPS = R"(
uniform vec2 pair;
uniform float after;
uniform float arr[4];
uniform float next;
uniform mat4 m4;
uniform mat3 m3;
uniform vec4 tint;
uniform sampler2D vx_BaseTexture;
out vec4 o;
void main() { o = vec4(pair, after, arr[0] + next) + m4[0] + vec4(m3[0], 0.0) + tint; }
)";

class ProgramTest : public ShaderTest {
 protected:
  ShaderProgram* Make(bool type1 = false) {
    const auto vs = Blob(kVS, true), ps = Blob(kPS, false);
    const int index = ShaderProgram_Create(vs.data(), vs.size(), ps.data(), ps.size());
    EXPECT_GE(index, 0);
    ShaderProgram* p = ShaderProgram_Get(index);
    if (p) p->transposeMatrices = type1;
    return p;
  }
};

TEST_F(ProgramTest, PrefixedNamesAndRegisters) {
  GpuShaderBlobInfo vs, ps;
  vs.code = ps.code = "void main() {}";
  vs.buffers = {{"b", 0, 16}};
  vs.variables = {{"_tint", 0, 0, 16, 1, 4, 1, 0}};
  ps.samplers = {{"other", 1}, {"sampler__tex", 3}};
  const auto vb = GpuShaderBlob_Build(vs), pb = GpuShaderBlob_Build(ps);
  ShaderProgram* p = ShaderProgram_Get(ShaderProgram_Create(vb.data(), vb.size(), pb.data(), pb.size()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->FindUniform("tint"), 0);
  EXPECT_EQ(p->FindUniform("_tint"), 0);
  EXPECT_EQ(p->FindUniform("int"), -1);
  EXPECT_EQ(p->FindSamplerRegister("tex"), 3);  // the register, not the table position (1)
  EXPECT_EQ(p->FindSamplerRegister("other"), 1);
  EXPECT_EQ(p->FindSamplerRegister("nope"), -1);
}

TEST_F(ProgramTest, UniformWriteRules) {
  ShaderProgram* p = Make();
  ASSERT_NE(p, nullptr);
  const int pair = p->FindUniform("pair"), after = p->FindUniform("after"), arr = p->FindUniform("arr");
  const int next = p->FindUniform("next");
  const float three[3] = {1, 2, 3};
  p->SetUniform(pair, three, 12);  // the uniform's 8 bytes only
  EXPECT_EQ(Floats(p, pair, 2), (std::vector<float>{1, 2}));
  EXPECT_EQ(Floats(p, after, 1), (std::vector<float>{0}));

  const float four[4] = {5, 6, 7, 8};
  p->SetUniform(arr, four, 16);
  const float* a = reinterpret_cast<const float*>(p->uniforms[size_t(arr)].data);
  EXPECT_EQ((std::vector<float>{a[0], a[4], a[8], a[12]}), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(a[1], 0.0f);

  p->SetUniform(arr, four, 0);
  EXPECT_TRUE(Logged("Trying to set too little data for shader uniform arr...\n"));
  float twenty[20];
  for (int i = 0; i < 20; ++i) twenty[i] = 100.0f + float(i);
  p->SetUniform(arr, twenty, 80);
  EXPECT_TRUE(Logged("Trying to set too much data for shader uniform arr...\n"));
  EXPECT_EQ(a[0], 5.0f);                            // nothing written by either
  EXPECT_EQ(Floats(p, next, 1), (std::vector<float>{0}));  // and nothing past the array
}

TEST_F(ProgramTest, MatricesTransposedForTypeOneOnly) {
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = float(i);
  ShaderProgram* plain = Make(false);
  ShaderProgram* type1 = Make(true);
  const int h = plain->FindUniform("m4");
  plain->SetUniform(h, m, 64);
  type1->SetUniform(h, m, 64);
  const std::vector<float> given(m, m + 16);
  EXPECT_EQ(Floats(plain, h, 16), given);
  std::vector<float> transposed(16);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) transposed[size_t(r * 4 + c)] = m[c * 4 + r];
  EXPECT_EQ(Floats(type1, h, 16), transposed);
  // A 3x3 takes nine floats, each row padded to a register.
  const int h3 = type1->FindUniform("m3");
  const float n[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  type1->SetUniform(h3, n, 36);
  EXPECT_EQ(Floats(type1, h3, 12), (std::vector<float>{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0}));
}

// Packed blobs end a 3x3 after 44 bytes and a 2x2 after 24, with the next variable in the last
// row's spare floats: the matrix is still written whole, and that variable is left alone.
TEST_F(ProgramTest, PackedSquareMatricesKeepTheirNeighbour) {
  GpuShaderBlobInfo vs, ps;
  vs.code = ps.code = "void main() {}";
  ps.buffers = {{"b", 0, 80}};
  ps.variables = {{"m3", 0, 0, 44, kShaderClassMatrix, 3, 3, 0},
                  {"after3", 0, 44, 4, 0, 1, 1, 0},
                  {"m2", 0, 48, 24, kShaderClassMatrix, 2, 2, 0},
                  {"after2", 0, 72, 4, 0, 1, 1, 0}};
  const auto vb = GpuShaderBlob_Build(vs), pb = GpuShaderBlob_Build(ps);
  ShaderProgram* p = ShaderProgram_Get(ShaderProgram_Create(vb.data(), vb.size(), pb.data(), pb.size()));
  ASSERT_NE(p, nullptr);
  p->transposeMatrices = true;
  const float mark = -1;
  p->SetUniform(p->FindUniform("after3"), &mark, 4);
  p->SetUniform(p->FindUniform("after2"), &mark, 4);
  const float n3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, n2[4] = {1, 2, 3, 4};
  p->SetUniform(p->FindUniform("m3"), n3, sizeof n3);
  p->SetUniform(p->FindUniform("m2"), n2, sizeof n2);
  EXPECT_EQ(Floats(p, p->FindUniform("m3"), 11), (std::vector<float>{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9}));
  EXPECT_EQ(Floats(p, p->FindUniform("after3"), 1)[0], -1.0f);
  EXPECT_EQ(Floats(p, p->FindUniform("m2"), 6), (std::vector<float>{1, 3, 0, 0, 2, 4}));
  EXPECT_EQ(Floats(p, p->FindUniform("after2"), 1)[0], -1.0f);
}

TEST_F(ProgramTest, DirtyBuffersUploadOncePerChange) {
  ShaderProgram* p = Make();
  Mark();
  Graphics_SetCurrentShader(p);
  auto draw = [] {
    auto* v = static_cast<float*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3));
    memset(v, 0, 48);
    VertexBuilder_Flush();
  };
  draw();  // both stages' buffers are new: each sent once
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 2u);
  draw();
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 2u);
  const float t[4] = {1, 1, 1, 1};
  p->SetUniform(p->FindUniform("tint"), t, 16);  // the vertex stage's tint
  draw();
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 3u);
  EXPECT_EQ(dev->Draws().size(), 3u);
  Graphics_SetCurrentShader(nullptr);
}

TEST_F(ProgramTest, LayoutMismatchReportedOnceAndNotDrawn) {
  ShaderProgram* p = Make();
  Mark();
  Graphics_SetCurrentShader(p);
  // A custom format with position only: the shader's colour input is not fed.
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  ASSERT_EQ(VertexFormat_Add(VFA_POSITION_3D), nullptr);
  uint32_t id = 0;
  ASSERT_EQ(VertexFormat_End(&id), nullptr);
  for (int k = 0; k < 2; ++k) {
    memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, id, 3), 0, 36);
    VertexBuilder_Flush();
  }
  int messages = 0;
  for (const auto& l : CapturedDebug())
    messages += l == "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n";
  EXPECT_EQ(messages, 1);
  EXPECT_TRUE(Logged("Draw failed due to invalid input layout\n"));
  EXPECT_EQ(dev->Draws().size(), 0u);
  Graphics_SetCurrentShader(nullptr);
}

TEST_F(ProgramTest, CreationFailuresAndDeviceLoss) {
  const auto vs = Blob(kVS, true), ps = Blob(kPS, false);
  const std::vector<uint8_t> bad(20, 0xFF);
  const int64_t live = dev->LiveObjects();
  EXPECT_EQ(ShaderProgram_Create(bad.data(), bad.size(), ps.data(), ps.size()), -1);
  EXPECT_EQ(ShaderProgram_Create(vs.data(), vs.size(), bad.data(), bad.size()), -2);
  dev->FailNext(EGpuCall::CreatePixelShader);
  EXPECT_EQ(ShaderProgram_Create(vs.data(), vs.size(), ps.data(), ps.size()), -2);
  // Constant buffers beyond what a device offers (register 13, 64 KiB) make the stage unusable.
  GpuShaderBlobInfo big;
  big.code = "void main() {}";
  big.buffers = {{"huge", 0, 65537}};
  const auto hb = GpuShaderBlob_Build(big);
  EXPECT_EQ(ShaderProgram_Create(hb.data(), hb.size(), ps.data(), ps.size()), -1);
  big.buffers = {{"far", 14, 16}};
  const auto fb = GpuShaderBlob_Build(big);
  EXPECT_EQ(ShaderProgram_Create(vs.data(), vs.size(), fb.data(), fb.size()), -2);
  EXPECT_EQ(ShaderProgram_Count(), 0);
  EXPECT_EQ(dev->LiveObjects(), live);  // a failed creation keeps nothing

  ShaderProgram* p = Make();
  const int tint = p->FindUniform("tint");
  const float t[4] = {1, 2, 3, 4};
  p->SetUniform(tint, t, 16);
  ShaderProgram_ReleaseAll();
  EXPECT_EQ(p->vs, nullptr);
  EXPECT_TRUE(p->uniforms.empty());
  ShaderProgram_RecreateAll();
  EXPECT_NE(p->vs, nullptr);
  EXPECT_EQ(p->FindUniform("tint"), tint);  // handles survive, and so do the values
  EXPECT_EQ(Floats(p, tint, 4), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_TRUE(p->buffers[0].dirty);
}

}  // namespace
