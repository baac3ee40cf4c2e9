// The window's commands that reach beyond the launcher shown: the language
// menu, a new launcher with its desktop shortcut, the launcher's own icon and
// jump list, and help.
#include <string_view>

#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Imaging.h"
#include "model/CommandsLogic.h"
#include "ui/Icons_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "ui/uMain_win.h"

namespace dorvane {

namespace {

// Where the mouse is on the screen; the cursor's last position when it is hidden.
POINT CursorScreenPosition() {
  CURSORINFO info{};
  info.cbSize = sizeof(info);
  if (::GetCursorInfo(&info)) return info.ptScreenPos;
  POINT p{};
  ::GetCursorPos(&p);
  return p;
}

}  // namespace

// ---- the language menu ----

void TfrmMain::actLanguageExecute() {
  if (FLanguages.empty()) ListLanguages(L"default", FLanguages);
  if (FLanguages.empty()) return;
  // One menu, built when it first opens from the languages listed then, and
  // kept until the window goes: the menu is still being shown while its
  // click closes the window.
  if (!FLanguageMenu) {
    FLanguageMenu = std::make_unique<TPopupMenu>(L"langMenu", Handle());
    for (const std::wstring& code : FLanguages)
      FLanguageMenu->AddItem(L"lang_" + code, code, code, [this](TMenuItem& item) { langMenuClick(item); });
  }
  // The language shown is marked, as the one a click would keep.
  const TMenuItem* current = nullptr;
  for (const auto& item : FLanguageMenu->Items())
    if (item->HintText == CurrentLanguage()) current = item.get();
  FLanguageMenu->CheckRadioItem(current);
  const POINT at = CursorScreenPosition();
  FLanguageMenu->Popup(at.x, at.y);
}

void TfrmMain::langMenuClick(TMenuItem& item) {
  // The hint holds the code; the caption is what the user reads.
  const std::wstring code = item.HintText;
  SwitchLanguage(code);
  RetranslateComponent(*this);
  // A store that cannot take the choice (read-only, a failed save, a
  // hand-made section in the value's place) keeps its earlier language: the
  // user is told so, in the language chosen, and the window closes all the same.
  if (const TOutcome stored = FModel.StoreLanguage(code); stored.failed()) ReportFailure(stored);
  Close();
}

// ---- a new launcher ----

TShellResult TfrmMain::CreateDesktopShortcut(const std::wstring& fileName, const std::vector<std::uint8_t>& launcherIcon) {
  const std::wstring desktop = FShell.DesktopFolder();
  if (desktop.empty()) return {false, TReason(msg::DesktopUnknown)};
  const TDesktopShortcut s = DesktopShortcutFor(ExecutablePath(), fileName, desktop);
  // A launcher that has its own icon shows it from the start. Its icon file
  // is named after the icon, so one already beside it is that very picture.
  // Without the file the shortcut shows the program's icon, as a launcher
  // without one does: the shortcut matters more than its picture.
  std::wstring iconFile;
  if (!launcherIcon.empty()) {
    const std::wstring file = LauncherIconFileFor(fileName, launcherIcon);
    bool there = FileExists(file);
    if (!there) {
      const std::vector<std::uint8_t> sizes = LauncherIconFile(launcherIcon);
      there = !sizes.empty() &&
              WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(sizes.data()), sizes.size())).ok;
    }
    if (there) iconFile = file;
  }
  return FShell.CreateShortcut(
      {s.link, s.target, s.arguments, s.workingDir, LauncherAppUserModelId(fileName), iconFile});
}

void TfrmMain::actLauncherExecute() {
  TFilePrompt prompt;
  prompt.title = TranslateText(msg::TypeFileName);
  prompt.filter = TranslateText(msg::LauncherConfigFilter);
  prompt.defaultExtension = kLauncherExtension;
  prompt.initialFolder = GetLocalAppDataPath();
  const std::optional<std::wstring> chosen = FPrompts.SaveFile(prompt);
  if (!chosen || chosen->empty()) return;
  const std::wstring path = FullPathName(*chosen);

  // The new launcher is made ready beside the one shown: a file that is no
  // launcher, cannot be read or cannot be made leaves the window on the
  // launcher it shows, with nothing written and no shortcut.
  if (const TOutcome prepared = FModel.PrepareOther(path); !prepared.done()) {
    ReportFailure(FileExists(path) ? msg::ShortcutFailed : msg::SaveFailed, prepared.reason);
    return;
  }
  // A shortcut that was not written is never announced as made: the user
  // learns why, the new launcher file stays, and the window stays open on
  // the launcher it shows.
  if (const TShellResult written = CreateDesktopShortcut(path, FModel.OtherLauncherIcon()); !written) {
    FModel.DropOther();
    ReportFailure(msg::ShortcutFailed, written.reason);
    return;
  }
  (void)FModel.SwitchToOther(TranslateText(msg::AddNewItem));
  FPrompts.MessageDialog(TranslateText(msg::NewShortcutCreated), TranslateText(msg::NewShortcutText),
                         TMsgDlgType::Information, TMsgDlgButtons::Ok);
  Close();
}

