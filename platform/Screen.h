#pragma once
// What the placement of the popup needs to know about the screen and the taskbar.
#include <vector>

#include "platform/Geometry.h"

namespace dorvane {

struct TPlacementInput {
  bool cursorShowing = false;  // GetCursorInfo succeeded and its flags were exactly 1
  TPoint cursor;               // the cursor's screen position, when showing
  bool taskbarKnown = false;   // the taskbar window was found and ABM_GETTASKBARPOS returned 1
  TRect taskbar;               // its rectangle, when known
  TRect primaryWorkArea;       // SPI_GETWORKAREA
  int primaryScreenWidth = 0;  // SM_CXSCREEN
  int primaryScreenHeight = 0; // SM_CYSCREEN
  std::vector<TRect> monitors; // every monitor's full bounds, read at the same time
};


// Reads cursor, taskbar, primary work area, primary screen size and the
// monitors from the system.
TPlacementInput ReadPlacementInput();
// The full bounds of the monitor that holds (or is nearest to) rect.
TRect MonitorBoundsFor(const TRect& rect);

}  // namespace dorvane
