// The hand view's geometry and its pointer rules, kept apart from the instances they serve so that
// each can be checked against its table: the narrowing of small hands, the row's spacing weights and
// target poses, the frame-rate independent smoothing, the pointer's hover band and the lift that
// turns a press on a card into a drag.
#pragma once
#include <functional>
#include <vector>

namespace game::hand {

// A card is 605 by 858 at scale 1; the row rests at scale 0.55.
constexpr double kCardW = 605, kCardH = 858, kRestScale = 0.55;
constexpr double kW = kCardW * kRestScale, kH = kCardH * kRestScale;
constexpr double kRestRot = 3, kRestOffset = 50, kLoweredOffset = 350;

// The row's left edge, width and the room opened around the selected card, after the narrowing of
// hands of one to four cards around the middle of the area and the shrinking of the gap.
struct Band {
    double x, w, gap;
};
Band SmallHand(int n, double x, double w);

struct Pose {
    double x, y, scale, rot;
};

// The row's inputs for one frame: n visible cards, the selection s (-1 none), the narrowed band,
// the row's top line Y and whether the mobile constants apply; selectable[i] tells whether card i
// may be selected now; curve(t) is the spacing curve at t in 0..1.
struct Row {
    int n = 0, s = -1;
    Band band{};
    double y = 0;
    bool mobile = false;
};
// The spacing weights (n zeros without a selection) and their sum over every card but the last.
// One card takes no weight: its distance to itself over a distance of 0 has no value.
std::vector<double> Weights(const Row& row, const std::function<double(double)>& curve, double* sum);
// Every card's target pose before a drag replaces the selected card's.
std::vector<Pose> Targets(const Row& row, const std::vector<bool>& selectable, const std::function<double(double)>& curve);

// The share of the remaining way a pose covers in a step of dtMicro microseconds (99.9% in half a
// second at any frame rate).
double Smoothing(double dtMicro);

// The card the pointer points at (before the selectability check), or -1 outside the band: from a
// quarter card left of the row to one and a quarter right of it, below the row's top line.
int Hover(double mx, double my, const Band& band, double y, int n);

// What a held press does once the pointer moved (dx, dy) from where it pressed.
enum class Lift { Wait, Abandon, Drag };
Lift LiftOf(double dx, double dy, bool mobile);
// Degrees anticlockwise from the positive x axis with y pointing down, in [0, 360).
double Direction(double dx, double dy);

}  // namespace game::hand
