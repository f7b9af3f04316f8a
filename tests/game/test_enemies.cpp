// The battle's enemies on the stand-in data file loaded in this process: the behaviour table and the
// melee chaser, the turn lists and spawn points, the enemy object's methods and per-step effects,
// and the spawner's rhythm. Expected values are worked out by hand from the rules (rates per second
// over steps of 16,667 microseconds, or of exactly 1/60 s where whole seconds must add up), with
// small made-up enemy tables where the stand-in's would not show the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "game/battle/Enemies.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Sound.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin e_instance_create_layer("instance_create_layer"), e_instance_destroy("instance_destroy");
game::Builtin e_instance_number("instance_number"), e_instance_find("instance_find"), e_instance_exists("instance_exists");
game::Builtin e_random_set_seed("random_set_seed"), e_json_parse("json_parse"), e_array_create("array_create");
game::Builtin e_audio_is_playing("audio_is_playing"), e_audio_stop_sound("audio_stop_sound"), e_audio_play_sound("audio_play_sound");
game::Builtin e_instance_nearest("instance_nearest"), e_point_distance("point_distance"), e_move_towards_point("move_towards_point");
game::Builtin e_random("random"), e_place_meeting("place_meeting");
game::Variable e_bbox_left("bbox_left");
game::Builtin e_instance_deactivate_object("instance_deactivate_object"), e_instance_activate_object("instance_activate_object");
game::Builtin e_asset_get_index("asset_get_index"), e_merge_color("merge_color"), e_camera_get_view_x("camera_get_view_x"), e_camera_get_view_y("camera_get_view_y");
game::Global e_players("multiplayer_n_jogadores"), e_ram_texture_size("ram_texture_size");
game::Variable e_view_camera("view_camera"), e_id("id"), e_x("x"), e_y("y"), e_speed("speed"), e_direction("direction"), e_vida("vida");
game::Variable e_vida_max("atributo_vida_max"), e_drop_chance("atributo_drop_chance"), e_drop_categoria("atributo_drop_categoria");
game::Variable e_vida_sofrer_dano("vida_sofrer_dano"), e_vida_get_porcetagem("vida_get_porcetagem"), e_vida_add("vida_add");
game::Variable e_afastar_start("afastar_start"), e_afastar_speed("afastar_speed"), e_sangrar_start("sangrar_start");
game::Variable e_sangrar_duracao("sangrar_duracao"), e_sangrar_blend("sangrar_blend"), e_efeito_congelar("efeito_congelar");
game::Variable e_afastar_inicio_turno("afastar_inicio_turno"), e_funcao_comportamento("funcao_comportamento");
game::Variable e_sprite_index("sprite_index"), e_image_blend("image_blend"), e_image_speed("image_speed"), e_image_xscale("image_xscale");
game::Variable e_id_coletavel("id_coletavel"), e_inimigo_id("inimigo_id"), e_nome("nome"), e_tipo_inimigo("tipo_inimigo"), e_velocidade("atributo_velocidade_movimento");
game::Variable e_dano_melee("atributo_dano_por_segundo_melee"), e_dano_por_projetil("atributo_dano_por_projetil");
game::Variable e_recarga("atributo_recarga"), e_is_corpo_a_corpo("is_corpo_a_corpo"), e_is_longa_distancia("is_longa_distancia");
game::Variable e_delay_som_atual("delay_som_atual"), e_delay_som_max("delay_som_max"), e_som("som");
game::Variable e_cooldown_spawn("cooldown_spawn"), e_index_inimigo("index_inimigo_para_spawnar");
game::Variable e_len("len_inimigos_por_turno_array"), e_minichefe_spawnou("minichefe_spawnou");
const game::Global& e_inimigos = *game::content::g_tables[game::content::inimigos];

constexpr double kStep = 16667;           // microseconds of a step at 60 per second, rounded
constexpr double kSixtieth = 1e6 / 60;    // exactly a sixtieth of a second

// The player forms' damage method as the chaser calls it: who was hit, with what.
struct PlayerHit {
    double player, dano, motivo;
};
std::vector<PlayerHit> g_playerHits;
RValue& RecordPlayerHit(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    g_playerHits.push_back({game::Real(game::Get(self, e_id)), game::Real(game::Param(argc, args, 0)),
                            game::Real(game::Param(argc, args, 1))});
    RValue_SetUndefined(&result);
    return result;
}

// An enemies-table row: id IN0nn, type, map, melee and ranged flags, life, speed, melee damage per
// second, drop chance, behaviour name and the frequencies of the first turns (the rest 0).
std::string EnemyRow(int n, int tipo, const char* mapa, bool melee, bool ranged, double vida, double velocidade, double dps,
                     double chance, const char* behaviour, std::vector<int> freq)
{
    freq.resize(30, 0);
    std::string f;
    for (int v : freq) f += (f.empty() ? "" : ",") + std::to_string(v);
    char text[512];
    std::snprintf(text, sizeof text,
                  "[\"IN%03d\",\"inimigo %d\",\"w\",%d,\"%s\",[1],%s,%s,[],%g,%g,%g,%g,7,3,2,800,0.5,\"%s\","
                  "\"spr_inimigo_00_parado_dia\",\"spr_inimigo_00_andando_dia\",\"spr_inimigo_00_ataque_dia\","
                  "\"spr_inimigo_00_projetil_dia\",0,0,0,0,[%s]]",
                  n, n, tipo, mapa, melee ? "true" : "false", ranged ? "true" : "false", chance, vida, velocidade, dps,
                  behaviour, f.c_str());
    return text;
}

