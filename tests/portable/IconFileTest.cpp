// ICO bytes: the directory of real files and of hostile ones, the choice of an
// image, the one-image icons the editor writes, and the path texts the
// editor's prompts need.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "TestUtil.h"
#include "platform/FileSystem.h"
#include "platform/IcoFile.h"
#include "platform/Text.h"
#include "model/EditorLogic.h"

namespace dorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// DV_TESTDATA is a narrow UTF-8 string supplied by the build, so it is widened before the wide
// path parts are joined to it.
std::wstring ImagePath(const std::wstring& name) {
  return FromUtf8(DV_TESTDATA) + kPathDelimiter + L"images" + kPathDelimiter + name;
}

// A file that cannot be read comes back as no bytes instead of an error. The tests that pin the
// size first, such as 15086 or 83 bytes, therefore report missing test data as a size mismatch.
Bytes ReadImage(const std::wstring& name) {
  const std::string s = ReadFileBytes(ImagePath(name)).value_or(std::string());
  return Bytes(s.begin(), s.end());
}

// Overwrites bytes in place, low byte first: 0x25a9 with width 4 becomes A9 25 00 00. The checked
// at() throws when a field lies past the end, so a wrong offset in a test case fails that test
// instead of writing outside the vector.
void PutLe(Bytes& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Parses a copy in a heap block of exactly the bytes' size, so that a read
// past the end is caught by the address sanitizer.
TIcoParseResult ParseExact(const Bytes& bytes) {
  // Empty input still gets a one-byte block, while the span handed to the parser has length 0. The
  // block is freed on return, so the result outlives the bytes it was parsed from, and
  // PickIcoEntry later works on the result alone.
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
  // An empty vector may return null from data(), and memcpy must not be given a null pointer even
  // for a length of 0.
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return ParseIco(std::span<const std::uint8_t>(exact.get(), bytes.size()));
}

// Builds a picture of one colour, rows from the top without padding. The low byte goes first, so
// 0xFF102030 is stored as 30 20 10 FF: blue, green, red, alpha.
TBgraImage Image(int w, int h, std::uint32_t bgra) {
  TBgraImage img;
  img.width = w;
  img.height = h;
  for (int i = 0; i < w * h; ++i)
    for (int ch = 0; ch < 4; ++ch) img.pixels.push_back(static_cast<std::uint8_t>(bgra >> (8 * ch)));
  return img;
}

// The reverse of SetPixel. In a picture 3 wide, pixel (1, 1) starts at byte (1 * 3 + 1) * 4 = 16.
// Coordinates are not checked: an x equal to the width reads the first pixel of the next row.
std::uint32_t PixelAt(const TBgraImage& img, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * img.width + x) * 4;
  // The alpha byte is widened to unsigned before its shift, because a byte of 0x80 or more
  // promoted to int and shifted by 24 would reach the sign bit. The lower three bytes fit in an
  // int.
  return static_cast<std::uint32_t>(img.pixels[at]) | img.pixels[at + 1] << 8 | img.pixels[at + 2] << 16 |
         static_cast<std::uint32_t>(img.pixels[at + 3]) << 24;
}

void SetPixel(TBgraImage& img, int x, int y, std::uint32_t bgra) {
  const std::size_t at = (static_cast<std::size_t>(y) * img.width + x) * 4;
  for (int ch = 0; ch < 4; ++ch) img.pixels[at + ch] = static_cast<std::uint8_t>(bgra >> (8 * ch));
}

