// Particle drawing on the recording null device: the quads of built-in shapes (placement,
// rotation, wiggles, colours), what is skipped, the draw order and the additive runs.
#include <cmath>

#include "ParticleFixture.h"
#include "graphics/TextureFixture.h"
#include "runner/graphics/BuiltinImages.h"
#include "runner/graphics/DrawState.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/sprite/Sprite_Main.h"

using namespace parttest;

namespace {

class DrawTest : public NullGraphicsTest {
public:
    FakeRoom room;
    FakeLayers layers;
    builtin_call::ErrorRecorder errors;
    int32_t ps = -1, em = -1, type = -1;

    void SetUp() override
    {
        NullGraphicsTest::SetUp();
        Particle_FreeAll();
        layers.current = &room;
        Particle_SetLayers(&layers);
        Graphics_SetBuiltinImageBlock(g_BuiltinImageBlock, g_BuiltinImageBlockSize);
        Particle_CreateShapeTextures();
        // The batcher's staging block grows on demand; grown once here, every run below is one batch.
        VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 24, 6000);
        VertexBuilder_Flush();
        ps = ParticleSystem_Create(-1, false);
        em = ParticleEmitter_Create(ps);
        type = ParticleType_Create();
        ParticleType_Shape(type, 1);
    }
    void TearDown() override
    {
        Particle_Shutdown();
        Particle_SetLayers(nullptr);
        NullGraphicsTest::TearDown();
    }
    CParticle* Add(float x, float y, int32_t t = -1)
    {
        ParticleSystem_CreateParticles(ps, x, y, t < 0 ? type : t, 1);
        CParticleEmitter* e = ParticleEmitter_Get(ps, em);
        CParticle* p = e->particles[e->count - 1];
        p->seed = 0;  // tri(age + seed) with age 0 is -1: no wiggle unless asked
        return p;
    }
    std::vector<TV24> Draw()
    {
        Mark();
        ParticleSystem_Draw(ps, 0xFFFFFF, 1.0f);
        VertexBuilder_Flush();
        return AllVertices<TV24>(dev->Draws());
    }
    size_t DrawCount()
    {
        Mark();
        ParticleSystem_Draw(ps, 0xFFFFFF, 1.0f);
        VertexBuilder_Flush();
        return dev->Draws().size();
    }
};

void ExpectCorners(const std::vector<TV24>& v, size_t quad, const float (&x)[4], const float (&y)[4])
{
    const int order[6] = {0, 1, 2, 2, 3, 0};
    const float u[4] = {0, 1, 1, 0}, w[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const TV24& t = v[quad * 6 + size_t(i)];
        EXPECT_NEAR(t.x, x[order[i]], 1e-3) << "quad " << quad << " vertex " << i;
        EXPECT_NEAR(t.y, y[order[i]], 1e-3) << "quad " << quad << " vertex " << i;
        EXPECT_EQ(t.u, u[order[i]]);
        EXPECT_EQ(t.v, w[order[i]]);
    }
}

}  // namespace

TEST_F(DrawTest, ShapesAreQuadsAboutTheTruncatedPosition)
{
    CParticle* flat = Add(10.7f, 20.2f);
    flat->angle = 0.00005f;
    CParticle* turned = Add(10.7f, 20.2f);
    turned->angle = 1.0f;
    ParticleSystem_Position(ps, 1, 2);
    const auto v = Draw();
    ASSERT_EQ(v.size(), 12u);
    // (10.7 + 1, 20.2 + 2) truncates to (11, 22); corners 32 away.
    ExpectCorners(v, 0, {-21, 43, 43, -21}, {-10, -10, 54, 54});
    const double a = 1.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    float x[4], y[4];
    const float dx[4] = {-32, 32, 32, -32}, dy[4] = {-32, -32, 32, 32};
    for (int i = 0; i < 4; ++i) {
        x[i] = float(11 + c * dx[i] + s * dy[i]);
        y[i] = float(22 - s * dx[i] + c * dy[i]);
    }
    ExpectCorners(v, 1, x, y);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(dev->Draws().size(), 1u);  // one run, one batch
}

TEST_F(DrawTest, SizesWigglesAndColours)
{
    ParticleType_Size(type, 0.5f, 0.5f, 0, 0.25f);
    ParticleType_Scale(type, 2, 1);
    ParticleType_Orientation(type, 0, 0, 0, 0, true);
    CParticle* p = Add(0, 0);
    p->age = 2;  // tri(2) = 0.5 - 1 = -0.5; the angle wiggle's tri(2 + 0) too, times 0
    p->direction = 90;
    p->colour = 0xFF00FF;
    ParticleSystem_Colour(ps, 0x808080, 0.5f);
    const auto v = Draw();
    ASSERT_EQ(v.size(), 6u);
    // xs = (0.5 - 0.5 x 0.25) x 2 = 0.75, ys = 0.375; turned 90 degrees by the direction.
    const float hx = 32 * 0.75f, hy = 32 * 0.375f;
    ExpectCorners(v, 0, {-hy, -hy, hy, hy}, {hx, -hx, -hx, hx});
    // 0xFF x 0x80 / 255 = 0x80 per lit channel; alpha 0.5 truncates to 127.
    EXPECT_EQ(v[0].colour, 0x7F800080u);
}

