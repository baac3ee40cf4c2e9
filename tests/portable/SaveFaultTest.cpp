// What a save does when the world gets in its way: a file size limit that cuts
// it midway, a folder at the path, read-only files and folders, symlinks, deep
// folders and, on Windows, another program holding the file. Each row checks
// what the caller sees, the file's bytes before and after, and that no
// temporary is left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "TestUtil.h"
#include "config/uXMLConfig.h"
#include "platform/AtomicFile.h"

namespace dorvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

namespace fs = std::filesystem;

std::size_t Temporaries(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().wstring().find(L".~tmp-") != std::wstring::npos) ++n;
  return n;
}

// A launcher file with one entry, as the store writes it.
std::string MakeLauncher(const std::wstring& path) {
  TXMLConfig c(path, false);
  c.WriteString(L"Launchers.E1", L"Caption", L"kept", L"text");
  return ReadAll(path);
}

#ifndef _WIN32

// The icon-sized value a save cut midway would be writing.
std::wstring BigValue() { return std::wstring(64 * 1024, L'A'); }

bool IsRoot() { return ::geteuid() == 0; }

struct FaultRow {
  const char* what;
  // Makes the situation; returns the path the store opens.
  std::function<std::wstring(const TempDir&)> arrange;
  std::function<void()> before;  // just before the save
  std::function<void()> after;   // just after it
  bool needsNonRoot = false;
  int posixError = 0;  // expected in the reason; 0: the save must succeed
};

TEST(SaveFaults, NativeTable) {
  const rlimit unlimited = [] {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    return r;
  }();
  const FaultRow rows[] = {
      {"file size limit cuts the save midway",
       [](const TempDir& d) {
         const auto p = d.File(L"a.dvx");
         MakeLauncher(p);
         return p;
       },
       [] {
         ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
         rlimit r = {};
         ::getrlimit(RLIMIT_FSIZE, &r);
         r.rlim_cur = 16 * 1024;
         ::setrlimit(RLIMIT_FSIZE, &r);
       },
       [&unlimited] {
         ::setrlimit(RLIMIT_FSIZE, &unlimited);
         ::signal(SIGXFSZ, SIG_DFL);
       },
       false, EFBIG},
      {"read-only file",
       [](const TempDir& d) {
         const auto p = d.File(L"a.dvx");
         MakeLauncher(p);
         fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return p;
       },
       nullptr, nullptr, false, EACCES},
      {"read-only folder",
       [](const TempDir& d) {
         fs::create_directory(d.path() / "ro");
         const auto p = d.File(L"ro/a.dvx");
         MakeLauncher(p);
         fs::permissions(d.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return p;
       },
       nullptr, nullptr, true, EACCES},
  };
  for (const FaultRow& row : rows) {
    if (row.needsNonRoot && IsRoot()) {
      // The superuser writes into any folder; this row needs an ordinary user.
      std::printf("[ SKIPPED  ] %s: running as root\n", row.what);
      continue;
    }
    TempDir dir;
    const std::wstring path = row.arrange(dir);
    const std::string bytes = ReadAll(path);
    TXMLConfig c(path, false);
    if (row.before) row.before();
    const TStoreResult written = c.WriteString(L"Launchers.E1", L"Icon", BigValue(), L"binary");
    if (row.after) row.after();
    EXPECT_FALSE(written) << row.what;
    const std::wstring why = written.reason.English();
    EXPECT_NE(why.find(path), std::wstring::npos) << row.what << ": " << ToUtf8(why);
    EXPECT_NE(why.find(FromUtf8(std::strerror(row.posixError))), std::wstring::npos) << row.what << ": " << ToUtf8(why);
    EXPECT_EQ(ReadAll(path), bytes) << row.what;
    EXPECT_EQ(c.ReadString(L"Launchers.E1", L"Caption", L""), L"kept") << row.what;
    // Reads, found or not, leave the store's word on the failed save alone.
    EXPECT_FALSE(c.ReadBool(L"Launchers.E1", L"Missing", false)) << row.what;
    EXPECT_TRUE(c.Failed()) << row.what;
    EXPECT_EQ(c.LastError(), written.reason) << row.what;
    EXPECT_EQ(c.CannotSaveReason(), written.reason) << row.what;
    EXPECT_EQ(Temporaries(dir.path()), 0u) << row.what;
  }
}

TEST(SaveFaults, AFolderAtThePathIsNeverReplaced) {
  TempDir dir;
  fs::create_directory(dir.path() / "a.dvx");
  TXMLConfig c(dir.File(L"a.dvx"), false);
  EXPECT_TRUE(c.Failed());
  EXPECT_NE(c.LastError().English().find(FromUtf8(std::strerror(EISDIR))), std::wstring::npos) << ToUtf8(c.LastError().English());
  EXPECT_NE(c.CannotSaveReason().English().find(FromUtf8(std::strerror(EISDIR))), std::wstring::npos)
      << ToUtf8(c.CannotSaveReason().English());
  EXPECT_TRUE(fs::is_directory(dir.path() / "a.dvx"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "a.dvx"));
  EXPECT_EQ(Temporaries(dir.path()), 0u);
}

TEST(SaveFaults, ASymlinkedConfigurationStaysALinkAndItsTargetIsSaved) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  const auto target = dir.File(L"real/Work.dvx");
  const std::string before = MakeLauncher(target);
  // A relative link, as "ln -s real/Work.dvx Work.dvx" makes it.
  fs::create_symlink(fs::path("real") / "Work.dvx", dir.path() / "Work.dvx");
  const auto link = dir.File(L"Work.dvx");
  {
    TXMLConfig c(link, false);
    EXPECT_EQ(c.ReadString(L"Launchers.E1", L"Caption", L""), L"kept");
    c.WriteString(L"Launchers.E1", L"Caption", L"changed", L"text");
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
    c.WriteString(L"Launchers.E1", L"Caption", L"again", L"text");  // the link still reaches the target
    EXPECT_FALSE(c.Failed());
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "Work.dvx");
  EXPECT_NE(ReadAll(target), before);
  EXPECT_NE(ReadAll(target).find("again"), std::string::npos);
  EXPECT_EQ(Temporaries(dir.path()), 0u);
  TXMLConfig fresh(target, false);
  EXPECT_EQ(fresh.ReadString(L"Launchers.E1", L"Caption", L""), L"again");
}

