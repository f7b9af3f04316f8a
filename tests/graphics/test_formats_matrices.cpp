// Vertex formats, the matrix functions and stack, the transform block, the render-target stack
// and the frame functions on the null device.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/GraphicsFixture.h"
#include "runner/graphics/Matrix.h"

namespace {

using Formats = NullGraphicsTest;
using Frames = NullGraphicsTest;

TEST_F(Formats, LayoutMasksAndSemanticIndices) {
  uint32_t id = 0;
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_COLOUR);
  VertexFormat_Add(VFA_TEXTCOORD);
  VertexFormat_Add(VFA_TEXTCOORD);
  ASSERT_EQ(VertexFormat_AddCustom(4, 5), nullptr);  // blend weight reaches shaders as TEXCOORD
  ASSERT_EQ(VertexFormat_End(&id), nullptr);
  EXPECT_EQ(id & 0xFF000000u, 0x1000000u);
  VertexFormat* f = VertexFormat_Find(id);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->elements[1].offset, 12u);
  EXPECT_EQ(f->elements[2].offset, 16u);
  EXPECT_EQ(f->stride, 48u);
  EXPECT_EQ(f->fullMask, 31u);
  EXPECT_EQ(f->usageMask, 22u);
  ASSERT_EQ(f->inputElements.size(), 5u);
  EXPECT_STREQ(f->inputElements[3].semantic, "TEXCOORD");
  EXPECT_EQ(f->inputElements[3].semanticIndex, 1u);
  EXPECT_EQ(f->inputElements[4].semanticIndex, 2u);
  EXPECT_EQ(f->inputElements[1].format, EGpuFormat::RGBA8);

  uint32_t id2 = 0;
  VertexFormat_Begin();
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_COLOUR);
  VertexFormat_Add(VFA_NORMAL);
  VertexFormat_Add(VFA_TEXTCOORD);
  VertexFormat_End(&id2);
  EXPECT_EQ(VertexFormat_Find(id2)->usageMask, 30u);
  EXPECT_FALSE(VertexFormat_Find(id2)->Equals(*VertexFormat_Find(id)));
  // Deleted ids are not given out again.
  VertexFormat_Delete(id2);
  EXPECT_EQ(VertexFormat_Find(id2), nullptr);
  uint32_t id3 = 0;
  VertexFormat_Begin();
  VertexFormat_Add(VFA_POSITION);
  VertexFormat_End(&id3);
  EXPECT_NE(id3, id2);
  EXPECT_EQ(VertexFormat_GetStride(id3), 8u);
  EXPECT_EQ(VertexFormat_GetStride(id2), 0u);
}

TEST_F(Formats, BuilderErrors) {
  uint32_t id = 0;
  EXPECT_STREQ(VertexFormat_Add(VFA_NORMAL), "vertex_format_add_normal(): haven't started a new format.");
  EXPECT_STREQ(VertexFormat_End(&id), "vertex_format_end(): Can't end format, you haven't started one yet.");
  EXPECT_STREQ(VertexFormat_AddCustom(7, 1), "vertex_format_add_custom(): illegal types");
  EXPECT_STREQ(VertexFormat_AddCustom(1, 15), "vertex_format_add_custom(): illegal usage");
  EXPECT_NE(VertexFormat_AddCustom(1, 1), nullptr);  // no format being built: refused, no memory touched
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  EXPECT_STREQ(VertexFormat_Begin(), "vertex_format_begin(): Can't start a new format, still creating another one.");
  for (int i = 0; i < 32; ++i) ASSERT_EQ(VertexFormat_Add(VFA_POSITION), nullptr) << i;
  EXPECT_STREQ(VertexFormat_Add(VFA_POSITION), "vertex_format_add_position(): Too many elements");
  EXPECT_STREQ(VertexFormat_Add(VFA_COLOUR), "vertex_format_add_colour(): Too many elements");
  ASSERT_EQ(VertexFormat_End(&id), nullptr);
  EXPECT_STREQ(VertexFormat_End(&id), "vertex_format_end(): Can't end format, you haven't started one yet.");
}

