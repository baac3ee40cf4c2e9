#include "ui/uMain_win.h"

#include <shellapi.h>
#include <vssym32.h>

#include "toolkit/Theme_win.h"

#include <algorithm>
#include <utility>

#include "i18n/Component.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Shell_win.h"
#include "platform/Text.h"
#include "toolkit/Application_win.h"
#include "toolkit/Guard_win.h"
#include "model/EditorLogic.h"
#include "ui/Icons_win.h"
#include "model/Placement.h"
#include "ui/TaskbarIdentity_win.h"

namespace dorvane {

namespace {

constexpr TDesignClient kDesignClient{design::ClientWidth, design::ClientHeight};
constexpr unsigned kLRB = akLeft | akRight | akBottom;
constexpr unsigned kRB = akRight | akBottom;
constexpr unsigned kLB = akLeft | akBottom;

TRect ToTRect(const RECT& r) { return TRect{r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const TRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Exactly Ctrl, as the form's message loop reads the keyboard.
TModifiers ModifiersOf(TShiftState s) { return TModifiers{s.ctrl, s.shift, s.alt}; }

// An action of the window for a command of the model: the category and tag
// come from there, what the user sees from here.
TAction& AddAction(TActionList& list, TCommandId id, const wchar_t* name, const wchar_t* caption, TShortCut shortcut) {
  const TCommandInfo info = CommandInfo(id);
  return list.Add(name, info.category, caption, shortcut, info.onItem ? 1 : 0);
}

}  // namespace

TfrmMain::TfrmMain(std::vector<std::wstring> args, IShellServices& shell, IPrompts& prompts)
    : TForm(L"frmMain", msg::WindowCaption, kDesignClient),
      ListBox(L"ListBox"),
      ledTitle(L"ledTitle", {7, 130, 238, 20}, kLRB, msg::TitleLabel, 20),
      ledExec(L"ledExec", {7, 173, 213, 20}, kLRB, msg::OpenLaunchFileLabel, 81),
      sbExec(L"sbExec", {224, 173, 21, 20}, kRB, msg::Ellipsis),
      ledParams(L"ledParams", {7, 217, 213, 21}, kLRB, msg::ParametersLabel, 55),
      sbParams(L"sbParams", {224, 217, 21, 21}, kRB, msg::Ellipsis),
      ledFolder(L"ledFolder", {7, 262, 238, 20}, kLRB, msg::WorkingFolderLabel, 70),
      Label1(L"Label1", {10, 305, 21, 13}, kLB, msg::IconLabel),
      imgIcon(L"imgIcon", {45, 295, 29, 30}, kLB),
      btnSave(L"btnSave", {163, 305, 39, 24}, kRB, TGlyph::Check),
      btnCancel(L"btnCancel", {207, 305, 38, 24}, kRB, TGlyph::Cross),
      ApplicationEventsComponent(L"ApplicationEvents"),
      ActionList(L"ActionList"),
      PopupMenu(L"PopupMenu", nullptr),
      actNew(AddAction(ActionList, TCommandId::New, L"actNew", msg::AddNewItem, 0)),
      actNavigate(AddAction(ActionList, TCommandId::Navigate, L"actNavigate", msg::Navigate, VK_RETURN)),
      actCancel(AddAction(ActionList, TCommandId::Cancel, L"actCancel", L"", VK_ESCAPE)),
      actSave(AddAction(ActionList, TCommandId::Save, L"actSave", L"", 0)),
      actIcon(AddAction(ActionList, TCommandId::Icon, L"actIcon", msg::IconActionCaption, 0)),
      actDialog(AddAction(ActionList, TCommandId::Dialog, L"actDialog", msg::Ellipsis, scCtrl | 'O')),
      actDelete(AddAction(ActionList, TCommandId::Delete, L"actDelete", msg::RemoveItem, 0)),
      actLike(AddAction(ActionList, TCommandId::Like, L"actLike", msg::NewLikeThis, 0)),
      actEdit(AddAction(ActionList, TCommandId::Edit, L"actEdit", msg::EditItem, 0)),
      actLauncher(AddAction(ActionList, TCommandId::Launcher, L"actLauncher", msg::MakeNewLauncher, 0)),
      actHelp(AddAction(ActionList, TCommandId::Help, L"actHelp", msg::GettingHelp, VK_F1)),
      actSeparator(AddAction(ActionList, TCommandId::Separator, L"actSeparator", msg::AddSeparator, 0)),
      actLanguage(AddAction(ActionList, TCommandId::Language, L"actLanguage", msg::SelectLanguage, 0)),
      actLocation(AddAction(ActionList, TCommandId::Location, L"actLocation", msg::OpenFileLocation, 0)),
      actLauncherIcon(
          AddAction(ActionList, TCommandId::LauncherIcon, L"actLauncherIcon", msg::ChangeLauncherIcon, 0)),
      FArgs(std::move(args)),
      FShell(shell),
      FPrompts(prompts) {
  // Creation order is tab order. The editor's controls are made when edit mode
  // is first entered: most starts only show the list and close.
  AddControl(ListBox);
  for (TControl* c : std::initializer_list<TControl*>{&ledTitle, &ledExec, &sbExec, &ledParams, &sbParams, &ledFolder,
                                                      &Label1, &imgIcon, &btnSave, &btnCancel})
    AddControl(*c, TCreation::OnDemand);
  AddComponent(ApplicationEventsComponent);
  AddComponent(ActionList);
  AddComponent(PopupMenu);
  ledExec.SetHint(msg::DropFileHint);
  imgIcon.SetHint(msg::ClickToChangeIcon);
  // "Icon" is short in English and long in many languages.
  imgIcon.KeepRightOf(Label1, 8);
  btnSave.SetHint(msg::SaveHint);
  btnCancel.SetHint(msg::CancelHint);
  btnSave.SetAction(&actSave);
  btnSave.Default = true;
  btnCancel.SetAction(&actCancel);
  btnCancel.Cancel = true;

  PopupMenu.AddAction(L"pmAddnewitem", actNew);
  PopupMenu.AddAction(L"pmNewlikethis", actLike);
  PopupMenu.AddAction(L"pmSeparator", actSeparator);
  PopupMenu.AddLine(L"N1");
  PopupMenu.AddAction(L"pmEdititem", actEdit);
  PopupMenu.AddAction(L"pmOpenfilelocation", actLocation);
  PopupMenu.AddLine(L"N2");
  PopupMenu.AddAction(L"pmRemoveitem", actDelete);
  PopupMenu.AddLine(L"N3");
  PopupMenu.AddAction(L"pmMakenewlauncher", actLauncher);
  PopupMenu.AddAction(L"pmChangelaunchericon", actLauncherIcon);
  PopupMenu.AddLine(L"N4");
  PopupMenu.AddAction(L"pmLanguage", actLanguage);
  PopupMenu.AddAction(L"pmHelp", actHelp);
  ListBox.PopupMenu = &PopupMenu;

  ListBox.OnMeasureItem = [this](int index, int& height) { ListBoxMeasureItem(index, height); };
  ListBox.OnDrawItem = [this](const TDrawItemArgs& a) { ListBoxDrawItem(a); };
  ListBox.OnMouseMove = [this](int x, int y) { ListBoxMouseMove(x, y); };
  ListBox.OnMouseActivate = [this](bool left, TShiftState s, int x, int y) {
    return ListBoxMouseActivate(left, s, x, y);
  };
  ListBox.OnDragOver = [this](TListBox* src, int x, int y) { return ListBoxDragOver(src, x, y); };
  ListBox.OnDragDrop = [this](TListBox* src, int x, int y) { ListBoxDragDrop(src, x, y); };
  ListBox.OnClick = [this] { ListBoxClick(); };
  ListBox.OnPainted = [this] { ListBoxPainted(); };
  ListBox.OnRowTip = [this](int row) { return TitleIsCut(row) ? FModel.Row(row)->title : std::wstring(); };
  ListBox.OnKeyEnter = [this] { ListBoxKeyEnter(); };
  ListBox.OnKeyEscape = [this] { ListBoxKeyEscape(); };
  ListBox.OnKeyChar = [this](wchar_t typed) { ListBoxKeyChar(typed); };
  ListBox.OnSelectionChange = [this](int from) { ListBoxKeyMove(from); };
  PopupMenu.OnPopup = [this] { SyncActions(true); };

  actNew.OnExecute = [this] { actNewExecute(); };
  actLike.OnExecute = [this] { actLikeExecute(); };
  actEdit.OnExecute = [this] { actEditExecute(); };
  actSave.OnExecute = [this] { actSaveExecute(); };
  actCancel.OnExecute = [this] { actCancelExecute(); };
  actNavigate.OnExecute = [this] { actNavigateExecute(); };
  actDelete.OnExecute = [this] { actDeleteExecute(); };
  actSeparator.OnExecute = [this] { actSeparatorExecute(); };
  actDialog.OnExecute = [this] { actDialogExecute(); };
  actIcon.OnExecute = [this] { actIconExecute(); };
  actLauncher.OnExecute = [this] { actLauncherExecute(); };
  actHelp.OnExecute = [this] { actHelpExecute(); };
  actLanguage.OnExecute = [this] { actLanguageExecute(); };
  actLocation.OnExecute = [this] { actLocationExecute(); };
  actLauncherIcon.OnExecute = [this] { actLauncherIconExecute(); };
  sbExec.OnClick = [this] {
    ::SetFocus(ledExec.Handle());
    (void)actDialog.Execute();
  };
  sbParams.OnClick = [this] {
    ::SetFocus(ledParams.Handle());
    (void)actDialog.Execute();
  };
  imgIcon.OnClick = [this] { (void)actIcon.Execute(); };

  FCommandActions = {{TCommandId::New, &actNew},           {TCommandId::Navigate, &actNavigate},
                     {TCommandId::Cancel, &actCancel},     {TCommandId::Save, &actSave},
                     {TCommandId::Icon, &actIcon},         {TCommandId::Dialog, &actDialog},
                     {TCommandId::Delete, &actDelete},     {TCommandId::Like, &actLike},
                     {TCommandId::Edit, &actEdit},         {TCommandId::Launcher, &actLauncher},
                     {TCommandId::Help, &actHelp},         {TCommandId::Separator, &actSeparator},
                     {TCommandId::Language, &actLanguage}, {TCommandId::Location, &actLocation},
                     {TCommandId::LauncherIcon, &actLauncherIcon}};
  ShortcutActions = &ActionList;
  ApplicationEvents = &ApplicationEventsComponent;
}

TfrmMain::~TfrmMain() {
  SetErrorReporter(nullptr);
  if (HandleAllocated()) ::DestroyWindow(Handle());
  CloseTheme();
  ForgetComponent(*this);
}

namespace {
// The native style is replaced entirely: a popup with a sizing border and
// nothing else. The tool-window bit keeps it off the taskbar.
constexpr TFormStyle kPopupStyle{WS_POPUP | WS_THICKFRAME, WS_EX_TOPMOST | WS_EX_TOOLWINDOW};
constexpr UINT kTellCannotSave = WM_APP + 2;
}  // namespace

bool TfrmMain::Create() {
  // The launcher is read, and where the window shows worked out, before the
  // window exists: made in its place and at its size, it is not moved before
  // it first shows (a move is some thirty round trips to the window system
  // under Wine).
  const auto loadFailed = [this](const EReasonError& e) {
    // Nothing may go on without a store: report the load error and end.
    FPrompts.MessageDialog(L"", e.reason().Format(TranslateText), TMsgDlgType::Error, TMsgDlgButtons::Ok);
    if (HandleAllocated()) ::DestroyWindow(Handle());
    return false;
  };
  // Where the window will show is read first: how many rows its screen can
  // show decides how many icons the one reading of the launcher keeps.
  FStartPlacement = ReadPlacementInput();
  FDesktopHeight = DesktopHeight(FStartPlacement->monitors);
  try {
    OpenLauncher();
  } catch (const EReasonError& e) {
    return loadFailed(e);
  }
  const UINT dpi = SystemDpi();
  const RECT start = StartBounds(dpi);
  // The list is made as tall as its rows, as they are added at once.
  ListBox.SetHeight(FModel.ListHeight(static_cast<int>(dpi)));
  if (!CreateHandle(kPopupStyle, &start)) return false;
  PopupMenu.SetOwner(Handle());
  ApplyAppearance();
  SetEditorVisible(false);
  // A command that fails in a way nobody foresaw is reported; the program goes on.
  SetErrorReporter([this](const std::wstring& what) {
    FPrompts.MessageDialog(L"", TranslateText(msg::UnexpectedError) + L"\r\n" + what, TMsgDlgType::Error,
                           TMsgDlgButtons::Ok);
  });
  try {
    FormCreate();
  } catch (const EReasonError& e) {
    return loadFailed(e);
  }
  return true;
}

void TfrmMain::OpenLauncher() {
  const int shown = TLauncherModel::MostEntriesShown(FDesktopHeight, static_cast<int>(SystemDpi()));
  FModel.Open(ConfigFileName(FArgs, ExecutablePath()),
              shown > 0 ? static_cast<std::size_t>(shown) : TLauncherModel::kMostFirstTexts);
  // The rows, for the window's height, with the placeholder in the language
  // the launcher chose.
  FModel.Refresh(TranslateText(msg::AddNewItem));
}

RECT TfrmMain::StartBounds(UINT dpi) {
  const SIZE size =
      WindowSizeFor(kPopupStyle, DesignClientWidth(dpi), FModel.ListHeight(static_cast<int>(dpi)), dpi);
  const TRect placed = dorvane::PlaceNearTaskbar(ScaleCursorOffset(*FStartPlacement, static_cast<int>(dpi)),
                                                 TRect{0, 0, size.cx, size.cy});
  return ToRect(OnMonitor(placed));
}

void TfrmMain::FormCreate() {
  // The window's font is the system menu font, which the form has taken already.
  FExitAfterFirstPaint = GetEnvironment(L"DORVANE_EXIT_AFTER_FIRST_PAINT").value_or(L"") == L"1";
  // OpenLauncher has opened the store and chosen the language. The
  // languages are listed when their menu first opens.
  FLanguages.clear();
  TranslateComponent(*this);

  SyncActions();
  ::DragAcceptFiles(Handle(), TRUE);
  RefreshRows(false, false);  // the rows OpenLauncher read
  // A window made in its place (at the system's DPI) is placed already.
  if (!StartBoundsKept()) PlaceNearTaskbar();
  FStartPlacement.reset();
}

void TfrmMain::DoShowing() {
  // The list opens on its first entry, so the arrow keys, Enter and the menu
  // key work before any click. Selected while the window is hidden, the row is
  // drawn once, with the others, rather than straight away and again.
  if (ListBox.Selected() < 0) ShowRows(0, FModel.RowToSelect({}, {}));
  SetActiveControl(ListBox);
}

void TfrmMain::FormShow() {
  // The form is a tool window, so there is no application window whose
  // taskbar button would need hiding. The list has the keyboard from the
  // activation already (DoShowing); this covers a window shown without it.
  ::SetFocus(ListBox.Handle());
  // Said over the popup once it is there, not before it: posted, so the
  // window is shown and drawn first. A launcher that can be saved shows
  // nothing more.
  if (!FModel.CannotSaveReason().empty()) ::PostMessageW(Handle(), kTellCannotSave, 0, 0);
}

void TfrmMain::TellCannotSave() {
  const TReason& why = FModel.CannotSaveReason();
  if (!why.empty())
    (void)FPrompts.MessageDialog(L"", why.Format(TranslateText), TMsgDlgType::Warning, TMsgDlgButtons::Ok);
}

void TfrmMain::FormDestroy() {
  FOpenEditor.Clear();
  ListBox.SetCursor(nullptr);
  FLanguages.clear();
  CloseTheme();
}

void TfrmMain::PlaceNearTaskbar() {
  // At the start, the cursor and taskbar as they were when the start bounds
  // were worked out, for a window whose DPI turned out another.
  const TPlacementInput raw = FStartPlacement ? *FStartPlacement : ReadPlacementInput();
  const TPlacementInput in = ScaleCursorOffset(raw, Dpi());
  // Sized to the list and placed in one move of the window.
  RECT bounds = BoundsRect();
  bounds.bottom = bounds.top + WindowHeightFor(FittedClientHeight());
  SetBoundsOnMonitor(dorvane::PlaceNearTaskbar(in, ToTRect(bounds)));
}

TRect TfrmMain::OnMonitor(const TRect& bounds) const {
  // At the start, the monitors read with the cursor answer without asking
  // the system again.
  const std::optional<TRect> known =
      FStartPlacement ? MonitorHolding(FStartPlacement->monitors, bounds) : std::nullopt;
  const TRect monitor = known ? *known : MonitorBoundsFor(bounds);
  return MoveFullyOntoMonitor(NoTallerThanMonitor(bounds, monitor), monitor);
}

void TfrmMain::SetBoundsOnMonitor(const TRect& bounds) { SetBoundsRect(ToRect(OnMonitor(bounds))); }

void TfrmMain::SyncActions(bool menuOpening) {
  const int selected = ListBox.Selected();
  for (const auto& [id, action] : FCommandActions) {
    // A look at the disk at every arrow key would be a wait at every arrow
    // key on a network drive that sleeps.
    if (id == TCommandId::Location && !menuOpening) continue;
    action->SetEnabled(FModel.Enabled(id, selected));
  }
}

std::vector<std::wstring> TfrmMain::RowNames() const {
  std::vector<std::wstring> names;
  names.reserve(static_cast<std::size_t>(FModel.RowCount()));
  const std::wstring separator = TranslateText(msg::SeparatorName);
  for (int i = 0; i < FModel.RowCount(); ++i) names.push_back(FModel.AccessibleName(i, separator));
  return names;
}

namespace {
constexpr UINT kAddPendingRows = WM_APP + 1;
}

void TfrmMain::FillRows() {
  std::vector<std::wstring> names = RowNames();
  // No screen shows more than the desktop's full height of rows; the rest
  // come after the first paint. The height is read once: a desktop changed
  // since only moves rows to before or after that paint.
  if (FDesktopHeight <= 0)
    FDesktopHeight = std::max(::GetSystemMetrics(SM_CYVIRTUALSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  const int limit = FDesktopHeight;
  std::size_t first = 0;
  for (int total = 0; first < names.size() && total <= limit; ++first)
    total += FModel.RowHeight(static_cast<int>(first), Dpi());
  FPendingRows.assign(std::make_move_iterator(names.begin() + static_cast<std::ptrdiff_t>(first)),
                      std::make_move_iterator(names.end()));
  names.resize(first);
  ListBox.SetItems(names);
}

void TfrmMain::AddPendingRows() {
  // The scroll bar of a list taller than its window comes with the rows
  // beyond the screen: drawn before the first rows, it delays them.
  ListBox.CutToWindow();
  if (FPendingRows.empty()) return;
  std::vector<std::wstring> rest;
  rest.swap(FPendingRows);
  ListBox.AppendItems(rest);
  ShowRows(FPendingTop, FPendingSelection);
}

void TfrmMain::ShowRows(int top, int selected) {
  // A row beyond the screen comes with the rows added after the first paint.
  if (top >= ListBox.Count() || selected >= ListBox.Count()) {
    FPendingTop = top;
    FPendingSelection = selected;
    return;
  }
  FPendingTop = 0;
  FPendingSelection = -1;
  if (top > 0) ListBox.SetTopIndex(top);
  if (selected >= 0) ListBox.SetSelected(selected);
}

int TfrmMain::ShownRows() const { return std::min(FModel.RowCount(), ListBox.Count()); }

void TfrmMain::RefreshList() { RefreshRows(true); }

void TfrmMain::RefreshRows(bool fitWindow, bool readRows) {
  if (!FModel.IsOpen()) return;
  ListBox.SetItemHeight(ScaleDesign(design::ItemHeight, Dpi()));
  TRowChoice previous;
  previous.index = FPendingSelection >= 0 ? FPendingSelection : ListBox.Selected();
  if (const TRow* row = FModel.Row(previous.index)) previous.key = row->key;
  const int top = ListBox.TopIndex();
  if (readRows) FModel.Refresh(TranslateText(msg::AddNewItem));
  // Sized before its rows come in: shorter than its rows, the list would show
  // a scroll bar and hide it again once it is sized, each a round trip to the
  // window system.
  SizeList();
  FillRows();
  // A scrolled list stays where it was scrolled to, and after a change the
  // keyboard goes on where the user was, not at no row at all. Before any
  // selection there is none to keep.
  const TRowChoice wanted = std::exchange(FWantedRow, {});
  const bool keep = previous.index >= 0 || !wanted.key.empty() || wanted.index >= 0;
  ShowRows(top, keep ? FModel.RowToSelect(wanted, previous) : -1);
  // The model keeps the item commands off while the list has no entry.
  SyncActions();
  FitHeights(fitWindow);
  ApplicationEventsComponent.OnDeactivate = [this] { ApplicationEventsDeactivate(); };
  // The rows are painted by the message loop once the command has returned:
  // messages run here could start another command in the middle of this one.
}

int TfrmMain::FittedClientHeight() const {
  const int listHeight = FModel.ListHeight(Dpi());
  return InEditMode() ? listHeight + ScaleDesign(design::EditorBand, Dpi()) : listHeight;
}

void TfrmMain::SizeList() {
  ListBox.SetSpaceBelow(InEditMode() ? ScaleDesign(design::EditorBand, Dpi()) : 0);
  ListBox.SetHeight(FModel.ListHeight(Dpi()));
}

void TfrmMain::FitHeights(bool resizeWindow) {
  SizeList();
  if (!resizeWindow) return;
  // As tall as the rows want, never taller than the monitor, and on it.
  RECT bounds = BoundsRect();
  const int height = WindowHeightFor(FittedClientHeight());
  if (!InEditMode() && FListBottom) {
    // Back from the editor: the window hangs from where its bottom was, as
    // it was placed at the start, not from the editor's raised top.
    bounds.bottom = *std::exchange(FListBottom, std::nullopt);
    bounds.top = bounds.bottom - height;
  } else {
    bounds.bottom = bounds.top + height;
  }
  SetBoundsOnMonitor(ToTRect(bounds));
}

void TfrmMain::DoDpiChanged() {
  // Rows are measured when they are added, so they are added again at the new size.
  CloseTheme();
  if (!FModel.IsOpen()) return;
  // Every row is added here, so nothing is left waiting for its row.
  const int selected = FPendingSelection >= 0 ? FPendingSelection : ListBox.Selected();
  const int top = FPendingTop > 0 ? FPendingTop : ListBox.TopIndex();
  ListBox.SetItemHeight(ScaleDesign(design::ItemHeight, Dpi()));
  FPendingRows.clear();
  ListBox.SetItems(RowNames());
  ShowRows(top, selected);
  FitHeights();
}

void TfrmMain::ApplicationEventsDeactivate() { Close(); }

void TfrmMain::SetEditorVisible(bool visible) {
  for (TControl* c : std::initializer_list<TControl*>{&ledTitle, &ledExec, &sbExec, &ledParams, &sbParams, &ledFolder,
                                                      &Label1, &imgIcon, &btnSave, &btnCancel})
    c->SetVisible(visible);
}

// ---- the item list ----

void TfrmMain::ListBoxMeasureItem(int index, int& height) {
  if (FModel.IsSeparatorRow(index)) height = FModel.RowHeight(index, Dpi());
}

HTHEME TfrmMain::StartPanelTheme() {
  if (!FThemeTried) {
    FThemeTried = true;
    FTheme = theme::IsThemeActive() ? theme::OpenThemeData(ListBox.Handle(), L"StartPanel") : nullptr;
    // A theme without the start panel's program list draws nothing useful.
    if (FTheme && !theme::IsThemePartDefined(FTheme, SPP_PROGLIST, 0) && !theme::IsThemePartDefined(FTheme, SPP_MOREPROGRAMSTAB, 0)) {
      theme::CloseThemeData(FTheme);
      FTheme = nullptr;
    }
  }
  return FTheme;
}

void TfrmMain::CloseTheme() {
  if (FTheme) theme::CloseThemeData(FTheme);
  FTheme = nullptr;
  FThemeTried = false;
}

void TfrmMain::ListBoxDrawItem(const TDrawItemArgs& a) {
  const TRow* row = FModel.Row(a.index);
  if (!row) return;
  using R = TColorRole;
  HDC dc = a.dc;
  RECT rect = a.rect;
  const int dpi = Dpi();
  ::FillRect(dc, &rect, FAppearance.Brush(a.selected ? R::Selection : R::Background));

  const bool separator = row->kind == TRowKind::Separator;
  // The start panel's look belongs to the light mode; dark and high contrast
  // draw from the palette alone.
  HTHEME theme = FAppearance.ThemedDrawing() ? StartPanelTheme() : nullptr;
  int part = 0, state = 0;
  if (theme) {
    if (separator) {
      part = SPP_PROGLISTSEPARATOR;
    } else if (a.selected || a.hot) {
      part = SPP_MOREPROGRAMSTAB;
      state = SPMPT_HOT;
    } else {
      part = SPP_PROGLIST;
    }
    // A part the theme lacks falls back to the plain look for this row.
    if (!theme::IsThemePartDefined(theme, part, 0)) theme = nullptr;
  }
  if (theme) {
    theme::DrawThemeBackground(theme, dc, part, state, &rect, nullptr);
  } else if (separator) {
    // A thin divider across the row, inset like the text: etched in the
    // system's light look, a line of the palette's colour otherwise.
    const int inset = ScaleDesign(design::IconLeft, dpi);
    const int middle = (rect.top + rect.bottom) / 2;
    if (FAppearance.ThemedDrawing()) {
      RECT line{rect.left + inset, middle - 1, rect.right - inset, middle + 1};
      ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    } else {
      RECT line{rect.left + inset, middle - 1, rect.right - inset, middle - 1 + std::max(1, ScaleDesign(1, dpi))};
      ::FillRect(dc, &line, FAppearance.Brush(R::Separator));
    }
  }
  if (separator) return;

  const int iconSize = ScaleDesign(design::IconSize, dpi);
  if (const auto& bytes = FModel.IconAt(a.index); !bytes.empty()) {
    FIconPainter.Draw(dc, rect.left + ScaleDesign(design::IconLeft, dpi), rect.top + ScaleDesign(design::IconTop, dpi),
                      bytes, iconSize);
  }
  const std::wstring& title = row->title;
  // Centred on the icon's band; a title longer than the row ends in an
  // ellipsis, and the whole of it shows as the row's tooltip.
  RECT titleRect = ToRect(TitleBounds(ToTRect(rect), dpi));
  constexpr UINT kTitleFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

  // The DC holds the list's font, which is the form's: the list chooses it
  // once for all rows.
  ::SetBkMode(dc, TRANSPARENT);
  const COLORREF plainText = FAppearance.Color(a.selected ? R::SelectedText : R::Text);
  ::SetTextColor(dc, plainText);
  if (theme) {
    // The element's own text colour, where the theme has one; the plain colour otherwise.
    COLORREF themed = plainText;
    if (SUCCEEDED(theme::GetThemeColor(theme, part, state, TMT_TEXTCOLOR, &themed))) ::SetTextColor(dc, themed);
    DTTOPTS options{};
    options.dwSize = sizeof(options);
    options.dwFlags = DTT_TEXTCOLOR;
    options.crText = themed;
    theme::DrawThemeTextEx(theme, dc, part, state, title.c_str(), -1, kTitleFormat, &titleRect, &options);
  } else {
    ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect, kTitleFormat);
  }
}

bool TfrmMain::TitleIsCut(int index) const {
  const TRow* row = FModel.Row(index);
  if (!row || row->kind == TRowKind::Separator || !ListBox.Handle()) return false;
  const TRect bounds = TitleBounds(ToTRect(ListBox.RowRect(index)), Dpi());
  HDC dc = ::GetDC(ListBox.Handle());
  if (!dc) return false;
  const HGDIOBJ old = ::SelectObject(dc, Font());
  SIZE size{};
  const bool measured =
      ::GetTextExtentPoint32W(dc, row->title.c_str(), static_cast<int>(row->title.size()), &size) != FALSE;
  ::SelectObject(dc, old);
  ::ReleaseDC(ListBox.Handle(), dc);
  return measured && !TitleFits(size.cx, bounds);
}

void TfrmMain::ListBoxMouseMove(int x, int y) {
  const int row = ListBox.RowAt(x, y);
  if (SelectsOnHover(row, ShownRows(), FModel.IsSeparatorRow(row))) ListBox.SelectInPlace(row);
}

bool TfrmMain::ListBoxMouseActivate(bool leftButton, TShiftState shift, int x, int y) {
  const int row = ListBox.RowAt(x, y);
  if (!StartsDrag(leftButton, ModifiersOf(shift), actNew.Enabled(), row, ShownRows(), FModel.IsSeparatorRow(row)))
    return false;
  FDragIndex = row;
  ListBox.BeginDrag();
  return true;
}

bool TfrmMain::ListBoxDragOver(TListBox* source, int x, int y) {
  const int row = ListBox.RowAt(x, y);
  const bool accept = AcceptsDrop(source == &ListBox, FDragIndex, row, ShownRows());
  if (accept) ListBox.SetSelected(row);
  return accept;
}

void TfrmMain::ListBoxDragDrop(TListBox*, int x, int y) {
  if (!FModel.IsOpen()) return;
  const int row = ListBox.RowAt(x, y);
  const TOutcome outcome = FModel.Move(FDragIndex, row);
  // The moved entry lands on the target's row, under a key of that place.
  if (outcome.done()) FWantedRow = {L"", row};
  ShowOutcome(outcome);
}

void TfrmMain::ListBoxClick() {
  if (!FModel.IsOpen()) return;
  // The keys held as the click or the key that ends here was made: Ctrl and
  // Shift run the entry as administrator.
  const TClick click = FModel.Click(ListBox.Selected(), ModifiersOf(CurrentShiftState()));
  switch (click.action) {
    case TClick::Action::Nothing:
      return;
    case TClick::Action::Launch: {
      // The arrow with an hourglass while the shell starts the entry: shown
      // now, since the window closes before the mouse would move again.
      ListBox.SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
      ::SetCursor(ListBox.Cursor());
      if (TLauncherModel::StartEntry(click, FShell)) {
        ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
      } else {
        // The system has said why, or the user said no to the elevation
        // prompt; the popup stays, so the entry can be mended or another
        // one chosen.
        ListBox.SetCursor(nullptr);
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      }
      return;
    }
    case TClick::Action::NewEntry:
      (void)actNew.Execute();
      return;
  }
}

void TfrmMain::ListBoxKeyEnter() {
  // Enter and Space open the selected row as a click on it would. In edit
  // mode Enter is the editor's (it moves to the next field), and no key in
  // the list throws away what was typed: only a click launches there.
  if (!InEditMode()) ListBoxClick();
}

void TfrmMain::ListBoxKeyEscape() {
  // A popup closes on Esc. In edit mode Esc is the editor's Cancel, which
  // runs before the key reaches the list.
  if (!InEditMode()) Close();
}

void TfrmMain::ListBoxKeyMove(int from) {
  // The keyboard does not rest on a separator, as the mouse does not.
  const int selected = ListBox.Selected();
  const int stop = FModel.KeyboardStop(selected, from);
  if (stop != selected && stop < ListBox.Count()) ListBox.SetSelected(stop);
  SyncActions();
}

void TfrmMain::ListBoxKeyChar(wchar_t typed) {
  const int row = FModel.RowStartingWith(std::wstring(1, typed), ListBox.Selected());
  // A row still to be added after the first paint is out of the keyboard's
  // reach for that moment, as it is out of the mouse's.
  if (row >= 0 && row < ListBox.Count()) ListBox.SetSelected(row);
}

void TfrmMain::ShowOutcome(const TOutcome& outcome) {
  if (outcome.done()) {
    RefreshList();
  } else {
    ReportFailure(outcome);
  }
}

void TfrmMain::ReportFailure(const TOutcome& outcome) {
  if (!outcome.failed()) return;
  ReportFailure(msg::SaveFailed, outcome.reason);
}

void TfrmMain::ReportFailure(const wchar_t* what, const TReason& reason) {
  std::wstring text = TranslateText(what);
  if (!reason.empty()) text += L"\r\n" + reason.Format(TranslateText);
  (void)FPrompts.MessageDialog(L"", text, TMsgDlgType::Error, TMsgDlgButtons::Ok);
}

void TfrmMain::ListBoxPainted() {
  // Timing the start-up ends at the first painted list: what follows it (the
  // rows beyond the screen) is not start-up.
  if (FExitAfterFirstPaint && !FFirstPaintSeen && FModel.IsOpen()) {
    FFirstPaintSeen = true;
    ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return;
  }
  if (!FFirstPaintSeen || !FPendingRows.empty()) ::PostMessageW(Handle(), kAddPendingRows, 0, 0);
  FFirstPaintSeen = true;
}

// ---- list mode and edit mode ----

void TfrmMain::BeginEdit(const std::wstring& key, TEditMode mode) {
  const std::optional<TEditorContent> filled = FModel.BeginEdit(key, mode, TLocalTime::Now());
  if (!filled) return;
  const TEditorContent& content = *filled;
  CreateOnDemandControls();
  ApplyControlAppearance();
  // The icon box never carries an icon over from an earlier edit.
  imgIcon.Clear();
  ledTitle.SetText(content.entry.Caption);
  ledExec.SetText(content.entry.CommandLine);
  ledFolder.SetText(content.entry.WorkingDir);
  ledParams.SetText(content.entry.Parameters);
  if (!content.entry.Icon.empty()) {
    if (UniqueIcon icon = LoadIcoBytes(content.entry.Icon, ScaleDesign(design::IconSize, Dpi())))
      imgIcon.SetIcon(std::move(icon), content.entry.Icon);
  }

  // Edit mode: the window grows upward by the editor's band and stays on its
  // monitor. Where the monitor is too low for both, the list gives up rows to
  // the editor rather than lie under it.
  ListBox.SetSpaceBelow(ScaleDesign(design::EditorBand, Dpi()));
  ListBox.CutToWindow();
  const TRect list = ToTRect(BoundsRect());
  if (!FListBottom) FListBottom = list.bottom;
  const TRect monitor = MonitorBoundsFor(list);
  SetBoundsRect(ToRect(NoTallerThanMonitor(EditModeBounds(list, monitor, Dpi()), monitor)));
  LayoutControls();
  SetEditorVisible(true);
  ApplicationEventsComponent.OnDeactivate = nullptr;
  SyncActions();
  if (!FOpenEditor.IsSet()) FOpenEditor.Set(Handle(), LauncherAppUserModelId(FModel.FileName()));
  ::SetFocus(ledTitle.Handle());
}

void TfrmMain::actNewExecute() { BeginEdit(L"", emNew); }

void TfrmMain::actLikeExecute() {
  if (const auto key = FModel.EntryKeyAt(ListBox.Selected())) BeginEdit(*key, emLike);
}

void TfrmMain::actEditExecute() {
  if (const auto key = FModel.EntryKeyAt(ListBox.Selected())) BeginEdit(*key, emEdit);
}

void TfrmMain::actSaveExecute() {
  if (!FModel.IsOpen()) return;
  TLauncherEntry entry;
  entry.Caption = ledTitle.Text();
  entry.CommandLine = ledExec.Text();
  entry.Parameters = ledParams.Text();
  entry.WorkingDir = ledFolder.Text();
  entry.Icon = imgIcon.Bytes();
  const std::wstring savedKey = FModel.CurrentKey();
  const TOutcome outcome = FModel.Save(entry);
  if (outcome.refused()) {
    // Said, and the caret put where the missing text goes; the rest of what
    // was typed stays in the editor.
    (void)FPrompts.MessageDialog(L"", outcome.reason.Format(TranslateText), TMsgDlgType::Warning,
                                 TMsgDlgButtons::Ok);
    ::SetFocus(ledExec.Handle());
    return;
  }
  if (!outcome.done()) {
    // Nothing typed is lost: the editor stays open for another try or Cancel.
    ReportFailure(outcome);
    return;
  }
  SetEditorVisible(false);
  FOpenEditor.Clear();
  FWantedRow = {savedKey, -1};
  RefreshList();
  ::SetFocus(ListBox.Handle());
}

void TfrmMain::actDeleteExecute() {
  // The question names the entry by its key: while it is open the mouse can
  // move the selection, and the entry confirmed is the one removed.
  const std::optional<TRemovalSubject> subject = FModel.RemovalSubject(ListBox.Selected());
  if (!subject) return;
  std::wstring question = TranslateText(msg::RemoveQuestion);
  if (const std::size_t at = question.find(L"%s"); at != std::wstring::npos)
    // A separator has no title; the question names it for what it is
    // rather than asking about "".
    question.replace(at, 2, subject->separator ? TranslateText(msg::SeparatorName) : subject->caption);
  if (FPrompts.MessageDialog(TranslateText(msg::ConfirmRemoval), question, TMsgDlgType::Confirmation,
                             TMsgDlgButtons::YesNo) != TModalResult::Yes)
    return;
  ShowOutcome(FModel.Remove(subject->key));
}

void TfrmMain::actSeparatorExecute() { ShowOutcome(FModel.AddSeparatorAfter(ListBox.Selected())); }

std::optional<std::wstring> TfrmMain::PromptForFile(const wchar_t* title, const wchar_t* filter,
                                                    const wchar_t* defaultExtension,
                                                    const std::wstring& initialFolder) {
  TFilePrompt prompt;
  prompt.title = TranslateText(title);
  prompt.filter = TranslateText(filter);
  prompt.defaultExtension = defaultExtension;
  prompt.initialFolder = initialFolder;
  return FPrompts.OpenFile(prompt);
}

void TfrmMain::actDialogExecute() {
  // Where the chosen file goes depends on the field that had the focus before
  // the prompt took it.
  const bool forLaunchField = ::GetFocus() == ledExec.Handle();
  // The editor's prompts open on the working folder typed so far.
  const std::optional<std::wstring> file =
      PromptForFile(msg::SelectFile, msg::ProgramsFilter, L".exe", ledFolder.Text());
  if (!file) return;
  // Typing goes on after what the prompt put in, not before it.
  if (forLaunchField) {
    SetLaunchFile(*file);
    ledExec.SetCaretToEnd();
  } else {
    ledParams.SetText(AppendFileToParameters(ledParams.Text(), *file));
    ledParams.SetCaretToEnd();
  }
}

std::optional<std::wstring> TfrmMain::PromptForIcon(const std::wstring& initialFolder) {
  return PromptForFile(msg::SelectIcon, msg::IconFilesFilter, L".ico", initialFolder);
}

void TfrmMain::actIconExecute() {
  // The editor's prompts open on the working folder typed so far.
  const std::optional<std::wstring> file = PromptForIcon(ledFolder.Text());
  if (!file) return;
  // A file that gives no icon leaves the one the entry had.
  std::vector<std::uint8_t> bytes = IconFromChosenFile(*file);
  if (bytes.empty()) return;
  const std::vector<std::uint8_t> before = imgIcon.Bytes();
  if (!imgIcon.LoadFromBytes(std::move(bytes)) && !before.empty()) (void)imgIcon.LoadFromBytes(before);
}

void TfrmMain::WMDropFiles(HDROP drop) {
  const std::wstring file = TakeFirstDroppedFile(drop);
  // Only the editor takes a file; in list mode its fields are not shown and
  // the next edit fills them anew.
  if (!file.empty() && InEditMode()) SetLaunchFile(file);
}

void TfrmMain::SetLaunchFile(const std::wstring& fileName) {
  if (LoadShellIcon(fileName, false) && ReadShortcut(fileName)) return;
  ledExec.SetText(fileName);
  if (IsBlank(ledFolder.Text())) ledFolder.SetText(FolderPart(fileName));
}

bool TfrmMain::LoadShellIcon(const std::wstring& fileName, bool keepTitle) {
  const std::optional<TShellFileInfo> info = ShellFileInfo(fileName);
  if (!info) {
    // Nothing of an earlier file may stay: no icon rather than another's.
    imgIcon.Clear();
    return false;
  }
  if (UniqueIcon icon = ShellIconOf(fileName, info->isLink)) {
    if (!imgIcon.SetIconHandle(std::move(icon))) imgIcon.Clear();
  } else {
    imgIcon.Clear();
  }
  if (!keepTitle) ledTitle.SetText(info->displayName);
  return info->isLink;
}

bool TfrmMain::ReadShortcut(const std::wstring& fileName) {
  const std::optional<TShortcut> link = dorvane::ReadShortcut(fileName);
  if (!link) return false;
  ledExec.SetText(link->target);
  ledFolder.SetText(link->workingDir);
  ledParams.SetText(link->arguments);
  return true;
}

void TfrmMain::actCancelExecute() {
  FModel.Cancel();
  SyncActions();
  Close();
}

void TfrmMain::actNavigateExecute() { NavigateNext(Handle()); }

void TfrmMain::NavigateNext(HWND control) {
  if (!control || !::IsWindow(control)) return;
  HWND form = ::GetAncestor(control, GA_ROOT);
  HWND focused = ::GetFocus();
  if (!focused || ::GetAncestor(focused, GA_ROOT) != form) return;
  if (TControl* c = TControl::FromHandle(focused)) {
    if (auto* button = dynamic_cast<TBitBtn*>(c)) {
      button->Click();
      return;
    }
  }
  ::PostMessageW(form, WM_NEXTDLGCTL, 0, 0);
}

LRESULT TfrmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT colors = 0; AppearanceMessage(msg, wp, lp, colors)) return colors;
  if (msg == WM_THEMECHANGED) {
    // The theme is opened again, or not, when the rows are next drawn.
    CloseTheme();
    if (ListBox.Handle()) ::InvalidateRect(ListBox.Handle(), nullptr, TRUE);
  }
  if (msg == kAddPendingRows) {
    AddPendingRows();
    AfterFirstPaint();
    return 0;
  }
  if (msg == kTellCannotSave) {
    TellCannotSave();
    return 0;
  }
  if (msg == WM_DROPFILES) {
    WMDropFiles(reinterpret_cast<HDROP>(wp));
    return 0;
  }
  return TForm::HandleMessage(msg, wp, lp);
}

}  // namespace dorvane
