// Motion-planning grids: a rectangle of the room cut into equal cells, each free (0) or blocked
// (-1), and a breadth-first search that finds a path of cell centres between two points.
//
// Grids live in a table indexed by grid id; a new grid takes the first empty slot. A search labels
// the cells it reaches with their distance (start 1) in the grid's own cell array and sets every
// positive cell back to 0 before it returns, so between calls cells hold only 0 and -1.
// Main thread only: the search queue is shared and searches never nest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CPath;

class CGrid {
public:
    virtual ~CGrid() {}
    int32_t left = 0, top = 0;
    int32_t cellWidth = 1, cellHeight = 1;
    int32_t h = 0, v = 0;
    std::vector<int32_t> cells;  // column by column: cell (x, y) is element y + x * v
    int32_t total = 0;

    int32_t& At(int x, int y) { return cells[(size_t)y + (size_t)x * (size_t)v]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < h && y < v; }
};

// What the grid needs of an instance: its bounding box, whether only its precise shape may block
// cells (no mask of its own and a rotated-rectangle sprite), and its precise rectangle test.
class IMPGridShape {
public:
    virtual ~IMPGridShape() {}
    virtual void GetBoundingBox(float* left, float* top, float* right, float* bottom) = 0;
    virtual bool OnlyPreciseBlocks() = 0;
    virtual bool PreciseRectangle(float x1, float y1, float x2, float y2) = 0;
};

// Creates a grid with every cell free. -1 when the sizes are unusable: a cell size below 1, a
// negative count, or more cells than memory can index (h x v is computed without overflow).
int MPGrid_Create(int left, int top, int h, int v, int cellWidth, int cellHeight);
void MPGrid_Destroy(int id);
void MPGrid_DestroyAll();
// The number of grids; the last used id (-1 when none) and the table size through the out pointers.
int MPGrid_CountUsed(int* lastId, int* tableSize);
CGrid* MPGrid_Get(int id);
void MPGrid_ClearAll(int id);
void MPGrid_SetCell(int id, int x, int y);
void MPGrid_ClearCell(int id, int x, int y);
int MPGrid_GetCell(int id, int x, int y);
void MPGrid_SetRectangle(int id, int x1, int y1, int x2, int y2);
void MPGrid_ClearRectangle(int id, int x1, int y1, int x2, int y2);
void MPGrid_AddInstance(int id, IMPGridShape& shape, bool precise);
// Fills `path` from (xs, ys) through the centres of the cells between to (xg, yg). False, leaving
// the path untouched, when a point lies outside the grid or in a blocked cell, or when no route
// exists.
bool MPGrid_FindPath(int id, CPath* path, int xs, int ys, int xg, int yg, bool diagonals);