class Enemies : public GameFixture {
protected:
    // The battle room as a battle finds it, without players: the tests make theirs.
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        game::SetGlobal(e_players, 0);
        GotoRoom(rooms::rm_peleja);
    }
    // Each test starts with no enemy or player, on a "Dia" turn 0, unpaused, at the usual step.
    void SetUp() override
    {
        for (int32_t object : {int32_t(objects::obj_inimigo), int32_t(objects::obj_player_peleja), int32_t(objects::obj_coletavel)})
            game::With(Self(), nullptr, object, [](CInstance* s, CInstance* o) { game::Call(s, o, e_instance_destroy); });
        Fn(&game::linha_do_tempo_set);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::delta_time_corrigido, kStep);
        g_playerHits.clear();
        Call(e_random_set_seed, {12345});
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
    static int32_t Count(int32_t object) { return int32_t(CallReal(e_instance_number, {object})); }
    static std::vector<int32_t> Instances(int32_t object)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Count(object); ++i) ids.push_back(int32_t(CallReal(e_instance_find, {object, i})));
        return ids;
    }
    static std::vector<double> List(const game::Global& lists, int32_t turn)
    {
        std::vector<double> out;
        const RValue list = game::GetGlobalAt(lists, turn);
        for (int32_t i = 0; i < game::LengthOf(list); ++i) out.push_back(game::Real(game::ElementOf(list, i)));
        return out;
    }
    static RValue Json(const std::string& text) { return Call(e_json_parse, {text.c_str()}); }
    // The turn lists as the game starts them.
    static void EmptyTurnLists() { Fn(&game::global_scr_inimigos_funcoes_spawn); }

    // An enemy of a stand-in row at (x, y).
    static int32_t Enemy(double x, double y, int row = 0)
    {
        const int32_t before = Count(objects::obj_inimigo);
        Fn(&game::criar_inimigo_unitario, {x, y, row});
        EXPECT_EQ(Count(objects::obj_inimigo), before + 1);
        return Instances(objects::obj_inimigo).back();
    }
    // A player form at (x, y) whose damage method records its calls.
    static int32_t Player(double x, double y)
    {
        const int32_t id = int32_t(CallReal(e_instance_create_layer, {x, y, "Player", int(objects::obj_player_peleja)}));
        game::SetOn(id, e_vida_sofrer_dano, game::Method(&RecordPlayerHit, Instance_FindById(id)));
        return id;
    }
    static CInstance* Inst(int32_t id) { return Instance_FindById(id); }
    static bool Exists(int32_t id) { return CallReal(e_instance_exists, {id}) > 0.5; }
    // A method value called as weapons call it (a method of an enemy is bound to the enemy).
    static RValue CallValue(RValue fn, std::initializer_list<Arg> args)
    {
        RValue result;
        RValue* ptrs[8];
        int n = 0;
        for (const Arg& a : args) ptrs[n++] = const_cast<RValue*>(&a.v);
        VM_CallMethod(Self(), nullptr, &result, n, &fn, ptrs);
        return result;
    }
    static RValue Method(int32_t enemy, const game::Variable& method, std::initializer_list<Arg> args)
    {
        return CallValue(game::GetOn(enemy, method), args);
    }
    // Whether an instance holds no such variable (reading one it does not hold is a script error).
    static bool Unset(int32_t id, const game::Variable& v)
    {
        try {
            game::GetOn(id, v);
        } catch (KZVXLException&) {
            return true;
        }
        return false;
    }
    static void Step(int32_t enemy)
    {
        CInstance* i = Inst(enemy);
        game::obj_inimigo_step(i, i);
    }
    static void Draw(int32_t enemy)
    {
        CInstance* i = Inst(enemy);
        game::obj_inimigo_draw(i, i);
    }
    static double Get(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }

    // Puts a made-up table in the enemies' global for one test, the loaded one back afterwards.
    struct Table {
        RValue saved;
        explicit Table(const RValue& rows) : saved(game::GetGlobal(e_inimigos)) { game::SetGlobal(e_inimigos, rows); }
        ~Table() { game::SetGlobal(e_inimigos, saved); }
    };
};

// ---- turn lists and spawn points ----

// A common enemy of the caatinga with frequency 3 in turn 0 is listed three times there; the
// Canudos row and the mini-boss are not; a second battle appends every row again; the mini-bosses
// keep row order; outside the battle room nothing is listed.
TEST_F(Enemies, TurnListsRepeatEachCaatingaRowByItsFrequency)
{
    Guard([&] {
        Table table(Json("[" + EnemyRow(0, 0, "MAPA_CAATINGA", true, false, 10, 60, 30, 0.5, "INIMIGO_MELEE", {3, 0, 1}) + "," +
                         EnemyRow(1, 0, "MAPA_CANUDOS", true, false, 10, 60, 30, 0.5, "INIMIGO_MELEE", {5, 5, 5}) + "," +
                         EnemyRow(2, 1, "MAPA_CAATINGA", true, false, 10, 60, 30, 0.5, "INIMIGO_MELEE", {0, 2}) + "," +
                         EnemyRow(3, 0, "MAPA_CAATINGA", true, false, 10, 60, 30, 0.5, "INIMIGO_MELEE", {1, 1}) + "," +
                         EnemyRow(4, 1, "MAPA_CAATINGA", true, false, 10, 60, 30, 0.5, "INIMIGO_MELEE", {0, 1}) + "]"));
        auto sorted = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EmptyTurnLists();
        Fn(&game::config_arrays_spawn_inimigos);
        Fn(&game::config_arrays_spawn_minichefes);
        EXPECT_EQ(sorted(List(game::inimigos_por_turno_array, 0)), (std::vector<double>{0, 0, 0, 3}));
        EXPECT_EQ(sorted(List(game::inimigos_por_turno_array, 1)), (std::vector<double>{3}));
        EXPECT_EQ(sorted(List(game::inimigos_por_turno_array, 2)), (std::vector<double>{0}));
        EXPECT_EQ(List(game::inimigos_por_turno_array, 29), std::vector<double>{});
        EXPECT_EQ(List(game::minichefe_array, 1), (std::vector<double>{2, 2, 4}));
        EXPECT_EQ(List(game::minichefe_array, 0), std::vector<double>{});

        Fn(&game::config_arrays_spawn_inimigos);
        Fn(&game::config_arrays_spawn_minichefes);
        EXPECT_EQ(sorted(List(game::inimigos_por_turno_array, 0)), (std::vector<double>{0, 0, 0, 0, 0, 0, 3, 3}));
        EXPECT_EQ(List(game::minichefe_array, 1), (std::vector<double>{2, 2, 4, 2, 2, 4}));

        EmptyTurnLists();
        GotoRoom(rooms::rm_inicializacao);
        Fn(&game::config_arrays_spawn_inimigos);
        Fn(&game::config_arrays_spawn_minichefes);
        for (int32_t t = 0; t < game::kSpawnTurns; ++t) {
            EXPECT_EQ(List(game::inimigos_por_turno_array, t), std::vector<double>{}) << t;
            EXPECT_EQ(List(game::minichefe_array, t), std::vector<double>{}) << t;
        }
        GotoRoom(rooms::rm_peleja);
    });
}

// The stand-in's table on the battle room's spawner: the caatinga's common enemies (rows 0 to 2)
// by their turn frequencies, the Canudos row 5 nowhere; the werewolf (row 3) is the mini-boss.
TEST_F(Enemies, StandInTableFillsTheTurnListsOfTheCaatinga)
{
    Guard([&] {
        EmptyTurnLists();
        Fn(&game::config_arrays_spawn_inimigos);
        Fn(&game::config_arrays_spawn_minichefes);
        auto sorted = List(game::inimigos_por_turno_array, 0);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<double>{1, 2, 2}));
        for (int32_t t = 0; t < game::kSpawnTurns; ++t)
            for (double row : List(game::inimigos_por_turno_array, t)) EXPECT_NE(row, 5) << "turn " << t;
        EXPECT_EQ(List(game::minichefe_array, 4), std::vector<double>{3});
        EXPECT_EQ(List(game::minichefe_array, 3), std::vector<double>{});
    });
}

