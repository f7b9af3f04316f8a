#include "game/input/TextLayout.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/Contract.h"

namespace game::textbox {
namespace {

// A byte of a malformed sequence is kept as itself, in a range no valid character uses, so that
// the text's bytes come back unchanged.
constexpr char32_t kRawByte = 0xDC00;

bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

// Clamps a 1-based position into the 0-based offset range [0, n].
size_t Offset(int64_t position, size_t n)
{
    if (position <= 1) return 0;
    return size_t(std::min<int64_t>(position - 1, int64_t(n)));
}

}  // namespace

Chars Chars_FromUtf8(const char* text)
{
    Chars out;
    if (!text) return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        const unsigned char b = *s;
        if (b < 0x80) {
            out.push_back(b);
            ++s;
            continue;
        }
        const int extra = b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 0;
        char32_t c = b & (0x3F >> extra);
        // The second byte's range for the leads whose sequences may be too long for their value, a
        // surrogate or past U+10FFFF: such a sequence would come back as other bytes (a surrogate of
        // the raw-byte range as one byte), so its lead stands for itself.
        const unsigned char second = s[1];
        bool ok = extra > 0 && !(b == 0xE0 && second < 0xA0) && !(b == 0xED && second >= 0xA0) &&
                  !(b == 0xF0 && second < 0x90) && !(b == 0xF4 && second >= 0x90);
        for (int i = 1; ok && i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (s[i] & 0x3F);
        }
        if (ok) {
            out.push_back(c);
            s += 1 + extra;
        } else {
            out.push_back(kRawByte + b);
            ++s;
        }
    }
    return out;
}

std::string Chars_ToUtf8(const char32_t* s, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c < 0x80) out.push_back(char(c));
        else if (c >= kRawByte + 0x80 && c <= kRawByte + 0xFF) out.push_back(char(c - kRawByte));
        else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000) out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}

char32_t Chars_At(const Chars& text, int64_t p)
{
    if (text.empty()) return 0;
    if (p < 1) return text[0];
    return p <= int64_t(text.size()) ? text[size_t(p - 1)] : 0;
}

Chars Chars_Copy(const Chars& text, int64_t index, int64_t count)
{
    const size_t from = Offset(index, text.size());
    return text.substr(from, count > 0 ? size_t(count) : 0);
}

Chars Chars_Delete(const Chars& text, int64_t index, int64_t count)
{
    const int64_t n = int64_t(text.size());
    if (n == 0) return text;
    if (index > 0) --index;
    const int64_t start = index >= 0 ? std::min(index, n - 1) : std::max(index + n, int64_t(0));
    int64_t first, removed;
    if (count >= 0) {
        first = start;
        removed = std::min(count, n - start);
    } else {
        removed = std::min(-count, start + 1);
        first = start - removed + 1;
    }
    Chars out = text;
    out.erase(size_t(first), size_t(removed));
    return out;
}

Chars Chars_Insert(const Chars& sub, const Chars& text, int64_t index)
{
    Chars out = text;
    out.insert(Offset(index, text.size()), sub);
    return out;
}

Chars Chars_Remove(const Chars& text, char32_t c)
{
    Chars out;
    out.reserve(text.size());
    for (char32_t x : text)
        if (x != c) out.push_back(x);
    return out;
}

// ---- widths ----

double Measure::Width(const char32_t* s, size_t n)
{
    double widest = 0, line = 0;
    for (size_t i = 0; i < n; ++i) {
        if (IsLineBreak(s[i])) {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += Advance(s[i]);
        }
    }
    return std::max(widest, line);
}

// Widths are compared with the limit as scripts compare: a row wider by no more than the epsilon fits.
bool Measure::Exceeds(const char32_t* s, size_t n, double limit)
{
    double line = 0;
    for (size_t i = 0; i < n; ++i) {
        if (IsLineBreak(s[i])) line = 0;
        else if (Greater(line += Advance(s[i]), limit)) return true;
    }
    return Greater(line, limit);
}

double CachedMeasure::Advance(char32_t c)
{
    if (c < 128) {
        if (!asciiKnown_[c]) {
            ascii_[c] = measureOne_(c, context_);
            asciiKnown_[c] = true;
        }
        return ascii_[c];
    }
    auto it = other_.find(c);
    if (it == other_.end()) it = other_.emplace(c, measureOne_(c, context_)).first;
    return it->second;
}

// ---- rows ----

