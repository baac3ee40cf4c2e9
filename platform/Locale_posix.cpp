#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Locale.h"

namespace dorvane {

// Read from the environment in the order setlocale() would, rather than by
// calling setlocale(), which would change the locale of the whole process.
std::wstring UserLocaleCode() {
  for (const wchar_t* name : {L"LC_ALL", L"LC_MESSAGES", L"LANG"})
    if (auto v = GetEnvironment(name); v && !v->empty()) return *v;
  return L"C";
}

std::wstring PreferredLanguageCode() {
  std::wstring locale = UserLocaleCode();
  const std::wstring base = WithoutCodeset(locale);
  // gettext leaves LANGUAGE aside in the C locale: such a user asked for none.
  if (base == L"C" || base == L"POSIX") return locale;
  if (auto list = GetEnvironment(L"LANGUAGE"); list && !list->empty()) {
    std::size_t start = 0;
    while (start <= list->size()) {
      const std::size_t end = std::min(list->find(L':', start), list->size());
      if (end > start) return list->substr(start, end - start);
      start = end + 1;
    }
  }
  return locale;
}

}  // namespace dorvane
