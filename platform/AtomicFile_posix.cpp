#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::wstring SystemErrorMessage(unsigned long code) {
  char buf[256] = {};
  // The GNU strerror_r may return a static string instead of filling buf.
  const auto text = ::strerror_r(static_cast<int>(code), buf, sizeof buf);
  return FromUtf8(text ? text : buf);
}

namespace {
TFileResult Failure(const std::wstring& path, int code) {
  return {false, L"Cannot save \"" + path + L"\": " + SystemErrorMessage(static_cast<unsigned long>(code))};
}
}  // namespace

namespace {
// The file a path finally names: a symlinked configuration is saved into its
// target, so the link stays a link. A dangling link names the file it would
// point to. Relative targets are taken from the link's folder.
std::string FinalTarget(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0) return path;
    link.resize(static_cast<std::size_t>(n));
    if (link[0] == '/') {
      path = link;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
  }
  return path;
}

mode_t CurrentUmask() {
  // umask() can only be read by setting it; put it back at once.
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}
}  // namespace

TFileResult WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
  const WriteFault fault = detail::CurrentWriteFault();
  const std::string target = FinalTarget(ToUtf8(path));
  const std::wstring targetW = FromUtf8(target);
  const std::string folder = ToUtf8(FolderOf(targetW));

  // A target without any write permission is treated as read-only, as the
  // Windows read-only attribute is: renaming over it would bypass that.
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Failure(path, EISDIR);
  if (exists && (old.st_mode & 0222) == 0) return Failure(path, EACCES);

  if (fault == WriteFault::Create) return Failure(path, EACCES);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = ToUtf8(detail::NewTemporaryName(targetW));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failure(path, errno);
  if (exists) {
    // The replaced file's owner where we may give it (the superuser may; a
    // user may keep the group if a member), then its mode: chown clears the
    // set-id bits, so the mode comes last.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, 0666 & ~CurrentUmask());
  }

  int error = 0;
  const auto step = [&](bool ok, int simulated) {
    if (!ok && error == 0) error = simulated ? simulated : (errno ? errno : EIO);
    return ok;
  };
  bool ok = step(fault != WriteFault::Write, ENOSPC) && step(WriteAll(fd, bytes), 0);
  ok = ok && step(fault != WriteFault::Flush, EIO) && step(detail::SkipFlush() || ::fsync(fd) == 0, 0);
  ok = step(::close(fd) == 0, 0) && ok;
  ok = ok && step(fault != WriteFault::Replace, EACCES) && step(::rename(temp.c_str(), target.c_str()) == 0, 0);
  if (!ok) {
    ::unlink(temp.c_str());
    return Failure(path, error);
  }
  if (!detail::SkipFlush()) SyncFolder(folder);
  detail::RemoveLeftoverTemporaries(targetW);
  return {true, {}};
}

std::vector<std::wstring> LeftoverTemporaries(const std::wstring& linkOrFile) {
  // Temporaries lie beside the file a link points to.
  const std::wstring path = FromUtf8(FinalTarget(ToUtf8(linkOrFile)));
  const std::wstring folder = FolderOf(path);
  const std::wstring name = FileNameOf(path);
  std::vector<std::pair<std::pair<long long, long long>, std::wstring>> found;
  for (const DirEntry& e : ListDirectory(folder.empty() ? L"." : folder)) {
    if (e.isDirectory || !IsTemporaryNameOf(name, e.name)) continue;
    const std::wstring full = folder + e.name;
    struct stat st {};
    if (::lstat(ToUtf8(full).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({{static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)}, full});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::wstring> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

}  // namespace dorvane