TEST(PathParts, FolderPartFollowsWindowsRules) {
  const struct {
    const wchar_t* path;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\Tools\\app.exe", L"C:\\Tools"},
      {L"C:\\app.exe", L"C:\\"},
      {L"C:app.exe", L"C:"},
      {L"C:\\Tools\\Sub\\", L"C:\\Tools\\Sub"},
      {L"C:\\Tools\\\\app.exe", L"C:\\Tools\\\\"},  // the last of a doubled delimiter is kept
      {L"\\\\server\\share\\x.exe", L"\\\\server\\share"},
      {L"\\\\server\\x", L"\\\\server"},
      {L"\\\\server", L"\\\\"},
      {L"\\app.exe", L"\\"},
      {L"D:/Games/run.exe", L"D:/Games"},
      {L"app.exe", L""},
      {L"", L""},
      {L"C:\\Pr\u00fcfung\\\u65e5\u672c.exe", L"C:\\Pr\u00fcfung"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderPart(c.path, PathStyle::Windows), c.folder) << ToUtf8(c.path);
}

// The same cut, with the slash as the one delimiter. The root slash of /env stays, and so do both
// slashes of dir//file.
TEST(PathParts, FolderPartFollowsPosixRules) {
  const struct {
    const wchar_t* path;
    const wchar_t* folder;
  } cases[] = {
      {L"/usr/bin/env", L"/usr/bin"},
      {L"/env", L"/"},
      {L"a\\b:c", L""},  // backslash and colon are name characters here
      {L"dir//file", L"dir//"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderPart(c.path, PathStyle::Posix), c.folder) << ToUtf8(c.path);
}

// The extension runs from the last dot behind the last delimiter, and the colon of a drive counts
// as a delimiter, so C:.png has one. It is returned in its original case, and the source is chosen
// by an exact match: .ico is read as an icon file, but .ICO and .icon go to the shell.
TEST(PathParts, IconPromptTellsSourcesByTheirExactExtension) {
  const struct {
    const wchar_t* path;
    const wchar_t* extension;
    IconSource source;
  } cases[] = {
      {L"C:\\Icons\\app.ico", L".ico", IconSource::IcoFile},
      {L"C:\\Icons\\APP.ICO", L".ICO", IconSource::Shell},
      {L"C:\\Icons\\photo.Png", L".Png", IconSource::Shell},
      {L"C:\\Icons\\photo.png.exe", L".exe", IconSource::Shell},
      {L"C:\\Links\\Editor.lnk", L".lnk", IconSource::Shell},
      {L"C:\\icons.ico\\readme", L"", IconSource::Shell},  // the dot is in a folder
      {L"C:.png", L".png", IconSource::PngImage},
      {L"C:\\Icons\\ico", L"", IconSource::Shell},
      {L"C:\\Icons\\.ico", L".ico", IconSource::IcoFile},
      {L"C:\\Icons\\app.icon", L".icon", IconSource::Shell},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtensionPart(c.path, PathStyle::Windows), c.extension) << ToUtf8(c.path);
    EXPECT_EQ(IconSourceFor(c.path, PathStyle::Windows), c.source) << ToUtf8(c.path);
  }
}

// A file chosen for the parameters is one more argument: set off by one
// blank, and quoted when it holds blanks of its own.
TEST(PathParts, AChosenFileIsAppendedToTheParametersAsOneArgument) {
  // A space or tab already at the end of the parameters serves as the separator, so no second
  // blank is added and existing ones stay as typed. A file that arrives in quotes is not quoted
  // again.
  const struct {
    const wchar_t* parameters;
    const wchar_t* file;
    const wchar_t* result;
  } cases[] = {
      {L"/p", L"C:\\docs\\My Notes\\a b.txt", L"/p \"C:\\docs\\My Notes\\a b.txt\""},
      {L"/p", L"C:\\docs\\a.txt", L"/p C:\\docs\\a.txt"},
      {L"", L"C:\\docs\\a.txt", L"C:\\docs\\a.txt"},
      {L"", L"C:\\My Docs\\a.txt", L"\"C:\\My Docs\\a.txt\""},
      {L"--open ", L"C:\\docs\\a.txt", L"--open C:\\docs\\a.txt"},
      {L"-x\t", L"C:\\docs\\a.txt", L"-x\tC:\\docs\\a.txt"},
      {L"-a  ", L"C:\\My Docs\\a.txt", L"-a  \"C:\\My Docs\\a.txt\""},
      {L"\"C:\\x y\\1.txt\"", L"C:\\x y\\2.txt", L"\"C:\\x y\\1.txt\" \"C:\\x y\\2.txt\""},
      {L"-f", L"\"C:\\x y\\2.txt\"", L"-f \"C:\\x y\\2.txt\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppendFileToParameters(c.parameters, c.file), c.result) << ToUtf8(c.parameters) << " + " << ToUtf8(c.file);
}

// Files written by ImageMagick: three DIB images, and one PNG-compressed one.
TEST(IcoFile, ReadsTheDirectoriesOfRealFiles) {
  const auto sizes = ParseExact(ReadImage(L"sizes-16-32-48.ico"));
  ASSERT_TRUE(sizes) << sizes.description();
  ASSERT_EQ(sizes.images.size(), 3u);
  const int widths[] = {16, 32, 48};
  // The images lie back to back behind the directory: 6 + 3 * 16 = 0x36, then 0x36 + 0x468 =
  // 0x49e, and 0x49e + 0x10a8 = 0x1546. A length is header, colour rows and padded mask rows; for
  // 16 pixels that is 40 + 16 * 64 + 16 * 4 = 1128 = 0x468.
  const std::size_t offsets[] = {0x36, 0x49e, 0x1546}, lengths[] = {0x468, 0x10a8, 0x25a8};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sizes.images[i].width, widths[i]);
    EXPECT_EQ(sizes.images[i].height, widths[i]);
    EXPECT_EQ(sizes.images[i].bitCount, 32);
    EXPECT_EQ(sizes.images[i].offset, offsets[i]);
    EXPECT_EQ(sizes.images[i].size, lengths[i]);
    EXPECT_FALSE(sizes.images[i].png);
    EXPECT_TRUE(sizes.images[i].drawable);
  }

  const auto png = ParseExact(ReadImage(L"png-256.ico"));
  ASSERT_TRUE(png) << png.description();
  ASSERT_EQ(png.images.size(), 1u);
  EXPECT_EQ(png.images[0].width, 256);
  EXPECT_EQ(png.images[0].height, 256);
  EXPECT_TRUE(png.images[0].png);
  EXPECT_TRUE(png.images[0].drawable);
  EXPECT_EQ(png.images[0].offset, 22u);
  EXPECT_EQ(png.images[0].size, 860u);  // the file's 882 bytes less header and entry
}

TEST(IcoFile, PicksTheSmallestImageThatCoversTheSize) {
  const auto ico = ParseExact(ReadImage(L"sizes-16-32-48.ico"));
  // A size between two images goes up, so 17 gives 32 although 16 is nearer. Past the largest
  // image there is nothing that covers the size, and the largest is taken: 64 and 300 both give
  // 48.
  const struct {
    int wanted, width;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {29, 32}, {32, 32}, {44, 48}, {48, 48}, {64, 48}, {300, 48}};
  for (const auto& c : cases) {
    const auto pick = PickIcoEntry(ico, c.wanted);
    ASSERT_TRUE(pick) << c.wanted;
    EXPECT_EQ(pick->width, c.width) << c.wanted;
  }
}

// Each case is the real three-image file with a few bytes changed or cut.
TEST(IcoFile, HostileBytesNeitherCrashNorOverRead) {
  const Bytes real = ReadImage(L"sizes-16-32-48.ico");
  // The cases below depend on this exact length: offset 15087 lies just past the end, and the last
  // image ends on the last byte, so one byte more in its size or one byte less in the file puts it
  // outside.
  ASSERT_EQ(real.size(), 15086u);
  // Directory entry i starts at byte 6 + 16 * i, with the data length at +8 and the data offset at
  // +12. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would pass for an end
  // inside the file, so the sum has to be checked without overflow. A count of 0xFFFF asks for
  // over a million directory bytes.
  const struct {
    const char* what;
    std::function<void(Bytes&)> change;
    IcoStatus status;
  } cases[] = {
      {"no bytes", [](Bytes& b) { b.clear(); }, IcoStatus::TooShort},
      {"header cut", [](Bytes& b) { b.resize(5); }, IcoStatus::TooShort},
      {"directory cut", [](Bytes& b) { b.resize(6 + 16 * 2 + 7); }, IcoStatus::TooShort},
      {"huge count", [](Bytes& b) { PutLe(b, 4, 0xFFFF, 2); }, IcoStatus::TooShort},
      {"zero images", [](Bytes& b) { PutLe(b, 4, 0, 2); }, IcoStatus::NoImages},
      {"a cursor", [](Bytes& b) { PutLe(b, 2, 2, 2); }, IcoStatus::NotIco},
      {"reserved word set", [](Bytes& b) { PutLe(b, 0, 1, 2); }, IcoStatus::NotIco},
      {"offset past the end", [](Bytes& b) { PutLe(b, 6 + 16 + 12, 15087, 4); }, IcoStatus::ImageOutside},
      {"size past the end", [](Bytes& b) { PutLe(b, 6 + 32 + 8, 0x25a8 + 1, 4); }, IcoStatus::ImageOutside},
      {"offset plus size wraps", [](Bytes& b) { PutLe(b, 6 + 12, 0xFFFFFFF0, 4); PutLe(b, 6 + 8, 0x20, 4); },
       IcoStatus::ImageOutside},
      {"image inside the directory", [](Bytes& b) { PutLe(b, 6 + 12, 6, 4); }, IcoStatus::ImageOutside},
      {"zero-sized image", [](Bytes& b) { PutLe(b, 6 + 8, 0, 4); }, IcoStatus::ImageOutside},
      {"file cut inside the last image", [](Bytes& b) { b.resize(b.size() - 1); }, IcoStatus::ImageOutside},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one case's damage does not carry over into the next.
    Bytes bytes = real;
    c.change(bytes);
    const auto result = ParseExact(bytes);
    EXPECT_EQ(result.status, c.status) << c.what;
    // One bad entry refuses the whole file: when the second offset is wrong, the sound first and
    // third images are not returned either.
    EXPECT_TRUE(result.images.empty()) << c.what;
    EXPECT_FALSE(PickIcoEntry(result, 32)) << c.what;
  }
}

// Images whose own header lies about their size are listed but never drawn.
TEST(IcoFile, ImagesThatDoNotFitTheirHeadersAreSkipped) {
  const Bytes real = ReadImage(L"sizes-16-32-48.ico");
  // The first image's own header starts at 0x36, with the width at +4, the doubled height at +8,
  // the bit depth at +14 and the colour count at +32. Its entry holds 1128 bytes. A width of 17
  // would need 40 + 16 * 68 + 16 * 4 = 1192, and a doubled height of 34 would need 40 + 17 * 64 +
  // 17 * 4 = 1196.
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int width;
  } cases[] = {
      {"header size beyond the image", 0x36, 0x100000, 0},
      {"width beyond the image", 0x36 + 4, 17, 0},
      {"height beyond the image", 0x36 + 8, 34, 0},
      {"negative width", 0x36 + 4, 0xFFFFFFF0, 0},
      {"palette of 2^31 colours", 0x36 + 32, 0x80000000, 0},
      {"bit depth 3", 0x36 + 14, 3, 0},
  };
  for (const auto& c : cases) {
    Bytes bytes = real;
    // Only the 16-pixel image is spoilt; the bit depth field is 2 bytes.
    PutLe(bytes, c.at, c.value, c.at == 0x36 + 14 ? 2 : 4);
    const auto result = ParseExact(bytes);
    // Unlike a wrong directory, a wrong image header leaves the file readable. The image stays in
    // the list, so the indexes of the others do not shift.
    ASSERT_TRUE(result) << c.what;
    EXPECT_FALSE(result.images[0].drawable) << c.what;
    EXPECT_TRUE(result.images[1].drawable) << c.what;
    const auto pick = PickIcoEntry(result, 16);
    ASSERT_TRUE(pick) << c.what;
    // The undrawable 16-pixel image is passed over although it matches the size exactly, and the
    // next larger one is taken.
    EXPECT_EQ(pick->width, 32) << c.what;
  }
}

