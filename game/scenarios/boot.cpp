// boot: the plain start in room 0 (the global controller's room), nothing set up beyond it.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_boot() {}

}  // namespace game
