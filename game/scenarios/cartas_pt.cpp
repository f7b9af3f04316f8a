// cartas_pt: the titles of the first twelve cards in the language the system's locale chose, each
// drawn by draw_text_stretched into a box of its own with the box's debug outline, over room 0's
// black backdrop. Four rows of three boxes: the first column's box is 40 wider than the title and
// 90 high (the title keeps its size), the second's as wide but half the title's height (the title is
// drawn at half size), the third's 260 wide and 90 high (the title shrinks to it). cartas_en is the
// same picture; the locale its run starts with makes the difference.
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace cartas_scenario {

Builtin fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end");
Builtin fn_draw_set_font("draw_set_font"), fn_draw_set_colour("draw_set_colour");
Builtin fn_draw_set_halign("draw_set_halign"), fn_draw_set_valign("draw_set_valign"), fn_string_width("string_width");
Builtin fn_string_height("string_height");

constexpr int kCards = 12, kColumns = 3;
constexpr double kCentres[kColumns] = {330, 960, 1560}, kHeight = 90;

// Drawn in the normal Draw pass only.
RValue& DrawTitles(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Scenario_InNormalDraw()) return result;
    Call(self, other, fn_draw_set_font, {int(fonts::fnt_titulo)});
    Call(self, other, fn_draw_set_halign, {1});  // centred on the box's middle
    Call(self, other, fn_draw_set_valign, {1});
    Call(self, other, fn_draw_set_colour, {0xFFFFFF});
    for (int i = 0; i < kCards; ++i) {
        const RValue title = CallFn(self, other, &txt, {CallFn(self, other, &conteudo_cartas_get_titulo_id, {i})});
        const double width = CallReal(self, other, fn_string_width, {title});
        const int column = i % kColumns, row = i / kColumns;
        const double boxWidth = column == 2 ? 260 : width + 40;
        const double boxHeight = column == 1 ? CallReal(self, other, fn_string_height, {title}) / 2 : kHeight;
        CallFn(self, other, &draw_text_stretched, {kCentres[column], 300 + 200 * row, title, boxWidth, boxHeight, 0, true});
    }
    return result;
}

}  // namespace cartas_scenario

void Scenario_cartas_pt()
{
    RValue layer = Call(nullptr, nullptr, cartas_scenario::fn_layer_get_id, {layers::Instances});
    Call(nullptr, nullptr, cartas_scenario::fn_layer_script_end, {layer, Method(&cartas_scenario::DrawTitles)});
}

}  // namespace game
