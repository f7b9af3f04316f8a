/*
 * Backs the script calls that define, enable and read lights, switch lighting and set the ambient
 * colour. Each setter reads its arguments and then writes two places: the record or value the
 * getters read back, and the state used for drawing. The two writes must stay paired, or scripts
 * would read something other than what is drawn. Defining a light leaves its enabled flag alone,
 * so defining and enabling can come in either order.
 */
#include "runner/function/Function_Light.h"

#include <cmath>

#include "runner/gc/ScriptArray.h"
#include "runner/graphics/Light.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// Index errors are raised before anything changes.
bool LightIndex(const RValue* args, int32_t* index) {
  *index = KZGI32(args, 0);
  // The caller must have checked the argument count already, since argument 0 is read
  // unconditionally.
  if (*index < 0 || *index >= kLightCount) {
    VM_ErrorText("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
  }
  return true;
}

// The lowest byte goes to out[0]. The top byte of the colour is ignored and alpha is always 1, so
// 0x0000FF gives 1, 0, 0, 1.
void ColourToFloats(uint32_t colour, float out[4]) {
  out[0] = float(colour & 0xFF) / 255.0f;
  out[1] = float((colour >> 8) & 0xFF) / 255.0f;
  out[2] = float((colour >> 16) & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

// Truncates instead of rounding: 0.5 becomes 127.5 and then 127. The negated test also sends NaN
// to 0, which keeps it away from the integer conversion.
uint32_t PackByte(float f) {
  const float v = f * 255.0f;
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255u : uint32_t(v);
}

}  // namespace

// A zero direction is not guarded: its normalised components are not numbers.
void F_DrawLightDefineDirection(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t i;
  // Too few arguments return silently, while a bad index raises an error. The short circuit keeps
  // i from being used unset.
  if (argc < 5 || !LightIndex(args, &i)) return;
  const float dx = KZGF(args, 1), dy = KZGF(args, 2), dz = KZGF(args, 3);
  const uint32_t colour = KZGU32(args, 4);
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float nx = dx / length, ny = dy / length, nz = dz / length;
  LightBuiltinCopy& c = *Light_GetCopyForWrite(i);
  c.kind = 0;
  // The copy holds the reversed unit vector, but the pipeline call below gets it unreversed.
  // F_DrawLightGet negates again, so defining (0, 0, 2) stores z as -1 and reads back 1.
  c.direction[0] = -nx;
  c.direction[1] = -ny;
  c.direction[2] = -nz;
  c.direction[3] = 1.0f;
  for (float& f : c.posRange) f = 0.0f;
  ColourToFloats(colour, c.colour);
  Light_SetDirectional(i, nx, ny, nz, colour | 0xFF000000u);
}

void F_DrawLightDefinePoint(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t i;
  if (argc < 6 || !LightIndex(args, &i)) return;
  const float x = KZGF(args, 1), y = KZGF(args, 2), z = KZGF(args, 3), range = KZGF(args, 4);
  const uint32_t colour = KZGU32(args, 5);
  LightBuiltinCopy& c = *Light_GetCopyForWrite(i);
  c.kind = 1;
  // Clears what an earlier directional definition left in this slot.
  for (float& f : c.direction) f = 0.0f;
  c.posRange[0] = x;
  c.posRange[1] = y;
  c.posRange[2] = z;
  c.posRange[3] = range;
  ColourToFloats(colour, c.colour);
  Light_SetPoint(i, x, y, z, range, colour | 0xFF000000u);
}

void F_DrawLightEnable(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t i;
  if (argc < 2 || !LightIndex(args, &i)) return;
  const bool on = KZGB(args, 1);
  Light_GetCopyForWrite(i)->enabled = on;
  Light_SetEnabled(i, on);
}

void F_DrawSetLighting(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc < 1) return;
  const bool on = KZGB(args, 0);
  // The getter reads this switch, not the render state manager.
  Light_SetLightingSwitch(on);
  g_RenderStateManager.SetLighting(on);
}

void F_DrawGetLighting(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, Light_GetLightingSwitch() ? 1.0 : 0.0);
}

void F_DrawLightDefineAmbient(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc < 1) return;
  const uint32_t colour = KZGU32(args, 0);
  Light_SetAmbientColour(colour);
  Light_SetAmbient(colour);
}

void F_DrawLightGetAmbient(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // The cast through int32_t makes colours with the top bit set negative: 0xFF000000 reads as
  // -16777216. The light colour in F_DrawLightGet stays unsigned.
  RValue_SetReal(&result, double(int32_t(Light_GetAmbientColour())));
}

// [enabled, kind, x or dx, y or dy, z or dz, range or 1, colour 0xAABBGGRR].
void F_DrawLightGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc != 1) {
    VM_ErrorText("draw_light_get() - wrong number of arguments - should take light index");
    return;
  }
  const int32_t i = KZGI32(args, 0);
  const LightBuiltinCopy* c = Light_GetCopy(i);
  if (!c) {
    VM_ErrorText("draw_light_get() - light index out of range");
    return;
  }
  double v[7];
  v[0] = c->enabled ? 1.0 : 0.0;
  v[1] = double(c->kind);
  if (c->kind == 1) {
    for (int k = 0; k < 4; ++k) v[2 + k] = double(c->posRange[k]);
  } else {
    // Any kind other than 1 is read as directional.
    for (int k = 0; k < 3; ++k) v[2 + k] = -double(c->direction[k]);
    v[5] = 1.0;
  }
  v[6] = double(PackByte(c->colour[0]) | PackByte(c->colour[1]) << 8 | PackByte(c->colour[2]) << 16 |
                PackByte(c->colour[3]) << 24);
  RValue_Free(&result);
  Array_MakeValue(&result, nullptr);
  // Runs downwards so that the first store already reaches the highest index, 6.
  for (int k = 6; k >= 0; --k) {
    RValue e;
    RValue_SetReal(&e, v[k]);
    Array_SetElement(&result, &e, nullptr, k);
  }
}

// The order is part of the behaviour: compiled code calls built-ins by index.
void Light_RegisterBuiltins() {
  // A row inserted before the end shifts the index of every row after it.
  static const BuiltinRow kTable[] = {
      {"draw_light_define_direction", F_DrawLightDefineDirection, 5},
      {"draw_light_define_point", F_DrawLightDefinePoint, 6},
      {"draw_light_enable", F_DrawLightEnable, 2},
      {"draw_set_lighting", F_DrawSetLighting, 1},
      {"draw_get_lighting", F_DrawGetLighting, 0},
      {"draw_light_define_ambient", F_DrawLightDefineAmbient, 1},
      {"draw_light_get_ambient", F_DrawLightGetAmbient, 0},
      {"draw_light_get", F_DrawLightGet, 1},
  };
  for (const BuiltinRow& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
}
