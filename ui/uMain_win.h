#pragma once
// The launcher window: a borderless, always-on-top popup beside the taskbar
// with the item list and, in edit mode, the entry editor below it.
#include <windows.h>
#include <uxtheme.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/LauncherFile.h"
#include "model/LauncherModel.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "toolkit/Actions_win.h"
#include "toolkit/Controls_win.h"
#include "toolkit/Form_win.h"
#include "toolkit/Menu_win.h"
#include "ui/Appearance_win.h"
#include "model/Services.h"
#include "ui/Icons_win.h"
#include "ui/OpenEditor_win.h"
#include "model/WindowLogic.h"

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
  TApplicationEvents ApplicationEventsComponent;
  TActionList ActionList;
  TPopupMenu PopupMenu;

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
  void RefreshList();
  void BeginEdit(const std::wstring& key, TEditMode mode);

  // For those who look in: the model, and the key the editor writes to.
  const TLauncherModel& Model() const noexcept { return FModel; }
  const std::wstring& CurrentKey() const noexcept { return FModel.CurrentKey(); }
  // The languages, once the language menu has first listed them.
  const std::vector<std::wstring>& Languages() const noexcept { return FLanguages; }
  bool InEditMode() const noexcept { return FModel.Mode() == TMode::Edit; }
  // Whether a row's title is too long for the row as the list now is: drawn
  // with an ellipsis, it shows whole as the row's tooltip.
  bool TitleIsCut(int index) const;
  // The language menu once it has first opened; it lives as long as the window.
  const TPopupMenu* LanguageMenu() const noexcept { return FLanguageMenu.get(); }

  // Writes the desktop shortcut that starts the program on the configuration
  // file fileName (a full path), carrying the launcher's taskbar identity
  // and, when launcherIcon (the launcher's icon as stored) is given, its icon.
  [[nodiscard]] TShellResult CreateDesktopShortcut(const std::wstring& fileName,
                                                   const std::vector<std::uint8_t>& launcherIcon = {});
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
  void FormCreate();
  void FormShow();
  void FormDestroy();
  // Says why changes to the launcher cannot be saved, once it has shown.
  void TellCannotSave();
  void ApplicationEventsDeactivate();
  void SetEditorVisible(bool visible);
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
  // Shows the model's rows, read anew unless readRows is false.
  void RefreshRows(bool fitWindow, bool readRows = true);

  void ListBoxMeasureItem(int index, int& height);
  void ListBoxDrawItem(const TDrawItemArgs& args);
  void ListBoxMouseMove(int x, int y);
  bool ListBoxMouseActivate(bool leftButton, TShiftState shift, int x, int y);
  bool ListBoxDragOver(TListBox* source, int x, int y);
  void ListBoxDragDrop(TListBox* source, int x, int y);
  void ListBoxClick();
  void ListBoxPainted();
  void ListBoxKeyEnter();
  void ListBoxKeyEscape();
  void ListBoxKeyChar(wchar_t typed);
  void ListBoxKeyMove(int from);

  void actNewExecute();
  void actLikeExecute();
  void actEditExecute();
  void actSaveExecute();
  void actCancelExecute();
  void actNavigateExecute();
  void NavigateNext(HWND control);
  void actDeleteExecute();
  void actSeparatorExecute();
  void actDialogExecute();
  // A file-open prompt, its texts translated; nothing on cancel.
  std::optional<std::wstring> PromptForFile(const wchar_t* title, const wchar_t* filter,
                                            const wchar_t* defaultExtension, const std::wstring& initialFolder);
  // The icon prompt of the editor's icon box and of the launcher's icon.
  std::optional<std::wstring> PromptForIcon(const std::wstring& initialFolder);
  void actIconExecute();
  void WMDropFiles(HDROP drop);

 public:
  // Filling the editor from files, as a chosen or dropped file does.
  void SetLaunchFile(const std::wstring& fileName);
  // The shell's icon into the icon box and, unless keepTitle, its display name
  // into the title; true when the shell calls the file a shortcut.
  bool LoadShellIcon(const std::wstring& fileName, bool keepTitle);
  // A shortcut's target, working folder and arguments into the fields; false
  // (and nothing changed) when it cannot be read.
  bool ReadShortcut(const std::wstring& fileName);

 private:
  void actLauncherExecute();
  void actLauncherIconExecute();
  // The stored launcher icon as the window's big and small icon; a launcher
  // without one keeps the program's.
  void ApplyLauncherIcon();
  // What the start leaves until the first screen is painted.
  void AfterFirstPaint();
  void actHelpExecute();
  void actLanguageExecute();
  void actLocationExecute();
  void langMenuClick(TMenuItem& item);

  // Enabled states of the actions as the model derives them for the mode,
  // the entries and the selected row. Open file location looks at the disk,
  // so its state is asked for only as the menu opens (menuOpening).
  void SyncActions(bool menuOpening = false);
  // Tells the user that a change could not be saved, with the reason.
  void ReportFailure(const TOutcome& outcome);
  // An error message: what failed, in the user's language, and why.
  void ReportFailure(const wchar_t* what, const TReason& reason);
  // A change from list mode: the rows rebuilt when it was saved, else the failure told.
  void ShowOutcome(const TOutcome& outcome);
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
  HTHEME StartPanelTheme();
  void CloseTheme();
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
  std::vector<std::wstring> FLanguages;
  std::unique_ptr<TPopupMenu> FLanguageMenu;

  std::vector<std::wstring> FArgs;
  IShellServices& FShell;
  IPrompts& FPrompts;
  TIconPainter FIconPainter;
  // The cursor and taskbar read for the window's start bounds, until it is placed.
  std::optional<TPlacementInput> FStartPlacement;
  int FDesktopHeight = 0;  // the virtual screen's height, read once
  bool FExitAfterFirstPaint = false;
  bool FFirstPaintSeen = false;
  std::vector<std::wstring> FPendingRows;
  // The row a command wants selected after its refresh; a selection and a
  // scroll position that wait for their rows among those added after the
  // first paint.
  TRowChoice FWantedRow;
  // Where the list-mode window's bottom stood when the editor opened: leaving
  // edit mode puts it back there, so the popup does not creep up the screen.
  std::optional<int> FListBottom;
  int FPendingSelection = -1;
  int FPendingTop = 0;
  HTHEME FTheme = nullptr;
  bool FThemeTried = false;
  TAppearance FAppearance;
  // Set while the editor is open, so a second start of this launcher comes here.
  TOpenEditorMark FOpenEditor;
  // The window's icons made from the launcher's own; released after the window.
  UniqueIcon FBigIcon;
  UniqueIcon FSmallIcon;
  bool FAfterFirstPaintDone = false;
};

}  // namespace dorvane
