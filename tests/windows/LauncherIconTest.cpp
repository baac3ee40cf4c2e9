// The launcher's own icon and jump list, as the user meets them: the context
// menu's command, the prompt it shares with the editor's icon box, the icon
// stored in the launcher file and written beside it in every size, the
// desktop shortcut that takes it (read back through the real link object),
// the window's icons, and the jump list rebuilt when the rows change.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <propkey.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "i18n/Messages.h"
#include "platform/FileSystem.h"
#include "platform/Handles_win.h"
#include "platform/IcoFile.h"
#include "platform/JumpList.h"
#include "portable/RecordingJumpList.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "ui/Services_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "ui/Desktop_win.h"
#include "windows/WindowTestUtil.h"

namespace dorvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::wstring ImagePath(const std::wstring& name) { return FromUtf8(DV_TESTDATA) + L"\\images\\" + name; }

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The launcher's icon as the file holds it, read with pugixml: its type and bytes.
struct StoredIcon {
  std::string type;
  Bytes bytes;
};
StoredIcon FileLauncherIcon(const std::wstring& path) {
  pugi::xml_document doc;
  const std::string text = ReadAll(path);
  if (!doc.load_buffer(text.data(), text.size())) return {"<unreadable>", {}};
  const pugi::xml_node icon = doc.child("Configuration").child("Options").child("Icon");
  return {icon.attribute("type").value(), FromHex(icon.text().get())};
}

Bytes FileBytes(const std::wstring& path) {
  const std::optional<std::string> s = ReadFileBytes(path);
  return s ? Bytes(s->begin(), s->end()) : Bytes{};
}

std::vector<int> Sides(const TIcoParseResult& ico) {
  std::vector<int> sides;
  for (const TIcoEntry& e : ico.images) sides.push_back(e.width == e.height && e.bitCount == 32 && e.drawable ? e.width : -e.width);
  return sides;
}

// The icon location a shortcut file holds, through the shell's own link object.
std::wstring IconLocationOf(const std::wstring& link, int* index) {
  ComScope com;
  ComPtr<IShellLinkW> object;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, object.put_void())))
    return L"<no link object>";
  auto file = object.as<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(link.c_str(), STGM_READ))) return L"<unreadable>";
  wchar_t location[MAX_PATH * 2] = {};
  if (FAILED(object->GetIconLocation(location, static_cast<int>(std::size(location)), index))) return L"<failed>";
  return location;
}

// A one-image 32-bit icon of one colour, as a launcher file may hold it.
Bytes SolidIcon(int side) {
  TBgraImage image;
  image.width = image.height = side;
  image.pixels.assign(static_cast<std::size_t>(side) * side * 4, 0xC0);
  return WriteIcoDib(image);
}

std::string WithLauncherIcon(const std::vector<EntrySpec>& entries, const Bytes& icon) {
  std::string xml = ConfigXml(entries);
  xml.insert(xml.find("</Configuration>"),
             "<Options type=\"section\"><Icon type=\"binary\">" + Hex(icon) + "</Icon></Options>\r\n");
  return xml;
}

HICON WindowIcon(HWND window, WPARAM which) {
  return reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, which, 0));
}

TEST(LauncherIconMenu, ChangeLauncherIconSitsUnderMakeNewLauncherInListModeOnly) {
  WindowFixture w;
  ASSERT_TRUE(w.Open({Entry("E1", "A")}));
  const std::vector<MenuItemSeen> items = OpenContextMenu(w.Form());
  std::size_t at = items.size();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].name == L"pmMakenewlauncher") at = i;
  ASSERT_LT(at + 1, items.size());
  EXPECT_EQ(items[at + 1].name, L"pmChangelaunchericon");
  EXPECT_EQ(items[at + 1].text, L"Change launcher icon...");
  EXPECT_TRUE(w.Form().actLauncherIcon.Enabled());
  BeginEdit(w.Form(), L"E1", emEdit);
  EXPECT_FALSE(w.Form().actLauncherIcon.Enabled());
  // An empty launcher can have an icon too.
  WindowFixture empty;
  ASSERT_TRUE(empty.Open({}));
  EXPECT_TRUE(empty.Form().actLauncherIcon.Enabled());
}

class LauncherIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(desktop_);
    w.shell.desktop = desktop_;
    ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe")}));
  }
  void Choose(const std::wstring& file) {
    w.prompts.openAnswers.push_back(file);
    ASSERT_TRUE(w.Form().actLauncherIcon.Execute());
    Pump();
  }
  // The launcher's icon file: the one the shortcuts were last asked to take.
  std::wstring IconFile() const {
    return w.shell.shortcutIcons.empty() ? L"<none asked>" : w.shell.shortcutIcons.back().icon;
  }
  // The launcher's icon files beside it, by name.
  std::vector<std::wstring> IconFilesBeside() const {
    std::vector<std::wstring> names;
    for (const DirEntry& e : ListDirectory(FolderPart(w.Path())))
      if (EqualsAsciiNoCase(ExtensionPart(e.name), L".ico")) names.push_back(e.name);
    return names;
  }

  TempDir dir_;
  std::wstring desktop_ = dir_.File(L"Desk top");
  WindowFixture w;
};

TEST_F(LauncherIcon, APngIsStoredAsOneImageWrittenInEverySizeAndGivenToTheShortcut) {
  Choose(ImagePath(L"wide-300x150.png"));
  EXPECT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages.empty() ? L"" : w.prompts.messages[0].text);
  // The editor's icon prompt, opened on the launcher's folder.
  ASSERT_EQ(w.prompts.openPrompts.size(), 1u);
  EXPECT_EQ(w.prompts.openPrompts[0].title, L"Select Icon");
  EXPECT_EQ(w.prompts.openPrompts[0].filter, msg::IconFilesFilter);
  EXPECT_EQ(w.prompts.openPrompts[0].defaultExtension, L".ico");
  EXPECT_EQ(w.prompts.openPrompts[0].initialFolder, FolderPart(w.Path()));

  const StoredIcon stored = FileLauncherIcon(w.Path());
  EXPECT_EQ(stored.type, "binary");
  const TIcoParseResult one = ParseIco(stored.bytes);
  ASSERT_TRUE(one) << one.description();
  EXPECT_EQ(Sides(one), std::vector<int>{256});  // 300 wide: scaled to 256, made square
  // The entries are untouched.
  EXPECT_EQ(w.FileCaptions(), std::vector<std::string>{"A"});

  const Bytes file = FileBytes(IconFile());
  const TIcoParseResult sizes = ParseIco(file);
  ASSERT_TRUE(sizes) << sizes.description();
  EXPECT_EQ(Sides(sizes), (std::vector<int>{16, 24, 32, 48, 256}));
  // Kept for ImageMagick's look at it after this test program ends.
  WriteAll(FromUtf8(DV_TESTDATA) + L"\\launcher-icon.ico", std::string(file.begin(), file.end()));

  // Beside the launcher, named after the icon: the launcher's name, eight
  // hexadecimal digits, ".ico"; the only icon file there.
  ASSERT_EQ(w.shell.shortcutIcons.size(), 1u);
  EXPECT_EQ(w.shell.shortcutIcons[0].config, w.Path());
  EXPECT_EQ(FolderOf(IconFile()), FolderOf(w.Path()));
  EXPECT_TRUE(std::regex_match(FileNameOf(IconFile()), std::wregex(L"launcher\\.[0-9a-f]{8}\\.ico")))
      << ToUtf8(IconFile());
  EXPECT_EQ(IconFilesBeside(), std::vector<std::wstring>{FileNameOf(IconFile())});
  EXPECT_NE(WindowIcon(w.Form().Handle(), ICON_BIG), nullptr);
  EXPECT_NE(WindowIcon(w.Form().Handle(), ICON_SMALL), nullptr);
}

TEST_F(LauncherIcon, AnIcoFileOfSeveralImagesIsStoredAsItsLargest) {
  Choose(ImagePath(L"sizes-16-32-48.ico"));
  EXPECT_TRUE(w.prompts.messages.empty());
  const TIcoParseResult one = ParseIco(FileLauncherIcon(w.Path()).bytes);
  ASSERT_TRUE(one);
  EXPECT_EQ(Sides(one), std::vector<int>{48});
  EXPECT_EQ(Sides(ParseIco(FileBytes(IconFile()))), (std::vector<int>{16, 24, 32, 48, 256}));
}

