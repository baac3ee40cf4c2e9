// The real launcher window, created on a private configuration file and driven
// with window messages as the user's mouse and keyboard would drive it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

void MouseMove(HWND list, POINT p) { ::SendMessageW(list, WM_MOUSEMOVE, 0, At(p)); }

void Click(HWND list, POINT p) {
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
  ::SendMessageW(list, WM_LBUTTONUP, 0, At(p));
}

// Ctrl + press on one row, the mouse over another, release there.
void CtrlDrag(HWND list, POINT from, POINT to) {
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(from));
  ::SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(to));
  ::SendMessageW(list, WM_LBUTTONUP, MK_CONTROL, At(to));
}

// ---- window and rows ----

TEST(MainWindow, IsABorderlessTopmostPopupWithoutTaskbarButton) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  HWND h = w.Form().Handle();
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrW(h, GWL_STYLE)) & ~(WS_VISIBLE | WS_CLIPSIBLINGS), 0x80040000u);
  const auto ex = static_cast<DWORD>(::GetWindowLongPtrW(h, GWL_EXSTYLE));
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  // A tool window gets no taskbar button.
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(ex & WS_EX_APPWINDOW);
  EXPECT_EQ(w.Form().ClientWidth(), 253);
}

struct RowsCase {
  const char* name;
  std::vector<EntrySpec> entries;
  std::vector<std::string> captions;
  std::vector<int> heights;
  int clientHeight;
};

class Rows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(Rows, FollowTheCatalogueAndFitTheWindow) {
  const RowsCase& c = GetParam();
  WindowFixture w;
  ASSERT_TRUE(w.Open(c.entries));
  EXPECT_EQ(w.RowCaptions(), c.captions);
  std::vector<int> heights;
  for (int i = 0; i < w.Form().ListBox.Count(); ++i) heights.push_back(w.Form().ListBox.RowHeightAt(i));
  EXPECT_EQ(heights, c.heights);
  RECT list{};
  ::GetClientRect(w.List(), &list);
  EXPECT_EQ(list.bottom, c.clientHeight);
  EXPECT_EQ(w.Form().ClientHeight(), c.clientHeight);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Rows,
    ::testing::Values(
        RowsCase{"Empty", {}, {"Add new item"}, {40}, 41},
        RowsCase{"EntrySeparatorEntry",
                 {Entry("E20240101100000", "A"), Separator("E202401011000008"), Entry("E20240101100001", "B")},
                 {"A", "S", "B"},
                 {40, 16, 40},
                 97},
        // Rows follow key order, not the order of the file.
        RowsCase{"KeyOrderNotFileOrder",
                 {Entry("E3", "C"), Entry("E1", "A"), Entry("E2", "B")},
                 {"A", "B", "C"},
                 {40, 40, 40},
                 121},
        // An entry without a title shows its key.
        RowsCase{"MissingCaptionShowsKey", {Entry("E5", "")}, {"E5"}, {40}, 41}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- actions per mode ----

struct Expectation {
  const char* action;
  const char* menuItem;  // "" for actions without a menu item
  bool enabled;
};

// The actions' states, and the menu's as it opens now.
void ExpectStates(WindowFixture& w, const std::vector<Expectation>& expected, const char* mode) {
  const std::vector<MenuItemSeen> menu = OpenContextMenu(w.Form());
  for (const auto& e : expected) {
    TAction* action = w.Form().ActionList.Find(FromUtf8(e.action));
    ASSERT_NE(action, nullptr) << e.action;
    EXPECT_EQ(action->Enabled(), e.enabled) << mode << ": " << e.action;
    if (*e.menuItem) {
      EXPECT_EQ(ItemNamed(menu, FromUtf8(e.menuItem)).enabled, e.enabled) << mode << ": " << e.menuItem;
    }
  }
}

std::vector<Expectation> States(bool main, bool itemActions, bool edit) {
  return {
      {"actNew", "pmAddnewitem", main},        {"actLike", "pmNewlikethis", itemActions},
      {"actSeparator", "pmSeparator", itemActions}, {"actEdit", "pmEdititem", itemActions},
      {"actDelete", "pmRemoveitem", itemActions},   {"actLauncher", "pmMakenewlauncher", main},
      {"actLauncherIcon", "pmChangelaunchericon", main},
      // The language menu is offered only where there are catalogues.
      {"actLanguage", "", main},               {"actHelp", "pmHelp", true},
      {"actNavigate", "", edit},               {"actCancel", "", edit},
      {"actSave", "", edit},                   {"actIcon", "", edit},
      {"actDialog", "", edit},
  };
}

TEST(MainWindow, ActionsAndMenuItemsFollowTheMode) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  ExpectStates(w, States(true, true, false), "list mode");
  EXPECT_FALSE(w.Form().Editor.btnSave.Enabled());

  BeginEdit(w.Form(), L"E1", emEdit);
  ExpectStates(w, States(false, false, true), "edit mode");
  // Buttons follow their actions.
  EXPECT_TRUE(w.Form().Editor.btnSave.Enabled());
  EXPECT_TRUE(w.Form().Editor.btnCancel.Enabled());

  (void)w.Form().actSave.Execute();
  ExpectStates(w, States(true, true, false), "after save");
}

TEST(MainWindow, ItemActionsStayDisabledWhileTheListHasNoEntries) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  ExpectStates(w, States(true, false, false), "empty list");
  // A save with a blank launch field writes nothing and keeps the editor,
  // so the list stays empty.
  (void)w.Form().actNew.Execute();
  (void)w.Form().actSave.Execute();
  ExpectStates(w, States(false, false, true), "after an empty save");
  EXPECT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.FileCaptions(), std::vector<std::string>{});
}

