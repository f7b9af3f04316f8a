// The grid built-ins (ds_grid_*): handle checks and results over CDS_Grid, the two pairs of cell
// routines swapped by the release mode, ds_grid_to_mp_grid, and load_csv. None takes the lock.
#include "runner/function/Function_DS.h"

#include "runner/ds/DS_Csv.h"
#include "runner/ds/DS_Grid.h"
#include "runner/function/DSArgs.h"
#include "runner/function/Function_Method.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"

using namespace ds_args;

namespace {

// Turns script calls on two-dimensional grids into calls on the CDS_Grid objects in the shared
// table g_DSGrids. A typical routine resolves argument 0 to a grid, converts the remaining
// arguments and lets the grid do the work; when the handle names no grid, it does nothing more.
// Regions, disks and searches go through a few shared helpers, which fix the argument layout and
// take the operation or member function as a parameter. kGridRows binds the script names to the
// routines, and DS_SetGridAccessChecks can later exchange the entries for plain reading and
// writing.
CDS_Grid* GridArg(const RValue* a, int i) { return Resolve(a, i, kRefTagDsGrid, g_DSGrids); }
// Gives the table index instead of the grid, for routines that print the number or pass it on. The
// live count and item array go along so the handle can be checked against the table; the cast is
// needed because KZGRef takes an untyped pointer array that serves several container kinds.
int32_t GridIndex(const RValue* a, int i)
{
    return KZGRef(a, i, kRefTagDsGrid, g_DSGrids.count, reinterpret_cast<void* const*>(g_DSGrids.items));
}

// DS_GridCreate writes the new handle into r itself, so ReturnNew is not needed here as it is for
// lists and stacks.
DS_BUILTIN(F_ds_grid_create, 2) { DS_GridCreate(&r, KZGI32(a, 0), KZGI32(a, 1)); }
DS_BUILTIN(F_ds_grid_destroy, 1) { Destroy(a, kRefTagDsGrid, g_DSGrids); }
DS_BUILTIN(F_ds_grid_copy, 2)
{
    CDS_Grid* to = GridArg(a, 0);
    CDS_Grid* from = GridArg(a, 1);
    // Both handles are resolved before either grid is touched, so a bad source leaves the
    // destination as it was.
    if (to && from) to->Assign(from);
}
DS_BUILTIN(F_ds_grid_resize, 3)
{
    if (CDS_Grid* g = GridArg(a, 0)) g->Resize(KZGI32(a, 1), KZGI32(a, 2));
}
DS_BUILTIN(F_ds_grid_width, 1)
{
    if (CDS_Grid* g = GridArg(a, 0)) ReturnReal(r, g->width);
}
DS_BUILTIN(F_ds_grid_height, 1)
{
    if (CDS_Grid* g = GridArg(a, 0)) ReturnReal(r, g->height);
}
DS_BUILTIN(F_ds_grid_clear, 2)
{
    if (CDS_Grid* g = GridArg(a, 0)) g->Clear(&a[1]);
}

// ---- cell access: checked (start-up) and release-mode routines ----------------------------------

// The grid and cell of (handle, x, y) when the cell lies inside; else the console line (when
// `report`) and null.
RValue* CheckedCell(const RValue* a, const char* what, bool report, CDS_Grid** grid = nullptr)
{
    const int32_t index = GridIndex(a, 0);
    CDS_Grid* g = g_DSGrids.Get(index);
    // A missing grid ends here without the bounds line, which needs a size to print.
    if (!g) return nullptr;
    const int32_t x = KZGI32(a, 1), y = KZGI32(a, 2);
    // In a 10 by 5 grid x runs from 0 to 9 and y from 0 to 4, so cell (10,2) fails and prints
    // [10,2] against size [10,5].
    if (!g->Inside(x, y)) {
        if (report)
            KZ_DEBUG_PRINTF("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", index, what, x, y, g->width,
                            g->height);
        return nullptr;
    }
    // Filled in on success only: callers test the returned cell and may then use the grid without
    // a second check.
    if (grid) *grid = g;
    return g->Cell(x, y);
}

DS_BUILTIN(F_ds_grid_set, 4)
{
    CDS_Grid* g = nullptr;
    // The write goes through the owning grid's StoreCell, not straight into the cell, which is why
    // the grid is asked for as well.
    if (RValue* c = CheckedCell(a, "writing", true, &g)) g->StoreCell(c, &a[3]);
}
DS_BUILTIN(F_ds_grid_get, 3)
{
    RValue* c = CheckedCell(a, "reading", true);
    // The script gets a copy of the cell. A bad handle and a cell outside the grid both end in
    // undefined, so the result alone does not tell them apart.
    if (c) RValue_Assign(&r, c);
    else RValue_SetUndefined(&r);
}
// Release mode: no reports, one unsigned bounds test on the handle and on the cell.
DS_BUILTIN(F_ds_grid_set_release, 4)
{
    // The handle is decoded without the table and in the quiet form, leaving the tests to
    // DS_GridSet. One unsigned comparison is enough for both ends of a range, since -1 turns into
    // 4294967295 and fails the upper limit.
    DS_GridSet(KZGRef(a, 0, kRefTagDsGrid, 0, nullptr, true), KZGI32(a, 1), KZGI32(a, 2), &a[3]);
}
DS_BUILTIN(F_ds_grid_get_release, 3)
{
    DS_GridGet(&r, KZGRef(a, 0, kRefTagDsGrid, 0, nullptr, true), KZGI32(a, 1), KZGI32(a, 2));
}
DS_BUILTIN(F_ds_grid_set_pre, 4)
{
    CDS_Grid* g = nullptr;
    RValue* c = CheckedCell(a, "writing", true, &g);
    if (!c) return;
    g->StoreCell(c, &a[3]);
    // Answers the new value, like a prefix assignment: a cell holding 3 that is set to 7 gives 7.
    // When the cell is not found, r is left alone, unlike in ds_grid_get.
    RValue_Assign(&r, &a[3]);
}
DS_BUILTIN(F_ds_grid_set_post, 4)
{
    CDS_Grid* g = nullptr;
    RValue* c = CheckedCell(a, "writing", true, &g);
    if (!c) return;
    // The old value has to be copied out before StoreCell overwrites it; a cell holding 3 that is
    // set to 7 gives 3.
    RValue_Assign(&r, c);
    g->StoreCell(c, &a[3]);
}
DS_BUILTIN(F_ds_grid_add, 4)
{
    const int32_t index = GridIndex(a, 0);
    // The coordinates are not tested here, so cells outside the grid are left to ApplyCell, which
    // is given the table index along with them.
    if (CDS_Grid* g = g_DSGrids.Get(index)) g->ApplyCell(eDSGrid_Add, index, KZGI32(a, 1), KZGI32(a, 2), &a[3]);
}
DS_BUILTIN(F_ds_grid_multiply, 4)
{
    const int32_t index = GridIndex(a, 0);
    if (CDS_Grid* g = g_DSGrids.Get(index)) g->ApplyCell(eDSGrid_Multiply, index, KZGI32(a, 1), KZGI32(a, 2), &a[3]);
}

// ---- regions, disks, grid to grid ---------------------------------------------------------------

void Region(const RValue* a, int32_t op)
{
    // Arguments 1 to 4 are the corners as whole numbers and the value follows at 5, which makes
    // the six arguments of the three region rows.
    if (CDS_Grid* g = GridArg(a, 0)) g->ApplyRegion(op, KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4), &a[5]);
}
DS_BUILTIN(F_ds_grid_set_region, 6) { Region(a, eDSGrid_Set); }
DS_BUILTIN(F_ds_grid_add_region, 6) { Region(a, eDSGrid_Add); }
DS_BUILTIN(F_ds_grid_multiply_region, 6) { Region(a, eDSGrid_Multiply); }

