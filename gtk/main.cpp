// The program entry on a GTK desktop: one popup per start; closing it ends the
// run. A start of a launcher that is already up hands over to that run.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtk/Appearance.h"
#include "gtk/Desktop.h"
#include "gtk/Instance.h"
#include "gtk/Popup.h"
#include "gtk/Ref.h"
#include "gtk/Services.h"
#include "gtk/Texts.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Launch.h"
#include "model/CommandsLogic.h"
#include "model/LauncherModel.h"
#include "platform/AppUserModelId.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Reason.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

// The tallest monitor's height: no screen shows more rows than that, so only
// their icons are read with the launcher.
int TallestMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  int tallest = 0;
  for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    tallest = std::max(tallest, area.height);
  }
  return tallest;
}

// The launcher's popups in this run: the first one, and one more for each
// start handed over while the last was closing.
class TRun {
 public:
  TRun(std::wstring file, IPopupDialogs& services, ILauncherDesktop& desktop, TPopupOptions options)
      : file_(std::move(file)), services_(services), desktop_(desktop), options_(std::move(options)) {}
  ~TRun() {
    if (startSource_) g_source_remove(startSource_);
    current_.reset();
    old_.reset();
  }
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  // Opens the launcher and shows its popup; false, once the user was told
  // why, when the file cannot be read.
  [[nodiscard]] bool Start() {
    auto shown = std::make_unique<TShown>();
    try {
      const int rows = TLauncherModel::MostEntriesShown(TallestMonitor(), design::Dpi);
      shown->model.Open(file_, static_cast<std::size_t>(std::max(rows, 1)));
    } catch (const EReasonError& e) {
      return Unreadable(ToUtf8(e.reason().Format(TranslateText)));
    } catch (const std::exception& e) {
      return Unreadable(e.what());
    }
    shown->model.Refresh(TranslateText(msg::AddNewItem));
    shown->popup = std::make_unique<TPopup>(shown->model, services_, desktop_, options_);
    shown->popup->OnClosed = [this] { Closed(); };
    // The popup before is closed, and none of its handlers runs any more.
    old_ = std::move(current_);
    current_ = std::move(shown);
    current_->popup->Show();
    return true;
  }

  // A later start of this launcher, handed over by its process.
  void AnotherStart() {
    if (current_ && current_->popup->BringForward()) return;
    // The popup is closing: the start gets a new one once it has.
    again_ = true;
    if (!current_ || current_->popup->IsClosed()) StartSoon();
  }

  // The main loop has more to do: a popup is up or about to be.
  bool Running() const noexcept { return again_ || startSource_ || (current_ && !current_->popup->IsClosed()); }
  int ExitStatus() const noexcept { return status_; }

 private:
  // A popup over its own model, which it outlives by none of its handlers.
  struct TShown {
    TLauncherModel model;
    std::unique_ptr<TPopup> popup;
  };

  bool Unreadable(const std::string& why) {
    std::string text = ToUtf8(TranslateText(gtkmsg::LauncherUnreadable));
    if (!why.empty()) text += "\n" + why;
    services_.ReportError(nullptr, text);
    status_ = 1;
    return false;
  }

  void Closed() {
    if (again_) {
      StartSoon();
      return;
    }
    gtk_main_quit();
  }

  // Started from the main loop, once the popup that closed is done with
  // its own handlers.
  void StartSoon() {
    if (startSource_) return;
    startSource_ = g_idle_add(
        [](gpointer self) -> gboolean {
          auto* run = static_cast<TRun*>(self);
          run->startSource_ = 0;
          run->again_ = false;
          if (!run->Start()) gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  std::wstring file_;
  IPopupDialogs& services_;
  ILauncherDesktop& desktop_;
  TPopupOptions options_;
  std::unique_ptr<TShown> current_, old_;
  bool again_ = false;
  guint startSource_ = 0;
  int status_ = 0;
};

}  // namespace
}  // namespace dorvane

int main(int argc, char** argv) {
  using namespace dorvane;
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
  const std::wstring file = LauncherFileFor(args, ShellLocalAppDataFolder());

  // Each launcher named on the command line is a window class of its own,
  // derived from its file as its taskbar identity is on Windows, so a dock
  // keeps launchers pinned side by side apart. The default launcher keeps
  // the program's class, which the installed desktop entry names.
  std::string canonical;
  std::wstring windowClass;
  if (!args.empty() && !file.empty()) {
    TGString full(g_canonicalize_filename(ToUtf8(file).c_str(), nullptr));
    canonical = full.get();
    windowClass = AppUserModelIdFor(FromUtf8(full.get()));
  }
  // Before the display is opened: a start that hands over ends without one.
  TInstance instance(ApplicationIdFor(windowClass), canonical);
  const TInstance::TRole role = file.empty() ? TInstance::TRole::Alone : instance.Claim();
  if (role == TInstance::TRole::HandedOver) return 0;

  gtk_init(&argc, &argv);
  ApplyDesktopLook(ReadDesktopLook(), gtk_settings_get_default());
  // The catalogues beside the program, in bin/locale/, as the build lays them out.
  InitTranslation();
  TDesktopServices services;
  if (file.empty()) {
    services.ReportError(nullptr, ToUtf8(TranslateText(gtkmsg::LauncherUnreadable)));
    return 1;
  }
  // The default launcher's folder is the program's own; a file named on the
  // command line goes where the user said, or fails to.
  if (args.empty()) (void)g_mkdir_with_parents(ToUtf8(FolderOf(file)).c_str(), 0700);
  if (!windowClass.empty()) {
    gdk_set_program_class(ToUtf8(windowClass).c_str());
#ifdef GDK_WINDOWING_WAYLAND
    // Wayland knows a window's application by its app_id, which GTK takes
    // from the program's name: every launcher would be the default one's.
    // The class serves there as it does on X11 (docks match it with the
    // desktop entry's StartupWMClass).
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
      g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
      static std::string appId;
      appId = ToUtf8(windowClass);
      g_signal_add_emission_hook(
          g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0,
          [](GSignalInvocationHint*, guint, const GValue* values, gpointer) -> gboolean {
            auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
            GdkWindow* window = GTK_IS_WINDOW(widget) ? gtk_widget_get_window(widget) : nullptr;
            if (window && GDK_IS_WAYLAND_WINDOW(window)) gdk_wayland_window_set_application_id(window, appId.c_str());
            return TRUE;
          },
          nullptr, nullptr);
    }
#endif
  }

  TPopupOptions options;
  options.exitAfterFirstPaint = GetEnvironment(L"DORVANE_EXIT_AFTER_FIRST_PAINT").value_or(L"") == L"1";
  TGtkDesktop desktop;
  TRun run(file, services, desktop, options);
  instance.OnAnotherStart = [&run] { run.AnotherStart(); };
  if (!run.Start()) return run.ExitStatus();
  // A start handed over just as the popup closed keeps the run going.
  do gtk_main();
  while (run.Running());
  return run.ExitStatus();
}
