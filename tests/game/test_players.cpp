// The players of a battle and of the camp on the stand-in data file loaded in this process: the
// characters and the instances of both forms, the motion from each kind of input, the footsteps,
// and a form's damage, resurrections, Step and Draw. Input comes as the host gives it (keys to the
// runtime's input state, a virtual pad) or through the on-screen joystick's globals; the sound
// manager's player sound is replaced by a double that records what it is asked to play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "host/gamepad/HostPad.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_State.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace players_test {

using game::Arg;
namespace ga = game::attributes;

game::Builtin pl_instance_create_depth("instance_create_depth"), pl_instance_exists("instance_exists");
game::Builtin pl_merge_colour("merge_colour"), pl_array_create("array_create"), pl_asset_get_index("asset_get_index");
game::Variable pl_x("x"), pl_y("y"), pl_speed("speed"), pl_direction("direction"), pl_hspeed("hspeed"), pl_vspeed("vspeed");
game::Variable pl_solid("solid"), pl_bbox_left("bbox_left"), pl_bbox_right("bbox_right"), pl_bbox_top("bbox_top");
game::Variable pl_bbox_bottom("bbox_bottom"), pl_object_index("object_index"), pl_mask_index("mask_index");
game::Variable pl_sprite_index("sprite_index"), pl_image_index("image_index"), pl_image_alpha("image_alpha");
game::Variable pl_image_blend("image_blend"), pl_image_xscale("image_xscale"), pl_room("room");
game::Variable pl_periodo("periodo_do_dia"), pl_vida("vida"), pl_vida_base("vida_base"), pl_velocidade_base("velocidade_base");
game::Variable pl_virar_piao("virar_piao"), pl_direcao_olhando("direcao_olhando"), pl_armadura_base("armadura_base");
game::Variable pl_cor_dano("var_de_controle_cor_dano"), pl_gastas("ressureicoes_gastas"), pl_anima_moveu("anima_moveu");
game::Variable pl_snd_passos("snd_passos"), pl_som_subimage("som_passos_subimage"), pl_curupira("curupira_ativo");
game::Variable pl_spr_parado("spr_parado"), pl_spr_andando("spr_andando"), pl_spr_correndo("spr_correndo");
game::Variable pl_spr_mask_dano("spr_mask_dano"), pl_spr_mask_movimento("spr_mask_movimento"), pl_cura_base("cura_base");
game::Variable pl_vida_sofrer_dano("vida_sofrer_dano"), pl_vida_get_porcetagem("vida_get_porcetagem");
game::Variable pl_y_visual("y_visual");
game::Global pl_dj("dj_criar_som_player"), pl_pseudo_cutscene("pseudo_cutscene_ativo"), pl_ram_texture_size("ram_texture_size");
game::Global pl_gerais("benzedeira_atributos_gerais");

constexpr int kNoone = -4, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr double kStep = 16667;  // microseconds
constexpr double kV = 300.0 / 1000000 * kStep;  // 300 px/s in one step

// What the recording double of the player sound was asked to play.
std::vector<double> g_played;
RValue& RecordPlayerSound(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    g_played.push_back(game::Real(game::Param(argc, args, 0)));
    RValue_SetReal(&result, -1);
    return result;
}