TEST(MainWindow, ItemActionsDoNothingWithoutASelectedEntry) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  ASSERT_EQ(w.Form().ListBox.Selected(), -1);
  EXPECT_TRUE(w.Form().actEdit.Execute());
  EXPECT_TRUE(w.Form().actLike.Execute());
  EXPECT_FALSE(w.Form().InEditMode());
}

// ---- mouse ----

TEST(MainWindow, MouseMoveSelectsEntriesButNotSeparators) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Separator("E18"), Entry("E2", "B")}));
  HWND list = w.List();
  const RECT last = w.Form().ListBox.RowRect(2);
  struct Step {
    POINT at;
    int selected;
  };
  const Step steps[] = {
      {w.RowCentre(0), 0},
      {w.RowCentre(1), 0},                     // over the separator: unchanged
      {POINT{10, static_cast<LONG>(last.bottom)}, 0},  // below the last row: unchanged
      {w.RowCentre(2), 2},
      {w.RowCentre(1), 2},
  };
  for (const auto& s : steps) {
    MouseMove(list, s.at);
    EXPECT_EQ(w.Form().ListBox.Selected(), s.selected) << "at y=" << s.at.y;
  }
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_TRUE(w.Alive());
}

// The pointer resting on the row cut off at the bottom of a long list selects
// it where it lies: the list does not scroll under the pointer.
TEST(MainWindow, HoverSelectsTheRowCutOffAtTheBottomWithoutScrolling) {
  WindowFixture w;
  const int count = ::GetSystemMetrics(SM_CYSCREEN) / 40 * 3;
  ASSERT_TRUE(w.Open(NumberedRows(count)));
  w.Form().Show();
  Pump();
  HWND list = w.List();
  // A long list opens with its first entry at the top, wherever the
  // pointer rests over it.
  EXPECT_EQ(::SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
  // Half a row shorter, the list shows its last row in view only in part.
  RECT window{};
  ::GetWindowRect(w.Form().Handle(), &window);
  const int rowHeight = w.Form().ListBox.RowRect(0).bottom - w.Form().ListBox.RowRect(0).top;
  ASSERT_GT(rowHeight, 2);
  ASSERT_TRUE(::SetWindowPos(w.Form().Handle(), nullptr, 0, 0, window.right - window.left,
                             window.bottom - window.top - rowHeight / 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  Pump();
  RECT client{};
  ::GetClientRect(list, &client);
  int cut = -1;
  for (int i = 0; i < w.Form().ListBox.Count(); ++i) {
    const RECT r = w.Form().ListBox.RowRect(i);
    if (r.top < client.bottom && r.bottom > client.bottom) cut = i;
  }
  ASSERT_GT(cut, 0) << "no row is cut off at the bottom";
  const POINT at{10, static_cast<LONG>(client.bottom - 2)};
  for (int pass = 0; pass < 3; ++pass) {
    MouseMove(list, at);
    EXPECT_EQ(w.Form().ListBox.Selected(), cut) << "pass " << pass;
    EXPECT_EQ(::SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "pass " << pass;
  }
  EXPECT_TRUE(w.shell.launches.empty());
}

struct LaunchCase {
  const char* name;
  EntrySpec entry;
  std::wstring file, parameters, folder;
};

class Launching : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launching, AClickOpensTheEntryAndClosesTheWindow) {
  const LaunchCase& c = GetParam();
  WindowFixture w;
  ASSERT_TRUE(w.Open({c.entry}));
  const POINT p = w.RowCentre(0);
  MouseMove(w.List(), p);
  Click(w.List(), p);
  ASSERT_EQ(w.shell.launches.size(), 1u);
  EXPECT_EQ(w.shell.launches[0].file, c.file);
  EXPECT_EQ(w.shell.launches[0].parameters, c.parameters);
  EXPECT_EQ(w.shell.launches[0].folder, c.folder);
  Pump();
  EXPECT_FALSE(w.Alive());
}

// A launch the system could not start leaves the popup open (the system has
// shown why); the next one that starts closes it.
TEST(MainWindow, AFailedLaunchKeepsThePopupOpen) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "Gone", "C:\\Deleted\\gone.exe"), Entry("E2", "Here", "here.exe")}));
  w.Form().Show();
  Pump();
  w.shell.startAnswers.push_back(TStartResult::Failed);
  const POINT gone = w.RowCentre(0);
  MouseMove(w.List(), gone);
  Click(w.List(), gone);
  Pump();
  ASSERT_EQ(w.shell.launches.size(), 1u);
  EXPECT_EQ(w.shell.launches[0].file, L"C:\\Deleted\\gone.exe");
  ASSERT_TRUE(w.Alive());
  EXPECT_TRUE(::IsWindowVisible(w.Form().Handle()));
  EXPECT_EQ(w.Form().ListBox.Cursor(), nullptr);
  const POINT here = w.RowCentre(1);
  MouseMove(w.List(), here);
  Click(w.List(), here);
  ASSERT_EQ(w.shell.launches.size(), 2u);
  EXPECT_EQ(w.shell.launches[1].file, L"here.exe");
  Pump();
  EXPECT_FALSE(w.Alive());
}

