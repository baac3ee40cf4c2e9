// The window's commands that reach beyond the launcher shown: the language
// menu, a new launcher with its desktop shortcut, and help.
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "model/CommandsLogic.h"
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

TShellResult TfrmMain::CreateDesktopShortcut(const std::wstring& fileName) {
  const std::wstring desktop = FShell.DesktopFolder();
  if (desktop.empty()) return {false, TReason(msg::DesktopUnknown)};
  const TDesktopShortcut s = DesktopShortcutFor(ExecutablePath(), fileName, desktop);
  return FShell.CreateShortcut({s.link, s.target, s.arguments, s.workingDir, LauncherAppUserModelId(fileName)});
}

void TfrmMain::actLauncherExecute() {
  TFilePrompt prompt;
  prompt.title = TranslateText(msg::TypeFileName);
  prompt.filter = TranslateText(msg::LauncherConfigFilter);
  prompt.defaultExtension = names::ConfigExtension;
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
  if (const TShellResult written = CreateDesktopShortcut(path); !written) {
    FModel.DropOther();
    ReportFailure(msg::ShortcutFailed, written.reason);
    return;
  }
  (void)FModel.SwitchToOther(TranslateText(msg::AddNewItem));
  FPrompts.MessageDialog(TranslateText(msg::NewShortcutCreated), TranslateText(msg::NewShortcutText),
                         TMsgDlgType::Information, TMsgDlgButtons::Ok);
  Close();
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
