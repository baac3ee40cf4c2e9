#include "config/XmlText.h"

#include <optional>

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "config/uXMLConfig.h"
#include "platform/Text.h"

namespace dorvane::xmltext {
namespace {

// Next code point of valid UTF-8 (the store only encodes text it made itself).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = (b0 >= 0xF0) ? 3 : (b0 >= 0xE0) ? 2 : 1;
  char32_t cp = b0 & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

Decoded DecodeWide(std::string_view bytes, int unit, bool bigEndian) {
  Decoded d;
  d.encoding.encoding = unit == 4 ? (bigEndian ? Encoding::Utf32BE : Encoding::Utf32LE)
                                  : (bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE);
  d.utf8.reserve(bytes.size() / unit + 16);
  const auto unitAt = [&](std::size_t i) -> std::uint32_t {
    std::uint32_t v = 0;
    for (int k = 0; k < unit; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : unit - 1 - k)]);
      v = (v << 8) | b;
    }
    return v;
  };
  std::size_t i = 0;
  while (i + unit <= bytes.size()) {
    char32_t cp = unitAt(i);
    i += unit;
    if (unit == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 2 > bytes.size()) break;
      const char32_t lo = unitAt(i);
      if (lo < 0xDC00 || lo > 0xDFFF) {
        d.error = "Invalid surrogate pair";
        d.errorAt = d.utf8.size();
        return d;
      }
      i += 2;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      d.error = "Invalid character for the file's encoding";
      d.errorAt = d.utf8.size();
      return d;
    }
    AppendUtf8(d.utf8, cp);
  }
  if (i != bytes.size()) {
    d.error = "Truncated character at the end of the file";
    d.errorAt = d.utf8.size();
    return d;
  }
  d.ok = true;
  return d;
}

// Eight bytes at a time: most of a configuration is long runs (icon digits)
// with nothing to escape and no line to break, so these scans skip them whole.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
constexpr std::uint64_t HasZeroByte(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }
constexpr std::uint64_t HasByte(std::uint64_t v, unsigned char c) { return HasZeroByte(v ^ (kOnes * c)); }
constexpr std::uint64_t HasByteBelow(std::uint64_t v, unsigned char n) { return (v - kOnes * n) & ~v & kHighs; }

std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Sixteen bytes at a time where the processor has SSE2 (every x86-64 does):
// a launcher of a thousand entries is megabytes of icon digits, and every scan
// over it is paid for at each start. These return a 16-bit mask of the bytes
// of the block at p that need a closer look.
#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;
unsigned ControlOrEfBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unsigned v <= 0x1F exactly when min(v, 0x1F) == v.
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  const __m128i ef = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, ef)));
}
unsigned TextMarkBytes(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i end = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  const __m128i amp = _mm_cmpeq_epi8(v, _mm_set1_epi8('&'));
  const __m128i bracket = _mm_cmpeq_epi8(v, _mm_set1_epi8(']'));
  // The high bit of each byte too: the sign of a character outside ASCII.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_or_si128(end, amp), bracket), v)));
}
#else
constexpr std::size_t kBlock = 8;
unsigned ControlOrEfBytes(const char* p) {
  const std::uint64_t v = Load8(p);
  return (HasByteBelow(v, 0x20) | HasByte(v, 0xEF)) ? 0xFFu : 0u;
}
unsigned TextMarkBytes(const char* p) {
  const std::uint64_t v = Load8(p);
  return (HasZeroByte(v) | HasByte(v, '&') | HasByte(v, ']') | (v & kHighs)) ? 0xFFu : 0u;
}
#endif

// The first position from i on whose word might hold an escaped byte.
// narrow: the target encoding when it lacks characters, else null.
std::size_t SkipPlainText(std::string_view text, std::size_t i, bool attribute, const FileEncoding* narrow) {
  while (i + 8 <= text.size()) {
    const std::uint64_t v = Load8(text.data() + i);
    std::uint64_t hit =
        HasByteBelow(v, 0x20) | HasByte(v, '&') | HasByte(v, '<') | HasByte(v, '>') | HasByte(v, 0xEF);
    if (attribute) hit |= HasByte(v, '"');
    if (narrow) hit |= v & kHighs;
    if (hit) break;
    i += 8;
  }
  return i;
}

