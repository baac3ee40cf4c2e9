#pragma once
// One window per launcher file while its editor is open. A window in edit
// mode stays open while other programs are active, so a second start of the
// same launcher (a click on its pinned button) would open a second popup on
// the file, whose changes the two windows would then both be writing. The
// window in edit mode marks itself with the launcher's identity; a start
// that finds the mark brings that window to the front instead.
#include <windows.h>

#include <string>

namespace dorvane {

// The mark of a window whose editor is open on the launcher of one identity
// (the launcher's taskbar identity, so every spelling of the path agrees).
// A global atom names the identity and a window property carries the atom:
// a start that finds no atom (nearly every start) looks no further.
class TOpenEditorMark {
 public:
  TOpenEditorMark() = default;
  ~TOpenEditorMark() { Clear(); }
  TOpenEditorMark(const TOpenEditorMark&) = delete;
  TOpenEditorMark& operator=(const TOpenEditorMark&) = delete;

  void Set(HWND window, const std::wstring& launcherId);
  void Clear() noexcept;
  bool IsSet() const noexcept { return atom_ != 0; }

 private:
  HWND window_ = nullptr;
  ATOM atom_ = 0;
};

// The window whose editor is open on the launcher of this identity, or none.
HWND FindOpenEditor(const std::wstring& launcherId);

// Brings the open editor of the launcher to the front; false when there is
// none, and the start goes on as usual.
bool BringOpenEditorForward(const std::wstring& launcherId);

}  // namespace dorvane
