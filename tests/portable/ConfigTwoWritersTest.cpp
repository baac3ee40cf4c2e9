// Two stores on one file, as a second popup of the same launcher or a sync
// tool would be: each makes its change after the other has saved, and the
// file must hold both. The file is read with the XML layer directly, not
// through the store, so that the store is not its own witness.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "TestUtil.h"
#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "platform/AtomicFile.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// One entry as the file holds it: value name to text.
using FileEntry = std::map<std::string, std::string>;

// The entries under Launchers in file order, each with its values.
std::vector<std::pair<std::string, FileEntry>> EntriesInFile(const std::wstring& path) {
  const std::string bytes = ReadAll(path);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
  std::vector<std::pair<std::string, FileEntry>> out;
  for (pugi::xml_node e : doc.child("Configuration").child("Launchers").children()) {
    FileEntry values;
    for (pugi::xml_node v : e.children()) values[v.name()] = v.text().get();
    out.emplace_back(e.name(), values);
  }
  return out;
}

std::string LanguageInFile(const std::wstring& path) {
  const std::string bytes = ReadAll(path);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
  return doc.child("Configuration").child("Options").child("language").text().get();
}

// The captions of the entries in key order, as the list shows them.
std::vector<std::string> CaptionsInKeyOrder(const std::wstring& path) {
  std::map<std::string, std::string> byKey;
  for (const auto& [key, values] : EntriesInFile(path)) {
    const auto c = values.find("Caption");
    byKey[key] = c == values.end() ? "?" : c->second;
  }
  std::vector<std::string> out;
  for (const auto& [key, caption] : byKey) out.push_back(caption);
  return out;
}

const std::vector<std::uint8_t> kIcon = {0x00, 0x00, 0x01, 0x00, 0xAB, 0xCD, 0xEF};

TLauncherEntry Entry(const std::wstring& caption) {
  return TLauncherEntry{caption, L"C:\\Tools\\" + caption + L".exe", L"-x", L"C:\\Work", kIcon};
}

// Every value of an entry written by Entry(caption) is in the file.
void ExpectWhole(const FileEntry& values, const std::string& caption, const std::string& what) {
  EXPECT_EQ(values.count("Caption") ? values.at("Caption") : "", caption) << what;
  EXPECT_EQ(values.count("CommandLine") ? values.at("CommandLine") : "", "C:\\Tools\\" + caption + ".exe") << what;
  EXPECT_EQ(values.count("Parameters") ? values.at("Parameters") : "", "-x") << what;
  EXPECT_EQ(values.count("WorkingDir") ? values.at("WorkingDir") : "", "C:\\Work") << what;
  EXPECT_EQ(values.count("Icon") ? values.at("Icon") : "", "00000100ABCDEF") << what;
}

struct TwoWriterRow {
  const char* what;
  std::vector<std::pair<std::wstring, std::wstring>> before;  // key, caption
  // B's change, saved first, and A's, made on A's older reading of the file.
  std::function<bool(TXMLConfig&)> b;
  std::function<bool(TXMLConfig&)> a;
  std::function<void(const std::wstring& path)> check;
};

