// The planning screen on the stand-in data file: the card-type rules as tables, then the controller,
// the card slots, the two-step slot choice and the accept, back and return buttons in the planning
// room, driven by keys and the pointer as the host gives them and by running each element's event
// units, read back through the controller (focus, sub-stage, open popup, blur) and the elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"
#include "tests/game/PlanningFixture.h"

namespace planning_test {

namespace objects = game::objects;
namespace rooms = game::rooms;
using namespace game::planning;

game::Builtin pl_array_push("array_push"), pl_array_create("array_create"), pl_layer_get_fx("layer_get_fx"), pl_fx_get_parameter("fx_get_parameter");
game::Builtin pl_instance_destroy("instance_destroy"), pl_instance_number("instance_number"), pl_layer_get_name("layer_get_name"), pl_array_length("array_length");
game::Variable pl_id("id"), pl_x("x"), pl_y("y"), pl_mouse_x("mouse_x"), pl_mouse_y("mouse_y"), pl_layer("layer");
game::Variable pl_mouse_x_prev("mouse_x_prev"), pl_mouse_y_prev("mouse_y_prev"), pl_tipo("tipo_de_carta"), pl_alarm("alarm");
game::Variable pl_meu_slot_real("meu_slot_real"), pl_x_meio("x_meio"), pl_y_meio("y_meio"), pl_raio("raio");
game::Variable pl_x_encaixe("x_encaixe"), pl_y_encaixe("y_encaixe"), pl_borda("borda"), pl_onde("onde_esta_essa_carta");
game::Variable pl_bbox_left("bbox_left"), pl_bbox_top("bbox_top"), pl_bbox_right("bbox_right"), pl_bbox_bottom("bbox_bottom");
game::Variable pl_room_persistent("room_persistent"), pl_aparecer("aparecer"), pl_room_width("room_width");
game::OwnVariable pl_fundo_guardado("fundo_guardado");
game::Builtin pl_surface_exists("surface_exists"), pl_surface_free("surface_free");
game::Builtin pl_draw_set_colour("draw_set_colour"), pl_draw_set_alpha("draw_set_alpha"), pl_draw_get_colour("draw_get_colour");
game::Builtin pl_draw_get_alpha("draw_get_alpha");
game::Global pl_rerolls_count("rerolls_count"), pl_banidas_count("cartas_banidas_count");
game::Variable pl_acao_aceitar("acao_do_botao_planejamento_aceitar_cartas"), pl_acao_voltar("acao_do_botao_planejamento_voltar_a_peleja");

constexpr double kStep = 16667;  // microseconds

using Unit = void (*)(CInstance*, CInstance*);

// ---- rules ----

// The selected-card manager's table: what may still be picked by what the three slots hold (-1 an
// empty slot), in the order the list is built; the offer sub-stage allows everything.
TEST(PlanningRules, AllowedTypesFollowThePlacedCards)
{
    struct Case {
        double subStage, dia, noite, especial;
        std::vector<int32_t> types;
    };
    const std::vector<int32_t> all = {7, 6, 5, 0, 2, 1, 4, 3, 8}, bad = {7, 6, 5}, good = {0, 2, 1, 4, 3};
    const Case cases[] = {
        {0, 2, 5, 8, all},    {1, -1, -1, -1, all},  {1, 3, -1, -1, bad},   {1, 6, -1, -1, good},
        {1, -1, 0, -1, bad},  {1, -1, 7, -1, good},  {1, 1, 5, -1, {}},     {1, -1, -1, 8, {}},
        {1, 4, -1, 8, {}},    {1, 8, -1, -1, {}},    {1, -1, 8, -1, {}},    {1, 99, -1, -1, {}},
    };
    for (const Case& c : cases) {
        const TypeList got = Planning_AllowedTypes(c.subStage, c.dia, c.noite, c.especial);
        EXPECT_EQ(std::vector<int32_t>(got.types, got.types + got.n), c.types)
            << "sub-stage " << c.subStage << " day " << c.dia << " night " << c.noite << " special " << c.especial;
    }
}

// The special slot takes the special card only; the day and night slots the period cards 0-7. The
// popup gate blocks everyone but the popup's owner.
TEST(PlanningRules, SlotTypesAndPopupGate)
{
    for (double slot : {21.0, 22.0, 25.0, 26.0}) {
        for (int type = 0; type < 8; ++type) EXPECT_TRUE(Planning_TypeFitsSlot(type, slot)) << type << " in " << slot;
        EXPECT_FALSE(Planning_TypeFitsSlot(8, slot));
        EXPECT_FALSE(Planning_TypeFitsSlot(9, slot));
    }
    for (double slot : {23.0, 27.0}) {
        EXPECT_TRUE(Planning_TypeFitsSlot(8, slot));
        for (int type : {0, 4, 5, 7, 9}) EXPECT_FALSE(Planning_TypeFitsSlot(type, slot)) << type;
    }
    // The caller as any value: one left out (undefined) or a text is another instance, and no
    // popup blocks nobody.
    struct Gate {
        game::Arg owner, caller;
        bool blocks;
    };
    const RValue undefined;
    const Gate gates[] = {{kNoone, 100005, false},   {100005, 100005, false}, {100005, 100006, true}, {100005, kNoone, true},
                          {kNoone, undefined, false}, {kNoone, "abc", false},  {100005, undefined, true}, {100005, "abc", true}};
    for (const Gate& g : gates)
        EXPECT_EQ(Planning_Blocks(g.owner.v, g.caller.v), g.blocks)
            << "owner " << RValue_ToReal(&g.owner.v) << ", caller of kind " << RValue_Kind(&g.caller.v);
}

// ---- the planning room ----

class Planning : public PlanningRoomFixture {
protected:
    void SetUp() override
    {
        PreparePlanningGlobals();
        EnterPlanningRoom();
        Quiet();
    }

