// espingarda: the battle scenario with player 0's day form fighting with weapon AR005: the shotgun fires a fan of blasts behind a flash.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_espingarda() { Scenario_BattleWith("AR005"); }

}  // namespace game
