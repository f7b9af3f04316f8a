/*
 * Carries script drawing calls to the graphics layer: values are read by position, through
 * BuiltinArgs or, in the clears that check their arguments themselves, straight from the caller's
 * array, then passed on at once. Colours are packed integers with red in the low byte, then green,
 * then blue. The state kept here is a few switches and levels for the vector and skeleton
 * renderers, which the drawing routines here store but do not consult. The current colour and the
 * primitive being built live behind the GR_Draw calls, so order matters: set the colour before a
 * circle or path, and call begin, vertices, then end for a primitive.
 */
#include "runner/function/Function_Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/function/BuiltinArgs.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/path/Path.h"
#include "runner/room/Room_View.h"
#include "runner/run/RunDraw.h"
#include "runner/sprite/Primitives.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// Shared by the whole program, not kept per instance: a script's change stays until the next one.
// The renderers see these through the Draw_Get functions below.
bool s_skeletonBlendModes = false;
bool s_swfAA = false, s_svgAA = false;
// Both levels stay within 0 to 1 because their setters store them through Clamp01.
float s_swfAALevel = 1.0f, s_svgAALevel = 1.0f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// An argument counts as given when it was passed and is not undefined.
bool DrawGiven(int32_t argc, const RValue* args, int index) {
  // The count is tested first, so an argument that was not passed is never read from the array.
  return index < argc && args[index].kind != VALUE_UNDEFINED && args[index].kind != VALUE_UNSET;
}

// Converts an alpha to the byte stored in the top of a colour word. The product is truncated, not
// rounded: 0.5 gives 127.5 and so 127.
uint8_t AlphaByte(double alpha) {
  // Written as a negated test so that NaN also lands here and becomes 0. With the next test it
  // keeps the cast within the range of a byte.
  if (!(alpha > 0)) return 0;
  if (alpha >= 1) return 255;
  return uint8_t(alpha * 255.0);
}

}  // namespace

// ---- colours ----

int32_t Builtin_ColourGetRed(int32_t colour) { return colour & 0xFF; }
// The mask also removes the sign bits that shifting a negative colour brings in, so the result
// stays within 0 to 255. For 0x0080FF the shift leaves 0x80, which is 128.
int32_t Builtin_ColourGetGreen(int32_t colour) { return (colour >> 8) & 0xFF; }
int32_t Builtin_ColourGetBlue(int32_t colour) { return (colour >> 16) & 0xFF; }
int32_t Builtin_MakeColourRGB(int32_t red, int32_t green, int32_t blue) {
  // The sum is done on unsigned values because signed overflow would be undefined. A component
  // above 255 spills into the next one: green 256 adds 65536, the same as blue 1.
  return int32_t(uint32_t(blue) * 65536u + uint32_t(green) * 256u + uint32_t(red));
}

void F_MakeColourRGB(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  // The components become integers first, but the sum is done in doubles, so it does not wrap as
  // Builtin_MakeColourRGB does. Blue 40000 gives 2621440000 here and a negative number there.
  // Nothing is masked to 8 bits.
  const double r = KZGI32(a.args, 0), g = KZGI32(a.args, 1), b = KZGI32(a.args, 2);
  RValue_SetReal(&result, r + b * 65536.0 + g * 256.0);
}

void F_MakeColourHSV(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const ColourHSV hsv = Colour_MakeHSV(KZGF(a.args, 0), KZGF(a.args, 1), KZGF(a.args, 2));
  RValue_SetReal(&result, double(Colour_HSVToRGB(hsv)));
}

void F_ColourGetRed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Builtin_ColourGetRed(KZGI32(a.args, 0)));
}

void F_ColourGetGreen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Builtin_ColourGetGreen(KZGI32(a.args, 0)));
}

void F_ColourGetBlue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Builtin_ColourGetBlue(KZGI32(a.args, 0)));
}

// This and the next two built-ins each convert the whole colour and return one field of the
// result, so asking for all three costs three conversions.
void F_ColourGetHue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, double(Colour_RGBToHSV(uint32_t(KZGI32(a.args, 0))).hue));
}

void F_ColourGetSaturation(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, double(Colour_RGBToHSV(uint32_t(KZGI32(a.args, 0))).saturation));
}

void F_ColourGetValue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, double(Colour_RGBToHSV(uint32_t(KZGI32(a.args, 0))).value));
}