void ExpectMatrix(const Matrix4x4& m, const float (&e)[16]) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], e[i], 1e-5f) << "element " << i;
}

TEST(Matrices, BuildersAndProducts) {
  Matrix4x4 m;
  Matrix_Build(&m, 10, 20, 30, 0, 0, 0, 1, 1, 1);
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
  Matrix_Build(&m, 0, 0, 0, 0, 0, 90, 1, 1, 1);
  EXPECT_NEAR(m.m[0], 0, 1e-6f);
  EXPECT_NEAR(m.m[1], -1, 1e-6f);
  EXPECT_NEAR(m.m[4], 1, 1e-6f);
  EXPECT_NEAR(m.m[5], 0, 1e-6f);
  Matrix4x4 t, r, ab;
  Matrix_Build(&t, 1, 2, 3, 0, 0, 0, 1, 1, 1);
  const float origin[4] = {0, 0, 0, 1};
  float out[4];
  Matrix_TransformVec4(&t, origin, out);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], 2);
  EXPECT_FLOAT_EQ(out[2], 3);
  // a x b applies a first: translate then rotate differs from rotate then translate.
  Matrix_BuildRotationZ(&r, 90);
  Matrix_Multiply(&ab, &t, &r);
  float p[4] = {1, 0, 0, 1}, viaAB[4], step[4], viaSteps[4];
  Matrix_TransformVec4(&ab, p, viaAB);
  Matrix_TransformVec4(&t, p, step);
  Matrix_TransformVec4(&r, step, viaSteps);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(viaAB[i], viaSteps[i], 1e-5f);
  Matrix_MultiplyInto(&t, &t, &r);  // may alias the left operand
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(t.m[i], ab.m[i], 1e-6f);
  Matrix_BuildOrtho(&m, 0, 100, 1, 10);
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Matrix_BuildPerspectiveFov(&m, 60 * kDegToRad, 1, 1, 100);
  EXPECT_NEAR(m.m[5], 1.0f / std::tan(30 * kDegToRad), 1e-5f);
  EXPECT_EQ(m.m[11], 1.0f);
  EXPECT_EQ(m.m[15], 0.0f);
  Matrix4x4 inv = ab;
  ASSERT_TRUE(Matrix_Invert(&inv));
  Matrix4x4 id;
  Matrix_Multiply(&id, &ab, &inv);
  ExpectMatrix(id, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Matrix4x4 singular{};
  Matrix4x4 before = singular;
  EXPECT_FALSE(Matrix_Invert(&singular));
  EXPECT_EQ(memcmp(&singular, &before, sizeof before), 0);
  const float from[3] = {0, 0, -10}, to[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  Matrix_BuildLookAt(&m, from, to, up);
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});
}

TEST(Matrices, ScriptStack) {
  CMatrixStack s;
  EXPECT_TRUE(s.IsEmpty());
  Matrix4x4 t;
  Matrix_Build(&t, 5, 0, 0, 0, 0, 0, 1, 1, 1);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(s.Push(i == 0 ? &t : nullptr)) << i;
  EXPECT_FALSE(s.Push(nullptr));
  EXPECT_EQ(s.TopIndex(), 50);
  EXPECT_EQ(s.Top().m[12], 5.0f);
  for (int i = 0; i < 60; ++i) s.Pop();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Top().m[12], 0.0f);
  // M x top: the pushed matrix applies before those below it.
  Matrix4x4 r;
  Matrix_BuildRotationZ(&r, 90);
  s.Push(&r);
  s.Push(&t);
  float p[4] = {0, 0, 0, 1}, out[4];
  Matrix_TransformVec4(&s.Top(), p, out);  // translate (5,0) then rotate
  EXPECT_NEAR(out[0], 0, 1e-5f);
  EXPECT_NEAR(out[1], -5, 1e-5f);
}

// The product of two row-major matrices for row vectors (a applied first), computed here in double
// precision rather than by the code under test.
Matrix4x4 Product(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a.m[r * 4 + k]) * double(b.m[k * 4 + c]);
      out.m[r * 4 + c] = float(sum);
    }
  return out;
}

