// The two-step slot choice: the popup that opens when a card is picked in the hand and asks where
// it goes. It owns the three slot choices and the back button, shows the picked card small on the
// hand's row and, clicked, enlarged in the middle of the view with a glow round its frame and its
// cost. It keeps no timer: it opens, enlarges, shrinks and closes on input only, all in its Draw.
#include <algorithm>

#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"

namespace game {
namespace duas_etapas {

using namespace planning;

Builtin b_point_in_rectangle("point_in_rectangle");
Variable v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_slot_popup_carta_dia("slot_popup_carta_dia"), v_slot_popup_carta_noite("slot_popup_carta_noite");
OwnVariable v_slot_popup_carta_especial("slot_popup_carta_especial"), v_borda("borda");
OwnVariable v_destacar("destacar_classes_da_carta");
namespace k {
const Const ui_plano_2{layers::UI_Plano_2};
}  // namespace k

constexpr double kCardW = 605, kCardH = 858, kGlowPerMicro = 0.000006;
constexpr double kBigScale = 1.2, kSmallScale = 0.55;

}  // namespace duas_etapas
using namespace duas_etapas;

void obj_planejamento_selecionar_carta_em_duas_etapas_create(CInstance* self, CInstance* other)
{
    constexpr int32_t slot = objects::obj_planejamento_ativar_carta;
    SetValue(self, v_slot_popup_carta_dia, Planning_CreateChild(self, other, k::ui_plano_2, slot, kFocusPopupDia));
    SetValue(self, v_slot_popup_carta_noite, Planning_CreateChild(self, other, k::ui_plano_2, slot, kFocusPopupNoite));
    SetValue(self, v_slot_popup_carta_especial, Planning_CreateChild(self, other, k::ui_plano_2, slot, kFocusPopupEspecial));
    Set(self, v_carta_pre_selecionada, kNoone);
    Planning_CreateChild(self, other, k::ui_plano_2, objects::obj_planejamento_botao_sel_carta_duas_etapas_voltar, -1);
    Set(self, v_estou_grande, false);
    Set(self, v_borda, 0);
}

void obj_planejamento_selecionar_carta_em_duas_etapas_draw(CInstance* self, CInstance* other)
{
    const double step = kGlowPerMicro * GetGlobalReal(delta_time_corrigido);
    const bool big = Truthy(Get(self, v_estou_grande));
    Set(self, v_borda, std::clamp(GetReal(self, v_borda) + (big ? step : -step), 0.0, 1.0));
    const RValue card = Get(self, v_carta_pre_selecionada);
    if (Screens_Is(Real(card), kNoone)) {
        Set(self, v_estou_grande, false);
        return;
    }
    const int32_t c = int32_t(Real(card));
    const double cx = GetGlobalReal(cam_x), cy = GetGlobalReal(cam_y);
    double tx, ty, ts, tr;
    if (big) {
        tx = cx - kCardW * kBigScale / 2, ty = cy - kCardH * kBigScale / 2 + 20, ts = kBigScale, tr = 1;
        armas::CallMethodValue(self, other, GetOn(c, v_destacar));
    } else {
        tx = cx - 725 + 150, ty = std::min(1950.0, cy + GetGlobalReal(yMEIO) - 490) + 20, ts = kSmallScale, tr = 2;
    }
    const auto ease = [&](const OwnVariable& field, double target) {
        return Real(CallFn(self, other, &lerp_delta_time, {GetRealOn(c, field), target}));
    };
    const double x = ease(v_draw_x, tx), y = ease(v_draw_y, ty), scale = ease(v_draw_scale, ts), r = ease(v_draw_rot, tr);
    const double w = kCardW * scale, h = kCardH * scale;

    // The click: a release on the card toggles its size; elsewhere it shrinks an enlarged card, or
    // closes the popup when nothing on it is focused. Neither the pause nor the popup gate applies.
    const bool released = Truthy(CallFn(self, other, &comando_check, {GetGlobal(player_interacted), kMouse, kReleased}));
    if (!Truthy(GetGlobal(ui_clicou_nesse_step)) && released) {
        const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
        if (Truthy(Call(self, other, b_point_in_rectangle, {mx, my, x, y, x + w, y + h}))) {
            Set(self, v_estou_grande, !big);
            SetGlobal(ui_clicou_nesse_step, true);
        } else if (big) {
            Set(self, v_estou_grande, false);
            SetGlobal(ui_clicou_nesse_step, true);
        } else if (Screens_Is(Planning_Focus(), kFocusNone)) {
            SetGlobal(ui_clicou_nesse_step, true);
            Set(self, v_carta_pre_selecionada, kNoone);
            SetOn(kController, v_em_popup_de, kNoone);
        }
    }
    // A click that closed the popup leaves no card to draw.
    const RValue held = Get(self, v_carta_pre_selecionada);
    if (Screens_Is(Real(held), kNoone)) return;
    const double b = GetReal(self, v_borda);
    if (b > 0) Planning_DrawCardRim(self, other, held, x, y, scale, 1, r, b, 30, 50, true);
    CallFn(self, other, &carta_draw, {held, x, y, scale, r, Truthy(Get(self, v_estou_grande)), true, false});
}

}  // namespace game
