// The battle time line, the run flow and the depth-sorted drawing, called as the game's units call
// them on the stand-in data file loaded in this process. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "game/battle/Players.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ScriptObject.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;

game::Builtin r_instance_create_depth("instance_create_depth"), r_instance_destroy("instance_destroy");
game::Builtin r_ds_grid_get("ds_grid_get"), r_ds_grid_height("ds_grid_height"), r_array_create("array_create");
game::Builtin r_array_length("array_length"), r_instance_number("instance_number");
game::Builtin r_layer_get_id("layer_get_id"), r_layer_background_get_id("layer_background_get_id");
game::Builtin r_layer_background_get_blend("layer_background_get_blend"), r_instance_exists("instance_exists");
game::Variable r_array_eventos("array_eventos"), r_faixa_surface("faixa_surface");
game::Builtin r_surface_get_width("surface_get_width"), r_surface_get_height("surface_get_height");
game::Builtin r_variable_instance_get("variable_instance_get");
game::Variable r_ds_depth_grid("ds_depth_grid"), r_visible("visible"), r_x("x"), r_y("y"), r_speed("speed");
game::Global r_players("multiplayer_n_jogadores"), r_inimigos_por_turno("inimigos_por_turno_array");
game::Variable r_room_persistent("room_persistent");

class RunFlow : public GameFixture {
protected:
    // The run saves at every period end and battle end: the fixture's home takes the saves.
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(game::reis, 0);  // the currency the battle pays into
    }
    static void PeriodEndPlanningAndTheNextTurn();
    static void TheNextBattleStartsInAFreshRoom();
    static void TimeLineStripNearTheLastTurns();
    static void StripDrawnThroughItsSurface();
    // Runs a test's body; a script error it raises fails the test with the error's text.
    static void Guarded(void (*body)())
    {
        try {
            body();
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }
    static std::string Str(CompiledScriptFn fn) { return game::Text(Fn(fn)); }
    static int32_t Form(int32_t slot, const char* period) { return int32_t(Real(&game::player_get_instancia, {slot, period})); }
    static double Tint()
    {
        const RValue layer = Call(r_layer_get_id, {"Background"});
        return CallReal(r_layer_background_get_blend, {Call(r_layer_background_get_id, {layer})});
    }
    static bool Listed(int32_t id)
    {
        const RValue list = game::GetGlobal(game::depth::depth_instances_in_view);
        int32_t n = 0;
        for (int32_t i = 0; i < int32_t(CallReal(r_array_length, {list})); ++i) n += game::Real(game::ElementOf(list, i)) == id;
        EXPECT_LE(n, 1) << "instance " << id << " listed twice";
        return n == 1;
    }
    static int32_t Create(int object, double x, double y)
    {
        return int32_t(game::CallReal(Self(), nullptr, r_instance_create_depth, {x, y, 0, object}));
    }
};

// Entries as built (the interval by repeated subtraction, so to within its rounding).
TEST_F(RunFlow, TimeLineEntriesAfterSet)
{
    Fn(&game::linha_do_tempo_set);
    const struct {
        int32_t turn;
        const char *period, *event;
        double interval;
    } cases[] = {{0, "Dia", "", 2.5}, {1, "Noite", "", 2.425}, {28, "Dia", "SetePele", 0.4}, {29, "Noite", "SetePele", 0.325}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        const RValue e = game::GetGlobalAt(game::linha_do_tempo, c.turn);
        EXPECT_STREQ(game::Text(game::ElementOf(e, 0)), c.period);
        EXPECT_STREQ(game::Text(game::ElementOf(e, 1)), c.event);
        EXPECT_EQ(game::Real(game::ElementOf(e, 2)), 0);
        EXPECT_NEAR(game::Real(game::ElementOf(e, 3)), c.interval, 1e-9);
    }
    EXPECT_EQ(CallReal(r_array_length, {game::GetGlobal(game::linha_do_tempo)}), game::kTurns);
    EXPECT_EQ(game::GetGlobalReal(game::linha_do_tempo_turno_atual), 0);
}

