// The planning offers: per player, the card instances currently offered, in creation order. A card
// on offer has `onde_esta_essa_carta` 2; accepting the offer moves its cards into the hand (1),
// which keeps them from the clearing that follows.
#include "game/cards/Cards.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {

Global cartas_ofertadas_no_planejamento("cartas_ofertadas_no_planejamento");
Global cartas_ofertadas_no_planejamento_selecionada("cartas_ofertadas_no_planejamento_selecionada");

namespace cartas_ofertadas_file {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_instance_exists("instance_exists");
Builtin b_instance_destroy("instance_destroy");
OwnVariable v_onde_esta_essa_carta("onde_esta_essa_carta");

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_CARTAS_OFERTADAS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

constexpr int32_t kPlayers = 4;
constexpr double kOnOffer = 2;

}  // namespace
}  // namespace cartas_ofertadas_file

using namespace cartas_ofertadas_file;

RValue& cartas_ofertadas_no_planejamento_add_inst(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& id = Param(argc, args, 0);
    const int32_t player = RValue_ToInt32(&Param(argc, args, 1));
    Call(self, other, b_array_push, {GetGlobalAt(cartas_ofertadas_no_planejamento, player), id});
    RValue_SetUndefined(&result);
    return result;
}

// Destroys the player's offered cards that are still alive and still on offer, then empties the list.
RValue& cartas_ofertadas_no_planejamento_limpar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const int32_t player = RValue_ToInt32(&Param(argc, args, 0));
    const RValue offer = GetGlobalAt(cartas_ofertadas_no_planejamento, player);
    for (int32_t i = 0, n = LengthOf(offer); i < n; ++i) {
        const RValue id = ElementOf(offer, i);
        if (CallReal(self, other, b_instance_exists, {id}) <= 0.5) continue;
        if (Real(GetOn(RValue_ToInt32(&id), v_onde_esta_essa_carta)) == kOnOffer) Call(self, other, b_instance_destroy, {id});
    }
    SetGlobalAt(cartas_ofertadas_no_planejamento, player, Call(self, other, b_array_create, {0}));
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_cartas_ofertadas_planejamento(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    for (int32_t p = 0; p < kPlayers; ++p) {
        SetGlobalAt(cartas_ofertadas_no_planejamento, p, Call(self, nullptr, b_array_create, {0}));
        SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p, -1);
    }
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CARTAS_OFERTADAS(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
