// The launcher model: rows from the catalogue, modes and commands, what the
// editor loads, and what each command that changes the launcher reports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "model/LauncherModel.h"
#include "platform/AtomicFile.h"
#include "portable/TestUtil.h"

namespace dorvane::test {
namespace {

TEST(LauncherModel, DesignedSizesScaleLikeMulDiv) {
  struct Case {
    int value, dpi, expected;
  };
  const Case cases[] = {
      {40, 96, 40},  {16, 96, 16},  {40, 144, 60},  {16, 144, 24},  {253, 144, 380}, {250, 120, 313},
      {44, 120, 55}, {3, 144, 5},   {-16, 144, -24}, {1, 144, 2},   {253, 192, 506}, {7, 120, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleDesign(c.value, c.dpi), c.expected) << c.value << "@" << c.dpi;
}

TEST(LauncherModel, CategorySwitchGoesByCategory) {
  struct Case {
    const wchar_t* category;
    bool flag;
    std::optional<bool> state;
  };
  const Case cases[] = {
      {L"Main", true, true},           {L"Main", false, false},         {L"Edit", true, false},
      {L"Edit", false, true},          {L"Help", true, std::nullopt},   {L"Help", false, std::nullopt},
      {L"", true, std::nullopt},       {L"", false, std::nullopt},
      // A category is looked for inside the texts, case included.
      {L"ai", true, true},             {L"main", true, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CategorySwitch(c.category, L"Main", L"Edit", c.flag), c.state) << ToUtf8(c.category) << " " << c.flag;
}

class Model : public ::testing::Test {
 protected:
  TXMLConfig& Open(const std::string& launchers) {
    WriteAll(path_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>" + launchers + "</Configuration>");
    store_ = std::make_unique<TXMLConfig>(path_, false);
    model.Bind(store_.get());
    model.Refresh(L"Add new item");
    return *store_;
  }
  static std::string E(const std::string& key, const std::string& caption = "", const std::string& icon = "") {
    return "<" + key + " type=\"section\"><CommandLine type=\"text\">" + key + ".exe</CommandLine>" +
           (caption.empty() ? "" : "<Caption type=\"text\">" + caption + "</Caption>") +
           "<Parameters type=\"text\">-p " + key + "</Parameters><WorkingDir type=\"text\">C:\\" + key +
           "</WorkingDir>" + (icon.empty() ? "" : "<Icon type=\"binary\">" + icon + "</Icon>") + "</" + key + ">";
  }
  static std::string S(const std::string& key) {
    return "<" + key + " type=\"section\"><Separator type=\"boolean\">yes</Separator></" + key + ">";
  }
  static std::string L(const std::string& inner) { return "<Launchers type=\"section\">" + inner + "</Launchers>"; }

  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> out;
    for (const auto& r : model.Rows()) out.push_back(r.kind == TRowKind::Separator ? L"-" : r.title);
    return out;
  }
  // Enabled commands as a string of names, in the model's order.
  std::wstring EnabledCommands() const {
    std::wstring out;
    for (const auto& c : model.Commands())
      if (model.Enabled(c.name)) out += c.name + L" ";
    return out;
  }

  TempDir dir_;
  std::wstring path_ = dir_.File(L"l.dvx");
  std::unique_ptr<TXMLConfig> store_;
  TLauncherModel model;
};

TEST_F(Model, RowsAndHeightsFollowTheCatalogue) {
  struct Case {
    std::string launchers;
    std::vector<std::wstring> titles;  // "-" for a separator
    std::vector<TRowKind> kinds;
    int height96, height144;
  };
  const Case cases[] = {
      {"", {L"Add new item"}, {TRowKind::Placeholder}, 41, 61},
      {L(""), {L"Add new item"}, {TRowKind::Placeholder}, 41, 61},
      // Key order, not file order; a missing title shows the key.
      {L(E("E2", "Two") + S("E18") + E("E1")), {L"E1", L"-", L"Two"},
       {TRowKind::Entry, TRowKind::Separator, TRowKind::Entry}, 97, 145},
      {L(S("E18")), {L"-"}, {TRowKind::Separator}, 17, 25},
  };
  for (const auto& c : cases) {
    Open(c.launchers);
    EXPECT_EQ(Titles(), c.titles) << c.launchers;
    std::vector<TRowKind> kinds;
    for (const auto& r : model.Rows()) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, c.kinds) << c.launchers;
    EXPECT_EQ(model.HasEntries(), c.kinds[0] != TRowKind::Placeholder) << c.launchers;
    EXPECT_EQ(model.ListHeight(96), c.height96) << c.launchers;
    EXPECT_EQ(model.ListHeight(144), c.height144) << c.launchers;
  }
}

TEST(ModelScreen, MostEntriesShownCountsAPartlyShownLastRow) {
  struct Case {
    int height, dpi, entries;
  };
  // Rows are 40 pixels at 96 dpi, 60 at 144.
  const Case cases[] = {{800, 96, 20}, {801, 96, 21}, {39, 96, 1}, {800, 144, 14}, {1080, 144, 18}, {0, 96, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TLauncherModel::MostEntriesShown(c.height, c.dpi), c.entries) << c.height << " at " << c.dpi;
}

TEST_F(Model, ScreenReadersHearTitlesNotKeys) {
  Open(L(E("E1", "Mail") + S("E18") + E("E2")));
  EXPECT_EQ(model.AccessibleName(0, L"Separator"), L"Mail");
  EXPECT_EQ(model.AccessibleName(1, L"Separator"), L"Separator");
  EXPECT_EQ(model.AccessibleName(2, L"Separator"), L"E2");
  EXPECT_EQ(model.AccessibleName(3, L"Separator"), L"");
}

TEST_F(Model, TheSelectionAfterARefreshStaysWhereTheUserWas) {
  struct Case {
    const char* what;
    std::string launchers;
    TRowChoice wanted, previous;
    int row;
  };
  // Rows of the first launcher: 0 E1, 1 E2, 2 separator E3, 3 E4.
  const std::string four = L(E("E1") + E("E2") + S("E3") + E("E4"));
  const Case cases[] = {
      {"nothing known: the first entry", four, {}, {}, 0},
      {"nothing known, separator first: the entry after it", L(S("E1") + E("E2")), {}, {}, 1},
      {"the entry just saved", four, {L"E4", -1}, {L"E1", 0}, 3},
      {"a saved key that is not listed: the earlier selection", four, {L"E9", -1}, {L"E2", 1}, 1},
      {"the row a move landed on", four, {L"", 3}, {L"E1", 0}, 3},
      {"a wanted row past the end: the earlier selection", four, {L"", 7}, {L"E2", 1}, 1},
      {"the selected key still listed, moved down", four, {}, {L"E4", 1}, 3},
      {"a removed entry: the one now in its place", four, {}, {L"E0", 1}, 1},
      {"a removed entry before a separator: the entry past it", four, {}, {L"E0", 2}, 3},
      {"the last entry removed: the one before it", four, {}, {L"E5", 4}, 3},
      {"a separator alone: nothing to select", L(S("E1")), {}, {L"E0", 0}, -1},
      {"no entries: the placeholder", "", {}, {L"E1", 0}, 0},
  };
  for (const auto& c : cases) {
    Open(c.launchers);
    EXPECT_EQ(model.RowToSelect(c.wanted, c.previous), c.row) << c.what;
  }
}

TEST_F(Model, ClicksAndItemCommandsTellEntriesFromEverythingElse) {
  TXMLConfig& store = Open(L(E("E1") + S("E18")));
  const TClick launch = model.Click(0);
  EXPECT_EQ(launch.action, TClick::Action::Launch);
  EXPECT_EQ(launch.command.CommandLine, L"E1.exe");
  EXPECT_EQ(launch.command.Parameters, L"-p E1");
  EXPECT_EQ(launch.command.WorkingDir, L"C:\\E1");
  EXPECT_EQ(model.Click(1).action, TClick::Action::Nothing);
  EXPECT_EQ(model.Click(2).action, TClick::Action::Nothing);
  EXPECT_EQ(model.Click(-1).action, TClick::Action::Nothing);
  EXPECT_EQ(model.EntryKeyAt(0), std::optional<std::wstring>(L"E1"));
  EXPECT_EQ(model.EntryKeyAt(1), std::optional<std::wstring>(L"E18"));
  EXPECT_EQ(model.EntryKeyAt(-1), std::nullopt);
  EXPECT_EQ(model.EntryKeyAt(2), std::nullopt);
  // An entry removed behind the rows' back is no entry any more.
  store.EraseSection(L"Launchers.E1");
  EXPECT_EQ(model.EntryKeyAt(0), std::nullopt);
  EXPECT_EQ(model.Click(0).action, TClick::Action::NewEntry);

  Open("");
  EXPECT_EQ(model.Click(0).action, TClick::Action::NewEntry);
  EXPECT_EQ(model.EntryKeyAt(0), std::nullopt);
}

TEST_F(Model, CommandsFollowTheModeAndTheEntries) {
  const std::wstring listWithEntries =
      L"actNew actDelete actLike actEdit actLauncher actHelp actSeparator actLanguage ";
  const std::wstring listWithout = L"actNew actLauncher actHelp actLanguage ";
  const std::wstring edit = L"actNavigate actCancel actSave actIcon actDialog actHelp ";

  Open(L(E("E1")));
  model.EnableCategories(category::Main, category::Edit, true);
  EXPECT_EQ(EnabledCommands(), listWithEntries);
  model.BeginEdit(L"E1", emEdit, {2026, 1, 2, 3, 4, 5});
  EXPECT_EQ(model.Mode(), TMode::Edit);
  EXPECT_EQ(EnabledCommands(), edit);

  Open("");
  model.EnableCategories(category::Main, category::Edit, true);
  EXPECT_EQ(EnabledCommands(), listWithout);
  model.BeginEdit(L"", emNew, {2026, 1, 2, 3, 4, 5});
  EXPECT_EQ(EnabledCommands(), edit);
  // A save that leaves the list empty still offers no item commands.
  ASSERT_TRUE(model.Save(TLauncherEntry{L"", L"  ", L"", L"", {}}).done());
  EXPECT_EQ(model.Mode(), TMode::List);
  model.Refresh(L"Add new item");
  EXPECT_EQ(EnabledCommands(), listWithout);
}

TEST_F(Model, TheEditorLoadsWhatEachModeAsksFor) {
  const std::string icon = "0001000100202000";
  Open(L(E("E20260101100000", "Mail", icon)));
  const TLocalTime now{2026, 5, 6, 7, 8, 9};

  const TEditorContent fresh = model.BeginEdit(L"E20260101100000", emNew, now);
  EXPECT_EQ(fresh.key, L"E20260506070809");
  EXPECT_EQ(fresh.entry.Caption, L"");
  EXPECT_EQ(fresh.entry.CommandLine, L"");
  EXPECT_TRUE(fresh.entry.Icon.empty());
  model.Cancel();

  const TEditorContent copy = model.BeginEdit(L"E20260101100000", emLike, now);
  EXPECT_EQ(copy.key, L"E20260506070809");
  EXPECT_EQ(copy.entry.Caption, L"Mail");
  EXPECT_EQ(copy.entry.CommandLine, L"E20260101100000.exe");
  EXPECT_EQ(copy.entry.Parameters, L"-p E20260101100000");
  EXPECT_EQ(copy.entry.WorkingDir, L"C:\\E20260101100000");
  EXPECT_EQ(copy.entry.Icon, (std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x01, 0x00, 0x20, 0x20, 0x00}));
  EXPECT_EQ(model.CurrentKey(), L"E20260506070809");
  model.Cancel();

  const TEditorContent same = model.BeginEdit(L"E20260101100000", emEdit, now);
  EXPECT_EQ(same.key, L"E20260101100000");
  EXPECT_EQ(same.entry.Caption, L"Mail");
  EXPECT_EQ(same.entry.Icon.size(), 8u);
  EXPECT_EQ(model.CurrentKey(), L"E20260101100000");
}

TEST_F(Model, SavesWriteTheEntryAndABlankLaunchFieldWritesNothing) {
  Open(L(E("E1", "One")));
  model.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, 9});
  ASSERT_TRUE(model.Save(TLauncherEntry{L"", L"notepad.exe", L"a.txt", L"C:\\", {1, 2, 3}}).done());
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"One", L"notepad.exe"}));
  EXPECT_EQ(model.IconAt(1), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(model.IconAt(0).empty());

  model.BeginEdit(L"E1", emEdit, {2026, 5, 6, 7, 8, 10});
  const std::string before = ReadAll(path_);
  EXPECT_TRUE(model.Save(TLauncherEntry{L"Renamed", L" \t", L"", L"", {}}).done());
  EXPECT_EQ(ReadAll(path_), before);
  EXPECT_EQ(model.Mode(), TMode::List);
}

