// The entry editor driven as the user drives it: prompts answered through the
// prompts seam, keys through the message loop, files dropped as the shell
// drops them.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "platform/IcoFile.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

std::wstring ImagePath(const std::wstring& name) { return FromUtf8(DV_TESTDATA) + L"\\images\\" + name; }

// A key as the message loop gets it, to the focused window, with Ctrl held or not.
void Press(UINT key, bool ctrl = false) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  ::SetKeyboardState(keys);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, key, 0);
  Pump();
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
}

// A drop of files as the shell hands it over: each name ends in a nul, and
// one more ends the list.
HDROP MakeDrop(const std::vector<std::wstring>& files) {
  std::wstring names;
  for (const std::wstring& file : files) names += file + L'\0';
  names += L'\0';
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(drop + 1, names.data(), names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

RECT ScreenRect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}

// A launcher of more rows than the screen holds, in list mode and in edit mode:
// the window stays on the screen, the list scrolls, and a click on an editor
// field reaches the field, not a row lying under it (which would start a program).
TEST(Editor, AListTallerThanTheScreenMakesRoomForTheEditor) {
  WindowFixture w;
  const int count = ::GetSystemMetrics(SM_CYSCREEN) / 40 + 10;
  ASSERT_TRUE(w.Open(NumberedRows(count)));
  w.Form().Show();
  Pump();
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  const RECT window = ScreenRect(w.Form().Handle());
  EXPECT_LE(window.bottom - window.top, screenHeight);
  RECT client{};
  ::GetClientRect(w.Form().Handle(), &client);
  ::MapWindowPoints(w.Form().Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_LE(ScreenRect(w.List()).bottom, client.bottom);
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof(scroll);
  scroll.fMask = SIF_RANGE | SIF_PAGE;
  ASSERT_TRUE(::GetScrollInfo(w.List(), SB_VERT, &scroll));
  EXPECT_GT(scroll.nMax - scroll.nMin + 1, static_cast<int>(scroll.nPage)) << "the rows past the screen scroll";

  BeginEdit(w.Form(), L"E0003", emEdit);
  Pump();
  const RECT edited = ScreenRect(w.Form().Handle());
  EXPECT_LE(edited.bottom - edited.top, screenHeight);
  for (TControl* field : std::initializer_list<TControl*>{&w.Form().Editor.ledTitle, &w.Form().Editor.ledExec, &w.Form().Editor.ledFolder}) {
    const RECT r = ScreenRect(field->Handle());
    EXPECT_LE(ScreenRect(w.List()).bottom, r.top);
    EXPECT_GE(r.top, edited.top);
    EXPECT_LE(r.bottom, edited.bottom);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(::ChildWindowFromPointEx(w.Form().Handle(),
                                       [&] {
                                         POINT p = middle;
                                         ::ScreenToClient(w.Form().Handle(), &p);
                                         return p;
                                       }(),
                                       CWP_SKIPINVISIBLE),
              field->Handle());
  }
  EXPECT_EQ(w.Form().Editor.ledTitle.Text(), L"Row 3");

  // Back in list mode the list has the whole window again, and the window
  // is still on the screen.
  ASSERT_TRUE(w.Form().actSave.Execute());
  Pump();
  const RECT saved = ScreenRect(w.Form().Handle());
  EXPECT_GE(saved.top, 0);
  EXPECT_LE(saved.bottom, screenHeight);
  ::GetClientRect(w.Form().Handle(), &client);
  ::MapWindowPoints(w.Form().Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(ScreenRect(w.List()).bottom, client.bottom);
}

TEST(Editor, BlankTitleTakesTheLaunchFieldAndABlankLaunchFieldIsAskedFor) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "One")}));
  BeginEdit(w.Form(), L"", emNew);
  w.Form().Editor.ledTitle.SetText(L"   ");
  w.Form().Editor.ledExec.SetText(L"C:\\Tools\\calc.exe");
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"One", "C:\\Tools\\calc.exe"}));

  EXPECT_TRUE(w.prompts.messages.empty());

  // Saved with nothing to launch: the editor stays with all that was typed,
  // says what is missing, and the caret waits in the launch field.
  const std::string before = ReadAll(w.Path());
  w.Form().Show();
  BeginEdit(w.Form(), L"", emNew);
  Pump();
  w.Form().Editor.ledTitle.SetText(L"Nothing");
  w.Form().Editor.ledExec.SetText(L" \t ");
  w.Form().Editor.ledParams.SetText(L"-n");
  w.Form().Editor.ledFolder.SetText(L"C:\\Work");
  ASSERT_EQ(::GetFocus(), w.Form().Editor.ledTitle.Handle());
  ASSERT_TRUE(w.Form().actSave.Execute());
  Pump();
  EXPECT_TRUE(w.Form().InEditMode());
  EXPECT_EQ(ReadAll(w.Path()), before);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Warning);
  EXPECT_EQ(w.prompts.messages[0].text,
            L"Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".");
  EXPECT_EQ(::GetFocus(), w.Form().Editor.ledExec.Handle());
  EXPECT_EQ(w.Form().Editor.ledTitle.Text(), L"Nothing");
  EXPECT_EQ(w.Form().Editor.ledExec.Text(), L" \t ");
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"-n");
  EXPECT_EQ(w.Form().Editor.ledFolder.Text(), L"C:\\Work");
  // Filled in, the same entry is saved.
  w.Form().Editor.ledExec.SetText(L"C:\\Tools\\n.exe");
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"One", "C:\\Tools\\calc.exe", "Nothing"}));
  EXPECT_EQ(w.prompts.messages.size(), 1u);
}

