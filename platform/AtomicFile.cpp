/*
 * Shares between the Windows and POSIX writers what does not depend on how a file is written:
 * naming temporaries, moving save locks, probing a path and making its folders. NewTemporaryName
 * and IsTemporaryNameOf must agree on one name format, because cleanup and recovery find leftovers
 * by it. ProbeSavePlace and MakeFolderOf climb from the path towards its root in the same way, but
 * only the latter changes the disk. Missing folders have to be made before a lock is taken, since
 * the lock file and the temporary lie beside the target. The test switches are process-wide and
 * affect every writer.
 */
#include "platform/AtomicFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

#ifdef _WIN32
#include <process.h>
#define DV_GETPID _getpid
#else
#include <unistd.h>
#define DV_GETPID getpid
#endif

namespace dorvane {
namespace {
std::atomic<WriteFault> g_fault{WriteFault::None};
std::atomic<bool> g_skipFlush{false};
std::atomic<std::uint64_t> g_counter{0};

// Each step can be undone, so different seeds give different 64-bit results; clashes arise only
// when the caller cuts the result to 32 bits.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

bool IsLowerHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

bool SameName(std::wstring_view a, std::wstring_view b) {
#ifdef _WIN32
  // The Windows file system ignores case; so does our notion of "whose".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
#else
  return a == b;
#endif
}
}  // namespace

// Unlike the atomic switches, the hook has no synchronisation: set it while no save is running.
std::function<void()>& HeldHook() {
  static std::function<void()> hook;
  return hook;
}

void SetSkipFlushForTesting(bool skip) { g_skipFlush = skip; }

void SetTargetHeldHookForTesting(std::function<void()> hook) { HeldHook() = std::move(hook); }

void SetWriteFaultForTesting(WriteFault fault) { g_fault = fault; }

bool IsTemporaryNameOf(std::wstring_view targetFileName, std::wstring_view fileName) {
  const std::size_t stem = targetFileName.size() + detail::kTempInfix.size();
  // The exact length comes first, so every substr below stays in range. For "Work.dvx" the stem is
  // 8 + 6 = 14 and the whole name 22 characters.
  if (targetFileName.empty() || fileName.size() != stem + detail::kTempDigits) return false;
  if (!SameName(fileName.substr(0, targetFileName.size()), targetFileName)) return false;
  if (fileName.substr(targetFileName.size(), detail::kTempInfix.size()) != detail::kTempInfix) return false;
  for (wchar_t c : fileName.substr(stem))
    if (!IsLowerHex(c)) return false;
  return true;
}

namespace detail {
WriteFault CurrentWriteFault() { return g_fault.load(); }
void TargetHeld() {
  // Calling an empty std::function would throw, so no hook means no call.
  if (HeldHook()) HeldHook()();
}
bool SkipFlush() { return g_skipFlush.load(); }

std::wstring NewTemporaryName(const std::wstring& target) {
  // Unique enough that two writers rarely try the same name; the callers
  // create it exclusively and try again on a clash.
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The process ID separates processes that read the same clock value, and the counter separates
  // calls within one process.
  const std::uint64_t seed = now ^ (static_cast<std::uint64_t>(DV_GETPID()) << 32) ^ (g_counter++ * 0x2545F4914F6CDD1Dull);
  std::uint32_t value = static_cast<std::uint32_t>(Mix(seed));
  // Appending to the full path keeps the temporary in the target's folder, so the final rename
  // never has to cross volumes.
  std::wstring name = target;
  name += kTempInfix;
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  for (std::size_t i = 0; i < kTempDigits; ++i) {
    // Takes the top four bits first and keeps leading zeros: 0x0123abcd becomes "0123abcd", always
    // the eight digits IsTemporaryNameOf demands.
    name += kDigits[(value >> 28) & 0xF];
    value <<= 4;
  }
  return name;
}

void RemoveTemporariesOf(const std::wstring& target) {
  // A temporary that cannot be deleted does not stop the removal of the others.
  for (const std::wstring& temp : LeftoverTemporaries(target)) (void)DeleteFileAt(temp);
}
}  // namespace detail

std::wstring SaveLockNameOf(const std::wstring& targetFileName) {
  std::wstring name = targetFileName;
  name.append(detail::kLockSuffix);
  return name;
}

void RemoveLeftoverTemporaries(const TSaveLock& held) {
  // Without the lock a temporary may belong to a writer still at work, so an empty lock removes
  // nothing.
  if (held) detail::RemoveTemporariesOf(held.Target());
}

TSaveLock::TSaveLock(TSaveLock&& other) noexcept
    : handle_(other.handle_), target_(std::move(other.target_)), lockFile_(std::move(other.lockFile_)) {
  // Otherwise both objects would release the same handle.
  other.handle_ = kNone;
}

TSaveLock& TSaveLock::operator=(TSaveLock&& other) noexcept {
  if (this != &other) {
    // Has to precede the assignments: Release still needs the old handle and, on POSIX, the old
    // lock file name.
    Release();
    handle_ = other.handle_;
    target_ = std::move(other.target_);
    lockFile_ = std::move(other.lockFile_);
    other.handle_ = kNone;
  }
  return *this;
}

TSaveLock::~TSaveLock() { Release(); }

namespace {
TReason CannotSaveAt(const std::wstring& path, TReason why) {
  return TReason(N_(L"Cannot save \"%s\": %s"), {TReason::Verbatim(path), std::move(why)});
}
}  // namespace

TSavePlace ProbeSavePlace(const std::wstring& path) {
  using Kind = TSavePlace::Kind;
  using Stat = detail::TPathStat::Kind;
  const auto never = [&path](TReason why) { return TSavePlace{Kind::Never, CannotSaveAt(path, std::move(why))}; };
  const detail::TPathStat self = detail::StatPath(path);
  switch (self.kind) {
    case Stat::File: return {Kind::File, {}};
    case Stat::Folder: return {Kind::Never, detail::FolderAtPath(path)};
    case Stat::Unreachable: return never(SystemErrorReason(self.code));
    case Stat::Missing: break;
  }
  // The nearest folder above that exists decides: the missing ones below it
  // can be made by a save, but a share, a drive or a mount that is not there
  // cannot.
  std::wstring folder = FolderPart(path);
  // True for the first folder only: if "a/b" is missing but "a" exists, "a/b/c.dvx" yields
  // NoFolder.
  for (bool parentOfFile = true;; parentOfFile = false) {
    // A bare name lies in the current folder.
    if (folder.empty()) return {parentOfFile ? Kind::NoFile : Kind::NoFolder, {}};
    const detail::TPathStat above = detail::StatPath(folder);
    switch (above.kind) {
      case Stat::Folder: return {parentOfFile ? Kind::NoFile : Kind::NoFolder, {}};
      // An existing file has code 0, so the error met at the path itself supplies the message.
      case Stat::File: return never(SystemErrorReason(self.code));
      case Stat::Unreachable: return never(SystemErrorReason(above.code));
      case Stat::Missing: break;
    }
    const std::wstring parent = FolderPart(folder);
    // The second test ends the climb where a folder is its own parent, which would otherwise loop
    // forever.
    if (detail::IsVolumeRoot(folder) || parent == folder) return never(SystemErrorReason(above.code));
    folder = parent;
  }
}

TFileResult MakeFolderOf(const std::wstring& path) {
  using Stat = detail::TPathStat::Kind;
  const auto failed = [&path](unsigned long code) { return TFileResult{false, CannotSaveAt(path, SystemErrorReason(code))}; };
  std::vector<std::wstring> missing;
  for (std::wstring folder = FolderPart(path); !folder.empty();) {
    const detail::TPathStat s = detail::StatPath(folder);
    if (s.kind == Stat::Folder) break;
    // A file in the way: the system says so when asked to make the folder.
    if (s.kind == Stat::File) return failed(detail::MakeOneFolder(folder));
    if (s.kind == Stat::Unreachable) return failed(s.code);
    missing.push_back(folder);
    const std::wstring parent = FolderPart(folder);
    // A missing root stays in the list, so the attempt to make it below supplies the error to
    // report.
    if (detail::IsVolumeRoot(folder) || parent == folder) break;
    folder = parent;
  }
  // The list runs from the deepest folder up, so it is walked backwards to make each parent before
  // its child. Folders already made stay when a later one fails.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another program may make the same folder meanwhile.
    if (const unsigned long code = detail::MakeOneFolder(*it);
        code != 0 && detail::StatPath(*it).kind != Stat::Folder)
      return failed(code);
  }
  return {true, {}};
}

}  // namespace dorvane
