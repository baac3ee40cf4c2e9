// The program entry on a GTK desktop: one popup per start; closing it ends the run.
#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "gtk/Appearance.h"
#include "gtk/Popup.h"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace dorvane;
  gtk_init(&argc, &argv);
  ApplyDesktopLook(ReadDesktopLook(), gtk_settings_get_default());
  // The catalogues beside the program, in bin/locale/, as the build lays them out.
  InitTranslation();
  TDesktopServices services;

  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
  const std::wstring file = LauncherFileFor(args, ShellLocalAppDataFolder());
  const auto unreadable = [&services](const std::string& why) {
    std::string text = ToUtf8(TranslateText(gtkmsg::LauncherUnreadable));
    if (!why.empty()) text += "\n" + why;
    services.ReportError(nullptr, text);
    return 1;
  };
  if (file.empty()) return unreadable({});
  // The default launcher's folder is the program's own; a file named on the
  // command line goes where the user said, or fails to.
  if (args.empty()) (void)g_mkdir_with_parents(ToUtf8(FolderOf(file)).c_str(), 0700);

  // Each launcher named on the command line is a window class of its own,
  // derived from its file as its taskbar identity is on Windows, so a dock
  // keeps launchers pinned side by side apart. The default launcher keeps
  // the program's class, which the installed desktop entry names.
  if (!args.empty()) {
    gchar* full = g_canonicalize_filename(ToUtf8(file).c_str(), nullptr);
    gdk_set_program_class(ToUtf8(AppUserModelIdFor(FromUtf8(full))).c_str());
    g_free(full);
  }

  TLauncherModel model;
  try {
    const int shown = TLauncherModel::MostEntriesShown(TallestMonitor(), design::Dpi);
    model.Open(file, static_cast<std::size_t>(std::max(shown, 1)));
  } catch (const EReasonError& e) {
    return unreadable(ToUtf8(e.reason().Format(TranslateText)));
  } catch (const std::exception& e) {
    return unreadable(e.what());
  }
  model.Refresh(TranslateText(msg::AddNewItem));

  TPopupOptions options;
  options.helpDocument = [] {
    return ChooseHelpDocument(LocaleFolder(), CurrentLanguage(), ExecutablePath(), FileExists);
  };
  options.exitAfterFirstPaint = GetEnvironment(L"DORVANE_EXIT_AFTER_FIRST_PAINT").value_or(L"") == L"1";
  TPopup popup(model, services, options);
  popup.OnClosed = [] { gtk_main_quit(); };
  popup.Show();
  gtk_main();
  return 0;
}
