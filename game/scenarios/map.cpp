// map: the battle scenario (player 0 as PE000, ten melee enemies closing in) with every third enemy
// that dies dropping its pickup (the others drop nothing), and three pickups lying right of the day
// form's start: a castor bean and a spinning top 600 px ahead among six more enemies, an enchanted
// lasso 1500 px ahead.
// Walking right (the picture test's input) the form collects them: the castor bean gives every enemy
// a plant that kills it, the top turns the form into a spinning top, the lasso pulls every pickup on
// the map (the kills' drops among them); the map's cells fill themselves with scenery,
// compartments and ground as the form nears them.
#include <cmath>
#include <set>

#include "game/battle/Enemies.h"
#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/map/Map.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace map_scenario {

Builtin fn_call_later("call_later");
Variable v_x("x"), v_y("y"), v_id("id"), v_object_index("object_index");
OwnVariable v_drop_chance("atributo_drop_chance");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kPlaceFrame = 5;
// The three pickups (collectibles rows) and where they lie from the form: the castor bean and the
// top side by side 600 px ahead, the lasso farther on, so that it pulls what the plants' kills drop.
struct Pickup {
    int32_t row;
    double dx, dy;
};
constexpr int32_t kRing = 6;
constexpr double kRingRadius = 700;
constexpr Pickup kPickups[] = {{11, 600, -50}, {8, 600, 50}, {9, 1500, 0}};

std::set<int32_t> g_seen;  // the enemies seen so far

// Every frame: each enemy not seen before drops with certainty when it is the third, sixth, ...
// one seen, else never.
RValue& MarkEnemies(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    With(nullptr, nullptr, int(objects::obj_inimigo), [](CInstance* s, CInstance*) {
        if (GetReal(s, v_object_index) == int(objects::obj_comp_quebravel) || !g_seen.insert(int32_t(GetReal(s, v_id))).second) return;
        Set(s, v_drop_chance, g_seen.size() % 3 == 0 ? 1 : 0);
    });
    return result;
}

RValue& PlacePickups(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue form = ElementOf(GetGlobalAt(instance_players, 0), 0);
    With(nullptr, nullptr, form, [](CInstance* s, CInstance* o) {
        const double x = GetReal(s, v_x), y = GetReal(s, v_y);
        for (const Pickup& p : kPickups) CallFn(s, o, &coletavel_dropar, {x + p.dx, y + p.dy, p.row});
        // Enemies around the first two pickups, for the plants to take when the form gets there.
        for (int32_t i = 0; i < kRing; ++i) {
            const double a = 2 * M_PI * i / kRing;
            CallFn(s, o, &criar_inimigo_unitario, {x + 600 + kRingRadius * std::cos(a), y + kRingRadius * std::sin(a), 0});
        }
    });
    return result;
}

}  // namespace map_scenario

void Scenario_map()
{
    using namespace map_scenario;
    g_seen.clear();
    Scenario_battle();
    Call(nullptr, nullptr, fn_call_later, {kPlaceFrame, kFramesUnit, Method(&PlacePickups)});
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&MarkEnemies), true});
}

}  // namespace game
