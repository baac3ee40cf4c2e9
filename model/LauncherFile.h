#pragma once
// Which launcher file a run opens. The views name it when they start a
// launcher or make a new one, so it is the model's, not the store's.
#include <string>
#include <vector>

namespace dorvane {

// The extension of a launcher file; never translated.
inline constexpr const wchar_t* kLauncherExtension = L".dvx";

// args: the command-line arguments after the program's own path. The first
// one names the launcher file; with none, the program's own name with the
// launcher extension in the local application-data folder.
std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath);
std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath,
                            const std::wstring& localAppDataPath);
// The local application-data folder with a trailing delimiter, or "".
std::wstring GetLocalAppDataPath();

}  // namespace dorvane
