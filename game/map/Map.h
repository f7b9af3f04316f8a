// The battle map and its pickups: the endless map (cells that fill themselves once near the camera,
// carried across the room's edges with everything that moves), the scenery and breakable
// compartments, the collectibles with their drop, automatic collection and collect functions, the
// flight of a collected pickup to its player, the castor-bean plant and the spinning top. Each
// script file's global script binds its functions to the globals of the same names as method values.
#pragma once

#include "game/core/Contract.h"

// scr_geracao_procedural: the grid, the view test, the filling of a cell, its scenery switch and
// the carrying of the moving objects across the room's edges.
#define KZ_GAME_MAP_PROCEDURAL(F)                                                                        \
    F(spawn_ground) F(is_cell_in_view) F(generate_inner_cells) F(activate_inner_cenario) F(deactivate_inner_cenario) \
    F(extend_room)
// The map cell's methods, bound to the cell in its Create.
#define KZ_GAME_MAP_CELL(F)                                                                             \
    F(move_self_left) F(move_self_top) F(move_self_right) F(move_self_bottom) F(return_home)             \
    F(extend_room_system_update_cell) F(update_cell_optimization_and_position)
// scr_coletaveis_funcoes, scr_coleta_automatica and scr_coletavel_dropar.
#define KZ_GAME_COLETAVEIS(F) F(coletaveis_get_funcao) F(coletar) F(coletavel_dropar)
// The collect functions, in the order of their keys in coletaveis_funcoes.
#define KZ_GAME_COLETA_FUNCOES(F)                                                                       \
    F(coleta_pontos_bencao, "PONTOS_BENCAO") F(coleta_reis, "REIS") F(coleta_comida, "COMIDA")          \
    F(coleta_piao, "PIAO") F(coleta_laco_encantado, "LACO_ENCANTADO") F(coleta_relogio, "RELOGIO")      \
    F(coleta_mamona, "MAMONA")
// scr_configuracao_quebravel: the per-rarity lists of collectibles and the compartment's opening.
#define KZ_GAME_QUEBRAVEL(F) F(def_coletaveis_possiveis_por_raridade) F(def_meus_coletaveis_quebravel) F(quebrar_compartimento)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
#define KZ_GAME_DECLARE_COLETA(fn, key) KZ_GAME_DECLARE_FUNCTION(fn)
KZ_GAME_MAP_PROCEDURAL(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_MAP_CELL(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_COLETAVEIS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_COLETA_FUNCOES(KZ_GAME_DECLARE_COLETA)
KZ_GAME_QUEBRAVEL(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_COLETA
#undef KZ_GAME_DECLARE_FUNCTION

// Collect-function name -> method (a ds_map made once at game start); the collectibles per rarity
// tier (0 "Comum" to 3 "Lendário"), each a list of collectibles-table rows.
extern Global coletaveis_funcoes, array_raridade_coletaveis;

namespace map {

// The side of a map cell and of its inner cells, in pixels.
constexpr double kCellSide = 6000, kInnerSide = 500;
constexpr double kNoone = -4;

// Calls a method value (a held function bound to its instance) with the arguments given.
RValue CallMethodValue(CInstance* self, CInstance* other, const RValue& method, std::initializer_list<Arg> args = {});
// Calls the method an instance holds in `var` (on the instance itself as self).
RValue CallHeld(CInstance* self, CInstance* other, const Variable& var, std::initializer_list<Arg> args = {});
// 0 on a "Dia" period, 1 on any other: the form a player's character takes.
int32_t FormNow();
// Whether the game is paused (in_pause_any).
bool Paused();
// Writes a content-hole message the first time `once` is seen unset, then sets it: a hole in the
// tables is told once per run, not every time it is met.
void WarnOnce(CInstance* self, bool& once, const Const& text);

}  // namespace map

}  // namespace game
