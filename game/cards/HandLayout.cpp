/*
 * Turns a hand's card count, selection and pointer position into card poses and drag decisions,
 * with no state kept between calls. The band from SmallHand goes into a Row; Targets takes that
 * Row, asks Weights for the spacing and places each card, and Hover maps the pointer back onto a
 * band. LiftOf judges a press by its distance first, then by Direction.
 */
#include "game/cards/HandLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game::hand {

Band SmallHand(int n, double x, double w)
{
    const double gap = kW * 0.95;
    switch (n) {
    case 1: return {x + w / 2, 0.1 * kW, gap * 0.4};
    case 2: return {x + w / 2 - 0.4 * kW, 0.8 * kW, gap * 0.5};
    case 3: return {x + w / 2 - 0.8 * kW, 1.5 * kW, gap * 0.42};
    case 4: return {x + w / 2 - 0.9 * kW, 1.7 * kW, gap * 0.6};
    default: break;
    }
    static constexpr double kGapByCount[] = {0.33, 0.5, 0.6, 0.7, 0.8, 0.9};
    // Seven cards take 0.6 of the gap; counts below one fall through to the factor for five.
    return {x, w, gap * (n >= 11 ? 1.0 : kGapByCount[std::clamp(n, 5, 10) - 5])};
}

std::vector<double> Weights(const Row& row, const std::function<double(double)>& curve, double* sum)
{
    std::vector<double> weights(size_t(std::max(row.n, 0)), 0.0);
    *sum = 0;
    if (row.s == -1 || row.n == 1) return weights;
    for (int i = 0; i < row.n; ++i) {
        const double d = std::abs(i - row.s);
        const double dmax = row.s < row.n / 2.0 ? row.n - row.s - 1 : row.s + 1;
        const double w = (row.n == 3 && row.s == 1 && i == 0) ? 0.7 : curve(d / dmax);
        weights[size_t(i)] = w;
        // The last card's weight is left out so that the weights before it add up to the whole
        // sum, which puts it at the band's right edge before the gap shift.
        if (i != row.n - 1) *sum += w;
    }
    return weights;
}

std::vector<Pose> Targets(const Row& row, const std::vector<bool>& selectable, const std::function<double(double)>& curve)
{
    double sum = 0;
    const std::vector<double> weights = Weights(row, curve, &sum);
    const double raise = row.mobile ? -500 : -250, selScale = row.mobile ? 0.8 : 0.7;
    const Band& b = row.band;
    std::vector<Pose> poses;
    double acc = 0;
    for (int i = 0; i < row.n; ++i) {
        Pose p{};
        if (sum > 0) {
            // A sum below 1 is not stretched: at 0.5 the last card stops halfway along the band.
            p.x = b.x + b.w * acc / std::max(1.0, sum);
            acc += weights[size_t(i)];
            p.x += i <= row.s ? -b.gap / 2 : b.gap / 2;
        } else {
            p.x = b.x + b.w * i / std::max(1, row.n - 1);
        }
        // A lone card has no weights, so the half-gap shift of the branch above is applied here.
        if (row.n == 1 && row.s == 0) p.x -= b.gap / 2;
        p.y = row.y + (i == row.s ? raise : kRestOffset);
        p.scale = i == row.s ? selScale : kRestScale;
        p.rot = kRestRot;
        // Lowering overrides the raise of a selected card but keeps its scale.
        if (size_t(i) < selectable.size() && !selectable[size_t(i)]) p.y = row.y + kLoweredOffset;
        poses.push_back(p);
    }
    return poses;
}

// Remaining shares multiply, so two half steps equal one whole step; 16667 microseconds cover
// about 0.21.
double Smoothing(double dtMicro) { return 1 - std::pow(0.001, dtMicro / 1000000.0 / 0.5); }

int Hover(double mx, double my, const Band& band, double y, int n)
{
    const double left = band.x - kW / 4, width = band.w + 1.5 * kW;
    if (!(left < mx && mx < left + width && my > y)) return -1;
    if (n == 1) return 0;
    const double t = (mx - band.x) / band.w;
    const double at = std::floor((n - 1) * t);
    // A band of no width points at the side the pointer lies on.
    if (!std::isfinite(at)) return mx < band.x ? 0 : n - 1;
    return int(std::clamp(at, 0.0, double(n - 1)));
}

double Direction(double dx, double dy)
{
    double deg = std::atan2(-dy, dx) * 180 / std::numbers::pi;
    if (deg < 0) deg += 360;
    return deg;
}

Lift LiftOf(double dx, double dy, bool mobile)
{
    if (std::hypot(dx, dy) <= 30) return Lift::Wait;
    const double dir = Direction(dx, dy);
    const double lo = mobile ? 45 : 30, hi = mobile ? 135 : 150;
    // A move of (50, -30) points at about 31 degrees: a drag normally, abandoned on mobile.
    return dir < lo || dir > hi ? Lift::Abandon : Lift::Drag;
}

}  // namespace game::hand
