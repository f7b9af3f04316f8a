// PROVISIONAL: the backpack's weapon slot query that equipping calls, standing in until the
// backpack's own scripts land; the backpack's global (mochila_equipados_armas) is made here on
// first use, four players of two period lists each.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// mochila_get_n_armas_slots(player): the player's free weapon slots, the maximum equipped weapons
// minus those in both of its period lists (negative when beyond the maximum).
RValue& mochila_get_n_armas_slots(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