TEST(Editor, NewLikeThisCopiesTheIconAndEditKeepsIt) {
  WindowFixture w;
  EntrySpec withIcon = Entry("E1", "Mail", "mail.exe");
  const std::string ico = ReadAll(ImagePath(L"sizes-16-32-48.ico"));
  static const char* digits = "0123456789ABCDEF";
  for (unsigned char b : ico) withIcon.iconHex += {digits[b >> 4], digits[b & 15]};
  withIcon.parameters = "-x";
  withIcon.folder = "C:\\Mail";
  ASSERT_TRUE(w.Open({withIcon}));
  w.Form().ListBox.SetSelected(0);
  ASSERT_TRUE(w.Form().actLike.Execute());
  const std::wstring copyKey = w.Form().CurrentKey();
  EXPECT_NE(copyKey, L"E1");
  ASSERT_TRUE(w.Form().actSave.Execute());
  w.Form().ListBox.SetSelected(0);
  ASSERT_TRUE(w.Form().actEdit.Execute());
  w.Form().Editor.ledTitle.SetText(L"Mail (edited)");
  ASSERT_TRUE(w.Form().actSave.Execute());

  const std::vector<std::uint8_t> original(ico.begin(), ico.end());
  EXPECT_EQ(w.FileIcon("E1"), original);
  EXPECT_EQ(w.FileValue("E1", "Caption"), std::optional<std::string>("Mail (edited)"));
  const std::string copy = ToUtf8(copyKey);
  EXPECT_EQ(w.FileValue(copy, "Caption"), std::optional<std::string>("Mail"));
  EXPECT_EQ(w.FileValue(copy, "CommandLine"), std::optional<std::string>("mail.exe"));
  EXPECT_EQ(w.FileValue(copy, "Parameters"), std::optional<std::string>("-x"));
  EXPECT_EQ(w.FileValue(copy, "WorkingDir"), std::optional<std::string>("C:\\Mail"));
  EXPECT_EQ(w.FileIcon(copy), original);
}

