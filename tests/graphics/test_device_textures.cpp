// Device lifetime, failure reports, antialiasing and GPU texture device objects on the null
// device.
#include <cstring>

#include "graphics/GraphicsFixture.h"

namespace {

using Device = NullGraphicsTest;

TEST_F(Device, FailedCallsAreReportedOnceWithCallAndFile) {
  Mark();
  dev->FailNext(EGpuCall::CreateBlendState);
  g_RenderStateManager.SetState(RS_SRCBLEND, 2);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  ASSERT_EQ(CapturedDebug().size(), 1u);
  const std::string& m = CapturedDebug()[0];
  EXPECT_EQ(m.rfind("MSG:GPU function failed: result: 0x80004005\n\nCall: GR_D3D_Device->CreateBlendState at line ", 0), 0u)
      << m;
  EXPECT_NE(m.find(" in file /StateManager.cpp"), std::string::npos) << m;
  EXPECT_EQ(Calls(EGpuCall::Draw), 1u);  // the draw goes on with the device default
  // The blend description stays dirty-free: the next change rebuilds it.
  g_RenderStateManager.SetState(RS_SRCBLEND, 5);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::CreateBlendState), 2u);
  // A removed device is reported once (to the console when the reason is the removal itself),
  // then nothing more.
  CapturedDebug().clear();
  Graphics_CheckResult(GPU_E_DEVICE_REMOVED, "g_SwapChain->Present", "a/b/c.cpp", 7);
  Graphics_CheckResult(GPU_E_FAIL, "x", "y", 1);
  EXPECT_TRUE(CapturedDebug().size() == 1u && CapturedDebug()[0].find("\nDevice lost - reason: 0x0\n") != std::string::npos &&
              CapturedDebug()[0].rfind("MSG:", 0) == 0)
      << (CapturedDebug().empty() ? "" : CapturedDebug()[0]);
  Graphics_CheckResult(GPU_OK, "x", "y", 1);
}

TEST_F(Device, RecoveryRebuildsEverythingAndShutdownLeaksNothing) {
  GPUTexture* tex = Graphics_CreateTexture(4, 4, 0, 0, 6);
  Graphics_SetTexture(0, tex);
  VertexBuilder_Alloc(PR_TRIANGLELIST, tex, 24, 3);
  VertexBuilder_Flush();
  Graphics_SetTexture(0, nullptr);
  Graphics_RecoverDevice();
  dev = NullDevice();
  ASSERT_NE(Graphics_GetScreenTarget(), nullptr);
  ASSERT_NE(Graphics_GetScreenTarget()->resources, nullptr);
  EXPECT_EQ(tex->resources, nullptr);  // made again when next used
  dev->SetKeepDraws(true);
  VertexBuilder_Alloc(PR_TRIANGLELIST, tex, 24, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->Draws().size(), 1u);
  EXPECT_NE(tex->resources, nullptr);
  Graphics_FreeTexture(tex);
  Graphics_Shutdown();
  EXPECT_EQ(CGpuNullDevice::TotalLiveObjects(), 0);
  EXPECT_EQ(GR_D3D_Device, nullptr);
  // Without a device the frame functions refuse and nothing draws.
  EXPECT_FALSE(Start_Frame());
  EXPECT_FALSE(End_Frame(true));
  Matrix4x4 m;
  Matrix_Identity(&m);
  Graphics_SetMatrix(MATRIX_WORLD, m);
  Graphics_Clear(0, 1, 0, CLEAR_COLOUR);
  ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));  // for the fixture's tear-down
  dev = NullDevice();
}

// A back buffer that is the window's framebuffer is the screen target itself: a frame's draws go
// there and no copy is drawn before present; a resize moves the screen target to the new back
// buffer; antialiasing keeps a target of its own (and the copy). Nothing borrowed is released twice
// or leaked.
TEST_F(Device, ScreenTargetIsTheWindowsBackBufferWhenItCanBe) {
  auto frameDraws = [this] {
    dev->ClearDraws();
    Start_Frame();
    VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
    End_Frame(true);
    return dev->Draws().size();
  };
  EXPECT_FALSE(Graphics_ScreenIsBackBuffer());
  EXPECT_EQ(frameDraws(), 2u);  // the draw, then the screen copied to the back buffer
  dev->SetBackBufferIsWindow(true);
  Graphics_RecreateScreenTarget();
  ASSERT_TRUE(Graphics_ScreenIsBackBuffer());
  EXPECT_EQ(Graphics_GetScreenTarget()->resources->texture, dev->GetBackBuffer());
  EXPECT_EQ(frameDraws(), 1u);
  Graphics_CreateSwapChain(nullptr, 80, 60, 0);
  ASSERT_TRUE(Graphics_ScreenIsBackBuffer());
  EXPECT_EQ(Graphics_GetScreenTarget()->resources->texture, dev->GetBackBuffer());
  EXPECT_EQ(Graphics_GetScreenTarget()->width, 80);
  EXPECT_EQ(frameDraws(), 1u);
  Graphics_SetAntialias(4);
  Graphics_RecreateScreenTarget();
  EXPECT_FALSE(Graphics_ScreenIsBackBuffer());
  EXPECT_EQ(frameDraws(), 2u);
  Graphics_SetAntialias(0);
  Graphics_RecreateScreenTarget();
  EXPECT_TRUE(Graphics_ScreenIsBackBuffer());
  Graphics_Shutdown();
  EXPECT_EQ(CGpuNullDevice::TotalLiveObjects(), 0);
  ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));  // for the fixture's tear-down
  dev = NullDevice();
}