// A view whose drawn point is fixed (no width or height to draw in): "X" moves the point 10 px
// from the centre 1,160 px outwards, 210 px past the 1920 view's edge on its own side, and leaves y;
// "Y" does the same along y with the 1080 view; "AMBOS" both. Every push is seen among 40 spawns.
TEST_F(Enemies, SpawnPointIsPushedPastTheViewEdgeOnItsSide)
{
    Guard([&] {
        const RValue camera = game::GetAt(Self(), e_view_camera, 0);
        const double vx = CallReal(e_camera_get_view_x, {camera}), vy = CallReal(e_camera_get_view_y, {camera});
        const double saved[] = {game::GetGlobalReal(game::xMAX), game::GetGlobalReal(game::yMAX), game::GetGlobalReal(game::xMEIO),
                                game::GetGlobalReal(game::yMEIO), game::GetGlobalReal(game::cam_x), game::GetGlobalReal(game::cam_y)};
        game::SetGlobal(game::xMAX, 0);
        game::SetGlobal(game::yMAX, 0);
        game::SetGlobal(game::xMEIO, 960);
        game::SetGlobal(game::yMEIO, 540);
        for (const double side : {-1.0, 1.0}) {
            SCOPED_TRACE(side);
            SetUp();
            // The drawn point lies 10 px on `side` of the centre on both axes.
            game::SetGlobal(game::cam_x, vx - 10 * side);
            game::SetGlobal(game::cam_y, vy - 10 * side);
            int seen[3] = {0, 0, 0};
            for (int i = 0; i < 40; ++i) Fn(&game::spawn_single_random_around, {0});
            for (int32_t e : Instances(objects::obj_inimigo)) {
                const double x = Get(e, e_x), y = Get(e, e_y);
                const bool movedX = x != vx, movedY = y != vy;
                if (movedX) {
                    EXPECT_DOUBLE_EQ(x, vx + side * 1160);
                    const double edge = game::GetGlobalReal(game::cam_x) + side * 960;
                    EXPECT_DOUBLE_EQ((x - edge) * side, 210);
                }
                if (movedY) {
                    EXPECT_DOUBLE_EQ(y, vy + side * 740);
                }
                ASSERT_TRUE(movedX || movedY);
                ++seen[movedX && movedY ? 2 : movedX ? 0 : 1];
            }
            EXPECT_GT(seen[0], 0);
            EXPECT_GT(seen[1], 0);
            EXPECT_GT(seen[2], 0);
        }
        const game::Global* globals[] = {&game::xMAX, &game::yMAX, &game::xMEIO, &game::yMEIO, &game::cam_x, &game::cam_y};
        for (int i = 0; i < 6; ++i) game::SetGlobal(*globals[i], saved[i]);
    });
}

// With the battle's own view, every new enemy lies at least 200 px beyond the view's edge on an
// axis it was pushed along, and within the view's span on an axis it was not.
TEST_F(Enemies, EverySpawnLiesAtLeast200PixelsOutsideTheView)
{
    Guard([&] {
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
        const double hw = game::GetGlobalReal(game::xMEIO), hh = game::GetGlobalReal(game::yMEIO);
        ASSERT_GT(hw, 0);
        for (int i = 0; i < 100; ++i) Fn(&game::spawn_single_random_around, {1, "lado"});
        for (int32_t e : Instances(objects::obj_inimigo)) {
            const double beyondX = std::fabs(Get(e, e_x) - cx) - hw, beyondY = std::fabs(Get(e, e_y) - cy) - hh;
            EXPECT_GE(std::max(beyondX, beyondY), 200 - 1e-6);
            EXPECT_TRUE(beyondX <= 0 || beyondX >= 200 - 1e-6) << beyondX;
            EXPECT_TRUE(beyondY <= 0 || beyondY >= 200 - 1e-6) << beyondY;
        }
    });
}

// ---- creation from a row ----

// A melee row gets its melee damage and none of the ranged fields; a ranged row the ranged ones
// and not the melee damage; a row that is neither keeps the Create's defaults for both. A row
// naming no registered behaviour keeps the default one, and the name is reported once.
TEST_F(Enemies, CreationFillsTheRowsFieldsByKind)
{
    Guard([&] {
        Table table(Json("[" + EnemyRow(0, 0, "MAPA_CAATINGA", true, false, 40, 60, 30, 0.25, "INIMIGO_MELEE", {}) + "," +
                         EnemyRow(1, 1, "MAPA_CAATINGA", false, true, 50, 70, 30, 1, "ATIRADOR", {}) + "," +
                         EnemyRow(2, 0, "MAPA_CAATINGA", false, false, 60, 80, 30, 0, "ATIRADOR", {}) + "]"));
        CConsoleCapture console;
        const int32_t melee = Enemy(100, 200, 0), ranged = Enemy(300, 400, 1), neither = Enemy(500, 600, 2);
        const double scale = game::Real(Fn(&game::conteudo_inimigos_get_vida_max, {0})) / 40;  // the difficulty's
        EXPECT_EQ(game::Text(game::GetOn(melee, e_inimigo_id)), std::string("IN000"));
        EXPECT_EQ(game::Text(game::GetOn(ranged, e_nome)), std::string("inimigo 1"));
        EXPECT_EQ(Get(ranged, e_tipo_inimigo), 1);
        EXPECT_EQ(Get(melee, e_x), 100);
        EXPECT_EQ(Get(melee, e_y), 200);
        // It shows its idle sprite's variant for the day and the texture size in use.
        const std::string size = game::GetGlobalReal(e_ram_texture_size) == 0 ? "_1k" : "_2k";
        EXPECT_EQ(Get(melee, e_sprite_index), CallReal(e_asset_get_index, {("spr_inimigo_00_parado_dia" + size).c_str()}));
        for (auto [e, vida, velocidade, chance] : {std::tuple{melee, 40.0, 60.0, 0.25}, {ranged, 50.0, 70.0, 1.0}, {neither, 60.0, 80.0, 0.0}}) {
            EXPECT_DOUBLE_EQ(Get(e, e_vida_max), vida * scale);
            EXPECT_DOUBLE_EQ(Get(e, e_vida), vida * scale);
            EXPECT_EQ(Get(e, e_velocidade), velocidade);
            EXPECT_EQ(Get(e, e_drop_chance), chance);
        }
        EXPECT_DOUBLE_EQ(Get(melee, e_dano_melee), 30 * game::Real(Fn(&game::conteudo_inimigos_get_dano_por_segundo_melee, {0})) / 30);
        EXPECT_GT(Get(melee, e_dano_melee), 0);
        EXPECT_TRUE(Unset(melee, e_dano_por_projetil));
        EXPECT_EQ(Get(ranged, e_dano_melee), 0);
        EXPECT_GT(Get(ranged, e_dano_por_projetil), 0);
        EXPECT_EQ(Get(ranged, e_recarga), 3);
        EXPECT_EQ(Get(neither, e_dano_melee), 0);
        EXPECT_TRUE(Unset(neither, e_recarga));
        EXPECT_TRUE(Unset(neither, e_dano_por_projetil));
        // The melee row's behaviour is the table's; the others keep the default, which says so.
        const RValue melee_fn = game::GetOn(melee, e_funcao_comportamento);
        const RValue registered = Fn(&game::inimigo_get_funcao_comportamento, {"INIMIGO_MELEE"});
        EXPECT_EQ(melee_fn.obj, registered.obj);
        Step(ranged);
        Step(neither);
        size_t warnings = 0;
        for (size_t at = console.Get().find("\"ATIRADOR\""); at != std::string::npos; at = console.Get().find("\"ATIRADOR\"", at + 1)) ++warnings;
        EXPECT_EQ(warnings, 1u) << console.Get();
        EXPECT_TRUE(console.Has("Fun\xC3\xA7\xC3\xA3o vazia"));
        EXPECT_EQ(RValue_Kind(&(const RValue&)Fn(&game::inimigo_get_funcao_comportamento, {"ATIRADOR"})), VALUE_UNDEFINED);
    });
}

