// The launcher window's colours: the mode the system asks for, applied to the
// list, the editor's controls, the drawn buttons, the frame and the menus,
// and applied again when the user changes it while the window is open.
#include "toolkit/Appearance_win.h"
#include "ui/uMain_win.h"

namespace dorvane {

void TfrmMain::ApplyAppearance() {
  if (!HandleAllocated()) return;
  using R = TColorRole;
  const bool dark = FAppearance.Mode() == TColorMode::Dark;
  // The start panel's theme is opened again, or not, when rows are next drawn.
  FPainter.CloseTheme();
  ListBox.SetBackgroundColor(FAppearance.Color(R::Background));
  Editor.ApplyColors(FAppearance);
  SetDarkFrame(Handle(), dark);
  SetDarkMenus(dark);
  ApplyControlAppearance();
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void TfrmMain::ApplyControlAppearance() {
  const bool dark = FAppearance.Mode() == TColorMode::Dark;
  // Their colours come from the colour messages; the system's dark look
  // adds the dark scroll bars, borders and push-button faces it has.
  for (HWND control : Editor.ThemedWindows()) SetDarkControlTheme(control, dark);
  SetDarkControlTheme(Tooltip(), dark);
}

bool TfrmMain::AppearanceMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  using R = TColorRole;
  HDC dc = reinterpret_cast<HDC>(wp);
  switch (msg) {
    case WM_CTLCOLOREDIT:
      result = reinterpret_cast<LRESULT>(FAppearance.FieldColors(dc));
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Labels, and the corners around the push buttons, lie on the band.
      result = reinterpret_cast<LRESULT>(FAppearance.BandColors(dc));
      return true;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(Handle(), &client);
      ::FillRect(dc, &client, FAppearance.Brush(R::Band));
      result = TRUE;
      return true;
    }
  }
  if (IsColorSettingChange(msg, wp, lp)) {
    if (FAppearance.Refresh()) ApplyAppearance();
    // The system's own handling (child controls' colours) still runs.
    return false;
  }
  return false;
}

}  // namespace dorvane
