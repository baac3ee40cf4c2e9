// The launcher model: rows from the catalogue, modes and commands, what the
// editor loads, and what each command that changes the launcher reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "model/LauncherModel.h"
#include "model/LauncherModelStore.h"
#include "i18n/Translation.h"
#include "platform/AtomicFile.h"
#include "portable/I18nTestUtil.h"
#include "portable/TestUtil.h"

namespace dorvane::test {
namespace {

// ScaleDesign works out value * dpi / 96 and rounds to the nearest whole number, with a positive
// half going up. 253 at 144 dpi is 379.5 and gives 380, and 250 at 120 dpi is 312.5 and gives 313.
// Plain integer division would return 379 and 312 and make the layout a pixel short. Negative
// values scale too: -16 at 144 dpi gives -24.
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

// The category is matched against two texts in turn. Found inside the first, it yields the flag as
// it is; found inside the second, it yields the flag inverted, so "Edit" with true gives false. A
// category found in neither yields no value, which a caller must keep apart from false.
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

// Each test gets its own folder, launcher file and model. The declaration order matters: path_ is
// built from dir_, so dir_ has to come first, and model comes last so that it is destroyed before
// the folder its file lies in.
class Model : public ::testing::Test {
 protected:
  // Wraps the given sections in a launcher file, opens it and fills the rows. A test may call this
  // several times to replace the launcher. The returned store is the one the model works on, so a
  // change made through it bypasses the model. After a command that changes the launcher, Refresh
  // has to run again before the rows are compared.
  TXMLConfig& Open(const std::string& launchers) {
    WriteAll(path_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>" + launchers + "</Configuration>");
    model.Open(path_, TXMLConfig::kTextsReadTogether);
    model.Refresh(L"Add new item");
    return *TLauncherModelStore::Of(model);
  }
  // The key is repeated in the command, the parameters and the folder: E1 starts "E1.exe" with "-p
  // E1" in "C:\E1". A test can therefore tell from any field which entry it was given. An empty
  // caption or icon leaves the element out altogether instead of writing an empty one. The icon is
  // passed as hexadecimal digits.
  static std::string E(const std::string& key, const std::string& caption = "", const std::string& icon = "") {
    return "<" + key + " type=\"section\"><CommandLine type=\"text\">" + key + ".exe</CommandLine>" +
           (caption.empty() ? "" : "<Caption type=\"text\">" + caption + "</Caption>") +
           "<Parameters type=\"text\">-p " + key + "</Parameters><WorkingDir type=\"text\">C:\\" + key +
           "</WorkingDir>" + (icon.empty() ? "" : "<Icon type=\"binary\">" + icon + "</Icon>") + "</" + key + ">";
  }
  // A separator is a section beside the entries whose one value is the Separator flag. Its key
  // takes part in the same ordering as theirs, so the key chosen here decides between which rows
  // the line appears.
  static std::string S(const std::string& key) {
    return "<" + key + " type=\"section\"><Separator type=\"boolean\">yes</Separator></" + key + ">";
  }
  // With an empty argument the section exists but holds nothing, which is a different file from
  // Open("") where there is no such section. Both have to lead to the placeholder row.
  static std::string L(const std::string& inner) { return "<Launchers type=\"section\">" + inner + "</Launchers>"; }

  // A separator is written as "-" whatever title its row carries, so one list of strings checks
  // titles and the places of separators together.
  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> out;
    for (const auto& r : model.Rows()) out.push_back(r.kind == TRowKind::Separator ? L"-" : r.title);
    return out;
  }
  // Enabled commands as a string of names, in the model's order.
  std::wstring EnabledCommands(int selected = -1) const {
    // The order of this table decides the order of names in the result, and each name is followed
    // by a space, so the expected strings end in one too. A command added here has to be added to
    // those strings. Location is left out because it depends on files on the disk and is checked
    // on its own.
    static const std::pair<TCommandId, const wchar_t*> names[] = {
        {TCommandId::New, L"New"},       {TCommandId::Navigate, L"Navigate"}, {TCommandId::Cancel, L"Cancel"},
        {TCommandId::Save, L"Save"},     {TCommandId::Icon, L"Icon"},         {TCommandId::Dialog, L"Dialog"},
        {TCommandId::Delete, L"Delete"}, {TCommandId::Like, L"Like"},         {TCommandId::Edit, L"Edit"},
        {TCommandId::Launcher, L"Launcher"}, {TCommandId::Help, L"Help"},     {TCommandId::Separator, L"Separator"},
        {TCommandId::Language, L"Language"}, {TCommandId::LauncherIcon, L"LauncherIcon"}};
    std::wstring out;
    for (const auto& [id, name] : names)
      if (model.Enabled(id, selected)) out += std::wstring(name) + L" ";
    return out;
  }

  TempDir dir_;
  std::wstring path_ = dir_.File(L"l.dvx");
  TLauncherModel model;
};

// Keys are ordered as text, not as numbers: "E18" comes after "E1" and before "E2", so the third
// case lists E1, the separator and then Two although the file has them the other way round. This
// ordering is what lets a separator be placed between two entries by its key alone.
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
    // A launcher that holds nothing but a separator still counts as having entries. The
    // placeholder row is the sign of an empty one.
    EXPECT_EQ(model.HasEntries(), c.kinds[0] != TRowKind::Placeholder) << c.launchers;
    // The height is the sum of the scaled rows plus one pixel that does not scale. At 96 dpi two
    // entries and a separator take 40 + 16 + 40 + 1 = 97; at 144 dpi they take 60 + 24 + 60 + 1 =
    // 145. Scaling the total instead of each row would give a different result, since the extra
    // pixel would grow too.
    EXPECT_EQ(model.ListHeight(96), c.height96) << c.launchers;
    EXPECT_EQ(model.ListHeight(144), c.height144) << c.launchers;
  }
}

