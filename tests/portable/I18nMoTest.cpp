/*
 * Checks the reader of compiled gettext catalogues against files that msgfmt made: lookups by
 * msgid and context, the demand for UTF-8, and the refusal of damaged bytes. The later tests load
 * de.mo as a string, change single fields of it with Get32 and Put32, and parse the result. Both
 * helpers work in little-endian order, so they suit de.mo but not its big-endian twin de-be.mo.
 * Offsets read from the intact file say where to strike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "I18nTestUtil.h"
#include "i18n/MoFile.h"

namespace dorvane {
namespace {

using test::TestCatalogue;

// Field offsets of a catalogue's fixed header.
constexpr std::size_t kRevision = 4, kCount = 8, kOriginals = 12, kTranslations = 16;

// Runs from the highest byte down, so the result does not depend on the host: bytes 1C 02 00 00
// give 0x21C. The cast keeps bytes from 0x80 up from being sign-extended into the higher bits. The
// string must hold at least at + 4 bytes.
std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(MoCatalogue, ReadsEntriesInBothByteOrders) {
  struct Case {
    std::string msgid, context;
    std::optional<std::string> translation;
  };
  // "File" appears with and without a context to show that the context is part of the key.
  const Case cases[] = {
      {"Add new item", "", "Neues Element hinzuf\xC3\xBCgen"},
      {"File", "", "Datei"},
      {"File", "menu", "Datei-Men\xC3\xBC"},
      {"%d item", "", "%d Eintrag"},   // plural entry: singular key, first form
      {"%d items", "", std::nullopt},  // the plural msgid is no key of its own
      {"Open", "", std::nullopt},      // untranslated in the .po
      {"Missing", "", std::nullopt},
      {"", "", std::nullopt},          // the header is not a translation
      {"Fil", "", std::nullopt},       // no prefix matches
  };
  for (const wchar_t* file : {L"de.mo", L"de-be.mo"}) {
    SCOPED_TRACE(ToUtf8(file));
    // Starts as a failure, so the check for None proves that Parse also reports success.
    MoError error = MoError::Damaged;
    const auto cat = MoCatalogue::Parse(TestCatalogue(file), &error);
    ASSERT_TRUE(cat.has_value());
    EXPECT_EQ(error, MoError::None);
    for (const auto& c : cases) {
      const auto got = cat->Find(c.msgid, c.context);
      // Comparing optionals keeps a missing entry apart from one with an empty translation.
      EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.translation)
          << c.context << "|" << c.msgid;
    }
    EXPECT_NE(cat->Header().find("Language: de"), std::string_view::npos);
  }
}

TEST(MoCatalogue, OnlyUtf8CataloguesAreUsed) {
  MoError error = MoError::None;
  EXPECT_FALSE(MoCatalogue::Parse(TestCatalogue(L"latin1.mo"), &error).has_value());
  EXPECT_EQ(error, MoError::NotUtf8);

  struct Case {
    const char* header;
    bool utf8;
  };
  // Field name and charset match in either case and need no closing newline, but "utf8" without
  // the hyphen does not count.
  const Case cases[] = {
      {"MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n", true},
      {"content-type: text/plain; CHARSET=utf-8", true},
      {"Content-Type: text/plain; charset=ISO-8859-1\n", false},
      {"Content-Type: text/plain; charset=CHARSET\nX-Note: charset=utf-8\n", false},  // another field
      {"Content-Type: text/plain; charset=utf8\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderDeclaresUtf8(c.header), c.utf8) << c.header;
}

TEST(MoCatalogue, DamagedCataloguesAreRefused) {
  const std::string good = TestCatalogue(L"de.mo");
  // Without this, a catalogue that never parsed would make every refusal below pass.
  ASSERT_TRUE(MoCatalogue::Parse(good).has_value());
  const std::uint32_t size = static_cast<std::uint32_t>(good.size());
  const std::uint32_t originals = Get32(good, kOriginals);
  // A table entry is eight bytes, the string's length and then its offset; the terminating NUL
  // sits at offset plus length.
  const std::uint32_t firstLength = Get32(good, originals);
  const std::uint32_t firstOffset = Get32(good, originals + 4);

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // For the count just too big: with a size of 1000 and the translations table at 200, 100 entries
  // of eight bytes fit, so the case writes 101.
  const Case cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"header cut short", [](std::string& b) { b.resize(27); }},
      {"last byte missing", [](std::string& b) { b.pop_back(); }},
      {"wrong magic", [](std::string& b) { b[0] ^= 0x01; }},
      {"unknown major revision", [](std::string& b) { Put32(b, kRevision, 0x00020000); }},
      {"count beyond the file", [](std::string& b) { Put32(b, kCount, 0xFFFFFFFF); }},
      {"count just too big for the tables",
       [size](std::string& b) { Put32(b, kCount, (size - Get32(b, kTranslations)) / 8 + 1); }},
      {"originals table beyond the end", [size](std::string& b) { Put32(b, kOriginals, size); }},
      {"translations table straddles the end", [size](std::string& b) { Put32(b, kTranslations, size - 4); }},
      {"string length beyond the end", [originals](std::string& b) { Put32(b, originals, 0xFFFFFFFF); }},
      {"string offset beyond the end", [originals](std::string& b) { Put32(b, originals + 4, 0xFFFFFFF0); }},
      {"offset plus length wraps at 32 bits",
       [originals](std::string& b) {
         // 0xFFFFFFF0 plus 0x20 is 0x10 in 32 bits, an end that seems to lie inside the file; a
         // bounds check has to avoid that wrapped sum.
         Put32(b, originals + 4, 0xFFFFFFF0);
         Put32(b, originals, 0x20);
       }},
      {"string without its NUL", [&](std::string& b) { b[firstOffset + firstLength] = 'x'; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that damages do not add up.
    std::string bytes = good;
    c.damage(bytes);
    MoError error = MoError::None;
    EXPECT_FALSE(MoCatalogue::Parse(bytes, &error).has_value()) << c.what;
    EXPECT_EQ(error, MoError::Damaged) << c.what;
  }
  // The last string ends the file, so every shorter prefix loses a terminator.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(MoCatalogue::Parse(good.substr(0, n)).has_value()) << "prefix of " << n << " bytes";
}

// The reader may not lean on msgfmt's sorted, duplicate-free tables: a file
// made by another tool is read by key all the same.
TEST(MoCatalogue, TableOrderAndDuplicatesDoNotMatter) {
  std::string bytes = TestCatalogue(L"de.mo");
  const std::uint32_t count = Get32(bytes, kCount);
  const std::uint32_t originals = Get32(bytes, kOriginals);
  const std::uint32_t translations = Get32(bytes, kTranslations);
  // Swaps the entries from both ends inwards: with five, 0 and 4, then 1 and 3, while 2 stays. A
  // count of zero would wrap j.
  for (std::uint32_t i = 0, j = count - 1; i < j; ++i, --j) {
    // Original and translation belong together by index, so both tables are reversed alike.
    for (std::uint32_t table : {originals, translations}) {
      std::swap_ranges(bytes.begin() + table + 8 * i, bytes.begin() + table + 8 * i + 8,
                       bytes.begin() + table + 8 * j);
    }
  }
  const auto reversed = MoCatalogue::Parse(bytes);
  ASSERT_TRUE(reversed.has_value());
  EXPECT_EQ(reversed->Find("Add new item").value_or(""), "Neues Element hinzuf\xC3\xBCgen");
  EXPECT_EQ(reversed->Find("Yes").value_or(""), "Ja");
  EXPECT_EQ(reversed->Find("File", "menu").value_or(""), "Datei-Men\xC3\xBC");

  // Point the third original at the string of the second (the first is the
  // header): two entries share a key, and the earlier one in the file wins.
  std::string dupBytes = TestCatalogue(L"de.mo");
  // Entry 1 starts at 8 and entry 2 at 16; length and offset are both copied. The translations
  // stay as they were, which leaves one key with two different texts.
  Put32(dupBytes, originals + 16, Get32(dupBytes, originals + 8));
  Put32(dupBytes, originals + 16 + 4, Get32(dupBytes, originals + 8 + 4));
  const auto dup = MoCatalogue::Parse(dupBytes);
  ASSERT_TRUE(dup.has_value());
  // Reversing lost no key, so the reversed catalogue gives the full number to compare with.
  EXPECT_EQ(dup->size(), reversed->size() - 1);
  const std::string key(dupBytes.data() + Get32(dupBytes, originals + 8 + 4));
  const std::string earlier(dupBytes.data() + Get32(dupBytes, translations + 8 + 4));
  const std::string later(dupBytes.data() + Get32(dupBytes, translations + 16 + 4));
  // If both texts were equal, the last check could not tell which entry won.
  ASSERT_NE(earlier, later);
  EXPECT_EQ(dup->Find(key).value_or(""), earlier) << key;
}

}  // namespace
}  // namespace dorvane
