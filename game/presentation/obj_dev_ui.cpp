// The developers' room of the interface pieces: a sprite with the pulsing selection outline, the
// pointing hand resting on it and an outlined text beneath, so each can be seen and tried at once.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/Outline.h"

namespace game {
namespace {

Builtin b_draw_set_font("draw_set_font"), b_draw_set_colour("draw_set_colour");
Builtin b_draw_set_halign("draw_set_halign"), b_draw_set_valign("draw_set_valign");
Variable v_x("x"), v_y("y");

namespace k {
const Const texto{"Texto com contorno"};
}  // namespace k

}  // namespace

void obj_dev_ui_draw(CInstance* self, CInstance* other)
{
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    CallFn(self, other, &draw_self_selected, {0x00FFFF});
    CallFn(self, other, &draw_maozinha_selected, {x + 120, y + 90});
    Call(self, other, b_draw_set_font, {int(fonts::fnt_titulo)});
    Call(self, other, b_draw_set_halign, {1});
    Call(self, other, b_draw_set_valign, {1});
    Call(self, other, b_draw_set_colour, {0xFFFFFF});
    CallFn(self, other, &draw_text_ext_transformed_with_outline, {x, y + 330, k::texto, -1, -1, 1.5, 1.5, 0, 0x000000, 5});
}

}  // namespace game
