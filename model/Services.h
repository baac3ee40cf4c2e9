#pragma once
// The calls of the launcher window that leave the process: opening a file
// through the shell, writing a shortcut, and modal prompts and dialogs. The window speaks only to these
// interfaces, so a test can script and observe them.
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
};

class IShellServices {
 public:
  virtual ~IShellServices() = default;
  // Opens file with the verb "open", its parameters and working folder. True
  // when the launch started; when it did not, the system has told the user
  // why already, in its own words, as it does for a double-click.
  [[nodiscard]] virtual bool Open(const std::wstring& file, const std::wstring& parameters,
                                  const std::wstring& folder) = 0;
  // Writes a shortcut file through the shell's link object, replacing a file
  // of that name; the failed step and the system's reason otherwise.
  [[nodiscard]] virtual TShellResult CreateShortcut(const TShortcutRequest& request) = 0;
  // The user's own desktop folder; "" when the shell cannot tell.
  virtual std::wstring DesktopFolder() = 0;
  // Gives the shortcuts on the user's desktop that start the launcher on
  // configPath the icon file iconPath; one moved elsewhere is left alone.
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