// The camp answers "Acampamento" even while planning; elsewhere planning zeroes the interval and
// the event; otherwise the current entry answers.
TEST_F(RunFlow, PeriodQuestions)
{
    Fn(&game::linha_do_tempo_set);
    game::SetGlobal(game::linha_do_tempo_turno_atual, 29);
    EXPECT_EQ(Str(&game::linha_do_tempo_get_periodo_do_dia_agora), "Noite");
    EXPECT_EQ(Str(&game::linha_do_tempo_get_evento_agora), "SetePele");
    game::SetGlobal(game::in_planejamento, true);
    EXPECT_EQ(Str(&game::linha_do_tempo_get_periodo_do_dia_agora), "Planejamento");
    EXPECT_EQ(game::Real(Fn(&game::linha_do_tempo_get_cooldown_inimigos_agora)), 0);
    EXPECT_EQ(Str(&game::linha_do_tempo_get_evento_agora), "");
    GotoRoom(game::rooms::rm_acampamento);
    EXPECT_EQ(Str(&game::linha_do_tempo_get_periodo_do_dia_agora), "Acampamento");
    GotoRoom(0);
    game::SetGlobal(game::in_planejamento, false);
    // Past the last turn the questions read no entry: the element read reports the turn.
    game::SetGlobal(game::linha_do_tempo_turno_atual, game::kTurns);
    for (CompiledScriptFn question : {&game::linha_do_tempo_get_periodo_do_dia_agora, &game::linha_do_tempo_get_cooldown_inimigos_agora,
                                      &game::linha_do_tempo_get_evento_agora}) {
        std::string error = "(none)";
        try {
            Fn(question);
        } catch (KZVXLException& e) {
            error = RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "message"));
        }
        EXPECT_EQ(error, "index out of bounds request 30 maximum size is 30");
    }
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
}

// Draw order of the depth controller, read from its grid after a Draw: the rows it performed the
// Draw events of, in order. Gone ids are skipped and leave no row.
TEST_F(RunFlow, DepthControllerDrawsListedInstancesByKey)
{
    const int32_t ctrl = Create(game::objects::obj_depth_controller, 0, 0);
    CInstance* c = Instance_FindById(ctrl);
    ASSERT_NE(c, nullptr);
    auto drawOrder = [&](const std::vector<int32_t>& listed) {
        RValue list = game::Call(Self(), nullptr, r_array_create, {0});
        for (size_t i = 0; i < listed.size(); ++i) game::SetElement(list, int32_t(i), listed[i]);
        game::SetGlobal(game::depth::depth_instances_in_view, list);
        game::obj_depth_controller_draw(c, c);
        const RValue grid = game::Get(c, r_ds_depth_grid);
        std::vector<int32_t> order;
        const int32_t rows = int32_t(game::CallReal(c, c, r_ds_grid_height, {grid}));
        for (int32_t r = 0; r < rows; ++r) order.push_back(int32_t(game::CallReal(c, c, r_ds_grid_get, {grid, 0, r})));
        return order;
    };
    // x adds x / room width / 10 to the key: under 0.1, so x orders only instances of one y.
    const int32_t low = Create(game::objects::obj_pai_depth, 50, 101), high = Create(game::objects::obj_pai_depth, 50, 100);
    EXPECT_EQ(drawOrder({low, high}), (std::vector<int32_t>{high, low}));
    const int32_t right = Create(game::objects::obj_pai_depth, 500, 300), left = Create(game::objects::obj_pai_depth, 10, 300);
    EXPECT_EQ(drawOrder({right, left}), (std::vector<int32_t>{left, right}));
    EXPECT_EQ(drawOrder({}), std::vector<int32_t>{});
    const int32_t gone1 = Create(game::objects::obj_pai_depth, 0, 5), gone2 = Create(game::objects::obj_pai_depth, 0, 6);
    game::Call(Self(), nullptr, r_instance_destroy, {gone1});
    game::Call(Self(), nullptr, r_instance_destroy, {gone2});
    EXPECT_EQ(drawOrder({right, gone1, low, gone2, left}), (std::vector<int32_t>{low, left, right}));
    // Registration hid them from the runner.
    EXPECT_EQ(game::GetRealOn(low, r_visible), 0);
    for (int32_t id : {low, high, right, left, ctrl}) game::Call(Self(), nullptr, r_instance_destroy, {id});
}

// The strip's icons from the current turn on: four while four turns are left, fewer at the end,
// where the icons of the call before past the last turn are gone; an event names its icon, else the
// period does.
TEST_F(RunFlow, TimeLineStripNearTheLastTurns) { Guarded(&TimeLineStripNearTheLastTurns); }

