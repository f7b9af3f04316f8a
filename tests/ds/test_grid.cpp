// Grids: the cell layout and bounds reports, the cell operations, rectangles and disks, grid-to-grid
// copies (overlapping ones too), statistics and searches, sort, resize, shuffle, the release-mode
// routines, and the conversion to a motion-planning grid.
#include "tests/ds/DSFixture.h"

#include "runner/code/VM_Entry.h"
#include "runner/ds/DS_Grid.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/platform/ErrorHook.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"

#include <functional>
#include <vector>

using namespace dstest;

namespace {

class DSGrid : public DSTest {
protected:
    RValue Make(int w, int h, std::initializer_list<double> rowByRow = {})
    {
        RValue g = Call("ds_grid_create", {w, h});
        int i = 0;
        for (double v : rowByRow) {
            Call("ds_grid_set", {g, i % w, i / w, v});
            ++i;
        }
        return g;
    }
    std::vector<double> Row(const RValue& g, int y)
    {
        std::vector<double> v;
        const int w = int(Num(Call("ds_grid_width", {g})));
        for (int x = 0; x < w; ++x) v.push_back(Num(Call("ds_grid_get", {g, x, y})));
        return v;
    }
};

TEST_F(DSGrid, CellsAreRowMajorAndBoundsAreReported)
{
    CConsoleCapture capture;
    const RValue g = Make(3, 2);
    Call("ds_grid_set", {g, 2, 1, 7});
    EXPECT_EQ(Get(g_DSGrids, g)->cells[5].val, 7.0);
    Call("ds_grid_set", {g, 3, 0, 9});
    Call("ds_grid_set", {g, -1, 0, 9});
    EXPECT_TRUE(capture.Has("Grid 0, index out of bounds writing [3,0] - size is [3,2]\n")) << capture.Get();
    EXPECT_TRUE(capture.Has("Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n"));
    EXPECT_EQ(Call("ds_grid_get", {g, 3, 0}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(capture.Has("Grid 0, index out of bounds reading [3,0] - size is [3,2]\n"));
    Call("ds_grid_add", {g, 0, 5, 1});
    EXPECT_TRUE(capture.Has("Grid 0, index out of bounds writing [0,5] - size is [3,2]\n"));
    EXPECT_EQ(Row(g, 0), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Num(Call("ds_grid_set_post", {g, 2, 1, 8})), 7.0);
    EXPECT_EQ(Num(Call("ds_grid_set_pre", {g, 2, 1, 6})), 6.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSGrid, CreateRefusesNegativeSizes)
{
    const RValue g = Call("ds_grid_create", {-1, 2});
    EXPECT_EQ(TagOf(g), 0x2000004);
    EXPECT_EQ(uint32_t(g.v64), 0xFFFFFFFFu);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "ds_grid_create :: invalid ds_grid size (-1, 2)");
    const RValue empty = Call("ds_grid_create", {0, 4});
    EXPECT_EQ(Num(Call("ds_grid_height", {empty})), 4.0);
    EXPECT_EQ(Call("ds_grid_get", {empty, 0, 0}).Kind(), uint32_t(VALUE_UNDEFINED));
}

// 2^30 x 2^30 cells of 16 bytes are more bytes than 64 bits count: such a grid gets no cells and
// says so by its size (it claimed its size over a block of almost nothing before, and a store
// wrote past it); a resize to it leaves the grid as it was.
TEST_F(DSGrid, SizesBeyondAnyStorageLeaveNoCells)
{
    const double huge = double(1 << 30);
    const RValue g = Call("ds_grid_create", {huge, huge});
    EXPECT_EQ(TagOf(g), 0x2000004);
    EXPECT_EQ(Num(Call("ds_grid_width", {g})), 0.0);
    EXPECT_EQ(Num(Call("ds_grid_height", {g})), 0.0);
    Call("ds_grid_set", {g, 5, 0, 1}); // outside: the writing line, nothing stored
    EXPECT_EQ(Call("ds_grid_get", {g, 5, 0}).Kind(), uint32_t(VALUE_UNDEFINED));

    const RValue kept = Call("ds_grid_create", {2, 1});
    Call("ds_grid_set", {kept, 1, 0, 7});
    Call("ds_grid_resize", {kept, huge, huge});
    EXPECT_EQ(Num(Call("ds_grid_width", {kept})), 2.0);
    EXPECT_EQ(Num(Call("ds_grid_get", {kept, 1, 0})), 7.0);
    EXPECT_TRUE(Errors().empty());
}

// A block that cannot be had is reported, and in a loaded game the report raises out of the
// allocation. The grid is whole when that happens: a resize keeps its size and cells, a copy onto
// it leaves it as it was (it had claimed the new size over its old block, or over none, and the
// next whole-grid call ran off the end).
TEST_F(DSGrid, FailedBlockRaisesWithTheGridWhole)
{
    const RValue g = Make(2, 2, {1, 2, 3, 4});
    const RValue big = Make(64, 64);
    const ErrorHook_ReportFn previous = ErrorHook_SetReport([](const char*) { throw 7; });
    const struct {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"resize", [&] { Get(g_DSGrids, g)->Resize(300, 300); }},
        {"copy", [&] { Get(g_DSGrids, g)->Assign(Get(g_DSGrids, big)); }},
    };
    for (const auto& c : cases) {
        // The grid's new block is the call's first request to the heap.
        MemoryManager_FailNextHeapAllocs(1);
        EXPECT_THROW(c.call(), int) << c.what;
        EXPECT_EQ(Num(Call("ds_grid_width", {g})), 2.0) << c.what;
        EXPECT_EQ(Num(Call("ds_grid_height", {g})), 2.0) << c.what;
        EXPECT_EQ(Row(g, 1), (std::vector<double>{3, 4})) << c.what;
        Call("ds_grid_clear", {g, 5});
        EXPECT_EQ(Row(g, 0), (std::vector<double>{5, 5})) << c.what;
        Call("ds_grid_set_region", {g, 0, 0, 1, 1, 0});
        Call("ds_grid_set", {g, 0, 1, 3});
        Call("ds_grid_set", {g, 1, 1, 4});
    }
    MemoryManager_FailNextHeapAllocs(0);
    ErrorHook_SetReport(previous);
}

// A resize to a negative width keeps that width and no cells: no cell is inside such a grid,
// checked or not (the unsigned test took every x as inside a width of -5 and read no storage).
TEST_F(DSGrid, NegativeSizesHaveNoCellInside)
{
    const RValue g = Call("ds_grid_create", {2, 2});
    Call("ds_grid_resize", {g, -5, 3});
    EXPECT_EQ(Num(Call("ds_grid_width", {g})), -5.0);
    for (bool checks : {true, false}) {
        DS_SetGridAccessChecks(checks);
        Call("ds_grid_set", {g, 0, 0, 1});
        EXPECT_EQ(Call("ds_grid_get", {g, 0, 0}).Kind(), uint32_t(VALUE_UNDEFINED)) << checks;
        RValue out = Real(9);
        DS_GridGet(&out, IndexOf(g), 1, 1);
        EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED)) << checks;
        const RValue one = Real(1);
        DS_GridSet(IndexOf(g), 1, 1, &one);
    }
    DS_SetGridAccessChecks(true);
    Call("ds_grid_add", {g, 0, 0, 1});
    EXPECT_EQ(Call("ds_grid_set_post", {g, 0, 0, 1}).Kind(), uint32_t(VALUE_UNDEFINED));
}

