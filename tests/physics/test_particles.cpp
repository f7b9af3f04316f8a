// Liquid particles: creation and deletion, data written into buffers, group handles and shapes,
// water kept by walls, rigid groups.
#include "PhysicsFixture.h"

#include <cmath>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"

using namespace phystest;

namespace {

class ParticleTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        LoadObjects({Obj("obj_wall")});
        EnterWorld();
    }
    void TearDown() override
    {
        Buffer_FreeAll();
        PhysicsTest::TearDown();
    }
    static int32_t Create(double x, double y, uint32_t flags = 0, int32_t colour = 0x0000FF, double alpha = 1,
                          int32_t category = 0)
    {
        return int32_t(Num(Call("physics_particle_create", nullptr, {double(flags), x, y, 0, 0, colour, alpha, category})));
    }
    static RValue BufferRef(int32_t index)
    {
        RValue v;
        Buffer_SetRef(&v, index);
        return v;
    }
    static double Peek(IBuffer* b, int64_t at, int type)
    {
        RValue v;
        b->Peek(at, type, &v);
        return RValue_AsReal(&v);
    }
    CInstance* Wall(float x, float y, float halfWidth, float halfHeight)
    {
        CInstance* w = Make(0, x, y);
        Bind(BoxFixture(halfWidth, halfHeight, 0), w);
        return w;
    }
};

TEST_F(ParticleTest, DataFlagsChooseTheFieldsAndTheBufferPositionStays)
{
    Create(10, 20, 0, 0x3020FF, 0.5);
    Create(30, 40);
    Create(50, 60, 0, 0x00FF00, 1);
    const int32_t b = Buffer_Create(64, 1, 1);
    IBuffer* buffer = Buffer_Get(b);
    buffer->Seek(0, 4);
    EXPECT_EQ(Num(Call("physics_particle_get_data", nullptr, {Arg(BufferRef(b)), 2 | 8})), -1);
    EXPECT_EQ(buffer->Tell(), 4);
    EXPECT_EQ(buffer->UsedSize(), 4 + 36);  // x, y and colour of three particles
    EXPECT_NEAR(Peek(buffer, 4, 8), 10, 1e-4);
    EXPECT_NEAR(Peek(buffer, 8, 8), 20, 1e-4);
    // Colour as 0xAARRGGBB: red 0xFF, green 0x20, blue 0x30, alpha 127.
    EXPECT_EQ(uint32_t(Peek(buffer, 12, 5)), 0x7FFF2030u);
    EXPECT_NEAR(Peek(buffer, 4 + 24, 8), 50, 1e-4);
    // One particle's flags and category.
    buffer->Seek(0, 0);
    Call("physics_particle_get_data_particle", nullptr, {1, Arg(BufferRef(b)), 1 | 16});
    EXPECT_EQ(Peek(buffer, 0, 5), 0);
    EXPECT_EQ(Peek(buffer, 4, 6), 0);
    // Indices that name no particle write nothing, the largest one included.
    const int64_t used = buffer->UsedSize();
    for (double index : {-1.0, 3.0, 2147483647.0})
        EXPECT_EQ(Num(Call("physics_particle_get_data_particle", nullptr, {index, Arg(BufferRef(b)), 2})), -1);
    EXPECT_EQ(buffer->UsedSize(), used);
}

TEST_F(ParticleTest, DeletionMarksParticlesThatGoAtTheNextStep)
{
    for (int k = 0; k < 5; ++k) Create(100 + k * 30, 100, 0, 0, 1, k < 2 ? 7 : 0);
    Call("physics_particle_delete", nullptr, {0});  // particle 0 is never deleted this way
    EXPECT_TRUE(Log::Errors().empty());
    Physics_SetDebugMode(true);
    Call("physics_particle_delete", nullptr, {0});
    EXPECT_TRUE(Reported("index<m_count && index>0"));
    Call("physics_particle_delete", nullptr, {4});
    Call("physics_particle_delete_region_circle", nullptr, {160, 100, 5});  // particle 2
    EXPECT_EQ(Num(Call("physics_particle_count", nullptr, {})), 5);
    Update();
    EXPECT_EQ(Num(Call("physics_particle_count", nullptr, {})), 3);
    // Category flags reach every particle of the category (0: all).
    Call("physics_particle_set_category_flags", nullptr, {7, 4});
    EXPECT_EQ(world->particles->flags, (std::vector<uint32_t>{4, 4, 0}));
    Call("physics_particle_set_max_count", nullptr, {3});
    EXPECT_EQ(Create(0, 0), -1);
}

