// Bans and rerolls: the per-player counts used in this battle and the numbers still available
// (the player's maximum attribute minus the count, unclamped: a lowered maximum shows as a negative
// number). Nothing here records a ban; the lists are only reset and read.
#include "game/attributes/Attributes.h"
#include "game/cards/Cards.h"
#include "game/core/Units.h"

namespace game {

Global cartas_banidas_count("cartas_banidas_count"), cartas_banidas("cartas_banidas");
Global rerolls_count("rerolls_count"), reroll_aconteceu("reroll_aconteceu");

namespace gerenciamento_cartas_file {
namespace {

Builtin b_array_create("array_create");

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_BANS_REROLLS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

constexpr int32_t kPlayers = 4;

double Available(CInstance* self, CompiledScriptFn maximum, const Global& count, const RValue& player)
{
    return Real(CallFn(self, nullptr, maximum, {player})) - Real(GetGlobalAt(count, RValue_ToInt32(&player)));
}

}  // namespace
}  // namespace gerenciamento_cartas_file

using namespace gerenciamento_cartas_file;

// Every player index, whether or not that player is in the game.
RValue& cartas_banidas_reset(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    for (int32_t p = 0; p < kPlayers; ++p) {
        SetGlobalAt(cartas_banidas_count, p, 0);
        SetGlobalAt(cartas_banidas, p, Call(self, nullptr, b_array_create, {0}));
    }
    RValue_SetUndefined(&result);
    return result;
}

RValue& banimentos_disponiveis(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, Available(self, &atributo_get_valor_final_de_banimentos_max, cartas_banidas_count, Param(argc, args, 0)));
    return result;
}

RValue& rerolls_reset(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    for (int32_t p = 0; p < kPlayers; ++p) SetGlobalAt(rerolls_count, p, 0);
    RValue_SetUndefined(&result);
    return result;
}

RValue& rerolls_disponiveis(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, Available(self, &atributo_get_valor_final_de_rerolls_max, rerolls_count, Param(argc, args, 0)));
    return result;
}

// A new offer for the player while rerolls are left: the count goes up and the offer is drawn anew.
RValue& reroll(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& player = Param(argc, args, 0);
    if (Available(self, &atributo_get_valor_final_de_rerolls_max, rerolls_count, player) > 0) {
        const int32_t p = RValue_ToInt32(&player);
        SetGlobalAt(rerolls_count, p, Real(GetGlobalAt(rerolls_count, p)) + 1);
        RValue none;
        CallFn(self, other, &cartas_ofertadas_no_planejamento_sortear, {player, true, none});
        SetGlobal(reroll_aconteceu, true);
    }
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_gerenciamento_cartas_sorteio(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue ignored;
    cartas_banidas_reset(self, other, ignored, 0, nullptr);
    BindGlobal(g_cartas_banidas_reset, &cartas_banidas_reset);
    BindGlobal(g_banimentos_disponiveis, &banimentos_disponiveis);
    SetGlobal(reroll_aconteceu, false);
    rerolls_reset(self, other, ignored, 0, nullptr);
    BindGlobal(g_rerolls_reset, &rerolls_reset);
    BindGlobal(g_rerolls_disponiveis, &rerolls_disponiveis);
    BindGlobal(g_reroll, &reroll);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
