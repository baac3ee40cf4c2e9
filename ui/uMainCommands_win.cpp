// The window's side of the commands: the context menu built from the
// presenter's as it opens, the launcher's own icon and jump list, and what
// the presenter tells the window to do, done with its controls.
#include "i18n/Component.h"
#include "platform/FileSystem.h"
#include "ui/Icons_win.h"
#include "ui/TaskbarIdentity_win.h"
#include "ui/uMain_win.h"

namespace dorvane {

namespace {

// The names the menu's items go by, which the window's design gave them.
const wchar_t* MenuItemName(TCommandId id) {
  switch (id) {
    case TCommandId::New:
      return L"pmAddnewitem";
    case TCommandId::Like:
      return L"pmNewlikethis";
    case TCommandId::Separator:
      return L"pmSeparator";
    case TCommandId::Edit:
      return L"pmEdititem";
    case TCommandId::Location:
      return L"pmOpenfilelocation";
    case TCommandId::Delete:
      return L"pmRemoveitem";
    case TCommandId::Launcher:
      return L"pmMakenewlauncher";
    case TCommandId::LauncherIcon:
      return L"pmChangelaunchericon";
    case TCommandId::Language:
      return L"pmLanguage";
    case TCommandId::Help:
      return L"pmHelp";
    default:
      return L"pmCommand";
  }
}

TMsgDlgType DialogTypeOf(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Information:
      return TMsgDlgType::Information;
    case TMessageKind::Warning:
      return TMsgDlgType::Warning;
    case TMessageKind::Error:
      break;
  }
  return TMsgDlgType::Error;
}

}  // namespace

// ---- the context menu ----

void TfrmMain::BuildMenu() {
  // The selection and the disk as they are now decide what is offered; the
  // actions show the same.
  SyncActions();
  PopupMenu.Clear();
  for (const TMenuEntry& entry : FPresenter.Menu()) {
    if (entry.kind == TMenuEntry::Kind::Line) {
      PopupMenu.AddLine(L"N");
      continue;
    }
    // The key after a tab, as menus align them.
    const std::wstring caption = entry.shortcut.empty() ? entry.caption : entry.caption + L"\t" + entry.shortcut;
    if (entry.id == TCommandId::Language) {
      TPopupMenu& languages = PopupMenu.AddSubmenu(MenuItemName(entry.id), caption, entry.enabled);
      const TMenuItem* current = nullptr;
      for (const TLanguageChoice& choice : entry.languages) {
        // The caption is what the user reads; the hint keeps the code.
        const TMenuItem& item = languages.AddItem(L"lang_" + choice.code, choice.code, choice.code, [this](TMenuItem& chosen) {
          FPresenter.LanguageChosen(chosen.HintText);
        });
        if (choice.current) current = &item;
      }
      // Every language a choice of one, the one in use marked.
      languages.CheckRadioItem(current);
      continue;
    }
    TMenuItem& item =
        PopupMenu.AddItem(MenuItemName(entry.id), caption, L"", [this, id = entry.id](TMenuItem&) { FPresenter.Command(id); });
    PopupMenu.SetItemEnabled(item, entry.enabled);
  }
}

// ---- the launcher's own icon and jump list ----

void TfrmMain::ApplyLauncherIcon(const std::vector<std::uint8_t>& icon) {
  if (!HandleAllocated() || icon.empty()) return;
  const UINT dpi = static_cast<UINT>(Dpi());
  UniqueIcon big = LoadIcoBytes(icon, ::GetSystemMetricsForDpi(SM_CXICON, dpi));
  UniqueIcon small = LoadIcoBytes(icon, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  if (!big || !small) return;
  ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
  ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  // The window holds the new ones now; the ones it held before can go.
  FBigIcon = std::move(big);
  FSmallIcon = std::move(small);
}

void TfrmMain::SetJumpList(IJumpList* list) {
  FModel.SetJumpList(list, list ? LauncherAppUserModelId(FModel.IsOpen() ? FModel.FileName()
                                                                            : ConfigFileName(FArgs, ExecutablePath()))
                                : std::wstring());
}

void TfrmMain::AfterFirstPaint() {
  if (std::exchange(FAfterFirstPaintDone, true)) return;
  // Neither is on the way to the first screen: decoding the launcher's icon
  // may load the system's codecs, and the jump list is only built when the
  // launcher has none yet (a plain start asks the shell nothing).
  ApplyLauncherIcon(FModel.LauncherIcon());
  FModel.EnsureJumpList();
}

// ---- what the presenter tells the window ----

void TfrmMain::TView::ShowRows(int selected) { form_.ShowModelRows(selected, true); }

int TfrmMain::TView::SelectedRow() const { return form_.SelectedRow(); }

void TfrmMain::TView::OpenEditor(TEditMode, const TEditorFields& fields) { form_.OpenEditor(fields); }

TEditorFields TfrmMain::TView::EditorFields() const { return form_.Editor.Fields(); }

void TfrmMain::TView::SetEditorFields(const TEditorFields& fields) { form_.Editor.SetFields(fields); }

void TfrmMain::TView::FocusField(TEditorField field) { form_.Editor.Focus(field); }

void TfrmMain::TView::ShowFieldProblem(TEditorField field, const std::wstring& text) {
  // The editor has no room beside its fields: the message stands above it,
  // and the caret then waits where the missing text goes.
  (void)form_.FPrompts.MessageDialog(L"", text, TMsgDlgType::Warning, TMsgDlgButtons::Ok);
  form_.Editor.Focus(field);
}

void TfrmMain::TView::CloseEditor() { form_.CloseEditor(); }

bool TfrmMain::TView::Ask(const std::wstring& heading, const std::wstring& question) {
  return form_.FPrompts.MessageDialog(heading, question, TMsgDlgType::Confirmation, TMsgDlgButtons::YesNo) ==
         TModalResult::Yes;
}

void TfrmMain::TView::Tell(TMessageKind kind, const std::wstring& heading, const std::wstring& text) {
  (void)form_.FPrompts.MessageDialog(heading, text, DialogTypeOf(kind), TMsgDlgButtons::Ok);
}

std::optional<std::wstring> TfrmMain::TView::PickFile(const TFileRequest& request) {
  switch (request.kind) {
    case TFileRequest::Kind::SaveFile:
      return form_.FPrompts.SaveFile(request.prompt);
    case TFileRequest::Kind::Folder:
      // The prompts have no folder chooser: the folder of a file chosen in it.
      if (const std::optional<std::wstring> file = form_.FPrompts.OpenFile(request.prompt))
        return FolderPart(*file);
      return std::nullopt;
    case TFileRequest::Kind::OpenFile:
      break;
  }
  return form_.FPrompts.OpenFile(request.prompt);
}

void TfrmMain::TView::Retranslate() { RetranslateComponent(form_); }

void TfrmMain::TView::ShowLauncherIcon(const std::vector<std::uint8_t>& icon) { form_.ApplyLauncherIcon(icon); }

void TfrmMain::TView::Close() { form_.CloseSoon(); }

}  // namespace dorvane
