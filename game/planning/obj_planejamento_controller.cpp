// The planning screen's controller: it owns the sub-stage (0 choosing among the offered cards, 1
// placing cards), the focus, the open popup that blocks every other element and the blur behind
// it. It builds the three card slots, the selected-card manager and the two-step slot choice. It
// is persistent: back in the battle room it advances the time line once and removes itself.
#include <cmath>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/planning/Planning.h"
#include "game/presentation/Screens.h"

namespace game {
namespace planejamento_controller {

using namespace planning;

Builtin b_instance_create_layer("instance_create_layer"), b_instance_destroy("instance_destroy");
Builtin b_layer_get_fx("layer_get_fx"), b_fx_set_parameter("fx_set_parameter"), b_draw_set_colour("draw_set_colour");
Builtin b_draw_set_alpha("draw_set_alpha"), b_draw_rectangle("draw_rectangle"), b_layer_enable_fx("layer_enable_fx");
Variable v_room("room"), v_room_persistent("room_persistent"), v_room_width("room_width"), v_room_height("room_height");
Variable v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_mouse_x_prev("mouse_x_prev"), v_mouse_y_prev("mouse_y_prev");

namespace k {
const Const blur{"Blur_UI"}, radius{"g_Radius"}, ui_entalhes{layers::UI_Entalhes}, ui_plano_2{layers::UI_Plano_2};
}

constexpr double kBlurOpen = 15, kBlurTime = 1.0, kVeilShare = 50;
// The blur eases toward 0 without reaching it. Below a 256th of a pixel its radius moves no texel by
// a visible step, and below a 512th of opacity the veil changes no 8-bit channel: the layer's
// full-screen filter pass and the veil's full-room blend are left out there.
constexpr double kBlurVisible = 1.0 / 256, kVeilVisible = 1.0 / 512;

}  // namespace planejamento_controller
using namespace planejamento_controller;

// check_block_pupup(caller), bound to the controller. The caller is compared as a value, as the
// screen's scripts compare ids: one that is no number (left out, a text) is simply another caller.
RValue& planejamento_check_block_pupup(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetBool(&result, Planning_Blocks(Get(self, v_em_popup_de), Param(argc, args, 0)));
    return result;
}

void obj_planejamento_controller_create(CInstance* self, CInstance* other)
{
    Set(self, v_planejamento_subetapa, 0);
    Set(self, v_carta_especial_selecionada, false);
    Set(self, v_botao_selecionado, kFocusNone);
    Set(self, v_em_popup_de, kNoone);
    SetValue(self, v_check_block_pupup, Method(&planejamento_check_block_pupup, self));
    Set(self, v_desfoque, 0);
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    Set(self, v_mouse_moveu, false);
    Set(self, v_slot_carta_dia, Planning_CreateChild(self, other, k::ui_entalhes, objects::obj_planejamento_ativar_carta, kFocusSlotDia));
    Set(self, v_slot_carta_noite, Planning_CreateChild(self, other, k::ui_entalhes, objects::obj_planejamento_ativar_carta, kFocusSlotNoite));
    Set(self, v_slot_carta_especial, Planning_CreateChild(self, other, k::ui_entalhes, objects::obj_planejamento_ativar_carta, kFocusSlotEspecial));
    const RValue manager = Call(self, other, b_instance_create_layer, {0, 0, k::ui_entalhes, int(kManager)});
    const int32_t target = int32_t(Real(manager));
    SetOn(target, v_slot_carta_dia, Get(self, v_slot_carta_dia));
    SetOn(target, v_slot_carta_noite, Get(self, v_slot_carta_noite));
    SetOn(target, v_slot_carta_especial, Get(self, v_slot_carta_especial));
    Call(self, other, b_instance_create_layer, {0, 0, k::ui_plano_2, int(kTwoStep)});
}

void obj_planejamento_controller_begin_step(CInstance* self, CInstance* other)
{
    // Back in the battle room: the phase ends here. The rest of the event still runs this once.
    if (Screens_Is(GetReal(self, v_room), kRoomBattle)) {
        CallFn(self, other, &linha_do_tempo_next);
        Set(self, v_room_persistent, false);
        Call(self, other, b_instance_destroy);
    }
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    const RValue player = GetGlobal(player_interacted);
    const auto mouse = [&](int mode) { return Truthy(CallFn(self, other, &comando_check, {player, kMouse, mode})); };
    const bool moved = !Equal(mx, Get(self, v_mouse_x_prev)) || !Equal(my, Get(self, v_mouse_y_prev)) || mouse(kPressed) ||
                       mouse(kHeld) || mouse(kReleased);
    Set(self, v_mouse_moveu, moved);
    Set(self, v_mouse_x_prev, mx);
    Set(self, v_mouse_y_prev, my);
    const double target = Screens_Is(GetReal(self, v_em_popup_de), kNoone) ? 0 : kBlurOpen;
    Set(self, v_desfoque, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_desfoque), target, kBlurTime}));
    const RValue fx = Call(self, other, b_layer_get_fx, {k::blur});
    if (!Screens_Is(fx, -1)) {
        const double radius = GetReal(self, v_desfoque);
        Call(self, other, b_fx_set_parameter, {fx, k::radius, radius});
        Call(self, other, b_layer_enable_fx, {k::blur, radius >= kBlurVisible});
    }
}

// The veil over the whole room, at most 0.3 opaque once the blur is complete. The draw state it
// leaves (the veil's colour, alpha 1) is the same whether or not the veil was faint enough to skip.
void obj_planejamento_controller_draw(CInstance* self, CInstance* other)
{
    const double alpha = GetReal(self, v_desfoque) / kVeilShare;
    Call(self, other, b_draw_set_colour, {kInk});
    if (alpha >= kVeilVisible) {
        Call(self, other, b_draw_set_alpha, {alpha});
        Call(self, other, b_draw_rectangle, {-1, -1, GetReal(self, v_room_width) + 1, GetReal(self, v_room_height) + 1, false});
    }
    Call(self, other, b_draw_set_alpha, {1});
}

}  // namespace game
