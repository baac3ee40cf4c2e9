/*
 * Forwards visual-styles calls to uxtheme.dll, found at run time. Each wrapper looks its function
 * up through Find on its first call and keeps the pointer in a static, then forwards its arguments
 * or returns a fixed fallback. A failed lookup is kept too and not tried again.
 */
#include "toolkit/Theme_win.h"

namespace dorvane::theme {
namespace {

HMODULE Library() {
  // Not freed here, because the pointers kept by the wrappers lead into this module.
  static const HMODULE module = ::LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module;
}

template <class Fn>
Fn Find(const char* name) {
  HMODULE module = Library();
  // The step through void* allows the cast to Fn. Nothing checks that Fn matches the real
  // function, so its parameters and WINAPI must be exact.
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace

BOOL IsThemeActive() {
  static const auto fn = Find<BOOL(WINAPI*)()>("IsThemeActive");
  return fn ? fn() : FALSE;
}

// Null is also the system's answer when no theme data matches, so callers have one case to test.
HTHEME OpenThemeData(HWND window, LPCWSTR classList) {
  static const auto fn = Find<HTHEME(WINAPI*)(HWND, LPCWSTR)>("OpenThemeData");
  return fn ? fn(window, classList) : nullptr;
}

HRESULT CloseThemeData(HTHEME theme) {
  static const auto fn = Find<HRESULT(WINAPI*)(HTHEME)>("CloseThemeData");
  // A failure code, so SUCCEEDED is false for a call that did nothing.
  return fn ? fn(theme) : E_NOTIMPL;
}

BOOL IsThemePartDefined(HTHEME theme, int part, int state) {
  static const auto fn = Find<BOOL(WINAPI*)(HTHEME, int, int)>("IsThemePartDefined");
  return fn ? fn(theme, part, state) : FALSE;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, LPCRECT clip) {
  static const auto fn = Find<HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT)>("DrawThemeBackground");
  return fn ? fn(theme, dc, part, state, rect, clip) : E_NOTIMPL;
}

HRESULT DrawThemeTextEx(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, LPRECT rect,
                        const DTTOPTS* options) {
  static const auto fn =
      Find<HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*)>("DrawThemeTextEx");
  return fn ? fn(theme, dc, part, state, text, length, flags, rect, options) : E_NOTIMPL;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour) {
  static const auto fn = Find<HRESULT(WINAPI*)(HTHEME, int, int, int, COLORREF*)>("GetThemeColor");
  return fn ? fn(theme, part, state, property, colour) : E_NOTIMPL;
}

HRESULT SetWindowTheme(HWND window, LPCWSTR appName, LPCWSTR idList) {
  static const auto fn = Find<HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR)>("SetWindowTheme");
  return fn ? fn(window, appName, idList) : E_NOTIMPL;
}

}  // namespace dorvane::theme
