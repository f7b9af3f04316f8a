// dev_ui: the developers' room of the interface pieces as it starts; the room sets itself up.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_dev_ui() {}

}  // namespace game
