// The text box: the row layout on a table of character widths of its own (no runtime), and the
// box itself in the game running on the stand-in data file in this process, driven by keys, typed
// text and the pointer fed to the runtime's input state as the window would, one Step at a time.
// Expected texts, carets and rows are worked out by hand from the editing rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/input/TextBox.h"
#include "game/input/TextLayout.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace tb = game::textbox;
namespace var = game::textbox::var;

// ---- the row layout ----

// Every character 10 wide, "W" 25; a measure that can also claim a text is wider than its
// characters add up to (as a font whose widths do not add up would).
class TableMeasure : public tb::Measure {
public:
    double Advance(char32_t c) override { return c == U'W' ? 25 : 10; }
    double Width(const char32_t* s, size_t n) override { return tb::Measure::Width(s, n) + extra; }
    bool Exceeds(const char32_t* s, size_t n, double limit) override { return Width(s, n) > limit; }
    double extra = 0;
};

struct RowCase {
    const char* name;
    const char* text;
    double wrap, maxLines, hAlign;
    int64_t cursor;  // 0: the end of the text
    const char* textAfter;
    const char* drawn;
    std::vector<int64_t> starts;
};

TEST(TextLayout, RowsWrapAndLimitTable)
{
    const RowCase cases[] = {
        {"empty text: one row", "", -1, -1, 0, 0, "", "", {0, 1}},
        {"a final newline opens an empty row", "ab\n", -1, -1, 0, 0, "ab\n", "ab\n", {0, 3, 4}},
        {"no wrapping: newlines only", "aaaaaaaaaaaaaaaaaaaa\nb", -1, -1, 0, 0, "aaaaaaaaaaaaaaaaaaaa\nb", "aaaaaaaaaaaaaaaaaaaa\nb",
         {0, 21, 23}},
        {"a word too wide breaks between characters", "abcdefg", 35, -1, 0, 0, "abcdefg", "abc\ndef\ng", {0, 3, 6, 8}},
        {"a character wider than the limit gets a row; a lone one stays whole", "ab", 5, -1, 0, 0, "ab", "a\nb", {0, 1, 3}},
        {"a breaking space ends the upper row", "aaa bbb ccc", 55, -1, 0, 0, "aaa bbb ccc", "aaa \nbbb \nccc", {0, 4, 8, 12}},
        {"right-aligned: the space begins the lower row", "aaa bbb ccc", 55, -1, 2, 0, "aaa bbb ccc", "aaa\n bbb\n ccc",
         {0, 3, 7, 12}},
        {"right-aligned, a leading space and no other: between characters", " abcdefgh", 35, -1, 2, 0, " abcdefgh",
         " ab\ncde\nfgh", {0, 3, 6, 10}},
        {"a wide letter breaks sooner", "WWaa", 60, -1, 0, 0, "WWaa", "WWa\na", {0, 3, 5}},
        {"exactly the wrapping width: one row", "abc", 30, -1, 0, 0, "abc", "abc", {0, 4}},
        {"one character past it: that character wraps", "abcd", 30, -1, 0, 0, "abcd", "abc\nd", {0, 3, 5}},
        {"the text in front of a space exactly fits: the break follows the space", "abc def", 30, -1, 0, 0, "abc def",
         "abc \ndef", {0, 4, 8}},
        {"a space exactly at the limit fits and stays on the row", "ab cd", 30, -1, 0, 0, "ab cd", "ab \ncd", {0, 3, 6}},
        {"rows beyond the limit go with the newline in front of them", "a\nb\nc\nd", -1, 2, 0, 0, "a\nb", "a\nb", {0, 2, 4}},
        {"the one character that opens a row too many goes", "abcd", 35, 1, 0, 0, "abc", "abc", {0, 4}},
        {"a limit of 0 counts as 1", "a\nb", -1, 0, 0, 0, "a", "a", {0, 2}},
        {"so does any other limit below 1 but -1", "a\nb", -1, -2, 0, 0, "a", "a", {0, 2}},
        {"a fraction of a row too", "a\nb", -1, 0.5, 0, 0, "a", "a", {0, 2}},
        {"the cut is in front of the caret, after it the rows stay", "a\nb\nc", -1, 2, 0, 4, "a\nc", "a\nc", {0, 2, 4}},
        {"surplus rows after a caret on row 0 go from the end", "a\nb\nc", -1, 1, 0, 1, "a", "a", {0, 2}},
        {"one surplus row after a caret at the start goes from the end", "ab\ncd", -1, 1, 0, 1, "ab", "ab", {0, 3}},
        {"an overflowing final space opens a row: from the end, it goes", "abc ", 35, 1, 0, 1, "abc", "abc", {0, 4}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableMeasure measure;
        tb::Chars text = tb::Chars_FromUtf8(c.text);
        int64_t cursor = c.cursor ? c.cursor : int64_t(text.size()) + 1;
        tb::RowSettings settings;
        settings.wrappingWidth = c.wrap;
        settings.maxLines = c.maxLines;
        settings.hAlign = c.hAlign;
        tb::Rows rows;
        tb::Layout_Rows(text, cursor, settings, measure, rows);
        EXPECT_EQ(tb::Chars_ToUtf8(text), c.textAfter);
        EXPECT_EQ(tb::Chars_ToUtf8(rows.textDraw), c.drawn);
        EXPECT_EQ(rows.starts, c.starts);
        EXPECT_EQ(rows.cursorLine, tb::Layout_CursorLine(rows.starts, cursor));
    }
}

TEST(TextLayout, CaretRowAndTheBreakSearchEnds)
{
    // An end-of-row caret (negative) belongs to the row whose end it marks.
    const std::vector<int64_t> starts = {0, 4, 8, 12};
    EXPECT_EQ(tb::Layout_CursorLine(starts, 4), 0);
    EXPECT_EQ(tb::Layout_CursorLine(starts, -4), 0);
    EXPECT_EQ(tb::Layout_CursorLine(starts, 5), 1);
    EXPECT_EQ(tb::Layout_CursorLine(starts, 12), 2);

    // A font whose paragraph measures wider than its characters add up to: the search between
    // characters stops at the paragraph's end and the row stays whole.
    TableMeasure measure;
    measure.extra = 100;
    tb::Chars text = tb::Chars_FromUtf8("abc\nd");
    int64_t cursor = 6;
    tb::Rows rows;
    tb::RowSettings settings;
    settings.wrappingWidth = 50;
    tb::Layout_Rows(text, cursor, settings, measure, rows);
    EXPECT_EQ(rows.starts, (std::vector<int64_t>{0, 4, 6}));
    EXPECT_EQ(tb::Chars_ToUtf8(rows.textDraw), "abc\nd");
}

TEST(TextLayout, CharactersKeepTheirBytes)
{
    const std::string odd = "Ol\xC3\xA1 \xE2\x82\xAC \xFF\x80z";
    const tb::Chars c = tb::Chars_FromUtf8(odd.c_str());
    EXPECT_EQ(c.size(), 9u);  // O l á space € space, two malformed bytes, z
    EXPECT_EQ(tb::Chars_ToUtf8(c), odd);
    // Sequences that are well formed in their bit pattern only (too long for their value, a
    // surrogate, one of the raw-byte range among them, past U+10FFFF): each byte stands for itself
    // and the text comes back as it was.
    for (const std::string& bad : {std::string("a\xE0\x92\x8A"), std::string("\xED\xB2\x80"), std::string("\xED\xA0\x80"),
                                   std::string("\xF0\x8F\xBF\xBF"), std::string("\xF4\x90\x80\x80" "b")}) {
        const tb::Chars chars = tb::Chars_FromUtf8(bad.c_str());
        EXPECT_EQ(chars.size(), bad.size()) << bad;
        EXPECT_EQ(tb::Chars_ToUtf8(chars), bad);
    }
    // Their well-formed neighbours stay one character each.
    EXPECT_EQ(tb::Chars_FromUtf8("\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"),
              (tb::Chars{0x800, 0xD7FF, 0x10000, 0x10FFFF}));
    // The script runtime's edits at the edges: an index below 1 counts from the end for a deletion.
    const tb::Chars abc = U"abc";
    EXPECT_EQ(tb::Chars_Delete(abc, 0, 1), U"bc");
    EXPECT_EQ(tb::Chars_Delete(abc, -1, 1), U"ab");
    EXPECT_EQ(tb::Chars_Delete(abc, 2, 10), U"a");
    EXPECT_EQ(tb::Chars_Insert(U"x", abc, 9), U"abcx");
    EXPECT_EQ(tb::Chars_Copy(abc, 0, 2), U"ab");
    EXPECT_EQ(tb::Chars_At(abc, 0), U'a');
    EXPECT_EQ(tb::Chars_At(abc, 4), 0u);
}

// ---- the box in the game ----

game::Builtin t_instance_destroy("instance_destroy"), t_draw_set_font("draw_set_font"), t_string_width("string_width");
game::Builtin t_string_height("string_height"), t_ds_list_size("ds_list_size"), t_ds_list_find_value("ds_list_find_value");
game::Builtin t_clipboard_set_text("clipboard_set_text"), t_clipboard_get_text("clipboard_get_text");
game::Builtin t_display_set_gui_size("display_set_gui_size"), t_device_mouse_x_to_gui("device_mouse_x_to_gui");
game::Builtin t_device_mouse_y_to_gui("device_mouse_y_to_gui");
game::Builtin t_surface_exists("surface_exists"), t_surface_free("surface_free");
game::Variable t_keyboard_string("keyboard_string");

constexpr int kFont = game::fonts::fnt_vezmora_input;
constexpr int kCtrl = 17, kShift = 16;

class TextBox : public GameFixture {
protected:
    void SetUp() override
    {
        game::With(Self(), nullptr, game::objects::obj_input_text,
                   [](CInstance* s, CInstance*) { game::Call(s, nullptr, t_instance_destroy); });
        IO_Clear();
        IO_Update();
        game::SetValue(Self(), t_keyboard_string, "");
        game::SetGlobal(game::delta_time_corrigido, 16667);
        Call(t_display_set_gui_size, {game::kWindowWidth, game::kWindowHeight});
    }

    // A box by the creation script with every argument (x 100, y 50, selection on, fit style 0).
    static RValue Box(bool multiline, double width, double height, double wrap = -1, double maxLength = -1, double maxLines = -1,
                      double hAlign = 0)
    {
        if (!multiline)
            return Fn(&game::input_text_create_singleline_ext, {100, 50, width, kFont, 0, 1, maxLength, hAlign, 0, true, 0});
        return Fn(&game::input_text_create_multiline_ext,
                  {100, 50, width, height, kFont, 0, 1, wrap, maxLength, maxLines, -1, hAlign, 0, true, 0});
    }
    static CInstance* Inst(const RValue& box)
    {
        CInstance* found = nullptr;
        game::With(Self(), nullptr, box, [&](CInstance* s, CInstance*) { found = s; });
        return found;
    }
    static double Num(const RValue& box, const game::OwnVariable& v) { return game::GetReal(Inst(box), v); }
    static std::string Str(const RValue& box, const game::OwnVariable& v) { return game::Text(game::Get(Inst(box), v)); }
    static void SetNum(const RValue& box, const game::OwnVariable& v, double value) { game::Set(Inst(box), v, value); }
    static std::string Text(const RValue& box) { return Str(box, var::text); }
    static int64_t Caret(const RValue& box) { return int64_t(Num(box, var::cursor_position)); }
    // A list element as the tests write it: texts as they are, numbers as integers.
    static std::string Shown(const RValue& v)
    {
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        return std::to_string(int64_t(game::Real(v)));
    }
    static std::string Typed() { return game::Text(game::Get(Self(), t_keyboard_string)); }
    static std::vector<std::string> List(const RValue& box, const game::OwnVariable& v)
    {
        std::vector<std::string> out;
        const RValue list = game::Get(Inst(box), v);
        for (double i = 0, n = CallReal(t_ds_list_size, {list}); i < n; ++i)
            out.push_back(Shown(Call(t_ds_list_find_value, {list, i})));
        return out;
    }
    static void SetText(const RValue& box, const char* text) { Fn(&game::input_text_set_text, {box, text}); }
    static void Enable(const RValue& box, bool on = true) { Fn(&game::input_text_set_enabled, {box, on}); }
    // One Step of the box as the step pass runs it, after the input update that the keys and
    // buttons changed since the last one.
    static void Step(const RValue& box)
    {
        IO_Update();
        CInstance* self = Inst(box);
        game::obj_input_text_step(self, self);
    }
    // A key pressed (with the modifiers held) in one step and released before the next.
    static void Press(const RValue& box, int key, std::initializer_list<int> modifiers = {})
    {
        for (int m : modifiers) IO_OnKeyDown(m);
        IO_OnKeyDown(key);
        Step(box);
        IO_OnKeyUp(key);
        for (int m : modifiers) IO_OnKeyUp(m);
        IO_Update();
    }
    // Characters typed since the last step, as keyboard_string collects them.
    static void Type(const RValue& box, const char* text)
    {
        game::SetValue(Self(), t_keyboard_string, text);
        Step(box);
    }
    static void Pointer(double guiX, double guiY)
    {
        IO_OnMouseMove(int32_t(guiX), int32_t(guiY));
        IO_Update();
    }
    // The caret put at a position by the keys (Ctrl+Home, then Right), so its row is laid out.
    static void PlaceAt(const RValue& box, int64_t caret)
    {
        Press(box, 36, {kCtrl});
        for (int64_t i = 1; i < caret; ++i) Press(box, 39);
    }
    static void Click(const RValue& box, double guiX, double guiY, std::initializer_list<int> modifiers = {})
    {
        Pointer(guiX, guiY);
        for (int m : modifiers) IO_OnKeyDown(m);
        IO_OnMouseDown(1);
        Step(box);
        IO_OnMouseUp(1);
        for (int m : modifiers) IO_OnKeyUp(m);
        IO_Update();
    }
    static double Width(const char* s)
    {
        Call(t_draw_set_font, {kFont});
        return CallReal(t_string_width, {s});
    }
};

// Creation: the derived values, the fixed values of the convenience scripts and the text getters.
TEST_F(TextBox, CreationAndTheTextGetters)
{
    Call(t_draw_set_font, {kFont});
    const double charHeight = CallReal(t_string_height, {" "});
    ASSERT_GT(charHeight, 0);
    const RValue single = Box(false, 300, -1), multi = Box(true, 300, -1);
    EXPECT_EQ(Num(single, var::height), charHeight);
    EXPECT_EQ(Num(multi, var::height), -1);  // a multi-line box keeps the height it was given
    EXPECT_EQ(Num(single, var::line_separation), charHeight);
    EXPECT_EQ(Caret(single), 1);
    EXPECT_EQ(Text(single), "");
    EXPECT_EQ(List(multi, var::new_line_list), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Num(multi, var::text_height), charHeight);
    EXPECT_EQ(Num(single, var::action_previous), tb::kActionFromOutside);
    EXPECT_EQ(Num(single, var::update_surfaces), 1);

    const RValue separated = Fn(&game::input_text_create_multiline_ext, {0, 0, 100, 80, kFont, 0, 1, -1, -1, -1, 7, 0, 0, true, 0});
    EXPECT_EQ(Num(separated, var::line_separation), 7);  // smaller than a line, kept
    for (auto [align, origin] : {std::pair{1.0, 50.0}, {2.0, 101.0}, {3.0, 0.0}}) {
        const RValue b = Fn(&game::input_text_create_singleline_ext, {0, 0, 101, kFont, 0, 1, -1, align, 0, true, 0});
        EXPECT_EQ(Num(b, var::origin_x), origin) << align;
    }
    // Centred, the width's integer part is shifted as the runtime's int64 conversion gives it: NaN 0,
    // an infinity the end of its sign, a number past the range the lowest integer.
    const double inf = std::numeric_limits<double>::infinity();
    for (auto [width, origin] : {std::pair{std::nan(""), 0.0}, {inf, double(INT64_MAX >> 1)}, {-inf, double(INT64_MIN >> 1)},
                                 {1e300, double(INT64_MIN >> 1)}, {-101.0, -51.0}}) {
        const RValue b = Fn(&game::input_text_create_singleline_ext, {0, 0, width, kFont, 0, 1, -1, 1, 0, true, 0});
        EXPECT_EQ(Num(b, var::origin_x), origin) << width;
    }
    const RValue plain = Fn(&game::input_text_create_singleline, {10, 20, 200, kFont});
    EXPECT_EQ(Num(plain, var::selection_enabled), 1);
    EXPECT_EQ(Num(plain, var::max_length), -1);
    EXPECT_EQ(Num(plain, var::selection_alpha_background), 0.6);

    SetText(multi, "x\r\ny \"q\" `b`");
    EXPECT_EQ(Text(multi), "x\ny \"q\" `b`");
    EXPECT_EQ(Caret(multi), 12);
    EXPECT_EQ(std::string(game::Text(Fn(&game::input_text_get_text, {multi}))), "x[|n|]y `q` `b`");
    EXPECT_EQ(std::string(game::Text(Fn(&game::input_text_get_text, {multi, false}))), "x\ny \"q\" `b`");
    EXPECT_EQ(game::Real(Fn(&game::input_text_get_text_width, {multi})), Width("y \"q\" `b`"));
    EXPECT_EQ(game::Real(Fn(&game::input_text_get_text_height, {multi})), 2 * charHeight);
    SetText(single, "a\nb");  // set from outside, a single-line box keeps the newline
    EXPECT_EQ(Text(single), "a\nb");

    // A box never drawn frees its lists and its no-surfaces without a word.
    game::With(Self(), nullptr, single, [](CInstance* s, CInstance*) { game::Call(s, nullptr, t_instance_destroy); });
    EXPECT_EQ(Inst(single), nullptr);
}

// Focus moves between boxes; the transformation flag follows position changes only.
TEST_F(TextBox, EnablingAndTransformation)
{
    const RValue a = Box(true, 300, 200), b = Box(true, 300, 200);
    Enable(a);
    SetText(a, "hello");
    Press(a, 37, {kShift});  // a one-character selection
    ASSERT_NE(Num(a, var::selection_start), 0);
    game::SetValue(Self(), t_keyboard_string, "waiting");
    Enable(b);
    EXPECT_EQ(Num(a, var::enabled), 0);
    EXPECT_EQ(Num(a, var::selection_start), 0);
    EXPECT_EQ(Num(a, var::selection_end), 5);  // the other selection values stay
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Num(b, var::enabled), 1);
    EXPECT_EQ(Num(b, var::cursor_timer), Num(b, var::cursor_time) - 16667);  // enabling ran one step: fully visible
    EXPECT_EQ(Typed(), "");
    SetNum(b, var::cursor_timer, 123);
    Enable(b);  // already focused: nothing, not even the caret's timer
    EXPECT_EQ(Num(b, var::cursor_timer), 123);
    Enable(b, false);
    EXPECT_EQ(Num(b, var::enabled), 0);

    CInstance* self = Inst(b);
    game::Set(self, var::xprevious, 100);
    game::Set(self, var::yprevious, 50);
    Fn(&game::input_text_set_transformation, {b, 100, 50, 2, 2, 30});
    EXPECT_EQ(Num(b, var::transformation_was_changed), 0);  // scale and angle alone
    EXPECT_EQ(game::GetReal(self, var::image_xscale), 2);
    Fn(&game::input_text_set_transformation, {b, 101, 50, 2, 2, 30});
    EXPECT_EQ(Num(b, var::transformation_was_changed), 1);
    Step(b);  // a disabled box takes the move (action 9) and lays out again
    EXPECT_EQ(Num(b, var::transformation_was_changed), 0);
    EXPECT_EQ(Num(b, var::update_surfaces), 1);
}