LaunchCase WithAll() {
  EntrySpec e = Entry("E1", "Editor", "C:\\Tools\\edit.exe");
  e.parameters = "--new \"a b\"";
  e.folder = "C:\\Work";
  return {"WithParametersAndFolder", e, L"C:\\Tools\\edit.exe", L"--new \"a b\"", L"C:\\Work"};
}

INSTANTIATE_TEST_SUITE_P(MainWindow, Launching,
                         ::testing::Values(LaunchCase{"ProgramOnly", Entry("E1", "Notes", "notepad.exe"),
                                                      L"notepad.exe", L"", L""},
                                           WithAll()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, AClickOnASeparatorDoesNothing) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Separator("E18"), Entry("E2", "B")}));
  Click(w.List(), w.RowCentre(1));
  Pump();
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_TRUE(w.Alive());
  EXPECT_FALSE(w.Form().InEditMode());
}

TEST(MainWindow, AClickOnThePlaceholderOpensTheEditorForANewEntry) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  const int listHeight = w.Form().ClientHeight();
  Click(w.List(), w.RowCentre(0));
  Pump();
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_TRUE(w.Form().InEditMode());
  EXPECT_EQ(w.Form().ClientHeight(), listHeight + 250);
  EXPECT_TRUE(w.Form().actSave.Enabled());
}

// ---- keyboard ----

// A key or a character as the message loop hands it to the list, the form's
// shortcuts first.
void Key(HWND target, WPARAM vk) {
  ::PostMessageW(target, WM_KEYDOWN, vk, 0);
  Pump();
}
void Type(HWND target, wchar_t c) {
  ::PostMessageW(target, WM_CHAR, c, 0);
  Pump();
}

// Rows: 0 Alpha, 1 separator, 2 Beta, 3 bravo, 4 Delta.
std::vector<EntrySpec> KeyboardRows() {
  return {Entry("E1", "Alpha", "a.exe"), Separator("E18"), Entry("E2", "Beta", "b.exe"),
          Entry("E3", "bravo", "c.exe"), Entry("E4", "Delta", "d.exe")};
}

TEST(MainWindow, NavigationKeysAndTypedLettersMoveWithoutLaunching) {
  WindowFixture w;
  ASSERT_TRUE(w.Open(KeyboardRows()));
  w.Form().Show();
  Pump();
  ASSERT_EQ(w.Form().ListBox.Selected(), 0);
  struct Step {
    const char* what;
    WPARAM key;      // 0: type the character instead
    wchar_t typed;
    int selected;
  };
  const Step steps[] = {
      {"Down over the separator", VK_DOWN, 0, 2}, {"Down", VK_DOWN, 0, 3},     {"Up", VK_UP, 0, 2},
      {"Up over the separator", VK_UP, 0, 0},     {"End", VK_END, 0, 4},        {"Home", VK_HOME, 0, 0},
      {"b", 0, L'b', 2},                          {"b again", 0, L'b', 3},      {"B round", 0, L'B', 2},
      {"d", 0, L'd', 4},                          {"x: no title", 0, L'x', 4},  {"PgUp", VK_PRIOR, 0, 0},
      {"PgDn", VK_NEXT, 0, 4},
  };
  for (const Step& s : steps) {
    if (s.key) {
      Key(w.List(), s.key);
    } else {
      Type(w.List(), s.typed);
    }
    EXPECT_EQ(w.Form().ListBox.Selected(), s.selected) << s.what;
    EXPECT_TRUE(w.shell.launches.empty()) << s.what;
    ASSERT_TRUE(w.Alive()) << s.what;
  }
}

