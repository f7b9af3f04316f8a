// The text and font built-ins as scripts call them: argument reading (the rounding of the measuring
// forms, text from any value), the font references they hand out, their messages, and the font
// information struct.
#include <gtest/gtest.h>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "font/FontFixture.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Text.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"

namespace {

using builtin_call::Arg;
using builtin_call::Call;

class FontBuiltins : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    if (!registered) {
      Graphics_RegisterBuiltins();
      Resource_RegisterBuiltins();
      registered = true;
    }
    previous = VM_SetErrorHandler(builtin_call::Record);
    builtin_call::Errors().clear();
    LoadLetters();
  }
  void TearDown() override {
    VM_SetErrorHandler(previous);
    FontTest::TearDown();
  }
  static double Num(const char* name, std::initializer_list<Arg> args) {
    RValue r = Call(name, args);
    const double d = RValue_AsReal(&r);
    RValue_Free(&r);
    return d;
  }
  static bool Reported(const std::string& text) {
    for (const auto& e : builtin_call::Errors())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  static inline bool registered = false;
  VMErrorHandler previous = nullptr;
};

TEST_F(FontBuiltins, MeasuringForms) {
  EXPECT_EQ(Num("string_height", {""}), 0);
  EXPECT_EQ(Num("string_height", {"abc"}), 12);
  EXPECT_EQ(Num("string_height", {"a\nb"}), 24);
  EXPECT_EQ(Num("string_height_ext", {"a\nb", 20, -1}), 32);
  EXPECT_EQ(Num("string_width", {12}), 14);  // the text "12": two U+25AF glyphs
  EXPECT_EQ(Num("string_width_ext", {"ab cd", 99, -1}), Num("string_width_ext", {"ab cd", -1, -1}));
  // The width is rounded half away from zero: 24.5 keeps "ab" and "cd" apart, 25 does too; -0.4
  // becomes 0 and fits nothing; -1 does not wrap.
  EXPECT_EQ(Num("string_height_ext", {"ab cd", -1, 24.5}), 24);
  EXPECT_EQ(Num("string_height_ext", {"ab cd", -1, -1}), 12);
  EXPECT_EQ(Num("string_height_ext", {"ab cd", -1, -0.4}), 0);
}

// Each draw form reads its position, text and, for the gradient forms, the four colours and the
// alpha from its own places: four equal colours win over the draw colour; the plain forms take the
// draw colour and alpha.
TEST_F(FontBuiltins, DrawFormsTakeTheirColoursAndPosition) {
  Call("draw_set_colour", {0x0000FF});
  Call("draw_set_alpha", {1});
  const int c = 0x00FF00;
  const struct {
    const char* name;
    std::initializer_list<Arg> args;
    uint32_t colour;
  } cases[] = {
      {"draw_text", {10, 20, "ab"}, 0xFF0000FFu},
      {"draw_text_ext", {10, 20, "ab", -1, -1}, 0xFF0000FFu},
      {"draw_text_transformed", {10, 20, "ab", 1, 1, 0}, 0xFF0000FFu},
      {"draw_text_ext_transformed", {10, 20, "ab", -1, -1, 1, 1, 0}, 0xFF0000FFu},
      {"draw_text_colour", {10, 20, "ab", c, c, c, c, 1}, 0xFF00FF00u},
      {"draw_text_color", {10, 20, "ab", c, c, c, c, 1}, 0xFF00FF00u},
      {"draw_text_ext_colour", {10, 20, "ab", -1, -1, c, c, c, c, 1}, 0xFF00FF00u},
      {"draw_text_transformed_colour", {10, 20, "ab", 1, 1, 0, c, c, c, c, 1}, 0xFF00FF00u},
      {"draw_text_ext_transformed_colour", {10, 20, "ab", -1, -1, 1, 1, 0, c, c, c, c, 1}, 0xFF00FF00u},
  };
  for (const auto& k : cases) {
    Mark();
    Call(k.name, k.args);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u) << k.name;
    EXPECT_FLOAT_EQ(v[0].x, 10) << k.name;
    EXPECT_FLOAT_EQ(v[0].y, 19) << k.name;
    for (const auto& vertex : v) EXPECT_EQ(vertex.colour, k.colour) << k.name;
  }
  // A carriage return and line feed end one line, not two.
  Mark();
  Call("draw_text", {0, 0, "a\r\nb"});
  const auto two = Corners();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[1].second - two[0].second, 12);
  EXPECT_EQ(Num("string_height", {"a\r\nb"}), 24);
  EXPECT_EQ(Num("string_height", {"a\n\rb"}), 24);
  EXPECT_EQ(Num("string_height", {"a\n\nb"}), 36);
  // The alpha of the gradient forms is their own: half the draw colour's alpha does not apply.
  Call("draw_set_alpha", {0.5});
  Mark();
  Call("draw_text_colour", {0, 0, "a", c, c, c, c, 1});
  ASSERT_FALSE(Drawn().empty());
  EXPECT_EQ(Drawn()[0].colour, 0xFF00FF00u);
  Call("draw_set_alpha", {1});
}

