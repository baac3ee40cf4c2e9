#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "model/Placement.h"

namespace dorvane {
namespace {

// A 1920x1080 primary screen; the window is 261x169 outside (frame included)
// and, as at start, sits at the designed position 0, 0.
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
constexpr TRect kPrimary{0, 0, kScreenW, kScreenH};
constexpr TRect kWindow{0, 0, 261, 169};

TPlacementInput Input(TPoint cursor, bool taskbarKnown, TRect taskbar, TRect workArea) {
  TPlacementInput in;
  in.cursorShowing = true;
  in.cursor = cursor;
  in.taskbarKnown = taskbarKnown;
  in.taskbar = taskbar;
  in.primaryWorkArea = workArea;
  in.primaryScreenWidth = kScreenW;
  in.primaryScreenHeight = kScreenH;
  return in;
}

TRect At(int left, int top, const TRect& size) { return TRect{left, top, left + size.Width(), top + size.Height()}; }

}  // namespace

// Lets a failing comparison print the rectangles it compared.
void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// Placement beside the taskbar followed by the move onto the window's monitor,
// as the window does it at start.
TEST(Placement, PlacesBesideTheTaskbarThenOntoTheMonitor) {
  struct Case {
    const char* name;
    TPlacementInput in;
    TRect window;
    TRect monitor;   // the monitor that holds the placed window
    TRect placed;    // PlaceNearTaskbar's result
    TRect visible;   // after MoveFullyOntoMonitor
  };
  const TRect tall{0, 0, 261, 1500};
  const TRect elsewhere{300, 200, 561, 369};
  const Case cases[] = {
      {"taskbar at the bottom: cursor column, above the work area's bottom",
       Input({800, 1060}, true, {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}), kWindow, kPrimary,
       At(784, 1040 - 169, kWindow), At(784, 871, kWindow)},
      {"taskbar at the top: cursor column, below the bar",
       Input({800, 20}, true, {0, 0, 1920, 48}, {0, 48, 1920, 1080}), kWindow, kPrimary, At(784, 48, kWindow),
       At(784, 48, kWindow)},
      {"taskbar at the left: right of the bar, cursor row",
       Input({30, 500}, true, {0, 0, 62, 1080}, {62, 0, 1920, 1080}), kWindow, kPrimary, At(62, 484, kWindow),
       At(62, 484, kWindow)},
      {"taskbar at the right: against the work area's right, cursor row",
       Input({1890, 500}, true, {1860, 0, 1920, 1080}, {0, 0, 1860, 1080}), kWindow, kPrimary,
       At(1860 - 261, 484, kWindow), At(1599, 484, kWindow)},
      {"taskbar at the right beside a bar docked left: the work area's width counts, not its right edge",
       Input({1890, 500}, true, {1860, 0, 1920, 1080}, {100, 0, 1860, 1080}), kWindow, kPrimary,
       At(1760 - 261, 484, kWindow), At(1499, 484, kWindow)},
      {"taskbar at the bottom under a bar docked at the top: the work area's height counts",
       Input({800, 1060}, true, {0, 1040, 1920, 1080}, {0, 100, 1920, 1040}), kWindow, kPrimary,
       At(784, 940 - 169, kWindow), At(784, 771, kWindow)},
      {"cursor near the left edge with the taskbar at the bottom: pulled onto the monitor",
       Input({5, 1060}, true, {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}), kWindow, kPrimary,
       At(-11, 871, kWindow), At(0, 871, kWindow)},
      {"taskbar at the bottom of a monitor right of the primary: right and bottom of the primary work area",
       Input({2500, 1060}, true, {1920, 1040, 3840, 1080}, {0, 0, 1920, 1080}), kWindow, kPrimary,
       At(1920 - 261, 1080 - 169, kWindow), At(1659, 911, kWindow)},
      {"taskbar at the bottom of a monitor above the primary: cursor column, bottom of the primary work area",
       Input({900, -20}, true, {0, -40, 1920, 0}, {0, 0, 1920, 1080}), kWindow, kPrimary,
       At(884, 1080 - 169, kWindow), At(884, 911, kWindow)},
      {"taskbar at the left of a monitor left of the primary: counted as a right bar, cursor row",
       Input({-1900, 500}, true, {-1920, 0, -1860, 1080}, {0, 0, 1920, 1040}), kWindow, kPrimary,
       At(1920 - 261, 484, kWindow), At(1659, 484, kWindow)},
      {"cursor not showing: the window keeps its designed position",
       [] {
         auto in = Input({800, 1060}, true, {0, 1040, 1920, 1080}, {0, 0, 1920, 1040});
         in.cursorShowing = false;
         return in;
       }(),
       kWindow, kPrimary, kWindow, kWindow},
      {"cursor not showing: a window elsewhere stays where it is",
       [] {
         auto in = Input({800, 1060}, false, {}, {0, 0, 1920, 1040});
         in.cursorShowing = false;
         return in;
       }(),
       elsewhere, kPrimary, elsewhere, elsewhere},
      {"no taskbar: bottom edge at the cursor", Input({800, 500}, false, {}, {0, 0, 1920, 1080}), kWindow, kPrimary,
       At(784, 500 - 169, kWindow), At(784, 331, kWindow)},
      {"no taskbar, a rectangle left over from a failed query is ignored",
       Input({800, 500}, false, {1860, 0, 1920, 1080}, {0, 0, 1920, 1080}), kWindow, kPrimary,
       At(784, 331, kWindow), At(784, 331, kWindow)},
      {"no taskbar, cursor nearer the top than the window's height: moved down to the monitor's top",
       Input({800, 50}, false, {}, {0, 0, 1920, 1080}), kWindow, kPrimary, At(784, 50 - 169, kWindow),
       At(784, 0, kWindow)},
      {"taskbar at the bottom and a list taller than the work area: top clamped, reaching over the taskbar",
       Input({800, 1060}, true, {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}), tall, kPrimary, At(784, 1040 - 1500, tall),
       At(784, 0, tall)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect placed = PlaceNearTaskbar(c.in, c.window);
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(placed.Width(), c.window.Width());
    EXPECT_EQ(placed.Height(), c.window.Height());
    const TRect visible = MoveFullyOntoMonitor(placed, c.monitor);
    EXPECT_EQ(visible, c.visible);
  }
}

TEST(Placement, MovesOntoTheMonitorWithoutResizing) {
  struct Case {
    const char* name;
    TRect window;
    TRect monitor;
    TRect expected;
  };
  const TRect secondary{-1280, -200, 0, 824};
  const Case cases[] = {
      {"inside: unchanged", {100, 100, 361, 269}, kPrimary, {100, 100, 361, 269}},
      {"touching every edge of a same-sized monitor: unchanged", kPrimary, kPrimary, kPrimary},
      {"beyond the right edge", {1800, 100, 2061, 269}, kPrimary, {1659, 100, 1920, 269}},
      {"beyond the bottom edge", {100, 1000, 361, 1169}, kPrimary, {100, 911, 361, 1080}},
      {"beyond the left and top edges", {-50, -30, 211, 139}, kPrimary, {0, 0, 261, 169}},
      {"beyond right and bottom at once", {1900, 1070, 2161, 1239}, kPrimary, {1659, 911, 1920, 1080}},
      {"onto a monitor at negative coordinates", {-100, 700, 161, 869}, secondary, {-261, 655, 0, 824}},
      {"left of a monitor at negative coordinates", {-1400, -300, -1139, -131}, secondary, {-1280, -200, -1019, -31}},
      // The far edges go back first, so a window larger than the monitor ends
      // with its top-left corner on the monitor's top-left corner.
      {"wider than the monitor, hanging off the right", {100, 100, 2100, 269}, kPrimary, {0, 100, 2000, 269}},
      {"wider than the monitor, hanging off the left", {-300, 100, 1700, 269}, kPrimary, {0, 100, 2000, 269}},
      {"taller than the monitor", {100, 300, 361, 1700}, kPrimary, {100, 0, 361, 1400}},
      {"larger than the monitor both ways", {50, 60, 2050, 1460}, secondary, {-1280, -200, 720, 1200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect moved = MoveFullyOntoMonitor(c.window, c.monitor);
    EXPECT_EQ(moved, c.expected);
    EXPECT_EQ(moved.Width(), c.window.Width());
    EXPECT_EQ(moved.Height(), c.window.Height());
  }
}

TEST(Placement, AWindowTallerThanItsMonitorIsCutToItsHeight) {
  const TRect secondary{-1280, -200, 0, 824};
  const struct {
    const char* name;
    TRect window;
    TRect monitor;
    TRect expected;
  } cases[] = {
      {"shorter: unchanged", {100, 300, 361, 1379}, kPrimary, {100, 300, 361, 1379}},
      {"exactly as tall: unchanged", {100, -50, 361, 1030}, kPrimary, {100, -50, 361, 1030}},
      {"taller: top-left kept", {100, 300, 361, 1700}, kPrimary, {100, 300, 361, 1380}},
      {"taller than a monitor at negative coordinates", {-300, -900, -39, 400}, secondary,
       {-300, -900, -39, 124}},
  };
  for (const auto& c : cases) EXPECT_EQ(NoTallerThanMonitor(c.window, c.monitor), c.expected) << c.name;
  // Cut, then moved: a list taller than the screen fills it from its top.
  EXPECT_EQ(MoveFullyOntoMonitor(NoTallerThanMonitor({100, 300, 361, 4301}, kPrimary), kPrimary),
            (TRect{100, 0, 361, 1080}));
}

TEST(Placement, AWindowsMonitorHoldsTheLargestPartOfIt) {
  // The primary screen and one to its left, a little higher.
  const std::vector<TRect> two{{0, 0, 1920, 1080}, {-1280, -200, 0, 824}};
  const struct {
    const char* name;
    std::vector<TRect> monitors;
    TRect rect;
    std::optional<TRect> expected;
  } cases[] = {
      {"inside the primary", two, {100, 300, 361, 469}, TRect{0, 0, 1920, 1080}},
      {"inside the left one", two, {-600, -100, -339, 69}, TRect{-1280, -200, 0, 824}},
      {"mostly on the left one", two, {-200, 100, 61, 269}, TRect{-1280, -200, 0, 824}},
      {"mostly on the primary", two, {-61, 100, 200, 269}, TRect{0, 0, 1920, 1080}},
      {"taller than both, mostly on the primary", two, {10, -500, 271, 3500}, TRect{0, 0, 1920, 1080}},
      {"equal parts: the system decides", two, {-100, 100, 100, 269}, std::nullopt},
      {"on none: the system decides", two, {5000, 5000, 5261, 5169}, std::nullopt},
      {"no monitors read", {}, {100, 300, 361, 469}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorHolding(c.monitors, c.rect), c.expected) << c.name;
  // Together the two reach from -200 to 1080.
  EXPECT_EQ(DesktopHeight(two), 1280);
  EXPECT_EQ(DesktopHeight({{0, 0, 1920, 1080}}), 1080);
  EXPECT_EQ(DesktopHeight({}), 0);
}

// What the system reports must be usable by the rules above: a primary screen
// with a size, a work area inside it, and the primary screen as the monitor of a
// rectangle on it (also of one far off it, when it is the only monitor).
TEST(ScreenServices, ReportAPrimaryScreenThatHoldsItsWorkArea) {
  const TPlacementInput in = ReadPlacementInput();
  ASSERT_GT(in.primaryScreenWidth, 0);
  ASSERT_GT(in.primaryScreenHeight, 0);
  const TRect primary{0, 0, in.primaryScreenWidth, in.primaryScreenHeight};
  EXPECT_GT(in.primaryWorkArea.Width(), 0);
  EXPECT_GT(in.primaryWorkArea.Height(), 0);
  EXPECT_EQ(MoveFullyOntoMonitor(in.primaryWorkArea, primary), in.primaryWorkArea);
  EXPECT_EQ(MonitorBoundsFor(TRect{10, 10, 271, 179}), primary);
  // The monitors read with the rest include the primary screen and give a
  // rectangle the monitor the system gives it.
  EXPECT_NE(std::find(in.monitors.begin(), in.monitors.end(), primary), in.monitors.end());
  for (const TRect& r : {TRect{10, 10, 271, 179}, TRect{10, -100, 271, 5000}}) {
    const std::optional<TRect> held = MonitorHolding(in.monitors, r);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(*held, MonitorBoundsFor(r));
  }
  const TRect farAway = MonitorBoundsFor(TRect{100000, 100000, 100261, 100169});
  EXPECT_GT(farAway.Width(), 0);
  EXPECT_GT(farAway.Height(), 0);
}

TEST(Placement, TheCursorOffsetScalesWithTheWindowsDpi) {
  // Taskbar at the bottom: left is X - offset; at 144 DPI the offset is 24.
  const TRect taskbar{0, 1040, kScreenW, kScreenH};
  const TRect workArea{0, 0, kScreenW, 1040};
  const TPlacementInput in = Input({500, 1050}, true, taskbar, workArea);
  EXPECT_EQ(PlaceNearTaskbar(ScaleCursorOffset(in, 96), kWindow), At(484, 1040 - 169, kWindow));
  EXPECT_EQ(PlaceNearTaskbar(ScaleCursorOffset(in, 144), kWindow), At(476, 1040 - 169, kWindow));
  // Taskbar at the left: top is Y - offset.
  const TPlacementInput left = Input({30, 400}, true, TRect{0, 0, 48, kScreenH}, TRect{48, 0, kScreenW, kScreenH});
  EXPECT_EQ(PlaceNearTaskbar(ScaleCursorOffset(left, 144), kWindow), At(48, 376, kWindow));
}

TEST(Placement, EditModeGrowsUpwardAndStaysOnTheMonitor) {
  struct Case {
    const char* name;
    TRect list;
    int dpi;
    TRect expected;
  };
  const Case cases[] = {
      // Room above: the top moves up by the band, the bottom stays.
      {"room", {100, 600, 361, 769}, 96, {100, 350, 361, 769}},
      {"room144", {100, 600, 480, 850}, 144, {100, 225, 480, 850}},
      // Too near the top: grown, then moved down so its top is the monitor's.
      {"nearTop", {100, 100, 361, 269}, 96, {100, 0, 361, 419}},
      // A second monitor above the primary one.
      {"upperMonitor", {100, -900, 361, -731}, 96, {100, -1080, 361, -661}},
  };
  const TRect upper{0, -1080, kScreenW, 0};
  for (const auto& c : cases) {
    const TRect monitor = c.list.top < 0 ? upper : kPrimary;
    EXPECT_EQ(EditModeBounds(c.list, monitor, c.dpi), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace dorvane
