// The planning offer's geometry and its focus moves as plain functions of the card count and index:
// the row area and the card scales by count, each card's target pose, the commands' moves through
// one or two rows of seven, and the card under the pointer.
#pragma once
#include <vector>

namespace game::offer {

constexpr int kRow = 7;  // cards per row for the commands; index 7 starts the second row

// The row area (left x0, top y0, width w) and the resting and focused scales for n cards, from the
// view's centre and half width.
struct Area {
    double x0, y0, w, s, sf;
};
Area AreaOf(int n, double camX, double camY, double xMeio);

struct Pose {
    double x, y, scale, rot;
};
// Card i's target when card f is focused (-1 none).
Pose Target(const Area& a, int n, int i, int f);
// Where a card new to the row starts: above the middle of the row.
Pose Entry(const Area& a);

// The focus ids the row hands over to.
constexpr int kNothing = 0, kBanner = 1, kHand = 13, kSelf = 15, kReroll = 18;
// The commands the row answers, in the order they are tested.
constexpr int kCommands[] = {0, 1, 2, 3, 7, 8};

// One command's move: the new selection and focus, and whether the hand must select its first card.
struct Move {
    int sel, focus;
    bool handFirst;
};
// The move of command c from focus (0 or the row) and selection sel among n cards; handHasCards
// tells where down leads from the last row. Other focus values are not the row's to move.
Move Navigate(int c, int focus, int sel, int n, bool handHasCards);

// The card under the pointer: the last whose rectangle holds it (edges included), or -1.
int HoverOf(double mx, double my, const std::vector<Pose>& poses);

}  // namespace game::offer
