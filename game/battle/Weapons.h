// The players' weapons: equipping (an obj_arma instance per weapon, player and period, filed in the
// backpack), the starting weapons and the gunsmith's unlocked list, the weapon function table (an
// attack and a damage function per weapon, by the names in the weapons table) and the projectiles
// the attacks make. Each script file's global script binds its functions to globals of the same
// names as method values.
//
// Units: times in microseconds of corrected frame time, speeds per second, angles in degrees.
#pragma once

#include <initializer_list>

#include "game/core/Contract.h"

// scr_arma_equipar, scr_armeira and scr_arma_funcoes, in file order.
#define KZ_GAME_WEAPON_EQUIP(F) F(arma_inicial_humano_set) F(arma_inicial_animal_set) F(arma_equipar)
#define KZ_GAME_WEAPON_UNLOCKS(F) F(desbloquear_arma_armeira)
#define KZ_GAME_WEAPON_TABLE(F) F(arma_get_funcao)

// The weapon function table's entries: K(key, function), in the order the table is filled.
#define KZ_GAME_WEAPON_FUNCTIONS(K)                                                                   \
    K(ATAQUE_TESTE_1, arma_ataque_teste) K(ATAQUE_TESTE_2, arma_ataque_teste) K(DANO_TESTE, arma_dano_teste) \
    K(ATAQUE_GARRAS, arma_ataque_garras) K(DANO_GARRAS, arma_dano_garras)                                  \
    K(ATAQUE_PEIXEIRA, arma_ataque_peixeira) K(DANO_PEIXEIRA, arma_dano_peixeira)                          \
    K(ATAQUE_CHINELO, arma_ataque_chinelo) K(DANO_CHINELO, arma_dano_chinelo)                              \
    K(ATAQUE_SANFONA, arma_ataque_sanfona) K(DANO_SANFONA, arma_dano_sanfona)                              \
    K(ATAQUE_ESPINGARDA, arma_ataque_espingarda) K(DANO_ESPINGARDA, arma_dano_espingarda)

namespace game {

// Key -> weapon function (a ds_map, made once at game start).
extern Global arma_funcoes;

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_WEAPON_EQUIP(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_WEAPON_UNLOCKS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_WEAPON_TABLE(KZ_GAME_DECLARE_FUNCTION)
#define KZ_GAME_DECLARE_WEAPON_FUNCTION(key, fn) KZ_GAME_DECLARE_FUNCTION(fn)
KZ_GAME_WEAPON_FUNCTIONS(KZ_GAME_DECLARE_WEAPON_FUNCTION)
#undef KZ_GAME_DECLARE_WEAPON_FUNCTION
// The weapon instance's methods: its level loader and the two defaults its Create stores.
KZ_GAME_DECLARE_FUNCTION(arma_update_atributos)
KZ_GAME_DECLARE_FUNCTION(arma_funcao_ataque_padrao)
KZ_GAME_DECLARE_FUNCTION(arma_funcao_dano_padrao)
#undef KZ_GAME_DECLARE_FUNCTION

namespace armas {

constexpr double kNoone = -4;
constexpr double kMicro = 1000000;

// Calls a method value with the arguments given (self and other as given); a value that is no
// method is not called and gives undefined.
RValue CallMethodValue(CInstance* self, CInstance* other, const RValue& method, std::initializer_list<Arg> args = {});
// Calls the method an instance holds in `field` (a method bound to that instance runs on it).
RValue CallMember(CInstance* self, CInstance* other, const RValue& target, const Variable& field, std::initializer_list<Arg> args = {});
// Whether an instance id (or object) names a live instance.
bool Exists(CInstance* self, CInstance* other, const RValue& target);
// The same, with the instance a read through the id reaches in *reached (null when the target is
// no instance id or names none), valid until a script next runs.
bool Exists(CInstance* self, CInstance* other, const RValue& target, CInstance** reached);

}  // namespace armas

}  // namespace game
