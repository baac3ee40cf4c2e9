#include "model/Placement.h"

#include <algorithm>

namespace dorvane {

namespace {

// How far left of and above the cursor the popup starts, so the pointer rests
// inside the first column of the list rather than on its border.
constexpr int kCursorOffset = 16;

TRect AtTopLeft(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

}  // namespace

TRect PlaceNearTaskbar(const TPlacementInput& in, const TRect& window) {
  const int width = window.Width();
  const int height = window.Height();
  // A hidden cursor (touch input, a kiosk shell) gives no position worth
  // following; the window keeps where it is and is only moved onto its monitor.
  if (!in.cursorShowing) return window;

  const int x = in.cursor.x;
  const int y = in.cursor.y;
  if (!in.taskbarKnown) return AtTopLeft(x - kCursorOffset, y - height, width, height);

  // The taskbar's side is read from its rectangle on the primary screen: a
  // rectangle that does not start at 0 lies at the right or the bottom, and one
  // that starts at 0 but is narrower (lower) than the screen is a left (top) bar.
  // A taskbar on another monitor therefore counts as right/bottom; the move onto
  // the monitor afterwards puts the window back where the user can see it.
  const TRect& bar = in.taskbar;
  int left;
  if (bar.left != 0)
    left = in.primaryWorkArea.Width() - width;
  else if (bar.Width() < in.primaryScreenWidth)
    left = bar.Width();
  else
    left = x - kCursorOffset;

  int top;
  if (bar.top != 0)
    top = in.primaryWorkArea.Height() - height;
  else if (bar.Height() < in.primaryScreenHeight)
    top = bar.Height();
  else
    top = y - kCursorOffset;

  return AtTopLeft(left, top, width, height);
}

std::optional<TRect> MonitorHolding(const std::vector<TRect>& monitors, const TRect& rect) {
  std::optional<TRect> best;
  long long bestArea = 0;
  bool tie = false;
  for (const TRect& m : monitors) {
    const long long w = std::min(m.right, rect.right) - std::max(m.left, rect.left);
    const long long h = std::min(m.bottom, rect.bottom) - std::max(m.top, rect.top);
    if (w <= 0 || h <= 0) continue;
    const long long area = w * h;
    if (area > bestArea) {
      best = m;
      bestArea = area;
      tie = false;
    } else if (area == bestArea) {
      tie = true;
    }
  }
  if (tie) return std::nullopt;
  return best;
}

int DesktopHeight(const std::vector<TRect>& monitors) {
  if (monitors.empty()) return 0;
  int top = monitors.front().top, bottom = monitors.front().bottom;
  for (const TRect& m : monitors) {
    top = std::min(top, m.top);
    bottom = std::max(bottom, m.bottom);
  }
  return bottom - top;
}

TRect NoTallerThanMonitor(const TRect& window, const TRect& monitor) {
  if (window.Height() <= monitor.Height()) return window;
  return AtTopLeft(window.left, window.top, window.Width(), monitor.Height());
}

TPlacementInput ScaleCursorOffset(TPlacementInput in, int dpi) {
  const int extra = ScaleDesign(design::CursorOffset, dpi) - design::CursorOffset;
  in.cursor.x -= extra;
  if (in.taskbarKnown) in.cursor.y -= extra;
  return in;
}

TRect EditModeBounds(const TRect& listBounds, const TRect& monitor, int dpi) {
  TRect grown = listBounds;
  grown.top -= ScaleDesign(design::EditorBand, dpi);
  return MoveFullyOntoMonitor(grown, monitor);
}

}  // namespace dorvane
