/*
 * Computes where the offered cards rest, which one a command or the pointer selects, and where
 * focus goes when it leaves them. AreaOf fixes the row and scales from the card count, and Target
 * places each card within that area. Navigate and HoverOf only return a result, which the caller
 * has to apply.
 */
#include "game/planning/OfferLayout.h"

#include <algorithm>

namespace game::offer {
namespace {
constexpr double kCardW = 605, kCardH = 858;
}

Area AreaOf(int n, double camX, double camY, double xMeio)
{
    Area a{};
    a.x0 = std::max(200.0, camX - xMeio + 150);
    a.y0 = std::min(1950.0, camY - 430);
    a.w = std::min(1600.0, (camX + xMeio) - a.x0 - 1050 - 230);
    a.s = 0.55;
    a.sf = 0.7;
    if (n >= 5) a.sf = 0.7 * 0.95;
    if (n == 5) a.s = 0.55 * 0.85, a.w += 100;
    if (n == 6) a.s = 0.55 * 0.7, a.w += 150;
    if (n >= 7) a.s = 0.55 * 0.65, a.w += 180;
    // Lifts the first row by half a card's height to make room for the second: with s at 0.3575,
    // about 153.
    if (n >= 8) a.y0 -= kCardH * a.s * 0.5;
    const double cw = kCardW * a.s;
    if (n == 1) a.x0 += a.w / 2, a.w = cw * 0.1;
    if (n == 2) a.x0 += a.w / 2 - cw, a.w = 2 * cw;
    if (n == 3) a.x0 += a.w / 2 - 1.5 * cw, a.w = 3 * cw;
    return a;
}

Pose Target(const Area& a, int n, int i, int f)
{
    Pose p{};
    if (n >= 8) {
        const int col = i < kRow ? i : i - kRow;
        // Seven columns have six gaps between them, hence the division by 6.
        p.x = a.x0 + col * a.w / 6;
        p.y = a.y0 + 100 + (i < kRow ? 0 : kCardH * a.s + 20);
    } else {
        // With one card n - 1 is 0; the tiny divisor avoids 0 / 0 and leaves the card at x0.
        p.x = a.x0 + i * a.w / std::max(0.00001, double(n - 1));
        p.y = a.y0 + 100;
    }
    p.scale = i == f ? a.sf : a.s;
    if (i == f) {
        // Poses are top-left corners, so the card is shifted to grow about its centre: from 0.55
        // to 0.7 it moves 45.375 left and 64.35 up.
        p.x += (kCardW * a.s - kCardW * a.sf) / 2;
        p.y += (kCardH * a.s - kCardH * a.sf) / 2;
    }
    return p;
}

Pose Entry(const Area& a) { return {a.x0 + a.w / 2, a.y0 - 300, a.s, 0}; }

Move Navigate(int c, int focus, int sel, int n, bool handHasCards)
{
    if (focus == kNothing) return {0, kSelf, false};
    if (focus != kSelf) return {sel, focus, false};
    switch (c) {
    case 0: return sel > 0 ? Move{std::clamp(sel - 1, 0, n - 1), focus, false} : Move{-1, kNothing, false};
    case 1: return sel + 1 > n - 1 || sel + 1 == kRow ? Move{-1, kBanner, false} : Move{sel + 1, focus, false};
    case 2: return sel < kRow ? Move{-1, kReroll, false} : Move{sel - kRow, focus, false};
    case 3:
        // A column missing in the second row falls back to the last card: with 9 cards, down from
        // 4 gives 11, clamped to 8.
        if (n > kRow && sel < kRow) return {std::clamp(sel + kRow, 0, n - 1), focus, false};
        return handHasCards ? Move{sel, kHand, true} : Move{-1, kNothing, false};
    case 7: return {-1, kBanner, false};
    case 8: return {-1, kNothing, false};
    default: return {sel, focus, false};
    }
}

int HoverOf(double mx, double my, const std::vector<Pose>& poses)
{
    int hovered = -1;
    for (size_t i = 0; i < poses.size(); ++i) {
        const Pose& p = poses[i];
        if (mx >= p.x && mx <= p.x + kCardW * p.scale && my >= p.y && my <= p.y + kCardH * p.scale) hovered = int(i);
    }
    return hovered;
}

}  // namespace game::offer
