#include "gtk/Popup.h"

#include <gio/gdesktopappinfo.h>

#include <algorithm>
#include <utility>

#include "gtk/Icons.h"
#include "gtk/Present.h"
#include "gtk/Texts.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Design.h"
#include "model/LauncherFile.h"
#include "model/LayerPlacement.h"
#include "model/PanelPlacement.h"
#include "model/WindowLogic.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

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

int Px(int designed) { return ScaleDesign(designed, kDpi); }

// The context menu in the Windows window's order, its groups apart by a
// line. A new command is one row here (and one case in Run).
struct TMenuCommand {
  TCommandId id;
  const wchar_t* caption;
  bool lineBefore;
  const char* accelerator;  // shown beside the caption, as GTK names a key
};
constexpr TMenuCommand kMenu[] = {
    {TCommandId::New, msg::AddNewItem, false, nullptr},
    {TCommandId::Like, msg::NewLikeThis, false, nullptr},
    {TCommandId::Separator, msg::AddSeparator, false, nullptr},
    {TCommandId::Edit, msg::EditItem, true, nullptr},
    {TCommandId::Location, msg::OpenFileLocation, false, nullptr},
    {TCommandId::Delete, msg::RemoveItem, true, nullptr},
    {TCommandId::Launcher, msg::MakeNewLauncher, true, nullptr},
    {TCommandId::LauncherIcon, msg::ChangeLauncherIcon, false, nullptr},
    {TCommandId::Language, msg::SelectLanguage, true, nullptr},
    {TCommandId::Help, msg::GettingHelp, false, "F1"},
};

const char* const kUriList = "text/uri-list";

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
  rows_ = std::make_unique<TRowList>(model_);
  rows_->OnSelectRequest = [this](int row) { Select(row); };
  rows_->OnActivateRequest = [this](int row) { ClickRow(row); };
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
  editor_.reset();
  retired_.reset();
  if (menu_) {
    g_signal_handlers_disconnect_by_data(menu_, this);
    gtk_widget_destroy(menu_);
  }
  if (tellSource_) g_source_remove(tellSource_);
  if (iconSource_) g_source_remove(iconSource_);
  focusWatch_.Stop();
  // Nothing of the window's last signals reaches a popup that is gone.
  g_signal_handlers_disconnect_by_data(list_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

int TPopup::Selected() const { return rows_->Selected(); }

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
  ShowError(ToUtf8(why.Format(TranslateText)));
}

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
  const TRect bounds = PlaceBesidePanel(screen, Px(design::ClientWidth), model_.ListHeight(kDpi), kDpi);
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
  // Not on the way to the first paint: the launcher's own icon is decoded after it.
  if (first && !p->options_.exitAfterFirstPaint && !p->iconSource_)
    p->iconSource_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* popup = static_cast<TPopup*>(data);
          popup->iconSource_ = 0;
          popup->ShowLauncherIcon();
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
      Close();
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
      OpenHelp();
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
  if (closed_ || editor_) return;
  const TClick click = model_.Click(index);
  switch (click.action) {
    case TClick::Action::Nothing:
      return;
    case TClick::Action::NewEntry:
      BeginEdit(emNew);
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
  Report(msg::LaunchFailed, ToUtf8(started.reason.Format(TranslateText)));
}

void TPopup::OpenHelp() {
  if (closed_ || !options_.helpDocument) return;
  // The document opens in the desktop's viewer for it, as any document does;
  // the popup stays until the viewer takes the focus.
  const TLaunchResult opened =
      services_.Launch(TLaunchCommand{options_.helpDocument(), L"", L""}, gtk_widget_get_display(window_));
  if (!opened) Report(msg::HelpFailed, ToUtf8(opened.reason.Format(TranslateText)));
}

void TPopup::Report(const wchar_t* what, const std::string& reason) {
  std::string text = ToUtf8(TranslateText(what));
  if (!reason.empty()) text += "\n" + reason;
  ShowError(text);
}