// ---- the launcher's own icon and jump list ----

void TfrmMain::actLauncherIconExecute() {
  if (!FModel.IsOpen()) return;
  const std::wstring config = FullPathName(FModel.FileName());
  const std::optional<std::wstring> file = PromptForIcon(FolderPart(config));
  if (!file) return;
  // An image that cannot be read changes nothing: not the file, not the
  // window, not the shortcut.
  const std::vector<std::uint8_t> icon = OneImageIcon(IconFromChosenFile(*file));
  if (icon.empty()) {
    ReportFailure(msg::LauncherIconNotChanged, TReason(msg::NoIconIn, {TReason::Verbatim(*file)}));
    return;
  }
  if (const TOutcome stored = FModel.StoreLauncherIcon(icon); !stored.done()) {
    ReportFailure(stored.failed() ? msg::SaveFailed : msg::LauncherIconNotChanged, stored.reason);
    return;
  }
  ApplyLauncherIcon();
  // The icon is stored. What follows brings it to the desktop and the
  // taskbar; a failure there is told and undoes nothing.
  const std::vector<std::uint8_t> sizes = LauncherIconFile(icon);
  if (sizes.empty()) {
    ReportFailure(msg::IconFileFailed, TReason(msg::IconNotScaled));
    return;
  }
  const std::wstring iconFile = LauncherIconFileFor(config, icon);
  const std::string_view bytes(reinterpret_cast<const char*>(sizes.data()), sizes.size());
  if (const TFileResult written = WriteFileAtomically(iconFile, bytes); !written) {
    ReportFailure(msg::IconFileFailed, written.reason);
    return;
  }
  if (const TShellResult updated = FShell.SetLauncherShortcutIcon(config, iconFile); !updated)
    ReportFailure(msg::ShortcutIconFailed, updated.reason);
}

void TfrmMain::ApplyLauncherIcon() {
  if (!HandleAllocated()) return;
  const std::vector<std::uint8_t> icon = FModel.LauncherIcon();
  if (icon.empty()) return;
  const UINT dpi = static_cast<UINT>(Dpi());
  UniqueIcon big = LoadIcoBytes(icon, ::GetSystemMetricsForDpi(SM_CXICON, dpi));
  UniqueIcon small = LoadIcoBytes(icon, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  if (!big || !small) return;
  ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
  ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  // The window holds the new ones now; the ones it held before can go.
  FBigIcon = std::move(big);
  FSmallIcon = std::move(small);
}

void TfrmMain::SetJumpList(IJumpList* list) {
  FModel.SetJumpList(list, list ? LauncherAppUserModelId(FModel.IsOpen() ? FModel.FileName()
                                                                            : ConfigFileName(FArgs, ExecutablePath()))
                                : std::wstring());
}

void TfrmMain::AfterFirstPaint() {
  if (std::exchange(FAfterFirstPaintDone, true)) return;
  // Neither is on the way to the first screen: decoding the launcher's icon
  // may load the system's codecs, and the jump list is only built when the
  // launcher has none yet (a plain start asks the shell nothing).
  ApplyLauncherIcon();
  FModel.EnsureJumpList();
}

// ---- help ----

void TfrmMain::actHelpExecute() {
  // The window is left as it is: in list mode it closes when the viewer takes
  // the activation, in edit mode it stays.
  // A help document that does not open is told by the system itself.
  (void)FShell.Open(ChooseHelpDocument(LocaleFolder(), CurrentLanguage(), ExecutablePath(), FileExists), L"", L"");
}

void TfrmMain::actLocationExecute() {
  if (!FModel.IsOpen()) return;
  const std::optional<std::wstring> path = FModel.FileLocation(ListBox.Selected());
  if (!path) return;
  if (const TShellResult shown = FShell.ShowInFolder(*path); !shown) {
    ReportFailure(msg::LocationFailed, shown.reason);
    return;
  }
  // The user went to the file's folder, as a launch goes to the entry.
  ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

}  // namespace dorvane
