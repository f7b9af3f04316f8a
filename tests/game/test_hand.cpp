// The planning hand, offer and activation as plain functions: the small-hand table and the row's
// targets, smoothing, the pointer's hover band and the lift of a pressed card; the offer's area,
// targets and command moves; the activation's costs, affordability and strip. Then the same
// elements in the planning room, driven by keys and the pointer through their own events: the
// hand's and the offer's commands and hover, the offer's entry, the tutorial, activation, dragging
// and the blur behind a popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/cards/Cards.h"
#include "game/cards/HandLayout.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/planning/ActivateCost.h"
#include "game/planning/OfferLayout.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"
#include "tests/game/PlanningFixture.h"

using namespace game;

namespace {

constexpr double kX = 310, kY = 950, kWidth = 1000;
const double kW = hand::kW, kGap = hand::kW * 0.95;

// A spacing curve that must never be read with a distance that has no value.
double Curve(double t)
{
    EXPECT_TRUE(std::isfinite(t)) << "the curve was read at " << t;
    return 1 - t / 2;
}

hand::Row RowOf(int n, int s, bool mobile = false) { return {n, s, hand::SmallHand(n, kX, kWidth), kY, mobile}; }

}  // namespace

TEST(HandLayout, SmallHandsNarrowAroundTheMiddleAndShrinkTheGap)
{
    struct Case {
        int n;
        double x, w, gapFactor;
    };
    const Case cases[] = {
        {1, kX + kWidth / 2, 0.1 * kW, 0.4},           {2, kX + kWidth / 2 - 0.4 * kW, 0.8 * kW, 0.5},
        {3, kX + kWidth / 2 - 0.8 * kW, 1.5 * kW, 0.42}, {4, kX + kWidth / 2 - 0.9 * kW, 1.7 * kW, 0.6},
        {5, kX, kWidth, 0.33}, {6, kX, kWidth, 0.5}, {7, kX, kWidth, 0.6}, {8, kX, kWidth, 0.7},
        {9, kX, kWidth, 0.8},  {10, kX, kWidth, 0.9}, {11, kX, kWidth, 1},  {15, kX, kWidth, 1},
    };
    for (const Case& c : cases) {
        const hand::Band b = hand::SmallHand(c.n, kX, kWidth);
        EXPECT_NEAR(b.x, c.x, 1e-9) << c.n;
        EXPECT_NEAR(b.w, c.w, 1e-9) << c.n;
        EXPECT_NEAR(b.gap, kGap * c.gapFactor, 1e-9) << c.n;
    }
}

// One card sits in the middle of the area; selected it moves left by 0.4 x gap / 2 and rises. The
// single card's weights are never read from the curve (its distance over a distance of 0).
TEST(HandLayout, OneCardSitsInTheMiddleAndMovesLeftWhenSelected)
{
    const std::vector<hand::Pose> rest = hand::Targets(RowOf(1, -1), {true}, Curve);
    EXPECT_NEAR(rest[0].x, kX + kWidth / 2, 1e-9);
    EXPECT_NEAR(rest[0].y, kY + 50, 1e-9);
    EXPECT_NEAR(rest[0].scale, 0.55, 1e-12);
    const std::vector<hand::Pose> sel = hand::Targets(RowOf(1, 0), {true}, Curve);
    EXPECT_NEAR(kX + kWidth / 2 - sel[0].x, 63.2225, 1e-9);
    EXPECT_NEAR(sel[0].y, kY - 250, 1e-9);
    EXPECT_NEAR(sel[0].scale, 0.7, 1e-12);
    EXPECT_NEAR(hand::Targets(RowOf(1, 0, true), {true}, Curve)[0].y, kY - 500, 1e-9);
    double sum = -1;
    EXPECT_EQ(hand::Weights(RowOf(1, 0), Curve, &sum), std::vector<double>{0.0});
    EXPECT_EQ(sum, 0);
}

TEST(HandLayout, ElevenCardsSpanTheAreaAndUnselectableOnesRestLower)
{
    std::vector<bool> selectable(11, true);
    selectable[4] = false;
    const std::vector<hand::Pose> t = hand::Targets(RowOf(11, -1), selectable, Curve);
    ASSERT_EQ(t.size(), 11u);
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(t[size_t(i)].x, kX + kWidth * i / 10, 1e-9) << i;
    EXPECT_NEAR(t[3].y, kY + 50, 1e-9);
    EXPECT_NEAR(t[4].y, kY + 350, 1e-9);
    for (const hand::Pose& p : t) EXPECT_EQ(p.rot, 3);
}

// With a selection the row follows the curve's weights normalised by their sum; every card up to
// the selected one moves left by half the gap, every later one right.
TEST(HandLayout, ASelectionOpensTheGapAroundTheSelectedCard)
{
    const hand::Row row = RowOf(5, 2);
    double sum = 0;
    const std::vector<double> w = hand::Weights(row, Curve, &sum);
    // s = 2 of 5 lies below n / 2, so dmax is n - s - 1 = 2: distances 2, 1, 0, 1, 2 over 2.
    EXPECT_NEAR(w[0], Curve(1), 1e-12);
    EXPECT_NEAR(w[1], Curve(0.5), 1e-12);
    EXPECT_NEAR(w[2], Curve(0), 1e-12);
    EXPECT_NEAR(sum, w[0] + w[1] + w[2] + w[3], 1e-12);
    const std::vector<hand::Pose> t = hand::Targets(row, std::vector<bool>(5, true), Curve);
    const double gap = row.band.gap;
    EXPECT_NEAR(t[0].x, kX - gap / 2, 1e-9);
    EXPECT_NEAR(t[1].x, kX + kWidth * w[0] / sum - gap / 2, 1e-9);
    EXPECT_NEAR(t[3].x, kX + kWidth * (w[0] + w[1] + w[2]) / sum + gap / 2, 1e-9);
    EXPECT_NEAR(t[2].y, kY - 250, 1e-9);
    // Three cards with the middle one selected: the first weighs 0.7 whatever the curve says.
    double sum3 = 0;
    EXPECT_NEAR(hand::Weights(RowOf(3, 1), Curve, &sum3)[0], 0.7, 1e-12);
}

TEST(HandLayout, SmoothingCoversTheSameWayAtAnyFrameRate)
{
    EXPECT_NEAR(hand::Smoothing(16667), 0.2057, 1e-4);
    EXPECT_NEAR(hand::Smoothing(33333), 0.3690, 1e-4);
    // Two steps at 60 fps cover what one at 30 fps does.
    const double k60 = hand::Smoothing(1000000.0 / 60), k30 = hand::Smoothing(1000000.0 / 30);
    EXPECT_NEAR(1 - (1 - k60) * (1 - k60), k30, 1e-12);
}

TEST(HandLayout, ThePointerSelectsByItsShareOfTheRow)
{
    const hand::Band b = hand::SmallHand(5, kX, kWidth);
    struct Case {
        double mx, my;
        int n, hover;
    };
    const Case cases[] = {
        {kX + kWidth / 2, kY + 1, 5, 2},         // the middle of five
        {kX + kWidth / 4, kY + 1, 5, 1},         // card i from X + i W / (n - 1)
        {kX + kWidth / 4 - 0.01, kY + 1, 5, 0},  //
        {kX - kW / 8, kY + 1, 5, 0},             // left of the row: the first
        {kX + kWidth + kW, kY + 1, 5, 4},        // right of the row: the last
        {kX - kW / 4, kY + 1, 5, -1},            // the band's edges are outside
        {kX + kWidth + 1.25 * kW, kY + 1, 5, -1}, //
        {kX + kWidth / 2, kY, 5, -1},            // on the row's top line or above: nothing
    };
    for (const Case& c : cases) EXPECT_EQ(hand::Hover(c.mx, c.my, b, kY, c.n), c.hover) << c.mx << "," << c.my;
    const hand::Band one = hand::SmallHand(1, kX, kWidth);
    EXPECT_EQ(hand::Hover(one.x, kY + 1, one, kY, 1), 0);
    EXPECT_EQ(hand::Hover(kX + 10, kY + 1, hand::Band{kX, 0, 0}, kY, 3), 2);
}

TEST(HandLayout, APressLiftsOnlyUpwardsPastThirtyUnits)
{
    auto at = [](double deg, double dist) {
        const double r = deg * M_PI / 180;
        return std::pair<double, double>{dist * std::cos(r), -dist * std::sin(r)};
    };
    struct Case {
        double deg, dist;
        bool mobile;
        hand::Lift lift;
    };
    const Case cases[] = {
        {90, 31, false, hand::Lift::Drag},     {90, 30, false, hand::Lift::Wait},   {0, 31, false, hand::Lift::Abandon},
        {270, 31, false, hand::Lift::Abandon}, {160, 31, false, hand::Lift::Abandon}, {160, 31, true, hand::Lift::Abandon},
        {140, 31, false, hand::Lift::Drag},    {140, 31, true, hand::Lift::Abandon}, {40, 31, false, hand::Lift::Drag},
        {40, 31, true, hand::Lift::Abandon},   {60, 31, true, hand::Lift::Drag},
    };
    for (const Case& c : cases) {
        const auto [dx, dy] = at(c.deg, c.dist);
        EXPECT_EQ(hand::LiftOf(dx, dy, c.mobile), c.lift) << c.deg << " mobile " << c.mobile;
    }
    EXPECT_NEAR(hand::Direction(0, -1), 90, 1e-12);
    EXPECT_NEAR(hand::Direction(0, 1), 270, 1e-12);
}

// ---- The offer ----

constexpr double kCamX = 1280, kCamY = 720, kXMeio = 1280;

TEST(OfferLayout, AreaAndTargetsByCount)
{
    // The plain area: x0 = 200 (the floor), y0 = 290, W = 2560 - 200 - 1280 = 1080.
    const offer::Area a1 = offer::AreaOf(1, kCamX, kCamY, kXMeio);
    EXPECT_NEAR(a1.x0, 200 + 1080 / 2.0, 1e-9);
    EXPECT_NEAR(a1.w, 605 * 0.55 * 0.1, 1e-9);
    EXPECT_NEAR(offer::Target(a1, 1, 0, -1).x, a1.x0, 1e-9);
    EXPECT_NEAR(offer::Entry(a1).x - a1.x0, 0.05 * 605 * 0.55, 1e-9);
    EXPECT_NEAR(offer::Target(a1, 1, 0, -1).y - offer::Entry(a1).y, 400, 1e-9);

    const double cw = 605 * 0.55;
    const offer::Area a2 = offer::AreaOf(2, kCamX, kCamY, kXMeio), a3 = offer::AreaOf(3, kCamX, kCamY, kXMeio);
    EXPECT_NEAR(offer::Target(a2, 2, 1, -1).x - offer::Target(a2, 2, 0, -1).x, 2 * cw, 1e-9);
    EXPECT_NEAR(offer::Target(a3, 3, 1, -1).x - offer::Target(a3, 3, 0, -1).x, 1.5 * cw, 1e-9);
    EXPECT_NEAR(a2.x0 + a2.w / 2, 200 + 1080 / 2.0, 1e-9);

    const offer::Area a5 = offer::AreaOf(5, kCamX, kCamY, kXMeio);
    EXPECT_NEAR(a5.s, 0.55 * 0.85, 1e-12);
    EXPECT_NEAR(a5.sf, 0.7 * 0.95, 1e-12);
    EXPECT_NEAR(offer::Target(a5, 5, 4, -1).x, 200 + 1080 + 100, 1e-9);

    const offer::Area a8 = offer::AreaOf(8, kCamX, kCamY, kXMeio);
    const double s8 = 0.55 * 0.65;
    EXPECT_NEAR(a8.y0, 290 - 858 * s8 * 0.5, 1e-9);
    EXPECT_NEAR(offer::Target(a8, 8, 6, -1).x - offer::Target(a8, 8, 5, -1).x, a8.w / 6, 1e-9);
    EXPECT_NEAR(offer::Target(a8, 8, 7, -1).x, a8.x0, 1e-9);
    EXPECT_NEAR(offer::Target(a8, 8, 7, -1).y - offer::Target(a8, 8, 0, -1).y, 858 * s8 + 20, 1e-9);
    // The focused card grows about its slot's centre.
    const offer::Pose f = offer::Target(a8, 8, 2, 2), r = offer::Target(a8, 8, 2, -1);
    EXPECT_NEAR(f.x + 605 * f.scale / 2, r.x + 605 * r.scale / 2, 1e-9);
    EXPECT_NEAR(f.y + 858 * f.scale / 2, r.y + 858 * r.scale / 2, 1e-9);
}

