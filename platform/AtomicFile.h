#pragma once
// Replacing a file so that readers only ever see the old or the new content:
// the bytes go to a temporary file in the same folder, which is flushed to disk
// and then renamed over the target. A crash, a full disk or a locked target
// leaves the old file as it was and no temporary file behind.
#include <string>
#include <string_view>

namespace dorvane {

[[nodiscard]] bool WriteFileAtomically(const std::wstring& path, std::string_view bytes);

// Tests make a step of the next writes fail to see that nothing is lost.
enum class WriteFault { None, Create, Write, Flush, Replace };
void SetWriteFaultForTesting(WriteFault fault);

// Fuzzing saves thousands of files a second; flushing each to disk would only
// measure the disk.
void SetSkipFlushForTesting(bool skip);

namespace detail {
WriteFault CurrentWriteFault();
bool SkipFlush();
}

}  // namespace dorvane
