// The GIF recording built-ins (gif_open, gif_add_surface, gif_save, gif_save_buffer) over
// runner/graphics/GifRecorder.h.
#pragma once

#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_gif_open);
KZ_BUILTIN(F_gif_add_surface);
KZ_BUILTIN(F_gif_save);
KZ_BUILTIN(F_gif_save_buffer);
