// The tint-black uniform of skeleton drawing: with a current shader that declares
// "vx_SpineTintBlackColour", each slot uploads its dark colour times the draw colour with the draw
// alpha (a slot without a dark colour uploads black); a shader without it gets nothing. And the
// vertex format of the bounds lines with and without a shader.
#include <cstring>
#include <memory>

#include "ShaderFixture.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "tools/datawin/ShaderGlsl.h"

using namespace shadertest;

namespace {

const char kAtlas[] = "\npage.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                      "a\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
// Slot "dark" has a dark colour; slot "plain", drawn after it, has none.
const char kJson[] = R"({"bones": [{"name": "root"}],
  "slots": [{"name": "dark", "bone": "root", "attachment": "a", "dark": "ff8000"},
            {"name": "plain", "bone": "root", "attachment": "a"}],
  "skins": [{"name": "default", "attachments": {"dark": {"a": {"width": 8, "height": 8}},
                                                "plain": {"a": {"width": 8, "height": 8}}}}]})";

const char* kVertex = R"(
uniform mat4 vx_Matrices[5];
in vec3 in_Position;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; }
)";
const char* kPixelWithTint = R"(
uniform vec4 vx_SpineTintBlackColour;
out vec4 o;
void main() { o = vx_SpineTintBlackColour; }
)";
const char* kPixelPlain = R"(
out vec4 o;
void main() { o = vec4(1.0); }
)";

class SkeletonTintTest : public ShaderTest {
 protected:
  void TearDown() override {
    Shader_SetPending(nullptr);
    Shader_Flush();
    ShaderTest::TearDown();
  }
  int32_t Program(const char* pixel) {
    std::vector<uint8_t> vs, ps;
    std::string error;
    EXPECT_TRUE(kztools::Glsl_BuildBlob(kVertex, true, vs, error)) << error;
    EXPECT_TRUE(kztools::Glsl_BuildBlob(pixel, false, ps, error)) << error;
    return ShaderProgram_Create(vs.data(), vs.size(), ps.data(), ps.size());
  }
  std::unique_ptr<CSkeletonSprite> Load() {
    Skeleton_Init();
    std::vector<uint8_t> b(kJson, kJson + std::strlen(kJson));
    Skeleton_Scramble(b.data(), b.size());
    std::vector<uint8_t> a(kAtlas, kAtlas + std::strlen(kAtlas));
    Skeleton_Scramble(a.data(), a.size());
    b.insert(b.end(), a.begin(), a.end());
    auto s = std::make_unique<CSkeletonSprite>();
    EXPECT_TRUE(s->LoadFromData(b.data(), uint32_t(b.size()), uint32_t(std::strlen(kJson)), uint32_t(a.size()), 0, 16,
                                16, &entry))
        << CSkeletonSprite::LastError();
    return s;
  }
  TexturePageEntry entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 9999};  // its page never resolves
};