TEST_F(DSGrid, AddAndMultiplyByKind)
{
    struct Case {
        RValue cell, value;
        const char* op;
        RValue expected;
    } cases[] = {
        {Text("a"), Text("b"), "ds_grid_add", Text("ab")},
        {Text("a"), Real(5), "ds_grid_add", Real(5)},
        {Real(2), Text("x"), "ds_grid_add", Text("x")},
        {Real(2), Real(3), "ds_grid_add", Real(5)},
        {Bool(true), Real(3), "ds_grid_add", Real(4)},
        {Text("a"), Real(3), "ds_grid_multiply", Text("a")},
        {Real(3), Text("b"), "ds_grid_multiply", Real(3)},
        {Real(3), Real(4), "ds_grid_multiply", Real(12)},
    };
    for (const Case& c : cases) {
        const RValue g = Make(1, 1);
        Call("ds_grid_set", {g, 0, 0, c.cell});
        Call(c.op, {g, 0, 0, c.value});
        const RValue got = Call("ds_grid_get", {g, 0, 0});
        ASSERT_EQ(got.Kind(), c.expected.Kind()) << c.op;
        if (got.Kind() == VALUE_STRING) EXPECT_EQ(Str(got), Str(c.expected));
        else EXPECT_EQ(Num(got), Num(c.expected));
        Call("ds_grid_destroy", {g});
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSGrid, DisksAndClampedRegions)
{
    const RValue g = Make(3, 3);
    Call("ds_grid_set_disk", {g, 1.5, 1.5, 0, 9});
    EXPECT_EQ(Num(Call("ds_grid_get_sum", {g, 0, 0, 2, 2})), 0.0);
    Call("ds_grid_set_disk", {g, 1, 1, 1, 1});
    EXPECT_EQ(Row(g, 0), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(Row(g, 1), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(Row(g, 2), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(Num(Call("ds_grid_get_disk_sum", {g, 1, 1, 1})), 5.0);
    // Corners in any order, clamped to the grid; a rectangle outside the grid touches nothing.
    Call("ds_grid_set_region", {g, 1, 10, -5, 2, 4});
    EXPECT_EQ(Row(g, 2), (std::vector<double>{4, 4, 0}));
    EXPECT_EQ(Row(g, 1), (std::vector<double>{1, 1, 1}));
    Call("ds_grid_add_region", {g, 5, 5, 9, 9, 100});
    Call("ds_grid_multiply_region", {g, 0, 1, 2, 1, 3});
    EXPECT_EQ(Row(g, 1), (std::vector<double>{3, 3, 3}));
    Call("ds_grid_add_disk", {g, 0, 0, 1000, 1});
    EXPECT_EQ(Num(Call("ds_grid_get_sum", {g, 0, 0, 2, 2})), 27.0); // 18 before, + 1 in each of 9 cells
}

// Copies within one grid whose source and destination overlap read every source cell first.
TEST_F(DSGrid, GridRegionsOverlappingThemselves)
{
    struct Case {
        int x1, x2, xpos;
        std::vector<double> expected;
    } cases[] = {
        {0, 2, 1, {1, 1, 2, 3, 5}},
        {2, 4, 1, {1, 3, 4, 5, 5}},
        {0, 2, -1, {2, 3, 3, 4, 5}}, // the column landing left of the grid is skipped
        {3, 9, 3, {1, 2, 3, 4, 5}},  // onto itself
        {0, 4, 3, {1, 2, 3, 1, 2}},  // cut at the far end
    };
    for (const Case& c : cases) {
        const RValue g = Make(5, 1, {1, 2, 3, 4, 5});
        Call("ds_grid_set_grid_region", {g, g, c.x1, 0, c.x2, 0, c.xpos, 0});
        EXPECT_EQ(Row(g, 0), c.expected) << c.x1 << ".." << c.x2 << " to " << c.xpos;
        Call("ds_grid_destroy", {g});
    }
    // Between grids, with an operation, onto a second row.
    const RValue a = Make(2, 2, {1, 2, 3, 4});
    const RValue b = Make(3, 3);
    Call("ds_grid_add_grid_region", {b, a, 0, 0, 1, 1, 1, 1});
    Call("ds_grid_multiply_grid_region", {b, a, 0, 0, 0, 0, 1, 1});
    EXPECT_EQ(Row(b, 1), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Row(b, 2), (std::vector<double>{0, 3, 4}));
}

TEST_F(DSGrid, MaximumAndMinimumWithMixedCells)
{
    CConsoleCapture capture;
    const RValue g = Make(3, 1, {3, 7 + 1e-10, 7});
    EXPECT_EQ(Num(Call("ds_grid_get_max", {g, 0, 0, 2, 0})), 7 + 1e-10); // the first of equal values
    EXPECT_EQ(Num(Call("ds_grid_get_min", {g, 0, 0, 2, 0})), 3.0);
    const RValue mixed = Make(2, 1);
    Call("ds_grid_set", {mixed, 0, 0, 2});
    Call("ds_grid_set", {mixed, 1, 0, "a"});
    Call("ds_grid_get_max", {mixed, 0, 0, 1, 0});
    Call("ds_grid_get_disk_min", {mixed, 0, 0, 5});
    EXPECT_TRUE(capture.Has("Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"));
    EXPECT_TRUE(capture.Has("Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n"));
    const size_t before = capture.Get().size();
    DS_SetGridAccessChecks(false);
    Call("ds_grid_get_max", {mixed, 0, 0, 1, 0});
    EXPECT_EQ(capture.Get().size(), before);
    // No cell visited: the result is left undefined.
    EXPECT_EQ(Call("ds_grid_get_max", {mixed, 5, 5, 9, 9}).Kind(), uint32_t(VALUE_UNDEFINED));
}

TEST_F(DSGrid, MeansOfRectanglesAndDisks)
{
    const RValue g = Make(3, 1);
    Call("ds_grid_set", {g, 0, 0, 2});
    Call("ds_grid_set", {g, 1, 0, "x"});
    Call("ds_grid_set", {g, 2, 0, 4});
    EXPECT_EQ(Num(Call("ds_grid_get_disk_mean", {g, 1, 0, 1})), 3.0);
    EXPECT_EQ(Num(Call("ds_grid_get_disk_sum", {g, 1, 0, 1})), 6.0);
    EXPECT_TRUE(Errors().empty());
    Call("ds_grid_get_mean", {g, 0, 0, 2, 0});
    EXPECT_TRUE(HasError("incorrect type (string) expecting a Number (KZGR)"));
}

TEST_F(DSGrid, SearchesVisitColumnsFirst)
{
    const RValue g = Make(5, 3);
    Call("ds_grid_set", {g, 4, 0, 8});
    Call("ds_grid_set", {g, 1, 2, 8});
    EXPECT_EQ(Num(Call("ds_grid_value_x", {g, 0, 0, 4, 2, 8})), 1.0);
    EXPECT_EQ(Num(Call("ds_grid_value_y", {g, 0, 0, 4, 2, 8})), 2.0);
    EXPECT_EQ(Num(Call("ds_grid_value_exists", {g, 0, 0, 4, 2, 8})), 1.0);
    EXPECT_EQ(Num(Call("ds_grid_value_x", {g, 0, 0, 4, 2, 9})), -1.0);
    EXPECT_EQ(Num(Call("ds_grid_value_exists", {g, 0, 0, 4, 2, 9})), 0.0);
    EXPECT_EQ(Num(Call("ds_grid_value_disk_x", {g, 4, 0, 0.5, 8})), 4.0);
    EXPECT_EQ(Num(Call("ds_grid_value_disk_exists", {g, 2, 1, 0.5, 8})), 0.0);
}

TEST_F(DSGrid, SortResizeAndShuffle)
{
    const RValue g = Make(2, 3, {3, 30, 1, 10, 2, 20});
    Call("ds_grid_sort", {g, -1, Bool(true)});
    Call("ds_grid_sort", {g, 2, Bool(true)});
    EXPECT_EQ(Row(g, 0), (std::vector<double>{3, 30}));
    Call("ds_grid_sort", {g, 0, Bool(true)});
    EXPECT_EQ(Row(g, 0), (std::vector<double>{1, 10}));
    EXPECT_EQ(Row(g, 2), (std::vector<double>{3, 30}));
    Call("ds_grid_sort", {g, 1, Bool(false)});
    EXPECT_EQ(Row(g, 0), (std::vector<double>{3, 30}));

    const RValue r = Make(2, 2, {1, 2, 3, 4});
    Call("ds_grid_resize", {r, 3, 1});
    EXPECT_EQ(Row(r, 0), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(Num(Call("ds_grid_height", {r})), 1.0);

    // The shuffle's swaps, computed here with the generator alone (x1, x2, y1, y2 per swap).
    const RValue s = Make(3, 2, {0, 1, 2, 3, 4, 5});
    std::vector<double> cells = {0, 1, 2, 3, 4, 5};
    Random_SetSeed(99);
    for (int k = 0; k < 48; ++k) {
        const uint32_t x1 = Random_Int(3), x2 = Random_Int(3), y1 = Random_Int(2), y2 = Random_Int(2);
        if (x1 != x2 || y1 != y2) std::swap(cells[x1 + 3 * y1], cells[x2 + 3 * y2]);
    }
    Random_SetSeed(99);
    Call("ds_grid_shuffle", {s});
    std::vector<double> got = Row(s, 0);
    for (double d : Row(s, 1)) got.push_back(d);
    EXPECT_EQ(got, cells);
}

TEST_F(DSGrid, ReleaseModeReadsAndWritesSilently)
{
    CConsoleCapture capture;
    const RValue g = Make(2, 2);
    DS_SetGridAccessChecks(false);
    EXPECT_FALSE(DS_ChecksEnabled);
    EXPECT_EQ(Call("ds_grid_get", {g, 2, 0}).Kind(), uint32_t(VALUE_UNDEFINED));
    Call("ds_grid_set", {g, -1, 0, 5});
    Call("ds_grid_set", {g, 1, 1, 5});
    EXPECT_EQ(Num(Call("ds_grid_get", {g, 1, 1})), 5.0);
    Call("ds_grid_set", {Real(40), 0, 0, 5}); // no such grid: nothing
    EXPECT_EQ(Call("ds_grid_get", {Real(40), 0, 0}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(capture.Get().find("out of bounds"), std::string::npos) << capture.Get();
    EXPECT_TRUE(Errors().empty());
    // Back on: the direct routines report a missing grid.
    DS_SetGridAccessChecks(true);
    RValue out;
    DS_GridGet(&out, 40, 0, 0);
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(HasError("Data structure with index does not exist."));
}

TEST_F(DSGrid, ToMotionPlanningGrid)
{
    const RValue g = Make(3, 1);
    Call("ds_grid_set", {g, 0, 0, 1});
    Call("ds_grid_set", {g, 2, 0, 0.5});
    const int mp = MPGrid_Create(0, 0, 3, 1, 16, 16);
    ASSERT_GE(mp, 0);
    MPGrid_SetCell(mp, 1, 0);
    Call("ds_grid_to_mp_grid", {g, mp});
    EXPECT_EQ(MPGrid_GetCell(mp, 0, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(mp, 1, 0), 0);
    EXPECT_EQ(MPGrid_GetCell(mp, 2, 0), -1);
    const int other = MPGrid_Create(0, 0, 2, 1, 16, 16);
    Call("ds_grid_to_mp_grid", {g, other});
    Call("ds_grid_to_mp_grid", {g, 99});
    EXPECT_EQ(Errors(), (std::vector<std::string>{"ds_grid_to_mp_grid :: Error, grid sizes do not match",
                                                   "ds_grid_to_mp_grid :: Invalid source or destination grid"}));
    MPGrid_DestroyAll();
}

// The function form visits the cells row by row with (value, x, y) and blocks where it answers true.
std::vector<std::vector<double>> g_visits;
RValue& BlockBig(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    std::vector<double> call;
    for (int i = 0; i < argc; ++i) call.push_back(RValue_ToReal(args[i]));
    g_visits.push_back(call);
    RValue_SetReal(&result, call[0] > 5 ? 1 : 0);
    return result;
}

TEST_F(DSGrid, ToMotionPlanningGridThroughAFunction)
{
    const RValue g = Make(2, 2, {1, 9, 7, 2});
    const int mp = MPGrid_Create(0, 0, 2, 2, 16, 16);
    RValue fn;
    static_cast<CScriptRef*>(VM_NewScriptRef(&fn))->function = reinterpret_cast<void*>(&BlockBig);
    g_visits.clear();
    Call("ds_grid_to_mp_grid", {g, mp, fn});
    EXPECT_EQ(g_visits, (std::vector<std::vector<double>>{{1, 0, 0}, {9, 1, 0}, {7, 0, 1}, {2, 1, 1}}));
    EXPECT_EQ(MPGrid_GetCell(mp, 0, 0), 0);
    EXPECT_EQ(MPGrid_GetCell(mp, 1, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(mp, 0, 1), -1);
    EXPECT_EQ(MPGrid_GetCell(mp, 1, 1), 0);
    EXPECT_TRUE(Errors().empty());
    MPGrid_DestroyAll();
}

} // namespace
