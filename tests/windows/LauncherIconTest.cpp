// The launcher's own icon and jump list, as the user meets them: the context
// menu's command, the prompt it shares with the editor's icon box, the icon
// stored in the launcher file and written beside it in every size, the
// desktop shortcut that takes it (read back through the real link object),
// the window's icons, and the jump list rebuilt when the rows change.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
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
  std::wstring IconFile() const { return FolderOf(w.Path()) + L"launcher.ico"; }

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

  ASSERT_EQ(w.shell.shortcutIcons.size(), 1u);
  EXPECT_EQ(w.shell.shortcutIcons[0].config, w.Path());
  EXPECT_EQ(w.shell.shortcutIcons[0].icon, IconFile());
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
  EXPECT_FALSE(FileExists(IconFile()));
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
  ASSERT_TRUE(TWindowsDesktop(w.shell).MakeLauncherShortcuts(w.Path()).ok());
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
