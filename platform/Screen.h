#pragma once
// What the placement of the popup needs to know about the screen and the taskbar.
#include "platform/Geometry.h"
#include "ui/Placement.h"

namespace dorvane {

// Reads cursor, taskbar, primary work area and primary screen size from the system.
TPlacementInput ReadPlacementInput();
// The full bounds of the monitor that holds (or is nearest to) rect.
TRect MonitorBoundsFor(const TRect& rect);

}  // namespace dorvane
