// The text built-ins: the draw font and text alignment (draw_set_font ... draw_get_valign), the
// eight draw_text forms (the colour forms under both spellings) and the text measures
// (string_width, string_height and their _ext forms). They read and convert their arguments and
// call the text routines of runner/graphics/Graphics_Text.h.
#pragma once
#include "runner/function/FunctionTable.h"

// The font reference type tag (font_add, draw_get_font, ...).
constexpr int64_t kRefTagFont = 0x1000006;

KZ_BUILTIN(F_DrawSetFont);
KZ_BUILTIN(F_DrawGetFont);
KZ_BUILTIN(F_DrawSetHAlign);
KZ_BUILTIN(F_DrawGetHAlign);
KZ_BUILTIN(F_DrawSetVAlign);
KZ_BUILTIN(F_DrawGetVAlign);
KZ_BUILTIN(F_DrawText);
KZ_BUILTIN(F_DrawTextExt);
KZ_BUILTIN(F_DrawTextColour);
KZ_BUILTIN(F_DrawTextExtColour);
KZ_BUILTIN(F_DrawTextTransformed);
KZ_BUILTIN(F_DrawTextExtTransformed);
KZ_BUILTIN(F_DrawTextTransformedColour);
KZ_BUILTIN(F_DrawTextExtTransformedColour);
KZ_BUILTIN(F_StringWidth);
KZ_BUILTIN(F_StringHeight);
KZ_BUILTIN(F_StringWidthExt);
KZ_BUILTIN(F_StringHeightExt);

// A font reference value (kind 15) for an index.
void Font_MakeRef(RValue* out, int32_t index);
