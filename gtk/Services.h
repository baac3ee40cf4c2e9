#pragma once
// What the popup asks of the desktop: to start an entry and to tell the user
// something went wrong. A test puts a recorder here and sees what would have
// been started without starting anything.
#include <gtk/gtk.h>

#include <string>

#include "model/Launch.h"

namespace dorvane {

struct [[nodiscard]] TLaunchResult {
  bool ok = false;
  std::string reason;  // the system's message (UTF-8) when not ok
  explicit operator bool() const noexcept { return ok; }
};

class IPopupServices {
 public:
  virtual ~IPopupServices() = default;
  // Starts an entry; not ok, with the reason, when nothing was started.
  virtual TLaunchResult Launch(const TLaunchCommand& command, GdkDisplay* display) = 0;
  // Tells the user of an error above parent, and returns once they read it.
  virtual void ReportError(GtkWindow* parent, const std::string& text) = 0;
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
};

}  // namespace dorvane
