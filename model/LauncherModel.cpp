#include "model/LauncherModel.h"

#include <algorithm>
#include <cstdint>

#include "config/uXMLConfig.h"

namespace dorvane {

int ScaleDesign(int value, int dpi) {
  const std::int64_t product = static_cast<std::int64_t>(value) * dpi;
  const std::int64_t half = design::Dpi / 2;
  const std::int64_t q = (product >= 0 ? product + half : product - half) / design::Dpi;
  return static_cast<int>(q);
}

std::optional<bool> CategorySwitch(std::wstring_view category, std::wstring_view primary,
                                   std::wstring_view secondary, bool flag) {
  if (category.empty()) return std::nullopt;
  if (primary.find(category) != std::wstring_view::npos) return flag;
  if (secondary.find(category) != std::wstring_view::npos) return !flag;
  return std::nullopt;
}

namespace {

// The window's commands: name, category, tag. Tag 1 marks the commands that
// work on the selected entry.
struct CommandSpec {
  const wchar_t* name;
  const wchar_t* category;
  int tag;
};
constexpr CommandSpec kCommands[] = {
    {L"actNew", category::Main, 0},     {L"actNavigate", category::Edit, 0}, {L"actCancel", category::Edit, 0},
    {L"actSave", category::Edit, 0},    {L"actIcon", category::Edit, 0},     {L"actDialog", category::Edit, 0},
    {L"actDelete", category::Main, 1},  {L"actLike", category::Main, 1},     {L"actEdit", category::Main, 1},
    {L"actLauncher", category::Main, 0}, {L"actHelp", category::Help, 0},    {L"actSeparator", category::Main, 1},
    {L"actLanguage", category::Main, 0},
};

const std::vector<std::uint8_t> kNoIcon;

}  // namespace

TLauncherModel::TLauncherModel() {
  for (const auto& c : kCommands) commands_.push_back({c.name, c.category, c.tag, true});
}

void TLauncherModel::Bind(TXMLConfig* store) {
  store_ = store;
  rows_.clear();
  icons_.clear();
  placeholder_ = false;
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

TCommand* TLauncherModel::FindCommand(std::wstring_view name) noexcept {
  for (auto& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

const TCommand* TLauncherModel::Command(std::wstring_view name) const noexcept {
  for (const auto& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

bool TLauncherModel::Enabled(std::wstring_view name) const noexcept {
  const TCommand* c = Command(name);
  // The item commands would work on the placeholder, which is no entry.
  return c && c->enabled && !(c->tag == 1 && placeholder_);
}

void TLauncherModel::EnableCategories(std::wstring_view primary, std::wstring_view secondary, bool flag) {
  for (auto& c : commands_)
    if (const auto state = CategorySwitch(c.category, primary, secondary, flag)) c.enabled = *state;
}

TClick TLauncherModel::Click(int index) const {
  TClick click;
  const TRow* r = Row(index);
  if (!r || r->kind == TRowKind::Separator) return click;
  if (r->kind == TRowKind::Entry && store_ && EntryExists(*store_, r->key)) {
    click.action = TClick::Action::Launch;
    click.command = ReadLaunchCommand(*store_, r->key);
  } else {
    click.action = TClick::Action::NewEntry;
  }
  return click;
}

TOutcome TLauncherModel::FailedSave() const {
  TOutcome o;
  o.result = TOutcome::Result::Failed;
  // The store's own reason names the file and what the system said.
  if (store_) o.reason = store_->LastError().empty() ? store_->FFileName : store_->LastError().English();
  return o;
}

TOutcome TLauncherModel::Move(int dragIndex, int targetIndex) {
  const TRow* dragged = Row(dragIndex);
  const TRow* target = Row(targetIndex);
  if (!store_ || !dragged || !target || dragIndex == targetIndex || dragged->kind == TRowKind::Placeholder ||
      target->kind == TRowKind::Placeholder)
    return {};
  const std::wstring draggedKey = dragged->key, targetKey = target->key;
  const bool moved = MoveEntry(*store_, draggedKey, targetKey, dragIndex < targetIndex);
  if (moved && !store_->Failed()) return {TOutcome::Result::Done, {}};
  // Entries that are gone change nothing and are no failure to report.
  if (!moved && (!EntryExists(*store_, draggedKey) || !EntryExists(*store_, targetKey))) return {};
  return FailedSave();
}

TOutcome TLauncherModel::Remove(int index) {
  const std::optional<std::wstring> key = EntryKeyAt(index);
  if (!key) return {};
  if (!RemoveEntry(*store_, *key) || store_->Failed()) return FailedSave();
  return {TOutcome::Result::Done, {}};
}

TOutcome TLauncherModel::AddSeparatorAfter(int index, std::wstring* separatorKey) {
  const std::optional<std::wstring> key = EntryKeyAt(index);
  if (!key) return {};
  const std::optional<std::wstring> added = AddSeparator(*store_, *key);
  if (!added || store_->Failed()) return FailedSave();
  if (separatorKey) *separatorKey = *added;
  return {TOutcome::Result::Done, {}};
}

TEditorContent TLauncherModel::BeginEdit(const std::wstring& key, TEditMode mode, const TLocalTime& now) {
  TEditorContent content;
  if (!store_) return content;
  if (mode != emNew) content.entry = ReadEntry(*store_, key);
  content.key = mode == emEdit ? key : NewEntryKey(*store_, now);
  currentKey_ = content.key;
  adding_ = mode != emEdit;
  mode_ = TMode::Edit;
  EnableCategories(category::Main, category::Edit, false);
  return content;
}

TOutcome TLauncherModel::Save(const TLauncherEntry& entry) {
  if (!store_ || mode_ != TMode::Edit) return {};
  if (!IsBlank(entry.CommandLine)) {
    if (adding_) {
      // Another writer may have added an entry under the planned key meanwhile.
      const std::optional<std::wstring> used = AddEntry(*store_, currentKey_, entry);
      if (!used) return FailedSave();
      currentKey_ = *used;
    } else if (!WriteEntry(*store_, currentKey_, entry)) {
      return FailedSave();
    }
  }
  // A blank launch field writes nothing; the editor closes all the same.
  mode_ = TMode::List;
  EnableCategories(category::Main, category::Edit, true);
  return {TOutcome::Result::Done, {}};
}

void TLauncherModel::Cancel() {
  mode_ = TMode::List;
  EnableCategories(category::Main, category::Edit, true);
}

}  // namespace dorvane
