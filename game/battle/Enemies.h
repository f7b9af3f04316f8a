// The battle's enemies: the behaviour table and its melee chaser, the per-turn spawn lists and the
// placing of new enemies just outside the view, the enemy object's methods, and the spawner that
// walks the current turn's list on the time line's cooldown.
#pragma once

#include "game/battle/Damage.h"
#include "game/core/Contract.h"

namespace game {

// Per turn (0 to 29) the enemy rows to spawn, each row repeated by its frequency for the turn:
// common enemies shuffled, mini-bosses in row order.
extern Global inimigos_por_turno_array, minichefe_array;
// Behaviour name -> behaviour function (a ds_map, made once at game start).
extern Global inimigo_funcoes_comportamento;

// The turns of a battle's time line.
constexpr int32_t kSpawnTurns = 30;

#define KZ_GAME_ENEMY_SCRIPTS(F)                                                                         \
    F(inimigo_get_funcao_comportamento) F(inimigo_melee) F(criar_inimigo_unitario)                       \
    F(spawn_single_random_around) F(config_arrays_spawn_inimigos) F(config_arrays_spawn_minichefes)      \
    F(inimigo_funcao_vazia) F(inimigo_x_visual) F(inimigo_y_visual) F(inimigo_afastar_inicio_turno)       \
    F(inimigo_vida_add) F(inimigo_vida_get_porcetagem) F(inimigo_vida_sofrer_dano) F(inimigo_afastar_start) \
    F(inimigo_sangrar_start)

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_ENEMY_SCRIPTS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

// Whether calling this damage method (an enemy's `vida_sofrer_dano`) with a hit of `origem` leaves
// the enemy as it is whatever the damage: the enemy's own method, bound to it, on an enemy dead or
// gone or whose hit list already holds origem. A weapon works a hit's damage out only when it can
// count; any other method may count it.
// When the answer is false because the enemy's own list was searched for origem and lacks it,
// *searched (if given) is set: inimigo_vida_sofrer_dano_buscado may then take the hit in the
// method's stead, as long as nothing has run in between.
bool inimigo_dano_nao_conta(const RValue& method, const RValue& origem, bool* searched = nullptr);
// vida_sofrer_dano(dano, origem) on an enemy whose hit list was just searched for origem by
// inimigo_dano_nao_conta and lacks it: the method's effect, without searching the list again.
RValue& inimigo_vida_sofrer_dano_buscado(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
