// garras: the battle scenario with player 0's day form fighting with weapon AR004: the claws swipe at the day form's side.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_garras() { Scenario_BattleWith("AR004"); }

}  // namespace game
