// The camp and the screens around it on the stand-in data file loaded in this process: the camp's
// avatar, its interaction bases and NPCs, the HUD, the expedition launcher and the props; the
// cutscenes, the title screen's scenery and menu, and the menu actions of the faith-healer and
// feedback screens. Input comes as the host gives it (keys to the runtime's input state); the debug
// console is read through its output hook, opened links through the system's link hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/camp/Camp.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Settings.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Sound.h"
#include "game/presentation/Textures.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "runner/run/Console.h"
#include "runner/run/SystemQueries.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NotedDraws.h"

namespace camp_test {

using game::Arg;
namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin cp_instance_create_depth("instance_create_depth"), cp_instance_exists("instance_exists");
game::Builtin cp_instance_number("instance_number"), cp_instance_destroy("instance_destroy");
game::Builtin cp_video_get_volume("video_get_volume"), cp_video_get_status("video_get_status"), cp_video_close("video_close");
game::Builtin cp_sprite_get_name("sprite_get_name"), cp_random_set_seed("random_set_seed");
game::Builtin cp_sprite_get_speed("sprite_get_speed"), cp_sprite_get_speed_type("sprite_get_speed_type");
game::Builtin cp_sprite_get_number("sprite_get_number");
game::Builtin cp_layer_get_all_elements("layer_get_all_elements"), cp_layer_sprite_get_angle("layer_sprite_get_angle");
game::Variable cp_x("x"), cp_y("y"), cp_sprite_index("sprite_index"), cp_image_index("image_index"), cp_image_xscale("image_xscale");
game::Variable cp_room("room"), cp_anima_moveu("anima_moveu"), cp_player_n("player_n"), cp_y_visual("y_visual");
game::Variable cp_meu_index("meu_index"), cp_player_in_range("player_in_range"), cp_npc_proximo("npc_proximo");
game::Variable cp_botao_selecionado("botao_selecionado"), cp_subetapa("subetapa"), cp_pular_timer("pular_timer");
game::Variable cp_pausado("pausado"), cp_submenu_visivel("submenu_visivel"), cp_botao_clicado_submenu("botao_clicado_submenu");
game::Variable cp_pagina("pagina"), cp_pagina_alvo("pagina_alvo"), cp_fade_state("fade_state");
game::Variable cp_switch_cenario("switch_cenario"), cp_switch_cenario_angulo("switch_cenario_angulo"), cp_is_dia("is_dia");
game::Variable cp_image_angle("image_angle"), cp_evolucao_painel("evolucao_painel"), cp_id("id"), cp_hspeed("hspeed");
game::Builtin cp_ds_map_create("ds_map_create"), cp_ds_map_set("ds_map_set"), cp_ds_map_destroy("ds_map_destroy");
game::Variable cp_closest_player("closest_player"), cp_painel_y("painel_y"), cp_mouse_x("mouse_x");
game::Variable cp_image_yscale("image_yscale"), cp_mask_index("mask_index"), cp_spr_parado("spr_parado");
game::Variable cp_spr_mask_movimento("spr_mask_movimento"), cp_npc_id("npc_id"), cp_interact_action("interact_action");
game::Variable cp_tipo("tipo"), cp_mouse_y("mouse_y");
game::Global cp_ram_texture_size("ram_texture_size"), cp_ram_atual("ram_atual"), cp_fps_multiplicador("fps_multiplicador");

constexpr int kNoone = -4, kSpace = 32, kRight = 39, kUp = 38;
constexpr double kStep = 16667;  // microseconds

std::vector<std::string> g_console;
void RecordConsole(const char* text) { g_console.push_back(text ? text : ""); }
bool Logged(const std::string& line)
{
    for (const std::string& l : g_console)
        if (l.find(line) != std::string::npos) return true;
    return false;
}
std::vector<std::string> g_opened;
double RecordUrl(const char* url)
{
    g_opened.push_back(url ? url : "");
    return 1;
}

bool g_endRan = false;
RValue& RecordEnd(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    g_endRan = true;
    RValue_SetUndefined(&result);
    return result;
}

class Camp : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(game::reis, 0);
    }
    void SetUp() override
    {
        g_console.clear();
        g_opened.clear();
        g_endRan = false;
        Console_SetOutputHook(&RecordConsole);
        OS_SetOpenUrlHook(&RecordUrl);
        game::SetGlobal(game::delta_time_corrigido, kStep);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::SetGlobal(cp_ram_texture_size, 1);
        Fn(&game::input_player_set, {0, 10});
        IO_Clear();
    }
    void TearDown() override
    {
        Console_SetOutputHook(nullptr);
        OS_SetOpenUrlHook(nullptr);
        IO_Clear();
    }
    static void Keys(std::initializer_list<int> down)
    {
        IO_Clear();
        for (int key : down) IO_OnKeyDown(key);
        IO_Update();
    }
    static int32_t First(int32_t object) { return int32_t(game::Real(game::GetOn(object, cp_id))); }
    static CInstance* Inst(int32_t id) { return Instance_FindById(id); }
    static void Event(int32_t id, void (*unit)(CInstance*, CInstance*)) { unit(Inst(id), Inst(id)); }
    static double R(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    static int32_t Create(double x, double y, int32_t object)
    {
        return int32_t(CallReal(cp_instance_create_depth, {x, y, 0, object}));
    }
    static std::string SpriteName(int32_t id) { return game::Text(Call(cp_sprite_get_name, {game::GetOn(id, cp_sprite_index)})); }
    static RValue Method(int32_t id, const game::Variable& var)
    {
        RValue method = game::GetOn(id, var), result;
        VM_CallMethod(Inst(id), nullptr, &result, 0, &method, nullptr);
        return result;
    }
};

// ---- the camp ----

// The avatar moves at 1.5 times its base speed (750 px/s, one step of corrected time: 12.5 px),
// shows its running set at that speed, freezes its Step (not its Draw) while paused, and the
// camera follows a point 80 pixels above its feet.
TEST_F(Camp, AvatarWalksPausesAndIsFollowedAboveItsFeet)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t avatar = First(objects::obj_player_acampamento);
    EXPECT_DOUBLE_EQ(game::Real(Method(avatar, cp_y_visual)), R(avatar, cp_y) - 80);
    Keys({kRight});
    Event(avatar, &game::obj_player_acampamento_step);
    EXPECT_NEAR(R(avatar, cp_hspeed), 750 * kStep / 1000000, 1e-6);
    EXPECT_GT(R(avatar, cp_anima_moveu), 0.5);
    EXPECT_TRUE(game::Camp_ShowsRunning(12.5, kStep, 750));
    EXPECT_FALSE(game::Camp_ShowsRunning(5, kStep, 750));
    EXPECT_FALSE(game::Camp_ShowsRunning(12.5, 0, 750));  // a frame of no time shows no running
    const RValue sprite = game::GetOn(avatar, cp_sprite_index);
    // Paused: no movement routine, no sprite choice, even with the keys let go.
    game::SetGlobal(game::in_pause_any, true);
    Keys({});
    Event(avatar, &game::obj_player_acampamento_step);
    EXPECT_GT(R(avatar, cp_anima_moveu), 0.5);
    EXPECT_TRUE(game::Equal(game::GetOn(avatar, cp_sprite_index), sprite));
    // Draw still mirrors towards the motion: leftwards after rightwards.
    game::SetOn(avatar, cp_hspeed, -5);
    const double before = R(avatar, cp_image_xscale);
    Event(avatar, &game::obj_player_acampamento_draw);
    EXPECT_DOUBLE_EQ(R(avatar, cp_image_xscale), before > 0 ? -before : before);
}

