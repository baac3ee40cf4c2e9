#pragma once
// A layer surface is placed by the compositor from the edges it is anchored
// to and its margins from them, not by a position: the popup's bounds turned
// into those.
#include "platform/Geometry.h"

namespace dorvane {

struct TLayerAnchors {
  bool right = false;   // anchored to the monitor's right edge, else its left
  bool bottom = false;  // anchored to the monitor's bottom edge, else its top
  int horizontal = 0;   // the margin from that left or right edge
  int vertical = 0;     // the margin from that top or bottom edge
  friend bool operator==(const TLayerAnchors&, const TLayerAnchors&) = default;
};

// The popup's bounds on monitor as the nearer edge on each axis (left and
// top when even) and the distance the bounds keep from it: where the
// compositor puts the popup on an output of another size than the one it was
// placed on, it keeps to the same corner, and the panel it was placed beside.
TLayerAnchors LayerAnchorsFor(const TRect& bounds, const TRect& monitor);

}  // namespace dorvane