void Disk(const RValue* a, int32_t op)
{
    // The centre and radius stay real numbers, so a disk need not be centred on a cell. With one
    // argument fewer than a region, the value sits at 4.
    if (CDS_Grid* g = GridArg(a, 0)) g->ApplyDisk(op, KZGR(a, 1), KZGR(a, 2), KZGR(a, 3), &a[4]);
}
DS_BUILTIN(F_ds_grid_set_disk, 5) { Disk(a, eDSGrid_Set); }
DS_BUILTIN(F_ds_grid_add_disk, 5) { Disk(a, eDSGrid_Add); }
DS_BUILTIN(F_ds_grid_multiply_disk, 5) { Disk(a, eDSGrid_Multiply); }

void GridRegion(const RValue* a, int32_t op)
{
    CDS_Grid* to = GridArg(a, 0);
    CDS_Grid* from = GridArg(a, 1);
    // The operation runs on the destination grid and only reads its operands from the other one;
    // if either handle fails, nothing is changed.
    if (to && from)
        to->ApplyGridRegion(op, from, KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4), KZGI32(a, 5), KZGI32(a, 6), KZGI32(a, 7));
}
DS_BUILTIN(F_ds_grid_set_grid_region, 8) { GridRegion(a, eDSGrid_Set); }
DS_BUILTIN(F_ds_grid_add_grid_region, 8) { GridRegion(a, eDSGrid_Add); }
DS_BUILTIN(F_ds_grid_multiply_grid_region, 8) { GridRegion(a, eDSGrid_Multiply); }

