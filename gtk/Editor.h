#pragma once
// The entry editor on a GTK desktop: a dialog above the popup with the
// entry's title, the file it opens, its parameters, its working folder and
// its icon. It shows the fields it is given and says which button was
// pressed; what that does is decided elsewhere.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/LauncherModel.h"
#include "presenter/View.h"

namespace dorvane {

class TEditor {
 public:
  TEditor(GtkWindow* parent, TEditMode mode, const TEditorFields& fields);
  ~TEditor();
  TEditor(const TEditor&) = delete;
  TEditor& operator=(const TEditor&) = delete;

  GtkWindow* Window() const noexcept { return GTK_WINDOW(dialog_); }
  GtkEntry* TitleField() const noexcept { return GTK_ENTRY(title_); }
  GtkEntry* LaunchField() const noexcept { return GTK_ENTRY(launch_); }
  GtkEntry* ParametersField() const noexcept { return GTK_ENTRY(parameters_); }
  GtkEntry* FolderField() const noexcept { return GTK_ENTRY(folder_); }
  GtkButton* IconButton() const noexcept { return GTK_BUTTON(icon_); }
  // The "..." beside the launch file, the parameters or the folder.
  GtkButton* BrowseButton(TEditorField field) const noexcept;
  // What the editor says is missing when a save was refused; hidden otherwise.
  GtkLabel* Note() const noexcept { return GTK_LABEL(note_); }
  const std::vector<std::uint8_t>& Icon() const noexcept { return iconBytes_; }

  TEditorFields Fields() const;
  // The fields filled anew; the caret stays where it is.
  void SetFields(const TEditorFields& fields);
  // The caret to the end of field.
  void Focus(TEditorField field);
  // Says text under the launch field, the one place the dialog has for it,
  // and puts the caret in field.
  void ShowProblem(TEditorField field, const std::wstring& text);

  // OK (Save), Cancel, Esc or the close button (Cancel), the icon (Icon),
  // F1 (Help).
  std::function<void(TCommandId)> OnCommand;
  // A "..." beside a field, or Ctrl+O in one.
  std::function<void(TEditorField)> OnChooseFile;
  // The caret left the launch field, where a file may have been typed.
  std::function<void()> OnLaunchFieldLeft;
  // Files dropped on the dialog or its launch field, as paths.
  std::function<void(const std::vector<std::wstring>&)> OnFilesDropped;

 private:
  static void Response(GtkDialog*, gint response, gpointer self);
  static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static void DragReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer self);
  GtkWidget* FieldWidget(TEditorField field) const noexcept;
  void Command(TCommandId id);
  void ChooseFileFor(TEditorField field);
  void ShowIcon();

  GtkWidget* dialog_ = nullptr;
  GtkWidget* title_ = nullptr;
  GtkWidget* launch_ = nullptr;
  GtkWidget* note_ = nullptr;
  GtkWidget* parameters_ = nullptr;
  GtkWidget* folder_ = nullptr;
  GtkWidget* icon_ = nullptr;
  GtkWidget* iconImage_ = nullptr;
  GtkWidget* browse_[3] = {};  // launch file, parameters, folder
  std::vector<std::uint8_t> iconBytes_;
};

}  // namespace dorvane
