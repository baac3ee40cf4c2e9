// The launcher catalogue: which file a run uses, entry keys and their order,
// reading and writing entries, separators, removal and moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "TestUtil.h"
#include "catalogue/uCatalogue.h"
#include "model/LauncherFile.h"
#include "platform/AtomicFile.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

constexpr auto kNothingToDo = TCatalogueResult::Status::NothingToDo;
constexpr auto kFailed = TCatalogueResult::Status::Failed;

class Catalogue : public ::testing::Test {
 protected:
  TempDir dir;
  std::wstring path = dir.File(L"a.dvx");
  TXMLConfig store{path, false};

  void Add(const std::wstring& key, const std::wstring& caption) {
    ASSERT_TRUE(WriteEntry(store, key, TLauncherEntry{caption, caption + L".exe", L"", L"", {}}));
  }
  // The list as captions ("-" for a separator), as the window shows it.
  std::vector<std::wstring> Shown() {
    std::vector<std::wstring> out;
    for (const auto& k : ListEntries(store)) out.push_back(IsSeparator(store, k) ? L"-" : ReadEntryCaption(store, k, k));
    return out;
  }
};

TEST(CatalogueRows, OneWalkGivesKeysSeparatorsAndTitlesInListOrder) {
  TempDir dir;
  const auto path = dir.File(L"rows.dvx");
  // File order differs from key order; E2 appears twice (the first one counts);
  // E4 has no title; E3's title is stored escaped; E5 says "no" to Separator;
  // X is an empty section and V a value: neither is an entry.
  WriteAll(path,
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration>"
           "<Launchers type=\"section\">"
           "<e2 type=\"section\"><Caption type=\"text\">first two</Caption></e2>"
           "<E1 type=\"section\"><Caption type=\"text\">one</Caption></E1>"
           "<E18 type=\"section\"><Separator type=\"boolean\">yes</Separator></E18>"
           "<E2 type=\"section\"><Caption type=\"text\">second two</Caption></E2>"
           "<E3 type=\"section\"><CAPTION type=\"text\">Salt &amp;amp; Pepper</CAPTION></E3>"
           "<E4 type=\"section\"><CommandLine type=\"text\">x.exe</CommandLine></E4>"
           "<E5 type=\"section\"><Separator type=\"boolean\">NO</Separator><Caption type=\"text\">five</Caption></E5>"
           "<X type=\"section\"/><V type=\"text\">v</V>"
           "</Launchers></Configuration>\r\n");
  TXMLConfig store(path, true);
  const std::vector<TEntryRow> rows = ListEntryRows(store);
  struct Want {
    const wchar_t* key;
    bool separator;
    const wchar_t* caption;  // nullptr: none
  };
  const Want want[] = {{L"E1", false, L"one"},          {L"E18", true, nullptr},
                       {L"e2", false, L"first two"},    {L"E3", false, L"Salt & Pepper"},
                       {L"E4", false, nullptr},         {L"E5", false, L"five"}};
  ASSERT_EQ(rows.size(), std::size(want));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, want[i].key) << i;
    EXPECT_EQ(rows[i].separator, want[i].separator) << i;
    if (want[i].caption) {
      EXPECT_EQ(rows[i].caption.value_or(L"<none>"), want[i].caption) << i;
    } else {
      EXPECT_FALSE(rows[i].caption.has_value()) << i;
    }
  }
}

