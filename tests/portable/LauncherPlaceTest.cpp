// Where a launcher file is opened decides what its first save can do: a file
// of no bytes is a new launcher, a missing folder is made by the first save,
// and a place no save can reach is said at once and never written to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "model/LauncherModel.h"
#include "platform/AtomicFile.h"
#include "portable/TestUtil.h"

namespace dorvane::test {
namespace {

namespace fs = std::filesystem;

const TLocalTime kNow{2026, 12, 18, 9, 30, 0};

// Every file and folder below root with its bytes ("<dir>" for a folder), in
// name order: what a test compares before and after to see nothing written.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink(ec)) {
      out.push_back(name + " -> link");
      it.disable_recursion_pending();
    } else if (it->is_directory(ec)) {
      out.push_back(name + " <dir>");
    } else {
      out.push_back(name + " " + ReadAll(it->path().wstring()));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Adds one entry through the editor, as the user does.
TOutcome AddEntry(TLauncherModel& model, const std::wstring& caption, const std::wstring& command) {
  if (!model.BeginEdit(L"", emNew, kNow)) return TOutcome::Failure(TReason::Verbatim(L"no editor"));
  TLauncherEntry entry;
  entry.Caption = caption;
  entry.CommandLine = command;
  return model.Save(entry);
}

// The captions and command lines of the file's entries, read with pugixml
// itself, in document order; "<unreadable>" when pugixml cannot read it or
// its root is not a launcher's.
std::vector<std::string> FileEntries(const std::wstring& path) {
  const std::string bytes = ReadAll(path);
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size()) || std::string(doc.document_element().name()) != "Configuration")
    return {"<unreadable>"};
  std::vector<std::string> out;
  for (pugi::xml_node e : doc.document_element().child("Launchers").children())
    out.push_back(std::string(e.child_value("Caption")) + "=" + e.child_value("CommandLine"));
  return out;
}

struct PlaceCase {
  const char* what;
  // Makes what the folder holds and gives the launcher's path in it.
  std::function<std::wstring(const fs::path& dir)> make;
  bool reasonAtOpen;
  const char* reasonMentions;  // besides the path: the cause, in English
  bool firstSaveWrites;
};

TEST(LauncherPlace, WhatOpensAndWhatTheFirstSaveDoes) {
  const PlaceCase cases[] = {
      {"a file of no bytes",
       [](const fs::path& dir) {
         WriteAll((dir / "a.dvx").wstring(), "");
         return (dir / "a.dvx").wstring();
       },
       false, "", true},
      {"a missing folder two levels deep", [](const fs::path& dir) { return (dir / "new" / "sub" / "a.dvx").wstring(); },
       false, "", true},
      {"a folder at the path",
       [](const fs::path& dir) {
         fs::create_directory(dir / "a.dvx");
         WriteAll((dir / "a.dvx" / "inside.txt").wstring(), "kept");
         return (dir / "a.dvx").wstring();
       },
       true, "", false},
      {"a file where its folder should be",
       [](const fs::path& dir) {
         WriteAll((dir / "notes").wstring(), "not a folder");
         return (dir / "notes" / "a.dvx").wstring();
       },
       true, "", false},
      {"a root that is not a launcher's",
       [](const fs::path& dir) {
         WriteAll((dir / "a.dvx").wstring(), "<?xml version=\"1.0\"?>\r\n<Settings><Launchers/></Settings>\r\n");
         return (dir / "a.dvx").wstring();
       },
       true, "Settings", false},
#ifndef _WIN32
      {"a folder behind a link that loops",
       [](const fs::path& dir) {
         fs::create_directory_symlink(dir / "loop", dir / "loop");
         return (dir / "loop" / "a.dvx").wstring();
       },
       true, "", false},
#endif
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::wstring path = c.make(dir.path());
    const std::vector<std::string> before = Listing(dir.path());

    TLauncherModel model;
    ASSERT_NO_THROW(model.Open(path, TXMLConfig::kTextsReadTogether));
    model.Refresh(L"Add new item");
    // Opening never writes: not the file, not its folder, no lock or temporary.
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_EQ(!model.CannotSaveReason().empty(), c.reasonAtOpen) << ToUtf8(model.CannotSaveReason().English());
    if (c.reasonAtOpen) {
      const std::wstring english = model.CannotSaveReason().English();
      // The reason is a message to translate, naming the file.
      EXPECT_FALSE(model.CannotSaveReason().verbatim);
      EXPECT_NE(english.find(path), std::wstring::npos) << ToUtf8(english);
      EXPECT_NE(english.find(FromUtf8(c.reasonMentions)), std::wstring::npos) << ToUtf8(english);
    }
    if (std::string(c.what) != "a root that is not a launcher's") {
      ASSERT_EQ(model.RowCount(), 1);
      EXPECT_EQ(model.Row(0)->kind, TRowKind::Placeholder);
    }

    const TOutcome added = AddEntry(model, L"Notes", L"notepad.exe");
    if (c.firstSaveWrites) {
      EXPECT_TRUE(added.done()) << ToUtf8(added.reason.English());
      EXPECT_EQ(FileEntries(path), std::vector<std::string>{"Notes=notepad.exe"});
      EXPECT_EQ(model.Mode(), TMode::List);
      // What was saved is what a new start reads.
      TLauncherModel again;
      again.Open(path, TXMLConfig::kTextsReadTogether);
      again.Refresh(L"Add new item");
      EXPECT_TRUE(again.CannotSaveReason().empty());
      ASSERT_EQ(again.RowCount(), 1);
      EXPECT_EQ(again.Row(0)->title, L"Notes");
    } else {
      EXPECT_TRUE(added.failed());
      // The same reason as at the opening, and the editor keeps what was typed.
      EXPECT_EQ(added.reason, model.CannotSaveReason());
      EXPECT_EQ(model.Mode(), TMode::Edit);
      EXPECT_EQ(Listing(dir.path()), before);
    }
  }
}