TEST_F(LauncherIcon, AnImageThatCannotBeReadChangesNothingAndSaysWhy) {
  const std::wstring bad = dir_.File(L"broken.png");
  WriteAll(bad, "this is no image");
  const std::string before = ReadAll(w.Path());
  Choose(bad);
  ASSERT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(w.prompts.messages[0].type, TMsgDlgType::Error);
  // What failed, then why; the presenter's tests hold the words.
  EXPECT_EQ(w.prompts.messages[0].text.rfind(L"The launcher icon was not changed.\n", 0), 0u)
      << ToUtf8(w.prompts.messages[0].text);
  EXPECT_EQ(ReadAll(w.Path()), before);
  EXPECT_TRUE(IconFilesBeside().empty());
  EXPECT_TRUE(w.shell.shortcutIcons.empty());
  EXPECT_EQ(WindowIcon(w.Form().Handle(), ICON_BIG), nullptr);
  // Cancelling the prompt does nothing at all.
  ASSERT_TRUE(w.Form().actLauncherIcon.Execute());
  EXPECT_EQ(w.prompts.messages.size(), 1u);
  EXPECT_EQ(ReadAll(w.Path()), before);
}

TEST_F(LauncherIcon, TheRealDesktopShortcutTakesTheIconFileAndOthersAreLeftAlone) {
  w.shell.writer = [](const TShortcutRequest& r) { return TShellServices().CreateShortcut(r); };
  w.shell.realShortcutIcons = true;
  // The shortcut as "Make new launcher" makes it, renamed by the user, and a
  // copy moved to another folder; beside it another launcher's shortcut.
  ASSERT_TRUE(TWindowsDesktop(w.shell).MakeLauncherShortcuts(w.Path(), {}).ok());
  const std::wstring made = desktop_ + L"\\launcher.lnk";
  ASSERT_TRUE(FileExists(made));
  const std::wstring renamed = desktop_ + L"\\My tools.lnk";
  std::filesystem::rename(made, renamed);
  const std::wstring elsewhere = dir_.File(L"moved.lnk");
  std::filesystem::copy_file(renamed, elsewhere);
  const std::wstring other = desktop_ + L"\\Other.lnk";
  ASSERT_TRUE(WriteShortcut(other, ExecutablePath(), L"\"" + dir_.File(L"other.dvx") + L"\"", dir_.File(L""), L""));

  Choose(ImagePath(L"wide-300x150.png"));
  EXPECT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages.empty() ? L"" : w.prompts.messages[0].text);
  int index = -1;
  EXPECT_EQ(IconLocationOf(renamed, &index), IconFile());
  EXPECT_EQ(index, 0);
  EXPECT_EQ(IconLocationOf(elsewhere, &index), L"");
  EXPECT_EQ(IconLocationOf(other, &index), L"");
  // The rest of the shortcut is as it was made.
  const std::optional<TShortcut> link = ReadShortcut(renamed);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->arguments, L"\"" + w.Path() + L"\"");
}

// The application id as the taskbar reads it from a shortcut, through its
// property store; nothing where the system's link object keeps none (Wine's).
std::optional<std::wstring> ReadAppId(const std::wstring& link) {
  ComScope com;
  ComPtr<IShellLinkW> object;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, object.put_void())))
    return std::nullopt;
  auto file = object.as<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(link.c_str(), STGM_READ))) return std::nullopt;
  auto store = object.as<IPropertyStore>(IID_IPropertyStore);
  if (!store) return std::nullopt;
  PROPVARIANT value;
  ::PropVariantInit(&value);
  std::optional<std::wstring> id;
  if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &value)) && value.vt == VT_LPWSTR) id = value.pwszVal;
  ::PropVariantClear(&value);
  return id;
}

void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The property store block of a link file carrying id as its application id
// (PKEY_AppUserModel_ID: {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5), laid out
// as Microsoft documents serialized property storage.
std::string AppIdBlock(const std::wstring& id) {
  std::string value;
  Put32(value, 5);         // the property's id
  value.push_back('\0');   // reserved
  value.append("\x1F\x00\x00\x00", 4);  // VT_LPWSTR and padding
  Put32(value, static_cast<std::uint32_t>(id.size() + 1));
  for (const wchar_t c : id + L'\0') {
    value.push_back(static_cast<char>(c & 0xFF));
    value.push_back(static_cast<char>(c >> 8));
  }
  while (value.size() % 4) value.push_back('\0');
  std::string storage;
  Put32(storage, 0x53505331);
  const unsigned char format[16] = {0x55, 0x28, 0x4C, 0x9F, 0x79, 0x9F, 0x39, 0x4B,
                                    0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3};
  storage.append(reinterpret_cast<const char*>(format), 16);
  Put32(storage, static_cast<std::uint32_t>(value.size() + 4));
  storage += value;
  Put32(storage, 0);  // no more values
  std::string block;
  Put32(block, static_cast<std::uint32_t>(8 + 4 + storage.size() + 4));
  Put32(block, 0xA0000009);
  Put32(block, static_cast<std::uint32_t>(4 + storage.size()));
  block += storage;
  Put32(block, 0);  // no more storages
  return block;
}

