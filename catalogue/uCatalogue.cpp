#include "catalogue/uCatalogue.h"

#include <algorithm>
#include <ctime>
#include <cwchar>

#include "platform/Collation.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

bool IsAppDataTrim(wchar_t c) { return c <= L' '; }

// The child elements of "Launchers" whose names begin with prefix (ASCII case
// ignored), as the store's lookups compare names.
std::vector<TXMLNode> KeysWithPrefix(TXMLConfig& store, const std::wstring& prefix) {
  std::vector<TXMLNode> out;
  const TXMLNode launchers = store.FindSection(names::Launchers, false);
  if (!launchers) return out;
  for (TXMLNode child = launchers.FirstChild(); child; child = child.NextSibling()) {
    if (!child.IsElement()) continue;
    const std::wstring name = child.Name();
    if (name.size() >= prefix.size() && EqualsAsciiNoCase(std::wstring_view(name).substr(0, prefix.size()), prefix))
      out.push_back(child);
  }
  return out;
}

// Frees key for a new holder: every key that begins with key moves one place
// down inside its own group (key + rest becomes key + last character + rest).
// Their order among themselves and against all other keys stays the same, and
// afterwards no element is named key. Adds the renames to plan.
void MakeRoom(TXMLConfig& store, const std::wstring& key, std::vector<TRename>& plan) {
  if (key.empty()) return;
  const std::vector<TXMLNode> family = KeysWithPrefix(store, key);
  const bool taken =
      std::any_of(family.begin(), family.end(), [&](const TXMLNode& n) { return EqualsAsciiNoCase(n.Name(), key); });
  if (!taken) return;
  for (const TXMLNode& n : family) {
    const std::wstring name = n.Name();
    plan.push_back({n, name.substr(0, key.size()) + key.back() + name.substr(key.size())});
  }
}

}  // namespace

TLocalTime TLocalTime::Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::wstring GetLocalAppDataPath() {
  std::wstring path = ShellLocalAppDataFolder();
  const auto first = std::find_if_not(path.begin(), path.end(), IsAppDataTrim);
  const auto last = std::find_if_not(path.rbegin(), path.rend(), IsAppDataTrim).base();
  path = first < last ? std::wstring(first, last) : std::wstring();
  if (path.empty()) return {};
  if (path.back() != kPathDelimiter) path += kPathDelimiter;
  return path;
}

std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath,
                            const std::wstring& localAppDataPath) {
  if (!args.empty()) return args.front();
  std::wstring name = FileNameOf(exePath);
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return localAppDataPath + name + names::ConfigExtension;
}

std::wstring ConfigFileName(const std::vector<std::wstring>& args, const std::wstring& exePath) {
  if (!args.empty()) return args.front();
  return ConfigFileName(args, exePath, GetLocalAppDataPath());
}

std::wstring EntrySection(const TXMLConfig& store, const std::wstring& key) {
  return std::wstring(names::Launchers) + store.FPathDelimiter + key;
}

namespace {

// The entries' list order: keys compared as the user's locale does, ignoring
// case; of keys that compare equal the first in the file is the one kept
// (the sort is stable). A file the program wrote is nearly always in key
// order already: checking that costs one comparison per entry, sorting a
// thousand of them (each comparison a call into the system) thirteen.
template <class T, class KeyOf>
void OrderByKeyKeepingFirst(std::vector<T>& items, KeyOf keyOf) {
  const auto compare = [&](const T& a, const T& b) { return CompareTextIgnoreCase(keyOf(a), keyOf(b)); };
  const auto notBefore = [&](const T& a, const T& b) { return compare(a, b) >= 0; };
  if (std::adjacent_find(items.begin(), items.end(), notBefore) == items.end()) return;
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
  items.erase(std::unique(items.begin(), items.end(), [&](const T& a, const T& b) { return compare(a, b) == 0; }),
              items.end());
}

}  // namespace

std::vector<std::wstring> ListEntries(TXMLConfig& store) {
  std::vector<std::wstring> keys;
  store.ReadSections(names::Launchers, keys);
  OrderByKeyKeepingFirst(keys, [](const std::wstring& key) -> const std::wstring& { return key; });
  return keys;
}

