/*
 * Wraps the native list box, static, edit and button windows as toolkit controls. Messages arrive
 * by two ways: Reflect takes what the parent received for a control (commands, measuring,
 * drawing), and OwnMessage, used by the list, sees the list's own input before its window class
 * does. Both turn messages into calls of optional callbacks, so each callback is tested before
 * use. The list adds an off-screen row buffer and a mouse drag whose state is shared through one
 * global pointer. Captions and colours are kept in the objects and can be set before the window
 * exists.
 */
#include "toolkit/Controls_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Geometry.h"
#include "platform/IcoFile.h"
#include "platform/Shell_win.h"
#include "toolkit/Menu_win.h"

namespace dorvane {

namespace {

// The width of text in the font a window shows, or 0.
int TextWidth(HWND hwnd, const std::wstring& text) {
  // The width is that of the font last sent with WM_SETFONT, so a layout that depends on it must
  // run after the font is set. If the window was given no font, SelectObject fails and the DC's
  // own font is measured.
  HDC dc = ::GetDC(hwnd);
  if (!dc) return 0;
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  const bool ok = ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return ok ? size.cx : 0;
}

// The functions refer to the control rather than copy its hint, so they read the current text and
// must not be called once the control is gone.
TextProperty HintProperty(TControl& control) {
  return {L"Hint", [&control] { return control.Hint(); }, [&control](const std::wstring& t) { control.SetHint(t); }};
}

// A control without a hint adds nothing, so there is no empty text to translate.
void AppendHint(std::vector<TextProperty>& texts, TControl& control) {
  if (!control.Hint().empty()) texts.push_back(HintProperty(control));
}

// The list whose drag is in progress, or null. BeginDrag sets it; CancelDrag and the destructor
// clear it, so it never points to a destroyed list.
TListBox* g_activeDrag = nullptr;

}  // namespace

TShiftState CurrentShiftState() {
  // GetKeyState sets the high bit of a signed short for a key that is down, hence the test for a
  // negative value. The state is that of the last message taken from the queue, not of the
  // hardware at this instant.
  return {::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_MENU) < 0};
}

// ---- TListBox ----

TListBox::TListBox(std::wstring name) : TControl(std::move(name), {}, akLeft | akTop | akRight) {}

// The members go after this body has run, so the buffer DC has to let go of the font and the
// bitmap here.
TListBox::~TListBox() {
  if (g_activeDrag == this) g_activeDrag = nullptr;
  ReleaseBufferFont();
  // The bitmap is deleted below, and must not be selected into a DC then.
  if (bufferDc_ && bufferFirstBitmap_) ::SelectObject(bufferDc_.get(), bufferFirstBitmap_);
}

// Returns a DC with a bitmap of at least w x h, or null when either cannot be made, in which case
// DrawBuffered draws straight to the window. The bitmap only grows: after rows of 300 x 20 and 200
// x 40 it is 300 x 40, so rows of mixed heights do not make a new one each time.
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
  // Only the first replaced object is the DC's original bitmap; later ones are buffers of our own.
  // The destructor selects the original again.
  if (!bufferFirstBitmap_) bufferFirstBitmap_ = previous;
  // The new bitmap is already selected, so the one released by this assignment is no longer in use
  // by the DC.
  bufferBitmap_ = std::move(bitmap);
  bufferWidth_ = bw;
  bufferHeight_ = bh;
  return bufferDc_.get();
}

// Puts a stock font in the buffer DC so that the list's font can be deleted, which GDI does not do
// while a DC holds it. Clearing bufferFont_ makes the next row select its font afresh, even if a
// new font has the same handle value.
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
  // LBS_HASSTRINGS makes the list keep its own copy of each text, which Text reads back.
  // LBS_OWNERDRAWVARIABLE makes it ask the parent for each row's height and drawing, which arrive
  // in Reflect.
  if (CreateNative(parent, L"LISTBOX",
                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY |
                       LBS_NOINTEGRALHEIGHT,
                   0, L"", id, &at))
    laidOut_ = size;
}

// Keeps the wanted height of the whole list; what the window really gets is decided by
// ShownHeight. Layout ignores its first two arguments here, so 0 and an empty size will do.
void TListBox::SetHeight(int pixels) {
  height_ = pixels;
  if (!Handle()) return;  // laid out when it is made
  RECT parent{};
  ::GetClientRect(::GetParent(Handle()), &parent);
  Layout(0, {}, parent.right - parent.left, parent.bottom - parent.top);
}

