// The loadout view of the planning screen: the row shapes and the weapons row's layout and
// navigation tables, the banner's positions and portrait table and the counters' anchor as pure
// functions (expected values worked out by hand from the layout rules); then the banner, its back
// button and the weapons row running in the planning room on the null device, input injected by
// frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "game/loadout/Loadout.h"

namespace {

using game::IconPlace;
using game::kToBack;
using game::kToForward;

void ExpectPlaces(const std::vector<IconPlace>& got, const std::vector<IconPlace>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "icon " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "icon " << i;
        EXPECT_NEAR(got[i].k, want[i].k, 1e-9) << "icon " << i;
    }
}

// Row counts of a layout: the number of icons on each distinct y, top to bottom.
std::vector<int> RowCounts(const std::vector<IconPlace>& p)
{
    std::vector<int> rows;
    double y = NAN;
    for (const IconPlace& i : p) {
        if (!(i.y == y)) {
            rows.push_back(0);
            y = i.y;
        }
        ++rows.back();
    }
    return rows;
}

TEST(LoadoutLayout, WeaponClassesPlaceTheIconsOfEachShape)
{
    const auto big = [](int n) { return game::Loadout_Layout(game::Loadout_WeaponClass(n, true), n); };
    const auto small = [](int n) { return game::Loadout_Layout(game::Loadout_WeaponClass(n, false), n); };
    // Single row, open: centred on 670 with spacing 150.
    ExpectPlaces(big(2), {{520, 180, 0.9}, {670, 180, 0.9}});
    // Four weapons, open: two rows of two; the second 72.5 (half of 145) to the right.
    ExpectPlaces(big(4), {{490, 150, 0.8}, {635, 150, 0.8}, {562.5, 260, 0.8}, {707.5, 260, 0.8}});
    // Five: three on top, two between them below.
    ExpectPlaces(big(5), {{470, 150, 0.8}, {615, 150, 0.8}, {760, 150, 0.8}, {542.5, 260, 0.8}, {687.5, 260, 0.8}});
    // Capped rows of 5, 4, rest for 8-14; the second row half a spacing right.
    const auto eight = big(8);
    EXPECT_EQ(RowCounts(eight), (std::vector<int>{5, 3}));
    EXPECT_NEAR(eight[0].x, 410, 1e-9);
    EXPECT_NEAR(eight[5].x, 465, 1e-9);
    EXPECT_NEAR(eight[5].y, 223, 1e-9);
    EXPECT_EQ(RowCounts(big(14)), (std::vector<int>{5, 4, 5}));
    // Alternating 7, 6, 7, 6 ... from 15 on, the short rows shifted right by 39.
    const auto forty = big(40);
    EXPECT_EQ(RowCounts(forty), (std::vector<int>{7, 6, 7, 6, 7, 6, 1}));
    EXPECT_NEAR(forty[7].x - forty[0].x, 39, 1e-9);
    EXPECT_NEAR(forty[13].x, forty[0].x, 1e-9);
    EXPECT_NEAR(forty[0].k, 0.45, 1e-9);
    // Closed banner.
    ExpectPlaces(small(1), {{630, 180, 0.6}});
    EXPECT_NEAR(small(6)[0].y, 190, 1e-9);
    EXPECT_NEAR(small(6)[0].k, 0.5, 1e-9);
    EXPECT_EQ(RowCounts(small(7)), (std::vector<int>{4, 3}));
    EXPECT_EQ(RowCounts(small(30)), (std::vector<int>{9, 8, 13}));
    EXPECT_TRUE(big(0).empty());
}

TEST(LoadoutLayout, ClassBoundaries)
{
    struct Case {
        int n;
        bool big;
        game::RowShape shape;
        double k;
    } cases[] = {{3, true, game::RowShape::Single, 0.9},       {4, true, game::RowShape::Parity, 0.8},
                 {7, true, game::RowShape::Parity, 0.8},       {8, true, game::RowShape::Capped, 0.6},
                 {14, true, game::RowShape::Capped, 0.6},      {15, true, game::RowShape::Alternating, 0.45},
                 {4, false, game::RowShape::Single, 0.6},      {5, false, game::RowShape::Single, 0.5},
                 {7, false, game::RowShape::Parity, 0.43},     {11, false, game::RowShape::Parity, 0.43},
                 {12, false, game::RowShape::Capped, 0.3}};
    for (const Case& c : cases) {
        const game::RowClass rc = game::Loadout_WeaponClass(c.n, c.big);
        EXPECT_EQ(rc.shape, c.shape) << c.n << (c.big ? " open" : " closed");
        EXPECT_EQ(rc.k, c.k) << c.n;
    }
}

// Every listed move of the up, down and left tables for each class of n.
TEST(LoadoutNavigation, WeaponTables)
{
    struct Moves {
        int n;
        std::vector<int> up, down;  // by index 0 .. n - 1
        std::vector<int> starts;
    };
    const int B = kToBack, F = kToForward;
    const Moves table[] = {
        {3, {B, B, B}, {F, F, F}, {0}},
        {4, {B, B, 0, 1}, {2, 3, F, F}, {0, 2}},
        {5, {B, B, B, 0, 1}, {3, 4, 4, F, F}, {0, 3}},
        {6, {B, B, B, 0, 1, 2}, {3, 4, 5, F, F, F}, {0, 3}},
        {7, {B, B, B, B, 0, 1, 2}, {4, 5, 6, 6, F, F, F}, {0, 4}},
        {14, {B, B, B, B, B, 0, 1, 2, 3, 5, 5, 6, 7, 8}, {5, 6, 7, 8, 8, 10, 11, 12, 13, F, F, F, F, F}, {0, 5, 9}},
        {33, {B, B, B, B, B, B, B, 0, 1, 2, 3, 4, 5, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 20, 21, 22, 23, 24, 25},
         {7, 8, 9, 10, 11, 12, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 25, F, F, F, F, F, F, F, F, F, F, F, F, F},
         {0, 7, 13, 20, 26}},
    };
    for (const Moves& m : table) {
        for (int i = 0; i < m.n; ++i) {
            EXPECT_EQ(game::Loadout_WeaponUp(m.n, i), m.up[size_t(i)]) << "up n=" << m.n << " i=" << i;
            EXPECT_EQ(game::Loadout_WeaponDown(m.n, i), m.down[size_t(i)]) << "down n=" << m.n << " i=" << i;
            const bool start = std::find(m.starts.begin(), m.starts.end(), i) != m.starts.end();
            EXPECT_EQ(game::Loadout_WeaponRowStart(m.n, i), start) << "left n=" << m.n << " i=" << i;
        }
    }
    // The same table serves every n of a class; indices the table does not list stay put.
    EXPECT_EQ(game::Loadout_WeaponDown(8, 3), 8);
    EXPECT_EQ(game::Loadout_WeaponUp(8, 13), 8);
    EXPECT_EQ(game::Loadout_WeaponUp(40, 35), 35);
    EXPECT_EQ(game::Loadout_WeaponDown(5, -1), -1);
    EXPECT_EQ(game::Loadout_WeaponUp(40, -1), -1);
    // Out of a single row (up to three weapons, none included) every index leaves, -1 as well.
    for (int n : {0, 3}) {
        EXPECT_EQ(game::Loadout_WeaponUp(n, -1), B) << n;
        EXPECT_EQ(game::Loadout_WeaponDown(n, -1), F) << n;
    }
}

