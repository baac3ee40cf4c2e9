#pragma once
// The real shell and dialogs behind the window's seams.
#include <windows.h>

#include <string>
#include <vector>

#include "model/Services.h"

namespace dorvane {

// Gives every shortcut of the launcher on configPath in folders the icon file
// iconPath (beside the launcher file), then removes the files of the
// launcher's earlier icons that no shortcut there uses any more
// (EarlierLauncherIconFiles); nothing else in the launcher's folder is
// touched. A removal that fails leaves a file no shortcut shows, which is
// no failure of the change.
TShellResult GiveLauncherShortcutsIcon(const std::vector<TShortcutFolder>& folders, const std::wstring& configPath,
                                       const std::wstring& iconPath);

class TShellServices final : public IShellServices {
 public:
  // owner: the window the system's error messages belong to; none while it
  // does not exist.
  void SetOwner(HWND owner) noexcept { owner_ = owner; }
  bool Open(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) override;
  TStartResult Start(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                     const std::wstring& folder) override;
  TShellResult ShowInFolder(const std::wstring& path) override;
  TShellResult CreateShortcut(const TShortcutRequest& request) override;
  std::wstring DesktopFolder() override;
  TShellResult SetLauncherShortcutIcon(const std::wstring& configPath, const std::wstring& iconPath) override;

 private:
  HWND owner_ = nullptr;
};

class TPrompts final : public IPrompts {
 public:
  // owner: the window the dialogs belong to; none while it does not exist.
  void SetOwner(HWND owner) noexcept { owner_ = owner; }
  TModalResult MessageDialog(const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                             TMsgDlgButtons buttons) override;
  std::optional<std::wstring> OpenFile(const TFilePrompt& prompt) override;
  std::optional<std::wstring> SaveFile(const TFilePrompt& prompt) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace dorvane
