/*
 * The font built-ins turn script arguments into calls on the font table and on single font
 * objects, then write the answer into result. A call usually starts by wrapping its arguments in
 * BuiltinArgs, reads a font or sprite index from them, checks that the index names something that
 * exists, and then acts. The font table is the shared state: a font added or replaced here is what
 * later property, effect and SDF calls look up by index. Plain property getters answer a default
 * for a missing font, while the calls that add, replace, delete or change fonts raise an error
 * text. Effects can be set on any font found, but changing the SDF settings needs a freetype font.
 */
#include "runner/function/Function_Font.h"

#include <string>

#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Text.h"
#include "runner/gc/ScriptArray.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/UTF8.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// A font argument read against the table (an index outside it is reported).
int32_t FontArg(const RValue* args, int index) { return KZGRef(args, index, kRefTagFont, Font_Count()); }
// Read without the report (font_exists, font_get_name).
int32_t LenientFont(const RValue* args, int index) { return KZGRef(args, index, kRefTagFont, 0, nullptr, true); }
// Uses the same unreported read as LenientFont, so callers must follow it with Sprite_Exists and
// give their own message.
int32_t SpriteArg(const RValue* args, int index) { return KZGRef(args, index, kRefTagSprite, 0, nullptr, true); }

}  // namespace

// ---- adding and removing ----

void F_FontAdd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  const RValue* v = a.args;
  // The name is copied into a string before the other arguments are read, so the pointer passed on
  // does not depend on what KZGS returned staying valid.
  const std::string name = KZGS(v, 0);
  Font_MakeRef(&result, Font_Add(name.c_str(), KZGF(v, 1), KZGB(v, 2), KZGB(v, 3), KZGI32(v, 4), KZGI32(v, 5)));
}

// Stores a setting held by the font module rather than by one font; F_FontAddGetEnableAA reads it
// back.
void F_FontAddEnableAA(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  Font_SetAddAntialias(KZGB(a.args, 0));
}

void F_FontAddGetEnableAA(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, Font_GetAddAntialias() ? 1.0 : 0.0);
}

void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const int32_t sprite = SpriteArg(a.args, 0);
  if (!Sprite_Exists(sprite)) {
    VM_ErrorText("Trying to create font from non-existing sprite.");
    // The failure result is still a font reference, holding -1, so a script gets the same kind of
    // value whether or not the font was made.
    Font_MakeRef(&result, -1);
    return;
  }
  Font_MakeRef(&result, Font_AddSprite(sprite, KZGI32(a.args, 1), KZGB(a.args, 2), KZGI32(a.args, 3)));
}

void F_FontAddSpriteExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const int32_t sprite = SpriteArg(a.args, 0);
  if (!Sprite_Exists(sprite)) {
    VM_ErrorText("Trying to create font from non-existing sprite.");
    Font_MakeRef(&result, -1);
    return;
  }
  // As in F_FontAdd, the map text is copied first and outlives the reads of the remaining
  // arguments.
  const std::string map = KZGS(a.args, 1);
  Font_MakeRef(&result, Font_AddSpriteExt(sprite, map.c_str(), KZGB(a.args, 2), KZGI32(a.args, 3)));
}

namespace {

// The checks of the replace forms; true when both the font and the sprite exist.
bool ReplaceChecks(const RValue* args, int32_t* font, int32_t* sprite) {
  *font = FontArg(args, 0);
  // The font is tested before the sprite is read, so when both are missing only the font is named
  // in the error. On this path *sprite is not written, and the caller must not use it.
  if (!Font_Exists(*font)) {
    VM_ErrorText("Trying to replace non-existing font.");
    return false;
  }
  *sprite = SpriteArg(args, 1);
  if (!Sprite_Exists(*sprite)) {
    VM_ErrorText("Trying to replace font from non-existing sprite.");
    return false;
  }
  return true;
}

}  // namespace

void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  int32_t font, sprite;
  // The && matters: font and sprite start uninitialised, and Font_ReplaceSprite may read them only
  // after ReplaceChecks has returned true.
  bool ok = ReplaceChecks(a.args, &font, &sprite) &&
            Font_ReplaceSprite(font, sprite, KZGI32(a.args, 2), KZGB(a.args, 3), KZGI32(a.args, 4));
  RValue_SetReal(&result, ok ? 1.0 : 0.0);
}

void F_FontReplaceSpriteExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  int32_t font, sprite;
  bool ok = ReplaceChecks(a.args, &font, &sprite);
  // The same rule as in F_FontReplaceSprite: both indices are set only when the checks passed.
  if (ok) {
    const std::string map = KZGS(a.args, 2);
    ok = Font_ReplaceSpriteExt(font, sprite, map.c_str(), KZGB(a.args, 3), KZGI32(a.args, 4));
  }
  RValue_SetReal(&result, ok ? 1.0 : 0.0);
}

