#include <gtest/gtest.h>

#include <optional>

#include "model/PanelPlacement.h"

namespace dorvane {
namespace {

struct PanelCase {
  const char* name;
  TPanelScreen screen;
  int width, height, dpi;
  TRect expected;
};

constexpr TRect kFullHd{0, 0, 1920, 1080};
// A second monitor right of the first, taller, with a dock on its right edge.
constexpr TRect kRightMonitor{1920, 0, 3840, 1200};

TPanelScreen At(TPoint pointer, TRect monitor, TRect workArea) { return TPanelScreen{true, pointer, monitor, workArea}; }

// Expected places worked out by hand from the taskbar rules: the popup's
// left edge 16 pixels left of the pointer along a bottom or top panel, its
// edge on the panel's edge otherwise, and the whole window on the monitor.
const PanelCase kCases[] = {
    {"bottom panel: above it, at the pointer", At({500, 1060}, kFullHd, {0, 0, 1920, 1040}), 253, 300, 96,
     {484, 740, 737, 1040}},
    {"left panel: beside it, at the pointer's height", At({20, 600}, kFullHd, {48, 0, 1920, 1080}), 253, 300, 96,
     {48, 584, 301, 884}},
    {"top panel: below it", At({900, 10}, kFullHd, {0, 32, 1920, 1080}), 253, 300, 96, {884, 32, 1137, 332}},
    {"right dock on a second monitor", At({3800, 500}, kRightMonitor, {1920, 0, 3776, 1200}), 253, 300, 96,
     {3523, 484, 3776, 784}},
    {"no panel: above the pointer, kept on the monitor", At({100, 50}, kFullHd, kFullHd), 253, 300, 96,
     {84, 0, 337, 300}},
    {"taller than the monitor: cut to it", At({500, 1060}, kFullHd, {0, 0, 1920, 1040}), 253, 1500, 96,
     {484, 0, 737, 1080}},
    {"twice the DPI: twice the cursor offset", At({500, 1060}, kFullHd, {0, 0, 1920, 1040}), 506, 600, 192,
     {468, 440, 974, 1040}},
    {"near the right edge: moved back onto the monitor", At({1910, 1060}, kFullHd, {0, 0, 1920, 1040}), 253, 300,
     96, {1667, 740, 1920, 1040}},
    {"pointer unknown: the monitor's corner", TPanelScreen{false, {}, kRightMonitor, {1920, 0, 3776, 1200}}, 253,
     300, 96, {1920, 0, 2173, 300}},
};

TEST(PanelPlacement, BesideThePanelAtThePointer) {
  for (const PanelCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const TRect r = PlaceBesidePanel(c.screen, c.width, c.height, c.dpi);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST(PanelPlacement, PanelIsTheWidestStripTheWorkAreaLeavesOut) {
  // A dock on the left (64) and a menu bar on top (28): the dock is the panel.
  const std::optional<TRect> dock = PanelOf(kFullHd, {64, 28, 1920, 1080});
  ASSERT_TRUE(dock.has_value());
  EXPECT_EQ(*dock, (TRect{0, 0, 64, 1080}));
  // Equal strips at top and bottom: the bottom one, as the rules read first.
  const std::optional<TRect> even = PanelOf(kFullHd, {0, 30, 1920, 1050});
  ASSERT_TRUE(even.has_value());
  EXPECT_EQ(*even, (TRect{0, 1050, 1920, 1080}));
  EXPECT_FALSE(PanelOf(kFullHd, kFullHd).has_value());
  // On a monitor away from the origin the strip is in the desktop's coordinates.
  const std::optional<TRect> right = PanelOf(kRightMonitor, {1920, 0, 3776, 1200});
  ASSERT_TRUE(right.has_value());
  EXPECT_EQ(*right, (TRect{3776, 0, 3840, 1200}));
}

TEST(PanelPlacement, InputIsRelativeToTheMonitor) {
  const TPlacementInput in = PanelPlacementInput(At({3800, 500}, kRightMonitor, {1920, 0, 3776, 1200}));
  EXPECT_TRUE(in.cursorShowing);
  EXPECT_EQ(in.cursor, (TPoint{1880, 500}));
  EXPECT_TRUE(in.taskbarKnown);
  EXPECT_EQ(in.taskbar, (TRect{1856, 0, 1920, 1200}));
  EXPECT_EQ(in.primaryWorkArea, (TRect{0, 0, 1856, 1200}));
  EXPECT_EQ(in.primaryScreenWidth, 1920);
  EXPECT_EQ(in.primaryScreenHeight, 1200);
}

}  // namespace
}  // namespace dorvane
