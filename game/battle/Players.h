// The players of a battle and of the camp: each local player (0 to 3) plays a character of the
// playable-characters table and exists in a battle as two obj_player_peleja instances, the day form
// ("Dia") and the night form ("Noite"), and in the camp as one obj_player_acampamento. These are
// the scripts that make and find those instances, move them from their player's input and play
// their footsteps; each script file's global script binds its functions to globals of the same
// names as method values.
#pragma once

#include "game/battle/Damage.h"
#include "game/core/Contract.h"

// scr_player_definir_personagem, scr_player_movimento and scr_player_sons, in file order.
#define KZ_GAME_PLAYER_CHARACTERS(F) F(player_personagem_jogavel_definir) F(player_criar_instancia) F(player_get_instancia)
#define KZ_GAME_PLAYER_MOVEMENT(F) F(player_movimento) F(player_movimento_check_parede)
#define KZ_GAME_PLAYER_SOUNDS(F) F(player_set_sounds) F(tocar_som_passo)

namespace game {

// instance_players[player][form]: the player's instance for "Dia" and "Acampamento" (form 0) and for
// "Noite" (form 1), noone (-4) for a form not made yet.
extern Global instance_players;

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_PLAYER_CHARACTERS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_PLAYER_MOVEMENT(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_PLAYER_SOUNDS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