// ---- damage, healing and death ----

// One origem hurts once, no origem always; the hit that takes life to 0 destroys the enemy and,
// at drop chance 1, drops collectible 0 where it stood; a later hit (bleeding, knock-back, another
// weapon) finds it dead and changes nothing. The instant-kill damage kills at full life; with drop
// chance 0 nothing drops; an enemy without drop categories rolls without reading one.
TEST_F(Enemies, DamageCountsOncePerOriginAndKillsOnce)
{
    Guard([&] {
        Table table(Json("[" + EnemyRow(0, 0, "MAPA_CAATINGA", true, false, 10, 60, 30, 1, "INIMIGO_MELEE", {}) + "," +
                         EnemyRow(1, 0, "MAPA_CAATINGA", true, false, 10, 60, 30, 0, "INIMIGO_MELEE", {}) + "]"));
        game::SetGlobal(game::dificuldade_atual, 1);  // life as written
        const int32_t e = Enemy(70, 80, 0);
        ASSERT_EQ(Get(e, e_vida), 10);
        const RValue hit = game::GetOn(e, e_vida_sofrer_dano);  // held by whoever hits it, as a projectile holds it
        const double weapon = 100123;
        EXPECT_TRUE(game::Real(CallValue(hit, {2, weapon})) > 0.5);
        EXPECT_FALSE(game::Real(CallValue(hit, {2, weapon})) > 0.5);
        EXPECT_EQ(Get(e, e_vida), 8);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(game::Real(CallValue(hit, {1})) > 0.5);
        EXPECT_EQ(Get(e, e_vida), 5);
        EXPECT_TRUE(game::Real(CallValue(hit, {5, 100124})) > 0.5);
        EXPECT_FALSE(Exists(e));
        // The drop: collectible 0 lying where the enemy died.
        const std::vector<int32_t> drops = Instances(objects::obj_coletavel);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(Get(drops[0], e_x), 70);
        EXPECT_EQ(Get(drops[0], e_y), 80);
        EXPECT_EQ(Get(drops[0], e_id_coletavel), 0);
        EXPECT_FALSE(game::Real(CallValue(hit, {1})) > 0.5);
        EXPECT_EQ(Instances(objects::obj_coletavel).size(), 1u);

        const int32_t full = Enemy(0, 0, 0);
        game::SetOn(full, e_drop_categoria, Call(e_array_create, {0}));
        const RValue kill = game::GetOn(full, e_vida_sofrer_dano);
        EXPECT_TRUE(game::Real(CallValue(kill, {game::kDanoMorteInstantanea + 1e-6})) > 0.5);  // within the tolerance
        EXPECT_FALSE(Exists(full));
        EXPECT_FALSE(game::Real(CallValue(kill, {game::kDanoMorteInstantanea})) > 0.5);
        EXPECT_EQ(Instances(objects::obj_coletavel).size(), 2u);

        for (int i = 0; i < 20; ++i) Method(Enemy(0, 0, 1), e_vida_sofrer_dano, {10});
        EXPECT_EQ(Instances(objects::obj_coletavel).size(), 2u);
        EXPECT_EQ(Count(objects::obj_inimigo), 0);

        // Ten hits of 0.1 on a life of 1 leave a rounding crumb (1.4e-16) that the runtime's
        // comparison takes for 0: the tenth hit kills.
        const int32_t crumb = Enemy(0, 0, 1);
        game::SetOn(crumb, e_vida, 1);
        const RValue tenth = game::GetOn(crumb, e_vida_sofrer_dano);
        for (int i = 0; i < 9; ++i) CallValue(tenth, {0.1});
        EXPECT_TRUE(Exists(crumb));
        CallValue(tenth, {0.1});
        EXPECT_FALSE(Exists(crumb));
        // An enemy standing at 0 life (a row without life) dies at its first hit, like any other.
        const int32_t zero = Enemy(0, 0, 1);
        game::SetOn(zero, e_vida, 0);
        EXPECT_TRUE(game::Real(Method(zero, e_vida_sofrer_dano, {1})) > 0.5);
        EXPECT_FALSE(Exists(zero));
    });
}

// The life fraction and healing: healing stops at the maximum; an enemy without maximum life reads
// 0, never 0/0.
TEST_F(Enemies, LifeFractionAndHealing)
{
    Guard([&] {
        const int32_t e = Enemy(0, 0, 0);
        const double max = Get(e, e_vida_max);
        Method(e, e_vida_sofrer_dano, {max / 4});
        EXPECT_DOUBLE_EQ(game::Real(Method(e, e_vida_get_porcetagem, {})), 0.75);
        Method(e, e_vida_add, {max / 8});
        EXPECT_DOUBLE_EQ(game::Real(Method(e, e_vida_get_porcetagem, {})), 0.875);
        Method(e, e_vida_add, {max});
        EXPECT_EQ(Get(e, e_vida), max);
        game::SetOn(e, e_vida_max, 0);
        EXPECT_EQ(game::Real(Method(e, e_vida_get_porcetagem, {})), 0);
    });
}

// ---- per-step effects ----

// afastar_start(3000, 0.25, d, 0, 0): the enemy slides along d while its speed decays with time
// constant 0.25 s; it stops once under 5 px/s, about 750 px (3000 x 0.25) away.
TEST_F(Enemies, KnockBackSlidesAbout750PixelsAndStops)
{
    Guard([&] {
        const int32_t e = Enemy(1000, 1000, 0);
        Method(e, e_afastar_start, {3000, 0.25, 90, 0, 0});
        int steps = 0;
        double last = 3000;
        while (Get(e, e_afastar_speed) > 0 && steps < 1000) {
            last = Get(e, e_afastar_speed);
            Step(e);
            ++steps;
        }
        EXPECT_LT(last * (1 - kStep / 250000), 5);
        EXPECT_NEAR(Get(e, e_x), 1000, 1e-6);
        EXPECT_GT(1000 - Get(e, e_y), 745);
        EXPECT_LT(1000 - Get(e, e_y), 750);
        EXPECT_EQ(steps, 93);  // 3000 x (1 - 16,667 / 250,000)^n falls under 5 at n = 93

        // Given without its turn and damage, the push slides the same way and hurts nothing; given
        // nothing, nothing moves.
        const int32_t short_ = Enemy(1000, 1000, 0), none = Enemy(1000, 1000, 0);
        const double life = Get(short_, e_vida);
        Method(short_, e_afastar_start, {3000, 0.25, 90});
        Method(none, e_afastar_start, {});
        for (int i = 0; i < 100; ++i) {
            Step(short_);
            Step(none);
        }
        EXPECT_GT(1000 - Get(short_, e_y), 745);
        EXPECT_NEAR(Get(short_, e_x), 1000, 1e-6);
        EXPECT_EQ(Get(short_, e_vida), life);
        EXPECT_EQ(Get(none, e_x), 1000);
        EXPECT_EQ(Get(none, e_y), 1000);
    });
}

