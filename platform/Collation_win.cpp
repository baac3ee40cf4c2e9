#include <windows.h>

#include "platform/Collation.h"

namespace dorvane {

int CompareTextIgnoreCase(std::wstring_view a, std::wstring_view b) {
  const int r = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()));
  if (r == 0) return a.compare(b);  // invalid input: fall back to a plain, still total order
  return r - CSTR_EQUAL;
}

}  // namespace dorvane
