#include "toolkit/ListBox_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/Shell_win.h"
#include "toolkit/Application_win.h"
#include "toolkit/Menu_win.h"

namespace dorvane {

namespace {

TListBox* g_activeDrag = nullptr;

}  // namespace

TShiftState CurrentShiftState() {
  return {::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_MENU) < 0};
}

TListBox::TListBox(std::wstring name) : TControl(std::move(name), {}, akLeft | akTop | akRight) {}

TListBox::~TListBox() {
  if (g_activeDrag == this) g_activeDrag = nullptr;
  ReleaseBufferFont();
  // The bitmap is deleted below, and must not be selected into a DC then.
  if (bufferDc_ && bufferFirstBitmap_) ::SelectObject(bufferDc_.get(), bufferFirstBitmap_);
}

HDC TListBox::RowBuffer(int w, int h) {
  if (!bufferDc_) bufferDc_.reset(::CreateCompatibleDC(nullptr));
  if (!bufferDc_) return nullptr;
  if (w <= bufferWidth_ && h <= bufferHeight_) return bufferDc_.get();
  // A device-independent bitmap: drawing into it stays in this process instead
  // of going to the display for every call.
  const int bw = std::max(w, bufferWidth_), bh = std::max(h, bufferHeight_);
  void* bits = nullptr;
  UniqueGdiObject bitmap = MakeDibSection32(nullptr, bw, -bh, &bits);
  if (!bitmap) return nullptr;
  HGDIOBJ previous = ::SelectObject(bufferDc_.get(), bitmap.get());
  if (!bufferFirstBitmap_) bufferFirstBitmap_ = previous;
  bufferBitmap_ = std::move(bitmap);
  bufferWidth_ = bw;
  bufferHeight_ = bh;
  return bufferDc_.get();
}

void TListBox::ReleaseBufferFont() {
  if (!bufferDc_ || !bufferFont_) return;
  ::SelectObject(bufferDc_.get(), ::GetStockObject(SYSTEM_FONT));
  bufferFont_ = nullptr;
}

void TListBox::CreateIn(HWND parent, int id) {
  // Made where it is laid out: moving a window is a round trip to the window
  // system.
  RECT client{};
  ::GetClientRect(parent, &client);
  const SIZE size{client.right - client.left, ShownHeight(client.bottom - client.top)};
  const RECT at{0, 0, size.cx, size.cy};
  if (CreateNative(parent, L"LISTBOX",
                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY |
                       LBS_NOINTEGRALHEIGHT,
                   0, L"", id, &at))
    laidOut_ = size;
}

void TListBox::SetHeight(int pixels) {
  height_ = pixels;
  if (!Handle()) return;  // laid out when it is made
  RECT parent{};
  ::GetClientRect(::GetParent(Handle()), &parent);
  Layout(0, {}, parent.right - parent.left, parent.bottom - parent.top);
}

void TListBox::SetSpaceBelow(int pixels) { spaceBelow_ = std::max(0, pixels); }

void TListBox::CutToWindow() {
  if (cut_) return;
  cut_ = true;
  SetHeight(height_);
}

int TListBox::ShownHeight(int clientHeight) const noexcept {
  // A window still to be sized (no client height yet) takes the list whole.
  if (!cut_ || clientHeight <= spaceBelow_) return height_;
  return std::min(height_, clientHeight - spaceBelow_);
}

void TListBox::Layout(int, TDesignClient, int clientWidth, int clientHeight) {
  if (!Handle()) return;
  // Only this places the list; the same size again would be a round trip to
  // the window system for nothing.
  const SIZE size{clientWidth, ShownHeight(clientHeight)};
  if (size.cx == laidOut_.cx && size.cy == laidOut_.cy) return;
  ::SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  laidOut_ = size;
}

void TListBox::Clear() {
  rowTipRow_ = -1;
  ::SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
}

