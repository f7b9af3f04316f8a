// The pointing hand: still at first, pulsing (channel 1 of the selection curve) once it has rested
// on one spot for more than 1.5 seconds of corrected frame time. The effects controller remembers
// the spot; its Step forgets it after a frame without the hand, so the wait starts again, and two
// hands in one frame each find the spot moved and never pulse.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

Global g_draw_maozinha_selected("draw_maozinha_selected");
Global ram_texture_size("ram_texture_size"), delta_time_corrigido("delta_time_corrigido");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
Builtin b_array_create("array_create"), b_draw_sprite_ext("draw_sprite_ext");
OwnVariable v_step("maozinha_selecionado_step"), v_update("maozinha_selecionado_update_step");
OwnVariable v_x("maozinha_x"), v_y("maozinha_y"), v_cooldown("maozinha_cooldown");
OwnVariable v_drawn("maozinha_desenhou_nesse_step");

constexpr int32_t kController = objects::obj_efeitos_controle;
// How long the hand rests before it pulses, in microseconds.
constexpr double kRest = 1500000;

using variants::Optional;

}  // namespace

RValue& draw_maozinha_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& x = Param(argc, args, 0);
    const RValue& y = Param(argc, args, 1);
    const RValue smallest = Optional(argc, args, 2, 0.6), largest = Optional(argc, args, 3, 0.65);
    const RValue angle = Optional(argc, args, 4, 0);

    With(self, other, kController, [&](CInstance* c, CInstance*) {
        Set(c, v_drawn, true);
        if (Equal(x, Get(c, v_x)) && Equal(y, Get(c, v_y))) {
            if (GetReal(c, v_cooldown) > kRest) {
                Set(c, v_update, true);
            } else {
                Set(c, v_update, false);
                Set(c, v_step, 0);
                Set(c, v_cooldown, GetReal(c, v_cooldown) + GetGlobalReal(delta_time_corrigido));
            }
        } else {
            Set(c, v_update, false);
            Set(c, v_step, 0);
            Set(c, v_cooldown, 0);
        }
        Set(c, v_x, x);
        Set(c, v_y, y);
    });

    const double phase = GetRealOn(kController, v_step);
    const RValue channel = Call(self, other, b_animcurve_get_channel, {int(curves::ac_contorno_selecionado), 1});
    const RValue value = Call(self, other, b_animcurve_channel_evaluate, {channel, phase});
    const double scale = Real(CallFn(self, other, &math_remap, {value, 0, 1, smallest, largest}));
    const double factor = Equal(GetGlobal(ram_texture_size), Arg(0).v) ? 2 : 1;
    // The 1k picture for size 0, the 2k one for size 1; another size is the runtime's bounds error.
    RValue hands = Call(self, other, b_array_create, {2});
    StoreElement(hands, 0, int(sprites::spr_maozinha_1k));
    StoreElement(hands, 1, int(sprites::spr_maozinha_2k));
    const RValue sprite = CheckedElement(hands, ScriptIndex(GetGlobalReal(ram_texture_size)));
    Call(self, other, b_draw_sprite_ext, {sprite, 0, x, y, factor * scale, factor * scale, angle, -1, 1});
    return result;
}

RValue& global_scr_maozinha(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_draw_maozinha_selected, &draw_maozinha_selected);
    return result;
}

}  // namespace game
