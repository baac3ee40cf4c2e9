#include "toolkit/Application_win.h"

#include <commctrl.h>

#include <string>

#include "toolkit/Form_win.h"
#include "toolkit/ManifestIds.h"

namespace dorvane {

namespace {

// The activation context of the themed common controls, active until the
// thread ends.
class ThemedControlsContext {
 public:
  ThemedControlsContext() {
    HMODULE exe = ::GetModuleHandleW(nullptr);
    if (!::FindResourceW(exe, MAKEINTRESOURCEW(DORVANE_CONTROLS_MANIFEST), RT_MANIFEST)) return;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = ::GetModuleFileNameW(exe, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return;
      if (n < path.size()) {
        path.resize(n);
        break;
      }
      path.resize(path.size() * 2);
    }
    ACTCTXW act{};
    act.cbSize = sizeof(act);
    act.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    act.lpSource = path.c_str();
    act.hModule = exe;
    act.lpResourceName = MAKEINTRESOURCEW(DORVANE_CONTROLS_MANIFEST);
    HANDLE context = ::CreateActCtxW(&act);
    if (context == INVALID_HANDLE_VALUE) return;
    if (!::ActivateActCtx(context, &cookie_)) {
      ::ReleaseActCtx(context);
      return;
    }
    context_ = context;
  }
  ~ThemedControlsContext() {
    if (!context_) return;
    ::DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, cookie_);
    ::ReleaseActCtx(context_);
  }
  ThemedControlsContext(const ThemedControlsContext&) = delete;
  ThemedControlsContext& operator=(const ThemedControlsContext&) = delete;

 private:
  HANDLE context_ = nullptr;
  ULONG_PTR cookie_ = 0;
};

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

void UseThemedCommonControls() { thread_local ThemedControlsContext context; }

void InitCommonControlsOnce() {
  thread_local const bool done = [] {
    // Asked for at run time: linking to it would load it with the process,
    // before the themed version is chosen. The first common control (the
    // editor's, a tooltip) is what needs the themed version, not the start:
    // the list is owner-drawn and looks the same in either.
    UseThemedCommonControls();
    HMODULE comctl = ::LoadLibraryW(L"comctl32.dll");
    if (!comctl) return false;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(::GetProcAddress(comctl, "InitCommonControlsEx")));
    const INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    return init && init(&icc);
  }();
  (void)done;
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