void F_MergeColour(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const uint32_t c1 = uint32_t(KZGI32(a.args, 0)), c2 = uint32_t(KZGI32(a.args, 1));
  // The amount is passed on as given; no limit to 0 to 1 is applied at this level.
  RValue_SetReal(&result, double(Colour_Merge(c1, c2, KZGF(a.args, 2))));
}

// ---- draw state and clearing ----

void Builtin_DrawSetFont(int32_t font) { GR_Text_SetFont(font); }
void Builtin_DrawSetHAlign(int32_t halign) { GR_Text_SetHAlign(halign); }
void Builtin_DrawSetVAlign(int32_t valign) { GR_Text_SetVAlign(valign); }

bool Draw_GetSkeletonBlendModes() { return s_skeletonBlendModes; }
bool Draw_GetSwfAA() { return s_swfAA; }
bool Draw_GetSvgAA() { return s_svgAA; }
float Draw_GetSwfAALevel() { return s_swfAALevel; }
float Draw_GetSvgAALevel() { return s_svgAALevel; }

void F_DrawSetColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  GR_Draw_Set_Color(uint32_t(KZGI32(a.args, 0)));
}

void F_DrawGetColour(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // The setter passes its colour on unmasked, and only the low 24 bits are returned here, so
  // nothing held in the top byte reaches the script.
  RValue_SetReal(&result, double(GR_Draw_Get_Color() & 0xFFFFFFu));
}

void F_DrawSetAlpha(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  GR_Draw_Set_Alpha(KZGF(a.args, 0));
}

void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // The value comes from the stored byte, so it moves in steps of 1/255. A script that sets 0.5
  // does not read exactly 0.5 back, since no whole byte divided by 255 equals it.
  RValue_SetReal(&result, double(GR_Draw_Get_Alpha_Byte()) / 255.0);
}

void F_DrawSetCirclePrecision(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  GR_Draw_Set_Circle_Precision(KZGI32(a.args, 0));
}

void F_DrawGetCirclePrecision(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, GR_Draw_Get_Circle_Precision());
}

void F_DrawClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // The top byte of the argument is dropped and replaced by full alpha, so 0x0000FF clears to
  // 0xFF0000FF. F_DrawClearAlpha is the form that takes an alpha.
  GR_Draw_Clear((uint32_t(KZGI32(a.args, 0)) & 0xFFFFFFu) | 0xFF000000u);
}

void F_DrawClearAlpha(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  GR_Draw_Clear_Alpha(uint32_t(KZGI32(a.args, 0)), KZGF(a.args, 1));
}

void F_DrawClearDepth(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The value is read from the caller's own array, without BuiltinArgs, so the count has to be
  // checked before the first element is touched. A wrong count reports an error and clears
  // nothing.
  if (argc != 1) {
    VM_ErrorText("draw_clear_depth() - should be passed a single parameter");
    return;
  }
  GR_Draw_Clear_Depth(KZGF(args, 0));
}

void F_DrawClearStencil(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc != 1) {
    VM_ErrorText("draw_clear_stencil() - should be passed a single parameter");
    return;
  }
  GR_Draw_Clear_Stencil(KZGI32(args, 0));
}

// Clears any mix of colour, depth and stencil in one call. An undefined argument skips its part,
// so passing undefined, undefined, 1 clears the depth alone.
void F_DrawClearExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const bool hasColour = DrawGiven(argc, args, 0), hasAlpha = DrawGiven(argc, args, 1);
  const bool hasDepth = DrawGiven(argc, args, 2), hasStencil = DrawGiven(argc, args, 3);
  // Colour and alpha share one word, so they must come together. Both mismatches are rejected
  // before the clear call, so a bad call does not clear the depth or stencil either.
  if (hasColour && !hasAlpha) {
    VM_ErrorText("draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
    return;
  }
  if (hasAlpha && !hasColour) {
    VM_ErrorText("draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
    return;
  }
  uint32_t colour = 0;
  // The alpha byte goes above the 24 colour bits: colour 0x0000FF with alpha 0.5 becomes
  // 0x7F0000FF. Masking the colour first stops its own top byte from mixing with the alpha.
  if (hasColour) colour = (uint32_t(KZGI32(args, 0)) & 0xFFFFFFu) | uint32_t(AlphaByte(KZGF(args, 1))) << 24;
  // The 1.0 here and the 0 for the stencil only fill the parameters when the argument is left out;
  // the matching flag passed to the clear call is then false.
  const float depth = hasDepth ? KZGF(args, 2) : 1.0f;
  const int32_t stencil = hasStencil ? KZGI32(args, 3) : 0;
  GR_Draw_Clear_Ext(hasColour, colour, hasDepth, depth, hasStencil, stencil);
}

void F_DrawEnableDrawEvent(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  Run_SetDrawEnabled(KZGB(a.args, 0));
}

void F_DrawEnableSkeletonBlendModes(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  s_skeletonBlendModes = KZGB(a.args, 0);
  // The SWF and SVG switches below leave their result untouched, but this one returns -1.
  RValue_SetReal(&result, -1);
}

void F_DrawGetEnableSkeletonBlendModes(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, s_skeletonBlendModes ? 1 : 0);
}

