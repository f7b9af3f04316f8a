// loadout_popup: the loadout scenario's run (four day weapons, the second at level 2, seven items
// and a good and a bad modifier; two night weapons; the planning room a frame later), for the
// information popup: the picture test's recording opens the day banner and rests the pointer on a
// weapon, whose popup slides down.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_loadout_popup() { Scenario_loadout(); }

}  // namespace game
