#pragma once
// The calls of the launcher window that leave the process: opening a file
// through the shell, showing one in its folder, writing a shortcut, and
// modal prompts and dialogs. The window speaks only to these interfaces, so
// a test can script and observe them.
#include <optional>
#include <string>

#include "platform/Shell.h"
#include "platform/Dialogs.h"

namespace dorvane {

// A shortcut to write: the link file and the fields set on it.
struct TShortcutRequest {
  std::wstring link;
  std::wstring target;
  std::wstring arguments;
  std::wstring workingDir;
  std::wstring appUserModelId;  // the taskbar identity the shortcut carries
  std::wstring iconPath;        // the icon file it shows; the program's own when empty
};

// The verbs an entry is started with, as the shell names them; never translated.
namespace verb {
inline constexpr const wchar_t* Open = L"open";
// Elevated, as the Start menu's and the taskbar's "Run as administrator".
inline constexpr const wchar_t* RunAs = L"runas";
}  // namespace verb

// How the start of an entry came out.
enum class TStartResult {
  Started,
  // The user said no to the system's question (the elevation prompt): what
  // they chose, so nothing to report.
  Declined,
  // The system could not start it and has told the user why, in its own words.
  Failed
};

class IShellServices {
 public:
  virtual ~IShellServices() = default;
  // Opens a file of the program's own (the help document) with the verb
  // "open", its parameters and working folder. True when the launch
  // started; when it did not, the system has told the user why already, in
  // its own words, as it does for a double-click.
  [[nodiscard]] virtual bool Open(const std::wstring& file, const std::wstring& parameters,
                                  const std::wstring& folder) = 0;
  // Starts an entry's file with verb, its parameters and working folder, as
  // a double-click (verb::Open) or the shell's "Run as administrator"
  // (verb::RunAs) would.
  [[nodiscard]] virtual TStartResult Start(const std::wstring& verb, const std::wstring& file,
                                           const std::wstring& parameters, const std::wstring& folder) = 0;
  // Opens the folder holding path (a file or a folder; absolute) in the file
  // manager with path selected; the failed step and the system's reason
  // otherwise.
  [[nodiscard]] virtual TShellResult ShowInFolder(const std::wstring& path) = 0;
  // Writes a shortcut file through the shell's link object, replacing a file
  // of that name; the failed step and the system's reason otherwise.
  [[nodiscard]] virtual TShellResult CreateShortcut(const TShortcutRequest& request) = 0;
  // The user's own desktop folder; "" when the shell cannot tell.
  virtual std::wstring DesktopFolder() = 0;
  // Gives every shortcut of the launcher on configPath (on the desktop, in
  // the Start menu, pinned to the taskbar) the icon file iconPath, and
  // removes the launcher's earlier icon files that no shortcut uses any
  // more; one moved elsewhere is left alone.
  [[nodiscard]] virtual TShellResult SetLauncherShortcutIcon(const std::wstring& configPath,
                                                             const std::wstring& iconPath) = 0;
};

class IPrompts {
 public:
  virtual ~IPrompts() = default;
  virtual TModalResult MessageDialog(const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons) = 0;
  // The chosen file, or nothing when the user cancelled.
  virtual std::optional<std::wstring> OpenFile(const TFilePrompt& prompt) = 0;
  virtual std::optional<std::wstring> SaveFile(const TFilePrompt& prompt) = 0;
};

}  // namespace dorvane
