#pragma once
// The user's locale as a message-catalogue language code ("de_DE").
#include <string>
#include <string_view>

namespace dorvane {

// The user's default locale as a code: on Windows the locale's ISO language and
// country names; natively the POSIX locale variables LC_ALL, LC_MESSAGES and
// LANG, as set (a codeset suffix such as ".UTF-8" is kept). "C" when unknown.
std::wstring UserLocaleCode();

// The language the user asks programs to speak, as a code (a codeset suffix
// kept). On Windows the LANG variable when set, else the user's locale.
// Natively as gettext reads it: the first entry of LANGUAGE ("de:en" gives
// "de") unless the locale is C or POSIX, else UserLocaleCode().
std::wstring PreferredLanguageCode();

// The code for a locale given by its ISO 639 language name, ISO 3166 country
// name and locale name ("de-DE"): "ll_CC" when both ISO names are two letters
// (the language "no" written "nb"), else the code of a known locale whose
// names are longer (Filipino, Hawaiian, Quechua...), else "C".
std::wstring LocaleCodeFromNames(std::wstring_view isoLanguage, std::wstring_view isoCountry,
                                 std::wstring_view localeName);

// value up to its first "." ("de_DE.UTF-8" gives "de_DE").
std::wstring WithoutCodeset(std::wstring_view value);

}  // namespace dorvane
