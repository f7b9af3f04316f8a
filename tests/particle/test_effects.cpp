// The legacy effects: the rate factor, the types they set, where their particles go, and the two
// shared systems.
#include "ParticleFixture.h"

using namespace parttest;

namespace {

class EffectTest : public ParticleTest {
public:
    static double& Speed()
    {
        static double s = 30;
        return s;
    }
    static int32_t& Fps()
    {
        static int32_t f = 30;
        return f;
    }
    void SetUp() override
    {
        ParticleTest::SetUp();
        Speed() = 30;
        Fps() = 30;
        Effect_Services().gameSpeed = [] { return Speed(); };
        Effect_Services().measuredFps = [] { return Fps(); };
        Effect_Services().roomSize = [](int32_t* w, int32_t* h) {
            *w = 400;
            *h = 300;
            return true;
        };
    }
};

}  // namespace

TEST_F(EffectTest, TheRateFactor)
{
    struct Row {
        double speed;
        int32_t fps;
        double f;
    };
    const Row rows[] = {{30, 30, 1}, {60, 30, 1}, {60, 60, 0.5}, {60, 45, 30.0 / 45}, {60.9, 60, 0.5}, {20, 60, 1}};
    for (const Row& r : rows) {
        Speed() = r.speed;
        Fps() = r.fps;
        EXPECT_DOUBLE_EQ(Effect_RateFactor(), r.f) << r.speed << " / " << r.fps;
    }
    // At 60 / 60 a small explosion's first type moves at speed 1 and lives 20 to 30 steps.
    Speed() = 60;
    Fps() = 60;
    Effect_CreateBelow(kEffectExplosion, 10, 20, 0, 0x0000FF);
    const CParticleType* t = ParticleType_Get(Effect_Type(0));
    EXPECT_FLOAT_EQ(t->speedMin, 1.0f);
    EXPECT_FLOAT_EQ(t->speedIncr, -0.05f);
    EXPECT_EQ(t->lifeMin, 20);
    EXPECT_EQ(t->lifeMax, 30);
    EXPECT_EQ(t->shape, 10);
    EXPECT_FLOAT_EQ(t->alpha2, 0.3f);
    // Lives round to the nearest integer, ties to even: 15 / (30 / 45) = 22.5 -> 22.
    Fps() = 45;
    Effect_CreateBelow(kEffectExplosion, 0, 0, 0, 0);
    EXPECT_EQ(ParticleType_Get(Effect_Type(0))->lifeMax, 22);
    EXPECT_EQ(ParticleType_Get(Effect_Type(1))->lifeMin, 22);
}

TEST_F(EffectTest, SharedSystemsAndTheirParticles)
{
    Effect_CreateBelow(kEffectExplosion, 10, 20, 0, 0x00FF00);
    const int32_t below = Effect_BelowSystem(), above = Effect_AboveSystem();
    ASSERT_TRUE(ParticleSystem_Exists(below));
    ASSERT_TRUE(ParticleSystem_Exists(above));
    EXPECT_FALSE(ParticleSystem_Get(below)->destroyAtRoomEnd);
    ParticleSystem_ApplyPendingDepths();
    EXPECT_EQ(LayerOf(below)->depth, 50);
    EXPECT_EQ(LayerOf(above)->depth, -15000);
    // 20 of the first type in the colour given, one of the second in black.
    EXPECT_EQ(CountOfType(below, Effect_Type(0)), 20);
    EXPECT_EQ(CountOfType(below, Effect_Type(1)), 1);
    EXPECT_EQ(Particle(below, 0, 0)->colour, 0x00FF00u);
    EXPECT_EQ(Particle(below, 0, 20)->colour, 0u);
    // The 35 types are made once, in consecutive slots.
    EXPECT_EQ(ParticleType_Count(), kEffectTypeCount);
    EXPECT_EQ(Effect_Type(34), 34);

    // A medium firework: 150 particles of the one firework type, at (x, y); size 7 is medium.
    Effect_CreateAbove(kEffectFirework, 30, 40, 7, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_ParticleCount(above), 150);
    EXPECT_EQ(CountOfType(above, Effect_Type(13)), 150);
    EXPECT_EQ(Particle(above, 0, 149)->x, 30.0f);
    EXPECT_EQ(Particle(above, 0, 149)->y, 40.0f);
    EXPECT_EQ(ParticleType_Get(Effect_Type(13))->speedMax, 6.0f);

    // Two effects at one depth share a dynamic layer and a system; effect_clear leaves them be.
    Effect_CreateDepth(-70, kEffectRing, 0, 0, 1, 0xFFFFFF);
    Effect_CreateDepth(-70, kEffectSpark, 0, 0, 1, 0xFFFFFF);
    int32_t layersAtDepth = 0, layerId = -1;
    for (const FakeLayer& l : room.layers)
        if (l.depth == -70) ++layersAtDepth, layerId = l.id;
    EXPECT_EQ(layersAtDepth, 1);
    const int32_t local = Effect_LayerSystem(layerId);
    EXPECT_EQ(ParticleSystem_ParticleCount(local), 2);
    EXPECT_TRUE(ParticleSystem_Get(local)->destroyAtRoomEnd);
    Effect_Clear();
    EXPECT_EQ(ParticleSystem_ParticleCount(below), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(above), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(local), 2);

    // Kinds outside 0-11 make nothing; the room change destroys the layer's system.
    Effect_CreateBelow(12, 0, 0, 1, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(below), 0);
    ParticleSystem_RoomEnd();
    EXPECT_FALSE(ParticleSystem_Exists(local));
    EXPECT_TRUE(ParticleSystem_Exists(below));
}

