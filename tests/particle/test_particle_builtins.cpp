// The particle built-ins: handles, strict and lenient arguments, their error texts, the number
// forms, time units and layer arguments.
#include "ParticleFixture.h"

using namespace parttest;
using namespace builtin_call;

namespace {

class BuiltinTest : public ParticleScriptTest {
public:
    RValue System() { return Ref(kRefTagParticleSystemInstance, -1); }
    // Wraps a bool as a script boolean, for arguments that are to arrive as a real boolean and not
    // as a number.
    static RValue Bool(bool b)
    {
        RValue v;
        RValue_SetBool(&v, b);
        return v;
    }
};

}  // namespace

TEST_F(BuiltinTest, HandlesAreReferencesOfTheirKind)
{
    const RValue t = Call("part_type_create", {});
    const RValue ps = Call("part_system_create", {});
    const RValue em = Call("part_emitter_create", {Arg(ps)});
    EXPECT_EQ(TagOf(t), kRefTagParticleTypeRef);
    EXPECT_EQ(TagOf(ps), kRefTagParticleSystemInstance);
    EXPECT_EQ(TagOf(em), kRefTagParticleEmitter);
    // Emitter indices count from 0 within their own system, which is why emitter calls take the
    // system handle as well.
    EXPECT_EQ(IndexOf(em), 0);
    EXPECT_EQ(Num(Call("part_type_exists", {Arg(t)})), 1);
    EXPECT_EQ(Num(Call("part_emitter_exists", {Arg(ps), Arg(em)})), 1);
    // part_system_create makes a persistent system; plain numbers name handles too.
    EXPECT_FALSE(ParticleSystem_Get(IndexOf(ps))->destroyAtRoomEnd);
    Call("part_particles_create", {Arg(IndexOf(ps)), 1, 2, Arg(IndexOf(t)), 3});
    EXPECT_EQ(Num(Call("part_particles_count", {Arg(ps)})), 3);
    // A system made without naming a layer still sits on one, and the built-in reports that
    // layer's id.
    EXPECT_EQ(Num(Call("part_system_get_layer", {Arg(ps)})), LayerOf(IndexOf(ps))->id);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BuiltinTest, StrictAndLenientHandles)
{
    // Two systems take slots 0 and 1. Slot 0 is destroyed and slot 1 stays live, so the rows below
    // can test a dead system apart from a bad emitter or type.
    const RValue ps = Call("part_system_create", {});
    const RValue live = Call("part_system_create", {});
    Call("part_system_destroy", {Arg(ps)});
    EXPECT_EQ(Num(Call("part_system_exists", {Arg(ps)})), 0);
    Call("part_system_destroy", {Arg(ps)});  // a stale handle: silent
    // Destroy and exists calls are lenient: a dead system, an emitter in it or a negative type are
    // accepted quietly, and exists answers 0.
    Call("part_emitter_destroy", {Arg(ps), 4});
    EXPECT_EQ(Num(Call("part_emitter_exists", {Arg(ps), 0})), 0);
    EXPECT_EQ(Num(Call("part_type_exists", {-3})), 0);
    EXPECT_TRUE(Errors().empty());

    struct Row {
        const char* function;
        std::vector<Arg> args;
        const char* error;
    };
    const RValue t = Call("part_type_create", {});
    // The "max is" figure is the number of slots, not the highest valid index: 2 systems with the
    // destroyed one still counted, 1 type, and 0 where no emitter or sprite was made.
    const std::vector<Row> rows = {
        {"part_system_clear", {Arg(ps)}, "part_system_clear argument 1 invalid reference to (particle_system_instance) - requested 0 max is 2"},
        {"part_type_life", {9, 1, 2}, "part_type_life argument 1 invalid reference to (particle_type) - requested 9 max is 1"},
        {"part_emitter_enable", {Arg(live), 0, 1}, "part_emitter_enable argument 2 invalid reference to (particle_emitter) - requested 0 max is 0"},
        {"part_particles_create", {Arg(live), 0, 0, 5, 1}, "part_particles_create argument 4 invalid reference to (particle_type) - requested 5 max is 1"},
        {"part_type_sprite", {Arg(t), 0, 1, 0, 0}, "part_type_sprite argument 2 invalid reference to (sprite) - requested 0 max is 0"},
        {"part_system_create", {8}, "part_system_create particle system resource 8 does not exist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        // Cleared for each row, so the first recorded error belongs to this call.
        Errors().clear();
        RValue r;
        // Handles only the argument counts the rows use; a new row with another count ends in FAIL
        // until a case is added for it.
        switch (row.args.size()) {
        case 1: r = Call(row.function, {row.args[0]}); break;
        case 3: r = Call(row.function, {row.args[0], row.args[1], row.args[2]}); break;
        case 5: r = Call(row.function, {row.args[0], row.args[1], row.args[2], row.args[3], row.args[4]}); break;
        default: FAIL();
        }
        ASSERT_FALSE(Errors().empty());
        EXPECT_EQ(Errors()[0], row.error);
    }
    // Nothing was made by the refused calls.
    EXPECT_EQ(ParticleSystem_ParticleCount(IndexOf(live)), 0);
    // Destroyed slots are counted too, so 2 means the refused part_system_create added no slot.
    EXPECT_EQ(ParticleSystem_Count(), 2);
}

TEST_F(BuiltinTest, StreamNumbersAreTruncatedTowardZero)
{
    const RValue t = Call("part_type_create", {});
    // A life of 100 steps keeps the particles of the single update below alive, so counts only
    // ever grow in this test.
    Call("part_type_life", {Arg(t), 100, 100});
    const RValue ps = Call("part_system_create", {});
    const RValue em = Call("part_emitter_create", {Arg(ps)});
    Call("part_emitter_stream", {Arg(ps), Arg(em), Arg(t), 2.9});
    ParticleSystem_Update(IndexOf(ps));
    EXPECT_EQ(Count(IndexOf(ps), 0), 2);
    // -3.5 streams one particle with chance 1 in 3: the number is -3.
    Call("part_emitter_stream", {Arg(ps), Arg(em), Arg(t), -3.5});
    // Truncation goes toward zero: rounding down would have stored -4 and made the chance 1 in 4.
    EXPECT_EQ(ParticleEmitter_Get(IndexOf(ps), 0)->number, -3.0f);
    int32_t emitted = 0;
    for (int i = 0; i < 3000; ++i) {
        // Each burst adds one particle or none, so the difference in count tells whether the
        // chance came up. No update runs in the loop, so nothing ages or dies meanwhile.
        const int32_t before = Count(IndexOf(ps), 0);
        ParticleEmitter_Burst(IndexOf(ps), 0, IndexOf(t), -3.0f);
        emitted += Count(IndexOf(ps), 0) - before;
    }
    // 3000 tries at 1 in 3 average 1000 with a standard deviation of about 26, so a margin of 110
    // is more than four deviations and chance failures are rare.
    EXPECT_NEAR(emitted, 1000, 110);
    Call("part_emitter_burst", {Arg(ps), Arg(em), Arg(t), 1.99});
    // 2 from the streamed update, the random ones, and 1 from 1.99 truncated.
    EXPECT_EQ(Count(IndexOf(ps), 0), 2 + emitted + 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BuiltinTest, TimeUnitsAreZeroOrOne)
{
    const RValue ps = Call("part_system_create", {});
    const RValue em = Call("part_emitter_create", {Arg(ps)});
    // Units 2 and -1 lie just outside the accepted 0 and 1 on either side. A refused call must
    // change nothing, which the zero delay and interval below confirm.
    Call("part_emitter_delay", {Arg(ps), Arg(em), 4, 4, 2});
    Call("part_emitter_interval", {Arg(ps), Arg(em), 4, 4, -1});
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "part_emitter_delay invalid argument 5 expecting a time source unit");
    EXPECT_EQ(Errors()[1], "part_emitter_interval invalid argument 5 expecting a time source unit");
    const CParticleEmitter* e = ParticleEmitter_Get(IndexOf(ps), 0);
    EXPECT_EQ(e->delayMax, 0.0);
    EXPECT_EQ(e->intervalLeft, 0.0);
    Call("part_emitter_delay", {Arg(ps), Arg(em), 4, 4, 0});
    EXPECT_EQ(e->delayUnit, kPartUnitSeconds);
    // Minimum and maximum are both 4, so the delay drawn is exactly 4 and can be compared.
    EXPECT_EQ(e->delayLeft, 4.0);
}

TEST_F(BuiltinTest, ADeathTypeOfMinusOneIsStoredAndSpawnsNothing)
{
    const RValue t = Call("part_type_create", {});
    // With a life of one step, a single update ends all four particles. Each would then spawn one
    // of its death type, so a final count of 0 shows that -1 spawned nothing.
    Call("part_type_life", {Arg(t), 1, 1});
    Call("part_type_death", {Arg(t), 1, -1});
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(ParticleType_Get(IndexOf(t))->deathType, -1);
    const RValue ps = Call("part_system_create", {});
    Call("part_particles_create", {Arg(ps), 0, 0, Arg(t), 4});
    Call("part_system_update", {Arg(ps)});
    EXPECT_EQ(Num(Call("part_particles_count", {Arg(ps)})), 0);
}

TEST_F(BuiltinTest, LayerArgumentsByNameAndId)
{
    const int32_t fx = layers.MakeLayer(room, 300, "Effects");
    // The layer is named "Effects", so finding it as "effects" shows that names match regardless
    // of case. The system also takes its depth, 300, from the layer.
    const RValue byName = Call("part_system_create_layer", {"effects"});
    EXPECT_EQ(LayerOf(IndexOf(byName))->id, fx);
    EXPECT_EQ(ParticleSystem_Get(IndexOf(byName))->depth, 300.0f);
    EXPECT_TRUE(ParticleSystem_Get(IndexOf(byName))->destroyAtRoomEnd);
    // The optional second argument asks for a persistent system; left out, as in the call by name
    // above, the system is destroyed at room end.
    const RValue byId = Call("part_system_create_layer", {Arg(Ref(0x8000006, fx)), Arg(Bool(true))});
    EXPECT_FALSE(ParticleSystem_Get(IndexOf(byId))->destroyAtRoomEnd);
    EXPECT_TRUE(Errors().empty());

    Call("part_system_create_layer", {"Nope"});
    Call("part_system_layer", {Arg(byId), 77});
    Call("effect_create_layer", {"Nowhere", 0, 0, 0, 0, 0});
    ASSERT_EQ(Errors().size(), 3u);
    EXPECT_EQ(Errors()[0], "part_system_create_layer invalid argument 1 layer name (Nope) does not exist");
    EXPECT_EQ(Errors()[1], "part_system_layer invalid argument 2 layer ID (77) does not exist");
    EXPECT_EQ(Errors()[2], "effect_create_layer invalid argument 1 layer name (Nowhere) does not exist");
    // The failed move to layer 77 left the system on the layer it had.
    EXPECT_EQ(LayerOf(IndexOf(byId))->id, fx);
}

TEST_F(BuiltinTest, TheTableHasItsRowsInOrder)
{
    int32_t first = -1, last = -1, colour = -1, color = -1;
    ASSERT_TRUE(Code_Function_Find("part_type_create", &first));
    ASSERT_TRUE(Code_Function_Find("effect_clear", &last));
    // Both ends are included, so the count fits only if the particle functions sit in one unbroken
    // block between these two names.
    EXPECT_EQ(last - first + 1, kParticleBuiltinCount);
    ASSERT_TRUE(Code_Function_Find("part_system_color", &color));
    ASSERT_TRUE(Code_Function_Find("part_system_colour", &colour));
    // The two spellings are separate rows, next to each other, with the American one first.
    EXPECT_EQ(colour, color + 1);
}
