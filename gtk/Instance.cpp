#include "gtk/Instance.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "gtk/Ref.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// What the first run answers a later start: taken, or a launcher of another
// file that came by the same name. Any other status is GIO's own: the call
// failed.
constexpr int kTaken = 0;
constexpr int kNotMine = 75;

// A run that ends just as a start reaches it never answers; by the time the
// bus says so the name is free again, and the next attempt takes it, or
// reaches a start that took it meanwhile.
constexpr int kAttempts = 4;

}  // namespace

std::string ApplicationIdFor(const std::wstring& windowClass) {
  if (windowClass.empty()) return "org.dorvane.Dorvane";
  const std::size_t dot = windowClass.rfind(L'.');
  return "org.dorvane.Dorvane.Launcher_" + ToUtf8(windowClass.substr(dot == std::wstring::npos ? 0 : dot + 1));
}

bool SessionBusKnown() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return !g_str_has_prefix(address, "autolaunch:");
  // Where systemd and dbus-broker put the user's bus, which GLib finds
  // without the variable.
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  const std::string bus = std::string(runtime) + "/bus";
  struct stat st {};
  return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

TInstance::TInstance(std::string id, std::string launcher) : id_(std::move(id)), launcher_(std::move(launcher)) {}

TInstance::~TInstance() {
  if (!app_) return;
  g_signal_handlers_disconnect_by_data(app_, this);
  g_object_unref(app_);
}

TInstance::TRole TInstance::Claim() {
  if (app_) return TRole::First;
  if (!g_application_id_is_valid(id_.c_str()) || !SessionBusKnown()) return TRole::Alone;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    TRef<GApplication> app(g_application_new(id_.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
    // Registration also fails where the run that has the name ends while
    // this start asks it for its actions.
    if (!g_application_register(app.get(), nullptr, nullptr)) continue;
    if (!g_application_get_is_remote(app.get())) {
      // Also where the bus could not be reached after all: GIO then runs
      // this start on its own, and no later start finds it.
      g_signal_connect(app.get(), "command-line", G_CALLBACK(CommandLine), this);
      app_ = app.release();
      return TRole::First;
    }
    // The launcher by its canonical path: the first run compares it with
    // its own, whatever folder either was started in.
    std::string program = g_get_prgname() ? g_get_prgname() : "dorvane";
    std::string launcher = launcher_;
    std::vector<char*> argv{program.data()};
    if (!launcher.empty()) argv.push_back(launcher.data());
    argv.push_back(nullptr);
    const int status = g_application_run(app.get(), static_cast<int>(argv.size()) - 1, argv.data());
    if (status == kTaken) return TRole::HandedOver;
    if (status == kNotMine) return TRole::Alone;
  }
  return TRole::Alone;
}

int TInstance::CommandLine(GApplication*, GApplicationCommandLine* line, gpointer self) {
  auto* p = static_cast<TInstance*>(self);
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(line, &argc);
  const std::string launcher = argc > 1 && argv[1] ? argv[1] : "";
  g_strfreev(argv);
  // Window classes compare paths as Windows does, case aside, and the bus
  // name follows the class: a file whose name differs only in case is
  // another launcher, which runs on its own.
  if (launcher != p->launcher_) return kNotMine;
  if (p->OnAnotherStart) p->OnAnotherStart();
  return kTaken;
}

}  // namespace dorvane
