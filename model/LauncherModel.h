#pragma once
// The launcher window as every front end sees it, without a window: the
// launcher file it owns (opened, switched, the language stored in it), the
// rows of the item list, the mode, which commands are enabled, and what each
// command that changes the launcher did. Both front ends, the Windows window
// and the GTK popup, bind to it and only carry out its answers.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CommandsLogic.h"
#include "model/Design.h"
#include "model/Services.h"
#include "model/WindowLogic.h"
#include "platform/JumpList.h"
#include "platform/LauncherEntry.h"
#include "platform/Reason.h"

namespace dorvane {

// The store is the model's own: the views never see it.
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

// Category texts of the commands; never translated.
namespace category {
inline constexpr const wchar_t* Main = L"Main";
inline constexpr const wchar_t* Edit = L"Edit";
inline constexpr const wchar_t* Help = L"Help";
}  // namespace category

// The state a command of this category gets from a mode switch, or nothing
// when the switch leaves it alone (empty category, or one found in neither text).
std::optional<bool> CategorySwitch(std::wstring_view category, std::wstring_view primary,
                                   std::wstring_view secondary, bool flag);

// The user's commands, in the order the window lists its actions.
enum class TCommandId {
  New, Navigate, Cancel, Save, Icon, Dialog, Delete, Like, Edit, Launcher, Help, Separator, Language, Location,
  LauncherIcon
};
inline constexpr TCommandId kCommandIds[] = {
    TCommandId::New,      TCommandId::Navigate, TCommandId::Cancel, TCommandId::Save,     TCommandId::Icon,
    TCommandId::Dialog,   TCommandId::Delete,   TCommandId::Like,   TCommandId::Edit,     TCommandId::Launcher,
    TCommandId::Help,     TCommandId::Separator, TCommandId::Language, TCommandId::Location,
    TCommandId::LauncherIcon};

// When a command is offered: its category says in which mode, and an item
// command works on the selected entry.
struct TCommandInfo {
  const wchar_t* category;
  bool onItem;
};
TCommandInfo CommandInfo(TCommandId id) noexcept;
// The commands that write to the launcher file: offered only where a save
// can reach it. Choosing a language is not one of them: it changes the
// language shown even where it cannot be kept, and says so.
bool ChangesTheLauncher(TCommandId id) noexcept;

// What a command that changes the launcher came to.
struct [[nodiscard]] TOutcome {
  // Refused: the user's input lacks something; nothing was written and
  // nothing changed, and the reason says what is missing.
  enum class Result { Done, NothingToDo, Failed, Refused };
  Result result = Result::NothingToDo;
  TReason reason;  // Failed, Refused: why, for the user
  bool done() const noexcept { return result == Result::Done; }
  bool failed() const noexcept { return result == Result::Failed; }
  bool refused() const noexcept { return result == Result::Refused; }
  static TOutcome Done() { return {Result::Done, {}}; }
  static TOutcome NothingToDo() { return {Result::NothingToDo, {}}; }
  static TOutcome Failure(TReason why) { return {Result::Failed, std::move(why)}; }
  static TOutcome Refusal(TReason why) { return {Result::Refused, std::move(why)}; }
};

// What a click on a row asks for.
struct TClick {
  enum class Action { Nothing, Launch, NewEntry };
  Action action = Action::Nothing;
  TLaunchCommand command;        // Launch
  std::wstring verb = verb::Open;  // Launch: how the shell starts it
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

// What the removal question is about: the entry by its key, and how the
// question names it.
struct TRemovalSubject {
  std::wstring key;
  std::wstring caption;  // the entry's title; empty when it has none
  bool separator = false;
};

class TLauncherModel {
 public:
  TLauncherModel();
  ~TLauncherModel();
  TLauncherModel(const TLauncherModel&) = delete;
  TLauncherModel& operator=(const TLauncherModel&) = delete;

