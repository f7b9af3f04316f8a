/*
 * Window arithmetic with no state of its own: it picks a cursor image, shrinks a window to the
 * screen and compares window rectangles with display rectangles. Window_ChooseDisplay ranks
 * displays by overlap and, if asked, by distance; Window_KeepOnDisplay builds on that choice to
 * bring a lost window back.
 */
#include <algorithm>
#include <cmath>

#include "host/window/Window.h"

// A locked mouse wins over the kind asked for. A kind with no image, such as -20 or 1, gives -1.
int32_t Window_CursorImageForKind(int32_t kind, bool mouseLocked) {
  if (mouseLocked) return kCursorNone;
  switch (kind) {
    case 0:
    case -2: return 0;
    case -1:
    case -5: return 1;
    case -3: return 2;
    case -4: return 3;
    case -6: return 4;
    case -7: return 5;
    case -8: return 6;
    case -9: return 7;
    case -10: return 8;
    case -11: return 9;
    case -12:
    case -21: return 10;
    case -19: return 12;
    case -22: return 14;
    default: break;
  }
  if (kind >= -18 && kind <= -13) return 11;
  return -1;
}

// Width is fitted first and height then works on that result. With keepAspect, 1920x1080 on a
// 1366x768 screen with a frame height of 40 becomes 1366x768, then, with 728 of room, 1294x728.
void Window_FitToScreen(int32_t& width, int32_t& height, int32_t screenWidth, int32_t screenHeight,
                        int32_t frameHeight, bool keepAspect) {
  if (width <= 0 || height <= 0) return;
  if (screenWidth > 0 && screenWidth < width) {
    if (keepAspect) height = static_cast<int32_t>(static_cast<double>(height) * screenWidth / width);
    width = screenWidth;
  }
  const int32_t room = screenHeight - frameHeight;
  if (room > 0 && room < height) {
    if (keepAspect) width = static_cast<int32_t>(static_cast<double>(room) / height * width);
    height = room;
  }
}

namespace {

int64_t OverlapArea(const WindowRect& a, const WindowRect& b) {
  const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return (w > 0 && h > 0) ? w * h : 0;
}

// Distance between the closest points of two rectangles (0 when they touch or overlap).
double Gap(const WindowRect& a, const WindowRect& b) {
  const double dx = std::max({0, b.left - a.right, a.left - b.right});
  const double dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

int32_t Window_ChooseDisplay(const WindowRect& r, const std::vector<WindowRect>& displays, bool allowNearest) {
  int32_t best = -1;
  int64_t bestArea = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    const int64_t a = OverlapArea(r, displays[i]);
    // Strictly greater, so on equal overlap the earlier display wins and zero overlap picks
    // nothing.
    if (a > bestArea) {
      bestArea = a;
      best = static_cast<int32_t>(i);
    }
  }
  if (best >= 0 || !allowNearest) return best;
  double bestGap = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    const double g = Gap(r, displays[i]);
    if (best < 0 || g < bestGap) {
      bestGap = g;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

std::vector<double> Window_GetVisibleRects(const WindowRect& r, const std::vector<WindowRect>& displays) {
  // Eight doubles per display: the visible part of the window at 0-3, left at zero when none
  // shows, then the display's own edges at 4-7.
  std::vector<double> out(displays.size() * 8, 0.0);
  for (size_t i = 0; i < displays.size(); ++i) {
    const WindowRect& d = displays[i];
    double* e = &out[i * 8];
    e[4] = d.left;
    e[5] = d.top;
    e[6] = d.right;
    e[7] = d.bottom;
    if (r.right > d.left && r.left < d.right && r.bottom > d.top && r.top < d.bottom) {
      e[0] = std::max(r.left, d.left);
      e[1] = std::max(r.top, d.top);
      e[2] = std::min(r.right, d.right);
      e[3] = std::min(r.bottom, d.bottom);
    }
  }
  return out;
}

bool Window_KeepOnDisplay(int32_t& x, int32_t& y, int32_t width, int32_t height,
                          const std::vector<WindowRect>& displays) {
  const WindowRect r{x, y, x + width, y + height};
  const int32_t i = Window_ChooseDisplay(r, displays, true);
  if (i < 0) return false;
  const WindowRect& d = displays[static_cast<size_t>(i)];
  const int32_t ox = x, oy = y;
  // An axis is corrected only when the window lies wholly past that side. On a display spanning 0
  // to 1920, an 800 wide window at x = 2000 moves to 1120.
  if (r.right <= d.left) {
    x = d.left;
  } else if (r.left >= d.right) {
    x = d.right - width;
  }
  if (r.bottom <= d.top) {
    y = d.top;
  } else if (r.top >= d.bottom) {
    y = d.bottom - height;
  }
  return x != ox || y != oy;
}
