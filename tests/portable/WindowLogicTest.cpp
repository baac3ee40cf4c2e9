// The window's decisions that need no window: drags, hover and the choice of
// an icon image.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "portable/TestUtil.h"
#include "platform/IcoFile.h"
#include "model/WindowLogic.h"

namespace dorvane::test {
namespace {

// Each refusal changes one condition of an accepted drag: the mouse button, Ctrl missing, a second
// modifier held, list mode off, a separator under the pointer, or a row outside 0 to 3. The row
// count passed is always 4.
TEST(WindowLogic, DragsStartOnlyWithExactlyCtrlOnAnEntryInListMode) {
  struct Case {
    bool left;
    TModifiers mods;
    bool listMode;
    int row;
    bool separator;
    bool starts;
  };
  const Case cases[] = {
      {true, {true, false, false}, true, 0, false, true},
      {true, {true, false, false}, true, 3, false, true},
      {false, {true, false, false}, true, 0, false, false},
      {true, {false, false, false}, true, 0, false, false},
      {true, {true, true, false}, true, 0, false, false},
      {true, {true, false, true}, true, 0, false, false},
      {true, {true, false, false}, false, 0, false, false},
      {true, {true, false, false}, true, 1, true, false},
      {true, {true, false, false}, true, 4, false, false},  // below the last of 4 rows
      {true, {true, false, false}, true, -1, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartsDrag(c.left, c.mods, c.listMode, c.row, 4, c.separator), c.starts)
        << "row " << c.row << " ctrl " << c.mods.ctrl << " shift " << c.mods.shift << " alt " << c.mods.alt;
}

// With 4 rows, a drop on the last one (0 to 3) is accepted and row 4 is not. A row dropped on
// itself (1 to 1) is refused, and so is a drag from elsewhere, even where its indexes would do (0
// to 2).
TEST(WindowLogic, DropsAreAcceptedOnAnyOtherRowOfThisList) {
  struct Case {
    bool fromThisList;
    int dragIndex, row;
    bool accepted;
  };
  const Case cases[] = {{true, 0, 2, true},  {true, 2, 0, true},  {true, 1, 1, false},
                        {true, 1, 4, false}, {false, 0, 2, false}, {true, 0, 3, true}};
  for (const auto& c : cases)
    EXPECT_EQ(AcceptsDrop(c.fromThisList, c.dragIndex, c.row, 4), c.accepted) << c.dragIndex << "->" << c.row;
}

// With 3 rows, index 3 is already past the end, and -1 stands for no row.
TEST(WindowLogic, HoverSelectsEntryRowsOnly) {
  EXPECT_TRUE(SelectsOnHover(0, 3, false));
  EXPECT_FALSE(SelectsOnHover(1, 3, true));
  EXPECT_FALSE(SelectsOnHover(3, 3, false));
  EXPECT_FALSE(SelectsOnHover(-1, 3, false));
}

// ---- icon images ----

void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  // Low byte first, as ICO files store numbers. The bytes are overwritten in place, so the vector
  // must already reach at + 1.
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Images are square, so one size serves as both width and height.
struct Image {
  int size;  // 256 is written as 0
  int bits;
  bool png = false;
};

// An ICO file with complete 32-bit DIB images (or PNG-signed ones) of the given sizes.
std::vector<std::uint8_t> MakeIco(const std::vector<Image>& images) {
  // A 6-byte header and one 16-byte directory entry per image, all zero at first. Image data is
  // appended behind them, so a single image starts at byte 22.
  std::vector<std::uint8_t> b(6 + 16 * images.size());
  Put16(b, 2, 1);
  Put16(b, 4, static_cast<unsigned>(images.size()));
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& im = images[i];
    std::vector<std::uint8_t> data;
    if (im.png) {
      // The eight-byte PNG signature and four filler bytes, with no real picture behind them.
      data = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    } else {
      // Rows of pixels and of the 1-bit mask are padded to whole 32-bit units: 16 pixels at 32
      // bits take 64 bytes, and their mask row takes 4 rather than 2.
      const std::size_t stride = ((static_cast<std::size_t>(im.size) * static_cast<std::size_t>(im.bits) + 31) / 32) * 4;
      const std::size_t mask = ((static_cast<std::size_t>(im.size) + 31) / 32) * 4;
      const std::size_t palette = im.bits <= 8 ? (std::size_t{1} << im.bits) * 4 : 0;
      // For 16 pixels at 32 bits this is 40 + 0 + (64 + 4) * 16 = 1128 bytes.
      data.assign(40 + palette + (stride + mask) * static_cast<std::size_t>(im.size), 0);
      Put32(data, 0, 40);
      Put32(data, 4, static_cast<std::uint32_t>(im.size));
      // The DIB height in an icon counts the colour rows and the mask rows together, hence twice
      // the size.
      Put32(data, 8, static_cast<std::uint32_t>(im.size * 2));
      Put16(data, 12, 1);
      Put16(data, 14, static_cast<unsigned>(im.bits));
    }
    const std::size_t at = 6 + 16 * i;
    b[at] = b[at + 1] = static_cast<std::uint8_t>(im.size == 256 ? 0 : im.size);
    Put16(b, at + 6, static_cast<unsigned>(im.bits));
    Put32(b, at + 8, static_cast<std::uint32_t>(data.size()));
    // The offset is the file's length so far, so it must be written before the data is appended.
    Put32(b, at + 12, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), data.begin(), data.end());
  }
  return b;
}

// A row of 253 x 40 pixels at 96 DPI, its icon 32 pixels high from 3 below
// the row's top: the title's band is the icon's, the title starts 44 pixels
// in and stops 4 short of the right edge.
TEST(WindowLogic, TitlesSitOnTheIconsBandAtEveryDpi) {
  struct Case {
    int dpi;
    TRect row, title;
  };
  // At 144 DPI the lengths grow by half: left 44 becomes 66, the right margin 4 becomes 6, and the
  // top is 60 + 5 = 65 with the bottom 48 below it.
  const Case cases[] = {
      {96, {0, 0, 253, 40}, {44, 3, 249, 35}},
      {96, {0, 80, 236, 120}, {44, 83, 232, 115}},
      {144, {0, 60, 380, 120}, {66, 65, 374, 113}},  // 4.5 rounds away from zero
      {192, {0, 0, 506, 80}, {88, 6, 498, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const TRect t = TitleBounds(c.row, c.dpi);
    EXPECT_EQ(t.left, c.title.left);
    EXPECT_EQ(t.top, c.title.top);
    EXPECT_EQ(t.right, c.title.right);
    EXPECT_EQ(t.bottom, c.title.bottom);
  }
}

TEST(WindowLogic, ATitleFitsUpToTheFullWidthOfItsBounds) {
  const TRect bounds{44, 3, 249, 35};  // 205 wide
  EXPECT_TRUE(TitleFits(0, bounds));
  EXPECT_TRUE(TitleFits(204, bounds));
  EXPECT_TRUE(TitleFits(205, bounds));
  EXPECT_FALSE(TitleFits(206, bounds));
  // A window so narrow that nothing is left for the title.
  EXPECT_FALSE(TitleFits(1, TRect{44, 3, 40, 35}));
}

TEST(WindowLogic, TheBestIconImageIsTheSmallestThatIsLargeEnough) {
  struct Case {
    const char* name;
    std::vector<Image> images;
    int wanted;
    int width, bits;
  };
  // The 32-bit image stands between the 8-bit and 4-bit ones, so taking simply the first or last
  // match would fail. With 60 wanted, a stored 0 not read as 256 would leave 48 as the largest.
  const Case cases[] = {
      {"exact", {{16, 32}, {32, 32}, {48, 32}}, 32, 32, 32},
      {"next larger", {{16, 32}, {48, 32}, {256, 32, true}}, 32, 48, 32},
      {"largest when all are smaller", {{16, 32}, {24, 32}}, 32, 24, 32},
      {"deepest colour among equals", {{32, 8}, {32, 32}, {32, 4}}, 32, 32, 32},
      {"256 written as 0", {{48, 32}, {256, 32, true}}, 60, 256, 32},
      {"at 144 DPI", {{32, 32}, {48, 32}, {64, 32}}, 48, 48, 32},
  };
  for (const auto& c : cases) {
    const auto bytes = MakeIco(c.images);
    const auto picked = PickIcoEntry(ParseIco(bytes), c.wanted);
    ASSERT_TRUE(picked.has_value()) << c.name;
    EXPECT_EQ(picked->width, c.width) << c.name;
    EXPECT_EQ(picked->bitCount, c.bits) << c.name;
    EXPECT_LE(picked->offset + picked->size, bytes.size()) << c.name;
  }
}

TEST(WindowLogic, DamagedIconBytesGiveNoImage) {
  // A file of 1150 bytes: 22 of header and directory, then 1128 of image. Each damaged case below
  // starts from its own copy, so it has one fault only.
  const auto good = MakeIco({{16, 32}});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header only", {0, 0, 1, 0, 1, 0}});
  auto wrongType = good;
  Put16(wrongType, 2, 2);  // a cursor file
  cases.push_back({"cursor type", wrongType});
  auto noImages = good;
  Put16(noImages, 4, 0);
  cases.push_back({"no images", noImages});
  auto moreThanThere = good;
  // 200 entries would need 6 + 3200 bytes.
  Put16(moreThanThere, 4, 200);
  cases.push_back({"directory past the end", moreThanThere});
  auto sizePastEnd = good;
  Put32(sizePastEnd, 6 + 8, static_cast<std::uint32_t>(good.size()));
  cases.push_back({"image past the end", sizePastEnd});
  auto hugeOffset = good;
  // Added to the size 1128 in 32 bits, this offset wraps to 1112, which would seem to lie inside
  // the file.
  Put32(hugeOffset, 6 + 12, 0xFFFFFFF0u);
  cases.push_back({"offset overflow", hugeOffset});
  auto intoDirectory = good;
  // The image would end at 1130, within the file, so only a check against the directory's end
  // refuses it.
  Put32(intoDirectory, 6 + 12, 2);
  cases.push_back({"image inside the directory", intoDirectory});
  auto truncated = good;
  // The directory still promises 1128 bytes from 22, but the file now ends at 1140.
  truncated.resize(truncated.size() - 10);
  cases.push_back({"truncated", truncated});
  auto badHeader = good;
  Put32(badHeader, 22, 12);  // an old-style header the icon loader does not take
  cases.push_back({"bad dib header", badHeader});
  auto hugeDib = good;
  // The width field: 1000 pixels need (4000 + 128) * 16 = 66048 bytes for the rows alone.
  Put32(hugeDib, 22 + 4, 1000);  // claims far more pixels than it holds
  cases.push_back({"dib larger than its bytes", hugeDib});

  for (const auto& c : cases) EXPECT_FALSE(PickIcoEntry(ParseIco(c.bytes), 32).has_value()) << c.name;
  // The undamaged file does give an image, so the refusals above come from the damage and not from
  // how MakeIco builds its files.
  EXPECT_TRUE(PickIcoEntry(ParseIco(good), 32).has_value());
}

}  // namespace
}  // namespace dorvane::test
