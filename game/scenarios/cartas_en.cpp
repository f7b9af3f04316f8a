// cartas_en: the cartas_pt picture, run with an English locale (its picture test sets it), so the
// titles are the English texts.
#include "game/scenarios/Scenarios.h"

namespace game {

void Scenario_cartas_en() { Scenario_cartas_pt(); }

}  // namespace game
