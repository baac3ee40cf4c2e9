// The yardstick for the Linux program's start-up: the least a GTK 3 program
// does to show a popup of the same size, borderless and above the others,
// ending once it is first painted, as dorvane does when
// DORVANE_EXIT_AFTER_FIRST_PAINT=1.
// Usage: minimal_popup_gtk WIDTH HEIGHT
#include <gtk/gtk.h>

#include <cstdlib>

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
  const int width = argc > 1 ? std::atoi(argv[1]) : 260;
  const int height = argc > 2 ? std::atoi(argv[2]) : 400;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect_after(area, "draw", G_CALLBACK(Painted), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