TEST(LauncherPlace, BlanksAloneAreNoEmptyFileAndStayAnErrorNeverOverwritten) {
  for (const std::string& blanks : std::vector<std::string>{" ", "\r\n", "\n\n  \t\n"}) {
    TempDir dir;
    const std::wstring path = dir.File(L"a.dvx");
    WriteAll(path, blanks);
    TLauncherModel model;
    EXPECT_THROW(model.Open(path, TXMLConfig::kTextsReadTogether), EXMLConfigError);
    EXPECT_FALSE(model.IsOpen());
    EXPECT_EQ(ReadAll(path), blanks);
    EXPECT_EQ(Listing(dir.path()).size(), 1u);
  }
}

TEST(LauncherPlace, AFileOfNoBytesIsWrittenOnlyAtTheFirstChangeAndThenAsAnyLauncher) {
  TempDir dir;
  const std::wstring path = dir.File(L"a.dvx");
  WriteAll(path, "");
  {
    TXMLConfig store(path, false);
    EXPECT_FALSE(store.Failed());
    EXPECT_FALSE(store.ReadOnly());
    EXPECT_EQ(store.ReadString(L"Options", L"language", L"none"), L"none");
    EXPECT_EQ(ReadAll(path), "");
    ASSERT_TRUE(store.WriteString(L"Options", L"language", L"de", L"text"));
  }
  const std::string bytes = ReadAll(path);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size())) << bytes;
  EXPECT_STREQ(doc.document_element().name(), "Configuration");
  EXPECT_STREQ(doc.document_element().child("Options").child_value("language"), "de");
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << bytes;
}

TEST(LauncherPlace, AFileEmptiedByAnotherProgramTakesTheNextChangeWithoutAnError) {
  // Emptied while open: the next save reads the file in again, finds no
  // entries in it, and makes its change on that.
  TempDir dir;
  const std::wstring path = dir.File(L"a.dvx");
  WriteAll(path, "<Configuration><Options type=\"section\"><language type=\"text\">fr</language></Options></Configuration>");
  TXMLConfig store(path, false);
  WriteAll(path, "");
  ASSERT_TRUE(store.WriteString(L"Options", L"theme", L"dark", L"text")) << ToUtf8(store.LastError().English());
  const std::string bytes = ReadAll(path);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size())) << bytes;
  EXPECT_STREQ(doc.document_element().child("Options").child_value("theme"), "dark");
  EXPECT_FALSE(doc.document_element().child("Options").child("language"));
}