TEST(OfferLayout, CommandsMoveThroughRowsOfSeven)
{
    struct Case {
        int c, focus, sel, n;
        bool hand;
        offer::Move move;
    };
    const Case cases[] = {
        {1, 15, 6, 8, false, {-1, 1, false}},   // right from card 6 leaves even with card 7
        {1, 15, 2, 3, false, {-1, 1, false}},   // right from the last card leaves
        {1, 15, 2, 5, false, {3, 15, false}},   //
        {2, 15, 3, 9, false, {-1, 18, false}},  // up from the first row: the reroll button
        {2, 15, 9, 9, false, {2, 15, false}},   // up from card 9: card 2
        {3, 15, 5, 9, false, {8, 15, false}},   // down from card 5 of 9: the last card
        {3, 15, 8, 9, true, {8, 13, true}},     // down from the second row: the hand
        {3, 15, 2, 5, false, {-1, 0, false}},   // down with one row and an empty hand
        {0, 15, 0, 5, false, {-1, 0, false}},   // left from card 0 clears
        {0, 15, 3, 5, false, {2, 15, false}},   //
        {7, 15, 3, 5, false, {-1, 1, false}},   //
        {8, 15, 3, 5, false, {-1, 0, false}},   //
        {2, 0, -1, 5, false, {0, 15, false}},   // any command while nothing is focused enters
        {8, 0, -1, 5, false, {0, 15, false}},   //
        {1, 18, -1, 5, false, {-1, 18, false}}, // another element's focus is not the row's
    };
    for (const Case& c : cases) {
        const offer::Move m = offer::Navigate(c.c, c.focus, c.sel, c.n, c.hand);
        EXPECT_EQ(m.sel, c.move.sel) << "command " << c.c << " from " << c.sel << " of " << c.n;
        EXPECT_EQ(m.focus, c.move.focus) << "command " << c.c << " from " << c.sel << " of " << c.n;
        EXPECT_EQ(m.handFirst, c.move.handFirst) << "command " << c.c << " from " << c.sel << " of " << c.n;
    }
}

TEST(OfferLayout, AHoverTakesTheHigherIndexWhereCardsOverlap)
{
    const std::vector<offer::Pose> poses = {{100, 100, 0.5, 0}, {300, 100, 0.5, 0}};  // 302.5 wide: overlap 300..402.5
    EXPECT_EQ(offer::HoverOf(350, 200, poses), 1);
    EXPECT_EQ(offer::HoverOf(150, 200, poses), 0);
    EXPECT_EQ(offer::HoverOf(100, 100, poses), 0);  // the edges are inside
    EXPECT_EQ(offer::HoverOf(99, 200, poses), -1);
}

// ---- Activation ----

TEST(ActivateCost, TheSpecialCardFirstThenThePair)
{
    const activate::CardCost special{5, 0, 0, 0, 0}, day{3, 1, 1, 0, 0}, night{-1, 1, 0, 0, 1};
    const activate::Costs all = activate::CostOf({true, true, true, false}, special, {});
    EXPECT_TRUE(all.aparecer);
    EXPECT_EQ(all.mana, 5);
    EXPECT_EQ(all.arma + all.item + all.modBom + all.modRuim, 0);
    EXPECT_FALSE(activate::CostOf({false, true, false, false}, day, {}).aparecer);
    EXPECT_FALSE(activate::CostOf({false, false, true, false}, night, {}).aparecer);
    EXPECT_FALSE(activate::CostOf({true, true, true, true}, special, {}).aparecer);  // hidden while dragging
    const activate::Costs pair = activate::CostOf({false, true, true, false}, day, night);
    EXPECT_TRUE(pair.aparecer);
    EXPECT_EQ(pair.mana, 2);
    EXPECT_EQ(pair.arma, 2);
    EXPECT_EQ(pair.item, 1);
    EXPECT_EQ(pair.modRuim, 1);
    EXPECT_EQ(activate::CostOf({true, false, false, false}, {-7, 0, 0, 0, 0}, {}).mana, 0);  // a negative price is 0
    EXPECT_EQ(activate::CostOf({false, true, true, false}, {-7, 0, 0, 0, 0}, {2, 0, 0, 0, 0}).mana, 0);
}

TEST(ActivateCost, EveryCostIsComparedAndEqualitySuffices)
{
    const activate::Costs special{true, 4, 0, 0, 0, 0};
    EXPECT_TRUE(activate::Affordable(special, {4, 0, 0, 0, 0}));
    EXPECT_FALSE(activate::Affordable(special, {3.9, 0, 0, 0, 0}));
    EXPECT_FALSE(activate::Affordable(special, {10, 0, -1, 0, 0}));  // a full backpack refuses even a special card
    const activate::Costs pair{true, 2, 1, 1, 1, 1};
    EXPECT_TRUE(activate::Affordable(pair, {2, 1, 1, 1, 1}));
    EXPECT_FALSE(activate::Affordable(pair, {2, 1, 1, 1, 0}));
}

TEST(ActivateCost, TheStripShowsOnlySlotKindsThatCost)
{
    const activate::Strip all = activate::StripOf({true, 1, 1, 1, 1, 1});
    EXPECT_EQ(all.width, 1180);
    std::vector<double> offsets;
    for (const activate::StripEntry& e : all.entries) offsets.push_back(e.offset);
    EXPECT_EQ(offsets, (std::vector<double>{260, 690, 900, 1110, 1320}));
    const activate::Strip some = activate::StripOf({true, 1, 0, 2, 0, -1});
    EXPECT_EQ(some.width, 550);
    ASSERT_EQ(some.entries.size(), 2u);
    EXPECT_EQ(some.entries[1].kind, 2);
    EXPECT_EQ(some.entries[1].offset, 690);
}

// ---- the planning room, in-process ----
// The hand, the tutorial and the activate button on the stand-in data file, in the planning room on
// the null device: each element's events run directly, with keys and the pointer as the host gives
// them, read back through the controller (focus, open popup) and the elements.

namespace hand_test {

namespace objects = game::objects;
using namespace game::planning;

game::Builtin ht_array_create("array_create"), ht_instance_destroy("instance_destroy"), ht_instance_number("instance_number");
game::Builtin ht_instance_create_layer("instance_create_layer"), ht_instance_exists("instance_exists");
game::Variable ht_id("id"), ht_mouse_x("mouse_x"), ht_mouse_y("mouse_y"), ht_tipo("tipo_de_carta"), ht_x("x"), ht_y("y");
game::Variable ht_mouse_x_prev("mouse_x_prev"), ht_mouse_y_prev("mouse_y_prev"), ht_aparecer("aparecer");
game::Variable ht_primeira("carta_selecionar_primeira"), ht_ultima("carta_selecionar_ultima");
game::Variable ht_proxima("carta_selecionar_proxima"), ht_anterior("carta_selecionar_anterior");
game::Variable ht_pode("check_carta_pode_selecionar"), ht_acao("acao_do_botao_planejamento_ativar_carta");
game::Variable ht_preco_base("preco_base"), ht_carta_encaixada("carta_encaixada"), ht_encaixadas("cartas_encaixadas");
game::Variable ht_draw_position("cartas_em_maos_draw_position"), ht_in_dragging("carta_in_dragging");
game::Variable ht_x_final("carta_selecionada_drag_x_final"), ht_s_final("carta_selecionada_drag_s_final");
game::Builtin ht_array_push("array_push");
game::Variable ht_gastar_mana("gastar_mana"), ht_gastar_arma("gastar_arma");
game::Variable ht_requer_mana("requer_mana"), ht_dragging("carta_selecionada_is_dragging"), ht_timer("timer_para_dispensar");
game::Variable ht_bbox_left("bbox_left"), ht_bbox_top("bbox_top"), ht_bbox_right("bbox_right"), ht_bbox_bottom("bbox_bottom");
game::Global ht_players("multiplayer_n_jogadores"), ht_pontos("pontos_de_bencao");

constexpr double kTutorialId = 30;

// The types the selected-card manager allows in a case (a stand-in for its answer).
std::vector<double> g_allowed;
RValue& AllowedTypes(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const double type = game::GetRealOn(int32_t(game::Real(game::Param(argc, args, 0))), ht_tipo);
    RValue_SetBool(&result, std::find(g_allowed.begin(), g_allowed.end(), type) != g_allowed.end());
    return result;
}

using Unit = void (*)(CInstance*, CInstance*);

class HandScreen : public PlanningRoomFixture {
protected:
    void SetUp() override
    {
        PreparePlanningGlobals();
        game::SetGlobal(ht_players, 1);
        // As a battle's set-up leaves them: the attribute accumulators folded from nothing and an
        // empty backpack, so every equipment slot is free.
        Fn(&game::itens_atributos_reset);
        Fn(&game::efeitos_temp_atributos_reset);
        Fn(&game::modificadores_atributos_reset);
        Fn(&game::mochila_limpar_equipados, {RValue()});
        EnterPlanningRoom();
        Quiet();
    }

