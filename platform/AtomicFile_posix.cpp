#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

bool WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
  const WriteFault fault = detail::CurrentWriteFault();
  const std::string target = ToUtf8(path);
  const std::string folder = ToUtf8(FolderOf(path));

  // A target without any write permission is treated as read-only, as the
  // Windows read-only attribute is: renaming over it would bypass that.
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (S_ISDIR(old.st_mode) || (old.st_mode & 0222) == 0)) return false;

  std::string temp = target + ".XXXXXX";
  int fd = fault == WriteFault::Create ? -1 : ::mkstemp(temp.data());
  if (fd < 0) return false;
  ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644);

  bool ok = fault != WriteFault::Write && WriteAll(fd, bytes);
  ok = ok && fault != WriteFault::Flush && (detail::SkipFlush() || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  ok = ok && fault != WriteFault::Replace && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!detail::SkipFlush()) SyncFolder(folder);
  return true;
}

}  // namespace dorvane
