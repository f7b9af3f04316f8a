/*
 * Turns script calls into reads and writes on sprites in the sprite table. A typical call resolves
 * its first argument to an index, looks up the CSprite, handles a null pointer, then touches the
 * fields. The index is kept beside the pointer where a later step needs it, for a log message or
 * to refresh the instances that use the sprite. Setters that move the origin or the collision box
 * finish with that refresh, after the sprite itself is up to date. Speed and nine-slice data are
 * shared state: the getters here read what the setters here store.
 */
#include "runner/function/Function_Sprite.h"

#include <utility>

#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptObject.h"
#include "runner/run/Console.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// An index outside the table raises the reference error.
int32_t SpriteStrictIndex(const RValue* args, int i) { return KZGRef(args, i, kRefTagSprite, Sprite_Count()); }
// An index outside the table is simply a missing sprite.
int32_t LenientIndex(const RValue* args, int i) {
  // The final true selects the lenient behaviour; the strict variant leaves that parameter at its
  // default.
  return KZGRef(args, i, kRefTagSprite, Sprite_Count(), nullptr, true);
}

// The strict check covers the index only. The lookup can still give null for an index that passed,
// so callers test the pointer or hand it to NumberOf, which does.
CSprite* Strict(const RValue* args, int i = 0) { return Sprite_GetByIndex(SpriteStrictIndex(args, i)); }

// Writes to the debug console only; the script carries on with whatever result the caller has set.
void NotFound(int32_t index) { KZ_DEBUG_PRINTF("Sprite id %d not found\n", index); }

// The common shape of the numeric getters: -1 for a missing sprite.
template <class Get>
void NumberOf(RValue& result, CSprite* sprite, Get get) {
  // The getter runs only on a non-null sprite, so the lambdas need no check of their own. Scripts
  // cannot tell a missing sprite from a real value of -1, which an origin may have.
  RValue_SetReal(&result, sprite ? double(get(*sprite)) : -1.0);
}

// Tests the kind without converting, so a string or an object never reaches KZGI32 through this
// path. Booleans count as numbers.
bool IsNumber(const RValue& v) {
  const uint32_t k = v.kind & kKindMask;
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

// The old content is released before the object is written. This matters because callers may
// already have stored a default such as -1 in the result.
void ObjectResult(RValue& result, KZObjectBase* object) {
  RValue_Free(&result);
  RValue_InitObject(&result, object);
}

}  // namespace

// ---- queries ----

void F_SpriteExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Sprite_Exists(LenientIndex(a.args, 0)) ? 1.0 : 0.0);
}

void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetString(&result, Sprite_GetName(LenientIndex(a.args, 0)));
}

void F_SpriteGetNumber(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Sprite_GetByIndex(LenientIndex(a.args, 0)), [](const CSprite& s) { return s.frameCount; });
}

// Lenient, unlike the height getter: with 10 sprites in the table, asking for the width of index
// 500 gives -1, while asking for its height raises the reference error.
void F_SpriteGetWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Sprite_GetByIndex(LenientIndex(a.args, 0)), [](const CSprite& s) { return s.width; });
}

void F_SpriteGetHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.height; });
}

void F_SpriteGetXOffset(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.xOrigin; });
}

void F_SpriteGetYOffset(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.yOrigin; });
}

void F_SpriteGetBBoxMode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.bboxMode; });
}

void F_SpriteGetBBoxLeft(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.bboxLeft; });
}

void F_SpriteGetBBoxTop(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.bboxTop; });
}

void F_SpriteGetBBoxRight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.bboxRight; });
}

void F_SpriteGetBBoxBottom(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  NumberOf(result, Strict(a.args), [](const CSprite& s) { return s.bboxBottom; });
}

// The driving sequence's playback values win over the sprite's own.
void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t index = SpriteStrictIndex(a.args, 0);
  const CSprite* s = Sprite_GetByIndex(index);
  // Reached with an index inside the table whose sprite is absent; an index outside it has already
  // raised the error above.
  if (!s) {
    NotFound(index);
    RValue_SetReal(&result, -1.0);
    return;
  }
  RValue_SetReal(&result, double(s->sequence ? s->sequence->playbackSpeed : s->speed));
}

