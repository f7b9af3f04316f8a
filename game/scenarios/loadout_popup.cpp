// loadout_popup: the loadout scenario's run (four day weapons, the second at level 2, two night
// weapons, the planning room a frame later) with seven passive items and a good and a bad modifier
// equipped for the day form as well, so that the open day banner shows all three icon rows. The
// picture test's recording opens the banner and rests the pointer on a weapon, whose information
// popup slides down.
#include "game/attributes/Equipment.h"
#include "game/core/Contract.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace loadout_popup_scenario {

const Const dia{"Dia"};
const char* const kItems[] = {"IT000", "IT001", "IT002", "IT003", "IT004", "IT005", "IT006"};
const char* const kModifiers[] = {"MO000", "MO010"};  // effect type 1 (good), -1 (bad)

}  // namespace loadout_popup_scenario

void Scenario_loadout_popup()
{
    using namespace loadout_popup_scenario;
    Scenario_loadout();
    for (const char* item : kItems) CallFn(nullptr, nullptr, &item_equipar, {item, dia, 0, true});
    for (const char* modifier : kModifiers) CallFn(nullptr, nullptr, &modificador_equipar, {modifier, dia, 0, true});
}

}  // namespace game
