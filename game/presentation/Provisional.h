// Scripts of the presentation area that the game's core calls before that area lands.
#pragma once

#include "game/presentation/Textures.h"
#include "runner/code/VM_Entry.h"

namespace game {

// cutscene_play(video, on_end, smooth_return): plays a video, then calls on_end.
RValue& cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// draw_enable_alphablend(on), draw_set_alpha_test(on), draw_set_alpha_test_ref_value(ref): the
// render-state scripts the text box draws with, each passing its one argument to its built-in.
RValue& draw_enable_alphablend(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_set_alpha_test(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_set_alpha_test_ref_value(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
