#include "ui/Desktop_win.h"

#include <string_view>

#include "i18n/Translation.h"
#include "model/CommandsLogic.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Imaging.h"
#include "platform/Shell_win.h"
#include "ui/Icons_win.h"
#include "ui/TaskbarIdentity_win.h"

namespace dorvane {

namespace {

TStepResult StepOf(const TShellResult& result) {
  return result ? TStepResult::Done() : TStepResult::Failure(result.reason);
}

}  // namespace

TStartOutcome TWindowsDesktop::Start(const TLaunchCommand& command, const std::wstring& verb) {
  // A start the shell could not make has been explained by the shell, as a
  // double-click explains it: there is nothing left to say.
  return {shell_.Start(verb, command.CommandLine, command.Parameters, command.WorkingDir), {}};
}

TStartOutcome TWindowsDesktop::OpenDocument(const std::wstring& file) {
  return {shell_.Open(file, L"", L"") ? TStartResult::Started : TStartResult::Failed, {}};
}

TStepResult TWindowsDesktop::ShowInFolder(const std::wstring& path) { return StepOf(shell_.ShowInFolder(path)); }

std::wstring TWindowsDesktop::FullPath(const std::wstring& path) { return FullPathName(path); }

TStepResult TWindowsDesktop::MakeLauncherShortcuts(const std::wstring& launcherPath) {
  const std::wstring desktop = shell_.DesktopFolder();
  if (desktop.empty()) return {TStepResult::Status::NoDesktop, {}, {}};
  const TDesktopShortcut s = DesktopShortcutFor(ExecutablePath(), launcherPath, desktop);
  return StepOf(shell_.CreateShortcut(
      {s.link, s.target, s.arguments, s.workingDir, LauncherAppUserModelId(launcherPath)}));
}

std::vector<std::uint8_t> TWindowsDesktop::LauncherIconFrom(const std::wstring& file) {
  return OneImageIcon(IconFromChosenFile(file));
}

TStepResult TWindowsDesktop::WriteLauncherIcon(const std::wstring& launcherPath,
                                               const std::vector<std::uint8_t>& icon) {
  // The taskbar and the desktop take the icon in their own sizes.
  const std::vector<std::uint8_t> sizes = LauncherIconFile(icon);
  if (sizes.empty()) return {TStepResult::Status::NotScaled, {}, {}};
  const std::wstring iconFile = LauncherIconFileFor(launcherPath);
  const std::string_view bytes(reinterpret_cast<const char*>(sizes.data()), sizes.size());
  if (const TFileResult written = WriteFileAtomically(iconFile, bytes); !written)
    return TStepResult::Failure(written.reason);
  return TStepResult::Done(iconFile);
}

TStepResult TWindowsDesktop::GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) {
  // The launcher's shortcuts are looked for on the desktop.
  if (shell_.DesktopFolder().empty()) return {TStepResult::Status::NoDesktop, {}, {}};
  return StepOf(shell_.SetLauncherShortcutIcon(launcherPath, iconFile));
}

std::vector<std::uint8_t> TWindowsDesktop::EntryIconFrom(const std::wstring& file) { return IconFromChosenFile(file); }

std::optional<TFileDetails> TWindowsDesktop::FileDetails(const std::wstring& file) {
  const std::optional<TShellFileInfo> info = ShellFileInfo(file);
  if (!info) return std::nullopt;
  TFileDetails details;
  details.displayName = info->displayName;
  details.link = info->isLink;
  // The icon the shell shows for the file, the link's arrow included, is the
  // one the entry keeps.
  if (UniqueIcon icon = ShellIconOf(file, info->isLink)) details.icon = IcoFromIcon(icon.get());
  if (info->isLink) {
    if (const std::optional<TShortcut> link = ReadShortcut(file))
      details.shortcut = TFileDetails::TTarget{link->target, link->arguments, link->workingDir};
  }
  return details;
}

std::vector<std::wstring> TWindowsDesktop::Languages() {
  std::vector<std::wstring> codes;
  ListLanguages(L"default", codes);
  return codes;
}

}  // namespace dorvane
