// Fuzz target for the text box's text handling: any bytes (typed, pasted or set from outside) turn
// into characters and back unchanged, and any text with any wrapping width, row limit, alignment
// and caret is laid out in finite time into rows that describe it: the row list starts at 0, rises,
// ends one past the text, and the drawn text is the text with a newline at each row end that is no
// newline of its own; a limit of n rows (0 counting as 1) holds.
//
// Input: four bytes of settings (wrapping width, row limit, alignment and measure, caret), then the
// text.
#include <cstdint>
#include <string>
#include <vector>

#include "game/input/TextLayout.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_textbox_layout {

namespace {

namespace tb = game::textbox;

// Advances from the character's code; with `extra` a text measures wider than its characters add
// up to (a font whose widths do not add up).
class FuzzMeasure : public tb::Measure {
public:
    double Advance(char32_t c) override { return double(c % 23); }
    double Width(const char32_t* s, size_t n) override { return tb::Measure::Width(s, n) + extra; }
    bool Exceeds(const char32_t* s, size_t n, double limit) override { return Width(s, n) > limit; }
    double extra = 0;
};

void MakeSeeds(const std::string& folder)
{
    const std::string texts[] = {std::string("\x3C\x02\x00\xFF", 4) + "Ol\xC3\xA1, mundo! uma linha\nduas linhas  e mais",
                                 std::string("\x05\x00\x02\x03", 4) + "abcdefghij klmnop\n\n q",
                                 std::string("\xFF\x01\x11\x00", 4) + "sem quebra de linha alguma\r\nfim"};
    int n = 0;
    for (const std::string& t : texts) fuzzseeds::Write(folder + "/seed" + std::to_string(n++), std::vector<uint8_t>(t.begin(), t.end()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "textbox_layout", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));  // runtime strings end at a NUL
    tb::Chars text = tb::Chars_FromUtf8(bytes.c_str());
    if (tb::Chars_ToUtf8(text) != bytes) __builtin_trap();

    FuzzMeasure measure;
    tb::RowSettings settings;
    settings.wrappingWidth = data[0] == 0xFF ? -1 : double(data[0]);
    settings.maxLines = data[1] == 0xFF ? -1 : double(data[1] % 8);
    settings.hAlign = data[2] % 3;
    measure.extra = (data[2] & 0x10) ? 7 : 0;
    int64_t cursor = int64_t(data[3] % (text.size() + 1)) + 1;
    tb::Rows rows;
    tb::Layout_Rows(text, cursor, settings, measure, rows);

    const std::vector<int64_t>& s = rows.starts;
    const int64_t n = int64_t(text.size());
    if (s.size() < 2 || s.front() != 0 || s.back() != n + 1) __builtin_trap();
    tb::Chars drawn;
    for (size_t r = 0; r + 1 < s.size(); ++r) {
        if (s[r + 1] <= s[r]) __builtin_trap();
        const int64_t to = s[r + 1] < n ? s[r + 1] : n;
        drawn.append(text, size_t(s[r]), size_t(to - s[r]));
        if (r + 2 < s.size() && text[size_t(to - 1)] != U'\n') drawn.push_back(U'\n');
    }
    if (drawn != rows.textDraw) __builtin_trap();
    const double limit = settings.maxLines == 0 ? 1 : settings.maxLines;
    if (limit != -1 && double(rows.Lines()) > limit) __builtin_trap();
    if (rows.cursorLine < 0 || rows.cursorLine >= rows.Lines()) __builtin_trap();
    return 0;
}

}  // namespace fuzz_textbox_layout