// Files the program wrote are in key order already; equal keys next to each
// other still leave only the first.
TEST(CatalogueRows, OrderedFilesAndNeighbouringEqualKeys) {
  struct Case {
    const char* sections;
    std::vector<std::pair<std::wstring, std::wstring>> want;  // key, caption
  };
  const auto entry = [](const char* key, const char* caption) {
    return std::string("<") + key + " type=\"section\"><Caption type=\"text\">" + caption + "</Caption></" + key + ">";
  };
  const Case cases[] = {
      {"", {}},
      {"E1:a", {{L"E1", L"a"}}},
      {"E1:a E2:b E3:c", {{L"E1", L"a"}, {L"E2", L"b"}, {L"E3", L"c"}}},
      {"E1:a e1:b E2:c", {{L"E1", L"a"}, {L"E2", L"c"}}},
      {"E1:a E2:b E2:c", {{L"E1", L"a"}, {L"E2", L"b"}}},
      {"E1:a E3:b E2:c", {{L"E1", L"a"}, {L"E2", L"c"}, {L"E3", L"b"}}},
  };
  for (const Case& c : cases) {
    std::string body;
    std::istringstream words(c.sections);
    for (std::string w; words >> w;) body += entry(w.substr(0, w.find(':')).c_str(), w.substr(w.find(':') + 1).c_str());
    TempDir dir;
    const auto path = dir.File(L"rows.dvx");
    WriteAll(path, "<Configuration><Launchers type=\"section\">" + body + "</Launchers></Configuration>");
    TXMLConfig store(path, true);
    const std::vector<TEntryRow> rows = ListEntryRows(store);
    std::vector<std::pair<std::wstring, std::wstring>> got;
    for (const TEntryRow& r : rows) got.emplace_back(r.key, r.caption.value_or(L"<none>"));
    EXPECT_EQ(got, c.want) << c.sections;
  }
}

TEST(CatalogueFile, ConfigFileName) {
#ifdef _WIN32
  const std::wstring exe = L"C:\\Tools\\Pop.exe";
  const std::wstring noExt = L"C:\\Tools\\Pop";
  const std::wstring appData = L"C:\\Users\\u\\AppData\\Local\\";
  const std::wstring dotted = L"C:\\my.tools\\Pop";
#else
  const std::wstring exe = L"/opt/tools/Pop.exe";
  const std::wstring noExt = L"/opt/tools/Pop";
  const std::wstring appData = L"/home/u/.local/share/";
  const std::wstring dotted = L"/opt/my.tools/Pop";
#endif
  EXPECT_EQ(ConfigFileName({}, exe, appData), appData + L"Pop.dvx");
  EXPECT_EQ(ConfigFileName({}, noExt, appData), appData + L"Pop.dvx");
  EXPECT_EQ(ConfigFileName({}, dotted, appData), appData + L"Pop.dvx");
  EXPECT_EQ(ConfigFileName({}, exe, L""), L"Pop.dvx");
  EXPECT_EQ(ConfigFileName({L"D:\\My Launchers\\Work.dvx", L"ignored"}, exe, appData), L"D:\\My Launchers\\Work.dvx");
  EXPECT_EQ(ConfigFileName({L"%TEMP%\\x.dvx"}, exe), L"%TEMP%\\x.dvx");
}

TEST(CatalogueFile, LocalAppDataPathEndsWithADelimiter) {
  const std::wstring p = GetLocalAppDataPath();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back(), kPathDelimiter);
  EXPECT_GT(p.front(), L' ');
}

TEST(CatalogueFile, AMissingFileNamedOnTheCommandLineIsCreated) {
  TempDir dir;
  const std::wstring p = ConfigFileName({dir.File(L"new.dvx")}, L"x.exe");
  TXMLConfig c(p, false);
  EXPECT_TRUE(FileExists(p));
  EXPECT_TRUE(ListEntries(c).empty());
}

TEST_F(Catalogue, EmptyStoreListsNothing) {
  EXPECT_TRUE(ListEntries(store).empty());
  store.WriteString(L"Launchers", L"", L"");  // "Launchers" without sections
  EXPECT_TRUE(ListEntries(store).empty());
  EXPECT_FALSE(EntryExists(store, L"Add new item"));
  EXPECT_FALSE(IsSeparator(store, L"Add new item"));
  EXPECT_EQ(RemoveEntry(store, L"Add new item").status, kNothingToDo);
  EXPECT_FALSE(EntryExists(store, L""));
}