TEST(Editor, EnterWalksTheFieldsAndSavesOnSave) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "One")}));
  w.Form().Show();
  BeginEdit(w.Form(), L"", emNew);
  TfrmMain& f = w.Form();
  ASSERT_EQ(::GetFocus(), f.Editor.ledTitle.Handle());
  f.Editor.ledExec.SetText(L"notepad.exe");
  const HWND walk[] = {f.Editor.ledExec.Handle(), f.Editor.ledParams.Handle(), f.Editor.ledFolder.Handle(), f.Editor.btnSave.Handle()};
  for (HWND next : walk) {
    Press(VK_RETURN);
    EXPECT_EQ(::GetFocus(), next);
  }
  Press(VK_RETURN);
  EXPECT_FALSE(f.InEditMode());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"One", "notepad.exe"}));
}

TEST(Editor, CtrlOInTheTitleAppendsTheChosenFileToTheParameters) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  BeginEdit(w.Form(), L"", emNew);
  w.Form().Editor.ledParams.SetText(L"--open ");
  w.Form().Editor.ledFolder.SetText(L"C:\\Docs");
  w.prompts.openAnswers.push_back(L"C:\\Docs\\report.txt");
  ASSERT_EQ(::GetFocus(), w.Form().Editor.ledTitle.Handle());
  Press('O', true);
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.prompts.openPrompts[0].title, L"Select file");
  EXPECT_EQ(w.prompts.openPrompts[0].filter, L"Programs|*.exe;*.lnk|All files|*.*");
  EXPECT_EQ(w.prompts.openPrompts[0].defaultExtension, L".exe");
  EXPECT_EQ(w.prompts.openPrompts[0].initialFolder, L"C:\\Docs");
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"--open C:\\Docs\\report.txt");
  EXPECT_EQ(w.Form().Editor.ledExec.Text(), L"");
  // A cancelled prompt changes nothing.
  Press('O', true);
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"--open C:\\Docs\\report.txt");
}

TEST(Editor, ChoosingAProgramForTheLaunchFieldFillsTitleAndFolder) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  BeginEdit(w.Form(), L"", emNew);
  TempDir dir;
  const std::wstring program = dir.File(L"Tool.exe");
  WriteAll(program, "MZ");
  w.prompts.openAnswers.push_back(program);
  ASSERT_TRUE(::PostMessageW(w.Form().Editor.sbExec.Handle(), BM_CLICK, 0, 0));
  Pump();
  EXPECT_EQ(w.Form().Editor.ledExec.Text(), program);
  EXPECT_EQ(w.Form().Editor.ledFolder.Text(), dir.path().wstring());
  EXPECT_FALSE(w.Form().Editor.ledTitle.Text().empty());
  // A typed folder stays.
  w.Form().Editor.ledFolder.SetText(L"D:\\Mine");
  w.prompts.openAnswers.push_back(program);
  ::PostMessageW(w.Form().Editor.sbExec.Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(w.Form().Editor.ledFolder.Text(), L"D:\\Mine");
}

TEST(Editor, AfterTheFilePromptTypingGoesOnAfterTheChosenFile) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  BeginEdit(w.Form(), L"", emNew);
  w.Form().Editor.ledParams.SetText(L"--open ");
  w.prompts.openAnswers.push_back(L"C:\\Docs\\a.txt");
  ASSERT_TRUE(::PostMessageW(w.Form().Editor.sbParams.Handle(), BM_CLICK, 0, 0));
  Pump();
  ASSERT_EQ(w.Form().Editor.ledParams.Text(), L"--open C:\\Docs\\a.txt");
  ASSERT_EQ(::GetFocus(), w.Form().Editor.ledParams.Handle());
  DWORD start = 0, end = 0;
  ::SendMessageW(w.Form().Editor.ledParams.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 20u);
  EXPECT_EQ(end, 20u);
}

