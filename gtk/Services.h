#pragma once
// The desktop's own calls the GTK front end makes (starting a plan, showing a
// file in its folder, a new launcher's desktop entries, the launcher's icon
// file) and the dialogs it puts up. The dialogs are a seam of their own: a
// test scripts them, and sees what would have been asked and told.
#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Launch.h"
#include "platform/AtomicFile.h"
#include "platform/Reason.h"
#include "presenter/View.h"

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

// The local files a drop's URI list names, as paths; URIs of anything else
// are left out, as nothing could start them from here.
std::vector<std::wstring> DroppedFiles(GtkSelectionData* data);

// The dialogs of the popup and its editor, modal above parent (nullptr
// before there is a window); each returns once the user answered.
class IPopupDialogs {
 public:
  virtual ~IPopupDialogs() = default;
  // Tells the user something; kind chooses the dialog's icon, and the title
  // is its kind's word where none is given.
  virtual void Tell(GtkWindow* parent, TMessageKind kind, const std::string& title, const std::string& text) = 0;
  // Asks a question with Yes and No; true for Yes.
  virtual bool Ask(GtkWindow* parent, const std::string& title, const std::string& text) = 0;
  // The path the user chose (UTF-8), or nothing when they cancelled.
  virtual std::optional<std::string> ChooseFile(GtkWindow* parent, const TFileQuestion& question) = 0;

  void ReportError(GtkWindow* parent, const std::string& text) { Tell(parent, TMessageKind::Error, {}, text); }
};

// Starts the plan with GLib and GIO: a program with g_spawn (its parameters
// split by g_shell_parse_argv, no shell in between) in its working folder, a
// desktop entry through GDesktopAppInfo, anything else in its default
// application.
TLaunchResult CarryOut(const TLaunchPlan& plan, GdkDisplay* display);

// The probe of the plan on this system's files and search path.
TLaunchProbe SystemProbe();

// The desktop itself: launching as above, the dialogs GTK's own.
class TDesktopServices : public IPopupDialogs {
 public:
  TLaunchResult Launch(const TLaunchCommand& command, GdkDisplay* display);
  void Tell(GtkWindow* parent, TMessageKind kind, const std::string& title, const std::string& text) override;
  bool Ask(GtkWindow* parent, const std::string& title, const std::string& text) override;
  std::optional<std::string> ChooseFile(GtkWindow* parent, const TFileQuestion& question) override;
  // A new launcher's desktop entries (launcherPath absolute): in the user's
  // applications and on the desktop, showing the launcher's own icon (as
  // stored; empty: the program's); not ok, with the reason, when they could
  // not be written.
  TFileResult MakeDesktopEntries(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon);
  // Through the file manager's D-Bus interface (org.freedesktop.FileManager1),
  // else the folder opened in its default application.
  TLaunchResult ShowInFolder(const std::wstring& path, GdkDisplay* display);
  // The launcher's own icon (ICO bytes, already stored in the launcher)
  // written where the desktop reads it.
  TFileResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon);
  // The launcher's desktop entries given that icon's file, and its earlier
  // icon files no entry names any more removed; not ok, with the reason,
  // when an entry of the launcher could not be changed.
  TFileResult GiveLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon);
};

}  // namespace dorvane
