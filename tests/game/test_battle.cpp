// The battle room on the stand-in data file loaded in this process: the set-up of a battle, the
// drink's and the curupira's screen effects through the room's own filter layers, and the two
// currencies with the blessing-points counter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Currencies.h"
#include "game/battle/Players.h"
#include "game/cards/Cards.h"
#include "game/core/Frame.h"
#include "game/core/Globals.h"
#include "game/presentation/Camera.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace battle_test {

using game::Arg;
namespace objects = game::objects;

game::Builtin bt_instance_find("instance_find"), bt_instance_destroy("instance_destroy"), bt_instance_exists("instance_exists");
game::Builtin bt_instance_number("instance_number"), bt_layer_get_fx("layer_get_fx"), bt_fx_get_parameter("fx_get_parameter");
game::Builtin bt_layer_clear_fx("layer_clear_fx"), bt_layer_set_fx("layer_set_fx"), bt_instance_create_depth("instance_create_depth");
game::Builtin bt_layer_fx_is_enabled("layer_fx_is_enabled");
game::Variable bt_x("x"), bt_y("y"), bt_mult_bencao("pontos_de_bencao_mult_bonus_personagem");
game::Variable bt_room("room"), bt_player_instance("player_instance"), bt_arma_id("arma_id");
game::Global bt_players("multiplayer_n_jogadores"), bt_pontos("pontos_de_bencao");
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

    static int32_t Id(const RValue& v) { return int32_t(game::Real(v)); }
    static int32_t First(int object, int32_t n = 0) { return Id(Call(bt_instance_find, {object, n})); }
    static RValue GetBuiltinGlobalRoom() { return game::GetBuiltinGlobal(bt_room); }
    // A value as one line: arrays in brackets, numbers by %g.
    static std::string Show(const RValue& v)
    {
        if (RValue_Kind(&v) == VALUE_ARRAY) {
            std::string out = "[";
            for (int32_t i = 0; i < game::LengthOf(v); ++i) out += (i ? "," : "") + Show(game::ElementOf(v, i));
            return out + "]";
        }
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", game::Real(v));
        return buffer;
    }
    static int32_t Count(int object) { return int32_t(CallReal(bt_instance_number, {object})); }
    static bool Exists(int32_t id) { return CallReal(bt_instance_exists, {id}) > 0.5; }
    static bool Flag(int32_t id, const game::Variable& v) { return game::Truthy(game::GetOn(id, v)); }
};

// ---- The set-up ----

class SetUpOfABattle : public Battle {
protected:
    // Leaves the battle room and enters it again fresh, as the start of a battle does.
    static void NewBattle(int32_t players)
    {
        game::SetGlobal(bt_players, players);
        Fn(&game::peleja_start, {-1, -1});
        Run_ApplyRoomChange();
    }
    // Everything a battle gathers, left behind by the one before.
    static void Dirty()
    {
        game::SetGlobal(bt_pontos, Call(fixture_array_create, {4, 5}));
        game::StoreElement(game::GetGlobalAt(game::cartas_em_maos, 0), 0, Make(objects::obj_carta));
        game::SetGlobalAt(game::cartas_banidas_count, 1, 2);
        game::SetGlobalAt(game::cartas_banidas, 1, Call(fixture_array_create, {1, "CA001"}));
        game::SetGlobalAt(game::rerolls_count, 0, 3);
        Fn(&game::item_equipar, {"IT003", "Dia", 0, true});
        Fn(&game::modificador_equipar, {"MO000", "Noite", 0, true});
        Fn(&game::efeito_temp_ativar, {"ET002", "Dia", 0});
    }
    static int32_t Make(int object) { return Id(Call(bt_instance_create_depth, {0, 0, 0, object})); }
    static int32_t Form(int32_t player, const char* period) { return Id(Fn(&game::player_get_instancia, {player, period})); }
};

