// texto_esticado: draw_text_stretched beside the text it must give, over room 0's black backdrop,
// for a test that works out the expected pixels. "Texto esticado" in fnt_titulo, centred: on the
// left (x = 640) drawn by draw_text_stretched with its debug outline, on the right (x = 1920) the
// same text drawn by draw_text_transformed at the scale the box must give. The upper row
// (y = 400) has a box 40 wider and 40 higher than the text (the scale stays 1), the lower row
// (y = 1000) a box half the text's width and 40 higher than the text (the scale is 0.5). The text's
// width and height are printed once: "texto_esticado: <width> <height>".
#include <string>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace texto_esticado_scenario {

Builtin fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end");
Builtin fn_draw_set_font("draw_set_font"), fn_draw_set_colour("draw_set_colour");
Builtin fn_draw_set_halign("draw_set_halign"), fn_draw_set_valign("draw_set_valign"), fn_string_width("string_width");
Builtin fn_string_height("string_height"), fn_draw_text_transformed("draw_text_transformed");
Builtin fn_show_debug_message("show_debug_message");

namespace k {
const Const texto{"Texto esticado"};
}

RValue& Draw(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Scenario_InNormalDraw()) return result;
    Call(self, other, fn_draw_set_font, {int(fonts::fnt_titulo)});
    Call(self, other, fn_draw_set_halign, {1});
    Call(self, other, fn_draw_set_valign, {1});
    Call(self, other, fn_draw_set_colour, {0xFFFFFF});
    const double w = CallReal(self, other, fn_string_width, {k::texto}), h = CallReal(self, other, fn_string_height, {k::texto});
    static bool printed = false;
    if (!printed) {
        printed = true;
        Call(self, other, fn_show_debug_message, {("texto_esticado: " + std::to_string(w) + " " + std::to_string(h)).c_str()});
    }
    const struct {
        double y, boxWidth, scale;
    } rows[] = {{400, w + 40, 1}, {1000, w / 2, 0.5}};
    for (const auto& r : rows) {
        CallFn(self, other, &draw_text_stretched, {640, r.y, k::texto, r.boxWidth, h + 40, 0, true});
        Call(self, other, fn_draw_text_transformed, {1920, r.y, k::texto, r.scale, r.scale, 0});
    }
    return result;
}

}  // namespace texto_esticado_scenario

void Scenario_texto_esticado()
{
    RValue layer = Call(nullptr, nullptr, texto_esticado_scenario::fn_layer_get_id, {layers::Instances});
    Call(nullptr, nullptr, texto_esticado_scenario::fn_layer_script_end, {layer, Method(&texto_esticado_scenario::Draw)});
}

}  // namespace game