  // ---- the launcher ----
  // Opens the launcher file (a missing one is created; one a killed save left
  // only in a temporary is recovered), switches to the language it stores
  // (or the start-up rule's). firstTexts: the icons the first screen can
  // show, read with the file. Throws the store's load error (an
  // EReasonError, EXMLConfigError) when the file cannot be read in; the
  // model then has no launcher.
  // The caller reads the rows (Refresh) once the language is chosen.
  void Open(const std::wstring& path, std::size_t firstTexts);
  // firstTexts for a first screen of unknown size: as many icons as the
  // store reads together (it takes no more than that).
  static constexpr std::size_t kMostFirstTexts = std::numeric_limits<std::size_t>::max();
  bool IsOpen() const noexcept { return store_ != nullptr; }
  // Why no change to the launcher opened can be saved, as found when it was
  // opened (a folder at its path, a share that is not there, a file whose
  // root is not a launcher's, a new file that could not be made); empty when
  // nothing stands in the way. The window says it as the launcher opens,
  // rather than at the first edit. A missing folder is not in the way: the
  // first save makes it.
  const TReason& CannotSaveReason() const noexcept { return cannotSave_; }
  // The open launcher's file; empty when none is open.
  std::wstring FileName() const;
  // A launcher file's extension, which a name typed without one gets.
  static constexpr const wchar_t* kLauncherExtension = L".dvx";
  // Where the prompt for a new launcher's file opens: the user's local
  // application data, where the first launcher lives too.
  static std::wstring NewLauncherFolder();

  // Another launcher file is made ready for the window to switch to: a
  // missing file is created as an empty launcher (in a missing folder too,
  // which is made), an existing one must be a
  // launcher that loads. Nothing changes for the launcher shown until
  // SwitchToOther; Failed: the reason, and the chosen file untouched.
  TOutcome PrepareOther(const std::wstring& path);
  // The prepared launcher becomes the one shown, its rows read; false when
  // none was prepared.
  bool SwitchToOther(const std::wstring& placeholderText);
  // The prepared launcher is let go; the one shown stays.
  void DropOther();
  // The prepared launcher's own icon as stored (see LauncherIcon); empty
  // when it has none or none is prepared.
  std::vector<std::uint8_t> OtherLauncherIcon() const;

  // Stores the language chosen; Failed, with the store's reason, when the
  // file cannot take it. The caller switches the language shown.
  TOutcome StoreLanguage(const std::wstring& code);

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
  // Where the keyboard rests when a key took it from row from to row: a
  // separator is passed over in the direction of the move (or, at the end of
  // the list, back the other way). row itself when it is no separator or no
  // other row is.
  int KeyboardStop(int row, int from) const;
  // The row a typed text takes the keyboard to, as a list box's search does:
  // the next row after from, round past the end, that is no separator and
  // whose title starts with typed, case ignored. -1 when no row does.
  int RowStartingWith(std::wstring_view typed, int from) const;
  // Heights at dpi: a row, and the list (all rows and one pixel).
  int RowHeight(int index, int dpi) const;
  int ListHeight(int dpi) const;
  // The most entries, each with its icon, that a list of height pixels at
  // dpi shows from its top, the last one perhaps in part.
  static int MostEntriesShown(int height, int dpi);

  // ---- mode and commands ----
  TMode Mode() const noexcept { return mode_; }
  // A command's state, derived: Main commands in list mode, Edit commands in
  // edit mode, Help always; an item command only on a row that is an
  // entry (a separator takes Remove and Add Separator, not Edit or New like
  // this) and never while the list has no entry; the commands that change
  // the launcher never where it cannot be saved (CannotSaveReason).
  // selected: the selected row,
  // -1 for none (the commands then stay offered while there are entries, and
  // do nothing when run). Open file location also asks for a file or folder
  // that is there (FileLocation), so it looks at the disk: a front end asks
  // for it when its menu opens, not on every move of the selection.
  bool Enabled(TCommandId id, int selected = -1) const noexcept;

  // How the model looks at the files entries name; the system's own unless
  // a test sets another.
  void SetLocationProbe(TLocationProbe probe) { probe_ = std::move(probe); }
  // The file or folder the entry of a row names, to be shown in its folder:
  // nothing for a separator, the placeholder, and an entry whose file is not
  // there (see FileLocationOf).
  std::optional<std::wstring> FileLocation(int index) const;
  // Why the entry of a row cannot be opened here, as far as is known
  // without starting it (see UnavailableReason); empty when nothing is known
  // against it, and for what is no entry. lookAtDisk: a missing file too,
  // which a front end asks only once the list is painted.
  TReason Unavailable(int index, bool lookAtDisk) const;
  // The launch command of a row's entry; empty for what is no entry.
  TLaunchCommand LaunchCommandAt(int index) const;

