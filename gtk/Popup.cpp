#include "gtk/Popup.h"

#include <algorithm>

#include "gtk/Icons.h"
#include "gtk/Texts.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Design.h"
#include "model/PanelPlacement.h"
#include "model/WindowLogic.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// GDK's coordinates are the desktop's logical pixels, which its scale factor
// maps onto the screen: the designed sizes apply as they are.
constexpr int kDpi = design::Dpi;

int Px(int designed) { return ScaleDesign(designed, kDpi); }

void SetAccessibleName(GtkWidget* widget, const std::wstring& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, ToUtf8(name).c_str());
}

// The row's image: the stored icon, else the theme's icon of the file the
// entry opens; an empty image of the same size keeps the titles in line.
GtkWidget* RowImage(TLauncherModel& model, int index) {
  const int size = Px(design::IconSize);
  TRef<GdkPixbuf> image = PixbufFromIco(model.IconAt(index), size);
  if (!image) {
    const TClick click = model.Click(index);
    if (click.action == TClick::Action::Launch) {
      const TLaunchPlan plan = PlanLaunch(click.command, SystemProbe());
      if (!plan.uri && !plan.target.empty() && plan.target.front() == L'/')
        image = ThemedFileIcon(ToUtf8(plan.target), size);
    }
  }
  GtkWidget* widget = image ? gtk_image_new_from_pixbuf(image.get()) : gtk_image_new();
  gtk_widget_set_size_request(widget, size, size);
  return widget;
}

}  // namespace

TPopup::TPopup(TLauncherModel& model, IPopupServices& services, TPopupOptions options)
    : model_(model), services_(services), options_(options) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, ToUtf8(TranslateText(msg::WindowCaption)).c_str());
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_keep_above(w, TRUE);
  gtk_window_set_resizable(w, FALSE);
  // A popup, not a window of its own on the panel or the pager.
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  gtk_window_set_skip_pager_hint(w, TRUE);

  scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  list_ = gtk_list_box_new();
  gtk_list_box_set_selection_mode(List(), GTK_SELECTION_SINGLE);
  gtk_list_box_set_activate_on_single_click(List(), TRUE);
  gtk_widget_add_events(list_, GDK_POINTER_MOTION_MASK);
  gtk_container_add(GTK_CONTAINER(scroller_), list_);
  // The row the keyboard moves to is scrolled into view.
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(list_),
                                      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller_)));
  gtk_container_add(GTK_CONTAINER(window_), scroller_);

  g_signal_connect(window_, "key-press-event", G_CALLBACK(KeyPress), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(ActiveChanged), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(Mapped), this);
  g_signal_connect_after(window_, "realize", G_CALLBACK(Realized), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(DeleteEvent), this);
  g_signal_connect(list_, "motion-notify-event", G_CALLBACK(Motion), this);
  g_signal_connect(list_, "row-activated", G_CALLBACK(RowActivated), this);
  g_signal_connect_after(list_, "draw", G_CALLBACK(Drawn), this);
  FillRows();
}

