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

Builtin fn_array_create("array_create"), fn_random_set_seed("random_set_seed");
Global g_pontos_de_bencao("pontos_de_bencao");

constexpr double kPoints = 1000;

namespace k {
const Const hand[] = {Const{"CA064"}, Const{"CA000"}, Const{"CA008"}, Const{"CA044"}, Const{"CA052"}};
}  // namespace k

void TurnZeroFiveCards(CInstance* self, CInstance* other)
{
    Call(self, other, fn_random_set_seed, {7});
    SetGlobal(linha_do_tempo_turno_atual, 0);
    SetGlobalAt(cartas_em_maos, 0, Call(self, other, fn_array_create, {0}));
    for (const Const& card : k::hand) CallFn(self, other, &carta_criar_para_mao, {card, 0});
    SetGlobalAt(g_pontos_de_bencao, 0, kPoints);
}

}  // namespace first_planning_scenario

void Scenario_first_planning() { Scenario_PlanningAfterBattle(&first_planning_scenario::TurnZeroFiveCards); }

}  // namespace game