// ---- statistics and searches --------------------------------------------------------------------

using RegionQuery = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t) const;
using DiskQuery = void (CDS_Grid::*)(RValue*, double, double, double) const;
using RegionSearch = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue*) const;
using DiskSearch = void (CDS_Grid::*)(RValue*, double, double, double, const RValue*) const;

// The four Query overloads are told apart by the type of the member pointer alone. Passing
// &CDS_Grid::GetSum picks the whole-number region form, &CDS_Grid::GetDiskSum the real-valued disk
// form, so a changed signature in CDS_Grid also changes how the arguments are read.
void Query(RValue& r, const RValue* a, RegionQuery q)
{
    if (CDS_Grid* g = GridArg(a, 0)) (g->*q)(&r, KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4));
}
void Query(RValue& r, const RValue* a, DiskQuery q)
{
    if (CDS_Grid* g = GridArg(a, 0)) (g->*q)(&r, KZGR(a, 1), KZGR(a, 2), KZGR(a, 3));
}
// The searches add the value looked for after the area: argument 5 for a region, 4 for a disk.
void Query(RValue& r, const RValue* a, RegionSearch q)
{
    if (CDS_Grid* g = GridArg(a, 0)) (g->*q)(&r, KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4), &a[5]);
}
void Query(RValue& r, const RValue* a, DiskSearch q)
{
    if (CDS_Grid* g = GridArg(a, 0)) (g->*q)(&r, KZGR(a, 1), KZGR(a, 2), KZGR(a, 3), &a[4]);
}

DS_BUILTIN(F_ds_grid_get_sum, 5) { Query(r, a, &CDS_Grid::GetSum); }
DS_BUILTIN(F_ds_grid_get_max, 5) { Query(r, a, &CDS_Grid::GetMax); }
DS_BUILTIN(F_ds_grid_get_min, 5) { Query(r, a, &CDS_Grid::GetMin); }
DS_BUILTIN(F_ds_grid_get_mean, 5) { Query(r, a, &CDS_Grid::GetMean); }
DS_BUILTIN(F_ds_grid_get_disk_sum, 4) { Query(r, a, &CDS_Grid::GetDiskSum); }
DS_BUILTIN(F_ds_grid_get_disk_max, 4) { Query(r, a, &CDS_Grid::GetDiskMax); }
DS_BUILTIN(F_ds_grid_get_disk_min, 4) { Query(r, a, &CDS_Grid::GetDiskMin); }
DS_BUILTIN(F_ds_grid_get_disk_mean, 4) { Query(r, a, &CDS_Grid::GetDiskMean); }
DS_BUILTIN(F_ds_grid_value_exists, 6) { Query(r, a, &CDS_Grid::ValueExists); }
DS_BUILTIN(F_ds_grid_value_x, 6) { Query(r, a, &CDS_Grid::ValueX); }
DS_BUILTIN(F_ds_grid_value_y, 6) { Query(r, a, &CDS_Grid::ValueY); }
DS_BUILTIN(F_ds_grid_value_disk_exists, 5) { Query(r, a, &CDS_Grid::ValueDiskExists); }
DS_BUILTIN(F_ds_grid_value_disk_x, 5) { Query(r, a, &CDS_Grid::ValueDiskX); }
DS_BUILTIN(F_ds_grid_value_disk_y, 5) { Query(r, a, &CDS_Grid::ValueDiskY); }