class Players : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        ASSERT_TRUE(HostPad_Init());
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();  // what a save needs
        game::SetGlobal(game::reis, 0);  // the currency a battle's end pays into
    }
    static void TearDownTestSuite()
    {
        StopGame();
        IO_Clear();
        Gamepad_Shutdown();
    }
    void SetUp() override
    {
        g_played.clear();
        soundManager = game::GetGlobal(pl_dj);
        game::SetGlobal(pl_dj, game::Method(&RecordPlayerSound));
        game::SetGlobal(game::delta_time_corrigido, kStep);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(pl_pseudo_cutscene, false);
        game::SetGlobal(game::virtual_joystick_dragging, false);
        CallFn(&game::input_player_set, {0, 10});  // the whole keyboard and the mouse, gamepad 0's stick
        IO_Clear();
    }
    void TearDown() override
    {
        for (int32_t pad : pads) HostPad_DetachVirtual(pad);
        pads.clear();
        Gamepad_Update();
        IO_Clear();
        game::SetGlobal(pl_dj, soundManager);
    }

    static RValue CallFn(CompiledScriptFn fn, std::initializer_list<Arg> args = {}) { return Fn(fn, args); }
    // A script run with an instance as self.
    static RValue On(int32_t id, CompiledScriptFn fn, std::initializer_list<Arg> args = {})
    {
        return game::CallFn(Instance_FindById(id), nullptr, fn, args);
    }
    // A method an instance keeps in a variable, called as other objects call it.
    static RValue Method(int32_t id, const game::Variable& var, std::vector<RValue> args = {})
    {
        RValue method = game::GetOn(id, var), result;
        std::vector<RValue*> pointers;
        for (RValue& a : args) pointers.push_back(&a);
        VM_CallMethod(Instance_FindById(id), nullptr, &result, int32_t(args.size()), &method, pointers.data());
        return result;
    }
    static RValue Num(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static int32_t Form(int32_t player, const char* period) { return int32_t(Real(&game::player_get_instancia, {player, period})); }
    // A fresh battle (the controller's set-up makes both forms of player 0): its day form.
    static int32_t Battle()
    {
        GotoRoom(game::rooms::rm_peleja);
        return Form(0, "Dia");
    }
    static void Keys(std::initializer_list<int> down)
    {
        IO_Clear();
        for (int key : down) IO_OnKeyDown(key);
        IO_Update();
    }
    // The on-screen joystick dragged to a deflection (h, w) of its 48-pixel radius.
    static void Joystick(double h, double w)
    {
        RValue j = Call(pl_array_create, {6});
        const double values[] = {0, 500 + 48 * h, 400 + 48 * w, 500, 400, 48};
        for (int i = 0; i < 6; ++i) game::SetElement(j, i, values[i]);
        game::SetGlobal(game::virtual_joystick, j);
        game::SetGlobal(game::virtual_joystick_dragging, true);
    }
    // The final value of an accumulator for player 0, a half and an attribute, set directly.
    static void Accumulated(int instance, int32_t half, int32_t id, double value)
    {
        RValue halves = game::ElementOf(game::GetGlobal(*ga::g_finals[instance]), 0);
        RValue values = game::ElementOf(halves, half);
        game::SetElement(values, id, value);
    }
    int32_t Pad(double h, double w)
    {
        pads.push_back(HostPad_AttachVirtual(true, 0, 0, 0, 0x1234, uint16_t(0x100 + pads.size()), "stick"));
        HostPad_SetVirtualAxis(pads.back(), 0, int16_t(std::lround(h * 32767)));
        HostPad_SetVirtualAxis(pads.back(), 1, int16_t(std::lround(w * 32767)));
        Gamepad_Update();
        return pads.back();
    }
    // Runs a test's body; a script error it raises fails the test with the error's text.
    template <class F>
    static void Guarded(F&& body)
    {
        try {
            body();
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }
    std::vector<int32_t> pads;
    RValue soundManager;  // the player sound the double stands in for
};

// ---- Characters and instances ----

TEST_F(Players, CharactersAndTheirInstances)
{
    Guarded([&] {
        // A fresh game: every player plays the first character and none has an instance.
        for (int32_t p = 0; p < 4; ++p) {
            EXPECT_STREQ(game::Text(game::GetGlobalAt(game::personagem_jogador, p)), "PE000") << p;
            EXPECT_EQ(Form(p, "Noite"), kNoone) << p;
            EXPECT_EQ(Form(p, "Dia"), kNoone) << p;
        }

        // The camp's test object files player 0's camp instance in the day slot: the day values, the camp
        // sprites, the camp's movement mask as its damage mask and collision mask.
        GotoRoom(game::rooms::rm_acampamento);
        const int32_t camp = Form(0, "Acampamento");
        ASSERT_NE(camp, kNoone);
        EXPECT_EQ(Form(0, "Dia"), camp);
        EXPECT_EQ(game::GetRealOn(camp, pl_object_index), game::objects::obj_player_acampamento);
        EXPECT_STREQ(game::Text(game::GetOn(camp, pl_periodo)), "Dia");
        EXPECT_EQ(game::GetRealOn(camp, pl_velocidade_base), 500);
        EXPECT_EQ(game::GetRealOn(camp, pl_cura_base), 5);
        const RValue campMask = Fn(&game::conteudo_personagens_jogaveis_get_spr_acamp_mask_movimento, {"PE000"});
        const RValue campIdle = Fn(&game::conteudo_personagens_jogaveis_get_spr_acamp_parado, {"PE000"});
        const int32_t size = int32_t(game::GetGlobalReal(pl_ram_texture_size));
        for (const game::Variable* v : {&pl_spr_mask_dano, &pl_spr_mask_movimento})
            EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(game::GetOn(camp, *v), 0), size)),
                      game::Real(game::ElementOf(game::ElementOf(campMask, 0), size)));
        EXPECT_EQ(game::GetRealOn(camp, pl_mask_index), game::Real(game::ElementOf(game::ElementOf(campMask, 0), size)));
        EXPECT_EQ(game::GetRealOn(camp, pl_sprite_index), game::Real(game::ElementOf(game::ElementOf(campIdle, 0), size)));
        EXPECT_EQ(game::GetRealOn(camp, pl_vida), game::GetRealOn(camp, pl_vida_base));
        // Any other label makes nothing.
        EXPECT_EQ(RValue_Kind(&static_cast<const RValue&>(Fn(&game::player_criar_instancia, {0, "Tarde"}))), VALUE_UNDEFINED);

        // The battle's set-up: both forms of player 0, each with its period's values and full life
        // (its base life, blessings and difficulty only).
        const int32_t day = Battle(), night = Form(0, "Noite");
        ASSERT_NE(day, kNoone);
        ASSERT_NE(night, kNoone);
        EXPECT_NE(day, night);
        EXPECT_EQ(Form(0, "Acampamento"), day);
        EXPECT_EQ(Form(1, "Dia"), kNoone);
        EXPECT_STREQ(game::Text(game::GetOn(night, pl_periodo)), "Noite");
        EXPECT_EQ(game::GetRealOn(night, pl_velocidade_base), 550);
        EXPECT_EQ(game::GetRealOn(night, pl_cura_base), 3);
        for (int32_t form : {day, night}) {
            EXPECT_EQ(game::GetRealOn(form, pl_object_index), game::objects::obj_player_peleja);
            EXPECT_EQ(game::GetRealOn(form, pl_vida), game::GetRealOn(form, pl_vida_base));
            EXPECT_EQ(game::GetRealOn(form, pl_vida_base), game::Real(Fn(&game::atributo_get_valor_final_vida_maxima, {form, true})));
        }
        EXPECT_EQ(game::GetRealOn(day, pl_vida_base), 1000);
        EXPECT_EQ(game::GetRealOn(night, pl_vida_base), 1200);
        // The visual centre stands 70 pixels above the feet.
        EXPECT_EQ(game::Real(Method(day, pl_y_visual)), game::GetRealOn(day, pl_y) - 70);

        // A player's character is saved at once: a load brings it back.
        Fn(&game::player_personagem_jogavel_definir, {2, "PE001"});
        EXPECT_STREQ(game::Text(game::GetGlobalAt(game::personagem_jogador, 2)), "PE001");
        game::SetGlobalAt(game::personagem_jogador, 2, "PE000");
        Fn(&game::load_game, {game::GetGlobal(game::saving_atual)});
        EXPECT_STREQ(game::Text(game::GetGlobalAt(game::personagem_jogador, 2)), "PE001");
        Fn(&game::player_personagem_jogavel_definir, {2, "PE000"});
        GotoRoom(0);
    });
}