// In room 4 the avatar walks at ten times its base speed (5000 px/s); walking straight up keeps the
// way it faces.
TEST_F(Camp, AvatarSpeedInTheTestRoomAndFacingWhenWalkingUp)
{
    GotoRoom(rooms::rm_teste);
    const int32_t avatar = Create(1000, 700, objects::obj_player_acampamento);
    game::SetOn(avatar, cp_player_n, 0);
    Keys({kRight});
    Event(avatar, &game::obj_player_acampamento_step);
    EXPECT_NEAR(R(avatar, cp_hspeed), 5000 * kStep / 1000000, 1e-6);
    game::SetOn(avatar, cp_image_xscale, -std::fabs(R(avatar, cp_image_xscale)));  // facing left
    const double facing = R(avatar, cp_image_xscale);
    Keys({kUp});
    Event(avatar, &game::obj_player_acampamento_step);
    EXPECT_GT(R(avatar, cp_anima_moveu), 0.5);
    EXPECT_NEAR(R(avatar, cp_hspeed), 0, 1e-9);
    Event(avatar, &game::obj_player_acampamento_draw);
    EXPECT_DOUBLE_EQ(R(avatar, cp_image_xscale), facing);
    Keys({});
    Call(cp_instance_destroy, {avatar});
}

// A switch of the texture size swaps the avatar's picture in its Draw and its mask (from the mask
// set's day row) in its next Step, and doubles or halves its scale keeping the way it faces.
TEST_F(Camp, AvatarFollowsTheTextureSizeFacingTheSameWay)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t avatar = First(objects::obj_player_acampamento);
    const auto day = [&](const game::Variable& set, int size) {
        return game::Real(game::ElementOf(game::ElementOf(game::GetOn(avatar, set), 0), size));
    };
    EXPECT_DOUBLE_EQ(R(avatar, cp_sprite_index), day(cp_spr_parado, 1));
    EXPECT_DOUBLE_EQ(R(avatar, cp_mask_index), day(cp_spr_mask_movimento, 1));
    game::SetOn(avatar, cp_image_xscale, -R(avatar, cp_image_xscale));  // facing left
    const double width = R(avatar, cp_image_xscale);
    game::SetGlobal(cp_ram_texture_size, 0);
    Event(avatar, &game::obj_player_acampamento_draw);
    EXPECT_DOUBLE_EQ(R(avatar, cp_sprite_index), day(cp_spr_parado, 0));
    EXPECT_DOUBLE_EQ(R(avatar, cp_image_xscale), 2 * width);
    EXPECT_DOUBLE_EQ(R(avatar, cp_image_yscale), 2 * std::fabs(width));
    EXPECT_DOUBLE_EQ(R(avatar, cp_mask_index), day(cp_spr_mask_movimento, 1)) << "the mask waits for the Step";
    Keys({});
    Event(avatar, &game::obj_player_acampamento_step);
    EXPECT_DOUBLE_EQ(R(avatar, cp_mask_index), day(cp_spr_mask_movimento, 0));
    game::SetGlobal(cp_ram_texture_size, 1);
    Event(avatar, &game::obj_player_acampamento_draw);
    EXPECT_DOUBLE_EQ(R(avatar, cp_sprite_index), day(cp_spr_parado, 1));
    EXPECT_DOUBLE_EQ(R(avatar, cp_image_xscale), width);
}

// An NPC counts the avatars whose masks touch its circle (400 pixels; the interactive base 200)
// once the nearest is within the radius; holding confirm there runs its action and records the
// player; the gunsmith leaves for its screen. A room without an avatar has none in range.
TEST_F(Camp, RangeConfirmAndTheGunsmithsScreen)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t avatar = First(objects::obj_player_acampamento);
    const int32_t armeira = First(objects::obj_armeira), badogue = First(objects::obj_badogue);
    struct Case {
        int32_t target;
        double dy;
        bool inRange;
    } cases[] = {{armeira, 300, true}, {armeira, 400, true}, {armeira, 401, false}, {badogue, 200, true}, {badogue, 201, false}};
    for (const Case& c : cases) {
        game::SetOn(c.target, cp_player_in_range, kNoone);
        game::SetOn(avatar, cp_x, R(c.target, cp_x));
        game::SetOn(avatar, cp_y, R(c.target, cp_y) - c.dy);
        Event(c.target, c.target == armeira ? &game::obj_pai_npc_step : &game::obj_pai_interativos_step);
        EXPECT_EQ(R(c.target, cp_player_in_range) > 0, c.inRange) << c.dy;
    }
    game::SetOn(avatar, cp_x, R(armeira, cp_x));
    game::SetOn(avatar, cp_y, R(armeira, cp_y) - 200);
    game::SetGlobal(game::player_interacted, -1);
    Keys({kSpace});
    game::SetGlobal(game::in_pause_any, true);
    Event(armeira, &game::obj_pai_npc_step);
    EXPECT_FALSE(Logged("Fui interagido")) << "a pause blocks the action";
    game::SetGlobal(game::in_pause_any, false);
    Event(armeira, &game::obj_pai_npc_step);
    EXPECT_TRUE(Logged("Fui interagido"));
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::player_interacted), 0);
    EXPECT_GT(game::Real(game::GetGlobal(game::ui_clicou_nesse_step)), 0.5);
    EXPECT_EQ(int32_t(R(First(objects::obj_acampamento_hud_controller), cp_npc_proximo)), armeira);
    RunFrames(1);
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(cp_room))), rooms::rm_tela_armeira);
    // No avatar: nobody in range, and no error.
    GotoRoom(rooms::rm_acampamento);
    Call(cp_instance_destroy, {int(objects::obj_player_acampamento)});
    const int32_t tonho = First(objects::obj_tonho);
    Event(tonho, &game::obj_pai_npc_step);
    EXPECT_DOUBLE_EQ(R(tonho, cp_player_in_range), 0);
}