// Which bytes need a replacement: 1 in text, 2 only in attribute values.
struct EscapeTable {
  unsigned char kind[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[static_cast<unsigned char>('\t')] = kind[static_cast<unsigned char>('\n')] =
        kind[static_cast<unsigned char>('\r')] = 0;
    kind[static_cast<unsigned char>('&')] = kind[static_cast<unsigned char>('<')] =
        kind[static_cast<unsigned char>('>')] = 1;
    kind[static_cast<unsigned char>('"')] = 2;
    kind[0xEF] = 3;  // the lead byte of U+FFFE and U+FFFF
  }
};
constexpr EscapeTable kEscape;

void AppendEscaped(std::string& out, std::string_view text, bool attribute, const FileEncoding* narrow) {
  const unsigned char limit = attribute ? 2 : 1;
  const std::size_t n = text.size();
  std::size_t start = 0;
  for (std::size_t i = SkipPlainText(text, 0, attribute, narrow); i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const unsigned char k = kEscape.kind[c];
    if (k == 3) {
      // U+FFFE and U+FFFF are no XML characters either: a file holding them
      // raw would not load again.
      if (i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
          (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
        out.append(text.data() + start, i - start);
        out += narrow && !narrow->Holds(0xFFFD) ? "&#65533;" : "\xEF\xBF\xBD";
        i += 2;
        start = i + 1;
        continue;
      }
    }
    if (narrow && c >= 0x80) {
      // A character the file's encoding lacks goes in as a reference.
      std::size_t j = i;
      const char32_t cp = NextCodePoint(text, j);
      if (!narrow->Holds(cp)) {
        out.append(text.data() + start, i - start);
        out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
        start = j;
      }
      i = j - 1;
      continue;
    }
    if (k == 0 || k > limit) {
      if ((i & 7) == 7) i = SkipPlainText(text, i + 1, attribute, narrow) - 1;
      continue;
    }
    out.append(text.data() + start, i - start);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Control characters are not allowed in XML at all; keep the file
      // readable by any XML reader.
      default: out += narrow && !narrow->Holds(0xFFFD) ? "&#65533;" : "\xEF\xBF\xBD"; break;
    }
    start = i + 1;
  }
  out.append(text.data() + start, n - start);
}

// Where no reference can stand, a character the encoding lacks cannot be
// written at all: that is noted in *lost.
void CheckHeld(std::string_view text, const FileEncoding* narrow, bool* lost) {
  if (!narrow || !lost || *lost) return;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!narrow->Holds(NextCodePoint(text, i))) {
      *lost = true;
      return;
    }
  }
}

void AppendMarkup(std::string& out, std::string_view text, const FileEncoding* narrow, bool* lost) {
  CheckHeld(text, narrow, lost);
  out += text;
}

void AppendAttributes(std::string& out, const pugi::xml_node& n, const FileEncoding* narrow, bool* lost) {
  for (const auto& a : n.attributes()) {
    out += ' ';
    AppendMarkup(out, a.name(), narrow, lost);
    out += "=\"";
    AppendEscaped(out, a.value(), true, narrow);
    out += '"';
  }
}

void AppendOpen(std::string& out, const pugi::xml_node& n, const FileEncoding* narrow, bool* lost) {
  switch (n.type()) {
    case pugi::node_element:
      out += '<';
      AppendMarkup(out, n.name(), narrow, lost);
      AppendAttributes(out, n, narrow, lost);
      out += n.first_child() ? ">" : "/>";
      break;
    case pugi::node_pcdata:
      AppendEscaped(out, n.value(), false, narrow);
      break;
    case pugi::node_cdata:
      out += "<![CDATA[";
      AppendMarkup(out, n.value(), narrow, lost);
      out += "]]>";
      break;
    case pugi::node_comment:
      out += "<!--";
      AppendMarkup(out, n.value(), narrow, lost);
      out += "-->";
      break;
    case pugi::node_pi:
      out += "<?";
      AppendMarkup(out, n.name(), narrow, lost);
      if (*n.value()) {
        out += ' ';
        AppendMarkup(out, n.value(), narrow, lost);
      }
      out += "?>";
      break;
    case pugi::node_declaration:
      out += "<?";
      AppendMarkup(out, n.name(), narrow, lost);
      AppendAttributes(out, n, narrow, lost);
      out += "?>";
      break;
    case pugi::node_doctype:
      out += "<!DOCTYPE ";
      AppendMarkup(out, n.value(), narrow, lost);
      out += '>';
      break;
    default:
      break;
  }
}

}  // namespace

