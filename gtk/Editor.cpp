#include "gtk/Editor.h"

#include <gio/gdesktopappinfo.h>

#include <algorithm>

#include "gtk/Icons.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/Design.h"
#include "model/EditorLogic.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {

namespace {

std::string T(const wchar_t* msgid) { return ToUtf8(TranslateText(msgid)); }

std::wstring TextOf(GtkWidget* entry) { return FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry))); }

bool Blank(const std::wstring& text) { return text.find_first_not_of(L" \t") == std::wstring::npos; }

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

GtkWidget* AddBrowse(GtkGrid* grid, int row, const wchar_t* hint, GCallback clicked, gpointer self) {
  GtkWidget* button = gtk_button_new_with_label(T(msg::Ellipsis).c_str());
  gtk_widget_set_tooltip_text(button, T(hint).c_str());
  g_signal_connect_swapped(button, "clicked", clicked, self);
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

TEditor::TEditor(TLauncherModel& model, IPopupServices& services, GtkWindow* parent, const TEditorContent& content,
                 TEditMode mode)
    : model_(model), services_(services), iconBytes_(content.entry.Icon) {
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
  title_ = AddField(g, 0, msg::TitleLabel, content.entry.Caption);
  launch_ = AddField(g, 1, msg::OpenLaunchFileLabel, content.entry.CommandLine);
  gtk_widget_set_tooltip_text(launch_, T(msg::DropFileHint).c_str());
  AddBrowse(g, 1, msg::SelectFile, G_CALLBACK(+[](TEditor* e) { e->ChooseLaunchFile(); }), this);
  // Said under the launch field when a save lacks it; no room taken until then.
  note_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(note_), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(note_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(note_), 40);
  gtk_style_context_add_class(gtk_widget_get_style_context(note_), GTK_STYLE_CLASS_ERROR);
  gtk_widget_set_no_show_all(note_, TRUE);
  gtk_grid_attach(g, note_, 1, 2, 2, 1);
  parameters_ = AddField(g, 3, msg::ParametersLabel, content.entry.Parameters);
  AddBrowse(g, 3, msg::SelectFile, G_CALLBACK(+[](TEditor* e) { e->AppendParameterFile(); }), this);
  folder_ = AddField(g, 4, msg::WorkingFolderLabel, content.entry.WorkingDir);
  AddBrowse(g, 4, msg::WorkingFolderLabel, G_CALLBACK(+[](TEditor* e) { e->ChooseFolder(); }), this);

  GtkWidget* iconCaption = gtk_label_new(T(msg::IconLabel).c_str());
  gtk_label_set_xalign(GTK_LABEL(iconCaption), 0.0f);
  icon_ = gtk_button_new();
  iconImage_ = gtk_image_new();
  gtk_widget_set_size_request(iconImage_, design::IconSize, design::IconSize);
  gtk_container_add(GTK_CONTAINER(icon_), iconImage_);
  gtk_widget_set_halign(icon_, GTK_ALIGN_START);
  gtk_widget_set_tooltip_text(icon_, T(msg::ClickToChangeIcon).c_str());
  SetAccessibleName(icon_, T(msg::IconLabel));
  g_signal_connect_swapped(icon_, "clicked", G_CALLBACK(+[](TEditor* e) { e->ChooseIcon(); }), this);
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
  gtk_widget_show_all(dialog_);
  gtk_widget_grab_focus(title_);
  gtk_window_present(w);
}

TEditor::~TEditor() {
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
  auto* e = static_cast<TEditor*>(self);
  if (response == GTK_RESPONSE_OK) {
    e->Save();
  } else {
    // Cancel, Esc and the close button alike; the dialog itself stays until
    // its owner lets the editor go.
    e->Cancel();
  }
}

gboolean TEditor::KeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* e = static_cast<TEditor*>(self);
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (mods != GDK_CONTROL_MASK || (event->keyval != GDK_KEY_o && event->keyval != GDK_KEY_O)) return FALSE;
  // As the "..." beside the field with the focus: the launch field takes the
  // chosen file; anywhere else it is added to the parameters.
  if (gtk_widget_has_focus(e->launch_)) {
    e->ChooseLaunchFile();
  } else {
    e->AppendParameterFile();
  }
  return TRUE;
}