void TPopup::ShowError(const std::string& text) {
  SetDialogOpen(true);
  services_.ReportError(Window(), text);
  SetDialogOpen(false);
  if (!closed_) gtk_window_present(Window());
}

// ---- the context menu ----

gboolean TPopup::ButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  if (p->closed_ || event->type != GDK_BUTTON_PRESS) return FALSE;
  const int row = p->RowAt(static_cast<int>(event->y));
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  const TModifiers held{(mods & GDK_CONTROL_MASK) != 0, (mods & GDK_SHIFT_MASK) != 0, (mods & GDK_MOD1_MASK) != 0};
  if (StartsDrag(event->button == 1, held, p->model_.Enabled(TCommandId::New), row, p->model_.RowCount(),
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
    // Nothing starts from a separator, nor from a release on another row.
    if (pressed >= 0 && pressed == target && !p->model_.IsSeparatorRow(target)) p->ClickRow(target);
    return TRUE;
  }
  const int from = std::exchange(p->dragIndex_, -1);
  if (p->closed_ || !AcceptsDrop(true, from, target, p->model_.RowCount())) return TRUE;
  const TOutcome moved = p->model_.Move(from, target);
  if (moved.failed()) {
    p->ReportUnsaved(moved);
  } else if (moved.done()) {
    // The moved entry lands on the target's row.
    p->Reload({L"", target});
  }
  return TRUE;
}

void TPopup::OpenMenu(int row) {
  if (closed_) return;
  if (row >= 0) Select(row);
  BuildMenu();
  GdkRectangle at = RowBounds(Selected());
  if (at.height <= 0)
    at = GdkRectangle{0, 0, gtk_widget_get_allocated_width(list_), gtk_widget_get_allocated_height(list_)};
  GdkEvent* current = gtk_get_current_event();
  ShowMenu(current, &at);
  if (current) gdk_event_free(current);
}

void TPopup::BuildMenu() {
  if (menu_) {
    g_signal_handlers_disconnect_by_data(menu_, this);
    gtk_widget_destroy(menu_);
  }
  menu_ = gtk_menu_new();
  gtk_menu_attach_to_widget(GTK_MENU(menu_), window_, nullptr);
  GtkMenuShell* shell = GTK_MENU_SHELL(menu_);
  const int selected = Selected();
  for (const TMenuCommand& command : kMenu) {
    if (command.lineBefore) gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
    GtkWidget* item = gtk_menu_item_new_with_label(ToUtf8(TranslateText(command.caption)).c_str());
    if (command.accelerator) {
      guint key = 0;
      GdkModifierType mods{};
      gtk_accelerator_parse(command.accelerator, &key, &mods);
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, mods);
    }
    gtk_widget_set_sensitive(item, model_.Enabled(command.id, selected));
    if (command.id == TCommandId::Language) {
      // The shipped languages, the one in use marked.
      std::vector<std::wstring> codes;
      ListLanguages(L"default", codes);
      GtkWidget* languages = gtk_menu_new();
      GSList* group = nullptr;
      const std::wstring current = CurrentLanguage();
      for (const std::wstring& code : codes) {
        GtkWidget* choice = gtk_radio_menu_item_new_with_label(group, ToUtf8(code).c_str());
        group = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(choice));
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(choice), g_ascii_strcasecmp(ToUtf8(code).c_str(), ToUtf8(current).c_str()) == 0);
        g_object_set_data_full(G_OBJECT(choice), "dv-code", g_strdup(ToUtf8(code).c_str()), g_free);
        g_signal_connect(choice, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                           if (!gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(chosen))) return;
                           const auto* code = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "dv-code"));
                           static_cast<TPopup*>(self)->ChooseLanguage(FromUtf8(code));
                         }),
                         this);
        gtk_menu_shell_append(GTK_MENU_SHELL(languages), choice);
      }
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), languages);
      if (codes.empty()) gtk_widget_set_sensitive(item, FALSE);
    } else {
      g_object_set_data(G_OBJECT(item), "dv-command", GINT_TO_POINTER(static_cast<int>(command.id) + 1));
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                         const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(chosen), "dv-command")) - 1;
                         static_cast<TPopup*>(self)->Run(static_cast<TCommandId>(id));
                       }),
                       this);
    }
    gtk_menu_shell_append(shell, item);
  }
  g_signal_connect(menu_, "deactivate", G_CALLBACK(MenuDone), this);
  gtk_widget_show_all(menu_);
}

