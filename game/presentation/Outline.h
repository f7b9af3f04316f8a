// Outlines and the selection highlight: sprites and texts drawn with a coloured ring around them,
// the pulsing outline of the focused element and the pointing hand; and the smallest drawing
// scripts (render-state switches, a thick-edged rectangle) with the launcher of the equipment
// popup. Each script file's global script binds its functions to the globals of the same names as
// method values.
#pragma once

#include "game/core/Contract.h"

// scr_efeito_outline: a sprite's ring drawn through a scratch surface, a text's from offset copies.
#define KZ_GAME_OUTLINE(F)                                                                              \
    F(draw_sprite_ext_with_outline) F(draw_sprite_with_outline) F(draw_self_with_outline)              \
    F(draw_text_ext_transformed_with_outline) F(draw_text_stretched_with_outline)
// scr_efeito_outline_selecionado: the outline whose width follows the shared pulse.
#define KZ_GAME_OUTLINE_SELECTED(F)                                                                     \
    F(draw_sprite_ext_selected) F(draw_sprite_selected) F(draw_self_selected) F(draw_text_ext_transformed_selected)
// The one-script files of the small drawing utilities, each script in a file of its own name but
// draw_rectangle_width (scr_draws_para_debugs) and popup_info_equipados (scr_popup_equipados).
#define KZ_GAME_SMALL_DRAWS(F)                                                                          \
    F(draw_enable_alphablend) F(draw_set_alpha_test_ref_value) F(draw_set_alpha_test) F(draw_rectangle_width) \
    F(popup_info_equipados)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_OUTLINE(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_OUTLINE_SELECTED(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_DECLARE_FUNCTION(draw_maozinha_selected)
KZ_GAME_SMALL_DRAWS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