// The row height is scaled first and the division is then rounded up. 801 pixels at 96 dpi hold 20
// whole rows and one pixel of the next, which makes 21; 800 at 144 dpi is 13.3 rows and makes 14.
// An exact fit such as 1080 / 60 = 18 adds nothing, and a height of zero gives zero.
TEST(ModelScreen, MostEntriesShownCountsAPartlyShownLastRow) {
  struct Case {
    int height, dpi, entries;
  };
  // Rows are 40 pixels at 96 dpi, 60 at 144.
  const Case cases[] = {{800, 96, 20}, {801, 96, 21}, {39, 96, 1}, {800, 144, 14}, {1080, 144, 18}, {0, 96, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TLauncherModel::MostEntriesShown(c.height, c.dpi), c.entries) << c.height << " at " << c.dpi;
}

// The caller passes in the word for a separator, since a separator has no title to read out. An
// entry without a title is announced by its key, the same text its row shows, and a row past the
// end gives an empty name instead of failing.
TEST_F(Model, ScreenReadersHearTitlesNotKeys) {
  Open(L(E("E1", "Mail") + S("E18") + E("E2")));
  EXPECT_EQ(model.AccessibleName(0, L"Separator"), L"Mail");
  EXPECT_EQ(model.AccessibleName(1, L"Separator"), L"Separator");
  EXPECT_EQ(model.AccessibleName(2, L"Separator"), L"E2");
  EXPECT_EQ(model.AccessibleName(3, L"Separator"), L"");
}

// RowToSelect tries its sources in a fixed order: the wanted key, the wanted row, the previous
// key, the previous row, then the first entry. A source that names nothing in the list is passed
// over. The previous key goes before the previous row so that the selection follows an entry that
// moved: E4 remembered at row 1 is found at row 3.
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
  // Where only the old row number is left, it is brought back into the list and off separators.
  // Row 4 of a four-row list becomes 3, and row 2, a separator, moves on to 3. A list with just a
  // separator gives -1, while the placeholder of an empty launcher can be selected and gives 0.
  for (const auto& c : cases) {
    Open(c.launchers);
    EXPECT_EQ(model.RowToSelect(c.wanted, c.previous), c.row) << c.what;
  }
}

// The search starts on the row after the selected one, goes round past the end and looks at the
// selected row last. From row 2, "M" reaches row 0 through rows 3 and 4, and "mix" comes back to
// row 2 itself. Starting on the selected row would keep a repeated letter from moving to the next
// match.
TEST_F(Model, ATypedTextFindsTheNextTitleStartingWithIt) {
  struct Case {
    const wchar_t* typed;
    int from, row;
  };
  // Rows: 0 Mail, 1 separator, 2 mixer, 3 Notes, 4 E5 (no title: its key).
  Open(L(E("E1", "Mail") + S("E2") + E("E3", "mixer") + E("E4", "Notes") + E("E5")));
  // The separator's key is E2, yet "e" typed on row 0 goes past it to row 4. A key is searched
  // only where it stands in for the missing title of an entry.
  const Case cases[] = {
      {L"m", -1, 0},   // nothing selected: from the top
      {L"m", 0, 2},    // the next one, case ignored
      {L"M", 2, 0},    // round past the end
      {L"n", 0, 3},    {L"e", 0, 4},   {L"mi", 0, 2}, {L"mix", 2, 2},  // the only one: stays
      {L"x", 0, -1},   // no title starts with it
      {L"s", 0, -1},   // a separator's name is no title
      {L"", 0, -1},    {L"n", 9, 3},  // a selection past the rows counts as none
  };
  for (const auto& c : cases)
    EXPECT_EQ(model.RowStartingWith(c.typed, c.from), c.row) << ToUtf8(c.typed) << " from " << c.from;
  Open("");
  EXPECT_EQ(model.RowStartingWith(L"a", -1), 0);  // the placeholder, "Add new item"
  EXPECT_EQ(model.RowStartingWith(L"b", -1), -1);
}

