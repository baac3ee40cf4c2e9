#pragma once
// Where the help document, a new launcher's desktop shortcut and an entry's
// file are, decided without a window or a shell, so each rule is checked on
// its own.
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/LauncherEntry.h"
#include "model/Launch.h"
#include "platform/FileSystem.h"
#include "platform/Reason.h"

namespace dorvane {

// The help document of a language: the locale folder (trailing delimiter
// optional), the language code, a delimiter unless the code ends with one,
// and the executable's file name with its extension replaced by ".pdf".
// "D:\Tools\locale\", "de", "D:\Tools\launch.exe" give
// "D:\Tools\locale\de\launch.pdf".
std::wstring HelpDocumentPath(const std::wstring& localeFolder, const std::wstring& language,
                              const std::wstring& exePath, PathStyle style = kNativePathStyle);

// The document help opens: the language's own when it exists; else the
// English one when that exists, so a language added without a translated
// document still gets help; else the language's own (the shell then opens
// nothing, which the user sees as before).
std::wstring ChooseHelpDocument(const std::wstring& localeFolder, const std::wstring& language,
                                const std::wstring& exePath, const std::function<bool(const std::wstring&)>& exists,
                                PathStyle style = kNativePathStyle);

// The desktop shortcut that starts the program on a configuration file.
struct TDesktopShortcut {
  std::wstring link;        // desktop, delimiter, the file's name with ".lnk" for its extension
  std::wstring target;      // the executable
  std::wstring arguments;   // the configuration path in double quotes: one argument, blanks and all
  std::wstring workingDir;  // the configuration file's folder with its trailing delimiter
};
TDesktopShortcut DesktopShortcutFor(const std::wstring& exePath, const std::wstring& configPath,
                                    const std::wstring& desktopFolder, PathStyle style = kNativePathStyle);

// How an entry's file is looked for: the environment's variables, and what a
// path is on the disk.
struct TLocationProbe {
  std::function<std::optional<std::wstring>(const std::wstring&)> environment;
  std::function<TFileKind(const std::wstring&)> kindOf;
};
// The running system's environment and files.
TLocationProbe SystemLocationProbe();

// %NAME% replaced by the variable's value, as the shell does when it starts
// a file: a name that is not set, and a % without its pair, stay as written.
std::wstring ExpandVariables(const std::wstring& text,
                             const std::function<std::optional<std::wstring>(const std::wstring&)>& environment);

// The file or folder an entry's command names, as an absolute path with its
// variables expanded and, for Windows, backslashes only, to be shown selected
// in its folder. A relative path counts from the working folder. Nothing when
// it is not there, and for what has no file of its own to show: a URL, and a
// bare name the shell would look for on the search path (which program that
// is can change with the path, and the shell's search has more places than
// the path alone).
std::optional<std::wstring> FileLocationOf(const TLaunchCommand& command, const TLocationProbe& probe,
                                           PathStyle style = kNativePathStyle);

// Said of an entry whose file is named as another system names files (a
// launcher written on Windows, opened elsewhere).
inline constexpr const wchar_t* kNotOnThisSystem =
    N_(L"This path belongs to another system and is not available on this system.");
// Said of an entry whose file is not there; the store's words for a missing file.
inline constexpr const wchar_t* kFileNotFound = N_(L"The file was not found");

// A path absolute only on the other kind of system: a drive or a share
// (C:\x, \\server\x) where paths are POSIX ones. It is never joined to a
// folder here: the result would name a file in the current folder.
bool IsForeignPath(const std::wstring& path, PathStyle style = kNativePathStyle);

// Why an entry's file cannot be opened here, as far as can be told without
// starting it: a path of another system, and, with probe, a file that is not
// there. Empty when nothing is known against it (a URL, a bare name the
// search path may find, a file that is there).
TReason UnavailableReason(const TLaunchCommand& command, const TLocationProbe* probe,
                          PathStyle style = kNativePathStyle);

// The tag that names a file after its content: the first eight hexadecimal
// digits, lower case, of the SHA-256 of its bytes, as `sha256sum` prints them.
// A cache that keeps a picture by its file's path (the shell's icon cache,
// a dock's) then meets a new path for every new picture.
std::wstring ContentTag(std::span<const std::uint8_t> bytes);

// The launcher's icon file beside its configuration file, named after the
// icon: the same folder and name, with "." and the icon's content tag before
// ".ico" ("D:\L\Work.dvx" with an icon tagged 1a2b3c4d gives
// "D:\L\Work.1a2b3c4d.ico"). icon is the launcher's icon as it is stored.
std::wstring LauncherIconFileFor(const std::wstring& configPath, std::span<const std::uint8_t> icon,
                                 PathStyle style = kNativePathStyle);

// True when name (a file name, no folder) is stem, ".", a content tag (eight
// hexadecimal digits) and extension: a file named after its content for stem.
// Letters compare in any case for Windows, as its file names do.
bool IsContentNamed(const std::wstring& name, const std::wstring& stem, const std::wstring& extension,
                    PathStyle style = kNativePathStyle);

// The launcher's folder as a change of its icon leaves it.
struct TIconFolderUse {
  std::vector<std::wstring> names;  // the names of the files in the folder
  // A shortcut of this launcher named the file (a full path) before the change.
  std::function<bool(const std::wstring&)> wasLaunchers;
  // A shortcut (of any program) names the file now.
  std::function<bool(const std::wstring&)> inUse;
};
// The files (full paths) of earlier icons of the launcher that no shortcut
// uses any more, to be removed: every icon file named after its content for
// the launcher but newIcon, and the plain "<name>.ico" earlier versions wrote
// when a shortcut of the launcher named it (a file of that name that no
// shortcut of ours named may be the user's own picture). A file a shortcut
// still names stays, and so does everything else in the folder.
std::vector<std::wstring> EarlierLauncherIconFiles(const std::wstring& configPath, const std::wstring& newIcon,
                                                   const TIconFolderUse& use, PathStyle style = kNativePathStyle);

}  // namespace dorvane
