// The players' weapons on the stand-in data file loaded in this process, in the battle room with
// player 0's two forms: equipping and the starting weapons, the weapon's cooldown, the function
// table's attack patterns and damage rules, and the projectiles' lives. Expected values are worked
// out by hand from the rules (steps of 16,667 microseconds); damage is read back from the enemy's
// life, with the weapon's final damage taken from the attribute getter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/ConsoleCapture.h"
#include "game/attributes/Attributes.h"
#include "game/battle/Enemies.h"
#include "game/battle/Players.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Sound.h"
#include "game/presentation/Textures.h"
#include "runner/instance/Instance.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace objects = game::objects;

game::Builtin w_instance_destroy("instance_destroy"), w_instance_number("instance_number"), w_instance_find("instance_find");
game::Builtin w_instance_exists("instance_exists"), w_random_set_seed("random_set_seed"), w_ds_map_size("ds_map_size");
game::Builtin w_instance_deactivate_object("instance_deactivate_object"), w_instance_activate_object("instance_activate_object");
game::Builtin w_array_length("array_length"), w_instance_create_layer("instance_create_layer"), w_random("random");
game::Variable w_id("id"), w_x("x"), w_y("y"), w_vida("vida"), w_vida_max("atributo_vida_max"), w_delay("delay");
game::Variable w_arma_id("arma_id"), w_nivel("nivel"), w_atributos_dano("atributos_dano"), w_cooldown("cooldown_ataque");
game::Variable w_recarga("atributos_recarga"), w_funcao_ataque("funcao_ataque"), w_funcao_dano("funcao_dano_projetil");
game::Variable w_update_atributos("update_atributos"), w_projeteis("atributos_projeteis"), w_critico("atributos_critico");
game::Variable w_area_attr("atributos_area"), w_periodo("periodo_do_dia"), w_player_instance("player_instance");
game::Variable w_virar_piao("virar_piao"), w_recarga_mult("recarga_ataque_mult_bonus_personagem"), w_som("som");
game::Variable w_spr_ataque("spr_ataque"), w_x_visual("x_visual"), w_y_visual("y_visual"), w_direction("direction"), w_image_angle("image_angle"), w_speed("speed"), w_area("area");
game::Variable w_area_de_efeito("area_de_efeito"), w_meu_angulo("meu_angulo"), w_ja_ricocheteei("ja_ricocheteei");
game::Variable w_inicializou("inicializou"), w_image_xscale("image_xscale"), w_image_yscale("image_yscale");
game::Variable w_image_index("image_index"), w_dei_dano("dei_dano"), w_alvo("alvo"), w_direcao_olhando("direcao_olhando");
game::Variable w_afastar_speed("afastar_speed"), w_afastar_frenagem("afastar_tempo_de_frenagem"), w_sangrar_duracao("sangrar_duracao");
game::Variable w_deram_dano("array_instancias_que_deram_dano"), w_duracao("duracao"), w_instancia_player("instancia_player");
game::Variable w_instancia_arma("instancia_arma"), w_alarm("alarm"), w_instance_player("instance_player");
game::Variable w_afastar_direction("afastar_direction"), w_yscale_2k("yscale_original_2k");
game::Variable w_initial_time("initial_time"), w_current_time("current_time");
game::Global w_ram_texture_size("ram_texture_size");
game::Global w_players_n("multiplayer_n_jogadores");
game::Builtin w_string("string"), w_show_debug_message("show_debug_message");
game::Builtin w_audio_is_playing("audio_is_playing"), w_audio_stop_sound("audio_stop_sound"), w_irandom("irandom");
game::Variable w_som_hit("som_hit");
const game::Const w_formats[] = {
    game::Const{"anim_index: {0} | _value: {1} | _value_curva_scale: {2} | image_xscale: {3} | image_yscale: {4}"},
    game::Const{"{1}{1} {0} {{0}} {5} { } {"},
    game::Const{"no placeholder"},
    game::Const{"\x01{0}\x01{2}"},
    game::Const{"{0}................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................"
                "................................................................................................................{1}"},
};

constexpr double kStep = 16667;

// Attacks a weapon made through its attack function: who attacked, by step.
std::vector<double> g_attacks;
RValue& RecordAttack(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    g_attacks.push_back(game::Real(game::Param(argc, args, 0)));
    RValue_SetUndefined(&result);
    return result;
}

