// The list's context menu as the user sees it: the key beside the item it
// runs, and where it opens when the keyboard asks for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/Menu_win.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

struct Opening {
  POINT at{};
};

// Stands in for the user at every menu shown: notes where it opened, and
// dismisses it.
class Openings {
 public:
  Openings() {
    SetPopupChooserForTesting([this](const TPopupMenu&, int x, int y) -> UINT {
      Opening o;
      o.at = POINT{x, y};
      seen.push_back(o);
      return 0;
    });
  }
  ~Openings() { SetPopupChooserForTesting(nullptr); }
  Openings(const Openings&) = delete;
  Openings& operator=(const Openings&) = delete;
  std::vector<Opening> seen;
};

// Holds Shift down in this thread's keyboard state while it lives.
class ShiftHeld {
 public:
  ShiftHeld() {
    ::GetKeyboardState(before_);
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
    ::SetKeyboardState(keys);
  }
  ~ShiftHeld() { ::SetKeyboardState(before_); }
  ShiftHeld(const ShiftHeld&) = delete;
  ShiftHeld& operator=(const ShiftHeld&) = delete;

 private:
  BYTE before_[256] = {};
};

TEST(ContextMenu, ShowsF1BesideGettingHelpAndNoKeyBesideTheRest) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  w.Form().Show();
  Pump();
  std::vector<std::wstring> texts;
  for (const MenuItemSeen& item : OpenContextMenu(w.Form()))
    if (item.depth == 0 && !item.name.empty()) texts.push_back(item.text);
  const std::vector<std::wstring> expected = {
      L"Add new item",      L"New like this",           L"Add Separator",   L"Edit item",
      L"Open file location", L"Remove item",            L"Make new launcher", L"Change launcher icon...",
      L"Select language",   L"Getting Help\tF1"};
  EXPECT_EQ(texts, expected);
}

// Shift+F10, the context-menu key and the message either makes open the menu
// on the selected row, wherever that row is, not at the list's corner.
TEST(ContextMenu, TheKeyboardOpensItOnTheSelectedRow) {
  struct Way {
    const char* name;
    void (*press)(HWND list);
  };
  const Way ways[] = {
      {"Shift+F10",
       [](HWND list) {
         ShiftHeld shift;
         ::PostMessageW(list, WM_SYSKEYDOWN, VK_F10, 1);
         ::PostMessageW(list, WM_SYSKEYUP, VK_F10, 1 | (1u << 30) | (1u << 31));
         Pump();
       }},
      {"menu key",
       [](HWND list) {
         ::PostMessageW(list, WM_KEYDOWN, VK_APPS, 1);
         ::PostMessageW(list, WM_KEYUP, VK_APPS, 1 | (1u << 30) | (1u << 31));
         Pump();
       }},
      {"WM_CONTEXTMENU from the keyboard",
       [](HWND list) {
         ::SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("E1", "A"), Entry("E2", "B"), Separator("E3"), Entry("E4", "C"), Entry("E5", "D")}));
    w.Form().Show();
    Pump();
    ::SetFocus(w.List());
    for (const int selected : {3, 0, 4}) {
      SCOPED_TRACE(selected);
      w.Form().ListBox.SetSelected(selected);
      Openings openings;
      way.press(w.List());
      ASSERT_EQ(openings.seen.size(), 1u);
      RECT row = w.Form().ListBox.RowRect(selected);
      ::MapWindowPoints(w.List(), nullptr, reinterpret_cast<POINT*>(&row), 2);
      const POINT at = openings.seen[0].at;
      EXPECT_TRUE(::PtInRect(&row, at)) << at.x << "," << at.y << " not in " << row.left << "," << row.top << "-"
                                        << row.right << "," << row.bottom;
      // Beside the row's title, not on the list's left edge.
      EXPECT_GT(at.x, row.left);
    }
  }
}

}  // namespace
}  // namespace dorvane::test