// Picks its source by the same test as the speed getter, so a speed and its type come from the
// same place, either both from the sequence or both from the sprite.
void F_SpriteGetSpeedType(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t index = SpriteStrictIndex(a.args, 0);
  const CSprite* s = Sprite_GetByIndex(index);
  if (!s) {
    NotFound(index);
    RValue_SetReal(&result, -1.0);
    return;
  }
  RValue_SetReal(&result, double(s->sequence ? s->sequence->playbackSpeedType : s->speedType));
}

void F_SpriteGetTpe(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  RValue_SetReal(&result, 0.0);
  SpriteStrictIndex(a.args, 0);
  if ((a.args[1].kind & kKindMask) != VALUE_REAL) VM_Error("%s argument %d should be a Real!", "sprite_get_tpe", 1);
}

// The sprite's own nine-slice struct, made (with default values) on the first request.
void F_SpriteGetNineSlice(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Set first so that each early exit below leaves -1 as the answer.
  RValue_SetReal(&result, -1.0);
  // The arguments are read straight from the caller's array here, without BuiltinArgs, so the
  // count must be checked before args[0] is touched.
  if (argc != 1) {
    VM_ErrorText("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    return;
  }
  const int32_t index = SpriteStrictIndex(args, 0);
  CSprite* s = Sprite_GetByIndex(index);
  if (!s) {
    NotFound(index);
    return;
  }
  // A read can therefore change the sprite: after the first request it owns a nine-slice, and
  // later requests return that same object instead of a new one.
  if (!s->nineSlice) s->SetNineSlice(new CNineSliceData());
  ObjectResult(result, s->nineSlice);
}

// ---- settings ----

void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const int32_t index = SpriteStrictIndex(a.args, 0);
  CSprite* s = Sprite_GetByIndex(index);
  // A missing sprite is ignored without a message; the box setters below do the same.
  if (!s) return;
  s->xOrigin = KZGI32(a.args, 1);
  s->yOrigin = KZGI32(a.args, 2);
  // Runs after both origin fields are written and before the instances are refreshed, so neither
  // step works from a half-updated origin.
  s->ComputeCullRadius();
  Instance_RefreshBBoxesForSprite(index);
}

void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const int32_t index = SpriteStrictIndex(a.args, 0);
  CSprite* s = Sprite_GetByIndex(index);
  if (!s) return;
  const int32_t mode = KZGI32(a.args, 1);
  // Tested before anything is stored, so a refused mode leaves the sprite and its instances as
  // they were.
  if (s->type == SPRITE_SKELETON && mode == BBOX_AUTOMATIC) {
    VM_ErrorText(
        "sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)");
    return;
  }
  s->SetBBoxMode(mode);
  Instance_RefreshBBoxesForSprite(index);
}

// Only a manual box takes the new edges.
void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const int32_t index = SpriteStrictIndex(a.args, 0);
  CSprite* s = Sprite_GetByIndex(index);
  if (!s) return;
  // The edges go in as left, top, right, bottom and keep their fractions. They are not put in
  // order here, unlike in the collision mask call.
  s->SetBBox(KZGF(a.args, 1), KZGF(a.args, 2), KZGF(a.args, 3), KZGF(a.args, 4));
  Instance_RefreshBBoxesForSprite(index);
}

void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  // Both indices are resolved before either pointer is tested, so a source index outside the table
  // raises its error even when the target is missing.
  CSprite* target = Strict(a.args, 0);
  const CSprite* source = Strict(a.args, 1);
  if (!target || !source) return;
  if (target->type != SPRITE_BITMAP) {
    VM_ErrorText("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
    return;
  }
  if (source->type != SPRITE_BITMAP) {
    VM_ErrorText(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
        "vector sprite");
    return;
  }
  target->SetAlphaFromSprite(source);
}