// ---- Movement ----

// One step of the day form at 300 px/s from each kind of input (v = 5.0001 px a step).
TEST_F(Players, MovementFromEachInput)
{
    Guarded([&] {
        const int32_t p = Battle();
        const int32_t curupira = int32_t(game::CallReal(Self(), nullptr, pl_instance_exists, {int(game::objects::obj_aux_pes_curupira)}));
        ASSERT_EQ(curupira, 1) << "the battle room holds the curupira's marker";
        struct Case {
            const char* name;
            double h, w;        // the on-screen joystick's deflection (NAN: not dragged)
            double padH, padW;  // gamepad 0's stick (NAN: no pad; input type 1)
            std::initializer_list<int> keys;
            bool spinning, reversed, paused, cutscene;
            bool moves;
            double speed, direction, facing;  // facing before is 20
        };
        const Case cases[] = {
            // The stick's share of the speed; the keys are not read once it counts.
            {"stick", 0.3, 0, NAN, NAN, {kLeft}, false, false, false, false, true, 0.3 * kV, 0, 0},
            // Too small a deflection counts as none: the keys decide.
            {"tiny stick", 0.01, 0, NAN, NAN, {kUp}, false, false, false, false, true, kV, 90, 90},
            // A diagonal push is capped at full speed.
            {"pad diagonal", NAN, NAN, 0.8, 0.8, {}, false, false, false, false, true, kV, 315, 315},
            {"left and right", NAN, NAN, NAN, NAN, {kLeft, kRight}, false, false, false, false, false, 0, 20, 20},
            {"up and down", NAN, NAN, NAN, NAN, {kUp, kDown}, false, false, false, false, false, 0, 20, 20},
            {"three keys", NAN, NAN, NAN, NAN, {kLeft, kUp, kRight}, false, false, false, false, false, 0, 20, 20},
            {"nothing", NAN, NAN, NAN, NAN, {}, false, false, false, false, false, 0, 20, 20},
            {"left and down", NAN, NAN, NAN, NAN, {kLeft, kDown}, false, false, false, false, true, kV, 225, 225},
            // Spinning: on along the facing at 1.5 times the speed, yet not counted as moving.
            {"spinning", NAN, NAN, NAN, NAN, {}, true, false, false, false, false, 1.5 * kV, 20, 20},
            {"spinning stick", 0.3, 0, NAN, NAN, {}, true, false, false, false, true, 1.5 * kV, 0, 0},
            // The curupira reverses the keys and the stick.
            {"reversed key", NAN, NAN, NAN, NAN, {kLeft}, false, true, false, false, true, kV, 0, 0},
            {"reversed up", NAN, NAN, NAN, NAN, {kUp}, false, true, false, false, true, kV, 270, 270},
            {"reversed stick", 0.3, 0, NAN, NAN, {}, false, true, false, false, true, 0.3 * kV, 180, 180},
            // Paused or in a scripted camera sequence: stopped, nothing read.
            {"paused", 1, 0, NAN, NAN, {kRight}, false, false, true, false, false, 0, 20, 20},
            {"cutscene", NAN, NAN, NAN, NAN, {kRight}, false, false, false, true, false, 0, 20, 20},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            game::SetGlobal(game::virtual_joystick_dragging, false);
            if (!std::isnan(c.h)) Joystick(c.h, c.w);
            for (int32_t pad : pads) HostPad_DetachVirtual(pad);
            pads.clear();
            if (!std::isnan(c.padH)) {
                Pad(c.padH, c.padW);
                CallFn(&game::input_player_set, {0, 1});
            } else {
                CallFn(&game::input_player_set, {0, 10});
            }
            Keys(c.keys);
            game::SetOn(p, pl_virar_piao, c.spinning);
            game::SetOn(game::objects::obj_aux_pes_curupira, pl_curupira, c.reversed);
            game::SetGlobal(game::in_pause_any, c.paused);
            game::SetGlobal(pl_pseudo_cutscene, c.cutscene);
            game::SetOn(p, pl_direcao_olhando, 20);
            game::SetOn(p, pl_speed, 0);
            game::SetOn(p, pl_direction, 20);
            const bool moved = game::Real(On(p, &game::player_movimento, {0, 300})) > 0.5;
            EXPECT_EQ(moved, c.moves);
            EXPECT_NEAR(game::GetRealOn(p, pl_speed), c.speed, 1e-3);
            if (c.speed != 0) {
                EXPECT_NEAR(std::fmod(game::GetRealOn(p, pl_direction) + 360, 360), c.direction, 1e-3);
            }
            EXPECT_NEAR(std::fmod(game::GetRealOn(p, pl_direcao_olhando) + 360, 360), c.facing, 1e-3);
        }
        // The stick's exact share: 0.3 of 5.0001.
        Joystick(0.3, 0);
        Keys({});
        game::SetOn(p, pl_virar_piao, false);
        game::SetOn(game::objects::obj_aux_pes_curupira, pl_curupira, false);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(pl_pseudo_cutscene, false);
        On(p, &game::player_movimento, {0, 300});
        EXPECT_NEAR(game::GetRealOn(p, pl_speed), 1.50003, 1e-6);
        GotoRoom(0);
    });
}

