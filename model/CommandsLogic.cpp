/*
 * Works out paths from strings: the help document, the desktop shortcut, the file behind an entry
 * and the launcher's icon files. The path style is passed to nearly every function, so Windows
 * rules can run on any system, and the disk and environment are reached through callbacks, for
 * which SystemLocationProbe supplies the real ones. UnavailableReason and FileLocationOf take much
 * the same route: trim the command, expand variables, set aside URLs and foreign paths, join a
 * relative path to the working folder, then ask kindOf. LauncherIconFileFor builds the names that
 * IsContentNamed recognises and EarlierLauncherIconFiles collects; the files themselves are
 * neither written nor removed here.
 */
#include "model/CommandsLogic.h"

#include <algorithm>

#include "platform/Sha256.h"
#include "platform/AppUserModelId.h"

namespace dorvane {

namespace {

bool IsDelimiterIn(wchar_t c, PathStyle style) {
  return style == PathStyle::Windows ? (c == L'\\' || c == L'/') : c == L'/';
}

wchar_t DelimiterOf(PathStyle style) { return style == PathStyle::Windows ? L'\\' : L'/'; }

// Where the file name starts: after the last delimiter, or a drive colon.
std::size_t NameStart(const std::wstring& path, PathStyle style) {
  // i stays one past the character looked at, so the unsigned count ends at 0 without wrapping and
  // is itself the answer: in "C:\a\b.dvx" the last delimiter is at 4 and 5 is returned.
  for (std::size_t i = path.size(); i > 0; --i) {
    const wchar_t c = path[i - 1];
    if (IsDelimiterIn(c, style) || (style == PathStyle::Windows && c == L':')) return i;
  }
  return 0;
}

std::wstring WithDelimiter(std::wstring folder, PathStyle style) {
  // An empty folder stays empty: a delimiter added to it would turn a relative name into one at
  // the root.
  if (!folder.empty() && !IsDelimiterIn(folder.back(), style)) folder += DelimiterOf(style);
  return folder;
}

// The file name of path with its extension (from the last dot of the name)
// replaced; appended when the name has none.
std::wstring NameWithExtension(const std::wstring& path, const std::wstring& extension, PathStyle style) {
  // The folder is cut off first, so a dot in a folder's name is never taken for the extension's.
  std::wstring name = path.substr(NameStart(path, style));
  if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  return name + extension;
}

}  // namespace

std::wstring HelpDocumentPath(const std::wstring& localeFolder, const std::wstring& language,
                              const std::wstring& exePath, PathStyle style) {
  // The inner call ends the locale folder, the outer one the language. With an empty language the
  // text already ends in a delimiter and gets no second one.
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
  // Keeps the trailing delimiter; a configuration path without a folder gives an empty working
  // folder.
  s.workingDir = configPath.substr(0, NameStart(configPath, style));
  return s;
}

// Programs are reported as File too, never as Executable; the functions here only tell Missing
// from the rest.
TLocationProbe SystemLocationProbe() {
  return {[](const std::wstring& name) { return GetEnvironment(name); },
          [](const std::wstring& path) {
            if (DirectoryExists(path)) return TFileKind::Folder;
            return FileExists(path) ? TFileKind::File : TFileKind::Missing;
          }};
}

std::wstring ExpandVariables(const std::wstring& text,
                             const std::function<std::optional<std::wstring>(const std::wstring&)>& environment) {
  std::wstring out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(L'%', at);
    // Without an opening % the search must not go on, since open + 1 would wrap to 0; close takes
    // npos instead, and the one test below covers both cases.
    const std::size_t close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
    if (close == std::wstring::npos) break;
    out.append(text, at, open - at);
    const std::wstring name = text.substr(open + 1, close - open - 1);
    // An empty name, from "%%", is never looked up. With PATH set to "/bin", "100%%PATH%" first
    // yields "100%" and moves on by one character, then finds the pair around PATH and ends as
    // "100%/bin".
    const std::optional<std::wstring> value = name.empty() ? std::nullopt : environment(name);
    if (value) {
      // The value goes straight to the output and is not scanned again, so a % inside it stays and
      // a variable that names itself cannot loop.
      out += *value;
      at = close + 1;
    } else {
      // The closing % may open the next name ("100%%PATH%").
      out += L'%';
      at = open + 1;
    }
  }
  out.append(text, at, std::wstring::npos);
  return out;
}

