#include "runner/platform/Support.h"
#include "runner/platform/MemoryManager.h"
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

int Support_NextPowerOfTwo(int n)
{
    uint32_t v = uint32_t(n) - 1;   // 0 wraps to all ones and comes back as 0
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(v + 1);
}

char* Support_FilenamePath(const char* text, bool withSeparator)
{
    size_t keep = 0;
    if (text) {
        const char* slash = std::strrchr(text, '/');
        const char* back = std::strrchr(text, '\\');
        const char* last = slash > back ? slash : back;
        if (last) keep = size_t(last - text) + (withSeparator ? 1 : 0);
    }
    auto* out = static_cast<char*>(KZ_ALLOC(keep + 1));
    if (!out) return nullptr;
    if (keep) std::memcpy(out, text, keep);
    out[keep] = 0;
    return out;
}

char* String_WideToNarrow(const char16_t* wide)
{
    if (!wide) return nullptr;
    size_t n = 0;
    while (wide[n]) ++n;
    auto* out = static_cast<char*>(KZ_ALLOC(n + 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(wide[i] & 0xFF);
    out[n] = 0;
    return out;
}

// Works on a private copy split in place: line ends outside quotes become zero bytes, then each
// line is cut into cells, unquoting as it goes (the unquoted text is never longer than the source).
CSVShape Support_ParseCSV(const char* data, size_t size, Support_CSVCellFn cell, void* user)
{
    std::string text(data ? data : "", data ? size : 0);
    std::vector<size_t> starts;
    bool quoted = false;
    size_t lineStart = 0;
    size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n')) {
            starts.push_back(lineStart);
            text[i] = 0;
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') text[++i] = 0;
            lineStart = i + 1;
        }
    }
    if (lineStart < n) starts.push_back(lineStart);
    text.push_back(0);

    CSVShape shape{0, int(starts.size())};
    if (starts.empty()) return shape;
    // Lines end at the zero bytes put in above (or the end of the text): measure each by its end.
    auto lineEnd = [&](size_t row) {
        size_t end = row + 1 < starts.size() ? starts[row + 1] : n;
        while (end > starts[row] && text[end - 1] == 0) --end;
        return end;
    };
    shape.columns = 1;
    quoted = false;
    for (size_t i = starts[0], end = lineEnd(0); i < end; ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == ',' && !quoted) ++shape.columns;
    }
    std::string value;
    for (size_t row = 0; row < starts.size(); ++row) {
        size_t end = lineEnd(row);
        int column = 0;
        value.clear();
        quoted = false;
        for (size_t i = starts[row]; i <= end; ++i) {
            if (i == end || (!quoted && text[i] == ',')) {
                if (column < shape.columns && cell) cell(user, column, int(row), value.c_str());
                ++column;
                value.clear();
                continue;
            }
            char c = text[i];
            if (c == '"') {
                if (quoted && i + 1 < end && text[i + 1] == '"') {
                    value.push_back('"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
                continue;
            }
            value.push_back(c);
        }
    }
    return shape;
}
