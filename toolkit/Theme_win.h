#pragma once
// The visual-styles calls the window draws with, loaded from the system folder
// when first used. Imported at link time, the library would be initialised
// before the program's first line on every start, and could be found beside
// the program before the system folder was the only place to look. Every call
// answers as "no theme" when the library or the function is missing.
#include <windows.h>
#include <uxtheme.h>

namespace dorvane::theme {

BOOL IsThemeActive();
HTHEME OpenThemeData(HWND window, LPCWSTR classList);
HRESULT CloseThemeData(HTHEME theme);
BOOL IsThemePartDefined(HTHEME theme, int part, int state);
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, LPCRECT clip);
HRESULT DrawThemeTextEx(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, LPRECT rect,
                        const DTTOPTS* options);
HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour);
HRESULT SetWindowTheme(HWND window, LPCWSTR appName, LPCWSTR idList);

}  // namespace dorvane::theme
