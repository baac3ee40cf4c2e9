// Large launchers, whose icons are read from the file when asked for: the
// stripping of long digit runs, reads that give what was written, saves that
// keep every icon, and a file replaced behind the store's back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConfigTestUtil.h"
#include "TestUtil.h"
#include "config/DeferredText.h"
#include "config/uXMLConfig.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// --- the stripping, fed in pieces of every size --------------------------------

TEST(HexTextStripper, LeavesOutOnlyWholeLongDigitTextsAtEveryPieceSize) {
  struct Case {
    const char* what;
    std::string in;
    bool ok;
    std::string out;  // when ok
    std::vector<xmltext::DeferredText> deferred;
  };
  const Case cases[] = {
      {"a long text and a short one", "<a><b t=\"x\">0123456789abcdefABCDEF</b><c>12</c></a>", true,
       "<a><b t=\"x\"></b><c>12</c></a>", {{3, 12, 22}}},
      {"two in a row", "<a><b>0123456789</b><b>fedcba9876</b></a>", true, "<a><b></b><b></b></a>", {{3, 6, 10}, {10, 23, 10}}},
      {"exactly the shortest run", "<b>01234567</b>", true, "<b></b>", {{0, 3, 8}}},
      {"one digit short", "<b>0123456</b>", true, "<b>0123456</b>", {}},
      {"declaration, comment, processing instruction",
       "<?xml version=\"1.0\"?>\r\n<!--<b>0123456789</b>--><?p <b>0123456789</b>?><a><b>0123456789</b></a>", true,
       "<?xml version=\"1.0\"?>\r\n<!--<b>0123456789</b>--><?p <b>0123456789</b>?><a><b></b></a>", {{73, 76, 10}}},
      {"CDATA", "<a><b><![CDATA[0123456789]]></b><![CDATA[<c>0123456789</c>]]></a>", true,
       "<a><b><![CDATA[0123456789]]></b><![CDATA[<c>0123456789</c>]]></a>", {}},
      {"quoted greater-than", "<a x='>0123456789' y=\">0123456789\"><b>0123456789</b></a>", true,
       "<a x='>0123456789' y=\">0123456789\"><b></b></a>", {{35, 38, 10}}},
      {"after an empty element or an end tag", "<a><b/>0123456789<c></c>0123456789</a>", true,
       "<a><b/>0123456789<c></c>0123456789</a>", {}},
      {"a blank before the digits", "<b> 0123456789</b>", true, "<b> 0123456789</b>", {}},
      {"short digits then other text", "<b>0123x56789</b>", true, "<b>0123x56789</b>", {}},
      {"a document type declaration", "<!DOCTYPE a><a><b>0123456789</b></a>", false, "", {}},
      {"long digits then other text", "<b>0123456789 </b>", false, "", {}},
      {"long digits then an element", "<b>0123456789<c/></b>", false, "", {}},
      {"long digits to the end", "<a><b>0123456789", false, "", {}},
      {"unclosed markup is handed on", "<a><b>01<", true, "<a><b>01<", {}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece = 1; piece <= c.in.size(); ++piece) {
      xmltext::THexTextStripper strip(8);
      bool ok = true;
      for (std::size_t at = 0; at < c.in.size() && ok; at += piece) ok = strip.Feed(std::string_view(c.in).substr(at, piece));
      ok = ok && strip.Finish();
      ASSERT_EQ(ok, c.ok) << c.what << ", pieces of " << piece;
      if (!ok) continue;
      EXPECT_EQ(strip.Text(), c.out) << c.what << ", pieces of " << piece;
      ASSERT_EQ(strip.Deferred().size(), c.deferred.size()) << c.what << ", pieces of " << piece;
      for (std::size_t i = 0; i < c.deferred.size(); ++i) {
        EXPECT_EQ(strip.Deferred()[i].tagOffset, c.deferred[i].tagOffset) << c.what;
        EXPECT_EQ(strip.Deferred()[i].fileOffset, c.deferred[i].fileOffset) << c.what;
        EXPECT_EQ(strip.Deferred()[i].length, c.deferred[i].length) << c.what;
      }
    }
  }
}