    static int32_t First(int32_t object) { return int32_t(game::Real(game::GetOn(object, pl_id))); }
    static int32_t Controller() { return First(kController); }
    static int32_t TwoStep() { return First(kTwoStep); }
    static double Focus() { return Planning_Focus(); }
    static bool Consumed() { return game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)); }
    static int32_t Slot(const game::OwnVariable& var) { return int32_t(game::GetRealOn(Controller(), var)); }
    static int32_t ById(int32_t object, double id)
    {
        int32_t found = -1;
        game::With(Self(), nullptr, object, [&](CInstance* s, CInstance*) {
            if (game::Real(game::Get(s, v_botao_id)) == id) found = int32_t(game::Real(game::Get(s, pl_id)));
        });
        return found;
    }
    static void Run(int32_t id, Unit unit)
    {
        CInstance* inst = Instance_FindById(id);
        ASSERT_NE(inst, nullptr);
        unit(inst, inst);
    }
    static RValue Member(int32_t id, const game::Variable& method)
    {
        RValue m = game::GetOn(id, method), out;
        CInstance* inst = Instance_FindById(id);
        VM_CallMethod(inst, inst, &out, 0, &m, nullptr);
        return out;
    }
    // The device copies of one frame run (the backdrop's kept copy shows as one more copy).
    static uint64_t FrameCopies()
    {
        auto* null = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
        if (null == nullptr) {
            ADD_FAILURE() << "the planning tests run on the null device";
            return 0;
        }
        const uint64_t before = null->Calls(EGpuCall::CopyTexture);
        RunFrames(1);
        return null->Calls(EGpuCall::CopyTexture) - before;
    }
    static void Quiet()
    {
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        game::SetOn(Controller(), pl_mouse_x_prev, game::GetBuiltinGlobal(pl_mouse_x));
        game::SetOn(Controller(), pl_mouse_y_prev, game::GetBuiltinGlobal(pl_mouse_y));
    }
    static void Press(std::initializer_list<int> commands)
    {
        Quiet();
        PressCommands(commands);
    }
    // Held down in one step, let go in the next (the step's click cleared between).
    static void Release(int command)
    {
        CommandKeys({command}, true);
        Quiet();
        CommandKeys({command}, false);
    }
    static double WindowScale()
    {
        IO_OnMouseMove(100, 100);
        IO_Update();
        return game::Real(game::GetBuiltinGlobal(pl_mouse_x)) / 100;
    }
    static void PointAt(double x, double y)
    {
        const double scale = WindowScale();
        IO_OnMouseMove(int32_t(std::lround(x / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
    }
    static void Button(bool down)
    {
        down ? IO_OnMouseDown(1) : IO_OnMouseUp(1);
        IO_Update();
    }
    // A card of player 0 of the given type (its content row's type overridden).
    static double Card(double type)
    {
        const double card = game::Real(Fn(&game::carta_criar_instancia, {"CA002", 0}));
        game::SetOn(int32_t(card), pl_tipo, type);
        return card;
    }
    static RValue Placed() { return game::ElementOf(game::GetOn(kHandObject, v_cartas_encaixadas), 0); }
    static void PreSelect(double card)
    {
        game::SetOn(TwoStep(), v_carta_pre_selecionada, card);
        game::SetOn(Controller(), v_em_popup_de, double(TwoStep()));
    }
    // Leaves the interacting player `rerolls` rerolls and `bans` bans by their used counts.
    static void Left(double rerolls, double bans)
    {
        const auto set = [](const game::Global& count, CompiledScriptFn available, double n) {
            game::SetGlobalAt(count, 0, game::Real(game::GetGlobalAt(count, 0)) + Real(available, {0}) - n);
        };
        set(pl_rerolls_count, &game::rerolls_disponiveis, rerolls);
        set(pl_banidas_count, &game::banimentos_disponiveis, bans);
    }
    static RValue Hand() { return game::GetGlobalAt(game::cartas_em_maos, 0); }
    static RValue Offer() { return game::GetGlobalAt(game::cartas_ofertadas_no_planejamento, 0); }
    static std::vector<double> TypesOf(const RValue& cards)
    {
        std::vector<double> out;
        for (int32_t i = 0; i < game::LengthOf(cards); ++i) out.push_back(game::GetRealOn(int32_t(game::Real(game::ElementOf(cards, i))), pl_tipo));
        return out;
    }
    // The mouse button pressed and released in one step, with the step's input still free.
    static void Click()
    {
        Button(true);
        Quiet();
        Button(false);
    }
};


// The controller's Create: the three real slots (21-23, pai the controller) before the manager,
// which holds them; the popup choices (25-27) each standing for the real slot of its period; the
// back button owned by the popup.
TEST_F(Planning, ControllerBuildsTheScreen)
{
    Guard([&] {
        const double controller = Controller();
        const game::OwnVariable* vars[] = {&v_slot_carta_dia, &v_slot_carta_noite, &v_slot_carta_especial};
        for (int i = 0; i < 3; ++i) {
            const int32_t slot = Slot(*vars[i]);
            EXPECT_EQ(game::GetRealOn(slot, v_botao_id), 21 + i);
            EXPECT_EQ(game::GetRealOn(slot, v_pai), controller);
            EXPECT_EQ(game::GetRealOn(First(kManager), *vars[i]), slot);
            const int32_t popup = ById(objects::obj_planejamento_ativar_carta, 25 + i);
            ASSERT_GE(popup, 0);
            EXPECT_EQ(game::GetRealOn(popup, pl_meu_slot_real), slot);
            EXPECT_EQ(game::GetRealOn(popup, v_pai), TwoStep());
        }
        EXPECT_EQ(game::GetRealOn(First(objects::obj_planejamento_botao_sel_carta_duas_etapas_voltar), v_pai), TwoStep());
        EXPECT_EQ(game::GetRealOn(Controller(), v_planejamento_subetapa), 0);
        EXPECT_EQ(game::GetRealOn(Controller(), v_em_popup_de), kNoone);
    });
}

// The controller's popup gate called as the screen's scripts call it, also with its argument left
// out or a text: no popup blocks nobody, an open one blocks everyone but its owner.
TEST_F(Planning, PopupGateAnswersEveryCaller)
{
    Guard([&] {
        const auto gate = [&](std::vector<game::Arg> argv) {
            RValue m = game::GetOn(Controller(), v_check_block_pupup), out;
            std::vector<RValue*> ptrs;
            for (game::Arg& a : argv) ptrs.push_back(&a.v);
            CInstance* inst = Instance_FindById(Controller());
            VM_CallMethod(inst, inst, &out, int32_t(ptrs.size()), &m, ptrs.data());
            return game::Truthy(out);
        };
        const double owner = TwoStep();
        for (bool open : {false, true}) {
            game::SetOn(Controller(), v_em_popup_de, open ? owner : kNoone);
            EXPECT_EQ(gate({}), open) << "left out";
            EXPECT_EQ(gate({"abc"}), open) << "a text";
            EXPECT_EQ(gate({owner + 1}), open) << "another instance";
            EXPECT_FALSE(gate({owner})) << "the owner";
        }
        game::SetOn(Controller(), v_em_popup_de, kNoone);
    });
}

// The blur eases to within 0.015 of 15 in one second at 30, 60 and 144 steps a second, and the
// layer's "g_Radius" follows it; closed again it eases back toward 0.
TEST_F(Planning, BlurFollowsThePopupAtAnyRate)
{
    Guard([&] {
        const RValue fx = Call(pl_layer_get_fx, {"Blur_UI"});
        for (int rate : {30, 60, 144}) {
            game::SetOn(Controller(), v_desfoque, 0);
            game::SetOn(Controller(), v_em_popup_de, double(TwoStep()));
            game::SetGlobal(game::delta_time_corrigido, 1e6 / rate);
            for (int i = 0; i < rate; ++i) Run(Controller(), &game::obj_planejamento_controller_begin_step);
            const double blur = game::GetRealOn(Controller(), v_desfoque);
            EXPECT_NEAR(blur, 15, 0.015 + 1e-9) << rate;
            EXPECT_DOUBLE_EQ(game::Real(Call(pl_fx_get_parameter, {fx, "g_Radius"})), blur);
            game::SetOn(Controller(), v_em_popup_de, kNoone);
            Run(Controller(), &game::obj_planejamento_controller_begin_step);
            EXPECT_LT(game::GetRealOn(Controller(), v_desfoque), blur) << rate;
        }
    });
}

// The veil's Draw leaves its near-black colour and full alpha behind, with the blur at rest (no
// veil to draw) as with a popup's full veil.
TEST_F(Planning, VeilLeavesItsColourAndFullAlpha)
{
    Guard([&] {
        for (double blur : {0.0, 1e-4, 15.0}) {
            game::SetOn(Controller(), v_desfoque, blur);
            Call(pl_draw_set_colour, {255});
            Call(pl_draw_set_alpha, {0.5});
            Run(Controller(), &game::obj_planejamento_controller_draw);
            EXPECT_EQ(game::Real(Call(pl_draw_get_colour)), 987415) << "blur " << blur;
            EXPECT_EQ(game::Real(Call(pl_draw_get_alpha)), 1) << "blur " << blur;
        }
    });
}

// Mouse activity: a move, a press, holding still and the release step all count; the first still
// step after the release does not.
TEST_F(Planning, MouseActivityOverMoveHoldReleaseAndRest)
{
    Guard([&] {
        const auto step = [&] {
            Run(Controller(), &game::obj_planejamento_controller_begin_step);
            return game::Truthy(game::GetOn(Controller(), v_mouse_moveu));
        };
        PointAt(400, 400);
        EXPECT_TRUE(step());
        IO_Update();
        EXPECT_FALSE(step());
        Button(true);
        EXPECT_TRUE(step());
        IO_Update();
        EXPECT_TRUE(step());  // held, not moved
        Button(false);
        EXPECT_TRUE(step());  // released
        IO_Update();
        EXPECT_FALSE(step());
    });
}

// Back in the battle room the controller advances the time line once, makes the battle room
// non-persistent and leaves no controller.
TEST_F(Planning, EndsThePhaseBackInTheBattleRoom)
{
    Guard([&] {
        Fn(&game::linha_do_tempo_set);
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        Fn(&game::planejamento_end);
        Run_ApplyRoomChange();
        const double turn = game::GetGlobalReal(game::linha_do_tempo_turno_atual);  // as the battle room's set-up left it
        EXPECT_EQ(game::Real(Call(pl_instance_number, {int(kController)})), 1);
        RunFrames(1);
        EXPECT_EQ(game::GetGlobalReal(game::linha_do_tempo_turno_atual), turn + 1);
        EXPECT_EQ(game::Real(Call(pl_instance_number, {int(kController)})), 0);
        EXPECT_FALSE(game::Truthy(game::Get(Self(), pl_room_persistent)));
    });
}

// The manager answers the hand by the slots' cards: the offer sub-stage allows a special card
// whatever the slots hold; a good day card then allows bad cards only; a type outside 0-8 never.
TEST_F(Planning, ManagerAnswersByThePlacedCards)
{
    Guard([&] {
        const int32_t manager = First(kManager);
        const double good = Card(2), bad = Card(6), special = Card(8), odd = Card(9);
        game::SetOn(Slot(v_slot_carta_dia), v_carta_encaixada, good);
        const auto allowed = [&](double card) {
            Run(manager, &game::obj_planejamento_gerir_cartas_selecionadas_step);
            RValue m = game::GetOn(manager, v_check_carta_pode_selecionar), out, arg;
            RValue_SetReal(&arg, card);
            RValue* args[] = {&arg};
            CInstance* inst = Instance_FindById(manager);
            VM_CallMethod(inst, inst, &out, 1, &m, args);
            return game::Truthy(out);
        };
        EXPECT_TRUE(allowed(special));
        EXPECT_FALSE(allowed(odd));
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        EXPECT_TRUE(allowed(bad));
        EXPECT_FALSE(allowed(good));
        EXPECT_FALSE(allowed(special));
    });
}

// A placed card whose type is out of the table (negative, NaN, not a number) still fills its slot:
// it lets nothing follow, where reading it as an empty slot would allow every type.
TEST_F(Planning, ManagerCountsAnOddPlacedCardAsFillingItsSlot)
{
    Guard([&] {
        const int32_t manager = First(kManager);
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        const double good = Card(2), bad = Card(6), special = Card(8);
        const auto allowed = [&](double card) {
            Run(manager, &game::obj_planejamento_gerir_cartas_selecionadas_step);
            RValue m = game::GetOn(manager, v_check_carta_pode_selecionar), out, arg;
            RValue_SetReal(&arg, card);
            RValue* args[] = {&arg};
            CInstance* inst = Instance_FindById(manager);
            VM_CallMethod(inst, inst, &out, 1, &m, args);
            return game::Truthy(out);
        };
        const game::OwnVariable* slots[] = {&v_slot_carta_dia, &v_slot_carta_noite};
        for (const game::OwnVariable* slot : slots) {
            const char* names[] = {"-1", "-4", "NaN", "the text 2"};
            int which = 0;
            for (const game::Arg& type : {game::Arg(-1), game::Arg(-4), game::Arg(std::nan("")), game::Arg("2")}) {
                const double odd = Card(0);
                game::SetOn(int32_t(odd), pl_tipo, type);
                game::SetOn(Slot(*slot), v_carta_encaixada, odd);
                for (double card : {good, bad, special})
                    EXPECT_FALSE(allowed(card)) << (slot == slots[0] ? "day" : "night") << " slot holding type " << names[which]
                                                << ", asked about type " << game::GetRealOn(int32_t(card), pl_tipo);
                game::SetOn(Slot(*slot), v_carta_encaixada, kNoone);
                ++which;
            }
        }
        EXPECT_TRUE(allowed(special));  // both slots empty again
    });
}

// A real slot's drop circle (410, 490 in; radius 250, 150 on mobile) and fit point; confirming it
// keeps its card in the offer sub-stage and empties it (and the hand's placed list) later, taking
// the step's input either way.
TEST_F(Planning, RealSlotGeometryAndConfirm)
{
    Guard([&] {
        const int32_t slot = Slot(v_slot_carta_dia);
        const double x = game::GetRealOn(slot, pl_x), y = game::GetRealOn(slot, pl_y);
        EXPECT_EQ(game::Real(Member(slot, pl_x_meio)), x + 410);
        EXPECT_EQ(game::Real(Member(slot, pl_y_meio)), y + 490);
        EXPECT_EQ(game::Real(Member(slot, pl_x_encaixe)), x + 220);
        EXPECT_EQ(game::Real(Member(slot, pl_y_encaixe)), y + 255);
        EXPECT_EQ(game::Real(Member(slot, pl_raio)), 250);
        game::SetGlobal(game::is_mobile_device, true);
        EXPECT_EQ(game::Real(Member(slot, pl_raio)), 150);
        game::SetGlobal(game::is_mobile_device, false);

        const double card = Card(2);
        game::SetOn(slot, v_carta_encaixada, card);
        Call(pl_array_push, {Placed(), card});
        Planning_SetFocus(kFocusSlotDia);
        Press({kConfirm});
        Run(slot, &game::obj_planejamento_ativar_carta_step);
        EXPECT_TRUE(Consumed());
        EXPECT_EQ(game::GetRealOn(slot, v_carta_encaixada), card);
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        Press({kConfirm});
        Run(slot, &game::obj_planejamento_ativar_carta_step);
        EXPECT_EQ(game::GetRealOn(slot, v_carta_encaixada), kNoone);
        EXPECT_EQ(game::LengthOf(Placed()), 0);
    });
}

// A popup choice places the popup's card into its real slot, taking the old card out first,
// closes the popup and, a step later, gives the focus to the hand. While the card is enlarged, or
// when its type does not belong in the slot, nothing is placed and the click stays free.
TEST_F(Planning, PopupChoicePlacesRefusesAndRefocuses)
{
    Guard([&] {
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        const int32_t real = Slot(v_slot_carta_dia), choice = ById(objects::obj_planejamento_ativar_carta, kFocusPopupDia);
        const int32_t special = ById(objects::obj_planejamento_ativar_carta, kFocusPopupEspecial);
        const double old = Card(1), card = Card(5);
        game::SetOn(real, v_carta_encaixada, old);
        PreSelect(card);
        struct Try {
            int32_t choice;
            bool big;
        };
        for (const Try& t : {Try{choice, true}, Try{special, false}}) {
            game::SetOn(TwoStep(), v_estou_grande, t.big);
            Planning_SetFocus(game::GetRealOn(t.choice, v_botao_id));
            Press({kConfirm});
            Run(t.choice, &game::obj_planejamento_ativar_carta_step);
            EXPECT_FALSE(Consumed());
            EXPECT_EQ(game::GetRealOn(real, v_carta_encaixada), old);
            EXPECT_EQ(game::GetRealOn(TwoStep(), v_carta_pre_selecionada), card);
        }
        game::SetOn(TwoStep(), v_estou_grande, false);
        Planning_SetFocus(kFocusPopupDia);
        Press({kConfirm});
        Run(choice, &game::obj_planejamento_ativar_carta_step);
        EXPECT_TRUE(Consumed());
        EXPECT_EQ(game::GetRealOn(real, v_carta_encaixada), card);
        EXPECT_EQ(game::LengthOf(Placed()), 1);
        EXPECT_EQ(game::GetRealOn(Controller(), v_em_popup_de), kNoone);
        EXPECT_EQ(game::GetRealOn(TwoStep(), v_carta_pre_selecionada), kNoone);
        EXPECT_EQ(Focus(), kFocusNone);
        EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(choice), pl_alarm, 0)), 1);
        Run(choice, &game::obj_planejamento_ativar_carta_alarm_0);
        EXPECT_NE(Focus(), kFocusNone);  // the hand's first card, or the button its empty search hands on to
    });
}

