// The popup on a launcher file that is not yet a launcher: a file of no
// bytes, a path in a folder not yet made, and places no save can reach,
// which the popup says as it opens instead of at the first edit.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

namespace fs = std::filesystem;

// Shows the popup as the program does, and lets what it posted run.
void ShowPopup(WindowFixture& w) {
  w.Form().Show();
  Pump();
}

// Adds an entry through the editor, as a click on the placeholder does.
void AddThroughTheEditor(WindowFixture& w, const std::wstring& command) {
  BeginEdit(w.Form(), L"", emNew);
  w.Form().Editor.ledExec.SetText(command);
  (void)w.Form().actSave.Execute();
  Pump();
}

TEST(OpenPlace, AFileOfNoBytesOpensAsAnEmptyLauncherAndTheFirstAddWritesIt) {
  WindowFixture w;
  ASSERT_TRUE(w.OpenRaw(""));
  ShowPopup(w);
  EXPECT_TRUE(w.Alive());
  EXPECT_TRUE(::IsWindowVisible(w.Form().Handle()));
  EXPECT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages.front().text);
  EXPECT_EQ(w.RowCaptions(), std::vector<std::string>{"Add new item"});
  EXPECT_EQ(ReadAll(w.Path()), "");
  AddThroughTheEditor(w, L"calc.exe");
  EXPECT_TRUE(w.prompts.messages.empty());
  EXPECT_EQ(w.FileCaptions(), std::vector<std::string>{"calc.exe"});
  EXPECT_EQ(w.RowCaptions(), std::vector<std::string>{"calc.exe"});
}

TEST(OpenPlace, AMissingFolderIsNotReportedAndIsMadeByTheFirstAdd) {
  WindowFixture w;
  const fs::path folder = w.Dir().path() / "Launchers" / "Work";
  ASSERT_TRUE(w.OpenAt((folder / "work.dvx").wstring()));
  ShowPopup(w);
  EXPECT_TRUE(::IsWindowVisible(w.Form().Handle()));
  EXPECT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages.front().text);
  EXPECT_EQ(w.RowCaptions(), std::vector<std::string>{"Add new item"});
  // Opening wrote nothing, not even the folder.
  EXPECT_FALSE(fs::exists(w.Dir().path() / "Launchers"));
  AddThroughTheEditor(w, L"notepad.exe");
  EXPECT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages.front().text);
  EXPECT_EQ(w.FileCaptions(), std::vector<std::string>{"notepad.exe"});
  EXPECT_FALSE(w.Form().Editor.ledExec.Visible());
}

TEST(OpenPlace, APlaceNoSaveCanReachIsSaidOnceAsThePopupOpens) {
  struct Case {
    const char* what;
    std::wstring path;
    std::wstring mentions;
  };
  WindowFixture probe;  // only for a folder to make the cases in
  const fs::path dir = probe.Dir().path();
  fs::create_directory(dir / "folder.dvx");
  WriteAll((dir / "foreign.dvx").wstring(), "<?xml version=\"1.0\"?>\r\n<Settings/>\r\n");
  const Case cases[] = {
      {"a folder at the path", (dir / "folder.dvx").wstring(), L"It is a folder."},
      {"a root that is not a launcher's", (dir / "foreign.dvx").wstring(), L"\"Settings\""},
      {"a share whose server is not there", L"\\\\nosuchserver\\share\\x.dvx", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowFixture w;
    ASSERT_TRUE(w.OpenAt(c.path));
    // Nothing is said before the popup is there to be seen.
    EXPECT_TRUE(w.prompts.messages.empty());
    ShowPopup(w);
    EXPECT_TRUE(w.Alive());
    ASSERT_EQ(w.prompts.messages.size(), 1u);
    const ShownMessage& said = w.prompts.messages[0];
    EXPECT_EQ(said.type, TMsgDlgType::Warning);
    EXPECT_NE(said.text.find(c.path), std::wstring::npos) << ToUtf8(said.text);
    EXPECT_NE(said.text.find(c.mentions), std::wstring::npos) << ToUtf8(said.text);
    // Said once: another show or paint says nothing more.
    w.Form().Show();
    ::UpdateWindow(w.List());
    Pump();
    EXPECT_EQ(w.prompts.messages.size(), 1u);
    EXPECT_TRUE(::IsWindowVisible(w.Form().Handle()));
  }
  // Nothing was written beside or into them.
  EXPECT_TRUE(fs::is_empty(dir / "folder.dvx"));
  EXPECT_EQ(ReadAll((dir / "foreign.dvx").wstring()), "<?xml version=\"1.0\"?>\r\n<Settings/>\r\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.dvx", "foreign.dvx"}));
}

// Where no save can reach, the commands that change the launcher are not
// offered: the user is not asked to fill in an entry that cannot be kept.
TEST(OpenPlace, AtAFolderAtThePathTheMenuOffersNoChange) {
  WindowFixture w;
  const fs::path folder = w.Dir().path() / "a.dvx";
  fs::create_directory(folder);
  ASSERT_TRUE(w.OpenAt(folder.wstring()));
  ShowPopup(w);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  const std::vector<MenuItemSeen> menu = OpenContextMenu(w.Form(), L"pmAddnewitem");
  EXPECT_FALSE(ItemNamed(menu, L"pmAddnewitem").enabled);
  EXPECT_TRUE(ItemNamed(menu, L"pmHelp").enabled);
  EXPECT_FALSE(w.Form().actNew.Enabled());
  EXPECT_FALSE(w.Form().InEditMode());
  EXPECT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace dorvane::test
