// The developers' room of the interface pieces: a sprite with the pulsing selection outline, the
// pointing hand resting on it and an outlined text beneath, and a multi-line text box with focus in
// a thin frame, so each can be seen and tried at once.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/input/TextBox.h"
#include "game/presentation/Outline.h"

namespace game {
namespace {

Builtin b_draw_set_font("draw_set_font"), b_draw_set_colour("draw_set_colour");
Builtin b_draw_set_halign("draw_set_halign"), b_draw_set_valign("draw_set_valign");
Variable v_x("x"), v_y("y"), v_room("room");

// The text box, in GUI pixels: its place and size, the width its lines wrap at, and its frame's
// margin.
constexpr double kBoxX = 700, kBoxY = 120, kBoxW = 500, kBoxH = 220, kWrap = 480, kFrame = 10;

namespace k {
const Const texto{"Texto com contorno"};
}  // namespace k

}  // namespace

// In its room the object makes the text box (elsewhere, as the outlines picture and the benchmark
// hold it, it makes none): a white multi-line box wrapped within its width, selection on, focused
// from the start.
void obj_dev_ui_create(CInstance* self, CInstance* other)
{
    if (GetReal(self, v_room) != int(rooms::rm_dev_ui)) return;
    const RValue box = CallFn(self, other, &input_text_create_multiline_ext,
                              {kBoxX, kBoxY, kBoxW, kBoxH, int(fonts::fnt_vezmora_input), 0xFFFFFF, 1, kWrap, -1, -1, -1, 0, 0, true, 0});
    // A blue selection under yellow text (the selection shader), as the game's form shows it.
    CInstance* inBox = nullptr;
    With(self, other, box, [&](CInstance* s, CInstance*) { inBox = s; });
    CallFn(self, other, &input_text_set_misc,
           {box, true, Get(inBox, textbox::var::cursor), 0, 32, 0xC06020, 0.8, 0x00FFFF, 1, true});
    CallFn(self, other, &input_text_set_enabled, {box, true});
}

void obj_dev_ui_draw(CInstance* self, CInstance* other)
{
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    CallFn(self, other, &draw_self_selected, {0x00FFFF});
    // The hand below the sprite, its finger touching the lower edge.
    CallFn(self, other, &draw_maozinha_selected, {x + 60, y + 140});
    Call(self, other, b_draw_set_font, {int(fonts::fnt_titulo)});
    Call(self, other, b_draw_set_halign, {1});
    Call(self, other, b_draw_set_valign, {1});
    Call(self, other, b_draw_set_colour, {0xFFFFFF});
    CallFn(self, other, &draw_text_ext_transformed_with_outline, {x, y + 330, k::texto, -1, -1, 1.5, 1.5, 0, 0x0080FF, 5});
}

void obj_dev_ui_draw_gui(CInstance* self, CInstance* other)
{
    CallFn(self, other, &draw_rectangle_width,
           {kBoxX - kFrame, kBoxY - kFrame, kBoxX + kBoxW + kFrame, kBoxY + kBoxH + kFrame, 2, 0x909090});
}

}  // namespace game