// The slots' navigation: right/next, left/up/previous and down from each slot.
TEST_F(Planning, SlotNavigationTable)
{
    Guard([&] {
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        struct Case {
            double from;
            int command;
            double to;
        };
        const Case cases[] = {
            {21, kRight, 22}, {21, kNext, 22}, {21, kLeft, 0},  {21, kUp, 0},   {22, kRight, 1},  {22, kPrevious, 21},
            {23, kNext, 1},   {23, kLeft, 0},  {25, kRight, 26}, {25, kLeft, 28}, {25, kDown, 28}, {26, kRight, 28},
            {26, kLeft, 25},  {26, kUp, 28},   {27, kNext, 28},  {27, kUp, 28},   {27, kDown, 28},
        };
        for (const Case& c : cases) {
            const int32_t slot = ById(objects::obj_planejamento_ativar_carta, c.from);
            if (c.from > 24) PreSelect(Card(c.from == 27 ? 8 : 0));
            else game::SetOn(Controller(), v_em_popup_de, kNoone);
            Planning_SetFocus(c.from);
            Press({c.command});
            Run(slot, &game::obj_planejamento_ativar_carta_step);
            EXPECT_EQ(Focus(), c.to) << "from " << c.from << " command " << c.command;
        }
        // Down from a real slot goes to the hand, which picks its first card.
        game::SetOn(Controller(), v_em_popup_de, kNoone);
        Planning_SetFocus(21);
        Press({kDown});
        Run(Slot(v_slot_carta_dia), &game::obj_planejamento_ativar_carta_step);
        EXPECT_NE(Focus(), 21);
    });
}

