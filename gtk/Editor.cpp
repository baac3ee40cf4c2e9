#include "gtk/Editor.h"

#include <algorithm>
#include <utility>

#include "gtk/Icons.h"
#include "gtk/Services.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Design.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

std::string T(const wchar_t* msgid) { return ToUtf8(TranslateText(msgid)); }

std::wstring TextOf(GtkWidget* entry) { return FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry))); }

void SetAccessibleName(GtkWidget* widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, name.c_str());
}

// A field with its label in the grid's next row; the label names the field
// for a screen reader and its mnemonic-less click focuses it.
GtkWidget* AddField(GtkGrid* grid, int row, const wchar_t* label, const std::wstring& text) {
  GtkWidget* caption = gtk_label_new(T(label).c_str());
  gtk_label_set_xalign(GTK_LABEL(caption), 0.0f);
  GtkWidget* field = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(field), ToUtf8(text).c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
  gtk_widget_set_hexpand(field, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(caption), field);
  SetAccessibleName(field, T(label));
  gtk_grid_attach(grid, caption, 0, row, 1, 1);
  gtk_grid_attach(grid, field, 1, row, 1, 1);
  return field;
}

GtkWidget* AddBrowse(GtkGrid* grid, int row, const wchar_t* hint) {
  GtkWidget* button = gtk_button_new_with_label(T(msg::Ellipsis).c_str());
  gtk_widget_set_tooltip_text(button, T(hint).c_str());
  gtk_grid_attach(grid, button, 2, row, 1, 1);
  return button;
}

const wchar_t* CaptionFor(TEditMode mode) {
  switch (mode) {
    case emNew:
      return msg::AddNewItem;
    case emLike:
      return msg::NewLikeThis;
    case emEdit:
      break;
  }
  return msg::EditItem;
}

}  // namespace

