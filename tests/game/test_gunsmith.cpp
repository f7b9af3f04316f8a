// The gunsmith's screen on the stand-in data file: its layout rules (grid, class chips, the slot's
// description scale) and its elements' input, driven by keys and the pointer as the host gives them
// and read back through the controller (focus, page), the slots, the switch and the weapon list.
// Each test enters the screen's room afresh, with AR000 to AR003 unlocked for player 0, who plays
// with the whole keyboard and the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/camp/Gunsmith.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NotedDraws.h"

namespace gunsmith_test {

namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin gs_array_create("array_create"), gs_instance_create_depth("instance_create_depth");
game::Variable gs_id("id"), gs_x("x"), gs_y("y"), gs_room("room"), gs_mouse_x("mouse_x"), gs_mouse_y("mouse_y");
game::Variable gs_image_xscale("image_xscale"), gs_botao_selecionado("botao_selecionado");
game::Variable gs_segunda_tela_aberta("segunda_tela_aberta"), gs_mouse_x_prev("mouse_x_prev"), gs_mouse_y_prev("mouse_y_prev");
game::Variable gs_arma_selecionada("arma_selecionada"), gs_array_armas("array_armas"), gs_scroll_y_max("scroll_y_max");
game::Variable gs_y_scroll("y_scroll"), gs_class("class"), gs_spr_arma_noite("spr_arma_noite"), gs_botao_id("botao_id");
game::Variable gs_image_index("image_index"), gs_scroll_drag_ativo("scroll_drag_ativo"), gs_txt_id_titulo("txt_id_titulo");
game::Global gs_ram_texture_size("ram_texture_size");

constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kNext = 7, kPrevious = 8;
constexpr double kStep = 16667;  // microseconds

using Unit = void (*)(CInstance*, CInstance*);

class Gunsmith : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
    }
    void SetUp() override
    {
        game::SetGlobal(game::delta_time_corrigido, kStep);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(gs_ram_texture_size, 1);
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(game::arma_inicial_animal, Call(gs_array_create, {4, "AR001"}));
        game::SetGlobal(game::arma_inicial_humano, Call(gs_array_create, {4, "AR000"}));
        RValue unlocked = Call(gs_array_create, {0});
        for (int w = 0; w < 4; ++w) game::SetElement(unlocked, w, w);
        game::SetGlobal(game::armeira_armas_desbloqueadas, unlocked);
        Fn(&game::input_player_set, {0, 10});
        IO_Clear();
        IO_Update();
        GotoRoom(rooms::rm_tela_armeira);
        Quiet();
    }
    void TearDown() override { IO_Clear(); }

    static int32_t First(int32_t object) { return int32_t(game::Real(game::GetOn(object, gs_id))); }
    static int32_t Controller() { return First(objects::obj_armeira_controle); }
    static double Focus() { return game::GetRealOn(Controller(), gs_botao_selecionado); }
    static double Page() { return game::GetRealOn(Controller(), gs_segunda_tela_aberta); }
    static void SetFocus(double id) { game::SetOn(Controller(), gs_botao_selecionado, id); }
    static void SetPage(double page) { game::SetOn(Controller(), gs_segunda_tela_aberta, page); }
    static bool Consumed() { return game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)); }
    // The instance of `object` whose botao_id is `id` (the flags and the slots come in pairs).
    static int32_t ById(int32_t object, double id)
    {
        int32_t found = -1;
        game::With(Self(), nullptr, object, [&](CInstance* s, CInstance*) {
            if (game::Real(game::Get(s, gs_botao_id)) == id) found = int32_t(game::Real(game::Get(s, gs_id)));
        });
        return found;
    }
    static void Run(int32_t id, Unit unit)
    {
        CInstance* inst = Instance_FindById(id);
        ASSERT_NE(inst, nullptr);
        unit(inst, inst);
    }
    // A new step: no input claimed yet, and the pointer where the controller last saw it.
    static void Quiet()
    {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::SetOn(Controller(), gs_mouse_x_prev, game::GetBuiltinGlobal(gs_mouse_x));
        game::SetOn(Controller(), gs_mouse_y_prev, game::GetBuiltinGlobal(gs_mouse_y));
    }
    // Commands pressed in this step (their keys on the whole keyboard); the next update lifts them.
    static void Press(std::initializer_list<int> commands)
    {
        Quiet();
        PressCommands(commands);
    }
    // The pointer moved to a room position (the window shows the view at a quarter of its size).
    static void PointAt(double x, double y)
    {
        Quiet();
        const double scale = WindowScale();
        IO_OnMouseMove(int32_t(std::lround(x / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
    }
    static void Button(bool down)
    {
        Quiet();
        down ? IO_OnMouseDown(1) : IO_OnMouseUp(1);
        IO_Update();
    }
    static double WindowScale()
    {
        IO_OnMouseMove(100, 100);
        IO_Update();
        return game::Real(game::GetBuiltinGlobal(gs_mouse_x)) / 100;
    }
    static void Flags()
    {
        Run(ById(objects::obj_armeira_bandeiras, 2), &game::obj_armeira_bandeiras_step);
        Run(ById(objects::obj_armeira_bandeiras, 3), &game::obj_armeira_bandeiras_step);
    }
    static void Close() { Run(First(objects::obj_armeira_fechar), &game::obj_armeira_fechar_step); }
    static void Switch() { Run(First(objects::obj_armeira_switch), &game::obj_armeira_switch_step); }
    static void List() { Run(First(objects::obj_armeira_controle_armas), &game::obj_armeira_controle_armas_draw); }
};

// ---- layout rules ----

// Columns of 600 over the list area with the rest split as the margin: a 2560-wide view leaves
// 1830 units (three columns, margin 15); a view narrower than one cell still gives one column.
TEST(GunsmithLayout, GridChipsAndDescriptionScale)
{
    const struct {
        double width;
        int columns;
        double margin;
    } grids[] = {{1830, 3, 15}, {600, 1, 0}, {1199, 1, 299.5}, {600 * 4, 4, 0}, {270, 1, 135}};
    for (const auto& g : grids) {
        const game::GunsmithGrid got = game::Gunsmith_Grid(g.width);
        EXPECT_EQ(got.columns, g.columns) << g.width;
        EXPECT_DOUBLE_EQ(got.margin, g.margin) << g.width;
    }
    // The counting pass leaves a crossing chip on its row; the drawing pass opens a row before it.
    const struct {
        std::vector<double> advances;
        double h;
        std::vector<double> rowY, runX;
    } chips[] = {
        {{400}, 63, {0}, {0}},                            // one wide chip: drawn one row down, at 0
        {{200, 200, 200}, 63, {-63, 0, 63}, {0, 0, 0}},   // three rows drawn, two counted
        {{150, 200}, 0, {0, 0}, {0, 150}},                // exactly 350 stays on one row
        {{}, 0, {}, {}},
    };
    for (const auto& c : chips) {
        const game::GunsmithChips got = game::Gunsmith_ChipLayout(c.advances, 350);
        EXPECT_DOUBLE_EQ(got.h, c.h);
        EXPECT_EQ(got.rowY, c.rowY);
        EXPECT_EQ(got.runX, c.runX);
    }
    // The description shrinks while its wrapped height is 160 units or more on screen; 0.1 is the
    // floor, taken without a test.
    EXPECT_DOUBLE_EQ(game::Gunsmith_DescriptionScale([](double) { return 100.0; }), 0.22);
    EXPECT_DOUBLE_EQ(game::Gunsmith_DescriptionScale([](double) { return 1e9; }), 0.1);
    // Tall until the scale reaches 0.18 (a height of 160 / 0.18 units there is still too tall).
    EXPECT_DOUBLE_EQ(game::Gunsmith_DescriptionScale([](double d) { return d > 0.175 ? 160 / d : 10.0; }), 0.17);
}

// ---- the close button ----

TEST_F(Gunsmith, CloseButtonPagesFocusAndLeaving)
{
    // Confirm on the second page returns to the first and keeps the focus; the second leaves.
    SetPage(2);
    SetFocus(1);
    Press({kConfirm});
    Close();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Focus(), 1);
    EXPECT_TRUE(Consumed());
    // Up consumes the input and changes nothing.
    Press({kUp});
    Close();
    EXPECT_EQ(Focus(), 1);
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(Consumed());
    // A step whose input an earlier element took runs none of the rules.
    Press({kConfirm});
    game::SetGlobal(game::ui_clicou_nesse_step, true);
    Close();
    EXPECT_EQ(Page(), 0);
    // Navigation: first page left or previous to the night flag, right, next or down to the day
    // flag; second page all to the switch.
    const struct {
        double page;
        int command;
        double focus;
    } moves[] = {{0, kLeft, 3}, {0, kPrevious, 3}, {0, kRight, 2}, {0, kNext, 2}, {0, kDown, 2},
                 {2, kLeft, 6}, {3, kRight, 6}, {2, kDown, 6}, {3, kPrevious, 6}};
    for (const auto& m : moves) {
        SetPage(m.page);
        SetFocus(1);
        Press({m.command});
        Close();
        EXPECT_EQ(Focus(), m.focus) << m.page << " " << m.command;
    }
    // The pointer moved onto the button focuses it; moved off, the focus goes with nothing else.
    const int32_t button = First(objects::obj_armeira_fechar);
    const double bx = game::GetRealOn(button, gs_x), by = game::GetRealOn(button, gs_y);
    EXPECT_DOUBLE_EQ(bx, 10);
    EXPECT_DOUBLE_EQ(by, 10);
    SetFocus(0);
    PointAt(bx + 100, by + 80);
    Close();
    EXPECT_EQ(Focus(), 1);
    PointAt(1200, 700);
    Close();
    EXPECT_EQ(Focus(), 0);
    EXPECT_TRUE(Consumed());
    // Confirm on the first page leaves for the camp.
    SetPage(0);
    SetFocus(1);
    Press({kConfirm});
    Close();
    Run_ApplyRoomChange();
    EXPECT_EQ(int32_t(game::Real(game::GetBuiltinGlobal(gs_room))), rooms::rm_acampamento);
}

// ---- the flags and the switch ----

TEST_F(Gunsmith, FlagsTakeTheFocusNavigateAndOpenOnARelease)
{
    // The first press from nothing selects the day flag and nothing else.
    for (int command : {kDown, kUp, kLeft, kRight, kConfirm, kPrevious, kNext}) {
        SetFocus(0);
        Press({command});
        Flags();
        EXPECT_EQ(Focus(), 2) << command;
        EXPECT_EQ(Page(), 0);
    }
    const struct {
        double from;
        int command;
        double to;
    } moves[] = {{2, kDown, 0}, {2, kUp, 1}, {2, kRight, 3}, {2, kNext, 3}, {2, kLeft, 1}, {2, kPrevious, 1},
                 {3, kDown, 0}, {3, kUp, 1}, {3, kRight, 1}, {3, kNext, 1}, {3, kLeft, 2}, {3, kPrevious, 2}};
    for (const auto& m : moves) {
        SetFocus(m.from);
        Press({m.command});
        Flags();
        EXPECT_EQ(Focus(), m.to) << m.from << " " << m.command;
    }
    // The day flag starts a fifth into its animation.
    EXPECT_DOUBLE_EQ(game::GetRealOn(ById(objects::obj_armeira_bandeiras, 2), gs_image_index), 1);
    // A click selects on the press and opens the day form's page on the release; the day slot
    // jumps above the room, the night slot stays parked.
    SetFocus(0);
    PointAt(431 + 400, 480 + 300);
    Button(true);
    Flags();
    EXPECT_EQ(Focus(), 2);
    EXPECT_EQ(Page(), 0);
    Button(false);
    Flags();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Focus(), 0);
    const int32_t day = ById(objects::obj_armeira_slots, 4), night = ById(objects::obj_armeira_slots, 5);
    EXPECT_DOUBLE_EQ(game::GetRealOn(day, gs_x), 150);
    EXPECT_DOUBLE_EQ(game::GetRealOn(day, gs_y), -2560);
    EXPECT_DOUBLE_EQ(game::GetRealOn(night, gs_x), -700);
    // On the second page the flags take no input.
    Press({kDown});
    Flags();
    EXPECT_EQ(Focus(), 0);
    EXPECT_FALSE(Consumed());
}

