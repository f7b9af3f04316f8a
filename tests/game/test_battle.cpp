// The battle room on the stand-in data file loaded in this process: the set-up of a battle, the
// drink's and the curupira's screen effects through the room's own filter layers, and the two
// currencies with the blessing-points counter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/attributes/Equipment.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace battle_test {

using game::Arg;
namespace objects = game::objects;

game::Builtin bt_instance_find("instance_find"), bt_instance_destroy("instance_destroy"), bt_instance_exists("instance_exists");
game::Builtin bt_instance_number("instance_number"), bt_layer_get_fx("layer_get_fx"), bt_fx_get_parameter("fx_get_parameter");
game::Builtin bt_layer_clear_fx("layer_clear_fx"), bt_layer_set_fx("layer_set_fx");
game::Global bt_players("multiplayer_n_jogadores");
game::Variable bt_cachaca_ativo("cachaca_ativo"), bt_cachaca_desligando("cachaca_desligando");
game::Variable bt_cachaca_intensidade("cachaca_intensidade"), bt_cachaca_offset("cachaca_offset");
game::Variable bt_curupira_ativo("curupira_ativo");

class Battle : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(bt_players, 2);
        GotoRoom(game::rooms::rm_peleja);
    }

    // Runs a test's body; a script error it raises fails the test with the error's text.
    template <class F>
    static void Guard(F&& body)
    {
        try {
            body();
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }

    static int32_t Id(const RValue& v) { return int32_t(game::Real(v)); }
    static int32_t First(int object) { return Id(Call(bt_instance_find, {object, 0})); }
    static int32_t Count(int object) { return int32_t(CallReal(bt_instance_number, {object})); }
    static bool Exists(int32_t id) { return CallReal(bt_instance_exists, {id}) > 0.5; }
    static bool Flag(int32_t id, const game::Variable& v) { return game::Truthy(game::GetOn(id, v)); }
};

// ---- The drink and the curupira's feet ----

class ScreenEffects : public Battle {
protected:
    void SetUp() override
    {
        aux = First(objects::obj_aux_cachaca);
        for (const game::Variable* v : {&bt_cachaca_ativo, &bt_cachaca_desligando, &bt_cachaca_intensidade, &bt_cachaca_offset})
            game::SetOn(aux, *v, 0);
    }
    void Draw(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) game::obj_aux_cachaca_draw(Instance_Find(aux), Instance_Find(aux));
    }
    static RValue Filter(const char* layer) { return Call(bt_layer_get_fx, {layer}); }
    static double Distort(const char* name) { return game::Real(Call(bt_fx_get_parameter, {Filter("Efeito_Distorcao"), name})); }
    static std::string Blur()
    {
        const RValue v = Call(bt_fx_get_parameter, {Filter("Efeito_Blur"), "g_LinearBlurVector"});
        return std::to_string(int(game::Real(game::ElementOf(v, 0)))) + "," + std::to_string(int(game::Real(game::ElementOf(v, 1))));
    }
    static void Step(int32_t id) { game::obj_efeito_temp_step(Instance_Find(id), Instance_Find(id)); }
    double Intensity() const { return game::GetRealOn(aux, bt_cachaca_intensidade); }
    int32_t aux = -4;
};

TEST_F(ScreenEffects, DrinkFadesInSwaysAndFadesOut)
{
    Guard([&] {
        ASSERT_EQ(Count(objects::obj_aux_cachaca), 1);  // the battle room's own
        ASSERT_EQ(Count(objects::obj_aux_pes_curupira), 1);
        // Off: every parameter written as nothing.
        Draw();
        EXPECT_EQ(Blur(), "0,0");
        EXPECT_EQ(Distort("g_DistortRadius"), 0);

        // On: full blur at once, the strength 0.05 more a frame up to 1 at frame 20, the phase 0.001 a
        // frame, the sway 50 sin(2 pi phase) times the strength (a quarter turn at frame 250).
        game::SetOn(aux, bt_cachaca_ativo, true);
        const struct {
            int frame;
            double strength;
        } in[] = {{1, 0.05}, {19, 0.95}, {20, 1}, {250, 1}, {1000, 1}};
        int drawn = 0;
        for (const auto& c : in) {
            Draw(c.frame - drawn);
            drawn = c.frame;
            const double phase = c.frame / 1000.0;
            EXPECT_EQ(Blur(), "10,0") << c.frame;
            EXPECT_NEAR(Distort("g_DistortRadius"), 15 * c.strength, 1e-9) << c.frame;
            EXPECT_NEAR(Distort("g_DistortOffset"), phase, 1e-9) << c.frame;
            EXPECT_NEAR(Distort("g_DistortAngle"), 50 * std::sin(2 * M_PI * phase) * c.strength, 1e-6) << c.frame;
        }
        EXPECT_EQ(Intensity(), 1);

        // The effect's end: down 0.02 a frame, 0 at frame 50 (the blur still full that frame, the flags
        // off after it), nothing at all the frame after; the phase kept where it stopped.
        game::SetOn(aux, bt_cachaca_desligando, true);
        Draw(49);
        EXPECT_NEAR(Distort("g_DistortRadius"), 0.3, 1e-9);
        EXPECT_TRUE(Flag(aux, bt_cachaca_ativo));
        Draw();
        EXPECT_EQ(Intensity(), 0);
        EXPECT_EQ(Blur(), "10,0");
        EXPECT_EQ(Distort("g_DistortRadius"), 0);
        EXPECT_FALSE(Flag(aux, bt_cachaca_ativo));
        EXPECT_FALSE(Flag(aux, bt_cachaca_desligando));
        Draw();
        EXPECT_EQ(Blur(), "0,0");
        EXPECT_EQ(Distort("g_DistortOffset"), 0);
        EXPECT_NEAR(game::GetRealOn(aux, bt_cachaca_offset), 1.05, 1e-9);
    });
}

