// The writer and checker of the kill drill (scripts/kill-drill.sh).
//   kill_writer write FILE  saves entries with icons in a loop, printing
//                           "saved N" after every save that reported success;
//   kill_writer check FILE MIN
//                           exits 0 when FILE loads and holds a complete save
//                           numbered MIN or later, and prints that number.
//   kill_writer hold FILE MS (Windows) opens FILE sharing nothing, prints
//                           "held", and keeps it so for MS milliseconds: the
//                           other program of the store's fault tests.
// A save is complete when every entry it wrote carries the save's number.
#include <cstdio>
#include <cstdlib>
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

constexpr int kEntries = 40;

std::wstring Key(int i) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"E2026010100%04d", i);
  return buf;
}

std::vector<std::uint8_t> FakeIcon(int round) {
  // The size of a 32-pixel 32-bit icon; the bytes only need to be recognisable.
  std::vector<std::uint8_t> bytes(4286);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + round) & 0xFF);
  return bytes;
}

int Write(const std::wstring& file) {
  TXMLConfig store(file, false);
  // Rounds go on from the file's, so every run's saves are newer than the last.
  const int first = std::atoi(ToUtf8(store.ReadString(L"Drill", L"round", L"0")).c_str()) + 1;
  for (int round = first;; ++round) {
    // One save holds one round: every entry of it, and the round's number.
    for (int i = 0; i < kEntries; ++i) {
      TLauncherEntry e;
      e.Caption = L"Entry " + std::to_wstring(i) + L" round " + std::to_wstring(round);
      e.CommandLine = L"C:\\Programs\\tool" + std::to_wstring(i) + L".exe";
      e.Icon = FakeIcon(round);
      if (i + 1 < kEntries) {
        // Only the last write of a round counts: the others build it up.
        (void)WriteEntry(store, Key(i), e);
      } else if (WriteEntry(store, Key(i), e)) {
        store.WriteString(L"Drill", L"round", std::to_wstring(round), L"text");
        if (!store.Failed()) {
          std::printf("saved %d\n", round);
          std::fflush(stdout);
        }
      }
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
    const int round = std::atoi(ToUtf8(store.ReadString(L"Drill", L"round", L"0")).c_str());
    // Every entry written before the round's number was saved carries it.
    for (int i = 0; i < kEntries; ++i) {
      const std::wstring caption = ReadEntryCaption(store, Key(i), L"");
      const std::wstring suffix = L" round " + std::to_wstring(round);
      const bool has = caption.size() >= suffix.size() && caption.compare(caption.size() - suffix.size(), suffix.size(), suffix) == 0;
      if (round > 0 && !has && caption.find(L" round " + std::to_wstring(round + 1)) == std::wstring::npos) {
        std::printf("torn %d\n", round);
        return 3;
      }
    }
    std::printf("%d\n", round);
    return round >= minimum ? 0 : 4;
  } catch (const EXMLConfigError&) {
    std::printf("unloadable\n");
    return 5;
  }
}

#ifdef _WIN32
int Hold(const std::wstring& file, int ms) {
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(ms));
  ::CloseHandle(h);
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc >= 4 && std::string(argv[1]) == "hold") return Hold(FromUtf8(argv[2]), std::atoi(argv[3]));
#endif
  if (argc >= 3 && std::string(argv[1]) == "write") return Write(FromUtf8(argv[2]));
  if (argc >= 4 && std::string(argv[1]) == "check") return Check(FromUtf8(argv[2]), std::atoi(argv[3]));
  std::fprintf(stderr, "usage: kill_writer write FILE | check FILE MIN\n");
  return 64;
}