// Only stores the value; it takes effect at the next Layout or SetHeight, and only once the list
// is cut.
void TListBox::SetSpaceBelow(int pixels) { spaceBelow_ = std::max(0, pixels); }

// There is no way back: from the first call on, the height is limited to the parent's client area.
// Setting the same height again applies the limit at once.
void TListBox::CutToWindow() {
  if (cut_) return;
  cut_ = true;
  SetHeight(height_);
}

int TListBox::ShownHeight(int clientHeight) const noexcept {
  // A window still to be sized (no client height yet) takes the list whole.
  if (!cut_ || clientHeight <= spaceBelow_) return height_;
  // With a height of 900, a client height of 600 and 40 kept below, the list gets 560; with a
  // height of 300 it keeps 300.
  return std::min(height_, clientHeight - spaceBelow_);
}

void TListBox::Layout(int, TDesignClient, int clientWidth, int clientHeight) {
  if (!Handle()) return;
  // Only this places the list; the same size again would be a round trip to
  // the window system for nothing.
  const SIZE size{clientWidth, ShownHeight(clientHeight)};
  if (size.cx == laidOut_.cx && size.cy == laidOut_.cy) return;
  ::SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Has to match the window's real size, or the test above would skip a move that is needed.
  laidOut_ = size;
}

void TListBox::Clear() { ::SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }

void TListBox::Add(const std::wstring& text) {
  ::SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Redrawing is switched off before the rows are cleared, so the empty list is never shown.
// AppendItems switches it on again and repaints, so it has to follow on every path.
void TListBox::SetItems(const std::vector<std::wstring>& texts) {
  HWND h = Handle();
  if (!h) return;
  ::SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(h, LB_RESETCONTENT, 0, 0);
  AppendItems(texts);
}

void TListBox::AppendItems(const std::vector<std::wstring>& texts) {
  HWND h = Handle();
  if (!h) return;
  ::SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  // The storage hint is in bytes and counts each terminator: "abc" takes (3 + 1) * 2 = 8.
  // Reserving it once spares the list repeated growth while rows are added.
  std::size_t chars = 0;
  for (const auto& text : texts) chars += (text.size() + 1) * sizeof(wchar_t);
  ::SendMessageW(h, LB_INITSTORAGE, static_cast<WPARAM>(texts.size()), static_cast<LPARAM>(chars));
  // Each added row makes the list send WM_MEASUREITEM, so OnMeasureItem must already be able to
  // answer for the new indexes when this runs.
  for (const auto& text : texts) ::SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(h, nullptr, TRUE);
}

int TListBox::Count() const {
  const LRESULT n = ::SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
  return n == LB_ERR ? 0 : static_cast<int>(n);
}

// Gives an empty string for an index the list does not have.
std::wstring TListBox::Text(int index) const {
  const LRESULT len = ::SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len == LB_ERR) return {};
  // LB_GETTEXT writes a terminator that LB_GETTEXTLEN does not count, hence one character more;
  // the string is then cut to the length really copied.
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

// LB_SETCURSEL scrolls the row into view and repaints, so it is not sent for the row already
// selected. It sends no LBN_SELCHANGE, so OnSelectionChange does not run for changes made here. An
// index of -1 clears the selection.
void TListBox::SetSelected(int index) {
  if (Selected() != index) ::SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int TListBox::TopIndex() const { return static_cast<int>(::SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)); }

void TListBox::SetTopIndex(int index) { ::SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(index), 0); }