    static int32_t First(int32_t object) { return int32_t(game::Real(game::GetOn(object, ht_id))); }
    static int32_t Controller() { return First(kController); }
    static int32_t Hand() { return First(kHandObject); }
    static double Focus() { return Planning_Focus(); }
    static double Selection() { return game::Real(game::GetGlobalAt(game::cartas_em_maos_selecionada, 0)); }
    static void Run(int32_t id, Unit unit)
    {
        CInstance* inst = Instance_FindById(id);
        ASSERT_NE(inst, nullptr);
        game::SetGlobal(game::ui_clicou_nesse_step, false);  // as the input controller's Begin Step does
        unit(inst, inst);
    }
    static RValue Member(int32_t id, const game::Variable& method, std::initializer_list<game::Arg> args = {})
    {
        RValue m = game::GetOn(id, method), out;
        std::vector<RValue> values;
        for (const game::Arg& a : args) values.push_back(a.v);
        std::vector<RValue*> ptrs;
        for (RValue& v : values) ptrs.push_back(&v);
        CInstance* inst = Instance_FindById(id);
        VM_CallMethod(inst, inst, &out, int(ptrs.size()), &m, ptrs.data());
        return out;
    }
    // The pointer stays where it is and no button changes: the controller sees no mouse activity.
    static void Quiet()
    {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::SetOn(Controller(), ht_mouse_x_prev, game::GetBuiltinGlobal(ht_mouse_x));
        game::SetOn(Controller(), ht_mouse_y_prev, game::GetBuiltinGlobal(ht_mouse_y));
        game::SetOn(Controller(), v_mouse_moveu, false);
    }
    static int32_t Key(int command) { return CommandKey(command); }
    // The next step sees the command pressed (down) or released (up).
    static void KeyDown(int command) { CommandKeys({command}, true); }
    static void KeyUp(int command) { CommandKeys({command}, false); }
    static void Settle() { IO_Update(); }
    static void PointAt(double x, double y)
    {
        IO_OnMouseMove(100, 100);
        IO_Update();
        const double scale = game::Real(game::GetBuiltinGlobal(ht_mouse_x)) / 100;
        IO_OnMouseMove(int32_t(std::lround(x / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
        game::SetOn(Controller(), v_mouse_moveu, true);
    }
    // A card of player 0 of the given type (its content row's type overridden).
    static double Card(double type)
    {
        const double card = game::Real(Fn(&game::carta_criar_instancia, {"CA002", 0}));
        game::SetOn(int32_t(card), ht_tipo, type);
        return card;
    }
    static RValue HandOf(std::initializer_list<double> types)
    {
        RValue hand = Call(ht_array_create, {0});
        int32_t i = 0;
        for (double t : types) game::SetElement(hand, i++, Card(t));
        game::SetGlobalAt(game::cartas_em_maos, 0, hand);
        return game::GetGlobalAt(game::cartas_em_maos, 0);
    }
    static int32_t SlotOf(const game::OwnVariable& var) { return int32_t(game::GetRealOn(Controller(), var)); }
    static bool Exists(double id) { return game::Truthy(Call(ht_instance_exists, {id})); }
};

// The four selection methods over a hand whose cards the manager allows by type: the first and last
// selectable card, the next and previous one from a selection; past either end the focus leaves
// the hand (the accept button while the offer is open, the return button later, nothing before
// the first card); while the activate button is shown every method hands it the focus instead.
TEST_F(HandScreen, SelectionMethodsFollowTheSelectableCards)
{
    enum Method { ToFirst, ToLast, ToNext, ToPrevious };
    struct Case {
        std::vector<double> types, allowed;
        double subStage;
        bool activateShown;
        Method method;
        double from, selection, focus;
    };
    const Case cases[] = {
        {{8, 0, 0}, {0}, 1, false, ToFirst, -1, 1, kFocusHand},
        {{8, 0, 0}, {0}, 1, false, ToLast, -1, 2, kFocusHand},
        {{0, 5, 0}, {0}, 1, false, ToNext, 0, 2, kFocusHand},
        {{0, 5, 0}, {0}, 1, false, ToPrevious, 2, 0, kFocusHand},
        {{0, 5, 0}, {0}, 1, false, ToNext, 2, -1, kFocusReturn},
        {{0, 5, 0}, {0}, 0, false, ToNext, 2, -1, kFocusAccept},
        {{0, 5, 0}, {0}, 1, false, ToPrevious, 0, -1, kFocusNone},
        {{9, 9}, {}, 0, false, ToFirst, -1, -1, kFocusAccept},
        {{9, 9}, {}, 1, false, ToFirst, -1, -1, kFocusReturn},
        {{9, 9}, {}, 1, false, ToLast, -1, -1, kFocusNone},
        {{}, {0}, 1, false, ToLast, 3, -1, kFocusNone},
        {{0, 0}, {0}, 1, true, ToFirst, -1, -1, kFocusActivate},
        {{0, 0}, {0}, 1, true, ToPrevious, 1, -1, kFocusActivate},
        {{0, 0}, {0}, 1, true, ToLast, -1, -1, kFocusActivate},
        {{}, {0}, 1, true, ToNext, 0, -1, kFocusActivate},
        {{0, 5, 0}, {0}, 1, false, ToNext, std::nan(""), -1, kFocusReturn},  // no number: past the end
    };
    Guard([&] {
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        for (const Case& c : cases) {
            const std::string what = "case " + std::to_string(&c - cases);
            g_allowed = c.allowed;
            RValue hand = Call(ht_array_create, {0});
            for (size_t i = 0; i < c.types.size(); ++i) game::SetElement(hand, int32_t(i), Card(c.types[i]));
            game::SetGlobalAt(game::cartas_em_maos, 0, hand);
            hand = game::GetGlobalAt(game::cartas_em_maos, 0);
            game::SetOn(Controller(), v_planejamento_subetapa, c.subStage);
            game::SetOn(First(kActivateButton), ht_aparecer, c.activateShown);
            Planning_SetFocus(kFocusHand);
            game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, c.from);
            const double n = double(c.types.size());
            switch (c.method) {
            case ToFirst: Member(Hand(), ht_primeira); break;
            case ToLast: Member(Hand(), ht_ultima); break;
            case ToNext: Member(Hand(), ht_proxima, {hand, n}); break;
            case ToPrevious: Member(Hand(), ht_anterior, {hand, n}); break;
            }
            EXPECT_EQ(Selection(), c.selection) << what;
            EXPECT_EQ(Focus(), c.focus) << what;
        }
        game::SetOn(First(kActivateButton), ht_aparecer, false);
    });
}

// The tutorial exists only in the first turn. Its two-second lock writes 0 into the focus in every
// step, whatever is pressed; the focus becomes 30 in the step the lock runs out, where a release
// does not close it; a release in a later step closes it: the accept button takes the focus, the
// popup slot is free, the panel is gone, and a direction pressed in that step does not give the
// focus back to it.
TEST_F(HandScreen, TutorialLockAndClose)
{
    Guard([&] {
        Planning_SetFocus(kFocusHand);
        Call(ht_instance_create_layer, {0, 0, "UI_Plano_2", int(objects::obj_tutorial_planejamento_inicio)});
        EXPECT_EQ(game::Real(Call(ht_instance_number, {int(objects::obj_tutorial_planejamento_inicio)})), 0) << "turn 1";
        EXPECT_EQ(Focus(), kFocusHand);
        EXPECT_EQ(game::Real(Planning_PopupOwner()), kNoone);

        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        const double tutorial = game::Real(Call(ht_instance_create_layer, {1590, 1250, "UI_Plano_2", int(objects::obj_tutorial_planejamento_inicio)}));
        EXPECT_EQ(Focus(), kTutorialId);
        EXPECT_EQ(game::Real(Planning_PopupOwner()), tutorial);
        const RValue ownId = game::GetOn(int32_t(tutorial), v_botao_id);
        EXPECT_EQ(RValue_Kind(&ownId), VALUE_INT64) << "the panel's focus id is a 64-bit integer";
        KeyDown(kConfirm);
        for (int step = 1; step < 120; ++step) {
            Run(int32_t(tutorial), &game::obj_tutorial_planejamento_inicio_step);
            ASSERT_EQ(Focus(), kFocusNone) << "locked, step " << step;
            if (step == 60) KeyUp(kConfirm);
            else if (step == 61) KeyDown(kRight);
            else Settle();
        }
        KeyUp(kRight);
        KeyDown(kConfirm);
        KeyUp(kConfirm);  // released in the step the lock runs out
        Run(int32_t(tutorial), &game::obj_tutorial_planejamento_inicio_step);
        EXPECT_EQ(Focus(), kTutorialId);
        EXPECT_TRUE(Exists(tutorial));
        KeyDown(kConfirm);
        IO_OnKeyDown(Key(kDown));
        IO_OnKeyUp(Key(kConfirm));
        IO_Update();  // confirm released and down pressed in one step
        Run(int32_t(tutorial), &game::obj_tutorial_planejamento_inicio_step);
        EXPECT_EQ(Focus(), kFocusAccept);
        EXPECT_EQ(game::Real(Planning_PopupOwner()), kNoone);
        EXPECT_FALSE(Exists(tutorial));
        KeyUp(kDown);
    });
}

// With the mouse: the pointer onto the button focuses it, off it clears the focus, and a release
// with the pointer off the button does not close the panel (the button's activity moves the focus
// off first); a release on it does.
TEST_F(HandScreen, TutorialByThePointer)
{
    Guard([&] {
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        const double tutorial = game::Real(Call(ht_instance_create_layer, {1590, 1250, "UI_Plano_2", int(objects::obj_tutorial_planejamento_inicio)}));
        const int32_t id = int32_t(tutorial);
        game::SetOn(id, ht_timer, 0);
        const double cx = (game::GetRealOn(id, ht_bbox_left) + game::GetRealOn(id, ht_bbox_right)) / 2;
        const double cy = (game::GetRealOn(id, ht_bbox_top) + game::GetRealOn(id, ht_bbox_bottom)) / 2;
        const auto step = [&] {
            Run(id, &game::obj_tutorial_planejamento_inicio_step);
            return Focus();
        };
        PointAt(400, 400);
        EXPECT_EQ(step(), kFocusNone);
        PointAt(cx, cy);
        EXPECT_EQ(step(), kTutorialId);
        PointAt(400, 400);
        IO_OnMouseDown(1);
        IO_Update();
        game::SetOn(Controller(), v_mouse_moveu, true);
        EXPECT_EQ(step(), kFocusNone);
        IO_OnMouseUp(1);
        IO_Update();
        game::SetOn(Controller(), v_mouse_moveu, true);
        EXPECT_EQ(step(), kFocusNone);
        EXPECT_TRUE(Exists(tutorial)) << "released off the button";
        PointAt(cx, cy);
        IO_OnMouseDown(1);
        IO_Update();
        game::SetOn(Controller(), v_mouse_moveu, true);
        EXPECT_EQ(step(), kTutorialId);
        IO_OnMouseUp(1);
        IO_Update();
        game::SetOn(Controller(), v_mouse_moveu, true);
        EXPECT_EQ(step(), kFocusAccept);
        EXPECT_FALSE(Exists(tutorial)) << "released on the button";
    });
}


// The activate button's Draw writes the costs of what the slots hold, then places itself: centred
// 725 left of the view's centre by its strip's width, gliding up to 270 below the centre while
// shown and to 100 below the view while hidden. A card pressed in the hand (drag state 1, not yet
// lifted) hides it as a carried one does.
TEST_F(HandScreen, ActivateButtonDrawsTheCostsAndGlidesToItsPlace)
{
    Guard([&] {
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        const int32_t button = First(kActivateButton);
        const double day = Card(1), night = Card(5);
        game::SetOn(SlotOf(v_slot_carta_dia), ht_carta_encaixada, day);
        game::SetOn(SlotOf(v_slot_carta_noite), ht_carta_encaixada, night);
        game::SetOn(SlotOf(v_slot_carta_especial), ht_carta_encaixada, kNoone);
        const RValue step = game::GetGlobal(game::delta_time_corrigido);
        game::SetGlobal(game::delta_time_corrigido, 1e6 / 60);
        const double share = 1 - std::pow(0.001, 1 / 60.0);
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y), ym = game::GetGlobalReal(game::yMEIO);
        const double price = std::max(0.0, game::Real(Member(int32_t(day), ht_requer_mana)) + game::Real(Member(int32_t(night), ht_requer_mana)));
        for (const double dragging : {0.0, 1.0}) {
            game::SetOn(Hand(), ht_dragging, dragging);
            game::SetOn(button, ht_y, 900);
            Run(button, &game::obj_planejamento_botao_ativar_cartas_draw);
            const bool shown = dragging == 0;
            EXPECT_EQ(game::Truthy(game::GetOn(button, ht_aparecer)), shown) << dragging;
            EXPECT_EQ(game::GetRealOn(button, ht_gastar_mana), shown ? price : 0) << dragging;
            // Type 1 and type 5 cards need no item nor modifier slot: the strip shows the points
            // alone, 340 wide, unless the day card's weapon still wants a slot.
            const double width = 340 + (game::GetRealOn(button, ht_gastar_arma) > 0 ? 210 : 0);
            EXPECT_EQ(game::GetRealOn(button, ht_x), cx - 725 - width / 2) << dragging;
            const double ty = shown ? cy + 270 : cy + ym + 100;
            EXPECT_NEAR(game::GetRealOn(button, ht_y), 900 + (ty - 900) * share, 1e-3) << dragging;
        }
        game::SetOn(Hand(), ht_dragging, 0);
        game::SetGlobal(game::delta_time_corrigido, step);
        for (const game::OwnVariable* v : {&v_slot_carta_dia, &v_slot_carta_noite}) game::SetOn(SlotOf(*v), ht_carta_encaixada, kNoone);
        for (double card : {day, night}) Call(ht_instance_destroy, {card});
    });
}


// The activate button's action over the three slots: a special card is played alone, for its own
// price and as "Planejamento", whatever the day and night slots hold; otherwise both period cards
// must be placed, a lone one plays nothing; the points must cover the sum (equality suffices), a
// negative price charges nothing, and nothing is played while a card is being dragged. One payment
// for the pair; the played cards leave the hand and their slots.
TEST_F(HandScreen, ActivationPaysOnceOrRefuses)
{
    struct Case {
        bool special, day, night;
        double priceDay;  // the day card's base price (the others keep the row's)
        double pointsOverCost;
        bool dragging;
        bool plays;
    };
    const Case cases[] = {
        {false, true, true, -1, 5, false, true},    {false, true, true, -1, 0, false, true},
        {false, true, true, -1, -1, false, false},  {false, true, false, -1, 100, false, false},
        {false, false, true, -1, 100, false, false}, {true, true, true, -1, 0, false, true},
        {false, true, true, -50, 0, false, true},   {false, true, true, -1, 100, true, false},
    };
    Guard([&] {
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        const int32_t button = First(kActivateButton);
        for (const Case& c : cases) {
            const std::string what = "case " + std::to_string(&c - cases);
            const double day = Card(1), night = Card(5), special = Card(8);
            if (c.priceDay != -1) game::SetOn(int32_t(day), ht_preco_base, c.priceDay);
            HandOf({});
            for (double card : {day, night, special}) Call(ht_array_push, {game::GetGlobalAt(game::cartas_em_maos, 0), card});
            game::SetOn(SlotOf(v_slot_carta_dia), ht_carta_encaixada, c.day ? day : kNoone);
            game::SetOn(SlotOf(v_slot_carta_noite), ht_carta_encaixada, c.night ? night : kNoone);
            game::SetOn(SlotOf(v_slot_carta_especial), ht_carta_encaixada, c.special ? special : kNoone);
            const auto price = [](double card) { return game::Real(Member(int32_t(card), ht_requer_mana)); };
            const double cost = std::max(0.0, c.special ? price(special) : price(day) + price(night));
            const double points = cost + c.pointsOverCost;
            game::SetGlobalAt(ht_pontos, 0, points);
            game::SetOn(Hand(), ht_dragging, c.dragging ? 2 : 0);
            Member(button, ht_acao);
            game::SetOn(Hand(), ht_dragging, 0);
            const std::vector<double> played = !c.plays ? std::vector<double>{} : c.special ? std::vector<double>{special}
                                                                                             : std::vector<double>{day, night};
            EXPECT_EQ(game::Real(game::GetGlobalAt(ht_pontos, 0)), c.plays ? points - cost : points) << what;
            for (double card : {day, night, special}) {
                const bool gone = std::find(played.begin(), played.end(), card) != played.end();
                EXPECT_EQ(Exists(card), !gone) << what << " card " << card;
            }
            if (c.plays && !c.special) {
                EXPECT_EQ(game::GetRealOn(SlotOf(v_slot_carta_dia), ht_carta_encaixada), kNoone) << what;
                EXPECT_EQ(game::GetRealOn(SlotOf(v_slot_carta_noite), ht_carta_encaixada), kNoone) << what;
            }
            for (double card : {day, night, special})
                if (Exists(card)) Call(ht_instance_destroy, {card});
        }
    });
}

// Dragging a selected card with the pointer, as the hand's Draw reads it: pressed in the placing
// sub-stage it is held, lifted upward it follows the pointer, and released with its centre over a
// free day slot it is placed there (the hand lists it as placed and selects again from the first
// card). The same press in the offer sub-stage holds nothing; a sideways pull (under 30 degrees)
// lets it go; an occupied slot keeps its card.
TEST_F(HandScreen, DragIntoSlots)
{
    struct Case {
        double subStage;
        double liftDx, liftDy;  // the first pull after the press (within the hand's hover band)
        bool dayTaken;
        bool held, carried, placed;
    };
    const Case cases[] = {
        {1, 0, -40, false, true, true, true},
        {0, 0, -40, false, false, false, false},
        {1, 60, -20, false, true, false, false},
        {1, 0, -40, true, true, true, false},
    };
    Guard([&] {
        const int32_t dia = SlotOf(v_slot_carta_dia);
        // The slot as it stands once the backdrop shows the second screen.
        game::SetOn(dia, ht_x, 120);
        game::SetOn(dia, ht_y, 57);
        const double sx = 120 + 410, sy = 57 + 490;
        const auto draw = [&] { Run(Hand(), &game::obj_planejamento_mao_cartas_draw); };
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        g_allowed = {1, 5};
        for (const Case& c : cases) {
            const std::string what = "case " + std::to_string(&c - cases);
            const RValue hand = HandOf({1, 5});
            const double card = game::Real(game::ElementOf(hand, 0));
            const double other = Card(3);
            game::SetOn(dia, ht_carta_encaixada, c.dayTaken ? other : kNoone);
            game::SetOn(Hand(), ht_encaixadas, Call(ht_array_create, {4, Call(ht_array_create, {0})}));
            game::SetOn(Controller(), v_planejamento_subetapa, c.subStage);
            Planning_SetFocus(kFocusHand);
            game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, 0);
            Quiet();
            for (int i = 0; i < 60; ++i) draw();  // the row settles, the selected card raised
            const RValue entry = game::ElementOf(game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0), 0);
            const double ex = game::Real(game::ElementOf(entry, 1)), ey = game::Real(game::ElementOf(entry, 2));
            const double sc = game::Real(game::ElementOf(entry, 3));
            const double cx = ex + hand::kCardW * sc / 2, cy = ey + hand::kCardH * sc / 2;
            PointAt(cx, cy);
            draw();
            const double px = game::Real(game::GetBuiltinGlobal(ht_mouse_x)), py = game::Real(game::GetBuiltinGlobal(ht_mouse_y));
            IO_OnMouseDown(1);
            IO_Update();
            draw();
            EXPECT_EQ(game::GetRealOn(Hand(), ht_dragging) != 0, c.held) << what;
            PointAt(px + c.liftDx, py + c.liftDy);
            draw();
            EXPECT_EQ(game::GetRealOn(Hand(), ht_dragging) == 2, c.carried) << what;
            // The card's centre over the slot's: the pointer moves as far as the centre must.
            PointAt(px + (sx - cx), py + (sy - cy));
            draw();
            const double lastX = game::GetRealOn(int32_t(card), v_draw_x);
            IO_OnMouseUp(1);
            IO_Update();
            draw();
            EXPECT_EQ(game::GetRealOn(Hand(), ht_dragging), 0) << what;
            const RValue placed = game::ElementOf(game::GetOn(Hand(), ht_encaixadas), 0);
            EXPECT_EQ(game::LengthOf(placed) == 1 && game::Real(game::ElementOf(placed, 0)) == card, c.placed) << what;
            EXPECT_EQ(game::GetRealOn(dia, ht_carta_encaixada), c.placed ? card : c.dayTaken ? other : kNoone) << what;
            if (c.placed) {
                EXPECT_EQ(Selection(), 0) << what << ": the first card left in the row";
                // In the frame it is placed the card still glides toward the slot's fitting point
                // (x 120 + 220), not back to its place in the row; from the next frame on the row
                // holds the other card alone.
                const double k = hand::Smoothing(game::GetGlobalReal(game::delta_time_corrigido));
                EXPECT_NEAR(game::GetRealOn(int32_t(card), v_draw_x), lastX + (340 - lastX) * k, 1e-6) << what;
                draw();
                const RValue entries = game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0);
                ASSERT_EQ(game::LengthOf(entries), 1) << what;
                EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(entries, 0), 0)), game::Real(game::ElementOf(hand, 1))) << what;
            }
            IO_Clear();
            IO_Update();
            for (double id : {card, other, game::Real(game::ElementOf(hand, 1))}) Call(ht_instance_destroy, {id});
        }
    });
}


