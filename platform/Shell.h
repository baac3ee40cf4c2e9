#pragma once
// The shell's view of files: shortcut files read and written, what the shell
// calls a file, a file shown in its folder, and the desktop folder. No window
// types; on systems without these services every call reports that it has
// nothing.
#include <optional>
#include <string>

#include "platform/Reason.h"

namespace dorvane {

// What a shortcut file points at, as it is stored: every character intact,
// whatever the system's ANSI code page.
struct TShortcut {
  std::wstring target;
  std::wstring workingDir;
  std::wstring arguments;
};
// Nothing when the link object cannot be made or the file is no shortcut it
// can load. The shortcut file itself is never rewritten, and no dialog is
// shown while a moved target is looked for.
std::optional<TShortcut> ReadShortcut(const std::wstring& path);

struct TShellResult {
  bool ok = false;
  // Which step failed and the system's own message for it; empty on success.
  // Shown through the catalogue: reason.Format(TranslateText).
  TReason reason;
  explicit operator bool() const noexcept { return ok; }
};
// Writes a shortcut file. With an application user model id the shortcut
// carries it, so that windows of the program it starts group under it.
[[nodiscard]] TShellResult WriteShortcut(const std::wstring& linkPath, const std::wstring& target,
                                         const std::wstring& arguments, const std::wstring& workingDir,
                                         const std::wstring& appUserModelId);

// Gives every shortcut directly in folder that starts the launcher on
// configPath (its arguments are that path, quoted or not, as Windows compares
// file names) the icon in iconPath, and tells the shell each one changed. A
// shortcut the user moved elsewhere is not looked for. ok with *updated (when
// given) the number changed, 0 when none is there; the failed step otherwise.
[[nodiscard]] TShellResult SetLauncherShortcutIcons(const std::wstring& folder, const std::wstring& configPath,
                                                    const std::wstring& iconPath, int* updated = nullptr);

struct TShellFileInfo {
  std::wstring typeName;     // localized ("Application", "Verknüpfung")
  std::wstring displayName;  // as the shell lists it ("Editor" for "Editor.lnk")
  // The shell says the file is a link (its SFGAO_LINK attribute), or its
  // extension is .lnk in any case. Never decided from the type name, which
  // is a translated text.
  bool isLink = false;
};
// Nothing when the shell knows nothing of the file (a missing file, a bad name).
std::optional<TShellFileInfo> ShellFileInfo(const std::wstring& path);

// Opens the folder holding path (a file or a folder, absolute) in the file
// manager with path selected, as the shell's "Open file location" does; a
// folder opens its parent. The failed step and the system's reason
// otherwise.
[[nodiscard]] TShellResult ShowInFolder(const std::wstring& path);

// The user's desktop folder without a trailing delimiter; "" when unknown.
std::wstring DesktopFolder();

}  // namespace dorvane
