// guide: the feedback guide's first page in its room (9), as the boot video's end leaves the game
// there; its recording walks the pages, switches the language and plays.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_guide() {}

}  // namespace game