// A tap anywhere in the room acts on an NPC when it lands within 200 pixels (the edge included) of
// the point 100 above the NPC's origin, a player stands in range and no pause is open; the
// pointer's player is then the one that interacted, and a pointer that no player owns interacts
// with nothing. Paused, the NPC still finds its nearest avatar but tells the HUD nothing;
// two avatars holding confirm in range run its action twice in the step. (The poet's action only
// logs: a room change asked for would hold back every later event of the test.)
TEST_F(Camp, NpcTapCirclePauseAndTwoAvatars)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t avatar = First(objects::obj_player_acampamento);
    const int32_t tonho = First(objects::obj_tonho);
    const int32_t hud = First(objects::obj_acampamento_hud_controller);
    const double x = R(tonho, cp_x), y = R(tonho, cp_y);
    game::SetOn(avatar, cp_x, x);
    game::SetOn(avatar, cp_y, y - 200);
    Keys({});
    Event(tonho, &game::obj_pai_npc_step);
    ASSERT_EQ(R(tonho, cp_player_in_range), 1);
    const double pointer = game::Real(Fn(&game::comando_player_clicked));
    // A tap at (px, py), as the global tap event hands it over.
    const auto Tap = [&](double px, double py) {
        const RValue data = Call(cp_ds_map_create);
        Call(cp_ds_map_set, {data, "posX", px});
        Call(cp_ds_map_set, {data, "posY", py});
        g_EventDataMap = int32_t(game::Real(data));
        Event(tonho, &game::obj_pai_npc_global_tap);
        g_EventDataMap = -1;
        Call(cp_ds_map_destroy, {data});
    };
    struct Case {
        double dx, dy;
        bool paused, acts;
    } cases[] = {{0, -100, false, true}, {0, 0, false, true},    {199, -100, false, true}, {0, 100, false, true},
                 {0, 101, false, false}, {0, 301, false, false}, {0, -100, true, false}};
    for (const Case& c : cases) {
        g_console.clear();
        game::SetGlobal(game::player_interacted, 77);
        game::SetGlobal(game::in_pause_any, c.paused);
        Tap(x + c.dx, y + c.dy);
        EXPECT_EQ(Logged("Fui interagido"), c.acts) << c.dx << ", " << c.dy << (c.paused ? " paused" : "");
        EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::player_interacted), c.acts ? pointer : 77) << c.dx << ", " << c.dy;
    }
    // With player 0 on the left half of the keyboard no player owns the pointer: its tap on the
    // NPC's head interacts with nothing (the screens would index their player's arrays by -1).
    Fn(&game::input_player_set, {0, 7});
    ASSERT_EQ(game::Real(Fn(&game::comando_player_clicked)), -1);
    {
        g_console.clear();
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(game::in_pause_any, false);
        Tap(x, y - 100);
        EXPECT_FALSE(Logged("Fui interagido"));
        EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::player_interacted), 0);
    }
    Fn(&game::input_player_set, {0, 10});
    game::SetGlobal(game::in_pause_any, true);  // paused again for the step below
    game::SetOn(hud, cp_npc_proximo, kNoone);
    game::SetOn(tonho, cp_closest_player, kNoone);
    Event(tonho, &game::obj_pai_npc_step);
    EXPECT_EQ(int32_t(R(tonho, cp_closest_player)), avatar);
    EXPECT_DOUBLE_EQ(R(hud, cp_npc_proximo), kNoone);
    game::SetGlobal(game::in_pause_any, false);

    const int32_t second = Create(x + 50, y - 150, objects::obj_player_acampamento);
    game::SetOn(second, cp_player_n, 0);
    g_console.clear();
    Keys({kSpace});
    Event(tonho, &game::obj_pai_npc_step);
    Keys({});
    Call(cp_instance_destroy, {second});
    EXPECT_EQ(R(tonho, cp_player_in_range), 2);
    int actions = 0;
    for (const std::string& line : g_console) actions += line.find("Fui interagido") != std::string::npos;
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(int32_t(R(hud, cp_npc_proximo)), tonho);

    // The avatar walks away: the count keeps its last value, but a tap on the NPC's head no
    // longer acts, as confirm no longer does.
    game::SetOn(avatar, cp_y, y - 900);
    Event(tonho, &game::obj_pai_npc_step);
    EXPECT_EQ(R(tonho, cp_player_in_range), 2) << "the count of the last step with an avatar near";
    g_console.clear();
    game::SetGlobal(game::player_interacted, 77);
    Tap(x, y - 100);
    EXPECT_FALSE(Logged("Fui interagido"));
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::player_interacted), 77);
}

// The poet reloads the save as he is made: a difficulty changed in memory since the save is the
// saved one again once he stands in the room; his action only logs, and he is NPC 2.
TEST_F(Camp, PoetReloadsTheSaveWhenMade)
{
    GotoRoom(rooms::rm_acampamento);
    const RValue before = game::GetGlobal(game::dificuldade_atual);
    game::SetGlobal(game::dificuldade_atual, 2);
    Fn(&game::save_game, {game::GetGlobal(game::saving_atual)});
    game::SetGlobal(game::dificuldade_atual, 1);
    const int32_t poet = Create(0, 0, objects::obj_tonho);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::dificuldade_atual), 2);
    EXPECT_DOUBLE_EQ(R(poet, cp_npc_id), 2);
    g_console.clear();
    Method(poet, cp_interact_action);
    EXPECT_TRUE(Logged("Fui interagido"));
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(cp_room))), rooms::rm_acampamento);
    game::SetGlobal(game::dificuldade_atual, before);
    Fn(&game::save_game, {game::GetGlobal(game::saving_atual)});
}

// The HUD's plate names the NPC reported last in a step; the begin step forgets it; an object with
// no plate shows none.
TEST_F(Camp, NamePlates)
{
    struct Case {
        int32_t object;
        const char* label;
        double x, width;
    } cases[] = {{objects::obj_benzedeira, "Benzedeira", -140, 336}, {objects::obj_armeira, "Armeira", -140, 267},
                 {objects::obj_tonho, "Cordelista", -165, 319}, {objects::obj_calango_barraca, "Calango", -140, 273}};
    for (const Case& c : cases) {
        const game::CampNamePlate* p = game::Camp_NamePlate(c.object);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->label, c.label);
        EXPECT_DOUBLE_EQ(p->plateX, c.x);
        EXPECT_DOUBLE_EQ(p->plateWidth, c.width);
    }
    EXPECT_EQ(game::Camp_NamePlate(objects::obj_badogue), nullptr);
    GotoRoom(rooms::rm_acampamento);
    const int32_t hud = First(objects::obj_acampamento_hud_controller);
    game::SetOn(hud, cp_npc_proximo, First(objects::obj_tonho));
    Event(hud, &game::obj_acampamento_hud_controller_begin_step);
    EXPECT_DOUBLE_EQ(R(hud, cp_npc_proximo), kNoone);
}

// A switch of the texture size changes the money plate to the other size's picture at its draw
// scale (2 for the small pictures, 1 for the large) at the next Draw; the stretched name plate
// keeps its size in pixels.
TEST_F(Camp, HudFollowsTheTextureSize)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t hud = First(objects::obj_acampamento_hud_controller);
    const double right = game::GetGlobalReal(game::cam_x) + game::GetGlobalReal(game::xMEIO);
    const double top = game::GetGlobalReal(game::cam_y) - game::GetGlobalReal(game::yMEIO);
    game::SetOn(hud, cp_npc_proximo, First(objects::obj_armeira));
    for (int size : {0, 1}) {
        game::SetGlobal(cp_ram_texture_size, size);
        NotedDraws draws;
        Event(hud, &game::obj_acampamento_hud_controller_draw);
        const std::vector<NotedDraw> plate = NotedDraws::At(NotedDraws::kSprite, right - 677, top - 40);
        ASSERT_EQ(plate.size(), 1u) << size;
        const std::string name = game::Text(Call(cp_sprite_get_name, {plate[0].n[0]}));
        EXPECT_EQ(name, std::string("spr_acampamento_hud_placa_dinheiro") + (size == 0 ? "_1k" : "_2k"));
        EXPECT_DOUBLE_EQ(plate[0].n[4], size == 0 ? 2 : 1);
        EXPECT_DOUBLE_EQ(plate[0].n[5], size == 0 ? 2 : 1);
        const std::vector<NotedDraw> named = NotedDraws::At(NotedDraws::kStretched, game::GetGlobalReal(game::cam_x) - 140, top);
        ASSERT_EQ(named.size(), 1u) << size;
        EXPECT_EQ(named[0].n[4], 267);
        EXPECT_EQ(named[0].n[5], 136);
    }
}