// The undo history: one state per run of one action, the first undo after a run
// saving the newest text, typing after an undo dropping the redo states, the limit.
TEST_F(TextBox, UndoAndRedo)
{
    const RValue box = Box(true, 300, 200);
    Enable(box);
    Type(box, "word");
    EXPECT_EQ(List(box, var::undo_redo_text_list), (std::vector<std::string>{""}));
    EXPECT_EQ(List(box, var::undo_redo_cursor_position_list), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Num(box, var::undo_redo_position), 1);
    Press(box, 90, {kCtrl});
    EXPECT_EQ(Text(box), "");
    EXPECT_EQ(List(box, var::undo_redo_text_list), (std::vector<std::string>{"", "word"}));
    EXPECT_EQ(Num(box, var::undo_redo_position), 0);
    Press(box, 89, {kCtrl});
    EXPECT_EQ(Text(box), "word");
    EXPECT_EQ(Caret(box), 5);
    Press(box, 89, {kCtrl});  // nothing later: the key falls through to typed text (none)
    EXPECT_EQ(Text(box), "word");
    Press(box, 90, {kCtrl, kShift});
    EXPECT_EQ(Text(box), "word");

    Press(box, 90, {kCtrl});  // back to ""; typing now drops the redo state
    Type(box, "x");
    EXPECT_EQ(Text(box), "x");
    EXPECT_EQ(List(box, var::undo_redo_text_list), (std::vector<std::string>{""}));
    Press(box, 89, {kCtrl});
    EXPECT_EQ(Text(box), "x");

    // Typing, a caret move and typing again: three states.
    const RValue runs = Box(true, 300, 200);
    Enable(runs);
    Type(runs, "ab");
    Press(runs, 37);
    Type(runs, "c");
    EXPECT_EQ(List(runs, var::undo_redo_text_list), (std::vector<std::string>{"", "ab", "ab"}));
    EXPECT_EQ(List(runs, var::undo_redo_cursor_position_list), (std::vector<std::string>{"1", "3", "2"}));

    // With a limit of 32, the next state drops the oldest; the position points one past the newest.
    const RValue full = Box(true, 300, 200);
    Enable(full);
    for (int i = 0; i < 17; ++i) {
        Type(full, "a");
        Press(full, 37);  // typing and moving alternate: each step starts a run
    }
    const std::vector<std::string> states = List(full, var::undo_redo_text_list);
    ASSERT_EQ(states.size(), 32u);
    EXPECT_EQ(states.front(), "a");  // "" and the first "a" went
    EXPECT_EQ(Num(full, var::undo_redo_position), 32);

    // Undo off: Ctrl+Z falls through to typed text.
    const RValue off = Box(true, 300, 200);
    Enable(off);
    Fn(&game::input_text_set_misc, {off, true, Num(off, var::cursor), 0, 0, 0, 0.6, 0xFFFFFF, 1, true});
    Type(off, "ab");
    game::SetValue(Self(), t_keyboard_string, "z");
    Press(off, 90, {kCtrl});
    EXPECT_EQ(Text(off), "abz");
    EXPECT_TRUE(List(off, var::undo_redo_text_list).empty());

    // A limit of one state: an undo leaves the position below the list; typing after it must end.
    const RValue one = Box(true, 300, 200);
    Enable(one);
    Fn(&game::input_text_set_misc, {one, true, Num(one, var::cursor), 0, 1, 0, 0.6, 0xFFFFFF, 1, true});
    Type(one, "a");
    Press(one, 90, {kCtrl});
    EXPECT_EQ(Text(one), "");
    Type(one, "b");
    EXPECT_EQ(Text(one), "b");

    // Limits as values compare: within the epsilon of -1 every state is kept, of 0 undo is off; any
    // other limit below 0 keeps no state (the trimming stops at an empty history) and the keys
    // find nothing to show.
    const struct {
        double limit;
        std::vector<std::string> kept;
        const char* afterUndo;
    } limits[] = {{-1.000001, {"", "ab"}, "ab"}, {0.000001, {}, "abz"}, {-2, {}, "abz"}, {-0.5, {}, "abz"}};
    for (const auto& c : limits) {
        SCOPED_TRACE(c.limit);
        const RValue limited = Box(true, 300, 200);
        Enable(limited);
        SetNum(limited, var::max_undo_redo_states, c.limit);
        Type(limited, "ab");
        Press(limited, 37);
        EXPECT_EQ(List(limited, var::undo_redo_text_list), c.kept);
        Press(limited, 39);
        game::SetValue(Self(), t_keyboard_string, "z");
        Press(limited, 90, {kCtrl});
        EXPECT_EQ(Text(limited), c.afterUndo);
    }
}

