#pragma once
// The launcher window as every front end sees it, without a window: the rows
// of the item list, the mode, which commands are enabled, and what each
// command that changes the launcher did. The Windows window binds to it and
// only carries out its answers; another front end can bind to it the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/uCatalogue.h"
#include "model/Design.h"

namespace dorvane {

class TXMLConfig;

enum class TRowKind { Entry, Separator, Placeholder };

struct TRow {
  std::wstring key;    // the entry key; empty for the placeholder
  TRowKind kind = TRowKind::Entry;
  std::wstring title;  // the entry's title, else its key; the placeholder's text
};

enum class TMode { List, Edit };

// The editor's modes: a new entry, a copy of an entry, an entry itself.
enum TEditMode { emNew = 0, emLike = 1, emEdit = 2 };

// Category texts the mode switch compares; never translated.
namespace category {
inline constexpr const wchar_t* Main = L"Main";
inline constexpr const wchar_t* Edit = L"Edit";
inline constexpr const wchar_t* Help = L"Help";
}  // namespace category

// The state a command of this category gets from a mode switch, or nothing
// when the switch leaves it alone (empty category, or one found in neither text).
std::optional<bool> CategorySwitch(std::wstring_view category, std::wstring_view primary,
                                   std::wstring_view secondary, bool flag);

// A user command: its name, category and tag say when it is offered.
struct TCommand {
  std::wstring name;
  std::wstring category;
  int tag = 0;
  bool enabled = true;
};

// What a command that changes the launcher came to.
struct TOutcome {
  enum class Result { Done, NothingToDo, Failed };
  Result result = Result::NothingToDo;
  std::wstring reason;  // Failed: why, for the user
  bool done() const noexcept { return result == Result::Done; }
  bool failed() const noexcept { return result == Result::Failed; }
};

// What a click on a row asks for.
struct TClick {
  enum class Action { Nothing, Launch, NewEntry };
  Action action = Action::Nothing;
  TLaunchCommand command;  // Launch
};

// A row asked for by its key or, failing that, by its index (-1: none).
struct TRowChoice {
  std::wstring key;
  int index = -1;
};

// The editor's fields as BeginEdit fills them, and the key a save writes to.
struct TEditorContent {
  TLauncherEntry entry;
  std::wstring key;
};

class TLauncherModel {
 public:
  TLauncherModel();

  // The open store; none until the window has opened one. The model reads and
  // writes through it and never owns it.
  void Bind(TXMLConfig* store);
  TXMLConfig* Store() const noexcept { return store_; }

  // ---- rows ----
  // Reads the rows anew: entries in key order, or the placeholder alone.
  void Refresh(const std::wstring& placeholderText);
  const std::vector<TRow>& Rows() const noexcept { return rows_; }
  int RowCount() const noexcept { return static_cast<int>(rows_.size()); }
  const TRow* Row(int index) const noexcept;
  bool IsSeparatorRow(int index) const noexcept;
  bool HasEntries() const noexcept { return !placeholder_; }
  // The entry an item command works on: the row's key when it is an entry row
  // (a separator counts) that still exists; nothing elsewhere.
  std::optional<std::wstring> EntryKeyAt(int index) const;
  // The icon bytes of a row, read when a row first asks and kept until the
  // next Refresh; empty for none.
  const std::vector<std::uint8_t>& IconAt(int index);
  // What a screen reader says for a row: its title, or the separator's name.
  std::wstring AccessibleName(int index, const std::wstring& separatorName) const;
  // The row to select once the rows were read again, so that the keyboard
  // goes on where the user was: the row wanted (the entry just saved or
  // moved), else the row that was selected if its key is still listed, else
  // the entry now nearest its place (after a removal), else the first entry.
  // -1 when no row can take the keyboard.
  int RowToSelect(const TRowChoice& wanted, const TRowChoice& previous) const;
  // Heights at dpi: a row, and the list (all rows and one pixel).
  int RowHeight(int index, int dpi) const;
  int ListHeight(int dpi) const;
  // The most entries, each with its icon, that a list of height pixels at
  // dpi shows from its top, the last one perhaps in part.
  static int MostEntriesShown(int height, int dpi);

  // ---- mode and commands ----
  TMode Mode() const noexcept { return mode_; }
  // The commands with the state their category gives them; Enabled() also
  // keeps the item commands off while the list has no entry.
  const std::vector<TCommand>& Commands() const noexcept { return commands_; }
  const TCommand* Command(std::wstring_view name) const noexcept;
  bool Enabled(std::wstring_view name) const noexcept;
  // Commands of a category found in primary get flag, those found in secondary
  // the opposite; others stay. Item commands stay off while there is no entry.
  void EnableCategories(std::wstring_view primary, std::wstring_view secondary, bool flag);

  // ---- list mode ----
  TClick Click(int index) const;
  TOutcome Move(int dragIndex, int targetIndex);
  TOutcome Remove(int index);
  // A separator under the entry of the row; its key on success.
  TOutcome AddSeparatorAfter(int index, std::wstring* separatorKey = nullptr);

  // ---- the editor ----
  // Fills the editor for a mode and switches to edit mode. For emLike and
  // emEdit, key names the entry; a copy gets a new key from now.
  TEditorContent BeginEdit(const std::wstring& key, TEditMode mode, const TLocalTime& now);
  const std::wstring& CurrentKey() const noexcept { return currentKey_; }
  // Writes the entry under the current key. Done: back to list mode (the
  // caller refreshes the rows). A blank launch field writes nothing and also
  // returns to list mode. Failed: the store's reason; edit mode stays, so
  // nothing typed is lost.
  TOutcome Save(const TLauncherEntry& entry);
  // Leaves edit mode without writing (the window closes then).
  void Cancel();

 private:
  TCommand* FindCommand(std::wstring_view name) noexcept;
  TOutcome FailedSave() const;

  TXMLConfig* store_ = nullptr;
  std::vector<TRow> rows_;
  std::vector<std::optional<std::vector<std::uint8_t>>> icons_;
  bool placeholder_ = false;
  TMode mode_ = TMode::List;
  std::vector<TCommand> commands_;
  std::wstring currentKey_;
  bool adding_ = false;  // the editor makes a new entry (new, new like this)
};

}  // namespace dorvane
