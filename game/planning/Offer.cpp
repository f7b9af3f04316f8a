// The offered cards of the planning screen: while the offer sub-stage lasts, one or two rows of
// cards above the view's centre that fly in, glide to their places and let the commands or the
// pointer focus one of them, drawn enlarged on top with a pulsing frame. What is offered comes from
// the card services; accepting, rerolling and banning are the buttons'.
#include <vector>

#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/cards/HandLayout.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/planning/OfferLayout.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"

namespace game {
namespace planning_offer {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_union("array_union"), b_lerp("lerp");
Builtin b_show_debug_message("show_debug_message"), b_string("string");
Variable v_id("id"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_botao_id("botao_id"), v_draw_position("cartas_ofertadas_draw_position");
Variable v_subetapa("planejamento_subetapa");
Variable v_mouse_moveu("mouse_moveu"), v_primeira("carta_selecionar_primeira"), v_spr_moldura("spr_moldura");
Global g_reroll_aconteceu("reroll_aconteceu"), g_ram_texture_size("ram_texture_size");

namespace k {
const Const ofertadas{"Cartas ofertadas: {0}"};
}

constexpr int32_t kPlayers = 4;
const int32_t kController = objects::obj_planejamento_controller;

bool Blocked(CInstance* self) { return planning::Planning_IsBlocked(self, self, Get(self, v_id)); }

// Builds the array form of a placed card: the card at index 0, then x, y, scale and rotation at 1
// to 4. PoseOf, the easing loop and the search for a card's old place all depend on this order.
RValue Entry(CInstance* self, const RValue& card, const offer::Pose& p)
{
    RValue e = Call(self, nullptr, b_array_create, {0});
    for (const Arg& a : {Arg(card), Arg(p.x), Arg(p.y), Arg(p.scale), Arg(p.rot)}) Call(self, nullptr, b_array_push, {e, a});
    return e;
}

offer::Pose PoseOf(const RValue& entry)
{
    return {Real(ElementOf(entry, 1)), Real(ElementOf(entry, 2)), Real(ElementOf(entry, 3)), Real(ElementOf(entry, 4))};
}

}  // namespace
}  // namespace planning_offer

using namespace planning_offer;

// Clears the player's earlier offer before drawing a new one. The position lists, one per player,
// start empty, which makes the first draw with cards build them.
void obj_planejamento_cartas_ofertadas_create(CInstance* self, CInstance* other)
{
    const RValue p = GetGlobal(player_interacted);
    CallFn(self, other, &cartas_ofertadas_no_planejamento_limpar, {p});
    RValue undefined;
    CallFn(self, other, &cartas_ofertadas_no_planejamento_sortear, {p, false, undefined});
    const RValue offered = GetGlobalAt(cartas_ofertadas_no_planejamento, RValue_ToInt32(&p));
    Call(self, other, b_show_debug_message, {Call(self, other, b_string, {k::ofertadas, offered})});
    Set(self, v_botao_id, 15);
    RValue lists = Call(self, other, b_array_create, {0});
    for (int32_t i = 0; i < kPlayers; ++i) StoreElement(lists, i, Call(self, other, b_array_create, {0}));
    SetValue(self, v_draw_position, lists);
}

void obj_planejamento_cartas_ofertadas_nothing(CInstance*, CInstance*) {}

// Input is handled here as well as drawing. The order matters: positions are made to cover the
// cards, commands and then the pointer settle the focus, the poses ease towards it, and the cards
// are drawn.
void obj_planejamento_cartas_ofertadas_draw(CInstance* self, CInstance* other)
{
    if (GetRealOn(kController, v_subetapa) != 0) return;
    const int32_t p = int32_t(GetGlobalReal(player_interacted));
    const RValue cards = GetGlobalAt(cartas_ofertadas_no_planejamento, p);
    const int32_t n = LengthOf(cards);
    // Past this point there is at least one card, which Navigate needs for its clamps to n - 1.
    if (n == 0) return;
    const offer::Area area = offer::AreaOf(n, GetGlobalReal(cam_x), GetGlobalReal(cam_y), GetGlobalReal(xMEIO));
    const RValue lists = Get(self, v_draw_position);
    RValue positions = ElementOf(lists, p);
    // Positions are rebuilt when there are fewer of them than cards or after a reroll. The reroll
    // flag is cleared at once so that the rebuild happens a single time.
    if (LengthOf(positions) < n || Truthy(GetGlobal(g_reroll_aconteceu))) {
        SetGlobal(g_reroll_aconteceu, false);
        // The union with an empty array gives a separate list of the old entries, still searchable
        // while the new list is being filled.
        const RValue old = Call(self, other, b_array_union, {positions, Call(self, other, b_array_create, {0})});
        positions = Call(self, other, b_array_create, {0});
        StoreElement(lists, p, positions);
        for (int32_t i = 0; i < n; ++i) {
            const RValue card = ElementOf(cards, i);
            const double at = Real(CallFn(self, other, &array_encontrar_indice_por_valor_do_subarray, {old, 0, card}));
            // A card that was already on offer continues from its old pose and glides to its new
            // place; a card not found (-1) starts at the entry point above the row.
            const offer::Pose start = at == -1 ? offer::Entry(area) : PoseOf(ElementOf(old, int32_t(at)));
            StoreElement(positions, i, Entry(self, card, start));
        }
    }
    const bool handHasCards = LengthOf(GetGlobalAt(cartas_em_maos, p)) > 0;
    auto focus = [] { return int(planning::Planning_Focus()); };
    auto sel = [&] { return int(Real(GetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p))); };
    if (!Truthy(GetGlobal(ui_clicou_nesse_step)) && !Truthy(GetGlobal(in_pause_any)) && !Blocked(self)) {
        for (int c : offer::kCommands) {
            // Focus is read again for each command, so one that hands over to another element ends
            // the row's handling, while one that stays in the row lets a later command in the list
            // act in the same frame.
            if (focus() != offer::kNothing && focus() != offer::kSelf) continue;
            if (!Truthy(CallFn(self, other, &comando_check, {p, c, 1, true}))) continue;
            const offer::Move m = offer::Navigate(c, focus(), sel(), n, handHasCards);
            SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p, m.sel);
            planning::Planning_SetFocus(m.focus);
            // Called after the focus has been set, because the hand's method may move the focus
            // itself and its choice has to stand.
            if (m.handFirst) armas::CallMember(self, other, Arg(double(objects::obj_planejamento_mao_cartas)).v, v_primeira);
            SetGlobal(ui_clicou_nesse_step, true);
        }
    }
    std::vector<offer::Pose> poses;
    for (int32_t i = 0; i < n; ++i) poses.push_back(PoseOf(ElementOf(positions, i)));
    // The pointer counts only after it has moved, so a mouse lying still over a card does not undo
    // a selection made by commands.
    if (p == int32_t(Real(CallFn(self, other, &comando_player_clicked))) && Truthy(GetOn(kController, v_mouse_moveu)) && !Blocked(self)) {
        // Tested against the poses from before this frame's easing, which are the ones the player
        // last saw.
        const int hovered = offer::HoverOf(GetReal(self, v_mouse_x), GetReal(self, v_mouse_y), poses);
        SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p, hovered);
        if (hovered != -1) planning::Planning_SetFocus(offer::kSelf);
        else if (focus() == offer::kSelf) planning::Planning_SetFocus(offer::kNothing);
    }
    // Keeps the rule that a selection exists only while the row has the focus, also when something
    // else took the focus since the last frame.
    if (focus() != offer::kSelf) SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p, -1);
    const int f = sel();
    const double k = hand::Smoothing(GetGlobalReal(delta_time_corrigido));
    for (int32_t i = 0; i < n; ++i) {
        const offer::Pose t = offer::Target(area, n, i, f);
        const RValue entry = ElementOf(positions, i);
        const double target[4] = {t.x, t.y, t.scale, t.rot};
        // Moves x, y, scale and rotation the same fraction of the way: with k at 0.25, an x of 100
        // heading for 200 becomes 125.
        for (int32_t e = 0; e < 4; ++e) StoreElement(entry, e + 1, Call(self, other, b_lerp, {ElementOf(entry, e + 1), target[e], k}));
    }
    for (int32_t i = 0; i < n; ++i) {
        // The focused card is left for last so that its enlarged picture covers its neighbours.
        if (i == f) continue;
        const offer::Pose q = PoseOf(ElementOf(positions, i));
        CallFn(self, other, &carta_draw, {ElementOf(cards, i), q.x, q.y, q.scale, q.rot, false, true});
    }
    if (f == -1 || f >= n) return;
    const offer::Pose q = PoseOf(ElementOf(positions, f));
    const double ramSize = GetGlobalReal(g_ram_texture_size);
    // The frame doubles its scale when the RAM texture size is 0, so a card at 0.7 gets a frame at
    // 1.4; the card's own scale is passed on unchanged.
    const double fs = ramSize == 0 ? q.scale * 2 : q.scale;
    // Runs in the card's scope, because the list of frame sprites belongs to the card; the RAM
    // texture size picks the entry.
    With(self, other, ElementOf(cards, f), [&](CInstance* c, CInstance* o) {
        CallFn(c, o, &draw_sprite_ext_selected,
               {ElementOf(Get(c, v_spr_moldura), int32_t(ramSize)), 0, q.x, q.y, fs, fs, q.rot, 16777215, 1, 4233445, 8, 10});
    });
    CallFn(self, other, &carta_draw, {ElementOf(cards, f), q.x, q.y, q.scale, q.rot, true, true, true});
}

}  // namespace game