// Typing, the length limit, deletion keys, line breaks at the row limit and the clipboard.
TEST_F(TextBox, EditingKeysAndLimits)
{
    // max_length 5: "abcd", caret at 3, "xyz" typed in one step keeps "abxcd" with the caret at 4.
    const RValue five = Box(true, 300, 200, -1, 5);
    Enable(five);
    SetText(five, "abcd");
    Press(five, 37);
    Press(five, 37);
    ASSERT_EQ(Caret(five), 3);
    Type(five, "xyz");
    EXPECT_EQ(Text(five), "abxcd");
    EXPECT_EQ(Caret(five), 4);
    SetText(five, "1234567");  // from outside: cut at its end
    EXPECT_EQ(Text(five), "12345");
    EXPECT_EQ(Caret(five), 6);
    // A limit below 0 other than -1 keeps nothing, and the caret stays at the text's start.
    for (bool multiline : {false, true}) {
        const RValue none = Box(multiline, 300, multiline ? 200 : -1, -1, -5);
        Enable(none);
        Type(none, "abc");
        EXPECT_EQ(Text(none), "") << multiline;
        EXPECT_EQ(Caret(none), 1) << multiline;
    }

    struct KeyCase {
        const char* name;
        const char* text;
        int64_t caret;
        int key;
        std::initializer_list<int> modifiers;
        const char* after;
        int64_t caretAfter;
    };
    const KeyCase cases[] = {
        {"Delete", "abc", 2, 46, {}, "ac", 2},
        {"Delete at the end is typed text", "abc", 4, 46, {}, "abc", 4},
        {"Backspace", "abc", 2, 8, {}, "bc", 1},
        {"Backspace at the start is typed text", "abc", 1, 8, {}, "abc", 1},
        {"Ctrl+Delete before spaces stops at the word", "ab   cd", 3, 46, {kCtrl}, "abcd", 3},
        {"Ctrl+Delete in the last word removes to the end", "ab cd", 4, 46, {kCtrl}, "ab ", 4},
        {"Ctrl+Delete stops short of a newline", "ab cd\nef", 4, 46, {kCtrl}, "ab \nef", 4},
        {"Ctrl+Backspace after a newline removes it alone", "ab\ncd", 4, 8, {kCtrl}, "abcd", 3},
        {"Ctrl+Backspace stops at the row start", "ab\ncd ef", 6, 8, {kCtrl}, "ab\n ef", 4},
        {"Ctrl+Right from inside a word", "ab cd ef", 2, 39, {kCtrl}, "ab cd ef", 4},
        {"Ctrl+Left from inside a word", "ab cd ef", 5, 37, {kCtrl}, "ab cd ef", 4},
        {"Ctrl+Right stops at a newline", "ab\ncd", 1, 39, {kCtrl}, "ab\ncd", 3},
        {"Right at the end stays", "ab", 3, 39, {}, "ab", 3},
        {"Home", "ab\ncd", 5, 36, {}, "ab\ncd", 4},
        {"Ctrl+Home", "ab\ncd", 5, 36, {kCtrl}, "ab\ncd", 1},
        {"End in front of the newline", "ab\ncd", 1, 35, {}, "ab\ncd", 3},
        {"Enter", "ab", 2, 13, {}, "a\nb", 3},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue box = Box(true, 600, 200);
        Enable(box);
        SetText(box, c.text);
        PlaceAt(box, c.caret);
        Press(box, c.key, c.modifiers);
        EXPECT_EQ(Text(box), c.after);
        EXPECT_EQ(Caret(box), c.caretAfter);
    }

    // A row the list does not hold (a cursor_line written from outside, NaN among them) is read from
    // new_line_list as the game's code reads it: past the list its undefined answer is the script
    // error of arithmetic on undefined, never a read past the rows.
    for (const double line : {99.0, -3.0, std::nan("")}) {
        for (const int key : {36, 35}) {
            const RValue box = Box(true, 600, 200);
            Enable(box);
            SetText(box, "ab\ncd");
            PlaceAt(box, 5);
            game::Set(Inst(box), var::cursor_line, line);
            std::string message;
            try {
                Press(box, key);
            } catch (KZVXLException& e) {
                RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
                message = m ? RValue_StringOrEmpty(m) : "<no message>";
            }
            IO_OnKeyUp(key);
            IO_Update();
            if (std::isnan(line)) EXPECT_EQ(message, "") << key;  // NaN reads row 0
            else EXPECT_EQ(message, "REAL argument incorrect type undefined") << line << " " << key;
        }
    }

    // The -1 of no limit is read as values compare: within the epsilon, length, rows and width are
    // unlimited.
    const RValue unlimited = Box(true, 600, 200, -1.000001, -1.000001, -1.000001);
    Enable(unlimited);
    Type(unlimited, "ab cd");
    Press(unlimited, 13);
    Type(unlimited, "ef");
    EXPECT_EQ(Text(unlimited), "ab cd\nef");
    EXPECT_EQ(List(unlimited, var::new_line_list), (std::vector<std::string>{"0", "6", "9"}));

    // A count limit within the epsilon of a whole number is that number, and a row fits a wrapping
    // width it exceeds by no more than the epsilon, as the script's comparisons find.
    const RValue nearWidth = Box(true, 600, 200, Width("ab cd") - 0.000001);
    Enable(nearWidth);
    Type(nearWidth, "ab cd");
    EXPECT_EQ(List(nearWidth, var::new_line_list), (std::vector<std::string>{"0", "6"}));
    const RValue nearLength = Box(false, 600, -1, -1, 3.999999);
    Enable(nearLength);
    Type(nearLength, "abcde");
    EXPECT_EQ(Text(nearLength), "abcd");
    const RValue nearRows = Box(true, 600, 200, -1, -1, 1.999999);
    Enable(nearRows);
    Type(nearRows, "a");
    Press(nearRows, 13);
    Type(nearRows, "b");
    Press(nearRows, 13);
    EXPECT_EQ(Text(nearRows), "a\nb");

    // Keys that end the dispatch first drop what was typed with them.
    const RValue dropped = Box(true, 600, 200);
    Enable(dropped);
    SetText(dropped, "ab");
    game::SetValue(Self(), t_keyboard_string, "zz");
    Press(dropped, 37);
    EXPECT_EQ(Text(dropped), "ab");
    EXPECT_EQ(Typed(), "");

    // Enter in a full box leaves text and caret as they were.
    const RValue full = Box(true, 600, 200, -1, -1, 2);
    Enable(full);
    SetText(full, "a\nb");
    Press(full, 13);
    EXPECT_EQ(Text(full), "a\nb");
    EXPECT_EQ(Caret(full), 4);

    // The clipboard: copy keeps everything, cut removes the selection, paste of Windows line ends.
    const RValue clip = Box(true, 600, 200);
    Enable(clip);
    SetText(clip, "one two");
    Press(clip, 37, {kCtrl, kShift});  // selects "two"
    Press(clip, 67, {kCtrl});
    EXPECT_EQ(std::string(game::Text(Call(t_clipboard_get_text))), "two");
    EXPECT_EQ(Text(clip), "one two");
    Press(clip, 88, {kCtrl});
    EXPECT_EQ(Text(clip), "one ");
    Call(t_clipboard_set_text, {"x\r\ny"});
    Press(clip, 86, {kCtrl});
    EXPECT_EQ(Text(clip), "one x\ny");
    const RValue single = Box(false, 600, -1, -1, 4);
    Enable(single);
    Press(single, 86, {kCtrl});
    EXPECT_EQ(Text(single), "xy");
    Call(t_clipboard_set_text, {"123456"});
    Press(single, 86, {kCtrl});
    EXPECT_EQ(Text(single), "xy12");  // as many as fit, the caret after them
    EXPECT_EQ(Caret(single), 5);
}