// The items row's own shapes: the Part's examples, then the row splits and the lifted block of
// rows of 10 in the closed banner.
TEST(LoadoutLayout, ItemRowsOpenAndClosed)
{
    const auto big = [](int n) { return game::Loadout_ItemPlaces(n, true); };
    const auto small = [](int n) { return game::Loadout_ItemPlaces(n, false); };
    ExpectPlaces(big(3), {{498.125, 400, 1}, {599.375, 400, 1}, {700.625, 400, 1}});
    ExpectPlaces(big(7), {{396.875, 380, 1}, {498.125, 380, 1}, {599.375, 380, 1}, {700.625, 380, 1}, {801.875, 380, 1},
                          {548.75, 468.75, 1}, {650, 468.75, 1}});
    // Eleven and twelve: rows of 6 and the rest, spacing 83.75 around 655.
    const auto eleven = big(11);
    EXPECT_EQ(RowCounts(eleven), (std::vector<int>{6, 5}));
    EXPECT_NEAR(eleven[0].x, 655 - 3 * 83.75, 1e-9);
    EXPECT_NEAR(eleven[6].x, 655 - 2.5 * 83.75, 1e-9);
    EXPECT_NEAR(eleven[6].y, 475, 1e-9);
    EXPECT_NEAR(eleven[0].k, 0.825, 1e-9);
    // Thirteen and more: rows of 9 from x 419, 50 apart.
    const auto forty = big(40);
    EXPECT_EQ(RowCounts(forty), (std::vector<int>{9, 9, 9, 9, 4}));
    EXPECT_NEAR(forty[9].x, 419, 1e-9);
    EXPECT_NEAR(forty[17].x, 867, 1e-9);
    EXPECT_NEAR(forty[39].y, 600, 1e-9);
    // Closed: 23 in rows of 10, 10, 3 at 300, 335, 370, scale 0.4.
    const auto closed = small(23);
    EXPECT_EQ(RowCounts(closed), (std::vector<int>{10, 10, 3}));
    for (int i : {0, 10, 20}) {
        EXPECT_NEAR(closed[size_t(i)].x, 465, 1e-9) << i;
        EXPECT_NEAR(closed[size_t(i)].y, 300 + 35 * (i / 10), 1e-9) << i;
        EXPECT_NEAR(closed[size_t(i)].k, 0.4, 1e-9) << i;
    }
    EXPECT_NEAR(closed[22].x, 547, 1e-9);
    // The block's top: 310 for up to 20 items, 300 for 21 to 30, 290 for 31 to 40.
    for (auto [n, top] : {std::pair{15, 310.0}, {20, 310.0}, {21, 300.0}, {31, 290.0}, {40, 290.0}})
        EXPECT_NEAR(small(n)[0].y, top, 1e-9) << n;
    ExpectPlaces(small(2), {{569, 280, 0.8}, {650, 280, 0.8}});
    EXPECT_EQ(RowCounts(small(9)), (std::vector<int>{5, 4}));
    EXPECT_NEAR(small(9)[0].y, 260, 1e-9);
    EXPECT_NEAR(small(9)[5].y, 331, 1e-9);
    EXPECT_EQ(RowCounts(small(14)), (std::vector<int>{7, 7}));
    EXPECT_NEAR(small(14)[7].y, 338, 1e-9);
    EXPECT_TRUE(big(0).empty());
}

// The modifiers row: the weapons row's shapes with its own classes, 500 (open) or 255 (closed)
// lower.
TEST(LoadoutLayout, ModifierRowsOpenAndClosed)
{
    const auto big = [](int n) { return game::Loadout_ModifierPlaces(n, true); };
    const auto small = [](int n) { return game::Loadout_ModifierPlaces(n, false); };
    ExpectPlaces(big(2), {{520, 700, 0.9}, {670, 700, 0.9}});
    // Eight: rows of 5 and 3, the second 55 to the right; nineteen: 7, 6, 6.
    const auto eight = big(8);
    EXPECT_EQ(RowCounts(eight), (std::vector<int>{5, 3}));
    EXPECT_NEAR(eight[5].x - eight[0].x, 55, 1e-9);
    EXPECT_NEAR(eight[0].y, 645, 1e-9);
    EXPECT_EQ(RowCounts(big(18)), (std::vector<int>{5, 4, 5, 4}));
    EXPECT_EQ(RowCounts(big(19)), (std::vector<int>{7, 6, 6}));
    EXPECT_NEAR(big(19)[0].y, 655, 1e-9);
    EXPECT_NEAR(big(5)[0].y, 665, 1e-9);
    EXPECT_EQ(RowCounts(big(70)), (std::vector<int>{7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 5}));
    // Closed: first rows at 450, 460, 447, 450; 14 and more in rows of 9, 8 and the rest.
    for (auto [n, top] : {std::pair{4, 450.0}, {5, 460.0}, {7, 447.0}, {13, 447.0}, {14, 450.0}})
        EXPECT_NEAR(small(n)[0].y, top, 1e-9) << n;
    EXPECT_EQ(RowCounts(small(14)), (std::vector<int>{9, 5}));
    EXPECT_EQ(RowCounts(small(30)), (std::vector<int>{9, 8, 13}));
    EXPECT_NEAR(small(30)[17].x, small(30)[0].x, 1e-9);
    EXPECT_NEAR(small(30)[0].k, 0.29, 1e-9);
}

struct RowMoves {
    int n;
    std::vector<int> up, down;  // by index 0 .. n - 1
    std::vector<int> starts;
};
void ExpectMoves(const RowMoves& m, int (*up)(int, int), int (*down)(int, int), bool (*start)(int, int))
{
    for (int i = 0; i < m.n; ++i) {
        EXPECT_EQ(up(m.n, i), m.up[size_t(i)]) << "up n=" << m.n << " i=" << i;
        EXPECT_EQ(down(m.n, i), m.down[size_t(i)]) << "down n=" << m.n << " i=" << i;
        const bool isStart = std::find(m.starts.begin(), m.starts.end(), i) != m.starts.end();
        EXPECT_EQ(start(m.n, i), isStart) << "left n=" << m.n << " i=" << i;
    }
}

// The items row's tables for every n up to 13 and for 40 items: up to the weapons row (B), down to
// the modifiers row (F).
TEST(LoadoutNavigation, ItemTables)
{
    const int B = kToBack, F = kToForward;
    const RowMoves table[] = {
        {5, {B, B, B, B, B}, {F, F, F, F, F}, {0}},
        {6, {B, B, B, B, B, 2}, {5, 5, 5, 5, 5, F}, {0, 5}},
        {7, {B, B, B, B, B, 1, 2}, {5, 5, 6, 6, 6, F, F}, {0, 5}},
        {8, {B, B, B, B, B, 1, 2, 3}, {5, 5, 6, 7, 7, F, F, F}, {0, 5}},
        {9, {B, B, B, B, B, 0, 1, 2, 3}, {5, 6, 7, 8, 8, F, F, F, F}, {0, 5}},
        {10, {B, B, B, B, B, 0, 1, 2, 3, 4}, {5, 6, 7, 8, 9, F, F, F, F, F}, {0, 5}},
        {11, {B, B, B, B, B, B, 0, 1, 2, 3, 4}, {6, 7, 8, 9, 10, 10, F, F, F, F, F}, {0, 6}},
        {12, {B, B, B, B, B, B, 0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11, F, F, F, F, F, F}, {0, 6}},
        {13, {B, B, B, B, B, B, B, B, B, 0, 1, 2, 3}, {9, 10, 11, 12, F, F, F, F, F, F, F, F, F}, {0, 9}},
    };
    for (const RowMoves& m : table) ExpectMoves(m, &game::Loadout_ItemUp, &game::Loadout_ItemDown, &game::Loadout_ItemRowStart);
    // Forty: rows of 9; left from 36 stays in the row.
    EXPECT_EQ(game::Loadout_ItemUp(40, 36), 27);
    EXPECT_EQ(game::Loadout_ItemDown(40, 30), 39);
    EXPECT_EQ(game::Loadout_ItemDown(40, 31), F);
    EXPECT_FALSE(game::Loadout_ItemRowStart(40, 36));
    EXPECT_TRUE(game::Loadout_ItemRowStart(40, 27));
    // No selection counts as an index: up leaves, down lands on 5 for 6 and 7 items, on 8 from 13.
    for (auto [n, want] : {std::pair{3, F}, {6, 5}, {7, 5}, {8, F}, {12, F}, {13, 8}, {40, 8}}) {
        EXPECT_EQ(game::Loadout_ItemDown(n, -1), want) << n;
        EXPECT_EQ(game::Loadout_ItemUp(n, -1), B) << n;
    }
}

// The modifiers row's tables: up to the items row (B), down to the back button (F); a target past
// the end (8 modifiers, down from 3) is left to the row, which hands off.
TEST(LoadoutNavigation, ModifierTables)
{
    const int B = kToBack, F = kToForward;
    const RowMoves table[] = {
        {3, {B, B, B}, {F, F, F}, {0}},
        {4, {B, B, 0, 1}, {2, 3, F, F}, {0, 2}},
        {5, {B, B, B, 0, 1}, {3, 4, 4, F, F}, {0, 3}},
        {6, {B, B, B, 0, 1, 2}, {3, 4, 5, F, F, F}, {0, 3}},
        {7, {B, B, B, B, 0, 1, 2}, {4, 5, 6, 6, F, F, F}, {0, 4}},
        {18, {B, B, B, B, B, 0, 1, 2, 3, 5, 5, 6, 7, 8, 9, 10, 11, 12}, {5, 6, 7, 8, 8, 10, 11, 12, 13, 14, 15, 16, 17, 17, F, F, F, F}, {0, 5, 9, 14}},
        {40, {B, B, B, B, B, B, B, 0, 1, 2, 3, 4, 5, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 39},
         {7, 8, 9, 10, 11, 12, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 38, F, F, F, F, F, F, F},
         {0, 7, 13, 20, 26, 33}},
    };
    for (const RowMoves& m : table) ExpectMoves(m, &game::Loadout_ModifierUp, &game::Loadout_ModifierDown, &game::Loadout_ModifierRowStart);
    EXPECT_EQ(game::Loadout_ModifierDown(8, 3), 8);
    EXPECT_EQ(game::Loadout_ModifierUp(8, 5), 0);
    EXPECT_EQ(game::Loadout_ModifierDown(19, 12), 19);
    EXPECT_EQ(game::Loadout_ModifierUp(2, -1), B);
    EXPECT_EQ(game::Loadout_ModifierUp(8, -1), -1);
}

