// Motion-planning grids: table, cell edits and the breadth-first path search.
#include "runner/motion/Motion_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runner/datafile/Options.h"
#include "runner/path/Path.h"

namespace {

// A grid's id is its index here. The table owns the grids, and a null entry marks a destroyed one
// whose id may be handed out again.
std::vector<CGrid*> g_grids;

// The shared search queue: cell indices, reused between searches (it only grows).
std::vector<int32_t> g_queue;

// Cell counts beyond this are refused: the cell array is indexed with 32-bit values elsewhere and a
// product that overflows would make a tiny array for a huge grid.
constexpr int64_t kMaxCells = (int64_t)1 << 28;

// Takes room coordinates, corners in either order, both ends included. With left 0 and cellWidth
// 32, x1 = 70 and x2 = 10 give columns 0 to 2. The subtraction is done in 64 bits so that extreme
// coordinates cannot overflow.
void FillRectangle(int id, int x1, int y1, int x2, int y2, int32_t value) {
    CGrid* g = MPGrid_Get(id);
    if (!g) return;
    int64_t c0 = ((int64_t)std::min(x1, x2) - g->left) / g->cellWidth;
    int64_t c1 = ((int64_t)std::max(x1, x2) - g->left) / g->cellWidth;
    int64_t r0 = ((int64_t)std::min(y1, y2) - g->top) / g->cellHeight;
    int64_t r1 = ((int64_t)std::max(y1, y2) - g->top) / g->cellHeight;
    // At does no bounds check, so the ranges are clipped to the grid first. A rectangle wholly
    // past the right or bottom edge ends up with its first index above its last, and the loops do
    // nothing.
    if (c0 < 0) c0 = 0;
    if (r0 < 0) r0 = 0;
    if (c1 > g->h - 1) c1 = g->h - 1;
    if (r1 > g->v - 1) r1 = g->v - 1;
    for (int64_t x = c0; x <= c1; ++x)
        for (int64_t y = r0; y <= r1; ++y) g->At((int)x, (int)y) = value;
}

}  // namespace

int MPGrid_Create(int left, int top, int h, int v, int cellWidth, int cellHeight) {
    // Other methods divide by the cell sizes, so these must be at least 1. Zero columns or rows
    // are accepted and give a grid in which no cell is Inside.
    if (cellWidth < 1 || cellHeight < 1 || h < 0 || v < 0) return -1;
    // Widened before multiplying: 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and pass
    // the limit.
    int64_t total = (int64_t)h * (int64_t)v;
    if (total > kMaxCells) return -1;
    CGrid* g = new CGrid();
    g->left = left;
    g->top = top;
    g->cellWidth = cellWidth;
    g->cellHeight = cellHeight;
    g->h = h;
    g->v = v;
    g->total = (int32_t)total;
    g->cells.assign((size_t)total, 0);
    for (size_t i = 0; i < g_grids.size(); ++i)
        if (!g_grids[i]) {
            g_grids[i] = g;
            return (int)i;
        }
    g_grids.push_back(g);
    return (int)g_grids.size() - 1;
}

void MPGrid_Destroy(int id) {
    // Covers ids out of range and slots already emptied, so destroying twice does nothing.
    if (!MPGrid_Get(id)) return;
    delete g_grids[(size_t)id];
    // The slot stays in the table, because erasing it would shift the ids of all later grids.
    g_grids[(size_t)id] = nullptr;
}

void MPGrid_DestroyAll() {
    for (CGrid* g : g_grids) delete g;
    // Ids start again at 0 after this, so pointers and ids obtained before it must not be used any
    // more.
    g_grids.clear();
    g_grids.shrink_to_fit();
    g_queue.clear();
    g_queue.shrink_to_fit();
}

// Empty slots count toward the table size but not toward the result. Either out pointer may be
// null.
int MPGrid_CountUsed(int* lastId, int* tableSize) {
    int used = 0, last = -1;
    for (size_t i = 0; i < g_grids.size(); ++i)
        if (g_grids[i]) {
            ++used;
            last = (int)i;
        }
    if (lastId) *lastId = last;
    if (tableSize) *tableSize = (int)g_grids.size();
    return used;
}

// Null for an id out of range and for an emptied slot. The table keeps ownership, and the pointer
// dies with the grid.
CGrid* MPGrid_Get(int id) {
    if (id < 0 || (size_t)id >= g_grids.size()) return nullptr;
    return g_grids[(size_t)id];
}

void MPGrid_ClearAll(int id) {
    if (CGrid* g = MPGrid_Get(id)) std::fill(g->cells.begin(), g->cells.end(), 0);
}

// x and y are column and row numbers here, not room coordinates as in the rectangle calls. Cells
// outside the grid are ignored.
void MPGrid_SetCell(int id, int x, int y) {
    CGrid* g = MPGrid_Get(id);
    if (g && g->Inside(x, y)) g->At(x, y) = -1;
}