// Shown set: the popup choices while the popup is open and small, the real slots otherwise; a
// hidden slot is not placed anew. A real slot leaves undrawn (and unmoved) the card dragged out of
// it. (The card's own drawing needs the battle's state, so the drawn case is the picture tests'.)
TEST_F(Planning, RealOrPopupSlotsShownAndDraggedCardLeftOut)
{
    Guard([&] {
        const int32_t real = Slot(v_slot_carta_dia), choice = ById(objects::obj_planejamento_ativar_carta, kFocusPopupDia);
        const auto placed = [&](int32_t slot) {
            game::SetOn(slot, pl_x, -12345);
            Run(slot, &game::obj_planejamento_ativar_carta_draw);
            return game::GetRealOn(slot, pl_x) != -12345;
        };
        EXPECT_TRUE(placed(real));
        EXPECT_FALSE(placed(choice));
        PreSelect(Card(0));
        EXPECT_FALSE(placed(real));
        EXPECT_TRUE(placed(choice));
        // The backdrop, which draws the real slots' notches with itself, leaves a hidden one where
        // it stands too.
        game::SetOn(real, pl_x, -12345);
        Run(First(kBackground), &game::obj_planejamento_background_draw);
        EXPECT_EQ(game::GetRealOn(real, pl_x), -12345);
        game::SetOn(TwoStep(), v_estou_grande, true);
        EXPECT_TRUE(placed(real));
        EXPECT_FALSE(placed(choice));

        game::SetOn(Controller(), v_em_popup_de, kNoone);
        const double card = Card(2);
        game::SetOn(real, v_carta_encaixada, card);
        game::SetOn(int32_t(card), v_draw_x, 7);
        game::SetOn(kHandObject, v_carta_in_dragging, card);
        Run(real, &game::obj_planejamento_ativar_carta_draw);
        EXPECT_EQ(game::GetRealOn(int32_t(card), v_draw_x), 7);
        game::SetOn(kHandObject, v_carta_in_dragging, kNoone);
    });
}

