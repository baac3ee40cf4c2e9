// The jump list as the model keeps it: which tasks the entries make, when the
// list is rebuilt (after every change of the rows, at a start only when the
// launcher has none yet, never at a plain start), and that its failure never
// reaches the launcher. The system's list sits behind a seam that records
// what would be committed; the marker that tells "none yet" is a real file.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/uXMLConfig.h"
#include "model/LauncherModel.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/JumpList.h"
#include "platform/Text.h"
#include "portable/RecordingJumpList.h"
#include "portable/TestUtil.h"

namespace dorvane::test {
namespace {

// A task as one line: "title|file|parameters|folder", "-" for a separator.
std::vector<std::string> Lines(const std::vector<TJumpTask>& tasks) {
  std::vector<std::string> out;
  for (const TJumpTask& t : tasks)
    out.push_back(t.separator ? "-"
                              : ToUtf8(t.title) + "|" + ToUtf8(t.file) + "|" + ToUtf8(t.parameters) + "|" +
                                    ToUtf8(t.workingDir));
  return out;
}

const std::string kLauncher =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration><Launchers type=\"section\">"
    "<E1 type=\"section\"><CommandLine type=\"text\">a.exe</CommandLine><Caption type=\"text\">One</Caption>"
    "<Parameters type=\"text\">-a</Parameters><WorkingDir type=\"text\">C:\\A</WorkingDir></E1>"
    "<E5 type=\"section\"><Separator type=\"boolean\">yes</Separator></E5>"
    "<E9 type=\"section\"><CommandLine type=\"text\">b.exe</CommandLine><Caption type=\"text\">Nine</Caption>"
    "<Parameters type=\"text\"></Parameters><WorkingDir type=\"text\">C:\\B</WorkingDir></E9>"
    "</Launchers></Configuration>";

class JumpList : public ::testing::Test {
 protected:
  void Open() {
    WriteAll(path_, kLauncher);
    model_.SetJumpList(&list_, L"Dorvane.Launcher.0123456789ABCDEF");
    model_.Open(path_, TXMLConfig::kTextsReadTogether);
    model_.Refresh(L"Add new item");
  }
  TempDir dir_;
  std::wstring path_ = dir_.File(L"Work.dvx");
  RecordingJumpList list_;
  TLauncherModel model_;
};

TEST_F(JumpList, EveryChangeOfTheRowsCommitsTheEntriesInTheirOrder) {
  Open();
  EXPECT_TRUE(list_.commits.empty()) << "a plain start commits nothing";
  struct Step {
    const char* name;
    std::function<TOutcome()> change;
    std::vector<std::string> tasks;
  };
  const Step steps[] = {
      {"add",
       [&] {
         (void)model_.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, 9});
         return model_.Save(TLauncherEntry{L"New", L"n.exe", L"-n \"x y\"", L"C:\\N", {}});
       },
       {"One|a.exe|-a|C:\\A", "New|n.exe|-n \"x y\"|C:\\N", "-", "Nine|b.exe||C:\\B"}},
      {"edit",
       [&] {
         (void)model_.BeginEdit(L"E9", emEdit, {2026, 5, 6, 7, 8, 10});
         return model_.Save(TLauncherEntry{L"Nine!", L"c.exe", L"/q", L"D:\\", {}});
       },
       {"One|a.exe|-a|C:\\A", "New|n.exe|-n \"x y\"|C:\\N", "-", "Nine!|c.exe|/q|D:\\"}},
      {"separator", [&] { return model_.AddSeparatorAfter(0); },
       {"One|a.exe|-a|C:\\A", "-", "New|n.exe|-n \"x y\"|C:\\N", "-", "Nine!|c.exe|/q|D:\\"}},
      // One dragged down onto New lands below it.
      {"move", [&] { return model_.Move(0, 2); },
       {"-", "New|n.exe|-n \"x y\"|C:\\N", "One|a.exe|-a|C:\\A", "-", "Nine!|c.exe|/q|D:\\"}},
      {"remove", [&] { return model_.Remove(model_.Row(1)->key); },
       {"-", "One|a.exe|-a|C:\\A", "-", "Nine!|c.exe|/q|D:\\"}},
  };
  for (const Step& step : steps) {
    const std::size_t before = list_.commits.size();
    ASSERT_TRUE(step.change().done()) << step.name;
    model_.Refresh(L"Add new item");
    ASSERT_EQ(list_.commits.size(), before + 1) << step.name;
    EXPECT_EQ(list_.commits.back().appId, L"Dorvane.Launcher.0123456789ABCDEF") << step.name;
    EXPECT_EQ(Lines(list_.commits.back().tasks), step.tasks) << step.name;
  }
  // Removing the last entries leaves an empty list, committed as such.
  while (model_.HasEntries()) {
    ASSERT_TRUE(model_.Remove(model_.Row(0)->key).done());
    model_.Refresh(L"Add new item");
  }
  EXPECT_TRUE(list_.commits.back().tasks.empty());
}

