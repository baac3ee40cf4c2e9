#include "gtk/DesktopEntries.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

#include "i18n/Messages.h"
#include "model/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/Reason.h"
#include "platform/Text.h"

namespace dorvane {

TFileResult WriteDesktopEntries(const std::wstring& programPath, const std::wstring& launcherPath,
                                const std::wstring& applicationsFolder, const std::wstring& desktopFolder) {
  const std::string text = DesktopEntryText(programPath, launcherPath);
  const std::wstring name = DesktopEntryFileName(launcherPath);
  if (g_mkdir_with_parents(ToUtf8(applicationsFolder).c_str(), 0700) != 0) {
    TFileResult r;
    r.reason = TReason(N_(L"Cannot save \"%s\": %s"),
                       {TReason::Verbatim(applicationsFolder), TReason::Verbatim(FromUtf8(g_strerror(errno)))});
    return r;
  }
  TFileResult written = WriteFileAtomically(applicationsFolder + L"/" + name, text);
  if (!written || desktopFolder.empty() || !DirectoryExists(desktopFolder)) return written;
  const std::wstring copy = desktopFolder + L"/" + name;
  written = WriteFileAtomically(copy, text);
  // A desktop starts an entry on it only when it may be run.
  if (written) (void)g_chmod(ToUtf8(copy).c_str(), 0755);
  return written;
}

std::wstring UserApplicationsFolder() { return FromUtf8(g_get_user_data_dir()) + L"/applications"; }

std::wstring UserDesktopFolder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  // Without a configured desktop GLib answers the home folder, which is none.
  if (!desktop || std::string(desktop) == g_get_home_dir()) return {};
  return FromUtf8(desktop);
}

}  // namespace dorvane
