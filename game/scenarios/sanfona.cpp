// sanfona: the battle scenario with player 0's day form fighting with weapon AR002: the accordion's waves circle the day form.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_sanfona() { Scenario_BattleWith("AR002"); }

}  // namespace game
