// The yardsticks for the Linux program's start-up: the least a GTK 3 program
// does to show a popup of the same size, borderless and above the others,
// ending once it is first painted, as dorvane does when
// DORVANE_EXIT_AFTER_FIRST_PAINT=1. Empty, it draws nothing; with --text it
// shows one line of text, so that it loads the fonts as any popup with words
// on it must.
// Usage: minimal_popup_gtk [--text] WIDTH HEIGHT
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

namespace {

gboolean Painted(GtkWidget*, cairo_t*, gpointer) {
  static bool once = false;
  if (!once) {
    once = true;
    // Ended once the paint is done, not from inside it.
    g_idle_add_full(G_PRIORITY_HIGH, [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int arg = 1;
  const bool text = argc > arg && std::strcmp(argv[arg], "--text") == 0;
  if (text) ++arg;
  const int width = argc > arg ? std::atoi(argv[arg]) : 260;
  const int height = argc > arg + 1 ? std::atoi(argv[arg + 1]) : 400;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget* content = text ? gtk_label_new("Add new item") : gtk_drawing_area_new();
  if (text) gtk_widget_set_valign(content, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(window), content);
  g_signal_connect_after(content, "draw", G_CALLBACK(Painted), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
