// What the list shows, read back from its pixels after the system has painted
// it: rows after the window changes size, titles too long for their row.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

// A copy of a window's client pixels as the screen shows them, 0x00RRGGBB.
class Pixels {
 public:
  explicit Pixels(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    HDC screen = ::GetDC(window);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = px[i] & 0xFFFFFFu;
    ::SelectObject(mem, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
    ::ReleaseDC(window, screen);
  }
  int Width() const { return width_; }
  std::uint32_t At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

void Paint(WindowFixture& w) {
  ::RedrawWindow(w.Form().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
}

// Resizes the window by dx as the user's drag of its edge would, and lets
// the system repaint what it thinks has changed, and only that.
void Widen(WindowFixture& w, int dx) {
  const RECT r = w.Form().BoundsRect();
  ::SetWindowPos(w.Form().Handle(), nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  Pump();
  ::UpdateWindow(w.List());
  Pump();
}

TEST(ListDrawing, ASeparatorsLineSpansTheRowAfterEveryChangeOfWidth) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "Alpha"), Separator("E2"), Entry("E3", "Beta")}));
  // Where the cursor left it, the window might reach past the screen once
  // wider, and what is off the screen has no pixels to read.
  ::SetWindowPos(w.Form().Handle(), nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  w.Form().Show();
  Paint(w);
  // The divider is inset by the icon's margin on both sides (4 px at 96 DPI).
  constexpr int kInset = 4;
  const auto expectFullLine = [&](const char* when) {
    SCOPED_TRACE(when);
    const Pixels shot(w.List());
    const RECT row = w.Form().ListBox.RowRect(1);
    ASSERT_EQ(row.right, shot.Width());
    const std::uint32_t background = shot.At(row.left + 1, row.top + 1);
    // The line's upper edge is the row's middle less one.
    const int y = (row.top + row.bottom) / 2 - 1;
    const std::uint32_t line = shot.At(row.left + kInset + 1, y);
    ASSERT_NE(line, background);
    int gaps = 0, overhang = 0;
    for (int x = row.left + kInset; x < row.right - kInset; ++x) gaps += shot.At(x, y) != line;
    for (int x = row.right - kInset; x < row.right; ++x) overhang += shot.At(x, y) != background;
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(overhang, 0);
  };
  expectFullLine("as shown");
  Widen(w, 150);
  expectFullLine("wider");
  Widen(w, -100);
  expectFullLine("narrower");
  Widen(w, 7);
  expectFullLine("a little wider");
}

// What the rows' tooltip would show now, and over which area of the list.
struct RowTipState {
  std::wstring text;
  RECT area{};
};

RowTipState ReadRowTip(HWND tip, HWND list) {
  RowTipState state;
  wchar_t buffer[1024] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = list;
  info.uId = 1;
  info.lpszText = buffer;
  ::SendMessageW(tip, TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&info));
  state.text = buffer;
  info.lpszText = nullptr;
  if (::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) state.area = info.rect;
  return state;
}

void HoverRow(WindowFixture& w, int row) {
  const POINT at = w.RowCentre(row);
  ::SendMessageW(w.List(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

const std::string kLongTitle =
    "Quarterly report of the regional offices with every appendix, draft three, for review";

TEST(ListDrawing, ATitleTooLongForItsRowIsCutAndShownWholeAsTheRowsTooltip) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "Short"), Entry("E2", kLongTitle), Separator("E3"), Entry("E4", "Mail")}));
  w.Form().Show();
  Paint(w);
  EXPECT_FALSE(w.Form().TitleIsCut(0));
  EXPECT_TRUE(w.Form().TitleIsCut(1));
  EXPECT_FALSE(w.Form().TitleIsCut(2));
  EXPECT_FALSE(w.Form().TitleIsCut(3));
  // A list whose titles all fit never makes a tooltip; resting on a short
  // title here makes none either.
  HoverRow(w, 0);
  EXPECT_EQ(w.Form().ListBox.RowTip(), nullptr);

  HoverRow(w, 1);
  HWND tip = w.Form().ListBox.RowTip();
  ASSERT_NE(tip, nullptr);
  RowTipState state = ReadRowTip(tip, w.List());
  EXPECT_EQ(state.text, FromUtf8(kLongTitle));
  const RECT row = w.Form().ListBox.RowRect(1);
  EXPECT_TRUE(::EqualRect(&state.area, &row));

  // Moving on to a row that shows all of its title leaves nothing to show.
  for (const int other : {3, 2}) {
    SCOPED_TRACE(other);
    HoverRow(w, other);
    state = ReadRowTip(tip, w.List());
    EXPECT_EQ(state.text, L"");
    EXPECT_TRUE(::IsRectEmpty(&state.area));
  }
  HoverRow(w, 1);
  EXPECT_EQ(ReadRowTip(tip, w.List()).text, FromUtf8(kLongTitle));

  // Wide enough for the whole title, the row is no longer cut.
  Widen(w, 600);
  EXPECT_FALSE(w.Form().TitleIsCut(1));
}

}  // namespace
}  // namespace dorvane::test