// Walls stop each axis on its own: a slant into a wall slides along it, a corner stops the player.
TEST_F(Players, WallsStopEachAxis)
{
    Guarded([&] {
        const int32_t p = Battle();
        // A solid block placed with its near edge one pixel beyond the player's box on a side.
        auto wall = [&](bool right) {
            const int32_t w = int32_t(game::CallReal(Self(), nullptr, pl_instance_create_depth,
                                                     {0, 0, 0, int(game::objects::obj_pedra_grande)}));
            game::SetOn(w, pl_solid, true);
            if (right) {
                game::SetOn(w, pl_x, game::GetRealOn(p, pl_bbox_right) + 2 - game::GetRealOn(w, pl_bbox_left));
                game::SetOn(w, pl_y, game::GetRealOn(p, pl_y) - game::GetRealOn(w, pl_bbox_top) + game::GetRealOn(w, pl_y) - 60);
            } else {
                game::SetOn(w, pl_y, game::GetRealOn(p, pl_bbox_top) - 2 - (game::GetRealOn(w, pl_bbox_bottom) - game::GetRealOn(w, pl_y)));
                game::SetOn(w, pl_x, game::GetRealOn(p, pl_x) - 80);
            }
            return w;
        };
        Keys({kRight, kUp});
        wall(true);
        EXPECT_TRUE(game::Real(On(p, &game::player_movimento, {0, 300})) > 0.5);
        EXPECT_EQ(game::GetRealOn(p, pl_hspeed), 0);
        EXPECT_NEAR(game::GetRealOn(p, pl_vspeed), -kV * std::sqrt(0.5), 1e-3);
        wall(false);
        EXPECT_FALSE(game::Real(On(p, &game::player_movimento, {0, 300})) > 0.5);
        EXPECT_EQ(game::GetRealOn(p, pl_hspeed), 0);
        EXPECT_EQ(game::GetRealOn(p, pl_vspeed), 0);
        EXPECT_EQ(game::GetRealOn(p, pl_speed), 0);
        GotoRoom(0);
    });
}

