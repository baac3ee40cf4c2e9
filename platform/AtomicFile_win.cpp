#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Handles_win.h"

namespace dorvane {
namespace {

// Attributes a replaced file keeps; the temporary is created with them, so the
// rename carries them over without a moment where the target lacks them.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Transient(DWORD error) {
  // Another program (a virus scanner, an indexer, a second launcher) has the
  // target open for a moment.
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

TReason SystemErrorReason(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) return TReason(N_(L"Error %s"), {TReason::Verbatim(std::to_wstring(code))});
  return TReason::Verbatim(message);
}

std::wstring SystemErrorMessage(unsigned long code) { return SystemErrorReason(code).English(); }

namespace {
TReason CannotSave(const std::wstring& path, TReason why) {
  return TReason(N_(L"Cannot save \"%s\": %s"), {TReason::Verbatim(path), std::move(why)});
}
TFileResult Failure(const std::wstring& path, DWORD code) {
  TFileResult r;
  r.reason = CannotSave(path, SystemErrorReason(code));
  return r;
}
}  // namespace

TFileResult WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
  return WriteFileAtomicallyFrom(path, [bytes](const TByteSink& write) { return write(bytes); });
}

TFileResult WriteFileAtomicallyFrom(const std::wstring& path, const std::function<bool(const TByteSink&)>& produce) {
  const WriteFault fault = detail::CurrentWriteFault();
  // Deep folders: every call below takes the long form of the path.
  const std::wstring target = ExtendedPath(path);
  const DWORD attrs = ::GetFileAttributesW(target.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (exists && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return {false, detail::FolderAtPath(path)};
  if (exists && (attrs & FILE_ATTRIBUTE_READONLY)) return Failure(path, ERROR_ACCESS_DENIED);
  if (fault == WriteFault::Create) return Failure(path, ERROR_ACCESS_DENIED);

  const DWORD tempAttrs = exists && (attrs & kKeptAttributes) ? (attrs & kKeptAttributes) : FILE_ATTRIBUTE_NORMAL;
  std::wstring temp;
  UniqueFile f;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    temp = detail::NewTemporaryName(target);
    f.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, tempAttrs, nullptr));
    if (!f && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!f) return Failure(path, ::GetLastError());

  DWORD error = 0;
  const auto step = [&](bool ok, DWORD simulated) {
    if (!ok && error == 0) error = simulated ? simulated : ::GetLastError();
    return ok;
  };
  bool ok = step(fault != WriteFault::Write, ERROR_DISK_FULL);
  const auto write = [&](std::string_view bytes) {
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      written = step(::WriteFile(f.get(), bytes.data() + done, chunk, &wrote, nullptr) != 0, 0) &&
                step(wrote == chunk, ERROR_DISK_FULL);
      done += wrote;
    }
    return written;
  };
  if (ok) {
    try {
      ok = produce(write);
    } catch (...) {
      f.reset();
      ::DeleteFileW(temp.c_str());
      throw;
    }
    // Made bytes that could not be made: the write fails as an input error would.
    if (!ok) step(false, ERROR_WRITE_FAULT);
  }
  ok = ok && step(fault != WriteFault::Flush, ERROR_WRITE_FAULT) &&
       step(detail::SkipFlush() || ::FlushFileBuffers(f.get()), 0);
  f.reset();

  // One rename over the old file: there is no moment without a complete file.
  // ReplaceFileW is not used: it moves the old file away first, and a process
  // killed between its steps leaves no file under the name at all.
  if (ok && step(fault != WriteFault::Replace, ERROR_ACCESS_DENIED)) {
    DWORD wait = 25;
    for (int attempt = 0;; ++attempt) {
      ok = ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      if (ok) break;
      const DWORD last = ::GetLastError();
      if (attempt == 4 || !Transient(last)) {
        error = last;
        break;
      }
      detail::TargetHeld();
      ::Sleep(wait);
      wait *= 2;
    }
  } else {
    ok = false;
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return Failure(path, error);
  }
  return {true, {}};
}

namespace {

// Takes the lock of the file h is open on, waiting at most timeoutMs; false
// with the last error set (ERROR_LOCK_VIOLATION when another holder kept it
// that long). The wait blocks in the system, which hands the lock on as soon
// as its holder lets go: a writer that polled would mostly miss the moment
// between two saves of a busy one. On a timeout the waiting thread keeps h
// and closes it when its call returns (which lets go of a lock it got too
// late): *givenAway is then true and the caller must not close h.
bool WaitForLock(HANDLE h, DWORD timeoutMs, bool* givenAway) {
  *givenAway = false;
  OVERLAPPED at{};
  if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) return false;
  if (timeoutMs == 0) {
    // No time to wait: a waiting thread would only be abandoned at once, and
    // would keep the lock file (and, once its holder lets go, the lock) for
    // a moment after this call has said no.
    ::SetLastError(ERROR_LOCK_VIOLATION);
    return false;
  }
  struct Wait {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    bool locked = false;
    bool abandoned = false;
    DWORD error = 0;
  };
  auto wait = std::make_shared<Wait>();
  try {
    std::thread([wait, h] {
      OVERLAPPED range{};
      const bool locked = ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != 0;
      const DWORD error = locked ? 0 : ::GetLastError();
      std::lock_guard<std::mutex> g(wait->m);
      wait->finished = true;
      wait->locked = locked;
      wait->error = error;
      // Too late: whoever asked has gone; closing lets go of the lock.
      if (wait->abandoned) ::CloseHandle(h);
      wait->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::unique_lock<std::mutex> g(wait->m);
  if (!wait->done.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return wait->finished; })) {
    wait->abandoned = true;
    *givenAway = true;
    ::SetLastError(ERROR_LOCK_VIOLATION);
    return false;
  }
  if (!wait->locked) {
    ::SetLastError(wait->error);
    return false;
  }
  return true;
}

}  // namespace

