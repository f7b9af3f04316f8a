// The sprite built-ins that read a sprite's properties and change its origin, bounding box,
// collision masks, animation speed and nine-slice settings. Sprites driven by a sequence answer
// the sequence's playback speed. The sprites themselves belong to runner/sprite.
//
// Sprite arguments are sprite references or indices. Lenient getters treat an index outside the
// table as a missing sprite; strict ones raise the reference error for it.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_SpriteExists);
KZ_BUILTIN(F_SpriteGetName);
KZ_BUILTIN(F_SpriteGetNumber);
KZ_BUILTIN(F_SpriteGetWidth);
KZ_BUILTIN(F_SpriteGetHeight);
KZ_BUILTIN(F_SpriteGetXOffset);
KZ_BUILTIN(F_SpriteGetYOffset);
KZ_BUILTIN(F_SpriteGetBBoxMode);
KZ_BUILTIN(F_SpriteGetBBoxLeft);
KZ_BUILTIN(F_SpriteGetBBoxTop);
KZ_BUILTIN(F_SpriteGetBBoxRight);
KZ_BUILTIN(F_SpriteGetBBoxBottom);
KZ_BUILTIN(F_SpriteGetSpeed);
KZ_BUILTIN(F_SpriteGetSpeedType);
KZ_BUILTIN(F_SpriteGetTpe);
KZ_BUILTIN(F_SpriteGetNineSlice);
KZ_BUILTIN(F_SpriteSetOffset);
KZ_BUILTIN(F_SpriteSetBBoxMode);
KZ_BUILTIN(F_SpriteSetBBox);
KZ_BUILTIN(F_SpriteSetAlphaFromSprite);
KZ_BUILTIN(F_SpriteCollisionMask);
KZ_BUILTIN(F_SpriteSetSpeed);
KZ_BUILTIN(F_SpriteSetNineSlice);
KZ_BUILTIN(F_SpriteNineSliceCreate);
KZ_BUILTIN(F_SpriteSetCacheSize);
KZ_BUILTIN(F_SpriteSetCacheSizeExt);

// sprite_get_info: everything known about one sprite as a new struct (Function_SpriteInfo.cpp).
KZ_BUILTIN(F_SpriteGetInfo);

// Creation, copying, deleting and saving (Function_SpriteCreate.cpp).
KZ_BUILTIN(F_SpriteCreateFromSurface);
KZ_BUILTIN(F_SpriteAddFromSurface);
KZ_BUILTIN(F_SpriteDuplicate);
KZ_BUILTIN(F_SpriteAssign);
KZ_BUILTIN(F_SpriteMerge);
KZ_BUILTIN(F_SpriteDelete);
KZ_BUILTIN(F_SpriteSave);
KZ_BUILTIN(F_SpriteSaveStrip);
