#pragma once
#include <string_view>

namespace dorvane {

// Orders two texts as the user's locale does, ignoring case: <0, 0 or >0.
// Windows asks CompareStringW (LOCALE_USER_DEFAULT, NORM_IGNORECASE); the native
// build compares code points after simple case folding.
int CompareTextIgnoreCase(std::wstring_view a, std::wstring_view b);

}  // namespace dorvane
