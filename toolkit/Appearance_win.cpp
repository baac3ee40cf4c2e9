#include "toolkit/Appearance_win.h"

#include <uxtheme.h>

#include "toolkit/Theme_win.h"

namespace dorvane {

namespace {

// The first builds with each dark part: the dark control theme, and the
// menu calls that stay stable from then on.
constexpr std::uint32_t kDarkControlsBuild = 17763;
constexpr std::uint32_t kDarkMenusBuild = 18362;
// The frame attribute's number; older SDK headers lack the name.
constexpr DWORD kUseImmersiveDarkMode = 20;

// A library loaded from the system folder only, never from beside the
// program, and kept for the life of the process: the functions taken from
// it are called again on every colour change.
HMODULE SystemLibrary(const wchar_t* name) {
  if (HMODULE loaded = ::GetModuleHandleW(name)) return loaded;
  return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <class F>
F Function(HMODULE module, const char* nameOrOrdinal) {
  if (!module) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, nameOrOrdinal)));
}

// Undocumented uxtheme entries, known only by ordinal. The app mode: 0
// default (light menus), 1 allow dark, 2 force dark, 3 force light.
using SetPreferredAppModeFn = int(WINAPI*)(int);
using FlushMenuThemesFn = void(WINAPI*)();
constexpr int kForceDark = 2;
constexpr int kDefaultMode = 0;

struct MenuFunctions {
  SetPreferredAppModeFn setMode = nullptr;
  FlushMenuThemesFn flush = nullptr;
};

const MenuFunctions& Menus() {
  static const MenuFunctions functions = [] {
    MenuFunctions f;
    if (WindowsBuild() < kDarkMenusBuild) return f;
    HMODULE uxtheme = SystemLibrary(L"uxtheme.dll");
    f.setMode = Function<SetPreferredAppModeFn>(uxtheme, MAKEINTRESOURCEA(135));
    f.flush = Function<FlushMenuThemesFn>(uxtheme, MAKEINTRESOURCEA(136));
    if (!f.setMode || !f.flush) f = {};
    return f;
  }();
  return functions;
}

}  // namespace

std::optional<std::uint32_t> AppsUseLightTheme() {
  DWORD value = 0, size = sizeof(value);
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

bool HighContrastOn() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof(hc);
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

std::uint32_t WindowsBuild() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const std::uint32_t build = [] {
    auto get = Function<RtlGetVersionFn>(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return get && get(&info) == 0 ? static_cast<std::uint32_t>(info.dwBuildNumber) : 0u;
  }();
  return build;
}

bool IsColorSettingChange(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSCOLORCHANGE) return true;
  if (msg != WM_SETTINGCHANGE) return false;
  if (wp == SPI_SETHIGHCONTRAST) return true;
  const auto* area = reinterpret_cast<const wchar_t*>(lp);
  return area && ::lstrcmpiW(area, L"ImmersiveColorSet") == 0;
}

void SetDarkFrame(HWND window, bool dark) {
  // A frame never made dark is light already: a light start loads nothing.
  static bool everDark = false;
  if (!dark && !everDark) return;
  everDark = everDark || dark;
  using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const auto set = Function<DwmSetWindowAttributeFn>(SystemLibrary(L"dwmapi.dll"), "DwmSetWindowAttribute");
  if (!set || !window) return;
  const BOOL value = dark ? TRUE : FALSE;
  // Refused by systems that do not know the attribute: the frame stays as it is.
  (void)set(window, kUseImmersiveDarkMode, &value, sizeof(value));
}

void SetDarkControlTheme(HWND control, bool dark) {
  if (!control || WindowsBuild() < kDarkControlsBuild) return;
  // No names restore the control's own theme.
  (void)theme::SetWindowTheme(control, dark ? L"DarkMode_Explorer" : nullptr, nullptr);
}

bool DarkMenusAvailable() { return Menus().setMode != nullptr; }

void SetDarkMenus(bool dark) {
  const MenuFunctions& f = Menus();
  if (!f.setMode) return;
  f.setMode(dark ? kForceDark : kDefaultMode);
  f.flush();
}

}  // namespace dorvane
