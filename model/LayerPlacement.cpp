/*
 * Measures the gaps between a rectangle and the monitor's four edges and keeps the smaller one on
 * each axis.
 */
#include "model/LayerPlacement.h"

namespace dorvane {

TLayerAnchors LayerAnchorsFor(const TRect& bounds, const TRect& monitor) {
  TLayerAnchors anchors;
  const int left = bounds.left - monitor.left, right = monitor.right - bounds.right;
  const int top = bounds.top - monitor.top, bottom = monitor.bottom - bounds.bottom;
  // Gaps of 1500 left and 20 right give the right edge with margin 20.
  anchors.right = right < left;
  anchors.horizontal = anchors.right ? right : left;
  anchors.bottom = bottom < top;
  anchors.vertical = anchors.bottom ? bottom : top;
  return anchors;
}

}  // namespace dorvane
