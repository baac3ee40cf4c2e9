// The desktop's dark and high-contrast choices, read from GSettings (the
// tests' in-memory backend) and applied to GTK's settings.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "gtk/Appearance.h"

namespace dorvane {
namespace {

std::string StringSetting(GtkSettings* settings, const char* name) {
  gchar* value = nullptr;
  g_object_get(settings, name, &value, nullptr);
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

bool BoolSetting(GtkSettings* settings, const char* name) {
  gboolean value = FALSE;
  g_object_get(settings, name, &value, nullptr);
  return value;
}

TEST(DesktopLook, DarkAndHighContrastAreReadAndApplied) {
  GSettings* ui = g_settings_new("org.gnome.desktop.interface");
  GSettings* a11y = g_settings_new("org.gnome.desktop.a11y.interface");
  GtkSettings* gtk = gtk_settings_get_default();
  const std::string theme = StringSetting(gtk, "gtk-theme-name");
  const bool preferDark = BoolSetting(gtk, "gtk-application-prefer-dark-theme");
  struct Case {
    const char* scheme;
    bool highContrast;
    bool dark;
    const char* theme;  // nullptr: the theme is left as it was
  };
  const Case cases[] = {
      {"default", false, false, nullptr},
      {"prefer-light", false, false, nullptr},
      {"prefer-dark", false, true, nullptr},
      {"default", true, false, "HighContrast"},
      {"prefer-dark", true, true, "HighContrastInverse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + (c.highContrast ? " high contrast" : ""));
    ASSERT_TRUE(g_settings_set_string(ui, "color-scheme", c.scheme));
    ASSERT_TRUE(g_settings_set_boolean(a11y, "high-contrast", c.highContrast));
    const TDesktopLook look = ReadDesktopLook();
    EXPECT_EQ(look.dark, c.dark);
    EXPECT_EQ(look.highContrast, c.highContrast);
    g_object_set(gtk, "gtk-theme-name", theme.c_str(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
    ApplyDesktopLook(look, gtk);
    EXPECT_EQ(BoolSetting(gtk, "gtk-application-prefer-dark-theme"), c.dark);
    EXPECT_EQ(StringSetting(gtk, "gtk-theme-name"), c.theme ? c.theme : theme);
  }
  g_settings_reset(ui, "color-scheme");
  g_settings_reset(a11y, "high-contrast");
  g_object_set(gtk, "gtk-theme-name", theme.c_str(), "gtk-application-prefer-dark-theme", preferDark, nullptr);
  g_object_unref(ui);
  g_object_unref(a11y);
}

}  // namespace
}  // namespace dorvane