TEST(Editor, ADroppedShortcutFillsTheEditorFromTheLink) {
  TempDir dir;
  const std::wstring folder = dir.File(L"Pr\u00fcfung \u0416");
  std::filesystem::create_directories(folder);
  const std::wstring program = folder + L"\\\u65e5\u672c.exe";
  WriteAll(program, "MZ");
  const std::wstring link = dir.File(L"Mein Werkzeug.lnk");
  ASSERT_TRUE(WriteShortcut(link, program, L"--mode \"\u0416 \u00e9\"", folder, L""));

  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  BeginEdit(w.Form(), L"", emNew);
  w.Form().Editor.ledTitle.SetText(L"typed");
  ::SendMessageW(w.Form().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({link})), 0);
  EXPECT_EQ(w.Form().Editor.ledExec.Text(), program);
  EXPECT_EQ(w.Form().Editor.ledFolder.Text(), folder);
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"--mode \"\u0416 \u00e9\"");
  EXPECT_EQ(w.Form().Editor.ledTitle.Text(), L"Mein Werkzeug");
  EXPECT_FALSE(w.Form().Editor.imgIcon.Empty());
  // The drop filled the editor only; nothing is written before the save.
  EXPECT_TRUE(w.FileCaptions().empty());
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"Mein Werkzeug"}));
}

// Files dropped on the list, not the editor, become entries, every one of
// them, named as the shell names them; the window stays on the list.
TEST(Editor, FilesDroppedOnTheListBecomeEntriesEachOne) {
  TempDir dir;
  const std::wstring first = dir.File(L"Eins.exe"), second = dir.File(L"Zwei Drei.txt");
  WriteAll(first, "MZ");
  WriteAll(second, "text");
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  ::SendMessageW(w.Form().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({first, second})), 0);
  Pump();
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_TRUE(w.Alive());
  const std::vector<std::string> keys = w.FileKeys();
  ASSERT_EQ(keys.size(), 3u);
  std::vector<std::optional<std::string>> files;
  for (const std::string& key : keys) files.push_back(w.FileValue(key, "CommandLine"));
  EXPECT_EQ(files[0], std::optional<std::string>("app.exe"));
  // The two new keys come from the clock, in the order of the drop.
  EXPECT_EQ(files[1], std::optional<std::string>(ToUtf8(first)));
  EXPECT_EQ(files[2], std::optional<std::string>(ToUtf8(second)));
  EXPECT_EQ(w.RowCaptions().size(), 3u);
}

TEST(Editor, APngIconIsStoredWithItsTransparencyAndShownByTheList) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  BeginEdit(w.Form(), L"", emNew);
  w.Form().Editor.ledExec.SetText(L"paint.exe");
  w.prompts.openAnswers.push_back(ImagePath(L"alpha-3x2.png"));
  ASSERT_TRUE(w.Form().actIcon.Execute());
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.prompts.openPrompts[0].title, L"Select Icon");
  EXPECT_EQ(w.prompts.openPrompts[0].defaultExtension, L".ico");
  ASSERT_FALSE(w.Form().Editor.imgIcon.Empty());
  ASSERT_TRUE(w.Form().actSave.Execute());

  const std::vector<std::string> keys = w.FileKeys();
  ASSERT_EQ(keys.size(), 1u);
  const std::vector<std::uint8_t> icon = w.FileIcon(keys[0]);
  const TIcoParseResult parsed = ParseIco(icon);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed.images.size(), 1u);

  // The list draws it: red where the picture is opaque red, the row's own
  // colour where it is transparent.
  w.Form().Show();
  ::UpdateWindow(w.List());
  Pump();
  HDC dc = ::GetDC(w.List());
  const RECT row = w.Form().ListBox.RowRect(0);
  const COLORREF background = ::GetPixel(dc, row.left + 1, row.top + 1);
  bool redInFirstColumn = false, redInLastColumn = false;
  for (int y = 3; y < 35; ++y) {
    const COLORREF left = ::GetPixel(dc, row.left + 4 + 4, row.top + y);
    const COLORREF right = ::GetPixel(dc, row.left + 4 + 28, row.top + y);
    redInFirstColumn |= GetRValue(left) > 200 && GetGValue(left) < 60 && GetBValue(left) < 60;
    redInLastColumn |= GetRValue(right) > 200 && GetGValue(right) < 60 && GetBValue(right) < 60;
  }
  const COLORREF corner = ::GetPixel(dc, row.left + 4 + 28, row.top + 3 + 4);
  ::ReleaseDC(w.List(), dc);
  EXPECT_TRUE(redInFirstColumn);
  EXPECT_FALSE(redInLastColumn);
  EXPECT_EQ(corner, background);
}

