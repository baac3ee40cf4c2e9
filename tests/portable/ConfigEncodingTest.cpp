// Files in the encodings users' editors write: each fixture (made by iconv at
// build time) is loaded, read, saved unchanged to the same bytes, given a
// value with characters inside and outside its charset, saved, compared with
// the fixture of what it must then hold, and loaded again.
#include <gtest/gtest.h>

#include "ConfigTestUtil.h"
#include "TestUtil.h"
#include "config/uXMLConfig.h"
#include "platform/FileSystem.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

std::wstring Fixture(const std::string& name) {
  return FromUtf8(DV_TESTDATA) + kPathDelimiter + L"encodings" + kPathDelimiter + FromUtf8(name);
}

struct Row {
  const char* key;
  const wchar_t* word;     // in the file: caption, comment and CDATA
  const wchar_t* name;     // an element name in the file's charset
  const wchar_t* outside;  // characters the charset lacks ("" for Unicode)
};

const Row kRows[] = {
    {"utf-8", L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600", L"Gr\u00f6\u00dfe", L""},
    {"utf-16le", L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600", L"Gr\u00f6\u00dfe", L""},
    {"utf-16be", L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600", L"Gr\u00f6\u00dfe", L""},
    {"iso-8859-1", L"Gr\u00fc\u00dfe", L"Gr\u00f6\u00dfe", L"\u65e5"},
    {"windows-1252", L"\u20ac Gr\u00fc\u00dfe", L"Gr\u00f6\u00dfe", L"\u0416"},
    {"windows-1251", L"\u0416\u0443\u043a", L"\u0418\u043c\u044f", L"\u00e9"},
    {"shift_jis", L"\u65e5\u672c\u8a9e", L"\u540d\u524d", L"\u00e9"},
};

TEST(ConfigEncoding, EveryEncodingRoundTripsWithItsBytes) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.key);
    const std::string before = ReadAll(Fixture(std::string("before.") + row.key + ".dvx"));
    const std::string after = ReadAll(Fixture(std::string("after.") + row.key + ".dvx"));
    ASSERT_NE(before, "<missing>");
    ASSERT_NE(after, "<missing>");
    TempDir dir;
    const auto path = dir.File(L"enc.dvx");
    WriteAll(path, before);
    const std::wstring section = std::wstring(L"Launchers.") + row.name;
    {
      TXMLConfig c(path, false);
      EXPECT_EQ(c.ReadString(section, L"Caption", L""), row.word);
      EXPECT_TRUE(c.ValueExists(section, L"Note"));
      c.SaveToFile(path, L"");
      EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
      EXPECT_EQ(ReadAll(path), before) << "an unchanged document must save to the same bytes";
      c.WriteString(section, L"Title", std::wstring(row.word) + L" " + row.outside, L"text");
      EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
      EXPECT_EQ(ReadAll(path), after);
    }
    TXMLConfig again(path, false);
    EXPECT_EQ(again.ReadString(section, L"Title", L""), std::wstring(row.word) + L" " + row.outside);
    EXPECT_EQ(again.ReadString(section, L"Caption", L""), row.word);
    EXPECT_EQ(ListDirectory(dir.path().wstring()).size(), 1u);
  }
}

// Where a character the charset lacks cannot be a reference (here a name),
// the file is written in UTF-8 and its declaration says so: nothing is lost and
// the file loads. The comment and CDATA in Cyrillic come along unchanged.
TEST(ConfigEncoding, ANameOutsideTheCharsetTurnsTheFileIntoUtf8) {
  TempDir dir;
  const auto path = dir.File(L"enc.dvx");
  WriteAll(path, ReadAll(Fixture("before.windows-1251.dvx")));
  {
    TXMLConfig c(path, false);
    c.WriteString(L"Launchers.\u0418\u043c\u044f", L"Gr\u00f6\u00dfe", L"\u00e9", L"text");
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
  }
  const std::string bytes = ReadAll(path);
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  EXPECT_EQ(bytes.substr(0, decl.size()), decl);
  EXPECT_TRUE(IsValidUtf8(bytes));
  EXPECT_NE(bytes.find("<!-- \xD0\x96\xD1\x83\xD0\xBA -->"), std::string::npos);
  EXPECT_NE(bytes.find("<Gr\xC3\xB6\xC3\x9F" "e type=\"text\">\xC3\xA9</Gr\xC3\xB6\xC3\x9F" "e>"), std::string::npos);
  TXMLConfig again(path, false);
  EXPECT_EQ(again.ReadString(L"Launchers.\u0418\u043c\u044f", L"Caption", L""), L"\u0416\u0443\u043a");
  EXPECT_EQ(again.ReadString(L"Launchers.\u0418\u043c\u044f", L"Gr\u00f6\u00dfe", L""), L"\u00e9");
}

TEST(ConfigEncoding, BytesThatAreNoCharacterOfTheDeclaredCharsetAreALoadError) {
  struct Case {
    const char* what;
    std::string bytes;
    const wchar_t* mustMention;
  };
  const Case cases[] = {
      {"Shift_JIS lead byte without its trail byte",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<Configuration>\n<a>\x81\x20</a></Configuration>", L"Line: 3"},
      {"a charset nobody has", "<?xml version=\"1.0\" encoding=\"x-no-such-charset\"?><Configuration/>",
       L"x-no-such-charset"},
  };
  for (const auto& c : cases) test::ExpectUnreadable(c.what, c.bytes, c.mustMention);
}

// More of the charsets editors write load, by the names they write.
TEST(ConfigEncoding, CommonCharsetsAreFoundByTheirNames) {
  struct Case {
    const char* declared;
    std::string byte;  // one character of that charset
    const wchar_t* reads;
  };
  const Case cases[] = {
      {"ISO-8859-15", "\xA4", L"\u20ac"},  {"windows-1250", "\x8A", L"\u0160"}, {"KOI8-R", "\xE1", L"\u0410"},
      {"cp1252", "\x80", L"\u20ac"},       {"windows-1253", "\xC1", L"\u0391"}, {"iso-8859-5", "\xB0", L"\u0410"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir.File(L"a.dvx");
    WriteAll(path, std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?><Configuration><a>" + c.byte +
                       "</a></Configuration>");
    TXMLConfig store(path, false);
    EXPECT_EQ(store.ReadString(L"", L"a", L""), c.reads) << c.declared;
  }
}

}  // namespace
}  // namespace dorvane
