// A player instance's motion from its player's input, once a step: the left stick of the player's
// gamepad or the on-screen joystick (analogue, with the deflection's share of the speed), else the
// four direction commands (eight directions at full speed). The instance keeps facing the way it
// last moved; while it spins as a top it keeps going that way at one and a half times the speed
// whatever the input; under the curupira's feet every direction is reversed. Walls stop each axis
// of the motion on its own, so a player walking into a wall at a slant slides along it.
#include <algorithm>
#include <cmath>

#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"

namespace game {
namespace {

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_PLAYER_MOVEMENT(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Global pseudo_cutscene_ativo("pseudo_cutscene_ativo");
Builtin b_gamepad_is_connected("gamepad_is_connected"), b_gamepad_set_axis_deadzone("gamepad_set_axis_deadzone");
Builtin b_gamepad_axis_value("gamepad_axis_value"), b_point_direction("point_direction"), b_place_free("place_free");
Builtin b_instance_exists("instance_exists");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
BuiltinNumber<kRealFieldDirection> v_direction("direction");
BuiltinNumber<kRealFieldHSpeed> v_hspeed("hspeed");
BuiltinNumber<kRealFieldVSpeed> v_vspeed("vspeed");
OwnVariable v_virar_piao("virar_piao"), v_direcao_olhando("direcao_olhando");
Variable v_curupira_ativo("curupira_ativo");

constexpr double kSpinFactor = 1.5, kDeadZone = 0.2, kLeastAnalogSpeed = 0.07;
constexpr int kAxisLeftH = 32785, kAxisLeftV = 32786;
enum Joystick { kKnobX = 1, kKnobY = 2, kCentreX = 3, kCentreY = 4, kRadius = 5 };
enum Held { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

bool CurupiraActive(CInstance* self, CInstance* other)
{
    return CallReal(self, other, b_instance_exists, {int(objects::obj_aux_pes_curupira)}) > 0.5 &&
           Truthy(GetOn(objects::obj_aux_pes_curupira, v_curupira_ativo));
}

// The gamepad slot an input type reads the stick of: types 1 to 4 are gamepads 0 to 3, and 10 (the
// keyboard and mouse player) gamepad 0 as well; -1 for a type that uses none.
int32_t PadSlot(double type)
{
    if (type == 1 || type == 10) return 0;
    if (type == 2) return 1;
    if (type == 3) return 2;
    if (type == 4) return 3;
    return -1;
}

// The direction of a combination of held commands, or NaN where the player stops: opposite
// directions cancel, three or four held stop as none does.
double DigitalDirection(int held)
{
    switch (held) {
    case kUp: return 90;
    case kDown: return -90;
    case kLeft: return 180;
    case kRight: return 0;
    case kLeft | kUp: return 135;
    case kRight | kUp: return 45;
    case kLeft | kDown: return -135;
    case kRight | kDown: return -45;
    default: return NAN;
    }
}

bool CheckWalls(CInstance* self, CInstance* other)
{
    RValue ignored;
    return Truthy(player_movimento_check_parede(self, other, ignored, 0, nullptr));
}

}  // namespace

// Moves self from player's input at speed px/s; true when it moves this step. Paused, or while a
// scripted camera sequence runs, a player stops (a spinning one keeps its motion) and reads nothing.
RValue& player_movimento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetBool(&result, false);
    const int32_t player = ScriptIndex(Real(Param(argc, args, 0)));
    const bool spinning = Truthy(Get(self, v_virar_piao));
    if (!spinning) Set(self, v_speed, 0);
    if (Truthy(GetGlobal(pseudo_cutscene_ativo)) || Truthy(GetGlobal(in_pause_any))) return result;
    double v = Real(Param(argc, args, 1)) / 1000000 * GetGlobalReal(delta_time_corrigido);
    if (spinning) v *= kSpinFactor;

    double h = 0, w = 0;
    const int32_t pad = PadSlot(Real(GetGlobalAt(input_player, player)));
    if (pad >= 0) {
        if (CallReal(self, other, b_gamepad_is_connected, {pad}) > 0.5)
            Call(self, other, b_gamepad_set_axis_deadzone, {pad, kDeadZone});
        h = CallReal(self, other, b_gamepad_axis_value, {pad, kAxisLeftH});
        w = CallReal(self, other, b_gamepad_axis_value, {pad, kAxisLeftV});
    }
    // The mouse or touch player's on-screen joystick, while dragged, replaces the stick.
    if (player == ScriptIndex(Real(CallFn(self, other, &comando_player_clicked))) && Truthy(GetGlobal(virtual_joystick_dragging))) {
        const RValue j = GetGlobal(virtual_joystick);
        const double radius = Real(ElementOf(j, kRadius));
        h = (Real(ElementOf(j, kKnobX)) - Real(ElementOf(j, kCentreX))) / radius;
        w = (Real(ElementOf(j, kKnobY)) - Real(ElementOf(j, kCentreY))) / radius;
    }
    const bool curupira = CurupiraActive(self, other);
    if (curupira) {
        h = -h;
        w = -w;
    }
    Set(self, v_direction, CallReal(self, other, b_point_direction, {0, 0, h, w}));
    Set(self, v_speed, v * std::min(1.0, std::fabs(h) + std::fabs(w)));

    if (Greater(GetReal(self, v_speed), kLeastAnalogSpeed)) {
        if (spinning) Set(self, v_speed, v);
        Set(self, v_direcao_olhando, GetReal(self, v_direction));
        CallFn(self, other, &tocar_som_passo);
        RValue_SetBool(&result, CheckWalls(self, other));
        return result;
    }

    Set(self, v_speed, spinning ? v : 0.0);
    Set(self, v_direction, GetReal(self, v_direcao_olhando));
    int held = 0;
    const int bits[] = {kLeft, kRight, kUp, kDown};
    for (int c = 0; c < 4; ++c)
        if (Truthy(CallFn(self, other, &comando_check, {player, c, 0, false, RValue()}))) held |= bits[c];
    if (curupira) held = ((held & kLeft) << 1) | ((held & kRight) >> 1) | ((held & kUp) << 1) | ((held & kDown) >> 1);
    const double angle = DigitalDirection(held);
    if (std::isnan(angle)) return result;
    Set(self, v_speed, v);
    Set(self, v_direction, angle);
    Set(self, v_direcao_olhando, GetReal(self, v_direction));
    CallFn(self, other, &tocar_som_passo);
    RValue_SetBool(&result, CheckWalls(self, other));
    return result;
}

// Stops each axis of self's motion that would move it into a solid instance; whether it still moves.
RValue& player_movimento_check_parede(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    if (CallReal(self, other, b_place_free, {x + GetReal(self, v_hspeed), y}) < 0.5) Set(self, v_hspeed, 0);
    if (CallReal(self, other, b_place_free, {x, y + GetReal(self, v_vspeed)}) < 0.5) Set(self, v_vspeed, 0);
    RValue_SetBool(&result, !Equal(GetReal(self, v_speed), 0));
    return result;
}

RValue& global_scr_player_movimento(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_PLAYER_MOVEMENT(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