TEST(Editor, EditItemAndNewLikeThisAreOffOnASeparator) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Separator("E18"), Entry("E2", "B")}));
  w.Form().Show();
  Pump();
  const std::string before = ReadAll(w.Path());
  // A drag shows its target there and may end on it; the context menu then
  // opens on the separator.
  w.Form().ListBox.SetSelected(1);
  const std::vector<MenuItemSeen> menu = OpenContextMenu(w.Form());
  EXPECT_FALSE(w.Form().actEdit.Enabled());
  EXPECT_FALSE(w.Form().actLike.Enabled());
  EXPECT_TRUE(w.Form().actDelete.Enabled());
  EXPECT_TRUE(w.Form().actNew.Enabled());
  for (const wchar_t* item : {L"pmEdititem", L"pmNewlikethis"}) EXPECT_FALSE(ItemNamed(menu, item).enabled);
  // Asked directly, the editor does not open on it either.
  BeginEdit(w.Form(), L"E18", emEdit);
  EXPECT_FALSE(w.Form().InEditMode());
  BeginEdit(w.Form(), L"E18", emLike);
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_EQ(ReadAll(w.Path()), before);
  // Back on an entry by the keyboard, both are offered again.
  ::PostMessageW(w.List(), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  ASSERT_EQ(w.Form().ListBox.Selected(), 2);
  EXPECT_TRUE(w.Form().actEdit.Enabled());
  EXPECT_TRUE(w.Form().actLike.Enabled());
}

TEST(Editor, ARemovalFarDownALongListKeepsItsPlace) {
  WindowFixture w;
  const int count = w.OpenLongListScrolledToItsMiddle(3);
  ASSERT_GT(count, 0);
  const int top = count / 2, selected = count / 2 + 3;
  const std::string next = w.RowCaptions()[static_cast<std::size_t>(selected + 1)];
  w.prompts.answers.push_back(TModalResult::Yes);
  ASSERT_TRUE(w.Form().actDelete.Execute());
  Pump();
  ASSERT_EQ(static_cast<int>(w.RowCaptions().size()), count - 1);
  EXPECT_EQ(::SendMessageW(w.List(), LB_GETTOPINDEX, 0, 0), top);
  EXPECT_EQ(w.Form().ListBox.Selected(), selected);
  EXPECT_EQ(w.RowCaptions()[static_cast<std::size_t>(selected)], next);
}

}  // namespace
}  // namespace dorvane::test

