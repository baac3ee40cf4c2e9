// The launcher's own icon, without a window: the icon file of several sizes
// (read back by our reader and by ImageMagick where it is installed), its
// name beside the launcher file, and storing the icon in the launcher file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "config/uXMLConfig.h"
#include "model/CommandsLogic.h"
#include "model/LauncherModel.h"
#include "platform/AtomicFile.h"
#include "platform/IcoFile.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"

namespace dorvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A square of one opaque colour with a transparent corner pixel.
TBgraImage Square(int side, std::uint8_t blue) {
  TBgraImage image;
  image.width = image.height = side;
  image.pixels.assign(static_cast<std::size_t>(side) * side * 4, 0);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = blue;
    image.pixels[i + 1] = 0x40;
    image.pixels[i + 2] = 0x80;
    image.pixels[i + 3] = 0xFF;
  }
  image.pixels[3] = 0;
  return image;
}

// What ImageMagick's identify says of each image of a file: "W H channels
// depth" per line; nothing when identify cannot be run here (under Wine the
// Linux tool is out of reach, and a machine may lack it).
std::optional<std::vector<std::string>> Identify(const std::wstring& file) {
#ifdef _WIN32
  (void)file;
  return std::nullopt;
#else
  if (std::system("command -v identify >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string command = "identify -format '%w %h %[channels] %z\\n' '" + ToUtf8(file) + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (::pclose(pipe) != 0) return std::vector<std::string>{"identify failed: " + out};
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
#endif
}

TEST(LauncherIconFile, HoldsEverySizeAs32BitImagesThatOurReaderAndImageMagickRead) {
  std::vector<TBgraImage> images;
  for (const int side : {16, 24, 32, 48, 256}) images.push_back(Square(side, static_cast<std::uint8_t>(side - 1)));
  // The system's encoder is not here natively: every image is a DIB then.
  const Bytes ico = WriteIcoImages(images, nullptr);
  const TIcoParseResult parsed = ParseIco(ico);
  ASSERT_TRUE(parsed) << parsed.description();
  ASSERT_EQ(parsed.images.size(), 5u);
  const int sides[] = {16, 24, 32, 48, 256};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(parsed.images[i].width, sides[i]);
    EXPECT_EQ(parsed.images[i].height, sides[i]);
    EXPECT_EQ(parsed.images[i].bitCount, 32);
    EXPECT_TRUE(parsed.images[i].drawable) << sides[i];
    EXPECT_FALSE(parsed.images[i].png) << sides[i];
  }
  // Each image's first colour row (bottom-up: the image's last row) is its own.
  const std::size_t firstPixel = parsed.images[3].offset + 40;
  EXPECT_EQ(ico[firstPixel], 47);

  TempDir dir;
  const std::wstring file = dir.File(L"Work.ico");
  WriteAll(file, std::string(ico.begin(), ico.end()));
  const auto identified = Identify(file);
  if (!identified) GTEST_SKIP() << "ImageMagick's identify is not available here";
  const std::vector<std::string> expected = {"16 16 srgba 8", "24 24 srgba 8", "32 32 srgba 8", "48 48 srgba 8",
                                             "256 256 srgba 8"};
  EXPECT_EQ(*identified, expected);
}

TEST(LauncherIconFile, ImagesAboveTheDibLimitGoThroughThePngEncoder) {
  // A stand-in encoder: a PNG signature and a marker byte of the side.
  const TPngEncoder encoder = [](const TBgraImage& image) -> std::optional<Bytes> {
    return Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, static_cast<std::uint8_t>(image.width & 0xFF)};
  };
  const std::vector<TBgraImage> images = {Square(64, 1), Square(65, 2), Square(256, 3)};
  const TIcoParseResult parsed = ParseIco(WriteIcoImages(images, encoder));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed.images.size(), 3u);
  EXPECT_FALSE(parsed.images[0].png);
  EXPECT_TRUE(parsed.images[1].png);
  EXPECT_TRUE(parsed.images[2].png);
  EXPECT_EQ(parsed.images[2].size, 9u);
  // Nothing to write, or an image no icon can hold: no file rather than a broken one.
  EXPECT_TRUE(WriteIcoImages({}, encoder).empty());
  const std::vector<TBgraImage> tooLarge = {Square(16, 1), Square(257, 2)};
  EXPECT_TRUE(WriteIcoImages(tooLarge, encoder).empty());
  TBgraImage broken = Square(16, 1);
  broken.pixels.pop_back();
  const std::vector<TBgraImage> invalid = {broken};
  EXPECT_TRUE(WriteIcoImages(invalid, encoder).empty());
}

