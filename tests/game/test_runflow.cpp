// The battle time line, the run flow and the depth-sorted drawing, called as the game's units call
// them on the stand-in data file loaded in this process. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;

game::Builtin r_instance_create_depth("instance_create_depth"), r_instance_destroy("instance_destroy");
game::Builtin r_ds_grid_get("ds_grid_get"), r_ds_grid_height("ds_grid_height"), r_array_create("array_create");
game::Builtin r_array_length("array_length");
game::Variable r_ds_depth_grid("ds_depth_grid"), r_visible("visible");

class RunFlow : public GameFixture {
protected:
    // The run saves at every period end and battle end: the fixture's home takes the saves.
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
    }
    static std::string Str(CompiledScriptFn fn) { return game::Text(Fn(fn)); }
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
}

// Draw order of the depth controller, read from its grid after a Draw: the rows it performed the
// Draw events of, in order. Gone ids are skipped and leave no row.
TEST_F(RunFlow, DepthControllerDrawsListedInstancesByKey)
{
    const int32_t ctrl = Create(game::objects::obj_depth_controller, 0, 0);
    CInstance* c = Instance_Find(ctrl);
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

}  // namespace