TEST_F(Device, AntialiasLevelNeedsASupportedBit) {
  EXPECT_EQ(Graphics_GetMultisampleMask(), 0x1Eu);
  Graphics_SetAntialias(4);
  EXPECT_EQ(Graphics_GetAntialias(), 4);
  Graphics_SetAntialias(3);  // shares bit 2 with the mask
  EXPECT_EQ(Graphics_GetAntialias(), 3);
  Graphics_SetAntialias(1);
  EXPECT_EQ(Graphics_GetAntialias(), 0);
  Graphics_SetAntialias(32);
  EXPECT_EQ(Graphics_GetAntialias(), 0);
}

TEST_F(Device, MultisampledTargetsResolveBeforeSampling) {
  Graphics_SetAntialias(4);
  GPUTexture* surf = Graphics_CreateTexture(16, 16, 0, GPUTEX_KIND_RENDER_TARGET, 6);
  Mark();
  PushRenderTarget();
  SetRenderTarget(0, surf, nullptr);
  ASSERT_NE(surf->resources, nullptr);
  EXPECT_NE(surf->resources->multisampled, nullptr);
  EXPECT_EQ(surf->sampleCount, 4);
  EXPECT_NE(surf->resources->flags & GPURES_RESOLVE_PENDING, 0u);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  RestoreRenderTarget();
  VertexBuilder_Alloc(PR_TRIANGLELIST, surf, 24, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Resolve), 1u);
  EXPECT_EQ(surf->resources->flags & GPURES_RESOLVE_PENDING, 0u);
  VertexBuilder_Alloc(PR_TRIANGLELIST, surf, 24, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Resolve), 1u);  // nothing drawn into it since
  Graphics_SetTexture(0, nullptr);
  Graphics_FreeTexture(surf);
  Graphics_SetAntialias(0);
}

TEST_F(Device, OversizedTexturesShowTheMessageAndDrawWhite) {
  GPUTexture* big = Graphics_CreateTexture(20000, 10, 0, GPUTEX_KIND_RENDER_TARGET, 6);
  Mark();
  CapturedDebug().clear();
  VertexBuilder_Alloc(PR_TRIANGLELIST, big, 24, 3);
  VertexBuilder_Flush();
  EXPECT_TRUE(Logged("MSG:Attempting to create a texture of size 20000 x 10 in SetupD3DTexture, this is bigger than the "
                     "maximum allowable dimension (16384)\n"));
  EXPECT_EQ(big->resources, nullptr);
  EXPECT_EQ(Graphics_GetStageBinding(0), nullptr);
  EXPECT_EQ(Calls(EGpuCall::Draw), 1u);
  Graphics_FreeTexture(big);
}

TEST_F(Device, MipChainsAreBuiltForRgbaTexturesWhenAsked) {
  GPUTexture* t = Graphics_CreateTexture(8, 4, 0, GPUTEX_KIND_WANTS_MIPS, 6);
  memset(t->cpuCopy, 0x80, 8 * 4 * 4);
  Graphics_EnsureDeviceTexture(t, true, 2, nullptr, 0, 0);
  ASSERT_NE(t->resources, nullptr);
  EXPECT_EQ(t->resources->desc.mipLevels, 4u);  // 8x4, 4x2, 2x1, 1x1
  EXPECT_NE(t->flags & GPUTEX_HAS_MIPS, 0u);
  EXPECT_NE(t->resources->flags & GPURES_MIPS_GENERATED, 0u);
  // Mip mode 0 asks for no chain: the device objects are made again without one.
  Graphics_EnsureDeviceTexture(t, true, 0, nullptr, 0, 0);
  Graphics_FreeTexture(t);
  GPUTexture* u = Graphics_CreateTexture(8, 4, 0, 0, 6);
  Graphics_EnsureDeviceTexture(u, true, 2, nullptr, 0, 0);
  EXPECT_EQ(u->resources->desc.mipLevels, 1u);
  Graphics_FreeTexture(u);
}


// Flushing or freeing a texture submits what was already drawn with it instead of dropping it.
TEST_F(Device, FlushedAndFreedTexturesKeepEarlierDraws) {
  GPUTexture* t = Graphics_CreateTexture(4, 4, 0, 0, 6);
  memset(t->cpuCopy, 0xFF, 4 * 4 * 4);
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, t, 24, 3);
  Graphics_FlushTexture(t);
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(t->resources, nullptr);
  VertexBuilder_Alloc(PR_TRIANGLELIST, t, 24, 3);
  ASSERT_TRUE(Graphics_FreeTexture(t));
  EXPECT_EQ(dev->Draws().size(), 2u);
  // Nothing refers to the freed texture afterwards.
  EXPECT_EQ(Graphics_GetStageBinding(0), nullptr);
  EXPECT_EQ(g_RenderStateManager.GetStageTexture(0), nullptr);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->Draws().size(), 2u);
}

// A stage that sampled a flushed texture binds it afresh, with new device objects, when it is next
// drawn.
TEST_F(Device, FlushedTexturesAreRemadeWhenNextDrawn) {
  GPUTexture* t = Graphics_CreateTexture(4, 4, 0, 0, 6);
  memset(t->cpuCopy, 0xFF, 4 * 4 * 4);
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, t, 24, 3);
  VertexBuilder_Flush();
  ASSERT_EQ(Graphics_GetStageBinding(0), t);
  Graphics_FlushTexture(t);
  EXPECT_EQ(Graphics_GetStageBinding(0), nullptr);
  VertexBuilder_Alloc(PR_TRIANGLELIST, t, 24, 3);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 2u);
  ASSERT_NE(t->resources, nullptr);
  EXPECT_EQ(dev->Draws()[1].view0, t->resources->view);
  EXPECT_EQ(Graphics_GetStageBinding(0), t);
  Graphics_FreeTexture(t);
}

}  // namespace
