// The vertex batcher on the null device: draws per batch, what breaks a batch, fan expansion,
// ring-buffer use across frames.
#include <cstring>

#include "graphics/GraphicsFixture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/room/Room_View.h"

namespace {

using Batcher = NullGraphicsTest;

struct V24 {
  float u, v;
  uint32_t c;
  float x, y, z;
};
struct V16 {
  float x, y, z;
  uint32_t c;
};

// The staging block grows to the longest batch seen, and a growth in the middle of a batch sends
// what was staged so far: a test that counts the draws of a batch warms the block first, so that it
// does not depend on the tests that ran before it in the same process.
void WarmStaging() {
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 600);
  VertexBuilder_Flush();
}

TEST_F(Batcher, SameTextureTypeAndFormatShareOneDraw) {
  GPUTexture* a = Graphics_CreateTexture(2, 2, 0, 0, 6);
  GPUTexture* b = Graphics_CreateTexture(2, 2, 0, 0, 6);
  WarmStaging();
  Mark();
  auto* p1 = static_cast<uint8_t*>(VertexBuilder_Alloc(PR_TRIANGLELIST, a, 24, 6));
  auto* p2 = static_cast<uint8_t*>(VertexBuilder_Alloc(PR_TRIANGLELIST, a, 24, 6));
  EXPECT_EQ(p2, p1 + 6 * 24);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].vertexCount, 12u);
  EXPECT_EQ(dev->Draws()[0].stride, 24u);
  EXPECT_EQ(dev->Draws()[0].topology, EGpuTopology::TriangleList);
  // Changing only the texture gives a second draw.
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, a, 24, 6);
  VertexBuilder_Alloc(PR_TRIANGLELIST, b, 24, 6);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->Draws().size(), 2u);
  EXPECT_NE(dev->Draws()[0].view0, dev->Draws()[1].view0);
  // So does changing the type, or the format.
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_Alloc(PR_LINELIST, nullptr, 16, 2);
  VertexBuilder_Alloc(PR_LINELIST, nullptr, 24, 2);
  VertexBuilder_Alloc(PR_LINELIST, nullptr, 24, 2);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 3u);
  EXPECT_EQ(dev->Draws()[1].topology, EGpuTopology::LineList);
  EXPECT_EQ(dev->Draws()[2].vertexCount, 4u);
  EXPECT_EQ(VertexBuilder_GetStats().batches >= 3, true);
  Graphics_FreeTexture(a);
  Graphics_FreeTexture(b);
}

// A triangle list made wholly of quads written as textured quads are (top-left, top-right,
// bottom-right, bottom-right, bottom-left, top-left) reaches the device as four vertices a quad in
// one indexed quad draw; the draw record shows the same six-vertex triangles. One group of six
// that is not such a quad, or a count that is not a whole number of quads, keeps the plain list.
TEST_F(Batcher, QuadListsGoAsFourVerticesAQuad) {
  auto quad = [](V24* v, float x, float y, uint32_t c) {
    const V24 tl{0, 0, c, x, y, 1}, tr{1, 0, c + 1, x + 8, y, 1}, br{1, 1, c + 2, x + 8, y + 9, 1},
        bl{0, 1, c + 3, x, y + 9, 1};
    v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
  };
  struct Case {
    const char* what;
    int breakAt;        // the group of six whose last vertex is changed (-1: none)
    uint32_t extra;     // vertices of a lone triangle after the quads
    uint32_t quadDraws;
  } cases[] = {{"three quads", -1, 0, 1}, {"the middle group is no quad", 1, 0, 0}, {"a triangle follows", -1, 3, 0}};
  WarmStaging();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Mark();
    const uint64_t before = VertexBuilder_GetStats().frameVertices;
    std::vector<V24> written;
    for (int q = 0; q < 3; ++q) {
      auto* v = static_cast<V24*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 6));
      quad(v, float(10 * q), float(-5 * q), 0xFF000010u * uint32_t(q + 1));
      if (q == k.breakAt) v[5].x += 1;
      written.insert(written.end(), v, v + 6);
    }
    if (k.extra) {
      auto* v = static_cast<V24*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, k.extra));
      for (uint32_t i = 0; i < k.extra; ++i) v[i] = {0, 0, 0xFFFFFFFF, float(i), 2, 1};
      written.insert(written.end(), v, v + k.extra);
    }
    VertexBuilder_Flush();
    ASSERT_EQ(dev->Draws().size(), 1u);
    EXPECT_EQ(Calls(EGpuCall::Draw), 1u);
    EXPECT_EQ(Calls(EGpuCall::DrawQuads), k.quadDraws);
    const GpuNullDrawRecord& d = dev->Draws()[0];
    EXPECT_EQ(d.quads, k.quadDraws ? 3u : 0u);
    EXPECT_EQ(d.topology, EGpuTopology::TriangleList);
    ASSERT_EQ(d.vertexCount, written.size());
    const auto& bytes = static_cast<CGpuNullBuffer*>(d.vertexBuffer)->Bytes();
    EXPECT_EQ(memcmp(bytes.data() + d.offset + d.startVertex * 24, written.data(), written.size() * 24), 0);
    EXPECT_EQ(VertexBuilder_GetStats().frameVertices - before, written.size());
    if (!k.quadDraws) continue;
    // What the device got: top-left, top-right, bottom-right, bottom-left of each quad.
    const auto& sent = static_cast<CGpuNullBuffer*>(d.quadBuffer)->Bytes();
    for (int q = 0; q < 3; ++q) {
      const int from[4] = {0, 1, 2, 4};
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(memcmp(sent.data() + d.quadOffset + size_t(q * 4 + c) * 24, &written[size_t(q * 6 + from[c])], 24), 0)
            << "quad " << q << " corner " << c;
    }
  }
}

