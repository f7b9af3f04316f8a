// camp_sound: the camp as the game enters it: the sound manager fades in the camp's three music
// tracks and starts the placed sounds within the camera's range; the room's art is as it loads.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_camp_sound() {}

}  // namespace game