TEST_F(FontBuiltins, StateAndReferences) {
  RValue f = Call("draw_get_font", {});
  EXPECT_EQ(RValue_Kind(&f), VALUE_REF);
  EXPECT_EQ(f.v64, int64_t((uint64_t(kRefTagFont) << 32) | 0u));
  Call("draw_set_font", {99});
  RValue none = Call("draw_get_font", {});
  EXPECT_EQ(none.v64, int64_t((uint64_t(kRefTagFont) << 32) | 0xFFFFFFFFu));
  Call("draw_set_halign", {2});
  EXPECT_EQ(Num("draw_get_halign", {}), 2);
  Call("draw_set_halign", {7});
  EXPECT_EQ(Num("draw_get_halign", {}), 0);
  Call("draw_set_valign", {1});
  EXPECT_EQ(Num("draw_get_valign", {}), 1);
}

TEST_F(FontBuiltins, ResourceForms) {
  EXPECT_EQ(Num("font_add_get_enable_aa", {}), 1);
  RValue bad = Call("font_add", {"missing.ttf", 12, 0, 0, 32, 127});
  EXPECT_EQ(RValue_Kind(&bad), VALUE_REF);
  EXPECT_EQ(int32_t(bad.v64 & 0xFFFFFFFF), -1);
  EXPECT_EQ(Font_Count(), 1);
  RValue good = Call("font_add", {"DejaVuSans.ttf", 12, 1, 0, 32, 127});
  const int32_t added = int32_t(good.v64 & 0xFFFFFFFF);
  ASSERT_EQ(added, 1);
  RValue name = Call("font_get_name", {good});
  EXPECT_STREQ(RValue_StringOrEmpty(&name), "__newfont1");
  RValue_Free(&name);
  EXPECT_EQ(Num("font_get_bold", {good}), 1);
  EXPECT_EQ(Num("font_get_size", {good}), 12);
  EXPECT_EQ(Num("font_get_first", {good}), 32);
  EXPECT_EQ(Num("font_set_cache_size", {good, 5}), 0);
  EXPECT_EQ(Num("font_delete", {good}), 1);
  EXPECT_EQ(Num("font_delete", {good}), 0);
  EXPECT_TRUE(Reported("Trying to delete non-existing font."));
  EXPECT_EQ(Num("font_exists", {good}), 0);
  RValue gone = Call("font_get_name", {good});
  EXPECT_STREQ(RValue_StringOrEmpty(&gone), "<undefined>");
  RValue_Free(&gone);
  EXPECT_EQ(Num("font_get_first", {5}), -1);
}

// SDF switches belong to run-time fonts; the spread is kept only from 2 to 32.
TEST_F(FontBuiltins, SdfForms) {
  CConsoleCapture console;
  Call("font_enable_sdf", {0, 1});
  EXPECT_TRUE(Reported("SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts"));
  Call("font_enable_sdf", {42, 1});
  EXPECT_TRUE(Reported("font_enable_sdf() - font not found"));
  RValue ref = Call("font_add", {"DejaVuSans.ttf", 12, 0, 0, 32, 127});
  const double spread = Num("font_get_sdf_spread", {ref});
  for (int s : {1, 33}) {
    Call("font_sdf_spread", {ref, s});
    EXPECT_EQ(Num("font_get_sdf_spread", {ref}), spread);
  }
  EXPECT_TRUE(console.Has("font_sdf_spread() - specified spread value 33 out of range (must be between 2 and 32)"));
  for (int s : {2, 32}) {
    Call("font_sdf_spread", {ref, s});
    EXPECT_EQ(Num("font_get_sdf_spread", {ref}), s);
  }
  Call("font_enable_sdf", {ref, 1});
  EXPECT_EQ(Num("font_get_sdf_enabled", {ref}), 1);
  Call("font_enable_effects", {99, 1});
  EXPECT_TRUE(Reported("font_enable_effects() - font not found"));
}

TEST_F(FontBuiltins, InfoStruct) {
  RValue info = Call("font_get_info", {0});
  ASSERT_EQ(RValue_Kind(&info), VALUE_OBJECT);
  auto member = [&](KZObjectBase* o, const char* k) { return KZObjectBase_FindVarByName(o, k); };
  EXPECT_STREQ(RValue_StringOrEmpty(member(info.obj, "name")), "Letters");
  EXPECT_EQ(RValue_AsReal(member(info.obj, "size")), 10);
  EXPECT_EQ(RValue_AsReal(member(info.obj, "freetype")), 0);
  const RValue* glyphs = member(info.obj, "glyphs");
  ASSERT_NE(glyphs, nullptr);
  const RValue* b = member(glyphs->obj, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(RValue_AsReal(member(b->obj, "x")), 11);
  EXPECT_EQ(RValue_AsReal(member(b->obj, "shift")), 10);
  const RValue* k = member(b->obj, "kerning");
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(RValue_Kind(k), VALUE_ARRAY);
  ASSERT_EQ(k->arr->length, 2);
  EXPECT_EQ(RValue_AsReal(&k->arr->items[0]), 'a');
  EXPECT_EQ(RValue_AsReal(&k->arr->items[1]), -2);
  EXPECT_EQ(member(member(glyphs->obj, "c")->obj, "kerning"), nullptr);
  RValue_Free(&info);
  RValue none = Call("font_get_info", {7});
  EXPECT_EQ(RValue_Kind(&none), VALUE_UNDEFINED);
  // A glyph made resident: its place on the page; a missing code takes U+25AF's.
  RValue pos = Call("font_cache_glyph", {0, 'Q'});
  ASSERT_EQ(RValue_Kind(&pos), VALUE_OBJECT);
  EXPECT_EQ(RValue_AsReal(member(pos.obj, "x")), 11);
  EXPECT_EQ(RValue_AsReal(member(pos.obj, "y")), 16);
  RValue_Free(&pos);
}

}  // namespace
