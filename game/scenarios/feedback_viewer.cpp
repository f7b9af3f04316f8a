// feedback_viewer: the developers' feedback viewer (its room, 19), listing what the address of the
// `feedback_list_url` setting serves (a test serves a list and its archives on loopback and sets it).
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_feedback_viewer() {}

}  // namespace game
