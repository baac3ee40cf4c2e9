#pragma once
// "Make new launcher" on a Linux desktop: the new launcher's desktop entry in
// the user's applications (menus and docks find it there) and, where the
// user has a desktop folder, a copy on the desktop.
#include <string>

#include "platform/AtomicFile.h"

namespace dorvane {

// Writes the entry of launcherPath (absolute) started by programPath into
// applicationsFolder (made when missing) and, when desktopFolder is not empty
// and exists, a copy there that may be started (mode 0755). Not ok, with the
// reason, when either cannot be written.
TFileResult WriteDesktopEntries(const std::wstring& programPath, const std::wstring& launcherPath,
                                const std::wstring& applicationsFolder, const std::wstring& desktopFolder);

// The user's folders for them: $XDG_DATA_HOME/applications, and the desktop
// folder of the user's directories (empty when it is only the home folder).
std::wstring UserApplicationsFolder();
std::wstring UserDesktopFolder();

}  // namespace dorvane