TEST_F(Gunsmith, SwitchTogglesHandsTheFocusOnAndShowsTheOtherForm)
{
    // On the first page the switch ignores everything.
    SetFocus(6);
    Press({kConfirm});
    Switch();
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(Consumed());
    // Activated, it toggles 2 <-> 3 and stays selected.
    SetPage(2);
    Press({kConfirm});
    Switch();
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(Focus(), 6);
    Press({kConfirm});
    Switch();
    EXPECT_EQ(Page(), 2);
    // With nothing selected next toggles; next and previous together toggle twice.
    SetFocus(0);
    Press({kNext});
    Switch();
    EXPECT_EQ(Page(), 3);
    Press({kNext, kPrevious});
    Switch();
    EXPECT_EQ(Page(), 3);
    // Right or next hands the focus to the list's first card.
    for (int command : {kRight, kNext}) {
        SetFocus(6);
        game::SetOn(First(objects::obj_armeira_controle_armas), gs_arma_selecionada, -1);
        Press({command});
        Switch();
        EXPECT_EQ(Focus(), 7);
        EXPECT_EQ(game::GetRealOn(First(objects::obj_armeira_controle_armas), gs_arma_selecionada), 0);
    }
    // With no cards the switch keeps the focus (no element of an empty list answers the keys).
    game::SetOn(First(objects::obj_armeira_controle_armas), gs_array_armas, Call(gs_array_create, {0}));
    SetFocus(6);
    Press({kRight});
    Switch();
    EXPECT_EQ(Focus(), 6);
    // The switch shows the night form's weapon (AR000's card picture); at texture size 0 its
    // scale is 1.8.
    const RValue pair = game::GetOn(First(objects::obj_armeira_switch), gs_spr_arma_noite);
    EXPECT_EQ(game::Real(game::ElementOf(pair, 1)), game::Real(game::ElementOf(Fn(&game::conteudo_armas_get_sprite_carta, {"AR000"}), 1)));
    EXPECT_FLOAT_EQ(game::GetRealOn(First(objects::obj_armeira_switch), gs_image_xscale), 0.9);
    game::SetGlobal(gs_ram_texture_size, 0);
    const int32_t small = int32_t(CallReal(gs_instance_create_depth, {0, 0, 0, int(objects::obj_armeira_switch)}));
    EXPECT_FLOAT_EQ(game::GetRealOn(small, gs_image_xscale), 1.8);
}

