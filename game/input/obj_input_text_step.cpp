// The text box's Step event: the editor. Once per step it samples the keys (with their repeat) and
// the pointer, chooses at most one action by the key table, applies it to the text, lays the text
// out again, keeps the caret inside the box, records undo history, updates the selection and
// restarts the caret blink. Text set from outside and a moved box are actions too, taken also by a
// box without focus.
//
// The step works on a copy of the text as characters and writes it back when an action ran; the
// rows of a multi-line box (new_line_list) are read once when a rule needs them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/TextBox.h"
#include "game/input/TextLayout.h"

namespace game {
namespace {

using namespace textbox;

Builtin b_keyboard_check("keyboard_check"), b_keyboard_check_pressed("keyboard_check_pressed");
Builtin b_device_mouse_x_to_gui("device_mouse_x_to_gui"), b_device_mouse_y_to_gui("device_mouse_y_to_gui");
Builtin b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y"), b_draw_set_font("draw_set_font");
Builtin b_string_width("string_width"), b_clipboard_set_text("clipboard_set_text"), b_clipboard_get_text("clipboard_get_text");
Builtin b_clipboard_has_text("clipboard_has_text"), b_ds_list_size("ds_list_size"), b_ds_list_find_value("ds_list_find_value");
Builtin b_ds_list_add("ds_list_add"), b_ds_list_delete("ds_list_delete"), b_ds_list_clear("ds_list_clear");
Builtin b_mouse_check_button("mouse_check_button"), b_mouse_check_button_pressed("mouse_check_button_pressed");
Builtin b_mouse_clear("mouse_clear"), b_get_timer("get_timer"), b_matrix_build("matrix_build");
Builtin b_matrix_multiply("matrix_multiply"), b_clamp("clamp");

namespace k {
const Const vazio{""};
}

constexpr int kShift = 16, kCtrl = 17;
enum Key {
    kBackspace = 8,
    kEnter = 13,
    kPageUp = 33,
    kPageDown = 34,
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
    kA = 65,
    kC = 67,
    kV = 86,
    kX = 88,
    kY = 89,
    kZ = 90,
};
constexpr char32_t kDel = 127;

// The integer part of a value; 0 for one that has none in range (NaN, an infinity, past 2^63).
int64_t Whole(double a) { return std::fabs(a) < 9.2e18 ? int64_t(a) : 0; }
// The key code of key_pressed for the key table. The game compares the real with each key's code,
// so a number that is not a whole number in range (NaN among them) matches no key: -1.
int KeyCode(double k) { return k == std::trunc(k) && std::fabs(k) < 2147483648.0 ? int(k) : -1; }
// a >> 1: the integer part halved, rounding toward minus infinity.
double Half(double a) { return double(Whole(a) >> 1); }
// a div b: both truncated, the quotient toward zero (0 for a divisor that truncates to 0). A
// divisor of -1 negates, so the lowest integer over -1 never overflows the division.
double Div(double a, double b)
{
    const int64_t n = Whole(a), d = Whole(b);
    if (d == 0) return 0;
    return d == -1 ? -double(n) : double(n / d);
}
bool StringValue(const RValue& v) { return RValue_Kind(&v) == VALUE_STRING; }
// A length, row or width limit whose -1 (no limit) is read as values compare, within the epsilon.
double NoLimitOr(double limit) { return Equal(limit, -1) ? -1 : limit; }
// A count limit (characters, rows) within the epsilon of a whole number is that number, as the
// script's comparisons of a count with it find: 3.999999 characters allow four.
double CountLimit(double limit)
{
    limit = NoLimitOr(limit);
    const double whole = std::round(limit);
    return std::isfinite(limit) && Equal(limit, whole) ? whole : limit;
}

double MeasureOne(char32_t c, void* self)
{
    const std::string one = Chars_ToUtf8(&c, 1);
    return CallReal(static_cast<CInstance*>(self), nullptr, b_string_width, {one.c_str()});
}

class Step {
public:
    explicit Step(CInstance* self) : self_(self), measure_(&MeasureOne, self) {}
    void Run();

private:
    double R(const OwnVariable& v) const { return GetReal(self_, v); }
    double R(const Variable& v) const { return GetReal(self_, v); }
    void S(const OwnVariable& v, const Arg& value) const { Set(self_, v, value); }
    bool KeyHeld(int key) const { return Truthy(CallReal(self_, nullptr, b_keyboard_check, {key})); }
    bool Ctrl() const { return KeyHeld(kCtrl); }
    bool Shift() const { return KeyHeld(kShift); }
    int64_t Length() const { return int64_t(text_.size()); }
    char32_t At(int64_t p) const { return Chars_At(text_, p); }
    bool IsWord(char32_t c) const;
    // max_undo_redo_states as values compare: 0 (within the epsilon) turns undo off.
    bool UndoOn() const { return !Equal(maxUndo_, 0); }
    bool SelectionExists() const { return selectionEnabled_ && R(var::selection_start) != 0; }
    const std::vector<int64_t>& Starts();
    int64_t RowStart(double line, int64_t next = 0);
    double Width(const Chars& s) { return measure_.Width(s); }

