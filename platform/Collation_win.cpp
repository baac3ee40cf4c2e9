#include <windows.h>

#include <algorithm>

#include "platform/Collation.h"

namespace dorvane {

int CompareTextIgnoreCase(std::wstring_view a, std::wstring_view b) {
  // Entry keys are a letter and a time stamp: two of them first differ in a
  // digit after an identical start. There every locale orders as the digits
  // do: the first character that weighs differently decides, and no locale
  // joins a digit with what stands before it. Only an identical start is
  // trusted so far, as case rules differ between locales (Turkish "I").
  // This spares a call into the system per key when the list is ordered.
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  if (i < n && digit(a[i]) && digit(b[i])) return a[i] < b[i] ? -1 : 1;
  const int r = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()));
  if (r == 0) return a.compare(b);  // invalid input: fall back to a plain, still total order
  return r - CSTR_EQUAL;
}

}  // namespace dorvane