void TPopup::ShowMenu(const GdkEvent* trigger, const GdkRectangle* at) {
  menuOpen_ = true;
  if (at && gtk_widget_get_window(list_)) {
    gtk_menu_popup_at_rect(GTK_MENU(menu_), gtk_widget_get_window(list_), at, GDK_GRAVITY_SOUTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    // Opened from the keyboard, the menu's first item takes it.
    gtk_menu_shell_select_first(GTK_MENU_SHELL(menu_), FALSE);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu_), trigger);
  }
}

void TPopup::MenuDone(GtkMenuShell*, gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  p->menuOpen_ = false;
  if (!p->closed_ && !p->editor_) gtk_window_present(p->Window());
}

void TPopup::Run(TCommandId id) {
  if (closed_) return;
  const int selected = Selected();
  if (!model_.Enabled(id, selected)) return;
  switch (id) {
    case TCommandId::New:
      BeginEdit(emNew);
      return;
    case TCommandId::Like:
      BeginEdit(emLike);
      return;
    case TCommandId::Edit:
      BeginEdit(emEdit);
      return;
    case TCommandId::Delete:
      RemoveSelected();
      return;
    case TCommandId::Separator:
      AddSeparator();
      return;
    case TCommandId::Launcher:
      MakeLauncher();
      return;
    case TCommandId::Location:
      ShowLocation();
      return;
    case TCommandId::LauncherIcon:
      ChangeLauncherIcon();
      return;
    case TCommandId::Help:
      OpenHelp();
      return;
    default:
      // The editor's own commands and the language submenu are not run from here.
      return;
  }
}

// ---- commands on the launcher ----

void TPopup::Reload(const TRowChoice& wanted) {
  const int was = Selected();
  const TRow* row = model_.Row(was);
  const TRowChoice previous{row ? row->key : std::wstring(), was};
  model_.Refresh(TranslateText(msg::AddNewItem));
  rows_->Reload();
  if (gtk_widget_get_visible(window_)) Place();
  Select(model_.RowToSelect(wanted, previous));
}

void TPopup::ReportUnsaved(const TOutcome& outcome) {
  Report(msg::SaveFailed, ToUtf8(outcome.reason.Format(TranslateText)));
  Reload({});
}

void TPopup::RemoveSelected() {
  // The question names the entry by its key: that entry is the one removed,
  // whatever the list shows by the time the user answers.
  const std::optional<TRemovalSubject> subject = model_.RemovalSubject(Selected());
  if (!subject) return;
  std::wstring question = TranslateText(msg::RemoveQuestion);
  if (const std::size_t at = question.find(L"%s"); at != std::wstring::npos)
    question.replace(at, 2, subject->separator ? TranslateText(msg::SeparatorName) : subject->caption);
  SetDialogOpen(true);
  const bool yes = services_.Ask(Window(), ToUtf8(TranslateText(msg::ConfirmRemoval)), ToUtf8(question));
  SetDialogOpen(false);
  if (closed_) return;
  gtk_window_present(Window());
  if (!yes) return;
  const TOutcome removed = model_.Remove(subject->key);
  if (removed.failed()) {
    ReportUnsaved(removed);
    return;
  }
  Reload({});
}

void TPopup::AddSeparator() {
  const TOutcome added = model_.AddSeparatorAfter(Selected());
  if (added.failed()) {
    ReportUnsaved(added);
    return;
  }
  if (added.done()) Reload({});
}

