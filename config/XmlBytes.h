#pragma once
// Byte scans the parts of the XML text layer share (transcoding, the
// serializer, the strict checks); not for use outside config/.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvane::xmltext::bytes {

// Next code point of valid UTF-8 (the store only encodes text it made itself).
inline char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = (b0 >= 0xF0) ? 3 : (b0 >= 0xE0) ? 2 : 1;
  char32_t cp = b0 & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

// Eight bytes at a time: most of a configuration is long runs (icon digits)
// with nothing to escape and no line to break, so these scans skip them whole.
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
inline constexpr std::uint64_t HasZeroByte(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }
inline constexpr std::uint64_t HasByte(std::uint64_t v, unsigned char c) { return HasZeroByte(v ^ (kOnes * c)); }
inline constexpr std::uint64_t HasByteBelow(std::uint64_t v, unsigned char n) { return (v - kOnes * n) & ~v & kHighs; }

inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Sixteen bytes at a time where the processor has SSE2 (every x86-64 does):
// a launcher of a thousand entries is megabytes of icon digits, and every scan
// over it is paid for at each start. These return a 16-bit mask of the bytes
// of the block at p that need a closer look.
#if defined(__SSE2__)
inline constexpr std::size_t kBlock = 16;
inline unsigned ControlOrEfBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unsigned v <= 0x1F exactly when min(v, 0x1F) == v.
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  const __m128i ef = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, ef)));
}
inline unsigned TextMarkBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i end = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  const __m128i amp = _mm_cmpeq_epi8(v, _mm_set1_epi8('&'));
  const __m128i bracket = _mm_cmpeq_epi8(v, _mm_set1_epi8(']'));
  // The high bit of each byte too: the sign of a character outside ASCII.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_or_si128(end, amp), bracket), v)));
}
// What the serializer must look at in text: control characters (line breaks
// among them), "&", "<", ">", the lead byte of U+FFFE and U+FFFF, in
// attribute values also the quote, and for an encoding that lacks characters
// every byte outside ASCII.
inline unsigned EscapeBytes(const char* p, bool attribute, bool narrow) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i m = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF))));
  if (attribute) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
  if (narrow) m = _mm_or_si128(m, v);
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}
// Where the line layout acts: ">", carriage return, line feed.
inline unsigned LineBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#else
inline constexpr std::size_t kBlock = 8;
inline unsigned EscapeBytes(const char* p, bool attribute, bool narrow) {
  const std::uint64_t v = Load8(p);
  std::uint64_t hit =
      HasByteBelow(v, 0x20) | HasByte(v, '&') | HasByte(v, '<') | HasByte(v, '>') | HasByte(v, 0xEF);
  if (attribute) hit |= HasByte(v, '"');
  if (narrow) hit |= v & kHighs;
  return hit ? 0xFFu : 0u;
}
inline unsigned LineBytes(const char* p) {
  const std::uint64_t v = Load8(p);
  return (HasByte(v, '>') | HasByte(v, '\r') | HasByte(v, '\n')) ? 0xFFu : 0u;
}
inline unsigned ControlOrEfBytes(const char* p) {
  const std::uint64_t v = Load8(p);
  return (HasByteBelow(v, 0x20) | HasByte(v, 0xEF)) ? 0xFFu : 0u;
}
inline unsigned TextMarkBytes(const char* p) {
  const std::uint64_t v = Load8(p);
  return (HasZeroByte(v) | HasByte(v, '&') | HasByte(v, ']') | (v & kHighs)) ? 0xFFu : 0u;
}
#endif

// The offset of the first byte a mask marks (0xFF, the fallback's, marks the
// block's first).
inline std::size_t FirstMarked(unsigned mask) {
  return static_cast<std::size_t>(__builtin_ctz(mask));
}

}  // namespace dorvane::xmltext::bytes
