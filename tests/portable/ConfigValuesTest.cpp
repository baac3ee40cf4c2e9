// The configuration store's sections and typed values: paths, escaping,
// booleans, bytes, listing, erasing, renaming, and the names it refuses.
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "config/uXMLConfig.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Each test gets its own temporary directory and one file path in it, on which it opens a store.
// Most checks read back through the store that wrote. Where the saved state matters, a test opens
// a second store on the same path or compares the raw bytes from ReadAll.
class ConfigValues : public ::testing::Test {
 protected:
  TempDir dir;
  // Must stay declared after dir: members are initialised in declaration order, and this one calls
  // into dir.
  std::wstring path = dir.File(L"a.dvx");

  // A store over a hand-written document (root and declaration added).
  TXMLConfig Over(const std::string& body) {
    // The body goes in unescaped, so it must be well-formed XML and bring its own entities, with
    // non-ASCII letters as UTF-8 bytes. A file already at path is replaced.
    WriteAll(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>" + body + "</Configuration>");
    return TXMLConfig(path, false);
  }
};

// A write to a path that does not exist yet creates the section and the value, and each gets a
// type attribute: "section" for the one, the caller's text for the other.
TEST_F(ConfigValues, WriteStringMakesSectionsAndTypedValues) {
  TXMLConfig c(path, false);
  c.WriteString(L"Options", L"language", L"en", L"text");
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(c.ReadString(L"Options", L"language", L""), L"en");
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(c.FindSection(L"Options", false).Attribute(L"type"), L"section");
  EXPECT_EQ(c.FindValue(L"Options", L"language").Attribute(L"type"), L"text");

  // Without a type argument the value is stored as "string".
  c.WriteString(L"Options", L"plain", L"v");
  EXPECT_EQ(c.FindValue(L"Options", L"plain").Attribute(L"type"), L"string");
  // An empty ident puts the text on the section element itself, which keeps its type "section".
  // The same element then reads as a value named Loose under the root, because an empty section
  // path means the root.
  c.WriteString(L"Loose", L"", L"on the section");
  EXPECT_EQ(c.FindSection(L"Loose", false).Attribute(L"type"), L"section");
  EXPECT_EQ(c.ReadString(L"", L"Loose", L""), L"on the section");
  // Rewriting replaces value and type in place.
  c.WriteString(L"Options", L"language", L"de", L"other");
  // Other casing on purpose: the lookup must find the existing element rather than miss it.
  EXPECT_EQ(c.ReadString(L"options", L"LANGUAGE", L""), L"de");
  EXPECT_EQ(c.FindValue(L"Options", L"language").Attribute(L"type"), L"other");
}

TEST_F(ConfigValues, TextsSurviveEscapingBothWays) {
  TXMLConfig c(path, false);
  struct Case {
    const wchar_t* written;
    const wchar_t* read;  // nullptr: reads back as the default
  };
  // Empty and blank texts come back as the default, as if nothing were stored, whereas the text
  // "&#0;" comes back as an empty string and not as the default.
  const Case cases[] = {
      {L"Salt & Pepper", L"Salt & Pepper"},
      {L"<a href=\"x\">'q'</a>", L"<a href=\"x\">'q'</a>"},
      {L"&amp; &lt; &AMP;", L"&amp; &lt; &AMP;"},
      {L"&#0;", L""},
      {L"", nullptr},
      {L"   ", nullptr},
      {L"\u00e9\u00e8 \u0416 \u4e2d\u6587 \U0001F680", L"\u00e9\u00e8 \u0416 \u4e2d\u6587 \U0001F680"},
      {L"  padded  ", L"  padded  "},
      // XML cannot hold these at all, not even as references; the file must
      // still load, so they are stored as the replacement character.
      {L"a\uFFFEb\uFFFF\uFFFD", L"a\uFFFDb\uFFFD\uFFFD"},
  };
  for (const auto& k : cases) {
    c.WriteString(L"S", L"v", k.written);
    EXPECT_FALSE(c.Failed());
    // The default is a text that no row writes, so a value that reads as missing cannot be
    // mistaken for one that reads as empty.
    EXPECT_EQ(c.ReadString(L"S", L"v", L"<default>"), k.read ? k.read : L"<default>") << ToUtf8(k.written);
    // A second store has to parse the saved file, so this covers the way through the disk as well
    // as the writer's own view.
    TXMLConfig fresh(path, false);
    EXPECT_EQ(fresh.ReadString(L"S", L"v", L"<default>"), k.read ? k.read : L"<default>") << ToUtf8(k.written);
  }
  c.WriteString(L"S", L"v", L"Salt & Pepper");
  // Two layers of escaping are at work. The store turns & into &amp;amp; in two steps: its own
  // pairs give &amp; and the XML writer then escapes that ampersand again. Reading undoes both, in
  // the reverse order.
  EXPECT_NE(ReadAll(path).find("Salt &amp;amp; Pepper"), std::string::npos);
  // Special characters and line breaks at every offset of a word.
  for (std::size_t at = 0; at < 20; ++at) {
    // The growing pad shifts the special characters by one place per round, so a scan that works
    // in blocks meets them at different positions within a block.
    const std::wstring pad(at, L'x');
    c.WriteString(L"S", L"v", pad + L"&<>\"'\r\n" + pad + L"\x01" + std::wstring(20, L'y'));
    // Two changes are expected here: the line break \r\n comes back as \n, and the control
    // character 1, which XML 1.0 cannot hold, as U+FFFD.
    EXPECT_EQ(c.ReadString(L"S", L"v", L""), pad + L"&<>\"'\n" + pad + L"\uFFFD" + std::wstring(20, L'y')) << at;
  }
}

TEST_F(ConfigValues, ReplacePairsIgnoresCaseAndDoesNotRescan) {
  // &AMP; becomes & and the scan goes on behind it, so the new & and the following "lt;" are not
  // taken for another escape. Rescanning would give "<" for the first part and damage texts that
  // contain escapes literally.
  EXPECT_EQ(TXMLConfig::ReplacePairs(L"&AMP;lt; &Lt;", UnescapePairs), L"&lt; <");
  EXPECT_EQ(TXMLConfig::ReplacePairs(L"a&b", EscapePairs), L"a&amp;b");
}

TEST_F(ConfigValues, OnlyTextElementsHoldValues) {
  TXMLConfig c = Over(
      "<S type=\"section\"><cdata><![CDATA[x]]></cdata><empty type=\"text\"/><nested><n>1</n></nested>"
      "<mixed>a<b/>c</mixed><ok>yes</ok></S>");
  // The value is, in turn, a CDATA section, an empty element, an element with only child elements,
  // text mixed with an element, and no element at all. None counts as plain text, so each gives
  // the default.
  for (const wchar_t* name : {L"cdata", L"empty", L"nested", L"mixed", L"missing"}) {
    EXPECT_EQ(c.ReadString(L"S", name, L"dflt"), L"dflt") << ToUtf8(name);
    // A value that is not there reads as its default, which is no failure.
    EXPECT_FALSE(c.Failed()) << ToUtf8(name);
    EXPECT_TRUE(c.ReadBool(L"S", name, true)) << ToUtf8(name);
  }
  // Existence asks only for the element, so a value can exist and still read as its default.
  EXPECT_TRUE(c.ValueExists(L"S", L"cdata"));
  EXPECT_TRUE(c.ValueExists(L"S", L"empty"));
  EXPECT_FALSE(c.ValueExists(L"S", L"missing"));
  EXPECT_EQ(c.ReadString(L"S", L"ok", L""), L"yes");
  EXPECT_FALSE(c.Failed());
}

TEST_F(ConfigValues, BooleansReadAsTheFalseTextAllows) {
  TXMLConfig c(path, false);
  struct Case {
    const wchar_t* text;
    bool value;
  };
  // The rows for "e", "-" and "e-no" fit a search for the value, ignoring case, inside one joined
  // text of false words. "none" and "off" are not found there and so read as true, as does any
  // word the store does not know.
  const Case cases[] = {{L"no", false},  {L"NO", false}, {L"0", false},    {L"false", false}, {L"FaLsE", false},
                        {L"e", false},   {L"-", false},  {L"e-no", false},  {L"yes", true},    {L"1", true},
                        {L"true", true}, {L"ja", true},  {L"off", true},   {L"none", true},   {L"y", true}};
  for (const auto& k : cases) {
    c.WriteString(L"B", L"b", k.text);
    // The default is the opposite of the expected result, so falling back to it cannot pass the
    // check.
    EXPECT_EQ(c.ReadBool(L"B", L"b", !k.value), k.value) << ToUtf8(k.text);
  }
  EXPECT_TRUE(c.ReadBool(L"B", L"missing", true));
  EXPECT_FALSE(c.ReadBool(L"B", L"missing", false));
  c.WriteBool(L"B", L"t", true);
  c.WriteBool(L"B", L"f", false);
  EXPECT_EQ(c.ReadString(L"B", L"t", L""), L"yes");
  EXPECT_EQ(c.ReadString(L"B", L"f", L""), L"no");
  EXPECT_EQ(c.FindValue(L"B", L"t").Attribute(L"type"), L"boolean");
}

TEST_F(ConfigValues, BytesAsHexadecimalText) {
  TXMLConfig c(path, false);
  TMemoryStream in{{0x00, 0x1F, 0xAB}, 0};
  c.WriteBinaryStream(L"Bin", L"b", in);
  // Writing leaves the caller's stream position where it was.
  EXPECT_EQ(in.position, 0u);
  EXPECT_EQ(c.ReadString(L"Bin", L"b", L""), L"001FAB");
  EXPECT_EQ(c.FindValue(L"Bin", L"b").Attribute(L"type"), L"binary");

  // From the stream's position to its end.
  c.WriteBinaryStream(L"Bin", L"tail", TMemoryStream{{1, 2, 3}, 2});
  // Position 2 of three bytes leaves just the last one, 3, which is written as two digits.
  EXPECT_EQ(c.ReadString(L"Bin", L"tail", L""), L"03");
  c.WriteBinaryStream(L"Bin", L"none", TMemoryStream{{1, 2, 3}, 3});
  TMemoryStream untouched{{9}, 1};
  // With the position at the end there was nothing to write. Reading that back returns 0 and must
  // leave the target's bytes and position alone, not clear them.
  EXPECT_EQ(c.ReadBinaryStream(L"Bin", L"none", untouched), 0);
  EXPECT_EQ(untouched.bytes, std::vector<std::uint8_t>{9});
  EXPECT_EQ(untouched.position, 1u);

  struct Case {
    const wchar_t* text;
    std::int64_t result;
    std::vector<std::uint8_t> bytes;  // the decoded prefix
  };
  // The result is the number of whole digit pairs, not of bytes decoded: "AB0G12" has three pairs
  // and returns 3, although decoding stops after AB. The bytes behind the bad pair are part of the
  // stream, but their content is not checked.
  const Case cases[] = {
      {L"001fab", 3, {0x00, 0x1F, 0xAB}},
      {L"001FAB7", 3, {0x00, 0x1F, 0xAB}},  // a last single digit is ignored
      {L"0G12", 2, {}},                      // decoding stops at the first bad pair
      {L"AB0G12", 3, {0xAB}},
  };
  for (const auto& k : cases) {
    c.WriteString(L"Bin", L"x", k.text, L"binary");
    TMemoryStream out;
    EXPECT_EQ(c.ReadBinaryStream(L"Bin", L"x", out), k.result) << ToUtf8(k.text);
    EXPECT_EQ(out.bytes.size(), static_cast<std::size_t>(k.result));
    // The stream is handed back at its start, ready to be read.
    EXPECT_EQ(out.position, 0u);
    EXPECT_TRUE(std::equal(k.bytes.begin(), k.bytes.end(), out.bytes.begin())) << ToUtf8(k.text);
  }
}

// Icons come from the loaded file, where the text is read a block at a time.
TEST_F(ConfigValues, BytesFromTheLoadedFile) {
  struct Case {
    const char* stored;
    std::int64_t result;
    std::vector<std::uint8_t> bytes;  // the decoded prefix
  };
  // The third text is 20 digits and one accented letter, 21 characters, so 10 pairs; counting its
  // UTF-8 bytes would give 22 and a result of 11. The fourth ends in a single & once both escapes
  // are undone, again 21 characters and 10 pairs. In the second, 38 digits make 19 pairs, of which
  // the 17th is bad.
  const Case cases[] = {
      {"000102030405060708090A0B0C0D0E0F10111213", 20,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"00112233445566778899aabbccddeeff0G0011", 19,
       {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      // Outside ASCII or with the store's own escapes, the text as the store
      // reads it is decoded: a character is one digit, not its UTF-8 bytes.
      {"00112233445566778899\xC3\xA9", 10, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}},
      {"00112233445566778899&amp;amp;", 10, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}},
  };
  for (const auto& k : cases) {
    TXMLConfig c = Over(std::string("<Bin type=\"section\"><x type=\"binary\">") + k.stored + "</x></Bin>");
    TMemoryStream out;
    EXPECT_EQ(c.ReadBinaryStream(L"Bin", L"x", out), k.result) << k.stored;
    // This ends the test on a wrong size, because the comparison below reads as many bytes from
    // out as the expected prefix has.
    ASSERT_EQ(out.bytes.size(), static_cast<std::size_t>(k.result)) << k.stored;
    EXPECT_TRUE(std::equal(k.bytes.begin(), k.bytes.end(), out.bytes.begin())) << k.stored;
  }
}

TEST_F(ConfigValues, SectionPaths) {
  TXMLConfig c = Over("<A type=\"section\"><v>1</v></A>");
  EXPECT_FALSE(c.FindSection(L"A.B.C", false));
  EXPECT_EQ(c.FindSection(L"", false), c.FindSection(L"", false));
  EXPECT_EQ(c.FindSection(L"", false).Name(), L"Configuration");
  // A trailing dot is ignored, but an empty part at the start or in the middle of a path finds
  // nothing, even though A and v both exist.
  EXPECT_EQ(c.FindSection(L"A.", false), c.FindSection(L"A", false));
  EXPECT_FALSE(c.FindSection(L"A..v", false));
  EXPECT_FALSE(c.FindSection(L".A", false));
  // A is there already; B and C are both created on the way, each as a section.
  const TXMLNode made = c.FindSection(L"A.B.C", true);
  ASSERT_TRUE(made);
  EXPECT_EQ(made.Attribute(L"type"), L"section");
  EXPECT_EQ(made.Parent().Attribute(L"type"), L"section");
  EXPECT_EQ(made.Parent().Parent().Name(), L"A");
  // A value element on the path is used as it is.
  EXPECT_EQ(c.FindSection(L"a.V", false), c.FindValue(L"A", L"v"));
}

TEST_F(ConfigValues, NamesMatchIgnoringAsciiCaseOnly) {
  TXMLConfig c = Over("<Launchers type=\"section\"><\xC3\x89t\xC3\xA9 type=\"section\"><v>1</v></\xC3\x89t\xC3\xA9>"
                      "</Launchers><Launchers><v>second</v></Launchers>");
  EXPECT_TRUE(c.SectionExists(L"launchers"));
  EXPECT_TRUE(c.SectionExists(L"LAUNCHERS"));
  // Of two sections with the same name the first is used, so the child found is the accented one
  // and not "v" from the second.
  EXPECT_EQ(c.FindSection(L"LAUNCHERS", false).FirstChild().Name(), L"\u00c9t\u00e9");
  EXPECT_TRUE(c.SectionExists(L"Launchers.\u00c9T\u00e9"));
  EXPECT_FALSE(c.SectionExists(L"Launchers.\u00e9t\u00e9"));  // a non-ASCII capital is another letter
}

TEST_F(ConfigValues, ReadSectionsListsSectionsWithContent) {
  TXMLConfig c = Over(
      "<L type=\"section\"><X type=\"section\"/><Y type=\"text\">v</Y><Z type=\"section\"><v>1</v></Z>"
      "<zLower><q>1</q></zLower></L>");
  // The old entry shows that the list is replaced, not added to.
  std::vector<std::wstring> list{L"stale"};
  c.ReadSections(L"l", list);
  EXPECT_FALSE(c.Failed());
  // X is left out for having no content and Y for holding only text. zLower has no type attribute
  // and is still listed, since it contains an element.
  EXPECT_EQ(list, (std::vector<std::wstring>{L"Z", L"zLower"}));
  c.ReadSections(L"Missing", list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(c.Failed());
  EXPECT_TRUE(c.ReadSectionValues(L"Missing", {L"v"}).empty());
  EXPECT_FALSE(c.Failed());
}

TEST_F(ConfigValues, EraseSection) {
  TXMLConfig c(path, false);
  c.WriteString(L"L.A", L"v", L"1");
  c.WriteString(L"L.B", L"v", L"2");
  const std::string before = ReadAll(path);
  // Erasing a missing section counts as a failure and leaves the file alone, whereas reading or
  // listing a missing one does not.
  c.EraseSection(L"L.Missing");
  EXPECT_TRUE(c.Failed());
  EXPECT_EQ(ReadAll(path), before);
  c.EraseSection(L"l.a");
  EXPECT_FALSE(c.Failed());
  EXPECT_FALSE(c.SectionExists(L"L.A"));
  // No explicit save is made: the erase itself must have reached the file.
  TXMLConfig fresh(path, false);
  EXPECT_FALSE(fresh.SectionExists(L"L.A"));
  EXPECT_EQ(fresh.ReadString(L"L.B", L"v", L""), L"2");
}

TEST_F(ConfigValues, RenameNodeKeepsEverythingAndWaitsForTheSave) {
  TXMLConfig c = Over(
      "<L type=\"section\"><A type=\"section\" extra=\"x\"><v1>1</v1><v2>2</v2></A><B type=\"section\"><v>b</v></B>"
      "</L>");
  const std::string before = ReadAll(path);
  // The rename changes only the tree in memory. Attributes, children and the place among the
  // siblings must all survive it, which the checks on the first child below rely on.
  ASSERT_TRUE(c.RenameNode(c.FindValue(L"L", L"A"), L"A9"));
  EXPECT_EQ(ReadAll(path), before);
  const TXMLNode renamed = c.FindSection(L"L", false).FirstChild();
  EXPECT_EQ(renamed.Name(), L"A9");
  EXPECT_EQ(renamed.Attribute(L"extra"), L"x");
  EXPECT_EQ(renamed.FirstChild().Name(), L"v1");
  EXPECT_EQ(renamed.FirstChild().NextSibling().Name(), L"v2");
  EXPECT_FALSE(renamed.FirstChild().NextSibling().NextSibling());
  // A name XML does not allow and an empty node are both refused by returning false, not by an
  // exception as in WriteString.
  EXPECT_FALSE(c.RenameNode(c.FindValue(L"L", L"B"), L"9bad"));
  EXPECT_FALSE(c.RenameNode(TXMLNode(), L"fine"));
  c.SaveToFile(c.FFileName, L"");
  TXMLConfig fresh(path, false);
  EXPECT_EQ(fresh.ReadString(L"L.A9", L"v2", L""), L"2");
}

// No invalid file is ever written: names are checked before anything changes.
TEST_F(ConfigValues, InvalidNamesAreRefusedBeforeAnythingChanges) {
  TXMLConfig c(path, false);
  c.WriteString(L"Options", L"language", L"en");
  const std::string before = ReadAll(path);
  struct Case {
    const wchar_t* section;
    const wchar_t* ident;
  };
  // In the rows with section Ok the path is valid and only the ident is bad; in New.9x only the
  // second part is. A store that created sections while still checking names would leave Ok or New
  // behind.
  const Case cases[] = {{L"Options", L"1abc"}, {L"Options", L"a b"},   {L"New.9x", L"v"},  {L"A..B", L"v"},
                        {L".A", L"v"},         {L"Ok", L"<tag>"},      {L"Ok", L"a&b"},    {L"x y.z", L"v"},
                        {L"Ok", L"-dash"},     {L"Ok.Fine", L"\u00d7"}};
  for (const auto& k : cases) {
    try {
      c.WriteString(k.section, k.ident, L"value");
      ADD_FAILURE() << ToUtf8(k.section) << " / " << ToUtf8(k.ident) << " accepted";
    } catch (const EXMLConfigError& e) {
      EXPECT_EQ(e.kind(), EXMLConfigError::Kind::InvalidName);
    }
    EXPECT_FALSE(c.SectionExists(L"Ok"));
    EXPECT_FALSE(c.SectionExists(L"New"));
    EXPECT_FALSE(c.SectionExists(L"A"));
  }
  EXPECT_EQ(ReadAll(path), before);
  c.WriteString(L"Ok", L"\u00e9l\u00e9ment_1.v-2", L"fine");
  EXPECT_EQ(c.ReadString(L"Ok", L"\u00e9l\u00e9ment_1.v-2", L""), L"fine");
}

TEST_F(ConfigValues, TextOverASectionIsRefusedWithoutChangingIt) {
  TXMLConfig c(path, false);
  c.WriteString(L"L.E1", L"Caption", L"c");
  const std::string before = ReadAll(path);
  EXPECT_THROW(c.WriteString(L"L", L"E1", L"text"), EXMLConfigError);
  // The same element as in the line above, this time reached as a section with an empty ident.
  // Writing text there works only while the section holds no elements, as with Loose in the first
  // test.
  EXPECT_THROW(c.WriteString(L"L.E1", L"", L"text"), EXMLConfigError);
  EXPECT_EQ(c.FindSection(L"L.E1", false).Attribute(L"type"), L"section");
  c.WriteString(L"Other", L"v", L"x");  // the next save writes no changed type
  TXMLConfig fresh(path, false);
  EXPECT_EQ(fresh.FindSection(L"L.E1", false).Attribute(L"type"), L"section");
  EXPECT_EQ(fresh.ReadString(L"L.E1", L"Caption", L""), L"c");
  // Shows that the write to Other was really saved, so the fresh store has read a file written
  // after the two refusals.
  EXPECT_NE(before, ReadAll(path));
}

TEST_F(ConfigValues, ACdataValueIsReplacedByText) {
  TXMLConfig c = Over("<S><v><![CDATA[old]]></v></S>");
  // The CDATA must go, not stay beside the new text, since a CDATA value reads as its default.
  c.WriteString(L"S", L"v", L"new");
  EXPECT_EQ(c.ReadString(L"S", L"v", L""), L"new");
}

}  // namespace
}  // namespace dorvane