// Quads of the textured-quad drawer are staged as their corners and drawn indexed; a plain triangle
// list of the same texture continues their batch (before or after them) as it always did, and the
// draw shows the same triangles in the same order.
TEST_F(Batcher, StagedQuadsShareTheirBatchWithPlainTriangleLists) {
  GPUTexture* t = Graphics_CreateTexture(2, 2, 0, 0, 6);
  auto addQuad = [t](float x, uint32_t c, std::vector<V24>& out) {
    const float xs[4] = {x, x + 4, x + 4, x}, ys[4] = {1, 1, 7, 7};
    const uint32_t cols[4] = {c, c + 1, c + 2, c + 3};
    Quad_AddCorners(t, xs, ys, 0.25f, 0.5f, 0.75f, 1, cols);
    const float z = g_GraphicsDrawDepth;
    const V24 tl{0.25f, 0.5f, c, x, 1, z}, tr{0.75f, 0.5f, c + 1, x + 4, 1, z}, br{0.75f, 1, c + 2, x + 4, 7, z},
        bl{0.25f, 1, c + 3, x, 7, z};
    out.insert(out.end(), {tl, tr, br, br, bl, tl});
  };
  auto addTriangle = [t](std::vector<V24>& out) {
    auto* v = static_cast<V24*>(VertexBuilder_Alloc(PR_TRIANGLELIST, t, 24, 3));
    for (int i = 0; i < 3; ++i) v[i] = {0, 0, 0xFF0000FFu, float(i * 3), float(i), 0};
    out.insert(out.end(), v, v + 3);
  };
  struct Case {
    const char* order;  // q: a quad, t: a triangle
    uint32_t quadDraws;
  } cases[] = {{"qqq", 1}, {"qqt", 0}, {"tqq", 0}, {"qtq", 0}};
  WarmStaging();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.order);
    Mark();
    std::vector<V24> expected;
    float x = 0;
    for (const char* c = k.order; *c; ++c) {
      if (*c == 'q')
        addQuad(x += 10, 0xFF000100u * uint32_t(c - k.order + 1), expected);
      else
        addTriangle(expected);
    }
    VertexBuilder_Flush();
    ASSERT_EQ(dev->Draws().size(), 1u);
    EXPECT_EQ(Calls(EGpuCall::DrawQuads), k.quadDraws);
    const GpuNullDrawRecord& d = dev->Draws()[0];
    EXPECT_EQ(d.view0 != nullptr, true);
    ASSERT_EQ(d.vertexCount, expected.size());
    const auto& bytes = static_cast<CGpuNullBuffer*>(d.vertexBuffer)->Bytes();
    EXPECT_EQ(memcmp(bytes.data() + d.offset + d.startVertex * 24, expected.data(), expected.size() * 24), 0);
  }
  // Another type or a pending state ends a quad batch.
  Mark();
  std::vector<V24> ignored;
  addQuad(0, 0xFFFFFFFF, ignored);
  VertexBuilder_Alloc(PR_LINELIST, t, 24, 2);
  addQuad(0, 0xFFFFFFFF, ignored);
  g_RenderStateManager.SetState(RS_CULLMODE, 2);
  addQuad(0, 0xFFFFFFFF, ignored);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Draw), 4u);
  EXPECT_EQ(Calls(EGpuCall::DrawQuads), 3u);
  g_RenderStateManager.SetState(RS_CULLMODE, 0);
  VertexBuilder_Flush();
  Graphics_FreeTexture(t);
}

