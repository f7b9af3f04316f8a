// layers: the title screen's room with its layers of placeholder art. Two frames after the start a
// caption naming the scenario appears over the "Logo" layer: the set-up hands the runner a
// call_later callback for the later step and a layer_script_end callback for the drawing.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace {

Builtin fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end"), fn_call_later("call_later");
Builtin fn_draw_set_font("draw_set_font"), fn_draw_set_colour("draw_set_colour"), fn_draw_text("draw_text");
Builtin fn_draw_set_halign("draw_set_halign"), fn_draw_set_valign("draw_set_valign");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
bool g_captionShown = false;

RValue& ShowCaption(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    g_captionShown = true;
    return result;
}

RValue& DrawCaption(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    if (!g_captionShown) return result;
    Call(self, other, fn_draw_set_font, {int(fonts::fnt_titulo)});
    Call(self, other, fn_draw_set_halign, {0});
    Call(self, other, fn_draw_set_valign, {0});
    Call(self, other, fn_draw_set_colour, {0xFFFFFF});
    Call(self, other, fn_draw_text, {60, 1340, "scenario: layers"});
    return result;
}

}  // namespace

void Scenario_layers()
{
    g_captionShown = false;
    RValue logo = Call(nullptr, nullptr, fn_layer_get_id, {layers::Logo});
    Call(nullptr, nullptr, fn_layer_script_end, {logo, Method(&DrawCaption)});
    Call(nullptr, nullptr, fn_call_later, {2, kFramesUnit, Method(&ShowCaption)});
}

}  // namespace game
