/*
 * Draws and drives a push button that holds a check or a cross and runs an action. The parent
 * hands the button's WM_COMMAND and WM_DRAWITEM to Reflect, which leads to Click or to Draw. The
 * action's enabled state comes back through a subscription and is set on the native window, whose
 * disabled state then picks the glyph's colours at the next drawing.
 */
#include "toolkit/BitBtn_win.h"

#include <algorithm>

#include "platform/Geometry.h"
#include "toolkit/ControlText_win.h"

namespace dorvane {

TBitBtn::TBitBtn(std::wstring name, TDesignBounds bounds, unsigned anchors, TGlyph glyph)
    : TControl(std::move(name), bounds, anchors), glyph_(glyph) {}

// SetEnabled does nothing before there is a window, so an action set earlier gets its state
// applied here.
void TBitBtn::CreateIn(HWND parent, int id) {
  CreateNative(parent, L"BUTTON", WS_TABSTOP | BS_OWNERDRAW, 0, L"", id);
  if (action_) SetEnabled(action_->Enabled());
}

void TBitBtn::SetAction(TAction* action) {
  action_ = action;
  // The former action must stop driving this button before the new one starts.
  subscription_.Reset();
  if (action_) subscription_ = action_->Subscribe([this](const TAction& a) { SetEnabled(a.Enabled()); });
}

void TBitBtn::Click() {
  if (action_) (void)action_->Execute();
}

void TBitBtn::SetColors(std::optional<TButtonColors> colors) {
  colors_ = colors;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

bool TBitBtn::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    Click();
    result = 0;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    result = TRUE;
    return true;
  }
  return false;
}

void TBitBtn::Draw(const DRAWITEMSTRUCT& dis) {
  RECT r = dis.rcItem;
  const bool pushed = (dis.itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis.itemState & ODS_DISABLED) != 0;
  const int dpi = static_cast<int>(::GetDpiForWindow(dis.hwndItem));
  if (colors_) {
    // A flat face in the given colours; a pressed button shows a doubled border.
    ::SetDCBrushColor(dis.hDC, colors_->face);
    ::FillRect(dis.hDC, &r, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    ::SetDCBrushColor(dis.hDC, colors_->frame);
    // DC_BRUSH is one stock handle that paints in the DC's current brush colour, so the colour has
    // to be set before each use.
    HBRUSH frame = static_cast<HBRUSH>(::GetStockObject(DC_BRUSH));
    ::FrameRect(dis.hDC, &r, frame);
    if (pushed) {
      RECT inner = r;
      ::InflateRect(&inner, -1, -1);
      ::FrameRect(dis.hDC, &inner, frame);
    }
  } else {
    ::DrawFrameControl(dis.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  }
  const int size = ScaleDesign(18, dpi);
  const int offset = pushed ? 1 : 0;
  // A 75 x 25 button at 96 DPI puts the glyph's corner at 28, 3, and at 29, 4 while pressed.
  const int left = (r.left + r.right - size) / 2 + offset, top = (r.top + r.bottom - size) / 2 + offset;
  auto at = [&](int x18, int y18) { return POINT{left + ::MulDiv(x18, size, 18), top + ::MulDiv(y18, size, 18)}; };

  // The pen is deselected before it goes out of scope, since GDI does not delete a pen still
  // selected into a DC. dx and dy shift the whole shape.
  auto stroke = [&](COLORREF colour, int dx, int dy) {
    UniqueGdiObject pen(::CreatePen(PS_SOLID, ScaleDesign(glyph_ == TGlyph::Check ? 3 : 2, dpi), colour));
    HGDIOBJ old = ::SelectObject(dis.hDC, pen.get());
    if (glyph_ == TGlyph::Check) {
      POINT pts[3] = {at(3, 9), at(7, 13), at(15, 4)};
      for (auto& p : pts) p.x += dx, p.y += dy;
      ::Polyline(dis.hDC, pts, 3);
    } else {
      POINT a[2] = {at(4, 4), at(14, 14)}, b[2] = {at(14, 4), at(4, 14)};
      for (auto* line : {a, b}) {
        line[0].x += dx, line[0].y += dy, line[1].x += dx, line[1].y += dy;
        ::Polyline(dis.hDC, line, 2);
      }
    }
    ::SelectObject(dis.hDC, old);
  };
  if (colors_) {
    // An embossed shadow would vanish on a dark face: one flat stroke.
    stroke(disabled ? colors_->disabledGlyph : colors_->glyph, 0, 0);
  } else if (disabled) {
    // The greyed image: an embossed grey shape, as disabled glyphs look.
    stroke(::GetSysColor(COLOR_BTNHIGHLIGHT), 1, 1);
    // Drawn second, so the grey covers the highlight except along the edge one pixel down and
    // right.
    stroke(::GetSysColor(COLOR_GRAYTEXT), 0, 0);
  } else {
    stroke(glyph_ == TGlyph::Check ? RGB(0, 160, 0) : RGB(220, 0, 0), 0, 0);
  }
  if ((dis.itemState & ODS_FOCUS) && !(dis.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = dis.rcItem;
    ::InflateRect(&focus, -ScaleDesign(3, dpi), -ScaleDesign(3, dpi));
    // The dotted cue inverts every other pixel (the pattern's black leaves
    // a pixel, its white inverts it), so it shows on a face of any colour.
    ::SetTextColor(dis.hDC, RGB(0, 0, 0));
    ::SetBkColor(dis.hDC, RGB(255, 255, 255));
    ::DrawFocusRect(dis.hDC, &focus);
  }
}

std::vector<TextProperty> TBitBtn::TranslatableTexts() {
  std::vector<TextProperty> texts;
  AppendHint(texts, *this);
  return texts;
}

}  // namespace dorvane