void RunFlow::TimeLineStripNearTheLastTurns()
{
    Fn(&game::linha_do_tempo_set);
    CInstance* strip = Instance_FindById(Create(game::objects::obj_linha_do_tempo, 100, 50));
    ASSERT_NE(strip, nullptr);
    const struct {
        int32_t turn;
        std::vector<std::string> kinds;
    } cases[] = {{26, {"Dia", "Noite", "SetePele", "SetePele"}}, {27, {"Noite", "SetePele", "SetePele"}}, {29, {"SetePele"}},
                 // Past the last turn no turn is left: no icon, and the earlier ones are gone.
                 {31, {}}, {29, {"SetePele"}}, {2147483647, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        game::SetGlobal(game::linha_do_tempo_turno_atual, c.turn);
        RValue ignored;
        game::create_linha_do_tempo_events_hud(strip, strip, ignored, 0, nullptr);
        const RValue icons = game::Get(strip, r_array_eventos);
        EXPECT_EQ(CallReal(r_array_length, {icons}), double(c.kinds.size()));
        EXPECT_EQ(CallReal(r_instance_number, {game::objects::obj_linha_do_tempo_evento}), double(c.kinds.size()));
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            const int32_t icon = int32_t(game::Real(game::ElementOf(icons, int32_t(i))));
            // Read by name, as the icon's own code reads the fields its creation record gave it.
            EXPECT_STREQ(game::Text(Call(r_variable_instance_get, {icon, "tipo"})), c.kinds[i].c_str());
            EXPECT_EQ(CallReal(r_variable_instance_get, {icon, "meu_x_offset"}), 760 + 120 * double(i));
        }
    }
    game::Call(Self(), nullptr, r_instance_destroy, {game::objects::obj_linha_do_tempo_evento});
    game::Call(Self(), nullptr, r_instance_destroy, {game::objects::obj_linha_do_tempo});
}

// The strip's own drawing: its sprite sets drawn into a fresh 747 x 186 surface, each icon placed at
// its offset on the surface's middle line and its sprite set brought to the current period.
TEST_F(RunFlow, StripDrawnThroughItsSurface) { Guarded(&StripDrawnThroughItsSurface); }

void RunFlow::StripDrawnThroughItsSurface()
{
    Fn(&game::linha_do_tempo_set);
    CInstance* strip = Instance_FindById(Create(game::objects::obj_linha_do_tempo, 100, 50));
    ASSERT_NE(strip, nullptr);
    game::SetGlobal(game::linha_do_tempo_turno_atual, 1);  // the icons were made by day; now a night
    RValue ignored;
    game::draw_linha_do_tempo(strip, strip, ignored, 0, nullptr);
    const RValue surface = game::Get(strip, r_faixa_surface);
    EXPECT_EQ(CallReal(r_surface_get_width, {surface}), 747);
    EXPECT_EQ(CallReal(r_surface_get_height, {surface}), 186);
    const RValue icons = game::Get(strip, r_array_eventos);
    ASSERT_EQ(CallReal(r_array_length, {icons}), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t icon = int32_t(game::Real(game::ElementOf(icons, i)));
        EXPECT_EQ(game::GetRealOn(icon, r_x), 760 + 120 * i);
        EXPECT_EQ(game::GetRealOn(icon, r_y), 93);
        EXPECT_STREQ(game::Text(Call(r_variable_instance_get, {icon, "sprite_peleja_turno_atual"})), "Noite");
    }
    game::Call(Self(), nullptr, r_instance_destroy, {game::objects::obj_linha_do_tempo_evento});
    game::Call(Self(), nullptr, r_instance_destroy, {game::objects::obj_linha_do_tempo});
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
}

// A defeat pays floor(turn x [105, 150)) réis; the end of the last period ends the battle the same way.
TEST_F(RunFlow, DefeatRewardByTurn)
{
    for (int32_t turn : {0, 10, 29}) {
        SCOPED_TRACE(turn);
        game::SetGlobal(game::reis, 0);
        game::SetGlobal(game::linha_do_tempo_turno_atual, turn);
        if (turn == 29) Fn(&game::planejamento_start);
        else Fn(&game::peleja_end);
        const double paid = game::GetGlobalReal(game::reis);
        EXPECT_EQ(paid, double(int64_t(paid)));
        EXPECT_GE(paid, turn * 105.0);
        if (turn > 0) {
            EXPECT_LT(paid, turn * 150.0);
        }
        EXPECT_FALSE(game::Real(game::GetGlobal(game::in_planejamento)) > 0.5);
    }
}