class Weapons : public GameFixture {
protected:
    // The battle room with player 0's forms, made (and their starting weapons equipped) by the
    // battle controller.
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(w_players_n, 1);
        GotoRoom(game::rooms::rm_peleja);
    }
    // Each test starts with no weapon, projectile or enemy, on a "Dia" turn, unpaused.
    void SetUp() override
    {
        for (int32_t object : {int32_t(objects::obj_arma), int32_t(objects::obj_arma_projetil_pai),
                               int32_t(objects::obj_arma_projetil_espingarda_explosao_aux), int32_t(objects::obj_inimigo)})
            game::With(Self(), nullptr, object, [](CInstance* s, CInstance* o) { game::Call(s, o, w_instance_destroy); });
        Fn(&game::linha_do_tempo_set);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::delta_time_corrigido, kStep);
        game::SetGlobal(game::armeira_armas_desbloqueadas, Call(fixture_array_create, {0}));
        game::SetOn(Day(), w_virar_piao, false);
        g_attacks.clear();
        Call(w_random_set_seed, {12345});
    }

    static int32_t Day() { return int32_t(Real(&game::player_get_instancia, {0, "Dia"})); }
    static int32_t Night() { return int32_t(Real(&game::player_get_instancia, {0, "Noite"})); }
    static int32_t Count(int32_t object) { return int32_t(CallReal(w_instance_number, {object})); }
    static std::vector<int32_t> Instances(int32_t object)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Count(object); ++i) ids.push_back(int32_t(CallReal(w_instance_find, {object, i})));
        return ids;
    }
    static bool Exists(int32_t id) { return CallReal(w_instance_exists, {id}) > 0.5; }
    static double Get(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    static CInstance* Inst(int32_t id) { return Instance_FindById(id); }
    // A weapon equipped for player 0 (forced: the tests do not count slots unless they say so).
    static int32_t Equip(const char* id, const char* period = "Dia")
    {
        return int32_t(Real(&game::arma_equipar, {id, period, 0, true}));
    }
    // The ids in mochila_equipados_armas[0][form].
    static std::vector<int32_t> Filed(int32_t form)
    {
        std::vector<int32_t> ids;
        const RValue list = game::ElementOf(game::ElementOf(game::GetGlobal(game::mochila_equipados_armas), 0), form);
        for (int32_t i = 0; i < game::LengthOf(list); ++i) ids.push_back(int32_t(game::Real(game::ElementOf(list, i))));
        return ids;
    }
    static std::vector<double> Unlocked()
    {
        std::vector<double> out;
        const RValue list = game::GetGlobal(game::armeira_armas_desbloqueadas);
        for (int32_t i = 0; i < game::LengthOf(list); ++i) out.push_back(game::Real(game::ElementOf(list, i)));
        return out;
    }
    // An enemy with the given life at (x, y).
    static int32_t Enemy(double x, double y, double vida = 1000)
    {
        Fn(&game::criar_inimigo_unitario, {x, y, 0});
        const int32_t id = Instances(objects::obj_inimigo).back();
        game::SetOn(id, w_vida_max, vida);
        game::SetOn(id, w_vida, vida);
        return id;
    }
    // A projectile of the object on the "Ataques" layer, launched from a weapon with its attack sprite.
    static int32_t Projectile(int32_t object, int32_t weapon, double x = 0, double y = 0)
    {
        const int32_t id = int32_t(CallReal(w_instance_create_layer, {x, y, "Ataques", object}));
        game::SetOn(id, w_instancia_arma, weapon);
        game::SetOn(id, w_instancia_player, Day());
        game::CallFn(Inst(id), nullptr, &game::sprite_peleja_init, {game::GetOn(weapon, w_spr_ataque)});
        return id;
    }
    // The day form's visual position (its x_visual or y_visual method).
    static double Visual(const game::Variable& method)
    {
        RValue fn = game::GetOn(Day(), method), result;
        VM_CallMethod(Self(), nullptr, &result, 0, &fn, nullptr);
        return game::Real(result);
    }
    // An accordion wave as its attack launches it: at distance 140, angle 0.
    static int32_t Wave(int32_t weapon)
    {
        const int32_t id = Projectile(objects::obj_arma_projetil_sanfona, weapon);
        game::SetOn(id, w_area_de_efeito, 140);
        game::SetOn(id, w_meu_angulo, 0);
        game::SetOn(id, w_duracao, 100);
        return id;
    }
    static double Damage(int32_t weapon) { return Real(&game::atributo_get_valor_final_de_dano_da_arma, {Day(), weapon}); }
    static void StepWeapon(int32_t weapon, int n = 1)
    {
        for (int i = 0; i < n; ++i) game::obj_arma_step(Inst(weapon), Inst(weapon));
    }
    static void Attack(CompiledScriptFn fn, int32_t weapon) { game::CallFn(Inst(weapon), Inst(weapon), fn, {weapon}); }
    static void Hit(CompiledScriptFn fn, int32_t weapon, int32_t enemy, int32_t projectile)
    {
        game::CallFn(Inst(weapon), Inst(weapon), fn, {weapon, enemy, projectile});
    }
    // A weapon whose attacks are recorded rather than made.
    static int32_t Recording(const char* period = "Dia")
    {
        const int32_t weapon = Equip("AR001", period);
        game::SetOn(weapon, w_funcao_ataque, game::Method(&RecordAttack));
        return weapon;
    }
    // The projectiles of one kind, with their delays in creation order.
    static std::vector<double> Delays(int32_t object)
    {
        std::vector<double> out;
        for (int32_t id : Instances(object)) out.push_back(Get(id, w_delay));
        return out;
    }

    template <class F>
    static void Guard(F&& body)
    {
        try {
            body();
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }
};

// ---- equipping and the starting weapons ----

TEST_F(Weapons, EquipFillsTheWeaponFilesItAndUnlocksItsRowOnce)
{
    Guard([] {
        const int32_t byText = Equip("AR001"), byNumber = Equip("1", "Noite");
        const int32_t byReal = int32_t(Real(&game::arma_equipar, {1, "Tarde", 0, true}));
        for (int32_t w : {byText, byNumber, byReal}) {
            EXPECT_STREQ(game::Text(game::GetOn(w, w_arma_id)), "AR001");
            EXPECT_EQ(Get(w, w_nivel), 1);
            EXPECT_EQ(Get(w, w_atributos_dano), 10);  // the row's level-1 damage
        }
        EXPECT_EQ(Get(byText, w_player_instance), Day());
        EXPECT_EQ(Get(byNumber, w_player_instance), Night());
        EXPECT_EQ(Filed(0), std::vector<int32_t>{byText});
        EXPECT_EQ(Filed(1), (std::vector<int32_t>{byNumber, byReal}));  // any label but "Dia" files under 1
        EXPECT_EQ(Unlocked(), std::vector<double>{1});
        EXPECT_EQ(RValue_Kind(&static_cast<const RValue&>(game::GetGlobalAt(game::armeira_armas_desbloqueadas, 0))), VALUE_REAL);
        Equip("AR003");  // the sharpened knife is a maximum-level form: never offered
        EXPECT_EQ(Unlocked(), std::vector<double>{1});
        // Destroying a weapon takes it out of both lists; one in neither changes nothing.
        game::Call(Self(), nullptr, w_instance_destroy, {byNumber});
        EXPECT_EQ(Filed(1), std::vector<int32_t>{byReal});
    });
}

TEST_F(Weapons, WithoutAFreeSlotOnlyAForcedEquipGoesBeyond)
{
    Guard([] {
        double slots = Real(&game::mochila_get_n_armas_slots, {0});
        ASSERT_GT(slots, 0);
        // With a free slot the flag is not read: a text that is no truth value is no error.
        EXPECT_TRUE(Exists(int32_t(Real(&game::arma_equipar, {"AR000", "Dia", 0, "x"}))));
        slots -= 1;
        for (int i = 0; i < int(slots); ++i) Equip("AR000");
        EXPECT_EQ(Real(&game::mochila_get_n_armas_slots, {0}), 0);
        const int32_t before = Count(objects::obj_arma);
        RValue none;
        EXPECT_EQ(Real(&game::arma_equipar, {"AR002", "Dia", 0, none}), -4);
        EXPECT_EQ(Count(objects::obj_arma), before);
        EXPECT_EQ(Unlocked(), std::vector<double>{0});  // AR002 was not unlocked
        // Without one it is read as a truth value.
        EXPECT_EQ(Real(&game::arma_equipar, {"AR002", "Dia", 0, "false"}), -4);
        EXPECT_EQ(Real(&game::arma_equipar, {"AR002", "Dia", 0, 0.5}), -4);
        EXPECT_EQ(Count(objects::obj_arma), before);
        EXPECT_TRUE(Exists(int32_t(Real(&game::arma_equipar, {"AR002", "Dia", 0, true}))));
        EXPECT_EQ(Real(&game::mochila_get_n_armas_slots, {0}), -1);
        EXPECT_TRUE(Exists(int32_t(Real(&game::arma_equipar, {"AR002", "Dia", 0, "true"}))));
    });
}

TEST_F(Weapons, StartingWeaponsAtGameStartAndTheSetterSavesAtOnce)
{
    Guard([] {
        Fn(&game::global_scr_arma_equipar);
        const char* animal[] = {"AR003", "AR001", "AR001", "AR001"};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_animal, i)), animal[i]);
            EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, i)), "AR000");
        }
        Fn(&game::global_scr_armeira);
        EXPECT_TRUE(Unlocked().empty());
        Fn(&game::arma_inicial_humano_set, {1, "AR002"});
        for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, i)), i == 1 ? "AR002" : "AR000");
        // The save holds it: a load after the global changed brings it back.
        game::SetGlobalAt(game::arma_inicial_humano, 1, "AR000");
        Fn(&game::load_game, {game::GetGlobal(game::saving_atual)});
        EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, 1)), "AR002");
    });
}