// The activate-cards button's step: shown, it moves right, next or down to the return button and
// left, up or previous to the special slot while a special card is chosen, else to the day slot.
// Its gate ignores a pause but needs the button shown; closed while the button is selected (and the
// step's input is free), it lets the focus go. Its confirm never marks the step's input as used.
TEST_F(Planning, ActivateButtonStep)
{
    Guard([&] {
        const int32_t button = First(objects::obj_planejamento_botao_ativar_cartas);
        const auto step = [&] { Run(button, &game::obj_planejamento_botao_ativar_cartas_step); };
        game::SetOn(Controller(), v_planejamento_subetapa, 1);
        game::SetOn(Controller(), v_mouse_moveu, false);
        struct Case {
            int command;
            bool especial;
            double to;
        };
        const Case cases[] = {
            {kRight, false, kFocusReturn}, {kNext, false, kFocusReturn},      {kDown, true, kFocusReturn},
            {kLeft, false, kFocusSlotDia}, {kUp, true, kFocusSlotEspecial},   {kPrevious, false, kFocusSlotDia},
        };
        for (const Case& c : cases) {
            game::SetOn(button, pl_aparecer, true);
            game::SetOn(Controller(), v_carta_especial_selecionada, c.especial);
            Planning_SetFocus(kFocusActivate);
            Press({c.command});
            step();
            EXPECT_EQ(Focus(), c.to) << "command " << c.command << " special " << c.especial;
            EXPECT_TRUE(Consumed()) << c.command;
        }
        game::SetOn(Controller(), v_carta_especial_selecionada, false);
        // A pause does not close its gate.
        game::SetGlobal(game::in_pause_any, true);
        Planning_SetFocus(kFocusActivate);
        Press({kRight});
        step();
        game::SetGlobal(game::in_pause_any, false);
        EXPECT_EQ(Focus(), kFocusReturn);
        // Confirmed with nothing to activate: the input stays free and the focus stays.
        Planning_SetFocus(kFocusActivate);
        Press({kConfirm});
        step();
        EXPECT_EQ(Focus(), kFocusActivate);
        EXPECT_FALSE(Consumed());
        // Hidden, or another instance's popup open: the selected button lets go, once the step's
        // input is free; an unselected one keeps out of the focus.
        struct Closed {
            bool shown;
            double popup;
            bool taken;
            double focus, to;
        };
        const Closed closed[] = {
            {false, kNoone, false, kFocusActivate, kFocusNone},
            {true, double(TwoStep()), false, kFocusActivate, kFocusNone},
            {false, kNoone, true, kFocusActivate, kFocusActivate},
            {false, kNoone, false, kFocusHand, kFocusHand},
        };
        for (const Closed& c : closed) {
            game::SetOn(button, pl_aparecer, c.shown);
            game::SetOn(Controller(), v_em_popup_de, c.popup);
            Planning_SetFocus(c.focus);
            Press({kRight});
            game::SetGlobal(game::ui_clicou_nesse_step, c.taken);
            step();
            EXPECT_EQ(Focus(), c.to) << "shown " << c.shown << " taken " << c.taken << " focus " << c.focus;
            EXPECT_EQ(Consumed(), c.taken || c.to != c.focus);
        }
        game::SetOn(Controller(), v_em_popup_de, kNoone);
    });
}

// The backdrop slides its column of screens to the screen of the state: the sub-stage plus one
// while the special card is chosen (0, -2560 or -5120), the same share of the way per second at any
// frame rate (99.9% in half a second).
TEST_F(Planning, BackdropScrollsToTheScreenOfTheState)
{
    Guard([&] {
        const RValue step = game::GetGlobal(game::delta_time_corrigido);
        struct Case {
            double subStage;
            bool especial;
            double rate, target;
        };
        const Case cases[] = {{0, false, 60, 0}, {1, false, 60, -2560}, {1, true, 30, -5120}, {0, true, 144, -2560}};
        for (const Case& c : cases) {
            game::SetOn(Controller(), v_planejamento_subetapa, c.subStage);
            game::SetOn(Controller(), v_carta_especial_selecionada, c.especial);
            game::SetGlobal(game::delta_time_corrigido, 1e6 / c.rate);
            game::SetOn(kBackground, v_y_telas, -1000);
            Run(First(kBackground), &game::obj_planejamento_background_draw);
            const double share = 1 - std::pow(0.001, (1 / c.rate) / 0.5);
            EXPECT_NEAR(game::GetRealOn(kBackground, v_y_telas), -1000 + (c.target + 1000) * share, 1e-6)
                << "sub-stage " << c.subStage << " special " << c.especial;
        }
        game::SetGlobal(game::delta_time_corrigido, step);
        game::SetOn(Controller(), v_carta_especial_selecionada, false);
    });
}

// Each button slides toward its shown or hidden place: the accept button in from the right while
// the offer is open and its lock-out is over, the return button once the offer is accepted, the
// reroll and ban buttons down to 10 above the view's top (never above 380) while the offer is open
// and the player has any, the back button down while its popup is open, at half the others' time.
TEST_F(Planning, ButtonsSlideToTheirPlaces)
{
    Guard([&] {
        const RValue step = game::GetGlobal(game::delta_time_corrigido);
        game::SetGlobal(game::delta_time_corrigido, 1e6 / 60);
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
        const double xm = game::GetGlobalReal(game::xMEIO), ym = game::GetGlobalReal(game::yMEIO);
        const double right = game::Real(game::GetBuiltinGlobal(pl_room_width)) + 10;
        const double rightY = std::min(1970.0, cy + ym - 210), shownX = std::min(2600.0, cx + xm - 700);
        const double topY = std::max(380.0, cy - ym - 10);
        const bool rerolls = Real(&game::atributo_get_valor_final_de_rerolls_max, {0}) >= 1;
        const bool bans = Real(&game::atributo_get_valor_final_de_banimentos_max, {0}) >= 1;
        struct Case {
            const char* what;
            int32_t object;
            Unit draw;
            double subStage;
            bool popup;
            double tx, ty, k;
        };
        const Case cases[] = {
            {"accept, offer open", objects::obj_planejamento_botao_aceitar_cartas_ofertadas, &game::obj_planejamento_botao_aceitar_cartas_ofertadas_draw, 0, false, shownX, rightY, 1},
            {"accept, offer taken", objects::obj_planejamento_botao_aceitar_cartas_ofertadas, &game::obj_planejamento_botao_aceitar_cartas_ofertadas_draw, 1, false, right, rightY, 1},
            {"return, offer open", objects::obj_planejamento_botao_voltar_a_peleja, &game::obj_planejamento_botao_voltar_a_peleja_draw, 0, false, right, rightY, 1},
            {"return, offer taken", objects::obj_planejamento_botao_voltar_a_peleja, &game::obj_planejamento_botao_voltar_a_peleja_draw, 1, false, shownX, rightY, 1},
            {"reroll, offer open", objects::obj_planejamento_botao_rerroll, &game::obj_planejamento_botao_rerroll_draw, 0, false, cx - 800, rerolls ? topY : -250, 1},
            {"reroll, offer taken", objects::obj_planejamento_botao_rerroll, &game::obj_planejamento_botao_rerroll_draw, 1, false, cx - 800, -250, 1},
            {"ban, offer open", objects::obj_planejamento_botao_banir, &game::obj_planejamento_botao_banir_draw, 0, false, cx - 450, bans ? topY : -250, 1},
            {"back, popup closed", objects::obj_planejamento_botao_sel_carta_duas_etapas_voltar, &game::obj_planejamento_botao_sel_carta_duas_etapas_voltar_draw, 1, false, cx - xm - 180, -250, 0.5},
            {"back, popup open", objects::obj_planejamento_botao_sel_carta_duas_etapas_voltar, &game::obj_planejamento_botao_sel_carta_duas_etapas_voltar_draw, 1, true, cx - xm - 180, topY, 0.5},
        };
        for (const Case& c : cases) {
            const int32_t button = First(c.object);
            game::SetOn(Controller(), v_planejamento_subetapa, c.subStage);
            game::SetOn(Controller(), v_em_popup_de, c.popup ? double(TwoStep()) : kNoone);
            game::SetOn(button, v_evitando_pular_direto_timer, 0);
            game::SetOn(button, pl_x, 500);
            game::SetOn(button, pl_y, 600);
            Run(button, c.draw);
            const double share = 1 - std::pow(0.001, (1 / 60.0) / c.k);
            // An instance keeps its position in single precision.
            EXPECT_NEAR(game::GetRealOn(button, pl_x), 500 + (c.tx - 500) * share, 1e-3) << c.what;
            EXPECT_NEAR(game::GetRealOn(button, pl_y), 600 + (c.ty - 600) * share, 1e-3) << c.what;
        }
        game::SetOn(Controller(), v_em_popup_de, kNoone);
        game::SetGlobal(game::delta_time_corrigido, step);
    });
}