// The spinning top's knock-back hurts by a share of the maximum life per second that falls with
// the speed. The hit that kills ends the Step: the bleeding running beside it does not hit the dead
// enemy, and there is one drop.
TEST_F(Enemies, KnockBackDamageThatKillsEndsTheStep)
{
    Guard([&] {
        game::SetGlobal(game::dificuldade_atual, 1);
        const int32_t e = Enemy(0, 0, 0);
        game::SetOn(e, e_drop_chance, 1);
        Method(e, e_afastar_start, {3000, 0.25, 0, 20, 1});
        Method(e, e_sangrar_start, {10, 2});
        Step(e);
        const double max = Get(e, e_vida_max), speed = 3000 * (1 - kStep / 250000);
        EXPECT_NEAR(Get(e, e_vida), max - (max / 1e6 * kStep * speed / 3000) - 10 / 1e6 * kStep, 1e-9);
        game::SetOn(e, e_vida, 0.001);
        const double bleeding = Get(e, e_sangrar_duracao);
        CInstance* dying = Inst(e);  // kept in memory until the frame's end; its id no longer reads
        Step(e);
        EXPECT_FALSE(Exists(e));
        EXPECT_EQ(game::GetReal(dying, e_sangrar_duracao), bleeding);
        EXPECT_EQ(Instances(objects::obj_coletavel).size(), 1u);
    });
}

// Bleeding for 2 s at 10 per second takes 20 life over the steps of those 2 s and tints the enemy
// up to half-way red (2.4 a second); after it the tint fades at the same rate.
TEST_F(Enemies, BleedingTakes20OverTwoSecondsAndTintsUpToHalf)
{
    Guard([&] {
        game::SetGlobal(game::delta_time_corrigido, kSixtieth);
        const int32_t e = Enemy(0, 0, 0);
        const double vida = Get(e, e_vida);
        Method(e, e_sangrar_start, {10, 2});
        for (int i = 0; i < 12; ++i) Step(e);
        EXPECT_NEAR(Get(e, e_sangrar_blend), 0.48, 1e-9);
        for (int i = 12; i < 120; ++i) Step(e);
        EXPECT_NEAR(Get(e, e_vida), vida - 20, 1e-9);
        EXPECT_EQ(Get(e, e_sangrar_blend), 0.5);
        Draw(e);
        EXPECT_EQ(Get(e, e_image_blend), CallReal(e_merge_color, {16777215, 4274122, 0.5}));
        Step(e);
        EXPECT_NEAR(Get(e, e_vida), vida - 20, 1e-9);
        EXPECT_NEAR(Get(e, e_sangrar_blend), 0.46, 1e-9);
        for (int i = 0; i < 12; ++i) Step(e);
        EXPECT_EQ(Get(e, e_sangrar_blend), 0);
    });
}

// 4.03 s are a hair over 4030000 microseconds: 403 steps of 10000 leave a bleeding or a freeze
// within the runtime's tolerance of 0, which is not above 0, so it is over: no 404th bleeding step,
// and the behaviour runs again in the 404th step.
TEST_F(Enemies, BleedingAndFreezeWithinTheToleranceOfZeroAreOver)
{
    Guard([&] {
        game::SetGlobal(game::delta_time_corrigido, 10000);
        const int32_t e = Enemy(0, 0, 0);
        game::SetOn(e, e_vida, 1000);
        Method(e, e_sangrar_start, {10, 4.03});
        for (int i = 0; i < 404; ++i) Step(e);
        EXPECT_NEAR(Get(e, e_vida), 1000 - 40.3, 1e-9);

        Player(5000, 0);
        const int32_t f = Enemy(1000, 0, 0);
        RValue congelar = game::GetOn(f, e_efeito_congelar);
        game::SetElement(congelar, 0, 4.03 * 1000000);
        for (int i = 0; i < 403; ++i) Step(f);
        EXPECT_EQ(Get(f, e_speed), 0);
        Step(f);
        EXPECT_GT(Get(f, e_speed), 0);
    });
}

// A freeze set on a "Dia" turn holds the enemy still and blue on day turns only; on the night
// turn between them the enemy follows its behaviour (here: chases the player) and the day's freeze
// waits. A pause stops the enemy and every timer.
TEST_F(Enemies, DayFreezeHoldsOnDayTurnsOnlyAndPauseStopsAll)
{
    Guard([&] {
        Player(5000, 1000);
        const int32_t e = Enemy(1000, 1000, 0);
        RValue congelar = game::GetOn(e, e_efeito_congelar);
        game::SetElement(congelar, 0, 1e6);
        Step(e);
        EXPECT_EQ(Get(e, e_speed), 0);
        EXPECT_EQ(game::Real(game::ElementOf(congelar, 0)), 1e6 - kStep);
        Draw(e);
        EXPECT_EQ(Get(e, e_image_blend), 16711680);
        EXPECT_EQ(Get(e, e_image_speed), 0);

        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);  // night
        Step(e);
        EXPECT_GT(Get(e, e_speed), 0);
        EXPECT_EQ(game::Real(game::ElementOf(congelar, 0)), 1e6 - kStep);
        Draw(e);
        EXPECT_EQ(Get(e, e_image_speed), 1);

        game::SetGlobal(game::linha_do_tempo_turno_atual, 2);  // day again
        Step(e);
        EXPECT_EQ(Get(e, e_speed), 0);
        EXPECT_EQ(game::Real(game::ElementOf(congelar, 0)), 1e6 - 2 * kStep);

        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        Method(e, e_sangrar_start, {10, 2});
        Method(e, e_afastar_start, {3000, 0.25, 0, 0, 0});
        Step(e);
        ASSERT_GT(Get(e, e_speed), 0);
        game::SetGlobal(game::in_pause_any, true);
        const double x = Get(e, e_x), bleeding = Get(e, e_sangrar_duracao), knock = Get(e, e_afastar_speed);
        Step(e);
        EXPECT_EQ(Get(e, e_speed), 0);
        EXPECT_EQ(Get(e, e_x), x);
        EXPECT_EQ(Get(e, e_sangrar_duracao), bleeding);
        EXPECT_EQ(Get(e, e_afastar_speed), knock);
    });
}

// At a turn change the enemy moves straight away from the view's centre by the mean of the half
// view sizes: from 300 right and 400 below the centre, 750 further along that line.
TEST_F(Enemies, TurnStartPushAwayFromTheViewCentre)
{
    Guard([&] {
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
        const double d = (game::GetGlobalReal(game::xMEIO) + game::GetGlobalReal(game::yMEIO)) / 2;
        const int32_t e = Enemy(cx + 300, cy + 400, 0);
        Method(e, e_afastar_inicio_turno, {});
        EXPECT_NEAR(Get(e, e_x), cx + 300 + d * 0.6, 1e-3);
        EXPECT_NEAR(Get(e, e_y), cy + 400 + d * 0.8, 1e-3);
    });
}

