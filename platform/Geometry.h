#pragma once
// Plain screen geometry, free of any window system's types.
#include <cstdint>

namespace dorvane {

// Sizes are designed at 96 pixels per inch.
inline constexpr int kDesignDpi = 96;

// A size designed at 96 pixels per inch, at dpi: rounded as MulDiv rounds
// (halves away from zero). The one scaling of designed sizes, for the model's
// rows and the toolkit's controls alike.
constexpr int ScaleDesign(int value, int dpi) {
  const std::int64_t product = static_cast<std::int64_t>(value) * dpi;
  const std::int64_t half = kDesignDpi / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / kDesignDpi);
}

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Moves window so that it lies inside monitor: right/bottom edges first, then
// left/top, so a window larger than the monitor keeps its top-left on it
// (where the first rows, or a dialog's title bar, are).
constexpr TRect MoveFullyOntoMonitor(const TRect& window, const TRect& monitor) {
  const int width = window.Width();
  const int height = window.Height();
  int left = window.left;
  int top = window.top;
  if (left + width > monitor.right) left = monitor.right - width;
  if (top + height > monitor.bottom) top = monitor.bottom - height;
  if (left < monitor.left) left = monitor.left;
  if (top < monitor.top) top = monitor.top;
  return TRect{left, top, left + width, top + height};
}

}  // namespace dorvane
