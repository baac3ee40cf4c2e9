// Where help and a new launcher's desktop shortcut go, for Windows paths on
// every platform and for the platform's own paths.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dorvane::test