// ---- Footsteps ----

TEST_F(Players, FootstepsOnTheirFrames)
{
    Guarded([&] {
        const int32_t p = Battle();
        // The day set, as the time line's first turn is a day.
        const RValue steps = game::GetOn(p, pl_snd_passos);
        ASSERT_EQ(game::LengthOf(steps), 6);
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(game::Real(game::ElementOf(steps, i)), game::sounds::snd_passos_dia_1 + i);

        // Frames passed in order, twice, then a stand on a footstep frame.
        auto frames = [&](int sprite, std::initializer_list<int> shown) {
            std::vector<int> at;
            game::SetOn(p, pl_sprite_index, sprite);
            for (int f : shown) {
                const size_t before = g_played.size();
                game::SetOn(p, pl_image_index, f + 0.4);
                On(p, &game::tocar_som_passo);
                if (g_played.size() > before) at.push_back(f);
            }
            return at;
        };
        const int walk = int(game::CallReal(Self(), nullptr, pl_asset_get_index, {"spr_tiko_dia_andando_dia_2k"}));
        const int run = int(game::CallReal(Self(), nullptr, pl_asset_get_index, {"spr_tiko_dia_correndo_dia_2k"}));
        EXPECT_EQ(frames(walk, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 5, 5}), (std::vector<int>{2, 5, 2, 5}));
        EXPECT_EQ(frames(run, {0, 1, 2, 0, 1, 2, 2}), (std::vector<int>{1, 2, 1, 2}));
        for (double sound : g_played) {
            EXPECT_GE(sound, game::sounds::snd_passos_dia_1);
            EXPECT_LE(sound, game::sounds::snd_passos_dia_6);
        }
        // Spinning: none.
        g_played.clear();
        game::SetOn(p, pl_virar_piao, true);
        EXPECT_EQ(frames(walk, {0, 1, 2, 3, 4, 5}), (std::vector<int>{}));
        game::SetOn(p, pl_virar_piao, false);

        // The set follows the time line's period, not the form's own.
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        On(p, &game::player_set_sounds);
        EXPECT_EQ(game::Real(game::ElementOf(game::GetOn(p, pl_snd_passos), 0)), game::sounds::snd_passos_noite_1);
        EXPECT_EQ(game::Real(game::ElementOf(game::GetOn(p, pl_snd_passos), 5)), game::sounds::snd_passos_noite_6);
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        GotoRoom(0);
    });
}

// ---- Damage and resurrections ----

