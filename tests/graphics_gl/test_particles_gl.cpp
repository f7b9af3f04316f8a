// Particles on the GL device (EGL surfaceless): the 14 built-in shapes and runs of additive
// particles, and a rotated part_system_drawit, drawn into frames whose pixels are checked where the
// drawing rules put them (per channel within kTolerance) and which are compared whole with their
// reference pictures in tests/data/particle_gl/ (a regression guard; KZ_UPDATE_EXPECTED=1
// rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "particle/ParticleFixture.h"
#include "common/GpuAvailability.h"
#include "common/GLDevices.h"
#include "gpu/GpuTestPng.h"
#include "graphics/TextureFixture.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/BuiltinImages.h"
#include "runner/particle/ParticleDraw.h"

using namespace parttest;

namespace {

constexpr int kTolerance = 2;
constexpr int W = 320, H = 200;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kYellow{255, 255, 0};

class ParticleGL : public ::testing::Test {
public:
    FakeRoom room;
    FakeLayers layers;
    std::vector<uint8_t> px;

    void SetUp() override
    {
        std::string err;
        if (!GLTest_OpenContext(&err)) KZ_NO_GL_CONTEXT(err);
        g_RenderStateManager = RenderStateManager();
        GLTest_UseGLDevices();
        ASSERT_TRUE(GR_D3D_Init(nullptr, W, H, 0));
        GR_Draw_ResetToDefaults();
        Variable_InitNameTables(0, 16);
        GC_Init();
        global_ = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global_, false);
        Code_Function_Free();
        Particle_RegisterBuiltins();
        Particle_FreeAll();
        layers.current = &room;
        Particle_SetLayers(&layers);
        Graphics_SetBuiltinImageBlock(g_BuiltinImageBlock, g_BuiltinImageBlockSize);
        Particle_CreateShapeTextures();
        ASSERT_TRUE(Start_Frame());
        Graphics_SetViewArea(0, 0, float(W), float(H), 0);
        Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
        started_ = true;
    }
    void TearDown() override
    {
        if (!started_) return;
        Particle_Shutdown();
        Particle_SetLayers(nullptr);
        Code_Function_Free();
        GC_Shutdown();
        End_Frame(false);
        Texture_FreeAll();
        VertexFormat_FreeAll();
        Graphics_Shutdown();
        Graphics_SetDeviceFactory(nullptr);
    }

    // A type of one shape, size and colour (blend additive when asked).
    static int32_t Type(int32_t shape, float size, uint32_t colour, bool additive = false)
    {
        const int32_t t = ParticleType_Create();
        ParticleType_Shape(t, shape);
        ParticleType_Size(t, size, size, 0, 0);
        ParticleType_Colour1(t, colour);
        ParticleType_Blend(t, additive);
        return t;
    }

    void Read(const char* name)
    {
        VertexBuilder_Flush();
        px = Graphics_ReadScreen(0, 0, W, H);
        ASSERT_EQ(px.size(), size_t(W) * H * 4);
        const std::string got = std::string(KZ_TEST_BINARY_DIR) + "/" + name + ".png";
        const std::string ref = std::string(KZ_SOURCE_DIR) + "/tests/data/particle_gl/" + name + ".png";
        TestPng_Write(got, W, H, px);
        if (const char* u = std::getenv("KZ_UPDATE_EXPECTED"); u && std::string(u) == "1") {
            TestPng_Write(ref, W, H, px);
            return;
        }
        uint32_t rw = 0, rh = 0;
        std::vector<uint8_t> want;
        ASSERT_TRUE(TestPng_Read(ref, &rw, &rh, &want)) << "no reference picture " << ref;
        ASSERT_EQ(rw, uint32_t(W));
        ASSERT_EQ(rh, uint32_t(H));
        int bad = 0;
        for (size_t i = 0; i < px.size(); ++i) bad += std::abs(int(px[i]) - int(want[i])) > kTolerance;
        EXPECT_EQ(bad, 0) << "channels differing from " << ref << " (this run: " << got << ")";
    }
    void ExpectAt(const char* what, int x, int y, Rgb c)
    {
        const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
        EXPECT_NEAR(p[0], c.r, kTolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], c.g, kTolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], c.b, kTolerance) << what << " at " << x << "," << y;
    }

