#include "ui/Services_win.h"

#include <shellapi.h>

#include "toolkit/Dialogs_win.h"

namespace dorvane {

void TShellServices::Open(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder) {
  ::ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), folder.c_str(), SW_SHOWNORMAL);
}

TShellResult TShellServices::CreateShortcut(const TShortcutRequest& r) {
  return WriteShortcut(r.link, r.target, r.arguments, r.workingDir, r.appUserModelId);
}

std::wstring TShellServices::DesktopFolder() { return dorvane::DesktopFolder(); }

TModalResult TPrompts::MessageDialog(const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons) {
  HWND owner = ::IsWindow(owner_) ? owner_ : nullptr;
  return dorvane::MessageDialog(owner, heading, text, type, buttons);
}

std::optional<std::wstring> TPrompts::OpenFile(const TFilePrompt& prompt) {
  return PromptOpenFile(::IsWindow(owner_) ? owner_ : nullptr, prompt);
}

std::optional<std::wstring> TPrompts::SaveFile(const TFilePrompt& prompt) {
  return PromptSaveFile(::IsWindow(owner_) ? owner_ : nullptr, prompt);
}

}  // namespace dorvane