TEST_F(JumpList, WhatChangesNoRowCommitsNothing) {
  Open();
  // Refused, failed, cancelled and unchanged: the rows are as they were.
  (void)model_.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, 9});
  EXPECT_TRUE(model_.Save(TLauncherEntry{L"Blank", L"  ", L"", L"", {}}).refused());
  SetWriteFaultForTesting(WriteFault::Replace);
  EXPECT_TRUE(model_.Save(TLauncherEntry{L"New", L"n.exe", L"", L"", {}}).failed());
  model_.Cancel();
  EXPECT_TRUE(model_.Remove(L"E1").failed());
  EXPECT_TRUE(model_.AddSeparatorAfter(0).failed());
  EXPECT_TRUE(model_.Move(0, 2).failed());
  SetWriteFaultForTesting(WriteFault::None);
  EXPECT_FALSE(model_.Move(0, 0).done());
  EXPECT_TRUE(model_.StoreLanguage(L"de").done());
  EXPECT_TRUE(list_.commits.empty());
}

TEST_F(JumpList, AStartBuildsTheListOnlyWhenTheLauncherHasNone) {
  list_.built = true;
  Open();
  model_.EnsureJumpList();
  EXPECT_EQ(list_.asked, std::vector<std::wstring>{L"Dorvane.Launcher.0123456789ABCDEF"});
  EXPECT_TRUE(list_.commits.empty());

  list_.built = false;
  model_.EnsureJumpList();
  ASSERT_EQ(list_.commits.size(), 1u);
  EXPECT_EQ(Lines(list_.commits[0].tasks),
            (std::vector<std::string>{"One|a.exe|-a|C:\\A", "-", "Nine|b.exe||C:\\B"}));
  // The launcher file is not written for it.
  EXPECT_EQ(ReadAll(path_), kLauncher);
}

TEST_F(JumpList, AFailingListNeverStopsTheLauncher) {
  Open();
  for (const bool throws : {false, true}) {
    list_.answer = false;
    list_.throws = throws;
    (void)model_.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, throws ? 20 : 10});
    EXPECT_TRUE(model_.Save(TLauncherEntry{L"New", L"n.exe", L"", L"", {}}).done()) << throws;
    EXPECT_EQ(model_.Mode(), TMode::List) << throws;
    model_.Refresh(L"Add new item");
    list_.built = false;
    model_.EnsureJumpList();
  }
  EXPECT_EQ(list_.commits.size(), 4u);
  EXPECT_EQ(model_.RowCount(), 5);
}

TEST(SystemJumpList, AMarkerPerIdentityTellsThatTheListWasBuilt) {
  TempDir dir;
  const std::wstring folder = dir.File(L"Dorvane") + kPathDelimiter + L"JumpLists";
  int asked = 0;
  TSystemJumpList list([&] {
    ++asked;
    return folder;
  });
  EXPECT_EQ(asked, 0) << "the folder is looked for when first needed, not when the list is made";
  EXPECT_FALSE(list.Built(L"Dorvane.Launcher.AAAA"));
  // Natively (and under Wine) the system has no jump list: the commit fails,
  // quietly, and is not tried again at the next start.
  (void)list.Commit(L"Dorvane.Launcher.AAAA", {TJumpTask{false, L"One", L"a.exe", L"", L""}});
  EXPECT_TRUE(list.Built(L"Dorvane.Launcher.AAAA"));
  EXPECT_TRUE(FileExists(folder + kPathDelimiter + L"Dorvane.Launcher.AAAA"));
  EXPECT_FALSE(list.Built(L"Dorvane.Launcher.BBBB"));
  EXPECT_EQ(asked, 1);

  // Without a folder to remember it in, a start never builds the list.
  TSystemJumpList nowhere([] { return std::wstring(); });
  EXPECT_TRUE(nowhere.Built(L"Dorvane.Launcher.AAAA"));
}

}  // namespace
}  // namespace dorvane::test
