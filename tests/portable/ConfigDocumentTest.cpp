// The configuration store at the file level: creating, loading, the exact
// bytes it writes, read-only rules, failures and what survives them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ConfigTestUtil.h"
#include "TestUtil.h"
#include "config/XmlText.h"
#include "config/uXMLConfig.h"
#include "platform/AtomicFile.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Declaration the store puts at the top of a file it creates. It ends with its own CR LF, so a
// test appends the root element directly. Files made by hand keep whatever declaration they came
// with, or none.
constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Shows whether a save left a temporary file behind or made a backup that was not asked for.
std::size_t CountFiles(const TempDir& dir) { return ListDirectory(dir.path().wstring()).size(); }

// The constructor alone must create the file: nothing is written through the store before its
// bytes are compared.
TEST(ConfigDocument, CreateOnMissingFileWritesTwoLines) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  // The second argument asks for a read-only store; false allows writing, and with it the creation
  // of a missing file.
  TXMLConfig c(path, false);
  EXPECT_FALSE(c.Failed());
  EXPECT_FALSE(c.ReadOnly());
  EXPECT_EQ(ReadAll(path), std::string(kDecl) + "<Configuration/>\r\n");
}

// Without a file to read, a read-only store counts as failed from the start. Reads give the
// caller's default, and a write must not create the file after all.
TEST(ConfigDocument, ReadOnlyOnMissingFileWritesNothing) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  TXMLConfig c(path, true);
  EXPECT_TRUE(c.Failed());
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(c.ReadString(L"Options", L"language", L"dflt"), L"dflt");
  // An empty section name stands for the root element, so false here means that there is no
  // document at all, not just no Options section.
  EXPECT_FALSE(c.SectionExists(L""));
  EXPECT_FALSE(c.SectionExists(L"Options"));
  c.WriteString(L"Options", L"language", L"de");
  EXPECT_TRUE(c.Failed());
  EXPECT_FALSE(FileExists(path));
}

// The root's name is compared with its case: "configuration" is as foreign as "Settings". Such a
// file can still be read, but every change is refused although the store was opened for writing.
TEST(ConfigDocument, ForeignRootIsReadOnly) {
  for (const char* root : {"configuration", "CONFIGURATION", "Config", "Settings"}) {
    TempDir dir;
    const auto path = dir.File(L"a.dvx");
    const std::string bytes = std::string("<") + root + "><Options type=\"section\"><language type=\"text\">de</language>" +
                              "</Options></" + root + ">";
    WriteAll(path, bytes);
    TXMLConfig c(path, false);
    EXPECT_TRUE(c.ForeignRoot()) << root;
    EXPECT_TRUE(c.ReadOnly()) << root;
    EXPECT_EQ(c.ReadString(L"Options", L"language", L""), L"de") << root;
    c.WriteString(L"Options", L"language", L"fr");
    // The erase follows a write that was already refused; the byte comparison below covers both,
    // so neither may reach the disk.
    c.EraseSection(L"Options");
    EXPECT_TRUE(c.Failed());
    EXPECT_EQ(ReadAll(path), bytes) << root;
  }
}

// Loading must end in an error instead of an empty store, because an empty store could later be
// saved over a file the user might still repair by hand.
TEST(ConfigDocument, UnreadableFilesRaiseTheLoadErrorAndStayUntouched) {
  struct Case {
    const char* what;
    std::string bytes;
    // A piece the error message has to contain: the line number, the quoted line or the unknown
    // name. A bare "Line: " asks for a line number without fixing which one.
    const wchar_t* mustMention;
  };
  const Case cases[] = {
      {"blanks only", "  \r\n ", L"Line: "},
      {"unclosed", "<?xml version=\"1.0\"?>\r\n<Configuration>\r\n<Options type=\"section\">\r\n</Configuration>\r\n",
       L"Line: 4"},
      {"bad tag on line 3", "<Configuration>\n<a>\n<b <<c></b>\n</a></Configuration>", L"<b <<c></b>"},
      {"invalid UTF-8", "<Configuration>\n<a>caf\xE9</a></Configuration>", L"Line: 2"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-nonsense\"?><Configuration/>", L"x-nonsense"},
      {"two roots", "<Configuration/>\n<Configuration/>", L"Line: 2"},
      {"text after the root", "<Configuration/>\njunk", L"Line: "},
      // What an XML reader must refuse although pugixml would read it as text.
      {"bare ampersand", "<Configuration>\r\n<a>Salt & Pepper</a>\r\n</Configuration>", L"Line: 2"},
      {"unknown entity", "<Configuration>\n<a>x</a>\n<b>&nbsp;</b></Configuration>", L"Line: 3"},
      {"entity without its semicolon", "<Configuration>\n<a>&amp</a></Configuration>", L"Line: 2"},
      {"ampersand in an attribute", "<Configuration>\n<a t=\"R&D\">x</a></Configuration>", L"Line: 2"},
      {"reference to a control character", "<Configuration>\n\n<a>&#1;</a></Configuration>", L"Line: 3"},
      {"reference to NUL", "<Configuration>\n<a>&#x0;</a></Configuration>", L"Line: 2"},
      {"reference beyond Unicode", "<Configuration>\n<a>&#x110000;</a></Configuration>", L"Line: 2"},
      {"raw control character in text", "<Configuration>\n<a>x\x01y</a></Configuration>", L"Line: 2"},
      {"raw control character in a comment", "<Configuration>\n\n\n<!-- \x0B --></Configuration>", L"Line: 4"},
      {"raw U+FFFF", "<Configuration>\n<a>\xEF\xBF\xBF</a></Configuration>", L"Line: 2"},
      {"less-than in an attribute", "<Configuration>\n<a t=\"1<2\">x</a></Configuration>", L"Line: 2"},
      {"cdata end in text", "<Configuration>\n<a>x]]>y</a></Configuration>", L"Line: 2"},
      {"attribute given twice", "<Configuration>\n<a t=\"1\" t=\"2\">x</a></Configuration>", L"Line: 2"},
      {"two hyphens inside a comment", "<Configuration>\n<a>x</a>\n<!-- a -- b --></Configuration>", L"Line: 3"},
      {"a comment ending in three hyphens", "<Configuration>\n\n<!-- a ---></Configuration>", L"Line: 3"},
      {"two hyphens in a comment before the root", "<!-- a--b -->\n<Configuration/>", L"\"--\""},
  };
  for (const auto& c : cases) test::ExpectUnreadable(c.what, c.bytes, c.mustMention);
}