// A held key acts at the press, after 380,000 us of frame time, then every 26,000 us, once a step.
TEST_F(TextBox, KeyRepeat)
{
    const RValue box = Box(true, 600, 200);
    Enable(box);
    SetText(box, "abcdefghijklmnopqrstuvwxyz");
    game::SetGlobal(game::delta_time_corrigido, 20000);
    IO_OnKeyDown(37);
    int64_t caret = Caret(box);
    std::vector<int> actedAt;
    for (int step = 0; step < 24; ++step) {
        Step(box);
        if (Caret(box) != caret) actedAt.push_back(step);
        caret = Caret(box);
    }
    // 19 steps of 20,000 us pass 380,000; then the timer of 26,000 runs out every second step.
    EXPECT_EQ(actedAt, (std::vector<int>{0, 19, 21, 23}));
    IO_OnKeyDown(39);  // a second key takes over the repeat
    Step(box);
    EXPECT_EQ(Num(box, var::key_down), 39);
    IO_OnKeyUp(39);
    IO_OnKeyUp(37);
    caret = Caret(box);
    for (int step = 0; step < 30; ++step) Step(box);
    EXPECT_EQ(Caret(box), caret);  // released: no more repeats
}

// The caret by pixel: halfway between boundaries takes the later one; vertical moves keep the
// screen column in centred text; a double click selects a word, never right after enabling.
TEST_F(TextBox, CaretPlacementAndWordSelection)
{
    Pointer(10, 10);
    ASSERT_EQ(CallReal(t_device_mouse_x_to_gui, {0}), 10);
    const RValue box = Box(true, 600, 200);
    SetText(box, "mmm iii");
    Enable(box);
    // Scaled by 2, a window pixel is half a text pixel: the midpoint of two boundaries is a pixel.
    Fn(&game::input_text_set_transformation, {box, 100, 50, 2, 2, 0});
    Step(box);
    const double m = Width("m"), top = 50 + 1;
    Click(box, 100 + 3 * m, top);  // text x 1.5 m, exactly between the boundaries after "m" and "mm"
    EXPECT_EQ(Caret(box), 3);
    Click(box, 100 - 30, top);  // left of the text: the row start
    EXPECT_EQ(Caret(box), 1);
    Click(box, 100 + 1000, top + 6 * Num(box, var::line_separation));  // below and right: the end
    EXPECT_EQ(Caret(box), 8);

    // A double click on a word selects it without the spaces around it.
    const double word = 100 + 2 * Width("mmm i");
    Click(box, word, top);
    EXPECT_EQ(Num(box, var::selection_start), 0);
    Click(box, word, top);
    EXPECT_EQ(Num(box, var::selection_start), 5);
    EXPECT_EQ(Caret(box), 8);
    EXPECT_EQ(Num(box, var::selection_end_ordered), 8);
    // The press that enables a box is seen by the step enabling runs; the next press, one step
    // later, is no double click.
    const RValue fresh = Box(true, 600, 200);
    SetText(fresh, "mmm iii");
    Pointer(100 + Width("m"), top);
    IO_OnMouseDown(1);
    IO_Update();
    Enable(fresh);
    EXPECT_EQ(Caret(fresh), 2);
    IO_OnMouseUp(1);
    Click(fresh, 100 + Width("m"), top);
    EXPECT_EQ(Num(fresh, var::selection_start), 0);
    EXPECT_EQ(Caret(fresh), 2);

    // Centred rows of different widths: Up and Down keep the caret's screen column.
    const RValue centred = Box(true, 600, 200, -1, -1, -1, 1);
    Enable(centred);
    SetText(centred, "mmmmmmmm\nii\nmmmmmmmm");
    PlaceAt(centred, 5);  // the middle of row 0
    const double column = Num(centred, var::cursor_offset_x);
    Press(centred, 40);
    EXPECT_EQ(Caret(centred), 11);  // the middle of "ii"
    Press(centred, 40);
    EXPECT_EQ(Num(centred, var::cursor_line), 2);
    EXPECT_EQ(Caret(centred), 17);  // the middle of row 2
    EXPECT_EQ(Num(centred, var::cursor_offset_x), column);
    Press(centred, 40);  // Down on the last row stays on it, at the nearest boundary
    EXPECT_EQ(Caret(centred), 17);
}

