#pragma once
// Replacing a file so that readers only ever see the old or the new content:
// the bytes go to a temporary file in the same folder, which is flushed to disk
// and then renamed over the target in one step. A crash, a full disk or a
// locked target leaves the old file as it was.
//
// The temporary is named after its target ("Work.dvx.~tmp-0123abcd"), so one
// left by a killed process says whose it is, the next successful save removes
// it, and a start that finds the target gone can recover the newest one.
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// The outcome of a file operation: on failure, why, in the system's own words
// and with the path, so that the user can be told what to fix.
struct TFileResult {
  bool ok = false;
  std::wstring reason;
  explicit operator bool() const noexcept { return ok; }
};

[[nodiscard]] TFileResult WriteFileAtomically(const std::wstring& path, std::string_view bytes);

// The system's message for an error code (errno natively, GetLastError() on
// Windows), without a trailing line break.
std::wstring SystemErrorMessage(unsigned long code);

// The temporaries of ours that a killed save left beside path, newest first.
std::vector<std::wstring> LeftoverTemporaries(const std::wstring& path);

// True when fileName is exactly the name of one of target's temporaries:
// the target's file name, ".~tmp-" and eight lower-case hexadecimal digits.
bool IsTemporaryNameOf(std::wstring_view targetFileName, std::wstring_view fileName);

// Tests make a step of the next writes fail to see that nothing is lost.
enum class WriteFault { None, Create, Write, Flush, Replace };
void SetWriteFaultForTesting(WriteFault fault);

// Fuzzing saves thousands of files a second; flushing each to disk would only
// measure the disk.
void SetSkipFlushForTesting(bool skip);

namespace detail {
WriteFault CurrentWriteFault();
bool SkipFlush();
inline constexpr std::wstring_view kTempInfix = L".~tmp-";
inline constexpr std::size_t kTempDigits = 8;
// target + ".~tmp-" + eight hexadecimal digits, different on every call.
std::wstring NewTemporaryName(const std::wstring& target);
// Removes every leftover temporary of target; called after a successful save.
void RemoveLeftoverTemporaries(const std::wstring& target);
}  // namespace detail

}  // namespace dorvane
