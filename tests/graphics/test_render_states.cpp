// The render-state manager, its GPU state stack, and the state-object cache it feeds, observed on
// the null device: which device objects get made, and when.
#include <cstring>

#include "graphics/GraphicsFixture.h"

namespace {

using RenderStates = NullGraphicsTest;

TEST_F(RenderStates, DirtyBitFollowsTheAppliedValue) {
  Mark();
  RenderStateManager& rsm = g_RenderStateManager;
  rsm.SetState(RS_ALPHABLENDENABLE, 0);
  EXPECT_EQ(rsm.RenderDirtyMask(), uint64_t(1) << 12);
  EXPECT_NE(rsm.Pending(), 0u);
  rsm.SetState(RS_ALPHABLENDENABLE, 1);
  EXPECT_EQ(rsm.RenderDirtyMask(), 0u);
  EXPECT_EQ(rsm.Pending(), 0u);
  // Drawing now makes no state object at all.
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Draw), 1u);
  EXPECT_EQ(Calls(EGpuCall::CreateBlendState), 0u);
  EXPECT_EQ(Calls(EGpuCall::CreateDepthStencilState), 0u);
  EXPECT_EQ(Calls(EGpuCall::CreateRasterizerState), 0u);

  // Stage 7, state 9 is sampler index 79: bit 15 of the second word, and only that bit.
  rsm.SetSamplerState(7, SS_MIPENABLE, 0);
  EXPECT_EQ(rsm.SamplerDirtyMask(0), 0u);
  EXPECT_EQ(rsm.SamplerDirtyMask(1), uint64_t(1) << 15);
  EXPECT_EQ(rsm.Pending(), 1u);
  rsm.SetSamplerState(7, SS_MIPENABLE, 2);
  EXPECT_EQ(rsm.SamplerDirtyMask(1), 0u);
  EXPECT_EQ(rsm.Pending(), 0u);
  // Out of range is ignored and reads 0.
  rsm.SetSamplerState(8, 0, 5);
  EXPECT_EQ(rsm.GetSamplerState(8, 0), 0u);
  EXPECT_EQ(rsm.GetState(38), 0u);
}

TEST_F(RenderStates, StateObjectsAreRebuiltOnlyWhenDirty) {
  Mark();
  g_RenderStateManager.SetState(RS_CULLMODE, 2);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::CreateRasterizerState), 1u);
  EXPECT_EQ(dev->LastRasterizerDesc().cull, EGpuCull::Back);
  EXPECT_TRUE(dev->LastRasterizerDesc().scissor);
  // Same states again: nothing rebuilt, nothing re-uploaded.
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Draw), 2u);
  EXPECT_EQ(Calls(EGpuCall::CreateRasterizerState), 1u);
  EXPECT_EQ(Calls(EGpuCall::CreateBlendState), 0u);
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 0u);
  EXPECT_EQ(StateManager_GetDirtyFlags(), 0u);
  // Only the fog colour: the 32-byte pixel buffer is sent again, no state object is made.
  g_RenderStateManager.SetState(RS_FOGCOLOR, 0x00FF8040);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 1u);
  EXPECT_EQ(Calls(EGpuCall::CreateRasterizerState) + Calls(EGpuCall::CreateBlendState) +
                Calls(EGpuCall::CreateDepthStencilState) + Calls(EGpuCall::CreateSamplerState),
            1u);  // the raster state from above only
  auto* ps = static_cast<CGpuNullBuffer*>(dev->BoundPSConstantBuffer(0));
  ASSERT_NE(ps, nullptr);
  float rgb[3];
  memcpy(rgb, ps->Bytes().data() + 4, 12);
  EXPECT_FLOAT_EQ(rgb[0], 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(rgb[1], 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(rgb[2], 1.0f);
}

// Values outside the maps fall back: blend equation 7 is add, depth comparison 0 always,
// stencil op 0 keep; colour factor 12 is zero; alpha factor 3 becomes source alpha.
TEST_F(RenderStates, StateValuesAreMappedWithFallbacks) {
  RenderStateManager& rsm = g_RenderStateManager;
  rsm.SetState(RS_BLENDOP, 7);
  rsm.SetState(RS_ZFUNC, 0);
  rsm.SetState(RS_STENCILPASS, 0);
  rsm.SetState(RS_SRCBLEND, 12);
  rsm.SetState(RS_SRCBLENDALPHA, 3);
  rsm.SetState(RS_COLORWRITEENABLE, 0x1F);
  rsm.SetState(RS_STENCILMASK, 0x1234);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->LastBlendDesc().colorOp, EGpuBlendOp::Add);
  EXPECT_EQ(dev->LastBlendDesc().srcColor, EGpuBlend::Zero);
  EXPECT_EQ(dev->LastBlendDesc().srcAlpha, EGpuBlend::SrcAlpha);
  EXPECT_EQ(dev->LastBlendDesc().writeMask, 15);
  EXPECT_EQ(dev->LastDepthStencilDesc().depthFunc, EGpuCompare::Always);
  EXPECT_EQ(dev->LastDepthStencilDesc().front.passOp, EGpuStencilOp::Keep);
  EXPECT_EQ(dev->LastDepthStencilDesc().stencilReadMask, 0x34);
}

