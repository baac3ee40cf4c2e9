// The least a program can do to show Dorvane's popup: register a class, create a
// topmost WS_POPUP | WS_THICKFRAME window as large as the list of 100 entries,
// paint it once (empty) and exit. Dorvane's start-up is measured against this.
//
// Built with DV_SHELL_CALLS it also makes the calls any launcher pinned to the
// taskbar makes before its first paint: COM on the user-interface thread, the
// process's taskbar identity and the taskbar's position. Against that build,
// what remains of Dorvane's start-up is its own work.
#include <windows.h>
#ifdef DV_SHELL_CALLS
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
#endif

namespace dorvane {
namespace {

// The list's client size with 100 rows of 40 pixels and its one-pixel rule.
constexpr int kClientWidth = 253;
constexpr int kClientHeight = 100 * 40 + 1;
constexpr DWORD kStyle = WS_POPUP | WS_THICKFRAME;
constexpr DWORD kExStyle = WS_EX_TOPMOST;

bool gPainted = false;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(hwnd, &ps);
      ::EndPaint(hwnd, &ps);
      // Closing through the message queue, as the launcher does after its
      // first painted list, so both pay for the same way out.
      if (!gPainted) {
        gPainted = true;
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

#ifdef DV_SHELL_CALLS
// In the order the launcher makes them: COM and the identity before any window.
void ShellCallsBeforeWindow() {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ::SetCurrentProcessExplicitAppUserModelID(L"Dorvane.Bench.ShellCalls");
}

void TaskbarQuery() {
  APPBARDATA bar{};
  bar.cbSize = sizeof(bar);
  bar.hWnd = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  ::SHAppBarMessage(ABM_GETTASKBARPOS, &bar);
}
#endif

int Run(HINSTANCE instance) {
#ifdef DV_SHELL_CALLS
  ShellCallsBeforeWindow();
#endif
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"DorvaneMinimalPopup";
  if (!::RegisterClassExW(&wc)) return 1;

  RECT bounds{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&bounds, kStyle, FALSE, kExStyle);
  HWND hwnd = ::CreateWindowExW(kExStyle, wc.lpszClassName, L"Minimal popup", kStyle, 0, 0,
                                bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance,
                                nullptr);
  if (!hwnd) return 1;
#ifdef DV_SHELL_CALLS
  TaskbarQuery();
#endif
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
#ifdef DV_SHELL_CALLS
  ::CoUninitialize();
#endif
  return gPainted ? 0 : 1;
}

}  // namespace
}  // namespace dorvane

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return dorvane::Run(instance); }
