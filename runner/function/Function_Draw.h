// The drawing built-ins of the graphics module: colours (both spellings share one routine), the
// draw state and the clears, the untextured shapes, and the script-built primitives. Each reads and
// converts its arguments and hands the work to the draw state (runner/graphics/DrawState.h) and the
// drawing primitives (runner/sprite/Primitives.h). The direct-call forms take plain integers for
// compiled code that calls them without the built-in table.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

// ---- colours ----
KZ_BUILTIN(F_MakeColourRGB);
KZ_BUILTIN(F_MakeColourHSV);
KZ_BUILTIN(F_ColourGetRed);
KZ_BUILTIN(F_ColourGetGreen);
KZ_BUILTIN(F_ColourGetBlue);
KZ_BUILTIN(F_ColourGetHue);
KZ_BUILTIN(F_ColourGetSaturation);
KZ_BUILTIN(F_ColourGetValue);
KZ_BUILTIN(F_MergeColour);

int32_t Builtin_ColourGetRed(int32_t colour);
int32_t Builtin_ColourGetGreen(int32_t colour);
int32_t Builtin_ColourGetBlue(int32_t colour);
// blue * 65536 + green * 256 + red with 32-bit wrap-around, no masking.
int32_t Builtin_MakeColourRGB(int32_t red, int32_t green, int32_t blue);

// ---- draw state and clearing ----
KZ_BUILTIN(F_DrawSetColour);
KZ_BUILTIN(F_DrawGetColour);
KZ_BUILTIN(F_DrawSetAlpha);
KZ_BUILTIN(F_DrawGetAlpha);
KZ_BUILTIN(F_DrawSetCirclePrecision);
KZ_BUILTIN(F_DrawGetCirclePrecision);
KZ_BUILTIN(F_DrawClear);
KZ_BUILTIN(F_DrawClearAlpha);
KZ_BUILTIN(F_DrawClearDepth);
KZ_BUILTIN(F_DrawClearStencil);
KZ_BUILTIN(F_DrawClearExt);
KZ_BUILTIN(F_DrawEnableDrawEvent);
KZ_BUILTIN(F_DrawEnableSkeletonBlendModes);
KZ_BUILTIN(F_DrawGetEnableSkeletonBlendModes);
KZ_BUILTIN(F_DrawEnableSwfAA);
KZ_BUILTIN(F_DrawEnableSvgAA);
KZ_BUILTIN(F_DrawSetSwfAALevel);
KZ_BUILTIN(F_DrawSetSvgAALevel);
KZ_BUILTIN(F_DrawGetSwfAALevel);
KZ_BUILTIN(F_DrawGetSvgAALevel);
KZ_BUILTIN(F_ShaderEnableCornerId);

void Builtin_DrawSetFont(int32_t font);
void Builtin_DrawSetHAlign(int32_t halign);
void Builtin_DrawSetVAlign(int32_t valign);

// The switches the vector and skeleton renderers read.
bool Draw_GetSkeletonBlendModes();
bool Draw_GetSwfAA();
bool Draw_GetSvgAA();
float Draw_GetSwfAALevel();
float Draw_GetSvgAALevel();

// ---- shapes ----
KZ_BUILTIN(F_DrawPoint);
KZ_BUILTIN(F_DrawPointColour);
KZ_BUILTIN(F_DrawLine);
KZ_BUILTIN(F_DrawLineColour);
KZ_BUILTIN(F_DrawLineWidth);
KZ_BUILTIN(F_DrawLineWidthColour);
KZ_BUILTIN(F_DrawRectangle);
KZ_BUILTIN(F_DrawRectangleColour);
KZ_BUILTIN(F_DrawRoundrect);
KZ_BUILTIN(F_DrawRoundrectExt);
KZ_BUILTIN(F_DrawRoundrectColour);
KZ_BUILTIN(F_DrawRoundrectColourExt);
KZ_BUILTIN(F_DrawTriangle);
KZ_BUILTIN(F_DrawTriangleColour);
KZ_BUILTIN(F_DrawCircle);
KZ_BUILTIN(F_DrawCircleColour);
KZ_BUILTIN(F_DrawEllipse);
KZ_BUILTIN(F_DrawEllipseColour);
KZ_BUILTIN(F_DrawArrow);
KZ_BUILTIN(F_DrawButton);
KZ_BUILTIN(F_DrawHealthbar);
KZ_BUILTIN(F_DrawPath);

// ---- primitives ----
KZ_BUILTIN(F_DrawPrimitiveBegin);
KZ_BUILTIN(F_DrawPrimitiveBeginTexture);
KZ_BUILTIN(F_DrawVertex);
KZ_BUILTIN(F_DrawVertexColour);
KZ_BUILTIN(F_DrawVertexTexture);
KZ_BUILTIN(F_DrawVertexTextureColour);
KZ_BUILTIN(F_DrawPrimitiveEnd);
