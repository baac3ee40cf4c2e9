// The window's commands that reach beyond the launcher shown, as the user meets
// them: the language menu, making a new launcher with its desktop shortcut,
// and help in list and edit mode.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "config/uXMLConfig.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "portable/I18nTestUtil.h"
#include "toolkit/Menu_win.h"
#include "ui/Services_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

constexpr char kEmptyConfiguration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration/>\r\n";

// The catalogues msgfmt built beside the test program.
std::string BuiltCatalogue(const std::wstring& code) {
  const std::wstring path = FolderOf(ExecutablePath()) + L"locale\\" + code + L"\\LC_MESSAGES\\default.mo";
  auto bytes = ReadFileBytes(path);
  if (!bytes) throw std::runtime_error("catalogues are built beside the tests: " + ToUtf8(path));
  return *bytes;
}

std::wstring ModulePath() {
  wchar_t buffer[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  return buffer;
}

std::wstring LocalAppData() {
  wchar_t buffer[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buffer);
  return std::wstring(buffer) + L"\\";
}

// A configuration with a stored language.
std::string WithLanguage(const std::vector<EntrySpec>& entries, const std::string& code) {
  std::string xml = ConfigXml(entries);
  xml.insert(xml.find("</Configuration>"),
             "<Options type=\"section\"><language type=\"text\">" + code + "</language></Options>\r\n");
  return xml;
}

// A locale folder with German, English and a folder without a catalogue, in
// place of the one beside the program.
class Languages {
 public:
  Languages() {
    tree_.Put(L"de", BuiltCatalogue(L"de"));
    tree_.PutFolder(L"fr");
    tree_.Put(L"en", BuiltCatalogue(L"en"));
  }
  // Called once the window fixture has set up its own (empty) translation.
  void Use() const { InitTranslation(tree_.Folder(), L"en"); }
  std::wstring Folder() const { return tree_.Folder(); }
  const LocaleTree& Tree() const { return tree_; }
  // The folders holding a catalogue, in the order the file system lists them.
  std::vector<std::wstring> Listed() const {
    std::vector<std::wstring> out;
    for (const auto& e : std::filesystem::directory_iterator(tree_.Folder()))
      if (std::filesystem::exists(e.path() / "LC_MESSAGES" / "default.mo")) out.push_back(e.path().filename().wstring());
    return out;
  }

 private:
  LocaleTree tree_;
  TranslationReset reset_;
};

// ---- the language menu ----

// The languages are a submenu of the context menu, made from the catalogues
// listed, with the one the window shows marked, whichever it is and however
// often the menu opens.
TEST(LanguageMenu, IsASubmenuOfTheInstalledLanguagesWithTheCurrentOneMarked) {
  for (const char* stored : {"de", "en"}) {
    SCOPED_TRACE(stored);
    WindowFixture w;
    Languages languages;
    languages.Use();
    ASSERT_TRUE(w.OpenRaw(WithLanguage({Entry("E1", "A", "a.exe")}, stored)));
    ASSERT_EQ(CurrentLanguage(), FromUtf8(stored));
    const std::vector<std::wstring> listed = languages.Listed();
    ASSERT_EQ(listed.size(), 2u);  // fr has no catalogue
    for (int opening = 0; opening < 2; ++opening) {
      const std::vector<MenuItemSeen> menu = OpenContextMenu(w.Form());
      EXPECT_TRUE(ItemNamed(menu, L"pmLanguage").enabled);
      std::vector<std::wstring> captions, marked;
      for (const MenuItemSeen& item : menu) {
        if (item.depth != 1) continue;
        captions.push_back(item.text);
        EXPECT_TRUE(item.radio) << ToUtf8(item.text);
        if (item.checked) marked.push_back(item.text);
      }
      EXPECT_EQ(captions, listed);
      EXPECT_EQ(marked, std::vector<std::wstring>{FromUtf8(stored)});
    }
    EXPECT_TRUE(w.Alive());
  }
}

TEST(LanguageMenu, WithoutCataloguesItIsGreyedOut) {
  WindowFixture w;  // its locale folder does not exist
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  const std::vector<MenuItemSeen> menu = OpenContextMenu(w.Form());
  EXPECT_FALSE(ItemNamed(menu, L"pmLanguage").enabled);
  for (const MenuItemSeen& item : menu) EXPECT_EQ(item.depth, 0) << ToUtf8(item.name);
}

// A choice in the submenu reaches the launcher: stored, the window
// retranslated, and the popup closed.
TEST(LanguageMenu, ChoosingALanguageStoresItAsTextAndClosesTheWindow) {
  WindowFixture w;
  Languages languages;
  languages.Use();
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  OpenContextMenu(w.Form(), L"lang_de");
  Pump();
  EXPECT_FALSE(w.Alive());
  EXPECT_EQ(CurrentLanguage(), L"de");
  EXPECT_EQ(w.Form().actNew.Caption(), L"Neues Element hinzuf\u00fcgen");
  const std::string file = ReadAll(w.Path());
  EXPECT_NE(file.find("<language type=\"text\">de</language>"), std::string::npos) << file;
  EXPECT_EQ(w.FileCaptions(), std::vector<std::string>{"A"});
}

TEST(LanguageMenu, TheStoredChoiceIsTheLanguageOfTheNextStart) {
  Languages languages;
  std::string written;
  {
    WindowFixture w;
    languages.Use();
    ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
    OpenContextMenu(w.Form(), L"lang_de");
    written = ReadAll(w.Path());
  }
  WindowFixture next;
  languages.Use();
  SwitchLanguage(L"en");
  ASSERT_TRUE(next.OpenRaw(written));
  EXPECT_EQ(CurrentLanguage(), L"de");
  EXPECT_EQ(next.Form().actLanguage.Caption(), L"Sprache ausw\u00e4hlen");
}

// ---- a failed save in the user's language ----

TEST(SaveFailure, InGermanTheMessageHoldsNoEnglishTextOfOurs) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  Languages languages;
  TempDir dir;
  const std::wstring path = dir.File(L"deutsch.dvx");
  WriteAll(path, WithLanguage({Entry("E1", "A", "a.exe")}, "de"));
  languages.Use();
  TfrmMain form({path}, w.shell, w.prompts);
  ASSERT_TRUE(form.Create());
  ASSERT_EQ(CurrentLanguage(), L"de");
  BeginEdit(form, L"", emNew);
  form.Editor.ledTitle.SetText(L"Neu");
  form.Editor.ledExec.SetText(L"neu.exe");
  const std::string before = ReadAll(path);
  // Another program holds the file open and lets nobody replace it.
  HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(form.actSave.Execute());
  ::CloseHandle(held);

  ASSERT_EQ(w.prompts.messages.size(), 1u);
  const std::wstring& text = w.prompts.messages[0].text;
  // Our two sentences in German; only the system's own words may follow.
  const std::wstring expected = L"Die Starterdatei konnte nicht gespeichert werden.\n\u201e" + path +
                                L"\u201c kann nicht gespeichert werden: ";
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
  for (const wchar_t* english : {L"Cannot", L"could not", L"It is a folder", L"another program", L"Error "})
    EXPECT_EQ(text.find(english), std::wstring::npos) << english << " in " << text;
  EXPECT_TRUE(form.InEditMode());
  EXPECT_EQ(ReadAll(path), before);
}