// A carried card snaps only into a slot of its kind: the special card into the special slot alone,
// every period card (good or bad) into the day and night slots only. Released over a slot of the
// other kind it drops back into the row and the slot stays empty.
TEST_F(HandScreen, ACarriedCardFitsOnlyTheSlotsOfItsKind)
{
    struct Case {
        double type;
        const game::OwnVariable* slot;
        bool placed;
    };
    const Case cases[] = {
        {8, &v_slot_carta_especial, true}, {8, &v_slot_carta_dia, false}, {8, &v_slot_carta_noite, false},
        {1, &v_slot_carta_especial, false}, {7, &v_slot_carta_especial, false}, {5, &v_slot_carta_noite, true},
        {0, &v_slot_carta_dia, true},
    };
    Guard([&] {
        // The three slots side by side, each drop circle well clear of the others.
        const game::OwnVariable* slots[] = {&v_slot_carta_dia, &v_slot_carta_noite, &v_slot_carta_especial};
        for (int i = 0; i < 3; ++i) {
            game::SetOn(SlotOf(*slots[i]), ht_x, 120 + 800 * i);
            game::SetOn(SlotOf(*slots[i]), ht_y, 57);
        }
        const auto draw = [&] { Run(Hand(), &game::obj_planejamento_mao_cartas_draw); };
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        for (const Case& c : cases) {
            const std::string what = "type " + std::to_string(int(c.type)) + " case " + std::to_string(&c - cases);
            g_allowed = {c.type};
            const RValue hand = HandOf({c.type, c.type});
            const double card = game::Real(game::ElementOf(hand, 0));
            for (const game::OwnVariable* s : slots) game::SetOn(SlotOf(*s), ht_carta_encaixada, kNoone);
            game::SetOn(Hand(), ht_encaixadas, Call(ht_array_create, {4, Call(ht_array_create, {0})}));
            Planning_SetFocus(kFocusHand);
            game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, 0);
            Quiet();
            for (int i = 0; i < 60; ++i) draw();
            const RValue entry = game::ElementOf(game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0), 0);
            const double sc = game::Real(game::ElementOf(entry, 3));
            const double cx = game::Real(game::ElementOf(entry, 1)) + hand::kCardW * sc / 2;
            const double cy = game::Real(game::ElementOf(entry, 2)) + hand::kCardH * sc / 2;
            PointAt(cx, cy);
            draw();
            const double px = game::Real(game::GetBuiltinGlobal(ht_mouse_x)), py = game::Real(game::GetBuiltinGlobal(ht_mouse_y));
            IO_OnMouseDown(1);
            IO_Update();
            draw();
            PointAt(px, py - 40);
            draw();
            EXPECT_EQ(game::GetRealOn(Hand(), ht_dragging), 2) << what;
            const int32_t target = SlotOf(*c.slot);
            const double sx = game::GetRealOn(target, ht_x) + 410, sy = game::GetRealOn(target, ht_y) + 490;
            PointAt(px + (sx - cx), py + (sy - cy));
            draw();
            EXPECT_EQ(game::GetRealOn(target, ht_carta_encaixada), c.placed ? card : kNoone) << what << " while carried";
            IO_OnMouseUp(1);
            IO_Update();
            draw();
            const RValue placed = game::ElementOf(game::GetOn(Hand(), ht_encaixadas), 0);
            EXPECT_EQ(game::LengthOf(placed), c.placed ? 1 : 0) << what;
            for (const game::OwnVariable* s : slots)
                EXPECT_EQ(game::GetRealOn(SlotOf(*s), ht_carta_encaixada), c.placed && s == c.slot ? card : kNoone) << what;
            IO_Clear();
            IO_Update();
            for (int32_t i = 0; i < 2; ++i) Call(ht_instance_destroy, {game::ElementOf(hand, i)});
        }
    });
}