namespace dorvane::test {
namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each round of the editor grows the window upward; leaving it must give the
// list its own bounds back, or the popup climbs the screen round by round.
TEST(Editor, LeavingTheEditorGivesTheListItsBoundsBack) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "One"), Entry("E2", "Two"), Entry("E3", "Three")}));
  w.Form().Show();
  Pump();
  const RECT list = ScreenRect(w.Form().Handle());
  for (int round = 0; round < 3; ++round) {
    BeginEdit(w.Form(), L"E2", emEdit);
    Pump();
    ASSERT_TRUE(w.Form().InEditMode());
    const RECT editing = ScreenRect(w.Form().Handle());
    EXPECT_GT(editing.bottom - editing.top, list.bottom - list.top) << "round " << round;
    w.Form().Editor.ledTitle.SetText(L"Two " + std::to_wstring(round));
    ASSERT_TRUE(w.Form().actSave.Execute());
    Pump();
    ASSERT_FALSE(w.Form().InEditMode());
    const RECT after = ScreenRect(w.Form().Handle());
    EXPECT_TRUE(SameRect(after, list)) << "round " << round << ": " << after.left << "," << after.top << " "
                                       << after.right << "," << after.bottom << " instead of " << list.left << ","
                                       << list.top << " " << list.right << "," << list.bottom;
  }

  // A save the file refuses keeps the editor; the save that then goes
  // through still puts the list back where it was.
  BeginEdit(w.Form(), L"E2", emEdit);
  Pump();
  w.Form().Editor.ledTitle.SetText(L"Two again");
  HANDLE held = ::CreateFileW(w.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(w.Form().actSave.Execute());
  ::CloseHandle(held);
  Pump();
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  ASSERT_TRUE(w.Form().InEditMode());
  ASSERT_TRUE(w.Form().actSave.Execute());
  Pump();
  ASSERT_FALSE(w.Form().InEditMode());
  EXPECT_TRUE(SameRect(ScreenRect(w.Form().Handle()), list));
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"One", "Two again", "Three"}));
}

// The "..." beside the parameters adds the chosen file as one more argument.
TEST(Editor, TheParametersButtonAppendsTheFileAsOneArgument) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  BeginEdit(w.Form(), L"", emNew);
  Pump();
  w.Form().Editor.ledParams.SetText(L"/p");
  w.prompts.openAnswers.push_back(L"C:\\docs\\My Notes\\a b.txt");
  ASSERT_TRUE(::PostMessageW(w.Form().Editor.sbParams.Handle(), BM_CLICK, 0, 0));
  Pump();
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"/p \"C:\\docs\\My Notes\\a b.txt\"");
  EXPECT_EQ(w.Form().Editor.ledExec.Text(), L"");
  w.prompts.openAnswers.push_back(L"C:\\docs\\c.txt");
  ASSERT_TRUE(::PostMessageW(w.Form().Editor.sbParams.Handle(), BM_CLICK, 0, 0));
  Pump();
  EXPECT_EQ(w.Form().Editor.ledParams.Text(), L"/p \"C:\\docs\\My Notes\\a b.txt\" C:\\docs\\c.txt");
}

// A right-click chooses the row the menu is about, a separator too, and
// removing it takes the separator out of the file.
TEST(Editor, ASeparatorRightClickedIsTheOneRemoved) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Separator("E18"), Entry("E2", "B")}));
  w.Form().Show();
  Pump();
  w.Form().ListBox.SetSelected(0);
  const POINT at = w.RowCentre(1);
  ASSERT_TRUE(::PostMessageW(w.List(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y)));
  Pump();
  EXPECT_EQ(w.Form().ListBox.Selected(), 1);
  bool offered = false;
  SetPopupChooserForTesting([&](const TPopupMenu& menu, int, int) -> UINT {
    // The menu is built as it opens.
    const TMenuItem* remove = menu.Find(L"pmRemoveitem");
    if (!remove) return 0;
    const UINT state = ::GetMenuState(menu.Handle(), remove->Id(), MF_BYCOMMAND);
    offered = (state & (MF_GRAYED | MF_DISABLED)) == 0;
    return remove->Id();
  });
  w.prompts.answers.push_back(TModalResult::Yes);
  POINT screen = at;
  ::ClientToScreen(w.List(), &screen);
  ::SendMessageW(w.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.List()), MAKELPARAM(screen.x, screen.y));
  SetPopupChooserForTesting(nullptr);
  Pump();
  EXPECT_TRUE(offered);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].text, L"Remove \"Separator\" from the launcher?");
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(w.FileKeys(), (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(w.RowCaptions(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace dorvane::test