// The enemy's sprites face left at a positive scale: a player straight above or below (90 or 270
// degrees) or to the left keeps it positive, one to the right makes it negative; with no player
// the scale stays.
TEST_F(Enemies, DrawFacesTheNearestPlayer)
{
    Guard([&] {
        const int32_t e = Enemy(1000, 1000, 0);
        const double base = game::GetGlobalReal(e_ram_texture_size) == 0 ? 2 : 1;
        const struct {
            double px, py, scale;
        } cases[] = {{1000, 500, base}, {1000, 1500, base}, {500, 1000, base}, {1500, 1000, -base}, {1500, 999, -base}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.py));
            const int32_t p = Player(c.px, c.py);
            Draw(e);
            EXPECT_EQ(Get(e, e_image_xscale), c.scale);
            Call(e_instance_destroy, {p});
        }
        game::SetOn(e, e_image_xscale, 3);
        Draw(e);
        EXPECT_EQ(Get(e, e_image_xscale), 3);
    });
}

// ---- the melee chaser ----

// At 175 px the chaser stops and hands the nearer player 30 / 1,000,000 x 16,667 = 0.50001 of
// damage (reason 1); at 175.5 px it walks at its speed plus 40 px/s a turn: base 60 in turn 5 is
// 260 px/s. Of two players it follows and hurts only the nearer. With no player it stands.
TEST_F(Enemies, ChaserStopsWithinReachAndHurtsTheNearerPlayer)
{
    Guard([&] {
        const struct {
            double distance;
            int turn;
            double speed;  // px/s; 0: within reach
        } cases[] = {{175, 0, 0}, {175.5, 0, 60}, {175.5, 5, 260}, {1000, 5, 260}, {174, 3, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.distance) + " turn " + std::to_string(c.turn));
            SetUp();
            game::SetGlobal(game::linha_do_tempo_turno_atual, c.turn);
            const int32_t near = Player(1000 + c.distance, 1000), far = Player(1000 - c.distance - 50, 1000);
            const int32_t e = Enemy(1000, 1000, 0);
            game::SetOn(e, e_velocidade, 60);
            game::SetOn(e, e_dano_melee, 30);
            Step(e);
            if (c.speed == 0) {
                EXPECT_EQ(Get(e, e_speed), 0);
                ASSERT_EQ(g_playerHits.size(), 1u);
                EXPECT_EQ(g_playerHits[0].player, near);
                EXPECT_NEAR(g_playerHits[0].dano, 0.50001, 1e-12);
                EXPECT_EQ(g_playerHits[0].motivo, 1);
            } else {
                EXPECT_NEAR(Get(e, e_speed), c.speed / 1e6 * kStep, 1e-5);  // the runtime keeps motion in floats
                EXPECT_NEAR(Get(e, e_direction), 0, 1e-4);
                EXPECT_TRUE(g_playerHits.empty());
            }
            (void)far;
        }
        SetUp();
        const int32_t e = Enemy(1000, 1000, 0);
        game::SetOn(e, e_speed, 3);
        Step(e);
        EXPECT_EQ(Get(e, e_speed), 0);
    });
}

// The chasers' nearest player, distance, move and the hits' random draw are taken without the
// built-ins' calls: each answers bit for bit as its built-in does, with the built-in's narrowing to
// single precision (a coordinate past the float range is an infinity), noone's reference with no
// player, and the same random sequence from the same seed.
TEST_F(Enemies, CrowdQueriesAnswerAsTheirBuiltinsDo)
{
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; };
    Guard([&] {
        const struct {
            double x, y;
        } points[] = {{0, 0}, {1000.3, 999.7}, {5000, -20}, {1e39, 0}, {-1e39, 1e39}, {1e8 + 1, 3}};
        for (int players = 0; players <= 2; ++players) {
            SetUp();
            if (players >= 1) Player(900, 1100);
            if (players >= 2) Player(4000, 0.25);
            for (const auto& p : points) {
                SCOPED_TRACE(std::to_string(players) + " players at " + std::to_string(p.x) + "," + std::to_string(p.y));
                const RValue ours = game::InstanceNearest(p.x, p.y, int(objects::obj_player_peleja));
                const RValue theirs = Call(e_instance_nearest, {p.x, p.y, int(objects::obj_player_peleja)});
                EXPECT_EQ(RValue_Kind(&ours), RValue_Kind(&theirs));
                EXPECT_EQ(ours.v64, theirs.v64);
                for (const auto& q : points) {
                    const double d = game::PointDistance(p.x, p.y, q.x, q.y);
                    EXPECT_TRUE(same(d, CallReal(e_point_distance, {p.x, p.y, q.x, q.y}))) << q.x << "," << q.y << ": " << d;
                }
            }
        }
        for (const auto& p : points) {
            SCOPED_TRACE("towards " + std::to_string(p.x) + "," + std::to_string(p.y));
            const int32_t a = Enemy(1000, 1000), b = Enemy(1000, 1000);
            game::MoveTowardsPoint(Inst(a), p.x, p.y, 4.3);
            game::Call(Inst(b), nullptr, e_move_towards_point, {p.x, p.y, 4.3});
            for (const game::Variable* v : {&e_speed, &e_direction, &e_x, &e_y}) EXPECT_TRUE(same(Get(a, *v), Get(b, *v)));
        }
        std::vector<double> theirs, ours;
        Call(e_random_set_seed, {777});
        for (double n : {1.0, 1.0, 0.5, 100.0, 1.0}) theirs.push_back(CallReal(e_random, {n}));
        Call(e_random_set_seed, {777});
        for (double n : {1.0, 1.0, 0.5, 100.0, 1.0}) ours.push_back(game::RandomReal(n));
        EXPECT_EQ(ours, theirs);
    });
}