// ---- the slots ----

TEST_F(Gunsmith, SlotsOpenTheirOwnPageAndShowTheStartingWeapon)
{
    const int32_t day = ById(objects::obj_armeira_slots, 4), night = ById(objects::obj_armeira_slots, 5);
    ASSERT_GE(day, 0);
    ASSERT_GE(night, 0);
    // Parked left of the view, cam_y - 720 high.
    EXPECT_DOUBLE_EQ(game::GetRealOn(night, gs_x), -700);
    EXPECT_DOUBLE_EQ(game::GetRealOn(night, gs_y), 0);
    for (int32_t slot : {day, night}) game::CallFn(Instance_FindById(slot), nullptr, &game::armeira_slots_definir_dia, {3});
    EXPECT_EQ(Page(), 3);
    EXPECT_DOUBLE_EQ(game::GetRealOn(night, gs_y), -2560);
    EXPECT_DOUBLE_EQ(game::GetRealOn(day, gs_y), 0);
    // Each slot shows its form's starting weapon: AR001 (two classes) by day, AR000 by night.
    EXPECT_EQ(game::LengthOf(game::GetOn(day, gs_class)), 2);
    // Drawn, the night slot eases down toward the view's top and the day slot away to the left.
    Run(night, &game::obj_armeira_slots_draw);
    Run(day, &game::obj_armeira_slots_draw);
    EXPECT_GT(game::GetRealOn(night, gs_y), -2560);
    EXPECT_LT(game::GetRealOn(night, gs_y), 0);
    EXPECT_DOUBLE_EQ(game::GetRealOn(night, gs_x), 150);
}

