// The language sheet's CSV reader: rows of cells from the downloaded text, read one UTF-8 code
// point at a time. A double quote anywhere in a cell starts quoted mode (and is not kept); inside
// it, two double quotes are one double quote and any other quote ends the mode; commas end cells
// and line feeds end rows outside quotes; a carriage return outside quotes is dropped. Cells are
// not trimmed. A text ending with a line feed gives no empty last row; an empty line gives a row of
// one empty cell. Plain C++ with no runtime in it, so the fuzz target reads sheets with it alone.
#pragma once
#include <string>
#include <vector>

namespace game {

using LanguageCsvRows = std::vector<std::vector<std::string>>;
LanguageCsvRows LanguageCsv_Parse(const std::string& text);

}  // namespace game