TEST(MainWindow, EnterAndSpaceOpenTheSelectedEntry) {
  for (const WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
    WindowFixture w;
    ASSERT_TRUE(w.Open(KeyboardRows()));
    w.Form().Show();
    Pump();
    Key(w.List(), VK_END);
    Key(w.List(), key);
    ASSERT_EQ(w.shell.launches.size(), 1u) << key;
    EXPECT_EQ(w.shell.launches[0].file, L"d.exe") << key;
    EXPECT_FALSE(w.Alive()) << key;
  }
}

TEST(MainWindow, EnterOnASeparatorOpensNothing) {
  WindowFixture w;
  ASSERT_TRUE(w.Open(KeyboardRows()));
  w.Form().Show();
  Pump();
  // Left there by a drag over it, say: the keys never stop on one.
  w.Form().ListBox.SetSelected(1);
  Key(w.List(), VK_RETURN);
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_TRUE(w.Alive());
  EXPECT_FALSE(w.Form().InEditMode());
}

TEST(MainWindow, KeysInTheListNeverLaunchOrLoseTheEditorsInput) {
  WindowFixture w;
  ASSERT_TRUE(w.Open(KeyboardRows()));
  w.Form().Show();
  Pump();
  BeginEdit(w.Form(), L"E2", emEdit);
  w.Form().Editor.ledTitle.SetText(L"typed, not saved");
  struct Step {
    const char* what;
    WPARAM key;
    wchar_t typed;
  };
  const Step steps[] = {{"Down", VK_DOWN, 0}, {"Up", VK_UP, 0},       {"End", VK_END, 0},     {"Home", VK_HOME, 0},
                        {"PgDn", VK_NEXT, 0}, {"PgUp", VK_PRIOR, 0},  {"b", 0, L'b'},         {"Space", VK_SPACE, 0},
                        {"Enter", VK_RETURN, 0}};
  for (const Step& s : steps) {
    // Tab reaches the list from the editor's last control.
    ::SetFocus(w.List());
    if (s.key) {
      Key(w.List(), s.key);
    } else {
      Type(w.List(), s.typed);
    }
    EXPECT_TRUE(w.shell.launches.empty()) << s.what;
    ASSERT_TRUE(w.Alive()) << s.what;
    EXPECT_TRUE(w.Form().InEditMode()) << s.what;
    EXPECT_EQ(w.Form().Editor.ledTitle.Text(), L"typed, not saved") << s.what;
  }
}

// ---- dragging with Ctrl ----

struct MoveCase {
  const char* name;
  std::vector<EntrySpec> entries;
  int from, to;
  std::vector<std::string> after;
};

class CtrlDragMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CtrlDragMoves, ReorderTheEntriesAndSaveThem) {
  const MoveCase& c = GetParam();
  WindowFixture w;
  ASSERT_TRUE(w.Open(c.entries));
  CtrlDrag(w.List(), w.RowCentre(c.from), w.RowCentre(c.to));
  Pump();
  EXPECT_EQ(w.RowCaptions(), c.after);
  EXPECT_EQ(w.FileCaptions(), c.after);
  // The moved entry stays selected where it landed.
  EXPECT_EQ(w.Form().ListBox.Selected(), c.to);
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_TRUE(w.Alive());
}

std::vector<EntrySpec> Abcd() { return {Entry("Ea", "A"), Entry("Eb", "B"), Entry("Ec", "C"), Entry("Ed", "D")}; }
std::vector<EntrySpec> AsBc() {
  return {Entry("Ea", "A", "a.exe"), Separator("Ea8"), Entry("Eb", "B", "b.exe"), Entry("Ec", "C", "c.exe")};
}
std::vector<EntrySpec> AsB() { return {Entry("Ea", "A"), Separator("Ea8"), Entry("Eb", "B")}; }

