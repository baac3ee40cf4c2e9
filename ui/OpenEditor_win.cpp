#include "ui/OpenEditor_win.h"

namespace dorvane {

namespace {

constexpr const wchar_t* kMarkProperty = L"Dorvane.OpenEditor";

struct TSearch {
  ATOM atom;
  HWND found;
};

BOOL CALLBACK MatchMark(HWND window, LPARAM lp) {
  auto* search = reinterpret_cast<TSearch*>(lp);
  // The property holds the atom as a handle-sized number.
  if (reinterpret_cast<UINT_PTR>(::GetPropW(window, kMarkProperty)) == search->atom) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void TOpenEditorMark::Set(HWND window, const std::wstring& launcherId) {
  Clear();
  if (!window || launcherId.empty()) return;
  const ATOM atom = ::GlobalAddAtomW(launcherId.c_str());
  if (!atom) return;
  if (!::SetPropW(window, kMarkProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)))) {
    ::GlobalDeleteAtom(atom);
    return;
  }
  window_ = window;
  atom_ = atom;
}

void TOpenEditorMark::Clear() noexcept {
  if (!atom_) return;
  if (::IsWindow(window_)) ::RemovePropW(window_, kMarkProperty);
  ::GlobalDeleteAtom(atom_);
  atom_ = 0;
  window_ = nullptr;
}

HWND FindOpenEditor(const std::wstring& launcherId) {
  if (launcherId.empty()) return nullptr;
  // An atom left by a process that was killed finds no window: a plain start.
  TSearch search{::GlobalFindAtomW(launcherId.c_str()), nullptr};
  if (!search.atom) return nullptr;
  ::EnumWindows(MatchMark, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool BringOpenEditorForward(const std::wstring& launcherId) {
  HWND editor = FindOpenEditor(launcherId);
  if (!editor) return false;
  if (::IsIconic(editor)) ::ShowWindow(editor, SW_RESTORE);
  // A start from the taskbar is the foreground process, which may hand the
  // foreground on.
  ::SetForegroundWindow(editor);
  return true;
}

}  // namespace dorvane
