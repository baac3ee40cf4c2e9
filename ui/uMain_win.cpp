#include "ui/uMain_win.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "i18n/Component.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Screen.h"
#include "toolkit/Application_win.h"
#include "toolkit/Guard_win.h"
#include "model/Placement.h"
#include "ui/Icons_win.h"
#include "ui/TaskbarIdentity_win.h"

namespace dorvane {

namespace {

constexpr TDesignClient kDesignClient{design::ClientWidth, design::ClientHeight};
// The native style is replaced entirely: a popup with a sizing border and
// nothing else. The tool-window bit keeps it off the taskbar.
constexpr TFormStyle kPopupStyle{WS_POPUP | WS_THICKFRAME, WS_EX_TOPMOST | WS_EX_TOOLWINDOW};
constexpr UINT kAddPendingRows = WM_APP + 1;
constexpr UINT kTellCannotSave = WM_APP + 2;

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

// Every file of a drop, at any length, and the drop released.
std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
  std::vector<std::wstring> files;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring file(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, file.data(), length + 1);
    file.resize(got);
    if (!file.empty()) files.push_back(std::move(file));
  }
  ::DragFinish(drop);
  return files;
}

}  // namespace

TfrmMain::TfrmMain(std::vector<std::wstring> args, IShellServices& shell, IPrompts& prompts)
    : TForm(L"frmMain", msg::WindowCaption, kDesignClient),
      ListBox(L"ListBox"),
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
      FPrompts(prompts),
      FDesktop(shell),
      FView(*this),
      // Holds references only: the first paint waits for nothing of it.
      FPresenter(FModel, FView, FDesktop, kShellShortcutTexts) {
  // Creation order is tab order. The editor's controls are made when edit mode
  // is first entered: most starts only show the list and close.
  AddControl(ListBox);
  for (TControl* c : Editor.Controls()) AddControl(*c, TCreation::OnDemand);
  AddComponent(ApplicationEventsComponent);
  AddComponent(ActionList);
  AddComponent(PopupMenu);
  Editor.BindButtons(actSave, actCancel);
  Editor.OnChooseFile = [this](TEditorField field) { FPresenter.ChooseFileFor(field); };
  Editor.OnChooseIcon = [this] { FPresenter.Command(TCommandId::Icon); };
  Editor.OnLaunchFieldLeft = [this] { FPresenter.LaunchFieldLeft(); };
  ListBox.PopupMenu = &PopupMenu;

  ListBox.OnMeasureItem = [this](int index, int& height) { ListBoxMeasureItem(index, height); };
  ListBox.OnDrawItem = [this](const TDrawItemArgs& a) { FPainter.Draw(a, FModel, FAppearance, Dpi(), ListBox.Handle()); };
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
  // In edit mode Esc is the editor's Cancel, which runs before the key
  // reaches the list.
  ListBox.OnKeyEscape = [this] { FPresenter.Escape(); };
  ListBox.OnKeyChar = [this](wchar_t typed) { ListBoxKeyChar(typed); };
  ListBox.OnSelectionChange = [this](int from) { ListBoxKeyMove(from); };
  PopupMenu.OnPopup = [this] { BuildMenu(); };
  ApplicationEventsComponent.OnDeactivate = [this] { FPresenter.Deactivated(); };

  FCommandActions = {{TCommandId::New, &actNew},           {TCommandId::Navigate, &actNavigate},
                     {TCommandId::Cancel, &actCancel},     {TCommandId::Save, &actSave},
                     {TCommandId::Icon, &actIcon},         {TCommandId::Dialog, &actDialog},
                     {TCommandId::Delete, &actDelete},     {TCommandId::Like, &actLike},
                     {TCommandId::Edit, &actEdit},         {TCommandId::Launcher, &actLauncher},
                     {TCommandId::Help, &actHelp},         {TCommandId::Separator, &actSeparator},
                     {TCommandId::Language, &actLanguage}, {TCommandId::Location, &actLocation},
                     {TCommandId::LauncherIcon, &actLauncherIcon}};
  for (const auto& [id, action] : FCommandActions) action->OnExecute = [this, id = id] { FPresenter.Command(id); };
  // Enter walks the editor's fields, which is the window's own business;
  // Ctrl+O asks for a file for the field that has the keyboard.
  actNavigate.OnExecute = [this] { NavigateNext(Handle()); };
  actDialog.OnExecute = [this] { FPresenter.ChooseFileFor(Editor.FieldForPrompt(::GetFocus())); };
  ShortcutActions = &ActionList;
  ApplicationEvents = &ApplicationEventsComponent;
}

TfrmMain::~TfrmMain() {
  SetErrorReporter(nullptr);
  if (HandleAllocated()) ::DestroyWindow(Handle());
  FPainter.CloseTheme();
  ForgetComponent(*this);
}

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
  Editor.SetVisible(false);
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
  // languages are listed when the menu first opens.
  TranslateComponent(*this);

  ::DragAcceptFiles(Handle(), TRUE);
  ShowModelRows(-1, false);  // the rows OpenLauncher read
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
  // What stands in the way of every change is said over the popup once it
  // is there, not before it: posted, so the window is shown and drawn
  // first. A launcher that can be saved posts nothing.
  if (!FModel.CannotSaveReason().empty()) ::PostMessageW(Handle(), kTellCannotSave, 0, 0);
}

