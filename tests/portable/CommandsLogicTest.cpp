// Where help, a new launcher's desktop shortcut and an entry's file are, for
// Windows paths on every platform and for the platform's own paths.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "model/CommandsLogic.h"

namespace dorvane::test {
namespace {

constexpr PathStyle kWin = PathStyle::Windows;

TEST(HelpDocument, ThePathIsTheLanguageFolderAndTheProgramsNameAsPdf) {
  struct Case {
    const wchar_t* locale;
    const wchar_t* language;
    const wchar_t* exe;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"D:\\Tools\\locale\\", L"de", L"D:\\Tools\\launch.exe", L"D:\\Tools\\locale\\de\\launch.pdf"},
      {L"D:\\Tools\\locale", L"en", L"D:\\Tools\\launch.exe", L"D:\\Tools\\locale\\en\\launch.pdf"},
      // A code that ends with a delimiter gets no second one.
      {L"D:\\Tools\\locale\\", L"pt_BR\\", L"D:\\Tools\\launch.exe", L"D:\\Tools\\locale\\pt_BR\\launch.pdf"},
      // Only the last extension is replaced; a name without one gets it appended.
      {L"C:\\My Tools\\locale\\", L"ja", L"C:\\My Tools\\dorvane.v2.exe", L"C:\\My Tools\\locale\\ja\\dorvane.v2.pdf"},
      {L"C:\\x\\locale\\", L"ru", L"C:\\x\\dorvane", L"C:\\x\\locale\\ru\\dorvane.pdf"},
      {L"C:\\x.d\\locale\\", L"ru", L"C:/x.d/dorvane", L"C:\\x.d\\locale\\ru\\dorvane.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HelpDocumentPath(c.locale, c.language, c.exe, kWin), c.expected) << c.language << " " << c.exe;
  EXPECT_EQ(HelpDocumentPath(L"/opt/dv/locale/", L"de", L"/opt/dv/dorvane", PathStyle::Posix),
            L"/opt/dv/locale/de/dorvane.pdf");
}

TEST(HelpDocument, ALanguageWithoutItsOwnDocumentFallsBackToEnglish) {
  const std::wstring locale = L"D:\\T\\locale\\", exe = L"D:\\T\\dorvane.exe";
  struct Case {
    std::set<std::wstring> present;
    const wchar_t* language;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{L"D:\\T\\locale\\de\\dorvane.pdf", L"D:\\T\\locale\\en\\dorvane.pdf"}, L"de", L"D:\\T\\locale\\de\\dorvane.pdf"},
      {{L"D:\\T\\locale\\en\\dorvane.pdf"}, L"sv", L"D:\\T\\locale\\en\\dorvane.pdf"},
      {{L"D:\\T\\locale\\en\\dorvane.pdf"}, L"en", L"D:\\T\\locale\\en\\dorvane.pdf"},
      // Nothing to fall back to: the language's own path, which opens nothing.
      {{}, L"sv", L"D:\\T\\locale\\sv\\dorvane.pdf"},
  };
  for (const auto& c : cases) {
    const auto exists = [&](const std::wstring& p) { return c.present.count(p) > 0; };
    EXPECT_EQ(ChooseHelpDocument(locale, c.language, exe, exists, kWin), c.expected) << c.language;
  }
}

TEST(DesktopShortcut, TargetQuotedArgumentFolderAndLinkName) {
  struct Case {
    const wchar_t* config;
    const wchar_t* desktop;
    TDesktopShortcut expected;
  };
  const wchar_t* exe = L"C:\\Program Files\\Dorvane\\dorvane.exe";
  const Case cases[] = {
      {L"D:\\My Launchers\\Work.dvx", L"C:\\Users\\Ann\\Desktop",
       {L"C:\\Users\\Ann\\Desktop\\Work.lnk", exe, L"\"D:\\My Launchers\\Work.dvx\"", L"D:\\My Launchers\\"}},
      {L"C:\\Users\\Ann\\AppData\\Local\\Work.dvx", L"C:\\Users\\Ann\\Desktop\\",
       {L"C:\\Users\\Ann\\Desktop\\Work.lnk", exe, L"\"C:\\Users\\Ann\\AppData\\Local\\Work.dvx\"",
        L"C:\\Users\\Ann\\AppData\\Local\\"}},
      // A name without an extension gets ".lnk" appended; only the last one is replaced.
      {L"E:\\Play", L"C:\\D", {L"C:\\D\\Play.lnk", exe, L"\"E:\\Play\"", L"E:\\"}},
      {L"E:\\a.b\\Play.old.dvx", L"C:\\D", {L"C:\\D\\Play.old.lnk", exe, L"\"E:\\a.b\\Play.old.dvx\"", L"E:\\a.b\\"}},
      {L"\\\\server\\share\\Team.dvx", L"C:\\D",
       {L"C:\\D\\Team.lnk", exe, L"\"\\\\server\\share\\Team.dvx\"", L"\\\\server\\share\\"}},
  };
  for (const auto& c : cases) {
    const TDesktopShortcut s = DesktopShortcutFor(exe, c.config, c.desktop, kWin);
    EXPECT_EQ(s.link, c.expected.link) << c.config;
    EXPECT_EQ(s.target, c.expected.target) << c.config;
    EXPECT_EQ(s.arguments, c.expected.arguments) << c.config;
    EXPECT_EQ(s.workingDir, c.expected.workingDir) << c.config;
  }
  const TDesktopShortcut posix =
      DesktopShortcutFor(L"/opt/dv/dorvane", L"/home/ann/My Launchers/Work.dvx", L"/home/ann/Desktop", PathStyle::Posix);
  EXPECT_EQ(posix.link, L"/home/ann/Desktop/Work.lnk");
  EXPECT_EQ(posix.arguments, L"\"/home/ann/My Launchers/Work.dvx\"");
  EXPECT_EQ(posix.workingDir, L"/home/ann/My Launchers/");
}

// An environment of a few variables, as the shell would read it.
std::optional<std::wstring> TestVariable(const std::wstring& name) {
  static const std::map<std::wstring, std::wstring> vars = {
      {L"ProgramFiles", L"C:\\Program Files"}, {L"TOOLS", L"D:\\Tools"}, {L"EMPTY", L""}};
  const auto it = vars.find(name);
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

TEST(FileLocation, VariablesAreExpandedAsTheShellExpandsThem) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"%ProgramFiles%\\App\\app.exe", L"C:\\Program Files\\App\\app.exe"},
      {L"%TOOLS%\\%TOOLS%", L"D:\\Tools\\D:\\Tools"},
      {L"a%EMPTY%b", L"ab"},
      // Unset names, an empty name and a lone % stay as written.
      {L"%NOTSET%\\x.exe", L"%NOTSET%\\x.exe"},
      {L"%%x", L"%%x"},
      {L"50% off", L"50% off"},
      // The % that closes an unset name may open the next one.
      {L"100%%TOOLS%\\x", L"100%D:\\Tools\\x"},
      {L"%TOOLS", L"%TOOLS"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandVariables(c.text, TestVariable), c.expected) << c.text;
}

TEST(FileLocation, AnEntrysFileIsShownOnlyWhenItIsThere) {
  // What is on the test's disk: a file, a folder, a share's file.
  const std::map<std::wstring, TFileKind> disk = {
      {L"C:\\Program Files\\App\\app.exe", TFileKind::Executable},
      {L"D:\\Tools\\notes.txt", TFileKind::File},
      {L"D:\\Tools", TFileKind::Folder},
      {L"D:\\Tools\\", TFileKind::Folder},
      {L"\\\\server\\share\\plan.doc", TFileKind::File},
      {L"D:\\Work\\run.cmd", TFileKind::File},
      {L"D:\\Work\\..\\Tools\\notes.txt", TFileKind::File},
  };
  TLocationProbe probe{TestVariable, [&](const std::wstring& path) {
                         const auto it = disk.find(path);
                         return it == disk.end() ? TFileKind::Missing : it->second;
                       }};
  struct Case {
    const wchar_t* file;
    const wchar_t* folder;
    std::optional<std::wstring> expected;
  };
  const Case cases[] = {
      {L"C:\\Program Files\\App\\app.exe", L"", L"C:\\Program Files\\App\\app.exe"},
      {L"  %ProgramFiles%\\App\\app.exe ", L"", L"C:\\Program Files\\App\\app.exe"},
      {L"D:/Tools/notes.txt", L"", L"D:\\Tools\\notes.txt"},
      {L"D:\\Tools", L"", L"D:\\Tools"},
      {L"%TOOLS%\\", L"", L"D:\\Tools\\"},
      {L"\\\\server\\share\\plan.doc", L"", L"\\\\server\\share\\plan.doc"},
      // Relative to the working folder, as the shell starts it.
      {L"run.cmd", L"D:\\Work", L"D:\\Work\\run.cmd"},
      {L"run.cmd", L"D:\\Work\\", L"D:\\Work\\run.cmd"},
      {L"..\\Tools\\notes.txt", L"D:\\Work", L"D:\\Work\\..\\Tools\\notes.txt"},
      // Gone, or nothing of its own to show.
      {L"C:\\Program Files\\App\\gone.exe", L"", std::nullopt},
      {L"%NOTSET%\\app.exe", L"", std::nullopt},
      {L"https://example.org/", L"", std::nullopt},
      {L"mailto:ann@example.org", L"", std::nullopt},
      {L"notepad.exe", L"", std::nullopt},     // found on the search path, if at all
      {L"notepad.exe", L"D:\\Work", std::nullopt},
      {L"run.cmd", L"Work", std::nullopt},      // a folder relative to nowhere known
      {L"\\Tools\\notes.txt", L"", std::nullopt},  // the current drive's root
      {L"   ", L"D:\\Work", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileLocationOf(TLaunchCommand{c.file, L"-x", c.folder}, probe, kWin), c.expected)
        << c.file << " in " << c.folder;

  const std::map<std::wstring, TFileKind> posixDisk = {{L"/usr/bin/xterm", TFileKind::Executable},
                                                       {L"/home/ann/notes", TFileKind::Folder}};
  TLocationProbe posix{TestVariable, [&](const std::wstring& path) {
                         const auto it = posixDisk.find(path);
                         return it == posixDisk.end() ? TFileKind::Missing : it->second;
                       }};
  EXPECT_EQ(FileLocationOf({L"/usr/bin/xterm", L"", L""}, posix, PathStyle::Posix), L"/usr/bin/xterm");
  EXPECT_EQ(FileLocationOf({L"notes", L"", L"/home/ann"}, posix, PathStyle::Posix), L"/home/ann/notes");
  EXPECT_EQ(FileLocationOf({L"xterm", L"", L""}, posix, PathStyle::Posix), std::nullopt);
  // A drive letter means nothing there.
  EXPECT_EQ(FileLocationOf({L"C:\\x.exe", L"", L""}, posix, PathStyle::Posix), std::nullopt);
}

TEST(FileLocation, AFileOfAnotherSystemOrOneThatIsGoneIsToldBeforeItIsStarted) {
  const std::map<std::wstring, TFileKind> disk = {{L"/usr/bin/xterm", TFileKind::Executable},
                                                  {L"/home/ann/notes", TFileKind::File}};
  TLocationProbe probe{TestVariable, [&](const std::wstring& path) {
                         const auto it = disk.find(path);
                         return it == disk.end() ? TFileKind::Missing : it->second;
                       }};
  const std::wstring foreign = L"This path belongs to another system and is not available on this system.";
  const std::wstring gone = L"The file was not found";
  struct Case {
    const wchar_t* file;
    const wchar_t* folder;
    std::wstring withoutDisk, withDisk;  // the reason in English, "" for none
  };
  const Case cases[] = {
      {L"C:\\windows\\notepad.exe", L"C:\\Users\\Bob", foreign, foreign},
      {L"  d:/tools/x.exe", L"", foreign, foreign},
      {L"\\\\server\\share\\plan.doc", L"", foreign, foreign},
      {L"/usr/bin/xterm", L"", L"", L""},
      {L"notes", L"/home/ann", L"", L""},
      {L"/usr/bin/gone", L"", L"", gone},
      {L"gone", L"/home/ann", L"", gone},
      // Nothing to look at: the search path may find a bare name, and a
      // folder of another system is no folder to look in.
      {L"xterm", L"", L"", L""},
      {L"xterm", L"C:\\Users\\Bob", L"", L""},
      {L"https://example.org/", L"", L"", L""},
      // A double slash is a path from the root here, not a share.
      {L"//usr/bin/xterm", L"", L"", gone},
  };
  for (const Case& c : cases) {
    const TLaunchCommand command{c.file, L"", c.folder};
    EXPECT_EQ(UnavailableReason(command, nullptr, PathStyle::Posix).English(), c.withoutDisk) << c.file;
    EXPECT_EQ(UnavailableReason(command, &probe, PathStyle::Posix).English(), c.withDisk) << c.file;
  }
  // On Windows these are its own paths: nothing foreign about them.
  EXPECT_EQ(UnavailableReason({L"C:\\windows\\notepad.exe", L"", L""}, nullptr, PathStyle::Windows).English(), L"");
}

}  // namespace
}  // namespace dorvane::test