// A shortcut whose condition fails falls through to the later rows, so what was typed in the same
// step is inserted; a copy acts and goes on to them too.
TEST_F(TextBox, ShortcutsThatDoNotApplyFallThroughToTyping)
{
    struct Case {
        const char* name;
        bool multiline, selection, pasting;
        const char* clipboard;
        int key;
        std::initializer_list<int> modifiers;
        const char* after;
    };
    const Case cases[] = {
        {"Ctrl+X without a selection", true, true, true, "", 88, {kCtrl}, "abcq"},
        {"Ctrl+C without a selection", true, true, true, "", 67, {kCtrl}, "abcq"},
        {"Ctrl+V with pasting off", true, true, false, "PASTE", 86, {kCtrl}, "abcq"},
        {"Ctrl+V with an empty clipboard", true, true, true, "", 86, {kCtrl}, "abcq"},
        {"Ctrl+A in a box without selection", true, false, true, "", 65, {kCtrl}, "abcq"},
        {"Up in a single-line box", false, true, true, "", 38, {}, "abcq"},
        {"Page Down in a single-line box", false, true, true, "", 34, {}, "abcq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue box = c.multiline ? Fn(&game::input_text_create_multiline_ext,
                                            {100, 50, 600, 200, kFont, 0, 1, -1, -1, -1, -1, 0, 0, c.selection, 0})
                                       : Box(false, 600, -1);
        Enable(box);
        Fn(&game::input_text_set_misc, {box, c.pasting, Num(box, var::cursor), 0, 32, 0, 0.6, 0xFFFFFF, 1, true});
        SetText(box, "abc");
        Call(t_clipboard_set_text, {c.clipboard});
        game::SetValue(Self(), t_keyboard_string, "q");
        Press(box, c.key, c.modifiers);
        EXPECT_EQ(Text(box), c.after);
    }
    // Ctrl+C with a selection copies, then the typed text replaces the selection.
    const RValue box = Box(true, 600, 200);
    Enable(box);
    SetText(box, "one two");
    Press(box, 37, {kCtrl, kShift});
    game::SetValue(Self(), t_keyboard_string, "z");
    Press(box, 67, {kCtrl});
    EXPECT_EQ(std::string(game::Text(Call(t_clipboard_get_text))), "two");
    EXPECT_EQ(Text(box), "one z");
}

