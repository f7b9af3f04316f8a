// Drawing on the recording null device: the world's debug view (shapes, centre-of-mass axes,
// colours, the draw colour kept), one instance's debug view, and particles drawn with a sprite.
#include "PhysicsFixture.h"

#include <cmath>

#include "graphics/TextureFixture.h"
#include "runner/graphics/DrawState.h"
#include "runner/physics/PhysicsDebugRender.h"
#include "runner/sprite/Sprite_Main.h"
#include "tools/datawin/Png.h"

using namespace phystest;

namespace {

class DrawingTest : public PhysicsTest {
protected:
    CGpuNullDevice* dev = nullptr;

    void SetUp() override
    {
        PhysicsTest::SetUp();
        g_RenderStateManager = RenderStateManager();
        Graphics_SetDeviceFactory([]() -> IGpuDevice* {
            NullDevice() = new CGpuNullDevice;
            NullDevice()->SetKeepDraws(true);
            return NullDevice();
        });
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
        dev = NullDevice();
        // One 8 x 8 sprite with its origin in the middle, on a page of its own.
        kztools::CGame g;
        kztools::STexture t;
        t.image = PngOf(SolidRgba(8, 8, 255, 255, 255), 8, 8);
        t.width = t.height = 8;
        g.textures.push_back(t);
        kztools::SPageEntry e;
        e.srcW = e.drawW = e.frameW = 8;
        e.srcH = e.drawH = e.frameH = 8;
        g.pageEntries.push_back(e);
        kztools::SSprite s;
        s.name = "spr_drop";
        s.width = s.height = 8;
        s.bboxRight = s.bboxBottom = 7;
        s.originX = s.originY = 4;
        s.frames = {0};
        g.sprites.push_back(s);
        g.objects = {Obj("obj_body")};
        LoadGame(g);
        EnterWorld();
        GR_Draw_ResetToDefaults();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        GR_Draw_ResetToDefaults();
        Texture_FreeAll();
        VertexFormat_FreeAll();
        Graphics_Shutdown();
        Graphics_SetDeviceFactory(nullptr);
    }
    void Mark()
    {
        VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
        VertexBuilder_Flush();
        dev->ClearDraws();
    }
    // The vertices of one layout drawn since Mark() with the given topology (lines are 16-byte
    // vertices, filled shapes and sprites 24-byte ones).
    template <class V> std::vector<V> Drawn(EGpuTopology topology)
    {
        VertexBuilder_Flush();
        std::vector<V> out;
        for (const GpuNullDrawRecord& d : dev->Draws())
            if (d.topology == topology && d.stride == sizeof(V)) {
                const auto v = DrawVertices<V>(d);
                out.insert(out.end(), v.begin(), v.end());
            }
        return out;
    }
    size_t DrawnVertices()
    {
        VertexBuilder_Flush();
        size_t n = 0;
        for (const GpuNullDrawRecord& d : dev->Draws()) n += d.vertexCount;
        return n;
    }
};

// Each channel is the integer part of value x 256 cut to its low 8 bits, so a full channel wraps.
TEST_F(DrawingTest, LibraryColoursBecomeRunnerColoursKeepingTheLow8Bits)
{
    EXPECT_EQ(Physics_DebugColour(b2Color(0.9f, 0.5f, 0.0f)), 230u | 128u << 8);
    EXPECT_EQ(Physics_DebugColour(b2Color(1.0f, 1.0f, 1.0f)), 0u);
    EXPECT_EQ(Physics_DebugColour(b2Color(1.0f, 0.999f, 0.3f)), 0u | 255u << 8 | 76u << 16);
}

// Shapes and centre-of-mass axes: the axes are 0.4 metres long, 4 pixels at 0.1 metres a pixel,
// red along the body's x axis and blue along its y axis; the draw colour is the same afterwards.
TEST_F(DrawingTest, TheWorldsDebugViewDrawsShapesAndAxesAndKeepsTheDrawColour)
{
    CInstance* box = Make(0, 100, 50);
    Bind(BoxFixture(10, 5, 1), box);
    GR_Draw_Set_Color(0x123456);
    Mark();
    Call("physics_world_draw_debug", nullptr, {1 | 4});
    EXPECT_EQ(GR_Draw_Get_Color() & 0xFFFFFF, 0x123456u);
    const std::vector<TV24> solid = Drawn<TV24>(EGpuTopology::TriangleList);
    ASSERT_EQ(solid.size(), 6u);  // the box as two filled triangles
    for (const TV24& v : solid) EXPECT_EQ(v.colour & 0xFFFFFF, 230u | 179u << 8 | 179u << 16);  // an awake body
    const std::vector<TV16> lines = Drawn<TV16>(EGpuTopology::LineList);
    ASSERT_GE(lines.size(), 4u);
    // The last two lines are the axes from the centre (plus the primitive offset of one pixel).
    const TV16* x = &lines[lines.size() - 4];
    EXPECT_EQ(x[0].c & 0xFFFFFF, 0x0000FFu);
    EXPECT_NEAR(x[0].x, 101, 1e-3);
    EXPECT_NEAR(x[0].y, 51, 1e-3);
    EXPECT_NEAR(x[1].x, 105, 1e-3);
    EXPECT_NEAR(x[1].y, 51, 1e-3);
    EXPECT_EQ(x[2].c & 0xFFFFFF, 0xFF0000u);
    EXPECT_NEAR(x[3].x, 101, 1e-3);
    EXPECT_NEAR(x[3].y, 55, 1e-3);
    // A flag the view does not know draws nothing.
    Mark();
    Call("physics_world_draw_debug", nullptr, {16});
    EXPECT_EQ(DrawnVertices(), 0u);
}

TEST_F(DrawingTest, AnInstancesDebugViewLeavesEdgesOut)
{
    CInstance* i = Make(0, 100, 50);
    const int32_t edge = int32_t(Num(Call("physics_fixture_create", nullptr, {})));
    Call("physics_fixture_set_edge_shape", nullptr, {edge, 0, 0, 20, 0});
    Bind(edge, i);
    Mark();
    Call("physics_draw_debug", i, {});
    EXPECT_EQ(DrawnVertices(), 0u);
    Bind(BoxFixture(2, 2, 1), i);
    Mark();
    Call("physics_draw_debug", i, {});
    EXPECT_EQ(Drawn<TV16>(EGpuTopology::LineList).size(), 8u);  // the box's four sides
}

// A polygon of more points than one library polygon holds is drawn as its outline only: twelve
// sides, none of the edges its pieces share inside it.
TEST_F(DrawingTest, AnInstancesDebugViewDrawsALargePolygonAsItsOutline)
{
    CInstance* i = Make(0, 100, 50);
    const int32_t f = int32_t(Num(Call("physics_fixture_create", nullptr, {})));
    Call("physics_fixture_set_polygon_shape", nullptr, {f});
    for (int k = 0; k < 12; ++k) {
        const double t = 2 * M_PI * k / 12;
        Call("physics_fixture_add_point", nullptr, {f, 20 * std::cos(t), 20 * std::sin(t)});
    }
    Call("physics_fixture_set_density", nullptr, {f, 1});
    ASSERT_EQ(Bind(f, i), 0);
    ASSERT_GT(i->physics->fixtures[0]->pieceCount, 1);
    Mark();
    Call("physics_draw_debug", i, {});
    const std::vector<TV16> lines = Drawn<TV16>(EGpuTopology::LineList);
    ASSERT_EQ(lines.size(), 24u);
    // Every side joins two neighbouring corners, 20 pixels from the centre.
    for (size_t k = 0; k < lines.size(); k += 2) {
        const double d = std::hypot(lines[k].x - lines[k + 1].x, lines[k].y - lines[k + 1].y);
        EXPECT_NEAR(d, 2 * 20 * std::sin(M_PI / 12), 0.05) << k;
    }
}

// Particles are quads of the sprite's frame about each particle; the type mask picks particles by
// their flags (0: only plain water), the category picks by the number they were made with.
TEST_F(DrawingTest, ParticlesDrawAsSpriteQuadsChosenByFlagsAndCategory)
{
    Call("physics_particle_create", nullptr, {0, 20, 30, 0, 0, 0x0000FF, 1, 0});
    Call("physics_particle_create", nullptr, {8, 40, 30, 0, 0, 0x00FF00, 1, 2});
    Call("physics_particle_create", nullptr, {4, 60, 30, 0, 0, 0xFF0000, 1, 2});
    auto draw = [&](uint32_t mask, int32_t category) {
        Mark();
        Call("physics_particle_draw", nullptr, {double(mask), category, 0, 0});
        return Drawn<TV24>(EGpuTopology::TriangleList);
    };
    const std::vector<TV24> plain = draw(0, 0);
    ASSERT_EQ(plain.size(), 6u);
    EXPECT_NEAR(plain[0].x, 16, 1e-4);  // 20 less the origin
    EXPECT_NEAR(plain[0].y, 26, 1e-4);
    EXPECT_NEAR(plain[2].x, 24, 1e-4);
    EXPECT_NEAR(plain[2].y, 34, 1e-4);
    EXPECT_EQ(plain[0].colour, 0xFF0000FFu);
    EXPECT_EQ(draw(8, 0).size(), 12u);
    EXPECT_EQ(draw(8 | 4, 2).size(), 12u);
    EXPECT_EQ(draw(0, 2).size(), 0u);
}

}  // namespace