// The checks read long texts a block at a time: what they look for is found
// at every position a block can put it, and the text on either side is kept.
TEST(ConfigDocument, MarksInLongTextsAreFoundAtEveryOffset) {
  // One piece of text to hide inside a longer one, with the outcome it must have at every
  // position.
  struct Mark {
    const char* raw;
    const wchar_t* value;  // what the text reads as, or null for a load error
  };
  // "]]" and "]>" are legal near misses of "]]>": a check that stops at the first bracket or looks
  // at only two characters would refuse them. The valid references sit beside the invalid ones for
  // the same reason.
  const Mark marks[] = {
      {"]]>", nullptr}, {"\x01", nullptr}, {"\xEF\xBF\xBE", nullptr}, {"&#1;", nullptr}, {"&", nullptr},
      {"&amp;", L"&"},  {"]]", L"]]"},      {"]>", L"]>"},             {"&#x41;", L"A"},
  };
  for (const Mark& mark : marks) {
    // Moves the mark one character at a time through 41 starting positions, each with three
    // lengths of text behind it. With nine marks that makes 9 * 41 * 3 = 1107 loads.
    for (std::size_t before = 0; before <= 40; ++before) {
      // With 0 the mark touches the closing tag, with 1 a single character follows, and with 17
      // there is a longer rest that must survive as well.
      for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{17}}) {
        const std::string text = std::string(before, 'A') + mark.raw + std::string(after, 'B');
        const std::string bytes = "<Configuration>\n<a>" + text + "</a><b>C</b></Configuration>";
        const std::string what = std::string(mark.raw) + " after " + std::to_string(before);
        // A new folder for each combination, so no file or temporary of an earlier one can
        // influence the load.
        TempDir dir;
        const auto path = dir.File(L"a.dvx");
        WriteAll(path, bytes);
        // Both outcomes are legitimate here: the constructor throws for a bad mark and returns for
        // a good one. Each branch checks that it was the right one to reach.
        try {
          TXMLConfig c(path, false);
          // Getting here means the load succeeded. This must be an ASSERT, because the next line
          // adds mark.value to a string and a null pointer would crash it.
          ASSERT_NE(mark.value, nullptr) << what << ": no load error";
          EXPECT_EQ(c.ReadString(L"", L"a", L""), std::wstring(before, L'A') + mark.value + std::wstring(after, L'B'))
              << what;
          // The element after the text shows that the check did not swallow or shift anything
          // behind the mark.
          EXPECT_EQ(c.ReadString(L"", L"b", L""), L"C") << what;
        } catch (const EXMLConfigError& e) {
          // An error for a mark that has a value means that legal text was refused.
          EXPECT_EQ(mark.value, nullptr) << what << ": " << ToUtf8(e.message());
          EXPECT_NE(e.message().find(L"Line: 2"), std::wstring::npos) << what << ": " << ToUtf8(e.message());
        }
      }
    }
  }
}