// Selection by keys and pointer: Shift extends from the previous caret (back onto the anchor is no
// selection), Shift with a click likewise, a drag selects from the press, a double click on spaces
// is a plain click and the button held after a double click does not drag.
TEST_F(TextBox, ShiftAndPointerSelections)
{
    const double m = Width("m"), top = 51;
    const RValue keys = Box(true, 600, 200);
    Enable(keys);
    SetText(keys, "abc");
    Press(keys, 36);
    Press(keys, 39, {kShift});
    EXPECT_EQ(Num(keys, var::selection_start), 1);
    Press(keys, 37, {kShift});
    EXPECT_EQ(Num(keys, var::selection_start), 0);

    const RValue box = Box(true, 600, 200);
    SetText(box, "mmmm   mmmm");
    Enable(box);
    Step(box);
    Step(box);  // past the steps in which no double click counts
    Click(box, 100 + 2 * m, top);
    Click(box, 100 + Width("mmmm   m"), top, {kShift});
    EXPECT_EQ(Num(box, var::selection_start), 3);
    EXPECT_EQ(Caret(box), 9);
    // A drag from the press to the pointer.
    Pointer(100 + m, top);
    IO_OnMouseDown(1);
    Step(box);
    Pointer(100 + 3 * m, top);
    Step(box);
    IO_OnMouseUp(1);
    IO_Update();
    EXPECT_EQ(Num(box, var::selection_start), 2);
    EXPECT_EQ(Caret(box), 4);
    // A double click between the spaces selects nothing.
    const double spaces = 100 + Width("mmmm  ");
    Click(box, spaces, top);
    Click(box, spaces, top);
    EXPECT_EQ(Num(box, var::selection_start), 0);
    // A double click on a word, the button kept down while the pointer moves away: still the word.
    const double word = 100 + Width("mmmm   mm");
    Click(box, word, top);
    Pointer(word, top);
    IO_OnMouseDown(1);
    Step(box);
    ASSERT_EQ(Num(box, var::selection_start), 8);
    Pointer(100 + m, top);
    Step(box);
    IO_OnMouseUp(1);
    IO_Update();
    EXPECT_EQ(Num(box, var::selection_start), 8);
    EXPECT_EQ(Caret(box), 12);
}

// A box flattened on one axis (a scale of 0, or one within the comparison's epsilon of 0) maps the
// pointer to the anchor on that axis: a click far to the right lands at the row start, a click far
// below on the first row.
TEST_F(TextBox, APointerOnAFlattenedAxisIsAtTheAnchor)
{
    for (double flat : {0.0, 1e-7}) {
        SCOPED_TRACE(flat);
        const RValue wide = Box(true, 600, 200);
        SetText(wide, "mmm iii");
        Enable(wide);
        Fn(&game::input_text_set_transformation, {wide, 100, 50, flat, 1, 0});
        Step(wide);
        Click(wide, 100 + 1000, 51);
        EXPECT_EQ(Caret(wide), 1);

        const RValue tall = Box(true, 600, 200);
        SetText(tall, "mmm\niii\nmmm");
        Enable(tall);
        Fn(&game::input_text_set_transformation, {tall, 100, 50, 1, flat, 0});
        Step(tall);
        Click(tall, 100 + 1000, 51 + 1000);
        EXPECT_EQ(Num(tall, var::cursor_line), 0);
        EXPECT_EQ(Caret(tall), 4);  // the end of the first row, in front of its newline
    }
}

// A moved box lays out again but keeps its text, even with a selection (the edit step is skipped).
TEST_F(TextBox, AMovedBoxKeepsItsSelectedText)
{
    const RValue box = Box(true, 600, 200);
    Enable(box);
    SetText(box, "keep me");
    Press(box, 65, {kCtrl});
    ASSERT_EQ(Num(box, var::selection_start), 1);
    SetNum(box, var::transformation_was_changed, 1);
    Step(box);
    EXPECT_EQ(Text(box), "keep me");
    EXPECT_EQ(Num(box, var::transformation_was_changed), 0);
}