// A chip's label is the text of "TXT_CLASSE_" followed by the class name in its text form, as
// string() writes it: a name that is a number measures as its digits do, one left undefined as
// "undefined" (the text of a number is no empty name).
TEST_F(Gunsmith, ChipLabelsTakeTheNamesTextForm)
{
    CInstance* slot = Instance_FindById(ById(objects::obj_armeira_slots, 4));
    ASSERT_NE(slot, nullptr);
    const auto advance = [&](const Arg& name) {
        return game::Real(game::CallFn(slot, nullptr, &game::armeira_arma_draw_class, {name, 0, 0, true}));
    };
    EXPECT_EQ(advance(7), advance("7"));
    EXPECT_EQ(advance(RValue()), advance("undefined"));
    EXPECT_GT(advance(7), advance(""));
}

// ---- the weapon list ----

TEST_F(Gunsmith, ListNavigatesEquipsAndSaves)
{
    const int32_t list = First(objects::obj_armeira_controle_armas);
    ASSERT_EQ(game::LengthOf(game::GetOn(list, gs_array_armas)), 4);
    SetPage(3);
    game::SetOn(list, gs_y, 0);
    const auto at = [&](double index, std::initializer_list<int> commands) {
        SetFocus(7);
        game::SetOn(list, gs_arma_selecionada, index);
        Press(commands);
        List();
    };
    // Three columns: up from the first row and left from the first column go to the close button.
    for (double first : {0.0, 1.0, 2.0}) {
        at(first, {kUp});
        EXPECT_EQ(Focus(), 1) << first;
        EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), -1);
    }
    at(3, {kLeft});
    EXPECT_EQ(Focus(), 1);
    // Down with no card below selects the last; right from the last stays.
    at(2, {kDown});
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 3);
    at(3, {kRight});
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 3);
    at(2, {kRight});
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 3);
    // Nothing focused: a direction gives the list its first card.
    SetFocus(0);
    Press({kDown});
    List();
    EXPECT_EQ(Focus(), 7);
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 0);
    // Equip on the night page writes only the night form's weapon and refreshes the slots.
    at(2, {kConfirm});
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, 0)), "AR002");
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_animal, 0)), "AR001");
    EXPECT_EQ(game::LengthOf(game::GetOn(ById(objects::obj_armeira_slots, 5), gs_class)), 2);  // AR002: Fogo, Gente
    // On the first page an equip stores nothing but still takes the input.
    SetPage(0);
    at(3, {kConfirm});
    EXPECT_TRUE(Consumed());
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, 0)), "AR002");
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_animal, 0)), "AR001");
    // The last row's offset bounds the scroll: two rows of 1280, so 1280 - 1440 + 1400.
    EXPECT_DOUBLE_EQ(game::GetRealOn(list, gs_scroll_y_max), 1240);
}

