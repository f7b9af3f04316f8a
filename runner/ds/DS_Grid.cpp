// CDS_Grid (see DS_Grid.h).
#include "runner/ds/DS_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/ds/DS_Internal.h"
#include "runner/function/BoundedSort.h"
#include "runner/platform/Random.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Compare.h"
#include "runner/value/ValueConvert.h"

using namespace ds_detail;

CDS_Grid::CDS_Grid(int32_t w, int32_t h) { SetSize(w, h); }

CDS_Grid::~CDS_Grid()
{
    ReleaseCells();
    KZ_FREE(cells);
    cells = nullptr;
    DS_DetachProxy(proxy);
}

void CDS_Grid::ReleaseCells()
{
    const int64_t n = CellCount();
    if (cells) ReleaseBlock(cells, n);
}

namespace {

// A block of w x h cells (both positive), each real 0; null when that size cannot be had. The
// allocation may also raise the out-of-memory error, so the callers make it before they touch the
// grid: a grid left with its new size and its old block (or none) was read and written out of
// bounds by the next call.
RValue* NewCells(int32_t w, int32_t h)
{
    // Width x height x 16 bytes can pass 2^64 (a 2^30 x 2^30 grid): such a size gets no block.
    const int64_t n = int64_t(w) * h;
    if (n > INT64_MAX / int64_t(sizeof(RValue))) return nullptr;
    auto* block = static_cast<RValue*>(KZ_ALLOC(uint64_t(n) * sizeof(RValue)));
    if (block) ZeroValues(block, n);
    return block;
}

} // namespace

bool CDS_Grid::SetSize(int32_t w, int32_t h)
{
    RValue* block = w > 0 && h > 0 ? NewCells(w, h) : nullptr;
    ReleaseCells();
    KZ_FREE(cells);
    cells = block;
    if (w <= 0 || h <= 0) {
        width = w;
        height = h;
        return true;
    }
    // Every cell access tests the sizes, so a grid without cells must have none.
    width = block ? w : 0;
    height = block ? h : 0;
    return block != nullptr;
}

void CDS_Grid::Resize(int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) {
        SetSize(w, h);
        return;
    }
    RValue* block = NewCells(w, h);
    if (!block) return;  // the grid keeps its cells
    RValue* oldCells = cells;
    const int32_t oldW = width, oldH = height;
    const int64_t oldN = CellCount();
    cells = block;
    width = w;
    height = h;
    const int32_t keepW = std::min(std::max(oldW, 0), w);
    const int32_t keepH = std::min(std::max(oldH, 0), h);
    if (oldCells) {
        for (int32_t y = 0; y < keepH; ++y)
            for (int32_t x = 0; x < keepW; ++x) StoreCell(Cell(x, y), &oldCells[int64_t(x) + int64_t(y) * oldW]);
        ReleaseBlock(oldCells, oldN);
        KZ_FREE(oldCells);
    }
}

void CDS_Grid::Assign(const CDS_Grid* source)
{
    if (!source || source == this) return;
    SetSize(source->width, source->height);
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_Grid, this);
    GCWriteScope scope(proxy);
    const int64_t n = CellCount();
    for (int64_t i = 0; i < n; ++i) RValue_InitCopy(&cells[i], &source->cells[i]);
}

void CDS_Grid::Clear(const RValue* value)
{
    const int64_t n = CellCount();
    for (int64_t i = 0; i < n; ++i) StoreCell(&cells[i], value);
}

void CDS_Grid::StoreCell(RValue* cell, const RValue* value) { StoreValue(cell, value, proxy, eDS_Grid, this); }

