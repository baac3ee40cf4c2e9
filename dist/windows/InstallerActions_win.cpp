// The installer's own step, in a DLL that dorvane.msi carries: the Start menu
// shortcut gets the application user model ID of the launcher it starts, so
// that the taskbar puts the running program on the button pinned from that
// shortcut. The ID comes from the user's own local application-data folder,
// known only on the user's machine, and from the same functions the program
// uses for its own identity, so the two always agree.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

#include "model/LauncherFile.h"
#include "dist/windows/LinkProperties.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "ui/TaskbarIdentity_win.h"

namespace {

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
  wchar_t none[1] = L"";
  DWORD size = 0;
  if (::MsiGetPropertyW(install, name, none, &size) != ERROR_MORE_DATA) return {};
  std::wstring value(size + 1, L'\0');
  size = static_cast<DWORD>(value.size());
  if (::MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
  value.resize(size);
  return value;
}

// A line in the installer's log (msiexec /l*v), where a failure is looked for.
void Log(MSIHANDLE install, const std::wstring& text) {
  const MSIHANDLE record = ::MsiCreateRecord(1);
  if (!record) return;
  ::MsiRecordSetStringW(record, 0, (L"Dorvane: " + text).c_str());
  ::MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  ::MsiCloseHandle(record);
}

}  // namespace

// Runs after the installation's script, when the shortcut exists. The package
// names its shortcut DORVANE_SHORTCUT (a file name in ProgramMenuFolder).
extern "C" __declspec(dllexport) UINT __stdcall SetShortcutIdentity(MSIHANDLE install) {
  const std::wstring program = Property(install, L"INSTALLDIR") + L"dorvane.exe";
  const std::wstring link = Property(install, L"ProgramMenuFolder") + Property(install, L"DORVANE_SHORTCUT");
  // Started from the shortcut the program has no arguments: its launcher is
  // the default one beside the user's application data.
  const std::wstring id = dorvane::LauncherAppUserModelId(dorvane::ConfigFileName({}, program));
  const auto bytes = dorvane::ReadFileBytes(link);
  if (!bytes) {
    Log(install, L"cannot read the shortcut " + link);
    return ERROR_INSTALL_FAILURE;
  }
  const auto changed = dorvane::WithAppUserModelId(*bytes, std::u16string(id.begin(), id.end()));
  if (!changed) {
    Log(install, L"the shortcut " + link + L" is no shell link this installer understands");
    return ERROR_INSTALL_FAILURE;
  }
  if (!dorvane::WriteFileAtomically(link, *changed).ok) {
    Log(install, L"cannot write the shortcut " + link);
    return ERROR_INSTALL_FAILURE;
  }
  Log(install, L"the shortcut " + link + L" carries " + id);
  return ERROR_SUCCESS;
}
