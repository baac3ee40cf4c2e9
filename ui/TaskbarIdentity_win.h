#pragma once
// The taskbar identity of a launcher: one function gives it, for the running
// process and for the shortcut that starts the launcher, so both always agree.
#include <functional>
#include <string>

namespace dorvane {

// The path as the system completes it against the current folder; the text
// itself when the system cannot.
std::wstring FullPathName(const std::wstring& path);

// The application user model ID of the launcher on this configuration file,
// from its full path.
std::wstring LauncherAppUserModelId(const std::wstring& configPath);

// Gives the launcher's ID to setter, before any window exists; the program
// passes SetCurrentProcessExplicitAppUserModelID, tests record the call.
// Returns what setter returns: whether the system took the ID.
bool ApplyTaskbarIdentity(const std::wstring& configPath, const std::function<bool(const std::wstring&)>& setter);

// The setter the program uses: the process's explicit application user model ID.
bool SetProcessAppUserModelId(const std::wstring& id);

}  // namespace dorvane
