#pragma once
// What the popup asks of the desktop: to start an entry and to tell the user
// something went wrong. A test puts a recorder here and sees what would have
// been started without starting anything.
#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Launch.h"
#include "platform/AtomicFile.h"
#include "platform/Reason.h"

namespace dorvane {

struct [[nodiscard]] TLaunchResult {
  bool ok = false;
  TReason reason;  // when not ok: the system's message, shown as it stands
  explicit operator bool() const noexcept { return ok; }
};

// What a file prompt asks for; texts and paths in UTF-8.
struct TFileQuestion {
  enum class Kind { OpenFile, Folder, SaveFile };
  Kind kind = Kind::OpenFile;
  std::string title;
  std::string folder;  // where it opens; the prompt's own choice when empty
  // The kinds of file offered, as "Name|*.a;*.b|Other name|*.c"; every file
  // when empty.
  std::string filter;
};

// A file filter's text as its named groups of patterns, in order; a name
// without patterns is left out.
struct TFileFilter {
  std::string name;
  std::vector<std::string> patterns;
  bool operator==(const TFileFilter&) const = default;
};
std::vector<TFileFilter> ParseFileFilter(const std::string& text);

class IPopupServices {
 public:
  virtual ~IPopupServices() = default;
  // Starts an entry; not ok, with the reason, when nothing was started.
  virtual TLaunchResult Launch(const TLaunchCommand& command, GdkDisplay* display) = 0;
  // Tells the user of an error above parent, and returns once they read it.
  virtual void ReportError(GtkWindow* parent, const std::string& text) = 0;
  // Asks a question with Yes and No above parent; true for Yes.
  virtual bool Ask(GtkWindow* parent, const std::string& title, const std::string& text) = 0;
  // The path the user chose (UTF-8), or nothing when they cancelled.
  virtual std::optional<std::string> ChooseFile(GtkWindow* parent, const TFileQuestion& question) = 0;
  // Tells the user something that went well above parent, and returns once
  // they read it.
  virtual void Inform(GtkWindow* parent, const std::string& title, const std::string& text) = 0;
  // A new launcher's desktop entries (launcherPath absolute): in the user's
  // applications and on the desktop; not ok, with the reason, when they
  // could not be written.
  virtual TFileResult MakeDesktopEntries(const std::wstring& launcherPath) = 0;
  // Shows a file or folder (an absolute path) selected in its folder, in the
  // desktop's file manager; not ok, with the reason, when nothing was shown.
  virtual TLaunchResult ShowInFolder(const std::wstring& path, GdkDisplay* display) = 0;
  // The launcher's own icon (ICO bytes, already stored in the launcher)
  // written where the desktop reads it; not ok, with the reason, when it
  // could not be.
  virtual TFileResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) = 0;
  // The launcher's desktop entries given that icon; not ok, with the reason,
  // when an entry of the launcher could not be changed.
  virtual TFileResult GiveLauncherIcon(const std::wstring& launcherPath) = 0;
};

// Starts the plan with GLib and GIO: a program with g_spawn (its parameters
// split by g_shell_parse_argv, no shell in between) in its working folder, a
// desktop entry through GDesktopAppInfo, anything else in its default
// application.
TLaunchResult CarryOut(const TLaunchPlan& plan, GdkDisplay* display);

// The probe of the plan on this system's files and search path.
TLaunchProbe SystemProbe();

// The desktop itself: launching as above, errors in a modal message dialog.
class TDesktopServices : public IPopupServices {
 public:
  TLaunchResult Launch(const TLaunchCommand& command, GdkDisplay* display) override;
  void ReportError(GtkWindow* parent, const std::string& text) override;
  bool Ask(GtkWindow* parent, const std::string& title, const std::string& text) override;
  std::optional<std::string> ChooseFile(GtkWindow* parent, const TFileQuestion& question) override;
  void Inform(GtkWindow* parent, const std::string& title, const std::string& text) override;
  TFileResult MakeDesktopEntries(const std::wstring& launcherPath) override;
  // Through the file manager's D-Bus interface (org.freedesktop.FileManager1),
  // else the folder opened in its default application.
  TLaunchResult ShowInFolder(const std::wstring& path, GdkDisplay* display) override;
  TFileResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override;
  TFileResult GiveLauncherIcon(const std::wstring& launcherPath) override;
};

}  // namespace dorvane
