#include "gtk/Appearance.h"

#include <optional>
#include <string>

#include "gtk/DconfFile.h"

namespace dorvane {
namespace {

constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";
constexpr char kA11ySchema[] = "org.gnome.desktop.a11y.interface";

// A schema that is not installed would abort g_settings_new(): asked first.
GSettingsSchema* SchemaWithKey(const char* schemaId, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
  if (schema && !g_settings_schema_has_key(schema, key)) {
    g_settings_schema_unref(schema);
    return nullptr;
  }
  return schema;
}

GSettings* SettingsIfInstalled(const char* schemaId, const char* key) {
  GSettingsSchema* schema = SchemaWithKey(schemaId, key);
  if (!schema) return nullptr;
  g_settings_schema_unref(schema);
  return g_settings_new(schemaId);
}

TDesktopLook ReadThroughGSettings() {
  TDesktopLook look;
  if (GSettings* ui = SettingsIfInstalled(kInterfaceSchema, "color-scheme")) {
    gchar* scheme = g_settings_get_string(ui, "color-scheme");
    look.dark = scheme && std::string(scheme) == "prefer-dark";
    g_free(scheme);
    g_object_unref(ui);
  }
  if (GSettings* a11y = SettingsIfInstalled(kA11ySchema, "high-contrast")) {
    look.highContrast = g_settings_get_boolean(a11y, "high-contrast");
    g_object_unref(a11y);
  }
  return look;
}

// A key's value as GSettings gives it from the user's database alone: the
// stored value when it has the key's type, else the schema's default (with
// the distribution's overrides). Nothing when the schema is not installed.
TVariantPtr ReadKey(const std::string& database, const char* schemaId, const char* key) {
  GSettingsSchema* schema = SchemaWithKey(schemaId, key);
  if (!schema) return nullptr;
  GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
  const char* path = g_settings_schema_get_path(schema);
  TVariantPtr value;
  if (path) {
    value = ReadDconfValue(database, (std::string(path) + key).c_str());
    if (value && !g_variant_is_of_type(value.get(), g_settings_schema_key_get_value_type(schemaKey))) value.reset();
  }
  if (!value) value.reset(g_settings_schema_key_get_default_value(schemaKey));
  g_settings_schema_key_unref(schemaKey);
  g_settings_schema_unref(schema);
  return value;
}

}  // namespace

TDesktopLook ReadDesktopLookFromDconf(const std::string& database) {
  TDesktopLook look;
  if (TVariantPtr scheme = ReadKey(database, kInterfaceSchema, "color-scheme")) {
    look.dark = g_variant_is_of_type(scheme.get(), G_VARIANT_TYPE_STRING) &&
                std::string(g_variant_get_string(scheme.get(), nullptr)) == "prefer-dark";
  }
  if (TVariantPtr contrast = ReadKey(database, kA11ySchema, "high-contrast")) {
    look.highContrast = g_variant_is_of_type(contrast.get(), G_VARIANT_TYPE_BOOLEAN) &&
                        g_variant_get_boolean(contrast.get());
  }
  return look;
}

TDesktopLook ReadDesktopLook() {
  // Where dconf would read the user's database alone, so does this, without
  // starting dconf's engine before the first paint; elsewhere only GSettings
  // knows what applies.
  if (const std::string database = DconfUserDatabaseIfSole(); !database.empty())
    return ReadDesktopLookFromDconf(database);
  return ReadThroughGSettings();
}

void ApplyDesktopLook(const TDesktopLook& look, GtkSettings* settings) {
  if (!settings) return;
  if (look.highContrast)
    g_object_set(settings, "gtk-theme-name", look.dark ? "HighContrastInverse" : "HighContrast", nullptr);
  if (look.dark) g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

}  // namespace dorvane
