// first_planning: the planning screen in the first turn of a fresh time line, from room 0 with
// player 0 playing PE000: peleja_start goes to the battle room; a few frames later the turn is 0,
// the hand holds five cards (the special card, a weapon, an item, a good effect and a bad one) and
// planejamento_start opens the planning room with blessing points enough for a pair. The tutorial
// panel slides down over the blurred screen and takes the focus once its two-second lock is over.
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace first_planning_scenario {

Builtin fn_array_create("array_create"), fn_call_later("call_later"), fn_random_set_seed("random_set_seed");
Global g_pontos_de_bencao("pontos_de_bencao");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kBattleFrames = 3;
constexpr double kPoints = 1000;

namespace k {
const Const pe000{"PE000"};
const Const hand[] = {Const{"CA064"}, Const{"CA000"}, Const{"CA008"}, Const{"CA044"}, Const{"CA052"}};
}  // namespace k

template <class F>
void AsController(F&& step)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), std::forward<F>(step));
}

RValue& StartPlanning(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    AsController([](CInstance* self, CInstance* other) {
        Call(self, other, fn_random_set_seed, {7});
        SetGlobal(linha_do_tempo_turno_atual, 0);
        SetGlobalAt(cartas_em_maos, 0, Call(self, other, fn_array_create, {0}));
        for (const Const& card : k::hand) CallFn(self, other, &carta_criar_para_mao, {card, 0});
        SetGlobalAt(g_pontos_de_bencao, 0, kPoints);
        CallFn(self, other, &planejamento_start);
    });
    return result;
}

RValue& StartBattle(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    AsController([](CInstance* self, CInstance* other) { CallFn(self, other, &peleja_start); });
    Call(nullptr, nullptr, fn_call_later, {kBattleFrames, kFramesUnit, Method(&StartPlanning)});
    return result;
}

}  // namespace first_planning_scenario

void Scenario_first_planning()
{
    using namespace first_planning_scenario;
    Scenario_GiveProgression();
    SetGlobalAt(personagem_jogador, 0, k::pe000);
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&StartBattle)});
}

}  // namespace game
