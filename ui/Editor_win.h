#pragma once
// The entry editor below the list: its controls, where they sit, and its
// fields filled and read. What a field's button or a save does is the
// presenter's; the editor only says which field asked.
#include <windows.h>

#include <functional>
#include <vector>

#include "presenter/View.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Controls_win.h"
#include "ui/Appearance_win.h"

namespace dorvane {

class TEditor {
 public:
  TEditor();
  TEditor(const TEditor&) = delete;
  TEditor& operator=(const TEditor&) = delete;

  // Components, named as the window's design names them.
  TLabeledEdit ledTitle;
  TLabeledEdit ledExec;
  TSpeedButton sbExec;
  TLabeledEdit ledParams;
  TSpeedButton sbParams;
  TLabeledEdit ledFolder;
  TLabel Label1;
  TImage imgIcon;
  TBitBtn btnSave;
  TBitBtn btnCancel;

  // The controls in tab order, for the form that owns their windows.
  std::vector<TControl*> Controls();
  // The buttons run these actions, and follow their states.
  void BindButtons(TAction& save, TAction& cancel);

  void SetVisible(bool visible);
  // Every field as given; the icon box holds the given icon or none, never
  // one left from an earlier entry.
  void SetFields(const TEditorFields& fields);
  TEditorFields Fields() const;
  // The keyboard to the field, the caret after its text.
  void Focus(TEditorField field);
  // The field a file prompt asked for from the keyboard (Ctrl+O) serves:
  // the launch field when it has the keyboard, else the parameters.
  TEditorField FieldForPrompt(HWND focused) const;

  // The palette's colours on the buttons and the icon box; the system's look
  // where the appearance draws themed.
  void ApplyColors(const TAppearance& appearance);
  // The windows that take the system's dark look.
  std::vector<HWND> ThemedWindows() const;

  // "..." beside the launch field or the parameters: a file for that field.
  std::function<void(TEditorField)> OnChooseFile;
  // A click on the icon box.
  std::function<void()> OnChooseIcon;
  // The caret left the launch field, where a file may have been typed.
  std::function<void()> OnLaunchFieldLeft;

 private:
  TLabeledEdit* Field(TEditorField field);
};

}  // namespace dorvane
