// The desktop's dark and high-contrast choices, read from GSettings (the
// tests' in-memory backend) and from the database file dconf's own service
// writes, and applied to GTK's settings.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "gtk/Appearance.h"
#include "gtk/DconfFile.h"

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

// Sets a key the way a desktop does: through dconf's service (started on the
// tests' private session bus), which rewrites the user's database file.
void SetInDconf(const char* schema, const char* key, const char* value) {
  const char* argv[] = {"gsettings", "set", schema, key, value, nullptr};
  gchar** env = g_environ_setenv(g_get_environ(), "GSETTINGS_BACKEND", "dconf", TRUE);
  gint status = -1;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                nullptr, nullptr, &status, &error);
  g_strfreev(env);
  ASSERT_TRUE(ran) << (error ? error->message : "");
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << schema << " " << key << " " << value;
}

TEST(DesktopLook, ReadFromTheFileDconfWrites) {
  // The service writes $XDG_CONFIG_HOME/dconf/user, which in the tests'
  // private home is here.
  const std::string database = std::string(g_get_home_dir()) + "/.config/dconf/user";
  // No file yet: the schemas' defaults, as GSettings gives them.
  const TDesktopLook none = ReadDesktopLookFromDconf(std::string(g_get_home_dir()) + "/no-such-database");
  EXPECT_FALSE(none.dark);
  EXPECT_FALSE(none.highContrast);
  struct Case {
    const char* scheme;
    const char* highContrast;
    bool dark;
    bool contrast;
  };
  const Case cases[] = {
      {"'prefer-dark'", "false", true, false},
      {"'prefer-light'", "false", false, false},
      {"'prefer-dark'", "true", true, true},
      {"'default'", "true", false, true},
      {"'default'", "false", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scheme) + " high contrast " + c.highContrast);
    ASSERT_NO_FATAL_FAILURE(SetInDconf("org.gnome.desktop.interface", "color-scheme", c.scheme));
    ASSERT_NO_FATAL_FAILURE(SetInDconf("org.gnome.desktop.a11y.interface", "high-contrast", c.highContrast));
    const TDesktopLook look = ReadDesktopLookFromDconf(database);
    EXPECT_EQ(look.dark, c.dark);
    EXPECT_EQ(look.highContrast, c.contrast);
  }
  // Keys the file holds under other names are not taken for these.
  EXPECT_EQ(ReadDconfValue(database, "/org/gnome/desktop/interface/color-schem"), nullptr);
  EXPECT_EQ(ReadDconfValue(database, "/org/gnome/desktop/a11y/color-scheme"), nullptr);
  // A file that is no database holds nothing.
  const std::string notDatabase = std::string(g_get_home_dir()) + "/not-a-database";
  ASSERT_TRUE(g_file_set_contents(notDatabase.c_str(), "GVariant but short", -1, nullptr));
  EXPECT_EQ(ReadDconfValue(notDatabase, "/org/gnome/desktop/interface/color-scheme"), nullptr);
}

// Which reads may bypass GSettings: only where dconf would read the user's
// database alone.
TEST(DesktopLook, DconfFileIsReadOnlyUnderItsDefaultProfile) {
  const std::string database = std::string(g_get_user_config_dir()) + "/dconf/user";
  const std::string runtimeProfile = std::string(g_get_user_runtime_dir()) + "/dconf.profile";
  const std::string backend = g_getenv("GSETTINGS_BACKEND") ? g_getenv("GSETTINGS_BACKEND") : "";
  // A profile of the machine's own names more than the user's database.
  bool systemProfile = g_file_test("/etc/dconf/profile/user", G_FILE_TEST_EXISTS);
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
    systemProfile = systemProfile || g_file_test((std::string(*dir) + "/dconf/profile/user").c_str(), G_FILE_TEST_EXISTS);
  struct Case {
    const char* backend;  // nullptr: unset
    const char* profile;  // DCONF_PROFILE, nullptr: unset
    bool runtimeProfile;
    bool direct;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, true},   {"dconf", nullptr, false, true},  {"memory", nullptr, false, false},
      {"keyfile", nullptr, false, false}, {nullptr, "user", false, false}, {nullptr, nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.backend ? c.backend : "(unset)") + " profile " + (c.profile ? c.profile : "(unset)") +
                 (c.runtimeProfile ? " runtime profile" : ""));
    if (c.backend) {
      g_setenv("GSETTINGS_BACKEND", c.backend, TRUE);
    } else {
      g_unsetenv("GSETTINGS_BACKEND");
    }
    if (c.profile) {
      g_setenv("DCONF_PROFILE", c.profile, TRUE);
    } else {
      g_unsetenv("DCONF_PROFILE");
    }
    if (c.runtimeProfile) {
      ASSERT_TRUE(g_file_set_contents(runtimeProfile.c_str(), "user-db:user\n", -1, nullptr));
    }
    EXPECT_EQ(DconfUserDatabaseIfSole(), c.direct && !systemProfile ? database : "");
    g_remove(runtimeProfile.c_str());
  }
  g_unsetenv("DCONF_PROFILE");
  g_setenv("GSETTINGS_BACKEND", backend.c_str(), TRUE);
}

}  // namespace
}  // namespace dorvane
