/*
 * Does what the popup asks of the desktop: starts things, puts up dialogs, reads drops, and writes
 * a launcher's desktop entries and icon files. A launch takes two steps: PlanLaunch makes a plan
 * from the command and SystemProbe's answers, and CarryOut makes the GLib or GIO calls for its
 * kind. Launch failures are returned with a reason, not shown here. A dialog runs a main loop of
 * its own until it is answered, so other handlers can run before the call returns.
 * TDesktopServices keeps no state between calls.
 */
#include "gtk/Services.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "gtk/DesktopEntries.h"
#include "gtk/Ref.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// argv for g_spawn: owned strings, the pointers into them NULL-terminated.
struct TArgv {
  std::vector<std::string> args;
  std::vector<char*> pointers;
  // The pointers are made anew on each call, since adding to args can move the strings. They hold
  // only until args changes again, so call this after the last argument is in.
  char** get() {
    pointers.clear();
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

TLaunchResult Failed(const char* why) {
  return TLaunchResult{false, TReason::Verbatim(why ? FromUtf8(why) : std::wstring())};
}

TRef<GAppLaunchContext> LaunchContext(GdkDisplay* display) {
  if (!display) return TRef<GAppLaunchContext>(g_app_launch_context_new());
  return TRef<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

}  // namespace

TLaunchProbe SystemProbe() {
  TLaunchProbe probe;
  probe.kindOf = [](const std::wstring& path) {
    const std::string p = ToUtf8(path);
    struct stat st {};
    // stat follows links, so a link counts as what it points to and a broken one as missing. A
    // path that stat may not reach is missing too.
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return TFileKind::Missing;
    // Folders are sorted out before the access test, since their execute bit only means that they
    // may be entered.
    if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
    if (S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0) return TFileKind::Executable;
    return TFileKind::File;
  };
  probe.findProgram = [](const std::wstring& name) {
    TGString found(g_find_program_in_path(ToUtf8(name).c_str()));
    return found ? FromUtf8(found.get()) : std::wstring();
  };
  return probe;
}

TLaunchResult CarryOut(const TLaunchPlan& plan, GdkDisplay* display) {
  const std::string target = ToUtf8(plan.target);
  const std::string folder = ToUtf8(plan.folder);
  TGError error;
  switch (plan.kind) {
    // G_SPAWN_DEFAULT does not search PATH, so target has to be a full path by now. Success means
    // that the program was started, not that it went well.
    case TLaunchKind::Program: {
      TArgv argv;
      argv.args.push_back(target);
      const std::string parameters = ToUtf8(plan.parameters);
      // Blank parameters are skipped because g_shell_parse_argv reports them as an error.
      // Otherwise quotes are honoured but nothing is expanded: -n "two words" *.txt adds three
      // arguments after the target, namely -n, then two words as one, then *.txt unchanged.
      if (parameters.find_first_not_of(" \t\r\n") != std::string::npos) {
        gint count = 0;
        gchar** split = nullptr;
        if (!g_shell_parse_argv(parameters.c_str(), &count, &split, error.out())) return Failed(error.message());
        for (gint i = 0; i < count; ++i) argv.args.emplace_back(split[i]);
        g_strfreev(split);
      }
      // The child is not waited for: it outlives the popup, which ends now.
      if (!g_spawn_async(folder.empty() ? nullptr : folder.c_str(), argv.get(), nullptr, G_SPAWN_DEFAULT, nullptr,
                         nullptr, nullptr, error.out()))
        return Failed(error.message());
      return {true, {}};
    }
    case TLaunchKind::DesktopEntry: {
      TRef<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(target.c_str()));
      if (!app) {
        // GIO gives no reason of its own for an entry it cannot use.
        TGString name(g_filename_display_name(target.c_str()));
        return Failed(name.get());
      }
      TRef<GAppLaunchContext> context = LaunchContext(display);
      if (!g_app_info_launch(G_APP_INFO(app.get()), nullptr, context.get(), error.out()))
        return Failed(error.message());
      return {true, {}};
    }
    case TLaunchKind::Default: {
      std::string uri = target;
      if (!plan.uri) {
        TRef<GFile> file(g_file_new_for_path(target.c_str()));
        TGString made(g_file_get_uri(file.get()));
        uri = made.get();
        // A missing file would reach its application as an error of that
        // application's; the user is told here instead, in the system's words.
        if (!g_file_query_exists(file.get(), nullptr)) {
          // Asked only for its error: the query fails on the missing file and fills in the
          // message. info itself is not read.
          TRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE,
                                                 nullptr, error.out()));
          return Failed(error.message());
        }
      }
      TRef<GAppLaunchContext> context = LaunchContext(display);
      if (!g_app_info_launch_default_for_uri(uri.c_str(), context.get(), error.out())) return Failed(error.message());
      return {true, {}};
    }
  }
  return Failed(nullptr);
}