// ---- the two-step slot choice ----

// The popup's click states, each from the card resting where its state draws it: a release on the
// small card enlarges it and on the enlarged one shrinks it; a release elsewhere shrinks an
// enlarged card, closes a small one only with nothing focused, and does nothing with a choice
// focused. A click another element took, a press without a release and a closed popup change
// nothing.
TEST_F(Planning, TwoStepClickStates)
{
    Guard([&] {
        enum Where { kOnCard, kElsewhere };
        enum Then { kSmall, kBig, kClosed };
        struct Case {
            bool big;
            Where where;
            double focus;
            bool taken, pressOnly;
            Then then;
            bool consumed;
        };
        const Case cases[] = {
            {false, kOnCard, 0, false, false, kBig, true},        {true, kOnCard, 0, false, false, kSmall, true},
            {true, kElsewhere, 25, false, false, kSmall, true},   {false, kElsewhere, 0, false, false, kClosed, true},
            {false, kElsewhere, 25, false, false, kSmall, false}, {false, kElsewhere, 28, false, false, kSmall, false},
            {false, kOnCard, 0, true, false, kSmall, true},       {true, kElsewhere, 0, true, false, kBig, true},
            {false, kOnCard, 0, false, true, kSmall, false},
        };
        const int32_t popup = TwoStep();
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
        const double smallY = std::min(1950.0, cy + game::GetGlobalReal(game::yMEIO) - 490) + 20;
        for (const Case& c : cases) {
            const double card = Card(2);
            PreSelect(card);
            game::SetOn(popup, v_estou_grande, c.big);
            // At rest on its state's target, the card's rectangle is the target's.
            const double x = c.big ? cx - 363 : cx - 575, y = c.big ? cy - 514.8 + 20 : smallY, scale = c.big ? 1.2 : 0.55;
            game::SetOn(int32_t(card), v_draw_x, x);
            game::SetOn(int32_t(card), v_draw_y, y);
            game::SetOn(int32_t(card), v_draw_scale, scale);
            Planning_SetFocus(c.focus);
            if (c.where == kOnCard) PointAt(x + 605 * scale / 2, y + 858 * scale / 2);
            else PointAt(x - 40, y - 40);
            if (c.pressOnly) Button(true), Quiet(), Button(true);
            else Click();
            game::SetGlobal(game::ui_clicou_nesse_step, c.taken);
            Run(popup, &game::obj_planejamento_selecionar_carta_em_duas_etapas_draw);
            const double held = game::GetRealOn(popup, v_carta_pre_selecionada);
            const bool big = game::Truthy(game::GetOn(popup, v_estou_grande));
            const std::string what = "big " + std::to_string(c.big) + " where " + std::to_string(c.where) + " focus " +
                                     std::to_string(c.focus) + " taken " + std::to_string(c.taken) + " press " + std::to_string(c.pressOnly);
            EXPECT_EQ(held, c.then == kClosed ? kNoone : card) << what;
            EXPECT_EQ(game::GetRealOn(Controller(), v_em_popup_de), c.then == kClosed ? kNoone : double(popup)) << what;
            EXPECT_EQ(big, c.then == kBig) << what;
            EXPECT_EQ(Consumed(), c.consumed) << what;
            Button(false);
        }
        // Closed: a release on where the card was passes through, and the size flag is forced off.
        game::SetOn(popup, v_carta_pre_selecionada, kNoone);
        game::SetOn(Controller(), v_em_popup_de, kNoone);
        game::SetOn(popup, v_estou_grande, true);
        Planning_SetFocus(kFocusNone);
        PointAt(cx, cy);
        Click();
        Run(popup, &game::obj_planejamento_selecionar_carta_em_duas_etapas_draw);
        EXPECT_FALSE(Consumed());
        EXPECT_FALSE(game::Truthy(game::GetOn(popup, v_estou_grande)));
    });
}

// The glow rises at 6 a second while the card is enlarged, reaching 1 after a sixth of a second
// at any frame rate and staying there, and falls back the same way once it is small again; a
// closed popup keeps fading it.
TEST_F(Planning, TwoStepGlowFollowsTheSizeAtAnyRate)
{
    Guard([&] {
        const int32_t popup = TwoStep();
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) Run(popup, &game::obj_planejamento_selecionar_carta_em_duas_etapas_draw);
            return game::GetRealOn(popup, pl_borda);
        };
        for (int rate : {30, 60, 144}) {
            game::SetGlobal(game::delta_time_corrigido, 1e6 / rate);
            const int full = int(std::ceil(rate / 6.0 - 1e-9));
            PreSelect(Card(2));
            game::SetOn(popup, pl_borda, 0);
            game::SetOn(popup, v_estou_grande, true);
            EXPECT_NEAR(frames(1), 6.0 / rate, 1e-9) << rate;
            EXPECT_LT(frames(full - 2), 1) << rate;
            EXPECT_DOUBLE_EQ(frames(1), 1) << rate;
            EXPECT_DOUBLE_EQ(frames(3), 1) << rate;
            game::SetOn(popup, v_estou_grande, false);
            EXPECT_GT(frames(full - 1), 0) << rate;
            EXPECT_NEAR(frames(1), 0, 1e-9) << rate;  // the sum of the steps may leave a trace
            EXPECT_EQ(frames(1), 0) << rate;
            game::SetOn(popup, pl_borda, 0.5);
            game::SetOn(popup, v_carta_pre_selecionada, kNoone);
            EXPECT_NEAR(frames(1), 0.5 - 6.0 / rate, 1e-9) << rate;
        }
    });
}