TEST_F(SkeletonTintTest, DarkColourTimesDrawColourPerSlot) {
  auto s = Load();
  ShaderRecord tinted;
  tinted.program = Program(kPixelWithTint);
  ASSERT_GE(tinted.program, 0);
  Shader_SetPending(&tinted);
  Shader_Flush();
  CSkeletonInstance st(s.get());
  st.Pose(0, 10, 10, 1, 1, 0, nullptr, nullptr);

  // The dark slot alone: (1, 128/255, 0) times the draw colour 0x80FFFF (r 1, g 1, b 128/255).
  st.skeleton->FindSlot("plain")->SetAttachment(nullptr);
  s->DrawSkeleton(*st.skeleton, 0x80FFFF, 0.5f, 0, 10, 10);
  const float* t = Skeleton_LastTintBlack();
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t[0], 1);
  EXPECT_FLOAT_EQ(t[1], 128.f / 255.f);
  EXPECT_FLOAT_EQ(t[2], 0);
  EXPECT_FLOAT_EQ(t[3], 0.5f);
  // The value reached the program's uniform.
  ShaderProgram* p = Shader_GetProgram(&tinted);
  const int h = p->FindUniform("vx_SpineTintBlackColour");
  ASSERT_GE(h, 0);
  float shadow[4];
  std::memcpy(shadow, p->uniforms[size_t(h)].data, sizeof shadow);
  EXPECT_FLOAT_EQ(shadow[1], 128.f / 255.f);
  EXPECT_FLOAT_EQ(shadow[3], 0.5f);

  // Both slots: the plain one, drawn last, leaves black with the alpha.
  st.skeleton->SetSlotsToSetupPose();
  s->DrawSkeleton(*st.skeleton, 0xFFFFFF, 0.25f, 0, 10, 10);
  t = Skeleton_LastTintBlack();
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t[0], 0);
  EXPECT_FLOAT_EQ(t[1], 0);
  EXPECT_FLOAT_EQ(t[3], 0.25f);

  // A shader without the uniform: nothing to upload.
  ShaderRecord plain;
  plain.program = Program(kPixelPlain);
  ASSERT_GE(plain.program, 0);
  Shader_SetPending(&plain);
  Shader_Flush();
  s->DrawSkeleton(*st.skeleton, 0xFFFFFF, 1, 0, 10, 10);
  EXPECT_EQ(Skeleton_LastTintBlack(), nullptr);
}

}  // namespace

namespace {

// The bounds lines follow the vertex format of the drawing path: with a shader set, textured
// vertices on the white texture exactly at the box corners (no primitive offset), so that the
// shader's texture-coordinate input is fed; without one, plain line primitives.
TEST_F(SkeletonTintTest, BoundsLinesWithAShaderSetAreTexturedVertices) {
  kzskel::CSkeletonBounds b;
  b.minX = 10, b.minY = 20, b.maxX = 30, b.maxY = 40;
  const uint32_t previousColour = GR_Draw_Get_Color();
  GR_Draw_Set_Color(0x00FF00);
  ShaderRecord plain;
  plain.program = Program(kPixelPlain);
  ASSERT_GE(plain.program, 0);
  Shader_SetPending(&plain);
  Shader_Flush();
  dev->ClearDraws();
  CSkeletonSprite::DrawBounds(b);
  VertexBuilder_Flush();
  std::vector<VertexPosColourTex> v;
  for (const GpuNullDrawRecord& d : dev->Draws()) {
    EXPECT_EQ(d.topology, EGpuTopology::LineList);
    ASSERT_EQ(d.stride, sizeof(VertexPosColourTex));
    const size_t at = v.size();
    v.resize(at + d.vertexCount);
    std::memcpy(v.data() + at, static_cast<CGpuNullBuffer*>(d.vertexBuffer)->Bytes().data() + d.offset +
                                   size_t(d.startVertex) * sizeof(VertexPosColourTex),
                d.vertexCount * sizeof(VertexPosColourTex));
  }
  ASSERT_EQ(v.size(), 8u);  // the box: four lines
  EXPECT_FLOAT_EQ(v[0].x, 10);
  EXPECT_FLOAT_EQ(v[0].y, 20);
  EXPECT_FLOAT_EQ(v[1].x, 10);
  EXPECT_FLOAT_EQ(v[1].y, 40);
  EXPECT_FLOAT_EQ(v[3].x, 30);
  EXPECT_EQ(v[0].u, 0);
  EXPECT_EQ(v[0].v, 0);
  EXPECT_EQ(v[0].colour & 0xFFFFFF, 0x00FF00u);

  Shader_SetPending(nullptr);
  Shader_Flush();
  dev->ClearDraws();
  CSkeletonSprite::DrawBounds(b);
  VertexBuilder_Flush();
  ASSERT_FALSE(dev->Draws().empty());
  for (const GpuNullDrawRecord& d : dev->Draws()) EXPECT_NE(d.stride, sizeof(VertexPosColourTex));
  GR_Draw_Set_Color(previousColour);
}

}  // namespace
