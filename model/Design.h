#pragma once
// Sizes of the window as designed at 96 pixels per inch, and their scaling to
// a monitor's DPI.
#include "platform/Geometry.h"

namespace dorvane {

namespace design {
inline constexpr int Dpi = kDesignDpi;
inline constexpr int ItemHeight = 40;
inline constexpr int SeparatorHeight = 16;
inline constexpr int EditorBand = 250;
inline constexpr int ClientWidth = 253;
inline constexpr int ClientHeight = 336;
inline constexpr int IconLeft = 4;
inline constexpr int IconTop = 3;
inline constexpr int IconSize = 32;
inline constexpr int TextLeft = 44;
// The gap between a title and the row's right edge.
inline constexpr int TextRight = 4;
inline constexpr int CursorOffset = 16;
}  // namespace design

}  // namespace dorvane