// The link's property store block, as its bytes; "" when it has none.
std::string PropertyBlockOf(const std::string& link) {
  for (std::size_t at = 0; at + 8 <= link.size(); ++at) {
    if (link.compare(at + 4, 4, std::string("\x09\x00\x00\xA0", 4)) != 0) continue;
    const std::uint32_t size = static_cast<unsigned char>(link[at]) | static_cast<unsigned char>(link[at + 1]) << 8 |
                               static_cast<unsigned char>(link[at + 2]) << 16;
    return link.substr(at, size);
  }
  return "";
}

// Writes a shortcut as "Make new launcher" does, through the shell's link
// object, with the launcher's application id. Wine's link object accepts the
// id but does not keep it: there the id's block is put into the file as
// Windows writes it, so what happens to it can be seen.
void MakeLauncherShortcut(const std::wstring& link, const std::wstring& config, const std::wstring& program) {
  ASSERT_TRUE(WriteShortcut(link, program, L"\"" + config + L"\"", FolderOf(config), LauncherAppUserModelId(config)));
  if (ReadAppId(link)) return;
  std::string bytes = ReadAll(link);
  ASSERT_GE(bytes.size(), 4u);
  ASSERT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0')) << "no terminal block";
  bytes.insert(bytes.size() - 4, AppIdBlock(LauncherAppUserModelId(config)));
  WriteAll(link, bytes);
  const std::optional<TShortcut> read = ReadShortcut(link);
  ASSERT_TRUE(read.has_value()) << "the link object no longer reads it";
  ASSERT_EQ(read->arguments, L"\"" + config + L"\"");
}

// The icon as the launcher's shortcuts meet it in every place the shell
// keeps them: the desktop, a Start menu subfolder, the taskbar's pinned
// copy and one the taskbar made itself. Shortcuts of others stay as they were.
class LauncherShortcuts : public LauncherIcon {
 protected:
  void SetUp() override {
    LauncherIcon::SetUp();
    for (const std::wstring& folder : {startMenu_ + L"\\Tools", pinned_ + L"\\ImplicitAppShortcuts\\5d3ba3a8d1c22af1"})
      std::filesystem::create_directories(folder);
    w.shell.realShortcutIcons = true;
    w.shell.shortcutFolders = {{desktop_, false}, {startMenu_, true}, {pinned_, true}};
    ours_ = {desktop_ + L"\\launcher.lnk", startMenu_ + L"\\Tools\\My launcher.lnk", pinned_ + L"\\launcher.lnk",
             pinned_ + L"\\ImplicitAppShortcuts\\5d3ba3a8d1c22af1\\launcher.lnk"};
    for (const std::wstring& link : ours_) MakeLauncherShortcut(link, w.Path(), ExecutablePath());
    // Another launcher's, and the user's own to Notepad, which opens the
    // launcher file as text: neither is the launcher's.
    const std::wstring other = FolderOf(w.Path()) + L"other.dvx";
    WriteAll(other, ConfigXml({}));
    const std::wstring notepad = L"C:\\windows\\notepad.exe";
    others_ = {desktop_ + L"\\other.lnk", startMenu_ + L"\\Tools\\other.lnk", desktop_ + L"\\Notepad.lnk",
               pinned_ + L"\\Notepad.lnk"};
    MakeLauncherShortcut(others_[0], other, ExecutablePath());
    MakeLauncherShortcut(others_[1], other, ExecutablePath());
    ASSERT_TRUE(WriteShortcut(others_[2], notepad, L"\"" + w.Path() + L"\"", L"C:\\windows", L""));
    ASSERT_TRUE(WriteShortcut(others_[3], notepad, L"", L"C:\\windows", L"Microsoft.Windows.Notepad"));
    for (const std::wstring& link : ours_) ourBefore_.push_back(ReadAll(link));
    for (const std::wstring& link : others_) othersBefore_.push_back(ReadAll(link));
  }
  // Each shortcut of the launcher shows iconFile and kept its application id.
  void ExpectOursShow(const std::wstring& iconFile) {
    for (std::size_t i = 0; i < ours_.size(); ++i) {
      SCOPED_TRACE(ToUtf8(ours_[i]));
      int index = -1;
      EXPECT_EQ(IconLocationOf(ours_[i], &index), iconFile);
      EXPECT_EQ(index, 0);
      const std::string now = ReadAll(ours_[i]);
      const std::string block = PropertyBlockOf(now);
      EXPECT_EQ(block, PropertyBlockOf(ourBefore_[i]));
      EXPECT_NE(block.find(ToUtf16Bytes(LauncherAppUserModelId(w.Path()))), std::string::npos);
      if (const std::optional<std::wstring> id = ReadAppId(ours_[i])) {
        EXPECT_EQ(*id, LauncherAppUserModelId(w.Path()));
      }
      const std::optional<TShortcut> link = ReadShortcut(ours_[i]);
      ASSERT_TRUE(link.has_value());
      EXPECT_EQ(link->arguments, L"\"" + w.Path() + L"\"");
    }
    for (std::size_t i = 0; i < others_.size(); ++i)
      EXPECT_EQ(ReadAll(others_[i]), othersBefore_[i]) << ToUtf8(others_[i]);
  }
  static std::string ToUtf16Bytes(const std::wstring& text) {
    std::string b;
    for (const wchar_t c : text) {
      b.push_back(static_cast<char>(c & 0xFF));
      b.push_back(static_cast<char>(c >> 8));
    }
    return b;
  }

