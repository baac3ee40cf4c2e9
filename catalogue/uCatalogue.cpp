#include "catalogue/uCatalogue.h"

#include <algorithm>
#include <ctime>
#include <cwchar>

#include "platform/Collation.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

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

namespace {

TCatalogueResult Done(std::wstring key = {}) { return {TCatalogueResult::Status::Done, {}, std::move(key)}; }
TCatalogueResult NothingToDo() { return {TCatalogueResult::Status::NothingToDo, {}, {}}; }

// A save that did not go through, with the store's reason; a store that
// gave none is named by its file, so the user is never told nothing.
TCatalogueResult Failed(const TXMLConfig& store, const TStoreResult& saved) {
  return {TCatalogueResult::Status::Failed, saved.reason.empty() ? TReason::Verbatim(store.FFileName) : saved.reason,
          {}};
}

}  // namespace

TCatalogueResult WriteEntry(TXMLConfig& store, const std::wstring& key, const TLauncherEntry& entry) {
  if (IsBlank(entry.CommandLine)) return NothingToDo();
  // All values in one save; an entry another writer removed meanwhile is
  // written again, so nothing typed is lost.
  const TStoreResult r = store.Update([&](TXMLConfig& s) { PutEntry(s, key, entry); });
  return r ? Done(key) : Failed(store, r);
}

TCatalogueResult AddEntry(TXMLConfig& store, const std::wstring& plannedKey, const TLauncherEntry& entry) {
  if (IsBlank(entry.CommandLine)) return NothingToDo();
  std::wstring used;
  const TStoreResult r = store.Update([&](TXMLConfig& s) {
    used = FreeKeyFrom(s, plannedKey);
    PutEntry(s, used, entry);
  });
  return r ? Done(std::move(used)) : Failed(store, r);
}

TCatalogueResult AddSeparator(TXMLConfig& store, const std::wstring& key) {
  const std::wstring separatorKey = key + L"8";
  // A read-only store refuses the change before it is made, with its reason.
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
  return r ? Done(separatorKey) : Failed(store, r);
}

TCatalogueResult RemoveEntry(TXMLConfig& store, const std::wstring& key) {
  if (!EntryExists(store, key)) return NothingToDo();
  // An entry another writer removed meanwhile is simply gone.
  const TStoreResult r = store.Update([&](TXMLConfig& s) {
    if (EntryExists(s, key)) (void)s.EraseSection(EntrySection(s, key));
  });
  return r ? Done(key) : Failed(store, r);
}

TCatalogueResult MoveEntry(TXMLConfig& store, const std::wstring& dragged, const std::wstring& target,
                           bool movingDown) {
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
    // A refused rename refuses the whole change, which the result then says.
    moved = s.RenameNodes(plan);
  });
  if (!r) return Failed(store, r);
  return moved ? Done() : NothingToDo();
}

}  // namespace dorvane
