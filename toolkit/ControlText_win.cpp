/*
 * Measures text in a window's current font and offers a control's hint to the translation layer as
 * a pair of read and write functions.
 */
#include "toolkit/ControlText_win.h"

namespace dorvane {

SIZE TextSize(HWND hwnd, const std::wstring& text) {
  HDC dc = ::GetDC(hwnd);
  if (!dc) return SIZE{};
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  const bool ok = ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return ok ? size : SIZE{};
}

int TextWidth(HWND hwnd, const std::wstring& text) { return TextSize(hwnd, text).cx; }

namespace {

// Both functions hold the control by reference, so the property must not be used after the control
// is gone.
TextProperty HintProperty(TControl& control) {
  return {L"Hint", [&control] { return control.Hint(); }, [&control](const std::wstring& t) { control.SetHint(t); }};
}

}  // namespace

void AppendHint(std::vector<TextProperty>& texts, TControl& control) {
  if (!control.Hint().empty()) texts.push_back(HintProperty(control));
}

}  // namespace dorvane
