// guide_end: the feedback guide's end page in its room (10), the community chat link selected.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_guide_end() {}

}  // namespace game