INSTANTIATE_TEST_SUITE_P(
    MainWindow, CtrlDragMoves,
    // Where a move lands is the model's rule, tested natively; these show
    // that a drag of the real list reaches it, down, up and onto a separator.
    ::testing::Values(MoveCase{"BOntoDDown", Abcd(), 1, 3, {"A", "C", "D", "B"}},
                      MoveCase{"DOntoBUp", Abcd(), 3, 1, {"A", "D", "B", "C"}},
                      MoveCase{"BOntoSeparatorUp", AsB(), 2, 1, {"A", "B", "S"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedDrag {
  const char* name;
  WPARAM pressKeys;
  int from;
  int to;  // -1: below the last row
  std::vector<std::wstring> launched;  // a press that starts no drag is a click where it is released
};

class RefusedDrags : public ::testing::TestWithParam<RefusedDrag> {};

TEST_P(RefusedDrags, LeaveTheFileAlone) {
  const RefusedDrag& c = GetParam();
  WindowFixture w;
  ASSERT_TRUE(w.Open(AsBc()));
  const std::string before = ReadAll(w.Path());
  const RECT last = w.Form().ListBox.RowRect(3);
  const POINT to = c.to < 0 ? POINT{10, static_cast<LONG>(last.bottom)} : w.RowCentre(c.to);
  HWND list = w.List();
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | c.pressKeys, At(w.RowCentre(c.from)));
  ::SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON | c.pressKeys, At(to));
  ::SendMessageW(list, WM_LBUTTONUP, c.pressKeys, At(to));
  Pump();
  EXPECT_EQ(ReadAll(w.Path()), before);
  std::vector<std::wstring> launched;
  for (const auto& l : w.shell.launches) launched.push_back(l.file);
  EXPECT_EQ(launched, c.launched);
  EXPECT_EQ(w.Alive(), c.launched.empty());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, RefusedDrags,
                         ::testing::Values(RefusedDrag{"OntoItsOwnRow", MK_CONTROL, 0, 0, {}},
                                           RefusedDrag{"BelowTheLastRow", MK_CONTROL, 0, -1, {}},
                                           RefusedDrag{"FromASeparator", MK_CONTROL, 1, 3, {L"c.exe"}},
                                           RefusedDrag{"WithShiftToo", MK_CONTROL | MK_SHIFT, 0, 3, {L"c.exe"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, ACtrlPressNeitherSelectsNorLaunches) {
  WindowFixture w;
  ASSERT_TRUE(w.Open(Abcd()));
  HWND list = w.List();
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(w.RowCentre(2)));
  EXPECT_TRUE(w.Form().ListBox.Dragging());
  EXPECT_EQ(w.Form().ListBox.Selected(), -1);
  // Esc cancels the drag; the release afterwards does nothing.
  MSG esc{list, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(TForm::PreTranslate(esc));
  EXPECT_FALSE(w.Form().ListBox.Dragging());
  ::SendMessageW(list, WM_LBUTTONUP, 0, At(w.RowCentre(0)));
  Pump();
  EXPECT_TRUE(w.shell.launches.empty());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// An inactive window hears of the press as mouse activation first.
TEST(MainWindow, MouseActivationWithCtrlStartsADragAndEatsThePress) {
  struct Case {
    const char* name;
    int row;
    bool ctrl;
    LRESULT result;
  };
  const Case cases[] = {
      {"ctrl on an entry", 0, true, MA_NOACTIVATEANDEAT},
      {"ctrl on a separator", 1, true, MA_ACTIVATE},
      {"no ctrl", 0, false, MA_ACTIVATE},
  };
  for (const auto& c : cases) {
    WindowFixture w;
    ASSERT_TRUE(w.Open(AsBc()));
    w.Form().Show();
    POINT screen = w.RowCentre(c.row);
    ::ClientToScreen(w.List(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    // The press's position is the position of the last message taken from the queue.
    ::PostMessageW(w.List(), WM_NULL, 0, 0);
    Pump();
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    ::SetKeyboardState(keys);
    const LRESULT r = ::SendMessageW(w.List(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(w.Form().Handle()),
                                     MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(r == MA_NOACTIVATEANDEAT, c.result == MA_NOACTIVATEANDEAT) << c.name;
    EXPECT_EQ(w.Form().ListBox.Dragging(), c.result == MA_NOACTIVATEANDEAT) << c.name;
    w.Form().ListBox.CancelDrag();
  }
}

TEST(MainWindow, NoDragStartsInEditMode) {
  WindowFixture w;
  ASSERT_TRUE(w.Open(Abcd()));
  BeginEdit(w.Form(), L"", emNew);
  CtrlDrag(w.List(), w.RowCentre(0), w.RowCentre(2));
  Pump();
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// ---- deactivation and keys ----

TEST(MainWindow, LosingActivationClosesTheWindowOnlyInListMode) {
  struct Step {
    const char* what;
    bool editFirst;
    bool saveAfterEdit;
    bool closes;
  };
  const Step steps[] = {
      {"list mode", false, false, true},
      {"edit mode", true, false, false},
      {"after a save", true, true, true},
  };
  for (const auto& s : steps) {
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("E1", "A")}));
    if (s.editFirst) BeginEdit(w.Form(), L"E1", emEdit);
    if (s.saveAfterEdit) (void)w.Form().actSave.Execute();
    ::SendMessageW(w.Form().Handle(), WM_ACTIVATEAPP, FALSE, 0);
    Pump();
    EXPECT_EQ(!w.Alive(), s.closes) << s.what;
  }
}

TEST(MainWindow, TheKeyboardComesBackToItsControlAfterAnotherWindowOfTheProgram) {
  for (const bool edit : {false, true}) {
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("E1", "A"), Entry("E2", "B")}));
    if (edit) BeginEdit(w.Form(), L"E1", emEdit);
    HWND control = edit ? w.Form().Editor.ledParams.Handle() : w.List();
    ::SetFocus(control);
    ASSERT_EQ(::GetFocus(), control);
    // Stands in for a message or a file prompt: a window of the program that
    // takes the activation and gives it back to the form when it goes.
    HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, w.Form().Handle(),
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SetActiveWindow(other);
    Pump();
    ASSERT_EQ(::GetActiveWindow(), other);
    // As a modal dialog ends: the activation goes back to its owner.
    ::SetActiveWindow(w.Form().Handle());
    ::DestroyWindow(other);
    Pump();
    ASSERT_TRUE(w.Alive()) << (edit ? "edit mode" : "list mode");
    EXPECT_EQ(::GetActiveWindow(), w.Form().Handle()) << (edit ? "edit mode" : "list mode");
    EXPECT_EQ(::GetFocus(), control) << (edit ? "edit mode" : "list mode");
  }
}

TEST(MainWindow, EscClosesTheWindowInListModeAndInEditMode) {
  for (const bool edit : {false, true}) {
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("E1", "A")}));
    if (edit) BeginEdit(w.Form(), L"E1", emEdit);
    ::PostMessageW(edit ? w.Form().Editor.ledTitle.Handle() : w.List(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(w.Alive()) << (edit ? "edit mode" : "list mode");
    EXPECT_TRUE(w.shell.launches.empty()) << (edit ? "edit mode" : "list mode");
  }
}

// ---- edit mode ----

TEST(MainWindow, EditingRewritesTheEntryAndReturnsToListMode) {
  WindowFixture w;
  EntrySpec e = Entry("E1", "Old", "old.exe");
  e.parameters = "-p";
  e.folder = "C:\\Dir";
  ASSERT_TRUE(w.Open({e, Entry("E2", "Other")}));
  const RECT before = w.Form().BoundsRect();
  BeginEdit(w.Form(), L"E1", emEdit);
  EXPECT_EQ(w.Form().CurrentKey(), L"E1");
  EXPECT_EQ(w.Form().Editor.ledTitle.Text(), L"Old");
  EXPECT_EQ(w.Form().Editor.ledExec.Text(), L"old.exe");
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"-p");
  EXPECT_EQ(w.Form().Editor.ledFolder.Text(), L"C:\\Dir");
  const RECT grown = w.Form().BoundsRect();
  EXPECT_EQ(grown.bottom - grown.top, before.bottom - before.top + 250);
  EXPECT_EQ(::GetFocus(), w.Form().Editor.ledTitle.Handle());
  EXPECT_TRUE(w.Form().Editor.ledTitle.Visible());

  w.Form().Editor.ledTitle.SetText(L"New");
  (void)w.Form().actSave.Execute();
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"New", "Other"}));
  EXPECT_EQ(w.Form().ClientHeight(), 81);
  // Back in list mode the window has the bounds it had before the editor:
  // its bottom where it was, not its top where edit mode put it.
  const RECT after = w.Form().BoundsRect();
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
  EXPECT_FALSE(w.Form().Editor.ledTitle.Visible());
}