TEST_F(Players, DamageThroughArmour)
{
    Guarded([&] {
        const int32_t p = Battle();
        auto hit = [&](double armour, double damage) {
            game::SetOn(p, pl_armadura_base, armour);
            game::SetOn(p, pl_vida, 100);
            game::SetOn(p, pl_cor_dano, 0);
            Method(p, pl_vida_sofrer_dano, {Num(damage)});
            return 100 - game::GetRealOn(p, pl_vida);
        };
        EXPECT_DOUBLE_EQ(hit(0.25, 10), 7.5);
        EXPECT_EQ(game::GetRealOn(p, pl_cor_dano), 0.8);
        EXPECT_NEAR(hit(0.9, 10), 1, 1e-9);
        EXPECT_NEAR(hit(2, 10), 1, 1e-9);  // the final armour stops at 0.9
        // A spinning top takes nothing and is not tinted.
        game::SetOn(p, pl_virar_piao, true);
        EXPECT_EQ(hit(0, 1000), 0);
        EXPECT_EQ(game::GetRealOn(p, pl_cor_dano), 0);
        game::SetOn(p, pl_virar_piao, false);

        // A maximum life of 0 gives a life fraction of 0, not 0/0.
        game::SetOn(p, pl_vida, 1000);
        EXPECT_DOUBLE_EQ(game::Real(Method(p, pl_vida_get_porcetagem)), 1);
        Accumulated(ga::itens, 0, game::ATRIBUTO_VIDA_MAXIMA, -1000);
        EXPECT_EQ(game::Real(Fn(&game::atributo_get_valor_final_vida_maxima, {p})), 0);
        EXPECT_EQ(game::Real(Method(p, pl_vida_get_porcetagem)), 0);
        GotoRoom(0);
    });
}