  // ---- list mode ----
  // A click, or Enter, on a row with the modifier keys held: exactly Ctrl
  // and Shift runs the entry as administrator.
  TClick Click(int index, TModifiers mods = {}) const;
  // Starts the entry a click asks for through the shell: true when it
  // started, and the popup is done with. A start the system refused (and
  // explained) or the user declined at the elevation prompt leaves the popup
  // open, with nothing more to say.
  [[nodiscard]] static bool StartEntry(const TClick& click, IShellServices& shell);
  TOutcome Move(int dragIndex, int targetIndex);
  // The removal question's subject: the entry of the row, by its key.
  std::optional<TRemovalSubject> RemovalSubject(int index) const;
  // Removes the entry the user confirmed, by its key: what the row shows
  // after the question does not matter.
  TOutcome Remove(const std::wstring& key);
  // A separator under the entry of the row; the current key becomes the
  // separator's.
  TOutcome AddSeparatorAfter(int index);

  // ---- the editor ----
  // Fills the editor for a mode and switches to edit mode. For emLike and
  // emEdit, key names the entry; a copy gets a new key from now. Nothing (and
  // list mode stays) when that key is no entry: a separator has no values
  // to edit or copy, and a save would write them into a row that stays one.
  std::optional<TEditorContent> BeginEdit(const std::wstring& key, TEditMode mode, const TLocalTime& now);
  // The key the editor writes to; a separator just added and an entry just
  // dragged hold their key here too.
  const std::wstring& CurrentKey() const noexcept { return currentKey_; }
  // Writes the entry under the current key. Done: back to list mode (the
  // caller refreshes the rows). Refused, with a blank launch field: nothing
  // is written and edit mode stays, so the user can fill it in. Failed: the
  // store's reason; edit mode stays, so nothing typed is lost.
  TOutcome Save(const TLauncherEntry& entry);
  // Leaves edit mode without writing (the window closes then).
  void Cancel();

  // ---- the launcher's own icon ----
  // The launcher's icon as stored (Options, Icon): the bytes of a one-image
  // ICO file; empty when it has none.
  std::vector<std::uint8_t> LauncherIcon() const;
  // Stores icon as the launcher's, in one save. Refused, with nothing
  // written, when the bytes are no one-image 32-bit icon; Failed: the
  // store's reason, and the file as it was.
  TOutcome StoreLauncherIcon(const std::vector<std::uint8_t>& icon);

  // ---- the jump list ----
  // The rows become tasks of appId's jump list (the launcher's taskbar
  // identity), rebuilt after every change of the rows: an entry saved, moved
  // or removed, a separator added. Never at a plain start. None: no list.
  void SetJumpList(IJumpList* list, std::wstring appId);
  // Once the first screen is shown: builds the list only when the launcher
  // has none yet, as after the first start of a new launcher.
  void EnsureJumpList();
  // The tasks the launcher's entries make, in their order, read from the store.
  std::vector<TJumpTask> JumpTasks() const;

 private:
  // Tests look into the store through it (model/LauncherModelStore.h).
  friend struct TLauncherModelStore;

  // The outcome of a change of the rows, the jump list rebuilt when it was made.
  TOutcome RowsChanged(TOutcome outcome);
  void RebuildJumpList();

  std::unique_ptr<TXMLConfig> store_;
  std::unique_ptr<TXMLConfig> other_;
  std::vector<TRow> rows_;
  std::vector<std::optional<std::vector<std::uint8_t>>> icons_;
  bool placeholder_ = false;
  TMode mode_ = TMode::List;
  std::wstring currentKey_;
  TReason cannotSave_;
  bool adding_ = false;  // the editor makes a new entry (new, new like this)
  TLocationProbe probe_ = SystemLocationProbe();
  IJumpList* jumpList_ = nullptr;
  std::wstring appId_;
};

}  // namespace dorvane