// Every command that writes tells the truth when the file cannot be written:
// the caller sees a failure and, for the editor, edit mode stays.
TEST_F(Model, FailedSavesAreReportedAndTheEditorStays) {
  Open(L(E("E1", "One") + E("E2", "Two") + E("E3", "Three")));
  struct Step {
    const char* name;
    std::function<TOutcome()> run;
  };
  const Step steps[] = {
      {"save", [&] {
         model.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, 9});
         return model.Save(TLauncherEntry{L"New", L"new.exe", L"", L"", {}});
       }},
      {"remove", [&] { return model.Remove(0); }},
      {"separator", [&] { return model.AddSeparatorAfter(0); }},
      {"move", [&] { return model.Move(0, 2); }},
  };
  for (const auto& step : steps) {
    model.Cancel();
    model.Refresh(L"Add new item");
    const std::string before = ReadAll(path_);
    SetWriteFaultForTesting(WriteFault::Replace);
    const TOutcome outcome = step.run();
    SetWriteFaultForTesting(WriteFault::None);
    EXPECT_TRUE(outcome.failed()) << step.name;
    EXPECT_FALSE(outcome.reason.empty()) << step.name;
    EXPECT_EQ(ReadAll(path_), before) << step.name;
    if (std::string(step.name) == "save") {
      EXPECT_EQ(model.Mode(), TMode::Edit);
    }
    // Reload, so the next step starts from the file.
    Open(L(E("E1", "One") + E("E2", "Two") + E("E3", "Three")));
  }
}

TEST_F(Model, CommandsWithoutAnEntryDoNothing) {
  Open("");
  const std::string before = ReadAll(path_);
  EXPECT_EQ(model.Remove(0).result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(model.AddSeparatorAfter(0).result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(model.Move(0, 0).result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(ReadAll(path_), before);
}

TEST_F(Model, RemoveSeparatorAndMoveChangeTheFile) {
  Open(L(E("E1", "One") + E("E2", "Two") + E("E3", "Three")));
  std::wstring key;
  ASSERT_TRUE(model.AddSeparatorAfter(0, &key).done());
  EXPECT_EQ(key, L"E18");
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"One", L"-", L"Two", L"Three"}));
  // Three up onto One takes One's key; One moves below it and its separator.
  ASSERT_TRUE(model.Move(3, 0).done());
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Three", L"-", L"One", L"Two"}));
  ASSERT_TRUE(model.Remove(2).done());
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Three", L"-", L"Two"}));
  TXMLConfig fresh(path_, true);
  EXPECT_EQ(ListEntries(fresh).size(), 3u);
}

}  // namespace
}  // namespace dorvane::test
