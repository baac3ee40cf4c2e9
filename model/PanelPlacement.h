#pragma once
// The popup's place on a desktop whose panels are known only by what they
// take from a monitor: the monitor's full bounds less its work area. The
// panel found there is handed to the same taskbar rules the Windows window
// follows, on the monitor that holds the pointer.
#include <optional>

#include "platform/Geometry.h"
#include "platform/Screen.h"

namespace dorvane {

// The monitor under the pointer as a desktop reports it.
struct TPanelScreen {
  bool pointerKnown = false;
  TPoint pointer;   // in the desktop's coordinates
  TRect monitor;    // the monitor's full bounds
  TRect workArea;   // what the panels leave of it
};

// The strip of monitor that the work area leaves out on one side: the widest
// such strip when panels sit on several sides (the dock, not a thin menu
// bar), the first of equals in the order bottom, top, left, right. Nothing
// when the work area is the whole monitor.
std::optional<TRect> PanelOf(const TRect& monitor, const TRect& workArea);

// The taskbar rules' input for screen, in coordinates whose origin is the
// monitor's top-left: the rules read a panel at 0 as a left or top one.
TPlacementInput PanelPlacementInput(const TPanelScreen& screen);

// The popup's bounds for a window of size's width and height: beside the
// panel at the pointer by the taskbar rules (the cursor offset scaled to
// dpi), then no taller than the monitor and moved fully onto it.
TRect PlaceBesidePanel(const TPanelScreen& screen, int width, int height, int dpi);

}  // namespace dorvane
