#include "toolkit/Application_win.h"

#include "toolkit/Form_win.h"

namespace dorvane {

namespace {

void Dispatch(MSG& msg) {
  if (TForm::PreTranslate(msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

}  // namespace

int RunMessageLoop(TForm& mainForm) {
  if (!mainForm.HandleAllocated()) return 0;
  mainForm.SetQuitOnDestroy(true);
  MSG msg{};
  for (;;) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return 1;
    Dispatch(msg);
  }
}

void ProcessMessages() {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The loop that owns the quit must still see it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

}  // namespace dorvane
