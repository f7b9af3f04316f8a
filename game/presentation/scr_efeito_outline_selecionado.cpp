// The focused element's pulsing outline: the outline scripts with a width read from channel 0 of
// the selection curve at the shared phase of the effects controller. Every highlight drawn in a
// frame sets the controller's flag, and its next Step moves the phase once, so all highlights pulse
// in step and a highlight nobody draws keeps its phase.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_OUTLINE_SELECTED(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
OwnVariable v_contorno_step("contorno_selecionado_step"), v_contorno_update("contorno_selecionado_update_step");
Variable v_sprite_index("sprite_index"), v_image_index("image_index"), v_x("x"), v_y("y");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale"), v_image_angle("image_angle");
Variable v_image_blend("image_blend"), v_image_alpha("image_alpha");

constexpr double kWhite = 16777215;
constexpr int32_t kController = objects::obj_efeitos_controle;

using variants::Optional;

// Marks the outline pulse as drawn this frame and gives the width at its phase, the curve's value
// mapped from [0, 1] onto [smallest, largest] without clamping.
RValue PulseWidth(CInstance* self, CInstance* other, const RValue& smallest, const RValue& largest)
{
    SetOn(kController, v_contorno_update, true);
    const double phase = GetRealOn(kController, v_contorno_step);
    const RValue channel = Call(self, other, b_animcurve_get_channel, {int(curves::ac_contorno_selecionado), 0});
    const RValue value = Call(self, other, b_animcurve_channel_evaluate, {channel, phase});
    return CallFn(self, other, &math_remap, {value, 0, 1, smallest, largest});
}

// The three trailing arguments from position `at`: smallest and largest width and copies.
struct Pulse {
    RValue width, copies;
};
Pulse PulseOf(CInstance* self, CInstance* other, int argc, RValue** args, int at, double smallest, double largest,
              double copies)
{
    const RValue low = Optional(argc, args, at, smallest), high = Optional(argc, args, at + 1, largest);
    const RValue n = Optional(argc, args, at + 2, copies);
    return {PulseWidth(self, other, low, high), n};
}

}  // namespace

RValue& draw_sprite_ext_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Pulse p = PulseOf(self, other, argc, args, 10, 13, 25, 20);
    CallFn(self, other, &draw_sprite_ext_with_outline,
           {Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2), Param(argc, args, 3), Param(argc, args, 4),
            Param(argc, args, 5), Param(argc, args, 6), Param(argc, args, 7), Param(argc, args, 8), Param(argc, args, 9),
            p.width, p.copies});
    return result;
}

RValue& draw_sprite_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Pulse p = PulseOf(self, other, argc, args, 5, 13, 25, 20);
    CallFn(self, other, &draw_sprite_ext_with_outline,
           {Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2), Param(argc, args, 3), 1, 1, 0, kWhite, 1,
            Param(argc, args, 4), p.width, p.copies});
    return result;
}

RValue& draw_self_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Pulse p = PulseOf(self, other, argc, args, 1, 13, 25, 20);
    CallFn(self, other, &draw_sprite_ext_with_outline,
           {Get(self, v_sprite_index), Get(self, v_image_index), Get(self, v_x), Get(self, v_y), Get(self, v_image_xscale),
            Get(self, v_image_yscale), Get(self, v_image_angle), Get(self, v_image_blend), Get(self, v_image_alpha),
            Param(argc, args, 0), p.width, p.copies});
    return result;
}

// No debug frame: the fourth trailing argument is left undefined.
RValue& draw_text_ext_transformed_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Pulse p = PulseOf(self, other, argc, args, 9, 5, 7, 15);
    CallFn(self, other, &draw_text_ext_transformed_with_outline,
           {Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2), Param(argc, args, 3), Param(argc, args, 4),
            Param(argc, args, 5), Param(argc, args, 6), Param(argc, args, 7), Param(argc, args, 8), p.width, p.copies,
            RValue()});
    return result;
}

RValue& global_scr_efeito_outline_selecionado(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_OUTLINE_SELECTED(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
