/*
 * Asks Windows for the user's locale names and lets LocaleCodeFromNames choose the code; a
 * non-empty LANG bypasses both.
 */
#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/Locale.h"

namespace dorvane {
namespace {

std::wstring LocaleInfo(const wchar_t* locale, LCTYPE type) {
  wchar_t buf[LOCALE_NAME_MAX_LENGTH] = {};
  const int n = ::GetLocaleInfoEx(locale, type, buf, LOCALE_NAME_MAX_LENGTH);
  // n counts the terminating null: "de" gives 3, of which 2 characters are kept. Failure gives 0,
  // hence an empty string.
  return n > 1 ? std::wstring(buf, static_cast<std::size_t>(n - 1)) : std::wstring();
}

}  // namespace

std::wstring UserLocaleCode() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int n = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  const std::wstring localeName = n > 1 ? std::wstring(name, static_cast<std::size_t>(n - 1)) : std::wstring();
  // localeName only matters when either ISO name is not two letters, as for "fil-PH".
  return LocaleCodeFromNames(LocaleInfo(LOCALE_NAME_USER_DEFAULT, LOCALE_SISO639LANGNAME),
                             LocaleInfo(LOCALE_NAME_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), localeName);
}

std::wstring PreferredLanguageCode() {
  // LANG is no Windows setting: set, it is a user's or a test's request.
  if (auto lang = GetEnvironment(L"LANG"); lang && !lang->empty()) return *lang;
  return UserLocaleCode();
}

}  // namespace dorvane
