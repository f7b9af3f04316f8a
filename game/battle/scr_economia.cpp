// The currencies' gains: blessing points for every local player from one pickup, each player's
// share rounded up after that player's own multiplier in the current period (so a pickup worth 1
// gives everyone at least 1 while the multipliers are positive); réis times the current
// difficulty's réis factor, unrounded.
#include <cmath>

#include "game/attributes/Attributes.h"
#include "game/battle/Currencies.h"
#include "game/battle/Players.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"

namespace game {
namespace economia {

Global pontos_de_bencao("pontos_de_bencao");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_ECONOMIA(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_array_create("array_create");

// The column of a difficulty's row that multiplies the réis a battle pays.
constexpr int32_t kReisFactor = 3;

}  // namespace economia

using namespace economia;

// pontos_de_bencao_add(valor)
RValue& pontos_de_bencao_add(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double valor = Real(Param(argc, args, 0));
    const RValue period = LinhaDoTempo_PeriodoAgora();
    for (int32_t i = 0; i < int32_t(Real(GetGlobal(multiplayer_n_jogadores))); ++i) {
        const RValue player = CallFn(self, other, &player_get_instancia, {i, period});
        const double mult = Real(CallFn(self, other, &atributo_get_valor_final_de_ganho_de_pontos_de_bencao, {player}));
        SetGlobalAt(pontos_de_bencao, i, Real(GetGlobalAt(pontos_de_bencao, i)) + std::ceil(valor * mult));
    }
    return result;
}

// reis_add_peleja(valor)
RValue& reis_add_peleja(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue row = GetGlobalAt(dificuldades_efeitos, ScriptIndex(GetGlobalReal(dificuldade_atual)));
    SetGlobal(reis, Real(GetGlobal(reis)) + Real(Param(argc, args, 0)) * Real(CheckedElement(row, kReisFactor)));
    return result;
}

RValue& global_scr_economia(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(reis, 0);
    SetGlobal(pontos_de_bencao, Call(self, other, b_array_create, {4, 0}));
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_ECONOMIA(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