TEST(LoadoutBanner, PositionsFollowTheCameraWithinTheirCaps)
{
    // A 2560 x 1440 view centred in the room: r = 0.
    const game::LoadoutView v{1280, 720, 1280, 720};
    EXPECT_EQ(game::Loadout_BannerClosed(true, v).x, 1510);
    EXPECT_EQ(game::Loadout_BannerClosed(true, v).y, 580);   // max(580, 100)
    EXPECT_EQ(game::Loadout_BannerClosed(false, v).y, 620);  // min(1280, 620)
    EXPECT_EQ(game::Loadout_BannerOpen(v).x, 1470);
    EXPECT_EQ(game::Loadout_BannerOpen(v).y, 140);
    // A 1600-high view (r = 80) further right and down: the caps hold.
    const game::LoadoutView tall{3000, 2000, 1400, 800};
    EXPECT_EQ(game::Loadout_BannerClosed(true, tall).x, 2250);
    EXPECT_EQ(game::Loadout_BannerClosed(true, tall).y, 2000 - 720 - 40 + 100);
    EXPECT_EQ(game::Loadout_BannerClosed(false, tall).y, 1280);
    EXPECT_EQ(game::Loadout_BannerClosed(false, {1280, 200, 1280, 800}).y, 200 + 720 + 40 - 820);
    EXPECT_EQ(game::Loadout_BannerOpen(tall).x, 2222);
}

TEST(LoadoutBanner, PortraitTableByFrame)
{
    struct Case {
        double frame, dx, dy, f;
    } cases[] = {{0, 238, 129, 1},     {0.99, 238, 129, 1},  {1, 246, 134, 1},     {2.5, 253, 144, 0.99}, {3, 264, 152, 0.95},
                 {4, 273, 159, 0.94},  {5, 281, 161, 0.93},  {6, 280, 156, 0.92},  {7, 280, 155, 0.92},   {8, 280, 154, 0.92},
                 {9, 280, 153, 0.92},  {16.9, 280, 153, 0.92}, {17, 238, 129, 1}, {-1, 238, 129, 1}};
    for (const Case& c : cases) {
        const game::PortraitPlace p = game::Loadout_Portrait(c.frame);
        EXPECT_EQ(p.dx, c.dx) << c.frame;
        EXPECT_EQ(p.dy, c.dy) << c.frame;
        EXPECT_EQ(p.factor, c.f) << c.frame;
    }
}

TEST(LoadoutCounters, AnchorCappedAtTheRightAndBelowTheTop)
{
    // Right edge at 2560: 1310 to its left; top edge at 0: held at 380.
    EXPECT_EQ(game::Loadout_CountersAnchor({1280, 720, 1280, 720}).x, 1250);
    EXPECT_EQ(game::Loadout_CountersAnchor({1280, 720, 1280, 720}).y, 380);
    // Right edge at 3310 or beyond: x = 2000.
    EXPECT_EQ(game::Loadout_CountersAnchor({2030, 720, 1280, 720}).x, 2000);
    EXPECT_EQ(game::Loadout_CountersAnchor({5000, 720, 1280, 720}).x, 2000);
    EXPECT_EQ(game::Loadout_CountersAnchor({2029, 720, 1280, 720}).x, 1999);
    EXPECT_EQ(game::Loadout_CountersAnchor({1280, 1500, 1280, 720}).y, 770);
}

}  // namespace

// ---- The view running in the planning room ----

#include "game/attributes/Attributes.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_State.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NotedDraws.h"