TEST(IcoFile, WritesA32BitDibWithItsMask) {
  // The 3 x 2 picture of alpha-3x2.png, as ImageMagick lists it (BGRA).
  TBgraImage img = Image(3, 2, 0);
  SetPixel(img, 0, 0, 0xFFFF0000);
  SetPixel(img, 1, 0, 0x7F0000FF);
  SetPixel(img, 2, 0, 0x00000000);
  SetPixel(img, 0, 1, 0xFF00FF00);
  SetPixel(img, 1, 1, 0x00000000);
  SetPixel(img, 2, 1, 0x40FFFFFF);
  const Bytes ico = WriteIcoDib(img);
  // The 72 bytes are 40 of header, 2 * 12 of colour and 2 * 4 of mask; the header's own image
  // size, 32, counts colour and mask together. The leftmost pixel is the highest mask bit, so 0x40
  // marks x = 1 and 0x20 marks x = 2. Pixels of alpha 0 are masked, while the half-transparent
  // ones (0x7F and 0x40) are not.
  const Bytes expected = {
      0, 0, 1, 0, 1, 0,                                        // icon, one image
      3, 2, 0, 0, 1, 0, 32, 0, 72, 0, 0, 0, 22, 0, 0, 0,       // 3 x 2, 32 bits, 72 bytes at 22
      40, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0,        // header: twice the height
      0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x40,    // bottom row first
      0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x7F, 0, 0, 0, 0,
      0x40, 0, 0, 0,                                           // mask: the middle pixel below
      0x20, 0, 0, 0,                                           // and the right one above
  };
  EXPECT_EQ(ico, expected);

  const auto parsed = ParseExact(ico);
  ASSERT_TRUE(parsed) << parsed.description();
  ASSERT_EQ(parsed.images.size(), 1u);
  EXPECT_EQ(parsed.images[0].width, 3);
  EXPECT_EQ(parsed.images[0].height, 2);
  EXPECT_EQ(parsed.images[0].bitCount, 32);
  EXPECT_TRUE(parsed.images[0].drawable);
  EXPECT_FALSE(parsed.images[0].png);

  // A 256-pixel side is written as 0 in the directory and read back as 256.
  const auto big = ParseExact(WriteIcoDib(Image(256, 200, 0xFF102030)));
  ASSERT_TRUE(big);
  EXPECT_EQ(big.images[0].width, 256);
  EXPECT_EQ(big.images[0].height, 200);
  EXPECT_TRUE(big.images[0].drawable);

  // A directory side is one byte with 0 standing for 256, so 257 cannot be written, and the writer
  // answers with no bytes.
  EXPECT_TRUE(WriteIcoDib(Image(257, 1, 0)).empty());
  TBgraImage broken = Image(4, 4, 0);
  // 63 bytes where 4 * 4 * 4 = 64 are needed: a pixel buffer that does not match the stated size
  // is refused, not padded.
  broken.pixels.pop_back();
  EXPECT_TRUE(WriteIcoDib(broken).empty());
  EXPECT_TRUE(WriteIcoDib(TBgraImage{}).empty());
}

