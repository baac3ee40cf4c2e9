/*
 * Builds the launcher's path from text alone, without looking whether the file exists; the data
 * folder is asked for only when no argument names a file.
 */
#include "model/LauncherFile.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace dorvane {
namespace {

bool IsAppDataTrim(wchar_t c) { return c <= L' '; }

}  // namespace

std::wstring GetLocalAppDataPath() {
  std::wstring path = ShellLocalAppDataFolder();
  const auto first = std::find_if_not(path.begin(), path.end(), IsAppDataTrim);
  const auto last = std::find_if_not(path.rbegin(), path.rend(), IsAppDataTrim).base();
  // For an all-blank path first is the end and last the beginning, a range that must not be built.
  path = first < last ? std::wstring(first, last) : std::wstring();
  if (path.empty()) return {};
  if (path.back() != kPathDelimiter) path += kPathDelimiter;
  return path;
}

std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath,
                            const std::wstring& localAppDataPath) {
  if (!args.empty()) return args.front();
  std::wstring name = FileNameOf(exePath);
  const std::size_t dot = name.rfind(L'.');
  // Only the last dot counts: tool.v2.exe gives tool.v2.dvx.
  if (dot != std::wstring::npos) name.resize(dot);
  // Nothing is put between folder and name, so the folder must end in its delimiter.
  return localAppDataPath + name + kLauncherExtension;
}

std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath) {
  if (!args.empty()) return args.front();
  return ConfigFileName(args, exePath, GetLocalAppDataPath());
}

}  // namespace dorvane