TEST_F(Batcher, StripsAndFansAlwaysEndTheirBatch) {
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLESTRIP, nullptr, 16, 4);
  VertexBuilder_Alloc(PR_TRIANGLESTRIP, nullptr, 16, 4);
  VertexBuilder_Alloc(PR_LINESTRIP, nullptr, 16, 3);
  VertexBuilder_Alloc(PR_LINESTRIP, nullptr, 16, 3);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 4u);
  EXPECT_EQ(dev->Draws()[0].topology, EGpuTopology::TriangleStrip);
  EXPECT_EQ(dev->Draws()[0].vertexCount, 4u);
}

TEST_F(Batcher, FanBecomesTriangleListAndShortFanDrawsNothing) {
  Mark();
  auto* v = static_cast<V16*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, nullptr, 16, 5));
  for (int i = 0; i < 5; ++i) v[i] = {float(i), 0, 0, 0xFFFFFFFF};
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  const GpuNullDrawRecord& d = dev->Draws()[0];
  EXPECT_EQ(d.topology, EGpuTopology::TriangleList);
  ASSERT_EQ(d.vertexCount, 9u);
  auto& bytes = static_cast<CGpuNullBuffer*>(d.vertexBuffer)->Bytes();
  const int expect[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  for (int i = 0; i < 9; ++i) {
    V16 out;
    memcpy(&out, bytes.data() + d.offset + i * 16, 16);
    EXPECT_EQ(out.x, float(expect[i])) << i;
  }
  for (uint32_t n : {0u, 1u, 2u}) {
    Mark();
    VertexBuilder_Alloc(PR_TRIANGLEFAN, nullptr, 16, n);
    VertexBuilder_Flush();
    EXPECT_EQ(Calls(EGpuCall::Draw), 0u) << n;
    EXPECT_EQ(Calls(EGpuCall::Map), 0u) << n;
  }
}

TEST_F(Batcher, PendingStatesEndTheBatchFirst) {
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  g_RenderStateManager.SetState(RS_CULLMODE, 1);
  EXPECT_EQ(Calls(EGpuCall::Draw), 0u);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  EXPECT_EQ(Calls(EGpuCall::Draw), 1u);                     // the earlier vertices went first...
  EXPECT_EQ(Calls(EGpuCall::CreateRasterizerState), 0u);    // ...with the old state
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::Draw), 2u);
  EXPECT_EQ(Calls(EGpuCall::CreateRasterizerState), 1u);
  EXPECT_EQ(dev->LastRasterizerDesc().cull, EGpuCull::Front);
  // A flush without a batch still commits.
  g_RenderStateManager.SetState(RS_CULLMODE, 0);
  VertexBuilder_Flush();
  EXPECT_EQ(g_RenderStateManager.Pending(), 0u);
  EXPECT_EQ(g_RenderStateManager.GetAppliedState(RS_CULLMODE), 0u);
}