// The direction is taken from the two rows: a target above the starting row moves up, and any
// other moves down, including when there was no starting row. Separators are passed in that
// direction, so 3 coming from 4 continues over 2 to 1. When the list ends first the search turns
// back, which is why 5 coming from 4 returns to 4.
TEST_F(Model, TheKeyboardPassesSeparatorsInTheDirectionItMoves) {
  struct Case {
    const char* what;
    int row, from, stop;
  };
  // Rows: 0 separator, 1 A, 2 separator, 3 separator, 4 B, 5 separator.
  Open(L(S("E0") + E("E1", "A") + S("E18") + S("E19") + E("E2", "B") + S("E28")));
  const Case cases[] = {
      {"an entry stays", 1, 0, 1},           {"down over two", 2, 1, 4},  {"up over two", 3, 4, 1},
      {"up at the top: back down", 0, 1, 1}, {"down at the end: back up", 5, 4, 4},
      {"no earlier row: down", 0, -1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(model.KeyboardStop(c.row, c.from), c.stop) << c.what;
  Open(L(S("E0")));
  // With separators alone the row asked for is returned unchanged. This differs from RowToSelect,
  // which answers -1 for the same list, so the two must not be swapped for each other.
  EXPECT_EQ(model.KeyboardStop(0, -1), 0);  // nothing else to rest on
}

// A separator has a key, because it can be removed like an entry, but a click on it does nothing.
// Rows outside the list have neither a key nor an action. A click on an entry returns the whole
// command to start, and the starting itself is left to the caller.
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
  // The rows have not been refreshed and still contain E1, so these answers show that the model
  // looks the key up in the store at the time of the call. The click then offers a new entry, as
  // the placeholder does, and does not start a command that is no longer stored.
  EXPECT_EQ(model.EntryKeyAt(0), std::nullopt);
  EXPECT_EQ(model.Click(0).action, TClick::Action::NewEntry);

  Open("");
  EXPECT_EQ(model.Click(0).action, TClick::Action::NewEntry);
  EXPECT_EQ(model.EntryKeyAt(0), std::nullopt);
}

// Three things decide what is enabled: the mode, whether there are entries, and the kind of the
// selected row. Without entries Delete, Like, Edit and Separator are off. A separator row turns
// off Like and Edit but keeps Delete. In edit mode the selected row makes no difference, and Help
// is the one command shared with the list.
TEST_F(Model, CommandsFollowTheModeTheEntriesAndTheSelectedRow) {
  const std::wstring listWithEntries = L"New Delete Like Edit Launcher Help Separator Language LauncherIcon ";
  const std::wstring onASeparator = L"New Delete Launcher Help Separator Language LauncherIcon ";
  const std::wstring listWithout = L"New Launcher Help Language LauncherIcon ";
  const std::wstring edit = L"Navigate Cancel Save Icon Dialog Help ";

  // Rows: 0 E1, 1 separator E18.
  Open(L(E("E1") + S("E18")));
  EXPECT_EQ(EnabledCommands(), listWithEntries);
  EXPECT_EQ(EnabledCommands(0), listWithEntries);
  // A separator has nothing to edit or copy.
  EXPECT_EQ(EnabledCommands(1), onASeparator);
  ASSERT_TRUE(model.BeginEdit(L"E1", emEdit, {2026, 1, 2, 3, 4, 5}));
  EXPECT_EQ(model.Mode(), TMode::Edit);
  EXPECT_EQ(EnabledCommands(), edit);
  EXPECT_EQ(EnabledCommands(1), edit);
  model.Cancel();
  EXPECT_EQ(EnabledCommands(), listWithEntries);

  Open("");
  EXPECT_EQ(EnabledCommands(), listWithout);
  EXPECT_EQ(EnabledCommands(0), listWithout);
  ASSERT_TRUE(model.BeginEdit(L"", emNew, {2026, 1, 2, 3, 4, 5}));
  EXPECT_EQ(EnabledCommands(), edit);
  // A save refused for want of a launch field stays in edit mode; leaving
  // it with the list still empty offers no item commands.
  ASSERT_TRUE(model.Save(TLauncherEntry{L"", L"  ", L"", L"", {}}).refused());
  EXPECT_EQ(EnabledCommands(), edit);
  model.Cancel();
  // Cancel alone brings the list mode back. The rows are refreshed after it because the popup
  // shows them again, and the refused save must not have left an entry behind.
  EXPECT_EQ(model.Mode(), TMode::List);
  model.Refresh(L"Add new item");
  EXPECT_EQ(EnabledCommands(), listWithout);
}

// What the model hands the shell, answered as the test says.
class StartRecorder final : public IShellServices {
 public:
  // The defaulted comparison lets a test compare the whole list of calls at once, so an extra call
  // or a changed argument fails it as surely as a wrong verb.
  struct Call {
    std::wstring verb, file, parameters, folder;
    bool operator==(const Call&) const = default;
  };
  // Open() is recorded under a verb that Start is never given in these tests. If an entry were
  // started through this simpler call, which can't report a declined prompt, the comparison of
  // calls would fail instead of passing unnoticed.
  bool Open(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) override {
    calls.push_back({L"Open()", file, parameters, folder});
    return true;
  }
  TStartResult Start(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                     const std::wstring& folder) override {
    calls.push_back({verb, file, parameters, folder});
    return answer;
  }
  // The remaining services answer with default values and record nothing. StartEntry has no use
  // for them; they are here because the interface requires them.
  TShellResult ShowInFolder(const std::wstring&) override { return {}; }
  TShellResult CreateShortcut(const TShortcutRequest&) override { return {}; }
  std::wstring DesktopFolder() override { return {}; }
  TShellResult SetLauncherShortcutIcon(const std::wstring&, const std::wstring&) override { return {}; }
  std::vector<Call> calls;
  // Set this before the call under test. It is returned for every Start until it is changed.
  TStartResult answer = TStartResult::Started;
};

// The modifiers are given as Ctrl, Shift and Alt. Exactly Ctrl and Shift together select "runas";
// with Alt held as well, or with either key alone, the entry starts with the ordinary "open".
// StartEntry returns true when the entry was started and false when the popup should stay.
TEST_F(Model, CtrlShiftRunsTheEntryAsAdministratorAndADeclineKeepsThePopup) {
  Open(L(E("E1") + S("E18")));
  struct Case {
    const char* what;
    TModifiers mods;
    const wchar_t* verb;
  };
  const Case cases[] = {
      {"plain", {}, L"open"},
      {"Ctrl and Shift", {true, true, false}, L"runas"},
      {"Shift alone", {false, true, false}, L"open"},
      {"Ctrl alone", {true, false, false}, L"open"},
      {"Ctrl, Shift and Alt", {true, true, true}, L"open"},
  };
  for (const Case& c : cases) {
    StartRecorder shell;
    // Click takes the modifiers and carries what they mean in its result. StartEntry is static and
    // receives nothing but that result and the shell, so the keys held at the moment of the click
    // count, not those held later.
    const TClick click = model.Click(0, c.mods);
    ASSERT_EQ(click.action, TClick::Action::Launch) << c.what;
    EXPECT_TRUE(TLauncherModel::StartEntry(click, shell)) << c.what;
    const std::vector<StartRecorder::Call> expected = {{c.verb, L"E1.exe", L"-p E1", L"C:\\E1"}};
    EXPECT_EQ(shell.calls, expected) << c.what;
  }
  // Declined at the elevation prompt, or refused by the system: the popup stays.
  for (const TStartResult answer : {TStartResult::Declined, TStartResult::Failed}) {
    StartRecorder shell;
    shell.answer = answer;
    EXPECT_FALSE(TLauncherModel::StartEntry(model.Click(0, {true, true, false}), shell));
    // One call and no more: after a declined or failed start the entry must not be tried again
    // with the ordinary verb, which would run it without the rights the user asked for.
    EXPECT_EQ(shell.calls.size(), 1u);
  }
  // A separator and the placeholder start nothing, whatever is held.
  StartRecorder shell;
  EXPECT_FALSE(TLauncherModel::StartEntry(model.Click(1, {true, true, false}), shell));
  Open("");
  EXPECT_EQ(model.Click(0, {true, true, false}).action, TClick::Action::NewEntry);
  EXPECT_FALSE(TLauncherModel::StartEntry(model.Click(0, {true, true, false}), shell));
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(Model, OpenFileLocationIsOfferedForAFileOrFolderThatIsThere) {
  // Real files on this system's disk, named as entries name them.
  const std::wstring file = dir_.File(L"tool.exe"), folder = dir_.File(L"docs");
  WriteAll(file, "MZ");
  std::filesystem::create_directories(std::filesystem::path(folder));
  // These entries contain nothing but a command, since the location is worked out from that field
  // alone. E() would not do here because its commands name programs that do not exist on the disk.
  const auto entry = [](const std::string& key, const std::wstring& command) {
    return "<" + key + " type=\"section\"><CommandLine type=\"text\">" + ToUtf8(command) + "</CommandLine></" + key +
           ">";
  };
  // The text order of the keys gives the row numbers used below: E1, E2, E3, the separator E38,
  // then E4. The entry with the variable is therefore row 4, not row 3.
  Open(L(entry("E1", file) + entry("E2", folder) + entry("E3", dir_.File(L"gone.exe")) + S("E38") +
         entry("E4", L"%DV_TEST_DIR%" + std::wstring(1, kPathDelimiter) + L"tool.exe")));
  // The environment is the probe's, so the test sets no variable of the process.
  TLocationProbe probe = SystemLocationProbe();
  const std::wstring dir = dir_.path().wstring();
  // The lambda refers to dir instead of copying it, so the model may use this probe only while
  // this test runs. Any name but DV_TEST_DIR counts as not set, which keeps the result independent
  // of the machine's own environment.
  probe.environment = [&](const std::wstring& name) -> std::optional<std::wstring> {
    if (name == L"DV_TEST_DIR") return dir;
    return std::nullopt;
  };
  model.SetLocationProbe(probe);
  struct Case {
    const char* what;
    int row;
    bool enabled;
    std::optional<std::wstring> location;
  };
  const Case cases[] = {
      {"a file that is there", 0, true, file},
      {"a folder that is there", 1, true, folder},
      {"a file that is gone", 2, false, std::nullopt},
      {"a separator", 3, false, std::nullopt},
      {"a variable in the path", 4, true, file},
      {"no row", -1, false, std::nullopt},
      {"past the rows", 5, false, std::nullopt},
  };
  // Enabled and FileLocation are checked for the same rows because they have to agree: a command
  // that is offered must have a path to show, and one that isn't offered must have none. The path
  // returned for the variable is the expanded one.
  for (const Case& c : cases) {
    EXPECT_EQ(model.Enabled(TCommandId::Location, c.row), c.enabled) << c.what;
    EXPECT_EQ(model.FileLocation(c.row), c.location) << c.what;
  }
  // Not in the editor, and gone once the file is.
  ASSERT_TRUE(model.BeginEdit(L"E1", emEdit, {2026, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(model.Enabled(TCommandId::Location, 0));
  model.Cancel();
  ASSERT_TRUE(model.Enabled(TCommandId::Location, 0));
  std::filesystem::remove(std::filesystem::path(file));
  // Nothing was opened or refreshed after the file was deleted, so the answer comes from the disk
  // at each call and not from a remembered result. Row 4 names the same file through the variable
  // and goes with it.
  EXPECT_FALSE(model.Enabled(TCommandId::Location, 0));
  EXPECT_FALSE(model.Enabled(TCommandId::Location, 4));

  Open("");
  EXPECT_FALSE(model.Enabled(TCommandId::Location, 0)) << "the placeholder";
  // A probe that fails offers nothing, and the menu still opens.
  Open(L(entry("E1", folder)));
  // The folder of this entry does exist, so the exception from the file lookup is the one thing
  // that can turn the command off. It has to be caught inside Enabled, since a caller filling a
  // menu expects a plain yes or no.
  model.SetLocationProbe({probe.environment, [](const std::wstring&) -> TFileKind { throw std::runtime_error("x"); }});
  EXPECT_FALSE(model.Enabled(TCommandId::Location, 0));
}

TEST_F(Model, ASeparatorCannotBeEditedOrCopied) {
  Open(L(E("E1", "One") + S("E18")));
  const std::string before = ReadAll(path_);
  // BeginEdit returns no content for a separator and leaves the mode at List. Save depends on that
  // mode: without an edit under way it answers NothingToDo, even though the entry passed to it is
  // complete and could have been written over the separator.
  for (const TEditMode mode : {emEdit, emLike}) {
    EXPECT_FALSE(model.BeginEdit(L"E18", mode, {2026, 1, 2, 3, 4, 5}).has_value()) << mode;
    EXPECT_EQ(model.Mode(), TMode::List) << mode;
    // Nothing to save into: the separator stays one.
    EXPECT_EQ(model.Save(TLauncherEntry{L"T", L"t.exe", L"", L"", {}}).result, TOutcome::Result::NothingToDo);
  }
  // Nor an entry that is gone.
  EXPECT_FALSE(model.BeginEdit(L"E9", emEdit, {2026, 1, 2, 3, 4, 5}).has_value());
  EXPECT_EQ(ReadAll(path_), before);
}

// The key of a new entry is "E" followed by the local time as fourteen digits, each part padded
// with zeros: 2026, 5, 6, 7, 8, 9 gives E20260506070809. Without the padding the keys would not
// sort by time when compared as text.
TEST_F(Model, TheEditorLoadsWhatEachModeAsksFor) {
  const std::string icon = "0001000100202000";
  Open(L(E("E20260101100000", "Mail", icon)));
  const TLocalTime now{2026, 5, 6, 7, 8, 9};

  // A new entry starts empty even though the key of an existing one is passed in; in this mode
  // that key is not used as a source. value() throws when the edit was not begun, so a failure
  // ends the test here.
  const TEditorContent fresh = model.BeginEdit(L"E20260101100000", emNew, now).value();
  EXPECT_EQ(fresh.key, L"E20260506070809");
  EXPECT_EQ(fresh.entry.Caption, L"");
  EXPECT_EQ(fresh.entry.CommandLine, L"");
  EXPECT_TRUE(fresh.entry.Icon.empty());
  model.Cancel();

  // A copy takes each field of its source, the icon included, but gets a key of its own at once.
  // CurrentKey already names the new key before anything is saved, so saving cannot overwrite the
  // source.
  const TEditorContent copy = model.BeginEdit(L"E20260101100000", emLike, now).value();
  EXPECT_EQ(copy.key, L"E20260506070809");
  EXPECT_EQ(copy.entry.Caption, L"Mail");
  EXPECT_EQ(copy.entry.CommandLine, L"E20260101100000.exe");
  EXPECT_EQ(copy.entry.Parameters, L"-p E20260101100000");
  EXPECT_EQ(copy.entry.WorkingDir, L"C:\\E20260101100000");
  // The stored text has sixteen hexadecimal digits and becomes eight bytes, two digits to a byte.
  EXPECT_EQ(copy.entry.Icon, (std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x01, 0x00, 0x20, 0x20, 0x00}));
  EXPECT_EQ(model.CurrentKey(), L"E20260506070809");
  model.Cancel();

  const TEditorContent same = model.BeginEdit(L"E20260101100000", emEdit, now).value();
  EXPECT_EQ(same.key, L"E20260101100000");
  EXPECT_EQ(same.entry.Caption, L"Mail");
  EXPECT_EQ(same.entry.Icon.size(), 8u);
  EXPECT_EQ(model.CurrentKey(), L"E20260101100000");
}

TEST_F(Model, SavesWriteTheEntryAndABlankLaunchFieldIsRefused) {
  Open(L(E("E1", "One")));
  ASSERT_TRUE(model.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(model.Save(TLauncherEntry{L"", L"notepad.exe", L"a.txt", L"C:\\", {1, 2, 3}}).done());
  model.Refresh(L"Add new item");
  // Saved with a blank title, the entry is listed under its command. That differs from an entry
  // whose file has no title at all, which shows its key. The new key begins with "E2", so it sorts
  // after E1 and the entry becomes row 1.
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"One", L"notepad.exe"}));
  EXPECT_EQ(model.IconAt(1), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(model.IconAt(0).empty());

  ASSERT_TRUE(model.BeginEdit(L"E1", emEdit, {2026, 5, 6, 7, 8, 10}));
  const std::string before = ReadAll(path_);
  // Spaces, a tab and line ends count as blank, not just an empty field. The other fields differ
  // from the stored ones on purpose, so that a save that wrote any of them would show in the
  // file's bytes. Each refusal leaves the same edit open for the next round.
  for (const wchar_t* blank : {L"", L" \t", L"\r\n"}) {
    const TOutcome refused = model.Save(TLauncherEntry{L"Renamed", blank, L"-x", L"C:\\", {}});
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.reason.English(),
              L"Enter the file, program or folder to open in \"Open/Launch file\", or choose it with \"...\".");
    EXPECT_EQ(ReadAll(path_), before);
    EXPECT_EQ(model.Mode(), TMode::Edit);
    EXPECT_EQ(model.CurrentKey(), L"E1");
  }
  // Filled in, the same edit goes through to the same entry.
  ASSERT_TRUE(model.Save(TLauncherEntry{L"Renamed", L"one.exe", L"", L"", {}}).done());
  EXPECT_EQ(model.Mode(), TMode::List);
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Renamed", L"notepad.exe"}));
}

// Every command that writes tells the truth when the file cannot be written:
// the caller sees a failure and, for the editor, edit mode stays.
TEST_F(Model, FailedSavesAreReportedAndTheEditorStays) {
  const std::string launchers = L(E("E1", "One") + E("E2", "Two") + E("E3", "Three"));
  struct Step {
    const char* name;
    std::function<TOutcome()> run;
  };
  // The steps are functions because each of them runs once for each cause, on a launcher opened
  // afresh, which makes ten runs. The two editor steps ignore what BeginEdit returns, since the
  // check of the mode after the save shows whether the edit had begun.
  const Step steps[] = {
      {"save", [&] {
         (void)model.BeginEdit(L"", emNew, {2026, 5, 6, 7, 8, 9});
         return model.Save(TLauncherEntry{L"New", L"new.exe", L"", L"", {}});
       }},
      {"edit", [&] {
         (void)model.BeginEdit(L"E2", emEdit, {2026, 5, 6, 7, 8, 9});
         return model.Save(TLauncherEntry{L"Edited", L"two.exe", L"", L"", {}});
       }},
      {"remove", [&] { return model.Remove(L"E1"); }},
      {"separator", [&] { return model.AddSeparatorAfter(0); }},
      {"move", [&] { return model.Move(0, 2); }},
  };
  // Why the save cannot go through: the file cannot be replaced, or the store
  // is read-only because the file's root is not a launcher's. Each outcome
  // carries the reason the failed write gave, naming the file.
  struct Cause {
    const char* name;
    std::string file;
    WriteFault fault;
    const wchar_t* said;  // a part of the reason, in English
  };
  // In the second case no write fault is needed: a launcher with a foreign root opens and lists
  // its entries, and can be edited up to the point of saving. The failure then comes from the
  // store, so both causes have to reach the caller in the same way.
  const Cause causes[] = {
      {"replace fails", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>" + launchers + "</Configuration>",
       WriteFault::Replace, L"Cannot save"},
      {"read-only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Other>" + launchers + "</Other>", WriteFault::None,
       L"is opened read-only: its root element is \"Other\""},
  };
  for (const auto& cause : causes) {
    for (const auto& step : steps) {
      const std::string what = std::string(cause.name) + ", " + step.name;
      // Writing and opening the file again for each pair keeps the steps apart. Otherwise an edit
      // left open, or a change held in memory by a failed step, could decide the result of the
      // next one.
      WriteAll(path_, cause.file);
      model.Open(path_, TXMLConfig::kTextsReadTogether);
      model.Refresh(L"Add new item");
      const std::string before = ReadAll(path_);
      // The fault is on for the step alone. It is set after the preparation, which has to succeed,
      // and taken back before the first check, so that a failing check can't leave it on for later
      // writes.
      SetWriteFaultForTesting(cause.fault);
      const TOutcome outcome = step.run();
      SetWriteFaultForTesting(WriteFault::None);
      EXPECT_TRUE(outcome.failed()) << what;
      const std::wstring reason = outcome.reason.English();
      EXPECT_NE(reason.find(path_), std::wstring::npos) << what << ": " << ToUtf8(reason);
      EXPECT_NE(reason.find(cause.said), std::wstring::npos) << what << ": " << ToUtf8(reason);
      if (cause.fault == WriteFault::None) {
        // The reason the launcher could not be saved as it opened.
        EXPECT_EQ(outcome.reason, model.CannotSaveReason()) << what;
      }
      EXPECT_EQ(ReadAll(path_), before) << what;
      // The editor stays open after a failed save so that what the user typed is not lost and can
      // be saved again. The other three steps run from the list and have no such state to keep.
      if (std::string(step.name) == "save" || std::string(step.name) == "edit") {
        EXPECT_EQ(model.Mode(), TMode::Edit) << what;
      }
      model.Cancel();
    }
  }
}

// NothingToDo is an answer of its own, apart from refused and failed, so the caller has no message
// to show. An empty launcher does have a row 0, the placeholder, and a command aimed at that row
// has to be recognised as having no entry behind it.
TEST_F(Model, CommandsWithoutAnEntryDoNothing) {
  Open("");
  const std::string before = ReadAll(path_);
  EXPECT_EQ(model.RemovalSubject(0), std::nullopt);
  EXPECT_EQ(model.Remove(L"").result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(model.Remove(L"E1").result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(model.AddSeparatorAfter(0).result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(model.Move(0, 0).result, TOutcome::Result::NothingToDo);
  EXPECT_EQ(ReadAll(path_), before);
}

TEST_F(Model, RemoveSeparatorAndMoveChangeTheFile) {
  Open(L(E("E1", "One") + E("E2", "Two") + E("E3", "Three")));
  // The new separator gets the key E18, which as text falls between E1 and E2. It can thus be
  // inserted without renaming an entry. CurrentKey moves to it, so the next refresh can select the
  // new row.
  ASSERT_TRUE(model.AddSeparatorAfter(0).done());
  EXPECT_EQ(model.CurrentKey(), L"E18");
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"One", L"-", L"Two", L"Three"}));
  // Three up onto One takes One's key; One moves below it and its separator.
  ASSERT_TRUE(model.Move(3, 0).done());
  EXPECT_EQ(model.CurrentKey(), L"E3");  // the dragged entry's key
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Three", L"-", L"One", L"Two"}));
  // Row 2 is One after the move and the refresh. The key has to be asked for again at this point,
  // because moving entries changes which key holds which title, and a key remembered from before
  // could remove another entry.
  ASSERT_TRUE(model.Remove(model.RemovalSubject(2).value().key).done());
  model.Refresh(L"Add new item");
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Three", L"-", L"Two"}));
  // Read back as bytes: three entries, One's title gone.
  const std::string file = ReadAll(path_);
  // The titles are searched for, not the keys, since the move handed the keys on from one entry to
  // another. With the angle brackets the text matches a whole title and not a part of some other
  // value.
  EXPECT_EQ(file.find(">One<"), std::string::npos) << file;
  EXPECT_NE(file.find(">Three<"), std::string::npos) << file;
  EXPECT_NE(file.find(">Two<"), std::string::npos) << file;
}

TEST_F(Model, TheRemovalSubjectIsTheEntryOfTheRowByItsKey) {
  Open(L(E("E1", "One") + S("E18") + E("E2")));
  const std::optional<TRemovalSubject> one = model.RemovalSubject(0);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->key, L"E1");
  EXPECT_EQ(one->caption, L"One");
  EXPECT_FALSE(one->separator);
  const std::optional<TRemovalSubject> separator = model.RemovalSubject(1);
  ASSERT_TRUE(separator.has_value());
  EXPECT_EQ(separator->key, L"E18");
  EXPECT_TRUE(separator->separator);
  // No title: the question shows nothing between its quotation marks.
  EXPECT_EQ(model.RemovalSubject(2).value().caption, L"");
  // A row past the end has no subject, so the caller knows there is nothing to ask about.
  EXPECT_EQ(model.RemovalSubject(3), std::nullopt);

  // The rows change while the question is open (another row selected, the
  // rows read again): the confirmed key is what goes.
  model.Refresh(L"Add new item");
  ASSERT_TRUE(model.Remove(one->key).done());
  const std::string file = ReadAll(path_);
  // The space after the key is needed: without it "<E1" would also be found in "<E18", which has
  // to stay in the file, and the check would fail although the entry is gone.
  EXPECT_EQ(file.find("<E1 "), std::string::npos) << file;
  EXPECT_NE(file.find("<E18 "), std::string::npos) << file;
  EXPECT_NE(file.find("<E2 "), std::string::npos) << file;
}

// The tests here write whole files themselves, because they compare the bytes on the disk and need
// launchers that are broken or have another root. Opening a launcher can also change the current
// language, a state that lies outside the model.
class ModelLauncher : public ::testing::Test {
 protected:
  static constexpr const char* kTwo =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration><Launchers type=\"section\">"
      "<E1 type=\"section\"><CommandLine type=\"text\">a.exe</CommandLine><Caption type=\"text\">A</Caption></E1>"
      "<E2 type=\"section\"><CommandLine type=\"text\">b.exe</CommandLine><Caption type=\"text\">B</Caption></E2>"
      "</Launchers></Configuration>\r\n";
  // Titles are taken as they are, without a mark for separators, since the launcher used here has
  // two titled entries and no separator.
  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> out;
    for (const auto& r : model.Rows()) out.push_back(r.title);
    return out;
  }

  TempDir dir_;
  TranslationReset reset_;
  TLauncherModel model;
};

