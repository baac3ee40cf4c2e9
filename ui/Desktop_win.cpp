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

TStepResult TWindowsDesktop::MakeLauncherShortcuts(const std::wstring& launcherPath,
                                                   const std::vector<std::uint8_t>& icon) {
  const std::wstring desktop = shell_.DesktopFolder();
  if (desktop.empty()) return {TStepResult::Status::NoDesktop, {}, {}};
  const TDesktopShortcut s = DesktopShortcutFor(ExecutablePath(), launcherPath, desktop);
  // A launcher that has its own icon shows it from the start. Its icon file
  // is named after the icon, so one already beside it is that very picture.
  // Without the file the shortcut shows the program's icon, as a launcher
  // without one does: the shortcut matters more than its picture.
  std::wstring iconFile;
  if (!icon.empty()) {
    const std::wstring file = LauncherIconFileFor(launcherPath, icon);
    bool there = FileExists(file);
    if (!there) {
      const std::vector<std::uint8_t> sizes = LauncherIconFile(icon);
      there = !sizes.empty() &&
              WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(sizes.data()), sizes.size())).ok;
    }
    if (there) iconFile = file;
  }
  return StepOf(shell_.CreateShortcut(
      {s.link, s.target, s.arguments, s.workingDir, LauncherAppUserModelId(launcherPath), iconFile}));
}

std::vector<std::uint8_t> TWindowsDesktop::LauncherIconFrom(const std::wstring& file) {
  return OneImageIcon(IconFromChosenFile(file));
}

TStepResult TWindowsDesktop::WriteLauncherIcon(const std::wstring& launcherPath,
                                               const std::vector<std::uint8_t>& icon) {
  // The taskbar and the desktop take the icon in their own sizes.
  const std::vector<std::uint8_t> sizes = LauncherIconFile(icon);
  if (sizes.empty()) return {TStepResult::Status::NotScaled, {}, {}};
  const std::wstring iconFile = LauncherIconFileFor(launcherPath, icon);
  const std::string_view bytes(reinterpret_cast<const char*>(sizes.data()), sizes.size());
  if (const TFileResult written = WriteFileAtomically(iconFile, bytes); !written)
    return TStepResult::Failure(written.reason);
  return TStepResult::Done(iconFile);
}

TStepResult TWindowsDesktop::GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) {
  const TShellResult given = shell_.SetLauncherShortcutIcon(launcherPath, iconFile);
  // A failure without the system's words is a desktop the shell could not tell.
  if (!given && given.reason.empty()) return {TStepResult::Status::NoDesktop, {}, {}};
  return StepOf(given);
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
