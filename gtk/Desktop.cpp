/*
 * Carries out the presenter's requests by passing them to TDesktopServices and turning its results
 * into the presenter's own outcome types. Failures keep the reason the service gave. Most calls
 * stand alone, but WriteLauncherIcon has to come before GiveLauncherIcon, which takes the icon
 * from writtenIcon_ and not from its arguments.
 */
#include "gtk/Desktop.h"

#include <gio/gdesktopappinfo.h>

#include "gtk/DesktopEntries.h"
#include "gtk/Icons.h"
#include "gtk/Ref.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

TStartOutcome Outcome(const TLaunchResult& result) {
  if (result) return {};
  return {TStartResult::Failed, result.reason};
}

// The file is handed on only with success; a failure carries the reason alone.
TStepResult Step(const TFileResult& result, std::wstring file = {}) {
  if (!result) return TStepResult::Failure(result.reason);
  return TStepResult::Done(std::move(file));
}

}  // namespace

TStartOutcome TGtkDesktop::Start(const TLaunchCommand& command, const std::wstring&) {
  return Outcome(system_.Launch(command, gdk_display_get_default()));
}

TStartOutcome TGtkDesktop::OpenDocument(const std::wstring& file) {
  // Only the file is filled in; the command's other two fields stay empty.
  return Outcome(system_.Launch(TLaunchCommand{file, L"", L""}, gdk_display_get_default()));
}

TStepResult TGtkDesktop::ShowInFolder(const std::wstring& path) {
  const TLaunchResult shown = system_.ShowInFolder(path, gdk_display_get_default());
  if (!shown) return TStepResult::Failure(shown.reason);
  return TStepResult::Done();
}

std::wstring TGtkDesktop::FullPath(const std::wstring& path) {
  // Works on the text alone, so the file need not exist and links are not resolved. A relative
  // path is taken from the current folder: in /home/u, "a/../b" gives "/home/u/b".
  TGString full(g_canonicalize_filename(ToUtf8(path).c_str(), nullptr));
  return FromUtf8(full.get());
}

TStepResult TGtkDesktop::MakeLauncherShortcuts(const std::wstring& launcherPath,
                                               const std::vector<std::uint8_t>& icon) {
  return Step(system_.MakeDesktopEntries(launcherPath, icon));
}

std::vector<std::uint8_t> TGtkDesktop::LauncherIconFrom(const std::wstring& file) {
  return OneImageIcon(IconFromFile(ToUtf8(file)));
}

TStepResult TGtkDesktop::WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) {
  // Kept before the outcome is known, so after a failed write it already holds the new icon.
  writtenIcon_ = icon;
  const TFileResult written = system_.WriteLauncherIcon(launcherPath, icon);
  // A failure the system has no words for is a picture that could not be scaled.
  if (!written && written.reason.empty()) return {TStepResult::Status::NotScaled, {}, {}};
  // The name is worked out from the same bytes that were written, because the content tag in it
  // depends on them.
  return Step(written, LauncherIconFileIn(UserLauncherIconsFolder(), launcherPath, icon));
}

TStepResult TGtkDesktop::GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring&) {
  // The file just written is named by the launcher and its icon.
  return Step(system_.GiveLauncherIcon(launcherPath, writtenIcon_));
}

std::vector<std::uint8_t> TGtkDesktop::EntryIconFrom(const std::wstring& file) { return IconFromFile(ToUtf8(file)); }

std::optional<TFileDetails> TGtkDesktop::FileDetails(const std::wstring& file) {
  TFileDetails details;
  // Stands for every file that is not a readable application entry, a broken .desktop file
  // included; the result is never empty.
  details.displayName = FileNameOf(file);
  const std::string path = ToUtf8(file);
  // A folder may also be named "x.desktop", and is then treated as any other file.
  if (g_str_has_suffix(path.c_str(), ".desktop") && !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    if (TRef<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(path.c_str())); app) {
      // An application's entry stands for the application it starts.
      details.link = true;
      details.displayName = FromUtf8(g_app_info_get_name(G_APP_INFO(app.get())));
      details.icon = IcoFromGIcon(g_app_info_get_icon(G_APP_INFO(app.get())));
    }
  }
  return details;
}

std::vector<std::wstring> TGtkDesktop::Languages() {
  std::vector<std::wstring> codes;
  ListLanguages(L"default", codes);
  return codes;
}

}  // namespace dorvane