// The HUD keeps to the view: the money plate 677 left of its right edge and 40 above its top, "$ "
// and the amount 429 left and 154 below, at natural size or shrunk into 292 x 71 when long; a nearby
// NPC's plate stretched to its width and 136 high on the top edge, its label 66 below the edge.
// With no NPC near, or one whose object has no plate, only the money is drawn.
TEST_F(Camp, HudDrawsTheMoneyAndTheNearbyNpcsPlate)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t hud = First(objects::obj_acampamento_hud_controller);
    const double camX = game::GetGlobalReal(game::cam_x), right = camX + game::GetGlobalReal(game::xMEIO);
    const double top = game::GetGlobalReal(game::cam_y) - game::GetGlobalReal(game::yMEIO);
    struct Case {
        double money;
        int32_t npc;
        const char* money_text;
        const char* label;
        double plateX, width, labelX;
    } cases[] = {{7, kNoone, "$ 7", nullptr, 0, 0, 0},
                 {1234567.5, objects::obj_benzedeira, "$ 1234567.50", "Benzedeira", -140, 336, 27},
                 {0, objects::obj_armeira, "$ 0", "Armeira", -140, 267, 0},
                 {0, objects::obj_tonho, "$ 0", "Cordelista", -165, 319, 0},
                 {0, objects::obj_calango_barraca, "$ 0", "Calango", -140, 273, 3},
                 {0, objects::obj_badogue, "$ 0", nullptr, 0, 0, 0}};
    for (const Case& c : cases) {
        game::SetGlobal(game::reis, c.money);
        game::SetOn(hud, cp_npc_proximo, c.npc == kNoone ? kNoone : First(c.npc));
        NotedDraws draws;
        Event(hud, &game::obj_acampamento_hud_controller_draw);
        EXPECT_EQ(NotedDraws::At(NotedDraws::kSprite, right - 677, top - 40).size(), 1u) << c.money_text;
        const std::vector<NotedDraw> money = NotedDraws::At(NotedDraws::kText, right - 429, top + 154);
        ASSERT_EQ(money.size(), 1u) << c.money_text;
        EXPECT_EQ(money[0].text, c.money_text);
        if (c.money > 1000) EXPECT_LT(money[0].n[2], 1) << "a long amount shrinks";
        else EXPECT_EQ(money[0].n[2], 1) << "a short amount keeps its size";
        size_t texts = 0, plates = 0;
        for (const NotedDraw& d : NotedDraws::Drawn()) {
            texts += d.kind == NotedDraws::kText;
            plates += d.kind == NotedDraws::kStretched;
        }
        EXPECT_EQ(texts, c.label ? 2u : 1u) << c.money_text;
        EXPECT_EQ(plates, c.label ? 1u : 0u) << c.money_text;
        if (!c.label) continue;
        const std::vector<NotedDraw> plate = NotedDraws::At(NotedDraws::kStretched, camX + c.plateX, top);
        ASSERT_EQ(plate.size(), 1u) << c.label;
        EXPECT_EQ(plate[0].n[4], c.width);
        EXPECT_EQ(plate[0].n[5], 136);
        const std::vector<NotedDraw> label = NotedDraws::At(NotedDraws::kText, camX + c.labelX, top + 66);
        ASSERT_EQ(label.size(), 1u) << c.label;
        EXPECT_EQ(label[0].text, c.label);
    }
    game::SetGlobal(game::reis, 0);
}

// The launcher's keyboard table, and its notes' percentages (distance from 1, no sign).
TEST_F(Camp, LauncherNavigationAndNotes)
{
    // Rows: selected; columns: down (3), up (2), right (1), left (0), 7, 8.
    const int table[7][6] = {{0, 0, 0, 0, 0, 0}, {3, 2, 3, 0, 2, 2}, {0, 6, 0, 1, 0, 0}, {4, 1, 2, 1, 2, 1},
                             {5, 3, 2, 1, 2, 1}, {6, 4, 2, 1, 2, 1}, {2, 5, 2, 1, 2, 1}};
    const int commands[] = {3, 2, 1, 0, 7, 8};
    for (int selected = 1; selected <= 6; ++selected)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(game::Camp_LauncherNavigation(selected, commands[c]), table[selected][c]) << selected << "," << c;
    EXPECT_EQ(game::Camp_LauncherNavigation(2, 4), 0);
    const double a[4] = {1.05, 1, 0.9, 1.05}, b[4] = {0.8, 0.85, 1, 1};
    EXPECT_EQ(game::Camp_LauncherNotes("I{#I} C{#C} V{#V} R{#R} {#I}", a), "I5 C0 V10 R5 5");
    EXPECT_EQ(game::Camp_LauncherNotes("{#I}/{#C}/{#V}/{#R}", b), "20/15/0/0");
    // The percentages are written as string_format(value, 1, 0) writes them: an exact half goes to
    // the even neighbour, and a huge or non-numeric factor is written out rather than overflowing.
    const double halves[4] = {1.125, 0.875, 1.625, 1e300};
    EXPECT_EQ(game::Camp_LauncherNotes("{#I}/{#C}/{#V}", halves), "12/12/62");
    EXPECT_EQ(game::Camp_LauncherNotes("{#R}", halves).size(), 303u);
}

// A difficulty outside the four or a map outside the two (a save edited by hand) stops the
// launcher's draw with the bounds error of the list it indexes (the difficulty labels where the
// notes are read, the map names where the name is drawn), instead of reading past the labels or
// naming the second map; a fraction reads as the index it truncates to.
TEST_F(Camp, LauncherWithAnUnknownDifficultyOrMapReportsTheBoundsError)
{
    game::SetGlobal(game::player_interacted, 0);
    game::SetGlobal(game::mapa_atual, 0);
    GotoRoom(rooms::rm_badogue);
    const int32_t panel = First(objects::obj_badogue_controle);
    const auto errorOfDraw = [&] {
        std::string error;
        try {
            Event(panel, &game::obj_badogue_controle_draw);
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            error = m ? RValue_StringOrEmpty(m) : "<no message>";
        }
        return error;
    };
    struct Case {
        double map, difficulty;
        const char* error;
    } cases[] = {{0, 4, "index out of bounds request 4 maximum size is 4"},
                 {0, 9, "index out of bounds request 9 maximum size is 4"},
                 {0, -1, "index out of bounds request -1 maximum size is 4"},
                 {2, 1, "index out of bounds request 2 maximum size is 2"},
                 {-1, 1, "index out of bounds request -1 maximum size is 2"},
                 {1.5, 3, ""},
                 {0, 3, ""}};
    for (const Case& c : cases) {
        game::SetGlobal(game::mapa_atual, c.map);
        game::SetGlobal(game::dificuldade_atual, c.difficulty);
        EXPECT_EQ(errorOfDraw(), c.error) << c.map << " " << c.difficulty;
    }
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 1);
}

