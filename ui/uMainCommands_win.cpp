// The window's commands that reach beyond the launcher shown: the language
// menu, a new launcher with its desktop shortcut, and help.
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "ui/CommandsLogic.h"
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
  // Built anew each time from the languages listed when it first opened, and
  // kept until the window goes: the menu is still being shown while its click
  // closes the window.
  FLanguageMenus.push_back(
      std::make_unique<TPopupMenu>(L"langMenu" + std::to_wstring(FLanguageMenus.size() + 1), Handle()));
  TPopupMenu& menu = *FLanguageMenus.back();
  for (const std::wstring& code : FLanguages)
    menu.AddItem(L"lang_" + code, code, code, [this](TMenuItem& item) { langMenuClick(item); });
  const POINT at = CursorScreenPosition();
  menu.Popup(at.x, at.y);
}

void TfrmMain::langMenuClick(TMenuItem& item) {
  // The hint holds the code; the caption is what the user reads.
  const std::wstring code = item.HintText;
  SwitchLanguage(code);
  RetranslateComponent(*this);
  // A store that cannot take the choice (read-only, a failed save, a hand-made
  // section in the value's place) keeps its earlier language; the window
  // closes all the same.
  try {
    FConfig->WriteString(names::Options, names::Language, code, names::TextType);
  } catch (const EXMLConfigError&) {
  }
  Close();
}

// ---- a new launcher ----

TShellResult TfrmMain::CreateDesktopShortcut(const std::wstring& fileName) {
  const std::wstring desktop = FShell.DesktopFolder();
  if (desktop.empty()) return {false, TranslateText(msg::DesktopUnknown)};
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

  // The new store is opened before the current one is let go, so a file that
  // cannot be read or made leaves the window on the launcher it shows.
  std::unique_ptr<TXMLConfig> created;
  try {
    created = std::make_unique<TXMLConfig>(path, false);
  } catch (const EXMLConfigError& e) {
    FPrompts.MessageDialog(L"", e.message(), TMsgDlgType::Error, TMsgDlgButtons::Ok);
    return;
  }
  if (created->Failed()) {
    ReportFailure({TOutcome::Result::Failed, path});
    return;
  }
  FConfig = std::move(created);
  FModel.Bind(FConfig.get());

  // A shortcut that was not written is never announced as made: the user
  // learns why, the new launcher file stays, and the window stays open.
  if (const TShellResult written = CreateDesktopShortcut(path); !written) {
    FPrompts.MessageDialog(L"", TranslateText(msg::ShortcutFailed) + L"\r\n" + written.reason.Format(TranslateText),
                           TMsgDlgType::Error, TMsgDlgButtons::Ok);
    return;
  }
  FPrompts.MessageDialog(TranslateText(msg::NewShortcutCreated), TranslateText(msg::NewShortcutText),
                         TMsgDlgType::Information, TMsgDlgButtons::Ok);
  Close();
}

// ---- help ----

void TfrmMain::actHelpExecute() {
  // The window is left as it is: in list mode it closes when the viewer takes
  // the activation, in edit mode it stays.
  FShell.Open(ChooseHelpDocument(LocaleFolder(), CurrentLanguage(), ExecutablePath(), FileExists), L"", L"");
}

}  // namespace dorvane
