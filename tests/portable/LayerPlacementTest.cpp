// A layer surface's edges and margins from the popup's bounds on its monitor.
#include <gtest/gtest.h>

#include "model/LayerPlacement.h"

namespace dorvane {
namespace {

TEST(LayerPlacementTest, BoundsBecomeTheNearerEdgesAndTheirMargins) {
  struct Case {
    const char* what;
    // Both rectangles are left, top, right, bottom in the same desktop coordinates, so a monitor's
    // origin may be non-zero or negative.
    TRect bounds, monitor;
    // In order: right edge, bottom edge, horizontal margin, vertical margin; false means left or
    // top.
    TLayerAnchors anchors;
  };
  const TRect full{0, 0, 1920, 1080};
  // Each margin is the smaller gap on its axis: beside the bottom panel, 584 on the left beats
  // 1920 - 837 = 1083, and 1080 - 1032 = 48 below beats 719 above.
  const Case cases[] = {
      {"the bottom-left corner", {0, 799, 253, 1080}, full, {false, true, 0, 0}},
      {"beside a bottom panel, at the pointer", {584, 719, 837, 1032}, full, {false, true, 584, 48}},
      {"beside a right panel, near the top", {1619, 30, 1872, 311}, full, {true, false, 48, 30}},
      {"a second monitor right of the first", {1930, 700, 2183, 1080}, {1920, 0, 3840, 1080}, {false, true, 10, 0}},
      {"a monitor above the origin", {100, -1000, 353, -700}, {0, -1080, 1920, 0}, {false, false, 100, 80}},
      {"even on both axes: left and top", {833, 440, 1087, 640}, full, {false, false, 833, 440}},
  };
  for (const Case& c : cases) {
    const TLayerAnchors got = LayerAnchorsFor(c.bounds, c.monitor);
    EXPECT_EQ(got, c.anchors) << c.what << ": right " << got.right << " bottom " << got.bottom << " margins "
                              << got.horizontal << ", " << got.vertical;
  }
}

}  // namespace
}  // namespace dorvane
