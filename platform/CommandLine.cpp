#include "platform/CommandLine.h"

namespace dorvane {

std::vector<std::wstring> SplitWindowsArguments(const std::wstring& cmd) {
  // Backslashes are literal unless they precede a double quote: 2n backslashes
  // and a quote give n backslashes and toggle quoting; 2n+1 give n and a quote.
  std::vector<std::wstring> out;
  std::size_t i = 0;
  const std::size_t n = cmd.size();
  for (;;) {
    while (i < n && (cmd[i] == L' ' || cmd[i] == L'\t')) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    while (i < n) {
      const wchar_t c = cmd[i];
      if (!quoted && (c == L' ' || c == L'\t')) break;
      if (c == L'\\') {
        std::size_t slashes = 0;
        while (i < n && cmd[i] == L'\\') ++slashes, ++i;
        if (i < n && cmd[i] == L'"') {
          arg.append(slashes / 2, L'\\');
          if (slashes % 2) {
            arg += L'"';
            ++i;
          }
        } else {
          arg.append(slashes, L'\\');
        }
        continue;
      }
      if (c == L'"') {
        if (quoted && i + 1 < n && cmd[i + 1] == L'"') {
          arg += L'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace dorvane