DS_BUILTIN(F_ds_grid_shuffle, 1)
{
    if (CDS_Grid* g = GridArg(a, 0)) g->Shuffle();
}
DS_BUILTIN(F_ds_grid_write, 1)
{
    if (CDS_Grid* g = GridArg(a, 0)) ReturnText(r, g->WriteToString());
}
DS_BUILTIN(F_ds_grid_read, 2)
{
    // argc is passed on because the legacy flag is an optional argument beyond the two counted in
    // the row.
    if (CDS_Grid* g = GridArg(a, 0)) g->ReadFromString(KZGS(a, 1), LegacyArg(argc, a));
}
DS_BUILTIN(F_ds_grid_sort, 3)
{
    // The script's true or false becomes a direction, 1 or -1; the column is a whole number.
    if (CDS_Grid* g = GridArg(a, 0)) g->Sort(KZGI32(a, 1), KZGB(a, 2) ? 1 : -1);
}

// Each cell of the motion-planning grid becomes blocked or free from the ds_grid cell at the same
// place: by the function's answer for (value, x, y) when one is given (called with the built-in's
// self and other), else by the value as a real being non-zero or not a number.
static void MPGrid_FromDSGrid(int32_t mp, int32_t dsGrid, RValue* function, CInstance* self, CInstance* other)
{
    // Both lookups are quiet, so the error below is the one report for a missing grid on either
    // side.
    CDS_Grid* g = g_DSGrids.Get(dsGrid);
    CGrid* target = MPGrid_Get(mp);
    if (!g || !target) {
        VM_Error("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    // The sizes must agree exactly, since one x and y pair addresses both grids: a 10 by 8 ds_grid
    // fits a target with h 10 and v 8, but not one with h 8 and v 10.
    if (g->width != target->h || g->height != target->v) {
        VM_Error("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    // Row by row, so a function sees the cells in reading order.
    for (int32_t y = 0; y < g->height; ++y)
        for (int32_t x = 0; x < g->width; ++x) {
            const RValue* cell = g->Cell(x, y);
            bool blocked;
            if (function) {
                // Arguments and result are built anew for each cell, so nothing a call leaves in
                // them reaches the next one.
                RValue call[3];
                RValue_Assign(&call[0], cell);
                RValue_SetReal(&call[1], x);
                RValue_SetReal(&call[2], y);
                RValue out;
                Method_Call(self, other, &out, function, 3, call);
                blocked = RValue_ToBool(&out);
            } else {
                // The mask removes the ownership marks from the kind word before the comparison.
                // Reals and bools are read directly; other kinds go through the general
                // conversion.
                const uint32_t k = cell->kind & kKindMask;
                const double d = (k == VALUE_REAL || k == VALUE_BOOL) ? cell->val : RValue_ToReal(cell);
                // The second test is true only for NaN. So 0 gives a free cell, while 0.5, -1 and
                // NaN give blocked ones.
                blocked = d != 0.0 || d != d;
            }
            // Free cells are cleared explicitly, so blocks set in the target earlier do not
            // survive the copy.
            if (blocked) MPGrid_SetCell(mp, x, y);
            else MPGrid_ClearCell(mp, x, y);
        }
}

DS_BUILTIN(F_ds_grid_to_mp_grid, 2)
{
    const int32_t dsGrid = KZGRef(a, 0, kRefTagDsGrid, 0, nullptr, true);
    const int32_t mp = KZGI32(a, 1);
    // The function is optional, hence the -1 in the row; without it a null pointer selects the
    // test by value.
    MPGrid_FromDSGrid(mp, dsGrid, argc > 2 ? KZGMethod(a, 2, self, other) : nullptr, self, other);
}

// The last column is the argument count, handle included, with -1 for a variable number. The
// release routines are absent on purpose: they come in only through DS_SetGridAccessChecks.
const Row kGridRows[] = {
    {"ds_grid_create", F_ds_grid_create, 2},
    {"ds_grid_destroy", F_ds_grid_destroy, 1},
    {"ds_grid_copy", F_ds_grid_copy, 2},
    {"ds_grid_resize", F_ds_grid_resize, 3},
    {"ds_grid_width", F_ds_grid_width, 1},
    {"ds_grid_height", F_ds_grid_height, 1},
    {"ds_grid_clear", F_ds_grid_clear, 2},
    {"ds_grid_set", F_ds_grid_set, 4},
    {"ds_grid_set_pre", F_ds_grid_set_pre, 4},
    {"ds_grid_set_post", F_ds_grid_set_post, 4},
    {"ds_grid_add", F_ds_grid_add, 4},
    {"ds_grid_multiply", F_ds_grid_multiply, 4},
    {"ds_grid_set_region", F_ds_grid_set_region, 6},
    {"ds_grid_add_region", F_ds_grid_add_region, 6},
    {"ds_grid_multiply_region", F_ds_grid_multiply_region, 6},
    {"ds_grid_set_disk", F_ds_grid_set_disk, 5},
    {"ds_grid_add_disk", F_ds_grid_add_disk, 5},
    {"ds_grid_multiply_disk", F_ds_grid_multiply_disk, 5},
    {"ds_grid_set_grid_region", F_ds_grid_set_grid_region, 8},
    {"ds_grid_add_grid_region", F_ds_grid_add_grid_region, 8},
    {"ds_grid_multiply_grid_region", F_ds_grid_multiply_grid_region, 8},
    {"ds_grid_get", F_ds_grid_get, 3},
    {"ds_grid_get_sum", F_ds_grid_get_sum, 5},
    {"ds_grid_get_max", F_ds_grid_get_max, 5},
    {"ds_grid_get_min", F_ds_grid_get_min, 5},
    {"ds_grid_get_mean", F_ds_grid_get_mean, 5},
    {"ds_grid_get_disk_sum", F_ds_grid_get_disk_sum, 4},
    {"ds_grid_get_disk_max", F_ds_grid_get_disk_max, 4},
    {"ds_grid_get_disk_min", F_ds_grid_get_disk_min, 4},
    {"ds_grid_get_disk_mean", F_ds_grid_get_disk_mean, 4},
    {"ds_grid_value_exists", F_ds_grid_value_exists, 6},
    {"ds_grid_value_x", F_ds_grid_value_x, 6},
    {"ds_grid_value_y", F_ds_grid_value_y, 6},
    {"ds_grid_value_disk_exists", F_ds_grid_value_disk_exists, 5},
    {"ds_grid_value_disk_x", F_ds_grid_value_disk_x, 5},
    {"ds_grid_value_disk_y", F_ds_grid_value_disk_y, 5},
    {"ds_grid_shuffle", F_ds_grid_shuffle, 1},
    {"ds_grid_write", F_ds_grid_write, 1},
    {"ds_grid_read", F_ds_grid_read, 2},
    {"ds_grid_sort", F_ds_grid_sort, 3},
    {"ds_grid_to_mp_grid", F_ds_grid_to_mp_grid, -1},
};

} // namespace

void DS_RegisterGridFunctions() { RegisterRows(kGridRows); }

// Replaces by name, so the two strings must match those in kGridRows and the rows must be
// registered first. The pre and post setters and ds_grid_add keep their routines in both modes.
void DS_SetGridAccessChecks(bool on)
{
    DS_ChecksEnabled = on;
    Code_Function_Replace("ds_grid_set", on ? F_ds_grid_set : F_ds_grid_set_release);
    Code_Function_Replace("ds_grid_get", on ? F_ds_grid_get : F_ds_grid_get_release);
}

void F_LoadCsv(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    // Tested before the text is fetched, so a value that is not a string never reaches KZGS;
    // result is then left unwritten.
    if (RValue_Kind(&in.args[0]) != VALUE_STRING) {
        VM_Error("load_csv - parameter should be a filename");
        return;
    }
    // A grid reference either way: index -1 when the file is missing or made no grid.
    const int32_t grid = Support_LoadCSVGrid(KZGS(in.args, 0));
    DS_SetHandle(&result, kRefTagDsGrid, grid < 0 ? -1 : grid);
}
