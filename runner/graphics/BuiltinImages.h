// The runner's own images, carried in its static data (generated at build time by
// tools/builtinimages): a block of "RAW " images, entry 0 opaque white and entries 1-14 the
// particle shapes, entry 15 the debug overlay's font sheet (256 x 128, codes 32 to 136) whose glyph
// boxes come beside it. The runner hands it to Graphics_SetBuiltinImageBlock first thing at start-up;
// textures made from it point into it and never free it.
#pragma once
#include <cstddef>
#include <cstdint>

extern const uint8_t g_BuiltinImageBlock[];
extern const size_t g_BuiltinImageBlockSize;
// The debug font's glyph boxes on entry 15, indexed by code - 32: x, y, width, height in pixels.
constexpr int kBuiltinDebugFontFirst = 32, kBuiltinDebugFontLast = 136;
extern const uint8_t g_BuiltinDebugFontGlyphs[kBuiltinDebugFontLast - kBuiltinDebugFontFirst + 1][4];
