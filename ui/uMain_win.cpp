#include "ui/uMain_win.h"

#include <shellapi.h>
#include <vssym32.h>

#include "i18n/Component.h"
#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/FileSystem.h"
#include "platform/Screen.h"
#include "toolkit/Application_win.h"
#include "ui/Icons_win.h"
#include "ui/Placement.h"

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
      actNew(ActionList.Add(L"actNew", category::Main, msg::AddNewItem, 0, 0)),
      actNavigate(ActionList.Add(L"actNavigate", category::Edit, msg::Navigate, VK_RETURN, 0)),
      actCancel(ActionList.Add(L"actCancel", category::Edit, L"", VK_ESCAPE, 0)),
      actSave(ActionList.Add(L"actSave", category::Edit, L"", 0, 0)),
      actIcon(ActionList.Add(L"actIcon", category::Edit, msg::IconActionCaption, 0, 0)),
      actDialog(ActionList.Add(L"actDialog", category::Edit, msg::Ellipsis, scCtrl | 'O', 0)),
      actDelete(ActionList.Add(L"actDelete", category::Main, msg::RemoveItem, 0, 1)),
      actLike(ActionList.Add(L"actLike", category::Main, msg::NewLikeThis, 0, 1)),
      actEdit(ActionList.Add(L"actEdit", category::Main, msg::EditItem, 0, 1)),
      actLauncher(ActionList.Add(L"actLauncher", category::Main, msg::MakeNewLauncher, 0, 0)),
      actHelp(ActionList.Add(L"actHelp", category::Help, msg::GettingHelp, VK_F1, 0)),
      actSeparator(ActionList.Add(L"actSeparator", category::Main, msg::AddSeparator, 0, 1)),
      actLanguage(ActionList.Add(L"actLanguage", category::Main, msg::SelectLanguage, 0, 0)),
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
  PopupMenu.AddLine(L"N2");
  PopupMenu.AddAction(L"pmRemoveitem", actDelete);
  PopupMenu.AddLine(L"N3");
  PopupMenu.AddAction(L"pmMakenewlauncher", actLauncher);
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

  actNew.OnExecute = [this] { actNewExecute(); };
  actLike.OnExecute = [this] { actLikeExecute(); };
  actEdit.OnExecute = [this] { actEditExecute(); };
  actSave.OnExecute = [this] { actSaveExecute(); };
  actCancel.OnExecute = [this] { actCancelExecute(); };
  actNavigate.OnExecute = [this] { actNavigateExecute(); };
  sbExec.OnClick = [this] {
    ::SetFocus(ledExec.Handle());
    actDialog.Execute();
  };
  sbParams.OnClick = [this] {
    ::SetFocus(ledParams.Handle());
    actDialog.Execute();
  };
  imgIcon.OnClick = [this] { actIcon.Execute(); };

  ShortcutActions = &ActionList;
  ApplicationEvents = &ApplicationEventsComponent;
}

TfrmMain::~TfrmMain() {
  if (HandleAllocated()) ::DestroyWindow(Handle());
  CloseTheme();
  ForgetComponent(*this);
}

bool TfrmMain::Create() {
  // The native style is replaced entirely: a popup with a sizing border and
  // nothing else. The tool-window bit keeps it off the taskbar.
  if (!CreateHandle(TFormStyle{WS_POPUP | WS_THICKFRAME, WS_EX_TOPMOST | WS_EX_TOOLWINDOW})) return false;
  // The list, owner-drawn, looks the same in either version of the controls;
  // the editor, tooltips and dialogs made from here on are themed.
  UseThemedCommonControls();
  PopupMenu.SetOwner(Handle());
  SetEditorVisible(false);
  try {
    FormCreate();
  } catch (const EXMLConfigError& e) {
    // Nothing may go on without a store: report the load error and end.
    FPrompts.MessageDialog(L"", e.message(), TMsgDlgType::Error, TMsgDlgButtons::Ok);
    ::DestroyWindow(Handle());
    return false;
  }
  return true;
}