TEST_F(ScreenEffects, DrinkTakenWhileFadingOutFadesOutFirst)
{
    Guard([&] {
        // Half strength and fading out, a new drink's update setting the flag every frame: the fade
        // goes on to 0 (25 frames), then the strength climbs again from the next frame.
        game::SetOn(aux, bt_cachaca_intensidade, 0.5);
        game::SetOn(aux, bt_cachaca_desligando, true);
        std::vector<double> strengths;
        for (int frame = 0; frame < 27; ++frame) {
            game::SetOn(aux, bt_cachaca_ativo, true);
            Draw();
            strengths.push_back(Intensity());
        }
        EXPECT_NEAR(strengths[0], 0.48, 1e-9);
        EXPECT_NEAR(strengths[23], 0.02, 1e-9);
        EXPECT_EQ(strengths[24], 0);
        EXPECT_NEAR(strengths[25], 0.05, 1e-9);
        EXPECT_NEAR(strengths[26], 0.10, 1e-9);
    });
}

TEST_F(ScreenEffects, WithoutTheFilterLayersNothingChanges)
{
    Guard([&] {
        for (const char* layer : {"Efeito_Blur", "Efeito_Distorcao"}) {
            const RValue fx = Filter(layer);
            game::SetOn(aux, bt_cachaca_ativo, true);
            game::SetOn(aux, bt_cachaca_intensidade, 0.5);
            game::SetOn(aux, bt_cachaca_offset, 0);
            Draw();
            const double radius = Distort("g_DistortRadius");
            Call(bt_layer_clear_fx, {layer});
            Draw(10);
            EXPECT_NEAR(Intensity(), 0.55, 1e-12) << layer;  // as the one frame with both filters left it
            EXPECT_EQ(game::GetRealOn(aux, bt_cachaca_offset), 0.001) << layer;
            Call(bt_layer_set_fx, {layer, fx});
            EXPECT_EQ(Distort("g_DistortRadius"), radius) << layer;
        }
    });
}

TEST_F(ScreenEffects, OverlappingCurupirasInvertUntilTheNewerEnds)
{
    // Two curupira effects of player 0 by day, started in one step (activated together during
    // planning) or one after the other: the controls stay inverted while either runs and come back
    // when the newer one ends, whichever ends first.
    const int32_t feet = First(objects::obj_aux_pes_curupira);
    for (bool together : {true, false}) {
        Guard([&] {
            game::SetGlobal(game::delta_time_corrigido, 1000);
            const int32_t older = Id(Fn(&game::efeito_temp_ativar, {"ET007", "Dia", 0}));
            if (!together) Step(older);
            const int32_t newer = Id(Fn(&game::efeito_temp_ativar, {"ET007", "Dia", 0}));
            Step(older);
            Step(newer);
            EXPECT_TRUE(Flag(feet, bt_curupira_ativo)) << together;
            Call(bt_instance_destroy, {older});
            EXPECT_TRUE(Flag(feet, bt_curupira_ativo)) << together;
            Call(bt_instance_destroy, {newer});
            EXPECT_FALSE(Flag(feet, bt_curupira_ativo)) << together;
        });
        game::SetOn(feet, bt_curupira_ativo, false);
        Call(bt_instance_destroy, {int(objects::obj_efeito_temp)});
    }
}

}  // namespace battle_test