TEST_F(Frames, TransformBlockDerivesItsProducts) {
  Matrix4x4 w, p;
  Matrix_Build(&w, 1, 2, 3, 0, 0, 30, 2, 2, 2);
  const Matrix4x4 view = *Graphics_GetMatrixPointer(MATRIX_VIEW);
  const Matrix4x4 proj = *Graphics_GetMatrixPointer(MATRIX_PROJECTION);
  Graphics_SetMatrix(MATRIX_WORLD, w);
  EXPECT_EQ(memcmp(Graphics_GetMatrixPointer(MATRIX_VIEW), &view, sizeof view), 0);
  const Matrix4x4 wv = Product(w, view);
  Matrix4x4 wvp = Product(wv, proj);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(Graphics_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION)->m[i], wvp.m[i], 1e-4f);
  Matrix_BuildPerspective(&p, 100, 100, 1, 1000);
  Graphics_SetMatrices(nullptr, nullptr, &p);
  wvp = Product(wv, p);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(Graphics_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION)->m[i], wvp.m[i], 1e-4f);
  EXPECT_NE(StateManager_GetDirtyFlags() & SM_DIRTY_MATRICES, 0u);
}

TEST_F(Frames, ViewAreaCullRectAndFrustum) {
  Graphics_SetViewArea(100, 50, 320, 240, 0.0005f);
  float c[4];
  Graphics_GetCullRect(c);
  EXPECT_FLOAT_EQ(c[0], 100 - 0.999f);
  EXPECT_FLOAT_EQ(c[3], 50 + 240 + 0.999f);
  // A room point maps through view x projection to clip space with y pointing down the screen.
  float p[4] = {100, 50, 0, 1}, out[4];
  Matrix_TransformVec4(Graphics_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION), p, out);
  EXPECT_NEAR(out[0] / out[3], -1, 1e-4f);
  EXPECT_NEAR(out[1] / out[3], 1, 1e-4f);
  const float* planes = Graphics_GetFrustum();
  // The left plane: a point inside has a positive distance, one left of the area a negative one.
  EXPECT_GT(planes[0] * 200 + planes[1] * 100 + planes[3], 0);
  EXPECT_LT(planes[0] * 50 + planes[1] * 100 + planes[3], 0);
  Graphics_SetCullRect(0, 0, 100, 50, 90);
  Graphics_GetCullRect(c);
  EXPECT_NEAR(c[0], 25, 1e-3f);
  EXPECT_NEAR(c[1], -25, 1e-3f);
  // Recovering the area from the matrices gives it back.
  Graphics_SetViewArea(10, 20, 300, 200, 0);
  Graphics_SetViewAreaFromMatrices(*Graphics_GetMatrixPointer(MATRIX_VIEW), *Graphics_GetMatrixPointer(MATRIX_PROJECTION),
                                   nullptr, nullptr);
  float va[5];
  Graphics_GetViewArea(va);
  EXPECT_NEAR(va[0], 10, 1e-2f);
  EXPECT_NEAR(va[1], 20, 1e-2f);
  EXPECT_NEAR(va[2], 300, 1e-2f);
  EXPECT_NEAR(va[3], 200, 1e-2f);
}