// A card carried into a free slot's circle is fitted there while it stays; carried out again it
// leaves the slot empty. Losing the selection while carrying it (another element took the focus)
// ends the drag in that very frame, without placing it.
TEST_F(HandScreen, ACarriedCardLeavesTheSlotItIsCarriedOutOfAndDropsWithTheSelection)
{
    Guard([&] {
        const int32_t dia = SlotOf(v_slot_carta_dia);
        game::SetOn(dia, ht_x, 120);
        game::SetOn(dia, ht_y, 57);
        game::SetOn(dia, ht_carta_encaixada, kNoone);
        const double sx = 120 + 410, sy = 57 + 490;
        const auto draw = [&] { Run(Hand(), &game::obj_planejamento_mao_cartas_draw); };
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        g_allowed = {1, 5};
        const RValue hand = HandOf({1, 5});
        const double card = game::Real(game::ElementOf(hand, 0));
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        Planning_SetFocus(kFocusHand);
        game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, 0);
        Quiet();
        for (int i = 0; i < 60; ++i) draw();
        const RValue entry = game::ElementOf(game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0), 0);
        const double sc = game::Real(game::ElementOf(entry, 3));
        const double cx = game::Real(game::ElementOf(entry, 1)) + hand::kCardW * sc / 2;
        const double cy = game::Real(game::ElementOf(entry, 2)) + hand::kCardH * sc / 2;
        PointAt(cx, cy);
        draw();
        const double px = game::Real(game::GetBuiltinGlobal(ht_mouse_x)), py = game::Real(game::GetBuiltinGlobal(ht_mouse_y));
        IO_OnMouseDown(1);
        IO_Update();
        draw();
        PointAt(px, py - 40);
        draw();
        ASSERT_EQ(game::GetRealOn(Hand(), ht_dragging), 2);
        PointAt(px + (sx - cx), py + (sy - cy));
        draw();
        EXPECT_EQ(game::GetRealOn(dia, ht_carta_encaixada), card);
        EXPECT_EQ(game::GetRealOn(Hand(), ht_x_final), 120 + 220);
        EXPECT_EQ(game::GetRealOn(Hand(), ht_s_final), 0.65);
        PointAt(px + (sx - cx) + 400, py + (sy - cy) + 400);
        draw();
        EXPECT_EQ(game::GetRealOn(dia, ht_carta_encaixada), kNoone);
        EXPECT_EQ(game::GetRealOn(Hand(), ht_s_final), 0.7);
        EXPECT_EQ(game::GetRealOn(Hand(), ht_dragging), 2);
        // Back over the slot, then the focus taken away by another element: the drag ends here.
        PointAt(px + (sx - cx), py + (sy - cy));
        draw();
        Planning_SetFocus(kFocusSlotNoite);
        draw();
        EXPECT_EQ(game::GetRealOn(Hand(), ht_dragging), 0);
        EXPECT_EQ(game::GetRealOn(Hand(), ht_in_dragging), kNoone);
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(game::LengthOf(game::ElementOf(game::GetOn(Hand(), ht_encaixadas), 0)), 0);
        IO_OnMouseUp(1);
        IO_Update();
        IO_Clear();
        IO_Update();
    });
}

}  // namespace hand_test

namespace hand_test {

// ---- the hand's commands and pointer, in the room ----
// The hand's area in the room's 2560 x 1440 view centred on (1280, 720): X 310, Y 950, W 800; five
// cards keep it (the small-hand narrowing starts below five).
constexpr double kHandX = 310, kHandY = 950, kHandW = 800;

// One step of the hand's Draw with a command pressed in it (kMouse: the button pressed and
// released in the step), the pointer still. Hand card i has type types[i]; the manager allows the
// case's types. The special flag is the controller's as the last frame's Draw left it.
TEST_F(HandScreen, CommandsMoveTheSelectionAndHandTheFocusOn)
{
    const std::vector<double> types = {0, 1, 2, 3, 8}, all = types;
    struct Case {
        const char* what;
        double subStage, focus, from;
        int command;
        std::vector<double> allowed;
        bool day, night, special;  // slots holding a card
        double selection, focusAfter;
        int popupCard;  // the hand card put into the two-step choice, -1 none
    };
    const Case cases[] = {
        {"right past the last card, offer stage", 0, kFocusHand, 4, kRight, all, false, false, false, -1, kFocusAccept, -1},
        {"right past the last card", 1, kFocusHand, 4, kRight, all, false, false, false, -1, kFocusReturn, -1},
        {"right past the last selectable card", 1, kFocusHand, 2, kRight, {0, 1, 2}, false, false, false, -1, kFocusReturn, -1},
        {"right skips an unselectable card", 1, kFocusHand, 1, kRight, {0, 1, 3}, false, false, false, 3, kFocusHand, -1},
        {"left from the first card", 1, kFocusHand, 0, kLeft, all, false, false, false, -1, kFocusNone, -1},
        {"left from nothing enters at the first selectable", 1, kFocusNone, -1, kLeft, {1, 2}, false, false, false, 1, kFocusHand, -1},
        {"down from nothing enters", 1, kFocusNone, -1, kDown, all, false, false, false, 0, kFocusHand, -1},
        {"left from nothing, offer stage", 0, kFocusNone, -1, kLeft, all, false, false, false, -1, kFocusNone, -1},
        {"right from nothing, offer stage", 0, kFocusNone, -1, kRight, all, false, false, false, -1, kFocusNone, -1},
        {"up from nothing, offer stage", 0, kFocusNone, -1, kUp, all, false, false, false, -1, kFocusNone, -1},
        {"down from nothing, offer stage", 0, kFocusNone, -1, kDown, all, false, false, false, -1, kFocusNone, -1},
        {"next from nothing, offer stage", 0, kFocusNone, -1, kNext, all, false, false, false, -1, kFocusNone, -1},
        {"previous from nothing, offer stage", 0, kFocusNone, -1, kPrevious, all, false, false, false, -1, kFocusNone, -1},
        {"up, offer stage: the offer", 0, kFocusHand, 2, kUp, all, false, false, false, -1, kFocusOffer, -1},
        {"up from card 2 of 5: the day slot", 1, kFocusHand, 2, kUp, all, false, false, false, -1, kFocusSlotDia, -1},
        {"up from card 3 of 5: the night slot", 1, kFocusHand, 3, kUp, all, false, false, false, -1, kFocusSlotNoite, -1},
        {"up with the special slot filled", 1, kFocusHand, 1, kUp, all, false, false, true, -1, kFocusSlotEspecial, -1},
        {"down", 1, kFocusHand, 2, kDown, all, false, false, false, -1, kFocusReturn, -1},
        {"next, offer stage", 0, kFocusHand, 2, kNext, all, false, false, false, -1, kFocusAccept, -1},
        {"previous", 1, kFocusHand, 2, kPrevious, all, false, false, false, -1, kFocusNone, -1},
        {"another element's focus", 1, kFocusSlotDia, -1, kRight, all, false, false, false, -1, kFocusSlotDia, -1},
        {"confirm, both slots free", 1, kFocusHand, 1, kConfirm, all, false, false, false, -1, kFocusNone, 1},
        {"confirm, the day slot taken", 1, kFocusHand, 1, kConfirm, all, true, false, false, -1, kFocusPopupNoite, 1},
        {"confirm, the night slot taken", 1, kFocusHand, 1, kConfirm, all, false, true, false, -1, kFocusPopupDia, 1},
        {"confirm, both taken", 1, kFocusHand, 1, kConfirm, all, true, true, false, -1, kFocusPopupNoite, 1},
        {"confirm a special card", 1, kFocusHand, 4, kConfirm, all, true, false, false, -1, kFocusPopupEspecial, 4},
        {"a click confirms", 1, kFocusHand, 2, kMouse, all, false, false, false, -1, kFocusNone, 2},
        {"confirm, offer stage", 0, kFocusHand, 1, kConfirm, all, false, false, false, 1, kFocusHand, -1},
    };
    Guard([&] {
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        const RValue hand = HandOf({0, 1, 2, 3, 8});
        const double placedCard = Card(3);
        const std::pair<const game::OwnVariable*, bool Case::*> slots[] = {
            {&v_slot_carta_dia, &Case::day}, {&v_slot_carta_noite, &Case::night}, {&v_slot_carta_especial, &Case::special}};
        const auto draw = [&] { Run(Hand(), &game::obj_planejamento_mao_cartas_draw); };
        for (const Case& c : cases) {
            g_allowed = c.allowed;
            game::SetOn(Controller(), v_planejamento_subetapa, c.subStage);
            for (const auto& [slot, holds] : slots) game::SetOn(SlotOf(*slot), ht_carta_encaixada, c.*holds ? placedCard : kNoone);
            game::SetOn(Controller(), v_carta_especial_selecionada, false);
            game::SetOn(Controller(), v_em_popup_de, kNoone);
            game::SetOn(kTwoStep, v_carta_pre_selecionada, kNoone);
            game::SetGlobalAt(game::cartas_ofertadas_no_planejamento_selecionada, 0, -1);
            Planning_SetFocus(c.focus);
            game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, c.from);
            Quiet();
            draw();  // the step before: nothing pressed
            if (c.command == kMouse) {
                IO_OnMouseDown(1);
                IO_Update();
                IO_OnMouseUp(1);
                IO_Update();
            } else {
                PressCommands({c.command});
            }
            draw();
            EXPECT_EQ(Selection(), c.selection) << c.what;
            EXPECT_EQ(Focus(), c.focusAfter) << c.what;
            const double expected = c.popupCard == -1 ? kNoone : game::Real(game::ElementOf(hand, c.popupCard));
            EXPECT_EQ(game::GetRealOn(kTwoStep, v_carta_pre_selecionada), expected) << c.what;
            EXPECT_EQ(game::GetRealOn(Controller(), v_em_popup_de), c.popupCard == -1 ? kNoone : First(kTwoStep)) << c.what;
            EXPECT_EQ(game::Real(game::GetGlobalAt(game::cartas_ofertadas_no_planejamento_selecionada, 0)), c.focusAfter == double(kFocusOffer) ? 0 : -1)
                << c.what;
            IO_Clear();
            IO_Update();
        }
        for (const auto& [slot, holds] : slots) game::SetOn(SlotOf(*slot), ht_carta_encaixada, kNoone);
        game::SetOn(kTwoStep, v_carta_pre_selecionada, kNoone);
        game::SetOn(Controller(), v_em_popup_de, kNoone);
    });
}

