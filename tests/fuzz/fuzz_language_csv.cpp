// Fuzz target for the language sheet's CSV reader: any bytes give rows of cells, never a read past
// the text; every row holds at least one cell, and the cells together never hold more bytes than
// the text (quotes, separators and dropped carriage returns only take bytes away).
#include <cstdint>
#include <string>

#include "game/import/LanguageCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const game::LanguageCsvRows rows = game::LanguageCsv_Parse(text);
    size_t bytes = 0;
    for (const auto& row : rows) {
        if (row.empty()) __builtin_trap();
        for (const std::string& cell : row) bytes += cell.size();
    }
    if (bytes > size) __builtin_trap();
    return 0;
}