void TSaveLock::Release() noexcept {
  if (handle_ == kNone) return;
  // Closing the handle lets go of the lock; the file goes with the last
  // handle of it (every opener asks for that).
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

TSaveLock LockForSaving(const std::wstring& path, unsigned timeoutMs, TReason* why) {
  TSaveLock lock;
  const std::wstring lockName = ExtendedPath(SaveLockNameOf(path));
  const ULONGLONG start = ::GetTickCount64();
  DWORD pause = 1;
  const auto wait = [&] {
    // A save takes milliseconds: short pauses first, then longer ones.
    ::Sleep(pause);
    pause = std::min<DWORD>(pause * 2, 20);
  };
  const auto tooLong = [&] {
    if (why) {
      *why = TReason(N_(L"Cannot save \"%s\": another program has been saving it for too long"),
                     {TReason::Verbatim(path)});
    }
    return TSaveLock();
  };
  HANDLE h = INVALID_HANDLE_VALUE;
  for (;;) {
    // Shared with everyone, so that every writer can open it; the byte
    // range lock is what excludes. A handle's lock is its own, so two stores
    // of one process exclude each other as two processes do.
    h = ::CreateFileW(lockName.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    const DWORD error = ::GetLastError();
    // A lock file on its way out (its last handle closing) refuses to be
    // opened for a moment; one that is not there was refused for real.
    const bool leaving = error == ERROR_ACCESS_DENIED &&
                         ::GetFileAttributesW(lockName.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!leaving) {
      if (why) *why = CannotSave(path, SystemErrorReason(error));
      return lock;
    }
    if (::GetTickCount64() - start >= timeoutMs) return tooLong();
    wait();
  }
  const ULONGLONG spent = ::GetTickCount64() - start;
  bool givenAway = false;
  if (!WaitForLock(h, spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent), &givenAway)) {
    const DWORD error = ::GetLastError();
    if (!givenAway) ::CloseHandle(h);
    if (error == ERROR_LOCK_VIOLATION) return tooLong();
    if (why) *why = CannotSave(path, SystemErrorReason(error));
    return lock;
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(h);
  lock.target_ = path;
  lock.lockFile_ = lockName;
  return lock;
}

std::vector<std::wstring> LeftoverTemporaries(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  const std::wstring name = FileNameOf(path);
  std::vector<std::pair<ULONGLONG, std::wstring>> found;
  WIN32_FIND_DATAW fd{};
  std::wstring pattern;
  pattern.reserve(path.size() + detail::kTempInfix.size() + 8);
  pattern.append(ExtendedPath(path)).append(detail::kTempInfix).push_back(L'*');
  HANDLE h = ::FindFirstFileW(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return {};
  UniqueFindHandle guard(h);
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!IsTemporaryNameOf(name, fd.cFileName)) continue;
    const ULONGLONG written = (static_cast<ULONGLONG>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                              fd.ftLastWriteTime.dwLowDateTime;
    found.emplace_back(written, folder + fd.cFileName);
  } while (::FindNextFileW(h, &fd));
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::wstring> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

namespace detail {

TPathStat StatPath(const std::wstring& path) {
  const DWORD attrs = ::GetFileAttributesW(ExtendedPath(path).c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES)
    return {attrs & FILE_ATTRIBUTE_DIRECTORY ? TPathStat::Kind::Folder : TPathStat::Kind::File, 0};
  const DWORD error = ::GetLastError();
  // Only these say that nothing is there; a server or share that is not
  // there, a drive not ready or a refused look say why nothing can be.
  const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  return {missing ? TPathStat::Kind::Missing : TPathStat::Kind::Unreachable, error};
}

unsigned long MakeOneFolder(const std::wstring& folder) {
  return ::CreateDirectoryW(ExtendedPath(folder).c_str(), nullptr) ? 0 : ::GetLastError();
}

TReason FolderAtPath(const std::wstring& path) {
  return TReason(N_(L"Cannot save \"%s\": %s %s"),
                 {TReason::Verbatim(path), SystemErrorReason(ERROR_ACCESS_DENIED), TReason(N_(L"It is a folder."))});
}

bool IsVolumeRoot(const std::wstring& folder) {
  std::wstring_view v = folder;
  while (v.size() > 1 && IsPathDelimiter(v.back())) v.remove_suffix(1);
  if (v.size() == 2 && v[1] == L':') return true;
  // "\\server" and "\\server\share": at most one delimiter after the server's name.
  if (v.size() > 2 && IsPathDelimiter(v[0]) && IsPathDelimiter(v[1])) {
    int delimiters = 0;
    for (const wchar_t c : v.substr(2)) delimiters += IsPathDelimiter(c) ? 1 : 0;
    return delimiters <= 1;
  }
  return false;
}

}  // namespace detail

}  // namespace dorvane