// The battle set-up's call: no argument, an undefined one or -1 keeps the map and difficulty, others
// set them; the battle's texture group loads, and map 0's group with it; the next frame is in the
// battle room.
TEST_F(RunFlow, BattleStartSetsTheRunAndLoadsItsGroups)
{
    const struct {
        std::vector<Arg> args;
        double map, difficulty;
        bool mapGroup;
    } cases[] = {{{}, 5, 3, false},       {{-1, -1}, 5, 3, false}, {{RValue(), RValue()}, 5, 3, false},
                 {{1, 2}, 1, 2, false}, {{0, -1}, 0, 3, true}};
    const RValue players = game::GetGlobal(r_players);
    game::SetGlobal(r_players, 0);  // no battle set-up makes players here: the camera follows none
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.map) + "/" + testing::PrintToString(c.difficulty));
        GotoRoom(0);
        game::SetGlobal(game::mapa_atual, 5);
        game::SetGlobal(game::dificuldade_atual, 3);
        CConsoleCapture console;
        if (c.args.empty()) Fn(&game::peleja_start);
        else Fn(&game::peleja_start, {c.args[0], c.args[1]});
        EXPECT_EQ(game::GetGlobalReal(game::mapa_atual), c.map);
        EXPECT_EQ(game::GetGlobalReal(game::dificuldade_atual), c.difficulty);
        // Each load names its group's entries: 3 the battle's, 4 the caatinga map's, 2 the camp's.
        EXPECT_TRUE(console.Has("carregando grupo ram: [ [ 0,\"txg_1k_hud_peleja\" ]"));
        EXPECT_EQ(console.Has("carregando grupo ram: [ [ 0,\"txg_1k_caatinga\" ]"), c.mapGroup);
        EXPECT_FALSE(console.Has("txg_1k_acampamento"));
        RunFrames(1);
        EXPECT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
    }
    game::SetGlobal(r_players, players);
}

// "Not -1" and "is 0" are the script's comparisons of the map and difficulty: a text that spells no
// number is stored as it is, without a conversion error, and such a map loads no map group.
TEST_F(RunFlow, BattleStartComparesTextArgumentsAsTheScriptDoes)
{
    const RValue players = game::GetGlobal(r_players);
    game::SetGlobal(r_players, 0);
    GotoRoom(0);
    game::SetGlobal(game::mapa_atual, 5);
    game::SetGlobal(game::dificuldade_atual, 3);
    CConsoleCapture console;
    EXPECT_EQ(ErrorOf([&] { Fn(&game::peleja_start, {"caatinga", "-1"}); }), "");
    EXPECT_EQ(game::Text(game::GetGlobal(game::mapa_atual)), std::string("caatinga"));
    EXPECT_EQ(game::GetGlobalReal(game::dificuldade_atual), 3);  // "-1" equals -1 in the comparison: kept
    EXPECT_FALSE(console.Has("txg_1k_caatinga"));
    RunFrames(1);
    game::SetGlobal(game::mapa_atual, 0);
    game::SetGlobal(game::dificuldade_atual, 1);
    game::SetGlobal(r_players, players);
}

// A battle that ends in a battle room still kept for a planning phase (room_persistent set in it, as
// planejamento_start leaves it) leaves nothing behind: the next battle starts in a fresh battle room,
// without the instances the old one held.
TEST_F(RunFlow, TheNextBattleStartsInAFreshRoom) { Guarded(&TheNextBattleStartsInAFreshRoom); }