namespace {

std::wstring Trimmed(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  // A character other than a blank is known to exist here, so the search from the end cannot fail.
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// A path that names its place whatever the current folder: a drive and its
// root, or a server's share, for Windows; from the root elsewhere.
bool IsAbsolutePath(const std::wstring& path, PathStyle style) {
  if (style == PathStyle::Posix) return !path.empty() && path.front() == L'/';
  // "C:x" does not count, as it depends on the current folder of drive C; the length test also
  // keeps the three index reads in range.
  const bool drive = path.size() >= 3 && ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z')) &&
                     path[1] == L':' && IsDelimiterIn(path[2], style);
  const bool share = path.size() >= 3 && IsDelimiterIn(path[0], style) && IsDelimiterIn(path[1], style);
  return drive || share;
}

}  // namespace

bool IsForeignPath(const std::wstring& path, PathStyle style) {
  if (style == PathStyle::Windows) return false;
  const std::wstring trimmed = Trimmed(path);
  // Backslashes are no delimiters here, so "C:\x" or "\\server\x" would
  // otherwise pass for a name in the current folder.
  const bool drive = trimmed.size() >= 3 &&
                     ((trimmed[0] >= L'a' && trimmed[0] <= L'z') || (trimmed[0] >= L'A' && trimmed[0] <= L'Z')) &&
                     trimmed[1] == L':' && (trimmed[2] == L'\\' || trimmed[2] == L'/');
  // Only backslashes count for a share, because "//server/x" is a valid POSIX path.
  const bool share = trimmed.size() >= 3 && trimmed[0] == L'\\' && trimmed[1] == L'\\';
  return drive || share;
}

TReason UnavailableReason(const TLaunchCommand& command, const TLocationProbe* probe, PathStyle style) {
  // Tested on the text as written and before the probe, so a caller without a probe still learns
  // of a foreign path.
  if (IsForeignPath(command.CommandLine, style)) return TReason(kNotOnThisSystem);
  if (!probe) return {};
  const std::wstring path = ExpandVariables(Trimmed(command.CommandLine), probe->environment);
  // A URL, or a bare name the search path may find, has no file to look at.
  if (path.empty() || LooksLikeUri(path)) return {};
  std::wstring full = path;
  if (!IsAbsolutePath(path, style)) {
    const std::wstring folder = ExpandVariables(Trimmed(command.WorkingDir), probe->environment);
    // With no absolute working folder the place of a relative path is unknown, so no reason is
    // given rather than a wrong one.
    if (!IsAbsolutePath(folder, style) || IsForeignPath(folder, style)) return {};
    full = WithDelimiter(folder, style) + path;
  }
  if (probe->kindOf(full) == TFileKind::Missing) return TReason(kFileNotFound);
  return {};
}

std::optional<std::wstring> FileLocationOf(const TLaunchCommand& command, const TLocationProbe& probe,
                                           PathStyle style) {
  std::wstring path = ExpandVariables(Trimmed(command.CommandLine), probe.environment);
  // Tested after expansion, so a variable whose value is a URL or a foreign path is turned away
  // too.
  if (path.empty() || LooksLikeUri(path) || IsForeignPath(path, style)) return std::nullopt;
  if (!IsAbsolutePath(path, style)) {
    const std::wstring folder = ExpandVariables(Trimmed(command.WorkingDir), probe.environment);
    if (!IsAbsolutePath(folder, style)) return std::nullopt;
    path = WithDelimiter(folder, style) + path;
  }
  // Done after joining and before the probe, so the path tested is the very one returned:
  // "bin/app.exe" in "D:\Tools" becomes "D:\Tools\bin\app.exe".
  if (style == PathStyle::Windows) std::replace(path.begin(), path.end(), L'/', L'\\');
  if (probe.kindOf(path) == TFileKind::Missing) return std::nullopt;
  return path;
}

// The length of eight is also kTag in IsContentNamed; change both together, or earlier icon files
// are no longer recognised.
std::wstring ContentTag(std::span<const std::uint8_t> bytes) { return Sha256Hex(bytes).substr(0, 8); }

namespace {

// The configuration file's name without its extension: the part every file
// of the launcher's is named after.
std::wstring LauncherStem(const std::wstring& configPath, PathStyle style) {
  return NameWithExtension(configPath, L"", style);
}

// Windows finds a file whatever the case of its name's letters.
bool SameNameIn(const std::wstring& a, const std::wstring& b, PathStyle style) {
  return style == PathStyle::Windows ? NormalizePathForId(a) == NormalizePathForId(b) : a == b;
}

}  // namespace

std::wstring LauncherIconFileFor(const std::wstring& configPath, std::span<const std::uint8_t> icon, PathStyle style) {
  return configPath.substr(0, NameStart(configPath, style)) + LauncherStem(configPath, style) + L"." +
         ContentTag(icon) + L".ico";
}

bool IsContentNamed(const std::wstring& name, const std::wstring& stem, const std::wstring& extension,
                    PathStyle style) {
  constexpr std::size_t kTag = 8;
  // The exact length comes first because the index and substr calls below rely on it. For stem
  // "Work" and ".ico" it is 4 + 1 + 8 + 4 = 17, the length of "Work.1a2b3c4d.ico".
  if (name.size() != stem.size() + 1 + kTag + extension.size()) return false;
  if (!SameNameIn(name.substr(0, stem.size()), stem, style) || name[stem.size()] != L'.') return false;
  if (!SameNameIn(name.substr(stem.size() + 1 + kTag), extension, style)) return false;
  const std::wstring tag = name.substr(stem.size() + 1, kTag);
  // Capital digits pass in either path style, although ContentTag writes small ones.
  return std::all_of(tag.begin(), tag.end(), [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
  });
}

std::vector<std::wstring> EarlierLauncherIconFiles(const std::wstring& configPath, const std::wstring& newIcon,
                                                   const TIconFolderUse& use, PathStyle style) {
  const std::wstring folder = configPath.substr(0, NameStart(configPath, style));
  const std::wstring stem = LauncherStem(configPath, style);
  // Only the name of newIcon is compared; its folder is taken to be that of the configuration
  // file.
  const std::wstring newName = newIcon.substr(NameStart(newIcon, style));
  std::vector<std::wstring> earlier;
  for (const std::wstring& name : use.names) {
    // The new icon is passed over before any callback is asked, so it stays even if no shortcut
    // names it yet.
    if (SameNameIn(name, newName, style)) continue;
    const std::wstring path = folder + name;
    // A tagged name is proof enough, but plain "Work.ico" needs wasLaunchers to confirm it;
    // without that callback it stays. "Work.old.ico" matches neither form and stays as well.
    const bool ours = IsContentNamed(name, stem, L".ico", style) ||
                      (SameNameIn(name, stem + L".ico", style) && use.wasLaunchers && use.wasLaunchers(path));
    // Without an inUse callback every file of ours counts as unused and is listed, so a caller
    // that removes the result should supply one whenever shortcuts may exist.
    if (ours && !(use.inUse && use.inUse(path))) earlier.push_back(path);
  }
  return earlier;
}

}  // namespace dorvane