void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<9> a(argc, given);
  const RValue* v = a.args;
  const int32_t index = SpriteStrictIndex(v, 0);
  const int32_t separate = KZGI32(v, 1);
  const int32_t boxMode = KZGI32(v, 2);
  float left = KZGF(v, 3), top = KZGF(v, 4), right = KZGF(v, 5), bottom = KZGF(v, 6);
  const int32_t kind = KZGI32(v, 7);
  // Any integer is accepted. The bitmap branch keeps the low byte, so 300 becomes 44 and -1
  // becomes 255; the skeleton branch does not use the value.
  const int32_t tolerance = KZGI32(v, 8);
  // Edges given in reverse are exchanged so both branches get an ordered box: left 10 and right 4
  // become left 4 and right 10.
  if (bottom < top) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  CSprite* s = Sprite_GetByIndex(index);
  // A sprite without frames is skipped silently, before any type or mode check can raise an error.
  if (!s || s->frameCount <= 0) return;
  if (s->type == SPRITE_BITMAP) {
    if (kind == MASK_SKELETON) {
      VM_ErrorText("sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
      return;
    }
    // With the skeleton kind ruled out above, every kind other than the rectangle is tested
    // precisely. The original kind still goes to SetCollisionMask, which builds the masks from it.
    s->collisionKind = kind == MASK_RECTANGLE ? COLLISION_BOX : COLLISION_PRECISE;
    // The tolerance is the alpha byte a pixel must exceed: only its low byte counts (the same as
    // comparing the pixel's top byte with tolerance << 24).
    s->SetCollisionMask(separate > 0, boxMode, left, top, right, bottom, kind, int32_t(uint32_t(tolerance) & 0xFFu));
  } else if (s->type == SPRITE_SKELETON) {
    // Both checks come before the first write, so a refused mode or kind changes nothing on the
    // skeleton sprite.
    if (boxMode != BBOX_FULL && boxMode != BBOX_MANUAL) {
      VM_ErrorText("sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine sprites");
      return;
    }
    if (kind != MASK_RECTANGLE && kind != MASK_SKELETON) {
      VM_ErrorText("sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine for Spine sprites");
      return;
    }
    // The mode must be set before the edges, because SetBBox takes them only in manual mode. In
    // full-image mode the given edges have no effect.
    s->SetBBoxMode(boxMode);
    s->SetBBox(left, top, right, bottom);
    s->UpdateBBox();
    // Only two kinds can reach this line, so anything but the rectangle means the skeleton's own
    // shape.
    s->collisionKind = kind == MASK_RECTANGLE ? COLLISION_BOX : COLLISION_SKELETON;
  } else {
    VM_ErrorText("sprite_collision_mask: not supported for this sprite type");
    return;
  }
  // Reached only after a branch has changed the sprite; each refusal above returns first.
  Instance_RefreshBBoxesForSprite(index);
}

// The speed goes to the sprite and to the sequence that drives it, so both readings agree.
void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const int32_t index = SpriteStrictIndex(a.args, 0);
  CSprite* s = Sprite_GetByIndex(index);
  if (!s) {
    NotFound(index);
    return;
  }
  const float speed = KZGF(a.args, 1);
  const int32_t type = KZGI32(a.args, 2);
  s->speed = speed;
  s->speedType = type;
  // The getters prefer the sequence whenever there is one, so writing only the sprite's fields
  // would leave scripts reading the old speed.
  if (s->sequence) {
    s->sequence->playbackSpeed = speed;
    s->sequence->playbackSpeedType = type;
  }
}

void F_SpriteSetNineSlice(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The result stays -1 on success as well, so a script cannot use it to learn whether the call
  // worked.
  RValue_SetReal(&result, -1.0);
  if (argc != 2) {
    VM_ErrorText("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    return;
  }
  const int32_t index = SpriteStrictIndex(args, 0);
  CSprite* s = Sprite_GetByIndex(index);
  if (!s) {
    NotFound(index);
    return;
  }
  const RValue& value = args[1];
  const uint32_t kind = value.kind & kKindMask;
  // The order matters: the kind proves that obj is the active member, the null test allows the
  // dereference, and objectKind justifies the static_cast below.
  if (kind == VALUE_OBJECT && value.obj && value.obj->objectKind == OBJECT_KIND_NINESLICE) {
    s->SetNineSlice(static_cast<CNineSliceData*>(value.obj));
  } else if (kind != VALUE_OBJECT && IsNumber(value) && KZGI32(args, 1) == -1) {
    // A numeric -1 detaches the nine-slice. The next sprite_get_nineslice on this sprite then
    // creates a fresh one with default values.
    s->SetNineSlice(nullptr);
  } else {
    // Any other value, including a different number or another kind of object, leaves the current
    // nine-slice in place and only logs a message.
    KZ_DEBUG_PRINTF("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
  }
}

// The new object belongs to no sprite yet; it takes effect once a script passes it to
// sprite_set_nineslice.
void F_SpriteNineSliceCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  ObjectResult(result, new CNineSliceData());
}

// Sprites keep no frame cache to size: accepted and ignored.
void F_SpriteSetCacheSize(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&result, 0.0); }
void F_SpriteSetCacheSizeExt(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, 0.0);
}
