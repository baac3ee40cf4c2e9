// The popup as the presenter's view: what it is told to show, ask and
// close, and the context menu built from the presenter's menu each time it
// opens. Nothing here decides a flow.
#include <utility>

#include "gtk/Icons.h"
#include "gtk/Popup.h"
#include "gtk/Ref.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

// Each kind maps to its namesake; OpenFile leaves the switch for the last return, which also
// catches a value outside the enumerators.
TFileQuestion::Kind QuestionKind(TFileRequest::Kind kind) {
  switch (kind) {
    case TFileRequest::Kind::OpenFile:
      break;
    case TFileRequest::Kind::Folder:
      return TFileQuestion::Kind::Folder;
    case TFileRequest::Kind::SaveFile:
      return TFileQuestion::Kind::SaveFile;
  }
  return TFileQuestion::Kind::OpenFile;
}

}  // namespace

// ---- the list ----

void TPopup::ShowRows(int selected) {
  // The rows are read again before Place, which sizes the window by the model's list height. A
  // hidden window is left alone here, as Show places it.
  rows_->Reload();
  if (gtk_widget_get_visible(window_)) Place();
  // After the reload, -1 clears the selection, while an index past the last row changes nothing.
  Select(selected);
}

// ---- the editor ----

void TPopup::OpenEditor(TEditMode mode, const TEditorFields& fields) {
  // A second request while an editor is open is dropped, so what was typed there stays.
  if (editor_ || closed_) return;
  editor_ = std::make_unique<TEditor>(Window(), mode, fields);
  editor_->OnCommand = [this](TCommandId id) { presenter_.Command(id); };
  editor_->OnChooseFile = [this](TEditorField field) { presenter_.ChooseFileFor(field); };
  editor_->OnLaunchFieldLeft = [this] { presenter_.LaunchFieldLeft(); };
  editor_->OnFilesDropped = [this](const std::vector<std::wstring>& files) { presenter_.FilesDropped(files); };
  // Only after editor_ is set, as the layer is chosen by it.
  StackUnderOwnWindows();
}

// Without an editor the caller gets default fields, not an error; the three setters below then do
// nothing.
TEditorFields TPopup::EditorFields() const { return editor_ ? editor_->Fields() : TEditorFields{}; }

void TPopup::SetEditorFields(const TEditorFields& fields) {
  if (editor_) editor_->SetFields(fields);
}

void TPopup::FocusField(TEditorField field) {
  if (editor_) editor_->Focus(field);
}

void TPopup::ShowFieldProblem(TEditorField field, const std::wstring& text) {
  if (editor_) editor_->ShowProblem(field, text);
}

// Hides the editor at once but destroys it later from an idle callback, since the call may come
// from one of the editor's own handlers. Until then retired_ keeps Busy() true, so the focus
// moving back does not close the popup.
void TPopup::CloseEditor() {
  if (!editor_) return;
  gtk_widget_hide(GTK_WIDGET(editor_->Window()));
  // Closed from inside the editor's own handler: let go once that returned.
  retired_ = std::move(editor_);
  // With editor_ now empty, a layered popup returns to the overlay, unless a dialog is still up.
  StackUnderOwnWindows();
  if (!retireSource_)
    retireSource_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* p = static_cast<TPopup*>(data);
          // Cleared first: the source ends with this call, and the destructor must not remove it
          // again.
          p->retireSource_ = 0;
          p->retired_.reset();
          return G_SOURCE_REMOVE;
        },
        this);
  // Close sets closed_ before it calls here; presenting would bring up a window that is on its way
  // out.
  if (!closed_) gtk_window_present(Window());
}

// ---- dialogs ----

GtkWindow* TPopup::DialogParent() const { return editor_ ? editor_->Window() : Window(); }

// Must come before the dialog takes the focus: dialogOpen_ makes Busy() true, and FocusChanged
// then ignores the loss.
void TPopup::DialogOpens() { SetDialogOpen(true); }

void TPopup::DialogClosed() {
  SetDialogOpen(false);
  // Presenting shows a hidden window, so a popup closed in the meantime is left as it is.
  if (closed_) return;
  gtk_window_present(editor_ ? editor_->Window() : Window());
}

bool TPopup::Ask(const std::wstring& heading, const std::wstring& question) {
  DialogOpens();
  const bool yes = dialogs_.Ask(DialogParent(), ToUtf8(heading), ToUtf8(question));
  DialogClosed();
  return yes;
}

void TPopup::Tell(TMessageKind kind, const std::wstring& heading, const std::wstring& text) {
  DialogOpens();
  dialogs_.Tell(DialogParent(), kind, ToUtf8(heading), ToUtf8(text));
  DialogClosed();
}

std::optional<std::wstring> TPopup::PickFile(const TFileRequest& request) {
  const TFileQuestion question{QuestionKind(request.kind), ToUtf8(request.prompt.title),
                               ToUtf8(request.prompt.initialFolder), ToUtf8(request.prompt.filter)};
  DialogOpens();
  const std::optional<std::string> chosen = dialogs_.ChooseFile(DialogParent(), question);
  DialogClosed();
  // No choice comes back as nullopt, and only after DialogClosed, so the popup's state is restored
  // either way.
  if (!chosen) return std::nullopt;
  return FromUtf8(*chosen);
}

