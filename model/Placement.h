#pragma once
// Where the popup goes: beside the taskbar at the mouse cursor, then moved fully
// onto its monitor; only a window taller than the monitor is cut to its height.
// Plain functions, so every rule is testable without a window.
#include <optional>
#include <vector>

#include "model/Design.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"

namespace dorvane {


// The window's outer rectangle beside the taskbar, before it is moved onto its
// monitor. window is the current outer rectangle (its size never changes).
TRect PlaceNearTaskbar(const TPlacementInput& in, const TRect& window);

// The placement input with the cursor moved so that the rules' 16-pixel cursor
// offset, designed at 96 DPI, comes out scaled to dpi: the reference point moves
// by the difference, along x always and along y when the taskbar is known.
TPlacementInput ScaleCursorOffset(TPlacementInput in, int dpi);

// Of monitors, the one that holds the largest part of rect: the monitor the
// system gives a window. Nothing when none holds any of it or two hold equal
// parts, where the system's own answer is needed.
std::optional<TRect> MonitorHolding(const std::vector<TRect>& monitors, const TRect& rect);

// The height of the desktop the monitors make together (the virtual screen's);
// 0 without monitors.
int DesktopHeight(const std::vector<TRect>& monitors);

// A window taller than monitor cut to its height, its top-left kept; else
// window itself. The list inside then scrolls instead of running off the screen
// (or under the editor) where no one can reach its last rows.
TRect NoTallerThanMonitor(const TRect& window, const TRect& monitor);

// The window's bounds in edit mode: grown upward by the editor's band (scaled
// to dpi) with the bottom edge kept, then moved fully onto monitor.
TRect EditModeBounds(const TRect& listBounds, const TRect& monitor, int dpi);

}  // namespace dorvane
