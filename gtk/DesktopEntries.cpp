/*
 * Writes and updates a launcher's desktop entries and its icon file, and clears away icon files no
 * longer in use. What ties them together is AppUserModelIdFor: it begins the icon file's name and
 * is compared with an entry's window class before that entry is changed. For a new picture, the
 * icon file should be written and the entries pointed at it before ForgetEarlierLauncherIcons
 * runs, because that keeps whatever an entry still names. Files are replaced through
 * WriteFileAtomically, so permissions are set again afterwards.
 */
#include "gtk/DesktopEntries.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "gtk/Icons.h"
#include "gtk/Ref.h"
#include "platform/AppUserModelId.h"

#include "i18n/Messages.h"
#include "model/CommandsLogic.h"
#include "model/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/Reason.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

TFileResult MadeFolder(const std::wstring& folder) {
  TFileResult r;
  // Missing parents are made too, open to the user alone; a folder that already exists is a
  // success.
  r.ok = g_mkdir_with_parents(ToUtf8(folder).c_str(), 0700) == 0;
  if (!r.ok)
    r.reason = TReason(N_(L"Cannot save \"%s\": %s"),
                       {TReason::Verbatim(folder), TReason::Verbatim(FromUtf8(g_strerror(errno)))});
  return r;
}

TFileResult Failure(const std::wstring& file, const char* why) {
  TFileResult r;
  // ok is left as it starts out, which callers read as failure.
  r.reason = TReason(N_(L"Cannot save \"%s\": %s"), {TReason::Verbatim(file), TReason::Verbatim(FromUtf8(why))});
  return r;
}

// The icon of one entry file, when it is the launcher's; a missing file or
// another launcher's entry is left alone.
TFileResult GiveEntryIcon(const std::wstring& entry, const std::wstring& launcherPath, const std::wstring& iconFile) {
  const std::string path = ToUtf8(entry);
  TFileResult done;
  // Having nothing to change is a success, so this result serves both a missing file and another
  // launcher's entry.
  done.ok = true;
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return done;
  GKeyFile* keys = g_key_file_new();
  GError* error = nullptr;
  // Without these flags the comments and translated names in the entry would be lost when it is
  // written back.
  const bool read = g_key_file_load_from_file(
      keys, path.c_str(), static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error);
  if (!read) {
    TFileResult failed = Failure(entry, error ? error->message : "");
    g_clear_error(&error);
    g_key_file_free(keys);
    return failed;
  }
  gchar* owner = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_STARTUP_WM_CLASS, nullptr);
  // An entry without a window class has no owner to compare, so it is not ours.
  const bool ours = owner && FromUtf8(owner) == AppUserModelIdFor(launcherPath);
  g_free(owner);
  if (!ours) {
    g_key_file_free(keys);
    return done;
  }
  g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, ToUtf8(iconFile).c_str());
  gsize size = 0;
  gchar* text = g_key_file_to_data(keys, &size, nullptr);
  g_key_file_free(keys);
  struct stat st {};
  // The mode is read before the write, since the replaced file need not keep it. Masking with
  // 07777 drops the file type: 0100755 becomes 0755.
  const bool statted = ::stat(path.c_str(), &st) == 0;
  TFileResult written = WriteFileAtomically(entry, std::string_view(text, size));
  g_free(text);
  // The copy on the desktop stays one that may be started.
  if (written && statted) (void)g_chmod(path.c_str(), st.st_mode & 07777);
  return written;
}

}  // namespace

TFileResult WriteDesktopEntries(const std::wstring& programPath, const std::wstring& launcherPath,
                                const std::wstring& applicationsFolder, const std::wstring& desktopFolder,
                                const std::wstring& iconFile) {
  const std::string text = DesktopEntryText(programPath, launcherPath, iconFile);
  const std::wstring name = DesktopEntryFileName(launcherPath);
  // Only the applications folder is made when missing; a desktop folder that does not exist just
  // means no copy.
  if (TFileResult made = MadeFolder(applicationsFolder); !made) return made;
  TFileResult written = WriteFileAtomically(applicationsFolder + L"/" + name, text);
  if (!written || desktopFolder.empty() || !DirectoryExists(desktopFolder)) return written;
  const std::wstring copy = desktopFolder + L"/" + name;
  // If the copy fails the result is a failure, yet the entry in the applications folder stays.
  written = WriteFileAtomically(copy, text);
  // A desktop starts an entry on it only when it may be run.
  if (written) (void)g_chmod(ToUtf8(copy).c_str(), 0755);
  return written;
}