// A place test against one instance's id (a number or a reference) is answered without the
// built-in's call, as the built-in answers it: at self's own place or elsewhere, moved onto the
// target or away, against itself, a destroyed or a deactivated instance. Every other target (noone,
// self and other by -1 and -2, an object, an array) is left to the built-in (-1). Self comes back
// as it was: the place and box it had, whether the box was up to date or marked stale by a move.
TEST_F(Enemies, PlaceTestAgainstAnIdAnswersAsTheBuiltinDoes)
{
    Guard([&] {
        const int32_t a = Enemy(1000, 1000), near = Enemy(1010, 1000), far = Enemy(3000, 1000);
        const int32_t gone = Enemy(1000, 1005), off = Enemy(1005, 1000);
        const int32_t at[2] = {Enemy(4000, 4000), Enemy(4001, 4000)};  // a's box at 1000 and 1001, 3000 px off
        Call(e_instance_destroy, {gone});
        Call(e_instance_deactivate_object, {off});
        const RValue nearRef = game::Get(Inst(near), e_id), farRef = game::Get(Inst(far), e_id);
        const RValue list = Call(e_array_create, {1, far});
        const struct {
            const char* what;
            RValue target;
            bool byId;
        } targets[] = {{"near by number", Arg(near).v, true}, {"near by reference", nearRef, true},
                       {"far by number", Arg(far).v, true},   {"far by reference", farRef, true},
                       {"itself", Arg(a).v, true},            {"destroyed", Arg(gone).v, true},
                       {"deactivated", Arg(off).v, true},     {"noone", Arg(-4).v, false},
                       {"self", Arg(-1).v, false},            {"other", Arg(-2).v, false},
                       {"object", Arg(int(objects::obj_inimigo)).v, false}, {"array", list, false}};
        int met = 0, missed = 0;
        for (const bool stale : {false, true}) {
            // A move marks the box stale until something brings it up to date.
            game::SetOn(a, e_x, stale ? 1001 : 1000);
            if (!stale) game::GetReal(Inst(a), e_bbox_left);
            for (const auto& t : targets)
                for (const double x : {stale ? 1001.0 : 1000.0, 2990.0, 1200.0}) {
                    SCOPED_TRACE(std::string(t.what) + (stale ? " stale" : " fresh") + " at " + std::to_string(x));
                    const double x0 = game::GetReal(Inst(a), e_x);
                    const int32_t ours = game::PlaceMeetingId(Inst(a), x, 1000, t.target);
                    const bool theirs = game::CallReal(Inst(a), nullptr, e_place_meeting, {x, 1000, t.target}) > 0.5;
                    EXPECT_EQ(game::GetReal(Inst(a), e_x), x0);
                    if (!t.byId) {
                        EXPECT_EQ(ours, -1);
                        continue;
                    }
                    ASSERT_GE(ours, 0);
                    EXPECT_EQ(ours == 1, theirs);
                    (ours == 1 ? met : missed) += 1;
                }
            EXPECT_EQ(game::GetReal(Inst(a), e_bbox_left), game::GetReal(Inst(at[stale]), e_bbox_left) - 3000);
        }
        EXPECT_GT(met, 0);
        EXPECT_GT(missed, 0);
    });
}

// A with over one instance's id (a number or a reference) visits that instance once, with the
// caller as other, while it is active; a deactivated or destroyed one and noone are visited by
// none, and an object's number still visits each of its instances.
TEST_F(Enemies, WithOverAnIdVisitsThatInstanceWhileItIsActive)
{
    Guard([&] {
        const int32_t a = Enemy(1000, 1000), b = Enemy(1200, 1000), gone = Enemy(1400, 1000);
        Call(e_instance_destroy, {gone});
        Call(e_instance_deactivate_object, {b});
        const RValue ref = game::Get(Inst(a), e_id);
        const struct {
            const char* what;
            RValue target;
            std::vector<int32_t> visited;
        } cases[] = {{"number", Arg(a).v, {a}},           {"reference", ref, {a}},   {"deactivated", Arg(b).v, {}},
                     {"destroyed", Arg(gone).v, {}},      {"noone", Arg(-4).v, {}},  {"object", Arg(int(objects::obj_inimigo)).v, {a}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<int32_t> visited;
            game::With(Self(), nullptr, c.target, [&](CInstance* s, CInstance* o) {
                visited.push_back(s->id);
                EXPECT_EQ(o, Self());
            });
            EXPECT_EQ(visited, c.visited);
        }
        Call(e_instance_activate_object, {b});
        std::vector<int32_t> visited;
        game::With(Self(), nullptr, b, [&](CInstance* s, CInstance*) { visited.push_back(s->id); });
        EXPECT_EQ(visited, std::vector<int32_t>{b});
    });
}

// The moving sound: the first step plays it and waits 150 steps, then a drawn 250 to 1500; while a
// sound plays the countdown runs on below 0 and the next sound starts once it is over.
TEST_F(Enemies, ChaserSoundRepeatsAfterItsCountdown)
{
    Guard([&] {
        Player(5000, 1000);
        const int32_t e = Enemy(1000, 1000, 0);
        CConsoleCapture console;
        Step(e);
        EXPECT_TRUE(console.Has("Entra aqui no inimigo ref instance " + std::to_string(e))) << console.Get();
        EXPECT_EQ(Get(e, e_delay_som_atual), 149);
        const double next = Get(e, e_delay_som_max);
        EXPECT_GE(next, 250);
        EXPECT_LE(next, 1500);
        EXPECT_EQ(next, std::floor(next));
        for (int i = 0; i < 149; ++i) Step(e);
        EXPECT_EQ(Get(e, e_delay_som_atual), 0);
        Step(e);  // the stand-in's sound (a tenth of a second) is long over
        EXPECT_EQ(Get(e, e_delay_som_atual), next - 1);
        const double after = Get(e, e_delay_som_max);
        // Its countdown passed 0 while (as the stand-in sound says) a sound played: the next step whose
        // sound is over plays again.
        game::SetOn(e, e_delay_som_atual, -3);
        Step(e);
        EXPECT_EQ(Get(e, e_delay_som_atual), after - 1);
    });
}

// The moving sound with sound on (the WAV device): `som` is the sound's entry in the sound manager's
// registry. Whether it still plays is its voice's, not that of a sound numbered like the entry (the
// day's music, for entry 0); a new sound releases the finished one's entry.
class EnemySound : public Enemies {
protected:
    static std::string& WavPath()
    {
        static std::string path = std::string(KZ_TEST_BINARY_DIR) + "/enemy_sound_" + std::to_string(getpid()) + ".wav";
        return path;
    }
    static void SetUpTestSuite()
    {
        StartGame({"-audiowav", WavPath()});
        if (HasFatalFailure()) return;
        game::SetGlobal(e_players, 0);
        GotoRoom(rooms::rm_peleja);
    }
    static void TearDownTestSuite()
    {
        StopGame();
        std::remove(WavPath().c_str());
    }
    static RValue Entry(double som) { return game::ElementOf(game::GetGlobal(game::sound::som_array_sons_loop), int32_t(som)); }
    static bool Playing(const RValue& voice) { return CallReal(e_audio_is_playing, {voice}) > 0.5; }
};

TEST_F(EnemySound, SoundPlaysAgainOnceItsOwnVoiceIsOver)
{
    Guard([&] {
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
        Player(cx + 3000, cy);
        const int32_t e = Enemy(cx + 100, cy, 0);
        Step(e);
        const double first = Get(e, e_som);
        ASSERT_GE(first, 0);
        ASSERT_LT(first, game::sounds::kSoundCount);
        EXPECT_EQ(game::Real(game::ElementOf(Entry(first), game::sound::kFollowed)), e);
        const RValue voice = game::ElementOf(Entry(first), game::sound::kVoice);
        ASSERT_TRUE(Playing(voice));

        // Its own sound is over; a sound numbered like its entry plays.
        Call(e_audio_stop_sound, {voice});
        const RValue other = Call(e_audio_play_sound, {first, 1, true});
        ASSERT_TRUE(Playing(other));
        game::SetOn(e, e_delay_som_atual, 0);
        const double next = Get(e, e_delay_som_max);
        Step(e);
        const double second = Get(e, e_som);
        EXPECT_NE(second, first);
        EXPECT_EQ(Get(e, e_delay_som_atual), next - 1);
        EXPECT_TRUE(Playing(game::ElementOf(Entry(second), game::sound::kVoice)));
        EXPECT_EQ(game::Real(game::ElementOf(Entry(first), game::sound::kFollowed)), -4);  // released

        // While its own sound plays, a countdown at 0 runs on.
        game::SetOn(e, e_delay_som_atual, 0);
        Step(e);
        EXPECT_EQ(Get(e, e_som), second);
        EXPECT_EQ(Get(e, e_delay_som_atual), -1);
        Call(e_audio_stop_sound, {other});
    });
}

// ---- the spawner ----

class Spawner : public Enemies {
protected:
    // A fresh spawner whose turn-0 list is the given rows, on a turn with the given interval and
    // event; the steps are exactly a sixtieth of a second.
    int32_t MakeSpawner(std::vector<int> rows, double interval, const char* event)
    {
        game::SetGlobal(game::delta_time_corrigido, kSixtieth);
        const int32_t s = int32_t(CallReal(e_instance_create_layer, {0, 0, "Player", int(objects::obj_spawn_inimigo_controller)}));
        RValue list = Call(e_array_create, {0});
        for (size_t i = 0; i < rows.size(); ++i) game::SetElement(list, int32_t(i), rows[i]);
        game::SetGlobalAt(game::inimigos_por_turno_array, 0, list);
        game::SetOn(s, e_len, double(rows.size()));
        RValue entry = game::GetGlobalAt(game::linha_do_tempo, 0);
        game::SetElement(entry, 1, event);
        game::SetElement(entry, 3, interval);
        return s;
    }
    void TearDown() override
    {
        for (int32_t s : made) Call(e_instance_destroy, {s});
        made.clear();
    }
    // The seconds (from the first step, at 0) at which the spawner placed an enemy, over `steps`.
    std::vector<double> SpawnTimes(int32_t s, int steps, std::vector<int>* resets = nullptr)
    {
        made.push_back(s);
        std::vector<double> times;
        CInstance* i = Inst(s);
        for (int k = 0; k < steps; ++k) {
            const int before = Count(objects::obj_inimigo);
            const double index = Get(s, e_index_inimigo);
            game::obj_spawn_inimigo_controller_step(i, i);
            if (Count(objects::obj_inimigo) > before) times.push_back(std::round(k / 60.0 * 100) / 100);
            if (resets && index > 0 && Get(s, e_index_inimigo) == 0) resets->push_back(k);
        }
        return times;
    }
    std::vector<int32_t> made;
};

// With an interval of 2 s and three enemies listed, enemies come at 0, 2 and 4 s; the tick at 6 s
// only reshuffles the list; the tick at 8 s starts it again.
TEST_F(Spawner, TicksOnTheIntervalAndReshufflesAnEmptiedList)
{
    Guard([&] {
        const int32_t s = MakeSpawner({0, 1, 2}, 2, "");
        std::vector<int> resets;
        EXPECT_EQ(SpawnTimes(s, 8 * 60 + 1, &resets), (std::vector<double>{0, 2, 4, 8}));
        EXPECT_EQ(resets, std::vector<int>{360});
        auto list = List(game::inimigos_por_turno_array, 0);
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, (std::vector<double>{0, 1, 2}));
    });
}