TEST(TwoWriters, EachWritersChangeIsInTheFile) {
  const std::wstring k = L"E20260101120000";
  const TwoWriterRow rows[] = {
      {"add and add under the same planned key",
       {},
       [&](TXMLConfig& s) { return AddEntry(s, k, Entry(L"fromB")).key == k; },
       [&](TXMLConfig& s) {
         const TCatalogueResult used = AddEntry(s, k, Entry(L"fromA"));
         return used.done() && used.key == L"E20260101120001";
       },
       [&](const std::wstring& p) {
         const auto entries = EntriesInFile(p);
         ASSERT_EQ(entries.size(), 2u);
         EXPECT_EQ(entries[0].first, "E20260101120000");
         ExpectWhole(entries[0].second, "fromB", "B's entry");
         EXPECT_EQ(entries[1].first, "E20260101120001");
         ExpectWhole(entries[1].second, "fromA", "A's entry");
       }},
      {"add and add under different keys",
       {},
       [&](TXMLConfig& s) { return WriteEntry(s, L"E1", Entry(L"fromB")).done(); },
       [&](TXMLConfig& s) { return WriteEntry(s, L"E2", Entry(L"fromA")).done(); },
       [&](const std::wstring& p) {
         const auto entries = EntriesInFile(p);
         ASSERT_EQ(entries.size(), 2u);
         ExpectWhole(entries[0].second, "fromB", "B's entry");
         ExpectWhole(entries[1].second, "fromA", "A's entry");
       }},
      {"two values of one entry",
       {{L"E1", L"one"}},
       [&](TXMLConfig& s) { return s.WriteString(L"Launchers.E1", L"Caption", L"title by B", L"text").ok; },
       [&](TXMLConfig& s) { return s.WriteString(L"Launchers.E1", L"Parameters", L"--by-a", L"text").ok; },
       [&](const std::wstring& p) {
         const auto entries = EntriesInFile(p);
         ASSERT_EQ(entries.size(), 1u);
         EXPECT_EQ(entries[0].second.at("Caption"), "title by B");
         EXPECT_EQ(entries[0].second.at("Parameters"), "--by-a");
         EXPECT_EQ(entries[0].second.at("Icon"), "00000100ABCDEF");
       }},
      {"remove and write",
       {{L"E1", L"one"}, {L"E2", L"two"}},
       [&](TXMLConfig& s) { return RemoveEntry(s, L"E1").done(); },
       [&](TXMLConfig& s) { return s.WriteString(L"Options", L"language", L"de", L"text").ok; },
       [&](const std::wstring& p) {
         const auto entries = EntriesInFile(p);
         ASSERT_EQ(entries.size(), 1u) << "the removed entry came back";
         EXPECT_EQ(entries[0].first, "E2");
         EXPECT_EQ(LanguageInFile(p), "de");
       }},
      {"an edit of an entry the other removed writes it again",
       {{L"E1", L"one"}, {L"E2", L"two"}},
       [&](TXMLConfig& s) { return RemoveEntry(s, L"E1").done(); },
       [&](TXMLConfig& s) { return WriteEntry(s, L"E1", Entry(L"edited")).done(); },
       [&](const std::wstring& p) {
         const auto entries = EntriesInFile(p);
         ASSERT_EQ(entries.size(), 2u);
         EXPECT_EQ(entries[0].first, "E2");
         EXPECT_EQ(entries[1].first, "E1");
         ExpectWhole(entries[1].second, "edited", "the edited entry");
       }},
      {"both remove the same entry",
       {{L"E1", L"one"}, {L"E2", L"two"}},
       [&](TXMLConfig& s) { return RemoveEntry(s, L"E1").done(); },
       [&](TXMLConfig& s) { return RemoveEntry(s, L"E1").done(); },
       [&](const std::wstring& p) {
         EXPECT_EQ(CaptionsInKeyOrder(p), (std::vector<std::string>{"two"}));
       }},
      {"moves on both sides",
       {{L"E1", L"one"}, {L"E2", L"two"}, {L"E3", L"three"}, {L"E4", L"four"}},
       // B drags "one" below "three"; A, still seeing the old list, drags
       // "four" above "two".
       [&](TXMLConfig& s) { return MoveEntry(s, L"E1", L"E3", true).done(); },
       [&](TXMLConfig& s) { return MoveEntry(s, L"E4", L"E2", false).done(); },
       [&](const std::wstring& p) {
         EXPECT_EQ(CaptionsInKeyOrder(p), (std::vector<std::string>{"four", "two", "three", "one"}));
         for (const auto& [key, values] : EntriesInFile(p)) ExpectWhole(values, values.at("Caption"), key);
       }},
      {"a move onto an entry the other moved away",
       {{L"E1", L"one"}, {L"E2", L"two"}, {L"E3", L"three"}},
       // B moves "two" below "three" (E2 becomes E39); A's drag of "one"
       // below E2 finds no E2 and changes nothing.
       [&](TXMLConfig& s) { return MoveEntry(s, L"E2", L"E3", true).done(); },
       [&](TXMLConfig& s) { return MoveEntry(s, L"E1", L"E2", true).status == TCatalogueResult::Status::NothingToDo; },
       [&](const std::wstring& p) {
         EXPECT_EQ(CaptionsInKeyOrder(p), (std::vector<std::string>{"one", "three", "two"}));
       }},
      {"a separator after an entry the other added",
       {{L"E1", L"one"}},
       [&](TXMLConfig& s) { return WriteEntry(s, L"E2", Entry(L"fromB")).done(); },
       [&](TXMLConfig& s) { return AddSeparator(s, L"E1").key == L"E18"; },
       [&](const std::wstring& p) {
         const auto entries = EntriesInFile(p);
         ASSERT_EQ(entries.size(), 3u);
         EXPECT_EQ(entries[1].first, "E2");
         EXPECT_EQ(entries[2].first, "E18");
         EXPECT_EQ(entries[2].second.at("Separator"), "yes");
       }},
  };
  for (const TwoWriterRow& row : rows) {
    TempDir dir;
    const std::wstring path = dir.File(L"Work.dvx");
    {
      TXMLConfig setup(path, false);
      for (const auto& [key, caption] : row.before) ASSERT_TRUE(WriteEntry(setup, key, Entry(caption))) << row.what;
    }
    TXMLConfig a(path, false);
    TXMLConfig b(path, false);
    EXPECT_TRUE(row.b(b)) << row.what << ": " << ToUtf8(b.LastError().English());
    EXPECT_TRUE(row.a(a)) << row.what << ": " << ToUtf8(a.LastError().English());
    SCOPED_TRACE(row.what);
    row.check(path);
    // The file loads, and no temporary or lock is left beside it.
    EXPECT_NO_THROW(TXMLConfig(path, true));
    EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u);
  }
}

