/*
 * Converts text between wide strings and UTF-8, validates UTF-8, and compares or lowers text by
 * ASCII rules alone. FromUtf8 and IsValidUtf8 both step through DecodeUtf8, so the validator
 * refuses exactly the sequences that conversion would replace. The converters put U+FFFD in place
 * of bad input and carry on, while IsValidUtf8 stops at the first fault. The width of wchar_t is
 * settled at compile time: surrogate pairs where it is two bytes, one unit per code point
 * otherwise.
 */
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvane {

// The range is not checked here, so callers must pass a valid code point. The lead byte carries
// the top bits and each later byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

namespace {

void AppendWide(std::wstring& out, char32_t cp) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (cp >= 0x10000) {
      // The offset leaves 20 bits, ten for each half: U+1F600 gives 0xF600, hence D83D and DE00.
      cp -= 0x10000;
      out.push_back(wchar_t(0xD800 + (cp >> 10)));
      out.push_back(wchar_t(0xDC00 + (cp & 0x3FF)));
      return;
    }
  }
  out.push_back(wchar_t(cp));
}

// Decodes one code point at bytes[i]; returns its length, or 0 when invalid.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  // The smallest value that needs this length; anything lower is an overlong form, refused below.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  // Needs i within bytes, or the subtraction would wrap. It also keeps the loop from reading past
  // a truncated sequence.
  if (bytes.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // C0 80 decodes to 0, below the minimum of 0x80, and fails here.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
        const char32_t lo = static_cast<char32_t>(text[i + 1]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        }
      }
    }
    // A surrogate still here had no partner, as a valid pair was joined above.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::wstring FromUtf8(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) {
      AppendWide(out, 0xFFFD);
      // Advancing a single byte lets valid text after a broken sequence survive: E2 82 41 gives
      // two U+FFFD and then A.
      ++i;
    } else {
      AppendWide(out, cp);
      i += len;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes, std::size_t* badOffset) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Mostly ASCII: sixteen, then eight bytes at a time while no byte has its
    // high bit set.
#if defined(__SSE2__)
    while (i + 16 <= bytes.size() &&
           _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i))) == 0)
      i += 16;
#endif
    while (i + 8 <= bytes.size()) {
      std::uint64_t v;
      std::memcpy(&v, bytes.data() + i, 8);
      // The block holds a non-ASCII byte somewhere; the code below steps up to it.
      if (v & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const std::size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) {
      // This is where the faulty sequence starts, even when a later byte of it is the wrong one.
      if (badOffset) *badOffset = i;
      return false;
    }
    i += len;
  }
  return true;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::wstring AsciiLowerCase(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) c = AsciiLower(c);
  return out;
}

bool IsBlank(std::wstring_view text) {
  // Control characters count as blank too, and empty text gives true.
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c <= L' '; });
}

}  // namespace dorvane
