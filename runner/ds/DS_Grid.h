// CDS_Grid: the container behind grid handles, a width x height array of values with whole-grid,
// rectangle, disk and grid-to-grid operations, statistics, searches, a row sort and a shuffle.
//
// Invariants: cells is null or holds width x height contiguous values (a grid with a width or
// height of 0 or less has no cells); cell (x, y) is element x + y * width. Rectangles are ordered
// and clamped to the grid, disks bounded by their box clamped to the grid; every region and disk
// operation visits x outer ascending, y inner ascending.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class DS_GCProxy;

// Cell operations of the set/add/multiply families.
enum DSGridOp : int32_t { eDSGrid_Set = 1, eDSGrid_Add = 2, eDSGrid_Multiply = 3 };

class CDS_Grid {
public:
    RValue* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    DS_GCProxy* proxy = nullptr;

    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int64_t CellCount() const { return (width > 0 && height > 0) ? int64_t(width) * height : 0; }
    // Signed tests: a grid resized to a negative width or height keeps that size and has no cells.
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    RValue* Cell(int32_t x, int32_t y) const { return &cells[int64_t(x) + int64_t(y) * width]; }

    // Releases every cell; a width or height of 0 or less leaves no cells (the sizes are kept);
    // else every cell becomes real 0. When the cells cannot be had (out of memory, reported by the
    // memory manager, or more than a 64-bit size can count) the grid is 0 x 0 and the result false.
    bool SetSize(int32_t width, int32_t height);
    // Keeps the cells inside both sizes, new cells real 0; out of memory leaves the grid unchanged.
    void Resize(int32_t width, int32_t height);
    // Becomes a copy of the source; a grid copied onto itself is left as it is.
    void Assign(const CDS_Grid* source);
    void Clear(const RValue* value);

    // Stores a copy in a cell (its old content released), with the proxy when needed.
    void StoreCell(RValue* cell, const RValue* value);
    void ApplyOp(int32_t op, RValue* cell, const RValue* value);
    // One cell; outside prints "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n".
    void ApplyCell(int32_t op, int32_t gridIndex, int32_t x, int32_t y, const RValue* value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void ApplyDisk(int32_t op, double cx, double cy, double r, const RValue* value);
    // Source rectangle (clamped to the source) onto this grid at (xpos, ypos); safe when source and
    // destination are the same grid and the rectangles overlap.
    void ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t xpos, int32_t ypos);

    // Statistics; out is left as the caller set it when no cell is visited (max and min).
    void GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* out, double cx, double cy, double r) const;
    void GetDiskMin(RValue* out, double cx, double cy, double r) const;
    // Every cell read as a number argument (a non-number reports the KZGR error).
    void GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Only unmarked real cells count.
    void GetDiskSum(RValue* out, double cx, double cy, double r) const;
    void GetDiskMean(RValue* out, double cx, double cy, double r) const;
    // Searches: real 1/0 (exists), the first cell's x or y (-1 when absent).
    void ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueDiskExists(RValue* out, double cx, double cy, double r, const RValue* value) const;
    void ValueDiskX(RValue* out, double cx, double cy, double r, const RValue* value) const;
    void ValueDiskY(RValue* out, double cx, double cy, double r, const RValue* value) const;

    // Rows reordered by the cells of a column (direction +1 ascending, -1 descending); a column
    // outside the grid changes nothing.
    void Sort(int32_t column, int32_t direction);
    // width x height x 8 swaps of two cells drawn from the runner's seeded generator.
    void Shuffle();

    // Text form (DS_Text.cpp).
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    // The clamped rectangle; false when it holds no cell.
    bool ClampRegion(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;

private:
    void ReleaseCells();
};