void TfrmMain::FormCreate() {
  // The window's font is the system menu font, which the form has taken already.
  FExitAfterFirstPaint = GetEnvironment(L"DORVANE_EXIT_AFTER_FIRST_PAINT").value_or(L"") == L"1";
  FConfig = std::make_unique<TXMLConfig>(ConfigFileName(FArgs, ExecutablePath()), false);

  FLanguages.clear();
  ListLanguages(L"default", FLanguages);
  const std::wstring stored = FConfig->ReadString(names::Options, names::Language, CurrentLanguage());
  SwitchLanguage(ChooseStartupLanguage(FLanguages, stored));
  TranslateComponent(*this);

  EnableCategories(ActionList, category::Main, category::Edit, true);
  ::DragAcceptFiles(Handle(), TRUE);
  RefreshList();
  PlaceNearTaskbar();
}

void TfrmMain::FormShow() {
  // The form is a tool window, so there is no application window whose
  // taskbar button would need hiding.
}

void TfrmMain::FormDestroy() {
  ListBox.SetCursor(nullptr);
  FLanguages.clear();
  CloseTheme();
}

void TfrmMain::PlaceNearTaskbar() {
  TPlacementInput in = ReadPlacementInput();
  // The cursor offset is designed at 96 DPI; shifting the reference point
  // scales it with the window's DPI while the rules stay as they are.
  const int extra = ScaleDesign(design::CursorOffset, Dpi()) - design::CursorOffset;
  in.cursor.x -= extra;
  if (in.taskbarKnown) in.cursor.y -= extra;
  const TRect placed = dorvane::PlaceNearTaskbar(in, ToTRect(BoundsRect()));
  SetBoundsRect(ToRect(MoveFullyOntoMonitor(placed, MonitorBoundsFor(placed))));
}

void TfrmMain::EnableCategories(TActionList& list, const std::wstring& primary, const std::wstring& secondary,
                                bool flag) {
  dorvane::EnableCategories(list.Actions(), primary, secondary, flag);
}

void TfrmMain::RefreshList() {
  if (!FConfig) return;
  ListBox.SetItemHeight(RowHeight(false, Dpi()));
  FRows = BuildListRows(*FConfig, TranslateText(msg::AddNewItem));
  ListBox.SetItems(FRows.texts);
  if (FRows.placeholder) {
    for (TAction* a : ActionList.Actions())
      if (a->Tag() == 1) a->SetEnabled(false);
  }
  FitHeights();
  ApplicationEventsComponent.OnDeactivate = [this] { ApplicationEventsDeactivate(); };
  ProcessMessages();
}

void TfrmMain::FitHeights() {
  const int listHeight = ListClientHeight(FRows, Dpi());
  ListBox.SetHeight(listHeight);
  SetClientHeight(FEditing ? listHeight + ScaleDesign(design::EditorBand, Dpi()) : listHeight);
}

void TfrmMain::DoDpiChanged() {
  // Rows are measured when they are added, so they are added again at the new size.
  CloseTheme();
  if (!FConfig) return;
  const int selected = ListBox.Selected();
  ListBox.SetItemHeight(RowHeight(false, Dpi()));
  ListBox.Clear();
  for (const auto& text : FRows.texts) ListBox.Add(text);
  ListBox.SetSelected(selected);
  FitHeights();
}

void TfrmMain::ApplicationEventsDeactivate() { Close(); }

void TfrmMain::SetEditorVisible(bool visible) {
  for (TControl* c : std::initializer_list<TControl*>{&ledTitle, &ledExec, &sbExec, &ledParams, &sbParams, &ledFolder,
                                                      &Label1, &imgIcon, &btnSave, &btnCancel})
    c->SetVisible(visible);
}

bool TfrmMain::RowIsSeparator(int row) {
  return FConfig && row >= 0 && row < ListBox.Count() && IsSeparator(*FConfig, ListBox.Text(row));
}

// ---- the item list ----

void TfrmMain::ListBoxMeasureItem(int index, int& height) {
  // Rows are measured as they are added, from the rows just read: asking the
  // store again for every added row would cost a search of it per row.
  const bool separator = index >= 0 && static_cast<std::size_t>(index) < FRows.separators.size()
                             ? FRows.separators[static_cast<std::size_t>(index)]
                             : RowIsSeparator(index);
  if (separator) height = RowHeight(true, Dpi());
}