// Add concatenates two unmarked strings (without a length limit), sums two non-object,
// non-string values as reals, and otherwise behaves as set. Multiply leaves strings alone.
void CDS_Grid::ApplyOp(int32_t op, RValue* cell, const RValue* value)
{
    switch (op) {
    case eDSGrid_Set:
        StoreCell(cell, value);
        break;
    case eDSGrid_Add: {
        const uint32_t ck = cell->kind, vk = value->kind;
        if (ck == VALUE_STRING && vk == VALUE_STRING) {
            std::string text = RValue_StringOrEmpty(cell);
            text += RValue_StringOrEmpty(value);
            RValue_SetString(cell, text.c_str());
        } else if ((ck & kKindMask) != VALUE_OBJECT && (vk & kKindMask) != VALUE_OBJECT &&
                   (ck & kKindMask) != VALUE_STRING && (vk & kKindMask) != VALUE_STRING) {
            const double a = (ck & kKindMask) == VALUE_REAL ? cell->val : RValue_ToReal(cell);
            const double b = (vk & kKindMask) == VALUE_REAL ? value->val : RValue_ToReal(value);
            RValue_SetReal(cell, a + b);
        } else {
            StoreCell(cell, value);
        }
        break;
    }
    case eDSGrid_Multiply: {
        if ((cell->kind & kKindMask) == VALUE_STRING || (value->kind & kKindMask) == VALUE_STRING) break;
        const double a = (cell->kind & kKindMask) == VALUE_REAL ? cell->val : RValue_ToReal(cell);
        const double b = (value->kind & kKindMask) == VALUE_REAL ? value->val : RValue_ToReal(value);
        RValue_SetReal(cell, a * b);
        break;
    }
    default:
        break;
    }
}

void CDS_Grid::ApplyCell(int32_t op, int32_t gridIndex, int32_t x, int32_t y, const RValue* value)
{
    if (!Inside(x, y)) {
        KZ_DEBUG_PRINTF("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y, width,
                        height);
        return;
    }
    ApplyOp(op, Cell(x, y), value);
}

bool CDS_Grid::ClampRegion(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width - 1);
    y2 = std::min(y2, height - 1);
    return cells && x1 <= x2 && y1 <= y2;
}

namespace {

// The disk's box clamped to the grid (bounds as doubles first, so a huge radius cannot overflow
// the conversion); false when no cell can belong.
bool DiskBox(double cx, double cy, double r, int32_t w, int32_t h, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    if (w <= 0 || h <= 0 || std::isnan(cx) || std::isnan(cy) || std::isnan(r)) return false;
    const double fx1 = std::max(0.0, std::floor(cx - r)), fy1 = std::max(0.0, std::floor(cy - r));
    const double fx2 = std::min(double(w - 1), std::ceil(cx + r)), fy2 = std::min(double(h - 1), std::ceil(cy + r));
    if (fx1 > fx2 || fy1 > fy2) return false;
    x1 = int32_t(fx1);
    y1 = int32_t(fy1);
    x2 = int32_t(fx2);
    y2 = int32_t(fy2);
    return true;
}

inline bool InDisk(int32_t x, int32_t y, double cx, double cy, double r)
{
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

} // namespace

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    if (!ClampRegion(x1, y1, x2, y2)) return;
    const uint32_t vk = value->kind;
    if (op == eDSGrid_Set && (vk == VALUE_REAL || vk == VALUE_BOOL || vk == VALUE_INT32 || vk == VALUE_INT64 ||
                              vk == VALUE_UNDEFINED)) {
        // Plain numbers hold nothing: each cell only drops what it held. The order of the stores
        // cannot be seen, so the rows are walked along memory.
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) {
                RValue* c = Cell(x, y);
                RValue_Free(c);
                std::memcpy(static_cast<void*>(c), static_cast<const void*>(value), sizeof(RValue));
            }
        return;
    }
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y) ApplyOp(op, Cell(x, y), value);
}

void CDS_Grid::ApplyDisk(int32_t op, double cx, double cy, double r, const RValue* value)
{
    int32_t x1, y1, x2, y2;
    if (!DiskBox(cx, cy, r, width, height, x1, y1, x2, y2)) return;
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y)
            if (InDisk(x, y, cx, cy, r)) ApplyOp(op, Cell(x, y), value);
}