void TListBox::Add(const std::wstring& text) {
  ::SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TListBox::SetItems(const std::vector<std::wstring>& texts) {
  HWND h = Handle();
  if (!h) return;
  rowTipRow_ = -1;
  ::SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(h, LB_RESETCONTENT, 0, 0);
  AppendItems(texts);
}

void TListBox::AppendItems(const std::vector<std::wstring>& texts) {
  HWND h = Handle();
  if (!h) return;
  ::SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  std::size_t chars = 0;
  for (const auto& text : texts) chars += (text.size() + 1) * sizeof(wchar_t);
  ::SendMessageW(h, LB_INITSTORAGE, static_cast<WPARAM>(texts.size()), static_cast<LPARAM>(chars));
  for (const auto& text : texts) ::SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(h, nullptr, TRUE);
}

int TListBox::Count() const {
  const LRESULT n = ::SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
  return n == LB_ERR ? 0 : static_cast<int>(n);
}

std::wstring TListBox::Text(int index) const {
  const LRESULT len = ::SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
  const LRESULT got = ::SendMessageW(Handle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
  return text;
}

int TListBox::RowHeightAt(int index) const {
  const LRESULT h = ::SendMessageW(Handle(), LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0);
  return h == LB_ERR ? 0 : static_cast<int>(h);
}

int TListBox::Selected() const {
  const LRESULT i = ::SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
  return i == LB_ERR ? -1 : static_cast<int>(i);
}

void TListBox::SetSelected(int index) {
  if (Selected() != index) ::SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::SelectInPlace(int index) {
  if (Selected() == index) return;
  const int top = TopIndex();
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const RECT row = RowRect(index);
  if (index < 0 || (row.top >= client.top && row.bottom <= client.bottom)) {
    SetSelected(index);
    return;
  }
  // The list box scrolls a row it selects fully into view; that scroll is
  // undone before anything is drawn.
  ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  SetSelected(index);
  if (TopIndex() != top) SetTopIndex(top);
  ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(Handle(), nullptr, FALSE);
}

int TListBox::TopIndex() const { return static_cast<int>(::SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)); }

void TListBox::SetTopIndex(int index) { ::SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(index), 0); }

RECT TListBox::RowRect(int index) const {
  RECT r{};
  ::SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

int TListBox::RowAt(int x, int y) const {
  const int count = Count();
  const POINT p{x, y};
  const LRESULT top = ::SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
  for (int i = top == LB_ERR ? 0 : static_cast<int>(top); i < count; ++i) {
    const RECT r = RowRect(i);
    if (::PtInRect(&r, p)) return i;
    if (r.top > y) break;
  }
  return -1;
}

void TListBox::SetBackgroundColor(std::optional<COLORREF> color) {
  background_ = color;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

TListBox* TListBox::ActiveDrag() noexcept { return g_activeDrag; }

void TListBox::BeginDrag() {
  if (dragging_) return;
  dragging_ = true;
  pressed_ = false;
  g_activeDrag = this;
  ::SetCapture(Handle());
  ::SetCursor(::LoadCursorW(nullptr, IDC_NO));
}

void TListBox::CancelDrag() {
  if (!dragging_) return;
  dragging_ = false;
  if (g_activeDrag == this) g_activeDrag = nullptr;
  if (::GetCapture() == Handle()) ::ReleaseCapture();
}

void TListBox::FinishDrag(int x, int y, bool drop) {
  // Ends the drag before the drop runs: the drop rebuilds the rows.
  CancelDrag();
  if (drop && OnDragOver && OnDragOver(this, x, y) && OnDragDrop) OnDragDrop(this, x, y);
}

bool TListBox::IsMenuKey(WPARAM key) {
  return key == VK_APPS || (key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0 &&
                            ::GetKeyState(VK_MENU) >= 0);
}

POINT TListBox::KeyboardMenuPoint() const {
  // On the selected row, where a right-click on its icon would be; on the
  // first row in view when none is selected. A row partly out of view gives
  // a point on its part in view.
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const int row = Selected() >= 0 ? Selected() : TopIndex();
  RECT r = RowRect(row);
  if (!::IntersectRect(&r, &r, &client)) r = client;
  const int half = (r.bottom - r.top) / 2;
  POINT p{std::min(r.left + half, (r.left + r.right) / 2), r.top + half};
  ::ClientToScreen(Handle(), &p);
  return p;
}

void TListBox::TrackRowTip(int x, int y) {
  if (!OnRowTip) return;
  const int row = RowAt(x, y);
  if (row == rowTipRow_ && rowTip_) return;
  rowTipRow_ = row;
  rowTipText_ = row >= 0 ? OnRowTip(row) : std::wstring();
  // Most lists never have a title too long for them: no tooltip is made for those.
  if (rowTipText_.empty() && !rowTip_) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = Handle();
  info.uId = 1;
  info.lpszText = const_cast<wchar_t*>(rowTipText_.c_str());
  // A row with nothing to add covers no area, so the tooltip never shows on it.
  if (!rowTipText_.empty()) info.rect = RowRect(row);
  if (!rowTip_) {
    InitCommonControlsOnce();
    rowTip_.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    ::GetAncestor(Handle(), GA_ROOT), nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr));
    // No maximum width: a title is one line, however long.
    if (!rowTip_) return;
    ::SendMessageW(rowTip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    return;
  }
  // The tip of the row left goes at once; the new row's shows after the usual pause.
  ::SendMessageW(rowTip_.get(), TTM_POP, 0, 0);
  ::SendMessageW(rowTip_.get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
  ::SendMessageW(rowTip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void TListBox::DrawBuffered(const DRAWITEMSTRUCT& dis) {
  const RECT& r = dis.rcItem;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0 || !OnDrawItem) return;
  // The list is as tall as all its rows, while the window shows only what fits
  // on the screen: a row outside the clip box would be drawn for nobody.
  if (!::RectVisible(dis.hDC, &r)) return;
  HDC mem = RowBuffer(w, h);
  TDrawItemArgs args;
  args.index = static_cast<int>(dis.itemID);
  args.selected = (dis.itemState & ODS_SELECTED) != 0;
  args.focused = (dis.itemState & ODS_FOCUS) != 0;
  args.hot = (dis.itemState & ODS_HOTLIGHT) != 0;
  args.rect = r;
  if (!mem) {
    args.dc = dis.hDC;
    OnDrawItem(args);
    if (args.focused && !(dis.itemState & ODS_NOFOCUSRECT)) ::DrawFocusRect(dis.hDC, &r);
    return;
  }
  // Rows are drawn off screen and copied at once, so a redrawn row never flickers.
  // Each row starts from the same state of the shared DC. That state is set
  // here rather than saved and restored: restoring a DC chooses its font
  // again, and the font stays chosen from row to row.
  const HGDIOBJ font = ::GetCurrentObject(dis.hDC, OBJ_FONT);
  if (font != bufferFont_) {
    ::SelectObject(mem, font);
    bufferFont_ = font;
  }
  ::SetTextColor(mem, RGB(0, 0, 0));
  ::SetBkColor(mem, RGB(255, 255, 255));
  ::SetBkMode(mem, OPAQUE);
  ::SetTextAlign(mem, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  ::SetViewportOrgEx(mem, -r.left, -r.top, nullptr);
  args.dc = mem;
  OnDrawItem(args);
  // The focused row shows where the keyboard is, unless the system hides
  // focus cues until the keyboard is used.
  if (args.focused && !(dis.itemState & ODS_NOFOCUSRECT)) {
    ::SetTextColor(mem, RGB(0, 0, 0));
    ::SetBkColor(mem, RGB(255, 255, 255));
    ::DrawFocusRect(mem, &r);
  }
  ::SetViewportOrgEx(mem, 0, 0, nullptr);
  ::BitBlt(dis.hDC, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
}

bool TListBox::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      int height = itemHeight_;
      if (OnMeasureItem) OnMeasureItem(static_cast<int>(mis->itemID), height);
      mis->itemHeight = static_cast<UINT>(height);
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (dis->itemID != static_cast<UINT>(-1)) DrawBuffered(*dis);
      result = TRUE;
      return true;
    }
    case WM_COMMAND:
      // Selection changes that reach here come from the keyboard, which only
      // moves the selection: Enter or Space opens a row, never a move.
      if (HIWORD(wp) == LBN_SELCHANGE && OnSelectionChange) OnSelectionChange(keyFrom_);
      result = 0;
      return true;
  }
  return false;
}

bool TListBox::OwnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_SETFONT:
      return WmSetFont();
    case WM_MOUSEACTIVATE:
      return WmMouseActivate(lp, result);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return WmLeftButtonDown(wp, lp, result);
    case WM_LBUTTONUP:
      return WmLeftButtonUp(lp, result);
    case WM_MOUSEMOVE:
      return WmMouseMove(lp, result);
    case WM_CAPTURECHANGED:
      return WmCaptureChanged(lp);
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      return WmKeyDown(msg, wp, result);
    case WM_SYSKEYUP:
    case WM_KEYUP:
      return WmKeyUp(wp, result);
    case WM_CHAR:
      return WmChar(wp, result);
    case WM_SETCURSOR:
      return WmSetCursor(lp, result);
    case WM_RBUTTONDOWN:
      return WmRightButtonDown(lp);
    case WM_CONTEXTMENU:
      return WmContextMenu(lp, result);
    case WM_SIZE:
      return WmSize(lp);
    case WM_ERASEBKGND:
      return WmEraseBackground(wp, result);
    case WM_PAINT:
      return WmPaint(msg, wp, lp, result);
  }
  return false;
}

bool TListBox::WmSetFont() {
  // The old font is deleted once every control has the new one.
  ReleaseBufferFont();
  return false;
}

bool TListBox::WmMouseActivate(LPARAM lp, LRESULT& result) {
  const UINT button = HIWORD(lp);
  if (button != WM_LBUTTONDOWN && button != WM_RBUTTONDOWN && button != WM_MBUTTONDOWN) return false;
  POINT p{GET_X_LPARAM(::GetMessagePos()), GET_Y_LPARAM(::GetMessagePos())};
  ::ScreenToClient(Handle(), &p);
  if (OnMouseActivate && OnMouseActivate(button == WM_LBUTTONDOWN, CurrentShiftState(), p.x, p.y)) {
    result = MA_NOACTIVATEANDEAT;
    return true;
  }
  return false;
}

bool TListBox::WmLeftButtonDown(WPARAM wp, LPARAM lp, LRESULT& result) {
  // A double click is a press like any other: each press of the two is one click.
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  if (dragging_) return true;
  const TShiftState shift{(wp & MK_CONTROL) != 0, (wp & MK_SHIFT) != 0, ::GetKeyState(VK_MENU) < 0};
  // An active window gets no mouse activation, so the press asks the same question.
  if (shift.ctrl && OnMouseActivate && OnMouseActivate(true, shift, x, y)) {
    result = 0;
    return true;
  }
  const int row = RowAt(x, y);
  ::SetFocus(Handle());
  if (row >= 0) {
    SetSelected(row);
    pressed_ = true;
  }
  result = 0;
  return true;
}

bool TListBox::WmLeftButtonUp(LPARAM lp, LRESULT& result) {
  if (dragging_) {
    FinishDrag(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), true);
  } else if (pressed_) {
    pressed_ = false;
    if (OnClick) OnClick();
  }
  result = 0;
  return true;
}

