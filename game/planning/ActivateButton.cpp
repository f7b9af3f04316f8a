// The activate-cards button: shown while the slots hold a special card, or a day and a night card,
// and no card is being dragged. It rises from below the view with a strip of what the activation
// costs (blessing points and the backpack slots the cards will take), red where the player lacks
// it, and on confirmation spends the points once and activates the cards.
#include <algorithm>

#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/planning/ActivateCost.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planning_activate {
namespace {

Builtin b_draw_self("draw_self"), b_draw_sprite_ext("draw_sprite_ext"), b_draw_text_transformed("draw_text_transformed");
Builtin b_string("string");
Variable v_id("id"), v_x("x"), v_y("y");
// The five gastar_ variables and aparecer are copies of the last Evaluate result kept on the
// instance; the step reads aparecer from there instead of evaluating again.
OwnVariable v_botao_id("botao_id"), v_aparecer("aparecer"), v_mana("gastar_mana"), v_arma("gastar_arma");
OwnVariable v_item("gastar_item"), v_mod_bom("gastar_mod_bom"), v_mod_ruim("gastar_mod_ruim");
OwnVariable v_acao("acao_do_botao_planejamento_ativar_carta");
Variable v_botao_selecionado("botao_selecionado");
Variable v_slot_dia("slot_carta_dia"), v_slot_noite("slot_carta_noite"), v_slot_especial("slot_carta_especial");
Variable v_carta_encaixada("carta_encaixada"), v_dragging("carta_selecionada_is_dragging");
Variable v_especial_selecionada("carta_especial_selecionada");
Variable v_requer_mana("requer_mana"), v_requer_arma("requer_slot_arma"), v_requer_item("requer_slot_item");
Variable v_requer_bons("requer_slot_modificadores_bons"), v_requer_ruins("requer_slot_modificadores_ruins");
Variable v_ativar("ativar_carta");
Global g_pontos_de_bencao("pontos_de_bencao"), g_ram_texture_size("ram_texture_size");

namespace k {
const Const dia{"Dia"}, noite{"Noite"}, planejamento{"Planejamento"};
}

const int32_t kController = objects::obj_planejamento_controller;
// The id this button stores in botao_id; the draw compares the controller's focus with it to tell
// whether the button is selected.
constexpr double kOwnId = 24;
constexpr double kOrange = 4233445, kRed = 4274122, kCream = 13626879, kWhite = 16777215;
constexpr int32_t kSprite = 877, kFont = 3;

double Focus() { return GetRealOn(kController, v_botao_selecionado); }

// Goes through two instances: the controller's variable holds the slot's instance, and that slot's
// carta_encaixada holds the card. An empty slot yields armas::kNoone, which callers must test
// before calling a method on the result.
RValue CardIn(const Variable& slot) { return GetOn(int32_t(GetRealOn(kController, slot)), v_carta_encaixada); }

// Asks a card for one number, with the button passed as both self and other. The card must exist,
// so Evaluate calls this only behind its placed checks.
double Member(CInstance* self, const RValue& card, const Variable& method, std::initializer_list<Arg> args = {})
{
    return Real(armas::CallMember(self, self, card, method, args));
}

// The cost evaluation the Draw and the action share: the slots' cards, the costs, the free slots.
struct Evaluation {
    RValue dia, noite, especial, player;
    activate::Costs costs;
    activate::Free free;
    bool dragging;
};

// Reads everything afresh on each call and also writes the costs and aparecer onto the instance.
// The draw's call is therefore what opens or closes the step's gate for a later step, and it has
// to run while the button is hidden too, or the button would never show.
Evaluation Evaluate(CInstance* self)
{
    Evaluation e;
    e.dia = CardIn(v_slot_dia);
    e.noite = CardIn(v_slot_noite);
    e.especial = CardIn(v_slot_especial);
    e.player = GetGlobal(player_interacted);
    e.dragging = Truthy(GetOn(objects::obj_planejamento_mao_cartas, v_dragging));
    activate::Placed placed{};
    placed.especial = Real(e.especial) != armas::kNoone;
    placed.dia = Real(e.dia) != armas::kNoone;
    placed.noite = Real(e.noite) != armas::kNoone;
    placed.dragging = e.dragging;
    // Zeroed first, so whatever is not asked of a card counts as no cost. A special card is asked
    // only for its price, which leaves its four slot needs at 0.
    activate::CardCost cards[2]{};
    // The special card wins over a day and night pair: when one is placed, the period cards are
    // not asked for their needs at all.
    if (placed.especial) cards[0].mana = Member(self, e.especial, v_requer_mana);
    else if (placed.dia && placed.noite) {
        const RValue* both[2] = {&e.dia, &e.noite};
        const Const* periods[2] = {&k::dia, &k::noite};
        for (int i = 0; i < 2; ++i) {
            cards[i].mana = Member(self, *both[i], v_requer_mana);
            // The weapon need alone takes arguments, the player and the period, so a card may
            // answer differently for day and for night. Index 0 must stay the day card with the
            // day constant, and index 1 the night card with the night constant.
            cards[i].arma = Member(self, *both[i], v_requer_arma, {e.player, *periods[i]});
            cards[i].item = Member(self, *both[i], v_requer_item);
            cards[i].modBom = Member(self, *both[i], v_requer_bons);
            cards[i].modRuim = Member(self, *both[i], v_requer_ruins);
        }
    }
    e.costs = activate::CostOf(placed, cards[0], cards[1]);
    const int32_t p = RValue_ToInt32(&e.player);
    // Points come from a per-player global and the four free counts from the backpack functions,
    // all for the same interacting player, so the costs and the means always refer to one player.
    e.free.mana = Real(GetGlobalAt(g_pontos_de_bencao, p));
    e.free.arma = Real(CallFn(self, nullptr, &mochila_get_n_armas_slots, {e.player}));
    e.free.item = Real(CallFn(self, nullptr, &mochila_get_n_itens_slots, {e.player}));
    e.free.modBom = Real(CallFn(self, nullptr, &mochila_get_n_mod_bons_slots, {e.player}));
    e.free.modRuim = Real(CallFn(self, nullptr, &mochila_get_n_mod_ruins_slots, {e.player}));
    Set(self, v_aparecer, e.costs.aparecer);
    Set(self, v_mana, e.costs.mana);
    Set(self, v_arma, e.costs.arma);
    Set(self, v_item, e.costs.item);
    Set(self, v_mod_bom, e.costs.modBom);
    Set(self, v_mod_ruim, e.costs.modRuim);
    return e;
}

// Bound to the button in its create and run by the step on confirmation. It evaluates again
// instead of using the stored costs, so the decision rests on the cards, points and free slots of
// this moment. Each refusal returns undefined before anything is spent.
RValue& acao_ativar(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const Evaluation e = Evaluate(self);
    if (!activate::Affordable(e.costs, e.free) || e.dragging) return result;
    const int32_t p = RValue_ToInt32(&e.player);
    const bool especial = Real(e.especial) != armas::kNoone;
    // Affordability alone does not prove there is something to activate. With only a day card
    // placed every cost is 0, so a player with 50 points and no negative free count passes the
    // test above; this check stops that case.
    if (!especial && (Real(e.dia) == armas::kNoone || Real(e.noite) == armas::kNoone)) return result;
    // One write covers both cards, because the cost is already their sum: 50 points and prices of
    // 10 and 20 leave 20. It happens before the cards' methods run, so those see the reduced
    // balance. Slots are not deducted here.
    SetGlobalAt(g_pontos_de_bencao, p, e.free.mana - e.costs.mana);
    if (especial) {
        armas::CallMember(self, other, e.especial, v_ativar, {e.player, k::planejamento});
    } else {
        // Each card is told the period it is activated for, day before night; a special card gets
        // the planning constant instead.
        armas::CallMember(self, other, e.dia, v_ativar, {e.player, k::dia});
        armas::CallMember(self, other, e.noite, v_ativar, {e.player, k::noite});
    }
    return result;
}

}  // namespace
}  // namespace planning_activate

