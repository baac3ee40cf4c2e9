// Native stand-in for the screen services, so that the portable build links when
// something calls them. There is no taskbar or cursor to ask here: it reports a
// hidden cursor (the window would keep its position) on one 1920x1080 screen.
// The real placement input is read on Windows only.
#include "platform/Screen.h"

namespace dorvane {

namespace {
constexpr TRect kScreen{0, 0, 1920, 1080};
}

TPlacementInput ReadPlacementInput() {
  TPlacementInput in;
  in.cursorShowing = false;
  in.taskbarKnown = false;
  in.primaryWorkArea = kScreen;
  in.primaryScreenWidth = kScreen.Width();
  in.primaryScreenHeight = kScreen.Height();
  in.monitors = {kScreen};
  return in;
}

TRect MonitorBoundsFor(const TRect&) { return kScreen; }

}  // namespace dorvane
