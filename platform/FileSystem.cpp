#include "platform/FileSystem.h"

namespace dorvane {

std::wstring FolderOf(const std::wstring& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const wchar_t c = path[i - 1];
#ifdef _WIN32
    if (IsPathDelimiter(c) || c == L':') return path.substr(0, i);
#else
    if (IsPathDelimiter(c)) return path.substr(0, i);
#endif
  }
  return {};
}

std::wstring FileNameOf(const std::wstring& path) { return path.substr(FolderOf(path).size()); }

}  // namespace dorvane