HTHEME TfrmMain::StartPanelTheme() {
  if (!FThemeTried) {
    FThemeTried = true;
    FTheme = ::IsThemeActive() ? ::OpenThemeData(ListBox.Handle(), L"StartPanel") : nullptr;
  }
  return FTheme;
}

void TfrmMain::CloseTheme() {
  if (FTheme) ::CloseThemeData(FTheme);
  FTheme = nullptr;
  FThemeTried = false;
}

void TfrmMain::ListBoxDrawItem(const TDrawItemArgs& a) {
  if (!FConfig) return;
  HDC dc = a.dc;
  RECT rect = a.rect;
  const int dpi = Dpi();
  ::FillRect(dc, &rect, ::GetSysColorBrush(a.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  const bool separator = IsSeparatorRowHeight(rect.bottom - rect.top, dpi);
  HTHEME theme = StartPanelTheme();
  int part = 0, state = 0;
  if (theme) {
    if (separator) {
      part = SPP_PROGLISTSEPARATOR;
    } else if (a.selected || a.hot) {
      part = SPP_MOREPROGRAMSTAB;
      state = SPMPT_HOT;
    }
    ::DrawThemeBackground(theme, dc, part, state, &rect, nullptr);
  } else if (separator) {
    // A thin etched divider across the row, inset like the text.
    RECT line{rect.left + ScaleDesign(design::IconLeft, dpi), (rect.top + rect.bottom) / 2 - 1,
              rect.right - ScaleDesign(design::IconLeft, dpi), (rect.top + rect.bottom) / 2 + 1};
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  }
  if (separator) return;

  const std::wstring key = ListBox.Text(a.index);
  const int iconSize = ScaleDesign(design::IconSize, dpi);
  if (const auto bytes = ReadEntryIcon(*FConfig, key); !bytes.empty()) {
    FIconPainter.Draw(dc, rect.left + ScaleDesign(design::IconLeft, dpi), rect.top + ScaleDesign(design::IconTop, dpi),
                      bytes, iconSize);
  }
  rect.left += ScaleDesign(design::TextLeft, dpi);
  const std::wstring title = ReadEntryCaption(*FConfig, key, key);

  HGDIOBJ oldFont = ::SelectObject(dc, Font());
  if (theme) {
    ::DrawThemeText(theme, dc, part, state, title.c_str(), -1, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, 0,
                    &rect);
  } else {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(a.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SIZE m{};
    ::GetTextExtentPoint32W(dc, L"M", 1, &m);
    // The title sits on the row's upper half, a little below the icon's top.
    ::TextOutW(dc, rect.left, rect.top + ScaleDesign(2, dpi) + m.cy / 2, title.c_str(), static_cast<int>(title.size()));
  }
  ::SelectObject(dc, oldFont);
}

void TfrmMain::ListBoxMouseMove(int x, int y) {
  const int row = ListBox.RowAt(x, y);
  if (SelectsOnHover(row, ListBox.Count(), RowIsSeparator(row))) ListBox.SetSelected(row);
}

bool TfrmMain::ListBoxMouseActivate(bool leftButton, TShiftState shift, int x, int y) {
  const int row = ListBox.RowAt(x, y);
  if (!StartsDrag(leftButton, ModifiersOf(shift), actNew.Enabled(), row, ListBox.Count(), RowIsSeparator(row)))
    return false;
  FDragIndex = row;
  ListBox.BeginDrag();
  return true;
}

bool TfrmMain::ListBoxDragOver(TListBox* source, int x, int y) {
  const int row = ListBox.RowAt(x, y);
  const bool accept = AcceptsDrop(source == &ListBox, FDragIndex, row, ListBox.Count());
  if (accept) ListBox.SetSelected(row);
  return accept;
}

void TfrmMain::ListBoxDragDrop(TListBox*, int x, int y) {
  if (!FConfig) return;
  const int row = ListBox.RowAt(x, y);
  const std::wstring target = ListBox.Text(row);
  const std::wstring dragged = ListBox.Text(FDragIndex);
  FCurrentKey = dragged;
  if (MoveEntry(*FConfig, dragged, target, IsDownwardMove(FDragIndex, row))) RefreshList();
}

void TfrmMain::ListBoxClick() {
  if (!FConfig) return;
  const int selected = ListBox.Selected();
  if (selected < 0) return;
  const std::wstring key = ListBox.Text(selected);
  switch (DecideClick(*FConfig, key)) {
    case ClickAction::Nothing:
      return;
    case ClickAction::Launch: {
      ListBox.SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
      const TLaunchCommand command = ReadLaunchCommand(*FConfig, key);
      FShell.Open(command.CommandLine, command.Parameters, command.WorkingDir);
      ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
      return;
    }
    case ClickAction::NewEntry:
      actNew.Execute();
      return;
  }
}

void TfrmMain::ListBoxPainted() {
  if (FExitAfterFirstPaint && !FFirstPaintSeen && FConfig) {
    FFirstPaintSeen = true;
    ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
}

// ---- list mode and edit mode ----

void TfrmMain::BeginEdit(const std::wstring& key, TEditMode mode) {
  if (!FConfig) return;
  CreateOnDemandControls();
  // The icon box never carries an icon over from an earlier edit.
  imgIcon.Clear();
  if (mode == emNew) {
    ledTitle.SetText(L"");
    ledExec.SetText(L"");
    ledFolder.SetText(L"");
    ledParams.SetText(L"");
  } else {
    const TLauncherEntry entry = ReadEntry(*FConfig, key);
    ledTitle.SetText(entry.Caption);
    ledExec.SetText(entry.CommandLine);
    ledFolder.SetText(entry.WorkingDir);
    ledParams.SetText(entry.Parameters);
    if (!entry.Icon.empty()) {
      if (UniqueIcon icon = LoadIcoBytes(entry.Icon, ScaleDesign(design::IconSize, Dpi())))
        imgIcon.SetIcon(std::move(icon), entry.Icon);
    }
  }
  FCurrentKey = mode == emEdit ? key : NewEntryKey(*FConfig, TLocalTime::Now());

  // Edit mode: the window grows upward by the editor's band and stays on its monitor.
  FEditing = true;
  RECT r = BoundsRect();
  r.top -= ScaleDesign(design::EditorBand, Dpi());
  const TRect grown = ToTRect(r);
  SetBoundsRect(ToRect(MoveFullyOntoMonitor(grown, MonitorBoundsFor(grown))));
  LayoutControls();
  SetEditorVisible(true);
  ApplicationEventsComponent.OnDeactivate = nullptr;
  EnableCategories(ActionList, category::Main, category::Edit, false);
  ::SetFocus(ledTitle.Handle());
}

void TfrmMain::actNewExecute() { BeginEdit(L"", emNew); }

void TfrmMain::actLikeExecute() {
  if (!FConfig) return;
  if (const auto key = SelectedEntryKey(*FConfig, FRows, ListBox.Selected())) BeginEdit(*key, emLike);
}

void TfrmMain::actEditExecute() {
  if (!FConfig) return;
  if (const auto key = SelectedEntryKey(*FConfig, FRows, ListBox.Selected())) BeginEdit(*key, emEdit);
}

void TfrmMain::actSaveExecute() {
  if (!FConfig) return;
  TLauncherEntry entry;
  entry.Caption = ledTitle.Text();
  entry.CommandLine = ledExec.Text();
  entry.Parameters = ledParams.Text();
  entry.WorkingDir = ledFolder.Text();
  entry.Icon = imgIcon.Bytes();
  // A blank launch field writes nothing; the editor closes all the same.
  [[maybe_unused]] const bool written = WriteEntry(*FConfig, FCurrentKey, entry);
  FEditing = false;
  SetEditorVisible(false);
  RefreshList();
  EnableCategories(ActionList, category::Main, category::Edit, true);
  // Item actions are never offered on the placeholder.
  if (FRows.placeholder) {
    for (TAction* a : ActionList.Actions())
      if (a->Tag() == 1) a->SetEnabled(false);
  }
  ::SetFocus(ListBox.Handle());
}

void TfrmMain::actCancelExecute() { Close(); }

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
  if (msg == WM_DROPFILES) {
    // Dropped files fill the editor once it can take them; the drop is released either way.
    ::DragFinish(reinterpret_cast<HDROP>(wp));
    return 0;
  }
  return TForm::HandleMessage(msg, wp, lp);
}

}  // namespace dorvane
