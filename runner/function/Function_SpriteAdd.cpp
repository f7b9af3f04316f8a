#include "runner/function/Function_SpriteAdd.h"

#include <string>

#include "runner/function/BuiltinArgs.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

void SpriteRef(RValue* out, int32_t index) {
  RValue_Free(out);
  out->v64 = int64_t((uint64_t(kRefTagSprite) << 32) | uint64_t(uint32_t(index)));
  out->flags = 0;
  out->kind = VALUE_REF;
}

// Flags count as set when above 0.
bool Flag(const RValue* args, int i) { return KZGI32(args, i) > 0; }

}  // namespace

// sprite_add(fname, imgnumb, removeback, smooth, xorig, yorig): precise masks off.
void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  const std::string name = KZGS(v, 0);
  SpriteRef(&result, Sprite_Add(name.c_str(), KZGI32(v, 1), false, Flag(v, 2), Flag(v, 3), false, KZGI32(v, 4),
                                KZGI32(v, 5), false));
}

// sprite_add_ext(fname, imgnumb, xorig, yorig, prefetch).
void F_SpriteAddExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  const std::string name = KZGS(v, 0);
  SpriteRef(&result, Sprite_AddExt(name.c_str(), KZGI32(v, 1), KZGI32(v, 2), KZGI32(v, 3), KZGB(v, 4)));
}

// sprite_replace(ind, fname, imgnumb, removeback, smooth, xorig, yorig): precise masks on; the index
// field of the result is 1 when the frames were replaced, 0 when not, -1 for a missing sprite.
void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  const int32_t index = KZGRef(v, 0, kRefTagSprite, Sprite_Count());
  if (!Sprite_Exists(index)) {
    SpriteRef(&result, -1);
    return;
  }
  const std::string name = KZGS(v, 1);
  const bool ok = Sprite_Replace(index, name.c_str(), KZGI32(v, 2), true, Flag(v, 3), Flag(v, 4), true,
                                 KZGI32(v, 5), KZGI32(v, 6));
  SpriteRef(&result, ok ? 1 : 0);
}
