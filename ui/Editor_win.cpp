/*
 * Builds the entry editor's controls, moves an entry's values in and out of them, and passes user
 * events on through callbacks. The constructor lays the controls out and wires their events;
 * OnChooseFile, OnChooseIcon and OnLaunchFieldLeft are tested when an event occurs, so they may be
 * set later or left empty. SetFields and Fields are the two directions of the data, and
 * ApplyColors dresses the buttons and icon box for the current appearance.
 */
#include "ui/Editor_win.h"

#include "i18n/Messages.h"

namespace dorvane {

namespace {
constexpr unsigned kLRB = akLeft | akRight | akBottom;
constexpr unsigned kRB = akRight | akBottom;
constexpr unsigned kLB = akLeft | akBottom;
}  // namespace

// Bounds are left, top, width and height. The launch field ends at 7 + 213 = 220 and its button
// runs from 224 to 245, the same right edge as the title field's 7 + 238.
TEditor::TEditor()
    : ledTitle(L"ledTitle", {7, 130, 238, 20}, kLRB, msg::TitleLabel, 20),
      ledExec(L"ledExec", {7, 173, 213, 20}, kLRB, msg::OpenLaunchFileLabel, 81),
      sbExec(L"sbExec", {224, 173, 21, 20}, kRB, msg::Ellipsis),
      ledParams(L"ledParams", {7, 217, 213, 21}, kLRB, msg::ParametersLabel, 55),
      sbParams(L"sbParams", {224, 217, 21, 21}, kRB, msg::Ellipsis),
      ledFolder(L"ledFolder", {7, 262, 238, 20}, kLRB, msg::WorkingFolderLabel, 70),
      Label1(L"Label1", {10, 305, 21, 13}, kLB, msg::IconLabel),
      imgIcon(L"imgIcon", {45, 295, 29, 30}, kLB),
      btnSave(L"btnSave", {163, 305, 39, 24}, kRB, TGlyph::Check),
      btnCancel(L"btnCancel", {207, 305, 38, 24}, kRB, TGlyph::Cross) {
  ledExec.SetHint(msg::DropFileHint);
  imgIcon.SetHint(msg::ClickToChangeIcon);
  // "Icon" is short in English and long in many languages.
  imgIcon.KeepRightOf(Label1, 8);
  btnSave.SetHint(msg::SaveHint);
  btnCancel.SetHint(msg::CancelHint);
  // The button's field gets the keyboard first, so that typing goes on
  // there once the prompt is done.
  sbExec.OnClick = [this] {
    ::SetFocus(ledExec.Handle());
    if (OnChooseFile) OnChooseFile(TEditorField::LaunchFile);
  };
  sbParams.OnClick = [this] {
    ::SetFocus(ledParams.Handle());
    if (OnChooseFile) OnChooseFile(TEditorField::Parameters);
  };
  imgIcon.OnClick = [this] {
    if (OnChooseIcon) OnChooseIcon();
  };
  ledExec.OnExit = [this] {
    if (OnLaunchFieldLeft) OnLaunchFieldLeft();
  };
}

// SetVisible walks this list too, so a control left out would neither get its place in the tab
// order nor be hidden with the rest.
std::vector<TControl*> TEditor::Controls() {
  return {&ledTitle, &ledExec, &sbExec, &ledParams, &sbParams, &ledFolder, &Label1, &imgIcon, &btnSave, &btnCancel};
}

void TEditor::BindButtons(TAction& save, TAction& cancel) {
  btnSave.SetAction(&save);
  btnSave.Default = true;
  btnCancel.SetAction(&cancel);
  btnCancel.Cancel = true;
}

void TEditor::SetVisible(bool visible) {
  for (TControl* c : Controls()) c->SetVisible(visible);
}

void TEditor::SetFields(const TEditorFields& fields) {
  ledTitle.SetText(fields.title);
  ledExec.SetText(fields.launchFile);
  ledFolder.SetText(fields.folder);
  ledParams.SetText(fields.parameters);
  // Bytes that hold no usable icon leave the box empty.
  if (fields.icon.empty() || !imgIcon.LoadFromBytes(fields.icon)) imgIcon.Clear();
}

TEditorFields TEditor::Fields() const {
  // Filled by position: title, launch file, parameters, folder, icon. The texts look alike to the
  // compiler, so a swapped pair would go unnoticed.
  return TEditorFields{ledTitle.Text(), ledExec.Text(), ledParams.Text(), ledFolder.Text(), imgIcon.Bytes()};
}

TLabeledEdit* TEditor::Field(TEditorField field) {
  switch (field) {
    case TEditorField::Title:
      return &ledTitle;
    case TEditorField::LaunchFile:
      return &ledExec;
    case TEditorField::Parameters:
      return &ledParams;
    case TEditorField::Folder:
      return &ledFolder;
    case TEditorField::Icon:
      // The icon box is not a text field, so it has no edit to return.
      break;
  }
  return nullptr;
}

void TEditor::Focus(TEditorField field) {
  // Handled first because Field returns null for the icon, and the result is used below without a
  // test.
  if (field == TEditorField::Icon) {
    ::SetFocus(imgIcon.Handle());
    return;
  }
  TLabeledEdit* edit = Field(field);
  ::SetFocus(edit->Handle());
  edit->SetCaretToEnd();
}

TEditorField TEditor::FieldForPrompt(HWND focused) const {
  // The null test matters before the windows exist: a null focus would otherwise equal the launch
  // field's null handle.
  return focused && focused == ledExec.Handle() ? TEditorField::LaunchFile : TEditorField::Parameters;
}

void TEditor::ApplyColors(const TAppearance& appearance) {
  using R = TColorRole;
  const bool ownColors = !appearance.ThemedDrawing();
  // Light keeps the system's button and icon box look; dark and high
  // contrast paint them from the palette, so the glyphs show on the face.
  for (TBitBtn* button : {&btnSave, &btnCancel}) {
    if (!ownColors) {
      // Clears colours set earlier, so a change from dark back to light restores the system's
      // look.
      button->SetColors(std::nullopt);
      continue;
    }
    TButtonColors colors;
    colors.face = appearance.Color(R::ButtonFace);
    colors.frame = appearance.Color(R::Separator);
    // The check and the cross have colours of their own; a glyph other than Check takes the
    // cross's.
    colors.glyph = appearance.Color(button->Glyph() == TGlyph::Check ? R::CheckGlyph : R::CrossGlyph);
    colors.disabledGlyph = appearance.Color(R::DisabledText);
    button->SetColors(colors);
  }
  imgIcon.SetBackgroundColor(ownColors ? std::optional<COLORREF>(appearance.Color(R::Band)) : std::nullopt);
}

// Handles are read at the time of the call, so ask once the windows have been created. The save
// and cancel buttons and the icon box are not listed, as ApplyColors colours them.
std::vector<HWND> TEditor::ThemedWindows() const {
  return {ledTitle.Handle(), ledExec.Handle(), ledParams.Handle(), ledFolder.Handle(), sbExec.Handle(),
          sbParams.Handle()};
}

}  // namespace dorvane