TEST_F(ParticleTest, GroupHandlesShapesAndTheirReuse)
{
    Call("physics_particle_set_radius", nullptr, {5});
    auto begin = [] {
        Call("physics_particle_group_begin", nullptr, {0, 0, 100, 100, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 3});
    };
    begin();
    Call("physics_particle_group_box", nullptr, {20, 20});
    EXPECT_EQ(Num(Call("physics_particle_group_end", nullptr, {})), 0);
    const double first = Num(Call("physics_particle_group_count", nullptr, {0}));
    EXPECT_GT(first, 10);
    begin();  // no new shape: the previous one is used again
    EXPECT_EQ(Num(Call("physics_particle_group_end", nullptr, {})), 1);
    EXPECT_EQ(Num(Call("physics_particle_group_count", nullptr, {1})), first);
    EXPECT_NEAR(Num(Call("physics_particle_group_get_centre_x", nullptr, {1})), 100, 1e-3);
    Call("physics_particle_group_delete", nullptr, {0});
    EXPECT_EQ(Num(Call("physics_particle_group_count", nullptr, {0})), 0);
    begin();
    Call("physics_particle_group_circle", nullptr, {10});
    EXPECT_EQ(Num(Call("physics_particle_group_end", nullptr, {})), 0);  // the free slot again
    // A box side of 0 counts as 1 pixel.
    Call("physics_particle_group_box", nullptr, {0, 4});
    EXPECT_FLOAT_EQ(world->pendingGroup->shape.halfWidth, 0.1f);
    // A polygon with fewer than three points makes no group.
    Call("physics_particle_group_polygon", nullptr, {});
    Call("physics_particle_group_add_point", nullptr, {0, 0});
    Call("physics_particle_group_add_point", nullptr, {10, 0});
    EXPECT_EQ(Num(Call("physics_particle_group_end", nullptr, {})), -1);
    // Joining moves the particles; the joined slot is free.
    Call("physics_particle_group_join", nullptr, {0, 1});
    EXPECT_EQ(Num(Call("physics_particle_group_count", nullptr, {1})), 0);
    const double joined = Num(Call("physics_particle_group_count", nullptr, {0}));
    EXPECT_GT(joined, first);
    // A group's data: every one of its particles in turn, the buffer's position kept.
    const int32_t b = Buffer_Create(16, 1, 1);
    Call("physics_particle_group_get_data", nullptr, {0, Arg(BufferRef(b)), 2});
    EXPECT_EQ(Buffer_Get(b)->UsedSize(), int32_t(joined) * 8);
    EXPECT_EQ(Buffer_Get(b)->Tell(), 0);
}