TEST(SaveFaults, ASaveKeepsModeAndOwnerAndANewFileFollowsTheUmask) {
  TempDir dir;
  const auto path = dir.File(L"a.dvx");
  MakeLauncher(path);
  ::chmod(ToUtf8(path).c_str(), 0640);
  const bool root = IsRoot();
  // Only the superuser can give a file away; then the save must give it back.
  if (root) {
    ASSERT_EQ(::chown(ToUtf8(path).c_str(), 4321, 8765), 0);
  }
  {
    TXMLConfig c(path, false);
    c.WriteString(L"Options", L"language", L"de");
    EXPECT_FALSE(c.Failed());
  }
  struct stat st {};
  ASSERT_EQ(::stat(ToUtf8(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
  } else {
    EXPECT_EQ(st.st_uid, ::geteuid());
  }

  for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
    const mode_t old = ::umask(mask);
    const auto fresh = dir.File(L"new" + std::to_wstring(mask) + L".dvx");
    { TXMLConfig c(fresh, false); }
    ::umask(old);
    ASSERT_EQ(::stat(ToUtf8(fresh).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "umask " << mask;
  }
}

#else  // _WIN32

// Another program opens the file sharing nothing (as some editors and
// scanners do); the save retries, then reports. The program says when it has
// the file and lets go when told: in one row while the save is retrying, in
// the other only after the save has given up.
TEST(SaveFaults, AFileHeldOpenByAnotherProgram) {
  struct Row {
    const char* what;
    bool letGoWhileSaving;
  };
  const Row rows[] = {
      {"held for longer than the save waits", false},
      {"let go while the save waits", true},
  };
  int n = 0;
  for (const Row& row : rows) {
    TempDir dir;
    const auto path = dir.File(L"a.dvx");
    const std::string bytes = MakeLauncher(path);
    TXMLConfig c(path, false);

    const std::wstring tag = L"dorvane-hold-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(n++);
    HANDLE heldEvent = ::CreateEventW(nullptr, TRUE, FALSE, (tag + L"-held").c_str());
    HANDLE releaseEvent = ::CreateEventW(nullptr, TRUE, FALSE, (tag + L"-release").c_str());
    ASSERT_TRUE(heldEvent && releaseEvent);
    std::wstring cmd = L"\"" + FromUtf8(DV_HOLDER) + L"\" hold \"" + path + L"\" " + tag + L"-held " + tag + L"-release";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << row.what;
    // Until the other program has the file, or has ended without it.
    const HANDLE either[] = {heldEvent, pi.hProcess};
    ASSERT_EQ(::WaitForMultipleObjects(2, either, FALSE, INFINITE), WAIT_OBJECT_0) << row.what;

    if (row.letGoWhileSaving) {
      // At the save's first retry: tell the program to let go, and wait
      // until it has ended, so that the next try finds the file free.
      SetTargetHeldHookForTesting([&] {
        ::SetEvent(releaseEvent);
        ::WaitForSingleObject(pi.hProcess, INFINITE);
      });
    }
    c.WriteString(L"Launchers.E1", L"Caption", L"changed", L"text");
    SetTargetHeldHookForTesting(nullptr);
    EXPECT_EQ(!c.Failed(), row.letGoWhileSaving) << row.what << ": " << ToUtf8(c.LastError().English());
    ::SetEvent(releaseEvent);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(heldEvent);
    ::CloseHandle(releaseEvent);
    if (row.letGoWhileSaving) {
      EXPECT_NE(ReadAll(path).find("changed"), std::string::npos) << row.what;
    } else {
      EXPECT_EQ(ReadAll(path), bytes) << row.what;
      EXPECT_NE(c.LastError().English().find(path), std::wstring::npos) << ToUtf8(c.LastError().English());
      // The save fails clearly and is taken back: the next one does not
      // write it.
      EXPECT_EQ(c.ReadString(L"Launchers.E1", L"Caption", L""), L"kept");
      c.WriteString(L"Launchers.E1", L"Parameters", L"p", L"text");
      EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
      TXMLConfig again(path, false);
      EXPECT_EQ(again.ReadString(L"Launchers.E1", L"Caption", L""), L"kept");
      EXPECT_EQ(again.ReadString(L"Launchers.E1", L"Parameters", L""), L"p");
    }
    EXPECT_EQ(Temporaries(dir.path()), 0u) << row.what;
  }
}

// The standard library here cannot walk folders this deep; the test removes
// its tree itself, in the long form.
void RemoveTree(const std::wstring& longPath) {
  WIN32_FIND_DATAW fd{};
  HANDLE h = ::FindFirstFileW((longPath + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = longPath + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryW(longPath.c_str());
}

#endif

// No buffer of MAX_PATH characters anywhere in the save: a launcher deep in
// folders saves, recovers and cleans up like any other.
TEST(SaveFaults, DeepFoldersSave) {
  TempDir dir;
  std::wstring deep = dir.path().wstring();
  for (int i = 0; i < 8; ++i) deep += std::wstring(1, kPathDelimiter) + std::wstring(40, wchar_t(L'a' + i));
  fs::path made(deep);
#ifdef _WIN32
  // Creating the folders is the test's part, in the long form.
  std::wstring partial;
  for (const auto& part : made) {
    partial = (partial.empty() ? std::wstring() : partial + (partial.back() == L'\\' ? L"" : L"\\")) + part.wstring();
    if (partial.size() > 3) ::CreateDirectoryW((L"\\\\?\\" + partial).c_str(), nullptr);
  }
#else
  fs::create_directories(made);
#endif
  const std::wstring path = deep + kPathDelimiter + L"Work.dvx";
  ASSERT_GT(path.size(), 300u);
  {
    TXMLConfig c(path, false);
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
    c.WriteString(L"Launchers.E1", L"Caption", L"deep", L"text");
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError().English());
  }
  {
    TXMLConfig again(path, false);
    EXPECT_EQ(again.ReadString(L"Launchers.E1", L"Caption", L""), L"deep");
    EXPECT_TRUE(LeftoverTemporaries(path).empty());
    EXPECT_EQ(ListDirectory(deep).size(), 1u);
  }
#ifdef _WIN32
  RemoveTree(L"\\\\?\\" + (dir.path() / L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").wstring());
#endif
}

}  // namespace
}  // namespace dorvane