TEST_F(SetUpOfABattle, EachBattleStartsOverWithBothFormsArmed)
{
    for (int32_t players : {1, 2}) {
        Guard([&] {
            Dirty();
            NewBattle(players);
            ASSERT_EQ(game::Real(GetBuiltinGlobalRoom()), game::rooms::rm_peleja);
            EXPECT_EQ(Show(game::GetGlobal(bt_pontos)), "[0,0,0,0]") << players;
            EXPECT_EQ(Count(objects::obj_carta), 0) << players;
            for (const game::Global* g : {&game::cartas_em_maos, &game::cartas_banidas})
                EXPECT_EQ(Show(game::GetGlobal(*g)), "[[],[],[],[]]") << g->ref.name << players;
            for (const game::Global* g : {&game::cartas_banidas_count, &game::rerolls_count})
                EXPECT_EQ(Show(game::GetGlobal(*g)), "[0,0,0,0]") << g->ref.name << players;
            EXPECT_EQ(Count(objects::obj_item_passivo), 0) << players;
            EXPECT_EQ(Count(objects::obj_modificador), 0) << players;
            for (const game::Global* g : {&game::efeitos_temp_ativos_bons, &game::mochila_equipados_itens})
                EXPECT_EQ(Show(game::GetGlobalAt(*g, 0)), "[[],[]]") << g->ref.name << players;

            // Two forms and two weapons per player; the day form active with the animal weapon, the
            // night form put away with the human one.
            EXPECT_EQ(Count(objects::obj_player_peleja), players);  // the active ones: the day forms
            EXPECT_EQ(Count(objects::obj_arma), 2 * players);
            for (int32_t p = 0; p < players; ++p) {
                const int32_t day = Form(p, "Dia"), night = Form(p, "Noite");
                EXPECT_TRUE(Exists(day)) << p;
                EXPECT_FALSE(Exists(night)) << p;  // deactivated
                EXPECT_NE(night, -4) << p;
                EXPECT_NE(night, day) << p;
                std::vector<std::string> weapons;
                for (int32_t w = 0; w < Count(objects::obj_arma); ++w) {
                    const int32_t weapon = First(objects::obj_arma, w);
                    const int32_t owner = Id(game::GetOn(weapon, bt_player_instance));
                    if (owner == day || owner == night)
                        weapons.push_back(std::string(owner == day ? "Dia " : "Noite ") + game::Text(game::GetOn(weapon, bt_arma_id)));
                }
                EXPECT_EQ(weapons, (std::vector<std::string>{"Dia AR001", "Noite AR000"})) << p << " of " << players;
            }
        });
    }
}

TEST_F(SetUpOfABattle, AReturnFromPlanningSetsNothingUp)
{
    Guard([&] {
        NewBattle(1);
        const int32_t day = Form(0, "Dia"), night = Form(0, "Noite");
        game::SetGlobal(bt_pontos, Call(fixture_array_create, {4, 7}));
        game::SetGlobalAt(game::rerolls_count, 0, 1);
        Fn(&game::planejamento_start);
        Run_ApplyRoomChange();
        ASSERT_EQ(game::Real(GetBuiltinGlobalRoom()), game::rooms::rm_planejamento);
        Fn(&game::planejamento_end);
        Run_ApplyRoomChange();
        ASSERT_EQ(game::Real(GetBuiltinGlobalRoom()), game::rooms::rm_peleja);
        EXPECT_EQ(Show(game::GetGlobal(bt_pontos)), "[7,7,7,7]");
        EXPECT_EQ(game::Real(game::GetGlobalAt(game::rerolls_count, 0)), 1);
        EXPECT_EQ(Form(0, "Dia"), day);
        EXPECT_EQ(Form(0, "Noite"), night);
        EXPECT_EQ(Count(objects::obj_arma), 2);
    });
    NewBattle(2);
}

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
        for (int i = 0; i < frames; ++i) game::obj_aux_cachaca_draw(Instance_FindById(aux), Instance_FindById(aux));
    }
    static RValue Filter(const char* layer) { return Call(bt_layer_get_fx, {layer}); }
    // Which of the two filters run ("blur distortion", 1 for on): one whose parameters leave the
    // picture as it is is switched off.
    static std::string Running()
    {
        return std::to_string(int(game::Real(Call(bt_layer_fx_is_enabled, {"Efeito_Blur"})))) + " " +
               std::to_string(int(game::Real(Call(bt_layer_fx_is_enabled, {"Efeito_Distorcao"}))));
    }
    static double Distort(const char* name) { return game::Real(Call(bt_fx_get_parameter, {Filter("Efeito_Distorcao"), name})); }
    static std::string Blur()
    {
        const RValue v = Call(bt_fx_get_parameter, {Filter("Efeito_Blur"), "g_LinearBlurVector"});
        return std::to_string(int(game::Real(game::ElementOf(v, 0)))) + "," + std::to_string(int(game::Real(game::ElementOf(v, 1))));
    }
    static void Step(int32_t id) { game::obj_efeito_temp_step(Instance_FindById(id), Instance_FindById(id)); }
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
        EXPECT_EQ(Running(), "0 0");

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
            EXPECT_EQ(Running(), "1 1") << c.frame;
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
        EXPECT_EQ(Running(), "1 0");  // the blur alone still changes the picture
        EXPECT_FALSE(Flag(aux, bt_cachaca_ativo));
        EXPECT_FALSE(Flag(aux, bt_cachaca_desligando));
        Draw();
        EXPECT_EQ(Blur(), "0,0");
        EXPECT_EQ(Distort("g_DistortOffset"), 0);
        EXPECT_EQ(Running(), "0 0");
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

