// pie: four cooldown pies of draw_pie across room 0's black backdrop, drawn over its "Instances"
// layer: at 0 (nothing), a quarter (top to left), a whole turn and one and a half turns (both a full
// disc), each of radius 250 in red.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Utilities.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace pie_scenario {

Builtin fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end");

RValue& DrawPies(CInstance* self, CInstance* other, RValue&, int, RValue**)
{
    const double values[] = {0, 0.25, 1, 1.5};
    for (int i = 0; i < 4; ++i) CallFn(self, other, &draw_pie, {400 + 600 * i, 720, values[i], 1, 0x0000FF, 250, 1});
    static RValue none;
    return none;
}

}  // namespace pie_scenario

void Scenario_pie()
{
    RValue layer = Call(nullptr, nullptr, pie_scenario::fn_layer_get_id, {layers::Instances});
    Call(nullptr, nullptr, pie_scenario::fn_layer_script_end, {layer, Method(&pie_scenario::DrawPies)});
}

}  // namespace game