TEST_F(Gunsmith, ListPointerHoverAndAnEmptyList)
{
    const int32_t list = First(objects::obj_armeira_controle_armas);
    SetPage(2);
    game::SetOn(list, gs_y, 0);
    game::SetOn(list, gs_y_scroll, 60);
    // The second card's cell starts at (745 + 600, -60): hovering it selects it and focuses the list.
    PointAt(1345 + 300, -60 + 600);
    List();
    EXPECT_EQ(Focus(), 7);
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 1);
    // The first card hovered, a press and a release over its equip button equip AR000 for the
    // open (day) form; the drag the press began ends with the release.
    PointAt(745 + 300, -60 + 600);
    List();
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 0);
    PointAt(745 + 200, -60 + 1100);
    List();
    Button(true);
    List();
    Button(false);
    List();
    EXPECT_FALSE(game::Truthy(game::GetOn(list, gs_scroll_drag_ativo)));
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_animal, 0)), "AR000");
    EXPECT_STREQ(game::Text(game::GetGlobalAt(game::arma_inicial_humano, 0)), "AR000");
    // Off the card, the focus and the selection go.
    PointAt(200, 1300);
    List();
    EXPECT_EQ(Focus(), 0);
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), -1);
    // An empty unlocked list makes no cards and keeps the scroll bound at 1000.
    game::SetGlobal(game::armeira_armas_desbloqueadas, Call(gs_array_create, {0}));
    const int32_t empty = int32_t(CallReal(gs_instance_create_depth, {0, 0, 0, int(objects::obj_armeira_controle_armas)}));
    Run(empty, &game::obj_armeira_controle_armas_draw);
    EXPECT_EQ(game::LengthOf(game::GetOn(empty, gs_array_armas)), 0);
    EXPECT_DOUBLE_EQ(game::GetRealOn(empty, gs_scroll_y_max), 1000);
}

