/*
 * Asks the shell through a MAX_PATH buffer; FALSE keeps it from creating the folder.
 */
#include <windows.h>
#include <shlobj.h>

#include "platform/Folders.h"

namespace dorvane {

std::wstring ShellLocalAppDataFolder() {
  wchar_t buf[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, buf, CSIDL_LOCAL_APPDATA, FALSE)) return {};
  return buf;
}

}  // namespace dorvane