void TfrmMain::FormDestroy() {
  FOpenEditor.Clear();
  ListBox.SetCursor(nullptr);
  FPainter.CloseTheme();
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

void TfrmMain::SyncActions() {
  const int selected = SelectedRow();
  for (const auto& [id, action] : FCommandActions) {
    // A look at the disk at every arrow key would be a wait at every arrow
    // key on a network drive that sleeps.
    if (id == TCommandId::Location) continue;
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
  FPainter.CloseTheme();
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

void TfrmMain::ListBoxMouseMove(int x, int y) {
  const int row = ListBox.RowAt(x, y);
  if (SelectsOnHover(row, ShownRows(), FModel.IsSeparatorRow(row))) ListBox.SelectInPlace(row);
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

void TfrmMain::ShowModelRows(int selected, bool fitWindow) {
  if (!FModel.IsOpen()) return;
  ListBox.SetItemHeight(ScaleDesign(design::ItemHeight, Dpi()));
  // A scrolled list stays where it was scrolled to.
  const int top = ListBox.TopIndex();
  // Sized before its rows come in: shorter than its rows, the list would show
  // a scroll bar and hide it again once it is sized, each a round trip to the
  // window system.
  SizeList();
  FillRows();
  ShowRows(top, selected);
  // The model keeps the item commands off while the list has no entry.
  SyncActions();
  FitHeights(fitWindow);
  // The rows are painted by the message loop once the command has returned:
  // messages run here could start another command in the middle of this one.
}

int TfrmMain::SelectedRow() const { return FPendingSelection >= 0 ? FPendingSelection : ListBox.Selected(); }

void TfrmMain::CloseSoon() {
  // Posted: the click, key or menu that asked for it is still being handled
  // by the controls the close destroys.
  if (std::exchange(FClosePosted, true) || !HandleAllocated()) return;
  ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

// ---- the editor ----

void TfrmMain::OpenEditor(const TEditorFields& fields) {
  CreateOnDemandControls();
  ApplyControlAppearance();
  Editor.SetFields(fields);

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
  Editor.SetVisible(true);
  SyncActions();
  if (!FOpenEditor.IsSet()) FOpenEditor.Set(Handle(), LauncherAppUserModelId(FModel.FileName()));
  Editor.Focus(TEditorField::Title);
}

void TfrmMain::CloseEditor() {
  Editor.SetVisible(false);
  FOpenEditor.Clear();
  SyncActions();
  ::SetFocus(ListBox.Handle());
}

// ---- the item list ----

void TfrmMain::ListBoxMeasureItem(int index, int& height) {
  if (FModel.IsSeparatorRow(index)) height = FModel.RowHeight(index, Dpi());
}

bool TfrmMain::TitleIsCut(int index) const { return TListPainter::TitleIsCut(FModel, index, ListBox, Font(), Dpi()); }

bool TfrmMain::ListBoxMouseActivate(bool leftButton, TShiftState shift, int x, int y) {
  const int row = ListBox.RowAt(x, y);
  if (!StartsDrag(leftButton, ModifiersOf(shift), FModel.Mode() == TMode::List, row, ShownRows(),
                  FModel.IsSeparatorRow(row)))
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

void TfrmMain::ListBoxDragDrop(TListBox*, int x, int y) { FPresenter.Moved(FDragIndex, ListBox.RowAt(x, y)); }

void TfrmMain::ListBoxClick() {
  // The arrow with an hourglass while the shell starts an entry: shown now,
  // since the window closes before the mouse would move again.
  ListBox.SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
  ::SetCursor(ListBox.Cursor());
  // The keys held as the click or the key that ends here was made: Ctrl and
  // Shift run the entry as administrator.
  FPresenter.RowActivated(ListBox.Selected(), ModifiersOf(CurrentShiftState()));
  if (FClosePosted) return;
  ListBox.SetCursor(nullptr);
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void TfrmMain::ListBoxKeyEnter() {
  // Enter and Space open the selected row as a click on it would. In edit
  // mode Enter is the editor's (it moves to the next field), and no key in
  // the list throws away what was typed: only a click launches there.
  if (!InEditMode()) ListBoxClick();
}

void TfrmMain::WMDropFiles(HDROP drop) { FPresenter.FilesDropped(TakeDroppedFiles(drop)); }

LRESULT TfrmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT colors = 0; AppearanceMessage(msg, wp, lp, colors)) return colors;
  switch (msg) {
    case WM_THEMECHANGED:
      // The theme is opened again, or not, when the rows are next drawn.
      FPainter.CloseTheme();
      if (ListBox.Handle()) ::InvalidateRect(ListBox.Handle(), nullptr, TRUE);
      break;
    case kAddPendingRows:
      AddPendingRows();
      AfterFirstPaint();
      return 0;
    case kTellCannotSave:
      FPresenter.Shown();
      return 0;
    case WM_DROPFILES:
      WMDropFiles(reinterpret_cast<HDROP>(wp));
      return 0;
  }
  return TForm::HandleMessage(msg, wp, lp);
}

}  // namespace dorvane
