// The shell services on real artefacts: shortcuts made by the shell's own link
// object, drops built as the shell builds them, PNG images made by ImageMagick
// read through WIC, and icons read back by the list's icon loader.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <propkey.h>
#include <propvarutil.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Imaging.h"
#include "platform/Shell_win.h"
#include "platform/Text.h"
#include "portable/TestUtil.h"
#include "ui/Icons_win.h"

namespace dorvane {
namespace {

std::wstring ImagePath(const std::wstring& name) {
  return FromUtf8(DV_TESTDATA) + L"\\images\\" + name;
}

std::uint32_t PixelAt(const TBgraImage& img, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4, 4);
  return v;  // 0xAARRGGBB
}

// A shortcut written straight through the shell's link object, as any other
// program would write one.
void MakeLinkWithTheShell(const std::wstring& link, const std::wstring& target, const std::wstring& args,
                          const std::wstring& folder) {
  ComScope com;
  ComPtr<IShellLinkW> sl;
  ASSERT_HRESULT_SUCCEEDED(
      ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, sl.put_void()));
  ASSERT_HRESULT_SUCCEEDED(sl->SetPath(target.c_str()));
  ASSERT_HRESULT_SUCCEEDED(sl->SetArguments(args.c_str()));
  ASSERT_HRESULT_SUCCEEDED(sl->SetWorkingDirectory(folder.c_str()));
  auto file = sl.as<IPersistFile>(IID_IPersistFile);
  ASSERT_TRUE(file);
  ASSERT_HRESULT_SUCCEEDED(file->Save(link.c_str(), TRUE));
}

// A folder and program whose names no ANSI code page holds together.
struct UnicodeTarget {
  test::TempDir dir;
  std::wstring folder = dir.File(L"Pr\u00fcfung \u0416");
  std::wstring program = folder + L"\\\u65e5\u672c.exe";
  UnicodeTarget() {
    std::filesystem::create_directories(folder);
    test::WriteAll(program, "MZ");
  }
};

TEST(Shortcuts, ALinkMadeByTheShellArrivesIntact) {
  UnicodeTarget t;
  const std::wstring link = t.dir.File(L"\u65e5\u672c.lnk");
  const std::wstring args = L"--name \"\u0416\u0443\u0440\u043d\u0430\u043b \u00e9t\u00e9\" /x";
  MakeLinkWithTheShell(link, t.program, args, t.folder);
  const auto shortcut = ReadShortcut(link);
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->target, t.program);
  EXPECT_EQ(shortcut->workingDir, t.folder);
  EXPECT_EQ(shortcut->arguments, args);
}

TEST(Shortcuts, WrittenShortcutsReadBack) {
  UnicodeTarget t;
  const std::wstring link = t.dir.File(L"Werkzeug.lnk");
  const std::wstring args = L"\"C:\\My Files\\a b.txt\" -v";
  const std::wstring folder = t.folder + L"\\";
  const auto written = WriteShortcut(link, t.program, args, folder, L"Dorvane.Launcher.Test");
  ASSERT_TRUE(written) << ToUtf8(written.reason.English());
  const auto shortcut = ReadShortcut(link);
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->target, t.program);
  EXPECT_EQ(shortcut->arguments, args);
  EXPECT_EQ(shortcut->workingDir, folder);
}

TEST(Shortcuts, WrittenShortcutsCarryTheirApplicationId) {
  UnicodeTarget t;
  const std::wstring link = t.dir.File(L"Werkzeug.lnk");
  const auto written = WriteShortcut(link, t.program, L"", t.folder, L"Dorvane.Launcher.Test");
  ASSERT_TRUE(written) << ToUtf8(written.reason.English());
  // The id is read back through the link's property store, as the taskbar does.
  ComScope com;
  ComPtr<IShellLinkW> sl;
  ASSERT_HRESULT_SUCCEEDED(
      ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, sl.put_void()));
  ASSERT_HRESULT_SUCCEEDED(sl.as<IPersistFile>(IID_IPersistFile)->Load(link.c_str(), STGM_READ));
  auto store = sl.as<IPropertyStore>(IID_IPropertyStore);
  ASSERT_TRUE(store);
  PROPVARIANT value;
  ::PropVariantInit(&value);
  const HRESULT read = store->GetValue(PKEY_AppUserModel_ID, &value);
  // Wine's link object accepts the value but neither keeps nor reads it.
  if (read == E_NOTIMPL) GTEST_SKIP() << "this system's shell links have no readable property store";
  ASSERT_HRESULT_SUCCEEDED(read);
  ASSERT_EQ(value.vt, VT_LPWSTR);
  EXPECT_STREQ(value.pwszVal, L"Dorvane.Launcher.Test");
  ::PropVariantClear(&value);
}

