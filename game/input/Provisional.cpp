// PROVISIONAL: stands in for the game's command reading until the input area lands. No joystick
// state is kept yet, so there is nothing to refresh.
#include "game/input/Provisional.h"

namespace game {

RValue& comando_joystick_check_pressed_update(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