TEditor::TEditor(GtkWindow* parent, TEditMode mode, const TEditorFields& fields) : iconBytes_(fields.icon) {
  dialog_ = gtk_dialog_new();
  // Held until the editor goes, whoever destroys the window first.
  g_object_ref(dialog_);
  GtkWindow* w = Window();
  gtk_window_set_title(w, T(CaptionFor(mode)).c_str());
  gtk_window_set_transient_for(w, parent);
  gtk_window_set_destroy_with_parent(w, TRUE);
  gtk_window_set_position(w, GTK_WIN_POS_CENTER_ON_PARENT);
  // Above the popup, which is kept above the other windows.
  gtk_window_set_keep_above(w, TRUE);
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(dialog_), T(msg::Cancel).c_str(), GTK_RESPONSE_CANCEL);
  GtkWidget* save = gtk_dialog_add_button(GTK_DIALOG(dialog_), T(msg::Ok).c_str(), GTK_RESPONSE_OK);
  gtk_widget_set_tooltip_text(cancel, T(msg::CancelHint).c_str());
  gtk_widget_set_tooltip_text(save, T(msg::SaveHint).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_OK);

  GtkWidget* grid = gtk_grid_new();
  GtkGrid* g = GTK_GRID(grid);
  gtk_grid_set_row_spacing(g, 6);
  gtk_grid_set_column_spacing(g, 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
  title_ = AddField(g, 0, msg::TitleLabel, fields.title);
  launch_ = AddField(g, 1, msg::OpenLaunchFileLabel, fields.launchFile);
  gtk_widget_set_tooltip_text(launch_, T(msg::DropFileHint).c_str());
  browse_[0] = AddBrowse(g, 1, msg::SelectFile);
  // Said under the launch field when a save lacks it; no room taken until then.
  note_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(note_), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(note_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(note_), 40);
  gtk_style_context_add_class(gtk_widget_get_style_context(note_), GTK_STYLE_CLASS_ERROR);
  gtk_widget_set_no_show_all(note_, TRUE);
  gtk_grid_attach(g, note_, 1, 2, 2, 1);
  parameters_ = AddField(g, 3, msg::ParametersLabel, fields.parameters);
  browse_[1] = AddBrowse(g, 3, msg::SelectFile);
  folder_ = AddField(g, 4, msg::WorkingFolderLabel, fields.folder);
  browse_[2] = AddBrowse(g, 4, msg::WorkingFolderLabel);
  g_signal_connect_swapped(browse_[0], "clicked",
                           G_CALLBACK(+[](TEditor* e) { e->ChooseFileFor(TEditorField::LaunchFile); }), this);
  g_signal_connect_swapped(browse_[1], "clicked",
                           G_CALLBACK(+[](TEditor* e) { e->ChooseFileFor(TEditorField::Parameters); }), this);
  g_signal_connect_swapped(browse_[2], "clicked",
                           G_CALLBACK(+[](TEditor* e) { e->ChooseFileFor(TEditorField::Folder); }), this);

  GtkWidget* iconCaption = gtk_label_new(T(msg::IconLabel).c_str());
  gtk_label_set_xalign(GTK_LABEL(iconCaption), 0.0f);
  icon_ = gtk_button_new();
  iconImage_ = gtk_image_new();
  gtk_widget_set_size_request(iconImage_, design::IconSize, design::IconSize);
  gtk_container_add(GTK_CONTAINER(icon_), iconImage_);
  gtk_widget_set_halign(icon_, GTK_ALIGN_START);
  gtk_widget_set_tooltip_text(icon_, T(msg::ClickToChangeIcon).c_str());
  SetAccessibleName(icon_, T(msg::IconLabel));
  g_signal_connect_swapped(icon_, "clicked", G_CALLBACK(+[](TEditor* e) { e->Command(TCommandId::Icon); }), this);
  gtk_grid_attach(g, iconCaption, 0, 5, 1, 1);
  gtk_grid_attach(g, icon_, 1, 5, 1, 1);
  ShowIcon();
  // The file's icon follows what is typed while the entry has none of its own.
  for (GtkWidget* field : {launch_, folder_})
    g_signal_connect_swapped(field, "changed", G_CALLBACK(+[](TEditor* e) {
                               if (e->iconBytes_.empty()) e->ShowIcon();
                             }),
                             this);

  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), grid);
  g_signal_connect(dialog_, "response", G_CALLBACK(Response), this);
  // Esc and the close button answer as Cancel does (the dialog's own handler
  // runs first); the window stays for its owner to let go.
  g_signal_connect(dialog_, "delete-event", G_CALLBACK(gtk_true), nullptr);
  g_signal_connect(dialog_, "key-press-event", G_CALLBACK(KeyPress), this);
  g_signal_connect(launch_, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* e = static_cast<TEditor*>(self);
                     if (e->OnLaunchFieldLeft) e->OnLaunchFieldLeft();
                     return FALSE;
                   }),
                   this);
  // A file dropped on the dialog, or on the launch field its hint invites
  // to, fills the entry as a chosen one does, rather than its URI typed in.
  GtkTargetEntry uris{const_cast<gchar*>("text/uri-list"), 0, 0};
  for (GtkWidget* target : {dialog_, launch_}) {
    gtk_drag_dest_set(target, GTK_DEST_DEFAULT_ALL, &uris, 1, GDK_ACTION_COPY);
    g_signal_connect(target, "drag-data-received", G_CALLBACK(DragReceived), this);
  }
  gtk_widget_show_all(dialog_);
  gtk_widget_grab_focus(title_);
  gtk_window_present(w);
}

TEditor::~TEditor() {
  // Nothing the dialog's going does (a field losing the caret) reaches an
  // editor that is gone.
  for (GtkWidget* widget : {launch_, folder_, icon_, browse_[0], browse_[1], browse_[2]})
    g_signal_handlers_disconnect_by_data(widget, this);
  g_signal_handlers_disconnect_by_data(dialog_, this);
  gtk_widget_destroy(dialog_);
  g_object_unref(dialog_);
}

void TEditor::ShowIcon() {
  const int scale = std::max(1, gtk_widget_get_scale_factor(dialog_));
  TRef<GdkPixbuf> image = PixbufFromIco(iconBytes_, design::IconSize * scale);
  // Without an icon of its own the entry is shown with its file's.
  if (!image && iconBytes_.empty())
    image = EntryThemedIcon(TLaunchCommand{TextOf(launch_), TextOf(parameters_), TextOf(folder_)},
                            design::IconSize * scale);
  if (!image) {
    gtk_image_clear(GTK_IMAGE(iconImage_));
    return;
  }
  cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(image.get(), scale, nullptr);
  gtk_image_set_from_surface(GTK_IMAGE(iconImage_), surface);
  cairo_surface_destroy(surface);
}