namespace loadout_test {

namespace objects = game::objects;

game::Builtin lo_array_create("array_create"), lo_instance_create_depth("instance_create_depth");
game::Builtin lo_instance_destroy("instance_destroy"), lo_instance_number("instance_number"), lo_new_array("@@NewVXLArray@@");
game::Builtin lo_variable_instance_exists("variable_instance_exists"), lo_instance_create_layer("instance_create_layer"), lo_instance_find("instance_find"), lo_instance_exists("instance_exists"), lo_struct_set("struct_set");
game::Variable lo_id("id"), lo_x("x"), lo_y("y"), lo_mouse_x("mouse_x"), lo_mouse_y("mouse_y"), lo_image_index("image_index");
game::Variable lo_image_number("image_number"), lo_layer("layer"), lo_sprite_index("sprite_index");
game::OwnVariable lo_botao_selecionado("botao_selecionado"), lo_mouse_moveu("mouse_moveu"), lo_em_popup_de("em_popup_de");
game::OwnVariable lo_planejamento_subetapa("planejamento_subetapa"), lo_carta_especial("carta_especial_selecionada");
game::OwnVariable lo_periodo("periodo_do_dia"), lo_botao_id("botao_id"), lo_botao_id_aberto("botao_id_aberto");
game::OwnVariable lo_estou_grande("estou_grande"), lo_inst_armas("inst_armas"), lo_inst_itens("inst_itens");
game::OwnVariable lo_inst_modificadores("inst_modificadores"), lo_inst_banner("inst_banner"), lo_pai("pai");
game::OwnVariable lo_botao_id_voltar("botao_id_voltar"), lo_botao_id_itens("botao_id_itens");
game::OwnVariable lo_arma_selecionada("arma_selecionada"), lo_item_selecionado("item_selecionado");
game::OwnVariable lo_array_armas_inst("array_armas_inst"), lo_array_armas_pos_agora("array_armas_pos_agora");
game::OwnVariable lo_array_armas_pos_final("array_armas_pos_final"), lo_class("class"), lo_arma_id("arma_id");
game::OwnVariable lo_spr_planejamento("spr_planejamento"), lo_nivel("nivel"), lo_tipo("tipo"), lo_id_conteudo("id_conteudo");
game::OwnVariable lo_index_selecionado("index_selecionado"), lo_dispensando("dispensando"), lo_mask_left("mask_left");
game::OwnVariable lo_mask_up("mask_up"), lo_check_block("check_block_pupup");
game::OwnVariable lo_selecionar_ultima("carta_selecionar_ultima"), lo_selecionar_primeira("carta_selecionar_primeira");
game::Global lo_ram_texture_size("ram_texture_size"), lo_mochila_armas("mochila_equipados_armas");
game::Global lo_ofertadas("cartas_ofertadas_no_planejamento"), lo_ofertada_sel("cartas_ofertadas_no_planejamento_selecionada");
game::Global lo_personagem_jogador("personagem_jogador");
game::Global lo_mochila_itens("mochila_equipados_itens"), lo_mochila_bons("mochila_equipados_mod_bons");
game::Global lo_mochila_ruins("mochila_equipados_mod_ruins");
game::OwnVariable lo_valor_string_b("valor_string_b"), lo_item_id("item_id"), lo_modificador_id("modificador_id");
game::OwnVariable lo_modificador_selecionado("modificador_selecionado"), lo_array_itens_inst("array_itens_inst");
game::OwnVariable lo_array_itens_pos_agora("array_itens_pos_agora"), lo_array_modificadores_inst("array_modificadores_inst");
game::OwnVariable lo_array_modificadores_pos_agora("array_modificadores_pos_agora"), lo_botao_id_armas("botao_id_armas");
game::OwnVariable lo_botao_id_modificadores("botao_id_modificadores");

namespace ids = game::loadout_ids;
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kNext = 7, kPrevious = 8;
constexpr int32_t kThing = 1;  // an object without events: the equipped weapons' stand-ins
constexpr int32_t kPopup = objects::obj_popup_equipados;
using Unit = void (*)(CInstance*, CInstance*);

// The controller's popup rule, for a controller that does not carry it yet.
RValue& BlockRule(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue open = game::Get(self, lo_em_popup_de);
    const double id = game::Real(game::Param(argc, args, 0));
    RValue_SetBool(&result, game::Real(open) != -4 && game::Real(open) != id);
    return result;
}

// The hand's selection methods, recording which one was called.
std::vector<std::string> g_handCalls;
RValue& PickLast(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    g_handCalls.push_back("ultima");
    return result;
}
RValue& PickFirst(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    g_handCalls.push_back("primeira");
    return result;
}

class Loadout : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
    }
    void SetUp() override { Guard([&] { Prepare(); }); }
    void Prepare()
    {
        game::SetGlobal(game::delta_time_corrigido, 16667);
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(lo_ram_texture_size, 1);
        game::SetGlobal(game::player_interacted, 0);
        // The room's offer draws cards on creation: their price reads the turn and the
        // difficulty's effects (a multiplier of 1).
        game::SetGlobal(game::dificuldade_atual, 0);
        game::SetGlobal(game::dificuldades_efeitos, Call(lo_array_create, {1, Call(lo_array_create, {4, 1})}));
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        game::SetGlobalAt(game::cartas_em_maos, 0, Call(lo_array_create, {0}));
        game::SetGlobalAt(game::cartas_ofertadas_no_planejamento, 0, Call(lo_array_create, {0}));
        Fn(&game::input_player_set, {0, 10});
        IO_Clear();
        IO_Update();
        // A 2560 x 1440 view over the whole room.
        for (auto [g, v] : {std::pair{&game::cam_x, 1280}, {&game::cam_y, 720}, {&game::xMEIO, 1280}, {&game::yMEIO, 720}})
            game::SetGlobal(*g, v);
        Equip(0, 0);  // the last test's weapons went with its room
        GotoRoom(game::rooms::rm_planejamento);
        // The screen's own instances are replaced by this test's: a controller and the two banners.
        for (int32_t o : {int32_t(objects::obj_planejamento_banner_personagem), int32_t(objects::obj_planejamento_botao_banner_voltar),
                          int32_t(objects::obj_planejamento_banner_icons_armas), int32_t(objects::obj_planejamento_banner_icons_itens),
                          int32_t(objects::obj_planejamento_banner_icons_modificadores), kPopup})
            Call(lo_instance_destroy, {o});
        if (CallReal(lo_instance_exists, {int(objects::obj_planejamento_controller)}) < 0.5)
            Call(lo_instance_create_depth, {0, 0, 0, int(objects::obj_planejamento_controller)});
        if (CallReal(lo_variable_instance_exists, {Controller(), "check_block_pupup"}) < 0.5)
            game::With(Self(), nullptr, Controller(), [](CInstance* c, CInstance*) { game::SetValue(c, lo_check_block, game::Method(&BlockRule, c)); });
        game::With(Self(), nullptr, int(objects::obj_planejamento_mao_cartas), [](CInstance* h, CInstance*) {
            game::SetValue(h, lo_selecionar_ultima, game::Method(&PickLast, h));
            game::SetValue(h, lo_selecionar_primeira, game::Method(&PickFirst, h));
        });
        g_handCalls.clear();
        game::SetOn(Controller(), lo_botao_selecionado, 0);
        game::SetOn(Controller(), lo_mouse_moveu, false);
        game::SetOn(Controller(), lo_em_popup_de, -4);
        game::SetOn(Controller(), lo_planejamento_subetapa, 0);
        game::SetOn(Controller(), lo_carta_especial, false);
        Equip(4, 2);
        day = MakeBanner("Dia");
        night = MakeBanner("Noite");
        Quiet();
    }
    void TearDown() override { IO_Clear(); }

    int32_t day = -1, night = -1;

    static int32_t IdOf(const RValue& v) { return int32_t(game::Real(v)); }
    static int32_t First(int32_t object) { return IdOf(game::GetOn(object, lo_id)); }
    static int32_t Controller() { return First(objects::obj_planejamento_controller); }
    static double Focus() { return game::GetRealOn(Controller(), lo_botao_selecionado); }
    static void SetFocus(double id) { game::SetOn(Controller(), lo_botao_selecionado, id); }
    static bool Consumed() { return game::Truthy(game::GetGlobal(game::ui_clicou_nesse_step)); }
    static double Var(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    static int32_t Ref(int32_t id, const game::Variable& v) { return IdOf(game::GetOn(id, v)); }

    // A weapon stand-in: its class, planning pictures, level and content id.
    static RValue Weapon(int level, const char* id)
    {
        const RValue w = Call(lo_instance_create_depth, {-9000, -9000, 0, kThing});
        const int32_t i = IdOf(w);
        game::SetOn(i, lo_class, "Lamina");
        game::SetOn(i, lo_spr_planejamento, Call(lo_new_array, {int(game::sprites::spr_planejamento_884_1k), int(game::sprites::spr_planejamento_885_2k)}));
        game::SetOn(i, lo_nivel, level);
        game::SetOn(i, lo_arma_id, id);
        return w;
    }
    // Player 0's day and night weapons.
    static void Equip(int dayCount, int nightCount)
    {
        RValue periods = Call(lo_new_array, {Call(lo_array_create, {0}), Call(lo_array_create, {0})});
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < (p == 0 ? dayCount : nightCount); ++i)
                game::StoreElement(game::ElementOf(periods, p), i, Weapon(i == 1 ? 2 : 1, p == 0 ? "AR001" : "AR000"));
        RValue players = Call(lo_array_create, {4, 0});
        game::StoreElement(players, 0, periods);
        game::SetGlobal(lo_mochila_armas, players);
        // No items or modifiers: a test adds them to the lists it needs.
        for (const game::Global* g : {&lo_mochila_itens, &lo_mochila_bons, &lo_mochila_ruins}) {
            RValue lists = Call(lo_array_create, {4, 0});
            game::StoreElement(lists, 0, Call(lo_new_array, {Call(lo_array_create, {0}), Call(lo_array_create, {0})}));
            game::SetGlobal(*g, lists);
        }
    }
    // An item or modifier stand-in: its classes, picture (none with `picture` false), content id
    // and, for a modifier, its kind (1 good, -1 bad).
    static RValue Thing(const char* id, double tipo = 1, bool picture = true)
    {
        const RValue t = Call(lo_instance_create_depth, {-9000, -9000, 0, kThing});
        const int32_t i = IdOf(t);
        for (const game::OwnVariable* v : {&lo_class, &lo_valor_string_b}) game::SetOn(i, *v, "Metal");
        const RValue none;
        game::SetOn(i, lo_spr_planejamento,
                    picture ? Call(lo_new_array, {int(game::sprites::spr_planejamento_884_1k), int(game::sprites::spr_planejamento_885_2k)})
                            : Call(lo_new_array, {none, none}));
        for (const game::OwnVariable* v : {&lo_item_id, &lo_modificador_id}) game::SetOn(i, *v, id);
        game::SetOn(i, lo_tipo, tipo);
        return t;
    }
    // Appends to player 0's list of one form in a loadout global.
    static void Add(const game::Global& lists, int form, const RValue& thing)
    {
        const RValue list = game::ElementOf(game::ElementOf(game::GetGlobal(lists), 0), form);
        game::StoreElement(list, game::LengthOf(list), thing);
    }
    // A banner as the room places it: the pre-create sets "Dia", the instance's code the period.
    static int32_t MakeBanner(const char* period)
    {
        RValue record;
        VM_NewStruct(&record);
        Call(lo_struct_set, {record, "periodo_do_dia", period});
        return IdOf(Call(lo_instance_create_layer, {0, 0, "UI_Plano_1", int(objects::obj_planejamento_banner_personagem), record}));
    }
    static void Run(int32_t id, Unit unit)
    {
        CInstance* inst = Instance_FindById(id);
        ASSERT_NE(inst, nullptr);
        unit(inst, inst);
    }
    static void Quiet() { game::SetGlobal(game::ui_clicou_nesse_step, false); }
    // Commands pressed (lifted at the next update) or released in this step, with the step's click
    // cleared first.
    static void Press(std::initializer_list<int> commands)
    {
        Quiet();
        PressCommands(commands);
    }
    static void Release(std::initializer_list<int> commands)
    {
        Quiet();
        ReleaseCommands(commands);
    }
    // The pointer at a room position; the controller sees the mouse in use.
    static void PointAt(double x, double y)
    {
        IO_OnMouseMove(100, 100);
        IO_Update();
        const double scale = game::Real(game::GetBuiltinGlobal(lo_mouse_x)) / 100;
        IO_OnMouseMove(int32_t(std::lround(x / scale)), int32_t(std::lround(y / scale)));
        IO_Update();
        Quiet();
        game::SetOn(Controller(), lo_mouse_moveu, true);
    }
    static void MouseStill() { game::SetOn(Controller(), lo_mouse_moveu, false); }
    static void StepBanner(int32_t b) { Run(b, &game::obj_planejamento_banner_personagem_step); }
    static void StepBack(int32_t b) { Run(Ref(b, lo_inst_armas) , &game::obj_planejamento_banner_icons_armas_step); }
    int32_t BackOf(int32_t banner) const
    {
        int32_t found = -1;
        game::With(Self(), nullptr, int(objects::obj_planejamento_botao_banner_voltar), [&](CInstance* s, CInstance*) {
            if (IdOf(game::Get(s, lo_pai)) == banner) found = IdOf(game::Get(s, lo_id));
        });
        return found;
    }
    static int Popups() { return int(CallReal(lo_instance_number, {kPopup})); }
};