using namespace planning_activate;

void obj_planejamento_botao_ativar_cartas_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {kSprite});
    Set(self, v_botao_id, kOwnId);
    // Starts hidden, so the step's gate stays closed until a draw has evaluated the slots.
    Set(self, v_aparecer, false);
    for (const OwnVariable* v : {&v_mana, &v_arma, &v_item, &v_mod_bom, &v_mod_ruim}) Set(self, *v, 0);
    SetValue(self, v_acao, Method(&acao_ativar, self));
}

// The planning buttons' step for this member: its gate also needs the button shown and ignores a
// pause; a closed gate drops its selection; confirm is a press of the confirm command or a release
// of the mouse button, and does not mark the input used.
void obj_planejamento_botao_ativar_cartas_step(CInstance* self, CInstance* other)
{
    if (!Truthy(Get(self, v_aparecer)) || !planning::PlanningButton_GateOpen(self, other, Get(self, v_id), true)) {
        // The selection is dropped only if no input was handled yet in this step, and the flag is
        // then set so that the same step does not handle another.
        if (planning::PlanningButton_Selected(self) && !Truthy(GetGlobal(ui_clicou_nesse_step))) {
            planning::Planning_SetFocus(planning::kFocusNone);
            SetGlobal(ui_clicou_nesse_step, true);
        }
        return;
    }
    planning::PlanningButton_Mouse(self, other);
    if (planning::PlanningButton_Confirmed(self, other, planning::kPressed, planning::kReleased))
        armas::CallMethodValue(self, other, Get(self, v_acao));
    using planning::kDown, planning::kLeft, planning::kNext, planning::kPrevious, planning::kRight, planning::kUp;
    if (planning::PlanningButton_Selected(self) && planning::Planning_FirstPressed(self, other, {kRight, kNext, kDown}) >= 0) {
        planning::Planning_SetFocus(planning::kFocusReturn);
        SetGlobal(ui_clicou_nesse_step, true);
    }
    // Going back leads to the special slot when the controller has the special card selected,
    // otherwise to the day slot.
    if (planning::PlanningButton_Selected(self) && planning::Planning_FirstPressed(self, other, {kLeft, kUp, kPrevious}) >= 0) {
        const bool especial = Truthy(GetOn(kController, v_especial_selecionada));
        planning::Planning_SetFocus(especial ? planning::kFocusSlotEspecial : planning::kFocusSlotDia);
        SetGlobal(ui_clicou_nesse_step, true);
    }
}

