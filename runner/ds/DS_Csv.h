// CSV text loaded into a ds_grid (the load_csv built-in), and the one-cell text store it uses.
#pragma once
#include <cstddef>
#include <cstdint>

class CDS_Grid;

// Reads the file (the save area first, then the game's own files), splits it as CSV (see
// Support_ParseCSV) and returns the index of a new grid of columns x lines holding every cell as a
// string; -1 when the file cannot be read.
int32_t Support_LoadCSVGrid(const char* fileName);
// The same over text already in memory.
int32_t Support_LoadCSVGridFromText(const char* text, size_t size);
// Stores a copy of text as a string in a cell; nothing for a missing grid or text, or a cell
// outside the grid.
void Support_GridSetCellText(CDS_Grid* grid, int32_t column, int32_t row, const char* text);