TEST(LauncherPlace, AFolderThatCannotBeMadeAtTheFirstSaveIsReportedThenAndTheEditorKept) {
  TempDir dir;
  const std::wstring path = (dir.path() / "new" / "sub" / "a.dvx").wstring();
  TLauncherModel model;
  model.Open(path, TXMLConfig::kTextsReadTogether);
  model.Refresh(L"Add new item");
  EXPECT_TRUE(model.CannotSaveReason().empty());
  // Between the opening and the save, a file takes the folder's name.
  WriteAll((dir.path() / "new").wstring(), "in the way");
  const TOutcome added = AddEntry(model, L"Notes", L"notepad.exe");
  ASSERT_TRUE(added.failed());
  EXPECT_NE(added.reason.English().find(path), std::wstring::npos) << ToUtf8(added.reason.English());
  EXPECT_EQ(model.Mode(), TMode::Edit);
  EXPECT_EQ(ReadAll((dir.path() / "new").wstring()), "in the way");
  EXPECT_EQ(Listing(dir.path()).size(), 1u);
  // Once the way is clear, the next try makes the folders and the file.
  fs::remove(dir.path() / "new");
  TLauncherEntry entry;
  entry.Caption = L"Notes";
  entry.CommandLine = L"notepad.exe";
  const TOutcome again = model.Save(entry);
  EXPECT_TRUE(again.done()) << ToUtf8(again.reason.English());
  EXPECT_EQ(FileEntries(path), std::vector<std::string>{"Notes=notepad.exe"});
}

TEST(LauncherPlace, ANewLauncherInAMissingFolderIsMadeWhenPreparedAndAFolderAtThePathRefused) {
  TempDir dir;
  const std::wstring current = dir.File(L"current.dvx");
  TLauncherModel model;
  model.Open(current, TXMLConfig::kTextsReadTogether);

  // "Make new launcher" closes the window once it is made: the file must be there.
  const std::wstring fresh = (dir.path() / "Launchers" / "Work.dvx").wstring();
  const TOutcome made = model.PrepareOther(fresh);
  EXPECT_TRUE(made.done()) << ToUtf8(made.reason.English());
  EXPECT_EQ(FileEntries(fresh), std::vector<std::string>{});
  model.DropOther();

  fs::create_directory(dir.path() / "Folder.dvx");
  const TOutcome refused = model.PrepareOther((dir.path() / "Folder.dvx").wstring());
  EXPECT_TRUE(refused.failed());
  EXPECT_TRUE(fs::is_empty(dir.path() / "Folder.dvx"));
  EXPECT_EQ(model.FileName(), current);
}

TEST(SavePlace, TellsWhatASaveWouldMeet) {
  TempDir dir;
  WriteAll(dir.File(L"file.dvx"), "x");
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::wstring path;
    TSavePlace::Kind kind;
  };
  const Case cases[] = {
      {dir.File(L"file.dvx"), TSavePlace::Kind::File},
      {dir.File(L"none.dvx"), TSavePlace::Kind::NoFile},
      {(dir.path() / "folder" / "none.dvx").wstring(), TSavePlace::Kind::NoFile},
      {(dir.path() / "a" / "b" / "c" / "none.dvx").wstring(), TSavePlace::Kind::NoFolder},
      {(dir.path() / "folder").wstring(), TSavePlace::Kind::Never},
      {(dir.path() / "file.dvx" / "none.dvx").wstring(), TSavePlace::Kind::Never},
      {(dir.path() / "file.dvx" / "a" / "none.dvx").wstring(), TSavePlace::Kind::Never},
#ifdef _WIN32
      // A share whose server is not there, and a drive that is not there.
      {L"\\\\nosuchserver\\share\\x.dvx", TSavePlace::Kind::Never},
      {L"\\\\nosuchserver\\share\\new\\x.dvx", TSavePlace::Kind::Never},
#endif
  };
  for (const Case& c : cases) {
    const TSavePlace place = ProbeSavePlace(c.path);
    EXPECT_EQ(place.kind, c.kind) << ToUtf8(c.path) << ": " << ToUtf8(place.why.English());
    EXPECT_EQ(place.why.empty(), c.kind != TSavePlace::Kind::Never) << ToUtf8(c.path);
  }
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"file.dvx x", "folder <dir>"}));
}

}  // namespace
}  // namespace dorvane::test