TEST(HexTextStripper, DigitRunsEndAtTheFirstOtherByteWhereverItIs) {
  // Long enough for the block steps of 64 and of 16 and the bytes after them.
  std::string digits;
  while (digits.size() < 150) digits += "0123456789abcdefABCDEF";
  for (std::size_t at = 0; at <= digits.size(); ++at) {
    for (const char other : {'g', 'G', '/', ':', '@', '`', '\0', '\xC6', '\xE1', ' '}) {
      std::string text = digits;
      text.insert(at, 1, other);
      EXPECT_EQ(xmltext::HexDigitRun(text), at) << "'" << other << "' at " << at;
    }
  }
  EXPECT_EQ(xmltext::HexDigitRun(digits), digits.size());
}

// --- a launcher large enough to be read without its icons ----------------------

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr int kEntries = 40;  // with 4,000-byte icons, 320 KB of digits

std::wstring Key(int i) { return L"E" + std::to_wstring(100 + i); }
std::string KeyUtf8(int i) { return "E" + std::to_string(100 + i); }

std::vector<std::uint8_t> IconOf(int entry, int salt = 0) {
  std::vector<std::uint8_t> bytes(4000);
  for (std::size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<std::uint8_t>(entry * 37 + salt + j * 11);
  return bytes;
}

using test::Hex;

// The launcher as the store lays it out; entry 3's caption is 600 digits.
struct Layout {
  int entries = kEntries;
  int salt = 0;
  std::string declaration = kDecl;
  int changedCaption = -1;  // this entry's caption is "New", typed as a string
  int erased = -1;          // this entry is left out
  std::string beforeEntry5;  // lines put before entry 5
};

std::string CaptionOf(int i) { return i == 3 ? std::string(600, '7') : "Entry " + std::to_string(i); }

std::string Launcher(const Layout& l) {
  std::string s = l.declaration + "<Configuration>\r\n<Launchers type=\"section\">\r\n";
  for (int i = 0; i < l.entries; ++i) {
    if (i == 5) s += l.beforeEntry5;
    if (i == l.erased) continue;
    s += "<" + KeyUtf8(i) + " type=\"section\">\r\n";
    s += i == l.changedCaption ? "<Caption type=\"string\">New</Caption>\r\n"
                               : "<Caption type=\"text\">" + CaptionOf(i) + "</Caption>\r\n";
    s += "<Icon type=\"binary\">" + Hex(IconOf(i, l.salt)) + "</Icon>\r\n";
    s += "</" + KeyUtf8(i) + ">\r\n";
  }
  return s + "</Launchers>\r\n</Configuration>\r\n";
}

// The launcher of layout, written as "large.dvx" in dir; its path.
std::wstring WrittenLauncher(const TempDir& dir, const Layout& layout) {
  const std::wstring path = dir.File(L"large.dvx");
  WriteAll(path, Launcher(layout));
  return path;
}

std::vector<std::uint8_t> ReadIcon(TXMLConfig& store, int i) {
  TMemoryStream stream;
  store.ReadBinaryStream(L"Launchers." + Key(i), L"Icon", stream);
  return stream.bytes;
}

void ExpectEveryEntryAsWritten(TXMLConfig& store, const Layout& l, const std::string& what) {
  // Last to first, then a few again: reads jump between the blocks read from the file.
  std::vector<int> order;
  for (int i = l.entries - 1; i >= 0; --i) order.push_back(i);
  for (int i : {0, l.entries - 1, l.entries / 2}) order.push_back(i);
  for (int i : order) {
    if (i == l.erased) {
      EXPECT_FALSE(store.SectionExists(L"Launchers." + Key(i))) << what;
      continue;
    }
    EXPECT_EQ(ReadIcon(store, i), IconOf(i, l.salt)) << what << ", entry " << i;
    const std::string caption = i == l.changedCaption ? "New" : CaptionOf(i);
    EXPECT_EQ(ToUtf8(store.ReadString(L"Launchers." + Key(i), L"Caption", L"?")), caption) << what << ", entry " << i;
  }
  const std::vector<TSectionValues> rows = store.ReadSectionValues(L"Launchers", {L"Caption", L"Icon"});
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(l.entries - (l.erased >= 0 ? 1 : 0))) << what;
  ASSERT_TRUE(rows[3].texts[0].has_value()) << what;
  EXPECT_EQ(*rows[3].texts[0], std::wstring(600, L'7')) << what;
  ASSERT_TRUE(rows[1].texts[1].has_value()) << what;
  EXPECT_EQ(ToUtf8(*rows[1].texts[1]), Hex(IconOf(1, l.salt))) << what;
}

