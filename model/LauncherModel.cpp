#include "model/LauncherModel.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "i18n/Messages.h"
#include "model/LauncherFile.h"
#include "i18n/Translation.h"
#include "platform/Collation.h"
#include "platform/IcoFile.h"

namespace dorvane {

std::optional<bool> CategorySwitch(std::wstring_view category, std::wstring_view primary,
                                   std::wstring_view secondary, bool flag) {
  if (category.empty()) return std::nullopt;
  if (primary.find(category) != std::wstring_view::npos) return flag;
  if (secondary.find(category) != std::wstring_view::npos) return !flag;
  return std::nullopt;
}

TCommandInfo CommandInfo(TCommandId id) noexcept {
  switch (id) {
    case TCommandId::New:
    case TCommandId::Launcher:
    case TCommandId::Language:
    case TCommandId::LauncherIcon:
      return {category::Main, false};
    case TCommandId::Delete:
    case TCommandId::Like:
    case TCommandId::Edit:
    case TCommandId::Separator:
    case TCommandId::Location:
      return {category::Main, true};
    case TCommandId::Navigate:
    case TCommandId::Cancel:
    case TCommandId::Save:
    case TCommandId::Icon:
    case TCommandId::Dialog:
      return {category::Edit, false};
    case TCommandId::Help:
      return {category::Help, false};
  }
  return {L"", false};
}

namespace {

const std::vector<std::uint8_t> kNoIcon;

// A file that is no launcher is never written: its reason, or none.
std::optional<TReason> NotALauncher(const TXMLConfig& store) {
  if (store.ForeignRoot()) return store.CannotSaveReason();
  return std::nullopt;
}

// Why a change of the store was not saved, as the user is told: the store's
// reason, or the file's name where the store gave none.
TReason SaveFailure(const TXMLConfig& store, const TStoreResult& saved) {
  return saved.reason.empty() ? TReason::Verbatim(store.FFileName) : saved.reason;
}

// What a change of the catalogue came to, as the model reports it.
TOutcome OutcomeOf(const TCatalogueResult& written) {
  switch (written.status) {
    case TCatalogueResult::Status::Done:
      return TOutcome::Done();
    case TCatalogueResult::Status::NothingToDo:
      return TOutcome::NothingToDo();
    case TCatalogueResult::Status::Failed:
      break;
  }
  return TOutcome::Failure(written.reason);
}

}  // namespace

// Said when a launcher icon is asked to be stored from bytes that are no icon
// of one 32-bit image.
inline constexpr const wchar_t* kNoLauncherIcon = N_(L"The image is no icon of one 32-bit picture.");

TLauncherModel::TLauncherModel() = default;
TLauncherModel::~TLauncherModel() = default;

void TLauncherModel::Open(const std::wstring& path, std::size_t firstTexts) {
  store_.reset();
  rows_.clear();
  icons_.clear();
  cannotSave_ = TReason();
  store_ = std::make_unique<TXMLConfig>(path, false, firstTexts);
  cannotSave_ = store_->CannotSaveReason();
  // A stored choice wins; with none, the user's locale or its language part.
  // Whether one is stored is asked, since a value read with a default cannot tell.
  std::optional<std::wstring> stored;
  if (store_->ValueExists(names::Options, names::Language))
    stored = store_->ReadString(names::Options, names::Language, L"");
  SwitchLanguage(StartupLanguage(stored, CurrentLanguage()));
}

std::wstring TLauncherModel::NewLauncherFolder() { return GetLocalAppDataPath(); }

std::wstring TLauncherModel::FileName() const { return store_ ? store_->FFileName : std::wstring(); }

TOutcome TLauncherModel::PrepareOther(const std::wstring& path) {
  other_.reset();
  std::unique_ptr<TXMLConfig> other;
  try {
    other = std::make_unique<TXMLConfig>(path, false);
  } catch (const EXMLConfigError& e) {
    return TOutcome::Failure(e.reason());
  }
  if (const std::optional<TReason> why = NotALauncher(*other)) return TOutcome::Failure(*why);
  if (TReason why = other->CannotSaveReason(); !why.empty()) return TOutcome::Failure(std::move(why));
  // A new launcher in a missing folder is only written at its first change:
  // the launcher made must be there when the window closes.
  if (!FileExists(path)) {
    if (const TStoreResult saved = other->Save(); !saved) return TOutcome::Failure(SaveFailure(*other, saved));
  }
  other_ = std::move(other);
  return TOutcome::Done();
}

bool TLauncherModel::SwitchToOther(const std::wstring& placeholderText) {
  if (!other_) return false;
  store_ = std::move(other_);
  cannotSave_ = TReason();
  currentKey_.clear();
  Refresh(placeholderText);
  return true;
}

void TLauncherModel::DropOther() { other_.reset(); }

TOutcome TLauncherModel::StoreLanguage(const std::wstring& code) {
  if (!store_) return TOutcome::NothingToDo();
  try {
    if (const TStoreResult written = store_->WriteString(names::Options, names::Language, code, names::TextType);
        !written)
      return TOutcome::Failure(SaveFailure(*store_, written));
  } catch (const EXMLConfigError& e) {
    // A hand-made section where the value belongs.
    return TOutcome::Failure(e.reason());
  }
  return TOutcome::Done();
}

void TLauncherModel::Refresh(const std::wstring& placeholderText) {
  rows_.clear();
  icons_.clear();
  if (store_) {
    for (auto& r : ListEntryRows(*store_)) {
      TRow row;
      row.kind = r.separator ? TRowKind::Separator : TRowKind::Entry;
      row.title = r.caption ? std::move(*r.caption) : r.key;
      row.key = std::move(r.key);
      rows_.push_back(std::move(row));
    }
  }
  placeholder_ = rows_.empty();
  if (placeholder_) rows_.push_back(TRow{L"", TRowKind::Placeholder, placeholderText});
  icons_.resize(rows_.size());
}

const TRow* TLauncherModel::Row(int index) const noexcept {
  if (index < 0 || index >= RowCount()) return nullptr;
  return &rows_[static_cast<std::size_t>(index)];
}

bool TLauncherModel::IsSeparatorRow(int index) const noexcept {
  const TRow* r = Row(index);
  return r && r->kind == TRowKind::Separator;
}

std::optional<std::wstring> TLauncherModel::EntryKeyAt(int index) const {
  const TRow* r = Row(index);
  if (!r || r->kind == TRowKind::Placeholder || !store_ || !EntryExists(*store_, r->key)) return std::nullopt;
  return r->key;
}

const std::vector<std::uint8_t>& TLauncherModel::IconAt(int index) {
  const TRow* r = Row(index);
  if (!r || r->kind != TRowKind::Entry || !store_) return kNoIcon;
  auto& slot = icons_[static_cast<std::size_t>(index)];
  if (!slot) slot = ReadEntryIcon(*store_, r->key);
  return *slot;
}

std::wstring TLauncherModel::AccessibleName(int index, const std::wstring& separatorName) const {
  const TRow* r = Row(index);
  if (!r) return {};
  return r->kind == TRowKind::Separator ? separatorName : r->title;
}

int TLauncherModel::RowToSelect(const TRowChoice& wanted, const TRowChoice& previous) const {
  const auto rowOf = [this](const std::wstring& key) {
    if (key.empty()) return -1;
    for (int i = 0; i < RowCount(); ++i)
      if (rows_[static_cast<std::size_t>(i)].key == key) return i;
    return -1;
  };
  // An entry at or after index, else the nearest one before it.
  const auto entryNear = [this](int index) {
    for (int i = index; i < RowCount(); ++i)
      if (!IsSeparatorRow(i)) return i;
    for (int i = std::min(index, RowCount()) - 1; i >= 0; --i)
      if (!IsSeparatorRow(i)) return i;
    return -1;
  };
  if (const int row = rowOf(wanted.key); row >= 0) return row;
  if (wanted.index >= 0 && wanted.index < RowCount()) return wanted.index;
  if (const int row = rowOf(previous.key); row >= 0) return row;
  return entryNear(std::max(previous.index, 0));
}

int TLauncherModel::KeyboardStop(int row, int from) const {
  if (!IsSeparatorRow(row)) return row;
  const int step = from > row ? -1 : 1;
  for (const int direction : {step, -step})
    for (int i = row + direction; i >= 0 && i < RowCount(); i += direction)
      if (!IsSeparatorRow(i)) return i;
  return row;
}

int TLauncherModel::RowStartingWith(std::wstring_view typed, int from) const {
  const int count = RowCount();
  if (typed.empty() || count == 0) return -1;
  const int start = from < 0 || from >= count ? count - 1 : from;
  for (int step = 1; step <= count; ++step) {
    const int i = (start + step) % count;
    const TRow& r = rows_[static_cast<std::size_t>(i)];
    if (r.kind == TRowKind::Separator || r.title.size() < typed.size()) continue;
    if (CompareTextIgnoreCase(std::wstring_view(r.title).substr(0, typed.size()), typed) == 0) return i;
  }
  return -1;
}

int TLauncherModel::RowHeight(int index, int dpi) const {
  return ScaleDesign(IsSeparatorRow(index) ? design::SeparatorHeight : design::ItemHeight, dpi);
}

int TLauncherModel::MostEntriesShown(int height, int dpi) {
  const int row = ScaleDesign(design::ItemHeight, dpi);
  if (height <= 0 || row <= 0) return 0;
  return (height + row - 1) / row;
}

int TLauncherModel::ListHeight(int dpi) const {
  int total = 0;
  for (int i = 0; i < RowCount(); ++i) total += RowHeight(i, dpi);
  return total + 1;
}

bool ChangesTheLauncher(TCommandId id) noexcept {
  switch (id) {
    case TCommandId::New:
    case TCommandId::Like:
    case TCommandId::Edit:
    case TCommandId::Delete:
    case TCommandId::Separator:
    case TCommandId::LauncherIcon:
      return true;
    default:
      return false;
  }
}

bool TLauncherModel::Enabled(TCommandId id, int selected) const noexcept {
  const TCommandInfo info = CommandInfo(id);
  const bool listMode = mode_ == TMode::List;
  const std::optional<bool> state =
      CategorySwitch(info.category, listMode ? category::Main : category::Edit, listMode ? category::Edit : category::Main, true);
  // Help is in neither mode's category: always offered.
  if (state.has_value() && !*state) return false;
  // A launcher no change can ever be saved to offers no change: the user
  // would fill in an entry only to be told it cannot be kept.
  if (!cannotSave_.empty() && ChangesTheLauncher(id)) return false;
  if (!info.onItem) return true;
  // The item commands would work on the placeholder, which is no entry.
  if (placeholder_) return false;
  if ((id == TCommandId::Edit || id == TCommandId::Like) && IsSeparatorRow(selected)) return false;
  if (id == TCommandId::Location) {
    // A probe that throws (a path the system cannot even look at) offers
    // nothing to show.
    try {
      return FileLocation(selected).has_value();
    } catch (...) {
      return false;
    }
  }
  return true;
}

TLaunchCommand TLauncherModel::LaunchCommandAt(int index) const {
  const TRow* r = Row(index);
  if (!r || r->kind != TRowKind::Entry || !store_) return {};
  return ReadLaunchCommand(*store_, r->key);
}

TReason TLauncherModel::Unavailable(int index, bool lookAtDisk) const {
  const TRow* r = Row(index);
  if (!r || r->kind != TRowKind::Entry || !store_) return {};
  return UnavailableReason(ReadLaunchCommand(*store_, r->key), lookAtDisk ? &probe_ : nullptr);
}

std::optional<std::wstring> TLauncherModel::FileLocation(int index) const {
  const TRow* r = Row(index);
  if (!r || r->kind != TRowKind::Entry || !store_ || !EntryExists(*store_, r->key)) return std::nullopt;
  return FileLocationOf(ReadLaunchCommand(*store_, r->key), probe_);
}

bool TLauncherModel::StartEntry(const TClick& click, IShellServices& shell) {
  if (click.action != TClick::Action::Launch) return false;
  const TLaunchCommand& c = click.command;
  return shell.Start(click.verb, c.CommandLine, c.Parameters, c.WorkingDir) == TStartResult::Started;
}

TClick TLauncherModel::Click(int index, TModifiers mods) const {
  TClick click;
  const TRow* r = Row(index);
  if (!r || r->kind == TRowKind::Separator) return click;
  if (r->kind == TRowKind::Entry && store_ && EntryExists(*store_, r->key)) {
    click.action = TClick::Action::Launch;
    click.command = ReadLaunchCommand(*store_, r->key);
    if (mods.ctrl && mods.shift && !mods.alt) click.verb = verb::RunAs;
  } else {
    click.action = TClick::Action::NewEntry;
  }
  return click;
}

TOutcome TLauncherModel::Move(int dragIndex, int targetIndex) {
  const TRow* dragged = Row(dragIndex);
  const TRow* target = Row(targetIndex);
  if (!store_ || !dragged || !target || dragIndex == targetIndex || dragged->kind == TRowKind::Placeholder ||
      target->kind == TRowKind::Placeholder)
    return TOutcome::NothingToDo();
  currentKey_ = dragged->key;
  // Entries that are gone by the time of the save change nothing, and are no
  // failure to report.
  return RowsChanged(OutcomeOf(MoveEntry(*store_, dragged->key, target->key, dragIndex < targetIndex)));
}

std::optional<TRemovalSubject> TLauncherModel::RemovalSubject(int index) const {
  const std::optional<std::wstring> key = EntryKeyAt(index);
  if (!key) return std::nullopt;
  TRemovalSubject subject;
  subject.key = *key;
  subject.separator = IsSeparatorRow(index);
  if (!subject.separator) subject.caption = ReadEntryCaption(*store_, *key, L"");
  return subject;
}

TOutcome TLauncherModel::Remove(const std::wstring& key) {
  if (!store_ || key.empty() || !EntryExists(*store_, key)) return TOutcome::NothingToDo();
  return RowsChanged(OutcomeOf(RemoveEntry(*store_, key)));
}

TOutcome TLauncherModel::AddSeparatorAfter(int index) {
  const std::optional<std::wstring> key = EntryKeyAt(index);
  if (!key) return TOutcome::NothingToDo();
  const TCatalogueResult added = AddSeparator(*store_, *key);
  if (!added) return OutcomeOf(added);
  currentKey_ = added.key;
  return RowsChanged(TOutcome::Done());
}

std::optional<TEditorContent> TLauncherModel::BeginEdit(const std::wstring& key, TEditMode mode,
                                                        const TLocalTime& now) {
  if (!store_) return std::nullopt;
  TEditorContent content;
  if (mode != emNew) {
    if (!EntryExists(*store_, key) || IsSeparator(*store_, key)) return std::nullopt;
    content.entry = ReadEntry(*store_, key);
  }
  content.key = mode == emEdit ? key : NewEntryKey(*store_, now);
  currentKey_ = content.key;
  adding_ = mode != emEdit;
  mode_ = TMode::Edit;
  return content;
}

TOutcome TLauncherModel::Save(const TLauncherEntry& entry) {
  if (!store_ || mode_ != TMode::Edit) return TOutcome::NothingToDo();
  // An entry with nothing to launch would be a row that does nothing; the
  // editor stays so that what was typed is not thrown away.
  if (IsBlank(entry.CommandLine)) return TOutcome::Refusal(TReason(msg::LaunchFileMissing));
  // Another writer may have added an entry under the planned key meanwhile:
  // a new entry then goes under the next free key, which becomes the current one.
  const TCatalogueResult written =
      adding_ ? AddEntry(*store_, currentKey_, entry) : WriteEntry(*store_, currentKey_, entry);
  if (!written) return OutcomeOf(written);
  currentKey_ = written.key;
  mode_ = TMode::List;
  return RowsChanged(TOutcome::Done());
}

void TLauncherModel::Cancel() { mode_ = TMode::List; }

namespace {

std::vector<std::uint8_t> StoredLauncherIcon(TXMLConfig* store) {
  if (!store || !store->ValueExists(names::Options, names::Icon)) return {};
  TMemoryStream stream;
  if (store->ReadBinaryStream(names::Options, names::Icon, stream) <= 0) return {};
  return std::move(stream.bytes);
}

}  // namespace

std::vector<std::uint8_t> TLauncherModel::LauncherIcon() const { return StoredLauncherIcon(store_.get()); }

std::vector<std::uint8_t> TLauncherModel::OtherLauncherIcon() const { return StoredLauncherIcon(other_.get()); }

TOutcome TLauncherModel::StoreLauncherIcon(const std::vector<std::uint8_t>& icon) {
  if (!store_) return TOutcome::NothingToDo();
  const TIcoParseResult ico = ParseIco(icon);
  if (!ico || ico.images.size() != 1 || ico.images[0].bitCount != 32 || !ico.images[0].drawable)
    return TOutcome::Refusal(TReason(kNoLauncherIcon));
  TMemoryStream stream;
  stream.bytes = icon;
  try {
    if (const TStoreResult written = store_->WriteBinaryStream(names::Options, names::Icon, stream); !written)
      return TOutcome::Failure(SaveFailure(*store_, written));
  } catch (const EXMLConfigError& e) {
    // A hand-made section where the value belongs.
    return TOutcome::Failure(e.reason());
  }
  return TOutcome::Done();
}

void TLauncherModel::SetJumpList(IJumpList* list, std::wstring appId) {
  jumpList_ = list;
  appId_ = std::move(appId);
}

void TLauncherModel::EnsureJumpList() {
  if (!jumpList_ || !store_) return;
  try {
    if (jumpList_->Built(appId_)) return;
  } catch (...) {
    return;
  }
  RebuildJumpList();
}

std::vector<TJumpTask> TLauncherModel::JumpTasks() const {
  std::vector<TJumpTask> tasks;
  if (!store_) return tasks;
  for (auto& row : ListEntryRows(*store_)) {
    TJumpTask task;
    task.separator = row.separator;
    if (!row.separator) {
      TLaunchCommand command = ReadLaunchCommand(*store_, row.key);
      // Titled as the row is.
      task.title = row.caption ? std::move(*row.caption) : row.key;
      task.file = std::move(command.CommandLine);
      task.parameters = std::move(command.Parameters);
      task.workingDir = std::move(command.WorkingDir);
    }
    tasks.push_back(std::move(task));
  }
  return tasks;
}

TOutcome TLauncherModel::RowsChanged(TOutcome outcome) {
  if (outcome.done()) RebuildJumpList();
  return outcome;
}

void TLauncherModel::RebuildJumpList() {
  if (!jumpList_ || !store_) return;
  // The list is a convenience of the taskbar: whatever happens to it, the
  // launcher goes on, and the user is not troubled with it.
  try {
    (void)jumpList_->Commit(appId_, JumpTasks());
  } catch (...) {
  }
}

}  // namespace dorvane
