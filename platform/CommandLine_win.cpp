/*
 * Lists the process's arguments as Windows splits them, or none when the split fails.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/CommandLine.h"

namespace dorvane {

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> out;
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv) return out;
  // Copied, because LocalFree releases the texts as well.
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  ::LocalFree(argv);
  return out;
}

}  // namespace dorvane
