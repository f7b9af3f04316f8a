// replay: the developers' replay of stored matches (its room, 18), asking the address of the
// `analytics_query_url` setting (a test serves the matches on loopback and sets it); the clock
// plays forward from step 1.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_replay() {}

}  // namespace game
