// Where the popup goes: beside the panel at the pointer on X11, a layer
// surface in the output's corner where a Wayland compositor offers them,
// and under its own editor and dialogs while they are up.
#include <algorithm>

#include "gtk/Popup.h"
#include "gtk/Present.h"
#include "model/Design.h"
#include "model/LayerPlacement.h"
#include "model/PanelPlacement.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef DORVANE_LAYER_SHELL
#include <gtk-layer-shell.h>
#endif

namespace dorvane {

namespace {

// GDK's coordinates are the desktop's logical pixels, which its scale factor
// maps onto the screen: the designed sizes apply as they are.
constexpr int kDpi = design::Dpi;

}  // namespace

void TPopup::Place() {
  GdkDisplay* display = gtk_widget_get_display(window_);
#ifdef GDK_WINDOWING_WAYLAND
  const bool wayland = GDK_IS_WAYLAND_DISPLAY(display);
#else
  const bool wayland = false;
#endif
  TPanelScreen screen;
  GdkMonitor* monitor = nullptr;
  GdkSeat* seat = wayland ? nullptr : gdk_display_get_default_seat(display);
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    screen.pointerKnown = true;
    screen.pointer = TPoint{x, y};
    monitor = gdk_display_get_monitor_at_point(display, x, y);
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0}, work{0, 0, 0, 0};
  if (monitor) {
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
  }
  screen.monitor = TRect{area.x, area.y, area.x + area.width, area.y + area.height};
  screen.workArea = TRect{work.x, work.y, work.x + work.width, work.y + work.height};
  if (wayland) {
    // Wayland tells a new client nothing of the pointer, and what GDK would
    // report is relative to surfaces whose place it does not know either:
    // the popup opens where a pointer on the bottom-left corner would put it.
    screen.pointerKnown = true;
    screen.pointer = TPoint{screen.monitor.left, screen.monitor.bottom};
  }
  const TRect bounds = PlaceBesidePanel(screen, ScaleDesign(design::ClientWidth, kDpi), model_.ListHeight(kDpi), kDpi);
  gtk_widget_set_size_request(scroller_, bounds.Width(), bounds.Height());
  if (!wayland) {
    gtk_window_move(Window(), bounds.left, bounds.top);
    return;
  }
  if (PlaceOnLayer(bounds, screen.monitor)) return;
  // Elsewhere on Wayland only the compositor places windows; it is asked
  // for the middle of the monitor in use.
  gtk_window_set_position(Window(), GTK_WIN_POS_CENTER);
}

bool TPopup::PlaceOnLayer([[maybe_unused]] const TRect& bounds, [[maybe_unused]] const TRect& monitor) {
#ifdef DORVANE_LAYER_SHELL
  if (!layerDecided_) {
    layerDecided_ = true;
    // A window becomes a layer surface only before it is first shown.
    layered_ = !gtk_widget_get_realized(window_) && gtk_layer_is_supported();
    if (layered_) {
      gtk_layer_init_for_window(Window());
      gtk_layer_set_namespace(Window(), "dorvane");
      gtk_layer_set_layer(Window(), GTK_LAYER_SHELL_LAYER_OVERLAY);
      // The keys work from the start, and a click elsewhere takes the
      // keyboard away, which closes the popup as any focus loss does.
      gtk_layer_set_keyboard_mode(Window(), GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    }
  }
  if (!layered_) return false;
  // The output is the compositor's choice (the one in use), and panels that
  // reserve their edge keep the popup clear of themselves.
  const TLayerAnchors anchors = LayerAnchorsFor(bounds, monitor);
  GtkWindow* w = Window();
  gtk_layer_set_anchor(w, GTK_LAYER_SHELL_EDGE_LEFT, !anchors.right);
  gtk_layer_set_anchor(w, GTK_LAYER_SHELL_EDGE_RIGHT, anchors.right);
  gtk_layer_set_anchor(w, GTK_LAYER_SHELL_EDGE_TOP, !anchors.bottom);
  gtk_layer_set_anchor(w, GTK_LAYER_SHELL_EDGE_BOTTOM, anchors.bottom);
  gtk_layer_set_margin(w, anchors.right ? GTK_LAYER_SHELL_EDGE_RIGHT : GTK_LAYER_SHELL_EDGE_LEFT, anchors.horizontal);
  gtk_layer_set_margin(w, anchors.bottom ? GTK_LAYER_SHELL_EDGE_BOTTOM : GTK_LAYER_SHELL_EDGE_TOP, anchors.vertical);
  return true;
#else
  return false;
#endif
}

void TPopup::SetDialogOpen(bool open) {
  dialogOpen_ = open;
  StackUnderOwnWindows();
}

void TPopup::StackUnderOwnWindows() {
#ifdef DORVANE_LAYER_SHELL
  if (!layered_) return;
  const GtkLayerShellLayer wanted =
      dialogOpen_ || editor_ ? GTK_LAYER_SHELL_LAYER_BOTTOM : GTK_LAYER_SHELL_LAYER_OVERLAY;
  if (gtk_layer_get_layer(Window()) != wanted) gtk_layer_set_layer(Window(), wanted);
#endif
}

namespace {

// A visible window of ours that stands above below: the editor over the
// popup, a prompt or message over either. Menus are not windows one presents.
GtkWindow* WindowAbove(GtkWindow* below) {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* above = nullptr;
  for (GList* i = all; i && !above; i = i->next) {
    auto* window = static_cast<GtkWindow*>(i->data);
    if (window != below && gtk_window_get_transient_for(window) == below &&
        gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL)
      above = window;
  }
  g_list_free(all);
  return above;
}

}  // namespace

bool TPopup::BringForward() {
  if (closed_ || closeSource_) return false;
  // What the user is busy with stays where it is.
  if (!Busy()) Place();
  GtkWindow* top = Window();
  PresentAsUser(top);
  while (GtkWindow* above = WindowAbove(top)) {
    PresentAsUser(above);
    top = above;
  }
  return true;
}

}  // namespace dorvane
