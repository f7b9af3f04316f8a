// Scripts of the presentation area that the game's core calls before that area lands.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// ram_grupo_load(group): loads a texture-memory group.
RValue& ram_grupo_load(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// ram_grupo_unload(group): frees a texture-memory group.
RValue& ram_grupo_unload(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// ram_load_screen__temp(): shows the loading notice while groups load.
RValue& ram_load_screen__temp(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// ram_check_is_loaded(): whether every group asked for is in memory.
RValue& ram_check_is_loaded(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// texture_size_layer_assets_controller(layer): the layer's sprites in the texture size in use; the
// caller's texture_size_atual records that size.
RValue& texture_size_layer_assets_controller(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// dia_ou_noite_layer_assets_controller(layer): the layer's sprites in the current day period; the
// caller's peleja_turno_atual records that period.
RValue& dia_ou_noite_layer_assets_controller(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// sprite_peleja_create(name): the battle sprite set of a sprite name.
RValue& sprite_peleja_create(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// draw_sprite_peleja_init(): the caller's drawing state for draw_sprite_peleja.
RValue& draw_sprite_peleja_init(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// draw_sprite_peleja(set, frame, x, y, angle = 0, colour = white, alpha = 1): draws a battle sprite set.
RValue& draw_sprite_peleja(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// cutscene_play(video, on_end, smooth_return): plays a video, then calls on_end.
RValue& cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// draw_enable_alphablend(on), draw_set_alpha_test(on), draw_set_alpha_test_ref_value(ref): the
// render-state scripts the text box draws with, each passing its one argument to its built-in.
RValue& draw_enable_alphablend(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_set_alpha_test(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_set_alpha_test_ref_value(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
