/*
 * Holds one shared set of lights and pushes changes to the state manager. Each setter for a light
 * or the ambient floats edits the stored record first, then submits that whole record, so fields
 * it doesn't touch keep their earlier values. The built-in copies, packed ambient colour and
 * lighting switch are just stored and returned.
 */
#include "runner/graphics/Light.h"

#include "runner/graphics/StateManager.h"

namespace {

struct Lights {
  GraphicsLightRecord state[kLightCount];
  float ambient[4] = {0, 0, 0, 1};
  LightBuiltinCopy copy[kLightCount];
  uint32_t ambientColour = 0xFF000000u;
  bool lighting = false;
};
Lights g_lights;

// Takes the lowest byte as the first channel and ignores the top byte: 0x000080FF gives 1.0, about
// 0.502, 0.0, with the fourth float fixed at 1.
void ColourToFloats(uint32_t colour, float out[4]) {
  out[0] = float(colour & 0xFF) / 255.0f;
  out[1] = float((colour >> 8) & 0xFF) / 255.0f;
  out[2] = float((colour >> 16) & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

bool InRange(int index) { return index >= 0 && index < kLightCount; }

}  // namespace

void Light_SetDirectional(int index, float x, float y, float z, uint32_t colour) {
  if (!InRange(index)) return;
  GraphicsLightRecord& l = g_lights.state[index];
  // Range and the enabled flag stay as they were, so setting a light doesn't switch it on.
  l.kind = 0;
  l.vector[0] = x;
  l.vector[1] = y;
  l.vector[2] = z;
  ColourToFloats(colour, l.colour);
  StateManager_SetLight(index, l);
}

void Light_SetPoint(int index, float x, float y, float z, float range, uint32_t colour) {
  if (!InRange(index)) return;
  GraphicsLightRecord& l = g_lights.state[index];
  l.kind = 1;
  l.vector[0] = x;
  l.vector[1] = y;
  l.vector[2] = z;
  l.range = range;
  ColourToFloats(colour, l.colour);
  StateManager_SetLight(index, l);
}

void Light_SetEnabled(int index, bool enabled) {
  if (!InRange(index)) return;
  g_lights.state[index].enabled = enabled;
  StateManager_SetLight(index, g_lights.state[index]);
}

void Light_SetAmbient(uint32_t colour) {
  ColourToFloats(colour, g_lights.ambient);
  StateManager_SetAmbient(g_lights.ambient);
}

const LightBuiltinCopy* Light_GetCopy(int index) { return InRange(index) ? &g_lights.copy[index] : nullptr; }
// Writes through this pointer reach no state manager call; Light_Reset overwrites them in place.
LightBuiltinCopy* Light_GetCopyForWrite(int index) { return InRange(index) ? &g_lights.copy[index] : nullptr; }
uint32_t Light_GetAmbientColour() { return g_lights.ambientColour; }
void Light_SetAmbientColour(uint32_t colour) { g_lights.ambientColour = colour; }
bool Light_GetLightingSwitch() { return g_lights.lighting; }
void Light_SetLightingSwitch(bool on) { g_lights.lighting = on; }

void Light_Reset() {
  g_lights = Lights();
  // Resubmits every light, since assigning the defaults changes just the stored side.
  for (int i = 0; i < kLightCount; ++i) StateManager_SetLight(i, g_lights.state[i]);
  StateManager_SetAmbient(g_lights.ambient);
}