TEST(Shortcuts, NothingIsReadFromWhatIsNoShortcut) {
  test::TempDir dir;
  const std::wstring fake = dir.File(L"fake.lnk");
  test::WriteAll(fake, "this is no shell link");
  EXPECT_FALSE(ReadShortcut(fake));
  EXPECT_FALSE(ReadShortcut(dir.File(L"missing.lnk")));
  const auto failed = WriteShortcut(dir.File(L"no such folder\\x.lnk"), L"C:\\x.exe", L"", L"", L"");
  EXPECT_FALSE(failed);
  EXPECT_FALSE(failed.reason.empty());
}

// The failed step reaches the user in the user's language; the system's own
// message comes as the system gives it, never looked up in a catalogue.
TEST(Shortcuts, AFailedStepIsAMessageIdAndTheSystemsMessageStaysAsGiven) {
  test::TempDir dir;
  const auto failed = WriteShortcut(dir.File(L"no such folder\\x.lnk"), L"C:\\x.exe", L"", L"", L"");
  ASSERT_FALSE(failed);
  ASSERT_EQ(failed.reason.args.size(), 2u) << ToUtf8(failed.reason.English());
  EXPECT_EQ(failed.reason.text, L"%s failed: %s");
  EXPECT_EQ(failed.reason.args[0], TReason(L"Saving the shortcut"));
  const TReason& system = failed.reason.args[1];
  EXPECT_TRUE(system.verbatim);
  // Wine and Windows both name the error code; the text before it is theirs.
  EXPECT_NE(system.text.find(L"0x8007"), std::wstring::npos) << ToUtf8(system.text);

  std::vector<std::wstring> asked;
  const std::wstring shown = failed.reason.Format([&](const std::wstring& id) {
    asked.push_back(id);
    if (id == L"%s failed: %s") return std::wstring(L"%s ist fehlgeschlagen: %s");
    if (id == L"Saving the shortcut") return std::wstring(L"Das Speichern der Verkn\u00fcpfung");
    return id;
  });
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"%s failed: %s", L"Saving the shortcut"}));
  EXPECT_EQ(shown, L"Das Speichern der Verkn\u00fcpfung ist fehlgeschlagen: " + system.text);
}

TEST(ShellInfo, TellsLinksByAttributeOrExtensionNotByTypeName) {
  UnicodeTarget t;
  const std::wstring link = t.dir.File(L"Editor.lnk");
  MakeLinkWithTheShell(link, t.program, L"", t.folder);
  const auto linkInfo = ShellFileInfo(link);
  ASSERT_TRUE(linkInfo);
  EXPECT_TRUE(linkInfo->isLink);
  EXPECT_FALSE(linkInfo->displayName.empty());
  const auto programInfo = ShellFileInfo(t.program);
  ASSERT_TRUE(programInfo);
  EXPECT_FALSE(programInfo->isLink);
  EXPECT_EQ(programInfo->displayName.find(L"\u65e5\u672c"), 0u);
  EXPECT_FALSE(ShellFileInfo(t.dir.File(L"missing.exe")));

  EXPECT_TRUE(ShellIconOf(link, true));
  EXPECT_TRUE(ShellIconOf(t.program, false));
  EXPECT_FALSE(ShellIconOf(t.dir.File(L"missing.exe"), false));
}