// The panel opens with start selected; confirm starts the battle (room 3) and the panel, which
// outlives the room change, slides out and then unloads group 2.
TEST_F(Camp, LauncherStartsTheBattleAndClosesAfterIt)
{
    game::SetGlobal(game::player_interacted, 0);
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 0);
    Fn(&game::ram_grupo_load, {2});
    GotoRoom(rooms::rm_badogue);
    const int32_t panel = First(objects::obj_badogue_controle);
    EXPECT_DOUBLE_EQ(R(panel, cp_botao_selecionado), 2);
    RunFrames(130);  // the board slides in over two seconds
    IO_Clear();
    IO_OnKeyDown(kSpace);
    RunFrames(1);
    IO_Clear();
    EXPECT_DOUBLE_EQ(R(panel, cp_subetapa), 1);
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(cp_room))), rooms::rm_peleja);
    RunFrames(20);
    ASSERT_GT(CallReal(cp_instance_exists, {panel}), 0.5) << "a persistent panel closes in the battle room";
    RunFrames(120);
    EXPECT_LT(CallReal(cp_instance_exists, {panel}), 0.5);
    const RValue groups = game::GetGlobal(cp_ram_atual);
    for (int32_t i = 0; i < game::LengthOf(groups); ++i) EXPECT_NE(game::Real(game::ElementOf(groups, i)), 2);
}

// The first map's picture plays backwards at its sprite's own speed and lingers on frames 14 and 0
// (a hundredth of that speed there); the second map has no picture.
TEST_F(Camp, LauncherMapPictureLingersOnItsEnds)
{
    game::SetGlobal(game::player_interacted, 0);
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 0);
    GotoRoom(rooms::rm_badogue);
    const int32_t panel = First(objects::obj_badogue_controle);
    game::SetOn(panel, cp_evolucao_painel, 1);  // the board in its place
    game::SetOn(panel, cp_painel_y, 0);
    const double ox = game::GetGlobalReal(game::cam_x) - 1720, py = game::GetGlobalReal(game::cam_y) - 1280;
    const int kPicture = 208;  // the full-size map picture: 15 frames
    const double speed = CallReal(cp_sprite_get_speed, {kPicture});
    const bool perSecond = CallReal(cp_sprite_get_speed_type, {kPicture}) == 0;
    const double frames = CallReal(cp_sprite_get_number, {kPicture});
    ASSERT_EQ(frames, 15);
    const double perFrame = perSecond ? speed * kStep / 1000000 : speed;
    ASSERT_GT(perFrame, 0);
    double index = 0;
    for (int f = 0; f < 500; ++f) {  // one turn and its wrap back to the last frame
        const double shown = std::floor(index);
        index += (shown == 0 || shown == 14 ? -0.01 : -1) * perFrame;
        index = std::fmod(index, frames);
        if (index < 0) index += frames;
        NotedDraws draws;
        game::SetGlobal(game::ui_clicou_nesse_step, true);  // drawing only
        Event(panel, &game::obj_badogue_controle_draw);
        const std::vector<NotedDraw> picture = NotedDraws::At(NotedDraws::kSprite, ox + 644, py + 537);
        ASSERT_EQ(picture.size(), 1u) << f;
        EXPECT_EQ(picture[0].n[0], kPicture);
        ASSERT_EQ(picture[0].n[1], std::floor(index)) << "frame " << f;
        EXPECT_DOUBLE_EQ(picture[0].n[4], 1.05);
    }
    game::SetGlobal(game::mapa_atual, 1);
    NotedDraws draws;
    Event(panel, &game::obj_badogue_controle_draw);
    EXPECT_TRUE(NotedDraws::At(NotedDraws::kSprite, ox + 644, py + 537).empty());
    game::SetGlobal(game::mapa_atual, 0);
    Call(cp_instance_destroy, {panel});  // the panel outlives its room
}

// Closing after the start: the board slides out from the progress reached, the background and the
// map picture fade at three times the progress while the boards and the arrow stay opaque, and no
// key acts any more.
TEST_F(Camp, LauncherClosingFadesTheBackgroundAndTheMap)
{
    game::SetGlobal(game::player_interacted, 0);
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 2);
    GotoRoom(rooms::rm_badogue);
    const int32_t panel = First(objects::obj_badogue_controle);
    game::SetOn(panel, cp_subetapa, 1);
    game::SetOn(panel, cp_evolucao_painel, 0.2);
    game::SetOn(panel, cp_botao_selecionado, 3);
    Keys({kSpace});
    NotedDraws draws;
    Event(panel, &game::obj_badogue_controle_draw);
    Keys({});
    const double progress = 0.2 - 0.0000005 * kStep;
    EXPECT_NEAR(R(panel, cp_evolucao_painel), progress, 1e-12);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::dificuldade_atual), 2) << "the closing board takes no input";
    const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
    const double ox = cx - 1720, py = cy - 1280 + R(panel, cp_painel_y);
    struct Sprite {
        double x, y;
        int sprite;
        bool fades;
    } sprites[] = {{cx, cy, 213, true}, {ox + 644, py + 537, 208, true}, {ox + 1383, py + 478, 219, false},
                   {ox, py, 206, false}, {ox + 455, py + 575, 210, false}};
    for (const Sprite& e : sprites) {
        const std::vector<NotedDraw> drawn = NotedDraws::At(NotedDraws::kSprite, e.x, e.y);
        ASSERT_EQ(drawn.size(), 1u) << e.sprite;
        EXPECT_EQ(drawn[0].n[0], e.sprite);
        EXPECT_NEAR(drawn[0].n[8], e.fades ? 3 * progress : 1, 1e-12) << e.sprite;
    }
    game::SetGlobal(game::dificuldade_atual, 0);
    Call(cp_instance_destroy, {panel});  // the panel outlives its room
}

// Confirm on the back arrow goes back to the camp and the panel removes itself at once.
TEST_F(Camp, LauncherBackArrowReturnsToTheCamp)
{
    game::SetGlobal(game::player_interacted, 0);
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 0);
    GotoRoom(rooms::rm_badogue);
    const int32_t panel = First(objects::obj_badogue_controle);
    RunFrames(10);
    game::SetOn(panel, cp_botao_selecionado, 1);
    IO_Clear();
    IO_OnKeyDown(kSpace);
    Guard([] { RunFrames(1); });
    IO_Clear();
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(cp_room))), rooms::rm_acampamento);
    EXPECT_LT(CallReal(cp_instance_exists, {panel}), 0.5);
}

