// Scripts of the input area that the game's core calls before that area lands.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// comando_joystick_check_pressed_update(): refreshes the joysticks' "pressed" states of the step.
RValue& comando_joystick_check_pressed_update(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