// Fit style 0 scrolls just enough to keep the caret inside and never past the text's edge (a
// short text never); Page Down moves caret and view together; fit styles 1 and 2 shrink the text.
TEST_F(TextBox, ScrollingAndFitting)
{
    const double w = Width("mmmmmmmm");
    const RValue line = Box(false, w / 2, -1);
    Enable(line);
    SetText(line, "mmmmmmmm");  // the caret at the end, right of the box
    EXPECT_EQ(Num(line, var::offset_x), -w / 2);
    EXPECT_EQ(Num(line, var::cursor_offset_x), w / 2);
    Press(line, 36);  // Home: back to the start, and no further
    EXPECT_EQ(Num(line, var::offset_x), 0);
    EXPECT_EQ(Num(line, var::cursor_offset_x), 0);
    const RValue shortText = Box(false, 2 * w, -1);
    Enable(shortText);
    SetText(shortText, "mm");
    Fn(&game::input_text_set_offset, {shortText, -40, 0});
    Press(shortText, 37);
    EXPECT_EQ(Num(shortText, var::offset_x), 0);

    // Ten rows in a box three rows high: Page Down moves the caret three rows and the view with it.
    Call(t_draw_set_font, {kFont});
    const double row = CallReal(t_string_height, {" "});
    const RValue page = Box(true, 300, 3 * row);
    Enable(page);
    SetText(page, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    Press(page, 36, {kCtrl});
    ASSERT_EQ(Num(page, var::offset_y), 0);
    Press(page, 34);
    EXPECT_EQ(Num(page, var::cursor_line), 3);
    EXPECT_EQ(Num(page, var::offset_y), -3 * row);
    EXPECT_EQ(Num(page, var::cursor_offset_y), 0);
    Press(page, 35, {kCtrl});  // the last row: the text's bottom edge meets the box's
    EXPECT_EQ(Num(page, var::offset_y), 3 * row - 10 * row);
    // A box given no height and a separation just below -1: a page is no whole row, and Page Up
    // leaves the caret on its row.
    const RValue unsized = Fn(&game::input_text_create_multiline_ext, {100, 50, 300, std::nan(""), kFont, 0, 1, -1, -1, -1, -1.5, 0, 0, true, 0});
    Enable(unsized);
    SetText(unsized, "a\nb\nc");
    Press(unsized, 33);
    EXPECT_EQ(Num(unsized, var::cursor_line), 2);
    // Rows without separation: Ctrl+Page Up's first visible row is the first row.
    const RValue stacked = Fn(&game::input_text_create_multiline_ext, {100, 50, 300, 200, kFont, 0, 1, -1, -1, -1, 0, 0, 0, true, 0});
    Enable(stacked);
    SetText(stacked, "a\nb\nc");
    Press(stacked, 33, {kCtrl});
    EXPECT_EQ(Num(stacked, var::cursor_line), 0);
    EXPECT_EQ(Caret(stacked), 2);

    // Twice as wide as the box and exactly as high: half size both ways, or only across.
    for (auto [fit, scaleY] : {std::pair{1.0, 0.5}, {2.0, 1.0}}) {
        const RValue fitted = Fn(&game::input_text_create_singleline_ext, {100, 50, w / 2, kFont, 0, 1, -1, 0, 0, true, fit});
        SetText(fitted, "mmmmmmmm");
        EXPECT_EQ(Num(fitted, var::local_scale_x), 0.5) << fit;
        EXPECT_EQ(Num(fitted, var::local_scale_y), scaleY) << fit;
        EXPECT_EQ(game::GetReal(Inst(fitted), var::image_xscale), 0.5) << fit;
        EXPECT_EQ(Num(fitted, var::offset_x), 0) << fit;
    }
}

// Right-aligned and centred single rows and a bottom-aligned block scroll about their anchor: the
// caret stays inside the box and the text never leaves a gap at its edge.
TEST_F(TextBox, AlignedTextScrollsAboutItsAnchor)
{
    // Halves are taken by an arithmetic shift (toward minus infinity), as the layout takes them.
    auto half = [](double v) { return double(int64_t(v) >> 1); };
    const double t = Width("mmmmmmmm"), w = std::floor(t / 2) + 1;
    ASSERT_GT(t, w);
    struct Case {
        int align;
        double endOffset, endCaret, homeOffset, homeCaret;
    } cases[] = {
        // Right-aligned: the anchor is the box's right edge.
        {2, 0, 0, t - w, -w},
        // Centred: at the end the caret is on the box's right edge; at the start the text's left
        // edge meets the box's, which wins over the caret's bound (the caret may sit a pixel out).
        {1, (w - half(w)) - (t - half(t)), w - half(w), half(t - w), half(t - w) - half(t)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        const RValue box = Fn(&game::input_text_create_singleline_ext, {100, 50, w, kFont, 0, 1, -1, c.align, 0, true, 0});
        Enable(box);
        SetText(box, "mmmmmmmm");
        EXPECT_EQ(Num(box, var::offset_x), c.endOffset);
        EXPECT_EQ(Num(box, var::cursor_offset_x), c.endCaret);
        Press(box, 36);
        EXPECT_EQ(Num(box, var::offset_x), c.homeOffset);
        EXPECT_EQ(Num(box, var::cursor_offset_x), c.homeCaret);
    }
    // Five rows bottom-aligned in a box two rows high: the last row sits on the bottom edge, the
    // first row at the top edge once the caret goes there.
    Call(t_draw_set_font, {kFont});
    const double row = CallReal(t_string_height, {" "});
    const RValue block = Fn(&game::input_text_create_multiline_ext, {100, 50, 300, 2 * row, kFont, 0, 1, -1, -1, -1, -1, 0, 2, true, 0});
    Enable(block);
    SetText(block, "0\n1\n2\n3\n4");
    EXPECT_EQ(Num(block, var::v_align_offset), -5 * row);
    EXPECT_EQ(Num(block, var::offset_y), 0);
    EXPECT_EQ(Num(block, var::cursor_offset_y), -row);
    Press(block, 36, {kCtrl});
    EXPECT_EQ(Num(block, var::offset_y), 3 * row);
    EXPECT_EQ(Num(block, var::cursor_offset_y), -2 * row);
}

// Random keys, typing and clicks on a wrapped box: the caret stays in 1..length + 1, and the rows
// describe the text (each row ends at a newline or a wrap point, and the drawn text is the text
// with a newline at each wrap point).
TEST_F(TextBox, RandomSequencesKeepCaretAndRowsConsistent)
{
    const RValue box = Box(true, 260, 120, 200, 120, 8);
    Enable(box);
    std::mt19937 random(93);
    const int keys[] = {8, 13, 33, 34, 35, 36, 37, 38, 39, 40, 46, 65, 86, 88, 89, 90};
    const char* typed[] = {"a", "bc", " ", "word ", "Ol\xC3\xA1", "xyzxyzxyzxyzxyz"};
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const int what = int(random() % 10);
        if (what < 4) {
            Type(box, typed[random() % 6]);
        } else if (what < 9) {
            std::vector<int> mods;
            if (random() % 3 == 0) mods.push_back(kCtrl);
            if (random() % 3 == 0) mods.push_back(kShift);
            const int key = keys[random() % 16];
            for (int mod : mods) IO_OnKeyDown(mod);
            Press(box, key);
            for (int mod : mods) IO_OnKeyUp(mod);
        } else {
            Click(box, 100 + double(random() % 300), 50 + double(random() % 140));
        }
        const tb::Chars text = tb::Chars_FromUtf8(Text(box).c_str());
        const int64_t n = int64_t(text.size());
        ASSERT_GE(Caret(box), 1);
        ASSERT_LE(Caret(box), n + 1);
        const std::vector<std::string> rows = List(box, var::new_line_list);
        ASSERT_GE(rows.size(), 2u);
        ASSERT_EQ(rows.front(), "0");
        ASSERT_EQ(std::stoll(rows.back()), n + 1);
        ASSERT_EQ(Num(box, var::lines), double(rows.size() - 1));
        ASSERT_LE(Num(box, var::lines), 8);
        tb::Chars drawn;
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const int64_t from = std::stoll(rows[r]), to = std::min<int64_t>(std::stoll(rows[r + 1]), n);
            ASSERT_LT(from, std::stoll(rows[r + 1]));
            drawn += text.substr(size_t(from), size_t(to - from));
            if (r + 2 < rows.size() && text[size_t(to - 1)] != U'\n') drawn.push_back(U'\n');
        }
        ASSERT_EQ(tb::Chars_ToUtf8(drawn), Str(box, var::text_draw));
        ASSERT_LE(n, 120);
    }
}