TEST_F(Weapons, AnUnregisteredFunctionNameKeepsTheDefaultAndIsReportedOnce)
{
    Guard([] {
        EXPECT_EQ(RValue_Kind(&static_cast<const RValue&>(Fn(&game::arma_get_funcao, {"ATAQUE_NENHUM"}))), VALUE_UNDEFINED);
        RValue rows = game::GetGlobal(game::conteudo_armas);
        RValue row = game::ElementOf(rows, 1);
        const RValue attack = game::ElementOf(row, 19), damage = game::ElementOf(row, 20);
        game::StoreElement(row, 19, "ATAQUE_NENHUM");
        game::StoreElement(row, 20, "DANO_NENHUM");
        CConsoleCapture console;
        const int32_t a = Equip("AR001");
        Equip("AR001");
        game::StoreElement(row, 19, attack);
        game::StoreElement(row, 20, damage);
        for (const char* name : {"ATAQUE_NENHUM", "DANO_NENHUM"}) {
            size_t warnings = 0;
            for (size_t at = console.Get().find(name); at != std::string::npos; at = console.Get().find(name, at + 1)) ++warnings;
            EXPECT_EQ(warnings, 1u) << name;
        }
        // The defaults print their lines: on the weapon's attack and on a projectile's hit.
        game::SetOn(a, w_recarga, 0);
        StepWeapon(a);
        EXPECT_TRUE(console.Has("Ataque padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"));
        const int32_t p = Projectile(objects::obj_arma_projetil_chinelo, a), e = Enemy(5000, 5000);
        game::SetOn(p, w_inicializou, true);
        game::obj_arma_projetil_pai_collision_inimigo(Inst(p), Inst(e));
        EXPECT_TRUE(console.Has("Dano padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"));
    });
}

// ---- the weapon's cooldown ----

