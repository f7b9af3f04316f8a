// Small helpers used across the runner.
#pragma once
#include <cstddef>

// The smallest power of two >= n; 0 gives 0.
int Support_NextPowerOfTwo(int n);
// The runner only runs on little-endian machines.
inline bool Support_IsBigEndian() { return false; }
// A new text (memory manager) holding text up to its last '\\' or '/', with that separator when
// withSeparator is set; the empty text when there is no separator or the part would be empty.
char* Support_FilenamePath(const char* text, bool withSeparator);
// A new text made of the low byte of each 16-bit unit; null for null.
char* String_WideToNarrow(const char16_t* wide);

// Splits CSV text into lines and cells. A line ends at '\r', '\n' or "\r\n" (once) outside double
// quotes; a last line without a line end counts too. The column count is the number of commas
// outside quotes in the first line plus 1. In a cell a double quote outside quotes opens a quoted
// part and is dropped; inside one, two double quotes give one and a single one closes it. Cells
// beyond the column count are dropped. cell() receives each cell's text (zero-terminated).
struct CSVShape {
    int columns;
    int rows;
};
using Support_CSVCellFn = void (*)(void* user, int column, int row, const char* text);
CSVShape Support_ParseCSV(const char* data, size_t size, Support_CSVCellFn cell, void* user);
