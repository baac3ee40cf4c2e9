#include "presenter/Presenter.h"

#include <utility>

#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "model/CommandsLogic.h"
#include "model/EditorLogic.h"
#include "platform/FileSystem.h"

namespace dorvane {

const TPlatformTexts kShellShortcutTexts{msg::NewShortcutText, msg::ShortcutFailed, msg::ProgramsFilter};
const TPlatformTexts kDesktopEntryTexts{msg::DesktopEntryCreated, msg::DesktopEntryFailed, L""};

namespace {

// Blank as the store counts it: nothing left once every character of code
// 32 or less is taken off both ends.
bool Blank(const std::wstring& text) {
  for (const wchar_t c : text)
    if (c > 32) return false;
  return true;
}

std::wstring T(const wchar_t* msgid) { return TranslateText(msgid); }

// Longer than this, a title or path named in a question or message is
// shortened: a dialog as wide as a 300-character title runs off the screen.
constexpr std::size_t kSubjectLength = 60;
constexpr wchar_t kEllipsis = L'\u2026';

// A title cut at its end.
std::wstring ShortTitle(const std::wstring& title) {
  if (title.size() <= kSubjectLength) return title;
  return title.substr(0, kSubjectLength - 1) + kEllipsis;
}

// A path cut in its middle: its start says where, its end which file.
std::wstring ShortPath(const std::wstring& path) {
  if (path.size() <= kSubjectLength) return path;
  const std::size_t head = (kSubjectLength - 1) / 3;
  const std::size_t tail = kSubjectLength - 1 - head;
  return path.substr(0, head) + kEllipsis + path.substr(path.size() - tail);
}

TFileRequest OpenFileRequest(const wchar_t* title, const wchar_t* filter, const wchar_t* extension,
                             const std::wstring& folder) {
  TFileRequest request;
  request.kind = TFileRequest::Kind::OpenFile;
  request.prompt.title = T(title);
  // An empty filter offers every file; it is no message to translate.
  request.prompt.filter = filter && *filter ? T(filter) : std::wstring();
  request.prompt.defaultExtension = extension;
  request.prompt.initialFolder = folder;
  return request;
}

TEditorFields FieldsOf(const TLauncherEntry& entry) {
  return TEditorFields{entry.Caption, entry.CommandLine, entry.Parameters, entry.WorkingDir, entry.Icon};
}

TLauncherEntry EntryOf(const TEditorFields& fields) {
  TLauncherEntry entry;
  entry.Caption = fields.title;
  entry.CommandLine = fields.launchFile;
  entry.Parameters = fields.parameters;
  entry.WorkingDir = fields.folder;
  entry.Icon = fields.icon;
  return entry;
}

}  // namespace

TLauncherPresenter::TLauncherPresenter(TLauncherModel& model, ILauncherView& view, ILauncherDesktop& desktop,
                                       const TPlatformTexts& texts)
    : model_(model), view_(view), desktop_(desktop), texts_(texts) {}

// ---- the popup ----

void TLauncherPresenter::Shown() {
  const TReason& why = model_.CannotSaveReason();
  if (!why.empty()) view_.Tell(TMessageKind::Warning, L"", why.Format(TranslateText));
}

std::vector<TMenuEntry> TLauncherPresenter::Menu() {
  // Listed when the menu first opens: most starts never open it.
  if (!std::exchange(languagesListed_, true)) languages_ = desktop_.Languages();
  return ContextMenu(model_, view_.SelectedRow(), languages_, CurrentLanguage());
}

// ---- list mode ----

void TLauncherPresenter::RowActivated(int row, TModifiers mods) {
  if (!model_.IsOpen()) return;
  const TClick click = model_.Click(row, mods);
  switch (click.action) {
    case TClick::Action::Nothing:
      return;
    case TClick::Action::NewEntry:
      // Where nothing can be saved the editor is not offered; the reason is
      // said again instead of a click that does nothing.
      if (!model_.Enabled(TCommandId::New)) {
        Shown();
        return;
      }
      BeginEdit(emNew);
      return;
    case TClick::Action::Launch:
      Launch(row, click);
      return;
  }
}

void TLauncherPresenter::Launch(int row, const TClick& click) {
  // A file of another system is not handed to this one: it would look for
  // it in the current folder and name that in its error.
  if (const TReason foreign = model_.Unavailable(row, false); !foreign.empty()) {
    TellNotOpened(row, foreign);
    return;
  }
  const TStartOutcome started = desktop_.Start(click.command, click.verb);
  switch (started.result) {
    case TStartResult::Started:
      // The user is on their way to the entry: the popup is done with.
      view_.Close();
      return;
    case TStartResult::Declined:
      // They said no to the elevation prompt: what they chose, so nothing to say.
      return;
    case TStartResult::Failed:
      // The popup stays, so the entry can be mended or another one chosen.
      if (!started.reason.empty()) TellNotOpened(row, started.reason);
      return;
  }
}

void TLauncherPresenter::TellNotOpened(int row, const TReason& why) {
  const TRow* entry = model_.Row(row);
  std::wstring text = T(msg::LaunchFailed);
  if (entry) text += L"\n" + ShortTitle(entry->title) + L" (" + ShortPath(model_.LaunchCommandAt(row).CommandLine) + L")";
  text += L"\n" + why.Format(TranslateText);
  view_.Tell(TMessageKind::Error, L"", text);
}

void TLauncherPresenter::Escape() {
  // In the editor Esc is its Cancel, which the view runs as that command.
  if (model_.Mode() == TMode::List) view_.Close();
}

void TLauncherPresenter::Command(TCommandId id) {
  if (!model_.IsOpen() || !model_.Enabled(id, view_.SelectedRow())) return;
  switch (id) {
    case TCommandId::New:
      BeginEdit(emNew);
      return;
    case TCommandId::Like:
      BeginEdit(emLike);
      return;
    case TCommandId::Edit:
      BeginEdit(emEdit);
      return;
    case TCommandId::Save:
      Save();
      return;
    case TCommandId::Cancel:
      Cancel();
      return;
    case TCommandId::Icon:
      ChooseEntryIcon();
      return;
    case TCommandId::Dialog:
      ChooseFileFor(TEditorField::LaunchFile);
      return;
    case TCommandId::Delete:
      Remove();
      return;
    case TCommandId::Separator:
      AddSeparator();
      return;
    case TCommandId::Location:
      ShowLocation();
      return;
    case TCommandId::Launcher:
      MakeLauncher();
      return;
    case TCommandId::LauncherIcon:
      ChangeLauncherIcon();
      return;
    case TCommandId::Help:
      OpenHelp();
      return;
    case TCommandId::Navigate:
    case TCommandId::Language:
      // Moving between the editor's fields is the view's; the language is
      // chosen from its submenu.
      return;
  }
}

void TLauncherPresenter::LanguageChosen(const std::wstring& code) {
  if (!model_.IsOpen()) return;
  SwitchLanguage(code);
  view_.Retranslate();
  // A store that cannot take the choice (read-only, a failed save, a
  // hand-made section in the value's place) keeps its earlier language: the
  // user is told so, in the language chosen, and the popup closes all the same.
  if (const TOutcome stored = model_.StoreLanguage(code); stored.failed()) TellError(msg::SaveFailed, stored.reason);
  view_.Close();
}

void TLauncherPresenter::Moved(int from, int to) {
  if (!model_.IsOpen() || model_.Mode() != TMode::List) return;
  // The moved entry lands on the target's row, under a key of that place.
  ShowChange(model_.Move(from, to), TRowChoice{L"", to});
}

void TLauncherPresenter::FilesDropped(const std::vector<std::wstring>& files) {
  if (!model_.IsOpen() || files.empty()) return;
  if (model_.Mode() == TMode::Edit) {
    // The editor takes the first file, as if it had been chosen.
    TEditorFields fields = view_.EditorFields();
    FillFromFile(fields, files.front());
    view_.SetEditorFields(fields);
    return;
  }
  if (!model_.Enabled(TCommandId::New)) return;
  // Each file an entry of its own, saved one by one, filled as the editor
  // would fill an empty entry from it.
  std::wstring last;
  for (const std::wstring& file : files) {
    const std::optional<TEditorContent> content = model_.BeginEdit(L"", emNew, clock_());
    if (!content) return;
    TEditorFields fields = FieldsOf(content->entry);
    FillFromFile(fields, file);
    const TOutcome saved = model_.Save(EntryOf(fields));
    if (!saved.done()) {
      model_.Cancel();
      ShowChange(saved, TRowChoice{last, -1});
      return;
    }
    last = model_.CurrentKey();
  }
  ShowChange(TOutcome::Done(), TRowChoice{last, -1});
}

// ---- the editor ----

void TLauncherPresenter::BeginEdit(TEditMode mode) {
  if (model_.Mode() == TMode::Edit) return;
  std::wstring key;
  if (mode != emNew) {
    const std::optional<std::wstring> at = model_.EntryKeyAt(view_.SelectedRow());
    if (!at) return;
    key = *at;
  }
  const std::optional<TEditorContent> content = model_.BeginEdit(key, mode, clock_());
  if (!content) return;
  // An entry's stored file is as the user left it: nothing to complete.
  completedFile_ = content->entry.CommandLine;
  view_.OpenEditor(mode, FieldsOf(content->entry));
}

void TLauncherPresenter::Save() {
  if (model_.Mode() != TMode::Edit) return;
  // Saved straight from the launch field: the typed file is completed first.
  TEditorFields fields = view_.EditorFields();
  if (CompleteTypedFile(fields)) view_.SetEditorFields(fields);
  const TOutcome outcome = model_.Save(EntryOf(fields));
  if (outcome.refused()) {
    // Said where the missing text goes; the rest of what was typed stays.
    view_.ShowFieldProblem(TEditorField::LaunchFile, outcome.reason.Format(TranslateText));
    return;
  }
  if (!outcome.done()) {
    // Nothing typed is lost: the editor stays for another try or Cancel.
    TellError(msg::SaveFailed, outcome.reason);
    return;
  }
  view_.CloseEditor();
  // The key the model used: another writer may have taken the one planned
  // when the editor opened, and the entry went to the next free one.
  ShowChange(outcome, TRowChoice{model_.CurrentKey(), -1});
}

void TLauncherPresenter::Cancel() {
  model_.Cancel();
  // Cancel discards the changes and closes the popup, editor and all.
  view_.Close();
}

void TLauncherPresenter::ChooseFileFor(TEditorField field) {
  if (model_.Mode() != TMode::Edit) return;
  TEditorFields fields = view_.EditorFields();
  // The prompts open on the working folder typed so far.
  if (field == TEditorField::Folder) {
    TFileRequest request = OpenFileRequest(msg::WorkingFolderLabel, L"", L"", fields.folder);
    request.kind = TFileRequest::Kind::Folder;
    const std::optional<std::wstring> folder = view_.PickFile(request);
    if (!folder) return;
    fields.folder = *folder;
    view_.SetEditorFields(fields);
    view_.FocusField(TEditorField::Folder);
    return;
  }
  const std::optional<std::wstring> file =
      view_.PickFile(OpenFileRequest(msg::SelectFile, texts_.programsFilter, L".exe", fields.folder));
  if (!file) return;
  if (field == TEditorField::LaunchFile) {
    FillFromFile(fields, *file);
    view_.SetEditorFields(fields);
    view_.FocusField(TEditorField::LaunchFile);
    return;
  }
  fields.parameters = AppendFileToParameters(fields.parameters, *file);
  view_.SetEditorFields(fields);
  // Typing goes on after what the prompt put in.
  view_.FocusField(TEditorField::Parameters);
}

void TLauncherPresenter::LaunchFieldLeft() {
  if (model_.Mode() != TMode::Edit) return;
  TEditorFields fields = view_.EditorFields();
  if (CompleteTypedFile(fields)) view_.SetEditorFields(fields);
}

bool TLauncherPresenter::CompleteTypedFile(TEditorFields& fields) {
  if (Blank(fields.launchFile) || fields.launchFile == completedFile_) return false;
  completedFile_ = fields.launchFile;
  const std::optional<TFileDetails> details = desktop_.FileDetails(fields.launchFile);
  if (!details) return false;
  const TEditorFields before = fields;
  if (details->link) {
    // A shortcut or desktop entry stands for what it starts, as when chosen.
    FillFromFile(fields, fields.launchFile);
    completedFile_ = fields.launchFile;
    return fields != before;
  }
  // What the user typed or chose elsewhere stays theirs.
  if (fields.icon.empty()) fields.icon = details->icon;
  if (Blank(fields.title)) fields.title = details->displayName;
  if (Blank(fields.folder)) fields.folder = FolderPart(fields.launchFile);
  return fields != before;
}

void TLauncherPresenter::FillFromFile(TEditorFields& fields, const std::wstring& file) {
  completedFile_ = file;
  const std::optional<TFileDetails> details = desktop_.FileDetails(file);
  // Nothing of an earlier file's icon stays: this file's, or none (the view
  // then shows the file's own, as the list will).
  fields.icon = details ? details->icon : std::vector<std::uint8_t>();
  if (details) fields.title = details->displayName;
  if (details && details->shortcut) {
    // A shortcut is taken apart: the entry starts what it starts.
    fields.launchFile = details->shortcut->file;
    fields.folder = details->shortcut->folder;
    fields.parameters = details->shortcut->arguments;
    completedFile_ = fields.launchFile;
    return;
  }
  fields.launchFile = file;
  if (Blank(fields.folder)) fields.folder = FolderPart(file);
}

void TLauncherPresenter::ChooseEntryIcon() {
  if (model_.Mode() != TMode::Edit) return;
  TEditorFields fields = view_.EditorFields();
  const std::optional<std::wstring> file =
      view_.PickFile(OpenFileRequest(msg::SelectIcon, msg::IconFilesFilter, L".ico", fields.folder));
  if (!file) return;
  // A file that gives no icon leaves the one the entry had.
  std::vector<std::uint8_t> icon = desktop_.EntryIconFrom(*file);
  if (icon.empty()) return;
  fields.icon = std::move(icon);
  view_.SetEditorFields(fields);
}

// ---- changes in list mode ----

void TLauncherPresenter::Remove() {
  // The question names the entry by its key: while it is open the pointer
  // can move the selection, and the entry confirmed is the one removed.
  const std::optional<TRemovalSubject> subject = model_.RemovalSubject(view_.SelectedRow());
  if (!subject) return;
  std::wstring question = T(msg::RemoveQuestion);
  if (const std::size_t at = question.find(L"%s"); at != std::wstring::npos)
    // A separator has no title; the question names it for what it is
    // rather than asking about "".
    question.replace(at, 2, subject->separator ? T(msg::SeparatorName) : ShortTitle(subject->caption));
  if (!view_.Ask(T(msg::ConfirmRemoval), question)) return;
  ShowChange(model_.Remove(subject->key), {});
}

void TLauncherPresenter::AddSeparator() { ShowChange(model_.AddSeparatorAfter(view_.SelectedRow()), {}); }

void TLauncherPresenter::ShowChange(const TOutcome& outcome, const TRowChoice& wanted) {
  if (!outcome.done() && !outcome.failed()) return;
  const TRowChoice previous = SelectedChoice();
  if (outcome.failed()) TellError(msg::SaveFailed, outcome.reason);
  // A failed save left memory as the file is: the list shows that.
  model_.Refresh(T(msg::AddNewItem));
  ShowRows(outcome.done() ? wanted : TRowChoice{}, previous);
}

void TLauncherPresenter::ShowRows(const TRowChoice& wanted, const TRowChoice& previous) {
  // After a change the keyboard goes on where the user was, not at no row
  // at all; before any selection there is none to keep.
  const bool keep = previous.index >= 0 || !wanted.key.empty() || wanted.index >= 0;
  view_.ShowRows(keep ? model_.RowToSelect(wanted, previous) : -1);
}

TRowChoice TLauncherPresenter::SelectedChoice() const {
  TRowChoice choice;
  choice.index = view_.SelectedRow();
  if (const TRow* row = model_.Row(choice.index)) choice.key = row->key;
  return choice;
}

// ---- beyond the launcher shown ----

void TLauncherPresenter::ShowLocation() {
  const std::optional<std::wstring> path = model_.FileLocation(view_.SelectedRow());
  if (!path) return;
  if (const TStepResult shown = desktop_.ShowInFolder(*path); !shown.ok()) {
    // A file manager that cannot select the file may still open its
    // folder: the user gets there all the same, and hears of it only when
    // that fails too.
    const TStartOutcome opened = desktop_.OpenDocument(FolderPart(*path));
    if (opened.result != TStartResult::Started) {
      TellError(msg::LocationFailed, StepReason(shown));
      return;
    }
  }
  // The user went to the file's folder, as a launch goes to the entry.
  view_.Close();
}

void TLauncherPresenter::MakeLauncher() {
  TFileRequest request;
  request.kind = TFileRequest::Kind::SaveFile;
  request.prompt.title = T(msg::TypeFileName);
  request.prompt.filter = T(msg::LauncherConfigFilter);
  request.prompt.defaultExtension = TLauncherModel::kLauncherExtension;
  request.prompt.initialFolder = TLauncherModel::NewLauncherFolder();
  const std::optional<std::wstring> chosen = view_.PickFile(request);
  if (!chosen || chosen->empty()) return;
  std::wstring path = desktop_.FullPath(*chosen);
  // A name typed without an extension is a launcher file all the same.
  if (ExtensionPart(path).empty()) path += TLauncherModel::kLauncherExtension;

  // The new launcher is made ready beside the one shown: a file that is no
  // launcher, cannot be read or cannot be made leaves the popup on the
  // launcher it shows, with nothing written and no shortcut.
  if (const TOutcome prepared = model_.PrepareOther(path); !prepared.done()) {
    TellError(FileExists(path) ? texts_.shortcutsFailed : msg::SaveFailed, prepared.reason);
    return;
  }
  // Shortcuts that were not written are never announced as made: the user
  // learns why, the new launcher file stays, and the popup stays open on
  // the launcher it shows.
  // An existing launcher chosen here keeps its own icon on its new shortcuts.
  if (const TStepResult made = desktop_.MakeLauncherShortcuts(path, model_.OtherLauncherIcon()); !made.ok()) {
    model_.DropOther();
    TellError(texts_.shortcutsFailed, StepReason(made));
    return;
  }
  // Said over the rows as they were; the new launcher is started from its
  // own shortcut, not shown here.
  view_.Tell(TMessageKind::Information, T(msg::NewShortcutCreated), T(texts_.shortcutsMade));
  (void)model_.SwitchToOther(T(msg::AddNewItem));
  view_.Close();
}

void TLauncherPresenter::ChangeLauncherIcon() {
  const std::wstring launcher = desktop_.FullPath(model_.FileName());
  const std::optional<std::wstring> file =
      view_.PickFile(OpenFileRequest(msg::SelectIcon, msg::IconFilesFilter, L".ico", FolderPart(launcher)));
  if (!file) return;
  // An image that cannot be read changes nothing: not the file, not the
  // window, not the shortcuts.
  const std::vector<std::uint8_t> icon = desktop_.LauncherIconFrom(*file);
  if (icon.empty()) {
    TellError(msg::LauncherIconNotChanged, TReason(msg::NoIconIn, {TReason::Verbatim(ShortPath(*file))}));
    return;
  }
  if (const TOutcome stored = model_.StoreLauncherIcon(icon); !stored.done()) {
    TellError(stored.failed() ? msg::SaveFailed : msg::LauncherIconNotChanged, stored.reason);
    return;
  }
  view_.ShowLauncherIcon(icon);
  // The icon is stored. What follows brings it to the desktop and the
  // taskbar; a failure there is told and undoes nothing.
  const TStepResult written = desktop_.WriteLauncherIcon(launcher, icon);
  if (!written.ok()) {
    TellError(msg::IconFileFailed, StepReason(written));
    return;
  }
  if (const TStepResult given = desktop_.GiveLauncherIcon(launcher, written.file); !given.ok())
    TellError(msg::ShortcutIconFailed, StepReason(given));
}

void TLauncherPresenter::OpenHelp() {
  // The popup is left as it is: in list mode it closes when the viewer
  // takes the focus, in the editor it stays.
  const std::wstring document = ChooseHelpDocument(LocaleFolder(), CurrentLanguage(), ExecutablePath(), FileExists);
  const TStartOutcome opened = desktop_.OpenDocument(document);
  if (opened.result == TStartResult::Failed && !opened.reason.empty()) TellError(msg::HelpFailed, opened.reason);
}

void TLauncherPresenter::TellError(const wchar_t* what, const TReason& why) {
  std::wstring text = T(what);
  if (!why.empty()) text += L"\n" + why.Format(TranslateText);
  view_.Tell(TMessageKind::Error, L"", text);
}

TReason TLauncherPresenter::StepReason(const TStepResult& step) const {
  switch (step.status) {
    case TStepResult::Status::NoDesktop:
      return TReason(msg::DesktopUnknown);
    case TStepResult::Status::NotScaled:
      return TReason(msg::IconNotScaled);
    case TStepResult::Status::Done:
    case TStepResult::Status::Failed:
      break;
  }
  return step.reason;
}

}  // namespace dorvane