TEST_F(Weapons, CooldownRunsInItsOwnPeriodOnly)
{
    Guard([] {
        struct Case {
            const char* what;
            double dt, recarga, fator, cooldown;
            int steps;
            size_t attacks;
        };
        const Case cases[] = {
            {"a zero step time never passes below 0", 0, 1, 1, 0, 5, 0},
            {"a zero reload attacks every step", kStep, 0, 1, 0, 3, 3},
            {"a zero reload factor stops the weapon", kStep, 1, 0, 0, 5, 0},
            {"one attack, then a full reload", kStep, 1, 1, 0, 59, 1},
            {"the reload's overshoot carries", kStep, 1, 1, 0, 61, 2},
            // 2.01 s are a hair under 2010000 microseconds: within the tolerance of 0 is not below it.
            {"a reload run down to within the tolerance of 0 waits a step", 10000, 2.01, 1, 0, 201, 1},
            {"and attacks in the next", 10000, 2.01, 1, 0, 202, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            g_attacks.clear();
            const int32_t w = Recording();
            game::SetOn(w, w_recarga, c.recarga);
            game::SetOn(w, w_cooldown, c.cooldown);
            game::SetOn(Day(), w_recarga_mult, c.fator);
            game::SetGlobal(game::delta_time_corrigido, c.dt);
            StepWeapon(w, c.steps);
            EXPECT_EQ(g_attacks.size(), c.attacks);
            if (!g_attacks.empty()) {
                EXPECT_EQ(g_attacks[0], w);
            }
            game::SetOn(Day(), w_recarga_mult, 1);
            game::Call(Self(), nullptr, w_instance_destroy, {w});
        }
    });
}

TEST_F(Weapons, CooldownIdlesOutsideItsTurnsAndCarriesIntoTheNext)
{
    Guard([] {
        const int32_t night = Recording("Noite");
        game::SetOn(night, w_player_instance, Day());  // the form the tests keep active
        game::SetOn(night, w_cooldown, 300000);
        StepWeapon(night, 30);  // a day turn: the night weapon rests
        EXPECT_EQ(Get(night, w_cooldown), 300000);
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        StepWeapon(night, 17);
        EXPECT_TRUE(g_attacks.empty());
        StepWeapon(night);  // 18 x 16667 passes 300000
        EXPECT_EQ(g_attacks.size(), 1u);

        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        const int32_t day = Recording();
        struct Idle {
            const char* what;
            void (*set)(bool);
        };
        const Idle idles[] = {
            {"planning", [](bool on) { game::SetGlobal(game::in_planejamento, on); }},
            {"a pause", [](bool on) { game::SetGlobal(game::in_pause_any, on); }},
            {"a spinning top", [](bool on) { game::SetOn(Day(), w_virar_piao, on); }},
        };
        for (const Idle& idle : idles) {
            SCOPED_TRACE(idle.what);
            g_attacks.clear();
            idle.set(true);
            StepWeapon(day, 3);
            EXPECT_TRUE(g_attacks.empty());
            idle.set(false);
        }
        // A level-up reloads the values and keeps the cooldown.
        game::SetOn(day, w_cooldown, 12345);
        RValue ignored;
        RValue level;
        RValue_SetReal(&level, 2);
        RValue* args[] = {&level};
        RValue method = game::GetOn(day, w_update_atributos);
        VM_CallMethod(Self(), nullptr, &ignored, 1, &method, args);
        EXPECT_EQ(Get(day, w_nivel), 2);
        EXPECT_EQ(Get(day, w_atributos_dano), 14);
        EXPECT_EQ(Get(day, w_cooldown), 12345);
    });
}

// ---- the function table and the attack patterns ----

TEST_F(Weapons, TableHoldsThirteenKeysAndTheTestAttackStartsOffTheView)
{
    Guard([] {
        EXPECT_EQ(CallReal(w_ds_map_size, {game::GetGlobal(game::arma_funcoes)}), 13);
        const RValue one = Fn(&game::arma_get_funcao, {"ATAQUE_TESTE_1"}), two = Fn(&game::arma_get_funcao, {"ATAQUE_TESTE_2"});
        ASSERT_EQ(RValue_Kind(&one), VALUE_OBJECT);
        ASSERT_EQ(RValue_Kind(&two), VALUE_OBJECT);
        const int32_t w = Equip("AR006");
        struct Restore {
            double x = game::GetGlobalReal(game::cam_x), y = game::GetGlobalReal(game::cam_y);
            double w = game::GetGlobalReal(game::xMAX), h = game::GetGlobalReal(game::yMAX);
            ~Restore()
            {
                game::SetGlobal(game::cam_x, x), game::SetGlobal(game::cam_y, y);
                game::SetGlobal(game::xMAX, w), game::SetGlobal(game::yMAX, h);
            }
        } restore;
        game::SetGlobal(game::cam_x, 100);
        game::SetGlobal(game::cam_y, 50);
        game::SetGlobal(game::xMAX, 640);
        game::SetGlobal(game::yMAX, 360);
        for (const RValue& fn : {one, two}) {
            game::With(Self(), nullptr, int(objects::obj_arma_projetil_pai), [](CInstance* s, CInstance* o) { game::Call(s, o, w_instance_destroy); });
            RValue ignored, id;
            RValue_SetReal(&id, w);
            RValue* args[] = {&id};
            RValue method = fn;
            VM_CallMethod(Inst(w), Inst(w), &ignored, 1, &method, args);
            const std::vector<int32_t> made = Instances(objects::obj_arma_projetil_pai);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(Get(made[0], w_x), -1180);
            EXPECT_EQ(Get(made[0], w_y), -670);
            EXPECT_NEAR(Get(made[0], w_speed), 300.0 / 1e6 * kStep, 1e-6);
        }
    });
}

TEST_F(Weapons, AttackPatterns)
{
    Guard([] {
        const double px = game::GetRealOn(Day(), w_x), py = game::GetRealOn(Day(), w_y);
        const double vx = Visual(w_x_visual), vy = Visual(w_y_visual);
        // Claws: three swipes 0.1 s apart, every sound started at the attack.
        int32_t w = Equip("AR004");
        game::SetOn(w, w_projeteis, 3);
        Attack(&game::arma_ataque_garras, w);
        EXPECT_EQ(Delays(objects::obj_arma_projetil_garras), (std::vector<double>{0, 100000, 200000}));
        for (int32_t c : Instances(objects::obj_arma_projetil_garras)) EXPECT_NE(RValue_Kind(&static_cast<const RValue&>(game::GetOn(c, w_som))), VALUE_UNDEFINED);
        // A fraction is cut off.
        game::SetOn(w, w_projeteis, 2.7);
        Attack(&game::arma_ataque_garras, w);
        EXPECT_EQ(Count(objects::obj_arma_projetil_garras), 5);

        // Knives: none without an enemy within the area, else 0.2 s apart.
        w = Equip("AR003");
        game::SetOn(w, w_projeteis, 3);
        Attack(&game::arma_ataque_peixeira, w);
        EXPECT_EQ(Count(objects::obj_arma_projetil_peixeira), 0);
        Enemy(px + 200, py);
        Attack(&game::arma_ataque_peixeira, w);
        EXPECT_EQ(Delays(objects::obj_arma_projetil_peixeira), (std::vector<double>{0, 200000, 400000}));

        // Sandals: 0.1 s apart.
        w = Equip("AR001");
        game::SetOn(w, w_projeteis, 2);
        Attack(&game::arma_ataque_chinelo, w);
        EXPECT_EQ(Delays(objects::obj_arma_projetil_chinelo), (std::vector<double>{0, 100000}));

        // Waves: on a circle of the area, 25 degrees apart from 0 and not wrapped.
        w = Equip("AR002");
        game::SetOn(w, w_projeteis, 16);
        game::SetOn(w, w_area_attr, 140);
        const double area = Real(&game::atributo_get_valor_final_de_area_dos_ataques, {Day(), w});
        Attack(&game::arma_ataque_sanfona, w);
        const std::vector<int32_t> waves = Instances(objects::obj_arma_projetil_sanfona);
        ASSERT_EQ(waves.size(), 16u);
        for (size_t i = 0; i < waves.size(); ++i) {
            const double angle = 25.0 * double(i);
            EXPECT_EQ(Get(waves[i], w_meu_angulo), angle);
            EXPECT_NEAR(Get(waves[i], w_area), area / 700, 1e-9);
            EXPECT_EQ(Get(waves[i], w_area_de_efeito), area);
            EXPECT_EQ(Get(waves[i], w_delay), 100000.0 * double(i));
            EXPECT_NEAR(Get(waves[i], w_x), vx + area * std::cos(angle * M_PI / 180), 0.01);
            EXPECT_NEAR(Get(waves[i], w_y), vy - area * std::sin(angle * M_PI / 180), 0.01);
        }
        EXPECT_EQ(Get(waves[15], w_meu_angulo), 375);

        // Shotgun: per shot an effect 100 px ahead and a fan at -30, -15, 0, +15.
        w = Equip("AR005");
        game::SetOn(w, w_projeteis, 2);
        game::SetOn(Day(), w_direcao_olhando, 0);
        Attack(&game::arma_ataque_espingarda, w);
        const std::vector<int32_t> effects = Instances(objects::obj_arma_projetil_espingarda_explosao_aux);
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_NEAR(Get(effects[0], w_x), vx + 100, 0.01);
        EXPECT_NEAR(Get(effects[0], w_y), vy, 0.01);
        EXPECT_EQ(Get(effects[0], w_image_angle), 0);
        EXPECT_EQ(Get(effects[0], w_instance_player), Day());
        const std::vector<int32_t> blasts = Instances(objects::obj_arma_projetil_espingarda);
        ASSERT_EQ(blasts.size(), 8u);
        const double fan[] = {-30, -15, 0, 15};
        for (size_t i = 0; i < blasts.size(); ++i) {
            EXPECT_NEAR(std::remainder(Get(blasts[i], w_direction) - fan[i % 4], 360), 0, 1e-9);
            EXPECT_EQ(Get(blasts[i], w_delay), i < 4 ? 0 : 100000);
        }
    });
}

// The number of projectiles is a repeat count: truncated, and none for a count that is no number or
// lies beyond the int range (the runtime's integer conversion gives such counts its most negative
// integer). The final count is at least 1 for any number. Every weapon alike; the shotgun makes four
// blasts a shot.
TEST_F(Weapons, AProjectileCountIsARepeatCount)
{
    Guard([] {
        const double px = game::GetRealOn(Day(), w_x), py = game::GetRealOn(Day(), w_y);
        struct Kind {
            const char* weapon;
            CompiledScriptFn attack;
            int32_t object;
            int32_t perShot;
        };
        const Kind kinds[] = {
            {"AR004", &game::arma_ataque_garras, objects::obj_arma_projetil_garras, 1},
            {"AR003", &game::arma_ataque_peixeira, objects::obj_arma_projetil_peixeira, 1},
            {"AR001", &game::arma_ataque_chinelo, objects::obj_arma_projetil_chinelo, 1},
            {"AR002", &game::arma_ataque_sanfona, objects::obj_arma_projetil_sanfona, 1},
            {"AR005", &game::arma_ataque_espingarda, objects::obj_arma_projetil_espingarda, 4},
        };
        const std::pair<double, int32_t> counts[] = {{0, 1}, {-1e10, 1}, {2.7, 2}, {std::nan(""), 0}, {1e10, 0}, {INFINITY, 0}};
        Enemy(px + 200, py);  // the knife strikes only with an enemy near
        for (const Kind& kind : kinds) {
            const int32_t w = Equip(kind.weapon);
            for (const auto& [count, made] : counts) {
                SCOPED_TRACE(std::string(kind.weapon) + " " + std::to_string(count));
                game::With(Self(), nullptr, kind.object, [](CInstance* s, CInstance* o) { game::Call(s, o, w_instance_destroy); });
                game::SetOn(w, w_projeteis, count);
                Attack(kind.attack, w);
                EXPECT_EQ(Count(kind.object), made * kind.perShot);
            }
        }
    });
}

// ---- damage ----

TEST_F(Weapons, HitsCountOncePerSourceAndCriticalsMultiply)
{
    Guard([] {
        struct Case {
            const char* what;
            const char* weapon;
            int32_t object;
            CompiledScriptFn damage;
            double critico;
            double timesFirst, timesSecond;  // damage multiples after the first and the second call
        };
        const Case cases[] = {
            {"sandal", "AR001", objects::obj_arma_projetil_chinelo, &game::arma_dano_chinelo, 0, 1, 1},
            {"sandal critical", "AR001", objects::obj_arma_projetil_chinelo, &game::arma_dano_chinelo, 1, 3, 3},
            {"knife, every call", "AR003", objects::obj_arma_projetil_peixeira, &game::arma_dano_peixeira, 0, 1, 2},
            {"knife critical", "AR003", objects::obj_arma_projetil_peixeira, &game::arma_dano_peixeira, 1, 2, 4},
            {"wave critical", "AR002", objects::obj_arma_projetil_sanfona, &game::arma_dano_sanfona, 1, 2, 2},
            {"test weapon, chance no number", "AR006", objects::obj_arma_projetil_pai, &game::arma_dano_teste, std::nan(""), 1, 2},
            {"blast critical", "AR005", objects::obj_arma_projetil_espingarda, &game::arma_dano_espingarda, 1, 3, 3},
            {"claws critical", "AR004", objects::obj_arma_projetil_garras, &game::arma_dano_garras, 1, 1, 1},
            {"test weapon critical", "AR006", objects::obj_arma_projetil_pai, &game::arma_dano_teste, 1, 2, 4},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const int32_t w = Equip(c.weapon), e = Enemy(5000, 5000, 100000), p = Projectile(c.object, w);
            game::SetOn(w, w_critico, c.critico);
            const double d = Damage(w);
            Hit(c.damage, w, e, p);
            EXPECT_NEAR(Get(e, w_vida), 100000 - d * c.timesFirst, 1e-6);
            Hit(c.damage, w, e, p);
            EXPECT_NEAR(Get(e, w_vida), 100000 - d * c.timesSecond, 1e-6);
        }
        // A hit that does not count still draws its critical number: the random sequence after a
        // wave's second contact is the one after its first contact and one draw more.
        auto nextAfter = [](bool secondHit) {
            const int32_t w = Equip("AR002"), e = Enemy(5000, 5000, 100000), p = Projectile(objects::obj_arma_projetil_sanfona, w);
            Call(w_random_set_seed, {777});
            Hit(&game::arma_dano_sanfona, w, e, p);
            if (secondHit) Hit(&game::arma_dano_sanfona, w, e, p);
            else Call(w_random, {1});
            return game::Real(Call(w_random, {1}));
        };
        EXPECT_EQ(nextAfter(true), nextAfter(false));
        // Nothing happens once the projectile is gone.
        const int32_t w = Equip("AR001"), e = Enemy(5000, 5000, 100), p = Projectile(objects::obj_arma_projetil_chinelo, w);
        game::Call(Self(), nullptr, w_instance_destroy, {p});
        Hit(&game::arma_dano_chinelo, w, e, p);
        EXPECT_EQ(Get(e, w_vida), 100);
    });
}

TEST_F(Weapons, ClawsBleedAndPushHarderOnACritical)
{
    Guard([] {
        // A chance that is no number (NaN) compares as the runtime compares it: every r is above it.
        for (double critico : {0.0, 1.0, std::nan("")}) {
            const int32_t w = Equip("AR004"), e = Enemy(5000, 5000, 100000), p = Projectile(objects::obj_arma_projetil_garras, w);
            game::SetOn(w, w_critico, critico);
            game::SetOn(p, w_image_angle, 90);
            const double duracao = Real(&game::atributo_get_valor_final_de_duracao_dano_especial_das_armas, {Day(), w});
            Hit(&game::arma_dano_garras, w, e, p);
            const bool critical = critico > 0.5;
            EXPECT_EQ(Get(e, w_afastar_speed), critical ? 1000 : 500);
            EXPECT_EQ(Get(e, w_afastar_frenagem), critical ? 0.25 : 0.1);
            EXPECT_NEAR(Get(e, w_sangrar_duracao), duracao * (critical ? 1.5 : 1) * 1e6, 1e-3);
        }
    });
}

TEST_F(Weapons, SandalRicochetsOnItsFirstContactOnly)
{
    Guard([] {
        const int32_t w = Equip("AR001"), p = Projectile(objects::obj_arma_projetil_chinelo, w);
        game::SetOn(p, w_direction, 10);
        const int32_t kill = Enemy(5000, 5000, 1);
        Hit(&game::arma_dano_chinelo, w, kill, p);  // a first contact that kills still turns it
        EXPECT_FALSE(Exists(kill));
        const double turned = Get(p, w_direction);
        const double turn = std::remainder(turned - 10, 360) < 0 ? std::remainder(turned - 10, 360) + 360 : std::remainder(turned - 10, 360);
        EXPECT_GE(turn, 45);
        EXPECT_LE(turn, 330);
        EXPECT_TRUE(game::Real(game::GetOn(p, w_ja_ricocheteei)) > 0.5);
        Hit(&game::arma_dano_chinelo, w, Enemy(5000, 5000), p);
        EXPECT_EQ(Get(p, w_direction), turned);
    });
}

// ---- the projectiles ----

// The release reaches every active enemy the projectile has left; one deactivated meanwhile keeps
// the id until a step finds it active again.
TEST_F(Weapons, LeavingAnEnemyReleasesTheSandalAndTheWave)
{
    Guard([] {
        for (int32_t object : {int32_t(objects::obj_arma_projetil_chinelo), int32_t(objects::obj_arma_projetil_sanfona)}) {
            const int32_t w = Equip(object == objects::obj_arma_projetil_chinelo ? "AR001" : "AR002");
            const double ex = game::GetRealOn(Day(), w_x) + 300, ey = game::GetRealOn(Day(), w_y);
            const int32_t e = Enemy(ex, ey, 100000), away = Enemy(ex, ey, 100000);
            const int32_t p = object == objects::obj_arma_projetil_chinelo ? Projectile(object, w, ex, ey) : Wave(w);
            const auto damage = object == objects::obj_arma_projetil_chinelo ? &game::arma_dano_chinelo : &game::arma_dano_sanfona;
            Hit(damage, w, e, p);
            Hit(damage, w, away, p);
            ASSERT_EQ(CallReal(w_array_length, {game::GetOn(e, w_deram_dano)}), 1);
            // Initialised on its player, it no longer overlaps the enemies: its id leaves the lists.
            CInstance* i = Inst(p);
            const auto step = [&] {
                if (object == objects::obj_arma_projetil_chinelo) game::obj_arma_projetil_chinelo_step(i, i);
                else game::obj_arma_projetil_sanfona_step(i, i);
            };
            game::Call(Inst(e), nullptr, w_instance_deactivate_object, {away});
            step();
            EXPECT_EQ(CallReal(w_array_length, {game::GetOn(e, w_deram_dano)}), 0);
            game::Call(Inst(e), nullptr, w_instance_activate_object, {away});
            EXPECT_EQ(CallReal(w_array_length, {game::GetOn(away, w_deram_dano)}), 1);
            step();
            EXPECT_EQ(CallReal(w_array_length, {game::GetOn(away, w_deram_dano)}), 0);
        }
    });
}

// The hit sounds with sound on (the WAV device): a contact, initialised or not, stops the launch
// sound and starts one hit sound; while it plays a further contact starts none. The claws draw a
// sound index on every contact, the sandal only when it starts one (the random sequence after a
// contact shows the draw).
class WeaponSound : public Weapons {
protected:
    static std::string& WavPath()
    {
        static std::string path = std::string(KZ_TEST_BINARY_DIR) + "/weapon_sound_" + std::to_string(getpid()) + ".wav";
        return path;
    }
    static void SetUpTestSuite()
    {
        StartGame({"-audiowav", WavPath()});
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(w_players_n, 1);
        GotoRoom(game::rooms::rm_peleja);
    }
    static void TearDownTestSuite()
    {
        StopGame();
        std::remove(WavPath().c_str());
    }
    static bool Playing(const RValue& voice) { return CallReal(w_audio_is_playing, {voice}) > 0.5; }
};

TEST_F(WeaponSound, OneHitSoundAtATimeAndTheLaunchSoundStops)
{
    Guard([] {
        const double px = game::GetRealOn(Day(), w_x), py = game::GetRealOn(Day(), w_y);
        struct Kind {
            const char* weapon;
            int32_t object;
            int launch;
            void (*collide)(CInstance*, CInstance*);
            int32_t sounds;  // hit sounds; 0: drawn only when one starts
        };
        const Kind kinds[] = {
            {"AR004", objects::obj_arma_projetil_garras, game::sounds::snd_garras_ataque_1, &game::obj_arma_projetil_garras_collision_inimigo, 3},
            {"AR001", objects::obj_arma_projetil_chinelo, game::sounds::snd_chinelo_arremesso_1, &game::obj_arma_projetil_chinelo_collision_inimigo, 0},
        };
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.weapon);
            const int32_t w = Equip(k.weapon), e = Enemy(px, py, 100), p = Projectile(k.object, w, px, py);
            RValue none;
            const RValue launch = Fn(&game::dj_criar_som_player, {k.launch, none, none});
            ASSERT_TRUE(Playing(launch));
            game::SetOn(p, w_som, launch);
            k.collide(Inst(p), Inst(e));
            EXPECT_FALSE(Playing(launch));
            EXPECT_EQ(Get(e, w_vida), 100);  // not started: no damage
            const RValue first = game::GetOn(p, w_som_hit);
            ASSERT_TRUE(Playing(first));
            Call(w_random_set_seed, {99});
            k.collide(Inst(p), Inst(e));
            EXPECT_EQ(game::Real(game::GetOn(p, w_som_hit)), game::Real(first));
            const double after = game::Real(Call(w_random, {1}));
            Call(w_random_set_seed, {99});
            if (k.sounds) Call(w_irandom, {k.sounds - 1});
            EXPECT_EQ(after, game::Real(Call(w_random, {1})));
            Call(w_audio_stop_sound, {first});
            Call(w_instance_destroy, {p});
        }
    });
}