bool TListBox::WmMouseMove(LPARAM lp, LRESULT& result) {
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  if (dragging_) {
    const bool accept = OnDragOver && OnDragOver(this, x, y);
    ::SetCursor(::LoadCursorW(nullptr, accept ? IDC_ARROW : IDC_NO));
  } else {
    if (OnMouseMove) OnMouseMove(x, y);
    TrackRowTip(x, y);
  }
  result = 0;
  return true;
}

bool TListBox::WmCaptureChanged(LPARAM lp) {
  if (dragging_ && reinterpret_cast<HWND>(lp) != Handle()) CancelDrag();
  return false;
}

bool TListBox::WmKeyDown(UINT msg, WPARAM wp, LRESULT& result) {
  // The keys that ask for the context menu open it here, so that it opens
  // once and on the selected row: the system's own handling differs
  // between the key going down and coming up, and between systems.
  if (PopupMenu && !dragging_ && IsMenuKey(wp)) {
    menuKeyDown_ = true;
    ::SendMessageW(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), MAKELPARAM(-1, -1));
    result = 0;
    return true;
  }
  if (msg == WM_SYSKEYDOWN) return false;
  keyFrom_ = Selected();
  if (dragging_ && wp == VK_ESCAPE) {
    CancelDrag();
    result = 0;
    return true;
  }
  if (dragging_) return false;
  if ((wp == VK_RETURN || wp == VK_SPACE) && OnKeyEnter) {
    OnKeyEnter();
    result = 0;
    return true;
  }
  if (wp == VK_ESCAPE && OnKeyEscape) {
    OnKeyEscape();
    result = 0;
    return true;
  }
  return false;
}

