#pragma once
// "Make new launcher" on a Linux desktop: the new launcher's desktop entry in
// the user's applications (menus and docks find it there) and, where the
// user has a desktop folder, a copy on the desktop.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"

namespace dorvane {

// Writes the entry of launcherPath (absolute) started by programPath into
// applicationsFolder (made when missing) and, when desktopFolder is not empty
// and exists, a copy there that may be started (mode 0755). Not ok, with the
// reason, when either cannot be written.
// iconFile is the launcher's own icon where it has one (empty: the program's).
TFileResult WriteDesktopEntries(const std::wstring& programPath, const std::wstring& launcherPath,
                                const std::wstring& applicationsFolder, const std::wstring& desktopFolder,
                                const std::wstring& iconFile = {});

// Gives the launcher's desktop entries in applicationsFolder and desktopFolder
// the icon file. Only entries that are this launcher's (by their window
// class) change, and only their icon: another launcher's entry of the same
// file name, and whatever the user changed in an entry, stay. Launchers made
// on another machine have no entries here; that is no failure.
TFileResult GiveDesktopEntriesIcon(const std::wstring& launcherPath, const std::wstring& iconFile,
                                   const std::wstring& applicationsFolder, const std::wstring& desktopFolder);

// Where the desktop finds a launcher's own icon: a PNG in iconsFolder named
// by the launcher's identity, so two launchers of the same name in different
// folders keep theirs apart, and by the icon's content tag (icon: the
// launcher's icon as stored), so a dock or shell that keeps pictures by
// their file's name meets a new name for a new picture:
// "<folder>/Dorvane.Launcher.<hash>.<tag>.png".
std::wstring LauncherIconFileIn(const std::wstring& iconsFolder, const std::wstring& launcherPath,
                                const std::vector<std::uint8_t>& icon);

// Removes the launcher's earlier icon files from iconsFolder (those named
// after their content for it, and the one named by its identity alone that
// earlier versions wrote), all but keep, that no desktop entry in
// entryFolders names any more, be it ours or the user's own; nothing else
// there is touched. Then marks the folder changed (its time stamp, as
// gtk-update-icon-cache users do) so icon caches look again.
void ForgetEarlierLauncherIcons(const std::wstring& iconsFolder, const std::wstring& launcherPath,
                                const std::wstring& keep, const std::vector<std::wstring>& entryFolders);

// The launcher's icon (ICO bytes) written as that PNG, its largest image at
// its own size; the folder is made when missing.
TFileResult WriteLauncherIconFile(const std::vector<std::uint8_t>& icon, const std::wstring& file);

// The user's folders for them: $XDG_DATA_HOME/applications, and the desktop
// folder of the user's directories (empty when it is only the home folder).
std::wstring UserApplicationsFolder();
std::wstring UserDesktopFolder();
// $XDG_DATA_HOME/dorvane/icons: the launchers' own icons.
std::wstring UserLauncherIconsFolder();

}  // namespace dorvane