TEST(IcoFile, FramesPngBytesAsTheOnlyImage) {
  const Bytes png = ReadImage(L"alpha-3x2.png");
  ASSERT_EQ(png.size(), 83u);
  const Bytes ico = WriteIcoPng(3, 2, png);
  ASSERT_EQ(ico.size(), 22u + 83u);
  const auto parsed = ParseExact(ico);
  ASSERT_TRUE(parsed) << parsed.description();
  ASSERT_EQ(parsed.images.size(), 1u);
  EXPECT_TRUE(parsed.images[0].png);
  EXPECT_EQ(parsed.images[0].width, 3);
  EXPECT_EQ(parsed.images[0].height, 2);
  EXPECT_EQ(parsed.images[0].offset, 22u);
  EXPECT_EQ(parsed.images[0].size, 83u);
  // The PNG follows the 6-byte header and the single 16-byte entry unchanged.
  EXPECT_TRUE(std::equal(png.begin(), png.end(), ico.begin() + 22));

  EXPECT_TRUE(WriteIcoPng(257, 2, png).empty());
  EXPECT_TRUE(WriteIcoPng(0, 2, png).empty());
  // Nine bytes, longer than the 8-byte PNG signature, so it is the content that gets them refused
  // and not the length.
  const Bytes notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
  EXPECT_TRUE(WriteIcoPng(3, 2, notPng).empty());
}