void TPopup::BeginEdit(TEditMode mode) {
  if (editor_ || closed_) return;
  std::wstring key;
  if (mode != emNew) {
    const std::optional<std::wstring> at = model_.EntryKeyAt(Selected());
    if (!at) return;
    key = *at;
  }
  const std::optional<TEditorContent> content = model_.BeginEdit(key, mode, TLocalTime::Now());
  if (!content) return;
  editor_ = std::make_unique<TEditor>(model_, services_, Window(), *content, mode);
  StackUnderOwnWindows();
  editor_->OnSaved = [this](const std::wstring& saved) {
    CloseEditor();
    Reload({saved, -1});
  };
  editor_->OnCancelled = [this] { CloseEditor(); };
}

void TPopup::CloseEditor() {
  if (!editor_) return;
  gtk_widget_hide(GTK_WIDGET(editor_->Window()));
  retired_ = std::move(editor_);
  StackUnderOwnWindows();
  if (!retireSource_)
    retireSource_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* p = static_cast<TPopup*>(data);
          p->retireSource_ = 0;
          p->retired_.reset();
          return G_SOURCE_REMOVE;
        },
        this);
  if (!closed_) gtk_window_present(Window());
}

void TPopup::MakeLauncher() {
  // Only launcher files are offered, as on Windows.
  TFileQuestion question{TFileQuestion::Kind::SaveFile, ToUtf8(TranslateText(msg::TypeFileName)),
                         ToUtf8(FolderPart(model_.FileName())), ToUtf8(TranslateText(msg::LauncherConfigFilter))};
  SetDialogOpen(true);
  const std::optional<std::string> chosen = services_.ChooseFile(Window(), question);
  SetDialogOpen(false);
  if (!chosen || chosen->empty() || closed_) return;
  TGString full(g_canonicalize_filename(chosen->c_str(), nullptr));
  std::wstring path = FromUtf8(full.get());
  if (ExtensionPart(path).empty()) path += kLauncherExtension;
  // A file that is no launcher, or cannot be made, leaves the list as it is.
  if (const TOutcome prepared = model_.PrepareOther(path); !prepared.done()) {
    Report(msg::SaveFailed, ToUtf8(prepared.reason.Format(TranslateText)));
    return;
  }
  // Entries that were not written are never announced as made: the user
  // learns why, the new launcher file stays, and the list stays as it was.
  if (const TFileResult written = services_.MakeDesktopEntries(path); !written) {
    model_.DropOther();
    Report(msg::DesktopEntryFailed, ToUtf8(written.reason.Format(TranslateText)));
    return;
  }
  (void)model_.SwitchToOther(TranslateText(msg::AddNewItem));
  Reload({});
  SetDialogOpen(true);
  services_.Inform(Window(), ToUtf8(TranslateText(msg::NewShortcutCreated)),
                   ToUtf8(TranslateText(msg::DesktopEntryCreated)));
  SetDialogOpen(false);
  // As on Windows: the new launcher is started from its own entry.
  Close();
}

void TPopup::ShowLocation() {
  const std::optional<std::wstring> path = model_.FileLocation(Selected());
  if (!path) return;
  const TLaunchResult shown = services_.ShowInFolder(*path, gtk_widget_get_display(window_));
  if (!shown) {
    Report(msg::LocationFailed, ToUtf8(shown.reason.Format(TranslateText)));
    return;
  }
  // The user went to the file's folder, as a launch goes to the entry.
  Close();
}

