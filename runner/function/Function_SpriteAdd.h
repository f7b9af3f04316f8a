// The sprite built-ins that add images while the game runs: sprite_add, sprite_add_ext and
// sprite_replace (image files, data URIs, web addresses; the image-loaded event 60 reports the
// background and downloaded ones). The work is the sprite table's (runner/sprite/Sprite_Main.h).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_SpriteAdd);
KZ_BUILTIN(F_SpriteAddExt);
KZ_BUILTIN(F_SpriteReplace);
