#pragma once
// Where the popup goes: beside the taskbar at the mouse cursor, then moved (never
// resized) fully onto its monitor. Plain functions, so every rule is testable
// without a window.
#include "platform/Geometry.h"
#include "platform/Screen.h"

namespace dorvane {


// The window's outer rectangle beside the taskbar, before it is moved onto its
// monitor. window is the current outer rectangle (its size never changes).
TRect PlaceNearTaskbar(const TPlacementInput& in, const TRect& window);

// Moves window so that it lies inside monitor: right/bottom edges first, then
// left/top, so a window larger than the monitor keeps its top-left on it.
TRect MoveFullyOntoMonitor(const TRect& window, const TRect& monitor);

}  // namespace dorvane
