#pragma once
// The calls of the launcher window that leave the process: opening a file
// through the shell and modal message dialogs. The window speaks only to these
// interfaces, so a test can script and observe them.
#include <optional>
#include <string>

#include "toolkit/Dialogs.h"

namespace dorvane {

class IShellServices {
 public:
  virtual ~IShellServices() = default;
  // Opens file with the verb "open", its parameters and working folder; the
  // outcome is not examined.
  virtual void Open(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) = 0;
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