TEST(ConfigDocument, ReferencesAreResolvedOnceAndWrittenBackTheSame) {
  TempDir dir;
  const auto path = dir.File(L"refs.dvx");
  // Covers decimal and hexadecimal references and the five predefined entities, in text and in an
  // attribute. The second element is escaped twice: one XML pass turns "&amp;amp;#0;" into
  // "&amp;#0;", and what remains is for the store to interpret.
  const std::string bytes =
      "<Configuration>\r\n<a t=\"&quot;q&quot; &#x41;\">caf&#233; &#x65E5; &lt;&gt;&amp;&apos;&quot;</a>\r\n"
      "<b>&amp;amp;#0;</b>\r\n</Configuration>\r\n";
  WriteAll(path, bytes);
  TXMLConfig c(path, false);
  EXPECT_EQ(c.ReadString(L"", L"a", L""), L"caf\u00e9 \u65e5 <>&'\"");
  EXPECT_EQ(c.FindValue(L"", L"a").Attribute(L"t"), L"\"q\" A");
  // The result must be empty and not "dflt": an element holding this mark exists and has a value,
  // unlike one that is missing.
  EXPECT_EQ(c.ReadString(L"", L"b", L"dflt"), L"");  // the store's own empty text
  // An explicit save without any change, so the difference in bytes comes from the writer alone.
  // The file had no declaration and gets none.
  c.SaveToFile(path, L"");
  EXPECT_FALSE(c.Failed());
  // Written with the writer's own escaping: the values, not the spelling, stay.
  EXPECT_EQ(ReadAll(path),
            "<Configuration>\r\n<a t=\"&quot;q&quot; A\">caf\xC3\xA9 \xE6\x97\xA5 &lt;&gt;&amp;'\"</a>\r\n"
            "<b>&amp;amp;#0;</b>\r\n</Configuration>\r\n");
}

// The opening tag takes 3 of the 40 characters, which leaves 37 digits: three full runs of ten and
// then "0123456".
TEST(ConfigDocument, LoadErrorQuotesAtMostFortyCharactersOfTheLine) {
  TempDir dir;
  const auto path = dir.File(L"bad.dvx");
  WriteAll(path, "<Configuration>\n<a>0123456789012345678901234567890123456789ABCDEF</b></Configuration>");
  try {
    TXMLConfig store(path, false);
    FAIL() << "no load error";
  } catch (const EXMLConfigError& e) {
    EXPECT_NE(e.message().find(L"Line: 2\r\n"), std::wstring::npos);
    // The quoted line is the last part of the message with no break after it, so everything behind
    // the last LF is the quote.
    const std::wstring tail = e.message().substr(e.message().rfind(L'\n') + 1);
    EXPECT_EQ(tail, L"<a>0123456789012345678901234567890123456");
  }
}

// The example layout: every tag on a line of its own, CR LF everywhere, values
// escaped twice (the store's escaping, then XML's).
TEST(ConfigDocument, WritesTheDocumentedLayoutByteForByte) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  TXMLConfig c(path, false);
  // Each write saves the whole file at once and creates the sections it needs on the way; there is
  // no separate save before the bytes are compared.
  c.WriteString(L"Options", L"language", L"en", L"text");
  // The dot separates nested sections, so this makes an E20140305140709 element inside Launchers.
  // The value is escaped in two steps: "&" becomes "&amp;" by the store and then "&amp;amp;" by
  // XML.
  c.WriteString(L"Launchers.E20140305140709", L"Caption", L"Salt & Pepper", L"text");
  // Every byte becomes two hexadecimal digits: the five bytes 00 00 01 00 01 are stored as
  // "0000010001".
  c.WriteBinaryStream(L"Launchers.E20140305140709", L"Icon", TMemoryStream{{0x00, 0x00, 0x01, 0x00, 0x01}, 0});
  // A boolean is stored as the word "yes". The longer key is a section of its own that follows the
  // first, not a variant of it.
  c.WriteBool(L"Launchers.E201403051407098", L"Separator", true);
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(ReadAll(path), std::string(kDecl) +
                               "<Configuration>\r\n"
                               "<Options type=\"section\">\r\n"
                               "<language type=\"text\">en</language>\r\n"
                               "</Options>\r\n"
                               "<Launchers type=\"section\">\r\n"
                               "<E20140305140709 type=\"section\">\r\n"
                               "<Caption type=\"text\">Salt &amp;amp; Pepper</Caption>\r\n"
                               "<Icon type=\"binary\">0000010001</Icon>\r\n"
                               "</E20140305140709>\r\n"
                               "<E201403051407098 type=\"section\">\r\n"
                               "<Separator type=\"boolean\">yes</Separator>\r\n"
                               "</E201403051407098>\r\n"
                               "</Launchers>\r\n"
                               "</Configuration>\r\n");
  // A second store reads from the disk, so this proves that both escapings are undone on loading
  // and not merely that memory still holds the value.
  TXMLConfig again(path, false);
  EXPECT_EQ(again.ReadString(L"Launchers.E20140305140709", L"Caption", L""), L"Salt & Pepper");
}