// The list's slide and scroll: on the first page it eases down out of view and its offset back to
// the smallest (with the easing's default time) and drops a drag; on a form's page a wheel step
// is 50, held to the last row's bound; a keyboard selection on the second row pulls the offset
// toward that row's bound plus 120 in the same frame, one on the first row toward the smallest
// offset from the next frame on (the first card is laid out before the second moves the selection).
TEST_F(Gunsmith, ListSlidesScrollsAndFollowsTheSelection)
{
    const int32_t list = First(objects::obj_armeira_controle_armas);
    const auto ease = [](double from, double to, double t) { return from + (to - from) * (1 - std::pow(0.001, 0.016667 / t)); };
    const auto scroll = [&] { return game::GetRealOn(list, gs_y_scroll); };
    SetPage(0);
    game::SetOn(list, gs_y, 1440);
    game::SetOn(list, gs_y_scroll, 500);
    game::SetOn(list, gs_scroll_drag_ativo, true);
    List();
    EXPECT_NEAR(game::GetRealOn(list, gs_y), ease(1440, 2560, 1), 1e-3);  // kept in single precision
    EXPECT_NEAR(scroll(), ease(500, 60, 0.5), 1e-9);
    EXPECT_FALSE(game::Truthy(game::GetOn(list, gs_scroll_drag_ativo)));

    SetPage(2);
    game::SetOn(list, gs_y, 0);
    game::SetOn(list, gs_y_scroll, 60);
    PointAt(1360, 500);  // between two columns: over no card
    List();
    ASSERT_DOUBLE_EQ(game::GetRealOn(list, gs_scroll_y_max), 1240);
    for (auto [from, expected] : {std::pair{60.0, 110.0}, {1230.0, 1240.0}}) {
        game::SetOn(list, gs_y_scroll, from);
        Quiet();
        IO_OnWheelDown();
        IO_Update();
        List();
        EXPECT_DOUBLE_EQ(scroll(), expected) << from;
    }
    IO_Clear();
    IO_Update();

    // Right from card 2 selects card 3, on the second row, in the same frame as the pull.
    game::SetOn(list, gs_y_scroll, 60);
    SetFocus(7);
    game::SetOn(list, gs_arma_selecionada, 2);
    Press({kRight});
    List();
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 3);
    EXPECT_NEAR(scroll(), ease(60, 1240 + 120, 0.5), 1e-9);
    game::SetOn(list, gs_y_scroll, 500);
    game::SetOn(list, gs_arma_selecionada, 1);
    Press({kLeft});
    List();
    EXPECT_EQ(game::GetRealOn(list, gs_arma_selecionada), 0);
    EXPECT_DOUBLE_EQ(scroll(), 500) << "card 0 was laid out before card 1 moved the selection";
    IO_Clear();
    IO_Update();
    Quiet();
    List();
    EXPECT_NEAR(scroll(), ease(500, 60, 0.5), 1e-9);
}

// A card as the list draws it: every card its face, weapon picture and title; the selected one also
// the equip button (frame 12) and its label, the others none; at either texture size the
// half-resolution art is drawn at twice the scale.
TEST_F(Gunsmith, ListDrawsTheSelectedCardsEquipButton)
{
    const int32_t list = First(objects::obj_armeira_controle_armas);
    SetPage(2);
    game::SetOn(list, gs_y, 0);
    game::SetOn(list, gs_y_scroll, 60);
    const std::string equip = game::Text(Fn(&game::txt, {"ARMEIRA_EQUIPAR_ARMA"}));
    for (int size : {1, 0}) {
        game::SetGlobal(gs_ram_texture_size, size);
        const double s = size == 0 ? 2 : 1;
        SetFocus(7);
        game::SetOn(list, gs_arma_selecionada, 1);
        Quiet();
        NotedDraws draws;
        List();
        for (int card = 0; card < 3; ++card) {
            const double cx = 745 + 600 * card, cy = -60;
            const bool selected = card == 1;
            const std::vector<NotedDraw> face = NotedDraws::At(NotedDraws::kSprite, cx, cy);
            if (!selected) {  // the selected face goes through the outlined draw
                ASSERT_EQ(face.size(), 1u) << card;
                EXPECT_EQ(face[0].n[0], size == 0 ? 194 : 195);
                EXPECT_DOUBLE_EQ(face[0].n[4], 0.9 * s);
            }
            const std::vector<NotedDraw> picture = NotedDraws::At(NotedDraws::kSprite, cx + 85, cy + 175);
            ASSERT_EQ(picture.size(), 1u) << card;
            EXPECT_DOUBLE_EQ(picture[0].n[4], 0.75 * s);
            EXPECT_NE(NotedDraws::At(NotedDraws::kText, cx + 280, cy + 999).size(), 0u) << card;
            const std::vector<NotedDraw> button = NotedDraws::At(NotedDraws::kSprite, cx + 40, cy + 1040);
            ASSERT_EQ(button.size(), selected ? 1u : 0u) << card;
            const std::vector<NotedDraw> label = NotedDraws::At(NotedDraws::kText, cx + 260, cy + 1155);
            ASSERT_EQ(label.size(), selected ? 1u : 0u) << card;
            if (!selected) continue;
            EXPECT_EQ(button[0].n[0], size == 0 ? 184 : 185);
            EXPECT_EQ(button[0].n[1], 12);
            EXPECT_DOUBLE_EQ(button[0].n[4], 0.9 * s);
            EXPECT_EQ(label[0].text, equip);
        }
    }
}