// A 16 x 16, 32-bit ICO file with one image.
std::vector<unsigned char> TinyIcon() {
  std::vector<unsigned char> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  const unsigned dibSize = 40 + 16 * 16 * 4 + 16 * 4;
  for (int i = 0; i < 4; ++i) ico.push_back(static_cast<unsigned char>(dibSize >> (8 * i)));
  for (int i = 0; i < 4; ++i) ico.push_back(static_cast<unsigned char>(22 >> (8 * i)));
  const unsigned char header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
  ico.insert(ico.end(), header, header + 40);
  for (int i = 0; i < 16 * 16; ++i) ico.insert(ico.end(), {0x20, 0x80, 0xE0, 0xFF});
  ico.insert(ico.end(), 16 * 4, 0);
  return ico;
}

std::string TinyIconHex() {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : TinyIcon()) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

TEST(MainWindow, TheIconBoxNeverKeepsAnIconFromAnEarlierEntry) {
  WindowFixture w;
  EntrySpec withIcon = Entry("E1", "WithIcon");
  withIcon.iconHex = TinyIconHex();
  EntrySpec badIcon = Entry("E2", "BadIcon");
  badIcon.iconHex = "0000010001000000";  // a directory that promises more than it holds
  ASSERT_TRUE(w.Open({withIcon, badIcon, Entry("E3", "NoIcon")}));
  // Every row is drawn, the damaged icon included, and nothing fails.
  w.Form().Show();
  ::UpdateWindow(w.List());
  Pump();

  struct Step {
    const wchar_t* key;
    TEditMode mode;
    bool hasIcon;
  };
  const Step steps[] = {{L"E1", emEdit, true}, {L"E3", emLike, false}, {L"E1", emLike, true}, {L"E2", emEdit, false}};
  for (const auto& s : steps) {
    BeginEdit(w.Form(), s.key, s.mode);
    EXPECT_EQ(!w.Form().Editor.imgIcon.Empty(), s.hasIcon) << ToUtf8(s.key);
    (void)w.Form().actSave.Execute();
  }
  // The saves kept every entry's own icon.
  EXPECT_EQ(w.FileIcon("E1"), TinyIcon());
  EXPECT_EQ(w.FileValue("E3", "Icon"), std::nullopt);
}