// ---- the window ----

void TPopup::Retranslate() {
  // The menu needs nothing here, as BuildMenu fetches its captions anew.
  gtk_window_set_title(Window(), ToUtf8(TranslateText(msg::WindowCaption)).c_str());
}

void TPopup::ShowLauncherIcon(const std::vector<std::uint8_t>& icon) {
  // Without data, or without a usable image in it, the default icon stays as it was.
  if (icon.empty()) return;
  // Every window of the run, the editor's and the messages' too.
  if (TRef<GdkPixbuf> image = LargestIcoImage(icon)) gtk_window_set_default_icon(image.get());
}

// ---- the context menu ----

void TPopup::OpenMenu(int row) {
  if (closed_) return;
  // With -1 the selection stays: if row 3 is selected, the menu opens at row 3.
  if (row >= 0) Select(row);
  BuildMenu();
  GdkRectangle at = RowBounds(Selected());
  // No selected row gives an empty rectangle; the menu then hangs from the whole list's area.
  if (at.height <= 0)
    at = GdkRectangle{0, 0, gtk_widget_get_allocated_width(list_), gtk_widget_get_allocated_height(list_)};
  // GTK hands out a copy that is ours to free, or null when no event is being handled.
  GdkEvent* current = gtk_get_current_event();
  ShowMenu(current, &at);
  if (current) gdk_event_free(current);
}

void TPopup::BuildMenu() {
  // The last menu is kept until now, because an item's "activate" can follow the menu's
  // "deactivate". Disconnected first, its destruction cannot reach MenuDone.
  if (menu_) {
    g_signal_handlers_disconnect_by_data(menu_, this);
    gtk_widget_destroy(menu_);
  }
  menu_ = gtk_menu_new();
  gtk_menu_attach_to_widget(GTK_MENU(menu_), window_, nullptr);
  GtkMenuShell* shell = GTK_MENU_SHELL(menu_);
  for (const TMenuEntry& entry : presenter_.Menu()) {
    if (entry.kind == TMenuEntry::Kind::Line) {
      gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_label(ToUtf8(entry.caption).c_str());
    if (!entry.shortcut.empty()) {
      guint key = 0;
      GdkModifierType mods{};
      // Only draws the shortcut beside the caption; it binds no key.
      gtk_accelerator_parse(ToUtf8(entry.shortcut).c_str(), &key, &mods);
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, mods);
    }
    gtk_widget_set_sensitive(item, entry.enabled);
    if (entry.id == TCommandId::Language) {
      GtkWidget* languages = gtk_menu_new();
      for (const TLanguageChoice& language : entry.languages) {
        // Drawn as radio items, but not a radio group: a group always marks
        // one, the first when none is the language in use; shown as marked
        // exactly what the presenter marks,
        GtkWidget* choice = gtk_check_menu_item_new_with_label(ToUtf8(language.code).c_str());
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(choice), TRUE);
        // and a screen reader hears them as one choice of several.
        atk_object_set_role(gtk_widget_get_accessible(choice), ATK_ROLE_RADIO_MENU_ITEM);
        // Marked before the handler is there: marking an item activates it.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(choice), language.current);
        // The item owns a copy of the code, freed with it, because the handler runs after this
        // loop's entries are gone.
        g_object_set_data_full(G_OBJECT(choice), "dv-code", g_strdup(ToUtf8(language.code).c_str()), g_free);
        g_signal_connect(choice, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                           const auto* code = static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "dv-code"));
                           auto* popup = static_cast<TPopup*>(self);
                           if (!popup->closed_) popup->presenter_.LanguageChosen(FromUtf8(code));
                         }),
                         this);
        gtk_menu_shell_append(GTK_MENU_SHELL(languages), choice);
      }
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), languages);
    } else {
      // GObject takes a null pointer for no data, so the id is stored one higher: 0 goes in as 1
      // and comes back as 1 - 1 = 0.
      g_object_set_data(G_OBJECT(item), "dv-command", GINT_TO_POINTER(static_cast<int>(entry.id) + 1));
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                         const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(chosen), "dv-command")) - 1;
                         auto* popup = static_cast<TPopup*>(self);
                         if (!popup->closed_) popup->presenter_.Command(static_cast<TCommandId>(id));
                       }),
                       this);
    }
    gtk_menu_shell_append(shell, item);
  }
  g_signal_connect(menu_, "deactivate", G_CALLBACK(MenuDone), this);
  // For a GtkMenu this shows the items, not the menu itself, which ShowMenu pops up.
  gtk_widget_show_all(menu_);
}

void TPopup::ShowMenu(const GdkEvent* trigger, const GdkRectangle* at) {
  // Set before the menu takes the focus, so that loss does not close the popup; MenuDone clears
  // it. Needs the menu BuildMenu made.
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
  // An open editor keeps the keyboard, and a closed popup must not be shown again.
  if (!p->closed_ && !p->editor_) gtk_window_present(p->Window());
}

}  // namespace dorvane