TEST_F(Catalogue, KeysListInKeyOrderNotFileOrder) {
  WriteAll(path,
           "<Configuration><Launchers type=\"section\">"
           "<E20140305140710><Caption>third</Caption></E20140305140710>"
           "<e20140305140709><Caption>first</Caption></e20140305140709>"
           "<E201403051407098><Separator>yes</Separator></E201403051407098>"
           "<E20140305140709><Caption>hidden twin</Caption></E20140305140709>"
           "</Launchers></Configuration>");
  TXMLConfig c(path, false);
  EXPECT_EQ(ListEntries(c), (std::vector<std::wstring>{L"e20140305140709", L"E201403051407098", L"E20140305140710"}));
  EXPECT_EQ(ReadEntryCaption(c, L"E20140305140709", L""), L"first");
  EXPECT_TRUE(IsSeparator(c, L"E201403051407098"));
}

TEST_F(Catalogue, WriteAndReadEntries) {
  const TLauncherEntry full{L"Editor", L"C:\\Tools\\ed.exe", L"-n \"a b\"", L"C:\\Tools", {0, 0, 1, 0, 1, 0}};
  ASSERT_TRUE(WriteEntry(store, L"E1", full));
  const TLauncherEntry back = ReadEntry(store, L"E1");
  EXPECT_EQ(back.Caption, full.Caption);
  EXPECT_EQ(back.CommandLine, full.CommandLine);
  EXPECT_EQ(back.Parameters, full.Parameters);
  EXPECT_EQ(back.WorkingDir, full.WorkingDir);
  EXPECT_EQ(back.Icon, full.Icon);
  const TLaunchCommand cmd = ReadLaunchCommand(store, L"E1");
  EXPECT_EQ(cmd.CommandLine, full.CommandLine);
  EXPECT_EQ(cmd.Parameters, full.Parameters);
  EXPECT_EQ(cmd.WorkingDir, full.WorkingDir);
  // Values in the documented order, each typed "text", the icon "binary".
  const std::string file = ReadAll(path);
  const auto at = [&](const char* s) { return file.find(s); };
  EXPECT_LT(at("<CommandLine type=\"text\">"), at("<Caption type=\"text\">"));
  EXPECT_LT(at("<Caption type=\"text\">"), at("<Parameters type=\"text\">"));
  EXPECT_LT(at("<Parameters type=\"text\">"), at("<WorkingDir type=\"text\">"));
  EXPECT_LT(at("<WorkingDir type=\"text\">"), at("<Icon type=\"binary\">000001000100</Icon>"));

  // Blank title: the command line is the caption. Blank command line: nothing at all.
  ASSERT_TRUE(WriteEntry(store, L"E2", TLauncherEntry{L"   ", L"notepad.exe", L"", L"", {}}));
  EXPECT_EQ(ReadEntryCaption(store, L"E2", L""), L"notepad.exe");
  EXPECT_TRUE(store.ValueExists(EntrySection(store, L"E2"), L"Parameters"));
  EXPECT_TRUE(store.ValueExists(EntrySection(store, L"E2"), L"WorkingDir"));
  EXPECT_FALSE(store.ValueExists(EntrySection(store, L"E2"), L"Icon"));
  EXPECT_TRUE(ReadEntryIcon(store, L"E2").empty());
  const std::string before = ReadAll(path);
  EXPECT_EQ(WriteEntry(store, L"E3", TLauncherEntry{L"Title", L" \t ", L"p", L"w", {1}}).status, kNothingToDo);
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_FALSE(EntryExists(store, L"E3"));

  // Saving again without an icon keeps the icon; texts are not trimmed.
  ASSERT_TRUE(WriteEntry(store, L"E1", TLauncherEntry{L" Ed ", L"ed2.exe", L"", L"", {}}));
  EXPECT_EQ(ReadEntryIcon(store, L"E1"), full.Icon);
  EXPECT_EQ(ReadEntryCaption(store, L"E1", L""), L" Ed ");

  // A missing entry reads as defaults.
  const TLauncherEntry none = ReadEntry(store, L"E404");
  EXPECT_TRUE(none.Caption.empty() && none.CommandLine.empty() && none.Icon.empty());
  EXPECT_EQ(ReadEntryCaption(store, L"E404", L"E404"), L"E404");
}

