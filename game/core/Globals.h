// The shared global state the game's subsystems read: flags, map and difficulty, camp characters.
#pragma once

#include "game/core/Contract.h"

namespace game {

extern Global is_desktop, is_mobile_device, player_interacted;
// The map and difficulty of the next or current battle; dificuldades_efeitos[difficulty][effect].
extern Global mapa_atual, dificuldade_atual, dificuldades_efeitos;
// Whether each camp character (0 to 4) has joined.
extern Global status_npc;

// npc_get_name_from_enum(n): a camp character's name by number (the save's keys).
RValue& npc_get_name_from_enum(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