TLaunchResult TDesktopServices::Launch(const TLaunchCommand& command, GdkDisplay* display) {
  return CarryOut(PlanLaunch(command, SystemProbe()), display);
}

void TDesktopServices::Tell(GtkWindow* parent, TMessageKind kind, const std::string& title, const std::string& text) {
  GtkMessageType type = GTK_MESSAGE_INFO;
  const wchar_t* word = msg::Information;
  if (kind == TMessageKind::Warning) {
    type = GTK_MESSAGE_WARNING;
    word = msg::Warning;
  } else if (kind == TMessageKind::Error) {
    type = GTK_MESSAGE_ERROR;
    word = msg::Error;
  }
  // The text goes through "%s", so that a percent sign in it is not read as a format. GTK's own
  // buttons are left out, and the one added next takes its label from this program's catalogue.
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToUtf8(TranslateText(msg::Ok)).c_str(), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? ToUtf8(TranslateText(word)).c_str() : title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  (void)gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

TFileResult TDesktopServices::MakeDesktopEntries(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) {
  // A launcher that has its own icon shows it from the start. Its file is
  // named after the icon, so one already there is that very picture; one
  // that cannot be written leaves the program's icon, as for a launcher
  // without one: the entry matters more than its picture.
  std::wstring file;
  if (!icon.empty()) {
    file = LauncherIconFileIn(UserLauncherIconsFolder(), launcherPath, icon);
    if (!FileExists(file) && !WriteLauncherIconFile(icon, file)) file.clear();
  }
  return WriteDesktopEntries(ExecutablePath(), launcherPath, UserApplicationsFolder(), UserDesktopFolder(), file);
}

// The file's name is worked out from the launcher's path and the icon's bytes, so GiveLauncherIcon
// arrives at the same name from the same two. That method only points the entries at the file,
// which has to be written by then.
TFileResult TDesktopServices::WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) {
  return WriteLauncherIconFile(icon, LauncherIconFileIn(UserLauncherIconsFolder(), launcherPath, icon));
}

TFileResult TDesktopServices::GiveLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) {
  const std::wstring file = LauncherIconFileIn(UserLauncherIconsFolder(), launcherPath, icon);
  TFileResult given = GiveDesktopEntriesIcon(launcherPath, file, UserApplicationsFolder(), UserDesktopFolder());
  // An entry that kept its earlier icon keeps that file too.
  if (given) {
    // These are the folders whose entries may still name an earlier icon, the same two that were
    // just changed. An empty desktop path is left out.
    std::vector<std::wstring> entryFolders = {UserApplicationsFolder()};
    if (const std::wstring desktop = UserDesktopFolder(); !desktop.empty()) entryFolders.push_back(desktop);
    ForgetEarlierLauncherIcons(UserLauncherIconsFolder(), launcherPath, file, entryFolders);
  }
  return given;
}

