#pragma once
// The launcher catalogue: the entries of one launcher (programs, documents,
// folders, separators) as the store holds them under "Launchers". Stateless:
// every function reads or writes the store it is given at the moment it is
// called.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/uXMLConfig.h"
#include "platform/LauncherEntry.h"
#include "platform/Reason.h"

namespace dorvane {

// Names that must never be translated or changed: they are the file format.
namespace names {
inline constexpr const wchar_t* Launchers = L"Launchers";
inline constexpr const wchar_t* Options = L"Options";
inline constexpr const wchar_t* Language = L"language";
inline constexpr const wchar_t* CommandLine = L"CommandLine";
inline constexpr const wchar_t* Caption = L"Caption";
inline constexpr const wchar_t* Parameters = L"Parameters";
inline constexpr const wchar_t* WorkingDir = L"WorkingDir";
inline constexpr const wchar_t* Icon = L"Icon";
inline constexpr const wchar_t* Separator = L"Separator";
inline constexpr const wchar_t* TextType = L"text";
}  // namespace names

std::wstring EntrySection(const TXMLConfig& store, const std::wstring& key);
std::vector<std::wstring> ListEntries(TXMLConfig& store);

// An entry as the list shows it: its key, whether it is a separator, and its
// title when it has one.
struct TEntryRow {
  std::wstring key;
  bool separator = false;
  std::optional<std::wstring> caption;
};
// The entries of ListEntries, in its order, read in one walk of the store.
std::vector<TEntryRow> ListEntryRows(TXMLConfig& store);
bool EntryExists(TXMLConfig& store, const std::wstring& key);
bool IsSeparator(TXMLConfig& store, const std::wstring& key);
// "E" + yyyymmddhhnnss; when that key (or a longer key starting with it) is in
// use already, the next free second, so a new entry never lands in another.
std::wstring NewEntryKey(TXMLConfig& store, const TLocalTime& now);
TLauncherEntry ReadEntry(TXMLConfig& store, const std::wstring& key);
std::wstring ReadEntryCaption(TXMLConfig& store, const std::wstring& key, const std::wstring& defaultCaption);
std::vector<std::uint8_t> ReadEntryIcon(TXMLConfig& store, const std::wstring& key);
TLaunchCommand ReadLaunchCommand(TXMLConfig& store, const std::wstring& key);
// What a writing function came to. Done: one save made it, all of it or
// nothing (see TXMLConfig::Update), on the file as it was then. NothingToDo:
// nothing was written and nothing needed to be (an entry with nothing to
// launch, a move whose entries are gone). Failed: nothing was written, and
// reason says why (the store's own reason: the path and the system's message,
// or why the store cannot write at all).
struct [[nodiscard]] TCatalogueResult {
  enum class Status { Done, NothingToDo, Failed };
  Status status = Status::NothingToDo;
  TReason reason;    // Failed: why, never empty
  std::wstring key;  // Done, for AddEntry and AddSeparator: the key written

  bool done() const noexcept { return status == Status::Done; }
  bool failed() const noexcept { return status == Status::Failed; }
  explicit operator bool() const noexcept { return done(); }
};

// Writes the entry's values under key. An entry another writer removed
// meanwhile is written again, so nothing typed is lost.
[[nodiscard]] TCatalogueResult WriteEntry(TXMLConfig& store, const std::wstring& key, const TLauncherEntry& entry);
// Writes a new entry under plannedKey (from NewEntryKey), or, when another
// writer has taken that key meanwhile, under the next free key: Done with
// the key used.
[[nodiscard]] TCatalogueResult AddEntry(TXMLConfig& store, const std::wstring& plannedKey,
                                        const TLauncherEntry& entry);
// A separator after the entry of key: Done with the separator's key.
[[nodiscard]] TCatalogueResult AddSeparator(TXMLConfig& store, const std::wstring& key);
// NothingToDo when no entry has that key; one another writer removed while
// this save waited is simply gone, which is Done.
[[nodiscard]] TCatalogueResult RemoveEntry(TXMLConfig& store, const std::wstring& key);
// movingDown: the dragged entry is listed above the target. Worked out on the
// list as it is when the save is made: NothingToDo when either entry is gone
// by then, or both are one.
[[nodiscard]] TCatalogueResult MoveEntry(TXMLConfig& store, const std::wstring& dragged, const std::wstring& target,
                                         bool movingDown);

}  // namespace dorvane
