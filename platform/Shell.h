#pragma once
// The shell's view of files: shortcut files read and written, what the shell
// calls a file, a file shown in its folder, and the desktop folder. No window
// types; on systems without these services every call reports that it has
// nothing.
#include <optional>
#include <string>
#include <vector>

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
// With iconPath the shortcut shows that icon file's first icon.
[[nodiscard]] TShellResult WriteShortcut(const std::wstring& linkPath, const std::wstring& target,
                                         const std::wstring& arguments, const std::wstring& workingDir,
                                         const std::wstring& appUserModelId, const std::wstring& iconPath = {});

// A folder where shortcuts to a launcher may be, and whether its subfolders
// are looked in too.
struct TShortcutFolder {
  std::wstring path;
  bool recursive = false;
};
// Where the shell keeps the user's shortcuts to a launcher: the desktop; the
// Start menu's programs, subfolders too; the taskbar's pinned items
// ("%APPDATA%\Microsoft\Internet Explorer\Quick Launch\User Pinned\TaskBar"),
// whose ImplicitAppShortcuts subfolders hold the copies the shell made
// itself. A folder the system cannot name is left out.
std::vector<TShortcutFolder> LauncherShortcutFolders();

// What giving the launcher's shortcuts a new icon found.
struct TShortcutIconChange {
  int updated = 0;
  // The icon files the launcher's shortcuts named before (as written in them).
  std::vector<std::wstring> formerIcons;
  // The icon files every shortcut looked at names now, the launcher's and
  // others' alike.
  std::vector<std::wstring> iconsInUse;
};
// Gives every shortcut in folders that starts this program on the launcher
// file configPath the icon iconPath (beside the launcher file), keeping the
// rest of each shortcut (its application id among it), and tells the shell
// of each one changed and of the change as a whole. A shortcut is the
// launcher's when the file its argument names is configPath, compared by
// file identity (FileKeyOf) whatever the spelling, and its target is this
// program. Other shortcuts are only read, never written. The icon goes into
// the shortcut file's bytes, so everything else it holds stays. ok, also
// when none is found; otherwise the first failed step, the other shortcuts
// changed all the same. *change (when given) is filled either way.
[[nodiscard]] TShellResult SetLauncherShortcutIcons(const std::vector<TShortcutFolder>& folders,
                                                    const std::wstring& configPath, const std::wstring& iconPath,
                                                    TShortcutIconChange* change = nullptr);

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
