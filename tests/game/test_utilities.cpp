// The utility scripts, called as the game's units call them, on the stand-in data file loaded in
// this process (so their built-ins, view 0's camera and the globals are the game's own). Expected
// values are worked out by hand from the rules; the pie is checked on the picture the game
// executable draws, against the sectors computed here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Utilities.h"
#include "runner/gc/ScriptObject.h"
#include "runner/sprite/Primitives.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"
#include "tests/game/ScenarioFrame.h"

namespace {

using game::Arg;
using game::CallFn;

game::Builtin t_array_create("array_create"), t_array_push("array_push"), t_array_length("array_length");
game::Builtin t_ini_open("ini_open"), t_ini_write_string("ini_write_string"), t_ini_close("ini_close");
game::Builtin t_asset_get_index("asset_get_index"), t_file_text_open_write("file_text_open_write");
game::Builtin t_file_text_write_string("file_text_write_string"), t_file_text_close("file_text_close"), t_file_delete("file_delete");
game::Builtin t_draw_get_alpha("draw_get_alpha"), t_draw_get_colour("draw_get_colour"), t_draw_set_colour("draw_set_colour");
game::Builtin t_int64("int64");
game::Global t_delta("delta_time_corrigido"), t_bound("numero_encurtado");
game::Variable t_id("id");
// Two references to one global the game does not have, and one declared after them.
game::Global t_twin_a("kz_test_twin"), t_twin_b("kz_test_twin"), t_after_twins("kz_test_after_twins");

class Utilities : public GameFixture {
protected:
    static std::string Str(CompiledScriptFn fn, std::initializer_list<Arg> args) { return game::Text(Fn(fn, args)); }
    static RValue Array(std::initializer_list<Arg> items)
    {
        RValue a = game::Call(Self(), nullptr, t_array_create, {0});
        for (const Arg& e : items) game::Call(Self(), nullptr, t_array_push, {a, e});
        return a;
    }
    static int32_t Length(const RValue& a) { return int32_t(game::CallReal(Self(), nullptr, t_array_length, {a})); }
    // An array of texts and numbers as one line ("a|1|"); nested arrays in brackets.
    static std::string Show(const RValue& v)
    {
        if (RValue_Kind(&v) == VALUE_ARRAY) {
            std::string out = "[";
            for (int32_t i = 0; i < Length(v); ++i) out += Show(game::ElementOf(v, i)) + "|";
            return out + "]";
        }
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", game::Real(v));
        return buffer;
    }
};

TEST_F(Utilities, GlobalScriptsBindTheFunctionsAsMethods)
{
    RValue method = game::GetGlobal(t_bound);
    ASSERT_EQ(RValue_Kind(&method), VALUE_OBJECT);
    RValue result, n;
    RValue_SetReal(&n, 1000);
    RValue* args[] = {&n};
    VM_CallMethod(Self(), nullptr, &result, 1, &method, args);
    EXPECT_EQ(game::Text(result), std::string("1 K"));
}

TEST_F(Utilities, IniArraysAndReadingThemFromTheOpenIni)
{
    EXPECT_EQ(Str(&game::array_to_string_ini, {Array({})}), "");
    EXPECT_EQ(Str(&game::array_to_string_ini, {Array({1, "a"})}), "1||a||");
    EXPECT_EQ(Str(&game::array_to_string_ini, {7}), "");  // not an array: empty
    RValue numbers = Fn(&game::string_to_array_ini, {"1||2||", true});
    EXPECT_EQ(Show(numbers), "[1|2|]");
    EXPECT_EQ(game::ElementOf(numbers, 0).Kind(), VALUE_REAL);
    EXPECT_EQ(Show(Fn(&game::string_to_array_ini, {"a||||b"})), "[a|b|]");
    EXPECT_EQ(Length(Fn(&game::string_to_array_ini, {""})), 0);

    game::Call(Self(), nullptr, t_ini_open, {"utilitarios_teste.ini"});
    game::Call(Self(), nullptr, t_ini_write_string, {"COMANDOS", "teclas", "3||4||"});
    RValue fallback = Array({9, 8});
    EXPECT_EQ(Show(Fn(&game::ini_read_array, {"COMANDOS", "teclas", fallback})), "[3|4|]");
    RValue copy = Fn(&game::ini_read_array, {"COMANDOS", "ausente", fallback});
    EXPECT_EQ(Show(copy), "[9|8|]");
    EXPECT_NE(copy.arr, fallback.arr);  // a new array, made through the text
    EXPECT_EQ(Show(Fn(&game::ini_read_array, {"COMANDOS", "teclas", fallback, false})), "[3|4|]");
    game::Call(Self(), nullptr, t_ini_close);
    std::remove("utilitarios_teste.ini");
}

TEST_F(Utilities, StringIntRoundsHalvesToEven)
{
    const std::pair<double, const char*> cases[] = {{2.5, "2"}, {3.5, "4"}, {-1.2, "-1"}, {7, "7"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(Str(&game::string_int, {x}), text) << x;
}

TEST_F(Utilities, CsvRowsCellsAndQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a,b\nc", "[[a|b|]|[c|]|]"},
        {"\"x,y\",z", "[[x,y|z|]|]"},
        {"\"di \"\"oi\"\"\"", "[[di \"oi\"|]|]"},
        {"a,b\r\nc", "[[a|b\r|]|[c|]|]"},
        {"a,", "[[a||]|]"},
        {"\n", "[[|]|]"},
        {"", "[]"},
        {"a\nb\n", "[[a|]|[b|]|]"},
        {"\"linha\num\",2", "[[linha\num|2|]|]"},
    };
    for (const auto& [text, rows] : cases) EXPECT_EQ(Show(Fn(&game::csv_para_array, {text})), rows) << text;
    EXPECT_EQ(Show(Fn(&game::csv_para_array, {12})), "[[12|]|]");  // a number is split in its text form
}

TEST_F(Utilities, JsonFormatLaysOutCompactAndFormattedAlike)
{
    EXPECT_EQ(Str(&game::json_format, {"{\"a\":[1,2]}", 2}), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    const std::string compact = Str(&game::json_format, {"{\"k\":\"x, {y}\",\"n\":[]}"});
    EXPECT_EQ(compact, Str(&game::json_format, {"{ \"k\" : \"x, {y}\",\n\t\"n\": [ ] }"}));
    EXPECT_EQ(compact, "{\n    \"k\": \"x, {y}\",\n    \"n\": [\n        \n    ]\n}");
    // A prefix starts every line; an escaped quote does not end the string; extra closers stop at 0.
    EXPECT_EQ(Str(&game::json_format, {"[\"a\\\",b\"]", 1, "> "}), "> [\n>  \"a\\\",b\"\n> ]");
    EXPECT_EQ(Str(&game::json_format, {"]]", 4}), "\n]\n]");
    // The indentation counts as the runtime's string_repeat takes its count: truncated, a count
    // beyond 32 bits by its low 32 bits (2^32 + 2 is 2), and its script error for a text past its
    // limit (not an attempt at a text of that many bytes).
    EXPECT_EQ(Str(&game::json_format, {"[1]", 2.5}), "[\n  1\n]");
    EXPECT_EQ(Str(&game::json_format, {"[1]", 4294967298.0}), "[\n  1\n]");
    std::string error;
    try {
        Fn(&game::json_format, {"[1]", 3e8});
    } catch (KZVXLException& e) {
        error = RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "message"));
    }
    EXPECT_EQ(error, "string_repeat :: the result would be too long");
}

TEST_F(Utilities, ArrayRemoveChangesTheCallersArray)
{
    RValue a = Array({1, 2, 1, 3});
    RValue r = Fn(&game::array_remove, {a, 1});
    EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED);
    EXPECT_EQ(Show(a), "[2|3|]");
    RValue nested = Array({Array({1, 2}), Array({3}), Array({1, 2})});
    Fn(&game::array_remove, {nested, Array({1, 2})});
    EXPECT_EQ(Show(nested), "[[3|]|]");
    RValue mixed = Array({Array({1}), 1, "1"});
    Fn(&game::array_remove, {mixed, 1});  // an array never equals a number; a numeric text does
    EXPECT_EQ(Show(mixed), "[[1|]|]");
    Fn(&game::array_remove, {5, 5});  // not an array: nothing to do
}

