#include "ui/Services_win.h"

#include <shellapi.h>

#include <algorithm>
#include <optional>

#include "i18n/Messages.h"
#include "model/CommandsLogic.h"
#include "platform/FileSystem.h"
#include "toolkit/Dialogs_win.h"

namespace dorvane {

bool TShellServices::Open(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) {
  return Start(verb::Open, file, parameters, folder) == TStartResult::Started;
}

TStartResult TShellServices::Start(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                                   const std::wstring& folder) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // The system's own messages are left on: a missing file or a type with no
  // program is told to the user as a double-click in the shell tells it.
  // The call waits for the shell to finish, since the process may end soon
  // after it.
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = ::IsWindow(owner_) ? owner_ : nullptr;
  info.lpVerb = verb.c_str();
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&info)) return TStartResult::Started;
  // "No" at the elevation prompt is the user's answer, which the shell
  // reports as a cancelled operation and shows no message for.
  return ::GetLastError() == ERROR_CANCELLED ? TStartResult::Declined : TStartResult::Failed;
}

TShellResult TShellServices::ShowInFolder(const std::wstring& path) { return dorvane::ShowInFolder(path); }

TShellResult TShellServices::CreateShortcut(const TShortcutRequest& r) {
  return WriteShortcut(r.link, r.target, r.arguments, r.workingDir, r.appUserModelId, r.iconPath);
}

std::wstring TShellServices::DesktopFolder() { return dorvane::DesktopFolder(); }

TShellResult GiveLauncherShortcutsIcon(const std::vector<TShortcutFolder>& folders, const std::wstring& configPath,
                                       const std::wstring& iconPath) {
  TShortcutIconChange change;
  const TShellResult given = SetLauncherShortcutIcons(folders, configPath, iconPath, &change);
  // A shortcut that could not be changed may still show an earlier icon:
  // every earlier file stays then.
  if (!given) return given;
  // Compared as files, not as spellings: a shortcut may name the folder
  // through another drive letter or a short name.
  auto keysOf = [](const std::vector<std::wstring>& paths) {
    std::vector<TFileKey> keys;
    for (const std::wstring& p : paths)
      if (const std::optional<TFileKey> key = FileKeyOf(p)) keys.push_back(*key);
    return keys;
  };
  const std::vector<TFileKey> former = keysOf(change.formerIcons), inUse = keysOf(change.iconsInUse);
  auto among = [](const std::vector<TFileKey>& keys) {
    return [&keys](const std::wstring& path) {
      const std::optional<TFileKey> key = FileKeyOf(path);
      return key && std::find(keys.begin(), keys.end(), *key) != keys.end();
    };
  };
  TIconFolderUse use;
  for (const DirEntry& entry : ListDirectory(FolderPart(configPath)))
    if (!entry.isDirectory) use.names.push_back(entry.name);
  use.wasLaunchers = among(former);
  use.inUse = among(inUse);
  for (const std::wstring& earlier : EarlierLauncherIconFiles(configPath, iconPath, use)) (void)DeleteFileAt(earlier);
  return given;
}

TShellResult TShellServices::SetLauncherShortcutIcon(const std::wstring& configPath, const std::wstring& iconPath) {
  const std::vector<TShortcutFolder> folders = LauncherShortcutFolders();
  if (folders.empty()) return {false, TReason(msg::DesktopUnknown)};
  return GiveLauncherShortcutsIcon(folders, configPath, iconPath);
}

TModalResult TPrompts::MessageDialog(const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons) {
  HWND owner = ::IsWindow(owner_) ? owner_ : nullptr;
  return dorvane::MessageDialog(owner, heading, text, type, buttons);
}

std::optional<std::wstring> TPrompts::OpenFile(const TFilePrompt& prompt) {
  return PromptOpenFile(::IsWindow(owner_) ? owner_ : nullptr, prompt);
}

std::optional<std::wstring> TPrompts::SaveFile(const TFilePrompt& prompt) {
  return PromptSaveFile(::IsWindow(owner_) ? owner_ : nullptr, prompt);
}

}  // namespace dorvane
