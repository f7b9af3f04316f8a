// The light and lighting built-ins: define, enable and read the eight lights and the ambient colour
// and switch lighting on and off. Each writes both the light state of the lit pipeline and the
// built-ins' own copy (runner/graphics/Light.h).
#pragma once
#include "runner/function/FunctionTable.h"

// Registers the 8 light built-ins in their fixed order, from draw_light_define_direction to
// draw_light_get (called by the 3-D registrar after the GPU built-ins).
void Light_RegisterBuiltins();

KZ_BUILTIN(F_DrawLightDefineDirection);
KZ_BUILTIN(F_DrawLightDefinePoint);
KZ_BUILTIN(F_DrawLightEnable);
KZ_BUILTIN(F_DrawSetLighting);
KZ_BUILTIN(F_DrawGetLighting);
KZ_BUILTIN(F_DrawLightDefineAmbient);
KZ_BUILTIN(F_DrawLightGetAmbient);
KZ_BUILTIN(F_DrawLightGet);