void TEditor::Response(GtkDialog*, gint response, gpointer self) {
  // Cancel, Esc and the close button alike; the dialog itself stays until
  // its owner lets the editor go.
  static_cast<TEditor*>(self)->Command(response == GTK_RESPONSE_OK ? TCommandId::Save : TCommandId::Cancel);
}

gboolean TEditor::KeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* e = static_cast<TEditor*>(self);
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (mods == 0 && (event->keyval == GDK_KEY_F1 || event->keyval == GDK_KEY_Help)) {
    e->Command(TCommandId::Help);
    return TRUE;
  }
  if (mods != GDK_CONTROL_MASK || (event->keyval != GDK_KEY_o && event->keyval != GDK_KEY_O)) return FALSE;
  // As the "..." of the field with the caret; the title has none.
  TEditorField field = TEditorField::Title;
  for (TEditorField f : {TEditorField::LaunchFile, TEditorField::Parameters, TEditorField::Folder})
    if (gtk_widget_has_focus(e->FieldWidget(f))) field = f;
  e->ChooseFileFor(field);
  return TRUE;
}

void TEditor::DragReceived(GtkWidget* target, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer self) {
  auto* e = static_cast<TEditor*>(self);
  // The launch field's own handler would insert the URI as text.
  g_signal_stop_emission_by_name(target, "drag-data-received");
  if (e->OnFilesDropped) e->OnFilesDropped(DroppedFiles(data));
}

void TEditor::Command(TCommandId id) {
  if (OnCommand) OnCommand(id);
}

void TEditor::ChooseFileFor(TEditorField field) {
  if (OnChooseFile) OnChooseFile(field);
}

GtkWidget* TEditor::FieldWidget(TEditorField field) const noexcept {
  switch (field) {
    case TEditorField::Title:
      return title_;
    case TEditorField::LaunchFile:
      return launch_;
    case TEditorField::Parameters:
      return parameters_;
    case TEditorField::Folder:
      return folder_;
    case TEditorField::Icon:
      break;
  }
  return icon_;
}

GtkButton* TEditor::BrowseButton(TEditorField field) const noexcept {
  switch (field) {
    case TEditorField::LaunchFile:
      return GTK_BUTTON(browse_[0]);
    case TEditorField::Parameters:
      return GTK_BUTTON(browse_[1]);
    case TEditorField::Folder:
      return GTK_BUTTON(browse_[2]);
    case TEditorField::Title:
    case TEditorField::Icon:
      break;
  }
  return nullptr;
}

TEditorFields TEditor::Fields() const {
  return TEditorFields{TextOf(title_), TextOf(launch_), TextOf(parameters_), TextOf(folder_), iconBytes_};
}

void TEditor::SetFields(const TEditorFields& fields) {
  iconBytes_ = fields.icon;
  const std::pair<GtkWidget*, const std::wstring*> texts[] = {
      {title_, &fields.title}, {launch_, &fields.launchFile}, {parameters_, &fields.parameters}, {folder_, &fields.folder}};
  for (const auto& [field, text] : texts)
    if (TextOf(field) != *text) gtk_entry_set_text(GTK_ENTRY(field), ToUtf8(*text).c_str());
  ShowIcon();
}

void TEditor::Focus(TEditorField field) {
  GtkWidget* widget = FieldWidget(field);
  gtk_widget_grab_focus(widget);
  if (GTK_IS_EDITABLE(widget)) gtk_editable_set_position(GTK_EDITABLE(widget), -1);
}

void TEditor::ShowProblem(TEditorField field, const std::wstring& text) {
  gtk_label_set_text(GTK_LABEL(note_), ToUtf8(text).c_str());
  gtk_widget_show(note_);
  gtk_widget_grab_focus(FieldWidget(field));
}

}  // namespace dorvane
