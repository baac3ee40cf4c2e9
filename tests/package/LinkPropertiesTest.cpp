// The installer's shortcut gets its taskbar ID written into the link file's
// property store block. Expected bytes are laid out here by hand from the
// shell link and property store formats, not by the code under test.
#include <gtest/gtest.h>

#include <string>

#include "dist/windows/LinkProperties.h"

namespace dorvane {
namespace {

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (const unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string U32(unsigned v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24}); }

// A shell link header (0x4C bytes) with the given flags; the rest is zero.
std::string Header(unsigned flags) {
  std::string h = U32(0x4C) + Bytes({0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x46}) +
                  U32(flags);
  h.resize(0x4C, '\0');
  return h;
}

const std::string kTerminal = U32(0);
const std::string kAppModelFormat =
    Bytes({0x55, 0x28, 0x4C, 0x9F, 0x79, 0x9F, 0x39, 0x4B, 0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3});

// The storage of the ID "A.B": one value of 28 bytes (size, property 5, a
// reserved byte, VT_LPWSTR and its padding, 4 characters with the terminator,
// padded to 4), then the end of the values.
const std::string kStorageAB = U32(56) + "1SPS" + kAppModelFormat + U32(28) + U32(5) + Bytes({0x00, 0x1F, 0x00, 0x00, 0x00}) +
                               U32(4) + Bytes({'A', 0, '.', 0, 'B', 0, 0, 0}) + Bytes({0, 0, 0}) + U32(0);
// A storage of some other format, with no values: kept as it is.
const std::string kForeignStorage = U32(28) + "1SPS" + std::string(16, '\x11') + U32(0);

std::string StoreBlock(const std::string& storages) {
  return U32(8 + static_cast<unsigned>(storages.size()) + 4) + U32(0xA0000009) + storages + U32(0);
}

TEST(LinkProperties, WritesTheIdAsTheFormatLaysItOut) {
  const std::string name = Bytes({0x02, 0x00, 'H', 0, 'i', 0});  // the name "Hi", two UTF-16 units
  const std::string tracker = U32(12) + U32(0xA0000003) + U32(0x12345678);
  const struct {
    const char* what;
    std::string link;
    std::string expected;
  } cases[] = {
      {"bare link", Header(0) + kTerminal, Header(0) + StoreBlock(kStorageAB) + kTerminal},
      {"name string before the blocks", Header(0x84) + name + kTerminal,
       Header(0x84) + name + StoreBlock(kStorageAB) + kTerminal},
      {"other blocks kept in their order", Header(0) + tracker + kTerminal,
       Header(0) + tracker + StoreBlock(kStorageAB) + kTerminal},
      {"other storages kept", Header(0) + StoreBlock(kForeignStorage) + kTerminal,
       Header(0) + StoreBlock(kStorageAB + kForeignStorage) + kTerminal},
      {"an old ID replaced", Header(0) + StoreBlock(kStorageAB + kForeignStorage) + kTerminal,
       Header(0) + StoreBlock(kStorageAB + kForeignStorage) + kTerminal},
      {"bytes after the terminal block kept", Header(0) + kTerminal + "tail",
       Header(0) + StoreBlock(kStorageAB) + kTerminal + "tail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = WithAppUserModelId(c.link, u"A.B");
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, c.expected);
  }
}

TEST(LinkProperties, ANewIdReplacesTheOld) {
  const std::string link = Header(0) + kTerminal;
  const auto first = WithAppUserModelId(link, u"Dorvane.Launcher.0000000000000001");
  ASSERT_TRUE(first);
  EXPECT_EQ(WithAppUserModelId(*first, u"A.B"), WithAppUserModelId(link, u"A.B"));
}

TEST(LinkProperties, RefusesWhatIsNoLinkItUnderstands) {
  const struct {
    const char* what;
    std::string link;
  } cases[] = {
      {"empty", ""},
      {"short header", Header(0).substr(0, 0x4B)},
      {"wrong header size", U32(0x50) + Header(0).substr(4) + kTerminal},
      {"no terminal block", Header(0)},
      {"target list past the end", Header(0x01) + Bytes({0xFF, 0x00}) + kTerminal},
      {"link info past the end", Header(0x02) + U32(0x400) + kTerminal},
      {"string past the end", Header(0x84) + Bytes({0x40, 0x00, 'H', 0})},
      {"block past the end", Header(0) + U32(0x100) + U32(0xA0000003) + kTerminal},
      {"broken property store", Header(0) + U32(20) + U32(0xA0000009) + U32(64) + "1SPS" + kTerminal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WithAppUserModelId(c.link, u"A.B"));
  }
}

}  // namespace
}  // namespace dorvane