void F_DrawEnableSwfAA(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  s_swfAA = KZGB(a.args, 0);
}

void F_DrawEnableSvgAA(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  s_svgAA = KZGB(a.args, 0);
}

void F_DrawSetSwfAALevel(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // The level is stored whether or not the SWF switch is on, and 1.5 is kept as 1. The SVG pair
  // works the same way with its own variables.
  s_swfAALevel = Clamp01(KZGF(a.args, 0));
}

void F_DrawSetSvgAALevel(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  s_svgAALevel = Clamp01(KZGF(a.args, 0));
}

void F_DrawGetSwfAALevel(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, s_swfAALevel);
}

void F_DrawGetSvgAALevel(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, s_svgAALevel);
}

void F_ShaderEnableCornerId(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  GR_Draw_SetCornerIdMode(KZGB(a.args, 0));
}

// ---- shapes ----

namespace {
// Reinterprets the integer's bits without masking, so any bits above the low 24 are passed on to
// the primitive.
inline uint32_t Col(const RValue* v, int i) { return uint32_t(KZGI32(v, i)); }
// The outline test of the forms that take a float: true above 0.
inline bool OutlineFloat(const RValue* v, int i) { return KZGF(v, i) > 0; }
}  // namespace

void F_DrawPoint(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  GR_Draw_Point(KZGF(a.args, 0), KZGF(a.args, 1));
}

void F_DrawPointColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  GR_Draw_Point_Color(KZGF(a.args, 0), KZGF(a.args, 1), Col(a.args, 2));
}

void F_DrawLine(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Line(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3));
}

void F_DrawLineColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Line_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), Col(v, 4), Col(v, 5));
}

void F_DrawLineWidth(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Line_Width(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4));
}

void F_DrawLineWidthColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Line_Width_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), Col(v, 5), Col(v, 6));
}

void F_DrawRectangle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Rectangle(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGB(v, 4));
}

void F_DrawRectangleColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<9> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Rectangle_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), Col(v, 4), Col(v, 5), Col(v, 6), Col(v, 7),
                          KZGB(v, 8));
}

void F_DrawRoundrect(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  // The fixed 10, 10 takes the place of the two values that F_DrawRoundrectExt reads from its
  // arguments 4 and 5.
  GR_Draw_Roundrect(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), 10, 10, KZGB(v, 4));
}

void F_DrawRoundrectExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  // The outline argument is read as a float here and in F_DrawTriangle, while their colour forms
  // use KZGB. Here 0.3 asks for an outline and -1 does not.
  GR_Draw_Roundrect(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), OutlineFloat(v, 6));
}

void F_DrawRoundrectColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  // Without the two corner values in the argument list, the colours sit at 4 and 5; in the Ext
  // form they move to 6 and 7.
  GR_Draw_Roundrect_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), 10, 10, Col(v, 4), Col(v, 5), KZGB(v, 6));
}

void F_DrawRoundrectColourExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<9> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Roundrect_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), Col(v, 6),
                          Col(v, 7), KZGB(v, 8));
}

void F_DrawTriangle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Triangle(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), OutlineFloat(v, 6));
}

void F_DrawTriangleColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<10> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Triangle_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), Col(v, 6), Col(v, 7),
                         Col(v, 8), KZGB(v, 9));
}

// Draws the circle as an ellipse in its bounding box: centre 100, 50 with radius 20 gives the
// corners 80, 30 and 120, 70. The current draw colour is passed for both ellipse colours.
void F_DrawCircle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const RValue* v = a.args;
  const float x = KZGF(v, 0), y = KZGF(v, 1), r = KZGF(v, 2);
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Ellipse_Color(x - r, y - r, x + r, y + r, c, c, KZGB(v, 3));
}