// The pointer over the hand, once it moved: the card by its share of the row from X, the first
// and last beyond the row's ends, nothing above the row's top line or past the band, nothing over
// an unselectable card; losing the hover clears the focus only when the hand had it, and a pointer
// that rests changes nothing even over another card.
TEST_F(HandScreen, ThePointerSelectsOnlyOnceItMoves)
{
    struct Case {
        const char* what;
        double focus, from;
        double px, py;
        bool moved;
        std::vector<double> allowed;
        double selection, focusAfter;
    };
    const std::vector<double> all = {0, 1, 2, 3, 4};
    const double below = kHandY + 100, band = kHandX + kHandW + 1.25 * hand::kW;
    const Case cases[] = {
        {"the middle of five", kFocusNone, -1, kHandX + kHandW / 2, below, true, all, 2, kFocusHand},
        {"card 1 from X + W/4", kFocusNone, -1, kHandX + kHandW / 4 + 4, below, true, all, 1, kFocusHand},
        {"left of the row: the first", kFocusSlotDia, -1, kHandX - 60, below, true, all, 0, kFocusHand},
        {"right of the row: the last", kFocusNone, -1, kHandX + kHandW + 200, below, true, all, 4, kFocusHand},
        {"past the band", kFocusHand, 1, band + 6, below, true, all, -1, kFocusNone},
        {"above the row's top line", kFocusHand, 2, kHandX + kHandW / 2, kHandY - 20, true, all, -1, kFocusNone},
        {"above the row, another element focused", kFocusSlotDia, -1, kHandX + kHandW / 2, kHandY - 20, true, all, -1, kFocusSlotDia},
        {"an unselectable card", kFocusHand, 0, kHandX + kHandW / 2, below, true, {0, 1, 3, 4}, -1, kFocusNone},
        {"a resting pointer over another card", kFocusHand, 1, kHandX + kHandW * 3 / 4 + 4, below, false, all, 1, kFocusHand},
    };
    Guard([&] {
        ASSERT_EQ(game::GetGlobalReal(game::cam_x), 1280);
        ASSERT_EQ(game::GetGlobalReal(game::cam_y), 720);
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        HandOf({0, 1, 2, 3, 4});
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        for (const Case& c : cases) {
            g_allowed = c.allowed;
            Planning_SetFocus(c.focus);
            game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, c.from);
            PointAt(c.px, c.py);
            if (!c.moved) Quiet();
            Run(Hand(), &game::obj_planejamento_mao_cartas_draw);
            EXPECT_EQ(Selection(), c.selection) << c.what;
            EXPECT_EQ(Focus(), c.focusAfter) << c.what;
        }
    });
}


// The row's entries follow the visible cards: rebuilt when their count changes, a card never drawn
// entering from below the middle of the row (X + W/2, Y + h, scale 0.55, no tilt) and a card drawn
// elsewhere from where it was last drawn; each frame a pose moves the smoothing share of the way to
// its target. With the count unchanged the entries stay, even for a card swapped for another.
TEST_F(HandScreen, TheRowsEntriesArriveAndFollowTheCount)
{
    Guard([&] {
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        g_allowed = {0, 1, 2, 3, 4};
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        Planning_SetFocus(kFocusNone);
        game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, -1);
        Quiet();
        const RValue hand = HandOf({0, 1, 2, 3});
        const auto entries = [&] { return game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0); };
        const auto pose = [&](int32_t i, int32_t e) { return game::Real(game::ElementOf(game::ElementOf(entries(), i), e)); };
        // Four cards narrow the area around its middle; the last card was drawn elsewhere before.
        const hand::Band band = hand::SmallHand(4, kHandX, kHandW);
        const double seen = game::Real(game::ElementOf(hand, 3));
        game::SetOn(int32_t(seen), v_draw_x, 40);
        game::SetOn(int32_t(seen), v_draw_y, 60);
        game::SetOn(int32_t(seen), v_draw_scale, 0.65);
        game::SetOn(int32_t(seen), v_draw_rot, 1);
        Run(Hand(), &game::obj_planejamento_mao_cartas_draw);
        ASSERT_EQ(game::LengthOf(entries()), 4);
        const double f = hand::Smoothing(game::GetGlobalReal(game::delta_time_corrigido));
        const auto lerp = [&](double a, double b) { return a + (b - a) * f; };
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(pose(i, 1), lerp(band.x + band.w / 2, band.x + band.w * i / 3)) << i;
            EXPECT_DOUBLE_EQ(pose(i, 2), lerp(kHandY + hand::kH, kHandY + 50)) << i;
            EXPECT_DOUBLE_EQ(pose(i, 3), 0.55) << i;
            EXPECT_DOUBLE_EQ(pose(i, 4), lerp(0, 3)) << i;
        }
        EXPECT_DOUBLE_EQ(pose(3, 1), lerp(40, band.x + band.w));
        EXPECT_DOUBLE_EQ(pose(3, 2), lerp(60, kHandY + 50));
        EXPECT_DOUBLE_EQ(pose(3, 3), lerp(0.65, 0.55));
        EXPECT_DOUBLE_EQ(pose(3, 4), 1 + (3 - 1) * f);
        // The next frame starts from where each card was drawn.
        const double x0 = pose(0, 1);
        Run(Hand(), &game::obj_planejamento_mao_cartas_draw);
        EXPECT_DOUBLE_EQ(pose(0, 1), lerp(x0, band.x));
        // A card swapped for another keeps the entry list as it was.
        const RValue before = entries();
        const double swapped = game::Real(game::ElementOf(hand, 1)), fresh = Card(2);
        RValue held = game::GetGlobalAt(game::cartas_em_maos, 0);
        game::SetElement(held, 1, fresh);
        Run(Hand(), &game::obj_planejamento_mao_cartas_draw);
        EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(entries(), 1), 0)), swapped);
        EXPECT_TRUE(game::Equal(entries(), before));
        // One more card: the list is rebuilt, the cards drawn before starting from their last pose.
        game::SetElement(held, 4, Card(4));
        const double drawnX = game::GetRealOn(int32_t(game::Real(game::ElementOf(hand, 0))), v_draw_x);
        Run(Hand(), &game::obj_planejamento_mao_cartas_draw);
        ASSERT_EQ(game::LengthOf(entries()), 5);
        EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(entries(), 1), 0)), fresh);
        EXPECT_DOUBLE_EQ(pose(0, 1), lerp(drawnX, kHandX));
        EXPECT_DOUBLE_EQ(pose(4, 1), lerp(kHandX + kHandW / 2, kHandX + kHandW));
    });
}

}  // namespace hand_test

namespace hand_test {

// ---- the offer, in the room ----

game::Variable ht_offer_positions("cartas_ofertadas_draw_position");
game::Global ht_reroll_aconteceu("reroll_aconteceu");

class OfferScreen : public HandScreen {
protected:
    static int32_t Offer() { return First(objects::obj_planejamento_cartas_ofertadas); }
    // An offer of n new cards in place of the room's, the row's draw state forgotten.
    static std::vector<double> OfferOf(int n)
    {
        std::vector<double> cards;
        RValue offer = Call(ht_array_create, {0});
        for (int i = 0; i < n; ++i) {
            cards.push_back(Card(i % 8));
            game::SetElement(offer, i, cards.back());
        }
        game::SetGlobalAt(game::cartas_ofertadas_no_planejamento, 0, offer);
        game::SetOn(Offer(), ht_offer_positions, Call(ht_array_create, {4, Call(ht_array_create, {0})}));
        return cards;
    }
    static void SetOffer(const std::vector<double>& cards)
    {
        RValue offer = Call(ht_array_create, {0});
        for (size_t i = 0; i < cards.size(); ++i) game::SetElement(offer, int32_t(i), cards[i]);
        game::SetGlobalAt(game::cartas_ofertadas_no_planejamento, 0, offer);
    }
    static void Draw() { Run(Offer(), &game::obj_planejamento_cartas_ofertadas_draw); }
    static offer::Pose PoseAt(int i)
    {
        const RValue e = game::ElementOf(game::ElementOf(game::GetOn(Offer(), ht_offer_positions), 0), i);
        return {game::Real(game::ElementOf(e, 1)), game::Real(game::ElementOf(e, 2)), game::Real(game::ElementOf(e, 3)),
                game::Real(game::ElementOf(e, 4))};
    }
    static double OfferSelection() { return game::Real(game::GetGlobalAt(game::cartas_ofertadas_no_planejamento_selecionada, 0)); }
    static offer::Area AreaOf(int n) { return offer::AreaOf(n, 1280, 720, 1280); }
};

void ExpectPose(const offer::Pose& got, const offer::Pose& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.scale, want.scale, 1e-9) << what;
    EXPECT_NEAR(got.rot, want.rot, 1e-9) << what;
}

