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

HDROP MakeDrop(const std::wstring& file) {
  const std::size_t chars = file.size() + 2;
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(drop + 1, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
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

  w.Form().BeginEdit(L"E0003", emEdit);
  Pump();
  const RECT edited = ScreenRect(w.Form().Handle());
  EXPECT_LE(edited.bottom - edited.top, screenHeight);
  for (TControl* field : std::initializer_list<TControl*>{&w.Form().ledTitle, &w.Form().ledExec, &w.Form().ledFolder}) {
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
  EXPECT_EQ(w.Form().ledTitle.Text(), L"Row 3");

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
  w.Form().BeginEdit(L"", emNew);
  w.Form().ledTitle.SetText(L"   ");
  w.Form().ledExec.SetText(L"C:\\Tools\\calc.exe");
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"One", "C:\\Tools\\calc.exe"}));

  EXPECT_TRUE(w.prompts.messages.empty());

  // Saved with nothing to launch: the editor stays with all that was typed,
  // says what is missing, and the caret waits in the launch field.
  const std::string before = ReadAll(w.Path());
  w.Form().Show();
  w.Form().BeginEdit(L"", emNew);
  Pump();
  w.Form().ledTitle.SetText(L"Nothing");
  w.Form().ledExec.SetText(L" \t ");
  w.Form().ledParams.SetText(L"-n");
  w.Form().ledFolder.SetText(L"C:\\Work");
  ASSERT_EQ(::GetFocus(), w.Form().ledTitle.Handle());
  ASSERT_TRUE(w.Form().actSave.Execute());
  Pump();
  EXPECT_TRUE(w.Form().InEditMode());
  EXPECT_EQ(ReadAll(w.Path()), before);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Warning);
  EXPECT_EQ(w.prompts.messages[0].text,
            L"Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".");
  EXPECT_EQ(::GetFocus(), w.Form().ledExec.Handle());
  EXPECT_EQ(w.Form().ledTitle.Text(), L"Nothing");
  EXPECT_EQ(w.Form().ledExec.Text(), L" \t ");
  EXPECT_EQ(w.Form().ledParams.Text(), L"-n");
  EXPECT_EQ(w.Form().ledFolder.Text(), L"C:\\Work");
  // Filled in, the same entry is saved.
  w.Form().ledExec.SetText(L"C:\\Tools\\n.exe");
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
  w.Form().ledTitle.SetText(L"Mail (edited)");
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
  w.Form().BeginEdit(L"", emNew);
  TfrmMain& f = w.Form();
  ASSERT_EQ(::GetFocus(), f.ledTitle.Handle());
  f.ledExec.SetText(L"notepad.exe");
  const HWND walk[] = {f.ledExec.Handle(), f.ledParams.Handle(), f.ledFolder.Handle(), f.btnSave.Handle()};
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
  w.Form().BeginEdit(L"", emNew);
  w.Form().ledParams.SetText(L"--open ");
  w.Form().ledFolder.SetText(L"C:\\Docs");
  w.prompts.openAnswers.push_back(L"C:\\Docs\\report.txt");
  ASSERT_EQ(::GetFocus(), w.Form().ledTitle.Handle());
  Press('O', true);
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.prompts.openPrompts[0].title, L"Select file");
  EXPECT_EQ(w.prompts.openPrompts[0].filter, L"Programs|*.exe;*.lnk|All files|*.*");
  EXPECT_EQ(w.prompts.openPrompts[0].defaultExtension, L".exe");
  EXPECT_EQ(w.prompts.openPrompts[0].initialFolder, L"C:\\Docs");
  EXPECT_EQ(w.Form().ledParams.Text(), L"--open C:\\Docs\\report.txt");
  EXPECT_EQ(w.Form().ledExec.Text(), L"");
  // A cancelled prompt changes nothing.
  Press('O', true);
  EXPECT_EQ(w.Form().ledParams.Text(), L"--open C:\\Docs\\report.txt");
}