void F_DrawCircleColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  const float x = KZGF(v, 0), y = KZGF(v, 1), r = KZGF(v, 2);
  // Uses the same bounding box as F_DrawCircle, but the two colours come from the script instead
  // of the draw state.
  GR_Draw_Ellipse_Color(x - r, y - r, x + r, y + r, Col(v, 3), Col(v, 4), KZGB(v, 5));
}

void F_DrawEllipse(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Ellipse(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGB(v, 4));
}

void F_DrawEllipseColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Ellipse_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), Col(v, 4), Col(v, 5), KZGB(v, 6));
}

void F_DrawArrow(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Arrow(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4));
}

void F_DrawButton(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Button(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGB(v, 4) ? 1 : 0);
}

void F_DrawHealthbar(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<11> a(argc, given);
  const RValue* v = a.args;
  // The script gives two bar colours but the primitive takes three, so the middle one is made by
  // merging these two at 0.5. Both are held in locals because each is used twice.
  const uint32_t minCol = Col(v, 6), maxCol = Col(v, 7);
  GR_Draw_Healthbar(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGR(v, 4), Col(v, 5), minCol,
                    Colour_Merge(minCol, maxCol, 0.5), maxCol, KZGI32(v, 8), KZGB(v, 9), KZGB(v, 10));
}

// Builds the path's vertices in a temporary list, then copies them into the vertex builder. The
// list is needed because the builder must be told the vertex count when the space is requested.
void F_DrawPath(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const RValue* v = a.args;
  CPath* path = Path_GetByIndex(KZGI32(v, 0));
  // An index that names no path reports an error and draws nothing.
  if (!path) {
    VM_ErrorText("Trying to drawn non-existing path.");
    return;
  }
  const bool absolute = KZGB(v, 3);
  // With the absolute flag set, the script's x and y are ignored and zeros are passed instead.
  const float x = absolute ? 0.0f : KZGF(v, 1), y = absolute ? 0.0f : KZGF(v, 2);
  std::vector<CPathDrawVertex> points;
  path->BuildDrawVertices(x, y, absolute, g_GraphicsDrawDepth, GR_Draw_Get_Color(), points);
  // A path that yields no vertices ends here, so the builder is never asked for an empty block.
  if (points.empty()) return;
  void* out = VertexBuilder_Alloc(3, Graphics_GetShapeTexture(), 16, uint32_t(points.size()));
  // A null result means no space was given, and the path is skipped without an error. Otherwise
  // the copy writes whole CPathDrawVertex records, so that type's layout has to agree with the
  // request above.
  if (out) std::copy(points.begin(), points.end(), static_cast<CPathDrawVertex*>(out));
}

// ---- primitives ----

void F_DrawPrimitiveBegin(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // The -1 fills the texture parameter, which F_DrawPrimitiveBeginTexture takes from the script.
  GR_Draw_Primitive_Begin(KZGI32(a.args, 0), -1);
}

void F_DrawPrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  // The texture argument may arrive as a pointer or as a plain number, so it is not read with the
  // integer getter used for the kind.
  GR_Draw_Primitive_Begin(KZGI32(a.args, 0), KZGPointerOrNumber(a.args, 1));
}

void F_DrawVertex(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  // The vertex calls carry no handle to a primitive; only their place between begin and end ties
  // them to one.
  GR_Draw_Vertex(KZGF(a.args, 0), KZGF(a.args, 1));
}

void F_DrawVertexColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const RValue* v = a.args;
  // Each vertex brings its own colour and, as a separate number after it, its own alpha.
  GR_Draw_Vertex_Color(KZGF(v, 0), KZGF(v, 1), Col(v, 2), KZGF(v, 3));
}

void F_DrawVertexTexture(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const RValue* v = a.args;
  GR_Draw_Vertex_Texture(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3));
}

void F_DrawVertexTextureColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  // The order is position, texture coordinates, colour, alpha, so the colour is argument 4 here
  // and argument 2 in F_DrawVertexColour.
  GR_Draw_Vertex_Texture_Color(KZGF(v, 0), KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), Col(v, 4), KZGF(v, 5));
}

// Ends the primitive started by either begin call. It takes no arguments, because the kind,
// texture and vertices were all handed over by the earlier calls.
void F_DrawPrimitiveEnd(RValue&, CInstance*, CInstance*, int32_t, RValue*) { GR_Draw_Primitive_End(); }