// Joining puts both groups' particles at the end of the array, the receiving group's first, the
// others keeping their order; the joined group has both groups' flags and the free slot is reused.
TEST_F(ParticleTest, AJoinedGroupTakesBothGroupsFlagsAndItsParticlesGoLast)
{
    Call("physics_particle_set_radius", nullptr, {2});
    auto group = [](double x, int32_t groupFlags, int32_t category) {
        Call("physics_particle_group_begin", nullptr, {0, groupFlags, x, 100, 0, 0, 0, 0, 0, 1, 1, category});
        Call("physics_particle_group_box", nullptr, {2, 2});
        return int32_t(Num(Call("physics_particle_group_end", nullptr, {})));
    };
    Create(0, 0, 0, 0, 1, 7);  // a single particle ahead of both groups
    const int32_t to = group(100, 1, 1);
    Create(0, 0, 0, 0, 1, 8);  // and one between them
    const int32_t from = group(200, 2, 2);
    const int32_t nTo = int32_t(Num(Call("physics_particle_group_count", nullptr, {to})));
    const int32_t nFrom = int32_t(Num(Call("physics_particle_group_count", nullptr, {from})));
    ASSERT_GT(nTo, 0);
    ASSERT_GT(nFrom, 0);
    Call("physics_particle_group_join", nullptr, {to, from});
    EXPECT_EQ(Num(Call("physics_particle_get_group_flags", nullptr, {to})), 3);
    EXPECT_EQ(Num(Call("physics_particle_get_group_flags", nullptr, {from})), 0);
    EXPECT_EQ(Num(Call("physics_particle_group_count", nullptr, {to})), nTo + nFrom);
    const CPhysicsParticleSystem& ps = *world->particles;
    std::vector<int32_t> categories(ps.userData.begin(), ps.userData.end());
    std::vector<int32_t> expected{7, 8};
    expected.insert(expected.end(), size_t(nTo), 1);
    expected.insert(expected.end(), size_t(nFrom), 2);
    EXPECT_EQ(categories, expected);
    // Joining a group into itself, or with a free handle, changes nothing.
    Call("physics_particle_group_join", nullptr, {to, to});
    Call("physics_particle_group_join", nullptr, {to, from});
    EXPECT_EQ(Num(Call("physics_particle_group_count", nullptr, {to})), nTo + nFrom);
    EXPECT_EQ(group(300, 0, 3), from);
}

// Water poured into a cup stays in it: the walls and floor hold it every frame, and the splash of
// its landing dies down.
TEST_F(ParticleTest, WaterPouredIntoAWalledBoxStays)
{
    Wall(200, 300, 100, 10);  // floor, top at 290
    Wall(95, 200, 5, 100);    // left wall, inner side at 100
    Wall(305, 200, 5, 100);   // right wall, inner side at 300
    Call("physics_particle_set_radius", nullptr, {3});
    for (int k = 0; k < 150; ++k) ASSERT_GE(Create(175 + (k % 10) * 5, 150 + (k / 10) * 5), 0);
    const CPhysicsParticleSystem& p = *world->particles;
    auto meanSpeed = [&] {
        float sum = 0;
        for (const b2Vec2& v : p.velocity) sum += v.Length();
        return sum / float(p.Count());
    };
    float splash = 0;
    for (int frame = 0; frame < 600; ++frame) {
        Update();
        ASSERT_EQ(p.Count(), 150);
        for (int32_t i = 0; i < p.Count(); ++i) {
            const b2Vec2 at = (1 / 0.1f) * p.position[size_t(i)];
            ASSERT_TRUE(at.x > 100 && at.x < 300 && at.y < 290) << "frame " << frame << " particle " << i;
        }
        splash = std::max(splash, meanSpeed());
    }
    EXPECT_LT(meanSpeed(), splash / 5);
}

TEST_F(ParticleTest, ARigidGroupMovesAsOne)
{
    world->SetGravity(0, 0);
    Call("physics_particle_set_radius", nullptr, {4});
    Call("physics_particle_group_begin", nullptr, {0, 2, 200, 200, 0, 30, 0, 90, 0xFFFFFF, 1, 1, 0});
    Call("physics_particle_group_box", nullptr, {20, 10});
    const int32_t g = int32_t(Num(Call("physics_particle_group_end", nullptr, {})));
    const CPhysicsParticleSystem& p = *world->particles;
    ASSERT_GT(p.Count(), 4);
    const float before = (p.position[0] - p.position[size_t(p.Count() - 1)]).Length();
    for (int frame = 0; frame < 30; ++frame) Update();
    EXPECT_NEAR((p.position[0] - p.position[size_t(p.Count() - 1)]).Length(), before, before * 0.02f);
    EXPECT_NEAR(Num(Call("physics_particle_group_get_ang_vel", nullptr, {g})), 90, 1);
    EXPECT_NEAR(Num(Call("physics_particle_group_get_angle", nullptr, {g})), 45, 2);
    EXPECT_NEAR(Num(Call("physics_particle_group_get_centre_x", nullptr, {g})), 215, 0.5);
}


}  // namespace
