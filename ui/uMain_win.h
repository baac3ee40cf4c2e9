#pragma once
// The launcher window: a borderless, always-on-top popup beside the taskbar
// with the item list and, in edit mode, the entry editor below it. It shows
// what the presenter gives and forwards the user's input to it; what a
// command does, says, selects and closes is the presenter's.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/LauncherFile.h"
#include "model/LauncherModel.h"
#include "model/Services.h"
#include "model/WindowLogic.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "presenter/Presenter.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Controls_win.h"
#include "toolkit/Form_win.h"
#include "toolkit/Menu_win.h"
#include "ui/Appearance_win.h"
#include "ui/Desktop_win.h"
#include "ui/Editor_win.h"
#include "ui/ListPainter_win.h"
#include "ui/OpenEditor_win.h"

namespace dorvane {

class TfrmMain : public TForm {
  // First, so that it exists before the actions that take their categories from it.
  TLauncherModel FModel;

 public:
  // args: the command-line arguments after the program's own path.
  TfrmMain(std::vector<std::wstring> args, IShellServices& shell, IPrompts& prompts);
  ~TfrmMain() override;

  // Creates the window and runs FormCreate. False when the configuration
  // could not be read: the error has been shown and the window is gone.
  bool Create();

  // Components, named as the window's design names them.
  TListBox ListBox;
  TEditor Editor;
  TApplicationEvents ApplicationEventsComponent;
  TActionList ActionList;
  // Built from the presenter's menu each time it opens.
  TPopupMenu PopupMenu;

  // The commands' keys and the editor's buttons; each runs its command
  // through the presenter and shows whether the model offers it.
  TAction& actNew;
  TAction& actNavigate;
  TAction& actCancel;
  TAction& actSave;
  TAction& actIcon;
  TAction& actDialog;
  TAction& actDelete;
  TAction& actLike;
  TAction& actEdit;
  TAction& actLauncher;
  TAction& actHelp;
  TAction& actSeparator;
  TAction& actLanguage;
  TAction& actLocation;
  TAction& actLauncherIcon;

  void PlaceNearTaskbar();

  // For those who look in: the model, the presenter the input goes to, and
  // the key the editor writes to.
  const TLauncherModel& Model() const noexcept { return FModel; }
  TLauncherPresenter& Presenter() noexcept { return FPresenter; }
  const std::wstring& CurrentKey() const noexcept { return FModel.CurrentKey(); }
  bool InEditMode() const noexcept { return FModel.Mode() == TMode::Edit; }
  // Whether a row's title is too long for the row as the list now is: drawn
  // with an ellipsis, it shows whole as the row's tooltip.
  bool TitleIsCut(int index) const;