TEST(IcoFile, ScalesDownKeepingProportionsWithoutDarkEdges) {
  // 999 x 10: the left 500 columns opaque red, the rest transparent black.
  TBgraImage wide = Image(999, 10, 0x00000000);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 500; ++x) SetPixel(wide, x, y, 0xFFFF0000);
  // Colours are weighted by their alpha when source pixels are merged. A plain average would mix
  // the transparent black into the edge column and give a dark 0x21210000 in place of 0x21FF0000.
  const TBgraImage small = ScaleDownToFit(wide, 256);
  ASSERT_EQ(small.width, 256);
  ASSERT_EQ(small.height, 3);  // 10 * 256 / 999 = 2.56
  EXPECT_EQ(PixelAt(small, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(small, 127, 1), 0xFFFF0000u);
  // Column 128 covers source columns 499.5 to 503.4: an eighth of it is red.
  // Its colour stays pure red, only its alpha drops (0.5 / 3.9023 * 255).
  EXPECT_EQ(PixelAt(small, 128, 1), 0x21FF0000u);
  EXPECT_EQ(PixelAt(small, 200, 2), 0x00000000u);

  const TBgraImage tall = ScaleDownToFit(Image(30, 1000, 0x80102030), 256);
  EXPECT_EQ(tall.width, 8);  // 30 * 256 / 1000 = 7.68
  EXPECT_EQ(tall.height, 256);
  EXPECT_EQ(PixelAt(tall, 4, 100), 0x80102030u);  // a flat colour stays itself

  const TBgraImage thin = ScaleDownToFit(Image(3000, 1, 0xFF0000FF), 256);
  EXPECT_EQ(thin.width, 256);
  // 1 * 256 / 3000 rounds to 0, but a side never shrinks below one pixel here.
  EXPECT_EQ(thin.height, 1);

  const TBgraImage fits = Image(40, 256, 0xFF445566);
  // A picture that already fits is returned as it is; the width of 40 is not stretched, and a side
  // equal to the limit counts as fitting.
  EXPECT_EQ(ScaleDownToFit(fits, 256).pixels, fits.pixels);
  EXPECT_FALSE(ScaleDownToFit(TBgraImage{}, 256).Valid());
}

