#include <windows.h>
#include <shellapi.h>

#include "platform/Screen.h"

namespace dorvane {

namespace {

TRect FromRect(const RECT& r) { return TRect{r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT bounds, LPARAM list) {
  reinterpret_cast<std::vector<TRect>*>(list)->push_back(FromRect(*bounds));
  return TRUE;
}

}  // namespace

TPlacementInput ReadPlacementInput() {
  TPlacementInput in;
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);

  // cbSize must be this build's own structure size: 24 bytes on x64, where the
  // 32-bit size of 20 would make the call fail.
  CURSORINFO cursor{};
  cursor.cbSize = sizeof(cursor);
  if (::GetCursorInfo(&cursor) && cursor.flags == CURSOR_SHOWING) {
    in.cursorShowing = true;
    in.cursor = TPoint{cursor.ptScreenPos.x, cursor.ptScreenPos.y};
  }

  // The taskbar's side only matters for a cursor that is showing; asking the
  // shell for it is a round trip to another process, so skip it otherwise.
  if (tray && in.cursorShowing) {
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);  // 48 on x64, 36 in a 32-bit build
    bar.hWnd = tray;
    // Only exactly 1 counts as an answer; anything else means no rectangle.
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &bar) == 1) {
      in.taskbarKnown = true;
      in.taskbar = FromRect(bar.rc);
    }
  }

  RECT work{};
  if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) in.primaryWorkArea = FromRect(work);
  // Every monitor in one call: each question about the screens is several
  // round trips to the window system under Wine, and the window's monitor
  // and the primary screen's size are both found among them. The primary
  // monitor is the one whose top-left corner is 0,0.
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&in.monitors));
  for (const TRect& m : in.monitors) {
    if (m.left == 0 && m.top == 0) {
      in.primaryScreenWidth = m.Width();
      in.primaryScreenHeight = m.Height();
    }
  }
  if (in.primaryScreenWidth <= 0 || in.primaryScreenHeight <= 0) {
    in.primaryScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    in.primaryScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  }
  return in;
}

TRect MonitorBoundsFor(const TRect& rect) {
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  HMONITOR monitor = ::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return FromRect(info.rcMonitor);
  // No monitor information at all: fall back to the primary screen, which is
  // where the popup would open anyway.
  return TRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace dorvane
