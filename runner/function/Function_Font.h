// The font built-ins: adding fonts from files and sprites, replacing, deleting and reading them
// (font_add ... font_set_cache_size), their information struct, effects and SDF switches and the
// forced caching of a glyph (font_get_info ... font_cache_glyph). Fonts are read as references of
// the font type (0x1000006) or plain indices; the fonts themselves are runner/font.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_FontAdd);
KZ_BUILTIN(F_FontAddEnableAA);
KZ_BUILTIN(F_FontAddGetEnableAA);
KZ_BUILTIN(F_FontAddSprite);
KZ_BUILTIN(F_FontAddSpriteExt);
KZ_BUILTIN(F_FontReplaceSprite);
KZ_BUILTIN(F_FontReplaceSpriteExt);
KZ_BUILTIN(F_FontDelete);
KZ_BUILTIN(F_FontExists);
KZ_BUILTIN(F_FontGetName);
KZ_BUILTIN(F_FontGetFontName);
KZ_BUILTIN(F_FontGetSize);
KZ_BUILTIN(F_FontGetBold);
KZ_BUILTIN(F_FontGetItalic);
KZ_BUILTIN(F_FontGetFirst);
KZ_BUILTIN(F_FontGetLast);
KZ_BUILTIN(F_FontSetCacheSize);
KZ_BUILTIN(F_FontGetInfo);
KZ_BUILTIN(F_FontEnableEffects);
KZ_BUILTIN(F_FontEnableSdf);
KZ_BUILTIN(F_FontGetSdfEnabled);
KZ_BUILTIN(F_FontSdfSpread);
KZ_BUILTIN(F_FontGetSdfSpread);
KZ_BUILTIN(F_FontCacheGlyph);
