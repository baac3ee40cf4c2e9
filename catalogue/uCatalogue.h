#pragma once
// The launcher catalogue: which configuration file a run uses, and the entries
// of one launcher (programs, documents, folders, separators) as the store holds
// them under "Launchers". Stateless: every function reads or writes the store it
// is given at the moment it is called.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/uXMLConfig.h"

namespace dorvane {

struct TLauncherEntry {
  std::wstring Caption;
  std::wstring CommandLine;
  std::wstring Parameters;
  std::wstring WorkingDir;
  std::vector<std::uint8_t> Icon;  // the bytes of an ICO file; empty for none
};

struct TLaunchCommand {
  std::wstring CommandLine;
  std::wstring Parameters;
  std::wstring WorkingDir;
};

// Local date and time, as the clock gives it when the editor opens.
struct TLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  static TLocalTime Now();
};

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
inline constexpr const wchar_t* ConfigExtension = L".dvx";
}  // namespace names

// args: the command-line arguments after the program's own path.
std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath);
std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath,
                            const std::wstring& localAppDataPath);
// The local application-data folder with a trailing delimiter, or "".
std::wstring GetLocalAppDataPath();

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
// The writing functions are false (or empty) when nothing was written, or when
// the save failed: the store's LastError() then says why. Each is one save
// (all of it or nothing), made on the file as it is then (see TXMLConfig::Update).
// An entry another writer removed meanwhile is written again.
[[nodiscard]] bool WriteEntry(TXMLConfig& store, const std::wstring& key, const TLauncherEntry& entry);
// Writes a new entry under plannedKey (from NewEntryKey), or, when another
// writer has taken that key meanwhile, under the next free key: the key used.
[[nodiscard]] std::optional<std::wstring> AddEntry(TXMLConfig& store, const std::wstring& plannedKey,
                                                   const TLauncherEntry& entry);
// The key of the new separator.
[[nodiscard]] std::optional<std::wstring> AddSeparator(TXMLConfig& store, const std::wstring& key);
[[nodiscard]] bool RemoveEntry(TXMLConfig& store, const std::wstring& key);
// movingDown: the dragged entry is listed above the target.
[[nodiscard]] bool MoveEntry(TXMLConfig& store, const std::wstring& dragged, const std::wstring& target,
                             bool movingDown);

}  // namespace dorvane
