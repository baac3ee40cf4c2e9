#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/Dialogs.h"

namespace dorvane {

// A modal message dialog with a heading; its title and button texts are
// translated. Without a heading, the dialog's kind gives the title.
TModalResult MessageDialog(HWND owner, const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                           TMsgDlgButtons buttons);

// The file the user chose to open, or nothing when the prompt was cancelled.
// A chosen shortcut is returned as the shortcut file itself, not its target:
// the editor reads the shortcut's fields and shows its own icon. Paths of any
// length arrive whole.
std::optional<std::wstring> PromptOpenFile(HWND owner, const TFilePrompt& prompt);
// The file name to save to, after the user confirmed replacing an existing
// file; the default extension is added to a name typed without one.
std::optional<std::wstring> PromptSaveFile(HWND owner, const TFilePrompt& prompt);

// The system's filter form of "Desc|*.a;*.b|All|*.*": each part ended by a
// NUL and the whole by a second one. A trailing lone description is dropped.
std::wstring NativeFilter(std::wstring_view filter);

}  // namespace dorvane
