/*
 * Implements the sprite-drawing built-ins in two shapes: script routines that read their values
 * from an argument array, and direct calls that receive them already converted. The script forms
 * that name a sprite settle the frame first, then look the sprite up, then test its kind where the
 * form has limits, and only then call one draw method of the sprite. A failed lookup or refused
 * kind raises an error and draws nothing. State outside the arguments also matters: the drawing
 * instance, the current draw alpha, the current room and an instance's pending image advance.
 */
#include "runner/function/Function_SpriteDraw.h"

#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/DrawState.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/RunDraw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Must pass before any instance field is read, because self may be null or a struct behind the
// same pointer type.
bool SpriteDrawIsInstance(const CInstance* self) { return self && self->objectKind == OBJECT_KIND_INSTANCE; }

// A negative subimage from an instance is its current image index.
double Subimage(CInstance* self, const RValue* v) {
  // Works for each script form here because they share a layout: sprite in argument 0, subimage in
  // argument 1. With no instance as self, a negative value goes on to the draw unchanged.
  double sub = KZGF(v, 1);
  if (sub < 0 && SpriteDrawIsInstance(self)) sub = self->GetImageIndex();
  return sub;
}

CSprite* SpriteOrReport(const RValue* v, const char* missing) {
  const int32_t index = KZGRef(v, 0, kRefTagSprite, 0, nullptr, true);
  CSprite* s = Sprite_GetByIndex(index);
  // The index is passed to whichever message the caller chose; one without a %d leaves it unused.
  // Control comes back after the error, so callers must test for null.
  if (!s) VM_Error(missing, index);
  return s;
}

constexpr const char* kUnableToRender = "Unable to render sprite %d\n";

// The refusal of a sprite kind a form cannot draw; true when refused (the error raised).
bool Refused(const CSprite* s, const char* name, bool refuseVector) {
  // Skeleton sprites are refused by every form that asks; refuseVector adds SWF and SVG for the
  // general, part and pos forms, while the stretched and tiled ones let those through.
  if (s->type == SPRITE_SKELETON) {
    VM_Error("%s: not supported for skeleton based sprites", name);
    return true;
  }
  if (refuseVector && (s->type == SPRITE_SWF || s->type == SPRITE_SVG)) {
    VM_Error("%s: not supported for vector sprites", name);
    return true;
  }
  return false;
}

// Scales the alpha byte to 0..1, so 128 gives about 0.502. It serves the forms that take no alpha
// argument.
float DrawAlpha() { return float(GR_Draw_Get_Alpha_Byte()) / 255.0f; }

// The _ext rule: self is the drawing instance only while it draws its own sprite.
void DrawExtAsInstance(CInstance* self, CSprite* s, double frame, float x, float y, float xs, float ys, float rot,
                       uint32_t colour, float alpha) {
  // The previous value is put back after the draw, so a call made while another instance is
  // drawing leaves that setting as it was.
  CInstance* previous = Run_GetDrawingInstance();
  // An instance drawing some other sprite counts as no drawing instance, even if one was set
  // before the call.
  Run_SetDrawingInstance(SpriteDrawIsInstance(self) && self->sprite_index == s->index ? self : nullptr);
  s->Draw(frame, x, y, xs, ys, rot, colour, alpha);
  Run_SetDrawingInstance(previous);
}

// Callers must have checked g_RunRoom, since the room's size is read here without a test.
void Tiled(CInstance* self, const RValue* v, const char* name, float xs, float ys, uint32_t colour, float alpha) {
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s || Refused(s, name, false)) return;
  s->DrawTiled(frame, KZGF(v, 2), KZGF(v, 3), xs, ys, true, true, 0, 0, float(g_RunRoom->width),
               float(g_RunRoom->height), colour, alpha);
}

}  // namespace

void Builtin_DrawSelf(CInstance* self) {
  // A struct as self has no sprite (nor the instance fields this reads).
  if (!SpriteDrawIsInstance(self)) return;
  // An index that names no sprite ends the call silently, unlike the other forms, and leaves the
  // pending advance in place for a later draw.
  CSprite* s = Sprite_GetByIndex(self->sprite_index);
  if (!s) return;
  // The frame advance still pending from this step is used by the first draw only.
  const double frame = double(self->GetImageIndex()) + double(self->pendingImageAdvance);
  // With an image index of 2 and 0.5 pending, this draw gets frame 2.5 and a second one gets 2.
  // The value must be read into frame before it is cleared.
  self->pendingImageAdvance = 0;
  Run_SetDrawingInstance(self);
  s->Draw(frame, self->x, self->y, self->image_xscale, self->image_yscale, self->image_angle, self->image_blend,
          self->image_alpha);
  // Sets null instead of the earlier value, unlike DrawExtAsInstance.
  Run_SetDrawingInstance(nullptr);
}

