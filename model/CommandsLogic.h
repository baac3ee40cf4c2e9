#pragma once
// Where the help document and a new launcher's desktop shortcut are, decided
// without a window or a shell, so each rule is checked on its own.
#include <functional>
#include <string>

#include "platform/FileSystem.h"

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

// The launcher's icon file beside its configuration file: the same folder
// and name, with ".ico" for the extension ("D:\L\Work.dvx" gives "D:\L\Work.ico").
std::wstring LauncherIconFileFor(const std::wstring& configPath, PathStyle style = kNativePathStyle);

}  // namespace dorvane