void TPopup::ChangeLauncherIcon() {
  // Its desktop entries and icon file are named by the launcher's full path.
  TGString full(g_canonicalize_filename(ToUtf8(model_.FileName()).c_str(), nullptr));
  const std::wstring launcher = FromUtf8(full.get());
  SetDialogOpen(true);
  const std::optional<std::string> file = services_.ChooseFile(
      Window(), TFileQuestion{TFileQuestion::Kind::OpenFile, ToUtf8(TranslateText(msg::SelectIcon)),
                              ToUtf8(FolderPart(launcher)), {}});
  SetDialogOpen(false);
  if (!file || closed_) return;
  // An image that cannot be read changes nothing: not the file, not the
  // window, not the desktop entries.
  const std::vector<std::uint8_t> icon = OneImageIcon(IconFromFile(*file));
  if (icon.empty()) {
    Report(msg::LauncherIconNotChanged, ToUtf8(TReason(msg::NoIconIn, {TReason::Verbatim(FromUtf8(*file))})
                                                    .Format(TranslateText)));
    return;
  }
  if (const TOutcome stored = model_.StoreLauncherIcon(icon); !stored.done()) {
    Report(stored.failed() ? msg::SaveFailed : msg::LauncherIconNotChanged, ToUtf8(stored.reason.Format(TranslateText)));
    return;
  }
  ShowLauncherIcon();
  // The icon is stored. What follows brings it to the desktop; a failure
  // there is told and undoes nothing.
  if (const TFileResult written = services_.WriteLauncherIcon(launcher, icon); !written) {
    Report(msg::IconFileFailed, ToUtf8(written.reason.Format(TranslateText)));
    return;
  }
  if (const TFileResult given = services_.GiveLauncherIcon(launcher); !given)
    Report(msg::ShortcutIconFailed, ToUtf8(given.reason.Format(TranslateText)));
}

void TPopup::ShowLauncherIcon() {
  const std::vector<std::uint8_t> icon = model_.LauncherIcon();
  if (icon.empty()) return;
  // Every window of the run, the editor's and the messages' too.
  if (TRef<GdkPixbuf> image = LargestIcoImage(icon)) gtk_window_set_default_icon(image.get());
}

void TPopup::ChooseLanguage(const std::wstring& code) {
  SwitchLanguage(code);
  // A store that cannot take the choice keeps its earlier language for the
  // next start; the user is told so, in the language chosen.
  const TOutcome stored = model_.StoreLanguage(code);
  gtk_window_set_title(Window(), ToUtf8(TranslateText(msg::WindowCaption)).c_str());
  Reload({});
  if (stored.failed()) Report(msg::SaveFailed, ToUtf8(stored.reason.Format(TranslateText)));
}

// ---- files dropped on the list ----

void TPopup::DragReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                          gpointer self) {
  auto* p = static_cast<TPopup*>(self);
  std::vector<std::string> uris;
  if (gchar** list = gtk_selection_data_get_uris(data)) {
    for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
    g_strfreev(list);
  }
  p->DropUris(uris);
}

void TPopup::DropUris(const std::vector<std::string>& uris) {
  if (closed_ || !model_.Enabled(TCommandId::New)) return;
  std::wstring last;
  for (const std::string& uri : uris) {
    TGString path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (!path.get()) continue;
    TLauncherEntry entry;
    entry.CommandLine = FromUtf8(path.get());
    const bool folder = g_file_test(path.get(), G_FILE_TEST_IS_DIR);
    TRef<GDesktopAppInfo> app;
    if (!folder && g_str_has_suffix(path.get(), ".desktop")) app.reset(g_desktop_app_info_new_from_filename(path.get()));
    if (app) {
      // An application's entry: its name in the user's language and its icon.
      entry.Caption = FromUtf8(g_app_info_get_name(G_APP_INFO(app.get())));
      entry.Icon = IcoFromGIcon(g_app_info_get_icon(G_APP_INFO(app.get())));
    } else {
      entry.Caption = FileNameOf(entry.CommandLine);
      if (!folder) entry.WorkingDir = FolderPart(entry.CommandLine);
    }
    if (!model_.BeginEdit(L"", emNew, TLocalTime::Now())) return;
    const TOutcome saved = model_.Save(entry);
    if (!saved.done()) {
      model_.Cancel();
      ReportUnsaved(saved);
      return;
    }
    last = model_.CurrentKey();
  }
  if (!last.empty()) Reload({last, -1});
}

}  // namespace dorvane
