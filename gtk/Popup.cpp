#include "gtk/Popup.h"

#include <algorithm>
#include <utility>

#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Design.h"
#include "model/WindowLogic.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// GDK's coordinates are the desktop's logical pixels, which its scale factor
// maps onto the screen: the designed sizes apply as they are.
constexpr int kDpi = design::Dpi;

int Px(int designed) { return ScaleDesign(designed, kDpi); }

TModifiers HeldKeys(guint state) {
  const guint mods = state & gtk_accelerator_get_default_mod_mask();
  return TModifiers{(mods & GDK_CONTROL_MASK) != 0, (mods & GDK_SHIFT_MASK) != 0, (mods & GDK_MOD1_MASK) != 0};
}

const char* const kUriList = "text/uri-list";

}  // namespace

TPopup::TPopup(TLauncherModel& model, IPopupDialogs& dialogs, ILauncherDesktop& desktop, TPopupOptions options)
    : model_(model), dialogs_(dialogs), options_(options), presenter_(model, *this, desktop, kDesktopEntryTexts) {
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
  rows_ = std::make_unique<TRowList>(model_);
  rows_->OnSelectRequest = [this](int row) { Select(row); };
  rows_->OnActivateRequest = [this](int row) { Activate(row, {}); };
  list_ = rows_->Widget();
  gtk_widget_add_events(list_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  gtk_container_add(GTK_CONTAINER(scroller_), list_);
  gtk_container_add(GTK_CONTAINER(window_), scroller_);

  g_signal_connect(window_, "key-press-event", G_CALLBACK(KeyPress), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(ActiveChanged), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(Mapped), this);
  g_signal_connect_after(window_, "realize", G_CALLBACK(Realized), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(DeleteEvent), this);
  g_signal_connect(list_, "motion-notify-event", G_CALLBACK(Motion), this);
  g_signal_connect_after(list_, "draw", G_CALLBACK(Drawn), this);
  g_signal_connect(list_, "button-press-event", G_CALLBACK(ButtonPress), this);
  g_signal_connect(list_, "button-release-event", G_CALLBACK(ButtonRelease), this);
  // Files from a file manager become entries.
  GtkTargetEntry uris{const_cast<gchar*>(kUriList), 0, 0};
  gtk_drag_dest_set(list_, GTK_DEST_DEFAULT_ALL, &uris, 1, GDK_ACTION_COPY);
  g_signal_connect(list_, "drag-data-received", G_CALLBACK(DragReceived), this);
}

TPopup::~TPopup() {
  if (closeSource_) g_source_remove(closeSource_);
  if (retireSource_) g_source_remove(retireSource_);
  if (shownSource_) g_source_remove(shownSource_);
  editor_.reset();
  retired_.reset();
  if (menu_) {
    g_signal_handlers_disconnect_by_data(menu_, this);
    gtk_widget_destroy(menu_);
  }
  focusWatch_.Stop();
  // Nothing of the window's last signals reaches a popup that is gone.
  g_signal_handlers_disconnect_by_data(list_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

void TPopup::Select(int index) {
  if (index < 0 || index >= model_.RowCount()) {
    if (index < 0) rows_->SetSelected(-1);
    return;
  }
  rows_->SetSelected(index);
  // The focus follows, so a screen reader reads the row the keyboard is on.
  gtk_widget_grab_focus(list_);
}

void TPopup::Show() {
  Place();
  // The list opens on its first entry, so the keys work before any click.
  gtk_widget_show_all(window_);
  if (Selected() < 0) Select(model_.RowToSelect({}, {}));
  gtk_window_present(Window());
}

void TPopup::Close() {
  if (closed_) return;
  closed_ = true;
  CloseEditor();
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
  // The focus our own menu, editor or message takes is no reason to close.
  if (wasActive_ && !Busy() && options_.closeOnFocusLoss) CloseSoon();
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
  // Not on the way to the first paint: the launcher's own icon is decoded
  // after it, and what stands in the way of every change is said over the
  // list once it is up rather than at the first edit.
  if (first && !p->options_.exitAfterFirstPaint && !p->shownSource_)
    p->shownSource_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* popup = static_cast<TPopup*>(data);
          popup->shownSource_ = 0;
          popup->ShowLauncherIcon(popup->model_.LauncherIcon());
          if (!popup->closed_) popup->presenter_.Shown();
          return G_SOURCE_REMOVE;
        },
        p);
  if (p->OnPainted) p->OnPainted();
  return FALSE;
}

gboolean TPopup::Motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  const int row = p->RowAt(static_cast<int>(event->y));
  if (p->dragIndex_ >= 0) {
    // The row the entry would land on is shown selected, separators too.
    if (AcceptsDrop(true, p->dragIndex_, row, p->model_.RowCount())) p->Select(row);
    return TRUE;
  }
  if (SelectsOnHover(row, p->model_.RowCount(), p->model_.IsSeparatorRow(row)) && row != p->Selected())
    p->Select(row);
  return FALSE;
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
  if (editor_) {
    // While the editor is open the list waits: Esc there is the editor's
    // Cancel, not the popup's close, and nothing is started or changed.
    gtk_window_present(editor_->Window());
    return true;
  }
  const guint mods = event.state & gtk_accelerator_get_default_mod_mask();
  const int selected = Selected();
  const int last = model_.RowCount() - 1;
  switch (event.keyval) {
    case GDK_KEY_Escape:
      presenter_.Escape();
      return true;
    case GDK_KEY_Menu:
      OpenMenu(selected);
      return true;
    case GDK_KEY_F10:
      if (mods != GDK_SHIFT_MASK) break;
      OpenMenu(selected);
      return true;
    case GDK_KEY_F1:
    case GDK_KEY_Help:
      presenter_.Command(TCommandId::Help);
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      // Opens the selected row as a click on it would, Ctrl+Shift held too.
      Activate(selected, HeldKeys(mods));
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

void TPopup::Activate(int row, TModifiers mods) {
  // While the editor is open the list waits.
  if (closed_ || editor_) return;
  presenter_.RowActivated(row, mods);
}

// ---- the pointer ----

gboolean TPopup::ButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  if (p->closed_ || event->type != GDK_BUTTON_PRESS) return FALSE;
  const int row = p->RowAt(static_cast<int>(event->y));
  const TModifiers held = HeldKeys(event->state);
  if (StartsDrag(event->button == 1, held, p->model_.Mode() == TMode::List, row, p->model_.RowCount(),
                 p->model_.IsSeparatorRow(row))) {
    // Taken up: the release is the drop, not a click that launches.
    p->dragIndex_ = row;
    p->Select(row);
    return TRUE;
  }
  if (!gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event))) {
    // A click of the first button: it selects the row it went down on, and
    // its release on that row starts it.
    if (event->button != 1) return FALSE;
    p->pressIndex_ = row;
    if (row >= 0) p->Select(row);
    return TRUE;
  }
  // The row under the pointer is the one the commands work on.
  if (row >= 0) p->Select(row);
  p->BuildMenu();
  p->ShowMenu(reinterpret_cast<GdkEvent*>(event), nullptr);
  return TRUE;
}

gboolean TPopup::ButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  if (event->button != 1) return FALSE;
  const int target = p->RowAt(static_cast<int>(event->y));
  if (p->dragIndex_ < 0) {
    const int pressed = std::exchange(p->pressIndex_, -1);
    // Nothing starts from a release on another row than the press.
    if (pressed >= 0 && pressed == target) p->Activate(target, HeldKeys(event->state));
    return TRUE;
  }
  const int from = std::exchange(p->dragIndex_, -1);
  if (p->closed_ || !AcceptsDrop(true, from, target, p->model_.RowCount())) return TRUE;
  p->presenter_.Moved(from, target);
  return TRUE;
}

// ---- files dropped on the list ----

void TPopup::DragReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                          gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  if (p->closed_) return;
  const std::vector<std::wstring> files = DroppedFiles(data);
  p->presenter_.FilesDropped(files);
}

}  // namespace dorvane
