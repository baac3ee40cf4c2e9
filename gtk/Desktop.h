#pragma once
// The presenter's desktop on Linux, over GLib and GIO: entries started as
// their plan says, a file shown in its folder by the file manager, a new
// launcher's desktop entries, the launcher's icon file, and what a chosen
// file brings to the editor. A test overrides the calls that leave the
// process and records them instead.
#include <gtk/gtk.h>

#include "gtk/Services.h"
#include "presenter/Desktop.h"

namespace dorvane {

class TGtkDesktop : public ILauncherDesktop {
 public:
  // Starts an entry. There is no elevation prompt on this desktop: an
  // entry run as administrator starts as the user, as any other.
  TStartOutcome Start(const TLaunchCommand& command, const std::wstring& verb) override;
  // The help document, in the desktop's viewer for it.
  TStartOutcome OpenDocument(const std::wstring& file) override;
  TStepResult ShowInFolder(const std::wstring& path) override;
  std::wstring FullPath(const std::wstring& path) override;
  // The desktop entries in the user's applications and on the desktop,
  // showing the launcher's own icon where it has one.
  TStepResult MakeLauncherShortcuts(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override;
  std::vector<std::uint8_t> LauncherIconFrom(const std::wstring& file) override;
  TStepResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override;
  TStepResult GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) override;
  std::vector<std::uint8_t> EntryIconFrom(const std::wstring& file) override;
  // An application's desktop entry gives its name in the user's language
  // and its icon; any other file its own name and no icon, so that the
  // editor shows the theme's icon for it, as the list will.
  std::optional<TFileDetails> FileDetails(const std::wstring& file) override;
  // The catalogues shipped beside the program.
  std::vector<std::wstring> Languages() override;

 private:
  TDesktopServices system_;
  // The icon last written for the launcher: its file's name is made from
  // it, and the entries are given that file.
  std::vector<std::uint8_t> writtenIcon_;
};

}  // namespace dorvane
