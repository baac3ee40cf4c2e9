#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

TReason SystemErrorReason(unsigned long code) {
  const std::wstring text = SystemErrorMessage(code);
  if (text.empty() || text.rfind(L"Unknown error", 0) == 0)
    return TReason(N_(L"Error %s"), {TReason::Verbatim(std::to_wstring(code))});
  return TReason::Verbatim(text);
}

namespace {
TFileResult Failure(const std::wstring& path, int code) {
  TFileResult r;
  r.reason = TReason(N_(L"Cannot save \"%s\": %s"),
                     {TReason::Verbatim(path), SystemErrorReason(static_cast<unsigned long>(code))});
  return r;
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
  return WriteFileAtomicallyFrom(path, [bytes](const TByteSink& write) { return write(bytes); });
}

TFileResult WriteFileAtomicallyFrom(const std::wstring& path, const std::function<bool(const TByteSink&)>& produce) {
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
  bool ok = step(fault != WriteFault::Write, ENOSPC);
  if (ok) {
    try {
      ok = produce([&](std::string_view piece) { return step(WriteAll(fd, piece), 0); });
    } catch (...) {
      ::close(fd);
      ::unlink(temp.c_str());
      throw;
    }
    // Made bytes that could not be made: the write fails as an input error would.
    if (!ok) step(false, EIO);
  }
  ok = ok && step(fault != WriteFault::Flush, EIO) && step(detail::SkipFlush() || ::fsync(fd) == 0, 0);
  ok = step(::close(fd) == 0, 0) && ok;
  ok = ok && step(fault != WriteFault::Replace, EACCES) && step(::rename(temp.c_str(), target.c_str()) == 0, 0);
  if (!ok) {
    ::unlink(temp.c_str());
    return Failure(path, error);
  }
  if (!detail::SkipFlush()) SyncFolder(folder);
  return {true, {}};
}

namespace {

// Takes the lock on fd, waiting at most timeoutMs; false with errno set
// (EWOULDBLOCK when another holder kept it that long). The wait blocks in
// the system, which wakes a waiter as soon as the holder lets go: a writer
// that polled would mostly miss the moment between two saves of a busy one.
bool WaitForLock(int fd, unsigned timeoutMs) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return false;
  // No time to wait: a waiting thread would only be abandoned at once, and
  // would hold the lock for a moment after this call has said no.
  if (timeoutMs == 0) return false;
  struct Wait {
    std::mutex m;
    std::condition_variable done;
    bool locked = false;
    bool finished = false;
    bool abandoned = false;
    int error = 0;
  };
  auto wait = std::make_shared<Wait>();
  // A descriptor of its own for the waiting thread, so that one it takes too
  // late is let go of by closing it without touching ours.
  const int own = ::dup(fd);
  if (own < 0) return false;
  try {
    std::thread([wait, own] {
      int r;
      do {
        r = ::flock(own, LOCK_EX);
      } while (r != 0 && errno == EINTR);
      const int error = r == 0 ? 0 : errno;
      std::lock_guard<std::mutex> g(wait->m);
      wait->finished = true;
      wait->locked = r == 0;
      wait->error = error;
      // Too late: whoever asked has gone; let go at once.
      if (wait->abandoned) ::close(own);
      wait->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    ::close(own);
    errno = EAGAIN;
    return false;
  }
  std::unique_lock<std::mutex> g(wait->m);
  if (!wait->done.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return wait->finished; })) {
    wait->abandoned = true;
    errno = EWOULDBLOCK;
    return false;
  }
  // The lock belongs to the open file both descriptors share.
  ::close(own);
  if (!wait->locked) {
    errno = wait->error;
    return false;
  }
  return true;
}

}  // namespace

void TSaveLock::Release() noexcept {
  if (handle_ == kNone) return;
  // Removed while still held: a writer waiting on this file finds it gone
  // once it has the lock, and opens the next one.
  ::unlink(ToUtf8(lockFile_).c_str());
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

TSaveLock LockForSaving(const std::wstring& path, unsigned timeoutMs, TReason* why) {
  TSaveLock lock;
  const std::string target = FinalTarget(ToUtf8(path));
  const std::string lockName = ToUtf8(SaveLockNameOf(FromUtf8(target)));
  const auto cannot = [&](TReason reason) {
    if (why) *why = std::move(reason);
    return TSaveLock();
  };
  struct timespec start {};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const auto waitedMs = [&] {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
  };
  for (;;) {
    // flock, not fcntl: its lock belongs to the open file, so two stores of
    // one process on one file exclude each other as two processes do.
    const int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return cannot(TReason(N_(L"Cannot save \"%s\": %s"), {TReason::Verbatim(path), SystemErrorReason(errno)}));
    if (!WaitForLock(fd, timeoutMs - static_cast<unsigned>(std::min<long long>(waitedMs(), timeoutMs)))) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        return cannot(TReason(N_(L"Cannot save \"%s\": another program has been saving it for too long"),
                              {TReason::Verbatim(path)}));
      return cannot(TReason(N_(L"Cannot save \"%s\": %s"), {TReason::Verbatim(path), SystemErrorReason(error)}));
    }
    // The holder before may have removed the file between our opening and
    // locking it: then this lock excludes nobody.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockName.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      lock.handle_ = fd;
      break;
    }
    ::close(fd);
  }
  lock.target_ = FromUtf8(target);
  lock.lockFile_ = FromUtf8(lockName);
  return lock;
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

namespace detail {

TPathStat StatPath(const std::wstring& path) {
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) == 0) return {S_ISDIR(st.st_mode) ? TPathStat::Kind::Folder : TPathStat::Kind::File, 0};
  const int error = errno;
  return {error == ENOENT ? TPathStat::Kind::Missing : TPathStat::Kind::Unreachable, static_cast<unsigned long>(error)};
}

unsigned long MakeOneFolder(const std::wstring& folder) {
  return ::mkdir(ToUtf8(folder).c_str(), 0777) == 0 ? 0 : static_cast<unsigned long>(errno);
}

bool IsVolumeRoot(const std::wstring& folder) { return folder == L"/"; }

TReason FolderAtPath(const std::wstring& path) { return Failure(path, EISDIR).reason; }

}  // namespace detail

}  // namespace dorvane