RECT TListBox::RowRect(int index) const {
  RECT r{};
  ::SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

// Returns the row under a point in client coordinates, or Count() when there is none, so callers
// must compare the result with Count() before using it as an index. The search starts at the first
// shown row, as the ones above it are scrolled out.
int TListBox::RowAt(int x, int y) const {
  const int count = Count();
  const POINT p{x, y};
  const LRESULT top = ::SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
  for (int i = top == LB_ERR ? 0 : static_cast<int>(top); i < count; ++i) {
    const RECT r = RowRect(i);
    if (::PtInRect(&r, p)) return i;
    // Rows run downwards, so once one starts below the point no later one can hold it.
    if (r.top > y) break;
  }
  return count;
}

void TListBox::SetBackgroundColor(std::optional<COLORREF> color) {
  background_ = color;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

TListBox* TListBox::ActiveDrag() noexcept { return g_activeDrag; }

// Starts a drag from a press on a row and captures the mouse, so that moves and the release arrive
// even outside the list. The cursor says no until the first move has asked OnDragOver.
void TListBox::BeginDrag() {
  if (dragging_) return;
  dragging_ = true;
  // The press has become a drag: without this, a drag given up with Escape would still end in a
  // click when the button is let go.
  pressed_ = false;
  g_activeDrag = this;
  ::SetCapture(Handle());
  ::SetCursor(::LoadCursorW(nullptr, IDC_NO));
}

void TListBox::CancelDrag() {
  if (!dragging_) return;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at once
  // and its handler calls this method again; the second call then returns at the test above.
  dragging_ = false;
  if (g_activeDrag == this) g_activeDrag = nullptr;
  if (::GetCapture() == Handle()) ::ReleaseCapture();
}

// Takes the release point in client coordinates. OnDragOver is asked once more there, and
// OnDragDrop runs only if it accepts; with drop false this is a plain cancel.
void TListBox::FinishDrag(int x, int y, bool drop) {
  // Ends the drag before the drop runs: the drop rebuilds the rows.
  CancelDrag();
  if (drop && OnDragOver && OnDragOver(this, x, y) && OnDragDrop) OnDragDrop(this, x, y);
}

// Draws one row through OnDrawItem, by way of the shared buffer. The callback gets the row's
// rectangle in the list's own coordinates in both cases: the buffer's origin is shifted, so a row
// with its top at 60 lands at 0 in the bitmap. The origin must be put back before the copy, which
// reads from 0, 0.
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
  // The buffer remembers which font it holds, so a run of rows in one font selects it just once.
  // WM_SETFONT clears that memory through ReleaseBufferFont.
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
  // The callback must leave the origin as it found it, and can rely only on the state set above;
  // pens or brushes it selects stay in the shared DC for later rows unless it restores them.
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

// Handles what the list sends to its parent. Measuring happens when a row is added, drawing
// whenever one changes or comes into view.
bool TListBox::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // The callback changes this value in place, so a row it leaves alone keeps the default
      // height.
      int height = itemHeight_;
      if (OnMeasureItem) OnMeasureItem(static_cast<int>(mis->itemID), height);
      mis->itemHeight = static_cast<UINT>(height);
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // An item of -1 means an empty list that has the focus: there is no row to draw.
      if (dis->itemID != static_cast<UINT>(-1)) DrawBuffered(*dis);
      result = TRUE;
      return true;
    }
    case WM_COMMAND:
      // Selection changes that reach here come from the keyboard, which only
      // moves the selection: Enter or Space opens a row, never a move.
      if (HIWORD(wp) == LBN_SELCHANGE && OnSelectionChange) OnSelectionChange();
      result = 0;
      return true;
  }
  return false;
}