// "MaisInimigos" halves the interval; "MiniChefe" adds one mini-boss, drawn from the turn's list,
// at the turn's first tick only; a "MiniChefe" turn without a mini-boss places none and goes on.
TEST_F(Spawner, MoreEnemiesTurnsAndTheMiniBoss)
{
    Guard([&] {
        EXPECT_EQ(SpawnTimes(MakeSpawner({0, 0, 0, 0}, 2, "MaisInimigos"), 3 * 60 + 1), (std::vector<double>{0, 1, 2, 3}));
        SetUp();
        RValue bosses = Call(e_array_create, {2, 3});
        game::SetGlobalAt(game::minichefe_array, 0, bosses);
        const int32_t s = MakeSpawner({0, 1}, 2, "MiniChefe");
        SpawnTimes(s, 4 * 60 + 1);
        int32_t bossCount = 0;
        for (int32_t e : Instances(objects::obj_inimigo)) bossCount += Get(e, e_tipo_inimigo) == 1;
        EXPECT_EQ(bossCount, 1);
        EXPECT_EQ(Count(objects::obj_inimigo), 3);  // the boss and two common enemies (the third tick reshuffles)
        EXPECT_TRUE(Get(s, e_minichefe_spawnou) > 0.5);

        SetUp();
        game::SetGlobalAt(game::minichefe_array, 0, Call(e_array_create, {0}));
        const int32_t none = MakeSpawner({0}, 2, "MiniChefe");
        EXPECT_EQ(SpawnTimes(none, 1), std::vector<double>{0});
        EXPECT_TRUE(Get(none, e_minichefe_spawnou) > 0.5);
    });
}

// 2.01 s are a hair under 2010000 microseconds: 201 steps of 10000 leave the countdown within the
// runtime's tolerance of 0, which is not below 0, so the tick comes in the step after.
TEST_F(Spawner, ACountdownWithinTheToleranceOfZeroTicksOneStepLater)
{
    Guard([&] {
        const int32_t s = MakeSpawner({0, 1, 2}, 2.01, "");
        made.push_back(s);
        game::SetGlobal(game::delta_time_corrigido, 10000);
        game::SetOn(s, e_cooldown_spawn, 2.01 * 1000000);
        CInstance* i = Inst(s);
        for (int k = 0; k < 201; ++k) game::obj_spawn_inimigo_controller_step(i, i);
        EXPECT_EQ(Count(objects::obj_inimigo), 0);
        game::obj_spawn_inimigo_controller_step(i, i);
        EXPECT_EQ(Count(objects::obj_inimigo), 1);
    });
}

// Planning and pause freeze the countdown where it stands; an empty list places nothing while the
// countdown keeps falling, and so does a turn whose list was taken away after its count was read.
TEST_F(Spawner, PlanningAndPauseFreezeTheCountdown)
{
    Guard([&] {
        const int32_t s = MakeSpawner({0, 1, 2}, 2, "");
        EXPECT_EQ(SpawnTimes(s, 30), std::vector<double>{0});
        const double left = Get(s, e_cooldown_spawn);
        for (const game::Global* flag : {&game::in_planejamento, &game::in_pause_any}) {
            game::SetGlobal(*flag, true);
            EXPECT_EQ(SpawnTimes(s, 200), std::vector<double>{});
            EXPECT_EQ(Get(s, e_cooldown_spawn), left);
            game::SetGlobal(*flag, false);
        }
        SetUp();
        const int32_t empty = MakeSpawner({}, 2, "");
        EXPECT_EQ(SpawnTimes(empty, 200), std::vector<double>{});
        EXPECT_NEAR(Get(empty, e_cooldown_spawn), 2 - 200 * kSixtieth, 1e-6);
        // A turn's list replaced by no list after its count was taken: nothing to place either.
        SetUp();
        const int32_t stale = MakeSpawner({0, 1, 2}, 2, "");
        game::SetGlobalAt(game::inimigos_por_turno_array, 0, 0);
        EXPECT_EQ(SpawnTimes(stale, 200), std::vector<double>{});
    });
}

}  // namespace