TEST_F(ScreenEffects, DrinkFadesOutInWholeFramesFromAnyStrength)
{
    Guard([&] {
        // 0.02 a frame: the last frame's leftover (0.2 less ten times 0.02 is a hair above 0) is 0 as
        // the runtime compares, so the fade ends on the frame its strength gives.
        for (const auto& [strength, frames] : {std::pair{0.2, 10}, std::pair{0.5, 25}, std::pair{1.0, 50}}) {
            game::SetOn(aux, bt_cachaca_ativo, true);
            game::SetOn(aux, bt_cachaca_intensidade, strength);
            game::SetOn(aux, bt_cachaca_desligando, true);
            Draw(frames - 1);
            EXPECT_TRUE(Flag(aux, bt_cachaca_ativo)) << strength;
            Draw();
            EXPECT_EQ(Intensity(), 0) << strength;
            EXPECT_FALSE(Flag(aux, bt_cachaca_ativo)) << strength;
            EXPECT_FALSE(Flag(aux, bt_cachaca_desligando)) << strength;
        }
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

// ---- Currencies ----

TEST_F(Battle, BlessingPointsRoundUpPerPlayerAndReisTakeTheDifficulty)
{
    Guard([&] {
        // Two players by day, multipliers 1.25 and 0.33 (each form's own bonus, nothing equipped):
        // any pickup of 10 gives player 0 ceil(12.5) and player 1 ceil(3.3); one of 4 gives exactly 5
        // and ceil(1.32). Players 2 and 3 play no part.
        game::SetGlobal(bt_players, 2);
        game::SetGlobal(bt_pontos, Call(fixture_array_create, {4, 0}));
        const double mult[] = {1.25, 0.33};
        for (int32_t p = 0; p < 2; ++p) {
            const int32_t day = Id(Fn(&game::player_get_instancia, {p, "Dia"}));
            game::SetOn(day, bt_mult_bencao, mult[p]);
            ASSERT_DOUBLE_EQ(Real(&game::atributo_get_valor_final_de_ganho_de_pontos_de_bencao, {day}), mult[p]);
        }
        Fn(&game::pontos_de_bencao_add, {10});
        EXPECT_EQ(Show(game::GetGlobal(bt_pontos)), "[13,4,0,0]");
        Fn(&game::pontos_de_bencao_add, {4});
        EXPECT_EQ(Show(game::GetGlobal(bt_pontos)), "[18,6,0,0]");
        for (int32_t p = 0; p < 2; ++p) game::SetOn(Id(Fn(&game::player_get_instancia, {p, "Dia"})), bt_mult_bencao, 1);

        // Réis: the factor of the current difficulty, 1, 1, 1.05 and 1.1, never rounded.
        const double factor[] = {1, 1, 1.05, 1.1};
        const RValue difficulty = game::GetGlobal(game::dificuldade_atual);
        for (int32_t d = 0; d < 4; ++d) {
            game::SetGlobal(game::reis, 0.5);
            game::SetGlobal(game::dificuldade_atual, d);
            Fn(&game::reis_add_peleja, {3});
            EXPECT_DOUBLE_EQ(game::Real(game::GetGlobal(game::reis)), 0.5 + 3 * factor[d]) << d;
        }
        game::SetGlobal(game::dificuldade_atual, difficulty);
        game::SetGlobal(game::reis, 0);
    });
}

TEST_F(Battle, TheCounterStaysWithTheCamera)
{
    Guard([&] {
        // The plate's place is the view's top-left corner plus (250, 514), whatever the camera did.
        const int32_t counter = First(objects::obj_peleja_contador_pontos_de_bencao);
        ASSERT_NE(counter, -4);
        for (const auto& [x, y] : {std::pair{15000.0, 15000.0}, std::pair{400.0, 9000.0}}) {
            game::SetGlobal(game::cam_x, x);
            game::SetGlobal(game::cam_y, y);
            game::obj_peleja_contador_pontos_de_bencao_draw(Instance_FindById(counter), Instance_FindById(counter));
            EXPECT_EQ(game::GetRealOn(counter, bt_x), x - game::GetGlobalReal(game::xMEIO) + 250);
            EXPECT_EQ(game::GetRealOn(counter, bt_y), y - game::GetGlobalReal(game::yMEIO) + 514);
        }
    });
}

}  // namespace battle_test