std::vector<TEntryRow> ListEntryRows(TXMLConfig& store) {
  std::vector<TSectionValues> sections = store.ReadSectionValues(names::Launchers, {names::Separator, names::Caption});
  std::vector<TEntryRow> rows;
  rows.reserve(sections.size());
  for (auto& s : sections) {
    TEntryRow row;
    row.key = std::move(s.name);
    row.separator = s.texts[0] && store.BoolFromText(*s.texts[0]);
    if (s.texts[1]) row.caption = TXMLConfig::StringFromText(*s.texts[1]);
    rows.push_back(std::move(row));
  }
  // The same order and the same choice among equal keys as ListEntries.
  OrderByKeyKeepingFirst(rows, [](const TEntryRow& row) -> const std::wstring& { return row.key; });
  return rows;
}

bool EntryExists(TXMLConfig& store, const std::wstring& key) {
  // A key with the path delimiter in it would name a deeper section, not an entry.
  if (key.empty() || key.find(store.FPathDelimiter) != std::wstring::npos) return false;
  return store.SectionExists(EntrySection(store, key));
}

bool IsSeparator(TXMLConfig& store, const std::wstring& key) {
  return store.ReadBool(EntrySection(store, key), names::Separator, false);
}

std::wstring NewEntryKey(TXMLConfig& store, const TLocalTime& now) {
  std::tm tm{};
  tm.tm_year = now.year - 1900;
  tm.tm_mon = now.month - 1;
  tm.tm_mday = now.day;
  tm.tm_hour = now.hour;
  tm.tm_min = now.minute;
  tm.tm_sec = now.second;
  tm.tm_isdst = -1;
  // Two entries begun in the same second would share a key; the later one
  // takes the next second that no key starts with, so it is still listed last.
  for (int attempt = 0;; ++attempt) {
    std::tm t = tm;
    if (attempt > 0) {
      t.tm_sec += attempt;
      std::mktime(&t);
    }
    wchar_t buf[32];
    std::swprintf(buf, 32, L"E%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    if (KeysWithPrefix(store, buf).empty() || attempt > 100000) return buf;
  }
}

TLauncherEntry ReadEntry(TXMLConfig& store, const std::wstring& key) {
  const std::wstring s = EntrySection(store, key);
  TLauncherEntry e;
  e.Caption = store.ReadString(s, names::Caption, L"");
  e.CommandLine = store.ReadString(s, names::CommandLine, L"");
  e.WorkingDir = store.ReadString(s, names::WorkingDir, L"");
  e.Parameters = store.ReadString(s, names::Parameters, L"");
  e.Icon = ReadEntryIcon(store, key);
  return e;
}

std::wstring ReadEntryCaption(TXMLConfig& store, const std::wstring& key, const std::wstring& defaultCaption) {
  return store.ReadString(EntrySection(store, key), names::Caption, defaultCaption);
}

std::vector<std::uint8_t> ReadEntryIcon(TXMLConfig& store, const std::wstring& key) {
  const std::wstring s = EntrySection(store, key);
  if (!store.ValueExists(s, names::Icon)) return {};
  TMemoryStream stream;
  if (store.ReadBinaryStream(s, names::Icon, stream) <= 0) return {};
  return std::move(stream.bytes);
}

TLaunchCommand ReadLaunchCommand(TXMLConfig& store, const std::wstring& key) {
  const std::wstring s = EntrySection(store, key);
  TLaunchCommand c;
  c.WorkingDir = store.ReadString(s, names::WorkingDir, L"");
  c.Parameters = store.ReadString(s, names::Parameters, L"");
  c.CommandLine = store.ReadString(s, names::CommandLine, L"");
  return c;
}

namespace {

// The entry's values, written into the store's memory: the caller's Update
// saves them together.
void PutEntry(TXMLConfig& store, const std::wstring& key, const TLauncherEntry& entry) {
  const std::wstring s = EntrySection(store, key);
  store.WriteString(s, names::CommandLine, entry.CommandLine, names::TextType);
  store.WriteString(s, names::Caption, IsBlank(entry.Caption) ? entry.CommandLine : entry.Caption, names::TextType);
  store.WriteString(s, names::Parameters, entry.Parameters, names::TextType);
  store.WriteString(s, names::WorkingDir, entry.WorkingDir, names::TextType);
  if (!entry.Icon.empty()) {
    TMemoryStream stream;
    stream.bytes = entry.Icon;
    store.WriteBinaryStream(s, names::Icon, stream);
  }
}

// The key a new entry planned under plannedKey gets in the store as it is
// now: the planned one while nothing holds it (or a key starting with it),
// else the next free one after it, so that an entry another writer added
// meanwhile under the same key stays as it is.
std::wstring FreeKeyFrom(TXMLConfig& store, const std::wstring& plannedKey) {
  if (KeysWithPrefix(store, plannedKey).empty()) return plannedKey;
  TLocalTime t;
  if (plannedKey.size() == 15 && (plannedKey[0] == L'E' || plannedKey[0] == L'e') &&
      std::swscanf(plannedKey.c_str() + 1, L"%4d%2d%2d%2d%2d%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                   &t.second) == 6) {
    return NewEntryKey(store, t);
  }
  // A key of another form: the same key with a counter, listed right after it.
  for (int n = 1;; ++n) {
    const std::wstring key = plannedKey + std::to_wstring(n);
    if (KeysWithPrefix(store, key).empty()) return key;
  }
}

}  // namespace

bool WriteEntry(TXMLConfig& store, const std::wstring& key, const TLauncherEntry& entry) {
  if (IsBlank(entry.CommandLine)) return false;
  // All values in one save; an entry another writer removed meanwhile is
  // written again, so nothing typed is lost.
  return store.Update([&](TXMLConfig& s) { PutEntry(s, key, entry); }).ok;
}

std::optional<std::wstring> AddEntry(TXMLConfig& store, const std::wstring& plannedKey, const TLauncherEntry& entry) {
  if (IsBlank(entry.CommandLine) || store.ReadOnly()) return std::nullopt;
  std::wstring used;
  const TStoreResult r = store.Update([&](TXMLConfig& s) {
    used = FreeKeyFrom(s, plannedKey);
    PutEntry(s, used, entry);
  });
  if (!r) return std::nullopt;
  return used;
}

std::optional<std::wstring> AddSeparator(TXMLConfig& store, const std::wstring& key) {
  // A read-only store would drop the separator in memory only.
  if (store.ReadOnly()) return std::nullopt;
  const std::wstring separatorKey = key + L"8";
  const TStoreResult r = store.Update([&](TXMLConfig& s) {
    // An ordinary entry may hold that key already (one moved up onto a
    // separator); it moves down its own group instead of becoming a separator.
    if (EntryExists(s, separatorKey) && !IsSeparator(s, separatorKey)) {
      std::vector<TRename> plan;
      MakeRoom(s, separatorKey, plan);
      if (!s.RenameNodes(plan)) return;
    }
    s.WriteBool(EntrySection(s, separatorKey), names::Separator, true);
  });
  if (!r) return std::nullopt;
  return separatorKey;
}

bool RemoveEntry(TXMLConfig& store, const std::wstring& key) {
  // A read-only store would remove it from memory only, not from the file.
  if (store.ReadOnly() || !EntryExists(store, key)) return false;
  // An entry another writer removed meanwhile is simply gone.
  return store.Update([&](TXMLConfig& s) {
    if (EntryExists(s, key)) (void)s.EraseSection(EntrySection(s, key));
  }).ok;
}

bool MoveEntry(TXMLConfig& store, const std::wstring& dragged, const std::wstring& target, bool movingDown) {
  bool moved = false;
  // Worked out on the list as it is when the save is made: another writer's
  // entries may have come or gone since the user began to drag.
  const TStoreResult r = store.Update([&](TXMLConfig& s) {
    const TXMLNode draggedNode = s.FindValue(names::Launchers, dragged);
    const TXMLNode targetNode = s.FindValue(names::Launchers, target);
    if (!draggedNode || !targetNode || draggedNode == targetNode) return;
    // Nodes are held, not names: making room may rename the dragged entry too.
    const std::wstring targetName = targetNode.Name();
    const std::wstring below = targetName + L"9";
    std::vector<TRename> plan;
    MakeRoom(s, below, plan);
    if (movingDown) {
      plan.push_back({draggedNode, below});
    } else {
      plan.push_back({targetNode, below});
      plan.push_back({draggedNode, targetName});
    }
    moved = s.RenameNodes(plan);
  });
  return r.ok && moved;
}

}  // namespace dorvane