TEST_F(Weapons, WaitingProjectilesAreParkedHarmlessAndSurviveTheCull)
{
    Guard([] {
        const int32_t w = Equip("AR003");
        const double px = game::GetRealOn(Day(), w_x), py = game::GetRealOn(Day(), w_y);
        const int32_t e = Enemy(px, py, 100);
        const int32_t knife = Projectile(objects::obj_arma_projetil_peixeira, w, px, py);
        game::SetOn(knife, w_delay, 50000);
        CInstance* k = Inst(knife);
        game::obj_arma_projetil_peixeira_step(k, k);
        EXPECT_EQ(Get(knife, w_x), game::GetGlobalReal(game::cam_x) - game::GetGlobalReal(game::xMAX) * 100);
        EXPECT_EQ(Get(knife, w_y), game::GetGlobalReal(game::cam_y) - game::GetGlobalReal(game::yMAX) * 100);
        game::obj_arma_projetil_pai_collision_inimigo(k, Inst(e));
        EXPECT_EQ(Get(e, w_vida), 100);
        game::obj_arma_projetil_pai_alarm_0(k, k);
        EXPECT_TRUE(Exists(knife));  // waiting, though out of view
        // No longer waiting and out of view: culled; in view: kept.
        game::SetOn(knife, w_delay, 0);
        game::obj_arma_projetil_pai_alarm_0(k, k);
        EXPECT_FALSE(Exists(knife));
        const int32_t kept = Projectile(objects::obj_arma_projetil_chinelo, w, game::GetGlobalReal(game::cam_x), game::GetGlobalReal(game::cam_y));
        game::obj_arma_projetil_pai_alarm_0(Inst(kept), Inst(kept));
        EXPECT_TRUE(Exists(kept));
    });
}