TEST(LargeLauncher, IconsAndTextsReadAsWritten) {
  TempDir dir;
  const Layout layout;
  const std::wstring path = WrittenLauncher(dir, layout);
  TXMLConfig store(path, false);
  ExpectEveryEntryAsWritten(store, layout, "read");
  EXPECT_EQ(ReadAll(path), Launcher(layout)) << "reading wrote nothing";
}

TEST(LargeLauncher, TheFirstBlockOfIconsNeedsNoSecondRead) {
  // The first rows are drawn right after the launcher is read: their icons
  // come from that reading, even once the file is gone.
  TempDir dir;
  Layout layout;
  layout.entries = kEntries + 20;
  const std::wstring path = WrittenLauncher(dir, layout);
  TXMLConfig store(path, false);
  ASSERT_FALSE(store.Failed());
  std::filesystem::remove(std::filesystem::path(path));
  for (int i : {0, 1, 3, 20}) EXPECT_EQ(ReadIcon(store, i), IconOf(i)) << "entry " << i;
  // Beyond the first block the file is read again; without it there is no icon.
  EXPECT_TRUE(ReadIcon(store, kEntries + 10).empty());
}

TEST(LargeLauncher, OnlyTheTextsTheFirstLookWantsAreKeptFromTheReading) {
  TempDir dir;
  const Layout layout;
  const std::wstring path = WrittenLauncher(dir, layout);
  // Five texts: the icons of entries 0 to 2, entry 3's long caption, its icon.
  TXMLConfig store(path, false, 5);
  ASSERT_FALSE(store.Failed());
  std::filesystem::remove(std::filesystem::path(path));
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(ReadIcon(store, i), IconOf(i)) << "entry " << i;
  EXPECT_EQ(ToUtf8(store.ReadString(L"Launchers." + Key(3), L"Caption", L"?")), CaptionOf(3));
  // The sixth text is read from the file, which is gone.
  EXPECT_TRUE(ReadIcon(store, 4).empty());
}

TEST(LargeLauncher, ChangesSaveEveryIconBackByteForByte) {
  TempDir dir;
  Layout layout;
  const std::wstring path = WrittenLauncher(dir, layout);
  {
    TXMLConfig store(path, false);
    ReadIcon(store, 30);  // a block of texts is read before the change
    store.WriteString(L"Launchers." + Key(8), L"Caption", L"New");
    ASSERT_FALSE(store.Failed()) << ToUtf8(store.LastError().English());
    layout.changedCaption = 8;
    EXPECT_EQ(ReadAll(path), Launcher(layout));
    ExpectEveryEntryAsWritten(store, layout, "after a write");
  }
  {
    TXMLConfig store(path, false);
    store.EraseSection(L"Launchers." + Key(20));
    ASSERT_FALSE(store.Failed()) << ToUtf8(store.LastError().English());
    layout.erased = 20;
    EXPECT_EQ(ReadAll(path), Launcher(layout));
  }
  {
    // A rename moves nothing but names; the icons stay with their entries.
    TXMLConfig store(path, false);
    const TXMLNode node = store.FindSection(L"Launchers." + Key(0), false);
    ASSERT_TRUE(store.RenameNodes({{node, L"E999"}}));
    std::string expected = Launcher(layout);
    for (const char* tag : {"<E100 ", "</E100>"}) {
      std::string renamed = tag;
      renamed.replace(renamed.find("E100"), 4, "E999");
      expected.replace(expected.find(tag), std::string(tag).size(), renamed);
    }
    EXPECT_EQ(ReadAll(path), expected);
  }
}