// ---- a new launcher ----

class NewLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(desktop_);
    w.shell.desktop = desktop_;
    ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  }
  void Choose(const std::wstring& path) {
    w.prompts.saveAnswers.push_back(path);
    ASSERT_TRUE(w.Form().actLauncher.Execute());
    Pump();
  }

  TempDir dir_;
  std::wstring folder_ = dir_.File(L"My Launchers");
  std::wstring desktop_ = dir_.File(L"Desk top");
  WindowFixture w;
};

TEST_F(NewLauncher, MakesTheEmptyLauncherAndItsShortcutThenSaysSoAndCloses) {
  const std::wstring path = folder_ + L"\\Work.dvx";
  Choose(path);
  ASSERT_EQ(w.prompts.savePrompts.size(), 1u);
  const TFilePrompt& prompt = w.prompts.savePrompts[0];
  EXPECT_EQ(prompt.title, L"Type file name");
  EXPECT_EQ(prompt.filter, L"Launcher config|*.dvx");
  EXPECT_EQ(prompt.defaultExtension, L".dvx");
  EXPECT_EQ(prompt.initialFolder, LocalAppData());
  EXPECT_EQ(prompt.fileName, L"");

  EXPECT_EQ(ReadAll(path), kEmptyConfiguration);
  ASSERT_EQ(w.shell.shortcuts.size(), 1u);
  const TShortcutRequest& s = w.shell.shortcuts[0];
  EXPECT_EQ(s.link, desktop_ + L"\\Work.lnk");
  EXPECT_EQ(s.target, ModulePath());
  EXPECT_EQ(s.arguments, L"\"" + path + L"\"");
  EXPECT_EQ(s.workingDir, folder_ + L"\\");
  EXPECT_EQ(s.appUserModelId.rfind(L"Dorvane.Launcher.", 0), 0u) << s.appUserModelId;

  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].heading, L"New shortcut created");
  EXPECT_EQ(w.prompts.messages[0].text,
            L"A new shortcut has been created on your desktop.\r\nPin it to the taskbar and launch for setting up "
            L"entries.");
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Information);
  EXPECT_FALSE(w.Alive());
  // The window held the new launcher at the end; the old one is unchanged.
  EXPECT_EQ(w.Form().Model().FileName(), path);
  EXPECT_EQ(w.FileCaptions(), std::vector<std::string>{"A"});
}

