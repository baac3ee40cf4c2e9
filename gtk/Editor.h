#pragma once
// The entry editor on a GTK desktop: a dialog above the popup with the
// entry's title, the file it opens, its parameters, its working folder and
// its icon. What is saved, refused or failed is the model's answer; the
// dialog only shows it.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gtk/Services.h"
#include "model/LauncherModel.h"

namespace dorvane {

class TEditor {
 public:
  // The model is in edit mode with content, as BeginEdit left it.
  TEditor(TLauncherModel& model, IPopupServices& services, GtkWindow* parent, const TEditorContent& content,
          TEditMode mode);
  ~TEditor();
  TEditor(const TEditor&) = delete;
  TEditor& operator=(const TEditor&) = delete;

  GtkWindow* Window() const noexcept { return GTK_WINDOW(dialog_); }
  GtkEntry* TitleField() const noexcept { return GTK_ENTRY(title_); }
  GtkEntry* LaunchField() const noexcept { return GTK_ENTRY(launch_); }
  GtkEntry* ParametersField() const noexcept { return GTK_ENTRY(parameters_); }
  GtkEntry* FolderField() const noexcept { return GTK_ENTRY(folder_); }
  GtkButton* IconButton() const noexcept { return GTK_BUTTON(icon_); }
  // What the editor says is missing when a save was refused; hidden otherwise.
  GtkLabel* Note() const noexcept { return GTK_LABEL(note_); }
  const std::vector<std::uint8_t>& Icon() const noexcept { return iconBytes_; }

  // The dialog's buttons and prompts, as the user would use them.
  void Save();
  void Cancel();
  void ChooseLaunchFile();
  void AppendParameterFile();
  void ChooseFolder();
  void ChooseIcon();

  // After a save the model took: the key the entry was saved under.
  std::function<void(const std::wstring& savedKey)> OnSaved;
  // After Cancel, Esc or the dialog's close button.
  std::function<void()> OnCancelled;

 private:
  static void Response(GtkDialog*, gint response, gpointer self);
  static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  std::optional<std::string> Prompt(const wchar_t* title, TFileQuestion::Kind kind);
  void ShowIcon();

  TLauncherModel& model_;
  IPopupServices& services_;
  GtkWidget* dialog_ = nullptr;
  GtkWidget* title_ = nullptr;
  GtkWidget* launch_ = nullptr;
  GtkWidget* note_ = nullptr;
  GtkWidget* parameters_ = nullptr;
  GtkWidget* folder_ = nullptr;
  GtkWidget* icon_ = nullptr;
  GtkWidget* iconImage_ = nullptr;
  std::vector<std::uint8_t> iconBytes_;
};

}  // namespace dorvane