TEST_F(Catalogue, NewEntryKeysAreTimestampsAndNeverCollide) {
  const TLocalTime t{2014, 3, 5, 14, 7, 9};
  EXPECT_EQ(NewEntryKey(store, t), L"E20140305140709");
  EXPECT_EQ(NewEntryKey(store, TLocalTime{2024, 12, 31, 23, 59, 59}), L"E20241231235959");
  Add(NewEntryKey(store, t), L"one");
  // The same second again: the next free second, listed after the first.
  const std::wstring second = NewEntryKey(store, t);
  EXPECT_EQ(second, L"E20140305140710");
  Add(second, L"two");
  ASSERT_TRUE(AddSeparator(store, L"E20140305140710"));
  EXPECT_EQ(NewEntryKey(store, t), L"E20140305140711");
  Add(NewEntryKey(store, TLocalTime{2014, 3, 5, 14, 7, 59}), L"three");
  EXPECT_EQ(NewEntryKey(store, TLocalTime{2014, 3, 5, 14, 7, 59}), L"E20140305140800");
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"one", L"two", L"-", L"three"}));
  const std::wstring now = NewEntryKey(store, TLocalTime::Now());
  EXPECT_EQ(now.size(), 15u);
  EXPECT_EQ(now[0], L'E');
}

TEST_F(Catalogue, Separators) {
  Add(L"a", L"A");
  Add(L"b", L"B");
  EXPECT_EQ(AddSeparator(store, L"a").key, L"a8");
  EXPECT_EQ(AddSeparator(store, L"a").key, L"a8");  // written again, still one
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"A", L"-", L"B"}));
  EXPECT_EQ(AddSeparator(store, L"a8").key, L"a88");
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"A", L"-", L"-", L"B"}));
  EXPECT_EQ(store.FindValue(EntrySection(store, L"a8"), L"Separator").Attribute(L"type"), L"boolean");
  // Removing an entry leaves its separator, now first.
  ASSERT_TRUE(RemoveEntry(store, L"a"));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"-", L"-", L"B"}));
  EXPECT_EQ(RemoveEntry(store, L"a").status, kNothingToDo);
}

TEST_F(Catalogue, ASeparatorNeverTurnsAnEntryIntoOne) {
  // B took the separator's key by moving up onto it; a new separator after A
  // must not swallow B.
  Add(L"a", L"A");
  ASSERT_TRUE(AddSeparator(store, L"a"));
  Add(L"b", L"B");
  ASSERT_TRUE(MoveEntry(store, L"b", L"a8", false));
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"A", L"B", L"-"}));
  EXPECT_EQ(AddSeparator(store, L"a").key, L"a8");
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"A", L"-", L"B", L"-"}));
}

