// The loadout view's geometry and navigation as pure functions: the four row shapes, the weapons
// row's layout classes and its up, down and left tables, the banner's positions and portrait table,
// and the counters' anchor. Nothing here touches an instance.
#include <algorithm>
#include <cmath>

#include "game/loadout/Loadout.h"

namespace game {

RValue Loadout_Id(int64_t id)
{
    RValue v;
    RValue_SetInt64(&v, id);
    return v;
}

std::vector<IconPlace> Loadout_Layout(const RowClass& c, int n)
{
    std::vector<IconPlace> out;
    if (n <= 0) return out;
    out.reserve(size_t(n));
    switch (c.shape) {
    case RowShape::Single:
        for (int i = 0; i < n; ++i) out.push_back({c.X - n * c.d / 2 + c.d * i, c.Y, c.k});
        break;
    case RowShape::Parity: {
        // The second row holds floor(n / 2): shifted half a spacing right for even n, between the
        // first row's icons for odd n.
        const int e = n % 2 == 0 ? 1 : 0, h = n / 2;
        const double w = h * c.d;
        double b = c.X + 20 * e, y = c.Y;
        int col = 0;
        for (int i = 0; i < n; ++i) {
            out.push_back({b - w / 2 + c.d * col, y, c.k});
            if (++col > h - e) {
                col -= h;
                b -= c.d / 2 - e * c.d;
                y += c.R;
            }
        }
        break;
    }
    case RowShape::Capped: {
        // Rows of H + 1 and H, then all the rest on a third row aligned with the first.
        const double w = c.H * c.d;
        double b = c.X, y = c.Y;
        int col = 0, wraps = 0;
        for (int i = 0; i < n; ++i) {
            out.push_back({b - w / 2 + c.d * col, y, c.k});
            if (++col > c.H && wraps < 2) {
                col -= c.H;
                b -= c.d / 2;
                y += c.R;
                ++wraps;
            }
        }
        break;
    }
    case RowShape::Alternating: {
        // Rows of H + 1, H, H + 1, ... each shorter row shifted half a spacing right.
        const double w = c.H * c.d;
        double b = c.X, y = c.Y;
        int h = c.H, col = 0, rows = 0;
        for (int i = 0; i < n; ++i) {
            out.push_back({b - w / 2 + c.d * col, y, c.k});
            if (++col > h) {
                col = 0;
                y += c.R;
                if (rows % 2 == 1) {
                    ++h;
                    b -= c.d / 2;
                } else {
                    --h;
                    b += c.d / 2;
                }
                ++rows;
            }
        }
        break;
    }
    }
    return out;
}

RowClass Loadout_WeaponClass(int n, bool big)
{
    if (big) {
        if (n <= 3) return {RowShape::Single, 670, 180, 150, 0, 0.9, 0};
        if (n <= 7) return {RowShape::Parity, 615, 150, 145, 110, 0.8, 0};
        if (n <= 14) return {RowShape::Capped, 630, 145, 110, 78, 0.6, 4};
        return {RowShape::Alternating, 643, 155, 78, 58, 0.45, 6};
    }
    if (n <= 4) return {RowShape::Single, 680, 180, 100, 0, 0.6, 0};
    if (n <= 6) return {RowShape::Single, 680, 190, 80, 0, 0.5, 0};
    if (n <= 11) return {RowShape::Parity, 640, 170, 85, 54, 0.43, 0};
    return {RowShape::Capped, 655, 171, 55, 38, 0.3, 8};
}

RowClass Loadout_ModifierClass(int n, bool big)
{
    if (big) {
        if (n <= 3) return {RowShape::Single, 670, 200, 150, 0, 0.9, 0};
        if (n <= 7) return {RowShape::Parity, 615, 165, 145, 110, 0.8, 0};
        if (n <= 18) return {RowShape::Alternating, 630, 145, 110, 78, 0.6, 4};
        return {RowShape::Alternating, 643, 155, 78, 58, 0.45, 6};
    }
    if (n <= 4) return {RowShape::Single, 680, 195, 100, 0, 0.6, 0};
    if (n <= 6) return {RowShape::Single, 680, 205, 80, 0, 0.5, 0};
    if (n <= 13) return {RowShape::Parity, 650, 192, 72, 48, 0.4, 0};
    return {RowShape::Capped, 660, 195, 57, 32, 0.29, 8};
}

double Loadout_ModifierDrop(bool big) { return big ? 500 : 255; }

std::vector<IconPlace> Loadout_WeaponPlaces(int n, bool big) { return Loadout_Layout(Loadout_WeaponClass(n, big), n); }

std::vector<IconPlace> Loadout_ModifierPlaces(int n, bool big)
{
    std::vector<IconPlace> out = Loadout_Layout(Loadout_ModifierClass(n, big), n);
    for (IconPlace& p : out) p.y += Loadout_ModifierDrop(big);
    return out;
}

std::vector<IconPlace> Loadout_ItemPlaces(int n, bool big)
{
    std::vector<IconPlace> out;
    if (n <= 0) return out;
    out.reserve(size_t(n));
    const double a = big ? 100 : -20;
    // One or two rows: the first holds `first` icons, each row centred on its own count.
    const auto rows = [&](int first, double X, double d, double k, double y1, double y2) {
        for (int i = 0; i < n; ++i) {
            const bool second = i >= first;
            const int c = second ? n - first : std::min(n, first), j = second ? i - first : i;
            out.push_back({X - c * d / 2 + d * j, (second ? y2 : y1) + a, k});
        }
    };
    if (big) {
        constexpr double E = 1.25;
        if (n <= 5) rows(5, 650, 81 * E, 0.8 * E, 300, 300);
        else if (n <= 10) rows(5, 650, 81 * E, 0.8 * E, 280, 280 + 71 * E);
        else if (n <= 12) rows(6, 655, 67 * E, 0.66 * E, 300, 300 + 60 * E);
        // Full rows of 9 whose width is taken as 8 spacings, so a full row is centred on 643.
        else
            for (int i = 0; i < n; ++i) out.push_back({643 - 8 * 56 / 2.0 + 56 * (i % 9), 300 + 50.0 * (i / 9) + a, 0.55});
        return out;
    }
    if (n <= 5) rows(5, 650, 81, 0.8, 300, 300);
    else if (n <= 10) rows(5, 650, 81, 0.8, 280, 351);
    else if (n <= 14) rows(7, 650, 66, 0.65, 300, 358);
    else {
        // Rows of 10, the block raised 10 for every row short of four.
        const int lift = 4 - (n + 9) / 10;
        for (int i = 0; i < n; ++i) out.push_back({465 + 41.0 * (i % 10), 310 + 35.0 * (i / 10) + 10.0 * lift + a, 0.4});
    }
    return out;
}

// The tables follow the open layout's rows: up goes to the upper-left neighbour, down to the
// lower-right one; no selection (-1) does not move, but out of a single row every index leaves.
namespace {

// The class of n among the weapon and modifier tables' rows: 0 (0-3), 4, 5, 6, 7, 8 (8 to
// `lastOfEight`) and lastOfEight + 1 (the rest).
int TableClass(int n, int lastOfEight)
{
    if (n <= 3) return 0;
    if (n <= 7) return n;
    return n <= lastOfEight ? 8 : lastOfEight + 1;
}
int WeaponTableClass(int n) { return TableClass(n, 14); }

}  // namespace

int Loadout_WeaponUp(int n, int i)
{
    // Up to three weapons form one row: every index leaves it, no selection (-1) as well, as an
    // empty row the items row hands the focus up to holds.
    if (WeaponTableClass(n) == 0) return kToBack;
    if (i < 0) return i;
    switch (WeaponTableClass(n)) {
    case 4:
        return i <= 1 ? kToBack : (i <= 3 ? i - 2 : i);
    case 5:
    case 6:
        return i <= 2 ? kToBack : (i <= n - 1 ? i - 3 : i);
    case 7:
        return i <= 3 ? kToBack : (i <= 6 ? i - 4 : i);
    case 8:
        if (i <= 4) return kToBack;
        if (i <= 8) return i - 5;
        if (i == 9) return 5;
        return i <= 13 ? i - 5 : i;
    default:
        if (i <= 6) return kToBack;
        if (i == 13) return 7;
        if (i == 26) return 20;
        return i <= 32 ? i - 7 : i;
    }
}

int Loadout_WeaponDown(int n, int i)
{
    if (WeaponTableClass(n) == 0) return kToForward;
    if (i < 0) return i;
    switch (WeaponTableClass(n)) {
    case 4:
        return i <= 1 ? i + 2 : (i <= 3 ? kToForward : i);
    case 5:
        if (i <= 1) return i + 3;
        if (i == 2) return 4;
        return i <= 4 ? kToForward : i;
    case 6:
        return i <= 2 ? i + 3 : (i <= 5 ? kToForward : i);
    case 7:
        if (i <= 2) return i + 4;
        if (i == 3) return 6;
        return i <= 6 ? kToForward : i;
    case 8:
        if (i <= 3) return i + 5;
        if (i == 4) return 8;
        if (i <= 8) return i + 5;
        return i <= 13 ? kToForward : i;
    default:
        if (i == 6) return 12;
        if (i == 19) return 25;
        return i <= 18 ? i + 7 : kToForward;
    }
}

bool Loadout_WeaponRowStart(int n, int i)
{
    switch (WeaponTableClass(n)) {
    case 0:
        return i == 0;
    case 4:
        return i == 0 || i == 2;
    case 5:
    case 6:
        return i == 0 || i == 3;
    case 7:
        return i == 0 || i == 4;
    case 8:
        return i == 0 || i == 5 || i == 9;
    default:
        return i == 0 || i == 7 || i == 13 || i == 20 || i == 26;
    }
}

// The items row: up to the weapons row from the first row, down to the modifiers row from the
// last; no selection (-1) is compared like an index.
int Loadout_ItemUp(int n, int i)
{
    if (n <= 5) return kToBack;
    if (n <= 10) {
        if (i <= 4) return kToBack;
        // Six to nine: the second row's n - 5 icons sit under the middle of the first.
        static constexpr int kTargets[5][5] = {
            {2, -1, -1, -1, -1}, {1, 2, -1, -1, -1}, {1, 2, 3, -1, -1}, {0, 1, 2, 3, -1}, {0, 1, 2, 3, 4}};
        const int to = i <= 9 ? kTargets[n - 6][i - 5] : -1;
        return to >= 0 ? to : i;
    }
    if (n <= 12) return i <= 5 ? kToBack : (i <= n - 1 ? i - 6 : i);
    return i <= 8 ? kToBack : i - 9;
}

int Loadout_ItemDown(int n, int i)
{
    switch (n) {
    case 6:
        return i <= 4 ? 5 : kToForward;
    case 7:
        return i < 2 ? 5 : (i <= 4 ? 6 : kToForward);
    case 8:
    case 9: {
        if (i < 0 || i > 4) return kToForward;
        static constexpr int kTargets[2][5] = {{5, 5, 6, 7, 7}, {5, 6, 7, 8, 8}};
        return kTargets[n - 8][i];
    }
    case 10:
        return i >= 0 && i <= 4 ? i + 5 : kToForward;
    case 11:
        return i >= 0 && i <= 5 ? std::min(i + 6, 10) : kToForward;
    case 12:
        return i >= 0 && i <= 5 ? i + 6 : kToForward;
    default:
        if (n <= 5) return kToForward;
        return i + 9 > n - 1 ? kToForward : i + 9;
    }
}

bool Loadout_ItemRowStart(int n, int i)
{
    if (n <= 10) return i == 0 || i == 5;
    if (n <= 12) return i == 0 || i == 6;
    return i == 0 || i == 9 || i == 18 || i == 27;
}

// The modifiers row: up to the items row from the first row, down to the back button from the
// last (and from a target past the end); an index the table does not list stays put.
namespace {
int ModifierTableClass(int n) { return TableClass(n, 18); }
}  // namespace

int Loadout_ModifierUp(int n, int i)
{
    switch (ModifierTableClass(n)) {
    case 0:
        return kToBack;
    case 4:
        return i == 0 || i == 1 ? kToBack : (i == 2 || i == 3 ? i - 2 : i);
    case 5:
    case 6:
        return i >= 0 && i <= 2 ? kToBack : (i >= 3 && i <= n - 1 ? i - 3 : i);
    case 7:
        return i >= 0 && i <= 3 ? kToBack : (i >= 4 && i <= 6 ? i - 4 : i);
    case 8:
        if (i >= 0 && i <= 4) return kToBack;
        if (i >= 5 && i <= 8) return i - 5;
        if (i == 9) return 5;
        return i >= 10 && i <= 17 ? i - 5 : i;
    default:
        if (i >= 0 && i <= 6) return kToBack;
        if (i == 13) return 7;
        if (i == 26) return 20;
        return i >= 7 && i <= 38 ? i - 7 : i;
    }
}

int Loadout_ModifierDown(int n, int i)
{
    switch (ModifierTableClass(n)) {
    case 0:
        return kToForward;
    case 4:
        return i == 0 || i == 1 ? i + 2 : (i == 2 || i == 3 ? kToForward : i);
    case 5:
        if (i == 0 || i == 1) return i + 3;
        if (i == 2) return 4;
        return i == 3 || i == 4 ? kToForward : i;
    case 6:
        return i >= 0 && i <= 2 ? i + 3 : (i >= 3 && i <= 5 ? kToForward : i);
    case 7:
        if (i >= 0 && i <= 2) return i + 4;
        if (i == 3) return 6;
        return i >= 4 && i <= 6 ? kToForward : i;
    case 8:
        if (i >= 0 && i <= 3) return i + 5;
        if (i == 4) return 8;
        if (i >= 5 && i <= 12) return i + 5;
        if (i == 13) return 17;
        return i >= 14 && i <= 17 ? kToForward : i;
    default:
        if (i == 6) return 12;
        if (i == 19) return 25;
        if (i == 32) return 38;
        if (i >= 0 && i <= 31) return i + 7;
        return i >= 33 ? kToForward : i;
    }
}

bool Loadout_ModifierRowStart(int n, int i)
{
    switch (ModifierTableClass(n)) {
    case 0:
        return i == 0;
    case 4:
        return i == 0 || i == 2;
    case 5:
    case 6:
        return i == 0 || i == 3;
    case 7:
        return i == 0 || i == 4;
    case 8:
        return i == 0 || i == 5 || i == 9 || i == 14;
    default:
        return i == 0 || i == 7 || i == 13 || i == 20 || i == 26 || i == 33;
    }
}

LoadoutPoint Loadout_BannerClosed(bool day, const LoadoutView& v)
{
    // r: the extra half height of a view taller than 1440.
    const double r = v.halfH - 720;
    const double x = std::min(2250.0, v.camX + v.halfW - 1050);
    if (day) return {x, std::max(580.0, v.camY - 720 - r / 2 + 100)};
    return {x, std::min(1280.0, v.camY + 720 + r / 2 - 820)};
}

LoadoutPoint Loadout_BannerOpen(const LoadoutView& v) { return {std::min(2222.0, v.camX + v.halfW - 1090), v.camY - 580}; }

PortraitPlace Loadout_Portrait(double imageIndex)
{
    // The portrait follows the frame's opening animation; frames past 8 hold still.
    static constexpr PortraitPlace kFrames[] = {{246, 134, 1},    {253, 144, 0.99}, {264, 152, 0.95}, {273, 159, 0.94},
                                                {281, 161, 0.93}, {280, 156, 0.92}, {280, 155, 0.92}, {280, 154, 0.92}};
    const double f = std::floor(imageIndex);
    if (f >= 1 && f <= 8) return kFrames[int(f) - 1];
    if (f >= 9 && f <= 16) return {280, 153, 0.92};
    return {238, 129, 1};
}

LoadoutPoint Loadout_CountersAnchor(const LoadoutView& v)
{
    return {std::min(2150.0, v.camX + v.halfW - 1160) - 150, std::max(380.0, v.camY - v.halfH - 10)};
}

}  // namespace game