// Sphere culling answers as the full transform through the world matrix does, whether the world
// matrix is the identity (kept between calls) or not, and after it changes; a point with an
// infinite coordinate goes through the full transform too (its products with 0 are not 0), and
// the planes follow a change of the view (a moved and a turned one).
TEST_F(Frames, SphereCullingFollowsTheWorldMatrix) {
  auto full = [](float x, float y, float z, float radius) {
    const float* m = Graphics_GetMatrixPointer(MATRIX_WORLD)->m;
    float s2 = 0;
    for (int c = 0; c < 3; ++c) s2 = std::max(s2, m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]);
    const float r = std::sqrt(s2) * radius;
    const float px = x * m[0] + y * m[4] + z * m[8] + m[12], py = x * m[1] + y * m[5] + z * m[9] + m[13],
                pz = x * m[2] + y * m[6] + z * m[10] + m[14];
    const float* f = Graphics_GetFrustum();
    for (int p = 0; p < 6; ++p, f += 4)
      if (f[0] * px + f[1] * py + f[2] * pz + f[3] < -r) return false;
    return true;
  };
  Matrix4x4 id, moved;
  Matrix_Identity(&id);
  Matrix_Build(&moved, -200, 30, 0, 0, 0, 45, 2, 2, 1);
  const float inf = INFINITY;
  const float nan = NAN;
  const float points[][3] = {{10, 10, 0}, {-30, 10, 0}, {-5, 100, 0}, {330, 250, 0}, {400, 120, 0},
                             {160, -31, 0}, {inf, 10, 0}, {10, -inf, 0}, {160, 120, 2e6f}, {nan, 10, 0}};
  const float areas[][5] = {{0, 0, 320, 240, 0}, {-100, 50, 200, 100, 0}, {0, 0, 320, 240, 30}};
  int seen = 0, unseen = 0;
  for (const auto& a : areas) {
    Graphics_SetViewArea(a[0], a[1], a[2], a[3], a[4]);
    for (const Matrix4x4* w : {&id, &moved, &id}) {
      Graphics_SetMatrix(MATRIX_WORLD, *w);
      for (const auto& p : points)
        for (float radius : {0.0f, 20.0f, 40.0f}) {
          const bool expect = full(p[0], p[1], p[2], radius);
          (expect ? seen : unseen) += 1;
          EXPECT_EQ(Graphics_SphereInFrustum(p[0], p[1], p[2], radius), expect)
              << p[0] << "," << p[1] << "," << p[2] << " r " << radius << (w == &id ? " identity" : " moved")
              << " view " << a[0] << "," << a[1] << " angle " << a[4];
        }
    }
  }
  EXPECT_GT(seen, 0);
  EXPECT_GT(unseen, 0);
  Graphics_SetMatrix(MATRIX_WORLD, id);
}

TEST_F(Frames, RenderTargetStack) {
  GPUTexture* surf = Graphics_CreateTexture(32, 32, 0, GPUTEX_KIND_RENDER_TARGET, 6);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(PushRenderTarget()) << i;
  EXPECT_FALSE(PushRenderTarget());
  EXPECT_EQ(Graphics_GetRenderTargetLevel(), 8);
  for (int i = 0; i < 8; ++i) RestoreRenderTarget();
  EXPECT_EQ(Graphics_GetRenderTargetLevel(), 0);
  PushRenderTarget();
  ASSERT_TRUE(SetRenderTarget(0, surf, nullptr));
  EXPECT_EQ(Graphics_GetRenderTarget(4), surf);  // the colour texture stands in the depth slot
  EXPECT_NE(dev->BoundTarget(0), nullptr);
  EXPECT_EQ(dev->BoundDepth(), nullptr);           // ...but yields no depth view
  EXPECT_FALSE(SetRenderTarget(4, surf, nullptr));
  // A bound target cannot be sampled nor freed.
  Graphics_SetTexture(1, surf);
  EXPECT_TRUE(Logged("Trying to set texture that is also bound as depth buffer - bailing...\n"));
  EXPECT_EQ(Graphics_GetStageBinding(1), nullptr);
  EXPECT_FALSE(Graphics_FreeTexture(surf));
  EXPECT_TRUE(Logged("ERR:Cannot free this surface - call surface_reset_target before calling surface_free\n"));
  RestoreRenderTarget();
  Graphics_SetTexture(1, surf);
  EXPECT_EQ(Graphics_GetStageBinding(1), surf);
  const uint64_t swaps = Graphics_GetTextureSwaps();
  Graphics_SetTexture(1, surf);
  EXPECT_EQ(Graphics_GetTextureSwaps(), swaps);  // same texture on the same stage: nothing
  EXPECT_TRUE(Graphics_FreeTexture(surf));
  EXPECT_EQ(Graphics_GetStageBinding(1), nullptr);
}

