// The taskbar identity of a launcher: one ID per configuration file, the same
// for every spelling of that file's path, within the system's limits.
#include <gtest/gtest.h>

#include <string>

#include "platform/AppUserModelId.h"

namespace dorvane {
namespace {

// The rules the shell documents for an application user model ID.
void ExpectValidId(const std::wstring& id) {
  EXPECT_LE(id.size(), 128u) << "too long";
  EXPECT_EQ(id.find(L' '), std::wstring::npos) << "contains a blank";
  EXPECT_EQ(id.rfind(L"Dorvane.Launcher.", 0), 0u);
  for (const wchar_t c : id) {
    EXPECT_TRUE((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.')
        << "unexpected character " << int(c);
  }
}

TEST(AppUserModelId, NormalisedPath) {
  const struct {
    const wchar_t* path;
    const wchar_t* normalised;
  } cases[] = {
      {L"C:\\Users\\Ann\\AppData\\Local\\dorvane.dvx", L"C:\\USERS\\ANN\\APPDATA\\LOCAL\\DORVANE.DVX"},
      {L"c:/users/ann/appdata/local/Dorvane.DVX", L"C:\\USERS\\ANN\\APPDATA\\LOCAL\\DORVANE.DVX"},
      {L"C:\\Tools\\\\Work.dvx.", L"C:\\TOOLS\\WORK.DVX"},
      {L"C:\\Tools\\Work.dvx . .", L"C:\\TOOLS\\WORK.DVX"},
      {L"C:\\Tools\\.\\old\\..\\Work.dvx", L"C:\\TOOLS\\WORK.DVX"},
      {L"\\\\?\\C:\\Tools\\Work.dvx", L"C:\\TOOLS\\WORK.DVX"},
      {L"\\\\?\\UNC\\server\\share\\Work.dvx", L"\\\\SERVER\\SHARE\\WORK.DVX"},
      {L"//server/share//Work.dvx", L"\\\\SERVER\\SHARE\\WORK.DVX"},
      // A blank inside a name is part of it; only trailing ones go.
      {L"D:\\My Launchers\\Work .dvx", L"D:\\MY LAUNCHERS\\WORK .DVX"},
      // Letters beyond ASCII fold too: German, Polish, Russian, Greek; ß has
      // no one-letter capital and stays.
      {L"D:\\Grüße\\Łódź\\Мои запуски\\αβγ.dvx", L"D:\\GRÜßE\\ŁÓDŹ\\МОИ ЗАПУСКИ\\ΑΒΓ.DVX"},
      // Scripts without case are kept as they are.
      {L"D:\\起動\\仕事.dvx", L"D:\\起動\\仕事.DVX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(NormalizePathForId(c.path), c.normalised);
  }
}

TEST(AppUserModelId, SameFileSameId) {
  const wchar_t* spellings[] = {
      L"C:\\Users\\Ann\\AppData\\Local\\Work.dvx",
      L"c:\\users\\ann\\appdata\\local\\work.DVX",
      L"C:/Users/Ann/AppData/Local/Work.dvx",
      L"C:\\Users\\Ann\\AppData\\Local\\Work.dvx.",
      L"C:\\Users\\Ann\\AppData\\Local\\Work.dvx  ",
      L"C:\\Users\\\\Ann\\AppData\\Local\\.\\Work.dvx",
      L"\\\\?\\C:\\Users\\Ann\\AppData\\Local\\Work.dvx",
  };
  const std::wstring first = AppUserModelIdFor(spellings[0]);
  ExpectValidId(first);
  for (const wchar_t* s : spellings) EXPECT_EQ(AppUserModelIdFor(s), first) << "for " << testing::PrintToString(std::wstring(s));
}

TEST(AppUserModelId, DifferentFilesDifferentIds) {
  const wchar_t* files[] = {
      L"C:\\Users\\Ann\\AppData\\Local\\dorvane.dvx",
      L"C:\\Users\\Ann\\AppData\\Local\\Work.dvx",
      L"C:\\Users\\Ann\\AppData\\Local\\Work.dvx.bak",
      L"C:\\Users\\Ann\\AppData\\Local\\Work2.dvx",
      L"D:\\Users\\Ann\\AppData\\Local\\Work.dvx",
      L"C:\\Users\\Bob\\AppData\\Local\\Work.dvx",
      L"\\\\server\\share\\Work.dvx",
      L"D:\\My Launchers\\Work.dvx",
      L"D:\\MyLaunchers\\Work.dvx",
      L"D:\\Мои запуски\\Работа.dvx",
  };
  for (std::size_t i = 0; i < std::size(files); ++i) {
    ExpectValidId(AppUserModelIdFor(files[i]));
    for (std::size_t j = i + 1; j < std::size(files); ++j) {
      EXPECT_NE(AppUserModelIdFor(files[i]), AppUserModelIdFor(files[j])) << i << " and " << j;
    }
  }
}

// The ID is stored in pinned shortcuts: it must never change for a file. The
// expected values were computed outside the program (FNV-1a 64 of the folded
// path's UTF-16LE bytes, by an independent script).
TEST(AppUserModelId, StableAcrossVersions) {
  EXPECT_EQ(AppUserModelIdFor(L"C:\\Users\\Ann\\AppData\\Local\\dorvane.dvx"), L"Dorvane.Launcher.341CC61C2D69BABE");
  EXPECT_EQ(AppUserModelIdFor(L"d:/мои запуски/работа.dvx"), L"Dorvane.Launcher.0CF27F609F244440");
}

TEST(AppUserModelId, LongPathsStayWithinTheLimit) {
  std::wstring deep = L"C:";
  for (int i = 0; i < 300; ++i) deep += L"\\a folder with a long name " + std::to_wstring(i);
  const std::wstring a = deep + L"\\Work.dvx";
  const std::wstring b = deep + L"\\Play.dvx";
  ExpectValidId(AppUserModelIdFor(a));
  ExpectValidId(AppUserModelIdFor(b));
  EXPECT_NE(AppUserModelIdFor(a), AppUserModelIdFor(b));
  EXPECT_EQ(AppUserModelIdFor(a), AppUserModelIdFor(a + L"."));
}

}  // namespace
}  // namespace dorvane
