// peixeira: the battle scenario with player 0's day form fighting with weapon AR003: the sharpened knife stabs the nearest enemy.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_peixeira() { Scenario_BattleWith("AR003"); }

}  // namespace game