TEST_F(Loadout, CreationGivesEachFormItsIdsButtonAndRows)
{
    Guard([&] {
        struct Case {
            int32_t banner;
            double id, open, back, weapons, backOfRow, items;
        } cases[] = {{day, 1, 2, 3, 7, 3, 8}, {night, 4, 5, 6, 10, 6, 11}};
        for (const Case& c : cases) {
            EXPECT_EQ(Var(c.banner, lo_botao_id), c.id);
            EXPECT_EQ(Var(c.banner, lo_botao_id_aberto), c.open);
            EXPECT_FALSE(game::Truthy(game::GetOn(c.banner, lo_estou_grande)));
            EXPECT_EQ(Var(c.banner, lo_image_index), Var(c.banner, lo_image_number) - 1);
            const int32_t back = BackOf(c.banner);
            ASSERT_NE(back, -1);
            EXPECT_EQ(Var(back, lo_botao_id), c.back);
            EXPECT_EQ(Var(back, lo_y), -250);
            const int32_t row = Ref(c.banner, lo_inst_armas);
            EXPECT_EQ(Ref(row, lo_inst_banner), c.banner);
            EXPECT_EQ(Var(row, lo_botao_id), c.weapons);
            EXPECT_EQ(Var(row, lo_botao_id_voltar), c.backOfRow);
            EXPECT_EQ(Var(row, lo_botao_id_itens), c.items);
            EXPECT_EQ(Var(row, lo_arma_selecionada), -1);
            EXPECT_NE(Ref(c.banner, lo_inst_itens), Ref(c.banner, lo_inst_modificadores));
            // Fresh icons come out of (280, 150) at scale 1.
            const RValue places = game::GetOn(row, lo_array_armas_pos_agora);
            EXPECT_EQ(game::LengthOf(places), 40);
            EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(places, 39), 0)), 280);
            EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(places, 39), 1)), 150);
            EXPECT_EQ(game::Real(game::ElementOf(game::ElementOf(places, 39), 2)), 1);
        }
        // Day and night rows show their own weapons.
        EXPECT_EQ(game::LengthOf(game::GetOn(Ref(day, lo_inst_armas), lo_array_armas_inst)), 4);
        EXPECT_EQ(game::LengthOf(game::GetOn(Ref(night, lo_inst_armas), lo_array_armas_inst)), 2);
    });
}

// Opens on a press, closes on a release outside its rectangle, never in the same step; a release
// inside (a keyboard release too tests the pointer) keeps it open.
TEST_F(Loadout, BannerOpensOnPressAndClosesOnReleaseOutside)
{
    Guard([&] {
        const int32_t controller = Controller();
        StepBanner(day);  // masks of the closed banner
        SetFocus(ids::kDayBanner);
        PointAt(Var(day, lo_mask_left) + 50, Var(day, lo_mask_up) + 50);
        MouseStill();
        Press({kConfirm});
        StepBanner(day);
        EXPECT_TRUE(game::Truthy(game::GetOn(day, lo_estou_grande)));
        EXPECT_EQ(Focus(), ids::kDayBannerOpen);
        EXPECT_EQ(Ref(controller, lo_em_popup_de), day);
        EXPECT_TRUE(Consumed());
        // The other banner is blocked while this one's popup is open (needs the controller's rule).
        Release({kConfirm});
        StepBanner(day);
        EXPECT_TRUE(game::Truthy(game::GetOn(day, lo_estou_grande))) << "released over the open banner";
        PointAt(5, 5);
        MouseStill();
        Release({kConfirm});
        StepBanner(day);
        EXPECT_FALSE(game::Truthy(game::GetOn(day, lo_estou_grande)));
        EXPECT_EQ(Focus(), ids::kDayBanner);
        EXPECT_EQ(Var(controller, lo_em_popup_de), -4);
    });
}

// The neighbour rules of a closed, selected banner.
TEST_F(Loadout, BannerNavigation)
{
    Guard([&] {
        struct Case {
            bool dayBanner;
            int command;
            double subStage;
            bool special;
            double focus;
            bool claims;
        } cases[] = {
            {true, kUp, 0, false, 0, true},       {false, kUp, 0, false, 1, true},    {true, kDown, 0, false, 4, true},
            {false, kDown, 0, false, 17, true},   {false, kDown, 1, false, 29, true}, {true, kRight, 0, false, 0, true},
            {false, kNext, 0, false, 0, true},    {true, kLeft, 0, false, 15, true},  {true, kLeft, 1, false, 22, false},
            {true, kPrevious, 1, true, 23, false}, {false, kLeft, 0, false, 13, true}, {false, kPrevious, 1, false, 13, true},
        };
        RValue offers = Call(lo_array_create, {4, 0});
        game::StoreElement(offers, 0, Call(lo_new_array, {10, 11, 12}));
        game::SetGlobal(lo_ofertadas, offers);
        game::SetGlobal(lo_ofertada_sel, Call(lo_array_create, {4, 5}));
        for (const Case& c : cases) {
            const int32_t b = c.dayBanner ? day : night;
            SetFocus(Var(b, lo_botao_id));
            game::SetOn(Controller(), lo_planejamento_subetapa, c.subStage);
            game::SetOn(Controller(), lo_carta_especial, c.special);
            Press({c.command});
            StepBanner(b);
            EXPECT_EQ(Focus(), c.focus) << (c.dayBanner ? "day " : "night ") << c.command << " sub-stage " << c.subStage;
            EXPECT_EQ(Consumed(), c.claims) << c.command;
        }
        EXPECT_EQ(g_handCalls, (std::vector<std::string>{"ultima", "primeira"}));
        // Left marks the last offered card, previous the first; an empty offer gives -1 and 0.
        for (auto [command, offer, want] : {std::tuple{kLeft, 3, 2}, {kPrevious, 3, 0}, {kLeft, 0, -1}, {kPrevious, 0, 0}}) {
            game::StoreElement(offers, 0, Call(lo_array_create, {offer}));
            game::SetOn(Controller(), lo_planejamento_subetapa, 0);
            SetFocus(ids::kDayBanner);
            Press({command});
            StepBanner(day);
            EXPECT_EQ(game::Real(game::GetGlobalAt(lo_ofertada_sel, 0)), want) << command << " with " << offer;
        }
    });
}
// The weapons row of an open banner: its command moves and hand-offs for four weapons, the hover
// where the last circle hit wins, the closed banner's return of the focus and the drawing, which
// asks the popup for the selected weapon every frame and grows its places past 40.
TEST_F(Loadout, WeaponRowNavigationHoverAndDrawing)
{
    Guard([&] {
        const int32_t row = Ref(day, lo_inst_armas), items = Ref(day, lo_inst_itens);
        game::SetOn(day, lo_estou_grande, true);
        struct Case {
            int from, command;
            double focus, selected, itemSelected;
        } cases[] = {
            {2, kUp, 7, 0, -9},   {0, kUp, 3, -1, -9},    {1, kUp, 3, -1, -9},   {0, kDown, 7, 2, -9},  {1, kDown, 7, 3, -9},
            {2, kDown, 8, -1, 0}, {3, kDown, 8, -1, 0},   {2, kLeft, 3, -1, -9}, {3, kLeft, 7, 2, -9},  {1, kRight, 7, 2, -9},
            {3, kRight, 8, -1, 0}, {1, kNext, 8, -1, 0},  {1, kPrevious, 3, -1, -9}, {1, kConfirm, 7, 1, -9},
        };
        for (const Case& c : cases) {
            SetFocus(ids::kDayWeapons);
            game::SetOn(row, lo_arma_selecionada, c.from);
            game::SetOn(items, lo_item_selecionado, -9);
            Press({c.command});
            Run(row, &game::obj_planejamento_banner_icons_armas_step);
            EXPECT_EQ(Focus(), c.focus) << c.from << " command " << c.command;
            EXPECT_EQ(Var(row, lo_arma_selecionada), c.selected) << c.from << " command " << c.command;
            EXPECT_EQ(Var(items, lo_item_selecionado), c.itemSelected) << c.from << " command " << c.command;
            EXPECT_TRUE(Consumed());
        }
        // All icons still sit at their start: the pointer on their shared circle picks the last.
        SetFocus(ids::kNone);
        const double bx = Var(day, lo_x), by = Var(day, lo_y);
        PointAt(bx + 280 + 107, by + 150 + 111);
        Run(row, &game::obj_planejamento_banner_icons_armas_step);
        EXPECT_EQ(Focus(), ids::kDayWeapons);
        EXPECT_EQ(Var(row, lo_arma_selecionada), 3);
        // Drawn, the selected weapon asks for its popup (kind 3, its id, its index); the next frames
        // find it open and make no other.
        for (int frame = 0; frame < 3; ++frame) Run(row, &game::obj_planejamento_banner_icons_armas_draw);
        ASSERT_EQ(Popups(), 1);
        const int32_t popup = IdOf(Call(lo_instance_find, {kPopup, 0}));
        EXPECT_EQ(Var(popup, lo_tipo), 3);
        EXPECT_STREQ(game::Text(game::GetOn(popup, lo_id_conteudo)), "AR001");
        EXPECT_EQ(Var(popup, lo_index_selecionado), 3);
        // Off every icon: focus and selection cleared.
        PointAt(5, 5);
        Run(row, &game::obj_planejamento_banner_icons_armas_step);
        EXPECT_EQ(Focus(), ids::kNone);
        EXPECT_EQ(Var(row, lo_arma_selecionada), -1);
        // A closed banner hands the focus back to it.
        MouseStill();
        SetFocus(ids::kDayWeapons);
        game::SetOn(day, lo_estou_grande, false);
        Run(row, &game::obj_planejamento_banner_icons_armas_step);
        EXPECT_EQ(Focus(), ids::kDayBanner);
        EXPECT_EQ(Var(row, lo_arma_selecionada), -1);
    });
}