TLaunchResult TDesktopServices::ShowInFolder(const std::wstring& path, GdkDisplay* display) {
  const std::string file = ToUtf8(path);
  TRef<GFile> shown(g_file_new_for_path(file.c_str()));
  TGString uri(g_file_get_uri(shown.get()));
  TGError error;
  // The file manager selects the file in its folder; a desktop without one
  // on the session bus answers at once that there is none.
  if (TRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)); bus) {
    const gchar* uris[] = {uri.get(), nullptr};
    // Blocks until the reply comes or the default D-Bus timeout, chosen by -1, runs out. The call
    // takes over the floating parameters, so they are not freed here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out());
    if (reply) {
      g_variant_unref(reply);
      return {true, {}};
    }
  }
  // Else the folder itself, in whatever opens folders.
  TRef<GFile> folder(g_file_get_parent(shown.get()));
  // The root folder has no parent. The reason is then the error of the file manager call above, if
  // there was one.
  if (!folder) return Failed(error.message());
  TGString folderUri(g_file_get_uri(folder.get()));
  TRef<GAppLaunchContext> context = LaunchContext(display);
  if (!g_app_info_launch_default_for_uri(folderUri.get(), context.get(), error.out())) return Failed(error.message());
  return {true, {}};
}

bool TDesktopServices::Ask(GtkWindow* parent, const std::string& title, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToUtf8(TranslateText(msg::Yes)).c_str(), GTK_RESPONSE_YES);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ToUtf8(TranslateText(msg::No)).c_str(), GTK_RESPONSE_NO);
  // A removal is not undone: Enter on its own keeps the entry.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Escape or closing the window gives another response, which counts as No.
  const bool yes = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_YES;
  gtk_widget_destroy(dialog);
  return yes;
}

std::vector<std::wstring> DroppedFiles(GtkSelectionData* data) {
  std::vector<std::wstring> files;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** u = uris; *u; ++u) {
      // Undoes the URI's escaping, so %20 becomes a space, and gives nullptr for a URI that is not
      // a file's. The paths keep the order of the drop.
      TGString path(g_filename_from_uri(*u, nullptr, nullptr));
      if (path.get()) files.push_back(FromUtf8(path.get()));
    }
    g_strfreev(uris);
  }
  return files;
}

// Takes the text in pairs. "Icons|*.ico; *.png|Empty||Rest" gives Icons with *.ico and *.png;
// Empty has no patterns and is left out, and Rest has no partner, so the loop ends there. An empty
// text gives no filters.
std::vector<TFileFilter> ParseFileFilter(const std::string& text) {
  std::vector<TFileFilter> filters;
  gchar** parts = g_strsplit(text.c_str(), "|", -1);
  // p[0] is tested first: after an even number of parts it is the closing NULL, and p[1] would lie
  // past the array.
  for (gchar** p = parts; p[0] && p[1]; p += 2) {
    TFileFilter filter{p[0], {}};
    gchar** patterns = g_strsplit(p[1], ";", -1);
    for (gchar** q = patterns; *q; ++q) {
      gchar* pattern = g_strstrip(*q);
      if (*pattern) filter.patterns.emplace_back(pattern);
    }
    g_strfreev(patterns);
    if (!filter.name.empty() && !filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  g_strfreev(parts);
  return filters;
}

std::optional<std::string> TDesktopServices::ChooseFile(GtkWindow* parent, const TFileQuestion& question) {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  if (question.kind == TFileQuestion::Kind::Folder) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  if (question.kind == TFileQuestion::Kind::SaveFile) action = GTK_FILE_CHOOSER_ACTION_SAVE;
  // The native chooser is a plain GObject, not a widget, so it is released with g_object_unref at
  // the end and not with gtk_widget_destroy.
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(question.title.c_str(), parent, action, ToUtf8(TranslateText(msg::Ok)).c_str(),
                                  ToUtf8(TranslateText(msg::Cancel)).c_str());
  GtkFileChooser* c = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(c, TRUE);
  for (const TFileFilter& kind : ParseFileFilter(question.filter)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, kind.name.c_str());
    for (const std::string& pattern : kind.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(c, filter);  // takes the floating reference
  }
  // A folder that no longer exists is passed over, and the chooser opens where it would by itself.
  if (!question.folder.empty() && g_file_test(question.folder.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(c, question.folder.c_str());
  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    TGString path(gtk_file_chooser_get_filename(c));
    // A choice without a local path gives nullptr here and so returns the same as a cancelled
    // prompt.
    if (path.get()) chosen = path.get();
  }
  g_object_unref(chooser);
  return chosen;
}

}  // namespace dorvane
