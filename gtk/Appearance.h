#pragma once
// The desktop's look where GTK 3 does not follow it by itself: GNOME's
// colour scheme ("prefer-dark") and its high-contrast setting live in
// GSettings, which GTK 3 never reads. Applied to GTK's settings before the
// first window exists, so the popup is drawn that way from its first paint.
#include <gtk/gtk.h>

#include <string>

namespace dorvane {

struct TDesktopLook {
  bool dark = false;
  bool highContrast = false;
};

// What the desktop asks for; nothing when its schemas are not installed.
TDesktopLook ReadDesktopLook();

// The same read from dconf's user database file alone (a missing file holds
// nothing), as GSettings reads it under dconf's default profile.
TDesktopLook ReadDesktopLookFromDconf(const std::string& database);

// Dark asks the theme for its dark variant; high contrast picks GTK's own
// high-contrast theme (its inverse when dark as well).
void ApplyDesktopLook(const TDesktopLook& look, GtkSettings* settings);

}  // namespace dorvane
