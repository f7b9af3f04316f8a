// What the loadout view's objects share inside game/loadout besides the planning screen's own
// helpers (game/planning/Planning.h: focus, commands, popup gate): focus ids written as the 64-bit
// integers the rows keep, the mouse rule's gate and the per-step input latch.
#pragma once

#include "game/core/Contract.h"
#include "game/core/GameIds.h"

namespace game {

// Writes the controller's selection as given (the rows' ids are 64-bit integers).
void LoadoutRow_SetFocus(const Arg& id);
// The interacting player owns the mouse and the mouse is in use this step.
bool LoadoutRow_MouseInUse(CInstance* self, CInstance* other);
// Marks this step's input as used.
void LoadoutRow_Claim();
// Neither an earlier element used this step's input nor is a pause open.
bool LoadoutRow_InputFree();
// A variable of the instance an id value names.
RValue LoadoutRow_Field(const RValue& instance, const Variable& var);

}  // namespace game
