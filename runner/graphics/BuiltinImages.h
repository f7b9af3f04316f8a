// The runner's own images, carried in its static data (generated at build time by
// tools/builtinimages): a block of "RAW " images, entry 0 opaque white and entries 1-14 the
// particle shapes. The runner hands it to Graphics_SetBuiltinImageBlock first thing at start-up;
// textures made from it point into it and never free it.
#pragma once
#include <cstddef>
#include <cstdint>

extern const uint8_t g_BuiltinImageBlock[];
extern const size_t g_BuiltinImageBlockSize;