void F_FontDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t font = FontArg(a.args, 0);
  if (!Font_Exists(font)) {
    VM_ErrorText("Trying to delete non-existing font.");
    RValue_SetReal(&result, 0.0);
    return;
  }
  // An existing font can still give 0 here, when Font_Delete itself reports failure.
  RValue_SetReal(&result, Font_Delete(font) ? 1.0 : 0.0);
}

// ---- properties ----

void F_FontExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // Asking about a missing font is a normal use of this call, so the index is read without a
  // report and the answer is simply 0.
  RValue_SetReal(&result, Font_Exists(LenientFont(a.args, 0)) ? 1.0 : 0.0);
}

void F_FontGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetString(&result, Font_GetName(LenientFont(a.args, 0)));
}

void F_FontGetFontName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  // Takes the name field stored in the font object, whereas F_FontGetName asks the table by index.
  // A missing font and a font with a null name both give an empty string.
  RValue_SetString(&result, f && f->name ? f->name : "");
}

void F_FontGetSize(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  RValue_SetReal(&result, f ? double(f->size) : 0.0);
}

void F_FontGetBold(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  RValue_SetReal(&result, f && f->bold ? 1.0 : 0.0);
}

void F_FontGetItalic(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  RValue_SetReal(&result, f && f->italic ? 1.0 : 0.0);
}

void F_FontGetFirst(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  // A missing font gives -1 because 0 could be read as a real first character code; F_FontGetLast
  // does the same.
  RValue_SetReal(&result, f ? double(f->first) : -1.0);
}

void F_FontGetLast(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  RValue_SetReal(&result, f ? double(f->last) : -1.0);
}

// Accepts the call but ignores its arguments and changes nothing; the answer is 0 for any font.
void F_FontSetCacheSize(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&result, 0.0); }

// ---- information, effects, SDF ----

void F_FontGetInfo(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  if (!f) {
    RValue_SetUndefined(&result);
    return;
  }
  KZObjectBase* info = Struct_NewPlain();
  // Whatever result held is released before the struct is written over it. From then on result and
  // info are the same object, so the fields added below appear in the returned value.
  RValue_Free(&result);
  RValue_InitObject(&result, info);
  info->AddReal("ascenderOffset", f->ascenderOffset, 7);
  info->AddReal("ascender", f->ascender, 7);
  info->AddReal("size", f->size, 7);
  RValue sprite;
  RValue_InitUndefined(&sprite);
  Value_SetRef(&sprite, kRefTagSprite, f->spriteIndex);
  info->AddValue("spriteIndex", &sprite, 7);
  // The page of the font's texture page entry comes first; the font's own texture index is used
  // only when it has no entry.
  info->AddReal("texture", f->pageEntry ? double(f->pageEntry->page) : double(f->textureIndex), 7);
  info->AddString("name", f->name ? f->name : "", 7);
  info->AddBool("bold", f->bold, 7);
  info->AddBool("italic", f->italic, 7);
  info->AddBool("freetype", f->IsFreeTypeFont(), 7);
  info->AddReal("sdfSpread", f->sdfSpread, 7);
  info->AddBool("sdfEnabled", f->sdf, 7);
  info->AddBool("effectsEnabled", f->effects.enabled, 7);
  RValue effects;
  RValue_InitUndefined(&effects);
  f->GetEffects(&effects);
  info->AddValue("effectParams", &effects, 7);
  // The local value is released only after AddValue has read it.
  RValue_Free(&effects);
  KZObjectBase* glyphs = Struct_NewPlain();
  RValue glyphsValue;
  RValue_InitObject(&glyphsValue, glyphs);
  info->AddValue("glyphs", &glyphsValue, 7);
  // Glyph positions are relative to the font's area on its texture page, so the area's origin is
  // added to give page positions. With srcX 256, a glyph at x 10 is listed at 266; without an
  // entry the offset is 0.
  const int32_t entryX = f->pageEntry ? f->pageEntry->srcX : 0, entryY = f->pageEntry ? f->pageEntry->srcY : 0;
  for (const CFontGlyph* g : f->glyphs) {
    // The glyph's key is its character in UTF-8. The array is zeroed and longer than the longest
    // encoding of four bytes, so the key stays terminated: code 233 fills two bytes and the rest
    // remain 0.
    char key[8] = {};
    UTF8_Encode(key, g->code);
    KZObjectBase* gs = Struct_NewPlain();
    RValue gv;
    RValue_InitObject(&gv, gs);
    // The struct is added while still empty and filled afterwards through gs, which is why the
    // early continue below still leaves an entry for the glyph.
    glyphs->AddValue(key, &gv, 7);
    // A sprite font's entry holds only "char"; position, size, spacing and kerning are listed for
    // the other fonts.
    if (f->IsSprite()) {
      gs->AddReal("char", g->w, 7);
      continue;
    }
    gs->AddReal("char", g->code, 7);
    gs->AddReal("x", g->x + entryX, 7);
    gs->AddReal("y", g->y + entryY, 7);
    gs->AddReal("w", g->w, 7);
    gs->AddReal("h", g->h, 7);
    gs->AddReal("shift", g->shift, 7);
    gs->AddReal("offset", g->offset, 7);
    gs->AddReal("yoffset", g->yOffset, 7);
    // A glyph without pairs gets no "kerning" field at all, so scripts must test for it before
    // reading.
    if (g->pairCount > 0) {
      RValue list;
      Array_MakeValue(&list, gs);
      const CFontKerning* pairs = g->Pairs();
      for (int32_t k = 0; k < g->pairCount; ++k) {
        RValue e;
        RValue_InitReal(&e, pairs[k].preceding);
        // Pairs are flattened into one array: pair k puts the preceding character at 2k and the
        // amount at 2k + 1. Two pairs therefore fill elements 0 to 3, with the second pair at 2
        // and 3. Reusing e is fine because a real owns nothing that needs releasing.
        Array_SetElement(&list, &e, gs, 2 * k);
        RValue_InitReal(&e, pairs[k].amount);
        Array_SetElement(&list, &e, gs, 2 * k + 1);
      }
      gs->AddValue("kerning", &list, 7);
    }
  }
}