// Evaluates first, then places, outlines and labels the button. It draws in the hidden state too,
// which lets the button slide out of view instead of vanishing.
void obj_planejamento_botao_ativar_cartas_draw(CInstance* self, CInstance* other)
{
    const Evaluation e = Evaluate(self);
    const bool affordable = activate::Affordable(e.costs, e.free);
    const activate::Strip strip = activate::StripOf(e.costs);
    const double camX = GetGlobalReal(cam_x), camY = GetGlobalReal(cam_y);
    // Half the strip's width is taken off so that button and strip stay balanced around one point
    // as entries come and go. With points only the width is 340 and x is camX - 895; with all four
    // slot kinds it is 1180 and x is camX - 1315.
    Set(self, v_x, camX - 725 - strip.width / 2);
    // Shown, it rests 270 below the view's centre; hidden, its target lies 100 below the view's
    // bottom edge. Only y is eased towards its target, x is set at once.
    const double ty = e.costs.aparecer ? camY + 270 : camY + GetGlobalReal(yMEIO) + 100;
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), ty, 1}));
    // The two icon rows go with two scales: a RAM texture size of 0 uses the second row at scale
    // 2, any other size the first row at scale 1. Row and scale must change together.
    const bool ram0 = GetGlobalReal(g_ram_texture_size) == 0;
    const double scale = ram0 ? 2 : 1;
    // Icons: blessing points, weapon, item, good and bad modifier slots.
    const int32_t icons[2][5] = {{1016, 1008, 1012, 1010, 1014}, {1015, 1007, 1011, 1009, 1013}};
    const int32_t* icon = icons[ram0 ? 1 : 0];
    CallFn(self, other, &texture_size_update);
    const bool selected = Focus() == kOwnId;
    if (selected) CallFn(self, other, &draw_self_selected, {affordable ? kOrange : kRed, 10, 15, RValue()});
    else Call(self, other, b_draw_self);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    // Both arrays follow the order of StripEntry::kind, as do the icon rows, since one kind value
    // indexes all of them. Reordering one without the others would pair an icon with the wrong
    // number.
    const double costs[5] = {e.costs.mana, e.costs.arma, e.costs.item, e.costs.modBom, e.costs.modRuim};
    const double free[5] = {e.free.mana, e.free.arma, e.free.item, e.free.modBom, e.free.modRuim};
    for (const activate::StripEntry& s : strip.entries) {
        const int kind = s.kind;
        // The same comparison as in Affordable, made per kind, so that only the entries the player
        // falls short of turn red.
        const bool enough = costs[kind] <= free[kind];
        const double ix = x + s.offset, iy = kind == 0 ? y : y - 19;
        if (!enough && selected)
            CallFn(self, other, &draw_sprite_ext_selected, {icon[kind], 0, ix, iy, scale, scale, 0, kWhite, 1, kRed, 10, 15, RValue()});
        else Call(self, other, b_draw_sprite_ext, {icon[kind], 0, ix, iy, scale, scale, 0, kWhite, 1});
        CallFn(self, other, &draw_set_text, {kFont, 1, 1, enough ? kCream : kRed, RValue(), RValue()});
        const RValue text = kind == 0 ? CallFn(self, other, &numero_encurtado, {costs[kind], RValue()}) : Call(self, other, b_string, {costs[kind]});
        // Slot icons sit 19 higher than the points icon and their text offset counts from there,
        // so slot text lands at y + 146 and points text at y + 110.
        const double tx = kind == 0 ? ix + 394 : ix + 180, tyy = kind == 0 ? y + 110 : iy + 165, size = kind == 0 ? 0.5 : 0.3;
        Call(self, other, b_draw_text_transformed, {tx, tyy, text, size, size, 0});
    }
}

}  // namespace game