// Returning true keeps a message from the native list; false lets the list handle it as well.
// Mouse presses, moves and releases are kept back, so selecting and clicking follow the rules here
// and not the list's own tracking.
bool TListBox::OwnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_SETFONT:
      // The old font is deleted once every control has the new one.
      ReleaseBufferFont();
      return false;
    case WM_MOUSEACTIVATE: {
      const UINT button = HIWORD(lp);
      if (button != WM_LBUTTONDOWN && button != WM_RBUTTONDOWN && button != WM_MBUTTONDOWN) return false;
      // This message carries no position, so it is taken from the message time in screen
      // coordinates. The signed macros matter, as a monitor left of or above the main one has
      // negative coordinates.
      POINT p{GET_X_LPARAM(::GetMessagePos()), GET_Y_LPARAM(::GetMessagePos())};
      ::ScreenToClient(Handle(), &p);
      if (OnMouseActivate && OnMouseActivate(button == WM_LBUTTONDOWN, CurrentShiftState(), p.x, p.y)) {
        // The window is not activated and the press itself is dropped, so no WM_LBUTTONDOWN
        // follows for a press the callback has taken.
        result = MA_NOACTIVATEANDEAT;
        return true;
      }
      return false;
    }
    case WM_LBUTTONDOWN: {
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
      if (row < Count()) {
        SetSelected(row);
        // Only a press on a row arms the click; a press below the last one just takes the focus.
        // OnClick runs on release, which leaves time for BeginDrag to turn the press into a drag.
        pressed_ = true;
      }
      result = 0;
      return true;
    }
    case WM_LBUTTONDBLCLK:
      // With quick clicks Windows sends this in place of the second press, so it is treated as a
      // press; otherwise every second click would be lost.
      return OwnMessage(WM_LBUTTONDOWN, wp, lp, result);
    case WM_LBUTTONUP: {
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      if (dragging_) {
        FinishDrag(x, y, true);
      } else if (pressed_) {
        // Cleared before the callback, which may rebuild the rows or start something that handles
        // further messages.
        pressed_ = false;
        if (OnClick) OnClick();
      }
      result = 0;
      return true;
    }
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      if (dragging_) {
        const bool accept = OnDragOver && OnDragOver(this, x, y);
        ::SetCursor(::LoadCursorW(nullptr, accept ? IDC_ARROW : IDC_NO));
      } else if (OnMouseMove) {
        OnMouseMove(x, y);
      }
      result = 0;
      return true;
    }
    case WM_CAPTURECHANGED:
      // Another window has taken the mouse, so the release would never arrive here. A notice that
      // names this very window is no loss and is ignored.
      if (dragging_ && reinterpret_cast<HWND>(lp) != Handle()) CancelDrag();
      return false;
    case WM_KEYDOWN:
      if (dragging_ && wp == VK_ESCAPE) {
        CancelDrag();
        result = 0;
        return true;
      }
      // During a drag the remaining keys go to the native list and do not open a row or reach
      // OnKeyEscape.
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
    case WM_CHAR:
      // The list's own search would look at the rows' texts, where a
      // separator's name reads like a title; the rows' owner decides. Space
      // opens the row (above) and is no search.
      if (dragging_ || !OnKeyChar) return false;
      // Control characters such as Tab or Backspace, and the space, are swallowed without a call.
      if (wp > L' ') OnKeyChar(static_cast<wchar_t>(wp));
      result = 0;
      return true;
    case WM_SETCURSOR:
      if (cursor_ && LOWORD(lp) == HTCLIENT && !dragging_) {
        ::SetCursor(cursor_);
        result = TRUE;
        return true;
      }
      return false;
    case WM_CONTEXTMENU:
      if (PopupMenu) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // Both coordinates are -1 when the menu was asked for from the keyboard. It then opens at
        // the lower left corner of the selected row, or of row 0 when none is selected.
        if (p.x == -1 && p.y == -1) {
          const RECT r = RowRect(Selected() < 0 ? 0 : Selected());
          p = {r.left, r.bottom};
          ::ClientToScreen(Handle(), &p);
        }
        PopupMenu->Popup(p.x, p.y);
        result = 0;
        return true;
      }
      return false;
    case WM_ERASEBKGND: {
      // Only the strip below the last row needs the background.
      RECT client{};
      ::GetClientRect(Handle(), &client);
      const int count = Count();
      // Rows paint over their whole area, and erasing beneath them first would flicker. If the
      // last row ends at 180 in a client area of 200, only 180 to 200 is filled; if it ends lower,
      // nothing is.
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
    case WM_PAINT: {
      // The native painting sends the WM_DRAWITEM of each row before it returns, so OnPainted runs
      // when the rows are on the screen.
      result = CallDefault(msg, wp, lp);
      if (OnPainted) OnPainted();
      return true;
    }
  }
  return false;
}

// ---- TLabel ----

TLabel::TLabel(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring caption)
    : TControl(std::move(name), bounds, anchors), caption_(std::move(caption)) {}

// SS_NOPREFIX shows an ampersand in a caption as it is instead of underlining the next letter.
void TLabel::CreateIn(HWND parent, int id) { CreateNative(parent, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, caption_, id); }

