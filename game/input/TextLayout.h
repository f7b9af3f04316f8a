// The text box's text as characters, the script runtime's string editing on it, and the layout of a
// multi-line box's rows: breaks at newlines and, with a wrapping width, at spaces or between
// characters, then text removed in front of the caret until the row limit holds.
//
// Positions are the script runtime's: 1-based character indices, a caret p stands in front of
// character p and length + 1 is the end of the text. A row list holds, for each row i, the number of
// characters in front of it; its last entry is length + 1, so row i covers the characters
// rows[i] + 1 to rows[i + 1] (a row ended by a newline holds that newline last).
//
// Nothing here reaches the runner: widths come from a Measure, which the box fills from the
// runtime's string_width and the tests from a table of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace game::textbox {

using Chars = std::u32string;

// UTF-8 text to characters and back; a malformed byte stands for itself, as the runtime reads it,
// and so does the lead of a sequence that is not the shortest form of a character, a surrogate or
// past U+10FFFF: any bytes come back unchanged.
Chars Chars_FromUtf8(const char* text);
std::string Chars_ToUtf8(const char32_t* s, size_t n);
inline std::string Chars_ToUtf8(const Chars& s) { return Chars_ToUtf8(s.data(), s.size()); }

// string_char_at: character p, 0 past the end (the empty string), the first one for any p below 1.
char32_t Chars_At(const Chars& text, int64_t p);
// string_copy(text, index, count): index below 1 counts as 1, a count below 0 as 0.
Chars Chars_Copy(const Chars& text, int64_t index, int64_t count);
// string_delete(text, index, count): index below 1 counts from the end of the text; a negative count
// removes characters in front of the index.
Chars Chars_Delete(const Chars& text, int64_t index, int64_t count);
// string_insert(sub, text, index): in front of character index (below 1: at the start; past the end:
// appended).
Chars Chars_Insert(const Chars& sub, const Chars& text, int64_t index);
// string_replace_all(text, c, "").
Chars Chars_Remove(const Chars& text, char32_t c);

// Widths of texts in the box's font. A text of several lines (newline or carriage return) measures
// as its widest line.
class Measure {
public:
    virtual ~Measure() = default;
    // The width of one character.
    virtual double Advance(char32_t c) = 0;
    // The width of n characters from s; by default the widest line's sum of advances (the runtime's
    // string_width adds advances, so this is its answer).
    virtual double Width(const char32_t* s, size_t n);
    // Width(s, n) > limit, stopping as soon as a line's sum passes the limit.
    virtual bool Exceeds(const char32_t* s, size_t n, double limit);
    double Width(const Chars& s) { return Width(s.data(), s.size()); }
};

// Advances remembered per character, each asked once of `measureOne`.
class CachedMeasure : public Measure {
public:
    explicit CachedMeasure(double (*measureOne)(char32_t c, void* context), void* context)
        : measureOne_(measureOne), context_(context)
    {
    }
    double Advance(char32_t c) override;

private:
    double (*measureOne_)(char32_t, void*);
    void* context_;
    double ascii_[128] = {};
    bool asciiKnown_[128] = {};
    std::unordered_map<char32_t, double> other_;
};

struct RowSettings {
    double wrappingWidth = -1;  // -1: rows break at newlines only
    double maxLines = -1;       // -1: no limit
    double hAlign = 0;          // 2 (right) moves the breaking space to the next row
};

struct Rows {
    Chars textDraw;             // the text with a newline at every wrap point
    std::vector<int64_t> starts;  // the row list (see the top of this file)
    int64_t cursorLine = 0;
    double deltaPosition1 = 0;  // the last space search of the wrap pass (0 when it found none)
    int64_t Lines() const { return int64_t(starts.size()) - 1; }
};

// The rows of `text` (step 1 to 4 of the layout), then the row limit: while there are more rows than
// allowed, text in front of the caret is removed and the rows are built again (when the surplus
// rows all lie after the caret, they are cut from the end instead). `cursor` may be an
// end-of-row caret (negative); its row is found from its absolute value. `deltaPosition1` enters with
// the box's value, which a text that never searches for a space keeps.
void Layout_Rows(Chars& text, int64_t& cursor, const RowSettings& settings, Measure& measure, Rows& rows);

// The row of a caret: l - 1 for the first l from 1 with |cursor| <= starts[l] (the last row when
// none is).
int64_t Layout_CursorLine(const std::vector<int64_t>& starts, int64_t cursor);

}  // namespace game::textbox