// Digests and tags as `sha256sum` prints them for the same bytes (its first
// eight digits are the tag): lengths around the padding's block edges, and
// bytes of every value.
TEST(ContentTag, IsTheStartOfTheSha256ThatSha256sumPrints) {
  auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
  Bytes everyByte;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
  struct Case {
    const char* what;
    Bytes bytes;
    const wchar_t* digest;
  };
  const Case cases[] = {
      {"nothing", {}, L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", text("abc"), L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks of text", text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"55 bytes: length fits the block", Bytes(55, 'a'),
       L"9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 bytes: length needs a block more", Bytes(56, 'a'),
       L"b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"one whole block", Bytes(64, 'a'), L"ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {"every byte three times", everyByte, L"f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363"},
      {"an icon's first bytes", {0, 0, 1, 0}, L"6b1e73a0094b7b812d3b9e22cffb4f8239319847522c4fa103753b6950020f93"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(c.bytes), c.digest) << c.what;
    EXPECT_EQ(ContentTag(c.bytes), std::wstring(c.digest).substr(0, 8)) << c.what;
  }
}

TEST(LauncherIconFile, LiesBesideTheLauncherFileNamedAfterTheIcon) {
  const Bytes abc = {'a', 'b', 'c'};  // tag ba7816bf
  const Bytes icon = {0, 0, 1, 0};    // tag 6b1e73a0
  struct Case {
    const wchar_t* config;
    Bytes icon;
    PathStyle style;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"D:\\My Launchers\\Work.dvx", abc, PathStyle::Windows, L"D:\\My Launchers\\Work.ba7816bf.ico"},
      {L"D:\\My Launchers\\Work.dvx", icon, PathStyle::Windows, L"D:\\My Launchers\\Work.6b1e73a0.ico"},
      {L"E:\\a.b\\Play.old.dvx", abc, PathStyle::Windows, L"E:\\a.b\\Play.old.ba7816bf.ico"},
      {L"E:\\Play", abc, PathStyle::Windows, L"E:\\Play.ba7816bf.ico"},
      {L"\\\\server\\share\\Team.dvx", icon, PathStyle::Windows, L"\\\\server\\share\\Team.6b1e73a0.ico"},
      {L"/home/ann/.local/share/dorvane/Work.dvx", abc, PathStyle::Posix,
       L"/home/ann/.local/share/dorvane/Work.ba7816bf.ico"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LauncherIconFileFor(c.config, c.icon, c.style), c.expected) << ToUtf8(c.config);
}

TEST(LauncherIconFile, ANameAfterItsContentIsTheStemATagOfEightDigitsAndTheExtension) {
  struct Case {
    const wchar_t* name;
    PathStyle style;
    bool expected;
  };
  const Case cases[] = {
      {L"Work.ba7816bf.ico", PathStyle::Windows, true},
      {L"work.BA7816BF.ICO", PathStyle::Windows, true},  // Windows finds it whatever the case
      {L"work.ba7816bf.ico", PathStyle::Posix, false},
      {L"Work.ba7816bf.ico", PathStyle::Posix, true},
      {L"Work.ico", PathStyle::Windows, false},          // the plain name of earlier versions
      {L"Work.ba7816b.ico", PathStyle::Windows, false},  // seven digits
      {L"Work.ba7816bf0.ico", PathStyle::Windows, false},
      {L"Work.ba7816bg.ico", PathStyle::Windows, false},  // no hexadecimal digit
      {L"Work.ba7816bf.png", PathStyle::Windows, false},
      {L"Work.old.ba7816bf.ico", PathStyle::Windows, false},  // another launcher's, "Work.old.dvx"
      {L"Workba7816bf.ico", PathStyle::Windows, false},
      {L"Other.ba7816bf.ico", PathStyle::Windows, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsContentNamed(c.name, L"Work", L".ico", c.style), c.expected) << ToUtf8(c.name);
}

// What "Change launcher icon..." removes beside the launcher: earlier icons of
// its own that no shortcut shows any more, and nothing else.
TEST(LauncherIconFile, EarlierIconsNoShortcutUsesAreRemovedAndNothingElse) {
  const std::wstring config = L"D:\\L\\Work.dvx", fresh = L"D:\\L\\Work.00000003.ico";
  const std::vector<std::wstring> names = {
      L"Work.dvx",          L"Work.00000001.ico", L"work.00000002.ICO", L"Work.00000003.ico",
      L"Work.ico",          L"Work.old.dvx",      L"Work.old.ico",      L"Work.old.0000000a.ico",
      L"Other.00000001.ico", L"Work.0000001.ico",  L"icon.png",          L"Work.00000004.png"};
  struct Case {
    const char* what;
    std::vector<std::wstring> wasOurs, inUse;
    std::vector<std::wstring> removed;
  };
  const Case cases[] = {
      {"nothing in use", {}, {}, {L"D:\\L\\Work.00000001.ico", L"D:\\L\\work.00000002.ICO"}},
      {"a file a shortcut still shows stays",
       {L"D:\\L\\Work.00000001.ico"},
       {L"D:\\L\\Work.00000001.ico"},
       {L"D:\\L\\work.00000002.ICO"}},
      {"the plain name goes when a shortcut of ours showed it",
       {L"D:\\L\\Work.ico"},
       {},
       {L"D:\\L\\Work.00000001.ico", L"D:\\L\\work.00000002.ICO", L"D:\\L\\Work.ico"}},
      {"and stays while another shortcut shows it",
       {L"D:\\L\\Work.ico"},
       {L"D:\\L\\Work.ico"},
       {L"D:\\L\\Work.00000001.ico", L"D:\\L\\work.00000002.ICO"}},
  };
  for (const Case& c : cases) {
    auto among = [](const std::vector<std::wstring>& paths) {
      return [paths](const std::wstring& p) { return std::find(paths.begin(), paths.end(), p) != paths.end(); };
    };
    const TIconFolderUse use{names, among(c.wasOurs), among(c.inUse)};
    EXPECT_EQ(EarlierLauncherIconFiles(config, fresh, use, PathStyle::Windows), c.removed) << c.what;
  }
  // Natively names differ by case: "work.00000002.ICO" is another launcher's.
  const TIconFolderUse posix{{L"Work.00000001.ico", L"work.00000002.ICO", L"Work.ico"}, nullptr, nullptr};
  EXPECT_EQ(EarlierLauncherIconFiles(L"/l/Work.dvx", L"/l/Work.00000003.ico", posix, PathStyle::Posix),
            std::vector<std::wstring>{L"/l/Work.00000001.ico"});
}

// The icon as the launcher file holds it, read with pugixml, not the store.
std::string StoredIconHex(const std::wstring& path) {
  pugi::xml_document doc;
  const std::string bytes = ReadAll(path);
  if (!doc.load_buffer(bytes.data(), bytes.size())) return "<unreadable>";
  const pugi::xml_node icon = doc.child("Configuration").child("Options").child("Icon");
  if (!icon) return "";
  return std::string(icon.attribute("type").value()) + ":" + icon.text().get();
}

class LauncherIconStore : public ::testing::Test {
 protected:
  void Open(const std::string& bytes) {
    WriteAll(path_, bytes);
    model_.Open(path_, TXMLConfig::kTextsReadTogether);
  }
  TempDir dir_;
  std::wstring path_ = dir_.File(L"Work.dvx");
  TLauncherModel model_;
  const std::string twoEntries_ =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Configuration>\r\n"
      "<Launchers type=\"section\"><E1 type=\"section\"><CommandLine type=\"text\">a.exe</CommandLine></E1>"
      "</Launchers>\r\n</Configuration>\r\n";
};

TEST_F(LauncherIconStore, IsOneBinaryValueUnderOptionsReadBackAsStored) {
  Open(twoEntries_);
  EXPECT_TRUE(model_.LauncherIcon().empty());
  const Bytes icon = WriteIcoDib(Square(32, 9));
  ASSERT_TRUE(model_.StoreLauncherIcon(icon).done());
  EXPECT_EQ(StoredIconHex(path_), "binary:" + Hex(icon));
  EXPECT_EQ(model_.LauncherIcon(), icon);
  // The entries stay as they were.
  EXPECT_NE(ReadAll(path_).find("<CommandLine type=\"text\">a.exe</CommandLine>"), std::string::npos);
  // A second launcher read from the file sees it too.
  TLauncherModel again;
  again.Open(path_, TXMLConfig::kTextsReadTogether);
  EXPECT_EQ(again.LauncherIcon(), icon);
  // Another icon replaces it.
  const Bytes other = WriteIcoDib(Square(16, 200));
  ASSERT_TRUE(model_.StoreLauncherIcon(other).done());
  EXPECT_EQ(StoredIconHex(path_), "binary:" + Hex(other));
}

TEST_F(LauncherIconStore, BytesThatAreNoOneImageIconAreRefusedAndNothingIsWritten) {
  Open(twoEntries_);
  const Bytes dib = WriteIcoDib(Square(16, 1));
  Bytes twoImages = WriteIcoImages(std::vector<TBgraImage>{Square(16, 1), Square(32, 2)}, nullptr);
  Bytes lowDepth = dib;
  lowDepth[12] = 8;  // the directory says 8 bits per pixel
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"no icon", {'P', 'K', 3, 4, 0, 0, 0, 0}},
      {"two images", twoImages},
      {"8-bit", lowDepth},
      {"cut short", Bytes(dib.begin(), dib.begin() + 30)},
  };
  for (const Case& c : cases) {
    const TOutcome outcome = model_.StoreLauncherIcon(c.bytes);
    EXPECT_TRUE(outcome.refused()) << c.what;
    EXPECT_FALSE(outcome.reason.empty()) << c.what;
    EXPECT_EQ(ReadAll(path_), twoEntries_) << c.what;
  }
}

TEST_F(LauncherIconStore, AFailedSaveIsReportedAndLeavesFileAndMemoryAsTheyWere) {
  Open(twoEntries_);
  SetWriteFaultForTesting(WriteFault::Replace);
  const TOutcome outcome = model_.StoreLauncherIcon(WriteIcoDib(Square(16, 1)));
  SetWriteFaultForTesting(WriteFault::None);
  EXPECT_TRUE(outcome.failed());
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(ReadAll(path_), twoEntries_);
  EXPECT_TRUE(model_.LauncherIcon().empty());
}

}  // namespace
}  // namespace dorvane::test
