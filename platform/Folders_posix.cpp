/*
 * Finds the data folder: an absolute XDG_DATA_HOME wins, then .local/share under HOME, then an
 * empty string.
 */
#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace dorvane {

std::wstring ShellLocalAppDataFolder() {
  if (auto xdg = GetEnvironment(L"XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == L'/') return *xdg;
  if (auto home = GetEnvironment(L"HOME"); home && !home->empty()) return *home + L"/.local/share";
  return {};
}

}  // namespace dorvane
