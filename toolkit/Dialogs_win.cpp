#include "toolkit/Dialogs_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "i18n/Messages.h"
#include "i18n/Translation.h"
#include "platform/Geometry.h"
#include "toolkit/Application_win.h"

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

// Centred on its owner, as it should be, a dialog still has to stay on the
// screen: the popup sits against the taskbar, so centred on it the dialog
// would hang over the work area's edge with its buttons out of reach. Once
// the dialog has its size it is moved, where it must be, onto its monitor's
// work area.
HRESULT CALLBACK KeepOnWorkArea(HWND hwnd, UINT notification, WPARAM, LPARAM, LONG_PTR) noexcept {
  if (notification != TDN_CREATED) return S_OK;
  RECT r{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!::GetWindowRect(hwnd, &r) ||
      !::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
    return S_OK;
  const RECT& w = monitor.rcWork;
  const TRect moved =
      MoveFullyOntoMonitor(TRect{r.left, r.top, r.right, r.bottom}, TRect{w.left, w.top, w.right, w.bottom});
  if (moved.left != r.left || moved.top != r.top)
    ::SetWindowPos(hwnd, nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

// The longest path the system can name, terminator included: a buffer this
// large is never too small for one file, so no name is ever cut.
constexpr DWORD kLongestPath = 32768;

using FilePromptFn = BOOL(WINAPI*)(LPOPENFILENAMEW);

// The common dialogs are loaded when a prompt is first shown, from the system
// folder only: most starts show none, and loading them costs every start.
FilePromptFn FilePromptFunction(bool save) {
  static HMODULE module = ::LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<FilePromptFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, save ? "GetSaveFileNameW" : "GetOpenFileNameW")));
}

std::optional<std::wstring> PromptFile(HWND owner, const TFilePrompt& prompt, bool save) {
  UseThemedCommonControls();
  const std::wstring filter = NativeFilter(prompt.filter);
  std::wstring extension = prompt.defaultExtension;
  if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
  std::vector<wchar_t> buffer(kLongestPath, L'\0');
  prompt.fileName.copy(buffer.data(), std::min<std::size_t>(prompt.fileName.size(), kLongestPath - 1));

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = ::IsWindow(owner) ? owner : nullptr;
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = kLongestPath;
  ofn.lpstrInitialDir = prompt.initialFolder.empty() ? nullptr : prompt.initialFolder.c_str();
  ofn.lpstrTitle = prompt.title.empty() ? nullptr : prompt.title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The process's current folder stays where it was: relative paths in the
  // configuration are not to change meaning because a prompt was browsed.
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  ofn.Flags |= save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_NODEREFERENCELINKS;
  const FilePromptFn show = FilePromptFunction(save);
  const BOOL chosen = show && show(&ofn);
  if (!chosen) return std::nullopt;
  buffer.back() = L'\0';
  std::wstring path(buffer.data());
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

std::wstring NativeFilter(std::wstring_view filter) {
  std::wstring out;
  std::size_t parts = 0, start = 0;
  for (;;) {
    const std::size_t bar = filter.find(L'|', start);
    const std::wstring_view part = filter.substr(start, bar == std::wstring_view::npos ? bar : bar - start);
    out.append(part);
    out.push_back(L'\0');
    ++parts;
    if (bar == std::wstring_view::npos) break;
    start = bar + 1;
  }
  // The system reads pairs; a description without patterns would shift
  // every pair after it, and there is none after it.
  if (parts % 2 == 1) out.erase(out.size() - (filter.size() - (start)) - 1);
  if (out.empty()) return out;
  out.push_back(L'\0');
  return out;
}

std::optional<std::wstring> PromptOpenFile(HWND owner, const TFilePrompt& prompt) {
  return PromptFile(owner, prompt, false);
}

std::optional<std::wstring> PromptSaveFile(HWND owner, const TFilePrompt& prompt) {
  return PromptFile(owner, prompt, true);
}

TModalResult MessageDialog(HWND owner, const std::wstring& heading, const std::wstring& text, TMsgDlgType type,
                           TMsgDlgButtons buttons) {
  // Task dialogs live only in the themed common controls.
  UseThemedCommonControls();
  const std::wstring title = TitleFor(type);
  const std::wstring yes = TranslateText(msg::Yes), no = TranslateText(msg::No), ok = TranslateText(msg::Ok);
  if (TaskDialogIndirectFn taskDialog = FindTaskDialog()) {
    TASKDIALOG_BUTTON yesNo[2] = {{IDYES, yes.c_str()}, {IDNO, no.c_str()}};
    TASKDIALOG_BUTTON okOnly[1] = {{IDOK, ok.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
    config.pfCallback = &KeepOnWorkArea;
    config.pszWindowTitle = title.c_str();
    config.pszMainInstruction = heading.empty() ? nullptr : heading.c_str();
    config.pszContent = text.c_str();
    // A question asks before something is removed or overwritten: it warns,
    // as the system's own questions of that kind do, and is no mere notice.
    config.pszMainIcon = type == TMsgDlgType::Error                                           ? TD_ERROR_ICON
                         : type == TMsgDlgType::Warning || type == TMsgDlgType::Confirmation ? TD_WARNING_ICON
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
  flags |= type == TMsgDlgType::Error                                           ? MB_ICONERROR
           : type == TMsgDlgType::Warning || type == TMsgDlgType::Confirmation ? MB_ICONWARNING
                                                                               : MB_ICONINFORMATION;
  switch (::MessageBoxW(owner, body.c_str(), title.c_str(), flags | MB_TASKMODAL)) {
    case IDYES: return TModalResult::Yes;
    case IDNO: return TModalResult::No;
    case IDOK: return TModalResult::Ok;
    default: return TModalResult::Cancel;
  }
}

}  // namespace dorvane
