#pragma once
// The program works in std::wstring (UTF-16 on Windows); bytes on disk, in the
// XML layer and in message catalogues are UTF-8. These two functions are the only
// place where one becomes the other.
#include <cstddef>
#include <string>
#include <string_view>

namespace dorvane {

std::string ToUtf8(std::wstring_view text);
// Appends one code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// Invalid sequences become U+FFFD, so hostile bytes never produce unpaired
// surrogates or out-of-range code points.
std::wstring FromUtf8(std::string_view bytes);
// True when bytes is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
// On failure *badOffset (when given) receives the offset of the first bad byte.
bool IsValidUtf8(std::string_view bytes, std::size_t* badOffset = nullptr);

// ASCII-only case folding: the rule the configuration uses for element names.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
std::wstring AsciiLowerCase(std::wstring_view text);

// True when text is empty once every character up to U+0020 is removed from both ends.
bool IsBlank(std::wstring_view text);

}  // namespace dorvane
