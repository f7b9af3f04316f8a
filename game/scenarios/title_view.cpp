// title_view: the title screen's room as the camera fits it to the window (a 16:9 window gives the
// 2560 x 1440 view); the settings file is written at start-up like on any first run.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_title_view() {}

}  // namespace game