TEST_F(Weapons, ADeadNearestEnemyEndsTheSearch)
{
    Guard([] {
        const double px = game::GetRealOn(Day(), w_x), py = game::GetRealOn(Day(), w_y);
        const int32_t dead = Enemy(px + 60, py, 100);
        game::SetOn(dead, w_vida, 0);
        Enemy(px + 400, py, 100);
        const int32_t w = Equip("AR003");
        const int32_t knife = Projectile(objects::obj_arma_projetil_peixeira, w);
        game::obj_arma_projetil_peixeira_step(Inst(knife), Inst(knife));
        EXPECT_FALSE(Exists(knife));
        const int32_t sandal = Projectile(objects::obj_arma_projetil_chinelo, w);
        game::obj_arma_projetil_chinelo_step(Inst(sandal), Inst(sandal));
        EXPECT_EQ(Get(sandal, w_alvo), -4);
        const double d = Get(sandal, w_direction);
        EXPECT_EQ(d, std::floor(d));  // a whole-degree direction at random, not the living enemy's 0
    });
}

TEST_F(Weapons, KnifeScalesFlipsAndStabsOnceFromFrameThree)
{
    Guard([] {
        const double px = game::GetRealOn(Day(), w_x), py = game::GetRealOn(Day(), w_y);
        struct Case {
            double dx, dy, area, scale;
            bool flipped;
        };
        const Case cases[] = {{-200, 0, 616, 0.5, true}, {0, 200, 1232, 1, true}, {-200, -200, 616, 0.5, false}, {200, 0, 1848, 1.5, false}};
        const int32_t w = Equip("AR003");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dx * 1000 + c.dy);
            const int32_t e = Enemy(px + c.dx, py + c.dy, 100000);
            const int32_t knife = Projectile(objects::obj_arma_projetil_peixeira, w);
            game::SetOn(knife, w_area, c.area);
            CInstance* k = Inst(knife);
            game::obj_arma_projetil_peixeira_step(k, k);
            EXPECT_EQ(Get(knife, w_alvo), e);
            EXPECT_NEAR(Get(knife, w_image_xscale), c.scale, 1e-9);
            EXPECT_NEAR(Get(knife, w_image_yscale), c.flipped ? -c.scale : c.scale, 1e-9);
            game::SetOn(knife, w_image_index, 2);
            game::obj_arma_projetil_peixeira_step(k, k);
            EXPECT_EQ(Get(e, w_vida), 100000);
            const double d = Damage(w);
            game::SetOn(w, w_critico, 0);
            for (int i = 0; i < 3; ++i) {
                game::SetOn(knife, w_image_index, 3);
                game::obj_arma_projetil_peixeira_step(k, k);
            }
            EXPECT_NEAR(Get(e, w_vida), 100000 - d, 1e-6);
            game::Call(Self(), nullptr, w_instance_destroy, {e});
            game::Call(Self(), nullptr, w_instance_destroy, {knife});
        }
        // A frame counter a hair under 3 (single-precision steps of a rate such as 1/3 end there) has
        // reached frame 3.
        {
            const int32_t e = Enemy(px + 100, py, 100000), knife = Projectile(objects::obj_arma_projetil_peixeira, w);
            CInstance* k = Inst(knife);
            game::obj_arma_projetil_peixeira_step(k, k);
            ASSERT_EQ(Get(knife, w_alvo), e);
            float frame = 0;
            for (int i = 0; i < 9; ++i) frame += 1.0f / 3;
            game::SetOn(knife, w_image_index, double(frame));
            game::obj_arma_projetil_peixeira_step(k, k);
            EXPECT_TRUE(game::Real(game::GetOn(knife, w_dei_dano)) > 0.5) << double(frame);
            EXPECT_LT(Get(e, w_vida), 100000);
            game::Call(Self(), nullptr, w_instance_destroy, {e});
            game::Call(Self(), nullptr, w_instance_destroy, {knife});
        }
        // A target gone before frame 3 takes no stab, and the knife is done all the same.
        const int32_t gone = Enemy(px + 100, py, 100000), knife = Projectile(objects::obj_arma_projetil_peixeira, w);
        CInstance* k = Inst(knife);
        game::obj_arma_projetil_peixeira_step(k, k);
        ASSERT_EQ(Get(knife, w_alvo), gone);
        game::Call(Self(), nullptr, w_instance_destroy, {gone});
        game::SetOn(knife, w_image_index, 3);
        game::obj_arma_projetil_peixeira_step(k, k);
        EXPECT_TRUE(game::Real(game::GetOn(knife, w_dei_dano)) > 0.5);
    });
}