// The launcher's input runs button by button inside its Draw. From no selection a key wakes the
// start button, and in the same step up moves on to the last difficulty and left to the back arrow;
// confirm with a move on a difficulty chooses it and moves on. The pointer moving onto a button
// handled earlier in the frame selects it at once; onto one handled later it first only clears the
// selection, and the next frame with the pointer in use selects it.
TEST_F(Camp, LauncherInputRunsButtonByButton)
{
    game::SetGlobal(game::player_interacted, 0);
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 2);
    GotoRoom(rooms::rm_badogue);
    const int32_t panel = First(objects::obj_badogue_controle);
    game::SetOn(panel, cp_evolucao_painel, 1);  // the board in its place
    game::SetOn(panel, cp_painel_y, 0);
    const auto frame = [&] {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Event(panel, &game::obj_badogue_controle_draw);
    };
    constexpr int kCmdLeft = 0, kCmdUp = 2, kCmdDown = 3, kCmdConfirm = 4;  // the command layer's numbers
    struct Case {
        double from;
        std::vector<int> commands;
        double to, difficulty;
    } cases[] = {{0, {kCmdUp}, 6, 2}, {0, {kCmdLeft}, 1, 2}, {0, {kCmdDown}, 2, 2}, {0, {kCmdConfirm}, 2, 2},
                 {3, {kCmdConfirm, kCmdDown}, 4, 0}, {6, {kCmdDown}, 2, 2}, {2, {kCmdUp}, 6, 2}, {3, {kCmdUp}, 1, 2}};
    for (const Case& c : cases) {
        game::SetGlobal(game::dificuldade_atual, 2);
        game::SetOn(panel, cp_botao_selecionado, c.from);
        IO_Clear();
        for (int command : c.commands) IO_OnKeyDown(CommandKey(command));
        IO_Update();
        frame();
        EXPECT_DOUBLE_EQ(R(panel, cp_botao_selecionado), c.to) << c.from << " " << c.commands[0];
        EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::dificuldade_atual), c.difficulty) << c.from << " " << c.commands[0];
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)));
    }

    // The pointer, in room units (the view starts at the room's origin): the frame's origin is
    // (cam_x - 1720, cam_y - 1280) and the board is in place.
    IO_Clear();
    IO_OnMouseMove(100, 100);
    IO_Update();
    const double scale = game::Real(game::GetBuiltinGlobal(cp_mouse_x)) / 100;
    const double ox = game::GetGlobalReal(game::cam_x) - 1720, oy = game::GetGlobalReal(game::cam_y) - 1280;
    const auto pointAt = [&](double x, double y) {
        IO_OnMouseMove(int32_t(std::lround(x / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
        frame();
    };
    game::SetOn(panel, cp_botao_selecionado, 2);
    pointAt(ox + 2141, oy + 853);  // difficulty 1, handled before the start button
    EXPECT_DOUBLE_EQ(R(panel, cp_botao_selecionado), 4);
    pointAt(ox + 550, oy + 650);  // the back arrow, handled after the difficulties
    EXPECT_DOUBLE_EQ(R(panel, cp_botao_selecionado), 0);
    pointAt(ox + 560, oy + 650);
    EXPECT_DOUBLE_EQ(R(panel, cp_botao_selecionado), 1);
    IO_Clear();
    game::SetGlobal(game::dificuldade_atual, 1);
}

// Entering the launcher from the camp, where the camera followed the avatar to the slingshot: from
// the launcher's first frame the view centre is the launcher's own, so its board is in view.
TEST_F(Camp, LauncherAfterTheCampLaysItsBoardOutInItsOwnView)
{
    GotoRoom(rooms::rm_acampamento);
    const int32_t avatar = First(objects::obj_player_acampamento), badogue = First(objects::obj_badogue);
    game::SetOn(avatar, cp_x, R(badogue, cp_x));
    game::SetOn(avatar, cp_y, R(badogue, cp_y) - 100);
    RunFrames(2);
    ASSERT_GT(game::GetGlobalReal(game::cam_x), 3000) << "the camp's camera follows the avatar";
    game::SetGlobal(game::player_interacted, 0);
    GotoRoom(rooms::rm_badogue);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::cam_x), 1280);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::cam_y), 720);
    RunFrames(1);
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(cp_room))), rooms::rm_badogue);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::cam_x), 1280);
    EXPECT_DOUBLE_EQ(game::GetGlobalReal(game::cam_y), 720);
}

// The ground takes one of its seven pictures, a rock the one its placement numbers; a switch of the
// texture size keeps frame and position and doubles the scale for the 1k art.
TEST_F(Camp, PropsTakeTheirPicturesAndFollowTheTextureSize)
{
    Call(cp_random_set_seed, {7});
    GotoRoom(rooms::rm_acampamento);
    for (int i = 0; i < 5; ++i) {
        const int32_t chao = Create(100, 100, objects::obj_chao);
        const std::string name = SpriteName(chao);
        EXPECT_EQ(name.substr(0, 15), "spr_acamp_chao_");
        const int n = std::stoi(name.substr(15, 3));
        EXPECT_TRUE(n >= 1 && n <= 7) << name;
    }
    // The camp's placements number their rocks 1 to 21.
    int checked = 0;
    game::With(nullptr, nullptr, int(objects::obj_pedra_grande), [&](CInstance* rock, CInstance*) {
        const int index = int(game::GetReal(rock, cp_meu_index));
        if (index != 1 && index != 21) return;
        char expected[32];
        std::snprintf(expected, sizeof expected, "spr_acamp_pedras_%03d_2k", index);
        EXPECT_EQ(game::Text(Call(cp_sprite_get_name, {game::Get(rock, cp_sprite_index)})), std::string(expected));
        ++checked;
    });
    EXPECT_EQ(checked, 3);
    const int32_t tent = First(objects::obj_barraca_1);
    const double x = R(tent, cp_x), y = R(tent, cp_y), frame = R(tent, cp_image_index), scale = R(tent, cp_image_xscale);
    game::SetGlobal(cp_ram_texture_size, 0);
    Event(tent, &game::obj_cenario_acampamento_pai_draw);
    EXPECT_EQ(SpriteName(tent), "spr_acamp_barrraca_001_1k");
    EXPECT_DOUBLE_EQ(R(tent, cp_image_xscale), scale * 2);
    EXPECT_DOUBLE_EQ(R(tent, cp_x), x);
    EXPECT_DOUBLE_EQ(R(tent, cp_y), y);
    EXPECT_DOUBLE_EQ(R(tent, cp_image_index), frame);
    game::SetGlobal(cp_ram_texture_size, 1);
}

// ---- the screens ----

// A video that cannot be opened ends its cutscene at once (the end function runs, no fade when none
// is asked for) instead of leaving the game waiting in the calling room for ever.
TEST_F(Camp, CutsceneOfAVideoThatCannotOpen)
{
    GotoRoom(rooms::rm_inicializacao);
    Call(cp_instance_destroy, {int(objects::obj_cutscene_load)});
    Call(cp_instance_destroy, {int(objects::obj_cutscene_retorno_suave)});
    Call(cp_video_close);
    Fn(&game::cutscene_play, {"missing.mp4", game::Method(&RecordEnd), false});
    EXPECT_STREQ(game::Text(game::GetGlobal(game::cutscene_file)), "videos/missing.mp4");
    EXPECT_LT(game::Real(game::GetGlobal(game::cutscene_retorno_suave)), 0.5);
    EXPECT_TRUE(g_endRan);
    EXPECT_LT(CallReal(cp_instance_number, {int(objects::obj_cutscene_load)}), 0.5);
    EXPECT_LT(CallReal(cp_instance_number, {int(objects::obj_cutscene_retorno_suave)}), 0.5) << "no fade asked for";
    EXPECT_TRUE(Logged("videos/missing.mp4"));
}

// Holding confirm skips after 100 steps at 60 steps a second, 50 at 30 and 275 at 165 (where the
// count reaches 100 within the comparison's epsilon); letting go or a pause resets the count, and a
// pause pauses a playing video once.
TEST_F(Camp, CutsceneSkipAndPause)
{
    struct Case {
        double multiplier;
        int steps;
    } cases[] = {{1, 100}, {2, 50}, {60.0 / 165, 275}};
    for (const Case& c : cases) {
        GotoRoom(rooms::rm_cutscene);
        const int32_t player = First(objects::obj_cutscene_play);
        game::SetGlobal(cp_fps_multiplicador, c.multiplier);
        game::SetGlobal(game::cutscene_acao_no_fim, game::Method(&RecordEnd));
        game::SetGlobal(game::cutscene_retorno_suave, true);
        g_endRan = false;
        Keys({kSpace});
        for (int i = 0; i < c.steps - 1; ++i) Event(player, &game::obj_cutscene_play_step);
        EXPECT_NEAR(R(player, cp_pular_timer), (c.steps - 1) * c.multiplier, 1e-9);
        game::SetGlobal(game::in_pause_any, true);
        Event(player, &game::obj_cutscene_play_step);
        EXPECT_DOUBLE_EQ(R(player, cp_pular_timer), 0) << "a pause holds the count at 0";
        game::SetGlobal(game::in_pause_any, false);
        for (int i = 0; i < c.steps - 1; ++i) Event(player, &game::obj_cutscene_play_step);
        EXPECT_FALSE(g_endRan);
        Event(player, &game::obj_cutscene_play_step);
        EXPECT_TRUE(g_endRan);
        EXPECT_GT(CallReal(cp_instance_number, {int(objects::obj_cutscene_retorno_suave)}), 0.5);
        Keys({});
    }
}