TEST_F(Frames, FrameDrawsIntoTheScreenTargetAndPresentsIt) {
  ASSERT_NE(Graphics_GetScreenTarget(), nullptr);
  ASSERT_NE(Graphics_GetWhiteTexture(), nullptr);
  EXPECT_EQ(Graphics_GetScreenTarget()->width, 64);
  Mark();
  ASSERT_TRUE(Start_Frame());
  EXPECT_EQ(Graphics_GetRenderTarget(0), Graphics_GetScreenTarget());
  EXPECT_TRUE(Start_Frame());  // a second start does nothing
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  ASSERT_TRUE(End_Frame(true));
  EXPECT_FALSE(Graphics_InFrame());
  EXPECT_EQ(Calls(EGpuCall::Present), 1u);
  ASSERT_EQ(dev->Draws().size(), 2u);  // the frame's batch, then the blit strip
  EXPECT_EQ(dev->Draws()[1].topology, EGpuTopology::TriangleStrip);
  EXPECT_EQ(dev->Draws()[1].stride, 24u);
  // The frame of a display reset is drawn but not presented.
  Graphics_SetResizeCountdown(1);
  Start_Frame();
  End_Frame(true);
  EXPECT_EQ(Calls(EGpuCall::Present), 1u);
  Graphics_SetResizeCountdown(0);
}

TEST_F(Frames, FullAndPartialClears) {
  Start_Frame();
  Mark();
  Graphics_SetViewport(0, 0, 64, 48);
  Graphics_Clear(0xFF0000FF, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH);
  EXPECT_EQ(Calls(EGpuCall::ClearRenderTarget), 1u);
  EXPECT_EQ(Calls(EGpuCall::Draw), 0u);
  EXPECT_EQ(Graphics_GetLastClearColour(), 0xFF0000FFu);
  Mark();
  Graphics_SetViewport(8, 8, 16, 16);
  Graphics_Clear(0xFF00FF00, 1.0f, 3, CLEAR_COLOUR | CLEAR_STENCIL);
  EXPECT_EQ(Calls(EGpuCall::ClearRenderTarget), 0u);
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].topology, EGpuTopology::TriangleStrip);
  EXPECT_EQ(dev->Draws()[0].stride, 16u);
  EXPECT_TRUE(dev->LastDepthStencilDesc().stencilEnable);
  EXPECT_EQ(dev->LastDepthStencilDesc().front.passOp, EGpuStencilOp::Replace);
  EXPECT_EQ(dev->LastStencilRef(), 3u);
  // Depth only: the colour mask is off for the quad.
  Mark();
  Graphics_Clear(0, 0.5f, 0, CLEAR_DEPTH);
  EXPECT_EQ(dev->LastBlendDesc().writeMask, 0);
  // Afterwards the ordinary states come back.
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->LastBlendDesc().writeMask, 15);
  EXPECT_FALSE(dev->LastDepthStencilDesc().stencilEnable);
  // A user shader stays set and the matrices are as before; the quad itself used the colour
  // pipeline.
  struct FakeShader : IUserShaderPipeline {
    int BaseTextureStage() const override { return 0; }
    IGpuInputLayout* Bind(IGpuContext*, uint32_t) override {
      ++binds;
      return nullptr;
    }
    void SetMatrices(const Matrix4x4*) override {}
    int binds = 0;
  } shader;
  Graphics_SetCurrentShader(&shader);
  Matrix4x4 world;
  Matrix_Build(&world, 3, 4, 5, 0, 0, 10, 1, 1, 1);
  Graphics_SetMatrix(MATRIX_WORLD, world);
  Mark();
  shader.binds = 0;
  Graphics_Clear(0xFFFFFFFF, 1.0f, 0, CLEAR_COLOUR);
  EXPECT_EQ(Calls(EGpuCall::Draw), 1u);
  EXPECT_EQ(shader.binds, 0);
  EXPECT_EQ(Graphics_GetCurrentShader(), &shader);
  EXPECT_EQ(memcmp(Graphics_GetMatrixPointer(MATRIX_WORLD), &world, sizeof world), 0);
  Graphics_SetCurrentShader(nullptr);
  End_Frame(false);
}

}  // namespace
