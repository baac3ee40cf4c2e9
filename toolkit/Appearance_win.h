#pragma once
// What the system says about the user's colours, and the system's own dark
// drawing where it has one: the title bar, the themed controls, menus. Every
// call that needs a newer Windows looks for it first and does nothing where
// it is missing (older Windows, Wine).
#include <windows.h>

#include <cstdint>
#include <optional>

namespace dorvane {

// The user's "apps use light theme" choice; none where the system has no such value.
std::optional<std::uint32_t> AppsUseLightTheme();
// High contrast is on.
bool HighContrastOn();
// The build number the system reports of itself (not the compatibility
// answer GetVersionEx gives); 0 when it cannot be read.
std::uint32_t WindowsBuild();

// A message that says the colour settings may have changed: the apps' light
// or dark choice, high contrast, the system colours.
bool IsColorSettingChange(UINT msg, WPARAM wp, LPARAM lp);

// Asks the window manager for a dark (or the normal) frame and title bar.
void SetDarkFrame(HWND window, bool dark);
// The system's dark look for a themed control (edit fields, push buttons,
// tooltips) or its normal one again.
void SetDarkControlTheme(HWND control, bool dark);
// Context menus of this process dark or light from now on.
void SetDarkMenus(bool dark);
// Whether context menus can be made dark on this system at all.
bool DarkMenusAvailable();

}  // namespace dorvane