TEST(TwoWriters, AFileReplacedBetweenLoadAndSaveWinsPlusOurChange) {
  TempDir dir;
  const std::wstring path = dir.File(L"Work.dvx");
  {
    TXMLConfig setup(path, false);
    ASSERT_TRUE(WriteEntry(setup, L"E1", Entry(L"one")));
  }
  TXMLConfig a(path, false);
  // A sync tool puts a newer version in place, renamed over the old one.
  const std::wstring newer = dir.File(L"newer.tmp");
  WriteAll(newer,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration>\r\n<Launchers type=\"section\">\r\n"
           "<E1 type=\"section\">\r\n<Caption type=\"text\">synced</Caption>\r\n</E1>\r\n"
           "<E5 type=\"section\">\r\n<Caption type=\"text\">from the sync</Caption>\r\n</E5>\r\n"
           "</Launchers>\r\n</Configuration>\r\n");
  std::filesystem::rename(std::filesystem::path(newer), std::filesystem::path(path));
  ASSERT_TRUE(a.WriteString(L"Launchers.E1", L"Parameters", L"mine", L"text").ok)
      << ToUtf8(a.LastError().English());
  const auto entries = EntriesInFile(path);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].second.at("Caption"), "synced");
  EXPECT_EQ(entries[0].second.at("Parameters"), "mine");
  EXPECT_EQ(entries[1].second.at("Caption"), "from the sync");
  // The store reads the newer version from then on.
  EXPECT_EQ(ReadEntryCaption(a, L"E5", L""), L"from the sync");
}

TEST(TwoWriters, AFileRewrittenInPlaceIsNoticed) {
  TempDir dir;
  const std::wstring path = dir.File(L"Work.dvx");
  TXMLConfig a(path, false);
  ASSERT_TRUE(a.WriteString(L"Options", L"language", L"en", L"text").ok);
  // An editor writes into the same file: same identity on disk, other bytes
  // of the same length, within the time stamp's tick of our save.
  std::string bytes = ReadAll(path);
  const std::size_t at = bytes.find(">en<");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, ">fr<");
  {
    FILE* f = std::fopen(std::filesystem::path(path).string().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(a.WriteString(L"Options", L"Other", L"x", L"text").ok);
  EXPECT_EQ(LanguageInFile(path), "fr");
  EXPECT_NE(ReadAll(path).find("<Other type=\"text\">x</Other>"), std::string::npos);
}

TEST(TwoWriters, AFileBrokenByAnotherProgramIsNotSavedOver) {
  TempDir dir;
  const std::wstring path = dir.File(L"Work.dvx");
  {
    TXMLConfig setup(path, false);
    ASSERT_TRUE(WriteEntry(setup, L"E1", Entry(L"one")));
  }
  TXMLConfig a(path, false);
  const std::string broken = "<Configuration>\r\n<Launchers type=\"section\">\r\n";
  WriteAll(path, broken);
  const TStoreResult r = a.WriteString(L"Options", L"language", L"de", L"text");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.English().find(L"Line: "), std::wstring::npos) << ToUtf8(r.reason.English());
  EXPECT_EQ(ReadAll(path), broken);
  // The store goes on with what it had, for the window to show.
  EXPECT_EQ(ReadEntryCaption(a, L"E1", L""), L"one");
}

TEST(TwoWriters, ASaveWaitsForTheOtherWritersLockAndGivesUpWithAReason) {
  TempDir dir;
  const std::wstring path = dir.File(L"Work.dvx");
  TXMLConfig a(path, false);
  const std::string before = ReadAll(path);
  TReason why;
  TSaveLock held = LockForSaving(path, 1000, &why);
  ASSERT_TRUE(held) << ToUtf8(why.English());
  // A second lock of the same file, even in this process, is refused.
  TReason refused;
  EXPECT_FALSE(LockForSaving(path, 0, &refused));
  EXPECT_NE(refused.English().find(path), std::wstring::npos) << ToUtf8(refused.English());
  held.Release();
  EXPECT_TRUE(a.WriteString(L"Options", L"language", L"de", L"text").ok);
  EXPECT_NE(ReadAll(path), before);
}

}  // namespace
}  // namespace dorvane