TEST(IcoFile, CentresOnATransparentSquare) {
  // The longer side becomes the side of the square, and the spare rows are split: (4 - 2) / 2 = 1
  // transparent row above and one below. The upright picture gets its spare columns left and right
  // in the same way.
  const TBgraImage square = CentreOnSquare(Image(4, 2, 0xFF0000FF));
  ASSERT_EQ(square.width, 4);
  ASSERT_EQ(square.height, 4);
  const std::uint32_t rows[4] = {0, 0xFF0000FF, 0xFF0000FF, 0};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(square, x, y), rows[y]) << x << "," << y;
  const TBgraImage upright = CentreOnSquare(Image(1, 3, 0xFFFFFFFF));
  ASSERT_EQ(upright.width, 3);
  EXPECT_EQ(PixelAt(upright, 0, 1), 0u);
  EXPECT_EQ(PixelAt(upright, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(upright, 2, 1), 0u);
}

TEST(IcoFile, MakesSmallIconsAsDibsAndLargeOnesAsPng) {
  const Bytes png = ReadImage(L"alpha-3x2.png");
  std::vector<TBgraImage> encoded;
  // Records what it is asked to encode and answers with the same 3 x 2 PNG whatever the picture.
  // The sides checked below are therefore those written in the directory, not those inside the
  // PNG.
  const TPngEncoder encoder = [&](const TBgraImage& img) -> std::optional<Bytes> {
    encoded.push_back(img);
    return png;
  };
  // The limit of 64 applies to the finished square: 65 x 10 becomes 65 x 65 and is stored as PNG.
  // Sides above 256 are scaled down first, so 300 x 150 ends as 256.
  const struct {
    int w, h;
    int side;
    bool png;
  } cases[] = {
      {3, 2, 3, false}, {64, 64, 64, false}, {65, 65, 65, true}, {65, 10, 65, true}, {300, 150, 256, true},
      {1000, 800, 256, true},
  };
  for (const auto& c : cases) {
    encoded.clear();
    const Bytes ico = MakeIcoFile(Image(c.w, c.h, 0xFF0000FF), encoder);
    const auto parsed = ParseExact(ico);
    ASSERT_TRUE(parsed) << c.w << "x" << c.h;
    EXPECT_EQ(parsed.images[0].width, c.side) << c.w << "x" << c.h;
    EXPECT_EQ(parsed.images[0].height, c.side) << c.w << "x" << c.h;
    EXPECT_EQ(parsed.images[0].png, c.png) << c.w << "x" << c.h;
    ASSERT_EQ(encoded.size(), c.png ? 1u : 0u);
    if (c.png) {
      EXPECT_EQ(encoded[0].width, c.side);
    }
  }

  // 300 x 150 becomes 256 x 128 in the middle rows of a 256 x 256 square.
  encoded.clear();
  MakeIcoFile(Image(300, 150, 0xFF0000FF), encoder);
  ASSERT_EQ(encoded.size(), 1u);
  // The picture starts at row (256 - 128) / 2 = 64 and ends at row 64 + 128 - 1 = 191, so the rows
  // on both sides of these two edges are checked.
  EXPECT_EQ(PixelAt(encoded[0], 100, 63), 0u);
  EXPECT_EQ(PixelAt(encoded[0], 100, 64), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(encoded[0], 100, 191), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(encoded[0], 100, 192), 0u);

  // Without a working encoder the large icon is still written, uncompressed.
  const Bytes dib = MakeIcoFile(Image(300, 150, 0xFF0000FF), [](const TBgraImage&) { return std::nullopt; });
  // Header and entry, the bitmap header, four bytes a pixel, and a mask of 256 bits = 32 bytes a
  // row: 270398 bytes in all.
  EXPECT_EQ(dib.size(), 22u + 40u + 256u * 256u * 4u + 32u * 256u);
  const auto parsed = ParseExact(dib);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed.images[0].png);
  EXPECT_TRUE(MakeIcoFile(TBgraImage{}, encoder).empty());
}

}  // namespace
}  // namespace dorvane