TEST(Editor, ChoosingAProgramForTheLaunchFieldFillsTitleAndFolder) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  w.Form().BeginEdit(L"", emNew);
  TempDir dir;
  const std::wstring program = dir.File(L"Tool.exe");
  WriteAll(program, "MZ");
  w.prompts.openAnswers.push_back(program);
  ASSERT_TRUE(::PostMessageW(w.Form().sbExec.Handle(), BM_CLICK, 0, 0));
  Pump();
  EXPECT_EQ(w.Form().ledExec.Text(), program);
  EXPECT_EQ(w.Form().ledFolder.Text(), dir.path().wstring());
  EXPECT_FALSE(w.Form().ledTitle.Text().empty());
  // A typed folder stays.
  w.Form().ledFolder.SetText(L"D:\\Mine");
  w.prompts.openAnswers.push_back(program);
  ::PostMessageW(w.Form().sbExec.Handle(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(w.Form().ledFolder.Text(), L"D:\\Mine");
}

TEST(Editor, AfterTheFilePromptTypingGoesOnAfterTheChosenFile) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().Show();
  w.Form().BeginEdit(L"", emNew);
  w.Form().ledParams.SetText(L"--open ");
  w.prompts.openAnswers.push_back(L"C:\\Docs\\a.txt");
  ASSERT_TRUE(::PostMessageW(w.Form().sbParams.Handle(), BM_CLICK, 0, 0));
  Pump();
  ASSERT_EQ(w.Form().ledParams.Text(), L"--open C:\\Docs\\a.txt");
  ASSERT_EQ(::GetFocus(), w.Form().ledParams.Handle());
  DWORD start = 0, end = 0;
  ::SendMessageW(w.Form().ledParams.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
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
  w.Form().BeginEdit(L"", emNew);
  w.Form().ledTitle.SetText(L"typed");
  ::SendMessageW(w.Form().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(link)), 0);
  EXPECT_EQ(w.Form().ledExec.Text(), program);
  EXPECT_EQ(w.Form().ledFolder.Text(), folder);
  EXPECT_EQ(w.Form().ledParams.Text(), L"--mode \"\u0416 \u00e9\"");
  EXPECT_EQ(w.Form().ledTitle.Text(), L"Mein Werkzeug");
  EXPECT_FALSE(w.Form().imgIcon.Empty());
  // The drop filled the editor only; nothing is written before the save.
  EXPECT_TRUE(w.FileCaptions().empty());
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"Mein Werkzeug"}));
}

TEST(Editor, APngIconIsStoredWithItsTransparencyAndShownByTheList) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({}));
  w.Form().BeginEdit(L"", emNew);
  w.Form().ledExec.SetText(L"paint.exe");
  w.prompts.openAnswers.push_back(ImagePath(L"alpha-3x2.png"));
  ASSERT_TRUE(w.Form().actIcon.Execute());
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.prompts.openPrompts[0].title, L"Select Icon");
  EXPECT_EQ(w.prompts.openPrompts[0].defaultExtension, L".ico");
  ASSERT_FALSE(w.Form().imgIcon.Empty());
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

TEST(Editor, RemovalAsksFirstAndOnlyYesRemoves) {
  struct Case {
    TModalResult answer;
    std::vector<std::string> after;
  };
  for (const Case& c : {Case{TModalResult::No, {"A", "B"}}, Case{TModalResult::Yes, {"B"}}}) {
    WindowFixture w;
    EntrySpec noTitle = Entry("E2", "B");
    ASSERT_TRUE(w.Open({Entry("E1", "A"), noTitle}));
    w.Form().ListBox.SetSelected(0);
    w.prompts.answers.push_back(c.answer);
    ASSERT_TRUE(w.Form().actDelete.Execute());
    ASSERT_EQ(w.prompts.messages.size(), 1u);
    EXPECT_EQ(w.prompts.messages[0].heading, L"Confirm removal");
    EXPECT_EQ(w.prompts.messages[0].text, L"Remove \"A\" from the launcher?");
    EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Confirmation);
    EXPECT_EQ(w.FileCaptions(), c.after);
    EXPECT_EQ(w.RowCaptions(), c.after);
  }
}