// A thing whose class the screen highlights under its row's kinds (weapons and items 3, modifiers 1
// and 2, on the modifier's valor_string_b) has its frame drawn outlined even when it is not
// selected; a highlight of another kind leaves the plain frame.
TEST_F(Loadout, FramesOutlinedForAHighlightedClass)
{
    Guard([&] {
        for (int i = 0; i < 2; ++i) Add(lo_mochila_itens, 0, Thing("IT000"));
        for (const RValue& m : {Thing("MO000"), Thing("MO010", -1)}) {
            game::SetOn(IdOf(m), lo_class, "Outra");  // a modifier's class is its valor_string_b
            Add(game::Real(game::GetOn(IdOf(m), lo_tipo)) == 1 ? lo_mochila_bons : lo_mochila_ruins, 0, m);
        }
        const int32_t banner = MakeBanner("Dia");
        game::SetOn(banner, lo_estou_grande, true);
        SetFocus(ids::kNone);
        struct Case {
            const game::Variable& row;
            Unit draw;
            const char* cls;
            int kind;
            size_t things;
            bool outlined;
        } cases[] = {
            {lo_inst_armas, &game::obj_planejamento_banner_icons_armas_draw, "Lamina", 3, 4, true},
            {lo_inst_armas, &game::obj_planejamento_banner_icons_armas_draw, "Lamina", 2, 4, false},
            {lo_inst_itens, &game::obj_planejamento_banner_icons_itens_draw, "Metal", 3, 2, true},
            {lo_inst_itens, &game::obj_planejamento_banner_icons_itens_draw, "Metal", 1, 2, false},
            {lo_inst_modificadores, &game::obj_planejamento_banner_icons_modificadores_draw, "Metal", 1, 2, true},
            {lo_inst_modificadores, &game::obj_planejamento_banner_icons_modificadores_draw, "Metal", 2, 2, true},
            {lo_inst_modificadores, &game::obj_planejamento_banner_icons_modificadores_draw, "Metal", 3, 2, false},
        };
        for (const Case& c : cases) {
            const int32_t row = Ref(banner, c.row);
            const double frame = Var(row, lo_sprite_index);
            Fn(&game::classes_em_destaque_add, {c.cls, c.kind});
            NotedDraws draws;
            Run(row, c.draw);
            // The frame's draws: one per plain icon, a ring of copies per outlined one.
            size_t frames = 0;
            for (const NotedDraw& d : NotedDraws::Drawn()) frames += d.kind == NotedDraws::kSprite && d.n[0] == frame;
            if (c.outlined) EXPECT_GT(frames, 2 * c.things) << c.cls << " kind " << c.kind;
            else EXPECT_EQ(frames, c.things) << c.cls << " kind " << c.kind;
        }
        Fn(&game::classes_em_destaque_add, {Call(lo_array_create, {0}), 0});
    });
}

// An empty weapons row that the items row handed the focus up to (selection -1): up still leads on
// to the back button and down back to the items row, at its first item.
TEST_F(Loadout, AnEmptyWeaponRowLeadsUpAndDown)
{
    Guard([&] {
        const int32_t row = Ref(day, lo_inst_armas), items = Ref(day, lo_inst_itens);
        game::SetOn(day, lo_estou_grande, true);
        game::SetOn(row, lo_array_armas_inst, Call(lo_array_create, {0}));
        struct Case {
            int command;
            double focus, itemSelected;
        } cases[] = {{kUp, ids::kDayBack, -9}, {kDown, ids::kDayItems, 0}};
        for (const Case& c : cases) {
            SetFocus(ids::kDayWeapons);
            game::SetOn(row, lo_arma_selecionada, -1);
            game::SetOn(items, lo_item_selecionado, -9);
            Press({c.command});
            Run(row, &game::obj_planejamento_banner_icons_armas_step);
            EXPECT_EQ(Focus(), c.focus) << "command " << c.command;
            EXPECT_EQ(Var(row, lo_arma_selecionada), -1) << "command " << c.command;
            EXPECT_EQ(Var(items, lo_item_selecionado), c.itemSelected) << "command " << c.command;
        }
    });
}

// An index outside the weapons draws no selection (the back button gives an empty row 0), and a
// row of more than 40 weapons gets a place per weapon.
TEST_F(Loadout, WeaponRowOutsideIndexAndMoreThanFortyWeapons)
{
    Guard([&] {
        const int32_t nightRow = Ref(night, lo_inst_armas);
        game::SetOn(night, lo_estou_grande, true);
        game::SetOn(nightRow, lo_arma_selecionada, 2);  // the night form has two weapons
        Run(nightRow, &game::obj_planejamento_banner_icons_armas_draw);
        EXPECT_EQ(Popups(), 0);
        const RValue weapons = game::GetOn(nightRow, lo_array_armas_inst);
        for (int i = 2; i < 45; ++i) game::StoreElement(weapons, i, Weapon(1, "AR000"));
        game::SetOn(nightRow, lo_arma_selecionada, 44);
        Run(nightRow, &game::obj_planejamento_banner_icons_armas_draw);
        EXPECT_EQ(game::LengthOf(game::GetOn(nightRow, lo_array_armas_pos_agora)), 45);
        EXPECT_EQ(game::LengthOf(game::GetOn(nightRow, lo_array_armas_pos_final)), 45);
        EXPECT_EQ(Popups(), 1);
    });
}

// The back button: inside an open banner a move takes the focus unless a row holds it; right,
// down or next enter the weapons row at 0; left, up or previous clear it; its release closes the
// banner and gives the focus to it; another instance's popup clears its selection.
TEST_F(Loadout, BackButtonEntersTheRowAndClosesTheBanner)
{
    Guard([&] {
        const int32_t back = BackOf(day), row = Ref(day, lo_inst_armas);
        const auto open = [&] {
            game::SetOn(day, lo_estou_grande, true);
            game::SetOn(Controller(), lo_em_popup_de, day);
        };
        const auto step = [&](std::initializer_list<int> commands, double focusBefore) {
            SetFocus(focusBefore);
            Press(commands);
            Run(back, &game::obj_planejamento_botao_banner_voltar_step);
            return Focus();
        };
        open();
        struct Case {
            int command;
            double before, after;
        } cases[] = {
            {kRight, ids::kDayBannerOpen, ids::kDayBack}, {kPrevious, ids::kNone, ids::kDayBack}, {kUp, ids::kDayWeapons, ids::kDayWeapons},
            {kLeft, ids::kNightModifiers, ids::kNightModifiers}, {kDown, ids::kDayBack, ids::kDayWeapons}, {kNext, ids::kDayBack, ids::kDayWeapons},
            {kLeft, ids::kDayBack, ids::kNone},            {kUp, ids::kDayBack, ids::kNone},
        };
        for (const Case& c : cases) {
            game::SetOn(row, lo_arma_selecionada, -1);
            EXPECT_EQ(step({c.command}, c.before), c.after) << c.command << " from " << c.before;
            if (c.after == ids::kDayWeapons && c.before == ids::kDayBack) {
                EXPECT_EQ(Var(row, lo_arma_selecionada), 0);
            }
        }
        // A press does not close; the release does.
        EXPECT_EQ(step({kConfirm}, ids::kDayBack), ids::kDayBack);
        SetFocus(ids::kDayBack);
        Release({kConfirm});
        Run(back, &game::obj_planejamento_botao_banner_voltar_step);
        EXPECT_EQ(Focus(), ids::kDayBanner);
        EXPECT_FALSE(game::Truthy(game::GetOn(day, lo_estou_grande)));
        EXPECT_EQ(Var(Controller(), lo_em_popup_de), -4);
        // With the banner closed a move does not take the focus.
        EXPECT_EQ(step({kRight}, ids::kNone), ids::kNone);
        // Another instance's popup: the selected button lets go and claims the step.
        open();
        game::SetOn(Controller(), lo_em_popup_de, night);
        SetFocus(ids::kDayBack);
        Quiet();
        Run(back, &game::obj_planejamento_botao_banner_voltar_step);
        EXPECT_EQ(Focus(), ids::kNone);
        EXPECT_TRUE(Consumed());
    });
}

