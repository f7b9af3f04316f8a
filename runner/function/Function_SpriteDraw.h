// The sprite-drawing built-ins: draw_self and the draw_sprite family, with the direct-call forms
// compiled code uses. They resolve the sprite and the frame (a negative subimage from an instance
// takes its image index), refuse the sprite kinds a form cannot draw, keep the current drawing
// instance (runner/run/RunDraw.h) around the call, and hand the drawing to CSprite.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_DrawSelf);
KZ_BUILTIN(F_DrawSprite);
KZ_BUILTIN(F_DrawSpriteExt);
KZ_BUILTIN(F_DrawSpriteGeneral);
KZ_BUILTIN(F_DrawSpritePart);
KZ_BUILTIN(F_DrawSpritePartExt);
KZ_BUILTIN(F_DrawSpritePos);
KZ_BUILTIN(F_DrawSpriteStretched);
KZ_BUILTIN(F_DrawSpriteStretchedExt);
KZ_BUILTIN(F_DrawSpriteTiled);
KZ_BUILTIN(F_DrawSpriteTiledExt);

void Builtin_DrawSelf(CInstance* self);
// "Unable to render sprite %d\n" for an index that names no sprite.
void Builtin_DrawSprite(CInstance* self, int32_t sprite, double subimg, double x, double y);
int32_t Builtin_DrawSpriteExt(CInstance* self, int32_t sprite, double subimg, double x, double y, double xscale,
                              double yscale, double rot, int32_t colour, double alpha);
