#pragma once
// Replacing a file so that readers only ever see the old or the new content:
// the bytes go to a temporary file in the same folder, which is flushed to disk
// and then renamed over the target in one step. A crash, a full disk or a
// locked target leaves the old file as it was.
//
// The temporary is named after its target ("Work.dvx.~tmp-0123abcd"), so one
// left by a killed process says whose it is, and a start that finds the
// target gone can recover the newest one. Only a writer holding the target's
// save lock removes such leftovers: every other writer of that file saves
// under the same lock, so none of them can be writing one then.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Reason.h"

namespace dorvane {

// The outcome of a file operation: on failure, why, in the system's own words
// and with the path, so that the user can be told what to fix.
struct TFileResult {
  bool ok = false;
  TReason reason;
  explicit operator bool() const noexcept { return ok; }
};

[[nodiscard]] TFileResult WriteFileAtomically(const std::wstring& path, std::string_view bytes);

// The same for bytes made as they are written, so that a large file is never
// whole in memory: produce hands each piece, in order, to the sink it is
// given, and returns false to fail the save (so does the sink, when a write
// failed; produce then stops). An exception from produce leaves no
// temporary behind and is thrown on.
using TByteSink = std::function<bool(std::string_view)>;
[[nodiscard]] TFileResult WriteFileAtomicallyFrom(const std::wstring& path,
                                                  const std::function<bool(const TByteSink&)>& produce);

// What a save to a path would meet, found without writing anything there.
struct TSavePlace {
  enum class Kind {
    File,      // a file is there
    NoFile,    // no file, in a folder that exists
    NoFolder,  // no file, and its folder is missing: a save can make it
    Never,     // nothing can ever be saved there (a folder at the path, a
               // share or drive that is not there, no access): why says so
  };
  Kind kind = Kind::NoFile;
  TReason why;
};
TSavePlace ProbeSavePlace(const std::wstring& path);

// Makes the folder of the file path with every missing folder above it; ok
// when it exists already. On failure, why the file cannot be saved.
[[nodiscard]] TFileResult MakeFolderOf(const std::wstring& path);

// The system's message for an error code (errno natively, GetLastError() on
// Windows), without a trailing line break.
std::wstring SystemErrorMessage(unsigned long code);
// The same as a reason: the system's own words as they are, or "Error N"
// (translated) when the system has no message for the code.
TReason SystemErrorReason(unsigned long code);

// The lock that serialises the saves of one file by every process: held
// only while one save checks the file, writes it and cleans up. It is a lock
// on a small file beside the target ("Work.dvx.~lock"), which the system lets
// go of when its holder ends in any way, so a killed writer never leaves it
// held. The holder removes the file as it lets go; a writer that locked a
// file removed meanwhile opens the new one and tries again.
class TSaveLock {
 public:
  TSaveLock() = default;
  ~TSaveLock();
  TSaveLock(TSaveLock&& other) noexcept;
  TSaveLock& operator=(TSaveLock&& other) noexcept;
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

  explicit operator bool() const noexcept { return handle_ != kNone; }
  // The file whose saves it serialises (a link's target natively).
  const std::wstring& Target() const noexcept { return target_; }
  void Release() noexcept;

 private:
  friend TSaveLock LockForSaving(const std::wstring& path, unsigned timeoutMs, TReason* why);
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
  std::wstring target_;
  std::wstring lockFile_;
};

// Takes the save lock of path, waiting at most timeoutMs while another writer
// holds it. On failure it is empty and *why (when given) says why.
[[nodiscard]] TSaveLock LockForSaving(const std::wstring& path, unsigned timeoutMs, TReason* why);

// The name of the lock file of a target file name ("Work.dvx.~lock").
std::wstring SaveLockNameOf(const std::wstring& targetFileName);

// Removes every temporary the lock's target has beside it. With the lock
// held, each is a leftover of a writer that is gone.
void RemoveLeftoverTemporaries(const TSaveLock& held);

// The temporaries of ours that a killed save left beside path, newest first.
std::vector<std::wstring> LeftoverTemporaries(const std::wstring& path);

// True when fileName is exactly the name of one of target's temporaries:
// the target's file name, ".~tmp-" and eight lower-case hexadecimal digits.
bool IsTemporaryNameOf(std::wstring_view targetFileName, std::wstring_view fileName);

// Tests make a step of the next writes fail to see that nothing is lost.
enum class WriteFault { None, Create, Write, Flush, Replace };
void SetWriteFaultForTesting(WriteFault fault);

// Called when a save finds its target held by another program and is about
// to try again: a test lets that program go at that very moment.
void SetTargetHeldHookForTesting(std::function<void()> hook);

// Fuzzing saves thousands of files a second; flushing each to disk would only
// measure the disk.
void SetSkipFlushForTesting(bool skip);

namespace detail {
WriteFault CurrentWriteFault();
void TargetHeld();
bool SkipFlush();
inline constexpr std::wstring_view kTempInfix = L".~tmp-";
inline constexpr std::size_t kTempDigits = 8;
// target + ".~tmp-" + eight hexadecimal digits, different on every call.
std::wstring NewTemporaryName(const std::wstring& target);
void RemoveTemporariesOf(const std::wstring& target);
// What a path names, with the system's error code where it names nothing
// (or cannot be looked at).
struct TPathStat {
  enum class Kind { File, Folder, Missing, Unreachable };
  Kind kind = Kind::Missing;
  unsigned long code = 0;
};
TPathStat StatPath(const std::wstring& path);
// Creates one folder whose parent exists; 0 or the system's error code.
unsigned long MakeOneFolder(const std::wstring& folder);
// Why no file can be saved at path, where a folder is.
TReason FolderAtPath(const std::wstring& path);
// A share's root ("\\server\share") or a drive's, which no save can make.
bool IsVolumeRoot(const std::wstring& folder);
inline constexpr std::wstring_view kLockSuffix = L".~lock";
}  // namespace detail

}  // namespace dorvane