// Every row of the table of resulting orders.
TEST_F(Catalogue, MovesGiveTheDocumentedOrders) {
  struct Case {
    const char* layout;  // keys: a b c d are entries A B C D; "a8" etc. separators
    const wchar_t* dragged;
    const wchar_t* target;
    bool down;
    std::vector<std::wstring> keysAfter;  // new keys of the moved entries, in the order shown
    std::vector<std::wstring> shownAfter;
  };
  const Case cases[] = {
      {"a b c d", L"b", L"d", true, {L"a", L"c", L"d", L"d9"}, {L"A", L"C", L"D", L"B"}},
      {"a b c d", L"d", L"b", false, {L"a", L"b", L"b9", L"c"}, {L"A", L"D", L"B", L"C"}},
      {"a b c d", L"a", L"b", true, {L"b", L"b9", L"c", L"d"}, {L"B", L"A", L"C", L"D"}},
      {"a b c d", L"b", L"a", false, {L"a", L"a9", L"c", L"d"}, {L"B", L"A", L"C", L"D"}},
      {"a b b8 c", L"a", L"b", true, {L"b", L"b8", L"b9", L"c"}, {L"B", L"-", L"A", L"C"}},
      {"a b b8 c", L"c", L"b", false, {L"a", L"b", L"b8", L"b9"}, {L"A", L"C", L"-", L"B"}},
      {"a a8 b c", L"a", L"c", true, {L"a8", L"b", L"c", L"c9"}, {L"-", L"B", L"C", L"A"}},
      {"a a8 b", L"b", L"a8", false, {L"a", L"a8", L"a89"}, {L"A", L"B", L"-"}},
      {"a a8 b", L"a", L"a8", true, {L"a8", L"a89", L"b"}, {L"-", L"A", L"B"}},
  };
  for (const auto& k : cases) {
    TempDir d;
    TXMLConfig s(d.File(L"m.dvx"), false);
    std::string layout = k.layout;
    for (std::size_t pos = 0; pos < layout.size();) {
      std::size_t end = layout.find(' ', pos);
      if (end == std::string::npos) end = layout.size();
      const std::wstring key = FromUtf8(layout.substr(pos, end - pos));
      if (key.back() == L'8') {
        ASSERT_TRUE(AddSeparator(s, key.substr(0, key.size() - 1)));
      } else {
        const std::wstring caption(1, static_cast<wchar_t>(towupper(key[0])));
        ASSERT_TRUE(WriteEntry(s, key, TLauncherEntry{caption, caption + L".exe", L"", L"", {}}));
      }
      pos = end + 1;
    }
    ASSERT_TRUE(MoveEntry(s, k.dragged, k.target, k.down)) << k.layout << " " << ToUtf8(k.dragged);
    EXPECT_EQ(ListEntries(s), k.keysAfter) << k.layout << " " << ToUtf8(k.dragged);
    std::vector<std::wstring> shown;
    for (const auto& key : ListEntries(s)) shown.push_back(IsSeparator(s, key) ? L"-" : ReadEntryCaption(s, key, key));
    EXPECT_EQ(shown, k.shownAfter) << k.layout << " " << ToUtf8(k.dragged);
    // The move is on disk: a fresh store shows the same.
    TXMLConfig fresh(d.File(L"m.dvx"), false);
    EXPECT_EQ(ListEntries(fresh), k.keysAfter);
  }
}

TEST_F(Catalogue, RepeatedMovesToTheEndLengthenTheKey) {
  Add(L"a", L"A");
  Add(L"b", L"B");
  Add(L"c", L"C");
  // Each time the entry listed first goes onto the one listed last.
  std::map<std::wstring, std::wstring> expectedLast = {{L"A", L"c9"}, {L"B", L"c99"}, {L"C", L"c999"}};
  for (const wchar_t* moved : {L"A", L"B", L"C"}) {
    const auto keys = ListEntries(store);
    ASSERT_EQ(ReadEntryCaption(store, keys.front(), L""), moved);
    ASSERT_TRUE(MoveEntry(store, keys.front(), keys.back(), true));
    EXPECT_EQ(ListEntries(store).back(), expectedLast[moved]);
    EXPECT_EQ(Shown().back(), moved);
  }
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
}

// Moves whose new key is in use already: nobody ends up sharing a key, and a
// drop still lands directly after the target and its separator.
TEST_F(Catalogue, MovesNeverLeaveTwoEntriesUnderOneKey) {
  Add(L"a", L"A");
  ASSERT_TRUE(AddSeparator(store, L"a"));
  Add(L"b", L"B");
  Add(L"c", L"C");
  Add(L"d", L"D");
  ASSERT_TRUE(MoveEntry(store, L"b", L"a", true));  // B: a9
  ASSERT_TRUE(MoveEntry(store, L"c", L"a", true));  // C wants a9 too
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"A", L"-", L"C", L"B", L"D"}));
  // Onto an entry that took the target's place by an upward move.
  ASSERT_TRUE(MoveEntry(store, L"d", L"a", false));  // D takes "a", A goes to a9
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"D", L"-", L"A", L"C", L"B"}));
  const auto keys = ListEntries(store);
  ASSERT_TRUE(MoveEntry(store, keys.back(), keys.front(), false));  // B up onto D
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"B", L"-", L"D", L"A", L"C"}));
  std::vector<std::wstring> all;
  store.ReadSections(L"Launchers", all);
  EXPECT_EQ(all.size(), ListEntries(store).size()) << "two elements share a key";
}