// The ban and reroll buttons: their neighbour rules with and without the other's maximum, one
// reroll per press and none when none is left, the ban's confirm changing nothing, and the release
// of the focus once the offer is accepted.
TEST_F(Loadout, BanAndRerollButtons)
{
    Guard([&] {
        const int32_t ban = First(objects::obj_planejamento_botao_banir), reroll = First(objects::obj_planejamento_botao_rerroll);
        EXPECT_EQ(Var(ban, lo_botao_id), ids::kBan);
        EXPECT_EQ(Var(reroll, lo_botao_id), ids::kReroll);
        game::SetGlobal(lo_ofertada_sel, Call(lo_array_create, {4, 5}));
        const double rerolls = Real(&game::atributo_get_valor_final_de_rerolls_max, {0});
        const double bans = Real(&game::atributo_get_valor_final_de_banimentos_max, {0});
        struct Case {
            int32_t button;
            int command;
            double focus;
        } cases[] = {
            {ban, kRight, ids::kDayBanner},  {ban, kLeft, double(rerolls > 0 ? ids::kReroll : ids::kNone)}, {ban, kUp, ids::kNone},
            {ban, kPrevious, ids::kNone},    {ban, kDown, ids::kOffer},  {ban, kNext, ids::kDayBanner},
            {reroll, kRight, double(bans > 0 ? ids::kBan : ids::kDayBanner)}, {reroll, kLeft, ids::kNone}, {reroll, kUp, ids::kNone},
            {reroll, kPrevious, ids::kNone}, {reroll, kDown, ids::kOffer}, {reroll, kNext, ids::kDayBanner},
        };
        for (const Case& c : cases) {
            SetFocus(Var(c.button, lo_botao_id));
            Press({c.command});
            Run(c.button, c.button == ban ? &game::obj_planejamento_botao_banir_step : &game::obj_planejamento_botao_rerroll_step);
            EXPECT_EQ(Focus(), c.focus) << (c.button == ban ? "ban " : "reroll ") << c.command;
            EXPECT_TRUE(Consumed());
        }
        EXPECT_EQ(game::Real(game::GetGlobalAt(lo_ofertada_sel, 0)), 0);
        // One reroll per press while any is left; none once they are used up.
        Fn(&game::rerolls_reset);
        const auto confirmReroll = [&] {
            SetFocus(ids::kReroll);
            Press({kConfirm});
            Run(reroll, &game::obj_planejamento_botao_rerroll_step);
            MouseStill();
            Quiet();
            CommandKeys({kConfirm}, true);  // still held: no second reroll
            Run(reroll, &game::obj_planejamento_botao_rerroll_step);
            Quiet();
            CommandKeys({kConfirm}, false);
        };
        game::SetGlobalAt(game::rerolls_count, 0, rerolls - 1);
        confirmReroll();
        EXPECT_EQ(Real(&game::rerolls_disponiveis, {0}), 0);
        confirmReroll();
        EXPECT_EQ(Real(&game::rerolls_disponiveis, {0}), 0);
        // The ban's confirm (on release) changes no count and no focus.
        const double bansLeft = Real(&game::banimentos_disponiveis, {0});
        SetFocus(ids::kBan);
        Release({kConfirm});
        Run(ban, &game::obj_planejamento_botao_banir_step);
        EXPECT_EQ(Real(&game::banimentos_disponiveis, {0}), bansLeft);
        EXPECT_EQ(Focus(), ids::kBan);
        // After the offer is accepted a selected button lets the focus go.
        game::SetOn(Controller(), lo_planejamento_subetapa, 1);
        Quiet();
        Run(ban, &game::obj_planejamento_botao_banir_step);
        EXPECT_EQ(Focus(), ids::kNone);
    });
}

// ---- The items and modifiers rows ----

// Ids by form; the modifiers: the good ones, then the bad ones, a shared one once among the good;
// 60 places for them, 40 for the items.
TEST_F(Loadout, ItemAndModifierRowsByForm)
{
    Guard([&] {
        const RValue good = Thing("MO000"), shared = Thing("MO001"), bad = Thing("MO010", -1);
        Add(lo_mochila_bons, 0, good);
        Add(lo_mochila_bons, 0, shared);
        Add(lo_mochila_ruins, 0, shared);
        Add(lo_mochila_ruins, 0, bad);
        Add(lo_mochila_ruins, 1, bad);
        const int32_t dayBanner = MakeBanner("Dia"), nightBanner = MakeBanner("Noite");
        struct Case {
            int32_t banner;
            double items[4], modifiers[3];  // own, back, weapons/items, modifiers
            size_t shown;
        } cases[] = {{dayBanner, {8, 3, 7, 9}, {9, 3, 8}, 3}, {nightBanner, {11, 6, 10, 12}, {12, 6, 11}, 1}};
        for (const Case& c : cases) {
            const int32_t items = Ref(c.banner, lo_inst_itens), mods = Ref(c.banner, lo_inst_modificadores);
            const game::OwnVariable* itemIds[] = {&lo_botao_id, &lo_botao_id_voltar, &lo_botao_id_armas, &lo_botao_id_modificadores};
            for (int i = 0; i < 4; ++i) EXPECT_EQ(Var(items, *itemIds[i]), c.items[i]) << i;
            const game::OwnVariable* modIds[] = {&lo_botao_id, &lo_botao_id_voltar, &lo_botao_id_itens};
            for (int i = 0; i < 3; ++i) EXPECT_EQ(Var(mods, *modIds[i]), c.modifiers[i]) << i;
            EXPECT_EQ(Var(items, lo_item_selecionado), -1);
            EXPECT_EQ(Var(mods, lo_modificador_selecionado), -1);
            EXPECT_EQ(game::LengthOf(game::GetOn(items, lo_array_itens_pos_agora)), 40);
            EXPECT_EQ(game::LengthOf(game::GetOn(mods, lo_array_modificadores_pos_agora)), 60);
            EXPECT_EQ(size_t(game::LengthOf(game::GetOn(mods, lo_array_modificadores_inst))), c.shown);
        }
        const RValue shown = game::GetOn(Ref(dayBanner, lo_inst_modificadores), lo_array_modificadores_inst);
        for (auto [i, want] : {std::pair{0, good}, {1, shared}, {2, bad}}) EXPECT_EQ(IdOf(game::ElementOf(shown, i)), IdOf(want)) << i;
        // The row follows the loadout at its next Draw.
        Add(lo_mochila_ruins, 1, Thing("MO011", -1));
        const int32_t nightMods = Ref(nightBanner, lo_inst_modificadores);
        Run(nightMods, &game::obj_planejamento_banner_icons_modificadores_draw);
        EXPECT_EQ(game::LengthOf(game::GetOn(nightMods, lo_array_modificadores_inst)), 2);
    });
}

// The items row's moves with seven items (rows of 5 and 2) and its hand-offs: up to the weapons
// row's last weapon, down or right or next to the modifiers row's first, left from a row start to
// the back button; previous leaves the step's input unused.
TEST_F(Loadout, ItemRowNavigation)
{
    Guard([&] {
        const int32_t row = Ref(day, lo_inst_itens), weapons = Ref(day, lo_inst_armas), mods = Ref(day, lo_inst_modificadores);
        game::SetOn(day, lo_estou_grande, true);
        for (int i = 0; i < 7; ++i) Add(lo_mochila_itens, 0, Thing("IT000"));
        struct Case {
            int from, command;
            double focus, selected, weaponSelected, modifierSelected;
            bool consumed;
        } cases[] = {
            {0, kDown, 8, 5, -9, -9, true},  {2, kDown, 8, 6, -9, -9, true},  {5, kDown, 9, -1, -9, 0, true},
            {5, kUp, 8, 1, -9, -9, true},    {6, kUp, 8, 2, -9, -9, true},    {3, kUp, 7, -1, 3, -9, true},
            {5, kLeft, 3, -1, -9, -9, true}, {6, kLeft, 8, 5, -9, -9, true},  {4, kRight, 8, 5, -9, -9, true},
            {6, kRight, 9, -1, -9, 0, true}, {2, kNext, 9, -1, -9, 0, true},  {2, kPrevious, 7, -1, 3, -9, false},
            {3, kConfirm, 8, 3, -9, -9, true},
        };
        for (const Case& c : cases) {
            SetFocus(ids::kDayItems);
            game::SetOn(row, lo_item_selecionado, c.from);
            game::SetOn(weapons, lo_arma_selecionada, -9);
            game::SetOn(mods, lo_modificador_selecionado, -9);
            Press({c.command});
            Run(row, &game::obj_planejamento_banner_icons_itens_step);
            const std::string what = std::to_string(c.from) + " command " + std::to_string(c.command);
            EXPECT_EQ(Focus(), c.focus) << what;
            EXPECT_EQ(Var(row, lo_item_selecionado), c.selected) << what;
            EXPECT_EQ(Var(weapons, lo_arma_selecionada), c.weaponSelected) << what;
            EXPECT_EQ(Var(mods, lo_modificador_selecionado), c.modifierSelected) << what;
            EXPECT_EQ(Consumed(), c.consumed) << what;
        }
    });
}