// The serializer lays its text out piece by piece: wherever a piece ends (in
// the middle of a CR LF, right after a ">"), the file is laid out as one
// text would be.
TEST(ConfigDocument, LineLayoutIsTheSameWhereverThePiecesEnd) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A ">" directly followed by "<" gets a break, even inside a comment, while a ">" before other
  // text gets none. CR LF, a lone CR and a lone LF each become one CR LF. The result always ends
  // with a break, but one already there is not doubled.
  const Case cases[] = {
      {"<a><b>x</b></a>", "<a>\r\n<b>x</b>\r\n</a>\r\n"},
      {"<a>one\r\ntwo\rthree\nfour</a>", "<a>one\r\ntwo\r\nthree\r\nfour</a>\r\n"},
      {"<a>\r\n\r\n</a>", "<a>\r\n\r\n</a>\r\n"},
      {"<!-- a><b -->< c>", "<!-- a>\r\n<b -->\r\n< c>\r\n"},
      {"<a>0123456789abcdef0123456789ab>cdef\n</a>", "<a>0123456789abcdef0123456789ab>cdef\r\n</a>\r\n"},
      {"<a/>\r\n", "<a/>\r\n"},
      {"", "\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmltext::LayOutLines(c.in), c.out) << c.in;
    // Tries every way to split the input into three pieces, empty ones included. A text of 6
    // characters such as "<a/>" with its CR LF gives 28 splits.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      for (std::size_t second = cut; second <= c.in.size(); ++second) {
        std::string out;
        xmltext::LineLayout layout(out);
        layout.Feed(std::string_view(c.in).substr(0, cut));
        layout.Feed(std::string_view(c.in).substr(cut, second - cut));
        layout.Feed(std::string_view(c.in).substr(second));
        // Must come last: whether a trailing ">" or CR needs more output depends on what follows,
        // and only this call says that nothing does. For the empty input the whole result comes
        // from here.
        layout.Finish();
        EXPECT_EQ(out, c.out) << c.in << " cut at " << cut << " and " << second;
      }
    }
  }
}

TEST(ConfigDocument, RoundTripGivesIdenticalBytes) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  {
    // The block ends this store before the file is read back, so what follows depends only on the
    // bytes on disk.
    TXMLConfig c(path, false);
    // Characters that either escaping treats specially, together with text outside ASCII. The next
    // two values add an empty text and a line break, the other cases that could change in a second
    // save.
    c.WriteString(L"Launchers.E1", L"Caption", L"\u00c4pfel <&> \"quoted\" 'single' \u65e5\u672c", L"text");
    c.WriteString(L"Launchers.E1", L"Parameters", L"", L"text");
    c.WriteString(L"Launchers.E1", L"WorkingDir", L"two\r\nlines", L"text");
  }
  const std::string first = ReadAll(path);
  TXMLConfig c(path, false);
  c.SaveToFile(path, L"");
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(ReadAll(path), first);
  EXPECT_EQ(c.ReadString(L"Launchers.E1", L"Caption", L""), L"\u00c4pfel <&> \"quoted\" 'single' \u65e5\u672c");
  // An XML reader turns CR LF into LF, so the value comes back shorter than it was written. The
  // bytes still match because the writer lays out each LF as CR LF again.
  EXPECT_EQ(c.ReadString(L"Launchers.E1", L"WorkingDir", L""), L"two\nlines");
}

TEST(ConfigDocument, HandMadeLayoutIsReadAndRewrittenInTheStoresLayout) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  WriteAll(path,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- made by hand: a><b -->\n"
           "<Configuration>\n"
           "\n"
           "    <Launchers type=\"section\">\n"
           "        <E1 type=\"section\">\n"
           "            <Caption type=\"text\">  spaced  </Caption>\n"
           "            <CommandLine type=\"text\"><![CDATA[cdata.exe]]></CommandLine>\n"
           "        </E1>\n"
           "    </Launchers>\n"
           "</Configuration>\n");
  TXMLConfig c(path, false);
  // Blanks inside a text value belong to it and are kept, while the indentation between elements
  // is dropped when the file is rewritten.
  EXPECT_EQ(c.ReadString(L"Launchers.E1", L"Caption", L""), L"  spaced  ");
  EXPECT_EQ(c.ReadString(L"Launchers.E1", L"CommandLine", L"dflt"), L"dflt");  // CDATA is not a text value
  std::vector<std::wstring> keys;
  // Fills the list with the names of the sections directly below Launchers; the indentation around
  // E1 must not show up as an entry.
  c.ReadSections(L"Launchers", keys);
  EXPECT_EQ(keys, std::vector<std::wstring>{L"E1"});
  // One small change rewrites the whole file, so hand-made indentation and blank lines go. The
  // declaration and the comment before the root stay, though the comment gets a break between "a>"
  // and "<b".
  c.WriteString(L"Options", L"language", L"de", L"text");
  EXPECT_EQ(ReadAll(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<!-- made by hand: a>\r\n<b -->\r\n"
            "<Configuration>\r\n"
            "<Launchers type=\"section\">\r\n"
            "<E1 type=\"section\">\r\n"
            "<Caption type=\"text\">  spaced  </Caption>\r\n"
            "<CommandLine type=\"text\">\r\n<![CDATA[cdata.exe]]>\r\n</CommandLine>\r\n"
            "</E1>\r\n"
            "</Launchers>\r\n"
            "<Options type=\"section\">\r\n"
            "<language type=\"text\">de</language>\r\n"
            "</Options>\r\n"
            "</Configuration>\r\n");
}