// The surfaces are made at the first Draw GUI and again when the device has lost one; a box
// without selection (and so without any selection variable) draws too.
TEST_F(TextBox, SurfacesAreMadeAgainWhenLost)
{
    const RValue box = Box(true, 300, 100);
    const RValue plain = Fn(&game::input_text_create_multiline_ext, {0, 0, 100, 50, kFont, 0, 1, -1, -1, -1, -1, 0, 0, false, 0});
    SetText(box, "drawn");
    RunFrames(1);
    const RValue main = game::Get(Inst(box), var::sf_main);
    ASSERT_EQ(CallReal(t_surface_exists, {main}), 1);
    EXPECT_EQ(CallReal(t_surface_exists, {game::Get(Inst(box), var::sf_selection)}), 1);
    EXPECT_EQ(Num(box, var::update_surfaces), 0);
    EXPECT_EQ(CallReal(t_surface_exists, {game::Get(Inst(plain), var::sf_main)}), 1);
    Call(t_surface_free, {main});
    RunFrames(1);
    EXPECT_EQ(CallReal(t_surface_exists, {game::Get(Inst(box), var::sf_main)}), 1);
    EXPECT_EQ(Num(box, var::update_surfaces), 0);
}

// Every editing and caret key on an empty text, in both kinds of box: nothing to move over or
// remove, so only Enter in a multi-line box changes the text, and nothing crosses the text's ends.
TEST_F(TextBox, EveryKeyOnAnEmptyText)
{
    struct Key {
        int key;
        std::initializer_list<int> modifiers;
    };
    const Key keys[] = {{8, {}},         {46, {}},         {36, {}},        {35, {}},         {37, {}},        {39, {}},
                        {37, {kCtrl}},   {39, {kCtrl}},    {46, {kCtrl}},   {8, {kCtrl}},     {38, {}},        {40, {}},
                        {33, {}},        {34, {}},         {33, {kCtrl}},   {34, {kCtrl}},    {38, {kCtrl}},   {40, {kCtrl}},
                        {65, {kCtrl}},   {90, {kCtrl}},    {89, {kCtrl}},   {88, {kCtrl}},    {67, {kCtrl}},   {86, {kCtrl}},
                        {36, {kShift}},  {35, {kShift}},   {37, {kShift}},  {39, {kShift}},   {13, {}}};
    Call(t_clipboard_set_text, {""});
    for (bool multiline : {true, false})
        for (const Key& k : keys) {
            SCOPED_TRACE(std::to_string(k.key) + (multiline ? " multi-line" : " single-line"));
            const RValue box = Box(multiline, 300, multiline ? 200 : -1);
            Enable(box);
            Press(box, k.key, k.modifiers);
            const bool lineBreak = multiline && k.key == 13;
            EXPECT_EQ(Text(box), lineBreak ? "\n" : "");
            EXPECT_EQ(Caret(box), lineBreak ? 2 : 1);
            EXPECT_EQ(Num(box, var::selection_start), 0);
            game::With(Self(), nullptr, box, [](CInstance* s, CInstance*) { game::Call(s, nullptr, t_instance_destroy); });
        }
}

// Characters of two, three and four bytes are one position each for the keys, the selection, the
// clipboard, the word moves (an accented letter is a word character) and the length limit.
TEST_F(TextBox, MultiByteCharactersAreOnePositionEach)
{
    const RValue box = Box(true, 600, 200);
    Enable(box);
    SetText(box, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b");  // a, e acute, euro sign, an emoji, b
    EXPECT_EQ(Caret(box), 6);
    Press(box, 37);
    Press(box, 37);
    Press(box, 46);
    EXPECT_EQ(Text(box), "a\xC3\xA9\xE2\x82\xAC" "b");
    Press(box, 8);
    EXPECT_EQ(Text(box), "a\xC3\xA9" "b");
    EXPECT_EQ(Caret(box), 3);
    Press(box, 37, {kShift});
    Press(box, 67, {kCtrl});
    EXPECT_EQ(std::string(game::Text(Call(t_clipboard_get_text))), "\xC3\xA9");
    Press(box, 88, {kCtrl});
    EXPECT_EQ(Text(box), "ab");
    EXPECT_EQ(Caret(box), 2);

    SetText(box, "ol\xC3\xA1 mundo");
    Press(box, 37, {kCtrl});
    EXPECT_EQ(Caret(box), 5);
    Press(box, 37, {kCtrl});
    EXPECT_EQ(Caret(box), 1);
    Press(box, 46, {kCtrl});
    EXPECT_EQ(Text(box), "mundo");
    SetText(box, "ol\xC3\xA1");
    Press(box, 8, {kCtrl});
    EXPECT_EQ(Text(box), "");

    const RValue limited = Box(false, 600, -1, -1, 3);
    Enable(limited);
    Type(limited, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(Text(limited), "\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(Caret(limited), 4);
}

// A full history of 32 states: undo walks back to the oldest one kept and no further, redo walks
// forward to the newest one and no further. The run ended with a caret move, so the first undo
// saved nothing: the newest state on show is the one saved before that move, which holds the text.
TEST_F(TextBox, UndoAndRedoOverAFullHistory)
{
    const RValue box = Box(true, 300, 200);
    Enable(box);
    for (int i = 0; i < 20; ++i) {
        Type(box, "b");
        Press(box, 37);  // typing and moving alternate: each step starts a run
    }
    for (int i = 0; i < 40; ++i) Press(box, 90, {kCtrl});
    EXPECT_EQ(Num(box, var::undo_redo_position), 0);
    ASSERT_EQ(List(box, var::undo_redo_text_list).size(), 32u);
    EXPECT_EQ(Text(box), List(box, var::undo_redo_text_list).front());
    for (int i = 0; i < 40; ++i) Press(box, 89, {kCtrl});
    EXPECT_EQ(Text(box), std::string(20, 'b'));
    EXPECT_EQ(Num(box, var::undo_redo_position), 31);
}

// Every built-in the game's units name (the text box's surfaces, shaders, matrices, clipboard and
// lists among them) is registered in this runner: none is left unresolved by the link.
class GameUnitsLink : public GameFixture {};
TEST_F(GameUnitsLink, EveryBuiltinTheUnitsNameIsRegistered)
{
    std::string missing;
    for (FunctionRef** f = game::Contract_Functions(); *f; ++f) {
        // The contract's own test makes two references of its own that no runner links.
        const std::string name = (*f)->name;
        if ((*f)->index < 0 && name != "no_such_builtin" && name != "some_builtin") missing += " " + name;
    }
    EXPECT_EQ(missing, "");
}

}  // namespace