// The mapping source (x, y) -> (x - sx + xpos, y - sy + ypos) is kept; columns and rows that would
// land outside this grid are skipped. The visiting direction follows the offset, so an overlapping
// copy within one grid reads every source cell before it is overwritten.
void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos)
{
    if (!source || !source->ClampRegion(x1, y1, x2, y2) || !cells) return;
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_Grid, this);
    const int64_t dx = int64_t(xpos) - x1, dy = int64_t(ypos) - y1;
    const int64_t fromX = std::max<int64_t>(x1, -dx), toX = std::min<int64_t>(x2, int64_t(width) - 1 - dx);
    const int64_t fromY = std::max<int64_t>(y1, -dy), toY = std::min<int64_t>(y2, int64_t(height) - 1 - dy);
    if (fromX > toX || fromY > toY) return;
    const bool backX = x1 < xpos, backY = y1 < ypos;
    for (int64_t i = 0; i <= toX - fromX; ++i) {
        const int64_t sxCell = backX ? toX - i : fromX + i;
        for (int64_t j = 0; j <= toY - fromY; ++j) {
            const int64_t syCell = backY ? toY - j : fromY + j;
            const RValue* from = source->Cell(int32_t(sxCell), int32_t(syCell));
            ApplyOp(op, Cell(int32_t(sxCell + dx), int32_t(syCell + dy)), from);
        }
    }
}

namespace {

// Walks the rectangle or the disk in visiting order (x outer, y inner) and calls visit(cell, x, y)
// until it returns false.
template <class Visit> void WalkRegion(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit&& visit)
{
    if (!g.ClampRegion(x1, y1, x2, y2)) return;
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y)
            if (!visit(g.Cell(x, y), x, y)) return;
}

template <class Visit> void WalkDisk(const CDS_Grid& g, double cx, double cy, double r, Visit&& visit)
{
    int32_t x1, y1, x2, y2;
    if (!g.cells || !DiskBox(cx, cy, r, g.width, g.height, x1, y1, x2, y2)) return;
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y)
            if (InDisk(x, y, cx, cy, r) && !visit(g.Cell(x, y), x, y)) return;
}

// The best cell by RValue_Compare (first of equals wins); a string against a number sets the
// warning flag while the checks are on.
struct Extreme {
    const RValue* best = nullptr;
    bool mixed = false;
    int sign; // -1: maximum (candidate below the cell), +1: minimum
    explicit Extreme(int s) : sign(s) {}
    bool operator()(const RValue* c, int32_t, int32_t)
    {
        if (!best) {
            best = c;
            return true;
        }
        if (DS_ChecksEnabled && ((best->kind == VALUE_STRING) != (c->kind == VALUE_STRING))) mixed = true;
        const int cmp = RValue_Compare(best, c, DS_Epsilon, false);
        if ((sign < 0 && cmp < 0) || (sign > 0 && cmp > 0)) best = c;
        return true;
    }
    void Finish(RValue* out, const char* name) const
    {
        if (!best) return;
        if (mixed) KZ_DEBUG_PRINTF("Warning:: %s called on grid with mix of strings and numerical values\n", name);
        RValue_Assign(out, best);
    }
};

} // namespace

void CDS_Grid::GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme e(-1);
    WalkRegion(*this, x1, y1, x2, y2, e);
    e.Finish(out, "ds_grid_get_max");
}

void CDS_Grid::GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme e(1);
    WalkRegion(*this, x1, y1, x2, y2, e);
    e.Finish(out, "ds_grid_get_min");
}

void CDS_Grid::GetDiskMax(RValue* out, double cx, double cy, double r) const
{
    Extreme e(-1);
    WalkDisk(*this, cx, cy, r, e);
    e.Finish(out, "ds_grid_get_disk_max");
}

void CDS_Grid::GetDiskMin(RValue* out, double cx, double cy, double r) const
{
    Extreme e(1);
    WalkDisk(*this, cx, cy, r, e);
    e.Finish(out, "ds_grid_get_disk_min");
}

void CDS_Grid::GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0.0;
    WalkRegion(*this, x1, y1, x2, y2, [&sum](const RValue* c, int32_t, int32_t) {
        sum += (c->kind == VALUE_REAL) ? c->val : KZGR(c, 0);
        return true;
    });
    RValue_SetReal(out, sum);
}

void CDS_Grid::GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0.0;
    int64_t n = 0;
    WalkRegion(*this, x1, y1, x2, y2, [&](const RValue* c, int32_t, int32_t) {
        sum += (c->kind == VALUE_REAL) ? c->val : KZGR(c, 0);
        ++n;
        return true;
    });
    RValue_SetReal(out, n > 0 ? sum / double(n) : 0.0);
}