TEST(LargeLauncher, AFileReplacedAfterReadingGetsTheChangeOnTop) {
  TempDir dir;
  // More entries than one block of texts: the later icons are read from the file.
  Layout mine;
  mine.entries = kEntries + 20;
  const std::wstring path = WrittenLauncher(dir, mine);
  TXMLConfig store(path, false);
  ASSERT_FALSE(store.Failed());

  // Another program saves its own version, the way the store does: a new
  // file renamed over the old one.
  Layout theirs;
  theirs.entries = mine.entries + 1;
  theirs.salt = 5;
  const std::wstring other = dir.File(L"theirs.tmp");
  WriteAll(other, Launcher(theirs));
  std::filesystem::rename(std::filesystem::path(other), std::filesystem::path(path));

  // No icon of the other version is taken for one of this version. The
  // first block's icons were kept from the reading: they are this version's.
  EXPECT_EQ(ReadIcon(store, 5), IconOf(5));
  EXPECT_TRUE(ReadIcon(store, kEntries + 10).empty());
  // A change made now goes onto their version: it wins, plus this change.
  store.WriteString(L"Launchers." + Key(8), L"Caption", L"New");
  ASSERT_FALSE(store.Failed()) << ToUtf8(store.LastError().English());
  theirs.changedCaption = 8;
  EXPECT_EQ(ReadAll(path), Launcher(theirs));
  // The store then works on the file as it is now.
  ExpectEveryEntryAsWritten(store, theirs, "read in again");
}

TEST(LargeLauncher, FilesNotReadInPartsReadTheSame) {
  struct Case {
    const char* what;
    Layout layout;
  };
  std::vector<Case> cases(5);
  cases[0].what = "byte-order mark";
  cases[0].layout.declaration = "\xEF\xBB\xBF" + std::string(kDecl);
  cases[1].what = "Latin-1";
  cases[1].layout.declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n";
  cases[2].what = "document type";
  cases[2].layout.declaration = std::string(kDecl) + "<!DOCTYPE Configuration>\r\n";
  cases[3].what = "an icon with a line break";
  cases[3].layout.beforeEntry5 = "<Spare type=\"section\">\r\n<Icon type=\"binary\">" + Hex(IconOf(99)) +
                                 "\r\n</Icon>\r\n</Spare>\r\n";
  cases[4].what = "digits in a comment";
  cases[4].layout.beforeEntry5 = "<!-- <Icon>" + Hex(IconOf(98)) + "</Icon> -->\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    const std::wstring path = WrittenLauncher(dir, c.layout);
    TXMLConfig store(path, false);
    ASSERT_FALSE(store.Failed()) << c.what;
    Layout expected = c.layout;
    if (!c.layout.beforeEntry5.empty() && c.layout.beforeEntry5[1] == 'S') {
      TMemoryStream stream;
      store.ReadBinaryStream(L"Launchers.Spare", L"Icon", stream);
      EXPECT_EQ(stream.bytes, IconOf(99)) << c.what;
    }
    // ReadSectionValues lists the spare section too: check the entries one by one.
    for (int i = 0; i < kEntries; ++i) {
      EXPECT_EQ(ReadIcon(store, i), IconOf(i)) << c.what << ", entry " << i;
      EXPECT_EQ(ToUtf8(store.ReadString(L"Launchers." + Key(i), L"Caption", L"?")), CaptionOf(i)) << c.what;
    }
  }
}

TEST(LargeLauncher, ALoadErrorNamesItsLineAsAWholeReadDoes) {
  // Entry i takes lines 4 + 4i to 7 + 4i; the broken tag comes before entry 5.
  Layout broken;
  broken.beforeEntry5 = "<b <<c></b>\r\n";
  test::ExpectUnreadable("broken after icons", Launcher(broken), L"Line: 24");
  test::ExpectUnreadable("broken after icons", Launcher(broken), L"<b <<c></b>");
}

}  // namespace
}  // namespace dorvane
