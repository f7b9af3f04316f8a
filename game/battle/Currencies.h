// The battle's two currencies: blessing points, one count per player (every player gains when any
// player collects them, each rounded up after its own multiplier), and the réis the players share
// (multiplied by the difficulty's factor, unrounded), which outlive the battle. The script file's
// global script starts both and binds its functions to the globals of the same names.
#pragma once

#include "game/core/Contract.h"

// scr_economia, in the order its global script binds them.
#define KZ_GAME_ECONOMIA(F) F(pontos_de_bencao_add) F(reis_add_peleja)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_ECONOMIA(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
