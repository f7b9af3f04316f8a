/*
 * Turns script calls for text state, drawing and measuring into calls on the GR_Text functions,
 * which hold the current font and alignment; nothing is stored here. Functions with arguments wrap
 * them in BuiltinArgs and read them by fixed position through typed getters. Drawing and measuring
 * come in pairs: the plain form passes -1 for separation and width, the ext form takes both from
 * the script, and the two end in the same GR_Text function. Setters and drawing functions leave
 * the result value untouched.
 */
#include "runner/function/Function_Text.h"

#include <cmath>
#include <string>

#include "runner/font/Font_Main.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {

// The measuring forms read separation and width as reals clamped to the 32-bit range and rounded
// to the nearest integer, halves away from zero.
int32_t RoundedArg(const RValue* args, int index) {
  const double v = KZGR(args, index);
  // NaN has to be caught first: it fails both range comparisons below and would reach llround,
  // which has no defined result for it.
  if (std::isnan(v)) return 0;
  // Clamping before the rounding keeps the final cast within int32_t. Past these checks 2.5
  // becomes 3, -2.5 becomes -3 and -0.4 becomes 0.
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(std::llround(v));
}

}  // namespace

void Font_MakeRef(RValue* out, int32_t index) {
  // Whatever out held is released before its fields are overwritten, so out must already be a
  // valid value when it comes in.
  RValue_Free(out);
  // The index goes through uint32_t so that a negative one cannot disturb the tag: -1 fills only
  // the low word, as 0xFFFFFFFF.
  out->v64 = int64_t((uint64_t(kRefTagFont) << 32) | uint64_t(uint32_t(index)));
  out->flags = 0;
  out->kind = VALUE_REF;
}

// ---- state ----

// The font is read without a validity check: a bad index selects the built-in font.
void F_DrawSetFont(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  // Throughout these functions the template number is the highest argument position read plus one,
  // so a function that starts reading a further argument needs it raised too.
  BuiltinArgs<1> a(argc, given);
  GR_Text_SetFont(KZGRef(a.args, 0, kRefTagFont, 0, nullptr, true));
}

// The font comes back as a reference with the same tag that F_DrawSetFont reads, so a script can
// save the result and pass it back later.
void F_DrawGetFont(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { Font_MakeRef(&result, GR_Text_GetFont()); }

void F_DrawSetHAlign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  GR_Text_SetHAlign(KZGI32(a.args, 0));
}

void F_DrawGetHAlign(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, GR_Text_GetHAlign());
}

void F_DrawSetVAlign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  GR_Text_SetVAlign(KZGI32(a.args, 0));
}

void F_DrawGetVAlign(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, GR_Text_GetVAlign());
}

// ---- drawing ----

void F_DrawText(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  GR_Text_Draw(KZGF(a.args, 0), KZGF(a.args, 1), KZGS(a.args, 2), -1, -1);
}

void F_DrawTextExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  // Separation and width are read with KZGI32 here, not with the RoundedArg used by the measuring
  // forms.
  GR_Text_Draw(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), KZGI32(v, 3), KZGI32(v, 4));
}

void F_DrawTextColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  GR_Text_DrawColour(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), -1, -1, KZGU32(v, 3), KZGU32(v, 4), KZGU32(v, 5),
                     KZGU32(v, 6), KZGF(v, 7));
}

void F_DrawTextExtColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<10> a(argc, given);
  const RValue* v = a.args;
  // Separation and width take positions 3 and 4, which moves the colours from 3-6 to 5-8 and the
  // last float from 7 to 9 compared with F_DrawTextColour.
  GR_Text_DrawColour(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), KZGI32(v, 3), KZGI32(v, 4), KZGU32(v, 5), KZGU32(v, 6),
                     KZGU32(v, 7), KZGU32(v, 8), KZGF(v, 9));
}

void F_DrawTextTransformed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  GR_Text_DrawTransformed(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), -1, -1, KZGF(v, 3), KZGF(v, 4), KZGF(v, 5));
}

void F_DrawTextExtTransformed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  // The three transform floats sit at 5-7 here, against 3-5 in F_DrawTextTransformed, because
  // separation and width come before them.
  GR_Text_DrawTransformed(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), KZGI32(v, 3), KZGI32(v, 4), KZGF(v, 5), KZGF(v, 6),
                          KZGF(v, 7));
}

void F_DrawTextTransformedColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<11> a(argc, given);
  const RValue* v = a.args;
  // The transform floats come before the colours: 3-5, then the four colours at 6-9 and the
  // closing float at 10.
  GR_Text_DrawTransformedColour(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), -1, -1, KZGF(v, 3), KZGF(v, 4), KZGF(v, 5),
                                KZGU32(v, 6), KZGU32(v, 7), KZGU32(v, 8), KZGU32(v, 9), KZGF(v, 10));
}

void F_DrawTextExtTransformedColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<13> a(argc, given);
  const RValue* v = a.args;
  // This is the longest layout: separation and width at 3-4, transform at 5-7, colours at 8-11 and
  // the closing float at 12.
  GR_Text_DrawTransformedColour(KZGF(v, 0), KZGF(v, 1), KZGS(v, 2), KZGI32(v, 3), KZGI32(v, 4), KZGF(v, 5),
                                KZGF(v, 6), KZGF(v, 7), KZGU32(v, 8), KZGU32(v, 9), KZGU32(v, 10), KZGU32(v, 11),
                                KZGF(v, 12));
}

// ---- measuring ----

void F_StringWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const std::string text = KZGS(a.args, 0);
  // The same -1 pair as in F_DrawText, so the plain measuring and drawing forms ask for the same
  // layout.
  RValue_SetReal(&result, GR_Text_Width(text.c_str(), -1, -1));
}

void F_StringHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const std::string text = KZGS(a.args, 0);
  RValue_SetReal(&result, GR_Text_Height(text.c_str(), -1, -1));
}

void F_StringWidthExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const char* text = KZGS(a.args, 0);
  // Reading the separation in its own statement fixes the order of the argument reads as text,
  // separation, width; C++ leaves the order open between the arguments of a single call.
  const int32_t sep = RoundedArg(a.args, 1);
  RValue_SetReal(&result, GR_Text_Width(text, sep, RoundedArg(a.args, 2)));
}

void F_StringHeightExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const char* text = KZGS(a.args, 0);
  const int32_t sep = RoundedArg(a.args, 1);
  RValue_SetReal(&result, GR_Text_Height(text, sep, RoundedArg(a.args, 2)));
}