private:
    KZObjectBase* global_ = nullptr;
    bool started_ = false;
};

}  // namespace

// The 14 shapes in two rows of seven (0.6 of their 64 pixels, about 38), white; below them a red
// and a green additive disk overlapping (yellow where both are), a blue disk drawn normally, and a
// white additive star over its right half.
TEST_F(ParticleGL, ShapesAndAdditiveRuns)
{
    const int32_t ps = ParticleSystem_Create(-1, false);
    for (int32_t n = 0; n < kParticleShapeCount; ++n) {
        const int32_t t = Type(n, 0.6f, 0xFFFFFF);
        ParticleSystem_CreateParticles(ps, float(24 + 44 * (n % 7)), float(28 + 48 * (n / 7)), t, 1);
    }
    const int32_t red = Type(1, 0.5f, 0x0000FF, true), green = Type(1, 0.5f, 0x00FF00, true);
    const int32_t blue = Type(1, 0.5f, 0xFF0000), star = Type(4, 0.5f, 0xFFFFFF, true);
    ParticleSystem_CreateParticles(ps, 100, 160, red, 1);
    ParticleSystem_CreateParticles(ps, 120, 160, green, 1);
    ParticleSystem_CreateParticles(ps, 200, 160, blue, 1);
    ParticleSystem_CreateParticles(ps, 215, 160, star, 1);
    ParticleSystem_Draw(ps, 0xFFFFFF, 1);
    Read("shapes");
    ExpectAt("disk (1): its centre", 68, 28, kWhite);
    ExpectAt("square (2): near its corner", 112 - 17, 28 - 17, kWhite);
    ExpectAt("circle (5): its hollow centre", 244, 28, kBlack);
    ExpectAt("ring (6): its hollow centre", 288, 28, kBlack);
    ExpectAt("between the shapes", 46, 5, kBlack);
    ExpectAt("red additive alone", 90, 160, kRed);
    ExpectAt("red and green added", 110, 160, kYellow);
    ExpectAt("green additive alone", 130, 160, kGreen);
    ExpectAt("blue drawn normally", 195, 160, kBlue);
    // The star's centre adds white to blue.
    ExpectAt("white star added to blue", 215, 160, kWhite);
    // The additive state ends with the run: the blend state is the normal one again.
    EXPECT_EQ(g_RenderStateManager.GetState(RS_DESTBLEND), 6u);
}

// A system at (160, 100) turned 90 degrees, automatic draw off, drawn by part_system_drawit: the bar
// (32 x 8) at its position turns in place, the one 40 to its right goes 40 above it; both stand
// upright. The world matrix is put back after.
TEST_F(ParticleGL, DrawitTurnsTheSystemAboutItsPosition)
{
    using namespace builtin_call;
    ErrorRecorder errors;
    const RValue ps = Call("part_system_create", {});
    const int32_t index = ParticleScriptTest::IndexOf(ps);
    const int32_t bar = Type(2, 1, 0x00FFFF);
    ParticleType_Scale(bar, 0.5f, 0.125f);
    ParticleSystem_CreateParticles(index, 0, 0, bar, 1);
    ParticleSystem_CreateParticles(index, 40, 0, bar, 1);
    Call("part_system_position", {Arg(ps), 160, 100});
    Call("part_system_angle", {Arg(ps), 90});
    Call("part_system_automatic_draw", {Arg(ps), 0});
    Call("part_system_drawit", {Arg(ps)});
    EXPECT_TRUE(Errors().empty());
    Read("drawit");
    ExpectAt("the bar at the position, upright", 160, 112, kYellow);
    ExpectAt("the bar at the position, no longer lying", 172, 100, kBlack);
    ExpectAt("the turned bar, upright", 160, 50, kYellow);
    ExpectAt("the turned bar's middle", 160, 60, kYellow);
    ExpectAt("beside the turned bar", 170, 60, kBlack);
    ExpectAt("where the bar would be unturned", 200, 100, kBlack);
    Matrix4x4 world;
    Graphics_GetMatrix(MATRIX_WORLD, &world);
    EXPECT_EQ(world.m[12], 0.0f);
    EXPECT_EQ(world.m[0], 1.0f);
}