// The modifiers row: up and left from the first row to the items row's last item, right from the
// last icon, down from the last row and next to the back button; eight modifiers: down from 3 has
// no target (8) and leaves, up from 5 selects 0.
TEST_F(Loadout, ModifierRowNavigation)
{
    Guard([&] {
        const int32_t row = Ref(day, lo_inst_modificadores), items = Ref(day, lo_inst_itens);
        game::SetOn(day, lo_estou_grande, true);
        for (int i = 0; i < 3; ++i) Add(lo_mochila_itens, 0, Thing("IT000"));
        Add(lo_mochila_bons, 0, Thing("MO000"));
        Add(lo_mochila_ruins, 0, Thing("MO010", -1));
        struct Case {
            int count, from, command;
            double focus, selected, itemSelected;
        } cases[] = {
            {2, 1, kUp, 8, -1, 2},   {2, 0, kLeft, 8, -1, 2},  {2, 1, kLeft, 9, 0, -9},   {2, 1, kRight, 3, -1, -9},
            {2, 0, kRight, 9, 1, -9}, {2, 0, kDown, 3, -1, -9}, {2, 0, kNext, 3, -1, -9},  {2, 0, kPrevious, 8, -1, 2},
            {8, 3, kDown, 3, -1, -9}, {8, 5, kUp, 9, 0, -9},    {8, 2, kDown, 9, 7, -9},
        };
        for (const Case& c : cases) {
            while (game::LengthOf(game::ElementOf(game::ElementOf(game::GetGlobal(lo_mochila_bons), 0), 0)) + 1 < c.count)
                Add(lo_mochila_bons, 0, Thing("MO002"));
            Run(row, &game::obj_planejamento_banner_icons_modificadores_draw);  // the list of this Draw
            SetFocus(ids::kDayModifiers);
            game::SetOn(row, lo_modificador_selecionado, c.from);
            game::SetOn(items, lo_item_selecionado, -9);
            Press({c.command});
            Run(row, &game::obj_planejamento_banner_icons_modificadores_step);
            const std::string what = std::to_string(c.count) + ": " + std::to_string(c.from) + " command " + std::to_string(c.command);
            EXPECT_EQ(Focus(), c.focus) << what;
            EXPECT_EQ(Var(row, lo_modificador_selecionado), c.selected) << what;
            EXPECT_EQ(Var(items, lo_item_selecionado), c.itemSelected) << what;
        }
    });
}

// An empty row that has the focus passes it on while the command that brought it is held, pressed
// or released, whatever the step's latch says, and marks nothing; with both directions held the
// way back wins.
TEST_F(Loadout, EmptyRowsPassTheFocusOn)
{
    Guard([&] {
        const int32_t items = Ref(day, lo_inst_itens), mods = Ref(day, lo_inst_modificadores), weapons = Ref(day, lo_inst_armas);
        game::SetOn(day, lo_estou_grande, true);
        // Keys down before this step (held), in this step (pressed), or down and up (released).
        const auto input = [](const std::vector<int>& commands, int how) {
            const auto keys = [&](bool down) {
                for (int c : commands) {
                    const int key = game::Comandos_Default(game::ComandoLayout::TecladoInteiro, c)[0];
                    down ? IO_OnKeyDown(key) : IO_OnKeyUp(key);
                }
                IO_Update();
            };
            keys(true);
            if (how == 0) IO_Update();
            if (how == 2) keys(false);
        };
        struct Case {
            int32_t row;
            double focus;
            int how;  // 0 held, 1 pressed, 2 released
            std::vector<int> commands;
            double after;
        } cases[] = {
            {items, ids::kDayItems, 0, {kDown}, ids::kDayModifiers},   {items, ids::kDayItems, 2, {kRight}, ids::kDayModifiers},
            {items, ids::kDayItems, 1, {kNext}, ids::kDayModifiers},   {items, ids::kDayItems, 0, {kUp}, ids::kDayWeapons},
            {items, ids::kDayItems, 2, {kPrevious}, ids::kDayWeapons}, {items, ids::kDayItems, 0, {kRight, kUp}, ids::kDayWeapons},
            {mods, ids::kDayModifiers, 0, {kDown}, ids::kDayBack},     {mods, ids::kDayModifiers, 2, {kNext}, ids::kDayBack},
            {mods, ids::kDayModifiers, 0, {kLeft}, ids::kDayItems},    {mods, ids::kDayModifiers, 0, {kDown, kLeft}, ids::kDayItems},
            {mods, ids::kDayModifiers, 0, {}, ids::kDayModifiers},
        };
        for (const Case& c : cases) {
            IO_Clear();
            SetFocus(c.focus);
            game::SetOn(items, lo_item_selecionado, 0);
            game::SetOn(mods, lo_modificador_selecionado, 0);
            input(c.commands, c.how);
            game::SetGlobal(game::ui_clicou_nesse_step, true);  // an earlier element used the step
            Run(c.row, c.row == items ? &game::obj_planejamento_banner_icons_itens_step : &game::obj_planejamento_banner_icons_modificadores_step);
            EXPECT_EQ(Focus(), c.after) << c.focus << " how " << c.how;
            EXPECT_EQ(Var(c.row, c.row == items ? lo_item_selecionado : lo_modificador_selecionado), -1);
            if (c.after == ids::kDayModifiers && c.row == items) {
                EXPECT_EQ(Var(mods, lo_modificador_selecionado), 0);
            }
            if (c.after == ids::kDayWeapons) {
                EXPECT_EQ(Var(weapons, lo_arma_selecionada), 3);
            }
        }
        IO_Clear();
        // An empty row handed the index 0 draws no selection.
        Run(mods, &game::obj_planejamento_banner_icons_modificadores_draw);
        EXPECT_EQ(Popups(), 0);
    });
}

// The items row's hover rectangle includes its corner; a hovered modifier asks for the popup of
// kind 1; more than 60 modifiers get a place each.
TEST_F(Loadout, ItemHoverCornerAndModifierPopup)
{
    Guard([&] {
        const int32_t items = Ref(day, lo_inst_itens), mods = Ref(day, lo_inst_modificadores);
        game::SetOn(day, lo_estou_grande, true);
        for (int i = 0; i < 2; ++i) Add(lo_mochila_itens, 0, Thing("IT000"));
        // The icons still sit at their start (280, 150, scale 1): hit centre 107, 111 further.
        PointAt(2000, 1000);
        const double mx = game::Real(game::GetBuiltinGlobal(lo_mouse_x)), my = game::Real(game::GetBuiltinGlobal(lo_mouse_y));
        for (auto [dx, hit] : {std::pair{0.0, true}, {-1.0, false}}) {
            game::SetOn(day, lo_x, mx - 280 - 107 - 50 + dx);
            game::SetOn(day, lo_y, my - 150 - 111 - 40);
            SetFocus(ids::kNone);
            game::SetOn(Controller(), lo_mouse_moveu, true);
            Run(items, &game::obj_planejamento_banner_icons_itens_step);
            EXPECT_EQ(Focus(), hit ? ids::kDayItems : ids::kNone) << dx;
            EXPECT_EQ(Var(items, lo_item_selecionado), hit ? 1 : -1) << dx;
        }
        MouseStill();
        for (int i = 0; i < 61; ++i) Add(lo_mochila_bons, 0, Thing(i == 60 ? "MO009" : "MO000"));
        Run(mods, &game::obj_planejamento_banner_icons_modificadores_draw);
        SetFocus(ids::kDayModifiers);
        game::SetOn(mods, lo_modificador_selecionado, 60);
        Run(mods, &game::obj_planejamento_banner_icons_modificadores_draw);
        EXPECT_EQ(game::LengthOf(game::GetOn(mods, lo_array_modificadores_pos_agora)), 61);
        ASSERT_EQ(Popups(), 1);
        const int32_t popup = IdOf(Call(lo_instance_find, {kPopup, 0}));
        EXPECT_EQ(Var(popup, lo_tipo), 1);
        EXPECT_STREQ(game::Text(game::GetOn(popup, lo_id_conteudo)), "MO009");
        EXPECT_EQ(Var(popup, lo_index_selecionado), 60);
    });
}

// A modifier without a picture for the texture set in use shows its frame alone: its Draw runs
// without a script error (the picture is tested as a truth value, and undefined is false).
TEST_F(Loadout, ModifierWithoutPictureDrawsItsFrameAlone)
{
    Guard([&] {
        const int32_t mods = Ref(day, lo_inst_modificadores);
        game::SetOn(day, lo_estou_grande, true);
        Add(lo_mochila_bons, 0, Thing("MO000", 1, false));
        Add(lo_mochila_ruins, 0, Thing("MO010", -1));
        game::SetOn(mods, lo_modificador_selecionado, 0);
        Run(mods, &game::obj_planejamento_banner_icons_modificadores_draw);
        EXPECT_EQ(game::LengthOf(game::GetOn(mods, lo_array_modificadores_inst)), 2);
        EXPECT_EQ(Popups(), 1);
    });
}

}  // namespace loadout_test