// A slot as it draws itself at its place: the weapon's picture at (180, 350) from the anchor at
// 0.4 of the texture scale, its title centred at (300, 673); a weapon without classes draws no
// chip.
TEST_F(Gunsmith, SlotDrawsItsWeaponAtItsAnchor)
{
    const int32_t night = ById(objects::obj_armeira_slots, 5);
    SetPage(3);
    game::SetOn(night, gs_x, 150);  // at its place: the view's left edge + 150, cam_y - 720
    game::SetOn(night, gs_y, 0);
    game::SetOn(night, gs_class, Call(gs_array_create, {0}));
    for (int size : {1, 0}) {
        game::SetGlobal(gs_ram_texture_size, size);
        NotedDraws draws;
        Run(night, &game::obj_armeira_slots_draw);
        const double x = game::GetRealOn(night, gs_x), y = game::GetRealOn(night, gs_y);
        const std::vector<NotedDraw> picture = NotedDraws::At(NotedDraws::kSprite, x + 180, y + 350);
        ASSERT_EQ(picture.size(), 1u) << size;
        EXPECT_DOUBLE_EQ(picture[0].n[4], 0.4 * (size == 0 ? 2 : 1));
        const std::vector<NotedDraw> title = NotedDraws::At(NotedDraws::kText, x + 300, y + 673);
        ASSERT_EQ(title.size(), 1u) << size;
        EXPECT_EQ(title[0].text, std::string(game::Text(Fn(&game::txt, {game::GetOn(night, gs_txt_id_titulo)}))));
        for (const NotedDraw& d : NotedDraws::Drawn()) EXPECT_FALSE(d.kind == NotedDraws::kText && d.n[1] > y + 780) << "no chips";
    }
}

// The first page's offset: eased toward -2560 with a time of 2 while a list is open and back toward
// 0 with a time of 1, from wherever it stands; the preview and the flags add it to their home.
TEST_F(Gunsmith, PageOffsetCarriesTheFirstPage)
{
    const int32_t controller = Controller();
    const auto ease = [](double from, double to, double t) { return from + (to - from) * (1 - std::pow(0.001, 0.016667 / t)); };
    struct Case {
        double page, from, to;
    } cases[] = {{2, 0, ease(0, -2560, 2)}, {3, -1000, ease(-1000, -2560, 2)}, {0, -1000, ease(-1000, 0, 1)}};
    for (const Case& c : cases) {
        SetPage(c.page);
        game::SetOn(controller, gs_y, c.from);
        Run(controller, &game::obj_armeira_controle_end_step);
        EXPECT_NEAR(game::GetRealOn(controller, gs_y), c.to, 1e-3) << c.page << " " << c.from;  // kept in single precision
    }
    const double offset = game::GetRealOn(controller, gs_y);
    const int32_t preview = First(objects::obj_armeira_personagem), flag = ById(objects::obj_armeira_bandeiras, 3);
    Run(preview, &game::obj_armeira_personagem_draw);
    Run(flag, &game::obj_armeira_bandeiras_draw);
    EXPECT_NEAR(game::GetRealOn(preview, gs_y), 772 + offset, 1e-3);
    EXPECT_NEAR(game::GetRealOn(flag, gs_y), 480 + offset, 1e-3);
}

}  // namespace gunsmith_test
