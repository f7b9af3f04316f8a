// The eight fixed-function lights and the ambient colour. Two records hold them: the light state
// the lit pipeline's lights buffer is built from (handed to the state-object cache, which marks the
// buffer for a rebuild), and the copy of what scripts defined, which feeds the vx_Lights_* uniforms
// of user shaders and `draw_light_get`. The light built-ins write both.
//
// Colours: script colours are 0xBBGGRR (red in the low byte); each byte becomes byte / 255.
// The state lives for the run; nothing resets it between rooms. Main thread only.
#pragma once
#include <cstdint>

constexpr int kLightCount = 8;

// What scripts defined for one light.
struct LightBuiltinCopy {
  int32_t kind = 0;                  // 0 directional, 1 point
  float direction[4] = {0, 0, 0, 0};  // the negated normalised direction, w 1 (directional)
  float posRange[4] = {0, 0, 0, 0};   // position and range (point)
  float colour[4] = {0, 0, 0, 0};
  bool enabled = false;
};

// ---- the light state ----

// An index outside 0-7 does nothing. The colour is 0xBBGGRR; alpha becomes 1.
void Light_SetDirectional(int index, float x, float y, float z, uint32_t colour);
void Light_SetPoint(int index, float x, float y, float z, float range, uint32_t colour);
void Light_SetEnabled(int index, bool enabled);
void Light_SetAmbient(uint32_t colour);

// ---- the built-ins' copy ----

// Null outside 0-7.
const LightBuiltinCopy* Light_GetCopy(int index);
LightBuiltinCopy* Light_GetCopyForWrite(int index);
// The ambient colour as the script gave it (0xFF000000 at start) and the lighting switch.
uint32_t Light_GetAmbientColour();
void Light_SetAmbientColour(uint32_t colour);
bool Light_GetLightingSwitch();
void Light_SetLightingSwitch(bool on);

// Back to the start state (lights disabled, kind 0, ambient black) for tests and a new process.
void Light_Reset();
