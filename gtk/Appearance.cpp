#include "gtk/Appearance.h"

#include <string>

namespace dorvane {
namespace {

// A schema that is not installed would abort g_settings_new(): asked first.
GSettings* SettingsIfInstalled(const char* schemaId, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
  if (!schema) return nullptr;
  const bool hasKey = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  return hasKey ? g_settings_new(schemaId) : nullptr;
}

}  // namespace

TDesktopLook ReadDesktopLook() {
  TDesktopLook look;
  if (GSettings* ui = SettingsIfInstalled("org.gnome.desktop.interface", "color-scheme")) {
    gchar* scheme = g_settings_get_string(ui, "color-scheme");
    look.dark = scheme && std::string(scheme) == "prefer-dark";
    g_free(scheme);
    g_object_unref(ui);
  }
  if (GSettings* a11y = SettingsIfInstalled("org.gnome.desktop.a11y.interface", "high-contrast")) {
    look.highContrast = g_settings_get_boolean(a11y, "high-contrast");
    g_object_unref(a11y);
  }
  return look;
}

void ApplyDesktopLook(const TDesktopLook& look, GtkSettings* settings) {
  if (!settings) return;
  if (look.highContrast)
    g_object_set(settings, "gtk-theme-name", look.dark ? "HighContrastInverse" : "HighContrast", nullptr);
  if (look.dark) g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

}  // namespace dorvane
