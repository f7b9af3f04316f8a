// Scripts of the presentation area that the game's core calls before that area lands.
#pragma once

#include "game/presentation/Textures.h"
#include "runner/code/VM_Entry.h"

namespace game {

// cutscene_play(video, on_end, smooth_return): plays a video, then calls on_end.
RValue& cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