TPopup::~TPopup() {
  if (closeSource_) g_source_remove(closeSource_);
  if (tellSource_) g_source_remove(tellSource_);
  focusWatch_.Stop();
  // Nothing of the window's last signals reaches a popup that is gone.
  g_signal_handlers_disconnect_by_data(list_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

void TPopup::FillRows() {
  const std::wstring separatorName = TranslateText(msg::SeparatorName);
  for (int i = 0; i < model_.RowCount(); ++i) {
    const TRow* row = model_.Row(i);
    GtkWidget* item = gtk_list_box_row_new();
    if (row->kind == TRowKind::Separator) {
      GtkWidget* line = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
      gtk_widget_set_valign(line, GTK_ALIGN_CENTER);
      gtk_widget_set_margin_start(line, Px(design::IconLeft));
      gtk_widget_set_margin_end(line, Px(design::IconLeft));
      gtk_container_add(GTK_CONTAINER(item), line);
      gtk_widget_set_size_request(item, -1, model_.RowHeight(i, kDpi));
      // The mouse and the keyboard pass over a separator; nothing starts from it.
      gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(item), FALSE);
      gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(item), FALSE);
      gtk_widget_set_can_focus(item, FALSE);
    } else {
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      GtkWidget* image = row->kind == TRowKind::Entry ? RowImage(model_, i) : gtk_image_new();
      gtk_widget_set_size_request(image, Px(design::IconSize), Px(design::IconSize));
      gtk_widget_set_valign(image, GTK_ALIGN_START);
      gtk_widget_set_margin_start(image, Px(design::IconLeft));
      gtk_widget_set_margin_top(image, Px(design::IconTop));
      GtkWidget* label = gtk_label_new(ToUtf8(row->title).c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
      gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
      gtk_widget_set_margin_start(label, Px(design::TextLeft - design::IconLeft - design::IconSize));
      gtk_widget_set_margin_end(label, Px(design::IconLeft));
      gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(item), box);
      gtk_widget_set_size_request(item, -1, model_.RowHeight(i, kDpi));
    }
    SetAccessibleName(item, model_.AccessibleName(i, separatorName));
    gtk_container_add(GTK_CONTAINER(list_), item);
    rows_.push_back(GTK_LIST_BOX_ROW(item));
  }
}

GtkListBoxRow* TPopup::RowWidget(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<std::size_t>(index)];
}

