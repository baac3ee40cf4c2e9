#pragma once
#include <string>
#include <vector>

namespace dorvane {

// The process's arguments after the program's own path, split as the platform
// splits a command line (on Windows CommandLineToArgvW: double quotes group and
// are removed).
std::vector<std::wstring> ProcessArguments();

// Splits a Windows command line the way CommandLineToArgvW does, without the
// program-name special case; used by tests on every platform.
std::vector<std::wstring> SplitWindowsArguments(const std::wstring& commandLine);

}  // namespace dorvane