// The fade back from black loses the smaller of 0.02 and 0.0000005 x the frame time a frame and goes
// once it is at 0 as scripts compare: 80 frames at 40 a second (where 80 x 0.0125 leaves a
// rounding error above 0), 125 at 16 ms, 50 when the step is capped at 0.02.
TEST_F(Camp, CutsceneFadeEndsOnItsLastFrame)
{
    Guard([&] {
        // The cover spans the view around the camera's centre.
        for (const game::Global* g : {&game::cam_x, &game::cam_y}) game::SetGlobal(*g, 0);
        for (const game::Global* g : {&game::xMAX, &game::yMAX}) game::SetGlobal(*g, 1000);
        const struct {
            double frameTime;
            int frames;
        } cases[] = {{25000, 80}, {16000, 125}, {50000, 50}};
        for (const auto& c : cases) {
            game::SetGlobal(game::delta_time_corrigido, c.frameTime);
            const int32_t fade = Create(0, 0, objects::obj_cutscene_retorno_suave);
            for (int i = 0; i < c.frames - 1; ++i) Event(fade, &game::obj_cutscene_retorno_suave_draw_gui);
            EXPECT_GT(CallReal(cp_instance_exists, {fade}), 0.5) << c.frameTime;
            Event(fade, &game::obj_cutscene_retorno_suave_draw_gui);
            EXPECT_LT(CallReal(cp_instance_exists, {fade}), 0.5) << c.frameTime;
        }
    });
}

// A turn of the title scenery totals exactly 180 degrees at most 12 degrees a 40 ms step; the
// clouds follow the day angle; angles below 0 stay negative.
TEST_F(Camp, TitleSceneryTurnsHalfATurn)
{
    GotoRoom(rooms::rm_tela_inicial);
    const int32_t controle = First(objects::obj_tela_inicial_controle), cloud = First(objects::obj_tela_inicial_nuvem);
    const RValue fundo = Call(cp_layer_get_all_elements, {"Fundo"});
    const double start = CallReal(cp_layer_sprite_get_angle, {game::ElementOf(fundo, 0)});
    game::SetGlobal(game::delta_time_corrigido, 40000);
    game::SetOn(controle, cp_switch_cenario, true);
    game::SetOn(controle, cp_switch_cenario_angulo, 0);
    int steps = 0;
    double last = start;
    while (R(controle, cp_switch_cenario) > 0.5 && steps < 100) {
        game::CallFn(Inst(controle), nullptr, &game::gira_cenario);
        const double now = CallReal(cp_layer_sprite_get_angle, {game::ElementOf(fundo, 0)});
        EXPECT_LE(last - now, 12 + 1e-9);
        EXPECT_LE(now, 0);
        last = now;
        ++steps;
    }
    // 12 degrees a step: the 15 steps add up to 180 within the comparison's epsilon.
    EXPECT_EQ(steps, 15);
    EXPECT_NEAR(start - last, 180, 1e-9);
    EXPECT_DOUBLE_EQ(R(controle, cp_is_dia), 0);
    EXPECT_DOUBLE_EQ(R(cloud, cp_image_angle), last);
}

// Up then confirm (released) runs the start action: the save loaded, the launcher's room, group 2
// loaded and 0 unloaded, the debug line. Confirm with nothing selected does nothing; a direction and
// confirm in one step only move the selection.
TEST_F(Camp, TitleMenu)
{
    GotoRoom(rooms::rm_tela_inicial);
    const int32_t controle = First(objects::obj_tela_inicial_controle);
    auto release = [&](std::initializer_list<int> keys) {
        Keys(keys);
        for (int key : keys) IO_OnKeyUp(key);
        IO_Update();
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Event(controle, &game::obj_tela_inicial_controle_step);
    };
    release({kSpace});
    EXPECT_FALSE(Logged("AÇÃO"));
    release({kUp, kSpace});
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 1);
    EXPECT_FALSE(Logged("AÇÃO"));
    release({kUp});
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 2);
    release({kSpace});
    EXPECT_TRUE(Logged("AÇÃO -- CONFIGURACOES"));

    // The selection by each released direction from none, start, settings and a value no button
    // has; of two directions released together the first of up, down, right, left acts; a step
    // whose input another element took moves nothing.
    constexpr int kLeft = 37, kDown = 40;
    const struct {
        double from;
        std::vector<int> keys;
        double to;
    } moves[] = {{0, {kUp}, 1},   {1, {kUp}, 2},   {2, {kUp}, 2},    {0, {kRight}, 1}, {1, {kRight}, 2},
                 {2, {kRight}, 2}, {0, {kDown}, 1}, {1, {kDown}, 1},  {2, {kDown}, 1},  {0, {kLeft}, 1},
                 {1, {kLeft}, 1},  {2, {kLeft}, 1}, {7, {kUp}, 7},    {7, {kLeft}, 7},  {1, {kRight, kDown}, 1},
                 {2, {kLeft, kRight}, 2}};
    for (const auto& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + " " + std::to_string(m.keys.front()));
        game::SetOn(controle, cp_botao_selecionado, m.from);
        IO_Clear();
        for (int key : m.keys) IO_OnKeyDown(key);
        IO_Update();
        for (int key : m.keys) IO_OnKeyUp(key);
        IO_Update();
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Event(controle, &game::obj_tela_inicial_controle_step);
        EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), m.to);
    }
    game::SetOn(controle, cp_botao_selecionado, 1);
    Keys({kUp});
    IO_OnKeyUp(kUp);
    IO_Update();
    game::SetGlobal(game::ui_clicou_nesse_step, true);
    Event(controle, &game::obj_tela_inicial_controle_step);
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 1) << "another element took the step";
    game::SetGlobal(game::ui_clicou_nesse_step, false);
    game::SetOn(controle, cp_botao_selecionado, 2);
    Fn(&game::acao_do_botao_tela_inicial, {1});
    EXPECT_TRUE(Logged("AÇÃO -- COMECAR JOGO"));
    RunFrames(1);
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(cp_room))), rooms::rm_badogue);
    bool two = false, zero = false;
    const RValue groups = game::GetGlobal(cp_ram_atual);
    for (int32_t i = 0; i < game::LengthOf(groups); ++i) {
        two |= game::Real(game::ElementOf(groups, i)) == 2;
        zero |= game::Real(game::ElementOf(groups, i)) == 0;
    }
    EXPECT_TRUE(two);
    EXPECT_FALSE(zero);
}