bool TListBox::WmKeyUp(WPARAM wp, LRESULT& result) {
  // The release of a key that opened the menu opens nothing more: no
  // second menu, no menu bar for F10.
  if (menuKeyDown_ && (wp == VK_APPS || wp == VK_F10)) {
    menuKeyDown_ = false;
    result = 0;
    return true;
  }
  return false;
}

bool TListBox::WmChar(WPARAM wp, LRESULT& result) {
  // The list's own search would look at the rows' texts, where a
  // separator's name reads like a title; the rows' owner decides. Space
  // opens the row (WmKeyDown) and is no search.
  if (dragging_ || !OnKeyChar) return false;
  if (wp > L' ') OnKeyChar(static_cast<wchar_t>(wp));
  result = 0;
  return true;
}

bool TListBox::WmSetCursor(LPARAM lp, LRESULT& result) {
  if (!cursor_ || LOWORD(lp) != HTCLIENT || dragging_) return false;
  ::SetCursor(cursor_);
  result = TRUE;
  return true;
}

bool TListBox::WmRightButtonDown(LPARAM lp) {
  // The menu that follows is about the row under the pointer, whatever
  // the rows' owner lets hovering select.
  const int row = RowAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
  if (!dragging_ && row >= 0) SetSelected(row);
  return false;
}

