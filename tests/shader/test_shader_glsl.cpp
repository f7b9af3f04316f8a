// The writer's GLSL reflection: std140 offsets and sizes (with the 16-byte register of each array
// element), registers, samplers, vertex inputs and their locations, the pixel stage's renamed
// blocks, and the texts of sources it refuses. Expected offsets are worked out by hand from the
// std140 rules.
#include <gtest/gtest.h>

#include "host/gpu/GpuShaderBlob.h"
#include "tools/datawin/ShaderGlsl.h"

namespace {

// Round trip: the GLSL is built into a blob and the blob is parsed back, so the tests see what a
// loader would see. Both checks are EXPECTs, which don't stop the test; after a failure the caller
// still gets an info, perhaps an empty one, so callers assert the table sizes before indexing.
GpuShaderBlobInfo Reflect(const char* src, bool vertex) {
  std::vector<uint8_t> blob;
  std::string error;
  EXPECT_TRUE(kztools::Glsl_BuildBlob(src, vertex, blob, error)) << error;
  GpuShaderBlobInfo info;
  EXPECT_TRUE(GpuShaderBlob_Parse(blob.data(), blob.size(), &info, &error)) << error;
  return info;
}

// Linear search by exact name; the first match wins and a miss gives nullptr. The pointer goes
// into info.variables, so it is valid only while that info lives and its vector is unchanged.
const GpuBlobVariable* Var(const GpuShaderBlobInfo& info, const std::string& name) {
  for (const auto& v : info.variables)
    if (v.name == name) return &v;
  return nullptr;
}

TEST(ShaderGlsl, Std140OffsetsSizesAndShapes) {
  const GpuShaderBlobInfo info = Reflect(R"(
uniform float a;          // 0
uniform vec3 b;           // 16 (vec3 aligns to 16)
uniform float c;          // 28 (fills the vec3's last word)
uniform vec2 d;           // 32
uniform float arr[4];     // 48, each element a register: size 3*16+4
uniform mat4 m;           // 112
uniform mat3 n3;          // 176, three padded rows
uniform vec4 v4[2];       // 224
uniform int flag;         // 256
uniform mat4 vx_Matrices[5];  // 272
void main() {}
)",
                                         false);
  // The expected cls is 0 for a scalar (float or int), 1 for a vector and 5 for a matrix. An array
  // keeps the cls, columns and rows of one element, and elements is 0 for a uniform that is not an
  // array.
  struct Row {
    const char* name;
    uint32_t offset, size, cls, columns, rows, elements;
  } rows[] = {
      {"a", 0, 4, 0, 1, 1, 0},       {"b", 16, 12, 1, 3, 1, 0},      {"c", 28, 4, 0, 1, 1, 0},
      {"d", 32, 8, 1, 2, 1, 0},      {"arr", 48, 52, 0, 1, 1, 4},    {"m", 112, 64, 5, 4, 4, 0},
      {"n3", 176, 48, 5, 3, 3, 0},   {"v4", 224, 32, 1, 4, 1, 2},    {"flag", 256, 4, 0, 1, 1, 0},
      {"vx_Matrices", 272, 320, 5, 4, 4, 5},
  };
  ASSERT_EQ(info.buffers.size(), 1u);
  EXPECT_EQ(info.buffers[0].name, "kz_PSGlobals");
  EXPECT_EQ(info.buffers[0].reg, 0u);
  // The last member starts at 272, since flag ends at 260 and a matrix aligns to 16; five matrices
  // of 64 bytes then end at 272 + 320 = 592.
  EXPECT_EQ(info.buffers[0].size, 592u);
  for (const Row& r : rows) {
    const GpuBlobVariable* v = Var(info, r.name);
    // Fatal, because the checks below dereference v.
    ASSERT_NE(v, nullptr) << r.name;
    EXPECT_EQ(v->buffer, 0u) << r.name;
    EXPECT_EQ(v->offset, r.offset) << r.name;
    EXPECT_EQ(v->size, r.size) << r.name;
    EXPECT_EQ(v->cls, r.cls) << r.name;
    EXPECT_EQ(v->columns, r.columns) << r.name;
    EXPECT_EQ(v->rows, r.rows) << r.name;
    EXPECT_EQ(v->elements, r.elements) << r.name;
  }
}