  std::wstring startMenu_ = dir_.File(L"Start Menu\\Programs");
  std::wstring pinned_ = dir_.File(L"Quick Launch\\User Pinned\\TaskBar");
  std::vector<std::wstring> ours_, others_;
  std::vector<std::string> ourBefore_, othersBefore_;
};

TEST_F(LauncherShortcuts, EveryOneTakesEachNewIconUnderANewNameAndTheEarlierFileGoes) {
  // Files of the user's beside the launcher, named much like its icons.
  const std::wstring folder = FolderOf(w.Path());
  const std::vector<std::wstring> theUsers = {folder + L"launcher.txt", folder + L"launcher.old.ico",
                                              folder + L"other.0123abcd.ico", folder + L"launcher.ico"};
  for (const std::wstring& f : theUsers) WriteAll(f, "the user's");

  Choose(ImagePath(L"wide-300x150.png"));
  ASSERT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages[0].text);
  const std::wstring first = IconFile();
  ASSERT_TRUE(FileExists(first));
  ExpectOursShow(first);

  Choose(ImagePath(L"alpha-3x2.png"));
  ASSERT_TRUE(w.prompts.messages.empty()) << ToUtf8(w.prompts.messages[0].text);
  const std::wstring second = IconFile();
  EXPECT_NE(FileNameOf(second), FileNameOf(first));
  EXPECT_TRUE(std::regex_match(FileNameOf(second), std::wregex(L"launcher\\.[0-9a-f]{8}\\.ico")));
  EXPECT_TRUE(FileExists(second));
  EXPECT_FALSE(FileExists(first));
  ExpectOursShow(second);
  for (const std::wstring& f : theUsers) EXPECT_EQ(ReadAll(f), "the user's") << ToUtf8(f);

  // The first picture again: its name again, and the second file goes.
  Choose(ImagePath(L"wide-300x150.png"));
  EXPECT_EQ(IconFile(), first);
  EXPECT_FALSE(FileExists(second));
  ExpectOursShow(first);
}

TEST_F(LauncherShortcuts, AnEarlierIconAShortcutStillShowsStays) {
  Choose(ImagePath(L"wide-300x150.png"));
  const std::wstring first = IconFile();
  // A shortcut of the user's to another program took the launcher's icon.
  const std::wstring borrowed = desktop_ + L"\\Borrowed.lnk";
  ASSERT_TRUE(WriteShortcut(borrowed, L"C:\\windows\\notepad.exe", L"", L"C:\\windows", L""));
  {
    ComScope com;
    ComPtr<IShellLinkW> link;
    ASSERT_HRESULT_SUCCEEDED(
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()));
    auto file = link.as<IPersistFile>(IID_IPersistFile);
    ASSERT_HRESULT_SUCCEEDED(file->Load(borrowed.c_str(), STGM_READWRITE));
    ASSERT_HRESULT_SUCCEEDED(link->SetIconLocation(first.c_str(), 0));
    ASSERT_HRESULT_SUCCEEDED(file->Save(borrowed.c_str(), TRUE));
  }
  const std::string borrowedBefore = ReadAll(borrowed);
  Choose(ImagePath(L"alpha-3x2.png"));
  EXPECT_TRUE(w.prompts.messages.empty());
  ExpectOursShow(IconFile());
  EXPECT_TRUE(FileExists(first));
  EXPECT_EQ(ReadAll(borrowed), borrowedBefore);
}

