// Animation records for the sprites an object draws besides its own: [sprite (-1 none), frame
// position, speed factor]. The owner advances each record once a frame and draws the sprite at the
// floor of its position. The setters and the update change the array they are given and return it.
#include <cmath>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_ANIM(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_array_create("array_create"), b_sprite_get_speed("sprite_get_speed");
Builtin b_sprite_get_speed_type("sprite_get_speed_type"), b_sprite_get_number("sprite_get_number");
Global delta_time_corrigido("delta_time_corrigido");

enum Slot { kSprite = 0, kIndex = 1, kSpeed = 2 };
constexpr double kFramesPerSecond = 0;

// Writes a slot of a record as a unit's record[slot] = value does (a value that is no array becomes
// one) and returns the record.
RValue& Store(RValue& result, const RValue& record, Slot slot, const RValue& value)
{
    result = record;
    SetElement(result, slot, value);
    return result;
}

}  // namespace

RValue& anim_create(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = Call(self, other, b_array_create, {3});
    SetElement(result, kSprite, Param(argc, args, 0));
    SetElement(result, kIndex, 0);
    SetElement(result, kSpeed, 1);
    return result;
}

// One frame's worth: a per-second sprite advances by its speed times the corrected frame time (in
// microseconds), any other by its speed per call; the position then wraps into [0, frames). The
// wrap is one remainder rather than repeated steps, so an advance of any size costs the same, and a
// position that is no longer finite restarts at 0 instead of never coming back into range.
RValue& anim_update(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = Param(argc, args, 0);
    const RValue sprite = CheckedElement(result, kSprite);
    if (Equal(sprite, Arg(-1).v)) return result;
    const double speed = CallReal(self, other, b_sprite_get_speed, {sprite});
    const double type = CallReal(self, other, b_sprite_get_speed_type, {sprite});
    const double frames = CallReal(self, other, b_sprite_get_number, {sprite});
    if (frames <= 0) {
        SetElement(result, kIndex, 0);
        return result;
    }
    const double factor = Real(CheckedElement(result, kSpeed));
    const double advance =
        type == kFramesPerSecond ? speed * (GetGlobalReal(delta_time_corrigido) * 0.000001) * factor : speed * factor;
    double position = Real(CheckedElement(result, kIndex)) + advance;
    if (!std::isfinite(position)) position = 0;
    else if (position >= frames || position < 0) {
        position = std::fmod(position, frames);
        if (position < 0) position += frames;
        if (position >= frames) position = 0;  // a tiny negative remainder rounds up to frames
    }
    SetElement(result, kIndex, position);
    return result;
}

// An absent reset keeps the position.
RValue& anim_set_sprite(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    Store(result, Param(argc, args, 0), kSprite, Param(argc, args, 1));
    const RValue& reset = Param(argc, args, 2);
    if (RValue_Kind(&reset) != VALUE_UNDEFINED && Real(reset) > 0.5) SetElement(result, kIndex, 0);
    return result;
}

// Stored as given: the next update brings a position outside the frames back into range.
RValue& anim_set_index(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    return Store(result, Param(argc, args, 0), kIndex, Param(argc, args, 1));
}

RValue& anim_set_speed(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    return Store(result, Param(argc, args, 0), kSpeed, Param(argc, args, 1));
}

RValue& anim_get_sprite(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result = CheckedElement(Param(argc, args, 0), kSprite);
    return result;
}

RValue& anim_get_index(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result = CheckedElement(Param(argc, args, 0), kIndex);
    return result;
}

RValue& anim_get_speed(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result = CheckedElement(Param(argc, args, 0), kSpeed);
    return result;
}

RValue& global_scr_draw_sprites_animadas_num_mesmo_objeto(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_ANIM(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