Encoding FromDeclaredName(std::string_view name) {
  std::string n;
  for (char c : name) n += AsciiLower(c);
  if (n.empty() || n == "utf-8" || n == "utf8") return Encoding::Utf8;
  if (n == "utf-16" || n == "utf16" || n == "utf-16le" || n == "unicode" || n == "ucs-2") return Encoding::Utf16LE;
  if (n == "utf-16be") return Encoding::Utf16BE;
  if (n == "utf-32" || n == "utf32" || n == "utf-32le" || n == "ucs-4") return Encoding::Utf32LE;
  if (n == "utf-32be") return Encoding::Utf32BE;
  if (n == "iso-8859-1" || n == "iso8859-1" || n == "iso_8859-1" || n == "latin1" || n == "latin-1" || n == "l1" ||
      n == "cp819" || n == "ibm819" || n == "iso-ir-100" || n == "csisolatin1")
    return Encoding::Latin1;
  if (n == "us-ascii" || n == "ascii" || n == "ansi_x3.4-1968" || n == "iso646-us") return Encoding::Ascii;
  return Encoding::Unsupported;
}

std::string DeclaredEncoding(std::string_view bytes) {
  if (!StartsWith(bytes, "<?xml") || bytes.size() < 6 ||
      (bytes[5] != ' ' && bytes[5] != '\t' && bytes[5] != '\r' && bytes[5] != '\n'))
    return {};
  const std::size_t end = bytes.find("?>");
  const std::string_view decl = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end);
  std::size_t pos = decl.find("encoding");
  if (pos == std::string_view::npos) return {};
  pos += 8;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' || decl[pos] == '\n')) ++pos;
  if (pos >= decl.size() || decl[pos] != '=') return {};
  ++pos;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' || decl[pos] == '\n')) ++pos;
  if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return {};
  const char quote = decl[pos++];
  const std::size_t close = decl.find(quote, pos);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(pos, close - pos));
}