TEST(ShellInfo, DesktopFolderIsAFolder) {
  const std::wstring desktop = DesktopFolder();
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(desktop.back(), L'\\');
  EXPECT_NE(::GetFileAttributesW(desktop.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A drop as the shell hands it over: DROPFILES, then the wide names, each
// ended by a NUL, the list by a second one.
HDROP MakeDrop(const std::vector<std::wstring>& files) {
  std::size_t chars = 1;
  for (const auto& f : files) chars += f.size() + 1;
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(drop + 1);
  for (const auto& f : files) {
    std::memcpy(names, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
    names += f.size() + 1;
  }
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST(Drops, TheFirstFileArrivesWholeAtAnyLength) {
  std::wstring longPath = L"C:\\";
  for (int i = 0; i < 12; ++i) longPath += L"Ordner mit langem Namen \u00e4\u00f6\u00fc " + std::to_wstring(i) + L"\\";
  longPath += L"Programm.exe";
  ASSERT_GT(longPath.size(), 300u);
  EXPECT_EQ(TakeFirstDroppedFile(MakeDrop({longPath, L"C:\\second.txt"})), longPath);
  EXPECT_EQ(TakeFirstDroppedFile(MakeDrop({L"C:\\\u65e5\u672c.lnk"})), L"C:\\\u65e5\u672c.lnk");
  EXPECT_EQ(TakeFirstDroppedFile(MakeDrop({})), L"");
  EXPECT_EQ(TakeFirstDroppedFile(nullptr), L"");
}

// The pixels ImageMagick lists for alpha-3x2.png (0xAARRGGBB).
constexpr std::uint32_t kAlphaPixels[2][3] = {{0xFFFF0000, 0x7F0000FF, 0x00000000},
                                              {0xFF00FF00, 0x00000000, 0x40FFFFFF}};

TEST(Images, PngWithTransparencyDecodesThroughWic) {
  const auto image = DecodeImageFile(ImagePath(L"alpha-3x2.png"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 3);
  ASSERT_EQ(image->height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*image, x, y), kAlphaPixels[y][x]) << x << "," << y;

  // Encoded and decoded again, every pixel and its alpha survive.
  const auto png = EncodePng(*image);
  ASSERT_TRUE(png);
  test::TempDir dir;
  test::WriteAll(dir.File(L"again.png"), std::string(png->begin(), png->end()));
  const auto again = DecodeImageFile(dir.File(L"again.png"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels, image->pixels);

  EXPECT_FALSE(DecodeImageFile(ImagePath(L"missing.png")));
  test::WriteAll(dir.File(L"broken.png"), "\x89PNG\r\n\x1a\n broken");
  EXPECT_FALSE(DecodeImageFile(dir.File(L"broken.png")));
}

TEST(Images, IconsFromImagesReadBackThroughTheListLoader) {
  // Small: a DIB icon, made square (3 x 3, the picture in the upper two rows).
  const auto smallIco = IcoFromImageFile(ImagePath(L"alpha-3x2.png"));
  const auto small = ParseIco(smallIco);
  ASSERT_TRUE(small);
  EXPECT_FALSE(small.images[0].png);
  UniqueIcon smallIcon = LoadIcoBytes(smallIco, 3);
  ASSERT_TRUE(smallIcon);
  const auto smallPixels = IconPixels(smallIcon.get());
  ASSERT_TRUE(smallPixels);
  ASSERT_EQ(smallPixels->width, 3);
  EXPECT_EQ(PixelAt(*smallPixels, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*smallPixels, 0, 1), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(*smallPixels, 1, 0) >> 24, 0x7Fu);
  EXPECT_EQ(PixelAt(*smallPixels, 2, 0) >> 24, 0u);

  // Large: 300 x 150 becomes a PNG-compressed 256 x 256 image.
  const auto bigIco = IcoFromImageFile(ImagePath(L"wide-300x150.png"));
  const auto big = ParseIco(bigIco);
  ASSERT_TRUE(big);
  EXPECT_TRUE(big.images[0].png);
  EXPECT_EQ(big.images[0].width, 256);
  EXPECT_LT(bigIco.size(), 20000u);  // a DIB of that size would take 270 KB
  UniqueIcon bigIcon = LoadIcoBytes(bigIco, 256);
  ASSERT_TRUE(bigIcon);
  const auto bigPixels = IconPixels(bigIcon.get());
  ASSERT_TRUE(bigPixels);
  ASSERT_EQ(bigPixels->width, 256);
  EXPECT_EQ(PixelAt(*bigPixels, 10, 10), 0u);             // above the picture
  EXPECT_EQ(PixelAt(*bigPixels, 10, 128), 0xFFFF0000u);   // its red half
  EXPECT_EQ(PixelAt(*bigPixels, 200, 128) >> 24, 0u);     // its transparent half
}

TEST(Images, IconsWithoutAlphaTakeItFromTheirMask) {
  // A 24-bit blue icon whose mask leaves the left half transparent.
  constexpr int size = 16;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  UniqueGdiObject colour(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(colour);
  auto* px = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < size * size; ++i) px[i * 3] = 0xFF;  // blue, rows are 48 bytes: no padding
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(size) * 2, 0);  // 16 rows of one WORD
  for (int y = 0; y < size; ++y) maskBits[static_cast<std::size_t>(y) * 2] = 0xFF;  // left 8 pixels
  UniqueGdiObject mask(::CreateBitmap(size, size, 1, 1, maskBits.data()));
  ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
  UniqueIcon icon(::CreateIconIndirect(&info));
  ASSERT_TRUE(icon);
  const auto pixels = IconPixels(icon.get());
  ASSERT_TRUE(pixels);
  EXPECT_EQ(PixelAt(*pixels, 2, 5), 0x00000000u);
  EXPECT_EQ(PixelAt(*pixels, 12, 5), 0xFF0000FFu);
  const auto ico = IcoFromIcon(icon.get());
  const auto parsed = ParseIco(ico);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.images[0].width, 16);
  EXPECT_FALSE(IconPixels(nullptr));
}

}  // namespace
}  // namespace dorvane