TEST(ShaderGlsl, BlocksSamplersInputsAndPixelRenames) {
  const GpuShaderBlobInfo vs = Reflect(R"(
#version 330 core
uniform float time;
layout(std140) uniform Extra { vec4 e0; float e1; };
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord1;
in vec3 NORMAL;
uniform sampler2D vtex;
void main() { gl_Position = vec4(in_Position, time); }
)",
                                       true);
  ASSERT_EQ(vs.buffers.size(), 2u);
  EXPECT_EQ(vs.buffers[0].name, "kz_VSGlobals");
  EXPECT_EQ(vs.buffers[1].name, "Extra");
  EXPECT_EQ(vs.buffers[1].reg, 1u);
  // e0 takes 16 bytes and e1 ends at 20; the block is rounded up to a whole register, 32.
  EXPECT_EQ(vs.buffers[1].size, 32u);
  EXPECT_EQ(Var(vs, "e1")->buffer, 1u);
  EXPECT_EQ(Var(vs, "e1")->offset, 16u);
  ASSERT_EQ(vs.inputs.size(), 4u);
  // Expected in declaration order. The trailing digit of in_TextureCoord1 becomes the index 1, and
  // NORMAL is accepted without the in_ prefix.
  const char* semantics[] = {"POSITION", "COLOR", "TEXCOORD", "NORMAL"};
  const uint32_t indices[] = {0, 0, 1, 0};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(vs.inputs[k].semantic, semantics[k]);
    EXPECT_EQ(vs.inputs[k].index, indices[k]);
  }
  // Input k is read at location k; the writer's own #version replaces the source's.
  EXPECT_NE(vs.code.find("layout(location = 2) in vec2 in_TextureCoord1;"), std::string::npos);
  EXPECT_EQ(vs.code.find("#version"), 0u);
  // Searching from position 1 skips the directive at the start, so a source #version left in the
  // text would be found here.
  EXPECT_EQ(vs.code.find("#version", 1), std::string::npos);
  ASSERT_EQ(vs.samplers.size(), 1u);
  // Samplers are numbered apart from buffers: register 0 is also expected for a globals block.
  EXPECT_EQ(vs.samplers[0].reg, 0u);

  // Both time and Extra also appear in the vertex source above, and Extra has different members
  // there. GLSL requires same-named uniform blocks of linked stages to match, hence the separate
  // pixel-stage names.
  const GpuShaderBlobInfo ps = Reflect(R"(
uniform float time;
uniform Extra { vec4 e0; } ext;
uniform sampler2D vx_BaseTexture;
uniform sampler2D second;
out vec4 o;
void main() { o = vec4(time) + ext.e0 + texture(second, vec2(0.0)); }
)",
                                       false);
  // The pixel stage's blocks and its globals' members have names of their own on the device;
  // the reflection keeps the script-facing member names.
  ASSERT_EQ(ps.buffers.size(), 2u);
  EXPECT_EQ(ps.buffers[0].name, "kz_PSGlobals");
  EXPECT_EQ(ps.buffers[1].name, "kz_ps_Extra");
  EXPECT_NE(Var(ps, "time"), nullptr);
  // The define renames by preprocessor, so the body can go on saying time.
  EXPECT_NE(ps.code.find("#define time kz_ps_time"), std::string::npos);
  EXPECT_NE(ps.code.find("#define Extra kz_ps_Extra"), std::string::npos);
  EXPECT_EQ(ps.code.find("#define e0"), std::string::npos);  // an instance name scopes its members
  ASSERT_EQ(ps.samplers.size(), 2u);
  EXPECT_EQ(ps.samplers[0].name, "vx_BaseTexture");
  // vx_BaseTexture is never sampled in main but still holds register 0, so numbering follows the
  // declarations, not the use.
  EXPECT_EQ(ps.samplers[1].reg, 1u);
}

TEST(ShaderGlsl, RefusedSources) {
  const struct {
    const char* source;
    bool vertex;
    // Only a part of the expected message, looked up with find.
    const char* text;
  } cases[] = {
      {"in vec3 position_of_thing;\nvoid main() {}", true, "cannot tell its semantic"},
      {"in vec3 in_Position;\nin vec3 POSITION;\nvoid main() {}", true, "a second input of POSITION 0"},
      {"uniform mat2x3 odd;\nvoid main() {}", false, "type mat2x3 is not supported"},
      {"uniform float a[N + 1];\nvoid main() {}", false, "needs a plain number"},
      {"uniform float a[0];\nvoid main() {}", false, "must be 1 to 4096"},
      {"uniform sampler2D s[2];\nvoid main() {}", false, "sampler arrays are not supported"},
      {"void main() { }\n}", false, "unbalanced"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message from an earlier refusal cannot satisfy a later one.
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_FALSE(kztools::Glsl_BuildBlob(c.source, c.vertex, blob, error)) << c.source;
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
  }
}

}  // namespace