Decoded DecodeFile(std::string file) {
  std::string_view bytes = file;
  // Byte-order marks and the "<?" pattern of a BOM-less wide declaration.
  if (StartsWith(bytes, std::string_view("\x00\x00\xFE\xFF", 4))) return DecodeWide(bytes.substr(4), 4, true);
  if (StartsWith(bytes, std::string_view("\xFF\xFE\x00\x00", 4))) return DecodeWide(bytes.substr(4), 4, false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeWide(bytes.substr(2), 2, true);
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeWide(bytes.substr(2), 2, false);
  if (StartsWith(bytes, std::string_view("\x00\x00\x00<", 4))) return DecodeWide(bytes, 4, true);
  if (StartsWith(bytes, std::string_view("<\x00\x00\x00", 4))) return DecodeWide(bytes, 4, false);
  if (StartsWith(bytes, std::string_view("\x00<", 2))) return DecodeWide(bytes, 2, true);
  if (StartsWith(bytes, std::string_view("<\x00", 2))) return DecodeWide(bytes, 2, false);

  const bool bom = StartsWith(bytes, "\xEF\xBB\xBF");
  if (bom) bytes.remove_prefix(3);
  const std::string declared = DeclaredEncoding(bytes);
  Decoded d;
  d.encoding.encoding = bom ? Encoding::Utf8Bom : FromDeclaredName(declared);
  switch (d.encoding.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom: {
      std::size_t bad = 0;
      if (!IsValidUtf8(bytes, &bad)) {
        d.error = "Invalid UTF-8 in the file: the bytes do not match the declared encoding";
        d.utf8.assign(bytes.substr(0, bad));
        d.errorAt = bad;
        return d;
      }
      // The common case: the file's own bytes, not a copy.
      if (bom) file.erase(0, 3);
      d.utf8 = std::move(file);
      break;
    }
    case Encoding::Latin1:
      d.utf8.reserve(bytes.size() + bytes.size() / 8);
      for (char c : bytes) AppendUtf8(d.utf8, static_cast<unsigned char>(c));
      break;
    case Encoding::Ascii:
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
          d.error = "A byte outside US-ASCII in a file declared as \"" + declared + "\"";
          d.utf8.assign(bytes.substr(0, i));
          d.errorAt = i;
          return d;
        }
      }
      d.utf8.assign(bytes);
      break;
    default: {
      // Any other encoding the system can convert.
      d.encoding.charset = TCharset::Find(declared);
      if (!d.encoding.charset) {
        d.error = "The file's encoding \"" + declared + "\" is not supported or does not match its bytes";
        return d;
      }
      d.encoding.encoding = Encoding::System;
      std::size_t bad = 0;
      if (!d.encoding.charset->Decode(bytes, d.utf8, bad)) {
        d.error = "Bytes that are no characters of the declared encoding \"" + declared + "\"";
        std::size_t ignored = 0;
        if (!d.encoding.charset->Decode(bytes.substr(0, bad), d.utf8, ignored)) d.utf8.clear();
        d.errorAt = d.utf8.size();
        return d;
      }
      break;
    }
  }
  d.ok = true;
  return d;
}

bool FileEncoding::Holds(char32_t cp) const {
  switch (encoding) {
    case Encoding::Latin1: return cp <= 0xFF;
    case Encoding::Ascii: return cp <= 0x7F;
    case Encoding::System: return charset && charset->Holds(cp);
    default: return true;
  }
}

bool EncodeFile(std::string_view utf8, const FileEncoding& target, std::string& out) {
  out.clear();
  switch (target.encoding) {
    case Encoding::Utf8:
    case Encoding::Unsupported:
      out.assign(utf8);
      return true;
    case Encoding::Utf8Bom:
      out.reserve(utf8.size() + 3);
      out = "\xEF\xBB\xBF";
      out.append(utf8);
      return true;
    case Encoding::System:
      return target.charset && target.charset->Encode(utf8, out);
    case Encoding::Latin1:
    case Encoding::Ascii: {
      const char32_t max = target.encoding == Encoding::Latin1 ? 0xFF : 0x7F;
      out.reserve(utf8.size());
      for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp > max) return false;
        out.push_back(char(cp));
      }
      return true;
    }
    default: {
      const Encoding encoding = target.encoding;
      const bool wide32 = encoding == Encoding::Utf32LE || encoding == Encoding::Utf32BE;
      const bool big = encoding == Encoding::Utf16BE || encoding == Encoding::Utf32BE;
      const int unit = wide32 ? 4 : 2;
      out.reserve(utf8.size() * unit + 4);
      const auto put = [&](std::uint32_t v) {
        for (int k = 0; k < unit; ++k) {
          const int shift = big ? (unit - 1 - k) * 8 : k * 8;
          out.push_back(char((v >> shift) & 0xFF));
        }
      };
      put(0xFEFF);
      for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (!wide32 && cp >= 0x10000) {
          put(0xD800 + ((cp - 0x10000) >> 10));
          put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
          put(cp);
        }
      }
      return true;
    }
  }
}

std::string Serialize(const pugi::xml_document& doc, std::size_t sizeHint, const FileEncoding& target, bool* lost) {
  const FileEncoding* narrow = target.HoldsAll() ? nullptr : &target;
  std::string out;
  out.reserve(sizeHint);
  pugi::xml_node node = doc.first_child();
  while (node) {
    AppendOpen(out, node, narrow, lost);
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    // Climb until a node with a next sibling, closing elements on the way.
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (!node || node.type() == pugi::node_document) return out;
      out += "</";
      out += node.name();
      out += '>';
    }
    node = node.next_sibling();
  }
  return out;
}

