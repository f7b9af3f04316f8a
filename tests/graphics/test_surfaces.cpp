// Surfaces on the null device: the table (ids, formats, failed creation, resizing), the
// surface-target stack (same-target pushes, the two stack-full texts, stages 1-3, the restored
// view), screenshots at the edges and the application surface after Surface_FreeAll. Pixels are
// checked on the GL device (tests/graphics_gl/test_surfaces_gl.cpp).
#include <memory>

#include "graphics/GraphicsFixture.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"

namespace {

class Surfaces : public NullGraphicsTest {
 protected:
  void TearDown() override {
    while (Surface_GetStackDepth() > 0) Surface_ResetTarget();
    Surface_SetCameraServices(nullptr);
    Surface_SetDepthEnabled(true);
    Surface_FreeAll();
    NullGraphicsTest::TearDown();
  }
  bool HasLine(const std::string& text) const { return Logged(text); }
  static GPUTexture* Colour(int32_t s) { return Texture_GetRecord(Surface_GetTexture(s))->texture; }
};

TEST_F(Surfaces, IdsCountUpAndAreNeverHandedOutTwice) {
  const int32_t a = Surface_Create(8, 8, -1, 6);
  const int32_t b = Surface_Create(4, 2, -1, 6);
  ASSERT_GE(a, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(Surface_GetWidth(b), 4);
  EXPECT_EQ(Surface_GetHeight(b), 2);
  Surface_Free(a, false);
  EXPECT_FALSE(Surface_Exists(a));
  EXPECT_EQ(Surface_GetWidth(a), -1);
  EXPECT_EQ(Surface_Create(8, 8, -1, 6), b + 1);
}

TEST_F(Surfaces, FormatsAndDepthTextures) {
  struct Case {
    uint32_t format;
    const char* name;
    bool valid;
  };
  const Case cases[] = {{6, "surface_rgba8unorm", true},   {9, "surface_r16float", true},
                        {10, "surface_r32float", true},    {11, "surface_rgba4unorm", true},
                        {12, "surface_r8unorm", true},     {13, "surface_rg8unorm", true},
                        {14, "surface_rgba16float", true}, {15, "surface_rgba32float", true},
                        {7, "surface_unknown", false},     {8, "surface_unknown", false},
                        {16, "surface_unknown", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_STREQ(Surface_GetFormatName(c.format), c.name);
    EXPECT_EQ(Surface_IsFormatValid(c.format), c.valid);
    const int32_t before = Surface_Count();
    const int32_t s = Surface_Create(4, 4, -1, c.format);
    EXPECT_EQ(s >= 0, c.valid);
    EXPECT_EQ(Surface_Count(), before + (c.valid ? 1 : 0));
    if (c.valid) {
      EXPECT_EQ(Surface_GetFormat(s), c.format);
      EXPECT_TRUE(Surface_HasDepth(s));
    }
  }
  Surface_SetDepthEnabled(false);
  const int32_t flat = Surface_Create(4, 4, -1, 6);
  EXPECT_FALSE(Surface_HasDepth(flat));
  EXPECT_EQ(Surface_GetDepthTexture(flat), -1);
}

// A refused device texture leaves no record behind, also when a resize re-creates the textures:
// the surface is gone and can be made anew.
TEST_F(Surfaces, FailedCreationAndResizing) {
  const int32_t count = Surface_Count();
  dev->FailNext(EGpuCall::CreateTexture);
  EXPECT_EQ(Surface_Create(8, 8, -1, 6), -1);
  EXPECT_EQ(Surface_Count(), count);
  EXPECT_EQ(Surface_Create(0, 8, -1, 6), -1);

  const int32_t s = Surface_Create(8, 8, -1, 9);
  Surface_SetApplicationSurface(s);
  ASSERT_TRUE(Surface_Resize(s, 16, 4));
  EXPECT_TRUE(Surface_Exists(s));
  EXPECT_EQ(Surface_GetWidth(s), 16);
  EXPECT_EQ(Surface_GetFormat(s), 9u);
  dev->FailNext(EGpuCall::CreateTexture);
  const int32_t surfaces = Surface_Count();
  EXPECT_FALSE(Surface_Resize(s, 32, 32));
  EXPECT_FALSE(Surface_Exists(s));
  EXPECT_EQ(Surface_Count(), surfaces - 1);
  EXPECT_EQ(Surface_GetTexture(s), -1);
  EXPECT_EQ(Surface_GetWidth(s), 1);  // the application surface's stored size after a failure
  EXPECT_FALSE(Surface_Resize(s, 32, 16));
  Surface_SetApplicationSurface(kNoApplicationSurface);
}

TEST_F(Surfaces, SameTargetPushIsPoppedWithoutTouchingTheDevice) {
  const int32_t a = Surface_Create(8, 8, -1, 6);
  Graphics_SetViewport(1, 2, 30, 40);
  ASSERT_TRUE(Surface_SetTarget(0, a, -1));
  Mark();
  ASSERT_TRUE(Surface_SetTarget(0, a, -1));
  EXPECT_EQ(Surface_GetStackDepth(), 2);
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Calls(EGpuCall::SetRenderTargets), 0u);
  EXPECT_EQ(Calls(EGpuCall::SetViewport), 0u);
  EXPECT_EQ(Surface_GetTarget(), a);
  EXPECT_EQ(Surface_GetDepthTarget(), a);
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_GT(Calls(EGpuCall::SetRenderTargets), 0u);
  EXPECT_EQ(Surface_GetTarget(), -1);
  int vp[4];
  Graphics_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
  EXPECT_EQ(vp[0], 1);
  EXPECT_EQ(vp[3], 40);
}

// The device's render-target stack holds 8 pushed levels, the surface stack 17 entries: nesting
// nine different surfaces fails in the device (lower-case text, the entry stays and its pop leaves
// the device alone); nesting one surface 17 times fills the surface stack (upper-case text).
TEST_F(Surfaces, TheTwoStackFullTexts) {
  std::vector<int32_t> s;
  for (int i = 0; i < 9; ++i) s.push_back(Surface_Create(4, 4, -1, 6));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_SetTarget(0, s[size_t(i)], -1));
  EXPECT_FALSE(Surface_SetTarget(0, s[8], -1));
  EXPECT_TRUE(HasLine("ERR:surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
  EXPECT_EQ(Surface_GetStackDepth(), 9);
  EXPECT_EQ(Graphics_GetRenderTargetLevel(), 8);
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Graphics_GetRenderTargetLevel(), 8);
  EXPECT_EQ(Surface_GetTarget(), s[7]);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Graphics_GetRenderTargetLevel(), 0);

  CapturedDebug().clear();
  for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(Surface_SetTarget(0, s[0], -1));
  EXPECT_FALSE(Surface_SetTarget(0, s[0], -1));
  EXPECT_FALSE(Surface_SetTarget(2, s[1], -1));  // full for every stage
  EXPECT_TRUE(HasLine("ERR:Surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
  EXPECT_EQ(Surface_GetStackDepth(), kSurfaceStackSize);
}

TEST_F(Surfaces, StagesOneToThreePushNothingAndThePopRestoresThem) {
  const int32_t a = Surface_Create(8, 8, -1, 6), b = Surface_Create(8, 8, -1, 6);
  ASSERT_TRUE(Surface_SetTarget(0, a, -1));
  ASSERT_TRUE(Surface_SetTarget(1, b, -1));
  EXPECT_EQ(Surface_GetStackDepth(), 1);
  EXPECT_EQ(Surface_GetTargetStage(1), b);
  EXPECT_EQ(Graphics_GetRenderTarget(1), Colour(b));
  EXPECT_TRUE(Surface_IsInUse(b));
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Surface_GetTargetStage(1), -1);
  EXPECT_EQ(Graphics_GetRenderTarget(1), nullptr);
  EXPECT_FALSE(Surface_IsInUse(b));
  for (int32_t stage : {4, -1}) EXPECT_EQ(Surface_GetTargetStage(stage), -1);
  EXPECT_FALSE(Surface_SetTarget(4, a, -1));
  EXPECT_TRUE(HasLine("surface_set_target failing as stage not valid 4 0\n"));
}

// A stage above 0 set with nothing on the stack is unbound when its surface goes, without the
// unbalanced-stack error (the shutdown frees every surface where no script runs).
TEST_F(Surfaces, AStageSetWithAnEmptyStackIsUnboundWhenItsSurfaceGoes) {
  const int32_t a = Surface_Create(8, 8, -1, 6), b = Surface_Create(8, 8, -1, 6);
  ASSERT_TRUE(Surface_SetTarget(1, a, -1));
  ASSERT_TRUE(Surface_SetTarget(2, b, -1));
  EXPECT_EQ(Surface_GetStackDepth(), 0);
  Surface_Free(a, false);
  EXPECT_EQ(Graphics_GetRenderTarget(1), nullptr);
  EXPECT_EQ(Surface_GetTargetStage(1), -1);
  Surface_FreeAll();
  EXPECT_EQ(Graphics_GetRenderTarget(2), nullptr);
  EXPECT_FALSE(HasLine("ERR:Unbalanced surface stack. you are trying to pop a surface that has not been set."));
  // A surface set twice (and left set) goes with the whole stack popped.
  const int32_t c = Surface_Create(8, 8, -1, 6);
  ASSERT_TRUE(Surface_SetTarget(0, c, -1));
  ASSERT_TRUE(Surface_SetTarget(0, c, -1));
  Surface_FreeAll();
  EXPECT_EQ(Surface_GetStackDepth(), 0);
  EXPECT_EQ(Surface_GetTarget(), -1);
}

TEST_F(Surfaces, ScriptErrorsAndSurfacesInUse) {
  const int32_t a = Surface_Create(8, 8, -1, 13), b = Surface_Create(8, 8, -1, 6);
  struct Case {
    bool (*call)(int32_t a, int32_t b);
    const char* text;
  };
  const Case cases[] = {
      {[](int32_t, int32_t) { return Surface_ResetTarget(); },
       "ERR:Unbalanced surface stack. you are trying to pop a surface that has not been set."},
      {[](int32_t, int32_t b) { return Surface_SetTarget(0, b + 100, -1); },
       "ERR:Trying to set a surface target that does not exist."},
      {[](int32_t a, int32_t b) { return Surface_SetTarget(0, a, b + 100); },
       "ERR:Trying to use a depth buffer of a surface target that does not exist."},
      {[](int32_t, int32_t b) { return Surface_DrawPart(b + 100, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1); },
       "ERR:Trying to use non-existing surface."},
  };
  for (const Case& c : cases) {
    CapturedDebug().clear();
    EXPECT_FALSE(c.call(a, b));
    EXPECT_TRUE(HasLine(c.text)) << c.text;
  }
  // A surface saved in a stack entry (not bound now) is in use too, and cannot be resized.
  ASSERT_TRUE(Surface_SetTarget(0, a, -1));
  ASSERT_TRUE(Surface_SetTarget(0, b, -1));
  EXPECT_TRUE(Surface_IsInUse(a));
  EXPECT_FALSE(Surface_Resize(a, 2, 2));
  EXPECT_TRUE(HasLine("ERR:Surface in use via surface_set_target(). It can not be resized until it has been removed "
                      "from the surface stack."));
  EXPECT_EQ(Surface_GetWidth(a), 8);
  Surface_ResetTarget();
  Surface_ResetTarget();
  ASSERT_TRUE(Surface_Resize(a, 2, 2));
  EXPECT_EQ(Surface_GetFormat(a), 13u);
}

TEST_F(Surfaces, ScreenshotsAtTheEdges) {
  const int32_t s = Surface_Create(8, 8, -1, 6), f = Surface_Create(8, 8, -1, 9);
  std::unique_ptr<TBitmap> half(GR_Surface_Screenshot_Part(s, -4, 2, 8, 4));
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->GetWidth(), 8);
  EXPECT_EQ(half->GetHeight(), 4);
  EXPECT_EQ(half->GetFormat(), 7);
  EXPECT_TRUE(HasLine("Trying to grab data from outside surface bounds: x = -4, y = 2, w = 8, h = 4\n"));
  std::unique_ptr<TBitmap> away(GR_Surface_Screenshot_Part(s, 100, 100, 3, 3));
  ASSERT_NE(away, nullptr);
  const uint8_t* p = away->Lock(0, nullptr, nullptr);
  int nonZero = 0;
  for (int i = 0; i < 3 * 3 * 4; ++i) nonZero += p[i] != 0;
  EXPECT_EQ(nonZero, 0);
  EXPECT_EQ(GR_Surface_Screenshot_Part(f, 0, 0, 4, 4), nullptr);
  EXPECT_TRUE(HasLine("GR_Surface_Screenshot_Part - can't add surface with format surface_r16float, must be "
                      "surface_rgba8unorm\n"));
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 4}}) EXPECT_EQ(GR_Surface_Screenshot_Part(s, 0, 0, w, h), nullptr);
  // Rectangles no bitmap can hold: a row of 2.4 GB, and 8 GB in all; nothing is read back for them.
  for (auto [w, h] : {std::pair{600000000, 1}, {40000, 50000}})
    EXPECT_EQ(GR_Surface_Screenshot_Part(s, 0, 0, w, h), nullptr) << w << " x " << h;
}