// Wine shows the Linux root as Z:, so its C: drive is a folder there too:
// the same launcher file under two spellings, as subst or a mapped drive
// make on Windows.
std::optional<std::wstring> UnixRootSpelling(const std::wstring& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto toUnix = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return std::nullopt;
  char* unix = toUnix(path.c_str());
  if (!unix) return std::nullopt;
  std::wstring z = L"Z:" + FromUtf8(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  std::replace(z.begin(), z.end(), L'/', L'\\');
  return z;
}

TEST(LauncherShortcutsByFile, ALauncherOpenedByAnotherSpellingFindsItsShortcut) {
  TempDir dir;
  const std::wstring desktop = dir.File(L"Desktop");
  std::filesystem::create_directories(desktop);
  WindowFixture first;
  ASSERT_TRUE(first.Open({Entry("E1", "A", "a.exe")}));
  const std::wstring written = first.Path();
  const std::optional<std::wstring> other = UnixRootSpelling(written);
  if (!other) GTEST_SKIP() << "no second spelling of the same folder here";
  ASSERT_NE(*other, written);
  ASSERT_TRUE(FileExists(*other));
  const std::wstring link = desktop + L"\\launcher.lnk";
  MakeLauncherShortcut(link, written, ExecutablePath());
  const std::string before = ReadAll(link);

  WindowFixture z;
  z.shell.realShortcutIcons = true;
  z.shell.shortcutFolders = {{desktop, false}};
  ASSERT_TRUE(z.OpenAt(*other));
  z.prompts.openAnswers.push_back(ImagePath(L"wide-300x150.png"));
  ASSERT_TRUE(z.Form().actLauncherIcon.Execute());
  Pump();
  EXPECT_TRUE(z.prompts.messages.empty()) << ToUtf8(z.prompts.messages[0].text);
  ASSERT_EQ(z.shell.shortcutIcons.size(), 1u);
  const std::wstring iconFile = z.shell.shortcutIcons[0].icon;
  EXPECT_EQ(FolderOf(iconFile), FolderOf(*other));
  // The shortcut names the icon through its own spelling of the folder.
  int index = -1;
  EXPECT_EQ(IconLocationOf(link, &index), FolderOf(written) + FileNameOf(iconFile));
  EXPECT_EQ(PropertyBlockOf(ReadAll(link)), PropertyBlockOf(before));
}

// "Make new launcher" on a launcher file that has its own icon: the new
// shortcut shows it at once, from the icon file named after it.
TEST_F(LauncherIcon, ANewShortcutOfALauncherWithAnIconShowsIt) {
  w.shell.writer = [](const TShortcutRequest& r) { return TShellServices().CreateShortcut(r); };
  const Bytes icon = SolidIcon(32);
  const std::wstring second = dir_.File(L"Second launcher.dvx");
  WriteAll(second, WithLauncherIcon({Entry("E1", "B")}, icon));
  w.prompts.saveAnswers.push_back(second);
  ASSERT_TRUE(w.Form().actLauncher.Execute());
  Pump();
  ASSERT_EQ(w.shell.shortcuts.size(), 1u);
  const std::wstring iconFile = w.shell.shortcuts[0].iconPath;
  EXPECT_EQ(FolderOf(iconFile), FolderOf(second));
  EXPECT_TRUE(std::regex_match(FileNameOf(iconFile), std::wregex(L"Second launcher\\.[0-9a-f]{8}\\.ico")))
      << ToUtf8(iconFile);
  EXPECT_EQ(Sides(ParseIco(FileBytes(iconFile))), (std::vector<int>{16, 24, 32, 48, 256}));
  int index = -1;
  EXPECT_EQ(IconLocationOf(desktop_ + L"\\Second launcher.lnk", &index), iconFile);

  // A launcher without one gets the program's icon, and no file.
  WindowFixture plain;
  plain.shell.desktop = desktop_;
  plain.shell.writer = w.shell.writer;
  ASSERT_TRUE(plain.Open({Entry("E1", "A")}));
  const std::wstring third = dir_.File(L"Third.dvx");
  plain.prompts.saveAnswers.push_back(third);
  ASSERT_TRUE(plain.Form().actLauncher.Execute());
  Pump();
  ASSERT_EQ(plain.shell.shortcuts.size(), 1u);
  EXPECT_EQ(plain.shell.shortcuts[0].iconPath, L"");
  EXPECT_EQ(IconLocationOf(desktop_ + L"\\Third.lnk", &index), L"");
}

TEST(LauncherWindowIcon, AStoredIconBecomesTheWindowsIconsAndNoneKeepsTheProgramsOwn) {
  WindowFixture with;
  ASSERT_TRUE(with.OpenRaw(WithLauncherIcon({Entry("E1", "A")}, SolidIcon(32))));
  with.Form().Show();
  Pump();
  const HWND window = with.Form().Handle();
  const auto classIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICON));
  const auto classSmall = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM));
  ASSERT_NE(WindowIcon(window, ICON_BIG), nullptr);
  ASSERT_NE(WindowIcon(window, ICON_SMALL), nullptr);
  EXPECT_NE(WindowIcon(window, ICON_BIG), classIcon);
  EXPECT_NE(WindowIcon(window, ICON_SMALL), classSmall);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(WindowIcon(window, ICON_SMALL), &info));
  BITMAP bm{};
  ::GetObjectW(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, ::GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(with.Form().Dpi())));
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);

  WindowFixture without;
  ASSERT_TRUE(without.Open({Entry("E1", "A")}));
  without.Form().Show();
  Pump();
  EXPECT_EQ(WindowIcon(without.Form().Handle(), ICON_BIG), nullptr);
  EXPECT_EQ(WindowIcon(without.Form().Handle(), ICON_SMALL), nullptr);
}

