// The spinning top a player's character turns into for the length of its temporary effect: it stands
// on the character, is drawn in its place and knocks back every enemy it touches, every step of the
// contact. A puff of smoke covers the change at the start and at the end: while the smoke shows its
// first two frames, and all through the closing puff, the character is drawn instead of the top.
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Textures.h"

namespace game {
namespace piao {

Builtin b_event_inherited("event_inherited"), b_instance_exists("instance_exists"), b_instance_destroy("instance_destroy");
Builtin b_instance_create_layer("instance_create_layer"), b_point_direction("point_direction");
Builtin b_sprite_get_number("sprite_get_number"), b_draw_self("draw_self"), b_draw_sprite_ext("draw_sprite_ext");
Variable v_id("id"), v_sprite_index("sprite_index"), v_image_index("image_index"), v_image_xscale("image_xscale");
Variable v_image_yscale("image_yscale"), v_image_angle("image_angle"), v_image_blend("image_blend");
Variable v_image_alpha("image_alpha"), v_afastar_start("afastar_start");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldImageSpeed> v_image_speed("image_speed");
OwnVariable v_inst_player("inst_player"), v_inst_fumaca("inst_fumaca"), v_inst_pai("inst_pai"), v_fim("fim");
OwnVariable v_fim_start("fim_start");

namespace k {
const Const piao{"spr_peleja_piaogrande_001"}, fumaca{"spr_peleja_piaogrande_002"}, ataques{layers::Ataques};
}

// The knock-back a touch gives: speed, braking time, direction offset and damage.
constexpr double kAfastarSpeed = 3000, kAfastarFrenagem = 0.25, kAfastarDesvio = 20, kAfastarDano = 1;

bool Exists(CInstance* self, const RValue& id) { return CallReal(self, nullptr, b_instance_exists, {id}) > 0.5; }

// fim_start(): the closing puff, from its first frame, fully opaque.
RValue& FimStart(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_fim, true);
    Set(self, v_image_speed, 1);
    Set(self, v_image_alpha, 1);
    Set(self, v_image_index, 0);
    return result;
}

}  // namespace piao

using namespace piao;

// ---- the top ----

void obj_coletavel_piao_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_inst_player, map::kNoone);
    const RValue smoke = Call(self, other, b_instance_create_layer,
                              {GetReal(self, v_x), GetReal(self, v_y), k::ataques, int(objects::obj_coletavel_piao_fumaca)});
    Set(self, v_inst_fumaca, smoke);
    SetOn(int32_t(Real(smoke)), v_inst_pai, Get(self, v_id));
    CallFn(self, other, &sprite_peleja_init, {CallFn(self, other, &sprite_peleja_create, {k::piao})});
}

// It stands on the character's position (not its visual point); without the character it goes.
void obj_coletavel_piao_step(CInstance* self, CInstance* other)
{
    const RValue player = Get(self, v_inst_player);
    if (!Exists(self, player)) {
        Call(self, other, b_instance_destroy);
        return;
    }
    Set(self, v_x, GetRealOn(int32_t(Real(player)), v_x));
    Set(self, v_y, GetRealOn(int32_t(Real(player)), v_y));
}

// Every step of contact: the enemy (other) slides away from the top on a curving path.
void obj_coletavel_piao_collision_inimigo(CInstance* self, CInstance* other)
{
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    With(self, other, Get(other, v_id), [x, y](CInstance* s, CInstance* o) {
        const double away = CallReal(s, o, b_point_direction, {x, y, GetReal(s, v_x), GetReal(s, v_y)});
        map::CallHeld(s, o, v_afastar_start, {kAfastarSpeed, kAfastarFrenagem, away, kAfastarDesvio, kAfastarDano});
    });
}

void obj_coletavel_piao_draw(CInstance* self, CInstance* other)
{
    const RValue player = Get(self, v_inst_player);
    if (!Exists(self, player)) {
        Call(self, other, b_instance_destroy);
        return;
    }
    const RValue smoke = Get(self, v_inst_fumaca);
    const bool hasSmoke = Exists(self, smoke);
    const int32_t s = int32_t(Real(smoke));
    if (hasSmoke && (LessEq(GetRealOn(s, v_image_index), 1) || Truthy(GetOn(s, v_fim)))) {
        With(self, other, player, [](CInstance* p, CInstance* o) {
            Call(p, o, b_draw_sprite_ext,
                 {Get(p, v_sprite_index), Get(p, v_image_index), GetReal(p, v_x), GetReal(p, v_y), Get(p, v_image_xscale),
                  Get(p, v_image_yscale), Get(p, v_image_angle), Get(p, v_image_blend), 1});
        });
    } else {
        CallFn(self, other, &sprite_peleja_update);
        Call(self, other, b_draw_self);
    }
    With(self, other, smoke, [](CInstance* f, CInstance* o) { Call(f, o, b_draw_self); });
}

// ---- the smoke ----

void obj_coletavel_piao_fumaca_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &sprite_peleja_init, {CallFn(self, other, &sprite_peleja_create, {k::fumaca})});
    Set(self, v_inst_pai, map::kNoone);
    Set(self, v_fim, false);
    SetValue(self, v_fim_start, Method(&FimStart, self));
}

// It follows its top and stops hidden on its last frame; the closing puff's last frame ends both.
void obj_coletavel_piao_fumaca_step(CInstance* self, CInstance* other)
{
    const RValue top = Get(self, v_inst_pai);
    if (!Exists(self, top)) {
        Call(self, other, b_instance_destroy);
        return;
    }
    Set(self, v_x, GetRealOn(int32_t(Real(top)), v_x));
    Set(self, v_y, GetRealOn(int32_t(Real(top)), v_y));
    CallFn(self, other, &sprite_peleja_update);
    const double last = CallReal(self, other, b_sprite_get_number, {Get(self, v_sprite_index)}) - 1;
    if (GreaterEq(GetReal(self, v_image_index), last) && !Equal(GetReal(self, v_image_speed), 0)) {
        Set(self, v_image_speed, 0);
        Set(self, v_image_alpha, 0);
        if (Truthy(Get(self, v_fim))) {
            Call(self, other, b_instance_destroy);
            With(self, other, top, [](CInstance* t, CInstance* o) { Call(t, o, b_instance_destroy); });
        }
    }
}

}  // namespace game
