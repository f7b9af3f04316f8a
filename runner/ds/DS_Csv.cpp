// CSV into a grid (see DS_Csv.h).
#include "runner/ds/DS_Csv.h"

#include "runner/ds/DS.h"
#include "runner/ds/DS_Grid.h"
#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Support.h"
#include "runner/value/RValue.h"

void Support_GridSetCellText(CDS_Grid* grid, int32_t column, int32_t row, const char* text)
{
    if (!grid || !text || !grid->cells || !grid->Inside(column, row)) return;
    RValue v;
    RValue_SetString(&v, text);
    grid->StoreCell(grid->Cell(column, row), &v);
}

// The text is split twice: once for its shape (the grid's size), once to fill the cells.
int32_t Support_LoadCSVGridFromText(const char* text, size_t size)
{
    const CSVShape shape = Support_ParseCSV(text, size, nullptr, nullptr);
    RValue handle;
    DS_GridCreate(&handle, shape.columns, shape.rows);
    const int32_t index = int32_t(uint32_t(handle.v64));
    CDS_Grid* grid = g_DSGrids.Get(index);
    if (!grid) return -1;
    // A shape whose cells cannot be had (the memory manager has reported it) is no grid of the
    // text: the empty grid made in its place goes again and the load gives -1.
    if (shape.columns > 0 && shape.rows > 0 && !grid->cells) {
        delete grid;
        g_DSGrids.Release(index);
        return -1;
    }
    Support_ParseCSV(text, size, [](void* user, int column, int row, const char* cell) {
        Support_GridSetCellText(static_cast<CDS_Grid*>(user), column, row, cell);
    }, grid);
    return index;
}

int32_t Support_LoadCSVGrid(const char* fileName)
{
    if (!fileName) return -1;
    // The save area first: a sheet the game wrote there comes before the one it shipped with.
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromSaveArea(fileName, &size);
    if (!bytes) bytes = File_LoadFromBundle(fileName, &size);
    if (!bytes) return -1;
    const int32_t index = Support_LoadCSVGridFromText(reinterpret_cast<const char*>(bytes), size_t(size));
    KZ_FREE(bytes);
    return index;
}