void Builtin_DrawSprite(CInstance* self, int32_t sprite, double subimg, double x, double y) {
  if (subimg < 0 && SpriteDrawIsInstance(self)) subimg = self->GetImageIndex();
  CSprite* s = Sprite_GetByIndex(sprite);
  if (!s) {
    VM_Error(kUnableToRender, sprite);
    return;
  }
  s->DrawSimple(subimg, float(x), float(y));
}

int32_t Builtin_DrawSpriteExt(CInstance* self, int32_t sprite, double subimg, double x, double y, double xscale,
                              double yscale, double rot, int32_t colour, double alpha) {
  if (subimg < 0 && SpriteDrawIsInstance(self)) subimg = self->GetImageIndex();
  CSprite* s = Sprite_GetByIndex(sprite);
  if (!s) {
    VM_Error(kUnableToRender, sprite);
    return 0;
  }
  // The mask keeps the low 24 bits of the colour, so -1 becomes 0xFFFFFF. The script form passes
  // its colour on unmasked.
  DrawExtAsInstance(self, s, subimg, float(x), float(y), float(xscale), float(yscale), float(rot),
                    uint32_t(colour) & 0xFFFFFFu, float(alpha));
  // The result is 0 on both paths, so it tells a caller nothing about whether anything was drawn.
  return 0;
}

void F_DrawSelf(RValue&, CInstance* self, CInstance*, int32_t, RValue*) { Builtin_DrawSelf(self); }

void F_DrawSprite(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  // Scale, rotation, colour and alpha are not passed, and the drawing instance is left untouched.
  if (s) s->DrawSimple(frame, KZGF(v, 2), KZGF(v, 3));
}

void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<9> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s) return;
  DrawExtAsInstance(self, s, frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6),
                    uint32_t(KZGI32(v, 7)), KZGF(v, 8));
}

void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<16> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s || Refused(s, "draw_sprite_general", true)) return;
  // Arguments 11 to 14 are four separate colours, read as signed 32-bit integers and reinterpreted
  // as unsigned; argument 15 is one alpha for them all.
  s->DrawGeneral(frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), KZGF(v, 7), KZGF(v, 8),
                 KZGF(v, 9), KZGF(v, 10), uint32_t(KZGI32(v, 11)), uint32_t(KZGI32(v, 12)), uint32_t(KZGI32(v, 13)),
                 uint32_t(KZGI32(v, 14)), KZGF(v, 15));
}

void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s || Refused(s, "draw_sprite_part", true)) return;
  // Fills in what the ext form reads from arguments 8 to 11: both scales 1, white, and the current
  // draw alpha.
  s->DrawPart(frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), KZGF(v, 7), 1, 1, kWhite,
              DrawAlpha());
}

void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<12> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s || Refused(s, "draw_sprite_part_ext", true)) return;
  s->DrawPart(frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), KZGF(v, 7), KZGF(v, 8), KZGF(v, 9),
              uint32_t(KZGI32(v, 10)), KZGF(v, 11));
}

void F_DrawSpritePos(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<11> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, "Trying to draw non-existing sprite.");
  if (!s || Refused(s, "draw_sprite_pos", true)) return;
  // The colour here has all 32 bits set, whereas kWhite leaves the top byte zero. Alpha comes
  // separately from argument 10.
  s->DrawPos(frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), KZGF(v, 7), KZGF(v, 8), KZGF(v, 9),
             0xFFFFFFFFu, KZGF(v, 10));
}

void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s || Refused(s, "draw_sprite_stretched", false)) return;
  s->DrawStretched(frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), kWhite, DrawAlpha());
}

void F_DrawSpriteStretchedExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  const double frame = Subimage(self, v);
  CSprite* s = SpriteOrReport(v, kUnableToRender);
  if (!s || Refused(s, "draw_sprite_stretched_ext", false)) return;
  s->DrawStretched(frame, KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), uint32_t(KZGI32(v, 6)), KZGF(v, 7));
}

// Outside a room the tiled forms do nothing, not even their checks.
void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  if (!g_RunRoom) return;
  BuiltinArgs<4> a(argc, given);
  Tiled(self, a.args, "draw_sprite_tiled", 1, 1, kWhite, DrawAlpha());
}

void F_DrawSpriteTiledExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  if (!g_RunRoom) return;
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  // Scales, colour and alpha are converted before Tiled looks up the sprite, so they are read even
  // when it is then missing or refused.
  Tiled(self, v, "draw_sprite_tiled_ext", KZGF(v, 4), KZGF(v, 5), uint32_t(KZGI32(v, 6)), KZGF(v, 7));
}