TEST(ConfigDocument, OtherEncodingsAreReadAndWrittenInTheirOwnEncoding) {
  TempDir dir;
  {
    const auto path = dir.File(L"latin1.dvx");
    WriteAll(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Configuration><a>caf\xE9</a></Configuration>");
    TXMLConfig c(path, false);
    EXPECT_EQ(c.ReadString(L"", L"a", L""), L"caf\u00e9");
    // Latin-1 has a byte for the accented letter but none for U+65E5, so that one is written as a
    // numeric reference: hexadecimal 65E5 is 26085 in decimal.
    c.WriteString(L"", L"b", L"\u00e9t\u00e9 \u65e5", L"text");
    EXPECT_EQ(ReadAll(path),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Configuration>\r\n<a>caf\xE9</a>\r\n"
              "<b type=\"text\">\xE9t\xE9 &#26085;</b>\r\n</Configuration>\r\n");
    TXMLConfig again(path, false);
    EXPECT_EQ(again.ReadString(L"", L"b", L""), L"\u00e9t\u00e9 \u65e5");
  }
  {
    const auto path = dir.File(L"utf16.dvx");
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Configuration><a>\xC3\xA9</a></Configuration>";
    // The mark FF FE announces little-endian UTF-16, so each ASCII character below becomes its own
    // byte followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
      // In the UTF-8 source the letter takes the two bytes C3 A9. They become the single unit E9
      // 00, and the extra step of i skips the A9.
      if (text[i] == '\xC3') {  // the one non-ASCII character, U+00E9
        utf16 += "\xE9";
        utf16 += '\0';
        ++i;
        continue;
      }
      utf16 += text[i];
      utf16 += '\0';
    }
    WriteAll(path, utf16);
    TXMLConfig c(path, false);
    EXPECT_EQ(c.ReadString(L"", L"a", L""), L"\u00e9");
    // This character lies above U+FFFF and needs two UTF-16 units, so writing and reading have to
    // handle surrogate pairs.
    c.WriteString(L"", L"b", L"\U0001F600", L"text");
    const std::string saved = ReadAll(path);
    // The length is given because the literal contains a zero byte; without it the string would
    // end after "<".
    EXPECT_EQ(saved.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    TXMLConfig again(path, false);
    EXPECT_EQ(again.ReadString(L"", L"b", L""), L"\U0001F600");
  }
  {
    // A processing instruction whose target merely starts with "xml" is no
    // declaration: its pseudo-encoding must not decide how the file is read.
    const auto path = dir.File(L"pi.dvx");
    WriteAll(path, "<?xml-note encoding=\"ISO-8859-1\"?><Configuration><a>\xC3\xA9</a></Configuration>");
    TXMLConfig c(path, false);
    // Read as Latin-1, the two bytes C3 A9 would come out as two characters instead of one.
    EXPECT_EQ(c.ReadString(L"", L"a", L""), L"\u00e9");
    c.WriteString(L"", L"b", L"\u00e8", L"text");
    const std::string first = ReadAll(path);
    TXMLConfig again(path, false);
    EXPECT_EQ(again.ReadString(L"", L"a", L""), L"\u00e9");
    again.SaveToFile(path, L"");
    EXPECT_EQ(ReadAll(path), first);
  }
  {
    // A byte-order mark decides over a declaration naming an unknown encoding,
    // and the mark is kept so that the saved file loads again.
    const auto path = dir.File(L"bom-unknown.dvx");
    WriteAll(path, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"x-unknown\"?><Configuration><a>\xC3\xA9</a></Configuration>");
    TXMLConfig c(path, false);
    c.WriteString(L"", L"b", L"x", L"text");
    EXPECT_EQ(ReadAll(path).substr(0, 3), "\xEF\xBB\xBF");
    TXMLConfig again(path, false);
    EXPECT_EQ(again.ReadString(L"", L"a", L""), L"\u00e9");
  }
  {
    const auto path = dir.File(L"bom.dvx");
    WriteAll(path, "\xEF\xBB\xBF<Configuration><a>x</a></Configuration>");
    TXMLConfig c(path, false);
    // Without a declaration UTF-8 is XML's default, so the byte-order mark is not needed and is
    // dropped, unlike in the case above.
    c.SaveToFile(path, L"");
    EXPECT_EQ(ReadAll(path), "<Configuration>\r\n<a>x</a>\r\n</Configuration>\r\n");
  }
}

TEST(ConfigDocument, SaveWithBackupExtension) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  const auto backup = dir.File(L"a.bak");
  TXMLConfig c(path, false);
  const std::string before = ReadAll(path);
  // An earlier backup under the same name must neither block the save nor survive it.
  WriteAll(backup, "older backup");
  c.WriteString(L"Options", L"language", L"de");  // saves without backup
  EXPECT_EQ(ReadAll(backup), "older backup");
  const std::string withDe = ReadAll(path);
  // The extension replaces that of the file, so a.dvx is backed up as a.bak. The backup takes what
  // the file held before this save; as nothing changed in between, both end up with the same
  // bytes.
  c.SaveToFile(path, L".bak");
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(ReadAll(backup), withDe);
  EXPECT_EQ(ReadAll(path), withDe);
  // An extension of nothing but blanks means no backup: the folder still holds just the file and
  // the earlier a.bak.
  c.SaveToFile(path, L" \t");
  EXPECT_EQ(CountFiles(dir), 2u);
  // Makes sure the write really changed the file; otherwise the comparisons above would prove
  // nothing.
  EXPECT_NE(before, withDe);
}

