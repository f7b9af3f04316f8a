// camp: the camp room as a run finds it, its art loaded, the player's money on the HUD and the
// avatar standing by the faith-healer, whose name plate shows.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace camp_scenario {

Variable v_x("x"), v_y("y");
constexpr int kCampGroup = 2;

}  // namespace camp_scenario

void Scenario_camp()
{
    using namespace camp_scenario;
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCampGroup});
    SetGlobal(reis, 1234);
    const int32_t avatar = objects::obj_player_acampamento, benzedeira = objects::obj_benzedeira;
    SetOn(avatar, v_x, GetRealOn(benzedeira, v_x) + 150);
    SetOn(avatar, v_y, GetRealOn(benzedeira, v_y) - 100);
}

}  // namespace game