// ---- accept, back and return ----

// Accepting moves every offered card into the hand, which is then sorted (special first, then by
// type, the cards already held included), empties the offer, starts the placing sub-stage and
// gives the hand the focus; a second acceptance changes nothing. An empty offer still advances.
TEST_F(Planning, AcceptMovesTheOfferIntoTheSortedHand)
{
    Guard([&] {
        const int32_t accept = First(objects::obj_planejamento_botao_aceitar_cartas_ofertadas);
        const double held = Card(6), offered[] = {Card(5), Card(8), Card(0)};
        game::SetGlobalAt(game::cartas_em_maos, 0, Call(pl_array_create, {1, held}));
        for (double card : offered) {
            game::SetOn(int32_t(card), pl_onde, 2);
            Call(pl_array_push, {Offer(), card});
        }
        Run(First(kManager), &game::obj_planejamento_gerir_cartas_selecionadas_step);  // every type may be picked
        Member(accept, pl_acao_aceitar);
        EXPECT_EQ(TypesOf(Hand()), (std::vector<double>{8, 0, 5, 6}));
        for (double card : offered) EXPECT_EQ(game::GetRealOn(int32_t(card), pl_onde), 1);
        EXPECT_EQ(game::LengthOf(Offer()), 0);
        EXPECT_EQ(Planning_SubStage(), 1);
        EXPECT_EQ(Focus(), kFocusHand);
        EXPECT_EQ(game::Real(game::GetGlobalAt(game::cartas_em_maos_selecionada, 0)), 0);

        const double late = Card(3);
        Call(pl_array_push, {Offer(), late});
        Planning_SetFocus(kFocusNone);
        Member(accept, pl_acao_aceitar);
        EXPECT_EQ(game::LengthOf(Hand()), 4);
        EXPECT_EQ(game::LengthOf(Offer()), 1);
        EXPECT_EQ(Focus(), kFocusNone);

        game::SetOn(Controller(), v_planejamento_subetapa, 0);
        game::SetGlobalAt(game::cartas_ofertadas_no_planejamento, 0, Call(pl_array_create, {0}));
        Member(accept, pl_acao_aceitar);
        EXPECT_EQ(Planning_SubStage(), 1);
        EXPECT_EQ(Focus(), kFocusHand);
    });
}

// The automatic acceptance two steps after the button is made: it takes the offer only with
// neither a reroll nor a ban left; a pause or another instance's popup puts it off by two steps;
// a reroll or a ban left leaves it to the player for good.
TEST_F(Planning, AutoAcceptWhenNothingIsLeftToChoose)
{
    Guard([&] {
        const int32_t accept = First(objects::obj_planejamento_botao_aceitar_cartas_ofertadas);
        EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(accept), pl_alarm, 0)), 2);
        struct Case {
            double rerolls, bans;
            bool pause, popup, accepted;
            double alarm;  // alarm 0 afterwards (-1 unset)
        };
        const Case cases[] = {
            {0, 0, false, false, true, -1}, {1, 0, false, false, false, -1}, {0, 1, false, false, false, -1},
            {0, 0, true, false, false, 2},  {0, 0, false, true, false, 2},   {1, 1, true, false, false, 2},
        };
        for (const Case& c : cases) {
            game::SetOn(Controller(), v_planejamento_subetapa, 0);
            Left(c.rerolls, c.bans);
            game::SetGlobal(game::in_pause_any, c.pause);
            game::SetOn(Controller(), v_em_popup_de, c.popup ? double(TwoStep()) : kNoone);
            game::SetOnAt(accept, pl_alarm, 0, -1);
            Run(accept, &game::obj_planejamento_botao_aceitar_cartas_ofertadas_alarm_0);
            EXPECT_EQ(Planning_SubStage(), c.accepted ? 1 : 0) << c.rerolls << c.bans << c.pause << c.popup;
            EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(accept), pl_alarm, 0)), c.alarm) << c.rerolls << c.bans << c.pause << c.popup;
        }
        game::SetGlobal(game::in_pause_any, false);
        game::SetOn(Controller(), v_em_popup_de, kNoone);
        // In the room's own frames: accepted on the second step, before the button shows.
        Call(pl_instance_destroy, {int(kController)});
        GotoRoom(rooms::rm_planejamento);
        Left(0, 0);
        RunFrames(1);
        EXPECT_EQ(Planning_SubStage(), 0);
        RunFrames(1);
        EXPECT_EQ(Planning_SubStage(), 1);
    });
}

// The back button, with a card waiting: the first direction pressed elsewhere brings the focus to
// it, taking the press; from it right, down and next go to the special choice for a special card,
// else to the day choice; left, up and previous clear the focus. With no card waiting it keeps
// the focus. Confirmed (released) it closes the popup wherever the pointer is; another instance's
// popup takes the focus from it.
TEST_F(Planning, BackButtonCapturesNavigatesAndCloses)
{
    Guard([&] {
        const int32_t back = First(objects::obj_planejamento_botao_sel_carta_duas_etapas_voltar);
        const auto step = [&] { Run(back, &game::obj_planejamento_botao_sel_carta_duas_etapas_voltar_step); };
        game::SetOn(Controller(), v_mouse_moveu, false);
        struct Case {
            double from, type;
            int command;
            bool waiting;
            double to;
        };
        const Case cases[] = {
            {13, 2, kRight, true, 28}, {0, 2, kLeft, true, 28},  {21, 2, kUp, true, 28},     {29, 2, kDown, true, 28},
            {13, 2, kNext, true, 28},  {13, 2, kPrevious, true, 28}, {25, 2, kDown, true, 25}, {13, 2, kRight, false, 13},
            {28, 8, kRight, true, 27}, {28, 8, kDown, true, 27}, {28, 2, kNext, true, 25},   {28, 6, kRight, true, 25},
            {28, 2, kLeft, true, 0},   {28, 8, kUp, true, 0},    {28, 2, kPrevious, true, 0}, {28, 2, kRight, false, 28},
            {28, 2, kLeft, false, 28},
        };
        for (const Case& c : cases) {
            if (c.waiting) PreSelect(Card(c.type));
            else game::SetOn(TwoStep(), v_carta_pre_selecionada, kNoone), game::SetOn(Controller(), v_em_popup_de, kNoone);
            Planning_SetFocus(c.from);
            Press({c.command});
            step();
            EXPECT_EQ(Focus(), c.to) << "from " << c.from << " type " << c.type << " command " << c.command << " waiting " << c.waiting;
            EXPECT_EQ(Consumed(), c.to != c.from) << "from " << c.from << " command " << c.command;
        }
        for (int how : {kConfirm, kMouse}) {
            PreSelect(Card(2));
            Planning_SetFocus(kFocusPopupBack);
            PointAt(10, 10);
            if (how == kConfirm) Release(kConfirm);
            else Click();
            step();
            EXPECT_EQ(Focus(), kFocusNone) << how;
            EXPECT_EQ(game::GetRealOn(TwoStep(), v_carta_pre_selecionada), kNoone) << how;
            EXPECT_EQ(game::GetRealOn(Controller(), v_em_popup_de), kNoone) << how;
            EXPECT_TRUE(Consumed()) << how;
            Button(false);
        }
        const double card = Card(2);
        PreSelect(card);
        Planning_SetFocus(kFocusPopupBack);
        Press({kConfirm});
        step();
        EXPECT_EQ(Focus(), kFocusPopupBack);  // pressed, not yet released
        game::SetOn(Controller(), v_em_popup_de, double(Controller()));
        Quiet();
        step();
        EXPECT_EQ(Focus(), kFocusNone);
        EXPECT_TRUE(Consumed());
        EXPECT_EQ(game::GetRealOn(TwoStep(), v_carta_pre_selecionada), card);  // the card still waits
    });
}

