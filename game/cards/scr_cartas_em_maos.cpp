// The hands of cards: one list of card instance ids per player, kept in type order (the special
// card first, then the good types 0 to 4, then the bad types 5 to 7) by the sort that also drops
// cards no longer alive.
#include <vector>

#include "game/cards/Cards.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {

Global cartas_em_maos("cartas_em_maos"), cartas_em_maos_selecionada("cartas_em_maos_selecionada");

namespace cartas_em_maos_file {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_instance_exists("instance_exists");
Builtin b_instance_destroy("instance_destroy");
OwnVariable v_tipo_de_carta("tipo_de_carta");

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_CARTAS_EM_MAOS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

constexpr int32_t kPlayers = 4, kTypes = 9;
// The sorted hand's type order.
constexpr int32_t kTypeOrder[kTypes] = {8, 0, 1, 2, 3, 4, 5, 6, 7};

void EmptyAll(CInstance* self)
{
    for (int32_t p = 0; p < kPlayers; ++p) {
        SetGlobalAt(cartas_em_maos, p, Call(self, nullptr, b_array_create, {0}));
        SetGlobalAt(cartas_em_maos_selecionada, p, -1);
    }
}

}  // namespace
}  // namespace cartas_em_maos_file

using namespace cartas_em_maos_file;

// Destroys every card, whatever list holds it (hand, offer or slot), then empties every hand.
RValue& cartas_em_maos_limpar(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_instance_destroy, {int(objects::obj_carta)});
    EmptyAll(self);
    RValue_SetUndefined(&result);
    return result;
}

RValue& cartas_em_maos_ordenar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const int32_t player = RValue_ToInt32(&Param(argc, args, 0));
    const RValue hand = GetGlobalAt(cartas_em_maos, player);
    std::vector<RValue> byType[kTypes];
    for (int32_t i = 0, n = LengthOf(hand); i < n; ++i) {
        const RValue id = ElementOf(hand, i);
        if (CallReal(self, other, b_instance_exists, {id}) <= 0.5) continue;
        const double tipo = Real(GetOn(RValue_ToInt32(&id), v_tipo_de_carta));
        if (tipo != double(int32_t(tipo)) || tipo < 0 || tipo >= kTypes) continue;
        byType[int32_t(tipo)].push_back(id);
    }
    // The union keeps each id's first place: a card added twice stays once.
    std::vector<RValue> sorted;
    for (int32_t t : kTypeOrder)
        for (const RValue& id : byType[t]) {
            bool seen = false;
            for (const RValue& s : sorted) seen = seen || Equal(s, id);
            if (!seen) sorted.push_back(id);
        }
    RValue list = Call(self, other, b_array_create, {0});
    for (const RValue& id : sorted) Call(self, other, b_array_push, {list, id});
    SetGlobalAt(cartas_em_maos, player, list);
    RValue_SetUndefined(&result);
    return result;
}

// Appends a card to a player's hand (no check for doubles or for the card's life), then sorts the
// hand unless the third argument is given and false.
RValue& cartas_em_maos_add_inst(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& id = Param(argc, args, 0);
    const RValue& player = Param(argc, args, 1);
    const RValue& ordenar = Param(argc, args, 2);
    Call(self, other, b_array_push, {GetGlobalAt(cartas_em_maos, RValue_ToInt32(&player)), id});
    if (RValue_Kind(&ordenar) == VALUE_UNDEFINED || Truthy(ordenar)) {
        RValue* sortArgs[] = {const_cast<RValue*>(&player)};
        RValue ignored;
        cartas_em_maos_ordenar(self, other, ignored, 1, sortArgs);
    }
    RValue_SetUndefined(&result);
    return result;
}

// At game start every hand is empty and nothing is selected.
RValue& global_scr_cartas_em_maos(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    EmptyAll(self);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CARTAS_EM_MAOS(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
