// The ban and reroll buttons of the planning screen: while the offer is being chosen and the
// player's maximum is at least 1, each stands above the view's top edge left of its centre and
// shows how many bans or rerolls are left. The reroll draws a new offer once per press; the ban
// keeps no action of its own: while it holds the focus no offered card is marked, so there is
// nothing to ban. Their neighbour rules skip each other when the other's maximum is 0.
#include <algorithm>

#include "game/attributes/Attributes.h"
#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/loadout/Loadout.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace banir_rerroll {

using namespace planning;

Builtin b_string("string");
Variable v_x("x"), v_y("y"), v_id("id");
OwnVariable v_acao_banir("acao_do_botao_planejamento_banir"), v_acao_rerroll("acao_do_botao_planejamento_rerroll");

RValue Player() { return GetGlobal(player_interacted); }
bool HasAny(CInstance* self, CompiledScriptFn maximum) { return Real(CallFn(self, nullptr, maximum, {Player()})) > 0; }

// One member: its id, where it waits, its maximum and its counter.
struct Member {
    int32_t id;
    double dx;  // from the view's centre
    CompiledScriptFn maximum, left;
};
const Member kBan{kFocusBan, -450, &atributo_get_valor_final_de_banimentos_max, &banimentos_disponiveis};
const Member kReroll{kFocusReroll, -800, &atributo_get_valor_final_de_rerolls_max, &rerolls_disponiveis};

void Take(double focus)
{
    Planning_SetFocus(focus);
    SetGlobal(ui_clicou_nesse_step, true);
}
bool SelectedAnd(CInstance* self, CInstance* other, std::initializer_list<int32_t> commands)
{
    return PlanningButton_Selected(self) && Planning_FirstPressed(self, other, commands) >= 0;
}
// Down from either button: the offered cards, their first card marked.
void ToOffer()
{
    Take(kFocusOffer);
    SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, ScriptIndex(Real(Player())), 0);
}

// The ban's action: nothing to do, since no offered card is marked while the button holds the
// focus.
RValue& acao_do_botao_planejamento_banir(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

RValue& acao_do_botao_planejamento_rerroll(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Screens_Is(Planning_SubStage(), 0)) CallFn(self, other, &reroll, {Player()});
    return result;
}

void Create(CInstance* self, CInstance* other, const Member& m, int sprite, const OwnVariable& action, CompiledScriptFn fn)
{
    CallFn(self, other, &texture_size_init, {sprite});
    Set(self, v_botao_id, Loadout_Id(m.id));
    Set(self, v_x, GetGlobalReal(cam_x) + m.dx);
    Set(self, v_y, -250);
    SetValue(self, action, Method(fn, self));
}

// The family's Step without the lock-out: gate, mouse, confirm, the member's rules, the
// sub-stage release and the layer.
void Step(CInstance* self, CInstance* other, int32_t confirmMode, const OwnVariable& action, void (*navigate)(CInstance*, CInstance*))
{
    if (PlanningButton_GateOpen(self, other, Get(self, v_id))) {
        PlanningButton_Mouse(self, other);
        if (PlanningButton_Confirmed(self, other, confirmMode, confirmMode)) {
            armas::CallMethodValue(self, other, Get(self, action));
            SetGlobal(ui_clicou_nesse_step, true);
        }
        navigate(self, other);
        if (PlanningButton_Selected(self) && !Screens_Is(Planning_SubStage(), 0)) Take(kFocusNone);
    }
    PlanningButton_Layer(self, other);
}

// Shown above the view's top edge (never above 380) while the offer is chosen and the player has a
// maximum of at least 1; the counter of what is left on it.
void Draw(CInstance* self, CInstance* other, const Member& m)
{
    CallFn(self, other, &texture_size_update);
    const bool shown = Real(CallFn(self, other, m.maximum, {Player()})) >= 1 && Screens_Is(Planning_SubStage(), 0);
    const double ty = shown ? std::max(380.0, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO) - 10) : -250;
    PlanningButton_SlideAndDraw(self, other, GetGlobalReal(cam_x) + m.dx, ty, 1, nullptr);
    CallFn(self, other, &draw_set_text, {int(fonts::fnt_titulo), 1, 1, kInk});
    const RValue text = Call(self, other, b_string, {CallFn(self, other, m.left, {Player()})});
    CallFn(self, other, &draw_text_stretched, {GetReal(self, v_x) + 390, GetReal(self, v_y) + 105, text, 72, 100, RValue(), RValue()});
}

}  // namespace banir_rerroll
using namespace banir_rerroll;

void obj_planejamento_botao_banir_create(CInstance* self, CInstance* other)
{
    Create(self, other, kBan, sprites::spr_planejamento_botao_banir_2k, v_acao_banir, &acao_do_botao_planejamento_banir);
}

void obj_planejamento_botao_banir_step(CInstance* self, CInstance* other)
{
    Step(self, other, kReleased, v_acao_banir, [](CInstance* s, CInstance* o) {
        if (SelectedAnd(s, o, {kRight})) Take(kFocusBannerDia);
        if (SelectedAnd(s, o, {kLeft})) Take(HasAny(s, kReroll.maximum) ? kFocusReroll : kFocusNone);
        if (SelectedAnd(s, o, {kUp, kPrevious})) Take(kFocusNone);
        if (SelectedAnd(s, o, {kDown})) ToOffer();
        if (SelectedAnd(s, o, {kNext})) Take(kFocusBannerDia);
    });
}

void obj_planejamento_botao_banir_draw(CInstance* self, CInstance* other) { Draw(self, other, kBan); }

void obj_planejamento_botao_rerroll_create(CInstance* self, CInstance* other)
{
    Create(self, other, kReroll, sprites::spr_planejamento_botao_rerroll_2k, v_acao_rerroll, &acao_do_botao_planejamento_rerroll);
}

void obj_planejamento_botao_rerroll_step(CInstance* self, CInstance* other)
{
    // The reroll acts when the key goes down, so each press rerolls once.
    Step(self, other, kPressed, v_acao_rerroll, [](CInstance* s, CInstance* o) {
        if (SelectedAnd(s, o, {kRight})) Take(HasAny(s, kBan.maximum) ? kFocusBan : kFocusBannerDia);
        if (SelectedAnd(s, o, {kLeft, kUp, kPrevious})) Take(kFocusNone);
        if (SelectedAnd(s, o, {kDown})) ToOffer();
        if (SelectedAnd(s, o, {kNext})) Take(kFocusBannerDia);
    });
}

void obj_planejamento_botao_rerroll_draw(CInstance* self, CInstance* other) { Draw(self, other, kReroll); }

}  // namespace game
