#pragma once
// The Windows system beside the launcher window, as the presenter asks for
// it: everything that leaves the process goes through the shell and prompt
// seams, so the window tests can script and observe it.
#include "presenter/Desktop.h"

namespace dorvane {

class TWindowsDesktop final : public ILauncherDesktop {
 public:
  explicit TWindowsDesktop(IShellServices& shell) noexcept : shell_(shell) {}

  TStartOutcome Start(const TLaunchCommand& command, const std::wstring& verb) override;
  TStartOutcome OpenDocument(const std::wstring& file) override;
  TStepResult ShowInFolder(const std::wstring& path) override;
  std::wstring FullPath(const std::wstring& path) override;
  // The desktop shortcut that starts the program on the launcher, carrying
  // the launcher's taskbar identity.
  TStepResult MakeLauncherShortcuts(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override;
  std::vector<std::uint8_t> LauncherIconFrom(const std::wstring& file) override;
  TStepResult WriteLauncherIcon(const std::wstring& launcherPath, const std::vector<std::uint8_t>& icon) override;
  TStepResult GiveLauncherIcon(const std::wstring& launcherPath, const std::wstring& iconFile) override;
  std::vector<std::uint8_t> EntryIconFrom(const std::wstring& file) override;
  std::optional<TFileDetails> FileDetails(const std::wstring& file) override;
  std::vector<std::wstring> Languages() override;

 private:
  IShellServices& shell_;
};

}  // namespace dorvane