namespace {

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsAsciiNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool IsAsciiNameChar(char c) { return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

StrictCheck FindForbiddenCharacter(std::string_view text) {
  const std::size_t n = text.size();
  // The one byte at i, on its own; nothing when it is allowed.
  const auto forbiddenAt = [&](std::size_t i) -> std::optional<StrictCheck> {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      char what[64];
      std::snprintf(what, sizeof what, "A control character (U+%04X) is not allowed in XML", unsigned{c});
      return StrictCheck{false, what, static_cast<std::ptrdiff_t>(i)};
    }
    if (c == 0xEF && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      return StrictCheck{false, "The character U+FFFE or U+FFFF is not allowed in XML", static_cast<std::ptrdiff_t>(i)};
    }
    return std::nullopt;
  };
  std::size_t i = 0;
  // A block at a time; a block with a suspect byte (every line end is one) is
  // looked at byte by byte once, and the scan goes on after it.
  for (; i + kBlock <= n; i += kBlock) {
    if (!ControlOrEfBytes(text.data() + i)) continue;
    for (std::size_t j = i; j < i + kBlock; ++j)
      if (auto bad = forbiddenAt(j)) return *bad;
  }
  for (; i < n; ++i)
    if (auto bad = forbiddenAt(i)) return *bad;
  return {};
}

namespace {

// Replaces the references in raw; false with a reason on a bare "&", an
// unknown entity or a reference to a character XML does not allow.
bool ResolveReferences(std::string_view raw, std::string& out, std::string& error) {
  out.clear();
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    const std::size_t semi = raw.find(';', amp + 1);
    const std::string_view name =
        semi == std::string_view::npos ? std::string_view() : raw.substr(amp + 1, semi - amp - 1);
    const bool plausible = !name.empty() && name.size() <= 32 && name.find_first_of(" \t\r\n&<") == std::string_view::npos;
    if (!plausible) {
      error = "A \"&\" that starts no entity or character reference (write it as &amp;)";
      return false;
    }
    if (name[0] == '#') {
      const bool hex = name.size() > 1 && name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        if (v < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      if (!ok || !IsXmlChar(cp)) {
        error = "The character reference &" + std::string(name) + "; names no character XML allows";
        return false;
      }
      AppendUtf8(out, cp);
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "quot") {
      out += '"';
    } else {
      error = "The entity &" + std::string(name) + "; is not declared";
      return false;
    }
    i = semi + 1;
  }
  return true;
}

bool IsName(const char* name) {
  const std::string_view n(name);
  if (n.empty()) return false;
  bool ascii = IsAsciiNameStart(n[0]);
  for (std::size_t i = 1; ascii && i < n.size(); ++i) ascii = IsAsciiNameChar(n[i]);
  return ascii || ::dorvane::IsValidXmlName(n);
}

}  // namespace

TextMarks ScanText(const char* p, std::string_view buffer) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const bool inside = !buffer.empty() && at >= begin && at < begin + buffer.size();
  const std::uintptr_t limit = inside ? begin + buffer.size() : at;
  TextMarks m;
  const char* q = p;
  for (;;) {
    if (reinterpret_cast<std::uintptr_t>(q) + kBlock <= limit && !TextMarkBytes(q)) {
      q += kBlock;
      continue;
    }
    for (const char* stop = q + kBlock; q < stop; ++q) {
      const auto c = static_cast<unsigned char>(*q);
      if (c == '\0') {
        m.size = static_cast<std::size_t>(q - p);
        return m;
      }
      if (c == '&') m.reference = true;
      else if (c >= 0x80) m.nonAscii = true;
      else if (c == ']' && q[1] == ']' && q[2] == '>') m.cdataEnd = true;
    }
  }
}

