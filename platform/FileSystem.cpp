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

namespace {

bool IsDelimiterIn(wchar_t c, PathStyle style) { return c == L'/' || (style == PathStyle::Windows && c == L'\\'); }
bool IsDelimiterOrDrive(wchar_t c, PathStyle style) {
  return IsDelimiterIn(c, style) || (style == PathStyle::Windows && c == L':');
}

// One past the last delimiter or drive colon; 0 when there is none.
std::size_t NameStart(std::wstring_view path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsDelimiterOrDrive(path[i - 1], style)) return i;
  return 0;
}

}  // namespace

std::wstring FolderPart(std::wstring_view path, PathStyle style) {
  std::size_t end = NameStart(path, style);
  // A delimiter that ends the folder goes, unless the folder is a root
  // ("C:\", "\\") or the delimiter doubles another one.
  if (end > 1 && IsDelimiterIn(path[end - 1], style) && !IsDelimiterOrDrive(path[end - 2], style)) --end;
  return std::wstring(path.substr(0, end));
}

std::wstring ExtensionPart(std::wstring_view path, PathStyle style) {
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring_view::npos || dot < NameStart(path, style)) return {};
  return std::wstring(path.substr(dot));
}

}  // namespace dorvane