TEST_F(RenderStates, SamplerObjectsFollowTheBoundTexture) {
  GPUTexture* tex = Graphics_CreateTexture(4, 4, 0, 0, 6);
  Mark();
  // No texture on stage 3: the change reaches the description but no sampler is made.
  g_RenderStateManager.SetSamplerState(3, SS_MIPFILTER, 2);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::CreateSamplerState), 0u);
  // Binding a texture there marks the stage; mip filter 2 gives an anisotropic sampler.
  Graphics_SetTexture(3, tex);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::CreateSamplerState), 1u);
  EXPECT_TRUE(dev->LastSamplerDesc().anisotropic);
  EXPECT_EQ(dev->LastSamplerDesc().maxAnisotropy, 16u);
  EXPECT_EQ(Calls(EGpuCall::SetPSSampler), 4u);  // stages 0 to 3
  Graphics_SetTexture(3, nullptr);
  Graphics_FreeTexture(tex);
}

TEST_F(RenderStates, StackHoldsThirtyOneSets) {
  RenderStateManager& rsm = g_RenderStateManager;
  for (int i = 1; i <= 31; ++i) {
    rsm.SetState(RS_ALPHAREF, uint32_t(i));
    EXPECT_EQ(rsm.PushState(), i);
  }
  EXPECT_FALSE(Logged("GPU state stack has run out of space\n"));
  rsm.SetState(RS_ALPHAREF, 32);
  EXPECT_EQ(rsm.PushState(), 31);
  EXPECT_TRUE(Logged("GPU state stack has run out of space\n"));
  EXPECT_EQ(rsm.PeekPrevState(RS_ALPHAREF), 31u);
  rsm.SetState(RS_ALPHAREF, 99);
  rsm.PopState(false);
  EXPECT_EQ(rsm.GetState(RS_ALPHAREF), 31u);  // the set of the thirty-first push
  EXPECT_EQ(rsm.Depth(), 30);
  while (rsm.Depth() > 0) rsm.PopState(false);
  EXPECT_EQ(rsm.GetState(RS_ALPHAREF), 1u);
  EXPECT_FALSE(Logged("Attempting to drop below bottom of GPU state stack\n"));
  rsm.SetState(RS_ALPHAREF, 50);
  rsm.PopState(false);
  EXPECT_TRUE(Logged("Attempting to drop below bottom of GPU state stack\n"));
  EXPECT_EQ(rsm.GetState(RS_ALPHAREF), 1u);  // entry 0 restored
  EXPECT_EQ(rsm.Depth(), 0);
  EXPECT_EQ(rsm.PeekPrevState(RS_ALPHAREF), 0u);
  EXPECT_TRUE(Logged("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n"));
}

TEST_F(RenderStates, PoppedSetBindsNullForAFreedTexture) {
  GPUTexture* tex = Graphics_CreateTexture(2, 2, 0, 0, 6);
  Graphics_SetTexture(2, tex);
  g_RenderStateManager.PushState();
  Graphics_SetTexture(2, nullptr);
  ASSERT_TRUE(Graphics_FreeTexture(tex));
  GPUTexture* other = Graphics_CreateTexture(2, 2, 0, 0, 6);
  Graphics_SetTexture(2, other);
  g_RenderStateManager.PopState(true);
  EXPECT_EQ(Graphics_GetStageBinding(2), nullptr);
  EXPECT_EQ(g_RenderStateManager.GetStageTexture(2), nullptr);
  Graphics_FreeTexture(other);
}