TEST_F(NewLauncher, AShortcutThatCannotBeMadeIsReportedTranslatedAndTheNewFileStays) {
  Languages languages;
  // The window in German, as a stored choice makes it.
  const std::wstring germanConfig = dir_.File(L"german.dvx");
  WriteAll(germanConfig, WithLanguage({Entry("E1", "A", "a.exe")}, "de"));
  languages.Use();
  TfrmMain form({germanConfig}, w.shell, w.prompts);
  ASSERT_TRUE(form.Create());
  ASSERT_EQ(CurrentLanguage(), L"de");
  // The reason as the shell layer gives it: our step, and the system's own words.
  w.shell.shortcutAnswers.push_back(
      {false, TReason(L"%s failed: %s", {TReason(L"Creating the shell link object"),
                                         TReason::Verbatim(L"Class not registered (0x80040154)")})});
  const std::wstring path = folder_ + L"\\Neu.dvx";
  w.prompts.saveAnswers.push_back(path);
  ASSERT_TRUE(form.actLauncher.Execute());
  Pump();

  ASSERT_EQ(w.prompts.savePrompts.size(), 1u);
  EXPECT_EQ(w.prompts.savePrompts[0].title, L"Dateinamen eingeben");
  EXPECT_EQ(w.prompts.savePrompts[0].filter, L"Starterkonfiguration|*.dvx");
  EXPECT_EQ(w.prompts.savePrompts[0].defaultExtension, L".dvx");
  EXPECT_EQ(ReadAll(path), kEmptyConfiguration);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].text,
            L"Die Verkn\u00fcpfung konnte nicht auf dem Desktop erstellt werden.\n"
            L"Das Erstellen des Shell-Link-Objekts ist fehlgeschlagen: Class not registered (0x80040154)");
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Error);
  EXPECT_TRUE(::IsWindow(form.Handle()));

  // No desktop folder: said as well, in German.
  w.shell.desktop.clear();
  w.prompts.saveAnswers.push_back(folder_ + L"\\Zwei.dvx");
  ASSERT_TRUE(form.actLauncher.Execute());
  ASSERT_EQ(w.prompts.messages.size(), 2u);
  EXPECT_EQ(w.prompts.messages[1].text,
            L"Die Verkn\u00fcpfung konnte nicht auf dem Desktop erstellt werden.\n"
            L"Der Desktop-Ordner wurde nicht gefunden.");
  EXPECT_EQ(w.shell.shortcuts.size(), 1u);
  EXPECT_TRUE(FileExists(folder_ + L"\\Zwei.dvx"));
  EXPECT_TRUE(::IsWindow(form.Handle()));
}

// The shell's own link object writes the file, and reads it back.
TEST_F(NewLauncher, TheRealShortcutStartsTheProgramOnTheWholePathAndReplacesAnOldOne) {
  w.shell.writer = [](const TShortcutRequest& r) { return TShellServices().CreateShortcut(r); };
  const std::wstring link = desktop_ + L"\\Work Space.lnk";
  ASSERT_TRUE(WriteShortcut(link, L"C:\\windows\\notepad.exe", L"old.txt", L"C:\\", L""));
  const std::optional<TShortcut> old = ReadShortcut(link);
  ASSERT_TRUE(old.has_value());
  ASSERT_EQ(old->arguments, L"old.txt");

  const std::wstring path = folder_ + L"\\Work Space.dvx";
  Choose(path);
  EXPECT_EQ(ReadAll(path), kEmptyConfiguration);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Information);
  const std::optional<TShortcut> written = ReadShortcut(link);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->target, ModulePath());
  EXPECT_EQ(written->arguments, L"\"" + path + L"\"");
  EXPECT_EQ(written->workingDir, folder_ + L"\\");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(desktop_), std::filesystem::directory_iterator()), 1);
}

