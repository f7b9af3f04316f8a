// The avatar a local player walks around the camp with: the battle's shared movement and sprite
// machinery with the camp's own speed and sprite sets, a visual centre for the camera to follow and
// a sprite mirrored towards the way it moves.
#include "game/battle/Players.h"
#include "game/camp/Camp.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {
namespace player_acampamento {

Builtin b_draw_self("draw_self"), b_array_create("array_create");
Variable v_room("room"), v_mask_index("mask_index"), v_image_xscale("image_xscale");
Global ram_texture_size("ram_texture_size");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
BuiltinNumber<kRealFieldHSpeed> v_hspeed("hspeed");
OwnVariable v_player_n("player_n"), v_personagem_id("personagem_id"), v_velocidade_base("velocidade_base");
OwnVariable v_anima_moveu("anima_moveu"), v_direcao_olhando("direcao_olhando"), v_spr_parado("spr_parado");
OwnVariable v_spr_andando("spr_andando"), v_spr_correndo("spr_correndo"), v_spr_mask_movimento("spr_mask_movimento");
OwnVariable v_x_visual("x_visual"), v_y_visual("y_visual"), v_virar_piao("virar_piao");

namespace k {
const Const vazio{""};
}


// A sprite set [[1k, 2k], [-1, -1]]: the day row only, the camp has no night sprites.
RValue DaySet(CInstance* self, CInstance* other, int small, int large)
{
    RValue set = Call(self, other, b_array_create, {0});
    RValue day = Call(self, other, b_array_create, {0}), night = Call(self, other, b_array_create, {2, -1});
    SetElement(day, 0, small);
    SetElement(day, 1, large);
    SetElement(set, 0, day);
    SetElement(set, 1, night);
    return set;
}

// The mask follows the texture size from the day row, whatever the period.
void SetMask(CInstance* self)
{
    const RValue day = CheckedElement(Get(self, v_spr_mask_movimento), 0);
    Set(self, v_mask_index, CheckedElement(day, ScriptIndex(GetGlobalReal(ram_texture_size))));
}

RValue& XVisual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, GetReal(self, v_x));
    return result;
}

RValue& YVisual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, GetReal(self, v_y) - Camp_kAvatarVisualHeight);
    return result;
}

}  // namespace player_acampamento
using namespace player_acampamento;

bool Camp_ShowsRunning(double speedPerStep, double dtMicroseconds, double target)
{
    return dtMicroseconds > 0 && speedPerStep * 1000000 / dtMicroseconds > target / 2;
}

void obj_player_acampamento_create(CInstance* self, CInstance* other)
{
    Set(self, v_player_n, 0);
    Set(self, v_personagem_id, k::vazio);
    Set(self, v_velocidade_base, 500);
    Set(self, v_anima_moveu, false);
    Set(self, v_direcao_olhando, 0);
    SetValue(self, v_spr_parado, DaySet(self, other, 97, 98));
    SetValue(self, v_spr_andando, DaySet(self, other, 93, 94));
    SetValue(self, v_spr_correndo, DaySet(self, other, 95, 96));
    SetValue(self, v_spr_mask_movimento, DaySet(self, other, 97, 98));
    CallFn(self, other, &sprite_peleja_init, {Get(self, v_spr_parado)});
    SetMask(self);
    SetValue(self, v_x_visual, Method(&XVisual, self));
    SetValue(self, v_y_visual, Method(&YVisual, self));
    Set(self, v_virar_piao, false);
    CallFn(self, other, &player_set_sounds);
}

// The running set shows while the avatar moves faster than half its target, both in pixels per
// second (the movement leaves `speed` in pixels for this step).
void obj_player_acampamento_step(CInstance* self, CInstance* other)
{
    if (Truthy(GetGlobal(in_pause_any))) return;
    const double base = GetReal(self, v_velocidade_base);
    const double target = int32_t(GetReal(self, v_room)) == rooms::rm_teste ? base * 10 : base * 1.5;
    const RValue moved = CallFn(self, other, &player_movimento, {Get(self, v_player_n), target});
    Set(self, v_anima_moveu, moved);
    const OwnVariable& set = !Truthy(moved) ? v_spr_parado
                             : Camp_ShowsRunning(GetReal(self, v_speed), GetGlobalReal(delta_time_corrigido), target)
                                 ? v_spr_correndo
                                 : v_spr_andando;
    CallFn(self, other, &sprite_peleja_set_sprite, {Get(self, set)});
    SetMask(self);
}

void obj_player_acampamento_draw(CInstance* self, CInstance* other)
{
    const double hspeed = GetReal(self, v_hspeed), xscale = Real(Get(self, v_image_xscale));
    if (Truthy(Get(self, v_anima_moveu)) && hspeed != 0 && ((hspeed > 0 && xscale < 0) || (hspeed < 0 && xscale > 0)))
        Set(self, v_image_xscale, -xscale);
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
}

}  // namespace game