namespace {

// One pass of the row building over the current text (steps 1 to 3 of the layout). The wrap
// newlines are noted as break points (characters of `text` in front of them) and put into the
// drawn text at the end, which is what inserting each at t + o + k does.
void BuildRows(const Chars& text, const RowSettings& settings, Measure& measure, Rows& rows)
{
    const int64_t L = int64_t(text.size());
    const double W = settings.wrappingWidth;
    const bool wrap = W != -1;
    const bool right = settings.hAlign == 2;
    std::vector<int64_t> breaks;
    rows.starts.clear();
    rows.starts.push_back(0);
    int64_t t = 0;
    while (t <= L) {
        // o: the place of the next newline counted from t + 1, or one past the end of the text.
        int64_t o = L + 1 - t;
        for (int64_t i = t; i < L; ++i)
            if (text[size_t(i)] == U'\n') {
                o = i - t + 1;
                break;
            }
        if (wrap) {
            // p: the row candidate without its newline, the characters t + 1 to t + o - 1.
            const char32_t* p = text.data() + t;
            const int64_t plen = o - 1;
            if (measure.Exceeds(p, size_t(plen), W)) {
                int64_t m = 0;
                // Break at the last space in front of which the text fits.
                for (;;) {
                    int64_t found = 0;
                    for (int64_t i = m; i < plen; ++i)
                        if (p[i] == U' ') {
                            found = i - m + 1;
                            break;
                        }
                    rows.deltaPosition1 = double(found);
                    if (found == 0 || Greater(measure.Width(p, size_t(m + found - 1)), W)) break;
                    m += found;
                }
                if (right && m == 1 && p[0] == U' ') m = 0;
                // No usable space: break between characters, after the last one that fits. The
                // single widths add up past the limit before the paragraph ends; should a font's
                // widths not add up that way, the paragraph end stops the search and the row
                // stays whole.
                bool whole = false;
                if (m == 0) {
                    double acc = 0;
                    for (;;) {
                        if (m == plen) {
                            whole = true;
                            break;
                        }
                        ++m;
                        acc += measure.Advance(p[m - 1]);
                        if (Greater(acc, W)) {
                            --m;
                            break;
                        }
                    }
                }
                if (!whole) {
                    if (m == 0 && o != 2) m = 1;  // a row holds at least one character
                    if (m != 0) {
                        o = right && p[m - 1] == U' ' && m != 1 ? m - 1 : m;
                        breaks.push_back(t + o);
                    }
                }
            }
        }
        t += o;
        rows.starts.push_back(t);
    }
    rows.textDraw.clear();
    rows.textDraw.reserve(text.size() + breaks.size());
    size_t from = 0;
    for (int64_t b : breaks) {
        rows.textDraw.append(text, from, size_t(b) - from);
        rows.textDraw.push_back(U'\n');
        from = size_t(b);
    }
    rows.textDraw.append(text, from, Chars::npos);
}

}  // namespace

int64_t Layout_CursorLine(const std::vector<int64_t>& starts, int64_t cursor)
{
    const int64_t c = std::llabs(cursor);
    for (size_t l = 1; l < starts.size(); ++l)
        if (c <= starts[l]) return int64_t(l) - 1;
    return std::max<int64_t>(int64_t(starts.size()) - 2, 0);
}

void Layout_Rows(Chars& text, int64_t& cursor, const RowSettings& settings, Measure& measure, Rows& rows)
{
    // A box always has one row, so a limit below 1 (0, a fraction, a negative other than the -1 of
    // no limit, or no number at all) could never be met: it counts as 1.
    const double limit = settings.maxLines == -1 || settings.maxLines >= 1 ? settings.maxLines : 1;
    for (;;) {
        BuildRows(text, settings, measure, rows);
        const int64_t lines = rows.Lines();
        rows.cursorLine = Layout_CursorLine(rows.starts, cursor);
        if (limit == -1 || double(lines) <= limit) return;
        // Cut back in front of the caret: every row beyond the limit, with the newline in front of
        // them, or the one character that opened a row too many. Each pass removes at least one
        // character, so the loop ends.
        const int64_t max = int64_t(limit);
        if (lines > max + 1) {
            const int64_t i = rows.cursorLine + max + 2 - lines;
            if (i >= 1 && cursor > 0) {
                const int64_t q = rows.starts[size_t(i)];
                text = Chars_Delete(text, q, cursor - q);
                cursor = q;
                continue;
            }
        } else if (cursor > 1) {
            cursor -= 1;
            text = Chars_Delete(text, cursor, 1);
            continue;
        }
        // The surplus rows lie after the caret (it stands on an early row, or at the very start),
        // where there is nothing in front of it to give: they go from the end instead, with the
        // newline that ended the last row kept. The caret stays, within the text.
        // A row that the wrapping of the kept text opens at its very end (after an overflowing
        // space) costs the text's last character, so each pass still removes one.
        int64_t keep = rows.starts[size_t(max)];
        if (keep >= 1 && text[size_t(keep - 1)] == U'\n') --keep;
        keep = std::min<int64_t>(keep, int64_t(text.size()) - 1);
        text.resize(size_t(keep));
        cursor = std::clamp<int64_t>(cursor, 1, keep + 1);
    }
}

}  // namespace game::textbox
