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


bool IsRoot() { return ::geteuid() == 0; }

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
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError());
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
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError());
    c.WriteString(L"Launchers.E1", L"Caption", L"deep", L"text");
    EXPECT_FALSE(c.Failed()) << ToUtf8(c.LastError());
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
