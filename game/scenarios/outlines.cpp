// outlines: the outline scripts over room 0's black backdrop, in three rows (the pointing-hand
// picture spr_maozinha_2k is the outlined sprite unless said otherwise):
//   top:    a red ring of 6 copies, width 10; the same mirrored (x scale -1, green ring, the thumb
//           on the right); the labelled box spr_planejamento_popup_2k turned 45 degrees with a blue
//           ring, its top and bottom corners cut flat at the scratch surface's edge; the hand at
//           alpha 0.5 with a red ring, both see-through;
//   middle: zero copies and width 0, each the hand alone with no ring; the white text "Contorno"
//           at twice its size with a yellow ring; "Esticado" shrunk into a 300 x 40 box with a
//           magenta ring;
//   bottom: draw_self_selected of a cyan ring at phase 0 (width 13) and at phase 0.5 (width 25,
//           visibly thicker); the pointing hand at texture size 0 (the 80-pixel picture at twice the
//           scale) and at size 1 (the 160-pixel one), the same size on screen; and a white frame of
//           draw_rectangle_width given no colour.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/presentation/Outline.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace outlines_scenario {

Builtin fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end");
Builtin fn_instance_create_depth("instance_create_depth"), fn_draw_set_font("draw_set_font");
Builtin fn_draw_set_colour("draw_set_colour"), fn_draw_set_alpha("draw_set_alpha");
Builtin fn_draw_set_halign("draw_set_halign"), fn_draw_set_valign("draw_set_valign");
Builtin fn_texturegroup_load("texturegroup_load");
Variable v_visible("visible"), v_sprite_index("sprite_index"), v_x("x"), v_y("y");
OwnVariable v_contorno_step("contorno_selecionado_step");
Global ram_texture_size("ram_texture_size");

constexpr int kHand = sprites::spr_maozinha_2k, kBox = sprites::spr_planejamento_popup_2k;
constexpr double kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
constexpr double kCyan = 0xFFFF00, kMagenta = 0xFF00FF;
int32_t g_holder = -1;  // the instance draw_self_selected draws

// One highlight of the holder at (x, y) with the shared phase set to `phase`.
void SelfAt(double x, double y, double phase)
{
    SetOn(objects::obj_efeitos_controle, v_contorno_step, phase);
    SetOn(g_holder, v_x, x);
    SetOn(g_holder, v_y, y);
    With(nullptr, nullptr, g_holder, [](CInstance* self, CInstance* other) { CallFn(self, other, &draw_self_selected, {kCyan}); });
}

RValue& Draw(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Scenario_InNormalDraw()) return result;
    CallFn(self, other, &draw_sprite_with_outline, {kHand, 0, 300, 250, kRed, 10});
    CallFn(self, other, &draw_sprite_ext_with_outline, {kHand, 0, 750, 250, -1, 1, 0, kWhite, 1, kGreen, 10});
    CallFn(self, other, &draw_sprite_ext_with_outline, {kBox, 0, 1350, 250, 1, 1, 45, kWhite, 1, kBlue, 8});
    CallFn(self, other, &draw_sprite_ext_with_outline, {kHand, 0, 2050, 250, 1, 1, 0, kWhite, 0.5, kRed, 10});
    Call(self, other, fn_draw_set_alpha, {1});

    CallFn(self, other, &draw_sprite_with_outline, {kHand, 0, 300, 700, kRed, 10, 0});
    CallFn(self, other, &draw_sprite_with_outline, {kHand, 0, 750, 700, kRed, 0});
    Call(self, other, fn_draw_set_font, {int(fonts::fnt_titulo)});
    Call(self, other, fn_draw_set_halign, {0});
    Call(self, other, fn_draw_set_valign, {0});
    Call(self, other, fn_draw_set_colour, {kWhite});
    CallFn(self, other, &draw_text_ext_transformed_with_outline, {1050, 640, "Contorno", -1, -1, 2, 2, 0, kYellow, 6});
    CallFn(self, other, &draw_text_stretched_with_outline, {1900, 680, "Esticado", 300, 40, kMagenta, 4});

    SelfAt(300, 1150, 0);
    SelfAt(800, 1150, 0.5);
    const RValue size = GetGlobal(ram_texture_size);
    SetGlobal(ram_texture_size, 0);
    CallFn(self, other, &draw_maozinha_selected, {1400, 1150});
    SetGlobal(ram_texture_size, 1);
    CallFn(self, other, &draw_maozinha_selected, {1750, 1150});
    SetGlobal(ram_texture_size, size);
    CallFn(self, other, &draw_rectangle_width, {2050, 1000, 2450, 1300, 6});
    return result;
}

}  // namespace outlines_scenario

void Scenario_outlines()
{
    using namespace outlines_scenario;
    g_holder = int32_t(CallReal(nullptr, nullptr, fn_instance_create_depth, {0, 0, 0, int(objects::obj_dev_ui)}));
    SetOn(g_holder, v_visible, false);
    SetOn(g_holder, v_sprite_index, kHand);
    // The 1k hand's pictures too: the game loads only the texture size in use.
    Call(nullptr, nullptr, fn_texturegroup_load, {"txg_1k_hud_geral"});
    RValue layer = Call(nullptr, nullptr, fn_layer_get_id, {layers::Instances});
    Call(nullptr, nullptr, fn_layer_script_end, {layer, Method(&Draw)});
}

}  // namespace game
