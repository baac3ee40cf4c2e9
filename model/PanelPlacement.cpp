/*
 * Finds a monitor's panel from the gaps around its work area, shifts everything so the monitor
 * starts at 0,0 and runs the taskbar rules there. The result is shifted back to desktop
 * coordinates before it is fitted to the monitor.
 */
#include "model/PanelPlacement.h"

#include "model/Placement.h"

namespace dorvane {

std::optional<TRect> PanelOf(const TRect& monitor, const TRect& workArea) {
  const int bottom = monitor.bottom - workArea.bottom;
  const int top = workArea.top - monitor.top;
  const int left = workArea.left - monitor.left;
  const int right = monitor.right - workArea.right;
  std::optional<TRect> panel;
  int widest = 0;
  const auto consider = [&](int gap, const TRect& strip) {
    // As widest starts at 0, a side without a gap never counts. Bottom 70 and top 25 leave the
    // bottom strip chosen.
    if (gap > widest) {
      widest = gap;
      panel = strip;
    }
  };
  consider(bottom, TRect{monitor.left, workArea.bottom, monitor.right, monitor.bottom});
  consider(top, TRect{monitor.left, monitor.top, monitor.right, workArea.top});
  consider(left, TRect{monitor.left, monitor.top, workArea.left, monitor.bottom});
  consider(right, TRect{workArea.right, monitor.top, monitor.right, monitor.bottom});
  return panel;
}

namespace {
TRect Shifted(const TRect& r, int dx, int dy) { return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
}  // namespace

TPlacementInput PanelPlacementInput(const TPanelScreen& screen) {
  // For a monitor at left 1920, dx is -1920, so a left panel's strip starts at 0; unshifted, its
  // nonzero left would read as a right-hand bar.
  const int dx = -screen.monitor.left, dy = -screen.monitor.top;
  TPlacementInput in;
  in.cursorShowing = screen.pointerKnown;
  in.cursor = TPoint{screen.pointer.x + dx, screen.pointer.y + dy};
  if (const std::optional<TRect> panel = PanelOf(screen.monitor, screen.workArea)) {
    in.taskbarKnown = true;
    in.taskbar = Shifted(*panel, dx, dy);
  }
  in.primaryWorkArea = Shifted(screen.workArea, dx, dy);
  in.primaryScreenWidth = screen.monitor.Width();
  in.primaryScreenHeight = screen.monitor.Height();
  in.monitors = {Shifted(screen.monitor, dx, dy)};
  return in;
}

TRect PlaceBesidePanel(const TPanelScreen& screen, int width, int height, int dpi) {
  // The input must be complete first: the cursor's y is scaled only when taskbarKnown is set.
  const TPlacementInput in = ScaleCursorOffset(PanelPlacementInput(screen), dpi);
  // Without a pointer the rules keep the window where it is: the monitor's
  // top-left corner, from where it is moved onto the monitor like any other.
  const TRect placed = PlaceNearTaskbar(in, TRect{0, 0, width, height});
  const TRect onDesktop = Shifted(placed, screen.monitor.left, screen.monitor.top);
  // Cut before moving, since a window taller than the monitor fits at no position.
  return MoveFullyOntoMonitor(NoTallerThanMonitor(onDesktop, screen.monitor), screen.monitor);
}

}  // namespace dorvane
