// The save of the player's progression: the safe-ini layer (the save's ini kept enciphered on disk)
// and the one-pass save and load. Each script file's global script binds its functions to global
// variables of the same names as method values; the save's also sets `saving_atual` (the save used
// by every caller, "zKordis/memory_card_01.ini") and `loading_game`.
#pragma once

#include "game/core/Contract.h"

class CInstance;
struct RValue;

#define KZ_GAME_SAFE_INI(F) F(safe_ini_open) F(safe_ini_close) F(safe_ini_get_string) F(safe_ini_set_by_string)
#define KZ_GAME_SAVING(F) F(save_game) F(load_game) F(get_datetime_saving) F(get_progresso_in_saving)

namespace game {

// The save every caller uses, save_game's global binding and whether a load is under way.
extern Global saving_atual, g_save_game, loading_game;
// The progression the save holds: the four player slots' characters and starting weapons (night
// and day forms), the gunsmith's unlocked weapon rows and the deck's card rows.
extern Global personagem_jogador, arma_inicial_animal, arma_inicial_humano, armeira_armas_desbloqueadas, baralho_player;

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_SAFE_INI(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_SAVING(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