// Saving elsewhere is a copy, not a move to a new name: later writes still go to the file the
// store was opened with.
TEST(ConfigDocument, SaveToAnotherFileKeepsTheStoresOwnFile) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  const auto other = dir.File(L"copy.dvx");
  TXMLConfig c(path, false);
  c.SaveToFile(other, L"");
  EXPECT_EQ(ReadAll(other), ReadAll(path));
  c.WriteString(L"Options", L"language", L"de");
  EXPECT_NE(ReadAll(path).find("de"), std::string::npos);
  EXPECT_EQ(ReadAll(other).find("language"), std::string::npos);
}

TEST(ConfigDocument, AFailedWriteKeepsTheFileAndIsTakenBack) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  TXMLConfig c(path, false);
  c.WriteString(L"Options", L"language", L"en");
  const std::string saved = ReadAll(path);
  // Lets the save fail at each of its stages in turn. Whatever the stage, the old file has to stay
  // complete, so it can only be replaced once the new content is fully written.
  for (WriteFault f : {WriteFault::Create, WriteFault::Write, WriteFault::Flush, WriteFault::Replace}) {
    SetWriteFaultForTesting(f);
    const TStoreResult r = c.WriteString(L"Launchers.E1", L"Caption", L"first");
    // The fault is a global switch that outlives the call; left on, it would also break the saves
    // that follow.
    SetWriteFaultForTesting(WriteFault::None);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_TRUE(c.Failed());
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(CountFiles(dir), 1u) << "a temporary file was left behind";
    // Memory holds what the file holds.
    EXPECT_FALSE(c.SectionExists(L"Launchers.E1"));
  }
  // The failed change never goes out with a later one.
  EXPECT_TRUE(c.WriteString(L"Launchers.E2", L"Caption", L"second").ok);
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(ReadAll(path).find("first"), std::string::npos);
  // A write that names no type stores the value as "string", while the tests that pass "text" get
  // that instead.
  EXPECT_NE(ReadAll(path).find("<Caption type=\"string\">second</Caption>"), std::string::npos);
}

