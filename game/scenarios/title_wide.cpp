// title_wide: the title screen's room with the resolution code of a 3440 x 1440 display chosen and
// stored; the next camera update widens the view to 3440 x 1440 around the camera at the room's
// centre, whatever the window's size.
#include "game/core/Contract.h"
#include "game/presentation/Camera.h"
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_title_wide() { CallFn(nullptr, nullptr, &set_resolucao, {"1001", true}); }

}  // namespace game
