#include "toolkit/Dialogs_win.h"

#include <commctrl.h>

#include "i18n/Messages.h"
#include "i18n/Translation.h"

namespace dorvane {

namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

std::wstring TitleFor(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Error: return TranslateText(msg::Error);
    case TMsgDlgType::Warning: return TranslateText(msg::Warning);
    case TMsgDlgType::Information: return TranslateText(msg::Information);
    case TMsgDlgType::Confirmation: return TranslateText(msg::Confirm);
  }
  return {};
}

// Only version 6 of the common controls has task dialogs; the old DLL is asked
// at run time so the program still starts without it.
TaskDialogIndirectFn FindTaskDialog() {
  HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
  if (!comctl) comctl = ::LoadLibraryW(L"comctl32.dll");
  if (!comctl) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFn>(
      reinterpret_cast<void*>(::GetProcAddress(comctl, "TaskDialogIndirect")));
}

}  // namespace

TModalResult MessageDialog(HWND owner, const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                           TMsgDlgButtons buttons) {
  const std::wstring title = TitleFor(type);
  const std::wstring yes = TranslateText(msg::Yes), no = TranslateText(msg::No), ok = TranslateText(msg::Ok);
  if (TaskDialogIndirectFn taskDialog = FindTaskDialog()) {
    TASKDIALOG_BUTTON yesNo[2] = {{IDYES, yes.c_str()}, {IDNO, no.c_str()}};
    TASKDIALOG_BUTTON okOnly[1] = {{IDOK, ok.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszMainInstruction = heading.empty() ? nullptr : heading.c_str();
    config.pszContent = text.c_str();
    config.pszMainIcon = type == TMsgDlgType::Error     ? TD_ERROR_ICON
                         : type == TMsgDlgType::Warning ? TD_WARNING_ICON
                                                        : TD_INFORMATION_ICON;
    if (buttons == TMsgDlgButtons::YesNo) {
      config.pButtons = yesNo;
      config.cButtons = 2;
      config.nDefaultButton = IDYES;
    } else {
      config.pButtons = okOnly;
      config.cButtons = 1;
    }
    int pressed = 0;
    if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
      if (pressed == IDYES) return TModalResult::Yes;
      if (pressed == IDNO) return TModalResult::No;
      if (pressed == IDOK) return TModalResult::Ok;
      return TModalResult::Cancel;
    }
  }
  // Without task dialogs the system's message box serves; its buttons keep
  // the system's own texts.
  std::wstring body = heading.empty() ? text : heading + L"\r\n\r\n" + text;
  UINT flags = buttons == TMsgDlgButtons::YesNo ? MB_YESNO : MB_OK;
  flags |= type == TMsgDlgType::Error ? MB_ICONERROR
           : type == TMsgDlgType::Warning ? MB_ICONWARNING
           : type == TMsgDlgType::Confirmation ? MB_ICONQUESTION
                                               : MB_ICONINFORMATION;
  switch (::MessageBoxW(owner, body.c_str(), title.c_str(), flags | MB_TASKMODAL)) {
    case IDYES: return TModalResult::Yes;
    case IDNO: return TModalResult::No;
    case IDOK: return TModalResult::Ok;
    default: return TModalResult::Cancel;
  }
}

}  // namespace dorvane