TEST(ConfigDocument, TheLastFailureKeepsItsReason) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  TXMLConfig c(path, false);
  EXPECT_EQ(c.LastError().English(), L"");
  // The reason is empty as long as the store can save, so callers can use it as a test before
  // offering a change.
  EXPECT_TRUE(c.CannotSaveReason().empty());
  SetWriteFaultForTesting(WriteFault::Write);
  const TStoreResult failed = c.WriteString(L"Options", L"language", L"de");
  SetWriteFaultForTesting(WriteFault::None);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(c.Failed());
  // The result, the store's record and its cannot-save reason say the same.
  EXPECT_EQ(failed.reason, c.LastError());
  EXPECT_EQ(c.CannotSaveReason(), c.LastError());
  // The path is part of the message, so the user learns which file could not be written.
  EXPECT_NE(c.LastError().English().find(path), std::wstring::npos) << ToUtf8(c.LastError().English());
  // The disk-full message of the system follows the path.
  EXPECT_GT(c.LastError().English().size(), path.size() + 8);
  // Copied before the read, so a change of the store's record would show in the comparison below.
  const std::wstring reason = c.LastError().English();
  (void)c.ReadString(L"Options", L"missing", L"");  // reads do not touch it
  EXPECT_EQ(c.LastError().English(), reason);
  // A save that succeeds clears the flag, the last error and the cannot-save reason together.
  EXPECT_TRUE(c.WriteString(L"Options", L"language", L"fr"));
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(c.LastError().English(), L"");
  EXPECT_TRUE(c.CannotSaveReason().empty());

  // A read-only store says why from the start, and each write says the same.
  TXMLConfig readOnly(path, true);
  // Available before any write was tried, so a caller can explain the situation up front.
  const std::wstring readOnlyWhy = readOnly.CannotSaveReason().English();
  EXPECT_NE(readOnlyWhy.find(L"read-only"), std::wstring::npos) << ToUtf8(readOnlyWhy);
  EXPECT_NE(readOnlyWhy.find(path), std::wstring::npos) << ToUtf8(readOnlyWhy);
  const TStoreResult refused = readOnly.WriteString(L"Options", L"language", L"it");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.reason.English(), readOnlyWhy);
  EXPECT_TRUE(readOnly.Failed());
  EXPECT_NE(readOnly.LastError().English().find(L"read-only"), std::wstring::npos);
  EXPECT_NE(readOnly.LastError().English().find(path), std::wstring::npos);

  const auto foreign = dir.File(L"foreign.dvx");
  WriteAll(foreign, "<Settings><a>x</a></Settings>");
  TXMLConfig f(foreign, false);
  // The reason names the root element that was found, which tells the user why this file is not
  // treated as a configuration.
  EXPECT_NE(f.CannotSaveReason().English().find(L"Settings"), std::wstring::npos)
      << ToUtf8(f.CannotSaveReason().English());
  const TStoreResult foreignWrite = f.WriteString(L"", L"a", L"y");
  EXPECT_FALSE(foreignWrite);
  EXPECT_EQ(foreignWrite.reason, f.CannotSaveReason());
  EXPECT_NE(f.LastError().English().find(L"Settings"), std::wstring::npos) << ToUtf8(f.LastError().English());
}

TEST(ConfigDocument, ReadOnlyFileAndFolderInTheWay) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  {
    TXMLConfig c(path, false);
  }
  const std::string bytes = ReadAll(path);
  // On POSIX a rename needs rights on the folder, not on the file it replaces. A save by
  // replacement would therefore succeed here unless the store respects the file's own permissions.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  TXMLConfig c(path, false);
  c.WriteString(L"Options", L"language", L"de");
  EXPECT_TRUE(c.Failed());
  EXPECT_EQ(ReadAll(path), bytes);

  std::filesystem::create_directory(dir.path() / "folder.dvx");
  // A folder under the configuration's name is reported through Failed, without an exception, and
  // must not be removed or replaced.
  TXMLConfig f(dir.File(L"folder.dvx"), false);
  EXPECT_TRUE(f.Failed());
  EXPECT_TRUE(DirectoryExists(dir.File(L"folder.dvx")));
}

TEST(ConfigDocument, DeepAndWideHandMadeFilesDoNotCrash) {
  TempDir dir;
  const auto path = dir.File(L"deep.dvx");
  // Code that calls itself once per level would run out of stack at this depth, in loading, saving
  // or freeing the tree. At 7 bytes a level the file has about 1.4 million bytes.
  constexpr int kDepth = 200000;
  std::string deep = "<Configuration>";
  for (int i = 0; i < kDepth; ++i) deep += "<d>";
  deep += "x";
  for (int i = 0; i < kDepth; ++i) deep += "</d>";
  deep += "</Configuration>";
  WriteAll(path, deep);
  TXMLConfig c(path, false);
  EXPECT_TRUE(c.SectionExists(L"d.d.d"));
  // Makes the store write the whole deep tree again; the load after it shows that the result is
  // still readable.
  c.WriteString(L"Options", L"language", L"de");
  EXPECT_FALSE(c.Failed());
  TXMLConfig again(path, false);
  EXPECT_EQ(again.ReadString(L"Options", L"language", L""), L"de");
}

TEST(ConfigDocument, IsBlank) {
  struct Case {
    const wchar_t* text;
    bool blank;
  };
  // Control characters such as 0x01 and 0x1F count as blank just like space, tab and line breaks.
  // The no-break space U+00A0 does not.
  const Case cases[] = {{L"", true},       {L"   ", true},    {L"\t", true},  {L"\r\n", true},
                        {L"\x01\x1f ", true}, {L" a ", false},  {L"x", false},  {L"\u00a0", false}};
  for (const auto& c : cases) EXPECT_EQ(IsBlank(c.text), c.blank) << ToUtf8(c.text);
}