TEST(Editor, TheEntryConfirmedIsRemovedWhereverTheMouseMovedMeanwhile) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Entry("E2", "B"), Entry("E3", "C")}));
  w.Form().ListBox.SetSelected(0);
  // While the question is open the mouse passes over C, which selects it.
  w.prompts.whileShown = [&] {
    const POINT c = w.RowCentre(2);
    ::SendMessageW(w.List(), WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
  };
  w.prompts.answers.push_back(TModalResult::Yes);
  ASSERT_TRUE(w.Form().actDelete.Execute());
  Pump();
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].text, L"Remove \"A\" from the launcher?");
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(w.RowCaptions(), (std::vector<std::string>{"B", "C"}));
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
  SetPopupChooserForTesting([](const TPopupMenu&, int, int) -> UINT { return 0; });
  ::SendMessageW(w.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.List()), MAKELPARAM(10, 10));
  SetPopupChooserForTesting(nullptr);
  EXPECT_FALSE(w.Form().actEdit.Enabled());
  EXPECT_FALSE(w.Form().actLike.Enabled());
  EXPECT_TRUE(w.Form().actDelete.Enabled());
  EXPECT_TRUE(w.Form().actNew.Enabled());
  for (const char* item : {"pmEdititem", "pmNewlikethis"}) {
    TMenuItem* menuItem = w.Form().PopupMenu.Find(FromUtf8(item));
    ASSERT_NE(menuItem, nullptr) << item;
    const UINT state = ::GetMenuState(w.Form().PopupMenu.Handle(), menuItem->Id(), MF_BYCOMMAND);
    EXPECT_TRUE(state & (MF_GRAYED | MF_DISABLED)) << item;
  }
  // Asked directly, the editor does not open on it either.
  w.Form().BeginEdit(L"E18", emEdit);
  EXPECT_FALSE(w.Form().InEditMode());
  w.Form().BeginEdit(L"E18", emLike);
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_EQ(ReadAll(w.Path()), before);
  // Back on an entry by the keyboard, both are offered again.
  ::PostMessageW(w.List(), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  ASSERT_EQ(w.Form().ListBox.Selected(), 2);
  EXPECT_TRUE(w.Form().actEdit.Enabled());
  EXPECT_TRUE(w.Form().actLike.Enabled());
}

TEST(Editor, TheRemovalQuestionQuotesNoTitleAndNamesASeparator) {
  struct Case {
    EntrySpec row;
    const wchar_t* question;
  };
  // An entry without a title quotes nothing; a separator is named.
  for (const Case& c : {Case{Entry("E1", ""), L"Remove \"\" from the launcher?"},
                        Case{Separator("E18"), L"Remove \"Separator\" from the launcher?"}}) {
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("E0", "A"), c.row}));
    w.Form().ListBox.SetSelected(1);
    w.prompts.answers.push_back(TModalResult::No);
    ASSERT_TRUE(w.Form().actDelete.Execute());
    ASSERT_EQ(w.prompts.messages.size(), 1u);
    EXPECT_EQ(w.prompts.messages[0].text, c.question);
  }
}

TEST(Editor, AfterAChangeTheSelectionStaysWhereTheUserWas) {
  struct Case {
    const char* what;
    int selected;
    std::function<void(WindowFixture&)> change;
    std::vector<std::string> rows;
    std::string selectedAfter;
  };
  const auto remove = [](WindowFixture& w) {
    w.prompts.answers.push_back(TModalResult::Yes);
    ASSERT_TRUE(w.Form().actDelete.Execute());
  };
  const Case cases[] = {
      {"a removal selects the next entry", 1, remove, {"A", "C"}, "C"},
      {"removing the last entry selects the one before", 2, remove, {"A", "B"}, "B"},
      {"a new separator keeps the entry it went under", 0,
       [](WindowFixture& w) { ASSERT_TRUE(w.Form().actSeparator.Execute()); }, {"A", "S", "B", "C"}, "A"},
      {"an edited entry stays selected", 0,
       [](WindowFixture& w) {
         w.Form().BeginEdit(L"Ec", emEdit);
         w.Form().ledTitle.SetText(L"C2");
         ASSERT_TRUE(w.Form().actSave.Execute());
       },
       {"A", "B", "C2"}, "C2"},
      {"a new entry is selected", 0,
       [](WindowFixture& w) {
         ASSERT_TRUE(w.Form().actNew.Execute());
         w.Form().ledTitle.SetText(L"N");
         w.Form().ledExec.SetText(L"n.exe");
         ASSERT_TRUE(w.Form().actSave.Execute());
       },
       // Its key is made from the time, so it sorts before these letter keys.
       {"N", "A", "B", "C"}, "N"},
  };
  for (const auto& c : cases) {
    WindowFixture w;
    ASSERT_TRUE(w.Open({Entry("Ea", "A"), Entry("Eb", "B"), Entry("Ec", "C")}));
    w.Form().ListBox.SetSelected(c.selected);
    c.change(w);
    Pump();
    const std::vector<std::string> rows = w.RowCaptions();
    EXPECT_EQ(rows, c.rows) << c.what;
    const int selected = w.Form().ListBox.Selected();
    ASSERT_GE(selected, 0) << c.what;
    ASSERT_LT(selected, static_cast<int>(rows.size())) << c.what;
    EXPECT_EQ(rows[static_cast<std::size_t>(selected)], c.selectedAfter) << c.what;
  }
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

TEST(Editor, SeparatorsGoUnderTheSelectedEntry) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A"), Entry("E2", "B")}));
  w.Form().ListBox.SetSelected(0);
  ASSERT_TRUE(w.Form().actSeparator.Execute());
  EXPECT_EQ(w.Form().CurrentKey(), L"E18");
  EXPECT_EQ(w.RowCaptions(), (std::vector<std::string>{"A", "S", "B"}));
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"A", "S", "B"}));
  EXPECT_FALSE(w.Form().InEditMode());
}