TEST_F(EffectTest, DestroyingTheTypesMakesThemAgain)
{
    Effect_CreateBelow(kEffectStar, 0, 0, 0, 0xFFFFFF);
    const CParticleType* star = ParticleType_Get(Effect_Type(21));
    EXPECT_FLOAT_EQ(star->sizeXMin, 0.4f);
    EXPECT_FLOAT_EQ(star->sizeXMax, 0.3f);
    ParticleType_DestroyAll();
    EXPECT_EQ(Effect_Type(0), -1);
    Effect_CreateBelow(kEffectSpark, 0, 0, 2, 0xFFFFFF);
    EXPECT_EQ(ParticleType_Count(), kEffectTypeCount);
    EXPECT_EQ(ParticleType_Get(Effect_Type(26))->shape, 9);
    EXPECT_FLOAT_EQ(ParticleType_Get(Effect_Type(26))->sizeXMin, 1.2f);
    // A destroyed shared system is made again for the next effect.
    ParticleSystem_Destroy(Effect_BelowSystem());
    Effect_CreateBelow(kEffectCloud, 5, 5, 0, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 1);
}

TEST_F(EffectTest, WeatherFallsOverTheRoom)
{
    Effect_CreateBelow(kEffectRain, 0, 0, 1, 0xFFFFFF);
    const int32_t below = Effect_BelowSystem();
    ASSERT_EQ(ParticleSystem_ParticleCount(below), 5);
    for (int32_t i = 0; i < 5; ++i) {
        const CParticle* p = Particle(below, 0, i);
        EXPECT_GE(p->x, 0.0f);
        EXPECT_LT(p->x, 480.0f);
        EXPECT_GE(p->y, -30.0f);
        EXPECT_LT(p->y, -10.0f);
    }
    EXPECT_EQ(ParticleType_Get(Effect_Type(33))->lifeMin, 60);  // 300 x 0.2
    Effect_CreateBelow(kEffectSnow, 0, 0, 2, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_ParticleCount(below), 12);
    EXPECT_EQ(ParticleType_Get(Effect_Type(34))->lifeMax, 150);
    // Without a room nothing falls and the types stay as they were.
    Effect_Services().roomSize = [](int32_t*, int32_t*) { return false; };
    ParticleType_Life(Effect_Type(33), 1, 1);
    Effect_CreateBelow(kEffectRain, 0, 0, 1, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_ParticleCount(below), 12);
    EXPECT_EQ(ParticleType_Get(Effect_Type(33))->lifeMin, 1);
    // Smoke scatters within its spread.
    Effect_CreateBelow(kEffectSmokeUp, 100, 100, 0, 0xFFFFFF);
    const CParticleEmitter* e = ParticleEmitter_Get(below, 0);
    for (int32_t i = 12; i < e->count; ++i) {
        EXPECT_GE(e->particles[i]->x, 95.0f);
        EXPECT_LT(e->particles[i]->x, 105.0f);
        EXPECT_EQ(e->particles[i]->direction, 90.0f);
    }
    EXPECT_EQ(e->count, 18);
}
