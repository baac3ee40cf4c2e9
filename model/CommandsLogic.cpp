#include "model/CommandsLogic.h"

namespace dorvane {

namespace {

bool IsDelimiterIn(wchar_t c, PathStyle style) {
  return style == PathStyle::Windows ? (c == L'\\' || c == L'/') : c == L'/';
}

wchar_t DelimiterOf(PathStyle style) { return style == PathStyle::Windows ? L'\\' : L'/'; }

// Where the file name starts: after the last delimiter, or a drive colon.
std::size_t NameStart(const std::wstring& path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const wchar_t c = path[i - 1];
    if (IsDelimiterIn(c, style) || (style == PathStyle::Windows && c == L':')) return i;
  }
  return 0;
}

std::wstring WithDelimiter(std::wstring folder, PathStyle style) {
  if (!folder.empty() && !IsDelimiterIn(folder.back(), style)) folder += DelimiterOf(style);
  return folder;
}

// The file name of path with its extension (from the last dot of the name)
// replaced; appended when the name has none.
std::wstring NameWithExtension(const std::wstring& path, const std::wstring& extension, PathStyle style) {
  std::wstring name = path.substr(NameStart(path, style));
  if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  return name + extension;
}

}  // namespace

std::wstring HelpDocumentPath(const std::wstring& localeFolder, const std::wstring& language,
                              const std::wstring& exePath, PathStyle style) {
  return WithDelimiter(WithDelimiter(localeFolder, style) + language, style) +
         NameWithExtension(exePath, L".pdf", style);
}

std::wstring ChooseHelpDocument(const std::wstring& localeFolder, const std::wstring& language,
                                const std::wstring& exePath, const std::function<bool(const std::wstring&)>& exists,
                                PathStyle style) {
  const std::wstring own = HelpDocumentPath(localeFolder, language, exePath, style);
  if (exists(own)) return own;
  const std::wstring english = HelpDocumentPath(localeFolder, L"en", exePath, style);
  return exists(english) ? english : own;
}

TDesktopShortcut DesktopShortcutFor(const std::wstring& exePath, const std::wstring& configPath,
                                    const std::wstring& desktopFolder, PathStyle style) {
  TDesktopShortcut s;
  s.link = WithDelimiter(desktopFolder, style) + NameWithExtension(configPath, L".lnk", style);
  s.target = exePath;
  s.arguments = L"\"" + configPath + L"\"";
  s.workingDir = configPath.substr(0, NameStart(configPath, style));
  return s;
}

std::wstring LauncherIconFileFor(const std::wstring& configPath, PathStyle style) {
  return configPath.substr(0, NameStart(configPath, style)) + NameWithExtension(configPath, L".ico", style);
}

}  // namespace dorvane
