// The texture information built-ins: the textures and texture coordinates of sprite frames,
// fonts and tile sets (for scripts that draw primitives or bind samplers themselves), texture sizes, preloading,
// the global texture scale, and a sprite's convex hull.
//
// Texture values are pointer values: the address of a texture-page entry a getter handed out
// (TexturePageEntry.h), or a plain texture index for assets without entries. A number is taken as
// an entry only when it was handed out; anything else is a texture index.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/function/FunctionTable.h"

class CBitmap32;

KZ_BUILTIN(F_SpriteGetTexture);
KZ_BUILTIN(F_SpriteGetUVs);
KZ_BUILTIN(F_SpriteGetConvexHull);
KZ_BUILTIN(F_FontGetTexture);
KZ_BUILTIN(F_FontGetUVs);
// Registered by the layer module's table with the other tile set rows.
KZ_BUILTIN(F_TilesetGetTexture);
KZ_BUILTIN(F_TilesetGetUVs);
KZ_BUILTIN(F_TextureGetUVs);
KZ_BUILTIN(F_TextureGetWidth);
KZ_BUILTIN(F_TextureGetHeight);
KZ_BUILTIN(F_TexturePreload);
KZ_BUILTIN(F_TextureSetPriority);
KZ_BUILTIN(F_TextureGlobalScale);

// The convex hull of the opaque pixels of a bitmap inside the box (left, top, right, bottom; clamped
// to the bitmap), as points x0, y0, x1, y1 ... starting at the pivot (the first opaque pixel found
// scanning rows bottom to top); reduced to maxPoints by merging the shortest edges when maxPoints > 0.
std::vector<float> Sprite_ConvexHull(const CBitmap32& frame, float left, float top, float right, float bottom,
                                     int32_t maxPoints);