  // The launcher's jump list goes to list from now on; none: no jump list.
  void SetJumpList(IJumpList* list);
  // The colours the window paints with, as the system's settings give them.
  const TAppearance& Appearance() const noexcept { return FAppearance; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void DoShowing() override;
  void DoShow() override { FormShow(); }
  void DoDestroy() override { FormDestroy(); }
  void DoDpiChanged() override;

 private:
  // What the presenter tells the window to do, done with the window's controls.
  class TView final : public ILauncherView {
   public:
    explicit TView(TfrmMain& form) noexcept : form_(form) {}
    void ShowRows(int selected) override;
    int SelectedRow() const override;
    void OpenEditor(TEditMode mode, const TEditorFields& fields) override;
    TEditorFields EditorFields() const override;
    void SetEditorFields(const TEditorFields& fields) override;
    void FocusField(TEditorField field) override;
    void ShowFieldProblem(TEditorField field, const std::wstring& text) override;
    void CloseEditor() override;
    bool Ask(const std::wstring& heading, const std::wstring& question) override;
    void Tell(TMessageKind kind, const std::wstring& heading, const std::wstring& text) override;
    std::optional<std::wstring> PickFile(const TFileRequest& request) override;
    void Retranslate() override;
    void ShowLauncherIcon(const std::vector<std::uint8_t>& icon) override;
    void Close() override;

   private:
    TfrmMain& form_;
  };

  void FormCreate();
  void FormShow();
  void FormDestroy();
  // The list takes its rows' height; the window follows unless resizeWindow
  // is false (at the start, where placing the window sizes it too).
  void FitHeights(bool resizeWindow = true);
  // The list as tall as its rows, less the editor's band in edit mode.
  void SizeList();
  // Opens the store, chooses the language and reads the rows: everything the
  // window needs to be made in its place. Throws EReasonError when the
  // launcher file cannot be read in.
  void OpenLauncher();
  // Where the window shows at the start, worked out for dpi from the cursor,
  // taskbar and monitors read before the launcher was opened.
  RECT StartBounds(UINT dpi);
  // The bounds cut to their monitor's height and moved onto it.
  TRect OnMonitor(const TRect& bounds) const;
  // Sets the window's bounds cut to its monitor's height and moved onto it.
  void SetBoundsOnMonitor(const TRect& bounds);
  int FittedClientHeight() const;
  // The model's rows as they are now, with the row selected (-1: none); the
  // window fits them unless fitWindow is false.
  void ShowModelRows(int selected, bool fitWindow);
  // The editor in its band above the list's bottom, with fields.
  void OpenEditor(const TEditorFields& fields);
  void CloseEditor();
  // The row the user is on, a row still to be added after the first paint
  // included; -1 for none.
  int SelectedRow() const;
  // The window goes once the message that brought this here is done.
  void CloseSoon();

  void ListBoxMeasureItem(int index, int& height);
  void ListBoxMouseMove(int x, int y);
  bool ListBoxMouseActivate(bool leftButton, TShiftState shift, int x, int y);
  bool ListBoxDragOver(TListBox* source, int x, int y);
  void ListBoxDragDrop(TListBox* source, int x, int y);
  void ListBoxClick();
  void ListBoxPainted();
  void ListBoxKeyEnter();
  void ListBoxKeyChar(wchar_t typed);
  void ListBoxKeyMove(int from);

  void NavigateNext(HWND control);
  void WMDropFiles(HDROP drop);
  // The context menu's items from the presenter's, as the menu opens.
  void BuildMenu();

  // The launcher's icon as the window's big and small icon; a launcher
  // without one keeps the program's.
  void ApplyLauncherIcon(const std::vector<std::uint8_t>& icon);
  // What the start leaves until the first screen is painted.
  void AfterFirstPaint();

  // Enabled states of the actions as the model derives them for the mode,
  // the entries and the selected row. Open file location looks at the disk,
  // which is left to the menu as it opens.
  void SyncActions();
  // The rows' texts for the list box: what a screen reader reads.
  std::vector<std::wstring> RowNames() const;
  // Rows of the list box: those that can be on a screen now, the rest once
  // the first paint is done, so a long launcher opens as fast as a short one.
  void FillRows();
  // Scrolls to the top row and selects a row (-1: none) now, or once the
  // rows after the first paint are added.
  void ShowRows(int top, int selected);
  void AddPendingRows();
  // Rows of the model that the list box holds so far.
  int ShownRows() const;
  // The current colours into every part of the window, repainted.
  void ApplyAppearance();
  // The same for the controls made on demand: the edit fields' and the
  // tooltips' system look.
  void ApplyControlAppearance();
  // Colour messages of the form and its controls; true when handled.
  bool AppearanceMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  int FDragIndex = -1;
  // Each action with the model's command whose state it shows.
  std::vector<std::pair<TCommandId, TAction*>> FCommandActions;

  std::vector<std::wstring> FArgs;
  IShellServices& FShell;
  IPrompts& FPrompts;
  TWindowsDesktop FDesktop;
  TView FView;
  TLauncherPresenter FPresenter;
  TListPainter FPainter;
  // The cursor and taskbar read for the window's start bounds, until it is placed.
  std::optional<TPlacementInput> FStartPlacement;
  int FDesktopHeight = 0;  // the virtual screen's height, read once
  bool FExitAfterFirstPaint = false;
  bool FFirstPaintSeen = false;
  bool FClosePosted = false;
  std::vector<std::wstring> FPendingRows;
  // Where the list-mode window's bottom stood when the editor opened: leaving
  // edit mode puts it back there, so the popup does not creep up the screen.
  std::optional<int> FListBottom;
  // A selection and a scroll position that wait for their rows among those
  // added after the first paint.
  int FPendingSelection = -1;
  int FPendingTop = 0;
  TAppearance FAppearance;
  // Set while the editor is open, so a second start of this launcher comes here.
  TOpenEditorMark FOpenEditor;
  // The window's icons made from the launcher's own; released after the window.
  UniqueIcon FBigIcon;
  UniqueIcon FSmallIcon;
  bool FAfterFirstPaintDone = false;
};

}  // namespace dorvane