// ---- start-up failures and hooks ----

// What the form's window went through while it was made and set up.
struct FormBirth {
  RECT created{};
  int moves = 0;  // position or size changes after it was made
  int listMoves = 0;  // the same of the list inside it
};
FormBirth* gBirth = nullptr;

LRESULT CALLBACK WatchFormBirth(int code, WPARAM wp, LPARAM lp) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
  wchar_t cls[32] = {};
  if (code == HC_ACTION && gBirth && m->message == WM_WINDOWPOSCHANGING && ::GetClassNameW(m->hwnd, cls, 32) > 0 &&
      ::lstrcmpiW(cls, L"ListBox") == 0) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(m->lParam);
    if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++gBirth->listMoves;
  }
  if (code == HC_ACTION && gBirth && ::GetClassNameW(m->hwnd, cls, 32) > 0 && std::wstring(cls) == L"DorvaneForm") {
    if (m->message == WM_CREATE) {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(m->lParam);
      gBirth->created = RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy};
    } else if (m->message == WM_WINDOWPOSCHANGING) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(m->lParam);
      if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++gBirth->moves;
    }
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

TEST(MainWindow, IsMadeInItsPlaceAndNotMovedBeforeItShows) {
  FormBirth birth;
  gBirth = &birth;
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchFormBirth, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  WindowFixture w;
  const bool opened = w.Open({Entry("E1", "A"), Entry("E2", "B"), Entry("E3", "C")});
  ::UnhookWindowsHookEx(hook);
  gBirth = nullptr;
  ASSERT_TRUE(opened);
  // Three rows and the rule below them, at the system's DPI.
  EXPECT_EQ(w.Form().ClientHeight(), 121);
  EXPECT_EQ(birth.moves, 0);
  // Nor is the list, made at the size of its rows.
  EXPECT_EQ(birth.listMoves, 0);
  const RECT now = w.Form().BoundsRect();
  EXPECT_TRUE(::EqualRect(&birth.created, &now))
      << "made at " << birth.created.left << "," << birth.created.top << " " << birth.created.right << ","
      << birth.created.bottom << "; placed at " << now.left << "," << now.top << " " << now.right << ","
      << now.bottom;
}

TEST(MainWindow, AnUnreadableConfigurationIsReportedAndLeftUntouched) {
  const std::string broken = "<?xml version=\"1.0\"?>\r\n<Configuration><Launchers>\r\n";
  WindowFixture w;
  EXPECT_FALSE(w.OpenRaw(broken));
  // The store's load error: the file, then where in it the reading stopped.
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  const std::wstring& text = w.prompts.messages[0].text;
  EXPECT_NE(text.find(L"launcher.dvx"), std::wstring::npos) << ToUtf8(text);
  EXPECT_NE(text.find(L"\r\nLine: "), std::wstring::npos) << ToUtf8(text);
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Error);
  EXPECT_EQ(ReadAll(w.Path()), broken);
  EXPECT_FALSE(w.Alive());
  EXPECT_FALSE(w.Form().Model().IsOpen());
}

