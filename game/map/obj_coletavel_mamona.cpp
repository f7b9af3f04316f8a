// The castor-bean plant: it rides on its enemy, drops onto it from above while growing to full size
// over half a second of corrected time (the drop's shape is animation curve 2), plays its animation,
// hides the enemy from frame 14 on and, on its last frame, kills the enemy and goes. It draws only
// through draw_mamona, which its enemy's Draw calls.
#include "game/battle/Damage.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Textures.h"

namespace game {
namespace mamona {

Builtin b_instance_exists("instance_exists"), b_instance_destroy("instance_destroy");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
Builtin b_draw_sprite_ext("draw_sprite_ext");
Global ram_texture_size("ram_texture_size");
Variable v_sprite_index("sprite_index"), v_image_index("image_index"), v_image_number("image_number");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale"), v_image_angle("image_angle");
Variable v_image_blend("image_blend"), v_image_alpha("image_alpha"), v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom");
Variable v_x_visual("x_visual"), v_y_visual("y_visual"), v_vida_sofrer_dano("vida_sofrer_dano");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldImageSpeed> v_image_speed("image_speed");
// The Create's declarations, in its order.
OwnVariable v_inst_inimigo("inst_inimigo"), v_total("cooldown_aparicao_total"), v_cooldown("cooldown_aparicao");
OwnVariable v_porcentagem("cooldown_aparicao_porcentagem"), v_aparicao_y("aparicao_y"), v_draw_mamona("draw_mamona");

namespace k {
const Const mamona{"spr_peleja_mamona_002"};
}

constexpr double kAparicao = 500000;  // microseconds of corrected time
constexpr double kEscondeDoQuadro = 14;

// The full size: the low texture size's pictures are drawn at twice the scale.
double FullScale() { return Equal(GetGlobalReal(ram_texture_size), 0) ? 2 : 1; }

RValue& DrawMamona(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_sprite_ext,
         {Get(self, v_sprite_index), Get(self, v_image_index), GetReal(self, v_x), GetReal(self, v_y) - GetReal(self, v_aparicao_y),
          Get(self, v_image_xscale), Get(self, v_image_yscale), Get(self, v_image_angle), Get(self, v_image_blend),
          Get(self, v_image_alpha)});
    return result;
}

}  // namespace mamona

using namespace mamona;

void obj_coletavel_mamona_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &sprite_peleja_init, {k::mamona});
    Set(self, v_image_index, 0);
    Set(self, v_image_speed, 0);
    Set(self, v_image_xscale, 0);
    Set(self, v_image_yscale, 0);
    Set(self, v_inst_inimigo, map::kNoone);
    Set(self, v_total, kAparicao);
    Set(self, v_cooldown, GetReal(self, v_total));
    Set(self, v_porcentagem, 0);
    Set(self, v_aparicao_y, 100);
    SetValue(self, v_draw_mamona, Method(&DrawMamona, self));
}

void obj_coletavel_mamona_step(CInstance* self, CInstance* other)
{
    if (map::Paused()) return;
    const RValue enemy = Get(self, v_inst_inimigo);
    if (CallReal(self, other, b_instance_exists, {enemy}) < 0.5) {
        Call(self, other, b_instance_destroy);
        return;
    }
    const int32_t e = int32_t(Real(enemy));
    RValue ex, ey;
    With(self, other, e, [&ex, &ey](CInstance* s, CInstance* o) {
        ex = map::CallHeld(s, o, v_x_visual);
        ey = map::CallHeld(s, o, v_y_visual);
    });
    Set(self, v_x, Real(ex));
    Set(self, v_y, Real(ey));
    if (Greater(GetReal(self, v_cooldown), 0)) {
        const double cooldown = GetReal(self, v_cooldown) - GetGlobalReal(delta_time_corrigido);
        Set(self, v_cooldown, cooldown);
        const double p = 1 - cooldown / GetReal(self, v_total);
        Set(self, v_porcentagem, p);
        // Greater as the scripts compare: by more than the tolerance (at 16,667 us a step the ninth
        // step's 0.300006 is not past 0.3).
        if (Greater(p, 0.3)) Set(self, v_image_speed, 1);
        const RValue channel = Call(self, other, b_animcurve_get_channel, {int(curves::ac_mamona_queda), 0});
        const double c = CallReal(self, other, b_animcurve_channel_evaluate, {channel, p});
        Set(self, v_image_xscale, FullScale() * (1 - c));
        Set(self, v_image_yscale, FullScale() * (1 - c));
        Set(self, v_aparicao_y, (GetRealOn(e, v_bbox_bottom) - GetRealOn(e, v_bbox_top) + 100) * c);
    } else {
        Set(self, v_image_xscale, FullScale());
        Set(self, v_image_yscale, FullScale());
    }
    if (GreaterEq(GetReal(self, v_image_index), GetReal(self, v_image_number) - 1)) {
        With(self, other, e, [](CInstance* s, CInstance* o) { map::CallHeld(s, o, v_vida_sofrer_dano, {kDanoMorteInstantanea}); });
        Call(self, other, b_instance_destroy);
    } else if (GreaterEq(GetReal(self, v_image_index), kEscondeDoQuadro)) {
        SetOn(e, v_image_alpha, 0);
    }
}

}  // namespace game