bool TListBox::WmContextMenu(LPARAM lp, LRESULT& result) {
  if (!PopupMenu) return false;
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (p.x == -1 && p.y == -1) p = KeyboardMenuPoint();
  PopupMenu->Popup(p.x, p.y);
  result = 0;
  return true;
}

bool TListBox::WmSize(LPARAM lp) {
  // The list box repaints only what a change of size uncovers, while each
  // row is drawn to the list's full width (a separator's line, a title and
  // its ellipsis): a row half of the old width and half of the new would
  // show. Another width repaints every row whole.
  if (LOWORD(lp) != paintedWidth_) {
    paintedWidth_ = LOWORD(lp);
    ::InvalidateRect(Handle(), nullptr, FALSE);
  }
  return false;
}

bool TListBox::WmEraseBackground(WPARAM wp, LRESULT& result) {
  // Only the strip below the last row needs the background.
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const int count = Count();
  if (count > 0) client.top = RowRect(count - 1).bottom;
  if (client.top < client.bottom) {
    HDC dc = reinterpret_cast<HDC>(wp);
    if (background_) {
      ::SetDCBrushColor(dc, *background_);
      ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    } else {
      ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    }
  }
  result = TRUE;
  return true;
}

bool TListBox::WmPaint(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = CallDefault(msg, wp, lp);
  if (OnPainted) OnPainted();
  return true;
}

}  // namespace dorvane