// The return button acts on a release only, after its lock-out, once the offer is accepted: with
// every slot empty it ends the planning phase; with a card fitted in any slot it opens the
// confirmation popup at (2334, 1434) on "UI_Plano_2" and the phase goes on.
TEST_F(Planning, ReturnEndsThePhaseOrAsksFirst)
{
    Guard([&] {
        const int32_t ret = First(objects::obj_planejamento_botao_voltar_a_peleja);
        constexpr int32_t kPopup = objects::obj_tutorial_planejamento_confirmar_batalha;
        const game::OwnVariable* slots[] = {&v_slot_carta_dia, &v_slot_carta_noite, &v_slot_carta_especial};
        enum How { kReleaseKey, kPressKey, kReleaseMouse };
        struct Case {
            double subStage;
            int fitted;  // the slot holding a card, -1 none
            bool locked;
            How how;
            bool ended, asked;
        };
        const Case cases[] = {
            {1, -1, false, kReleaseKey, true, false},  {1, -1, false, kReleaseMouse, true, false}, {0, -1, false, kReleaseKey, false, false},
            {1, 0, false, kReleaseKey, false, true},   {1, 1, false, kReleaseMouse, false, true},  {1, 2, false, kReleaseKey, false, true},
            {1, -1, false, kPressKey, false, false},   {1, -1, true, kReleaseKey, false, false},
        };
        game::SetOn(Controller(), v_mouse_moveu, false);
        for (const Case& c : cases) {
            Call(pl_instance_destroy, {int(kPopup)});
            game::SetOn(Controller(), v_em_popup_de, kNoone);
            game::SetGlobal(game::in_planejamento, true);
            game::SetOn(Controller(), v_planejamento_subetapa, c.subStage);
            for (int i = 0; i < 3; ++i) game::SetOn(Slot(*slots[i]), v_carta_encaixada, i == c.fitted ? Card(i == 2 ? 8 : 1) : kNoone);
            game::SetOn(ret, v_evitando_pular_direto_timer, c.locked ? 2000000 : 0);
            Planning_SetFocus(kFocusReturn);
            if (c.how == kReleaseKey) Release(kConfirm);
            else if (c.how == kPressKey) Press({kConfirm});
            else Click();
            Run(ret, &game::obj_planejamento_botao_voltar_a_peleja_step);
            const std::string what = "sub-stage " + std::to_string(c.subStage) + " fitted " + std::to_string(c.fitted) + " locked " +
                                     std::to_string(c.locked) + " how " + std::to_string(c.how);
            EXPECT_EQ(game::Truthy(game::GetGlobal(game::in_planejamento)), !c.ended) << what;
            ASSERT_EQ(game::Real(Call(pl_instance_number, {int(kPopup)})), c.asked ? 1 : 0) << what;
            if (c.asked) {
                const int32_t popup = First(kPopup);
                EXPECT_EQ(game::GetRealOn(popup, pl_x), 2334);
                EXPECT_EQ(game::GetRealOn(popup, pl_y), 1434);
                const RValue name = Call(pl_layer_get_name, {game::GetOn(popup, pl_layer)});
                EXPECT_STREQ(RValue_StringOrEmpty(&name), "UI_Plano_2");
            }
            if (c.locked) {
                EXPECT_EQ(game::GetRealOn(ret, v_evitando_pular_direto_timer), 2000000 - kStep);
            }
            Button(false);
        }
        Call(pl_instance_destroy, {int(kPopup)});
    });
}

// The backdrop still for two frames is kept: from then on a frame copies the kept surface back (one
// device copy more than drawing it). A kept surface freed behind its back is made again in the same
// frame (drawn, then copied into the new one); a scroll that moves draws again and keeps nothing
// until it stands still.
TEST_F(Planning, BackdropKeptWhileStillRemadeWhenLostDrawnWhenMoving)
{
    Guard([&] {
        const auto kept = [] { return game::Truthy(Call(pl_surface_exists, {game::GetOn(kBackground, pl_fundo_guardado)})); };
        // The scroll eased to a stop (to the last bit): drawn twice alike, then kept.
        RunFrames(300);
        const RValue surface = game::GetOn(kBackground, pl_fundo_guardado);
        ASSERT_TRUE(kept());
        const uint64_t still = FrameCopies();
        PlanningBackdrop_SetKept(false);
        const uint64_t drawn = FrameCopies();
        PlanningBackdrop_SetKept(true);
        EXPECT_EQ(still, drawn + 1);
        EXPECT_EQ(FrameCopies(), still);

        Call(pl_surface_free, {surface});
        EXPECT_FALSE(kept());
        EXPECT_EQ(FrameCopies(), drawn + 1);
        EXPECT_TRUE(kept());
        EXPECT_EQ(FrameCopies(), still);

        game::SetOn(kBackground, v_y_telas, -1000);
        EXPECT_EQ(FrameCopies(), drawn);
        EXPECT_NE(game::GetRealOn(kBackground, v_y_telas), -1000);
        EXPECT_EQ(FrameCopies(), drawn);
    });
}

// The slots' notches are kept in the backdrop's copy, their looks part of its key: a slot focused
// (the slot then draws its outlined notch itself) or let go changes the key, so that frame draws the
// backdrop again instead of copying back a copy with the old notch; two frames alike later the copy
// is kept again.
TEST_F(Planning, SlotNotchesKeptWithTheBackdropDrawnAgainWhenOneChanges)
{
    Guard([&] {
        RunFrames(300);
        const uint64_t still = FrameCopies();
        PlanningBackdrop_SetKept(false);
        const uint64_t drawn = FrameCopies();
        PlanningBackdrop_SetKept(true);
        RunFrames(2);
        ASSERT_EQ(FrameCopies(), still);
        for (const double focus : {double(kFocusSlotDia), double(kFocusSlotNoite), double(kFocusNone)}) {
            Planning_SetFocus(focus);
            EXPECT_EQ(FrameCopies(), drawn) << "focus " << focus;
            RunFrames(1);
            EXPECT_EQ(FrameCopies(), still) << "focus " << focus;
            EXPECT_EQ(Planning_Focus(), focus);
        }
    });
}
}  // namespace planning_test
