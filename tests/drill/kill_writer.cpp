// The writers and checkers of the drills (scripts/kill-drill.sh,
// scripts/two-writer-drill.sh).
//   kill_writer write FILE  adds whole entries with icons in a loop, each add
//                           one save that also drops the oldest entry, and
//                           prints "saved N" after every save that reported
//                           success;
//   kill_writer check FILE MIN
//                           exits 0 when FILE loads, every entry in it is
//                           complete (all its values of one add), and it
//                           holds entry MIN or a later one; prints the newest;
//   kill_writer race FILE WHO COUNT
//                           adds COUNT entries of writer WHO (a letter) as
//                           fast as it can, the planned keys the same for
//                           every writer, printing "ack N" for each add that
//                           reported success;
//   kill_writer race-check FILE OUT...
//                           exits 0 when every entry acknowledged in the
//                           writers' outputs is in FILE, complete; prints the
//                           counts;
//   kill_writer hold FILE HELD RELEASE
//                           (Windows) opens FILE sharing nothing, signals the
//                           event HELD, and keeps it so until the event
//                           RELEASE is signalled: the other program of the
//                           store's fault tests.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "catalogue/uCatalogue.h"
#include "config/uXMLConfig.h"
#include "platform/Text.h"

using namespace dorvane;

namespace {

// Entries the kill drill's file keeps: each add drops the one this many before.
constexpr int kKept = 40;

std::wstring Key(int i) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"E2026%010d", i);
  return buf;
}

std::vector<std::uint8_t> FakeIcon(int n, std::size_t size) {
  // The bytes only need to be recognisable as the ones of entry n.
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + n * 7) & 0xFF);
  return bytes;
}

// Entry n of writer who, every value telling both.
TLauncherEntry MakeEntry(const std::wstring& who, int n, std::size_t iconSize) {
  const std::wstring tag = who + std::to_wstring(n);
  TLauncherEntry e;
  e.Caption = L"Entry " + tag;
  e.CommandLine = L"C:\\Programs\\tool" + tag + L".exe";
  e.Parameters = L"-n " + tag;
  e.WorkingDir = L"C:\\Work\\" + tag;
  e.Icon = FakeIcon(n, iconSize);
  return e;
}

// The writer and number of an entry by its caption; false for another caption.
bool ParseCaption(const std::wstring& caption, std::wstring& who, int& n) {
  if (caption.rfind(L"Entry ", 0) != 0) return false;
  std::size_t i = 6;
  while (i < caption.size() && !(caption[i] >= L'0' && caption[i] <= L'9')) ++i;
  if (i == caption.size()) return false;
  who = caption.substr(6, i - 6);
  n = std::atoi(ToUtf8(caption.substr(i)).c_str());
  return true;
}

// Every value of the entry under key is the one entry (who, n) was written with.
bool Complete(TXMLConfig& store, const std::wstring& key, const std::wstring& who, int n, std::size_t iconSize) {
  const TLauncherEntry want = MakeEntry(who, n, iconSize);
  const TLauncherEntry got = ReadEntry(store, key);
  return got.Caption == want.Caption && got.CommandLine == want.CommandLine && got.Parameters == want.Parameters &&
         got.WorkingDir == want.WorkingDir && got.Icon == want.Icon;
}

constexpr std::size_t kDrillIcon = 4286;  // a 32-pixel 32-bit icon
constexpr std::size_t kRaceIcon = 198;    // small: the race is about saving, not size

int Write(const std::wstring& file) {
  TXMLConfig store(file, false);
  // Numbers go on from the file's, so every run's entries are newer than the last.
  int last = 0;
  for (const TEntryRow& row : ListEntryRows(store)) {
    std::wstring who;
    int n = 0;
    if (row.caption && ParseCaption(*row.caption, who, n)) last = std::max(last, n);
  }
  for (int n = last + 1;; ++n) {
    const TLauncherEntry e = MakeEntry(L"", n, kDrillIcon);
    // One save adds the whole new entry and drops the oldest one.
    const TStoreResult r = store.Update([&](TXMLConfig& s) {
      if (n > kKept) (void)RemoveEntry(s, Key(n - kKept));
      (void)AddEntry(s, Key(n), e);
    });
    if (r) {
      std::printf("saved %d\n", n);
      std::fflush(stdout);
    }
  }
}

