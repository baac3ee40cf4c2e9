#include "ui/ListPainter_win.h"

#include <vssym32.h>

#include <algorithm>

#include "model/Placement.h"
#include "toolkit/Theme_win.h"

namespace dorvane {

namespace {
TRect ToTRect(const RECT& r) { return TRect{r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const TRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
}  // namespace

HTHEME TListPainter::StartPanelTheme(HWND list) {
  if (!themeTried_) {
    themeTried_ = true;
    theme_ = theme::IsThemeActive() ? theme::OpenThemeData(list, L"StartPanel") : nullptr;
    // A theme without the start panel's program list draws nothing useful.
    if (theme_ && !theme::IsThemePartDefined(theme_, SPP_PROGLIST, 0) &&
        !theme::IsThemePartDefined(theme_, SPP_MOREPROGRAMSTAB, 0)) {
      theme::CloseThemeData(theme_);
      theme_ = nullptr;
    }
  }
  return theme_;
}

void TListPainter::CloseTheme() {
  if (theme_) theme::CloseThemeData(theme_);
  theme_ = nullptr;
  themeTried_ = false;
}

void TListPainter::Draw(const TDrawItemArgs& a, TLauncherModel& model, TAppearance& appearance, int dpi, HWND list) {
  const TRow* row = model.Row(a.index);
  if (!row) return;
  using R = TColorRole;
  HDC dc = a.dc;
  RECT rect = a.rect;
  ::FillRect(dc, &rect, appearance.Brush(a.selected ? R::Selection : R::Background));

  const bool separator = row->kind == TRowKind::Separator;
  // The start panel's look belongs to the light mode; dark and high contrast
  // draw from the palette alone.
  HTHEME theme = appearance.ThemedDrawing() ? StartPanelTheme(list) : nullptr;
  int part = 0, state = 0;
  if (theme) {
    if (separator) {
      part = SPP_PROGLISTSEPARATOR;
    } else if (a.selected || a.hot) {
      part = SPP_MOREPROGRAMSTAB;
      state = SPMPT_HOT;
    } else {
      part = SPP_PROGLIST;
    }
    // A part the theme lacks falls back to the plain look for this row.
    if (!theme::IsThemePartDefined(theme, part, 0)) theme = nullptr;
  }
  if (theme) {
    theme::DrawThemeBackground(theme, dc, part, state, &rect, nullptr);
  } else if (separator) {
    // A thin divider across the row, inset like the text: etched in the
    // system's light look, a line of the palette's colour otherwise.
    const int inset = ScaleDesign(design::IconLeft, dpi);
    const int middle = (rect.top + rect.bottom) / 2;
    if (appearance.ThemedDrawing()) {
      RECT line{rect.left + inset, middle - 1, rect.right - inset, middle + 1};
      ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    } else {
      RECT line{rect.left + inset, middle - 1, rect.right - inset, middle - 1 + std::max(1, ScaleDesign(1, dpi))};
      ::FillRect(dc, &line, appearance.Brush(R::Separator));
    }
  }
  if (separator) return;

  const int iconSize = ScaleDesign(design::IconSize, dpi);
  if (const auto& bytes = model.IconAt(a.index); !bytes.empty()) {
    icons_.Draw(dc, rect.left + ScaleDesign(design::IconLeft, dpi), rect.top + ScaleDesign(design::IconTop, dpi),
                bytes, iconSize);
  }
  const std::wstring& title = row->title;
  // Centred on the icon's band; a title longer than the row ends in an
  // ellipsis, and the whole of it shows as the row's tooltip.
  RECT titleRect = ToRect(TitleBounds(ToTRect(rect), dpi));
  constexpr UINT kTitleFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

  // The DC holds the list's font, which is the form's: the list chooses it
  // once for all rows.
  ::SetBkMode(dc, TRANSPARENT);
  const COLORREF plainText = appearance.Color(a.selected ? R::SelectedText : R::Text);
  ::SetTextColor(dc, plainText);
  if (theme) {
    // The element's own text colour, where the theme has one; the plain colour otherwise.
    COLORREF themed = plainText;
    if (SUCCEEDED(theme::GetThemeColor(theme, part, state, TMT_TEXTCOLOR, &themed))) ::SetTextColor(dc, themed);
    DTTOPTS options{};
    options.dwSize = sizeof(options);
    options.dwFlags = DTT_TEXTCOLOR;
    options.crText = themed;
    theme::DrawThemeTextEx(theme, dc, part, state, title.c_str(), -1, kTitleFormat, &titleRect, &options);
  } else {
    ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect, kTitleFormat);
  }
}

bool TListPainter::TitleIsCut(const TLauncherModel& model, int index, const TListBox& list, HFONT font, int dpi) {
  const TRow* row = model.Row(index);
  if (!row || row->kind == TRowKind::Separator || !list.Handle()) return false;
  const TRect bounds = TitleBounds(ToTRect(list.RowRect(index)), dpi);
  HDC dc = ::GetDC(list.Handle());
  if (!dc) return false;
  const HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  const bool measured =
      ::GetTextExtentPoint32W(dc, row->title.c_str(), static_cast<int>(row->title.size()), &size) != FALSE;
  ::SelectObject(dc, old);
  ::ReleaseDC(list.Handle(), dc);
  return measured && !TitleFits(size.cx, bounds);
}

}  // namespace dorvane