// Entry 0 is read once more by a pop below the bottom, after the pop that emptied the stack.
TEST_F(RenderStates, PopBelowTheBottomBindsNullForATextureFreedAfterThePop) {
  GPUTexture* tex = Graphics_CreateTexture(2, 2, 0, 0, 6);
  Graphics_SetTexture(2, tex);
  g_RenderStateManager.PushState();
  g_RenderStateManager.PopState(false);
  Graphics_SetTexture(2, nullptr);
  ASSERT_TRUE(Graphics_FreeTexture(tex));
  g_RenderStateManager.PopState(true);
  EXPECT_TRUE(Logged("Attempting to drop below bottom of GPU state stack\n"));
  EXPECT_EQ(Graphics_GetStageBinding(2), nullptr);
  EXPECT_EQ(g_RenderStateManager.GetStageTexture(2), nullptr);
}

TEST_F(RenderStates, DefaultsAndHelpers) {
  RenderStateManager& rsm = g_RenderStateManager;
  rsm.SetDefaults();
  EXPECT_EQ(rsm.GetState(RS_ZFUNC), 4u);
  EXPECT_EQ(rsm.GetState(RS_STENCILWRITEMASK), 0xFFFFFFFFu);
  EXPECT_EQ(rsm.GetState(RS_FOGEND), 0x3F800000u);
  EXPECT_EQ(rsm.GetSamplerState(5, SS_MAXMIP), 0x41800000u);
  EXPECT_EQ(rsm.GetSamplerState(5, SS_MAXANISO), 16u);
  rsm.SetBlendModeKind(3);
  EXPECT_EQ(rsm.GetState(RS_SRCBLEND), 1u);
  EXPECT_EQ(rsm.GetState(RS_DESTBLENDALPHA), 4u);
  rsm.SetBlendModeKind(0);
  EXPECT_EQ(rsm.GetState(RS_DESTBLEND), 6u);
  rsm.SetTexFilterAll(false);
  EXPECT_FALSE(rsm.IsLinearFilter());
  EXPECT_EQ(rsm.GetSamplerState(7, SS_MINFILTER), 0u);
  uint8_t buf[37 * 4];
  EXPECT_EQ(rsm.WriteStates(buf), 37);
  uint32_t zfunc;
  memcpy(&zfunc, buf + (RS_ZFUNC - 1) * 4, 4);
  EXPECT_EQ(zfunc, 4u);
}

TEST_F(RenderStates, UserShaderDrawLeavesBuiltinBuffersMarked) {
  struct FakeShader : IUserShaderPipeline {
    IGpuInputLayout* layout = nullptr;
    int BaseTextureStage() const override { return 1; }
    IGpuInputLayout* Bind(IGpuContext*, uint32_t) override { return layout; }
    void SetMatrices(const Matrix4x4*) override { ++matrixWrites; }
    int matrixWrites = 0;
  } shader;
  IGpuVertexShader* vs = nullptr;
  GpuShaderBlobInfo info;
  info.code = "x";
  info.inputs = {{"POSITION", 0}};
  auto blob = GpuShaderBlob_Build(info);
  ASSERT_EQ(GR_D3D_Device->CreateVertexShader(blob.data(), blob.size(), &vs), GPU_OK);
  GpuInputElement el{"POSITION", 0, EGpuFormat::RGB32F, 0};
  ASSERT_EQ(GR_D3D_Device->CreateInputLayout(&el, 1, vs, &shader.layout), GPU_OK);
  Mark();
  Graphics_SetCurrentShader(&shader);
  Matrix4x4 m;
  Matrix_Identity(&m);
  Graphics_SetMatrix(MATRIX_WORLD, m);
  EXPECT_EQ(shader.matrixWrites, 1);
  GPUTexture* tex = Graphics_CreateTexture(2, 2, 0, 0, 6);
  VertexBuilder_Alloc(PR_TRIANGLELIST, tex, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Draw), 1u);
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 0u);
  EXPECT_EQ(StateManager_GetDirtyFlags(), uint32_t(SM_DIRTY_CONSTANT_BUFFERS));
  EXPECT_EQ(Graphics_GetStageBinding(1), tex);  // the shader's base-texture stage
  Graphics_SetCurrentShader(nullptr);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::UpdateBuffer), 4u);  // matrices, vertex material, lights, pixel material
  EXPECT_EQ(StateManager_GetDirtyFlags(), 0u);
  Graphics_SetTexture(1, nullptr);
  Graphics_FreeTexture(tex);
  shader.layout->Release();
  vs->Release();
}

}  // namespace