StrictCheck CheckAndResolve(pugi::xml_document& doc, std::string_view buffer) {
  std::string resolved;
  std::string error;
  const auto failAt = [](std::string why, const pugi::xml_node& at) {
    return StrictCheck{false, std::move(why), at.offset_debug()};
  };
  pugi::xml_node node = doc.first_child();
  while (node) {
    switch (node.type()) {
      case pugi::node_element:
      case pugi::node_declaration: {
        if (node.type() == pugi::node_element && !IsName(node.name()))
          return failAt("\"" + std::string(node.name()) + "\" is not a valid element name", node);
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
          if (!IsName(a.name()))
            return failAt("\"" + std::string(a.name()) + "\" is not a valid attribute name", node);
          for (pugi::xml_attribute b = node.first_attribute(); b != a; b = b.next_attribute()) {
            if (std::strcmp(a.name(), b.name()) == 0)
              return failAt("The attribute \"" + std::string(a.name()) + "\" is given twice", node);
          }
          const std::string_view v = a.value();
          if (v.find('<') != std::string_view::npos)
            return failAt("A \"<\" is not allowed in an attribute value", node);
          if (v.find('&') != std::string_view::npos) {
            if (!ResolveReferences(v, resolved, error)) return failAt(error, node);
            a.set_value(resolved.c_str());
          }
        }
        break;
      }
      case pugi::node_pi:
        if (!IsName(node.name())) return failAt("\"" + std::string(node.name()) + "\" is not a valid target", node);
        break;
      case pugi::node_comment: {
        // pugixml ends a comment at the first "-->" and takes any "--" before it.
        const std::string_view v = node.value();
        if (v.find("--") != std::string_view::npos || (!v.empty() && v.back() == '-'))
          return failAt("\"--\" is not allowed inside a comment", node);
        break;
      }
      case pugi::node_pcdata: {
        // Text is nearly all of a launcher (its icons): one pass over each.
        const char* raw = node.value();
        const TextMarks marks = ScanText(raw, buffer);
        if (marks.cdataEnd) return failAt("\"]]>\" is not allowed in text", node);
        if (marks.reference) {
          if (!ResolveReferences(std::string_view(raw, marks.size), resolved, error)) return failAt(error, node);
          node.set_value(resolved.c_str());
        }
        break;
      }
      default:
        break;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return {};
}

void NormalizeText(std::string& text) {
  const std::size_t n = text.size();
  bool blank = true;
  bool plain = true;
  for (std::size_t i = 0; i < n && plain; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != ' ' && c != '\t' && c != '\n') blank = false;
    plain = (c >= 0x20 || c == '\t' || c == '\n') &&
            !(c == 0xEF && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
              (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE);
  }
  if (plain) {
    if (blank) text.clear();
    return;
  }
  std::string out;
  out.reserve(n + 16);
  blank = true;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') ++i;
      out += '\n';
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\n') blank = false;
    if (c < 0x20 && c != '\t' && c != '\n') {
      out += "\xEF\xBF\xBD";
    } else if (c == 0xEF && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      out += "\xEF\xBF\xBD";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (blank) out.clear();
  text.swap(out);
}

std::string LayOutLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  const std::size_t n = text.size();
  std::size_t start = 0;  // copy runs of ordinary bytes in one go
  const auto skip = [&](std::size_t i) {
    while (i + 8 <= n) {
      const std::uint64_t v = Load8(text.data() + i);
      if (HasByte(v, '>') | HasByte(v, '\r') | HasByte(v, '\n')) break;
      i += 8;
    }
    return i;
  };
  for (std::size_t i = skip(0); i < n; ++i) {
    const char c = text[i];
    if (c != '>' && c != '\r' && c != '\n') {
      if ((i & 7) == 7) i = skip(i + 1) - 1;
      continue;
    }
    if (c == '>') {
      if (i + 1 < n && text[i + 1] == '<') {
        out.append(text.data() + start, i + 1 - start);
        out += "\r\n";
        start = i + 1;
      }
    } else if (c == '\r' || c == '\n') {
      out.append(text.data() + start, i - start);
      out += "\r\n";
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  out.append(text.data() + start, n - start);
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  return out;
}

}  // namespace dorvane::xmltext
