// chinelo: the battle scenario with player 0's day form fighting with weapon AR001: the sandals fly spinning at the enemies and ricochet.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_chinelo() { Scenario_BattleWith("AR001"); }

}  // namespace game
