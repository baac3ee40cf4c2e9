#pragma once
// The item list: an owner-drawn list box whose rows are texts.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles_win.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Component_win.h"

namespace dorvane {

class TPopupMenu;

struct TShiftState {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};
// The modifier keys as the keyboard state reports them now.
TShiftState CurrentShiftState();

struct TDrawItemArgs {
  HDC dc = nullptr;
  RECT rect{};
  int index = -1;
  bool selected = false;
  bool focused = false;
  bool hot = false;
};

// A list box with owner-drawn rows of variable height. Rows are texts; what
// they mean and how they look is left to the events.
class TListBox : public TControl {
 public:
  explicit TListBox(std::wstring name);
  ~TListBox() override;
  void CreateIn(HWND parent, int id) override;

  // The height a row is offered when it is measured, in pixels.
  void SetItemHeight(int pixels) noexcept { itemHeight_ = pixels; }
  // The list is aligned to the top over the full width; only its height is its
  // own: the height its rows want. Once cut to its window, it never reaches
  // into the space kept below it (for controls under the list) or past the
  // window's bottom: a window the screen cannot hold gets a shorter list that
  // scrolls.
  void SetHeight(int pixels);
  void SetSpaceBelow(int pixels);
  void CutToWindow();
  int Height() const noexcept { return height_; }
  // The height the list has in a window whose client area is clientHeight high.
  int ShownHeight(int clientHeight) const noexcept;
  void Layout(int dpi, TDesignClient designClient, int clientWidth, int clientHeight) override;
  int ItemHeight() const noexcept { return itemHeight_; }

  void Clear();
  void Add(const std::wstring& text);
  // Replaces every row at once; the list redraws once, not once per row.
  void SetItems(const std::vector<std::wstring>& texts);
  // Adds rows after the last, the list redrawn once.
  void AppendItems(const std::vector<std::wstring>& texts);
  int Count() const;
  std::wstring Text(int index) const;
  int RowHeightAt(int index) const;
  int Selected() const;
  // Selecting from code raises no click; a row out of view is scrolled to.
  void SetSelected(int index);
  // The first row in view.
  int TopIndex() const;
  void SetTopIndex(int index);
  // The row at a client point; -1 when the point is on no row.
  int RowAt(int x, int y) const;
  RECT RowRect(int index) const;

  // A drag of this list, started from code without a threshold: the mouse is
  // captured until the button is released or the drag is cancelled.
  void BeginDrag();
  void CancelDrag();
  bool Dragging() const noexcept { return dragging_; }
  static TListBox* ActiveDrag() noexcept;

  // The colour below the last row; none for the system's window colour.
  void SetBackgroundColor(std::optional<COLORREF> color);

  // Selects a row and leaves the list scrolled where it is, even when the
  // row is only partly in view: the pointer resting on a row cut off at the
  // bottom must not pull the list under it.
  void SelectInPlace(int index);

  void SetCursor(HCURSOR cursor) noexcept { cursor_ = cursor; }
  HCURSOR Cursor() const noexcept { return cursor_; }

  TPopupMenu* PopupMenu = nullptr;

  std::function<void(int index, int& height)> OnMeasureItem;
  // Draws a row into args.dc, which holds the list's font and starts each row
  // with the default colours, background mode and text alignment. Whatever
  // else the handler selects into it, it selects out again.
  std::function<void(const TDrawItemArgs&)> OnDrawItem;
  // A press and release of the left button on a row.
  std::function<void()> OnClick;
  std::function<void(int x, int y)> OnMouseMove;
  // Enter or Space pressed in the list: the keys that open a row. The
  // arrow, page and Home/End keys only move the selection and raise no event.
  std::function<void()> OnKeyEnter;
  // The keyboard moved the selection; from is the row selected before the key.
  std::function<void(int from)> OnSelectionChange;
  // Esc pressed in the list while no drag runs.
  std::function<void()> OnKeyEscape;
  // A printable character typed in the list; when set, the list's own search
  // is left out.
  std::function<void(wchar_t)> OnKeyChar;
  // A mouse button pressed on the list; true eats the press (no activation,
  // no selection, no click).
  std::function<bool(bool leftButton, TShiftState shift, int x, int y)> OnMouseActivate;
  std::function<bool(TListBox* source, int x, int y)> OnDragOver;
  std::function<void(TListBox* source, int x, int y)> OnDragDrop;
  // After the list has painted itself.
  std::function<void()> OnPainted;
  // The text a row shows as its tooltip while the pointer rests on it; empty
  // for a row that shows all it has to say.
  std::function<std::wstring(int row)> OnRowTip;
  // The tooltip of the rows, once a row has first had one to show.
  HWND RowTip() const noexcept { return rowTip_.get(); }

  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool OwnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  // The list box's own messages, one handler each; true when the message
  // was used up, with its result.
  bool WmSetFont();
  bool WmMouseActivate(LPARAM lp, LRESULT& result);
  bool WmLeftButtonDown(WPARAM wp, LPARAM lp, LRESULT& result);
  bool WmLeftButtonUp(LPARAM lp, LRESULT& result);
  bool WmMouseMove(LPARAM lp, LRESULT& result);
  bool WmCaptureChanged(LPARAM lp);
  bool WmKeyDown(UINT msg, WPARAM wp, LRESULT& result);
  bool WmKeyUp(WPARAM wp, LRESULT& result);
  bool WmChar(WPARAM wp, LRESULT& result);
  bool WmSetCursor(LPARAM lp, LRESULT& result);
  bool WmRightButtonDown(LPARAM lp);
  bool WmContextMenu(LPARAM lp, LRESULT& result);
  bool WmSize(LPARAM lp);
  bool WmEraseBackground(WPARAM wp, LRESULT& result);
  bool WmPaint(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  void FinishDrag(int x, int y, bool drop);
  // Shift+F10 or the context-menu key.
  static bool IsMenuKey(WPARAM key);
  // Where a menu asked for from the keyboard opens, on the screen.
  POINT KeyboardMenuPoint() const;
  // The rows' tooltip follows the pointer from row to row.
  void TrackRowTip(int x, int y);
  void DrawBuffered(const DRAWITEMSTRUCT& dis);
  // The off-screen image rows are drawn into, at least w x h; kept between rows.
  HDC RowBuffer(int w, int h);

  int itemHeight_ = 40;
  int height_ = 105;
  // The size last given to the window; a layout to the same size is skipped.
  SIZE laidOut_{-1, -1};
  // The client width the rows were last drawn for.
  int paintedWidth_ = -1;
  int spaceBelow_ = 0;
  bool cut_ = false;
  bool pressed_ = false;
  // The row selected when the key now being handled went down.
  int keyFrom_ = -1;
  // A key that opened the context menu is down.
  bool menuKeyDown_ = false;
  bool dragging_ = false;
  HCURSOR cursor_ = nullptr;
  std::optional<COLORREF> background_;
  UniqueMemoryDc bufferDc_;
  UniqueGdiObject bufferBitmap_;
  HGDIOBJ bufferFirstBitmap_ = nullptr;  // the one the memory DC came with
  // The font the memory DC holds between rows, or none: the list's own. It is
  // kept there because choosing a font costs more than drawing a row's title.
  HGDIOBJ bufferFont_ = nullptr;
  // Takes the list's font out of the memory DC, before that font is deleted.
  void ReleaseBufferFont();
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
  // Made when a row first has a tooltip; owned by the list's form, which the
  // system destroys it with.
  TWindowRef rowTip_;
  std::wstring rowTipText_;
  int rowTipRow_ = -1;
};

}  // namespace dorvane