// Eight new cards enter above the middle of the row at the resting scale (a step of no time leaves
// them there) and glide to their places; after a reroll only the new instance enters from above,
// the kept ones stay where they were.
TEST_F(OfferScreen, NewCardsFlyInFromAboveTheMiddleOfTheRow)
{
    Guard([&] {
        std::vector<double> cards = OfferOf(8);
        game::SetGlobal(game::delta_time_corrigido, 0);
        Draw();
        // Eight cards: x0 200, W 1080 + 180, the rows raised by half a card of scale 0.55 x 0.65.
        const offer::Pose entry{200 + 1260 / 2.0, 290 - 858 * 0.3575 * 0.5 - 300, 0.3575, 0};
        for (int i = 0; i < 8; ++i) ExpectPose(PoseAt(i), entry, "entering card " + std::to_string(i));
        game::SetGlobal(game::delta_time_corrigido, 16667);
        for (int i = 0; i < 240; ++i) Draw();
        for (int i = 0; i < 8; ++i) ExpectPose(PoseAt(i), offer::Target(AreaOf(8), 8, i, -1), "resting card " + std::to_string(i));

        const double replaced = cards[5];
        cards[5] = Card(1);
        SetOffer(cards);
        game::SetGlobal(ht_reroll_aconteceu, true);
        game::SetGlobal(game::delta_time_corrigido, 0);
        Draw();
        EXPECT_FALSE(game::Truthy(game::GetGlobal(ht_reroll_aconteceu)));
        for (int i = 0; i < 8; ++i)
            ExpectPose(PoseAt(i), i == 5 ? entry : offer::Target(AreaOf(8), 8, i, -1), "after the reroll, card " + std::to_string(i));
        Call(ht_instance_destroy, {replaced});
    });
}

// The row's commands pressed in its Draw: rows of seven, exits to the banner (1), the reroll button
// (18), the hand (13, at its first card) or nothing; a command while nothing is focused enters at
// card 0. Another element's focus and an empty offer take no command.
TEST_F(OfferScreen, CommandsMoveThroughTheRowsAndLeaveIt)
{
    struct Case {
        const char* what;
        int n;
        double focus, from;
        int command;
        bool handHasCards;
        double selection, focusAfter;
        bool consumed;
    };
    const Case cases[] = {
        {"right from card 6 leaves although card 7 exists", 9, kFocusOffer, 6, kRight, false, -1, kFocusBannerDia, true},
        {"right from the last card", 9, kFocusOffer, 8, kRight, false, -1, kFocusBannerDia, true},
        {"right", 9, kFocusOffer, 2, kRight, false, 3, kFocusOffer, true},
        {"up from the first row: the reroll button", 9, kFocusOffer, 3, kUp, false, -1, kFocusReroll, true},
        {"up from card 9: card 2", 10, kFocusOffer, 9, kUp, false, 2, kFocusOffer, true},
        {"down from card 5 of 9: the last card", 9, kFocusOffer, 5, kDown, false, 8, kFocusOffer, true},
        {"down from the second row: the hand", 9, kFocusOffer, 8, kDown, true, -1, kFocusHand, true},
        {"down from one row, an empty hand", 5, kFocusOffer, 2, kDown, false, -1, kFocusNone, true},
        {"left from card 0", 9, kFocusOffer, 0, kLeft, false, -1, kFocusNone, true},
        {"next", 5, kFocusOffer, 2, kNext, false, -1, kFocusBannerDia, true},
        {"previous", 5, kFocusOffer, 2, kPrevious, false, -1, kFocusNone, true},
        {"down from nothing enters at card 0", 9, kFocusNone, -1, kDown, false, 0, kFocusOffer, true},
        {"another element's focus", 9, kFocusReroll, -1, kRight, false, -1, kFocusReroll, false},
        {"no offered cards", 0, kFocusNone, -1, kRight, false, -1, kFocusNone, false},
    };
    Guard([&] {
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        g_allowed = {0, 1};
        for (const Case& c : cases) {
            OfferOf(c.n);
            const RValue hand = c.handHasCards ? HandOf({0, 1}) : HandOf({});
            game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, -1);
            Planning_SetFocus(c.focus);
            game::SetGlobalAt(game::cartas_ofertadas_no_planejamento_selecionada, 0, c.from);
            Quiet();
            PressCommands({c.command});
            Draw();
            EXPECT_EQ(OfferSelection(), c.selection) << c.what;
            EXPECT_EQ(Focus(), c.focusAfter) << c.what;
            EXPECT_EQ(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)), c.consumed) << c.what;
            EXPECT_EQ(Selection(), c.focusAfter == double(kFocusHand) ? 0 : -1) << c.what << ": the hand's selection";
            IO_Clear();
            IO_Update();
        }
    });
}

// The pointer over the row once it moved: it focuses the card under it; where the enlarged focused
// card overlaps its right neighbour the neighbour (the higher index) wins although the focused one
// is drawn on top; off every card it clears the row's focus, and leaves another element's alone.
TEST_F(OfferScreen, TheHoverTakesTheHigherIndexAndLetsGo)
{
    Guard([&] {
        OfferOf(8);
        const offer::Area area = AreaOf(8);
        for (int i = 0; i < 240; ++i) Draw();
        const offer::Pose rest2 = offer::Target(area, 8, 2, -1);
        PointAt(rest2.x + 20, rest2.y + 20);
        Draw();
        EXPECT_EQ(OfferSelection(), 2);
        EXPECT_EQ(Focus(), kFocusOffer);
        Quiet();
        for (int i = 0; i < 240; ++i) Draw();
        const offer::Pose big = PoseAt(2), next = PoseAt(3);
        ExpectPose(big, offer::Target(area, 8, 2, 2), "the focused card");
        const double overlapRight = big.x + hand::kCardW * big.scale;
        ASSERT_LT(next.x, overlapRight);
        PointAt((next.x + overlapRight) / 2, next.y + 40);
        Draw();
        EXPECT_EQ(OfferSelection(), 3) << "the overlap goes to the higher index";
        EXPECT_EQ(Focus(), kFocusOffer);
        PointAt(100, 1400);
        Draw();
        EXPECT_EQ(OfferSelection(), -1);
        EXPECT_EQ(Focus(), kFocusNone);
        Planning_SetFocus(kFocusReroll);
        PointAt(110, 1400);
        Draw();
        EXPECT_EQ(Focus(), kFocusReroll);
    });
}

// The first planning of a time line, in the room's own frames: the tutorial holds the popup slot,
// so the offer (the cards attribute + 1) waits in the offer sub-stage however long it lasts; once
// its button is released after the lock, the offer goes to the hand by itself (no reroll or ban
// left) and the placing sub-stage begins with the hand focused at its first card.
TEST_F(OfferScreen, AfterTheTutorialTheOfferGoesToTheHand)
{
    Guard([&] {
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        EnterPlanningRoom();
        const int32_t tutorial = First(objects::obj_tutorial_planejamento_inicio);
        const RValue offer = game::GetGlobalAt(game::cartas_ofertadas_no_planejamento, 0);
        const int32_t n = game::LengthOf(offer);
        EXPECT_GE(n, 1);
        std::vector<double> offered;
        for (int32_t i = 0; i < n; ++i) offered.push_back(game::Real(game::ElementOf(offer, i)));
        RunFrames(130);
        EXPECT_TRUE(Exists(tutorial));
        EXPECT_EQ(Planning_SubStage(), 0);
        EXPECT_EQ(Focus(), kTutorialId);
        EXPECT_EQ(game::LengthOf(game::GetGlobalAt(game::cartas_em_maos, 0)), 0);
        IO_OnKeyDown(Key(kConfirm));
        RunFrames(1);
        IO_OnKeyUp(Key(kConfirm));
        RunFrames(1);
        EXPECT_FALSE(Exists(tutorial));
        RunFrames(4);
        EXPECT_EQ(Planning_SubStage(), 1);
        EXPECT_EQ(game::LengthOf(game::GetGlobalAt(game::cartas_ofertadas_no_planejamento, 0)), 0);
        const RValue hand = game::GetGlobalAt(game::cartas_em_maos, 0);
        std::vector<double> held;
        for (int32_t i = 0; i < game::LengthOf(hand); ++i) held.push_back(game::Real(game::ElementOf(hand, i)));
        std::sort(held.begin(), held.end());
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(held, offered);
        EXPECT_EQ(Focus(), kFocusHand);
        EXPECT_EQ(Selection(), 0);
    });
}

}  // namespace hand_test

namespace hand_test {

game::Variable ht_ativar("ativar_carta");

// What each card's activation saw: the card, its period and the player's points at that moment.
struct Activation {
    double card;
    std::string period;
    double points;
    bool operator==(const Activation&) const = default;
};
std::vector<Activation> g_activations;
RValue& RecordActivation(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    g_activations.push_back({game::GetReal(self, ht_id), game::Text(game::Param(argc, args, 1)),
                             game::Real(game::GetGlobalAt(ht_pontos, 0))});
    RValue_SetUndefined(&result);
    return result;
}

// The pair is paid for once, before either card acts, and the day card acts before the night card,
// each with its own period.
TEST_F(HandScreen, OnePaymentThenTheDayCardBeforeTheNightCard)
{
    Guard([&] {
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        const double day = Card(1), night = Card(5);
        for (double card : {day, night}) game::SetOn(int32_t(card), ht_ativar, game::Method(&RecordActivation, Instance_FindById(int32_t(card))));
        game::SetOn(SlotOf(v_slot_carta_dia), ht_carta_encaixada, day);
        game::SetOn(SlotOf(v_slot_carta_noite), ht_carta_encaixada, night);
        const auto price = [](double card) { return game::Real(Member(int32_t(card), ht_requer_mana)); };
        const double cost = price(day) + price(night);
        ASSERT_GT(cost, 0);
        game::SetGlobalAt(ht_pontos, 0, cost + 7);
        g_activations.clear();
        Member(First(kActivateButton), ht_acao);
        EXPECT_EQ(g_activations, (std::vector<Activation>{{day, "Dia", 7}, {night, "Noite", 7}}));
        EXPECT_EQ(game::Real(game::GetGlobalAt(ht_pontos, 0)), 7);
        for (const game::OwnVariable* slot : {&v_slot_carta_dia, &v_slot_carta_noite}) game::SetOn(SlotOf(*slot), ht_carta_encaixada, kNoone);
        for (double card : {day, night}) Call(ht_instance_destroy, {card});
    });
}

}  // namespace hand_test

namespace hand_test {

game::Builtin ht_layer_fx_is_enabled("layer_fx_is_enabled"), ht_layer_get_fx("layer_get_fx"), ht_fx_get_parameter("fx_get_parameter");

// In the room's own frames the blur layer's filter runs only while its radius can show: a popup
// switches it on at once, and once the popup closed and the radius eased under a 256th of a pixel
// it stays off frame after frame (the layer's full-screen pass left out), while the controller's
// blur amount keeps its exact ease.
TEST_F(HandScreen, TheBlurPassRunsOnlyWhileItCanShow)
{
    Guard([&] {
        const auto enabled = [&] { return game::Truthy(Call(ht_layer_fx_is_enabled, {"Blur_UI"})); };
        const auto desfoque = [&] { return game::GetRealOn(Controller(), v_desfoque); };
        RunFrames(2);
        EXPECT_FALSE(enabled()) << "no popup";
        game::SetOn(Controller(), v_em_popup_de, double(First(kTwoStep)));
        RunFrames(1);
        EXPECT_TRUE(enabled()) << "a popup opened";
        EXPECT_NEAR(game::Real(Call(ht_fx_get_parameter, {Call(ht_layer_get_fx, {"Blur_UI"}), "g_Radius"})), desfoque(), 1e-6);
        RunFrames(60);
        game::SetOn(Controller(), v_em_popup_de, kNoone);
        RunFrames(60);
        EXPECT_TRUE(enabled()) << "easing out, radius " << desfoque();
        RunFrames(40);
        EXPECT_GT(desfoque(), 0);
        EXPECT_LT(desfoque(), 1.0 / 256);
        EXPECT_FALSE(enabled()) << "radius " << desfoque();
        RunFrames(3);
        EXPECT_FALSE(enabled()) << "kept off";
    });
}

}  // namespace hand_test

