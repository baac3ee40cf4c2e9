/*
 * Does file work through POSIX calls, turning wide paths into UTF-8 on the way in and names back
 * into wide text on the way out. The free functions keep no state between calls and show failure
 * as false, an empty optional or an empty result. TFileReader does keep state: its constructor
 * opens the file and records its identity, and its reads refuse to work unless open_ was set. File
 * times and the clock share one unit, nanoseconds since the epoch, so they can be compared.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace dorvane {

// Whatever is not a folder counts, a device or pipe included. stat follows links, so a dangling
// link counts as missing.
bool FileExists(const std::wstring& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::wstring& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(ToUtf8(path).c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  struct stat st {};
  // Opening a folder for reading can succeed here, so the open stream itself is checked.
  if (::fstat(::fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  std::string bytes;
  // The size is only a hint for the allocation. The loop reads to the end of the file, so one that
  // grows, or reports size 0 as those in /proc do, is still read whole.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

std::uint64_t FileClockNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // 2 seconds and 5 nanoseconds give 2000000005, the same scale as writeTime and changeTime below.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

std::optional<FileIdentity> FileStampOf(const std::wstring& path) {
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  FileIdentity id;
  id.id = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.writeTime =
      static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  id.changeTime =
      static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
  return id;
}

// An inode number is unique only within its device, so the key pairs the two. Folders get a key
// too, and two hard links to one file get the same one.
std::optional<TFileKey> FileKeyOf(const std::wstring& path) {
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) != 0) return std::nullopt;
  return TFileKey{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

TFileReader::TFileReader(const std::wstring& path) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Stored before the checks below, so that the destructor closes the descriptor even when the
  // constructor gives up and open_ stays unset.
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return;
  identity_.id = static_cast<std::uint64_t>(st.st_ino);
  identity_.size = static_cast<std::uint64_t>(st.st_size);
  identity_.writeTime = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                        static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  identity_.changeTime = static_cast<std::uint64_t>(st.st_ctim.tv_sec) * 1000000000u +
                         static_cast<std::uint64_t>(st.st_ctim.tv_nsec);
  open_ = true;
}

TFileReader::~TFileReader() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
}

// May return fewer bytes than asked; 0 means the end of the file. A read interrupted by a signal
// before it got any data is tried again.
std::optional<std::size_t> TFileReader::Read(char* out, std::size_t size) {
  if (!open_) return std::nullopt;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), out, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

// All or nothing: true only when size bytes were read, so reaching the end of the file early is a
// failure, and out may then be partly written. pread leaves the position that Read advances where
// it was.
bool TFileReader::ReadAt(std::uint64_t offset, char* out, std::size_t size) {
  if (!open_) return false;
  while (size > 0) {
    const ssize_t got = ::pread(static_cast<int>(handle_), out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::vector<DirEntry> ListDirectory(const std::wstring& folder) {
  std::vector<DirEntry> out;
  const std::string base = ToUtf8(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(base.c_str()), &::closedir);
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // stat follows links, so a link to a folder is listed as a folder. An entry whose stat fails
    // is still listed, as a non-folder.
    const bool isDir = ::stat((base + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back({FromUtf8(name), isDir});
  }
  return out;
}

bool DeleteFileAt(const std::wstring& path) { return ::unlink(ToUtf8(path).c_str()) == 0; }

bool MakeFolder(const std::wstring& path) { return ::mkdir(ToUtf8(path).c_str(), 0777) == 0 || errno == EEXIST; }

bool MoveFileTo(const std::wstring& from, const std::wstring& to) {
  const std::string dst = ToUtf8(to);
  struct stat st {};
  // rename would replace an existing target, so a taken name is refused first. lstat also sees a
  // dangling link, which stat would report as missing.
  if (::lstat(dst.c_str(), &st) == 0) return false;
  return ::rename(ToUtf8(from).c_str(), dst.c_str()) == 0;
}

std::wstring ExtendedPath(const std::wstring& path) { return path; }

std::wstring ExecutablePath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminator, so the length has to come from its result.
  return FromUtf8(std::string_view(buf, static_cast<std::size_t>(n)));
}

std::optional<std::wstring> GetEnvironment(const std::wstring& name) {
  const char* v = std::getenv(ToUtf8(name).c_str());
  if (!v) return std::nullopt;
  return FromUtf8(v);
}

}  // namespace dorvane