void TEditor::Save() {
  TLauncherEntry entry;
  entry.Caption = TextOf(title_);
  entry.CommandLine = TextOf(launch_);
  entry.Parameters = TextOf(parameters_);
  entry.WorkingDir = TextOf(folder_);
  entry.Icon = iconBytes_;
  const std::wstring key = model_.CurrentKey();
  const TOutcome outcome = model_.Save(entry);
  if (outcome.refused()) {
    // Said beside the field that lacks it, and the caret put there; what was
    // typed elsewhere stays.
    gtk_label_set_text(GTK_LABEL(note_), ToUtf8(outcome.reason.Format(TranslateText)).c_str());
    gtk_widget_show(note_);
    gtk_widget_grab_focus(launch_);
    return;
  }
  if (!outcome.done()) {
    // Nothing typed is lost: the editor stays for another try or Cancel.
    std::string text = T(msg::SaveFailed);
    if (!outcome.reason.empty()) text += "\n" + ToUtf8(outcome.reason.Format(TranslateText));
    services_.ReportError(Window(), text);
    return;
  }
  gtk_widget_hide(note_);
  // The model may have moved a new entry to a free key when another writer
  // took the planned one.
  if (OnSaved) OnSaved(model_.CurrentKey().empty() ? key : model_.CurrentKey());
}

void TEditor::Cancel() {
  model_.Cancel();
  if (OnCancelled) OnCancelled();
}

std::optional<std::string> TEditor::Prompt(const wchar_t* title, TFileQuestion::Kind kind) {
  // The prompts open on the working folder typed so far.
  return services_.ChooseFile(Window(), TFileQuestion{kind, T(title), ToUtf8(TextOf(folder_)), {}});
}

void TEditor::ChooseLaunchFile() {
  const std::optional<std::string> file = Prompt(msg::SelectFile, TFileQuestion::Kind::OpenFile);
  if (!file) return;
  const std::wstring path = FromUtf8(*file);
  gtk_entry_set_text(GTK_ENTRY(launch_), file->c_str());
  gtk_editable_set_position(GTK_EDITABLE(launch_), -1);
  if (Blank(TextOf(folder_))) gtk_entry_set_text(GTK_ENTRY(folder_), ToUtf8(FolderPart(path)).c_str());
  // A title typed already is the user's; an empty one gets the application's
  // name for a desktop entry, else the file's name.
  if (Blank(TextOf(title_))) {
    std::string name = ToUtf8(FileNameOf(path));
    if (g_str_has_suffix(file->c_str(), ".desktop")) {
      TRef<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(file->c_str()));
      if (app) name = g_app_info_get_name(G_APP_INFO(app.get()));
    }
    gtk_entry_set_text(GTK_ENTRY(title_), name.c_str());
  }
  // Nothing of an earlier file's icon stays: an application's entry brings
  // its own, any other file shows the theme's icon for it, as the list will.
  iconBytes_.clear();
  if (g_str_has_suffix(file->c_str(), ".desktop")) {
    TRef<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(file->c_str()));
    if (app) iconBytes_ = IcoFromGIcon(g_app_info_get_icon(G_APP_INFO(app.get())));
  }
  ShowIcon();
}

void TEditor::AppendParameterFile() {
  const std::optional<std::string> file = Prompt(msg::SelectFile, TFileQuestion::Kind::OpenFile);
  if (!file) return;
  const std::wstring joined = AppendFileToParameters(TextOf(parameters_), FromUtf8(*file));
  gtk_entry_set_text(GTK_ENTRY(parameters_), ToUtf8(joined).c_str());
  // Typing goes on after what the prompt put in.
  gtk_widget_grab_focus(parameters_);
  gtk_editable_set_position(GTK_EDITABLE(parameters_), -1);
}

void TEditor::ChooseFolder() {
  const std::optional<std::string> folder = Prompt(msg::WorkingFolderLabel, TFileQuestion::Kind::Folder);
  if (folder) gtk_entry_set_text(GTK_ENTRY(folder_), folder->c_str());
}

void TEditor::ChooseIcon() {
  const std::optional<std::string> file = Prompt(msg::SelectIcon, TFileQuestion::Kind::OpenFile);
  if (!file) return;
  // A file that gives no icon leaves the one the entry had.
  std::vector<std::uint8_t> icon = IconFromFile(*file);
  if (icon.empty()) return;
  iconBytes_ = std::move(icon);
  ShowIcon();
}

}  // namespace dorvane
