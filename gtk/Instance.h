#pragma once
// One run per launcher file in a desktop session: a start of a launcher that
// is already up hands over to that run through the session bus and ends, as
// a second start on Windows brings the open editor forward. Without a
// session bus every start runs on its own, as it always did.
#include <gio/gio.h>

#include <functional>
#include <string>

namespace dorvane {

// The launcher's name on the session bus: "org.dorvane.Dorvane" for the
// default launcher (windowClass empty), else "org.dorvane.Dorvane.Launcher_"
// and the hash its window class (AppUserModelIdFor) ends in, so the bus name
// and the dock's class always name the same file. A bus name's elements may
// not start with a digit; the hash may, hence the prefix.
std::string ApplicationIdFor(const std::wstring& windowClass);

// Whether the session has a bus this process can reach without starting
// one: GLib would otherwise autolaunch a bus, which costs the start a
// process and, on a machine without one, its time.
bool SessionBusKnown();

class TInstance {
 public:
  enum class TRole {
    First,       // this run shows the launcher and takes later starts
    HandedOver,  // the running one took this start: end now, with 0
    Alone,       // no bus, or the name is someone else's: run as before
  };

  // launcher: the canonical path of the launcher file; empty for the
  // default launcher.
  TInstance(std::string id, std::string launcher);
  ~TInstance();
  TInstance(const TInstance&) = delete;
  TInstance& operator=(const TInstance&) = delete;

  // Takes the launcher's name, or hands this start to the run that has it.
  [[nodiscard]] TRole Claim();

  // In the first run: a later start of the same launcher, on the main loop.
  std::function<void()> OnAnotherStart;

 private:
  static int CommandLine(GApplication*, GApplicationCommandLine* line, gpointer self);

  std::string id_;
  std::string launcher_;
  GApplication* app_ = nullptr;
};

}  // namespace dorvane