TEST_F(ModelLauncher, OpeningAMissingFileMakesAnEmptyLauncher) {
  const std::wstring path = dir_.File(L"new.dvx");
  model.Open(path, 40);
  model.Refresh(L"Add new item");
  EXPECT_TRUE(model.IsOpen());
  EXPECT_EQ(model.FileName(), path);
  // The created file is complete and has the launcher's root, so it can be opened again at once
  // even when the user adds nothing.
  EXPECT_EQ(ReadAll(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration/>\r\n");
  EXPECT_EQ(Titles(), std::vector<std::wstring>{L"Add new item"});
  EXPECT_FALSE(model.HasEntries());
}

TEST_F(ModelLauncher, AFileThatDoesNotLoadIsNeitherOpenedNorTouched) {
  const std::wstring path = dir_.File(L"broken.dvx");
  const std::string broken = "<?xml version=\"1.0\"?>\r\n<Configuration><Launchers>\r\n";
  WriteAll(path, broken);
  // Open reports a file it can't load by throwing, whereas PrepareOther returns a failed outcome
  // for the same kind of file. The model must not count as open afterwards, and the broken file
  // must not be replaced with an empty launcher, since its contents may still be recovered by
  // hand.
  EXPECT_THROW(model.Open(path, 40), EXMLConfigError);
  EXPECT_FALSE(model.IsOpen());
  EXPECT_EQ(ReadAll(path), broken);
}

TEST_F(ModelLauncher, OpeningAppliesTheStoredLanguageOrTheStartUpRule) {
  LocaleTree tree;
  tree.Put(L"de", TestCatalogue(L"de.mo"));
  tree.Put(L"en", TestCatalogue(L"en.mo"));
  struct Case {
    const char* options;  // the Options section, or ""
    const wchar_t* locale;  // the user's locale at start
    const wchar_t* language;
  };
  // A stored language decides alone: "xx" has no catalogue and gives English even for a German
  // user. The locale is used when nothing is stored, first in full and then by its language, so
  // de_DE finds "de". With no catalogue for fr_FR or for "fr", the result is English.
  const Case cases[] = {
      {"<Options type=\"section\"><language type=\"text\">de</language></Options>", L"en", L"de"},
      // A stored code without a catalogue falls back to English, never to the locale.
      {"<Options type=\"section\"><language type=\"text\">xx</language></Options>", L"de_DE", L"en"},
      {"<Options type=\"section\"><language type=\"text\">en</language></Options>", L"de_DE", L"en"},
      {"", L"en", L"en"},
      // Nothing stored: a locale without a catalogue of its own gets its language.
      {"", L"de_DE", L"de"},
      {"", L"fr_FR", L"en"},
  };
  for (const Case& c : cases) {
    // This has to come before Open. It sets the folder of catalogues and the locale that Open then
    // works with, and repeating it for each case stops the language chosen by the case before from
    // carrying over.
    InitTranslation(tree.Folder(), c.locale);
    const std::wstring path = dir_.File(L"lang.dvx");
    const std::string bytes =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration>") + c.options + "</Configuration>\r\n";
    WriteAll(path, bytes);
    model.Open(path, 40);
    EXPECT_EQ(CurrentLanguage(), c.language) << c.options;
    // Nothing is written at the start.
    EXPECT_EQ(ReadAll(path), bytes) << c.options;
  }
}

TEST_F(ModelLauncher, SwitchingToAnotherLauncherShowsItsRows) {
  const std::wstring first = dir_.File(L"first.dvx"), second = dir_.File(L"second.dvx");
  WriteAll(first, kTwo);
  model.Open(first, 40);
  model.Refresh(L"Add new item");
  ASSERT_EQ(Titles(), (std::vector<std::wstring>{L"A", L"B"}));

  // Changing launchers takes two steps. PrepareOther does the part that can fail, creating or
  // reading the other file, while the first launcher is still shown. SwitchToOther then makes the
  // exchange and refreshes the rows itself, which is why it takes the placeholder's text and no
  // Refresh follows.
  ASSERT_TRUE(model.PrepareOther(second).done());
  // Prepared, not yet switched: the rows and the file shown stay.
  EXPECT_EQ(model.FileName(), first);
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_TRUE(FileExists(second));
  ASSERT_TRUE(model.SwitchToOther(L"Add new item"));
  EXPECT_EQ(model.FileName(), second);
  EXPECT_EQ(Titles(), std::vector<std::wstring>{L"Add new item"});
  // A prepared launcher can be switched to once. The second call returns false and leaves the one
  // now shown in place.
  EXPECT_FALSE(model.SwitchToOther(L"Add new item"));  // nothing prepared any more
}

TEST_F(ModelLauncher, ADroppedLauncherLeavesTheOneShown) {
  const std::wstring first = dir_.File(L"first.dvx"), second = dir_.File(L"second.dvx");
  WriteAll(first, kTwo);
  model.Open(first, 40);
  model.Refresh(L"Add new item");
  ASSERT_TRUE(model.PrepareOther(second).done());
  model.DropOther();
  // Dropping leaves nothing prepared, so a switch that comes late returns false and can't replace
  // the launcher on the screen.
  EXPECT_FALSE(model.SwitchToOther(L"Add new item"));
  EXPECT_EQ(model.FileName(), first);
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A", L"B"}));
  // The launcher shown still takes changes.
  ASSERT_TRUE(model.Remove(L"E2").done());
  EXPECT_EQ(ReadAll(first).find("<E2 "), std::string::npos);
}

TEST_F(ModelLauncher, AFileThatIsNoLauncherIsRefusedAndLeftUntouched) {
  const std::wstring shown = dir_.File(L"shown.dvx");
  WriteAll(shown, kTwo);
  model.Open(shown, 40);
  model.Refresh(L"Add new item");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"another root element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings><a>1</a></Settings>\r\n"},
      {"not well-formed", "<?xml version=\"1.0\"?>\r\n<Configuration><Launchers>\r\n"},
      {"not XML at all", "just some text\r\n"},
  };
  for (const Case& c : cases) {
    const std::wstring path = dir_.File(L"foreign.xml");
    WriteAll(path, c.bytes);
    // A file with another root fails here, although Open accepts one and makes it read-only. As a
    // second launcher it would be of no use, so the user is told why and keeps the one shown.
    const TOutcome outcome = model.PrepareOther(path);
    EXPECT_TRUE(outcome.failed()) << c.what;
    EXPECT_FALSE(outcome.reason.empty()) << c.what;
    // A failed preparation must leave nothing behind that a later switch could pick up. The file
    // name and the rows checked below show that the launcher in use was not disturbed either.
    EXPECT_FALSE(model.SwitchToOther(L"Add new item")) << c.what;
    EXPECT_EQ(ReadAll(path), c.bytes) << c.what;
    EXPECT_EQ(model.FileName(), shown) << c.what;
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A", L"B"})) << c.what;
  }
}