// Every run of matches goes, wherever it lies, the kept elements staying in order; every holder of
// the list sees the change. A reference matches the same reference and its id's number (and no other
// number), numbers match within the comparison's tolerance, texts by content, undefined undefined.
TEST_F(Utilities, ArrayRemoveTakesOutEveryRunOfMatches)
{
    const RValue me = game::IdOf(Self(), t_id);
    const double id = game::Real(me);
    const struct {
        const char* what;
        std::vector<RValue> items;
        RValue value;
        std::string kept;
    } cases[] = {
        {"runs at both ends and inside", {Arg(1).v, Arg(1).v, Arg(2).v, Arg(1).v, Arg(3).v, Arg(1).v}, Arg(1).v, "[2|3|]"},
        {"one in the middle", {Arg(2).v, Arg(1).v, Arg(3).v}, Arg(1).v, "[2|3|]"},
        {"every element", {Arg(4).v, Arg(4).v, Arg(4).v}, Arg(4).v, "[]"},
        {"none", {Arg(1).v, Arg(2).v}, Arg(3).v, "[1|2|]"},
        {"empty list", {}, Arg(3).v, "[]"},
        {"within the tolerance", {Arg(1.0000000001).v, Arg(1.1).v}, Arg(1).v, "[1.1|]"},
        {"texts", {Arg("a").v, Arg("b").v, Arg("a").v}, Arg("a").v, "[b|]"},
        {"undefined", {RValue(), Arg(5).v, RValue()}, RValue(), "[5|]"},
        {"a reference", {me, Arg(id + 1).v, me, Arg(id).v}, me, "[" + Show(Arg(id + 1).v) + "|]"},
        {"the reference's number", {me, Arg(7).v, me}, Arg(id).v, "[7|]"},
        {"arrays kept", {Array({1}), Arg(1).v, Array({1})}, Arg(1).v, "[[1|]|[1|]|]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RValue list = Array({});
        for (const RValue& e : c.items) game::Call(Self(), nullptr, t_array_push, {list, e});
        const RValue holder = list;
        Fn(&game::array_remove, {list, c.value});
        EXPECT_EQ(Show(list), c.kept);
        EXPECT_EQ(Show(holder), c.kept);
    }
}

TEST_F(Utilities, ArraySearchesAndFilters)
{
    RValue rows = Array({Array({"AR001", 1}), 7, Array({"AR002", 2})});
    EXPECT_EQ(game::Real(Fn(&game::array_encontrar_indice_por_valor_do_subarray, {rows, 0, "AR002"})), 2);
    EXPECT_EQ(game::Real(Fn(&game::array_encontrar_indice_por_valor_do_subarray, {rows, 1, 1.000001})), 0);
    EXPECT_EQ(game::Real(Fn(&game::array_encontrar_indice_por_valor_do_subarray, {rows, 5, 1})), -1);
    // An undefined position is below no length: no row, and no conversion error.
    EXPECT_EQ(game::Real(Fn(&game::array_encontrar_indice_por_valor_do_subarray, {rows, RValue(), "AR001"})), -1);
    EXPECT_EQ(game::Real(Fn(&game::array_encontrar_indice_por_valor_do_subarray, {rows, "1", 2})), 2);
    EXPECT_EQ(Show(Fn(&game::array_remove_substring, {Array({"a_1k", "b", "c_1k"}), "_1k"})), "[b|]");
    EXPECT_EQ(Show(Fn(&game::array_subtract, {Array({1, 2, 2, 3}), Array({2})})), "[1|3|]");
    EXPECT_EQ(Length(Fn(&game::array_subtract, {Array({}), Array({1})})), 0);
    EXPECT_EQ(Fn(&game::array_choose, {Array({})}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Fn(&game::array_choose, {4}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(game::Real(Fn(&game::array_choose, {Array({6})})), 6);
}

TEST_F(Utilities, CellsToNumbersAndNamesToAssets)
{
    EXPECT_EQ(Show(Fn(&game::array_strings_to_array_real, {Array({"1,5", "50%", "", "12"})})), "[1.5|0.5|0|12|]");
    // spr_ui_inicial_fundo has only its resolution forms: the first suffix that exists is taken.
    RValue assets = Fn(&game::array_strings_to_array_assets, {Array({"spr_ui_inicial_fundo", "spr_acamp_badogue"})});
    ASSERT_EQ(Length(assets), 2);
    RValue want = game::Call(Self(), nullptr, t_asset_get_index, {"spr_ui_inicial_fundo_1k"});
    EXPECT_TRUE(game::Equal(game::ElementOf(assets, 0), want));
}

TEST_F(Utilities, WholeTextFileEndsEveryLineWithOneLineFeed)
{
    // Written through the runtime, so that the file is where the game's files are.
    auto write = [](const char* text) {
        RValue f = game::Call(Self(), nullptr, t_file_text_open_write, {"utilitarios_texto.txt"});
        game::Call(Self(), nullptr, t_file_text_write_string, {f, text});
        game::Call(Self(), nullptr, t_file_text_close, {f});
    };
    write("a\r\nb");
    EXPECT_EQ(Str(&game::file_text_read_string_all, {"utilitarios_texto.txt"}), "a\nb\n");
    write("");
    EXPECT_EQ(Str(&game::file_text_read_string_all, {"utilitarios_texto.txt"}), "");
    game::Call(Self(), nullptr, t_file_delete, {"utilitarios_texto.txt"});
    EXPECT_EQ(Str(&game::file_text_read_string_all, {"utilitarios_texto.txt"}), "");  // cannot be opened
}

TEST_F(Utilities, RandomTextAndTheWordCharacterFilter)
{
    const std::string any = Str(&game::string_random, {"", 5});
    ASSERT_EQ(any.size(), 5u);
    for (char c : any) EXPECT_TRUE(c >= 32 && c <= 126) << int(c);
    EXPECT_EQ(Str(&game::string_random, {"ab", 0}), "");
    for (char c : Str(&game::string_random, {"xy", 40})) EXPECT_TRUE(c == 'x' || c == 'y');
    // A text longer than a text may be is refused at once, before anything is drawn.
    for (double huge : {1e12, std::numeric_limits<double>::infinity()})
        EXPECT_NE(ErrorOf([&] { Fn(&game::string_random, {"ab", huge}); }).find("is longer than a text may be (268435456 bytes)"),
                  std::string::npos)
            << huge;
    EXPECT_EQ(Str(&game::string_lettersdigits_universal, {"a-\xC3\xA9\xC3\x97" "1"}), "a\xC3\xA9" "1");
    EXPECT_EQ(Str(&game::string_lettersdigits_universal, {"\xC2\xB5\xC3\xB7\xE2\x82\xAC"}), "\xC2\xB5");  // micro kept, division and euro not
}

TEST_F(Utilities, NumeroEncurtado)
{
    struct Case {
        double value, digits;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, "0"},           {5, 3, "5 "},         {999, 3, "999 "},      {1000, 3, "1 K"},
        {1234, 3, "1.23 K"},   {1234, 4, "1.234 K"}, {12000, 3, "12 K"},    {-1500000, 3, "-1.50 M"},
        {-2500, 3, "-2.50 K"}, {0.5, 3, "0.500 "},   {999999, 3, "1000 K"}, {1e63, 3, "1000 C"},
        {1e66, 3, "1000000 C"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(&game::numero_encurtado, {c.value, c.digits}), c.text) << c.value;
    EXPECT_EQ(Str(&game::numero_encurtado, {1234}), "1.23 K");  // digits left out: 3
}

TEST_F(Utilities, Clamp2AndRemapping)
{
    struct Case {
        double value, low, high, want;
    };
    for (const Case& c : {Case{5, 10, 0, 0}, Case{5, 0, 10, 5}, Case{-3, 0, 10, 0}, Case{12, 0, 10, 10}})
        EXPECT_EQ(game::Real(Fn(&game::clamp2, {c.value, c.low, c.high})), c.want) << c.value << " " << c.low;
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::math_remap, {15, 10, 20, 0, 100})), 50);
    EXPECT_DOUBLE_EQ(game::Real(Fn(&game::map_value, {30, 10, 20, 0, 100})), 200);  // unclamped
}

TEST_F(Utilities, LerpDeltaTimeIsFrameRateIndependent)
{
    game::SetGlobal(t_delta, 16667);
    EXPECT_NEAR(game::Real(Fn(&game::lerp_delta_time, {0, 100})), 20.57, 0.01);
    // Fed back over half a second, 0.1 % of the distance is left at 60 and at 30 frames a second.
    for (const auto& [frames, micros] : {std::pair{30, 16666.667}, std::pair{15, 33333.333}}) {
        game::SetGlobal(t_delta, micros);
        double v = 0;
        for (int i = 0; i < frames; ++i) v = game::Real(Fn(&game::lerp_delta_time, {v, 100}));
        EXPECT_NEAR(100 - v, 0.1, 1e-6) << frames;
    }
    game::SetGlobal(t_delta, 0);
}

TEST_F(Utilities, ViewportEdges)
{
    // Room 0 shows view 0 at (0, 0), 2560 x 1440.
    struct Case {
        double x, y;
        bool in;
    };
    const Case cases[] = {{0, 700, false}, {1, 700, true}, {2560, 700, true}, {2561, 700, false},
                          {100, 0, false}, {100, 1, true}, {100, 1439, true}, {100, 1440, false}};
    for (const Case& c : cases) EXPECT_EQ(game::Real(Fn(&game::is_point_in_viewport, {c.x, c.y})) > 0.5, c.in) << c.x << "," << c.y;
}

// The fan's vertices as the runtime's primitive keeps them: the centre and one rim vertex per
// section edge up to the share drawn, at most the 1001 a primitive holds, so a share without bound
// (a max of 0, or a value far above max) ends there instead of looping on; the alpha is 1 after.
TEST_F(Utilities, PieVerticesStopAtWhatAPrimitiveHolds)
{
    struct Case {
        double value, max;
        int vertices;
    };
    const Case cases[] = {{0.25, 1, 1 + 16}, {1.5, 1, 1 + 91}, {20, 1, 1001}, {5, 0, 1001}, {1e300, 1, 1001}};
    for (const Case& c : cases) {
        Fn(&game::draw_pie, {100, 100, c.value, c.max, 0x0000FF, 50, 0.5});
        EXPECT_EQ(GR_Draw_Primitive_VertexCount(), c.vertices) << c.value << "/" << c.max;
        EXPECT_EQ(CallReal(t_draw_get_alpha), 1) << c.value << "/" << c.max;
    }
}

// draw_set_text takes its colour as the script's int64 of it, for every number: a NaN or an
// infinity sets the colour that draw_set_colour(int64(x)) sets (a plain cast of such a number to
// 64 bits is undefined, and on this machine gives black for an infinity).
TEST_F(Utilities, DrawSetTextTakesAnyColourNumberAsItsInt64)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double colour : {987415.0, 16777215.5, std::nan(""), inf, -inf, 1e20}) {
        Call(t_draw_set_colour, {Call(t_int64, {colour})});
        const double want = CallReal(t_draw_get_colour);
        Call(t_draw_set_colour, {0x123456});
        Fn(&game::draw_set_text, {4, 0, 0, colour});
        EXPECT_EQ(CallReal(t_draw_get_colour), want) << colour;
    }
}