TEST_F(Weapons, ClawsFollowThePlayersSide)
{
    Guard([] {
        const int32_t w = Equip("AR004");
        const int32_t claws = Projectile(objects::obj_arma_projetil_garras, w);
        game::SetOn(claws, w_area, 1);
        CInstance* c = Inst(claws);
        const double scale = game::GetRealOn(Day(), w_image_xscale);
        for (double side : {-1.0, 1.0}) {
            game::SetOn(Day(), w_image_xscale, side * std::fabs(scale));
            game::obj_arma_projetil_garras_step(c, c);
            EXPECT_EQ(Get(claws, w_image_angle), side < 0 ? 180 : 0);
            EXPECT_EQ(Get(claws, w_image_yscale) < 0, side < 0);
            EXPECT_EQ(Get(claws, w_x), game::GetRealOn(Day(), w_x));
        }
        // The low texture size draws the swipe twice as tall, switched in the next step.
        const double size = game::GetGlobalReal(w_ram_texture_size), full = Get(claws, w_yscale_2k);
        for (double low : {0.0, 1.0, 0.0}) {
            game::SetGlobal(w_ram_texture_size, low);
            game::obj_arma_projetil_garras_step(c, c);
            EXPECT_EQ(Get(claws, w_image_yscale), low == 0 ? full * 2 : full);
        }
        game::SetGlobal(w_ram_texture_size, size);
        game::SetOn(Day(), w_image_xscale, scale);
    });
}

// The battle can end in the middle of a step (a form's last death destroys both forms): a
// projectile still waiting then starts later in that step with its player gone. It starts where it
// waited, with no script error, and the kinds that look for their player go on without one.
TEST_F(Weapons, AProjectileWhosePlayerIsGoneStartsWhereItWaited)
{
    Guard([] {
        const struct {
            int32_t object;
            const char* weapon;
            void (*step)(CInstance*, CInstance*);
        } kinds[] = {
            {objects::obj_arma_projetil_pai, "AR001", &game::obj_arma_projetil_pai_step},
            {objects::obj_arma_projetil_chinelo, "AR001", &game::obj_arma_projetil_chinelo_step},
            {objects::obj_arma_projetil_peixeira, "AR003", &game::obj_arma_projetil_peixeira_step},
            {objects::obj_arma_projetil_garras, "AR004", &game::obj_arma_projetil_garras_step},
            {objects::obj_arma_projetil_espingarda, "AR005", &game::obj_arma_projetil_espingarda_step},
            {objects::obj_arma_projetil_sanfona, "AR002", &game::obj_arma_projetil_sanfona_step},
        };
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.weapon);
            const int32_t w = Equip(kind.weapon);
            const int32_t gone = int32_t(CallReal(w_instance_create_layer, {300, 400, "Player", int(objects::obj_player_peleja)}));
            const int32_t p = Projectile(kind.object, w, 1234, 567);
            game::SetOn(p, w_instancia_player, gone);
            game::SetOn(p, w_delay, 1);
            game::SetOn(p, w_area, 1);
            game::SetOn(p, w_meu_angulo, 0);
            game::SetOn(p, w_area_de_efeito, 0);
            game::SetOn(p, w_duracao, 100);
            CInstance* i = Inst(p);
            kind.step(i, i);  // the wait runs out (the kinds that park have moved off the view)
            const double x = Get(p, w_x), y = Get(p, w_y);
            Call(w_instance_destroy, {gone});
            kind.step(i, i);
            if (kind.object == objects::obj_arma_projetil_peixeira) {  // finding no target where it waited, it is gone
                EXPECT_FALSE(Exists(p));
                continue;
            }
            EXPECT_TRUE(game::Truthy(game::GetOn(p, w_inicializou)));
            EXPECT_EQ(Get(p, w_x), x);
            EXPECT_EQ(Get(p, w_y), y);
            kind.step(i, i);  // and every step after
            Call(w_instance_destroy, {p});
        }
    });
}

// The blast loops frames 0 to 4 only while its duration lasts and pushes what it touches along its
// own angle at every contact, waiting or not; the explosion effect keeps its angle and moves to the
// player's facing after each drawing.
TEST_F(Weapons, BlastLoopsWhileItLastsAndPushesAlongItsAngle)
{
    Guard([] {
        const int32_t w = Equip("AR005"), e = Enemy(5000, 5000, 100000);
        const int32_t blast = Projectile(objects::obj_arma_projetil_espingarda, w);
        CInstance* b = Inst(blast);
        game::SetOn(blast, w_image_angle, 180);
        for (int contact = 0; contact < 2; ++contact) {
            game::SetOn(e, w_afastar_speed, 5);
            game::obj_arma_projetil_espingarda_collision_inimigo(b, Inst(e));
            EXPECT_EQ(Get(e, w_afastar_speed), 1000);
            EXPECT_EQ(Get(e, w_afastar_frenagem), 0.1);
            EXPECT_EQ(Get(e, w_afastar_direction), 180);
        }
        EXPECT_EQ(Get(e, w_vida), 100000);  // not yet initialised: pushed, not hurt

        game::SetOn(blast, w_duracao, 0);
        game::obj_arma_projetil_espingarda_step(b, b);
        EXPECT_EQ(Get(blast, w_image_index), 0);
        struct Case {
            double duracao, index, after;
        };
        // round(4.4) is not past frame 4; a duration of 0 never loops.
        const Case cases[] = {{0, 5, 5}, {100, 5, 0}, {100, 4.4, 4.4}};
        for (const Case& c : cases) {
            game::SetOn(blast, w_duracao, c.duracao);
            game::SetOn(blast, w_image_index, c.index);
            game::obj_arma_projetil_espingarda_step(b, b);
            EXPECT_NEAR(Get(blast, w_image_index), c.after, 1e-6) << c.duracao << " " << c.index;
        }

        game::SetOn(Day(), w_direcao_olhando, 90);
        Attack(&game::arma_ataque_espingarda, w);
        const int32_t effect = Instances(objects::obj_arma_projetil_espingarda_explosao_aux).back();
        EXPECT_EQ(Get(effect, w_image_angle), 90);
        EXPECT_NEAR(Get(effect, w_y), Visual(w_y_visual) - 100, 0.01);
        game::SetOn(Day(), w_direcao_olhando, 180);
        game::obj_arma_projetil_espingarda_explosao_aux_draw(Inst(effect), Inst(effect));
        EXPECT_NEAR(Get(effect, w_x), Visual(w_x_visual) - 100, 0.01);
        EXPECT_NEAR(Get(effect, w_y), Visual(w_y_visual), 0.01);
        EXPECT_EQ(Get(effect, w_image_angle), 90);
        game::SetOn(Day(), w_direcao_olhando, 0);
    });
}