int Check(const std::wstring& file, int minimum) {
  try {
    TXMLConfig store(file, true);
    if (store.Failed()) {
      std::printf("no file\n");
      return 2;
    }
    int newest = 0;
    for (const std::wstring& key : ListEntries(store)) {
      std::wstring who;
      int n = 0;
      if (!ParseCaption(ReadEntryCaption(store, key, L""), who, n) || !Complete(store, key, who, n, kDrillIcon)) {
        std::printf("torn %s\n", ToUtf8(key).c_str());
        return 3;
      }
      newest = std::max(newest, n);
    }
    std::printf("%d\n", newest);
    return newest >= minimum ? 0 : 4;
  } catch (const EXMLConfigError&) {
    std::printf("unloadable\n");
    return 5;
  }
}

int Race(const std::wstring& file, const std::wstring& who, int count) {
  TXMLConfig store(file, false);
  for (int n = 1; n <= count; ++n) {
    // Both writers plan the same keys: each add must take a free one.
    if (AddEntry(store, Key(n), MakeEntry(who, n, kRaceIcon))) {
      std::printf("ack %d\n", n);
    } else {
      std::printf("failed %d: %s\n", n, ToUtf8(store.LastError().English()).c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

int RaceCheck(const std::wstring& file, const std::vector<std::string>& outputs) {
  std::map<std::wstring, std::set<int>> present;
  try {
    TXMLConfig store(file, true);
    for (const std::wstring& key : ListEntries(store)) {
      std::wstring who;
      int n = 0;
      if (!ParseCaption(ReadEntryCaption(store, key, L""), who, n) || !Complete(store, key, who, n, kRaceIcon)) {
        std::printf("torn %s\n", ToUtf8(key).c_str());
        return 3;
      }
      if (!present[who].insert(n).second) {
        std::printf("twice: %s %d\n", ToUtf8(who).c_str(), n);
        return 3;
      }
    }
  } catch (const EXMLConfigError&) {
    std::printf("unloadable\n");
    return 5;
  }
  bool allThere = true;
  for (const std::string& out : outputs) {
    // The writer's letter is the output's file name up to its first dot.
    std::string name = out.substr(out.find_last_of("/\\") + 1);
    const std::wstring who = FromUtf8(name.substr(0, name.find('.')));
    std::ifstream in(out);
    std::string word;
    int n = 0, acked = 0, failed = 0, missing = 0;
    while (in >> word) {
      if (word == "ack" && in >> n) {
        ++acked;
        if (!present[who].count(n)) ++missing;
      } else if (word == "failed") {
        ++failed;
        std::string rest;
        std::getline(in, rest);
      }
    }
    std::printf("writer %s: acknowledged %d, failed %d, missing %d, in the file %zu\n", ToUtf8(who).c_str(), acked,
                failed, missing, present[who].size());
    if (missing > 0 || acked == 0) allThere = false;
  }
  return allThere ? 0 : 4;
}

#ifdef _WIN32
// Holds the file until told to let go: signals heldEvent once it has the
// file, and closes it when releaseEvent is signalled (or the test ends it).
int Hold(const std::wstring& file, const std::wstring& heldEvent, const std::wstring& releaseEvent) {
  HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, heldEvent.c_str());
  HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, releaseEvent.c_str());
  if (!held || !release) return 2;
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  ::SetEvent(held);
  ::WaitForSingleObject(release, INFINITE);
  ::CloseHandle(h);
  ::CloseHandle(held);
  ::CloseHandle(release);
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc >= 5 && std::string(argv[1]) == "hold") return Hold(FromUtf8(argv[2]), FromUtf8(argv[3]), FromUtf8(argv[4]));
#endif
  if (argc >= 3 && std::string(argv[1]) == "write") return Write(FromUtf8(argv[2]));
  if (argc >= 4 && std::string(argv[1]) == "check") return Check(FromUtf8(argv[2]), std::atoi(argv[3]));
  if (argc >= 5 && std::string(argv[1]) == "race") return Race(FromUtf8(argv[2]), FromUtf8(argv[3]), std::atoi(argv[4]));
  if (argc >= 4 && std::string(argv[1]) == "race-check")
    return RaceCheck(FromUtf8(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
  std::fprintf(stderr,
               "usage: kill_writer write FILE | check FILE MIN | race FILE WHO COUNT | race-check FILE OUT...\n");
  return 64;
}
