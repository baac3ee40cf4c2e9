#pragma once
// What the presenter asks of a front end's window: show the rows, open, fill
// and close the editor, ask, tell, pick a file, close. The view carries these
// out with its toolkit and decides none of them; the presenter decides.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/LauncherModel.h"
#include "platform/Dialogs.h"

namespace dorvane {

// The editor's fields as the user sees them.
struct TEditorFields {
  std::wstring title;
  std::wstring launchFile;
  std::wstring parameters;
  std::wstring folder;
  std::vector<std::uint8_t> icon;  // ICO bytes; empty for none
  bool operator==(const TEditorFields&) const = default;
};

// A field of the editor, for the caret and for where a chosen file goes.
enum class TEditorField { Title, LaunchFile, Parameters, Folder, Icon };

// How a message is meant: it chooses the dialog's icon and caption.
enum class TMessageKind { Information, Warning, Error };

// A file prompt as a flow asks it; texts arrive translated.
struct TFileRequest {
  enum class Kind { OpenFile, Folder, SaveFile };
  Kind kind = Kind::OpenFile;
  TFilePrompt prompt;
  bool operator==(const TFileRequest& o) const {
    return kind == o.kind && prompt.title == o.prompt.title && prompt.filter == o.prompt.filter &&
           prompt.defaultExtension == o.prompt.defaultExtension && prompt.initialFolder == o.prompt.initialFolder;
  }
};

class ILauncherView {
 public:
  virtual ~ILauncherView() = default;

  // ---- the list ----
  // The model's rows were read anew: show them, with row selected (-1: none)
  // selected and in view.
  virtual void ShowRows(int selected) = 0;
  // The row the user has selected; -1 for none.
  virtual int SelectedRow() const = 0;

  // ---- the editor ----
  // Opens the editor in mode with these fields, the caret in the title.
  virtual void OpenEditor(TEditMode mode, const TEditorFields& fields) = 0;
  // The fields as the user left them.
  virtual TEditorFields EditorFields() const = 0;
  // The fields as a chosen file or icon filled them; the caret stays where it is.
  virtual void SetEditorFields(const TEditorFields& fields) = 0;
  // The caret to the end of field, which now holds what the user just chose.
  virtual void FocusField(TEditorField field) = 0;
  // Says text beside field (or, where the view has no room, in a message
  // above the editor) and puts the caret there; the editor stays open.
  virtual void ShowFieldProblem(TEditorField field, const std::wstring& text) = 0;
  virtual void CloseEditor() = 0;

  // ---- dialogs, modal over the window ----
  // A question with Yes and No; true for Yes.
  [[nodiscard]] virtual bool Ask(const std::wstring& heading, const std::wstring& question) = 0;
  virtual void Tell(TMessageKind kind, const std::wstring& heading, const std::wstring& text) = 0;
  // The chosen path; nothing when the user cancelled.
  virtual std::optional<std::wstring> PickFile(const TFileRequest& request) = 0;

  // ---- the window ----
  // The texts of the window and its controls in the language now in use.
  virtual void Retranslate() = 0;
  // The launcher's own icon (ICO bytes) on the window and the run's others.
  virtual void ShowLauncherIcon(const std::vector<std::uint8_t>& icon) = 0;
  // Closes the popup, with the editor when it is open; the run ends.
  virtual void Close() = 0;
};

}  // namespace dorvane