int TPopup::IndexOf(GtkListBoxRow* row) const {
  const auto it = std::find(rows_.begin(), rows_.end(), row);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int TPopup::Selected() const { return IndexOf(gtk_list_box_get_selected_row(List())); }

void TPopup::Select(int index) {
  GtkListBoxRow* row = RowWidget(index);
  if (!row || !gtk_list_box_row_get_selectable(row)) {
    if (index < 0) gtk_list_box_unselect_all(List());
    return;
  }
  gtk_list_box_select_row(List(), row);
  // The focus follows, so a screen reader reads the row the keyboard is on.
  gtk_widget_grab_focus(GTK_WIDGET(row));
}

void TPopup::Show() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  TPanelScreen screen;
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      screen.pointerKnown = true;
      screen.pointer = TPoint{x, y};
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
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
  const TRect bounds = PlaceBesidePanel(screen, Px(design::ClientWidth), model_.ListHeight(kDpi), kDpi);
  gtk_widget_set_size_request(scroller_, bounds.Width(), bounds.Height());
  gtk_window_move(Window(), bounds.left, bounds.top);
  // The list opens on its first entry, so the keys work before any click.
  gtk_widget_show_all(window_);
  if (Selected() < 0) Select(model_.RowToSelect({}, {}));
  gtk_window_present(Window());
  // Over the popup once it is up, rather than at the first edit.
  if (!model_.CannotSaveReason().empty() && !tellSource_) {
    tellSource_ = g_idle_add(
        [](gpointer self) -> gboolean {
          auto* popup = static_cast<TPopup*>(self);
          popup->tellSource_ = 0;
          popup->TellCannotSave();
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

void TPopup::TellCannotSave() {
  const TReason& why = model_.CannotSaveReason();
  if (closed_ || why.empty()) return;
  dialogOpen_ = true;
  services_.ReportError(Window(), ToUtf8(why.Format(TranslateText)));
  dialogOpen_ = false;
  if (!closed_) gtk_window_present(Window());
}

void TPopup::Close() {
  if (closed_) return;
  closed_ = true;
  gtk_widget_hide(window_);
  if (OnClosed) OnClosed();
}

gboolean TPopup::DeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<TPopup*>(self)->Close();
  return TRUE;
}

gboolean TPopup::Mapped(GtkWidget* widget, GdkEvent*, gpointer) {
  // Without a window manager to give it, the popup takes the keyboard itself.
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_focus(window, gtk_get_current_event_time());
  return FALSE;
}

void TPopup::Realized(GtkWidget* widget, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  p->watchingFocus_ =
      p->focusWatch_.Watch(gtk_widget_get_window(widget), [p](bool focused) { p->FocusChanged(focused); });
}

void TPopup::ActiveChanged(GObject*, GParamSpec*, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  if (!p->watchingFocus_) p->FocusChanged(gtk_window_is_active(p->Window()) != FALSE);
}

void TPopup::FocusChanged(bool focused) {
  if (focused) {
    wasActive_ = true;
    return;
  }
  if (wasActive_ && !dialogOpen_ && options_.closeOnFocusLoss) CloseSoon();
}

void TPopup::CloseSoon() {
  if (closeSource_ || closed_) return;
  closeSource_ = g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* popup = static_cast<TPopup*>(data);
        popup->closeSource_ = 0;
        popup->Close();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

gboolean TPopup::Drawn(GtkWidget*, cairo_t*, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  const bool first = !p->painted_;
  p->painted_ = true;
  // Closed once the paint is done, not from inside it.
  if (first && p->options_.exitAfterFirstPaint) p->CloseSoon();
  if (p->OnPainted) p->OnPainted();
  return FALSE;
}

gboolean TPopup::Motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  const int row = p->IndexOf(gtk_list_box_get_row_at_y(p->List(), static_cast<int>(event->y)));
  if (SelectsOnHover(row, p->model_.RowCount(), p->model_.IsSeparatorRow(row)) && row != p->Selected())
    p->Select(row);
  return FALSE;
}

void TPopup::RowActivated(GtkListBox*, GtkListBoxRow* row, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  p->ClickRow(p->IndexOf(row));
}

gboolean TPopup::KeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  return static_cast<TPopup*>(self)->HandleKey(*event) ? TRUE : FALSE;
}

int TPopup::RowsPerPage() const {
  const int shown = gtk_widget_get_allocated_height(scroller_);
  return std::max(1, shown / Px(design::ItemHeight));
}

void TPopup::MoveTo(int row, int from) {
  const int count = model_.RowCount();
  if (count == 0) return;
  row = std::clamp(row, 0, count - 1);
  Select(model_.KeyboardStop(row, from));
}

bool TPopup::HandleKey(const GdkEventKey& event) {
  if (closed_) return false;
  const guint mods = event.state & gtk_accelerator_get_default_mod_mask();
  const int selected = Selected();
  const int last = model_.RowCount() - 1;
  switch (event.keyval) {
    case GDK_KEY_Escape:
      Close();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      // Opens the selected row as a click on it would.
      ClickRow(selected);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      MoveTo(selected < 0 ? 0 : selected - 1, selected);
      return true;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      MoveTo(selected < 0 ? 0 : selected + 1, selected);
      return true;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      MoveTo(0, selected);
      return true;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      MoveTo(last, selected);
      return true;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      MoveTo(std::max(selected, 0) - RowsPerPage(), selected);
      return true;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      MoveTo(std::max(selected, 0) + RowsPerPage(), selected);
      return true;
    default:
      break;
  }
  // Typed letters go to the next row whose title starts with them; keys
  // with Ctrl or Alt are commands, not text.
  if (mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return false;
  const gunichar typed = gdk_keyval_to_unicode(event.keyval);
  if (typed < 0x20 || typed == 0x7f) return false;
  const int row = model_.RowStartingWith(std::wstring(1, static_cast<wchar_t>(typed)), selected);
  if (row >= 0) Select(row);
  return true;
}

void TPopup::ClickRow(int index) {
  if (closed_) return;
  const TClick click = model_.Click(index);
  switch (click.action) {
    case TClick::Action::Nothing:
      return;
    case TClick::Action::NewEntry:
      // The placeholder opens the editor, which comes with the context menu.
      return;
    case TClick::Action::Launch:
      break;
  }
  const TLaunchResult started = services_.Launch(click.command, gtk_widget_get_display(window_));
  if (started) {
    Close();
    return;
  }
  // The popup stays, so the user can pick another entry once they have read why.
  std::string text = ToUtf8(TranslateText(gtkmsg::LaunchFailed));
  if (!started.reason.empty()) text += "\n" + started.reason;
  dialogOpen_ = true;
  services_.ReportError(Window(), text);
  dialogOpen_ = false;
  if (!closed_) gtk_window_present(Window());
}

}  // namespace dorvane