TEST(LauncherJumpList, TheWindowRebuildsItAfterAChangeAndAtAStartOnlyWhenThereIsNone) {
  for (const bool built : {true, false}) {
    SCOPED_TRACE(built ? "built before" : "none yet");
    WindowFixture w;
    RecordingJumpList list;
    list.built = built;
    list.answer = false;
    ASSERT_TRUE(w.Open({Entry("E1", "A", "a.exe"), Entry("E2", "B", "b.exe")}));
    w.Form().SetJumpList(&list);
    EXPECT_TRUE(list.asked.empty()) << "asked before the first paint";
    w.Form().Show();
    Pump();
    const std::wstring id = LauncherAppUserModelId(w.Path());
    EXPECT_EQ(list.asked, std::vector<std::wstring>{id});
    ASSERT_EQ(list.commits.size(), built ? 0u : 1u);
    // A separator under the first entry; the list's failure is not shown.
    w.Form().ListBox.SetSelected(0);
    ASSERT_TRUE(w.Form().actSeparator.Execute());
    Pump();
    ASSERT_EQ(list.commits.size(), built ? 1u : 2u);
    EXPECT_EQ(list.commits.back().appId, id);
    ASSERT_EQ(list.commits.back().tasks.size(), 3u);
    EXPECT_EQ(list.commits.back().tasks[0].title, L"A");
    EXPECT_TRUE(list.commits.back().tasks[1].separator);
    EXPECT_EQ(list.commits.back().tasks[2].file, L"b.exe");
    EXPECT_TRUE(w.prompts.messages.empty());
    EXPECT_TRUE(w.Alive());
  }
}

// Wine has no custom destination list: the real one fails there, quietly,
// and says so once; where the system has one, the same tasks are committed.
TEST(SystemJumpList, TheRealListFailsQuietlyWhereTheSystemHasNone) {
  const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  const std::vector<TJumpTask> tasks = {{false, L"Notepad", L"C:\\windows\\notepad.exe", L"a.txt", L"C:\\"},
                                        {true, L"", L"", L"", L""},
                                        {false, L"Folder", L"C:\\windows", L"", L""}};
  EXPECT_EQ(CommitJumpList(L"Dorvane.Launcher.0123456789ABCDEF", tasks), !wine);
  EXPECT_EQ(CommitJumpList(L"Dorvane.Launcher.0123456789ABCDEF", {}), !wine);
}

}  // namespace
}  // namespace dorvane::test