TEST_F(ModelLauncher, ALauncherThatCannotBeMadeGivesTheStoresReason) {
  WriteAll(dir_.File(L"shown.dvx"), kTwo);
  model.Open(dir_.File(L"shown.dvx"), 40);
  // A missing folder would be made: a file stands where the folder goes.
  WriteAll(dir_.File(L"missing"), "a file");
  // The folder in this path has the name of an existing ordinary file, so neither the folder nor
  // the launcher in it can be created. This makes the failure the same on each system and needs no
  // special access rights.
  const std::wstring path = dir_.File(L"missing") + kPathDelimiter + L"new.dvx";
  const TOutcome outcome = model.PrepareOther(path);
  ASSERT_TRUE(outcome.failed());
  // The store's reason names the file, not the path alone.
  const std::wstring reason = outcome.reason.English();
  EXPECT_NE(reason.find(L"new.dvx"), std::wstring::npos) << ToUtf8(reason);
  EXPECT_NE(reason, path);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(ModelLauncher, TheLanguageChoiceIsStoredOrItsFailureReported) {
  const std::wstring path = dir_.File(L"l.dvx");
  WriteAll(path, kTwo);
  model.Open(path, 40);
  ASSERT_TRUE(model.StoreLanguage(L"de").done());
  const std::string stored = ReadAll(path);
  EXPECT_NE(stored.find("<language type=\"text\">de</language>"), std::string::npos) << stored;
  // The comparison also fails when the section is absent, because find then returns the largest
  // possible position, which is not less than any other.
  EXPECT_LT(stored.find("<Options type=\"section\">"), stored.find("<language")) << stored;

  struct Case {
    const char* what;
    std::string bytes;
  };
  // The two files fail for different reasons. The first can't be written at all; the second could
  // be, but a section already stands under the name of the value. Replacing it would lose what it
  // contains, so the choice is reported as failed and the bytes stay.
  const Case cases[] = {
      {"another root: opened read-only",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Settings>\r\n</Settings>\r\n"},
      {"a section where the value goes",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration><Options type=\"section\"><language "
       "type=\"section\"><x type=\"text\">1</x></language></Options></Configuration>\r\n"},
  };
  for (const Case& c : cases) {
    WriteAll(path, c.bytes);
    model.Open(path, 40);
    const TOutcome outcome = model.StoreLanguage(L"de");
    EXPECT_TRUE(outcome.failed()) << c.what;
    EXPECT_FALSE(outcome.reason.empty()) << c.what;
    EXPECT_EQ(ReadAll(path), c.bytes) << c.what;
  }
  // A save that fails.
  WriteAll(path, kTwo);
  model.Open(path, 40);
  // Here the launcher itself accepts the value and the failure comes from replacing the file. The
  // outcome still has to be a failure with a reason, or the user would believe the language had
  // been kept for the next start.
  SetWriteFaultForTesting(WriteFault::Replace);
  const TOutcome failed = model.StoreLanguage(L"de");
  SetWriteFaultForTesting(WriteFault::None);
  EXPECT_TRUE(failed.failed());
  EXPECT_FALSE(failed.reason.empty());
  EXPECT_EQ(ReadAll(path), kTwo);
}

}  // namespace
}  // namespace dorvane::test
