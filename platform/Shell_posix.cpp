#include "platform/Shell.h"

namespace dorvane {

// Shortcut files and the shell's file information are Windows' own; here
// there is nothing to read and nowhere to write.
std::optional<TShortcut> ReadShortcut(const std::wstring&) { return std::nullopt; }

TShellResult WriteShortcut(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                           const std::wstring&, const std::wstring&) {
  return {false, TReason(N_(L"Shortcut files are not supported on this system."))};
}

std::vector<TShortcutFolder> LauncherShortcutFolders() { return {}; }

TShellResult SetLauncherShortcutIcons(const std::vector<TShortcutFolder>&, const std::wstring&, const std::wstring&,
                                      TShortcutIconChange* change) {
  if (change) *change = {};
  return {false, TReason(N_(L"Shortcut files are not supported on this system."))};
}

std::optional<TShellFileInfo> ShellFileInfo(const std::wstring&) { return std::nullopt; }

TShellResult ShowInFolder(const std::wstring&) { return {}; }

std::wstring DesktopFolder() { return {}; }

}  // namespace dorvane