void MPGrid_ClearCell(int id, int x, int y) {
    CGrid* g = MPGrid_Get(id);
    if (g && g->Inside(x, y)) g->At(x, y) = 0;
}

// A missing grid or a cell outside it reads as -1, the same as a blocked cell, so callers see
// everything beyond the edge as a wall.
int MPGrid_GetCell(int id, int x, int y) {
    CGrid* g = MPGrid_Get(id);
    if (!g || !g->Inside(x, y)) return -1;
    return g->At(x, y);
}

void MPGrid_SetRectangle(int id, int x1, int y1, int x2, int y2) { FillRectangle(id, x1, y1, x2, y2, -1); }
void MPGrid_ClearRectangle(int id, int x1, int y1, int x2, int y2) { FillRectangle(id, x1, y1, x2, y2, 0); }

// Blocks the cells under the instance's box. The margin e keeps a real-valued box that ends exactly
// on a cell edge from reaching into the next cell; integer boxes already have inclusive edges.
void MPGrid_AddInstance(int id, IMPGridShape& shape, bool precise) {
    CGrid* g = MPGrid_Get(id);
    if (!g) return;
    // With left 0 and cellWidth 32, a right edge of 64.0 would give column 2; less the margin it
    // is 63.9999 and gives column 1.
    float e = Options_Get().inclusiveBoxes ? 0.0f : 0.0001f;
    float bl, bt, br, bb;
    shape.GetBoundingBox(&bl, &bt, &br, &bb);
    // Converting a NaN or an out-of-range float to an integer is undefined, so NaN becomes 0 and
    // huge values are capped before the cast.
    auto trunc = [](float f) -> int64_t {
        if (!(f == f)) return 0;
        if (f > 2e9f) return 2000000000;
        if (f < -2e9f) return -2000000000;
        return (int64_t)f;
    };
    int64_t c0 = std::max<int64_t>(0, trunc((e + bl - (float)g->left) / (float)g->cellWidth));
    int64_t c1 = std::min<int64_t>(trunc((br - e - (float)g->left) / (float)g->cellWidth), g->h - 1);
    int64_t r0 = std::max<int64_t>(0, trunc((e + bt - (float)g->top) / (float)g->cellHeight));
    int64_t r1 = std::min<int64_t>(trunc((bb - e - (float)g->top) / (float)g->cellHeight), g->v - 1);
    bool onlyPrecise = precise || shape.OnlyPreciseBlocks();
    for (int64_t x = c0; x <= c1; ++x)
        for (int64_t y = r0; y <= r1; ++y) {
            int32_t& cell = g->At((int)x, (int)y);
            if (!onlyPrecise) {
                cell = -1;
                continue;
            }
            // This method only ever blocks cells, so one that is already blocked needs no precise
            // test.
            if (cell == -1) continue;
            // The cell's own rectangle in room coordinates, with inclusive far edges: column 2 of
            // width 32 and left 0 spans 64 to 95.
            float x1 = (float)(g->left + x * g->cellWidth), y1 = (float)(g->top + y * g->cellHeight);
            float x2 = (float)(g->left + (x + 1) * g->cellWidth - 1);
            float y2 = (float)(g->top + (y + 1) * g->cellHeight - 1);
            if (shape.PreciseRectangle(x1, y1, x2, y2)) cell = -1;
        }
}