namespace hand_test {

game::Variable ht_off_x("carta_selecionada_drag_offset_x"), ht_off_y("carta_selecionada_drag_offset_y");
game::Variable ht_y_final("carta_selecionada_drag_y_final"), ht_a_final("carta_selecionada_drag_a_final");

// A new hand instance starts afresh whatever the last one left: no card placed or dragged, the
// drag target at rest, every player's selection cleared and every card marked as never drawn (so
// each enters the row from below its middle again).
TEST_F(HandScreen, ANewHandStartsAfresh)
{
    Guard([&] {
        const RValue held = HandOf({0, 1});
        const double card = game::Real(game::ElementOf(held, 0));
        for (const game::OwnVariable* v : {&v_draw_x, &v_draw_y, &v_draw_scale, &v_draw_rot}) game::SetOn(int32_t(card), *v, 7);
        for (int32_t p = 0; p < 4; ++p) game::SetGlobalAt(game::cartas_em_maos_selecionada, p, 1);
        const double hand =
            game::Real(Call(ht_instance_create_layer, {0, 0, "UI_Plano_2", int(objects::obj_planejamento_mao_cartas)}));
        const int32_t h = int32_t(hand);
        for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(game::Real(game::GetGlobalAt(game::cartas_em_maos_selecionada, p)), -1) << p;
        for (const game::OwnVariable* v : {&v_draw_x, &v_draw_y, &v_draw_scale, &v_draw_rot})
            EXPECT_EQ(game::GetRealOn(int32_t(card), *v), -1);
        EXPECT_EQ(game::GetRealOn(h, v_botao_id), kFocusHand);
        for (const game::Variable* lists : {&ht_draw_position, &ht_encaixadas}) {
            const RValue all = game::GetOn(h, *lists);
            ASSERT_EQ(game::LengthOf(all), 4);
            for (int32_t p = 0; p < 4; ++p) {
                const RValue one = game::ElementOf(all, p);
                EXPECT_EQ(RValue_Kind(&one), VALUE_ARRAY) << p;
                EXPECT_EQ(game::LengthOf(one), 0) << p;
            }
            // One list per player, not one list shared four times.
            EXPECT_FALSE(game::ElementOf(all, 0).arr == game::ElementOf(all, 1).arr);
        }
        EXPECT_EQ(game::GetRealOn(h, ht_dragging), 0);
        EXPECT_EQ(game::GetRealOn(h, ht_in_dragging), kNoone);
        for (const game::Variable* v : {&ht_off_x, &ht_off_y, &ht_x_final, &ht_y_final, &ht_a_final}) EXPECT_EQ(game::GetRealOn(h, *v), 0);
        EXPECT_EQ(game::GetRealOn(h, ht_s_final), 0.7);
        Call(ht_instance_destroy, {hand});
    });
}

// The hand's band from the view: 270 inside its left edge but never left of 310, 490 above its
// bottom but never below 1950, ending 1450 inside its right edge and at most 1600 wide; a view too
// narrow for it gives a negative width, which the row takes as it is. Five cards keep the band
// (no small-hand narrowing), and a step long enough to cover the whole way puts the first card at
// the band's left, the last at its right, both 50 below its top line.
TEST_F(HandScreen, TheHandsBandFollowsTheView)
{
    struct View {
        double camX, camY, xMeio, yMeio;
        double x, y, w;
    };
    const View views[] = {
        {1280, 720, 1280, 720, 310, 950, 800},                // the room's own view
        {2280, 720, 1280, 720, 1270, 950, 840},               // scrolled right: 270 inside its left edge
        {1280, 1720, 1280, 720, 310, 1950, 800},              // its bottom at 2440: the lowest line
        {1280, 2000, 1280, 720, 310, 1950, 800},              // lower still
        {3000, 720, 3000, 720, 310, 950, 1600},               // a wide view: at most 1600
        {800, 720, 800, 720, 310, 950, 1600 - 310 - 1450},    // a narrow one: a negative width
    };
    Guard([&] {
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        g_allowed = {0, 1, 2, 3, 4};
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        HandOf({0, 1, 2, 3, 4});
        Planning_SetFocus(kFocusNone);
        game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, -1);
        const RValue step = game::GetGlobal(game::delta_time_corrigido);
        game::SetGlobal(game::delta_time_corrigido, 1e9);
        for (const View& v : views) {
            game::SetGlobal(game::cam_x, v.camX);
            game::SetGlobal(game::cam_y, v.camY);
            game::SetGlobal(game::xMEIO, v.xMeio);
            game::SetGlobal(game::yMEIO, v.yMeio);
            Quiet();
            Run(Hand(), &game::obj_planejamento_mao_cartas_draw);
            const RValue entries = game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0);
            const auto pose = [&](int32_t i, int32_t e) { return game::Real(game::ElementOf(game::ElementOf(entries, i), e)); };
            EXPECT_NEAR(pose(0, 1), v.x, 1e-6) << v.camX << "," << v.camY;
            EXPECT_NEAR(pose(4, 1), v.x + v.w, 1e-6) << v.camX << "," << v.camY;
            EXPECT_NEAR(pose(0, 2), v.y + 50, 1e-6) << v.camX << "," << v.camY;
        }
        game::SetGlobal(game::cam_x, 1280);
        game::SetGlobal(game::cam_y, 720);
        game::SetGlobal(game::xMEIO, 1280);
        game::SetGlobal(game::yMEIO, 720);
        game::SetGlobal(game::delta_time_corrigido, step);
    });
}

// A row with every card placed draws nothing and takes no command; the pointer selects in a pause
// too (only the commands wait for it); the card shown in the two-step choice keeps its place in
// the row, the others do not close up, but the hand does not draw it (its last drawn pose stays).
TEST_F(HandScreen, WhatTheRowIgnoresAndTheCardItLeavesToThePopup)
{
    Guard([&] {
        game::SetOn(First(kManager), ht_pode, game::Method(&AllowedTypes));
        g_allowed = {0, 1, 2, 3, 4};
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        const auto draw = [&] { Run(Hand(), &game::obj_planejamento_mao_cartas_draw); };
        const RValue two = HandOf({0, 1});
        RValue placed = Call(ht_array_create, {0});
        for (int32_t i = 0; i < 2; ++i) game::SetElement(placed, i, game::ElementOf(two, i));
        const RValue lists = game::GetOn(Hand(), ht_encaixadas);
        game::StoreElement(lists, 0, placed);
        Planning_SetFocus(kFocusNone);
        game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, -1);
        Quiet();
        PressCommands({kLeft});
        draw();
        EXPECT_EQ(Focus(), kFocusNone);
        EXPECT_FALSE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)));
        EXPECT_EQ(game::LengthOf(game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0)), 0);
        IO_Clear();
        IO_Update();
        game::StoreElement(lists, 0, Call(ht_array_create, {0}));

        HandOf({0, 1, 2, 3, 4});
        game::SetGlobal(game::in_pause_any, true);
        PointAt(kHandX + kHandW / 2, kHandY + 100);
        draw();
        game::SetGlobal(game::in_pause_any, false);
        EXPECT_EQ(Selection(), 2) << "paused";
        EXPECT_EQ(Focus(), kFocusHand) << "paused";

        const RValue three = HandOf({0, 1, 2});
        const double shown = game::Real(game::ElementOf(three, 1));
        game::SetOn(kTwoStep, v_carta_pre_selecionada, shown);
        Planning_SetFocus(kFocusNone);
        Quiet();
        draw();
        game::SetOn(int32_t(shown), v_draw_x, 1234);
        draw();
        EXPECT_EQ(game::GetRealOn(int32_t(shown), v_draw_x), 1234);
        const RValue entries = game::ElementOf(game::GetOn(Hand(), ht_draw_position), 0);
        ASSERT_EQ(game::LengthOf(entries), 3);
        for (int32_t i : {0, 2}) {
            const int32_t card = int32_t(game::Real(game::ElementOf(three, i)));
            EXPECT_EQ(game::GetRealOn(card, v_draw_x), game::Real(game::ElementOf(game::ElementOf(entries, i), 1))) << i;
        }
        // The others keep the spacing of three cards: the last one's target is the band's right end.
        const hand::Band band = hand::SmallHand(3, kHandX, kHandW);
        const RValue step = game::GetGlobal(game::delta_time_corrigido);
        game::SetGlobal(game::delta_time_corrigido, 1e9);
        draw();
        game::SetGlobal(game::delta_time_corrigido, step);
        EXPECT_NEAR(game::Real(game::ElementOf(game::ElementOf(entries, 2), 1)), band.x + band.w, 1e-6);
        game::SetOn(kTwoStep, v_carta_pre_selecionada, kNoone);
    });
}

// A pause takes the focus from the open panel's button (the input marked used); once it is over,
// any of right, left, up, down, previous and next brings the focus back. A confirm pressed while
// the button is still locked and released after the lock closes the panel.
TEST_F(HandScreen, TutorialAfterAPauseAndAConfirmHeldThroughTheLock)
{
    Guard([&] {
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        const double tutorial =
            game::Real(Call(ht_instance_create_layer, {1590, 1250, "UI_Plano_2", int(objects::obj_tutorial_planejamento_inicio)}));
        const int32_t id = int32_t(tutorial);
        const auto step = [&] { Run(id, &game::obj_tutorial_planejamento_inicio_step); };
        game::SetOn(id, ht_timer, 1);
        Quiet();
        step();
        ASSERT_EQ(Focus(), kTutorialId);
        game::SetGlobal(game::in_pause_any, true);
        step();
        EXPECT_EQ(Focus(), kFocusNone);
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)));
        game::SetGlobal(game::in_pause_any, false);
        step();
        EXPECT_EQ(Focus(), kFocusNone) << "nothing pressed";
        for (int c : {kRight, kLeft, kUp, kDown, kPrevious, kNext}) {
            Planning_SetFocus(kFocusNone);
            PressCommands({c});
            step();
            EXPECT_EQ(Focus(), kTutorialId) << "command " << c;
            IO_Clear();
            IO_Update();
        }
        // The lock's last step: the confirm goes down in it, comes up two steps later.
        game::SetOn(id, ht_timer, 10000);
        KeyDown(kConfirm);
        step();
        EXPECT_EQ(Focus(), kTutorialId);
        Settle();
        step();
        EXPECT_TRUE(Exists(tutorial)) << "still held";
        KeyUp(kConfirm);
        step();
        EXPECT_FALSE(Exists(tutorial));
        EXPECT_EQ(Focus(), kFocusAccept);
    });
}

}  // namespace hand_test