void TLabel::Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) {
  if (!Handle()) return;
  const RECT r = ComputeRect(dpi, designClient, clientWidth, clientHeight);
  // The label is never narrower than designed, but grows with its text: designed 80 wide with a
  // text of 100 at 96 DPI, it becomes 102.
  const int width = std::max<int>(r.right - r.left, TextWidth(Handle(), caption_) + ScaleDesign(2, dpi));
  ::SetWindowPos(Handle(), nullptr, r.left, r.top, width, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Does not resize the label; a longer caption gets its room at the next Layout.
void TLabel::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  if (Handle()) ::SetWindowTextW(Handle(), caption_.c_str());
}

std::vector<TextProperty> TLabel::TranslatableTexts() {
  std::vector<TextProperty> texts{
      {L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
  AppendHint(texts, *this);
  return texts;
}

// ---- TLabeledEdit ----

TLabeledEdit::TLabeledEdit(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring labelCaption,
                           int labelWidth)
    : TControl(std::move(name), bounds, anchors), labelCaption_(std::move(labelCaption)), labelWidth_(labelWidth) {}

// The label is made just before the field, so it comes first in the order from which screen
// readers take a field's name. Both start hidden, and the label has no size until Layout.
void TLabeledEdit::CreateIn(HWND parent, int id) {
  label_.reset(::CreateWindowExW(0, L"STATIC", labelCaption_.c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                 parent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  CreateNative(parent, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L"", id);
}

// Places the field by its anchors and the label above it. At 96 DPI a field with its top at 40 has
// its label from 24 to 37.
void TLabeledEdit::Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) {
  TControl::Layout(dpi, designClient, clientWidth, clientHeight);
  if (!Handle() || !label_) return;
  const RECT r = ComputeRect(dpi, designClient, clientWidth, clientHeight);
  // The label sits above the field: its height plus a 3-pixel gap.
  const int labelHeight = ScaleDesign(13, dpi), gap = ScaleDesign(3, dpi);
  // The designed width fits the designed font; a wider system font or a longer
  // translation must not cut the label, so it grows up to the field's width.
  const int width =
      std::max(ScaleDesign(labelWidth_, dpi), std::min<int>(TextWidth(label_.get(), labelCaption_) + ScaleDesign(2, dpi),
                                                      r.right - r.left));
  ::SetWindowPos(label_.get(), nullptr, r.left, r.top - labelHeight - gap, width, labelHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabeledEdit::SetFont(HFONT font) {
  TControl::SetFont(font);
  if (label_) ::SendMessageW(label_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TLabeledEdit::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (label_) ::ShowWindow(label_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

std::wstring TLabeledEdit::Text() const { return Handle() ? WindowText(Handle()) : std::wstring(); }

void TLabeledEdit::SetText(const std::wstring& text) {
  if (Handle()) ::SetWindowTextW(Handle(), text.c_str());
}

// Equal start and end select nothing and only place the caret: for "abc" both are 3.
void TLabeledEdit::SetCaretToEnd() {
  if (!Handle()) return;
  const int length = ::GetWindowTextLengthW(Handle());
  ::SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
}

void TLabeledEdit::SetLabelCaption(const std::wstring& caption) {
  labelCaption_ = caption;
  if (label_) ::SetWindowTextW(label_.get(), caption.c_str());
}

std::vector<TextProperty> TLabeledEdit::TranslatableTexts() {
  std::vector<TextProperty> texts{{L"LabelCaption", [this] { return labelCaption_; },
                                   [this](const std::wstring& t) { SetLabelCaption(t); }}};
  AppendHint(texts, *this);
  return texts;
}

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(std::wstring name, TDesignBounds bounds, unsigned anchors, std::wstring caption)
    : TControl(std::move(name), bounds, anchors), caption_(std::move(caption)) {}

// Without WS_TABSTOP the Tab key passes this button by.
void TSpeedButton::CreateIn(HWND parent, int id) {
  CreateNative(parent, L"BUTTON", BS_PUSHBUTTON, 0, caption_, id);
}

void TSpeedButton::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  if (Handle()) ::SetWindowTextW(Handle(), caption_.c_str());
}

bool TSpeedButton::Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    if (OnClick) OnClick();
    result = 0;
    return true;
  }
  return false;
}

std::vector<TextProperty> TSpeedButton::TranslatableTexts() {
  std::vector<TextProperty> texts{
      {L"Caption", [this] { return caption_; }, [this](const std::wstring& t) { SetCaption(t); }}};
  AppendHint(texts, *this);
  return texts;
}

// ---- TBitBtn ----

TBitBtn::TBitBtn(std::wstring name, TDesignBounds bounds, unsigned anchors, TGlyph glyph)
    : TControl(std::move(name), bounds, anchors), glyph_(glyph) {}

// An action set before the window existed could not disable it then, so its state is applied now.
void TBitBtn::CreateIn(HWND parent, int id) {
  CreateNative(parent, L"BUTTON", WS_TABSTOP | BS_OWNERDRAW, 0, L"", id);
  if (action_) SetEnabled(action_->Enabled());
}

void TBitBtn::SetAction(TAction* action) {
  action_ = action;
  // Ends the former action's hold on the button. The new callback captures this button, so its
  // subscription must not outlive it.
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
  const int left = (r.left + r.right - size) / 2 + offset, top = (r.top + r.bottom - size) / 2 + offset;
  // Maps the 18 x 18 design grid to pixels. At 144 DPI the size is 27, so 4 becomes 6 and 14
  // becomes 21, counted from the glyph's corner.
  auto at = [&](int x18, int y18) { return POINT{left + ::MulDiv(x18, size, 18), top + ::MulDiv(y18, size, 18)}; };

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
    // The order matters: the grey goes over the highlight and leaves only its lower right edge to
    // be seen.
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

// ---- TImage ----

TImage::TImage(std::wstring name, TDesignBounds bounds, unsigned anchors) : TControl(std::move(name), bounds, anchors) {}

// SS_NOTIFY is what makes a static control report clicks; SS_OWNERDRAW sends its painting to
// Reflect.
void TImage::CreateIn(HWND parent, int id) { CreateNative(parent, L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0, L"", id); }

// Every change of bytes_ has to end here: Draw reuses the finished icon as long as the box keeps
// its size, and would go on showing the old picture.
void TImage::Changed() {
  drawn_.reset();
  drawnBox_ = {};
  drawnImageWidth_ = 0;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::Clear() {
  bytes_.clear();
  Changed();
}

// Keeps the bytes only if an image can be picked from them. Otherwise the former picture goes too,
// the control shows its background, and the result is false.
bool TImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
  if (!PickIcoEntry(ParseIco(bytes), 1)) bytes.clear();
  bytes_ = std::move(bytes);
  Changed();
  return !bytes_.empty();
}

bool TImage::LoadFromFile(const std::wstring& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) {
    Clear();
    return false;
  }
  return LoadFromBytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

// The icon is turned into file bytes, so that every source is drawn and scaled by the same code. A
// null icon clears the picture.
bool TImage::SetIconHandle(UniqueIcon icon) {
  return LoadFromBytes(icon ? IcoFromIcon(icon.get()) : std::vector<std::uint8_t>{});
}

// The bytes win when there are any; the icon is used only without them.
void TImage::SetIcon(UniqueIcon icon, std::vector<std::uint8_t> bytes) {
  if (!bytes.empty())
    LoadFromBytes(std::move(bytes));
  else
    SetIconHandle(std::move(icon));
}

void TImage::SetBackgroundColor(std::optional<COLORREF> color) {
  background_ = color;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::Draw(HDC dc, const RECT& box) {
  if (background_) {
    ::SetDCBrushColor(dc, *background_);
    ::FillRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  } else {
    ::FillRect(dc, &box, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  if (bytes_.empty() || bw <= 0 || bh <= 0) return;
  const auto ico = ParseIco(bytes_);
  // The shorter side of the box sets the size asked for, as a square image can be no larger than
  // that.
  const auto image = PickIcoEntry(ico, std::min(bw, bh));
  if (!image) return;
  // Scaled to fit, proportions kept, centred.
  int w = bw, h = ::MulDiv(image->height, bw, image->width);
  if (h > bh) {
    h = bh;
    w = std::max(1, ::MulDiv(image->width, bh, image->height));
  }
  h = std::max(1, h);
  if (!drawn_ || drawnBox_.cx != bw || drawnBox_.cy != bh) {
    // The system scales the image while it makes the icon, which draws
    // better than stretching a finished one.
    auto* data = const_cast<PBYTE>(bytes_.data() + image->offset);
    drawn_.reset(::CreateIconFromResourceEx(data, static_cast<DWORD>(image->size), TRUE, 0x00030000, w, h,
                                            LR_DEFAULTCOLOR));
    drawnBox_ = {bw, bh};
  }
  if (!drawn_) return;
  ::DrawIconEx(dc, box.left + (bw - w) / 2, box.top + (bh - h) / 2, drawn_.get(), w, h, 0, nullptr, DI_NORMAL);
  // Records the width of the stored image that was used, not the width on the screen; Changed sets
  // it back to 0.
  drawnImageWidth_ = image->width;
}

bool TImage::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED) {
    if (OnClick) OnClick();
    result = 0;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    Draw(dis.hDC, dis.rcItem);
    result = TRUE;
    return true;
  }
  return false;
}

std::vector<TextProperty> TImage::TranslatableTexts() {
  std::vector<TextProperty> texts;
  AppendHint(texts, *this);
  return texts;
}

}  // namespace dorvane