// Breadth-first search from the start cell, labelling reached cells with their distance, then a
// walk back from the goal along decreasing labels. Neighbour order decides ties: left, right, up,
// down, then the diagonals, which never cut the corner of a blocked cell.
bool MPGrid_FindPath(int id, CPath* path, int xs, int ys, int xg, int yg, bool diagonals) {
    CGrid* g = MPGrid_Get(id);
    if (!g || !path) return false;
    int64_t cx = ((int64_t)xs - g->left) / g->cellWidth, cy = ((int64_t)ys - g->top) / g->cellHeight;
    int64_t gx = ((int64_t)xg - g->left) / g->cellWidth, gy = ((int64_t)yg - g->top) / g->cellHeight;
    if (cx < 0 || cy < 0 || cx >= g->h || cy >= g->v) return false;
    if (gx < 0 || gy < 0 || gx >= g->h || gy >= g->v) return false;
    // Must follow the range checks above, since At indexes directly. Start and goal may share a
    // cell.
    if (g->At((int)cx, (int)cy) != 0 || g->At((int)gx, (int)gy) != 0) return false;

    const int H = g->h, V = g->v;
    int32_t* c = g->cells.data();
    auto idx = [V](int x, int y) { return y + x * V; };
    // Free means neither blocked nor labelled yet, so the same test also keeps the search from
    // visiting a cell twice.
    auto freeCell = [&](int x, int y) { return x >= 0 && y >= 0 && x < H && y < V && c[idx(x, y)] == 0; };

    // Sized once up front, because the search writes to the queue by index without growing it.
    if ((size_t)g->total > g_queue.size()) g_queue.resize((size_t)g->total);
    size_t head = 0, tail = 0;
    // The start gets label 1 rather than 0, or it would still look free and be queued again.
    c[idx((int)cx, (int)cy)] = 1;
    g_queue[tail++] = idx((int)cx, (int)cy);
    const int goal = idx((int)gx, (int)gy);
    bool found = false;
    while (head < tail) {
        int b = g_queue[head++];
        // Cells leave the queue in order of label, and the goal was labelled when it was queued,
        // so the walk back can start from it.
        if (b == goal) {
            found = true;
            break;
        }
        int x = b / V, y = b % V;
        int32_t next = c[b] + 1;
        // All neighbour tests are made before the first push. A push labels its cell, which would
        // then no longer count as free and would rule out the diagonals beside it.
        bool l = freeCell(x - 1, y), r = freeCell(x + 1, y), u = freeCell(x, y - 1), d = freeCell(x, y + 1);
        bool dl = false, ul = false, dr = false, ur = false;
        if (diagonals) {
            dl = d && l && freeCell(x - 1, y + 1);
            ul = u && l && freeCell(x - 1, y - 1);
            dr = d && r && freeCell(x + 1, y + 1);
            ur = u && r && freeCell(x + 1, y - 1);
        }
        // Every cell enters the queue at most once, so the queue never exceeds the cell total.
        auto push = [&](bool take, int nx, int ny) {
            if (!take) return;
            // Labelling on entry to the queue, not on leaving it, is what stops a second neighbour
            // from queueing the same cell.
            c[idx(nx, ny)] = next;
            g_queue[tail++] = idx(nx, ny);
        };
        push(l, x - 1, y);
        push(r, x + 1, y);
        push(u, x, y - 1);
        push(d, x, y + 1);
        push(dl, x - 1, y + 1);
        push(ul, x - 1, y - 1);
        push(dr, x + 1, y + 1);
        push(ur, x + 1, y - 1);
    }

    // The path is changed only from here on. It is built from goal to start and reversed at the
    // end.
    if (found) {
        path->ClearPoints();
        path->SetKind(0);
        path->SetClosed(false);
        path->AddPoint((float)xg, (float)yg, 100);
        int x = (int)gx, y = (int)gy;
        const int sx = (int)cx, sy = (int)cy;
        auto label = [&](int nx, int ny) -> int32_t {
            // Outside the grid reads as blocked. It never matches a wanted label, which is at
            // least 1 during the walk.
            return (nx >= 0 && ny >= 0 && nx < H && ny < V) ? c[idx(nx, ny)] : -1;
        };
        auto notBlocked = [&](int nx, int ny) { return label(nx, ny) != -1; };
        while (x != sx || y != sy) {
            // On an empty 3 x 3 grid with diagonals, from (0, 0) to (2, 2), the goal has label 3,
            // so the walk looks for 2 at (1, 1) and then 1 at the start.
            int32_t want = c[idx(x, y)] - 1;
            int nx = x, ny = y;
            if (label(x - 1, y) == want) nx = x - 1;
            else if (label(x + 1, y) == want) nx = x + 1;
            else if (label(x, y - 1) == want) ny = y - 1;
            else if (label(x, y + 1) == want) ny = y + 1;
            else if (diagonals && label(x - 1, y + 1) == want && notBlocked(x - 1, y) && notBlocked(x, y + 1)) nx = x - 1, ny = y + 1;
            else if (diagonals && label(x + 1, y + 1) == want && notBlocked(x + 1, y) && notBlocked(x, y + 1)) nx = x + 1, ny = y + 1;
            else if (diagonals && label(x - 1, y - 1) == want && notBlocked(x - 1, y) && notBlocked(x, y - 1)) nx = x - 1, ny = y - 1;
            else if (diagonals && label(x + 1, y - 1) == want && notBlocked(x + 1, y) && notBlocked(x, y - 1)) nx = x + 1, ny = y - 1;
            else break;  // cannot happen with consistent labels; stop rather than loop
            x = nx;
            y = ny;
            // The start cell's centre is left out because the exact start point is added after the
            // loop. When start and goal share a cell, the path is just the two given points.
            if (x != sx || y != sy)
                path->AddPoint((float)g->left + (float)x * g->cellWidth + g->cellWidth * 0.5f,
                               (float)g->top + (float)y * g->cellHeight + g->cellHeight * 0.5f, 100);
        }
        path->AddPoint((float)xs, (float)ys, 100);
        path->Reverse();
    }

    // Runs after the walk back, which needs the labels, and also when no route was found. The
    // early returns above come before any label is written.
    for (int32_t i = 0; i < g->total; ++i)
        if (c[i] > 0) c[i] = 0;
    return found;
}
