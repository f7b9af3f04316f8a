// feedback: the camp as the camp scenario shows it; the recording then presses F, which opens the
// feedback form over the blurred camp.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_feedback() { Scenario_camp(); }

}  // namespace game