// Each case a fresh battle: the general resurrections of the run, each form's own extra ones, and
// the hits in order on the day (D) or night (N) form: the life the form comes back with ("full"),
// or the battle's end in the camp.
TEST_F(Players, ResurrectionsAndTheLastDeath)
{
    Guarded([&] {
        RValue gerais = game::GetGlobal(pl_gerais);
        RValue general = game::ElementOf(gerais, 0);
        const RValue level = game::ElementOf(general, 0);
        struct Hit {
            char form;
            double life, damage;
            bool survives;
        };
        struct Case {
            const char* name;
            int generalLevel;  // level 1 of the first general blessing gives one resurrection
            double extras;     // per form
            std::vector<Hit> hits;
        };
        const Case cases[] = {
            {"one general", 1, 0, {{'D', 5, 100, true}, {'D', 5, 100, false}}},
            {"one extra per form", 0, 1, {{'D', 5, 100, true}, {'N', 5, 100, true}, {'D', 5, 100, false}}},
            {"none", 0, 0, {{'N', 5, 100, false}}},
            {"instant kill at full life", 1, 0, {{'D', 1000, game::kDanoMorteInstantanea, true}, {'D', 1000, game::kDanoMorteInstantanea + 5e-6, false}}},
            {"a hit that leaves life", 0, 0, {{'D', 1000, 10, true}, {'D', 1000, -314159, true}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            game::SetElement(general, 0, c.generalLevel);
            const int32_t day = Battle(), night = Form(0, "Noite");
            ASSERT_EQ(game::Real(Fn(&game::atributo_get_valor_final_de_numero_max_ressureicoes_geral)), c.generalLevel);
            for (int32_t half : {0, 1}) Accumulated(ga::itens, half, game::ATRIBUTO_RESSURREICOES, c.extras);
            for (size_t i = 0; i < c.hits.size(); ++i) {
                SCOPED_TRACE(i);
                const Hit& h = c.hits[i];
                const int32_t form = h.form == 'D' ? day : night;
                const double spent = game::GetRealOn(form, pl_gastas);
                game::SetOn(form, pl_armadura_base, 0);
                game::SetOn(form, pl_vida, h.life);
                Method(form, pl_vida_sofrer_dano, {Num(h.damage)});
                if (!h.survives) {
                    // The battle's end destroys both forms at once and goes to the camp.
                    EXPECT_EQ(game::CallReal(Self(), nullptr, pl_instance_exists, {day}), 0);
                    EXPECT_EQ(game::CallReal(Self(), nullptr, pl_instance_exists, {night}), 0);
                    RunFrames(1);
                    EXPECT_EQ(game::Real(game::GetBuiltinGlobal(pl_room)), game::rooms::rm_acampamento);
                    break;
                }
                const bool died = h.life - h.damage <= 0 || h.damage == game::kDanoMorteInstantanea;
                EXPECT_EQ(game::GetRealOn(form, pl_gastas), spent + (died ? 1 : 0));
                EXPECT_EQ(game::GetRealOn(form, pl_vida), died ? game::GetRealOn(form, pl_vida_base) : h.life - h.damage);
            }
        }
        game::SetElement(general, 0, level);
        GotoRoom(0);
    });
}

// ---- Step and Draw ----

TEST_F(Players, StepAndDraw)
{
    Guarded([&] {
        const int32_t p = Battle();
        CInstance* inst = Instance_FindById(p);
        const int32_t size = int32_t(game::GetGlobalReal(pl_ram_texture_size));
        auto shown = [&](const game::Variable& set) {
            return game::Real(game::ElementOf(game::ElementOf(game::GetOn(p, set), 0), size));
        };
        // Standing, a partial push, a full push, the keys.
        struct Case {
            const char* name;
            double h;
            std::initializer_list<int> keys;
            const game::Variable* sprite;
        };
        const Case cases[] = {{"still", NAN, {}, &pl_spr_parado},
                              {"partial push", 0.5, {}, &pl_spr_andando},
                              {"full push", 1, {}, &pl_spr_correndo},
                              {"keys", NAN, {kLeft}, &pl_spr_correndo}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            game::SetGlobal(game::virtual_joystick_dragging, false);
            if (!std::isnan(c.h)) Joystick(c.h, 0);
            Keys(c.keys);
            game::obj_player_peleja_step(inst, inst);
            EXPECT_EQ(game::GetRealOn(p, pl_sprite_index), shown(*c.sprite));
            EXPECT_EQ(game::Real(game::GetOn(p, pl_anima_moveu)) > 0.5, c.sprite != &pl_spr_parado);
        }
        // Healing: 5 life a second, capped at the maximum.
        game::SetOn(p, pl_vida, 100);
        game::obj_player_peleja_step(inst, inst);
        EXPECT_NEAR(game::GetRealOn(p, pl_vida), 100 + 5 * kStep / 1000000, 1e-9);
        game::SetOn(p, pl_vida, 999.99);
        game::obj_player_peleja_step(inst, inst);
        EXPECT_EQ(game::GetRealOn(p, pl_vida), 1000);
        // Invisible while spinning.
        game::SetOn(p, pl_virar_piao, true);
        game::obj_player_peleja_step(inst, inst);
        EXPECT_EQ(game::GetRealOn(p, pl_image_alpha), 0);
        game::SetOn(p, pl_virar_piao, false);

        // Drawn after a hit: tinted once, then white again; moving left mirrors the form.
        Keys({kLeft});
        game::obj_player_peleja_step(inst, inst);
        game::SetOn(p, pl_hspeed, -kV);  // the motion the runner applies after the step
        game::SetOn(p, pl_armadura_base, 0);
        Method(p, pl_vida_sofrer_dano, {Num(1)});
        game::obj_player_peleja_draw(inst, inst);
        EXPECT_EQ(game::GetRealOn(p, pl_image_blend), game::CallReal(Self(), nullptr, pl_merge_colour, {16777215, 4274122, 0.8}));
        EXPECT_EQ(game::GetRealOn(p, pl_image_xscale), -1);
        game::obj_player_peleja_draw(inst, inst);
        EXPECT_EQ(game::GetRealOn(p, pl_image_blend), 16777215);
        EXPECT_EQ(game::GetRealOn(p, pl_image_xscale), -1);

        // Outside the battle room (a form kept in memory while planning) a form does nothing.
        GotoRoom(0);
        const int32_t outside = int32_t(game::CallReal(Self(), nullptr, pl_instance_create_depth, {0, 0, 0, int(game::objects::obj_player_peleja)}));
        CInstance* o = Instance_FindById(outside);
        game::SetOn(outside, pl_vida, 100);
        Keys({kLeft});
        game::obj_player_peleja_step(o, o);
        game::obj_player_peleja_draw(o, o);
        EXPECT_EQ(game::GetRealOn(outside, pl_vida), 100);
        EXPECT_EQ(game::GetRealOn(outside, pl_speed), 0);
        EXPECT_EQ(game::GetRealOn(outside, pl_image_blend), 16777215);
        GotoRoom(0);
    });
}

}  // namespace players_test
