#pragma once
#include <windows.h>

#include <string>

#include "toolkit/Dialogs.h"

namespace dorvane {

// A modal message dialog with a heading; its title and button texts are
// translated. Without a heading, the dialog's kind gives the title.
TModalResult MessageDialog(HWND owner, const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                           TMsgDlgButtons buttons);

}  // namespace dorvane
