// planning: the planning screen after a battle's first period, from room 0 with player 0 playing
// PE000: peleja_start goes to the battle room; a few frames later the time line stands at turn 1,
// the hand is empty and planejamento_start opens the planning room. With neither a reroll nor a
// ban left the offer is accepted by itself two steps in, the backdrop slides up to the day and
// night slots with their markers, and the return button slides in once its two-second lock-out is
// over (the picture test's recorded pointer then rests on it, and it shows its pulsing outline).
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace planning_scenario {

Builtin fn_array_create("array_create"), fn_call_later("call_later");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kBattleFrames = 3;

namespace k {
const Const pe000{"PE000"};
}

void (*g_beforePlanning)(CInstance*, CInstance*) = nullptr;

template <class F>
void AsController(F&& step)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), std::forward<F>(step));
}

RValue& StartPlanning(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    AsController([](CInstance* self, CInstance* other) {
        g_beforePlanning(self, other);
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

void TurnOneEmptyHand(CInstance* self, CInstance* other)
{
    SetGlobal(linha_do_tempo_turno_atual, 1);
    SetGlobalAt(cartas_em_maos, 0, Call(self, other, fn_array_create, {0}));
}

}  // namespace planning_scenario

void Scenario_PlanningAfterBattle(void (*beforePlanning)(CInstance* self, CInstance* other))
{
    using namespace planning_scenario;
    g_beforePlanning = beforePlanning;
    Scenario_GiveProgression();
    SetGlobalAt(personagem_jogador, 0, k::pe000);
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&StartBattle)});
}

void Scenario_planning() { Scenario_PlanningAfterBattle(&planning_scenario::TurnOneEmptyHand); }

}  // namespace game
