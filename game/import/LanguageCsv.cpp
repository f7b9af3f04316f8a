// The language sheet's CSV reader (see LanguageCsv.h).
#include "game/import/LanguageCsv.h"

namespace game {

namespace {

// The length of the UTF-8 code point starting at text[i]: its lead byte's count, cut at the text's
// end; a stray continuation or invalid byte is one character of its own.
size_t CodePointLength(const std::string& text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (c >= 0xF0 && c < 0xF8) n = 4;
    else if (c >= 0xE0) n = c < 0xF8 ? 3 : 1;
    else if (c >= 0xC0) n = 2;
    if (i + n > text.size()) n = text.size() - i;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return k;
    return n;
}

}  // namespace

LanguageCsvRows LanguageCsv_Parse(const std::string& text)
{
    LanguageCsvRows rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CodePointLength(text, i);
        const char c = n == 1 ? text[i] : '\0';
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                i += 2;
                continue;
            }
            if (c == '"') quoted = false;
            else cell.append(text, i, n);
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            cell.append(text, i, n);
        }
        i += n;
    }
    if (!cell.empty() || !row.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace game
