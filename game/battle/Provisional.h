// Scripts of the battle actors that the game's core calls before that area lands.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// player_get_instancia(slot, form): the slot's instance in the "Noite" form or (any other form) the
// day form, noone for a slot without a player.
RValue& player_get_instancia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// player_criar_instancia(slot, period): creates the slot's instance for the period on the "Player" layer.
RValue& player_criar_instancia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// player_personagem_jogavel_definir(slot, character): the slot's playable character, saved at once.
RValue& player_personagem_jogavel_definir(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