// White quads take their alpha byte through the shared white colours, which keep the alpha they
// were made for and serve any alpha within 0.0001 of it: 0.50196 makes byte 127, and 0.502 (byte 128
// on its own) is served 127 too, as is a white quad drawn after the particles. Colours other than
// white take their own byte.
TEST_F(DrawTest, WhiteQuadsShareTheCachedAlpha)
{
    uint32_t c[4];
    GR_Draw_Quad_Colors(0xFFFFFF, 1.0, c);
    Add(0, 0)->alpha = 0.50196f;
    Add(0, 0)->alpha = 0.502f;
    CParticle* red = Add(0, 0);
    red->colour = 0x0000FF;
    red->alpha = 0.502f;
    const auto v = Draw();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].colour, 0x7FFFFFFFu);
    EXPECT_EQ(v[6].colour, 0x7FFFFFFFu);
    EXPECT_EQ(v[12].colour, 0x800000FFu);
    GR_Draw_Quad_Colors(0xFFFFFF, 0.50199, c);
    EXPECT_EQ(c[0], 0x7FFFFFFFu);
}

TEST_F(DrawTest, WhatIsNotDrawn)
{
    const int32_t none = ParticleType_Create(), negative = ParticleType_Create(), framed = ParticleType_Create();
    ParticleType_Shape(none, 14);
    ParticleType_Shape(negative, -1);
    const int32_t empty = Sprite_AddEmpty();
    ParticleType_Shape(framed, 1);
    ParticleType_Sprite(framed, empty, true, false, false);  // a sprite without frames: nothing at all
    Add(0, 0, none);
    Add(0, 0, negative);
    Add(0, 0, framed);
    CParticle* dead = Add(0, 0);
    dead->life = 0;
    const int32_t gone = ParticleType_Create();
    Add(0, 0, gone);
    ParticleType_Destroy(gone);
    EXPECT_TRUE(Draw().empty());
    Add(0, 0);
    EXPECT_EQ(Draw().size(), 6u);
    ParticleEmitter_Enable(ps, em, false);
    EXPECT_TRUE(Draw().empty());
    Sprite_Delete(empty);
}

TEST_F(DrawTest, DrawOrderAndGlobalSpace)
{
    Add(100, 0);
    Add(200, 0);
    ParticleSystem_DrawOrder(ps, false);
    auto v = Draw();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 200 - 32.0f);  // newest first, so it ends up below
    EXPECT_EQ(v[6].x, 100 - 32.0f);
    // Global space: stored in room coordinates, the position and world matrix left out.
    ParticleSystem_GlobalSpace(ps, true);
    ParticleSystem_Position(ps, 1000, 1000);
    Matrix4x4 world;
    Matrix_Identity(&world);
    world.m[12] = 50;
    Graphics_SetMatrix(MATRIX_WORLD, world);
    v = Draw();
    EXPECT_EQ(v[0].x, 200 - 32.0f);
    Matrix4x4 after;
    Graphics_GetMatrix(MATRIX_WORLD, &after);
    EXPECT_EQ(after.m[12], 50.0f);
}

TEST_F(DrawTest, AdditiveRunsSwitchTheBlendStateOnlyAtChanges)
{
    const int32_t glow = ParticleType_Create();
    ParticleType_Shape(glow, 1);
    ParticleType_Blend(glow, true);
    const uint32_t dest = g_RenderStateManager.GetState(RS_DESTBLEND);
    struct Row {
        std::vector<bool> additive;
        size_t batches;
    };
    const Row rows[] = {{{false, false, false}, 1}, {{true, true, false, false}, 2}, {{true, false, true, false}, 4}};
    for (const Row& row : rows) {
        ParticleSystem_ClearParticles(ps);
        for (bool a : row.additive) Add(0, 0, a ? glow : type);
        EXPECT_EQ(DrawCount(), row.batches);
        EXPECT_EQ(g_RenderStateManager.GetState(RS_DESTBLEND), dest);  // put back at the end
    }
    // The additive batch is drawn with source alpha, one; the batch after it as before.
    ParticleSystem_ClearParticles(ps);
    Add(0, 0, glow);
    Mark();
    ParticleSystem_DrawParticles(ps, em, 0, 1, 1, 0xFFFFFF, 1);
    VertexBuilder_Flush();
    EXPECT_EQ(dev->LastBlendDesc().srcColor, EGpuBlend::SrcAlpha);
    EXPECT_EQ(dev->LastBlendDesc().dstColor, EGpuBlend::One);
    Add(0, 0, type);
    ParticleSystem_DrawParticles(ps, em, 1, 2, 1, 0xFFFFFF, 1);
    VertexBuilder_Flush();
    EXPECT_EQ(dev->LastBlendDesc().dstColor, EGpuBlend::InvSrcAlpha);
}
