#include "platform/Locale.h"
#include "platform/Text.h"

namespace dorvane {
namespace {

bool IsTwoLetters(std::wstring_view s) {
  auto letter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
  return s.size() == 2 && letter(s[0]) && letter(s[1]);
}

// Common locales whose ISO names are not both two letters. Codes follow the
// catalogue names gettext uses for these languages, so a translator's folder
// name matches; Dari shares its catalogues with Persian.
struct KnownLocale {
  const wchar_t* name;
  const wchar_t* code;
};
constexpr KnownLocale kKnownLocales[] = {
    {L"fil-PH", L"fil_PH"},      {L"haw-US", L"haw_US"}, {L"quc-Latn-GT", L"quc_GT"}, {L"qut-GT", L"quc_GT"},
    {L"quz-BO", L"quz_BO"},      {L"quz-EC", L"quz_EC"}, {L"quz-PE", L"quz_PE"},      {L"arn-CL", L"arn_CL"},
    {L"moh-CA", L"moh_CA"},      {L"sah-RU", L"sah_RU"}, {L"gsw-FR", L"gsw_FR"},      {L"prs-AF", L"fa_AF"},
    {L"kok-IN", L"kok_IN"},      {L"hsb-DE", L"hsb_DE"}, {L"dsb-DE", L"dsb_DE"},      {L"nso-ZA", L"nso_ZA"},
    {L"syr-SY", L"syr_SY"},      {L"smn-FI", L"smn_FI"}, {L"sms-FI", L"sms_FI"},      {L"es-419", L"es_419"},
    {L"tzm-Latn-DZ", L"tzm_DZ"},
};

}  // namespace

std::wstring LocaleCodeFromNames(std::wstring_view isoLanguage, std::wstring_view isoCountry,
                                 std::wstring_view localeName) {
  if (IsTwoLetters(isoLanguage) && IsTwoLetters(isoCountry)) {
    // Windows still reports Norwegian Bokmal as "no" on some systems; catalogues use "nb".
    std::wstring code = EqualsAsciiNoCase(isoLanguage, L"no") ? std::wstring(L"nb") : std::wstring(isoLanguage);
    return code + L'_' + std::wstring(isoCountry);
  }
  for (const auto& known : kKnownLocales)
    if (EqualsAsciiNoCase(localeName, known.name)) return known.code;
  return L"C";
}

std::wstring WithoutCodeset(std::wstring_view value) { return std::wstring(value.substr(0, value.find(L'.'))); }

}  // namespace dorvane
