/*
 * Completes a launcher's configuration path to a full path, derives the taskbar ID from that, and
 * hands the ID to a setter the caller supplies.
 */
#include "ui/TaskbarIdentity_win.h"

#include <windows.h>
#include <shobjidl.h>

#include "platform/AppUserModelId.h"

namespace dorvane {

std::wstring FullPathName(const std::wstring& path) {
  if (path.empty()) return path;
  // The size with the terminator when the buffer is too small; the length without it otherwise.
  std::wstring full(MAX_PATH, L'\0');
  // A second call normally fits, but another thread can change the current folder between calls
  // and lengthen the result; after three tries the path returns as given.
  for (int tries = 0; tries < 3; ++tries) {
    const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.assign(n, L'\0');
  }
  return path;
}

std::wstring LauncherAppUserModelId(const std::wstring& configPath) {
  return AppUserModelIdFor(FullPathName(configPath));
}

bool ApplyTaskbarIdentity(const std::wstring& configPath, const std::function<bool(const std::wstring&)>& setter) {
  return setter(LauncherAppUserModelId(configPath));
}

bool SetProcessAppUserModelId(const std::wstring& id) {
  return SUCCEEDED(::SetCurrentProcessExplicitAppUserModelID(id.c_str()));
}

}  // namespace dorvane
