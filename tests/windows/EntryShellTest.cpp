// What the launcher window asks of the shell for one entry besides opening
// it: running it as administrator (Ctrl+Shift with Enter or a click), and
// showing its file in its folder from the context menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Menu_win.h"
#include "ui/Services_win.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// Modifier keys held, as the thread's keyboard state reports them, until the
// end of the scope.
class HeldKeys {
 public:
  HeldKeys(bool ctrl, bool shift) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  ~HeldKeys() {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0;
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
};

// Enter through the message loop, so the form's shortcuts see it first.
void Enter(HWND list) {
  ::PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
}

// A press and release on a row with the mouse message's own key flags.
void ClickRow(WindowFixture& w, int row, WPARAM keys) {
  const POINT p = w.RowCentre(row);
  ::SendMessageW(w.List(), WM_MOUSEMOVE, keys, At(p));
  ::SendMessageW(w.List(), WM_LBUTTONDOWN, MK_LBUTTON | keys, At(p));
  ::SendMessageW(w.List(), WM_LBUTTONUP, keys, At(p));
  Pump();
}

EntrySpec ToolEntry() {
  EntrySpec e = Entry("E1", "Tool", "C:\\Tools\\tool.exe");
  e.parameters = "/x \"a b\"";
  e.folder = "C:\\Work";
  return e;
}

// ---- run as administrator ----

struct StartCase {
  const char* name;
  bool mouse;
  bool ctrl, shift;
  const wchar_t* verb;
};

class Starting : public ::testing::TestWithParam<StartCase> {};

TEST_P(Starting, TheVerbFollowsTheKeysHeldAndTheEntryKeepsItsParametersAndFolder) {
  const StartCase& c = GetParam();
  WindowFixture w;
  ASSERT_TRUE(w.Open({ToolEntry(), Entry("E2", "Other", "other.exe")}));
  w.Form().Show();
  Pump();
  w.Form().ListBox.SetSelected(0);
  {
    HeldKeys held(c.ctrl, c.shift);
    if (c.mouse) {
      ClickRow(w, 0, (c.ctrl ? MK_CONTROL : 0) | (c.shift ? MK_SHIFT : 0));
    } else {
      Enter(w.List());
    }
  }
  ASSERT_EQ(w.shell.launches.size(), 1u);
  EXPECT_EQ(w.shell.launches[0].verb, c.verb);
  EXPECT_EQ(w.shell.launches[0].file, L"C:\\Tools\\tool.exe");
  EXPECT_EQ(w.shell.launches[0].parameters, L"/x \"a b\"");
  EXPECT_EQ(w.shell.launches[0].folder, L"C:\\Work");
  EXPECT_TRUE(w.prompts.messages.empty());
  Pump();
  EXPECT_FALSE(w.Alive());
}

INSTANTIATE_TEST_SUITE_P(EntryShell, Starting,
                         ::testing::Values(StartCase{"CtrlShiftEnter", false, true, true, L"runas"},
                                           StartCase{"CtrlShiftClick", true, true, true, L"runas"},
                                           StartCase{"Enter", false, false, false, L"open"},
                                           StartCase{"Click", true, false, false, L"open"},
                                           StartCase{"ShiftEnter", false, false, true, L"open"},
                                           StartCase{"ShiftClick", true, false, true, L"open"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "No" at the elevation prompt is the user's choice: the popup stays as it
// was, nothing is reported, and the next start goes ahead.
TEST(EntryShell, ADeclinedElevationLeavesThePopupOpenAndSaysNothing) {
  for (const bool mouse : {false, true}) {
    WindowFixture w;
    ASSERT_TRUE(w.Open({ToolEntry(), Entry("E2", "Other", "other.exe")}));
    w.Form().Show();
    Pump();
    w.Form().ListBox.SetSelected(0);
    w.shell.startAnswers.push_back(TStartResult::Declined);
    {
      HeldKeys held(true, true);
      if (mouse) {
        ClickRow(w, 0, MK_CONTROL | MK_SHIFT);
      } else {
        Enter(w.List());
      }
    }
    Pump();
    ASSERT_EQ(w.shell.launches.size(), 1u) << mouse;
    EXPECT_EQ(w.shell.launches[0].verb, L"runas") << mouse;
    ASSERT_TRUE(w.Alive()) << mouse;
    EXPECT_TRUE(::IsWindowVisible(w.Form().Handle())) << mouse;
    EXPECT_TRUE(w.prompts.messages.empty()) << mouse;
    EXPECT_EQ(w.Form().ListBox.Cursor(), nullptr) << mouse;
    EXPECT_EQ(w.Form().ListBox.Selected(), 0) << mouse;
    Enter(w.List());
    ASSERT_EQ(w.shell.launches.size(), 2u) << mouse;
    EXPECT_EQ(w.shell.launches[1].verb, L"open") << mouse;
    Pump();
    EXPECT_FALSE(w.Alive()) << mouse;
  }
}

// ---- open file location ----

// The menu as it showed over a row: whether "Open file location" was
// offered, and its items' names in order. With choose, that item is chosen;
// else the menu is dismissed.
struct MenuSeen {
  bool shown = false;
  bool offered = false;
  std::vector<std::wstring> items;  // the items' names, in menu order
};

MenuSeen RightClickRow(WindowFixture& w, int row, bool choose) {
  const POINT at = w.RowCentre(row);
  EXPECT_TRUE(::PostMessageW(w.List(), WM_RBUTTONDOWN, MK_RBUTTON, At(at)));
  Pump();
  MenuSeen seen;
  SetPopupChooserForTesting([&](const TPopupMenu& menu, int, int) -> UINT {
    seen.shown = true;
    // The menu is built as it opens.
    const TMenuItem* location = menu.Find(L"pmOpenfilelocation");
    EXPECT_NE(location, nullptr);
    if (!location) return 0;
    const UINT state = ::GetMenuState(menu.Handle(), location->Id(), MF_BYCOMMAND);
    seen.offered = (state & (MF_GRAYED | MF_DISABLED)) == 0;
    for (const auto& item : menu.Items()) seen.items.push_back(item->Name());
    return choose ? location->Id() : 0;
  });
  POINT screen = at;
  ::ClientToScreen(w.List(), &screen);
  ::SendMessageW(w.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.List()), MAKELPARAM(screen.x, screen.y));
  SetPopupChooserForTesting(nullptr);
  Pump();
  return seen;
}

class OpenLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    HANDLE h = ::CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
  }
  std::vector<EntrySpec> Rows() const {
    return {Entry("E1", "File", ToUtf8(file_)), Separator("E18"), Entry("E2", "Folder", ToUtf8(folder_)),
            Entry("E3", "Gone", ToUtf8(dir_.File(L"gone.exe"))), Entry("E4", "Web", "https://example.org/")};
  }
  TempDir dir_;
  std::wstring folder_ = dir_.File(L"Work Folder");
  std::wstring file_ = folder_ + L"\\report.txt";
};

TEST_F(OpenLocation, TheMenuItemIsOfferedOnlyForAFileOrFolderThatIsThere) {
  WindowFixture w;
  ASSERT_TRUE(w.Open(Rows()));
  w.Form().Show();
  Pump();
  struct Case {
    const char* what;
    int row;
    bool offered;
  };
  const Case cases[] = {{"a file", 0, true}, {"a separator", 1, false}, {"a folder", 2, true},
                        {"a file that is gone", 3, false}, {"a web address", 4, false}};
  for (const Case& c : cases) {
    const MenuSeen seen = RightClickRow(w, c.row, false);
    ASSERT_TRUE(seen.shown) << c.what;
    EXPECT_EQ(seen.offered, c.offered) << c.what;
    ASSERT_TRUE(w.Alive()) << c.what;
  }
  // Right under "Edit item", with the other commands on the entry.
  const std::vector<std::wstring> items = RightClickRow(w, 0, false).items;
  const auto edit = std::find(items.begin(), items.end(), L"pmEdititem");
  ASSERT_NE(edit, items.end());
  ASSERT_NE(edit + 1, items.end());
  EXPECT_EQ(*(edit + 1), L"pmOpenfilelocation");
  EXPECT_TRUE(w.shell.shownInFolder.empty());

  // The file goes while the popup is open: the next menu knows.
  ASSERT_TRUE(::DeleteFileW(file_.c_str()));
  EXPECT_FALSE(RightClickRow(w, 0, false).offered);

  WindowFixture empty;
  ASSERT_TRUE(empty.Open({}));
  empty.Form().Show();
  Pump();
  const MenuSeen placeholder = RightClickRow(empty, 0, false);
  ASSERT_TRUE(placeholder.shown);
  EXPECT_FALSE(placeholder.offered) << "the placeholder";
}

TEST_F(OpenLocation, ChoosingItShowsTheEntrysPathInItsFolderAndClosesThePopup) {
  struct Case {
    const char* what;
    int row;
    std::wstring shown;
  };
  const Case cases[] = {{"a file", 0, file_}, {"a folder", 2, folder_}};
  for (const Case& c : cases) {
    WindowFixture w;
    ASSERT_TRUE(w.Open(Rows()));
    w.Form().Show();
    Pump();
    const MenuSeen seen = RightClickRow(w, c.row, true);
    ASSERT_TRUE(seen.offered) << c.what;
    EXPECT_EQ(w.shell.shownInFolder, std::vector<std::wstring>{c.shown}) << c.what;
    EXPECT_TRUE(w.shell.launches.empty()) << c.what;
    EXPECT_TRUE(w.prompts.messages.empty()) << c.what;
    EXPECT_FALSE(w.Alive()) << c.what;
  }
}

// ---- the real shell ----

// The top-level window whose title is title, waited for while the test's
// own messages keep flowing; none when it has not come within the bound.
HWND WaitForWindowTitled(const std::wstring& title, DWORD boundMs) {
  const ULONGLONG until = ::GetTickCount64() + boundMs;
  for (;;) {
    if (HWND found = ::FindWindowW(nullptr, title.c_str())) return found;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= until) return nullptr;
    // Woken by any message of this thread, else after a short look-again:
    // another process's new window sends this one nothing.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
}

bool WaitUntilGone(HWND window, DWORD boundMs) {
  const ULONGLONG until = ::GetTickCount64() + boundMs;
  while (::IsWindow(window)) {
    if (::GetTickCount64() >= until) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
  return true;
}

TEST_F(OpenLocation, TheRealShellOpensTheFoldersWindow) {
  TShellServices shell;
  const TShellResult shown = shell.ShowInFolder(file_);
  ASSERT_TRUE(shown.ok) << ToUtf8(shown.reason.English());
  HWND window = WaitForWindowTitled(L"Work Folder", 30000);
  ASSERT_NE(window, nullptr);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntilGone(window, 30000));
}

}  // namespace
}  // namespace dorvane::test