TEST_F(Weapons, SandalSpinsInATwentyFourFrameCycle)
{
    Guard([] {
        const int32_t w = Equip("AR001");
        const int32_t sandal = Projectile(objects::obj_arma_projetil_chinelo, w);
        CInstance* s = Inst(sandal);
        game::SetOn(sandal, w_image_angle, 0);
        std::vector<double> angles;
        for (int i = 0; i < 25; ++i) {
            game::obj_arma_projetil_chinelo_draw(s, s);
            angles.push_back(Get(sandal, w_image_angle));
        }
        EXPECT_EQ(angles[0], -16);
        EXPECT_EQ(angles[22], -368);
        EXPECT_EQ(angles[23], 0);  // the 24th drawn frame starts the cycle again
        // At a zero step time it stands still, yet still spins.
        game::SetGlobal(game::delta_time_corrigido, 0);
        game::obj_arma_projetil_chinelo_step(s, s);
        EXPECT_EQ(Get(sandal, w_speed), 0);
    });
}

TEST_F(Weapons, WaveHoldsItsAngleAtZeroStepTimeAndEndsOnTheMillisecondClock)
{
    Guard([] {
        const int32_t w = Equip("AR002");
        const int32_t ended = Wave(w);
        game::SetOn(ended, w_duracao, 0);
        game::obj_arma_projetil_sanfona_step(Inst(ended), Inst(ended));
        EXPECT_FALSE(Exists(ended));  // a zero duration ends in the initialisation step

        const int32_t wave = Wave(w);
        game::SetOn(wave, w_duracao, 0.2);
        game::SetOn(wave, w_meu_angulo, 40);
        game::SetGlobal(game::delta_time_corrigido, 0);
        game::obj_arma_projetil_sanfona_step(Inst(wave), Inst(wave));
        EXPECT_EQ(Get(wave, w_meu_angulo), 40);
        RunFrames(20);  // a third of a second of frames on the millisecond clock
        if (Exists(wave)) game::obj_arma_projetil_sanfona_step(Inst(wave), Inst(wave));
        EXPECT_FALSE(Exists(wave));

        // A duration worked out from the attributes a hair above the clock's reading is over, and a
        // blast of it loops no more: 0.4 x 1.1 is 0.44000000000000006, the clock 440 ms on.
        const double duracao = 0.4 * 1.1;
        ASSERT_GT(duracao, 0.44);
        const int32_t late = Wave(w), blast = Projectile(objects::obj_arma_projetil_espingarda, w);
        for (int32_t p : {late, blast}) {
            game::SetOn(p, w_inicializou, true);
            game::SetOn(p, w_duracao, duracao);
            game::SetOn(p, w_image_index, 5);
            game::SetOn(p, w_initial_time, game::GetRealOn(p, w_current_time) - 440);
        }
        game::obj_arma_projetil_sanfona_step(Inst(late), Inst(late));
        game::obj_arma_projetil_espingarda_step(Inst(blast), Inst(blast));
        EXPECT_FALSE(Exists(late));
        EXPECT_NEAR(Get(blast, w_image_index), 5, 1e-6);
    });
}

// The progress lines of the attacks that print them, in order: the sandal's attack line with the
// weapon's name and its count, the wave's attack line and one line per wave, the shotgun's attack
// line and one line per shot holding the count (the same for every shot).
TEST_F(Weapons, AttackProgressLines)
{
    Guard([] {
        struct Case {
            const char* weapon;
            CompiledScriptFn attack;
            double count;
            std::string lines;
        };
        const Case cases[] = {
            {"AR001", &game::arma_ataque_chinelo, 2, "Ataque da arma 'Chinelo'! Pow Pow!\n_n_projeteis_final: 2\n"},
            {"AR002", &game::arma_ataque_sanfona, 3,
             "Ataque da arma 'Sanfona'! Pow Pow!\nProjetil da sanfona foi criado\nProjetil da sanfona foi criado\n"
             "Projetil da sanfona foi criado\n"},
            {"AR005", &game::arma_ataque_espingarda, 2,
             "Ataque da arma 'Espingarda'! Pow Pow!\nTiro da espingarda numero 2\nTiro da espingarda numero 2\n"},
        };
        for (const Case& c : cases) {
            const int32_t w = Equip(c.weapon);
            game::SetOn(w, w_projeteis, c.count);
            CConsoleCapture console;
            Attack(c.attack, w);
            EXPECT_EQ(console.Get(), c.lines) << c.weapon;
        }
    });
}

// The wave's per-step debug line goes out through the contract's direct path: for every format and
// values below the console receives exactly what show_debug_message(string(format, values...))
// gives it (numbers of every kind, placeholders repeated, escaped, without a value, none at all, a
// format holding the byte the direct path marks its places with, and a line long enough to go out
// in pieces), the first time and again, and the wave's step prints its line.
TEST_F(Weapons, DebugLinesOfNumbersPrintAsTheBuiltinsPrintThem)
{
    Guard([] {
        const double values[][5] = {{0, 1, -1, 2.5, 45},
                                    {1.0 / 3, -0.0, 1e20, 123456789.125, 1e-7},
                                    {std::nan(""), INFINITY, -INFINITY, 0.005, -2.675}};
        // Each format with five values and with two (another substitution), three times each.
        for (const auto& v : values)
            for (const game::Const& format : w_formats) {
                SCOPED_TRACE(std::string(format.Text()).substr(0, 40) + " / " + std::to_string(v[0]));
                for (const bool five : {true, false}) {
                    std::string ours, theirs;
                    {
                        CConsoleCapture console;
                        if (five) game::ShowDebugFormat(format, {v[0], v[1], v[2], v[3], v[4]});
                        else game::ShowDebugFormat(format, {v[3], v[4]});
                        ours = console.Get();
                    }
                    {
                        CConsoleCapture console;
                        const RValue line = five ? game::Call(Self(), nullptr, w_string, {format, v[0], v[1], v[2], v[3], v[4]})
                                                 : game::Call(Self(), nullptr, w_string, {format, v[3], v[4]});
                        game::Call(Self(), nullptr, w_show_debug_message, {line});
                        theirs = console.Get();
                    }
                    EXPECT_GT(ours.size(), 1u);
                    EXPECT_EQ(ours.back(), '\n');
                    EXPECT_EQ(ours, theirs) << (five ? "five values" : "two values");
                }
            }
        const int32_t wave = Wave(Equip("AR002"));
        CConsoleCapture console;
        game::obj_arma_projetil_sanfona_step(Inst(wave), Inst(wave));
        EXPECT_TRUE(console.Has("anim_index: ")) << console.Get();
        EXPECT_TRUE(console.Has(" | image_yscale: ")) << console.Get();
    });
}

}  // namespace