void RunFlow::TheNextBattleStartsInAFreshRoom()
{
    const RValue players = game::GetGlobal(r_players);
    game::SetGlobal(r_players, 0);  // no battle set-up makes players here
    Fn(&game::peleja_start, {1, 1});
    RunFrames(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
    const int32_t held = Create(game::objects::obj_pai_depth, 50, 50);
    game::Set(Self(), r_room_persistent, true);
    Fn(&game::peleja_end);
    RunFrames(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_acampamento);
    Fn(&game::peleja_start, {1, 1});
    RunFrames(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
    EXPECT_EQ(CallReal(r_instance_exists, {held}), 0);
    game::SetGlobal(r_players, players);
    GotoRoom(0);
}

// One period of a two-player battle: the start shows the day forms and the day tint; the period's
// end saves, then opens planning with every form stopped; back in the kept battle room the next turn
// hands both players to their night forms where the day forms stood (slots 2 and 3 have none and
// stay so), listed once each, under the night tint; a player count that is no count hands over none.
// The end of the last turn reaches the camp.
TEST_F(RunFlow, PeriodEndPlanningAndTheNextTurn) { Guarded(&PeriodEndPlanningAndTheNextTurn); }

void RunFlow::PeriodEndPlanningAndTheNextTurn()
{
    const RValue players = game::GetGlobal(r_players);
    game::SetGlobal(r_players, 0);  // until the players are made, as the battle set-up does first
    Fn(&game::peleja_start, {1, 1});
    RunFrames(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
    int32_t day[2], night[2];
    for (int32_t slot = 0; slot < 2; ++slot) {
        day[slot] = int32_t(Real(&game::player_criar_instancia, {slot, "Dia"}));
        night[slot] = int32_t(Real(&game::player_criar_instancia, {slot, "Noite"}));
        game::SetOn(day[slot], r_x, 1000 + 500 * slot);
        game::SetOn(day[slot], r_y, 2000 + 100 * slot);
        game::SetOn(day[slot], r_speed, 7);
        game::SetOn(night[slot], r_speed, 7);
    }
    game::SetGlobal(r_inimigos_por_turno, Call(r_array_create, {game::kTurns, 0}));  // no enemies listed
    Fn(&game::linha_do_tempo_set);
    // A player count that is no count (NaN, an infinity, beyond the int range) converts as the
    // runtime converts it, to its most negative integer: the start hands over no slot.
    for (const double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e10, 4294967298.0}) {
        game::SetGlobal(r_players, odd);
        Fn(&game::linha_do_tempo_start);
        for (int32_t slot = 0; slot < 2; ++slot) EXPECT_EQ(CallReal(r_instance_exists, {night[slot]}), 1) << odd;
    }
    game::SetGlobal(r_players, 2);
    Fn(&game::linha_do_tempo_start);
    EXPECT_EQ(Tint(), game::kTintDia);
    for (int32_t slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(Listed(day[slot]));
        EXPECT_EQ(CallReal(r_instance_exists, {night[slot]}), 0);  // deactivated
    }

    CConsoleCapture console;
    Fn(&game::planejamento_start);
    EXPECT_TRUE(console.Has("salvei"));
    EXPECT_TRUE(game::Real(game::GetGlobal(game::in_planejamento)) > 0.5);
    for (int32_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(game::GetRealOn(day[slot], r_speed), 0);
        EXPECT_EQ(game::GetRealOn(night[slot], r_speed), 0);
    }
    RunFrames(1);
    EXPECT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_planejamento);
    EXPECT_EQ(Str(&game::linha_do_tempo_get_periodo_do_dia_agora), "Planejamento");

    Fn(&game::planejamento_end);
    RunFrames(1);
    ASSERT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_peleja);
    Fn(&game::linha_do_tempo_next);
    EXPECT_EQ(game::GetGlobalReal(game::linha_do_tempo_turno_atual), 1);
    EXPECT_EQ(Tint(), game::kTintNoite);
    for (int32_t slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(game::GetRealOn(night[slot], r_x), 1000 + 500 * slot);
        EXPECT_EQ(game::GetRealOn(night[slot], r_y), 2000 + 100 * slot);
        EXPECT_TRUE(Listed(night[slot]));
        EXPECT_EQ(CallReal(r_instance_exists, {day[slot]}), 0);
    }
    for (int32_t slot = 2; slot < 4; ++slot) {
        EXPECT_EQ(Form(slot, "Dia"), -4);
        EXPECT_EQ(Form(slot, "Noite"), -4);
    }
    // A second hand-over to the same form lists nothing twice.
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
    Fn(&game::linha_do_tempo_next);
    for (int32_t slot = 0; slot < 2; ++slot) EXPECT_TRUE(Listed(night[slot]));
    // The turn moves on as a script's += 1 moves it: a fractional turn keeps its fraction (its entry
    // is the truncated one), and the last int turn goes on past the int range, where the next turn
    // is no entry (the element read's error).
    game::SetGlobal(game::linha_do_tempo_turno_atual, 0.5);
    Fn(&game::linha_do_tempo_next);
    EXPECT_EQ(game::GetGlobalReal(game::linha_do_tempo_turno_atual), 1.5);
    EXPECT_EQ(Tint(), game::kTintNoite);
    game::SetGlobal(game::linha_do_tempo_turno_atual, 2147483647.0);
    EXPECT_NE(ErrorOf([] { Fn(&game::linha_do_tempo_next); }), "");
    EXPECT_EQ(game::GetGlobalReal(game::linha_do_tempo_turno_atual), 2147483648.0);

    game::SetGlobal(game::linha_do_tempo_turno_atual, game::kTurns - 1);
    Fn(&game::planejamento_start);
    EXPECT_FALSE(game::Real(game::GetGlobal(game::in_planejamento)) > 0.5);
    RunFrames(1);
    EXPECT_EQ(Run_GetCurrentRoomIndex(), game::rooms::rm_acampamento);
    EXPECT_EQ(CallReal(r_instance_exists, {night[0]}), 0);
    game::SetGlobal(r_players, players);
    GotoRoom(0);
}

}  // namespace