namespace {

// The built-in constant buffers' bytes: fog range reciprocal (1.0 for an empty range), alpha
// reference / 255, and the lights split into the directional and point arrays with the neutral
// entry everywhere else.
TEST_F(RenderStates, BuiltinConstantBufferContents) {
  RenderStateManager& rsm = g_RenderStateManager;
  rsm.SetState(RS_FOGENABLE, 1);
  rsm.SetStateFloat(RS_FOGSTART, 10.0f);
  rsm.SetStateFloat(RS_FOGEND, 10.0f);
  rsm.SetState(RS_ALPHATESTENABLE, 1);
  rsm.SetState(RS_ALPHAREF, 51);
  GraphicsLightRecord dir;
  dir.enabled = true;
  dir.kind = 0;
  dir.vector[0] = 0.5f;
  dir.colour[1] = 1.0f;
  StateManager_SetLight(3, dir);
  GraphicsLightRecord off = dir;
  off.enabled = false;
  StateManager_SetLight(4, off);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Flush();
  auto bytes = [](IGpuBuffer* b) { return static_cast<CGpuNullBuffer*>(b)->Bytes(); };
  auto f = [](const std::vector<uint8_t>& b, size_t at) {
    float v;
    memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto i32 = [](const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
  };
  const auto vs = bytes(dev->BoundVSConstantBuffer(1));
  ASSERT_EQ(vs.size(), 16u);
  EXPECT_EQ(i32(vs, 4), 1);
  EXPECT_EQ(f(vs, 8), 10.0f);
  EXPECT_EQ(f(vs, 12), 1.0f);
  const auto ps = bytes(dev->BoundPSConstantBuffer(0));
  ASSERT_EQ(ps.size(), 32u);
  EXPECT_EQ(i32(ps, 16), 1);
  EXPECT_FLOAT_EQ(f(ps, 20), 0.2f);
  const auto lights = bytes(dev->BoundVSConstantBuffer(2));
  ASSERT_EQ(lights.size(), 528u);
  EXPECT_EQ(f(lights, 16 + 3 * 32), 0.5f);       // directional entry 3: its vector
  EXPECT_EQ(f(lights, 16 + 3 * 32 + 20), 1.0f);  // ...and its green
  EXPECT_EQ(f(lights, 272 + 3 * 32 + 4), 1.0f);  // point entry 3 neutral {0, 1, 0, 1, 0...}
  EXPECT_EQ(f(lights, 16 + 4 * 32), 0.0f);       // the disabled light: neutral in both
  EXPECT_EQ(f(lights, 16 + 4 * 32 + 4), 1.0f);
  EXPECT_EQ(f(lights, 16 + 4 * 32 + 20), 0.0f);
}

TEST_F(RenderStates, FrozenBuffersDrawDirectly) {
  GPUVertexBuffer frozen;
  ASSERT_TRUE(frozen.Create(24, 6, 0));
  const uint8_t data[6 * 24] = {7};
  frozen.Update(data, 1000);  // clamped to the buffer's size
  GPUTexture* tex = Graphics_CreateTexture(2, 2, 0, 0, 6);
  Mark();
  const uint64_t batches = VertexBuilder_GetStats().batches;
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_SubmitBuffer(PR_TRIANGLELIST, 6, 0, 24, tex, &frozen);
  ASSERT_EQ(dev->Draws().size(), 2u);  // the open batch first, then the buffer
  EXPECT_EQ(dev->Draws()[1].vertexBuffer, frozen.buffer);
  EXPECT_EQ(dev->Draws()[1].vertexCount, 6u);
  EXPECT_EQ(VertexBuilder_GetStats().batches, batches + 2);
  EXPECT_EQ(Graphics_GetStageBinding(0), tex);
  EXPECT_FALSE(VertexBuilder_CanDrawDirect(PR_TRIANGLEFAN));
  EXPECT_TRUE(VertexBuilder_CanDrawDirect(PR_TRIANGLESTRIP));
  GPUVertexBuffer none;
  VertexBuilder_SubmitBuffer(PR_TRIANGLELIST, 6, 0, 24, tex, &none);
  EXPECT_EQ(dev->Draws().size(), 2u);
  Graphics_SetTexture(0, nullptr);
  Graphics_FreeTexture(tex);
  frozen.Release();
}

}  // namespace