// The pointer selects the start button whenever it is inside its box, also over a direction released
// in the same frame (the buttons draw after the controller's step), and leaving the box keeps the
// selection; the invisible settings button sits 400 pixels left of the view's right edge on its top
// edge, and a tap on it selects it and acts without taking the step's input.
TEST_F(Camp, TitleButtonsUnderThePointerAndTapped)
{
    GotoRoom(rooms::rm_tela_inicial);
    RunFrames(1);
    const int32_t controle = First(objects::obj_tela_inicial_controle);
    int32_t start = -1, settings = -1;
    game::With(Self(), nullptr, int(objects::obj_botao_tela_inicial), [&](CInstance* s, CInstance*) {
        const int32_t id = int32_t(game::Real(game::Get(s, cp_id)));
        (game::Real(game::Get(s, cp_tipo)) == 1 ? start : settings) = id;
    });
    ASSERT_GE(start, 0);
    ASSERT_GE(settings, 0);

    IO_Clear();
    IO_OnMouseMove(0, 0);
    IO_Update();
    const double x0 = game::Real(game::GetBuiltinGlobal(cp_mouse_x));
    IO_OnMouseMove(100, 0);
    IO_Update();
    const double scale = (game::Real(game::GetBuiltinGlobal(cp_mouse_x)) - x0) / 100;
    const double y0 = game::Real(game::GetBuiltinGlobal(cp_mouse_y));
    const auto pointAt = [&](double x, double y) {
        IO_OnMouseMove(int32_t(std::lround((x - x0) / scale)), int32_t(std::lround((y - y0) / scale)));
        IO_Update();
    };
    const auto draw = [&] {
        for (int32_t b : {start, settings}) Event(b, &game::obj_botao_tela_inicial_draw);
    };

    game::SetOn(controle, cp_botao_selecionado, 2);
    pointAt(R(start, cp_x), R(start, cp_y));
    draw();
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 1) << "hovered";
    pointAt(R(start, cp_x) + 5000, R(start, cp_y));
    draw();
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 1) << "left the box";
    EXPECT_DOUBLE_EQ(R(settings, cp_x), game::GetGlobalReal(game::cam_x) + game::GetGlobalReal(game::xMEIO) - 400);
    EXPECT_DOUBLE_EQ(R(settings, cp_y), game::GetGlobalReal(game::cam_y) - game::GetGlobalReal(game::yMEIO));

    // Up released moves the selection to the settings button; the hover in the same frame wins.
    pointAt(R(start, cp_x), R(start, cp_y));
    Keys({kUp});
    IO_OnKeyUp(kUp);
    IO_Update();
    Event(controle, &game::obj_tela_inicial_controle_step);
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 2);
    draw();
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 1);

    game::SetGlobal(game::ui_clicou_nesse_step, false);
    Event(settings, &game::obj_botao_tela_inicial_tap);
    EXPECT_DOUBLE_EQ(R(controle, cp_botao_selecionado), 2);
    EXPECT_TRUE(Logged("AÇÃO -- CONFIGURACOES"));
    EXPECT_FALSE(Logged("AÇÃO -- COMECAR JOGO"));
    EXPECT_FALSE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)));
    IO_Clear();
}

// The faith-healer's actions on a stub controller, and the feedback screen's: page moves only with
// no transition running, the links through the settings (none set: nothing opened), ids outside
// the tables doing nothing.
TEST_F(Camp, MenuActionTables)
{
    GotoRoom(rooms::rm_tela_benzedeira);
    const int32_t benz = First(objects::obj_controle_tela_benzedeira);
    struct Case {
        double id;
        bool visible;
        double open, selected;
        const char* line;
    } cases[] = {{2, true, 5, 5, "BT_DIA"}, {5, true, 5, 5, "BT_DIA"}, {3, true, 6, 6, "BT_NOITE"}, {6, true, 6, 6, "BT_NOITE"},
                 {4, true, 7, 7, "BT_NEUTRO"}, {7, true, 7, 7, "BT_NEUTRO"}, {10, false, -1, 2, "BT_SUBMENU_FECHAR"}};
    for (const Case& c : cases) {
        g_console.clear();
        Fn(&game::acao_do_botao_benzedeira, {c.id});
        EXPECT_EQ(R(benz, cp_submenu_visivel) > 0.5, c.visible) << c.id;
        EXPECT_DOUBLE_EQ(R(benz, cp_botao_clicado_submenu), c.open) << c.id;
        EXPECT_DOUBLE_EQ(R(benz, cp_botao_selecionado), c.selected) << c.id;
        EXPECT_TRUE(Logged(c.line)) << c.id;
    }
    g_console.clear();
    Fn(&game::acao_do_botao_benzedeira, {9});
    EXPECT_TRUE(g_console.empty());
    // The identifier compares as the script's == does: a text that reads as a number and a
    // reference by its index are that number; a text that is no number, and undefined, no row.
    RValue ref;
    ref.flags = 0;
    ref.kind = VALUE_REF;
    ref.v64 = int64_t((uint64_t(0x1000001) << 32) | 3u);
    const std::pair<game::Arg, const char*> kinds[] = {{"10", "BT_SUBMENU_FECHAR"}, {"4.000001", "BT_NEUTRO"}, {ref, "BT_NOITE"},
                                                       {"BT", nullptr}, {"", nullptr}, {RValue(), nullptr}};
    for (const auto& [id, line] : kinds) {
        g_console.clear();
        Fn(&game::acao_do_botao_benzedeira, {id});
        if (line) EXPECT_TRUE(Logged(line)) << line;
        else EXPECT_TRUE(g_console.empty()) << g_console.size();
    }

    GotoRoom(rooms::rm_vezmora_boas_vindas_1);
    const int32_t vez = First(objects::obj_controle_tela_vezmora);
    game::SetOn(vez, cp_pagina, 3);
    game::SetOn(vez, cp_pagina_alvo, 3);
    game::SetOn(vez, cp_fade_state, 0);
    Fn(&game::acao_do_botao_vezmora, {0});
    EXPECT_DOUBLE_EQ(R(vez, cp_pagina_alvo), 4);
    EXPECT_DOUBLE_EQ(R(vez, cp_fade_state), 1);
    for (double id : {1.0, 6.0}) {
        Fn(&game::acao_do_botao_vezmora, {id});
        EXPECT_DOUBLE_EQ(R(vez, cp_pagina_alvo), 4) << "a transition runs: " << id;
    }
    game::SetOn(vez, cp_fade_state, 0);
    Fn(&game::acao_do_botao_vezmora, {6});
    EXPECT_DOUBLE_EQ(R(vez, cp_pagina_alvo), rooms::rm_peleja);
    for (double id : {3.0, 4.0, 9.0, 8.5}) Fn(&game::acao_do_botao_vezmora, {id});
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(Logged("chat_invite_url"));
    EXPECT_TRUE(Logged("docs_url"));
    setenv("KZ_DOCS_URL", "https://docs.invalid/zkordi", 1);
    game::Settings_Load();
    Fn(&game::acao_do_botao_vezmora, {4});
    unsetenv("KZ_DOCS_URL");
    game::Settings_Load();
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://docs.invalid/zkordi"});
    // The feedback button opens the form once however often it is pressed, with no feedback
    // service configured too.
    ASSERT_TRUE(game::Settings_FeedbackUploadUrl().empty());
    for (int press = 0; press < 2; ++press) Fn(&game::acao_do_botao_vezmora, {5});
    EXPECT_EQ(CallReal(cp_instance_number, {int(objects::obj_vezmora_get)}), 1);
    Call(cp_instance_destroy, {int(objects::obj_vezmora_get)});
}

}  // namespace camp_test