    void SampleKeys();
    void PointerPosition();
    void Dispatch();
    bool KeyRows();
    void EditStep();
    void Layout();
    void Measures();
    void RecordUndo();
    void UpdateSelection();

    // The rules of the key table.
    void CopyOrCut(int key);
    void ShowUndoState(int64_t position);
    void PlaceCaret();
    void SelectWord();
    void Paste();
    void DeleteForward();
    void DeleteBackward();
    void MoveHorizontally(int key);

    CInstance* self_;
    CachedMeasure measure_;
    bool enabled_ = false, multiline_ = false, selectionEnabled_ = false;
    double maxUndo_ = 0, keyPressed_ = 0, mx_ = 0, my_ = 0;
    Chars text_, pending_, snapshot_;
    int64_t cursor_ = 0;
    int action_ = kActionNone;
    bool change_ = false, explicitSelection_ = false, textChanged_ = false;
    std::vector<int64_t> rows_;
    bool rowsRead_ = false;
};

bool Step::IsWord(char32_t c) const
{
    if (c == 0) return false;
    const std::string one = Chars_ToUtf8(&c, 1);
    const RValue kept = CallFn(self_, nullptr, &string_lettersdigits_universal, {one.c_str()});
    return StringValue(kept) && Text(kept)[0] != 0;
}

// new_line_list as the last layout left it.
const std::vector<int64_t>& Step::Starts()
{
    if (!rowsRead_) {
        rowsRead_ = true;
        const RValue list = Get(self_, var::new_line_list);
        const int64_t n = Int64Of(CallReal(self_, nullptr, b_ds_list_size, {list}));
        rows_.resize(size_t(std::max<int64_t>(n, 0)));
        for (int64_t i = 0; i < n; ++i) rows_[size_t(i)] = Int64Of(CallReal(self_, nullptr, b_ds_list_find_value, {list, double(i)}));
    }
    return rows_;
}

// Entry line + next of new_line_list. A line past the list (a script may write any cursor_line) is
// asked of the list itself, as the game's code reads it: its undefined answer is the script error
// of arithmetic on undefined.
int64_t Step::RowStart(double line, int64_t next)
{
    const std::vector<int64_t>& rows = Starts();
    const int64_t i = Int64Of(line);
    if (i >= 0 && i < int64_t(rows.size()) - next) return rows[size_t(i + next)];
    return Int64Of(CallReal(self_, nullptr, b_ds_list_find_value, {Get(self_, var::new_line_list), line + double(next)}));
}

void Step::SampleKeys()
{
    double pressed = 0;
    if (Truthy(CallReal(self_, nullptr, b_keyboard_check_pressed, {1}))) {
        S(var::key_pressed_timer, kKeyRepeatDelay);
        SetValue(self_, var::key_down, Get(self_, var::keyboard_key));
        pressed = R(var::key_down);
    } else {
        double timer = R(var::key_pressed_timer) - GetGlobalReal(delta_time_corrigido);
        if (timer <= 0) {
            timer = kKeyRepeatPeriod;
            if (Truthy(CallReal(self_, nullptr, b_keyboard_check, {Get(self_, var::key_down)}))) pressed = R(var::key_down);
        }
        S(var::key_pressed_timer, timer);
    }
    S(var::key_pressed, pressed);
}

// The pointer in unscaled, unrotated text space, relative to the anchor.
void Step::PointerPosition()
{
    double mx = CallReal(self_, nullptr, b_device_mouse_x_to_gui, {0}) - R(var::x);
    double my = CallReal(self_, nullptr, b_device_mouse_y_to_gui, {0}) - R(var::y);
    const double a = R(var::image_angle);
    if (!Equal(a, 0)) {
        const double rx = CallReal(self_, nullptr, b_lengthdir_y, {my, a}) + CallReal(self_, nullptr, b_lengthdir_x, {mx, a});
        const double ry = CallReal(self_, nullptr, b_lengthdir_x, {my, a}) - CallReal(self_, nullptr, b_lengthdir_y, {mx, a});
        mx = rx;
        my = ry;
    }
    const double xs = R(var::image_xscale), ys = R(var::image_yscale);
    // A scale of 0, as values compare (within the epsilon), maps its axis to the anchor.
    mx_ = Equal(xs, 0) ? 0 : mx / xs;
    my_ = Equal(ys, 0) ? 0 : my / ys;
}

void Step::Run()
{
    enabled_ = Truthy(R(var::enabled));
    multiline_ = Truthy(R(var::multiline));
    selectionEnabled_ = Truthy(R(var::selection_enabled));
    if (enabled_) {
        SampleKeys();
        PointerPosition();
    }
    Call(self_, nullptr, b_draw_set_font, {Get(self_, var::font)});
    text_ = Chars_FromUtf8(Text(Get(self_, var::text)));
    cursor_ = Int64Of(R(var::cursor_position));
    maxUndo_ = R(var::max_undo_redo_states);
    if (UndoOn()) snapshot_ = text_;
    keyPressed_ = R(var::key_pressed);

    Dispatch();

    if (action_ != kActionNone) {
        SetValue(self_, var::keyboard_string, k::vazio);
        if (action_ != kActionCaret && action_ != kActionMoved) EditStep();
        Layout();
        Measures();
        RecordUndo();
        if (selectionEnabled_) UpdateSelection();
        if (double(cursor_) != R(var::cursor_position_previous)) {
            change_ = true;
            S(var::cursor_position_previous, double(cursor_));
        }
        if (multiline_ && cursor_ < 0) cursor_ = -cursor_ + 1;
        S(var::update_surfaces, true);
        if (textChanged_) SetValue(self_, var::text, Chars_ToUtf8(text_).c_str());
        S(var::cursor_position, double(cursor_));
    }

    if (enabled_) {
        S(var::enabled_step, R(var::enabled_step) + 1);
        const double time = R(var::cursor_time);
        const double timer = R(var::cursor_timer) - GetGlobalReal(delta_time_corrigido);
        S(var::cursor_timer, timer <= -time || change_ ? time : timer);
    }
}

void Step::Dispatch()
{
    const RValue outside = Get(self_, var::text_change_from_outside);
    if (StringValue(outside)) {
        text_ = Chars_FromUtf8(Text(outside));
        textChanged_ = true;
        S(var::text_change_from_outside, false);
        cursor_ = Length() + 1;
        if (selectionEnabled_) S(var::selection_start, 0);
        change_ = true;
        action_ = kActionFromOutside;
        return;
    }
    if (Truthy(R(var::transformation_was_changed))) {
        S(var::transformation_was_changed, false);
        action_ = kActionMoved;
        return;
    }
    if (!enabled_) return;
    KeyRows();
}

// The key table, tried in order; the first row that applies acts and ends the dispatch (a copy acts
// and goes on). Returns whether a row before typed text applied.
bool Step::KeyRows()
{
    const int key = KeyCode(keyPressed_);
    const bool selection = SelectionExists();
    if ((key == kC || key == kX) && Ctrl() && selection) {
        CopyOrCut(key);
        if (key == kX) return true;
    }
    if (UndoOn() && ((key == kZ && Shift()) || key == kY) && Ctrl()) {
        const double size = CallReal(self_, nullptr, b_ds_list_size, {Get(self_, var::undo_redo_text_list)});
        const double position = R(var::undo_redo_position);
        if (position < size - 1) {
            ShowUndoState(Int64Of(position) + 1);
            return true;
        }
    }
    if (UndoOn() && key == kZ && Ctrl() && !Shift() && R(var::undo_redo_position) > 0) {
        ShowUndoState(Int64Of(R(var::undo_redo_position)) - 1);
        return true;
    }
    if (key == kA && Ctrl() && selectionEnabled_) {
        S(var::selection_start, 1);
        cursor_ = Length() + 1;
        explicitSelection_ = true;
        action_ = kActionCaret;
        return true;
    }
    const bool pressed = Truthy(CallReal(self_, nullptr, b_mouse_check_button_pressed, {1}));
    const bool dragged = selectionEnabled_ && Truthy(CallReal(self_, nullptr, b_mouse_check_button, {1})) &&
                         (!Equal(mx_, R(var::m_x_previous)) || !Equal(my_, R(var::m_y_previous)));
    const bool rowKey = multiline_ && (key == kUp || key == kDown || key == kPageUp || key == kPageDown);
    if (pressed || dragged || rowKey) {
        PlaceCaret();
        action_ = kActionCaret;
        return true;
    }
    if (key == kV && Ctrl() && Truthy(R(var::clipboard_pasting_enabled)) &&
        Truthy(CallReal(self_, nullptr, b_clipboard_has_text))) {
        Paste();
        return true;
    }
    if (key == kEnter && multiline_) {
        pending_.assign(1, U'\n');
        action_ = kActionLineBreak;
        return true;
    }
    if (key == kDelete && (selection || cursor_ <= Length())) {
        if (!selection) DeleteForward();
        action_ = kActionDelete;
        return true;
    }
    if (key == kBackspace && (selection || cursor_ > 1)) {
        if (!selection) DeleteBackward();
        action_ = kActionDelete;
        return true;
    }
    if (key == kHome) {
        cursor_ = multiline_ && !Ctrl() ? RowStart(R(var::cursor_line)) + 1 : 1;
        action_ = kActionCaret;
        return true;
    }
    if (key == kEnd) {
        if (multiline_ && !Ctrl()) {
            cursor_ = RowStart(R(var::cursor_line), 1);
            if (cursor_ <= Length() && At(cursor_) != U'\n') cursor_ = -cursor_;  // the end of a wrapped row
        } else {
            cursor_ = Length() + 1;
        }
        action_ = kActionCaret;
        return true;
    }
    if (key == kRight || key == kLeft) {
        MoveHorizontally(key);
        action_ = kActionCaret;
        return true;
    }
    // Typed text: what keyboard_string collected, without the DEL that Ctrl+Backspace types.
    const Chars typed = Chars_Remove(Chars_FromUtf8(Text(Get(self_, var::keyboard_string))), kDel);
    SetValue(self_, var::keyboard_string, Chars_ToUtf8(typed).c_str());
    if (!typed.empty()) {
        pending_ = typed;
        action_ = kActionTyped;
    }
    return false;
}

// ---- clipboard and undo ----

void Step::CopyOrCut(int key)
{
    const double from = R(var::selection_start_ordered), to = R(var::selection_end_ordered);
    const std::string copied = Chars_ToUtf8(Chars_Copy(text_, Int64Of(from), Int64Of(to - from)));
    Call(self_, nullptr, b_clipboard_set_text, {copied.c_str()});
    if (key == kX) action_ = kActionCut;
}

void Step::ShowUndoState(int64_t position)
{
    S(var::undo_redo_position, double(position));
    const RValue texts = Get(self_, var::undo_redo_text_list), carets = Get(self_, var::undo_redo_cursor_position_list);
    text_ = Chars_FromUtf8(Text(Call(self_, nullptr, b_ds_list_find_value, {texts, double(position)})));
    textChanged_ = true;
    cursor_ = Int64Of(CallReal(self_, nullptr, b_ds_list_find_value, {carets, double(position)}));
    if (selectionEnabled_) S(var::selection_start, 0);
    change_ = true;
    action_ = kActionUndoRedo;
}

// Line ends of other systems become one newline; a single-line box takes the lines joined.
void Step::Paste()
{
    pending_ = Chars_Remove(Chars_FromUtf8(Text(Call(self_, nullptr, b_clipboard_get_text))), U'\r');
    if (!multiline_) pending_ = Chars_Remove(pending_, U'\n');
    action_ = kActionPaste;
}

// Recording (step 6.e): a run of steps with one action saves one state, the text and caret in front
// of the run; a caret movement right after an undo, and an undo right after a movement, save none.
void Step::RecordUndo()
{
    const double previous = R(var::action_previous);
    if (!UndoOn() || action_ == previous || action_ == kActionMoved) return;
    if (action_ == kActionCaret && double(cursor_) == R(var::cursor_position_previous)) return;
    const bool skip = (action_ == kActionCaret && previous == double(kActionUndoRedo)) ||
                      (action_ == kActionUndoRedo && previous == double(kActionCaret));
    if (!skip) {
        const RValue texts = Get(self_, var::undo_redo_text_list), carets = Get(self_, var::undo_redo_cursor_position_list);
        double position = R(var::undo_redo_position);
        auto size = [&] { return CallReal(self_, nullptr, b_ds_list_size, {texts}); };
        if (action_ == kActionUndoRedo) {
            position -= 1;
        } else {
            // The redo states beyond the position go. An empty list ends the loop too: a position the
            // trimming below left negative would otherwise never be met.
            for (double n = size(); position != n && n > 0; n = size()) {
                Call(self_, nullptr, b_ds_list_delete, {texts, n - 1});
                Call(self_, nullptr, b_ds_list_delete, {carets, n - 1});
            }
        }
        Call(self_, nullptr, b_ds_list_add, {texts, Chars_ToUtf8(snapshot_).c_str()});
        Call(self_, nullptr, b_ds_list_add, {carets, R(var::cursor_position_previous)});
        // Any limit but -1 (every state kept) trims from the oldest. One below 0 keeps none: the
        // trimming stops at an empty history, which no negative limit would ever be above.
        if (!Equal(maxUndo_, -1)) {
            for (double n = size(); n > maxUndo_ && n > 0; n = size()) {
                Call(self_, nullptr, b_ds_list_delete, {texts, 0});
                Call(self_, nullptr, b_ds_list_delete, {carets, 0});
                position -= 1;
            }
        }
        S(var::undo_redo_position, position + 1);
    }
    S(var::action_previous, action_);
}

// ---- editing keys ----

void Step::DeleteForward()
{
    int64_t t = cursor_;
    if (Ctrl()) {
        while (t <= Length()) {
            const char32_t a = At(t), b = At(t + 1);
            if (a == U'\n' || b == U'\n' || (!IsWord(a) && IsWord(b))) break;
            ++t;
        }
    }
    text_ = Chars_Delete(text_, cursor_, t - cursor_ + 1);
    textChanged_ = true;
    change_ = true;  // the caret stays, so the end of the step would not see a change
}

void Step::DeleteBackward()
{
    int64_t t = cursor_ - 1;
    if (Ctrl()) {
        while (t > 1) {
            const char32_t a = At(t), b = At(t - 1);
            if (a == U'\n' || b == U'\n' || (IsWord(a) && !IsWord(b))) break;
            --t;
        }
    }
    text_ = Chars_Delete(text_, t, cursor_ - t);
    textChanged_ = true;
    cursor_ = t;
}

// One character, or with Ctrl on to the next word start or newline (Right), back to the current or
// previous one (Left), or to an end of the text.
void Step::MoveHorizontally(int key)
{
    const bool ctrl = Ctrl();
    for (;;) {
        if (key == kRight) {
            if (cursor_ > Length()) return;
            ++cursor_;
        } else {
            if (cursor_ == 1) return;
            --cursor_;
        }
        if (!ctrl) return;
        const char32_t r = At(cursor_), l = At(cursor_ - 1);
        if (r == U'\n' || l == U'\n' || (IsWord(r) && !IsWord(l))) return;
    }
}

// ---- caret placement by row and pixel ----

void Step::PlaceCaret()
{
    bool doubleClick = false;
    const bool pressed = Truthy(CallReal(self_, nullptr, b_mouse_check_button_pressed, {1}));
    if (selectionEnabled_ && pressed) {
        const double now = CallReal(self_, nullptr, b_get_timer);
        doubleClick = R(var::enabled_step) > 1 && R(var::selection_start) == 0 && Equal(mx_, R(var::m_x_previous)) &&
                      Equal(my_, R(var::m_y_previous)) && now - R(var::mouse_pressed_previous) < R(var::double_click_time) &&
                      (IsWord(At(cursor_)) || IsWord(At(cursor_ - 1)));
        S(var::mouse_pressed_previous, now);
    }
    if (selectionEnabled_ && doubleClick) {
        SelectWord();
    } else {
        const int key = KeyCode(keyPressed_);
        const bool up = key == kUp, down = key == kDown, pageUp = key == kPageUp, pageDown = key == kPageDown;
        int64_t e = 0;
        double w = 0;
        if (multiline_) {
            const double line = R(var::cursor_line), lines = R(var::lines), ls = R(var::line_separation);
            const double height = R(var::height), offsetY = R(var::offset_y);
            const double page = Div(height, ls);
            double v;
            auto start = [&](double i) { return RowStart(i); };
            if (up) {
                v = line - 1;
                if (Ctrl())
                    while (v > 0) {
                        // The nearest row above that begins a paragraph after an empty row, or row 0.
                        if (start(v) - 1 == start(v - 1) && cursor_ != start(v) + 1 && At(start(v) + 1) != U'\n') break;
                        v -= 1;
                    }
            } else if (down) {
                v = line + 1;
                if (Ctrl())
                    while (v < lines - 1) {
                        if (start(v) - 1 == start(v - 1) && At(start(v) + 1) != U'\n') break;
                        v += 1;
                    }
            } else if (pageUp) {
                const double vAlign = R(var::v_align);
                if (Ctrl()) {
                    v = vAlign == 0   ? std::ceil(-offsetY / ls)
                        : vAlign == 2 ? std::ceil(lines - (offsetY + height) / ls)
                                      : std::ceil(lines * 0.5 - (height * 0.5 + offsetY) / ls);
                } else {
                    v = line - page;
                    S(var::offset_y, offsetY + page * ls);  // the view moves one page up with the caret
                }
            } else if (pageDown) {
                const double vAlign = R(var::v_align);
                if (Ctrl()) {
                    v = vAlign == 0   ? std::floor((height - offsetY) / ls - 1)
                        : vAlign == 2 ? std::floor(lines - offsetY / ls - 1)
                                      : std::floor(lines * 0.5 + (height * 0.5 - offsetY) / ls - 1);
                } else {
                    v = line + page;
                    S(var::offset_y, offsetY - page * ls);
                }
            } else {
                v = Div(my_ - offsetY - R(var::v_align_offset), ls);
            }
            // A line separation of 0 (or none) leaves no row to divide by: the first row.
            if (std::isnan(v)) v = 0;
            v = std::clamp(v, 0.0, std::max(lines - 1, 0.0));
            cursor_ = start(v) + 1;
            e = std::min(start(v + 1), Length()) + 1;
            w = Width(Chars_Copy(text_, cursor_, e - cursor_));
        } else {
            cursor_ = 1;
            e = Length() + 1;
            w = R(var::text_width);
        }
        // The target x, from the row's left edge.
        double u;
        if (multiline_ && (up || down)) u = Ctrl() ? -w : R(var::cursor_offset_x) - R(var::offset_x);
        else if (multiline_ && (pageUp || pageDown)) u = R(var::cursor_offset_x) - R(var::offset_x);
        else u = mx_ - R(var::offset_x);
        const double hAlign = R(var::h_align);
        if (hAlign == 1) u += Half(w);
        else if (hAlign == 2) u += w;
        // The nearest boundary between characters; on an exact tie the later one.
        double best = -1, sum = 0;
        if (u > 0)
            for (;;) {
                const double distance = std::fabs(u - sum);
                if (best != -1 && Greater(distance, best)) {
                    --cursor_;
                    break;
                }
                best = distance;
                if (cursor_ == e) break;
                sum += measure_.Advance(At(cursor_));
                ++cursor_;
            }
        // Past a row's end: in front of its newline, or the end-of-row caret of a wrapped row.
        if (multiline_ && cursor_ == e && cursor_ - 1 < Length()) {
            --cursor_;
            if (At(cursor_) != U'\n') cursor_ = -cursor_;
        }
    }
    S(var::m_x_previous, mx_);
    S(var::m_y_previous, my_);
}

// The word under a double click, without the spaces around it; the held button is cleared so that
// it does not drag in the next steps.
void Step::SelectWord()
{
    Call(self_, nullptr, b_mouse_clear, {1});
    if (multiline_ && cursor_ < 0) cursor_ = -cursor_ + 1;
    int64_t start = cursor_;
    for (;;) {
        const char32_t r = At(start), l = start == 1 ? 0 : At(start - 1);
        if (IsWord(r) && !IsWord(l)) break;
        if (--start <= 1) break;
    }
    S(var::selection_start, double(start));
    for (;;) {
        const char32_t r = At(cursor_), l = cursor_ == 1 ? 0 : At(cursor_ - 1);
        if (!IsWord(r) && IsWord(l)) break;
        if (++cursor_ > Length()) break;
    }
    explicitSelection_ = true;
}

// ---- the edit step ----

// Removes the selection, inserts the pending text at the caret and cuts the surplus over max_length
// in front of the caret (from the newest insertion).
void Step::EditStep()
{
    if (SelectionExists()) {
        const double from = R(var::selection_start_ordered), to = R(var::selection_end_ordered);
        text_ = Chars_Delete(text_, Int64Of(from), Int64Of(to - from));
        cursor_ = Int64Of(from);
        S(var::selection_start, 0);
        change_ = true;
        textChanged_ = true;
    }
    if (!pending_.empty()) {
        text_ = Chars_Insert(pending_, text_, cursor_);
        cursor_ += int64_t(pending_.size());
        textChanged_ = true;
    }
    const double maxLength = CountLimit(R(var::max_length));
    if (maxLength != -1 && double(Length()) > maxLength) {
        // A limit below 0 other than the -1 of no limit lets no character stay, as 0 does (the
        // caret would otherwise be moved in front of the text).
        const int64_t n = Length() - (maxLength > 0 ? Int64Of(maxLength) : 0);
        cursor_ -= n;
        text_ = Chars_Delete(text_, cursor_, n);
        textChanged_ = true;
    }
}

// ---- layout, measures and scrolling ----

void Step::Layout()
{
    if (!multiline_) {
        SetValue(self_, var::text_draw, Chars_ToUtf8(text_).c_str());
        return;
    }
    if (action_ == kActionCaret) {
        S(var::cursor_line, double(Layout_CursorLine(Starts(), cursor_)));
        return;
    }
    RowSettings settings;
    settings.wrappingWidth = NoLimitOr(R(var::wrapping_width));
    settings.maxLines = CountLimit(R(var::max_lines));
    settings.hAlign = R(var::h_align);
    Rows rows;
    rows.deltaPosition1 = R(var::delta_position_1);
    const size_t before = text_.size();
    Layout_Rows(text_, cursor_, settings, measure_, rows);
    if (text_.size() != before) textChanged_ = true;
    SetValue(self_, var::text_draw, Chars_ToUtf8(rows.textDraw).c_str());
    const RValue list = Get(self_, var::new_line_list);
    Call(self_, nullptr, b_ds_list_clear, {list});
    for (int64_t start : rows.starts) Call(self_, nullptr, b_ds_list_add, {list, double(start)});
    rows_ = std::move(rows.starts);
    rowsRead_ = true;
    S(var::lines, double(rows_.size()) - 1);
    S(var::cursor_line, double(rows.cursorLine));
    S(var::delta_position_1, rows.deltaPosition1);
}

void Step::Measures()
{
    const Chars drawn = Chars_FromUtf8(Text(Get(self_, var::text_draw)));
    const double textWidth = Width(drawn), charHeight = R(var::char_height);
    S(var::text_width, textWidth);
    double textHeight, caretX, caretY, w;
    if (multiline_) {
        const double line = R(var::cursor_line), ls = R(var::line_separation);
        const int64_t first = RowStart(line), next = RowStart(line, 1);
        textHeight = ls * (R(var::lines) - 1) + charHeight;
        caretY = ls * line;
        w = Width(Chars_Copy(text_, first + 1, next - first));
        caretX = cursor_ < 0 ? w : Width(Chars_Copy(text_, first + 1, cursor_ - first - 1));
    } else {
        textHeight = charHeight;
        caretY = 0;
        caretX = Width(Chars_Copy(text_, 1, cursor_ - 1));
        w = textWidth;
    }
    S(var::text_height, textHeight);
    const double hAlign = R(var::h_align), vAlign = R(var::v_align);
    double offsetX = caretX, vAlignOffset = 0;
    if (hAlign == 1) offsetX -= Half(w);
    else if (hAlign == 2) offsetX -= w;
    if (vAlign == 1) vAlignOffset -= Half(textHeight);
    else if (vAlign == 2) vAlignOffset -= textHeight;
    double cursorX = offsetX, cursorY = caretY + vAlignOffset;
    S(var::v_align_offset, vAlignOffset);
    const double localX = R(var::local_scale_x), localY = R(var::local_scale_y);

    const double width = R(var::width), height = R(var::height), originX = R(var::origin_x), originY = R(var::origin_y);
    const double fit = R(var::fit_style);
    if (fit == 0) {
        auto clamp = [&](double v, double lo, double hi) { return CallReal(self_, nullptr, b_clamp, {v, lo, hi}); };
        auto clamp2 = [&](double v, double lo, double hi) { return Real(CallFn(self_, nullptr, &game::clamp2, {v, lo, hi})); };
        // The caret stays between the box's edges (its whole row, vertically) ...
        double ox = clamp(R(var::offset_x), -originX - cursorX, -originX + width - cursorX);
        double oy = clamp(R(var::offset_y), -originY - cursorY, -originY + height - cursorY - charHeight);
        // ... and the text keeps filling the box, which wins over the caret.
        if (hAlign == 0) ox = clamp2(ox, width - textWidth, 0);
        else if (hAlign == 2) ox = clamp2(ox, 0, textWidth - width);
        else ox = clamp2(ox, Half(width - textWidth), Half(textWidth - width));
        if (vAlign == 0) oy = clamp2(oy, height - textHeight, 0);
        else if (vAlign == 2) oy = clamp2(oy, 0, textHeight - height);
        else oy = clamp2(oy, Half(height - textHeight), Half(textHeight - height));
        S(var::offset_x, ox);
        S(var::offset_y, oy);
        cursorX += ox;
        cursorY += oy;
    } else {
        double sx = textWidth <= width ? 1 : width / textWidth;
        double sy = textHeight <= height ? 1 : height / textHeight;
        if (fit == 1) sx = sy = std::min(sx, sy);
        S(var::local_scale_x, sx);
        S(var::local_scale_y, sy);
        SetValue(self_, var::matrix_local, Call(self_, nullptr, b_matrix_build, {originX, originY, 0, 0, 0, 0, sx, sy, 1}));
        S(var::offset_x, 0);
        S(var::offset_y, 0);
    }
    S(var::cursor_offset_x, cursorX);
    S(var::cursor_offset_y, cursorY);

    // A new fit scale: the instance's scales and the caret's matrix follow it.
    const double sx = R(var::local_scale_x), sy = R(var::local_scale_y);
    if (sx != localX || sy != localY) {
        const double ix = R(var::global_scale_x) * sx, iy = R(var::global_scale_y) * sy;
        Set(self_, var::image_xscale, ix);
        Set(self_, var::image_yscale, iy);
        const RValue scale = Call(self_, nullptr, b_matrix_build, {0, 0, 0, 0, 0, 0, ix, iy, 1});
        const RValue placement = Call(self_, nullptr, b_matrix_build, {R(var::x), R(var::y), 0, 0, 0, R(var::image_angle), 1, 1, 1});
        SetValue(self_, var::matrix_cursor, Call(self_, nullptr, b_matrix_multiply, {scale, placement}));
    }
}

// ---- the selection ----

// The row of a selection end (0 in a single-line box): l - 1 for the first l with end <= rows[l].
double SelectionLine(const std::vector<int64_t>& rows, int64_t end)
{
    for (size_t l = 0; l < rows.size(); ++l)
        if (end <= rows[l]) return double(l) - 1;
    return double(rows.size()) - 2;
}

void Step::UpdateSelection()
{
    const bool held = Truthy(CallReal(self_, nullptr, b_mouse_check_button, {1})) &&
                      !Truthy(CallReal(self_, nullptr, b_mouse_check_button_pressed, {1}));
    const bool extend = (action_ == kActionCaret && (Shift() || held)) || explicitSelection_;
    double start = R(var::selection_start);
    if (!extend) {
        if (start != 0) {
            S(var::selection_start, 0);
            change_ = true;
        }
        return;
    }
    if (start == 0 || explicitSelection_) {
        if (!explicitSelection_) start = R(var::cursor_position_previous);
        if (multiline_) {
            if (start < 0) start = -start + 1;
            S(var::selection_start_line, SelectionLine(Starts(), Int64Of(start)));
        } else {
            S(var::selection_start_line, 0);
        }
    }
    double end = double(cursor_);
    if (multiline_) {
        if (end < 0) end = -end + 1;
        S(var::selection_end_line, SelectionLine(Starts(), Int64Of(end)));
    } else {
        S(var::selection_end_line, 0);
    }
    S(var::selection_end, end);
    if (start == end) {
        S(var::selection_start, 0);  // an empty selection is no selection
        return;
    }
    S(var::selection_start, start);
    const double startLine = R(var::selection_start_line), endLine = R(var::selection_end_line);
    const bool forward = start < end;
    S(var::selection_start_ordered, forward ? start : end);
    S(var::selection_end_ordered, forward ? end : start);
    S(var::selection_start_line_ordered, forward ? startLine : endLine);
    S(var::selection_end_line_ordered, forward ? endLine : startLine);
}

}  // namespace

void obj_input_text_step(CInstance* self, CInstance*)
{
    Step step(self);
    step.Run();
}

}  // namespace game
