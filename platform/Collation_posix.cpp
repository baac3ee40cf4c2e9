/*
 * Orders two texts by their lowercased characters, the first unequal pair deciding.
 */
#include <cwctype>

#include "platform/Collation.h"

namespace dorvane {

int CompareTextIgnoreCase(std::wstring_view a, std::wstring_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<wint_t>(std::towlower(static_cast<wint_t>(a[i])));
    const auto cb = static_cast<wint_t>(std::towlower(static_cast<wint_t>(b[i])));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // All shared positions match, so the shorter text comes first: "ab" stands before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace dorvane