TEST(Editor, ASaveThatFailsKeepsTheEditorAndWhatWasTyped) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  w.Form().BeginEdit(L"", emNew);
  w.Form().ledTitle.SetText(L"Typed title");
  w.Form().ledExec.SetText(L"typed.exe");
  const std::string before = ReadAll(w.Path());
  // Another program holds the file open and lets nobody write or delete it.
  HANDLE held = ::CreateFileW(w.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(w.Form().actSave.Execute());
  ::CloseHandle(held);
  EXPECT_TRUE(w.Form().InEditMode());
  EXPECT_EQ(w.Form().ledTitle.Text(), L"Typed title");
  EXPECT_EQ(w.Form().ledExec.Text(), L"typed.exe");
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Error);
  EXPECT_NE(w.prompts.messages[0].text.find(L"could not be saved"), std::wstring::npos);
  EXPECT_EQ(ReadAll(w.Path()), before);
  // Once the file is free again, the same save goes through.
  ASSERT_TRUE(w.Form().actSave.Execute());
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_EQ(w.FileCaptions(), (std::vector<std::string>{"A", "Typed title"}));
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
    w.Form().BeginEdit(L"E2", emEdit);
    Pump();
    ASSERT_TRUE(w.Form().InEditMode());
    const RECT editing = ScreenRect(w.Form().Handle());
    EXPECT_GT(editing.bottom - editing.top, list.bottom - list.top) << "round " << round;
    w.Form().ledTitle.SetText(L"Two " + std::to_wstring(round));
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
  w.Form().BeginEdit(L"E2", emEdit);
  Pump();
  w.Form().ledTitle.SetText(L"Two again");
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
  w.Form().BeginEdit(L"", emNew);
  Pump();
  w.Form().ledParams.SetText(L"/p");
  w.prompts.openAnswers.push_back(L"C:\\docs\\My Notes\\a b.txt");
  ASSERT_TRUE(::PostMessageW(w.Form().sbParams.Handle(), BM_CLICK, 0, 0));
  Pump();
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.Form().ledParams.Text(), L"/p \"C:\\docs\\My Notes\\a b.txt\"");
  EXPECT_EQ(w.Form().ledExec.Text(), L"");
  w.prompts.openAnswers.push_back(L"C:\\docs\\c.txt");
  ASSERT_TRUE(::PostMessageW(w.Form().sbParams.Handle(), BM_CLICK, 0, 0));
  Pump();
  EXPECT_EQ(w.Form().ledParams.Text(), L"/p \"C:\\docs\\My Notes\\a b.txt\" C:\\docs\\c.txt");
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
  TMenuItem* remove = w.Form().PopupMenu.Find(L"pmRemoveitem");
  ASSERT_NE(remove, nullptr);
  bool offered = false;
  SetPopupChooserForTesting([&](const TPopupMenu& menu, int, int) -> UINT {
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