TEST_F(Catalogue, FailedMovesChangeNothing) {
  Add(L"a", L"A");
  Add(L"b", L"B");
  const std::string before = ReadAll(path);
  // Entries that are not there, or one onto itself: nothing to do.
  EXPECT_EQ(MoveEntry(store, L"zz", L"a", true).status, kNothingToDo);
  EXPECT_EQ(MoveEntry(store, L"a", L"zz", false).status, kNothingToDo);
  EXPECT_EQ(MoveEntry(store, L"a", L"a", true).status, kNothingToDo);
  // An upward move whose second rename fails is undone in memory too, and
  // the result says which rename was refused.
  store.SetRenameFaultForTesting(1);
  const TCatalogueResult refused = MoveEntry(store, L"b", L"a", false);
  store.SetRenameFaultForTesting(-1);
  EXPECT_EQ(refused.status, kFailed);
  EXPECT_NE(refused.reason.English().find(L"cannot be renamed"), std::wstring::npos) << ToUtf8(refused.reason.English());
  EXPECT_EQ(ListEntries(store), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(ReadAll(path), before);
  // The next write saves no half-made move.
  Add(L"c", L"C");
  TXMLConfig fresh(path, false);
  EXPECT_EQ(ListEntries(fresh), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(CatalogueReadOnly, ForeignRootChangesNothingOnDisk) {
  TempDir d;
  const auto p = d.File(L"f.dvx");
  const std::string bytes =
      "<Other><Launchers type=\"section\"><a><Caption>A</Caption></a><b><Caption>B</Caption></b></Launchers></Other>";
  WriteAll(p, bytes);
  TXMLConfig s(p, false);
  EXPECT_EQ(ListEntries(s), (std::vector<std::wstring>{L"a", L"b"}));
  // Nothing can be written, and every writing function says so and why: the
  // file is read-only because its root is not a launcher's.
  const TCatalogueResult results[] = {
      WriteEntry(s, L"c", TLauncherEntry{L"C", L"c.exe", L"", L"", {}}),
      AddEntry(s, L"c", TLauncherEntry{L"C", L"c.exe", L"", L"", {}}),
      AddSeparator(s, L"a"),
      MoveEntry(s, L"a", L"b", true),
      RemoveEntry(s, L"b"),
  };
  for (const TCatalogueResult& r : results) {
    EXPECT_EQ(r.status, kFailed);
    EXPECT_TRUE(r.key.empty());
    const std::wstring why = r.reason.English();
    EXPECT_NE(why.find(L"read-only"), std::wstring::npos) << ToUtf8(why);
    EXPECT_NE(why.find(L"\"Other\""), std::wstring::npos) << ToUtf8(why);
    EXPECT_NE(why.find(p), std::wstring::npos) << ToUtf8(why);
  }
  EXPECT_FALSE(EntryExists(s, L"c"));
  EXPECT_FALSE(EntryExists(s, L"a8"));
  EXPECT_EQ(ListEntries(s), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(ReadAll(p), bytes);
}

// Every writing function of the catalogue on a store that cannot save: it
// reports the failure, the file keeps its bytes, no temporary is left, the
// store says why, and a move, a removal or a separator leaves the list as it was.
// Where the store can save again, a later save writes nothing of the failed
// change (a full disk while a whole entry with its icon is added, say).
TEST(CatalogueFailedSaves, EveryWritingFunctionReportsIt) {
  enum class Why { ReadOnlyStore, ReadOnlyFile, CreateFails, WriteFails, FlushFails, RenameOverFails };
  enum class Op { Write, WriteWithIcon, Add, Remove, MoveDown, MoveUp, Separator, SeparatorMakingRoom };
  const Why whys[] = {Why::ReadOnlyStore, Why::ReadOnlyFile, Why::CreateFails,
                      Why::WriteFails,    Why::FlushFails,   Why::RenameOverFails};
  const Op ops[] = {Op::Write,  Op::WriteWithIcon, Op::Add,       Op::Remove,
                    Op::MoveDown, Op::MoveUp,      Op::Separator, Op::SeparatorMakingRoom};
  // An icon's bytes, recognisable in the file as hexadecimal text.
  const std::vector<std::uint8_t> icon(766, 0x5A);
  const std::string iconText(2 * icon.size(), '5');
  for (Why why : whys) {
#ifndef _WIN32
    // The superuser writes through any permission bits.
    if (why == Why::ReadOnlyFile && ::geteuid() == 0) continue;
#endif
    for (Op op : ops) {
      const std::string label = "cause " + std::to_string(int(why)) + " op " + std::to_string(int(op));
      TempDir d;
      const auto p = d.File(L"a.dvx");
      {
        TXMLConfig setup(p, false);
        for (const wchar_t* k : {L"a", L"a8", L"b"})
          ASSERT_TRUE(WriteEntry(setup, k, TLauncherEntry{k, std::wstring(k) + L".exe", L"", L"", {}}));
      }
      const std::string bytes = ReadAll(p);
      if (why == Why::ReadOnlyFile)
        std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
      TXMLConfig s(p, why == Why::ReadOnlyStore);
      const std::vector<std::wstring> listed = ListEntries(s);
      const WriteFault fault = why == Why::CreateFails  ? WriteFault::Create
                               : why == Why::WriteFails ? WriteFault::Write
                               : why == Why::FlushFails ? WriteFault::Flush
                               : why == Why::RenameOverFails ? WriteFault::Replace
                                                        : WriteFault::None;
      SetWriteFaultForTesting(fault);
      const TCatalogueResult result = [&] {
        switch (op) {
          case Op::Write: return WriteEntry(s, L"c", TLauncherEntry{L"C", L"c.exe", L"", L"", {}});
          case Op::WriteWithIcon: return WriteEntry(s, L"c", TLauncherEntry{L"C", L"c.exe", L"-p", L"C:\\w", icon});
          case Op::Add: return AddEntry(s, L"a", TLauncherEntry{L"C", L"c.exe", L"-p", L"", icon});
          case Op::Remove: return RemoveEntry(s, L"b");
          case Op::MoveDown: return MoveEntry(s, L"a", L"b", true);
          case Op::MoveUp: return MoveEntry(s, L"b", L"a", false);
          case Op::Separator: return AddSeparator(s, L"b");
          case Op::SeparatorMakingRoom: return AddSeparator(s, L"a");  // a8 is an entry
        }
        return TCatalogueResult{};
      }();
      SetWriteFaultForTesting(WriteFault::None);
      EXPECT_EQ(result.status, kFailed) << label;
      EXPECT_TRUE(result.key.empty()) << label;
      EXPECT_EQ(ReadAll(p), bytes) << label;
      EXPECT_EQ(ListDirectory(d.path().wstring()).size(), 1u) << label << ": a temporary was left";
      // The result carries the reason itself: the file it is about, and for a
      // store opened read-only, that it is.
      const std::wstring said = result.reason.English();
      EXPECT_NE(said.find(p), std::wstring::npos) << label << ": " << ToUtf8(said);
      if (why == Why::ReadOnlyStore) {
        EXPECT_NE(said.find(L"read-only"), std::wstring::npos) << label;
      }
      EXPECT_EQ(result.reason, s.LastError()) << label;
      EXPECT_EQ(ListEntries(s), listed) << label;
      if (why != Why::ReadOnlyStore && why != Why::ReadOnlyFile) {
        // The store saves again; nothing of the failed change goes with it.
        ASSERT_TRUE(s.WriteString(names::Options, names::Language, L"de", names::TextType).ok) << label;
        const std::string after = ReadAll(p);
        EXPECT_NE(after.find("<language type=\"text\">de</language>"), std::string::npos) << label;
        EXPECT_EQ(after.find("c.exe"), std::string::npos) << label;
        EXPECT_EQ(after.find(iconText.substr(0, 64)), std::string::npos) << label;
        EXPECT_EQ(after.find("Separator"), std::string::npos) << label;
        std::string expected = bytes;
        const std::size_t end = expected.find("</Configuration>");
        ASSERT_NE(end, std::string::npos);
        expected.insert(end, "<Options type=\"section\">\r\n<language type=\"text\">de</language>\r\n</Options>\r\n");
        EXPECT_EQ(after, expected) << label << ": the later save holds the file as it was plus the language only";
      }
    }
  }
}

}  // namespace
}  // namespace dorvane
