// The flight of a collected pickup: it springs away from its player, then speeds towards the player's
// visual point along a slight spiral (20 degrees off the straight line), rides along with the
// player's own motion when near, shrinks over the last 500 px and, on arrival, runs the pickup's
// collect function with its own id and goes. All rates are per second of corrected frame time; the
// distances compare as the scripts compare them, within the runtime's tolerance.
#include <algorithm>

#include "game/battle/Players.h"
#include "game/core/Frame.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Textures.h"

namespace game {
namespace coletando {

Builtin b_show_debug_message("show_debug_message"), b_game_get_speed("game_get_speed"), b_instance_destroy("instance_destroy");
Builtin b_point_direction("point_direction"), b_point_distance("point_distance"), b_instance_exists("instance_exists");
Variable v_id("id"), v_x_visual("x_visual"), v_y_visual("y_visual"), v_hspeed("hspeed"), v_vspeed("vspeed");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
BuiltinNumber<kRealFieldDirection> v_direction("direction");
OwnVariable v_player_que_coletou("player_que_coletou"), v_funcao_coleta("funcao_coleta"), v_texture_size_atual("texture_size_atual");

namespace k {
const Const nao_definido{"N\xC3\xA3o definido!"};
}

constexpr int kGamespeedFps = 0;
constexpr double kMicro = 1000000;
constexpr double kNear = 2000, kShrink = 500, kSpiral = 20, kReach = 30, kAcceleration = 0.0001;

// The collect function a flight has until its pickup's is given: it only logs.
RValue& NaoDefinido(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_show_debug_message, {k::nao_definido});
    return result;
}

}  // namespace coletando

using namespace coletando;

void obj_coletando_auxiliar_create(CInstance* self, CInstance* other)
{
    Set(self, v_player_que_coletou, -1);
    SetValue(self, v_funcao_coleta, Method(&NaoDefinido, self));
    Set(self, v_speed, -20 * (CallReal(self, other, b_game_get_speed, {kGamespeedFps}) / 60));
}

void obj_coletando_auxiliar_step(CInstance* self, CInstance* other)
{
    if (map::Paused()) return;
    const RValue target = ElementOf(GetGlobalAt(instance_players, ScriptIndex(GetReal(self, v_player_que_coletou))), map::FormNow());
    // A flight without a player to reach waits where it is.
    if (CallReal(self, other, b_instance_exists, {target}) < 0.5) return;
    const int32_t p = int32_t(Real(target));
    RValue tx, ty;
    With(self, other, p, [&tx, &ty](CInstance* s, CInstance* o) {
        tx = map::CallHeld(s, o, v_x_visual);
        ty = map::CallHeld(s, o, v_y_visual);
    });
    const double x = GetReal(self, v_x), y = GetReal(self, v_y), dt = GetGlobalReal(delta_time_corrigido);
    const double direction = CallReal(self, other, b_point_direction, {x, y, tx, ty}) + kSpiral;
    const double dist = CallReal(self, other, b_point_distance, {x, y, tx, ty});
    double top;
    if (Less(dist, kNear)) {
        Set(self, v_x, x + GetRealOn(p, v_hspeed));
        Set(self, v_y, y + GetRealOn(p, v_vspeed));
        top = (1000 + dist / 2) / kMicro * dt;
        if (Less(dist, kShrink)) {
            const double scale = dist / kShrink * (Equal(GetReal(self, v_texture_size_atual), 0) ? 2 : 1);
            Set(self, v_image_xscale, scale);
            Set(self, v_image_yscale, scale);
        }
    } else {
        top = (500 + dist / 2) / kMicro * dt;
    }
    Set(self, v_direction, direction);
    const double speed = std::min(GetReal(self, v_speed) + kAcceleration * dt, top);
    Set(self, v_speed, speed);
    if (Less(dist, GetRealOn(p, v_speed) + speed + kReach)) {
        map::CallHeld(self, other, v_funcao_coleta, {Get(self, v_id)});
        Call(self, other, b_instance_destroy);
    }
    CallFn(self, other, &sprite_peleja_update);
}

}  // namespace game