// The pie scenario draws pies of radius 250 at x = 400, 1000, 1600, 2200 (y = 720) for 0, a quarter,
// one and one and a half turns. Samples at 0.6 of the radius, every 15 degrees between section
// edges, are red inside the filled sector (from the top, counter-clockwise on screen) and black
// elsewhere; samples at 1.2 radii are black. Tolerance: 40 per channel.
TEST(UtilitiesPicture, DrawPieFillsItsSectorFromTheTopCounterClockwise)
{
    const ScenarioFrame f = RunScenarioFrame("pie", 3, "utilities_pie");
    if (f.code == 77) GTEST_SKIP() << "no GL device: " << f.out;
    ASSERT_EQ(f.code, 0) << f.out;
    ASSERT_EQ(f.error, "");
    const std::vector<uint8_t>& rgba = f.rgba;
    const uint32_t w = f.w;
    const double scale = w / 2560.0;
    auto pixel = [&](double x, double y) {
        const size_t at = (size_t(std::lround(y * scale)) * w + size_t(std::lround(x * scale))) * 4;
        return std::array<int, 3>{rgba[at], rgba[at + 1], rgba[at + 2]};
    };
    const double turns[] = {0, 0.25, 1, 1.5};
    for (int p = 0; p < 4; ++p) {
        const double cx = 400 + 600 * p, cy = 720;
        for (double a = 7.5; a < 360; a += 15) {
            const double rad = a * M_PI / 180;
            const double swept = std::fmod(a - 90 + 360, 360) / 360;  // of a turn, from the top
            const bool filled = swept < turns[p];
            const auto inside = pixel(cx + 150 * std::cos(rad), cy - 150 * std::sin(rad));
            if (filled) EXPECT_TRUE(inside[0] > 215 && inside[1] < 40 && inside[2] < 40) << "pie " << p << " at " << a;
            else EXPECT_TRUE(inside[0] < 40 && inside[1] < 40 && inside[2] < 40) << "pie " << p << " at " << a;
            const auto outside = pixel(cx + 300 * std::cos(rad), cy - 300 * std::sin(rad));
            EXPECT_TRUE(outside[0] < 40 && outside[1] < 40 && outside[2] < 40) << "pie " << p << " outside at " << a;
        }
    }
}

// Units declare their own references to a shared global; every one of a name must reach the same
// slot, and a global declared after a repeated name keeps its own.
TEST_F(Utilities, GlobalsOfOneNameShareOneSlot)
{
    EXPECT_EQ(t_twin_a.Slot(), t_twin_b.Slot());
    EXPECT_NE(t_twin_a.Slot(), t_after_twins.Slot());
    game::SetGlobal(t_twin_a, 7);
    game::SetGlobal(t_after_twins, 3);
    EXPECT_EQ(game::GetGlobalReal(t_twin_b), 7);
    EXPECT_EQ(game::GetGlobalReal(t_after_twins), 3);
    game::SetGlobal(t_twin_b, 9);
    EXPECT_EQ(game::GetGlobalReal(t_twin_a), 9);
}

}  // namespace