TEST_F(Surfaces, FreeAllForgetsTheApplicationSurface) {
  const int32_t s = Surface_Create(20, 10, -1, 6);
  Surface_SetApplicationSurface(s);
  Surface_Free(s, false);  // the application surface needs force
  EXPECT_TRUE(Surface_Exists(s));
  Surface_FreeAll();
  EXPECT_EQ(Surface_GetApplicationSurface(), kNoApplicationSurface);
  EXPECT_EQ(Surface_GetApplicationSurface(), int32_t(0xFEEEDEAD));
  EXPECT_EQ(Surface_GetWidth(kNoApplicationSurface), 20);
  EXPECT_FALSE(Surface_Exists(s));
  EXPECT_EQ(Surface_Count(), 0);
  EXPECT_GT(Surface_Create(4, 4, -1, 6), s);
}

// The pop restores what the push saved: the view area without cameras; with cameras the camera
// itself, only its view rectangle once it was destroyed, and both for the default camera.
TEST_F(Surfaces, ThePopRestoresTheViewOrTheCamera) {
  const int32_t s = Surface_Create(16, 8, -1, 6);
  Graphics_SetViewArea(5, 6, 70, 80, 0);
  ASSERT_TRUE(Surface_SetTarget(0, s, -1));
  float va[5];
  Graphics_GetViewArea(va);
  EXPECT_EQ(va[2], 16);
  EXPECT_EQ(va[3], 8);
  ASSERT_TRUE(Surface_ResetTarget());
  Graphics_GetViewArea(va);
  EXPECT_EQ(va[0], 5);
  EXPECT_EQ(va[3], 80);

  struct Log {
    std::vector<int32_t> activated;
    std::vector<float> views;  // x of each view set on the active camera
    int matrices = 0;
    int32_t defaultCamera = -1;
    bool exists = true;
  };
  static Log log;
  SurfaceCameraServices c;
  c.activeCamera = [](float view[5], Matrix4x4*, Matrix4x4*) {
    for (int i = 0; i < 5; ++i) view[i] = float(10 + i);
    return int32_t(7);
  };
  c.cameraExists = [](int32_t id) { return log.exists && id == 7; };
  c.defaultCamera = [] { return log.defaultCamera; };
  c.activate = [](int32_t id, const Matrix4x4&, const Matrix4x4&) { log.activated.push_back(id); };
  c.setActiveView = [](const float v[5]) { log.views.push_back(v[0]); };
  c.setActiveMatrices = [](const Matrix4x4&, const Matrix4x4&) {
    ++log.matrices;
    return true;
  };
  Surface_SetCameraServices(&c);
  struct Case {
    const char* what;
    int32_t defaultCamera;
    bool forget;
    size_t activated, views;
    int matrices;
  };
  const Case cases[] = {{"live camera", -1, false, 1, 0, 0},
                        {"destroyed camera", -1, true, 0, 1, 1},
                        {"default camera", 7, false, 1, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    log = Log();
    log.defaultCamera = k.defaultCamera;
    ASSERT_TRUE(Surface_SetTarget(0, s, -1));
    if (k.forget) Surface_ForgetCamera(7);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(log.activated.size(), k.activated);
    EXPECT_EQ(log.views.size(), k.views);
    if (!log.views.empty()) {
      EXPECT_EQ(log.views[0], 10.0f);
    }
    EXPECT_EQ(log.matrices, k.matrices);
  }
}

}  // namespace