TEST(MainWindow, AMissingConfigurationIsCreatedWithAnEmptyList) {
  TempDir dir;
  const std::wstring path = dir.File(L"new.dvx");
  RecordingShell shell;
  RecordingPrompts prompts;
  TfrmMain form({path}, shell, prompts);
  ASSERT_TRUE(form.Create());
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(form.ListBox.Count(), 1);
  EXPECT_EQ(form.ListBox.Text(0), L"Add new item");
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(MainWindow, ClosesAfterTheFirstPaintWhenAskedTo) {
  ::SetEnvironmentVariableW(L"DORVANE_EXIT_AFTER_FIRST_PAINT", L"1");
  WindowFixture w;
  const bool opened = w.Open({Entry("E1", "A")});
  ::SetEnvironmentVariableW(L"DORVANE_EXIT_AFTER_FIRST_PAINT", nullptr);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(w.Alive());  // not shown yet, so not painted
  w.Form().Show();
  ::UpdateWindow(w.List());
  Pump();
  EXPECT_FALSE(w.Alive());
}

// ---- DPI ----

TEST(MainWindow, SizesScaleWithTheMonitorDpi) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Separator("E18"), Entry("E2", "B")}));
  RECT suggested = w.Form().BoundsRect();
  ::SendMessageW(w.Form().Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  EXPECT_EQ(w.Form().Dpi(), 144);
  EXPECT_EQ(w.Form().ListBox.RowHeightAt(0), 60);
  EXPECT_EQ(w.Form().ListBox.RowHeightAt(1), 24);
  EXPECT_EQ(w.Form().ClientHeight(), 60 + 24 + 60 + 1);
  BeginEdit(w.Form(), L"E1", emEdit);
  EXPECT_EQ(w.Form().ClientHeight(), 145 + 375);
}

// Each row is drawn from the same starting state, in the font the window has
// now: a row that leaves a colour or a mode behind does not pass it on, and
// after a DPI change the rows are drawn in the new font from the first.
TEST(MainWindow, EveryRowStartsFromTheListsFontAndTheDefaultColours) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Entry("E2", "B"), Entry("E3", "C")}));
  struct Start {
    HGDIOBJ font;
    COLORREF text, back;
    int mode;
    UINT align;
  };
  std::vector<Start> starts;
  const auto draw = w.Form().ListBox.OnDrawItem;
  w.Form().ListBox.OnDrawItem = [&](const TDrawItemArgs& a) {
    starts.push_back({::GetCurrentObject(a.dc, OBJ_FONT), ::GetTextColor(a.dc), ::GetBkColor(a.dc), ::GetBkMode(a.dc),
                      ::GetTextAlign(a.dc)});
    draw(a);
    // What a careless row might leave behind.
    ::SetTextColor(a.dc, RGB(255, 0, 0));
    ::SetBkColor(a.dc, RGB(0, 0, 255));
    ::SetBkMode(a.dc, TRANSPARENT);
    ::SetTextAlign(a.dc, TA_RIGHT | TA_BOTTOM);
  };
  const auto expectDefaults = [&](HGDIOBJ font) {
    ASSERT_GE(starts.size(), 3u);
    for (const Start& s : starts) {
      EXPECT_EQ(s.font, font);
      EXPECT_EQ(s.text, RGB(0, 0, 0));
      EXPECT_EQ(s.back, RGB(255, 255, 255));
      EXPECT_EQ(s.mode, OPAQUE);
      EXPECT_EQ(s.align, static_cast<UINT>(TA_LEFT | TA_TOP));
    }
  };
  w.Form().Show();
  ::UpdateWindow(w.List());
  Pump();
  expectDefaults(w.Form().Font());

  const HGDIOBJ before = w.Form().Font();
  starts.clear();
  RECT suggested = w.Form().BoundsRect();
  ::SendMessageW(w.Form().Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ::InvalidateRect(w.List(), nullptr, TRUE);
  ::UpdateWindow(w.List());
  Pump();
  ASSERT_NE(w.Form().Font(), before);
  expectDefaults(w.Form().Font());
}

TEST(MainWindow, ADpiChangeKeepsTheScrolledPlaceAndTheSelection) {
  WindowFixture w;
  const int count = w.OpenLongListScrolledToItsMiddle(2);
  ASSERT_GT(count, 0);
  const int top = count / 2, selected = count / 2 + 2;
  RECT suggested = w.Form().BoundsRect();
  ::SendMessageW(w.Form().Handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  ASSERT_EQ(w.Form().ListBox.Count(), count);
  EXPECT_EQ(w.Form().ListBox.Selected(), selected);
  EXPECT_EQ(::SendMessageW(w.List(), LB_GETTOPINDEX, 0, 0), top);
}

}  // namespace
}  // namespace dorvane::test