void CDS_Grid::GetDiskSum(RValue* out, double cx, double cy, double r) const
{
    double sum = 0.0;
    WalkDisk(*this, cx, cy, r, [&sum](const RValue* c, int32_t, int32_t) {
        if (c->kind == VALUE_REAL) sum += c->val;
        return true;
    });
    RValue_SetReal(out, sum);
}

void CDS_Grid::GetDiskMean(RValue* out, double cx, double cy, double r) const
{
    double sum = 0.0;
    int64_t n = 0;
    WalkDisk(*this, cx, cy, r, [&](const RValue* c, int32_t, int32_t) {
        if (c->kind == VALUE_REAL) {
            sum += c->val;
            ++n;
        }
        return true;
    });
    RValue_SetReal(out, n > 0 ? sum / double(n) : 0.0);
}

namespace {
// Search results: 0 exists flag, 1 x, 2 y.
template <class Walk> void Search(RValue* out, int what, const RValue* value, Walk&& walk)
{
    RValue_SetReal(out, what == 0 ? 0.0 : -1.0);
    walk([&](const RValue* c, int32_t x, int32_t y) {
        if (RValue_Compare(c, value, DS_Epsilon, false) != 0) return true;
        RValue_SetReal(out, what == 0 ? 1.0 : what == 1 ? double(x) : double(y));
        return false;
    });
}
} // namespace

#define DS_GRID_SEARCH(Name, what)                                                                             \
    void CDS_Grid::Name(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const \
    {                                                                                                          \
        Search(out, what, value, [&](auto&& visit) { WalkRegion(*this, x1, y1, x2, y2, visit); });            \
    }
#define DS_GRID_DISK_SEARCH(Name, what)                                                                 \
    void CDS_Grid::Name(RValue* out, double cx, double cy, double r, const RValue* value) const          \
    {                                                                                                   \
        Search(out, what, value, [&](auto&& visit) { WalkDisk(*this, cx, cy, r, visit); });             \
    }
DS_GRID_SEARCH(ValueExists, 0)
DS_GRID_SEARCH(ValueX, 1)
DS_GRID_SEARCH(ValueY, 2)
DS_GRID_DISK_SEARCH(ValueDiskExists, 0)
DS_GRID_DISK_SEARCH(ValueDiskX, 1)
DS_GRID_DISK_SEARCH(ValueDiskY, 2)
#undef DS_GRID_SEARCH
#undef DS_GRID_DISK_SEARCH

void CDS_Grid::Sort(int32_t column, int32_t direction)
{
    if (column < 0 || column >= width || !cells || height <= 1) return;
    std::vector<int32_t> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) rows[size_t(y)] = y;
    BoundedSort(rows.data(), rows.size(), [&](int32_t a, int32_t b) {
        return RValue_Compare(Cell(column, a), Cell(column, b), DS_Epsilon, false) * direction < 0;
    });
    // Rebuild: row j takes the whole former row rows[j], moved as raw records.
    const int64_t n = CellCount();
    auto* sorted = static_cast<RValue*>(KZ_ALLOC(uint64_t(n) * sizeof(RValue)));
    if (!sorted) return;  // left unsorted
    for (int32_t j = 0; j < height; ++j)
        std::memcpy(static_cast<void*>(&sorted[int64_t(j) * width]), static_cast<const void*>(&cells[int64_t(rows[size_t(j)]) * width]),
                    size_t(width) * sizeof(RValue));
    KZ_FREE(cells);
    cells = sorted;
}

void CDS_Grid::Shuffle()
{
    if (CellCount() == 0) return;
    const int64_t swaps = CellCount() * 8;
    for (int64_t k = 0; k < swaps; ++k) {
        const int32_t x1 = int32_t(Random_Int(width));
        const int32_t x2 = int32_t(Random_Int(width));
        const int32_t y1 = int32_t(Random_Int(height));
        const int32_t y2 = int32_t(Random_Int(height));
        if (x1 == x2 && y1 == y2) continue;
        DS_RawSwap(Cell(x1, y1), Cell(x2, y2));
    }
}