TFileResult GiveDesktopEntriesIcon(const std::wstring& launcherPath, const std::wstring& iconFile,
                                   const std::wstring& applicationsFolder, const std::wstring& desktopFolder) {
  const std::wstring name = DesktopEntryFileName(launcherPath);
  TFileResult given = GiveEntryIcon(applicationsFolder + L"/" + name, launcherPath, iconFile);
  // No check that the desktop folder exists is needed, as GiveEntryIcon accepts a missing file. A
  // failure on the first entry leaves the second untouched.
  if (!given || desktopFolder.empty()) return given;
  return GiveEntryIcon(desktopFolder + L"/" + name, launcherPath, iconFile);
}

std::wstring LauncherIconFileIn(const std::wstring& iconsFolder, const std::wstring& launcherPath,
                                const std::vector<std::uint8_t>& icon) {
  // Only makes the name and writes nothing. The same bytes give the same name, so callers must
  // pass the icon exactly as it was written.
  return iconsFolder + L"/" + AppUserModelIdFor(launcherPath) + L"." + ContentTag(icon) + L".png";
}

void ForgetEarlierLauncherIcons(const std::wstring& iconsFolder, const std::wstring& launcherPath,
                                const std::wstring& keep, const std::vector<std::wstring>& entryFolders) {
  // The icons every entry there names, read as the desktop reads them.
  std::vector<std::string> named;
  for (const std::wstring& folder : entryFolders) {
    for (const DirEntry& entry : ListDirectory(folder)) {
      if (entry.isDirectory || ExtensionPart(entry.name) != L".desktop") continue;
      GKeyFile* keys = g_key_file_new();
      // An entry that cannot be loaded adds no name to the list.
      if (g_key_file_load_from_file(keys, ToUtf8(folder + L"/" + entry.name).c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* icon = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr)) {
          named.emplace_back(icon);
          g_free(icon);
        }
      }
      g_key_file_free(keys);
    }
  }
  const std::wstring stem = AppUserModelIdFor(launcherPath);
  for (const DirEntry& entry : ListDirectory(iconsFolder)) {
    if (entry.isDirectory) continue;
    const std::wstring path = iconsFolder + L"/" + entry.name;
    // Compared as text, so keep must be spelled as LauncherIconFileIn builds it from the same
    // folder.
    if (path == keep) continue;
    // Two forms belong to this launcher: its stem with a content tag, and the stem alone. Other
    // launchers' icons have another stem and are passed over.
    if (!IsContentNamed(entry.name, stem, L".png", PathStyle::Posix) && entry.name != stem + L".png") continue;
    // Only an entry giving the full path protects a file; an icon named by its theme name matches
    // none here.
    if (std::find(named.begin(), named.end(), ToUtf8(path)) != named.end()) continue;
    (void)g_unlink(ToUtf8(path).c_str());
  }
  (void)::utimensat(AT_FDCWD, ToUtf8(iconsFolder).c_str(), nullptr, 0);
}

TFileResult WriteLauncherIconFile(const std::vector<std::uint8_t>& icon, const std::wstring& file) {
  TRef<GdkPixbuf> image = LargestIcoImage(icon);
  // Bytes that give no picture to scale fail without a reason of the
  // system's: the presenter says what that means in its own words.
  if (!image) return TFileResult{};
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  // Encoded in memory first, so a picture that cannot be encoded leaves neither a folder nor a
  // partial file behind.
  if (!gdk_pixbuf_save_to_buffer(image.get(), &buffer, &size, "png", &error, nullptr)) {
    TFileResult failed = Failure(file, error ? error->message : "");
    g_clear_error(&error);
    return failed;
  }
  const std::string png(buffer, size);
  g_free(buffer);
  // On a first run the icons folder does not exist yet.
  if (TFileResult made = MadeFolder(FolderOf(file)); !made) return made;
  return WriteFileAtomically(file, png);
}

// With a data folder of /home/u/.local/share this is /home/u/.local/share/dorvane/icons.
std::wstring UserLauncherIconsFolder() { return FromUtf8(g_get_user_data_dir()) + L"/dorvane/icons"; }

std::wstring UserApplicationsFolder() { return FromUtf8(g_get_user_data_dir()) + L"/applications"; }

// An empty result makes WriteDesktopEntries and GiveDesktopEntriesIcon leave out the desktop copy.
std::wstring UserDesktopFolder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  // Without a configured desktop GLib answers the home folder, which is none.
  if (!desktop || std::string(desktop) == g_get_home_dir()) return {};
  return FromUtf8(desktop);
}

}  // namespace dorvane