void F_FontEnableEffects(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  ROzovAV* f = Font_GetByIndex(KZGI32(a.args, 0));
  if (!f) {
    VM_ErrorText("font_enable_effects() - font not found");
    return;
  }
  f->effects.enabled = KZGB(a.args, 1);
  // The optional third argument lies beyond the two that a covers, so it is read from given, and
  // only after argc shows it was passed. If it is absent or not a struct, the enabled flag has
  // still changed but the effect parameters stay as they were.
  if (argc >= 3 && RValue_Kind(&given[2]) == VALUE_OBJECT) f->SetEffects(KZGStruct(given, 2));
}

void F_FontEnableSdf(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  if (!f) {
    VM_ErrorText("font_enable_sdf() - font not found");
    return;
  }
  if (!f->IsFreeTypeFont()) {
    VM_ErrorText("font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype "
                 "fonts added using font_add()");
    return;
  }
  f->SetSDF(KZGB(a.args, 1));
}

void F_FontGetSdfEnabled(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  if (!f) {
    VM_ErrorText("font_get_sdf_enabled() - font not found");
    // Unlike the plain getters, this path writes no default into result.
    return;
  }
  RValue_SetReal(&result, f->sdf ? 1.0 : 0.0);
}

void F_FontSdfSpread(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  if (!f) {
    VM_ErrorText("font_sdf_spread() - font not found");
    return;
  }
  if (!f->IsFreeTypeFont()) {
    VM_ErrorText("font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    return;
  }
  const int32_t spread = KZGI32(a.args, 1);
  // Both ends are allowed: 2 and 32 pass, 1 and 33 are refused. A refused value is not clamped; it
  // gives a console line rather than an error text, and the font keeps its present spread.
  if (spread < 2 || spread > 32) {
    KZ_DEBUG_PRINTF("font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n", spread,
                    2, 32);
    return;
  }
  f->SetSDFSpread(spread);
}

void F_FontGetSdfSpread(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  if (!f) {
    VM_ErrorText("font_get_sdf_spread() - font not found");
    return;
  }
  RValue_SetReal(&result, f->sdfSpread);
}

void F_FontCacheGlyph(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  ROzovAV* f = Font_GetByIndex(FontArg(a.args, 0));
  if (!f) {
    VM_ErrorText("trying to get texture from non-existing font");
    return;
  }
  // The character code is reinterpreted as unsigned, so -1 is looked up as 4294967295. A code for
  // which GetGlyph returns no glyph gives undefined rather than an error.
  const CFontGlyph* g = f->GetGlyph(uint32_t(KZGI32(a.args, 1)), f->IsFreeTypeFont());
  if (!g) {
    RValue_SetUndefined(&result);
    return;
  }
  KZObjectBase* pos = Struct_NewPlain();
  RValue_Free(&result);
  RValue_InitObject(&result, pos);
  // The same shift to page positions as in F_FontGetInfo. The entry is read after GetGlyph has
  // run, and its absence means an offset of 0.
  pos->AddReal("x", g->x + (f->pageEntry ? f->pageEntry->srcX : 0), 7);
  pos->AddReal("y", g->y + (f->pageEntry ? f->pageEntry->srcY : 0), 7);
}
