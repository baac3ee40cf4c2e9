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

}  // namespace dorvane