// The running process and the shortcut of the same launcher take their
// taskbar identity from one function, however the file's path is spelled.
TEST_F(NewLauncher, TheProcessAndTheShortcutCarryTheSameTaskbarIdentity) {
  const std::wstring path = folder_ + L"\\Work.dvx";
  Choose(path);
  ASSERT_EQ(w.shell.shortcuts.size(), 1u);
  const std::wstring shortcutId = w.shell.shortcuts[0].appUserModelId;
  EXPECT_EQ(shortcutId.size(), 33u);

  std::vector<std::wstring> processIds;
  const auto record = [&](const std::wstring& id) {
    processIds.push_back(id);
    return true;
  };
  std::wstring upper = path;
  for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  std::wstring slashes = path;
  for (auto& c : slashes)
    if (c == L'\\') c = L'/';
  for (const std::wstring& spelling : {path, upper, slashes, folder_ + L"\\.\\Work.dvx"})
    EXPECT_TRUE(ApplyTaskbarIdentity(spelling, record));
  ASSERT_EQ(processIds.size(), 4u);
  for (const auto& id : processIds) EXPECT_EQ(id, shortcutId);
  // Relative to the current folder, as a start from a command prompt gives it.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  EXPECT_TRUE(ApplyTaskbarIdentity(L"Work.dvx", record));
  std::filesystem::current_path(here);
  EXPECT_EQ(processIds.back(), shortcutId);
  // Another launcher is another button.
  EXPECT_TRUE(ApplyTaskbarIdentity(folder_ + L"\\Play.dvx", record));
  EXPECT_NE(processIds.back(), shortcutId);
}

// ---- help ----

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    languages_.Tree().PutFile(L"de\\dv_wintests.pdf", "%PDF-1.4 de");
    languages_.Tree().PutFile(L"en\\dv_wintests.pdf", "%PDF-1.4 en");
    // A language added later, with a catalogue and no document of its own.
    languages_.Tree().Put(L"sv", BuiltCatalogue(L"en"));
  }
  void Start(const std::string& code) {
    languages_.Use();
    ASSERT_TRUE(w.OpenRaw(WithLanguage({Entry("E1", "A", "a.exe")}, code)));
    w.Form().Show();
    Pump();
  }
  static void PressF1() {
    HWND focus = ::GetFocus();
    ASSERT_NE(focus, nullptr);
    ::PostMessageW(focus, WM_KEYDOWN, VK_F1, 0);
    Pump();
  }
  std::wstring Document(const std::wstring& code) const {
    return languages_.Folder() + L"\\" + code + L"\\dv_wintests.pdf";
  }

  Languages languages_;
  WindowFixture w;
};

TEST_F(Help, OpensTheDocumentOfTheCurrentLanguageInListAndEditMode) {
  struct Case {
    const char* stored;
    const wchar_t* opened;
  };
  for (const Case c : {Case{"de", L"de"}, Case{"en", L"en"}, Case{"sv", L"en"}}) {
    SCOPED_TRACE(c.stored);
    WindowFixture fresh;
    languages_.Use();
    ASSERT_TRUE(fresh.OpenRaw(WithLanguage({Entry("E1", "A", "a.exe")}, c.stored)));
    fresh.Form().Show();
    Pump();
    ASSERT_EQ(CurrentLanguage(), FromUtf8(c.stored));
    // List mode: F1, then the context menu's item.
    PressF1();
    OpenContextMenu(fresh.Form(), L"pmHelp");
    // Edit mode: F1 from the editor.
    ASSERT_TRUE(fresh.Form().actNew.Execute());
    ASSERT_TRUE(fresh.Form().InEditMode());
    PressF1();
    EXPECT_TRUE(fresh.Form().InEditMode());
    EXPECT_TRUE(fresh.Alive());
    ASSERT_EQ(fresh.shell.launches.size(), 3u);
    for (const Launch& l : fresh.shell.launches) {
      EXPECT_EQ(l.file, Document(c.opened));
      EXPECT_EQ(l.parameters, L"");
      EXPECT_EQ(l.folder, L"");
    }
  }
}

TEST_F(Help, FollowsALanguageChosenWhileTheWindowIsOpen) {
  Start("en");
  SwitchLanguage(L"de");
  PressF1();
  ASSERT_EQ(w.shell.launches.size(), 1u);
  EXPECT_EQ(w.shell.launches[0].file, Document(L"de"));
}

}  // namespace
}  // namespace dorvane::test