TEST_F(Batcher, RingBuffersAppendThenRecycleAcrossFrames) {
  Mark();
  const uint64_t ringBefore = VertexBuilder_GetStats().ringBuffers;
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 300);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->LastMapMode(), EGpuMap::WriteNoOverwrite);  // appended after Mark's draw
  EXPECT_EQ(dev->Draws()[0].offset % 24, 0u);
  // A batch bigger than the minimum size gets a buffer of exactly its size, whole vertices.
  const uint32_t big = 0x90000 / 36 + 10;
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 36, big);
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_GetStats().ringBuffers, ringBefore + 1);
  EXPECT_EQ(dev->LastBufferDesc().size, big * 36);
  EXPECT_EQ(dev->LastBufferDesc().usage, EGpuUsage::Dynamic);
  EXPECT_EQ(dev->LastMapMode(), EGpuMap::WriteDiscard);
  // Next frame: an open batch is dropped, and a full buffer is swapped for one not used in the
  // current frame, from offset 0 with discard.
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
  VertexBuilder_EndFrame();
  Mark();
  EXPECT_EQ(Calls(EGpuCall::Draw), 0u);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 36, big);
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_GetStats().ringBuffers, ringBefore + 1);
  EXPECT_EQ(dev->LastMapMode(), EGpuMap::WriteDiscard);
  EXPECT_EQ(dev->Draws()[0].offset, 0u);
}

// One frame of far more vertices than any screen shows (a big map drawn without culling): the ring
// grows to about 64 MiB and then takes its buffers again from offset 0 with discard, where it kept
// every batch of the frame in a buffer of its own. The draws keep their count.
TEST_F(Batcher, TheRingStopsGrowingWithinAFrame) {
  const uint32_t most = (64u << 20) / VertexBuilder_GetMaxBatchBytes() + 2;
  uint64_t draws = 0;
  uint32_t ringAfter = 0;
  for (int k = 0; k < 400; ++k) {
    Mark();
    VertexBuilder_Alloc(PR_LINELIST, nullptr, 24, VertexBuilder_GetMaxVertices());  // two fill a buffer
    VertexBuilder_Flush();
    draws += Calls(EGpuCall::Draw);
    if (k > 0) EXPECT_EQ(dev->LastMapMode(), EGpuMap::WriteDiscard) << k;  // the first may append
    if (k == 200) ringAfter = VertexBuilder_GetStats().ringBuffers;
  }
  EXPECT_EQ(draws, 400u);
  EXPECT_LE(VertexBuilder_GetStats().ringBuffers, most);
  EXPECT_EQ(VertexBuilder_GetStats().ringBuffers, ringAfter);
  VertexBuilder_EndFrame();
}

TEST_F(Batcher, StagingGrowsForLongBatchesAndVerticesCanBeReturned) {
  Mark();
  for (int i = 0; i < 100; ++i) VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 600);  // 60000 vertices
  VertexBuilder_Flush();
  uint64_t total = 0;
  for (const auto& d : dev->Draws()) total += d.vertexCount;
  EXPECT_EQ(total, 60000u);
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 6);
  VertexBuilder_ReturnVertices(3);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].vertexCount, 3u);
}

TEST_F(Batcher, CustomFormatsPickTheirPipelineOrAreRefused) {
  uint32_t pct = 0, bad = 0;
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_COLOUR);
  VertexFormat_Add(VFA_TEXTCOORD);
  ASSERT_EQ(VertexFormat_End(&pct), nullptr);
  ASSERT_EQ(VertexFormat_Begin(), nullptr);
  VertexFormat_Add(VFA_POSITION_3D);
  VertexFormat_Add(VFA_NORMAL);
  ASSERT_EQ(VertexFormat_End(&bad), nullptr);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 600);  // room for both allocations below
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, pct, 3);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, pct, 3);
  VertexBuilder_Flush();
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].stride, 24u);
  EXPECT_EQ(Calls(EGpuCall::CreateInputLayout), 1u);
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, pct, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(Calls(EGpuCall::CreateInputLayout), 1u);  // cached
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, bad, 3);
  VertexBuilder_Flush();
  EXPECT_EQ(dev->Draws().size(), 2u);
  EXPECT_TRUE(Logged("Draw failed due to invalid input layout\n"));
  // An unknown custom id: reported, stride 1, nothing overruns.
  Mark();
  VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 0x1000777, 3);
  VertexBuilder_Flush();
  EXPECT_TRUE(Logged("Invalid vertex format: 0x1000777\n"));
  EXPECT_EQ(Calls(EGpuCall::Draw), 0u);
}

}  // namespace