TEST(ConfigDocument, AMissingFileIsRecoveredFromTheNewestCompleteTemporary) {
  TempDir dir;
  const auto path = dir.File(L"Work.dvx");
  const std::string older = std::string(kDecl) + "<Configuration>\r\n<Options type=\"section\">\r\n"
                            "<language type=\"text\">fr</language>\r\n</Options>\r\n</Configuration>\r\n";
  const std::string newer = std::string(kDecl) + "<Configuration>\r\n<Options type=\"section\">\r\n"
                            "<language type=\"text\">de</language>\r\n</Options>\r\n</Configuration>\r\n";
  // Written oldest first so their times order them; the newest was cut short.
  const auto stamp = std::filesystem::file_time_type::clock::now();
  WriteAll(dir.File(L"Work.dvx.~tmp-0000000a"), older);
  WriteAll(dir.File(L"Work.dvx.~tmp-0000000b"), newer);
  // Half a document is what an interrupted save leaves. It is the newest of the three, so picking
  // by time alone would choose it; it has to be rejected because it does not load.
  WriteAll(dir.File(L"Work.dvx.~tmp-0000000c"), newer.substr(0, newer.size() / 2));
  std::filesystem::last_write_time(dir.path() / "Work.dvx.~tmp-0000000a", stamp - std::chrono::seconds(30));
  std::filesystem::last_write_time(dir.path() / "Work.dvx.~tmp-0000000b", stamp - std::chrono::seconds(20));
  std::filesystem::last_write_time(dir.path() / "Work.dvx.~tmp-0000000c", stamp - std::chrono::seconds(10));

  // The constructor finds Work.dvx missing and takes the newest temporary that is complete, here
  // the one ending in b, instead of creating an empty file.
  TXMLConfig c(path, false);
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(c.ReadString(L"Options", L"language", L""), L"de");
  // The recovered content is back under the real name with its bytes unchanged, before any save.
  EXPECT_EQ(ReadAll(path), newer);
  // The next save tidies up what is left.
  c.WriteString(L"Options", L"language", L"it");
  // Only Work.dvx is left: the save removed the older and the broken temporary too.
  EXPECT_EQ(CountFiles(dir), 1u);
}

TEST(ConfigDocument, AMissingFileWithOnlyBrokenTemporariesStartsEmpty) {
  TempDir dir;
  const auto path = dir.File(L"Work.dvx");
  WriteAll(dir.File(L"Work.dvx.~tmp-0000000c"), std::string(kDecl) + "<Configuration><Opt");
  // Complete, but it belongs to another configuration: the name in front of ".~tmp-" decides whose
  // temporary it is.
  WriteAll(dir.File(L"Other.dvx.~tmp-0000000d"), std::string(kDecl) + "<Configuration/>\r\n");
  TXMLConfig c(path, false);
  EXPECT_FALSE(c.Failed());
  EXPECT_EQ(ReadAll(path), std::string(kDecl) + "<Configuration/>\r\n");
  // Another configuration's temporary may be the only copy of its data, so opening Work.dvx must
  // leave it alone.
  EXPECT_TRUE(FileExists(dir.File(L"Other.dvx.~tmp-0000000d")));
}

#ifndef _WIN32
// A process killed at any moment during repeated saves never leaves a file
// that fails to load: it holds the content of one complete save.
TEST(ConfigDocument, KillDuringRepeatedSavesLeavesALoadableFile) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  {
    // Gives the file a first value of n, so even a child killed before its first save leaves
    // something to read.
    TXMLConfig c(path, false);
    c.WriteString(L"Counter", L"n", L"0");
  }
  // Each round waits 7 ms longer before the kill, from 20 ms up to 69 ms, so the child is hit at
  // different points of its work.
  for (int round = 0; round < 8; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child never leaves its endless loop and ends only by the signal, so it never returns
    // into the test framework or deletes the shared folder.
    if (pid == 0) {
      TXMLConfig c(path, false);
      // A large value makes every save take longer, which raises the chance that the kill falls
      // into the middle of one.
      const std::wstring big(20000, L'x');
      for (int i = 1;; ++i) {
        c.WriteString(L"Counter", L"pad", big);
        c.WriteString(L"Counter", L"n", std::to_wstring(i));
      }
    }
    ::usleep(20000 + round * 7000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Opened only after waitpid has returned, so the child is gone and cannot write any more. The
    // two values are saved one after the other, so the file may pair a new pad with the previous
    // n; just a complete file with some n is required.
    TXMLConfig c(path, false);
    EXPECT_FALSE(c.Failed());
    EXPECT_FALSE(c.ReadString(L"Counter", L"n", L"").empty());
  }
  // Nothing but the configuration (and no half-written temporary) stays visible as content.
  for (const auto& e : ListDirectory(dir.path().wstring())) {
    // A killed process cannot clean up, so its temporaries may remain, but they must carry the
    // configuration's name in front so that a later save can recognise them.
    if (e.name != L"a.dvx") {
      EXPECT_EQ(e.name.rfind(L"a.dvx.", 0), 0u) << ToUtf8(e.name);
    }
  }
}
#endif

}  // namespace
}  // namespace dorvane
